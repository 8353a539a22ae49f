// The battle view's camera step.
#include "battle/presentation/BattleView.h"

#include "battle/presentation/camera/BtlCamera.h"
#include "vxgl/math/ScalarMath.h"

void BattleView::resetCameraFov() {
    if (m_camera == nullptr)
        return;
    // A running change of the field of view would carry the view away from it again.
    m_camera->stopFovMove();
    m_camera->setFieldOfView(degToRad(kDefaultFovDegrees));
}
