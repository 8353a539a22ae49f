// The shader state manager's descriptions of its system blocks (transform, material, lighting,
// camera, general, structures) that ShaderStateManager.cpp keeps. Private to the engine: the
// manager builds its blocks from them, and the tests' reader (tests/support/vxgl) hands them to the
// program drift test.
#pragma once

#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl::shaderstaterecords {

extern const S_PARAM_SET_DESC kSystemDescriptions[CShaderStateManager::kSystemBlockCount];

} // namespace vxgl::shaderstaterecords
