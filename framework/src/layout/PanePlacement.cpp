// Pane tree counting and screen placement.
#include "ambrix/layout/PanePlacement.h"

#include "ambrix/core/GraphicsSettings.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

// Counts the panes of a tree and turns a screen position into a pane's local one.
// countPanesInTree() leaves out the root: a pane with two children, one of which has a child,
// gives 3. setPanePositionFromScreen() subtracts the ancestors' sum from getParentOffset().
int32_t countPanesInTree(const vxgl::scl::CPaneBase* pane) {
    if (pane == nullptr)
        return 0;
    int32_t count = 0;
    for (uint32_t i = 0; i < pane->getChildCount(); ++i)
        count += 1 + countPanesInTree(pane->getChild(i));
    return count;
}

// The pane's own position is not included, and null gives zero.
Vector3 getParentOffset(const vxgl::scl::CPaneBase* pane) {
    Vector3 offset(0.0f, 0.0f, 0.0f);
    for (const vxgl::scl::CPaneBase* parent = pane != nullptr ? pane->getParent() : nullptr; parent != nullptr;
         parent = parent->getParent()) {
        const vxgl::scl::S_FLOAT_VECTOR4 position = parent->getPosition();
        offset.x() += position.x;
        offset.y() += position.y;
        offset.z() += position.z;
    }
    return offset;
}

void setPanePositionFromScreen(vxgl::scl::CPaneBase* pane, Vector3& position) {
    if (pane == nullptr)
        return;
    const float width = float(getScreenWidth());
    const float height = float(getScreenHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;
    // The origin moves to the screen centre and y is flipped: at width 1920, x 960 becomes 0, and
    // y 0 becomes half of kLayoutUnitsHeight. The caller's vector is overwritten.
    position.x() = (position.x() - width * 0.5f) * kLayoutUnitsWidth / width;
    position.y() = (height * 0.5f - position.y()) * kLayoutUnitsHeight / height;
    Vector3 offset = getParentOffset(pane);
    position.x() -= offset.x();
    position.y() -= offset.y();
    position.z() -= offset.z();
    vxgl::scl::S_FLOAT_VECTOR4 placed = pane->getPosition();
    placed.x = position.x();
    placed.y = position.y();
    placed.z = position.z();
    pane->setPosition(placed);
}

} // namespace ambrix
