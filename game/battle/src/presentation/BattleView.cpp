// The battle view's camera step.
#include "battle/presentation/BattleView.h"

#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "vxgl/math/ScalarMath.h"

void BattleView::attach(BtlHudMgr* hud, BtlCamera* camera, BtlCameraMgr* cameraMgr, BtlLiveMgr* live) {
    m_hudMgr = hud;
    m_hudLayouts = hud;
    m_camera = camera;
    m_cameraMgr = cameraMgr;
    m_liveMgr = live;
}

void BattleView::resetCameraFov() {
    if (m_camera == nullptr)
        return;
    // A running change of the field of view would carry the view away from it again.
    m_camera->stopFovMove();
    m_camera->setFieldOfView(degToRad(kDefaultFovDegrees));
}
