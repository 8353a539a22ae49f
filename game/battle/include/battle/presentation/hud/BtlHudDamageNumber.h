// One floating number or reaction text of the damage HUD: a cloned pane placed every frame over
// a point of the battle world through the battle camera, offset by its stack row, held inside the
// screen, and finished when its life runs out.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class Camera;
namespace vxgl::scl {
class CPaneBase;
}

class BtlHudDamageNumber {
public:
    // Styles: 0 a damage or recovery number, 2 a reaction.
    static constexpr int32_t kStyleNumber = 0;
    static constexpr int32_t kStyleReaction = 2;
    static constexpr int32_t kMaxRow = 5;

    BtlHudDamageNumber(Camera* camera, vxgl::scl::CPaneBase* pane, const Vector3& position, int32_t style,
                       float life, int32_t row);

    // Places the pane and counts its life down.
    void update(float dt);

    vxgl::scl::CPaneBase* getPane() const { return m_pane; }
    const Vector3& getWorldPosition() const { return m_worldPosition; }
    bool isFinished() const { return m_isFinished; }
    float getLife() const { return m_life; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }
    // The screen pixel position the pane was last placed at.
    float getScreenX() const { return m_screenX; }
    float getScreenY() const { return m_screenY; }
    // Whether the last placement found the point behind the camera's eye (the pane is hidden).
    bool isHiddenBehindEye() const { return m_hiddenBehindEye; }

private:
    Camera* m_camera;
    Vector3 m_worldPosition;
    vxgl::scl::CPaneBase* m_pane;
    bool m_isFinished = false;
    bool m_hiddenBehindEye = false;
    float m_life;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_screenX = 0.0f;
    float m_screenY = 0.0f;
};
