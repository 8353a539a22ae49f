// Pane tree counting and screen placement.
#include "ambrix/layout/PanePlacement.h"

#include "ambrix/core/GraphicsSettings.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

int32_t countPanesInTree(const vxgl::scl::CPaneBase* pane) {
    if (pane == nullptr)
        return 0;
    int32_t count = 0;
    for (uint32_t i = 0; i < pane->getChildCount(); ++i)
        count += 1 + countPanesInTree(pane->getChild(i));
    return count;
}

void setPaneScreenPosition(vxgl::scl::CPaneBase* pane, float x, float y) {
    if (pane == nullptr)
        return;
    const float width = float(getScreenWidth());
    const float height = float(getScreenHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;
    vxgl::scl::S_FLOAT_VECTOR4 position = pane->getPosition();
    float lx = (x - width * 0.5f) * (kLayoutUnitsWidth / width);
    float ly = (height * 0.5f - y) * (kLayoutUnitsHeight / height);
    if (vxgl::scl::CPaneBase* parent = pane->getParent())
        if (const Matrix4* world = parent->getWorldMatrix()) {
            parent->updateWorldMatrix(nullptr);
            Matrix4 inverse;
            if (Matrix4::inverse(&inverse, *world)) {
                Vector4 local;
                Matrix4::transformVector4(&local, inverse, Vector4(lx, ly, position.z, 1.0f));
                lx = local.x();
                ly = local.y();
            }
        }
    position.x = lx;
    position.y = ly;
    pane->setPosition(position);
}

} // namespace ambrix
