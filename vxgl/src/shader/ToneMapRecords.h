// The tone-map parameters' shared table that ToneMapParameter.cpp keeps. Private to the engine:
// the parameters make, share and release it, and the tests' reader (tests/support/vxgl) looks at
// it.
#pragma once

#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl::tonemaprecords {

extern CShaderParamBlock* g_toneMapTable;

} // namespace vxgl::tonemaprecords
