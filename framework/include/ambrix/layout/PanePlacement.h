// Placing panes of a screen layout: counting a pane tree before it is attached somewhere, and
// putting a pane at a screen pixel position (the layouts are authored at 1920 x 1080 with the
// origin in the middle and y upwards; the screen has its origin top left and y downwards).
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

namespace vxgl::scl {
class CPaneBase;
}

namespace ambrix {

inline constexpr float kLayoutUnitsWidth = 1920.0f;
inline constexpr float kLayoutUnitsHeight = 1080.0f;

// The number of panes below the pane (its children, theirs, ...); 0 for null.
int32_t countPanesInTree(const vxgl::scl::CPaneBase* pane);
// The sum of the positions of the pane's ancestors (parent, grandparent, up to the root); zero
// without a parent.
Vector3 getParentOffset(const vxgl::scl::CPaneBase* pane);
// Converts position from window pixels of the configured window (origin top left, y down) into
// layout units relative to the pane's parent, in place, and sets it as the pane's position. The
// parent offset is subtracted from all three components. Nothing for null.
void setPanePositionFromScreen(vxgl::scl::CPaneBase* pane, Vector3& position);

} // namespace ambrix
