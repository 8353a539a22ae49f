// The shared shadow resources' readers that only tests call: a cascade's depth and colour target
// (null outside the cascades or before the set-up).
#include "SharedRenderRecords.h"

namespace ambrix {

using namespace sharedrenderrecords;

vxgl::CDX11Texture* getSharedShadowDepthTarget(uint32_t cascade) {
    return cascade < SharedRenderResources::kCascades ? g_depthTargets[cascade] : nullptr;
}

vxgl::CDX11Texture* getSharedShadowColourTarget(uint32_t cascade) {
    return cascade < SharedRenderResources::kCascades ? g_colourTargets[cascade] : nullptr;
}

} // namespace ambrix
