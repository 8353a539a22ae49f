// The controller base's shake hand-over.
#include "camera/CameraC.h"

#include "vxgl/math/Matrix4.h"

// Stores the shake and turns its eye and target offsets by the controller's yaw, so they follow
// the view.
void CameraC::applyShake(const CameraShakeBlock& block) {
    m_shake = block;
    const Matrix4 yaw = Matrix4::makeRotationY(getYaw());
    m_shake.eyeOffset = Matrix4::transform(yaw, m_shake.eyeOffset);
    m_shake.targetOffset = Matrix4::transform(yaw, m_shake.targetOffset);
}
