// Hanging one HUD pane under another.
#include "battle/presentation/hud/BtlHudLayouts.h"

#include "screenlayout/PaneBase.h"

// Hangs child under parent, returning false without attaching when either is null or the parent's
// child slots are full.
bool BtlHudLayouts::attachPane(vxgl::scl::CPaneBase* parent, vxgl::scl::CPaneBase* child) {
    if (parent == nullptr || child == nullptr || parent->getChildCount() >= parent->getChildCapacity())
        return false;
    return vxgl::scl::CPaneBase::attachTo(parent, child, true) != nullptr;
}
