// The light-propagation parameters' shared table that LPVParameter.cpp keeps. Private to the
// engine: the parameters make, share and release it, and the tests' reader (tests/support/vxgl)
// looks at it.
#pragma once

#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl::lpvrecords {

extern CShaderParamBlock* g_lpvTable;

} // namespace vxgl::lpvrecords
