// The field transition values.
#include "core/FieldTransition.h"

namespace {
int32_t g_startKind = FIELD_START_NONE;
}

namespace FieldTransition {

void setStartKind(int32_t kind) { g_startKind = kind; }
int32_t getStartKind() { return g_startKind; }

} // namespace FieldTransition
