// Target references resolved through the installed resolver.
#include "camera/PositionTarget.h"

namespace {

TargetPositionResolver g_resolver = nullptr;

} // namespace

void setTargetPositionResolver(TargetPositionResolver resolver) {
    g_resolver = resolver;
}

Vector3 resolveTargetPosition(int32_t kind, int32_t id, int32_t subIndex, Vector3* rotationOut) {
    Vector3 position(0.0f, 0.0f, 0.0f);
    if (kind == OBJ_TYPE_WORLD || g_resolver == nullptr)
        return position;
    Vector3 found(0.0f, 0.0f, 0.0f);
    if (g_resolver(kind, id, subIndex, &found, rotationOut))
        position = found;
    return position;
}
