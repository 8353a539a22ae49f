// The shared shadow resources' targets that SharedRenderResources.cpp keeps: the depth and colour
// target of each cascade. Private to the framework: the shadow set-up makes and lends them, and
// the tests' readers (tests/support/framework) look at them.
#pragma once

#include "ambrix/render/SharedRenderResources.h"

namespace ambrix::sharedrenderrecords {

extern vxgl::CDX11Texture* g_depthTargets[SharedRenderResources::kCascades];
extern vxgl::CDX11Texture* g_colourTargets[SharedRenderResources::kCascades];

} // namespace ambrix::sharedrenderrecords
