// A floating damage number.
#include "battle/presentation/hud/BtlHudDamageNumber.h"

#include <algorithm>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/PanePlacement.h"
#include "camera/Camera.h"
#include "screenlayout/PaneBase.h"

namespace {

// Numbers stay on screen: x within 0 .. 90 % of the width, y within 10 .. 90 % of the height.
void clampNumberToScreen(float& x, float& y, float width, float height) {
    x = std::clamp(x, 0.0f, 0.9f * width);
    y = std::clamp(y, 0.1f * height, 0.9f * height);
}

} // namespace

BtlHudDamageNumber::BtlHudDamageNumber(Camera* camera, vxgl::scl::CPaneBase* pane, const Vector3& position,
                                       int32_t style, float life, int32_t row)
    : m_camera(camera), m_worldPosition(position), m_pane(pane), m_life(life) {
    row = std::clamp(row, 0, kMaxRow);
    if (style == kStyleNumber) {
        m_offsetX = float(row * 10 - 20);
        m_offsetY = float(-row * 40 - 20);
    } else if (style == kStyleReaction) {
        m_offsetX = float(row * 10 + 40);
        m_offsetY = float(-row * 40 + 50);
    }
    update(0.01f);
}

void BtlHudDamageNumber::update(float dt) {
    const float width = float(ambrix::getScreenWidth());
    const float height = float(ambrix::getScreenHeight());
    float x = 0.0f, y = 0.0f;
    // A character behind the eye (the camera looking at a monster, the party at its back) has no
    // screen position: its projection is mirrored through the centre and would float the number
    // over the turn timeline. Its number waits hidden until the point is ahead of the eye again.
    bool ahead = true;
    if (m_camera != nullptr) {
        ahead = m_camera->isAheadOfEye(m_worldPosition);
        const Vector3 screen = m_camera->projectToScreen(m_worldPosition, nullptr);
        x = screen[0];
        y = screen[1];
    }
    m_hiddenBehindEye = !ahead;
    if (m_pane != nullptr)
        m_pane->setVisible(ahead);
    clampNumberToScreen(x, y, width, height);
    // The offsets are authored for a 1280 x 720 screen.
    x += m_offsetX * width / 1280.0f;
    y += m_offsetY * height / 720.0f;
    clampNumberToScreen(x, y, width, height);
    m_screenX = x;
    m_screenY = y;
    if (m_pane != nullptr) {
        // The pane keeps its depth: the parent offset the setter takes off is put back first.
        Vector3 position(x, y, m_pane->getPosition().z + ambrix::getParentOffset(m_pane).z());
        ambrix::setPanePositionFromScreen(m_pane, position);
    }
    m_life -= dt;
    if (m_life < 0.0f) {
        m_life = 0.0f;
        m_isFinished = true;
    }
}
