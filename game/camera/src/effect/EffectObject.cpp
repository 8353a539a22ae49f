// The game's effect object: movers, facing, the composed world matrix and the world position.
#include "camera/effect/EffectObject.h"

#include <cmath>

#include "vxgl/effect/EffectObject.h"
#include "vxgl/model/ModelObject.h"

namespace {

// b - a brought into -pi .. pi, so a turn from a to b goes the short way.
float effectShortestAngleDelta(float a, float b) {
    float d = b - a;
    wrapAngle(d);
    return d;
}

} // namespace

void EffectObject::play(int32_t effectNumber, const ambrix::EffectParentNode* parent, float duration, float param0,
                        const Vector4& color, int32_t group, float startTime) {
    m_record.effectId = effectNumber;
    m_record.lifeTime = duration;
    m_record.effectParam = param0;
    m_record.colour = color;
    m_record.group = group;
    m_record.preRoll = startTime;
    m_record.onNode = parent != nullptr && parent->attachment != nullptr;
    ambrix::AXEffectObject::play(effectNumber, parent, duration, param0, color, group, startTime);
}

bool EffectObject::isAlive() const {
    return isAnyEmitterActive();
}

void EffectObject::setEffectParam(float value) {
    m_record.effectParam = value;
    setEveryContainerParameter(kParamScale, value);
}

Matrix4 EffectObject::composeWorldMatrix() const {
    // Scale and rotation: rotation about X, then Y, then Z, each row scaled by its axis.
    Matrix4 sr;
    Matrix4::setEulerAngles(&sr, m_rotation);
    const float s[3] = {m_scale.getX(), m_scale.getY(), m_scale.getZ()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            sr.at(row, col) *= s[row];
    Matrix4 base;
    Matrix4::setEulerAngles(&base, m_baseRotation);
    base.setTranslation(m_position);
    // The local scale and rotation first, then the base rotation and position, then the owner's
    // rotation and translation (row vectors: the left operand is applied first).
    Matrix4 placed;
    Matrix4::multiply(&placed, sr, base);
    Matrix4 world = placed;
    if (m_followMode == kEffectFollowAll) {
        Matrix4 turned;
        Matrix4::multiply(&turned, placed, m_followRotation);
        Matrix4::multiply(&world, turned, m_followTranslation);
    } else if (m_followMode == kEffectFollowTranslation) {
        Matrix4::multiply(&world, placed, m_followTranslation);
    }
    return world;
}

void EffectObject::update(float dt) {
    if (!isAlive())
        return;
    m_positionMove.update(dt);
    m_rotationMove.update(dt);
    m_scaleMove.update(dt);
    if (const MoveData* data = m_positionMove.getMoveData())
        m_position = data->getPosition();
    if (const MoveData* data = m_rotationMove.getMoveData())
        m_rotation = data->getPosition();
    if (const MoveData* data = m_scaleMove.getMoveData())
        m_scale = data->getPosition();

    const MoveData* mover = m_positionMove.getMoveData();
    Vector3 look;
    if (mover != nullptr && mover->isMoving() && mover->getFacingMode() != 0 && mover->getFacing(look)) {
        float ry = m_rotation.getY();
        float ty = look.getY();
        wrapAngle(ry);
        wrapAngle(ty);
        m_rotation = Vector3(m_rotation.getX() + effectShortestAngleDelta(m_rotation.getX(), look.getX()),
                             ry + effectShortestAngleDelta(ry, ty),
                             m_rotation.getZ() + effectShortestAngleDelta(m_rotation.getZ(), look.getZ()));
    }
    setLocalMatrix(composeWorldMatrix());
    ambrix::AXEffectObject::update(dt);
}

Vector3 EffectObject::getWorldPosition() const {
    if (vxgl::IModelAttachment* attachment = getAttachment())
        return m_position + attachment->getWorldMatrix(m_attachmentIndex).translation();
    return m_position + getWorldMatrix().translation();
}
