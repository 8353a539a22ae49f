// The effect service's readers that only tests call: a display group and the effect shader.
#include "EffectServiceRecords.h"

namespace ambrix {

using namespace effectservicerecords;

vxgl::CDX11EffectDisplayList* getEffectGroup(int32_t group) {
    return effectServiceGroup(group);
}

vxgl::CVXGLEffectShaderBase* getEffectShader() {
    return effectService().shader;
}

} // namespace ambrix
