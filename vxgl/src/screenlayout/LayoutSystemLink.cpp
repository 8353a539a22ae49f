// The published layout-system services.
#include "screenlayout/LayoutSystemLink.h"

namespace vxgl::scl {

namespace {
// Holds one process-wide copy of the link record: the setter overwrites it whole, and the getter
// returns a reference to that storage.
S_LAYOUT_SYSTEM_LINK g_layoutSystemLink;
}

const S_LAYOUT_SYSTEM_LINK& getLayoutSystemLink() { return g_layoutSystemLink; }
void setLayoutSystemLink(const S_LAYOUT_SYSTEM_LINK& link) { g_layoutSystemLink = link; }

} // namespace vxgl::scl
