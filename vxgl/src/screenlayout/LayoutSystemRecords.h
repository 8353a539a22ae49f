// The layout vertex's elements that LayoutSystem.cpp declares to the device: position, three
// coordinate pairs, colour and, instanced, the instance index. Private to the engine: the layout
// system makes its vertex declaration from them, and the tests' reader (tests/support/vxgl) hands
// them to the shader tests.
#pragma once

#include "screenlayout/LayoutSystem.h"

namespace vxgl::scl::layoutsystemrecords {

extern const S_VERTEX_ELEMENT kLayoutVertexElements[6];

} // namespace vxgl::scl::layoutsystemrecords
