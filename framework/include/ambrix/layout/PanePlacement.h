// Placing panes of a screen layout: counting a pane tree before it is attached somewhere, and
// putting a pane at a screen pixel position (the layouts are authored at 1920 x 1080 with the
// origin in the middle and y upwards; the screen has its origin top left and y downwards).
#pragma once

#include <cstdint>

namespace vxgl::scl {
class CPaneBase;
}

namespace ambrix {

inline constexpr float kLayoutUnitsWidth = 1920.0f;
inline constexpr float kLayoutUnitsHeight = 1080.0f;

// The number of panes below the pane (its children, theirs, ...); 0 for null.
int32_t countPanesInTree(const vxgl::scl::CPaneBase* pane);
// Places the pane so that it shows at the screen pixel position (x, y) of the configured screen,
// through the inverse of its parent's world matrix; the pane's z is kept. Nothing for null.
void setPaneScreenPosition(vxgl::scl::CPaneBase* pane, float x, float y);

} // namespace ambrix
