// The model a field character shows: position, visibility, material colour and alpha, and the
// motion it plays. This is the part of the model character the field characters drive; the
// model, motion and material files behind it belong to the model and event-character code that
// grows under it. Operations are virtual so a model can observe what its character asks of it.
#pragma once

#include <cstdint>

#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Vector.h"

class FMCharaModel {
public:
    FMCharaModel();
    virtual ~FMCharaModel() = default;
    FMCharaModel(const FMCharaModel&) = delete;
    FMCharaModel& operator=(const FMCharaModel&) = delete;

    virtual void update(float dt);

    virtual void setPosition(const Vector3& position) { m_position = position; }
    const Vector3& getPosition() const { return m_position; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // Fades the material colour to the target along the curve; at once when seconds <= 0.
    virtual void fadeColor(const Vector4& target, float seconds, int32_t curve);
    Vector4 getColor() const;
    virtual void setAlpha(float alpha) { m_alpha = alpha; }
    float getAlpha() const { return m_alpha; }

    // Starts a motion from its beginning.
    virtual void playMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop);
    virtual void setMotionSpeed(float speed) { m_motionSpeed = speed; }
    float getMotionSpeed() const { return m_motionSpeed; }
    // Length of the motions this model plays, in seconds (the motion files give it).
    void setMotionLength(float seconds) { m_motionLength = seconds; }
    float getMotionLength() const { return m_motionLength; }
    void setMotionTime(float seconds) { m_motionTime = seconds; }
    float getMotionTime() const { return m_motionTime; }
    // The model's extent on each axis; half its length is the radius a walker keeps from obstacles.
    void setSize(const Vector3& size) { m_size = size; }
    const Vector3& getSize() const { return m_size; }
    // True once a motion that does not loop has played to its end.
    bool isMotionEnded() const { return !m_motionLoop && m_motionTime >= m_motionLength; }

private:
    Vector3 m_position;
    Vector3 m_size;
    bool m_visible = true;
    Vector4 m_color;
    ambrix::AXCurve<Vector4> m_colorFade;
    bool m_colorFading = false;
    float m_alpha = 1.0f;
    float m_motionSpeed = 1.0f;
    float m_motionLength = 1.0f;
    float m_motionTime = 0.0f;
    bool m_motionLoop = false;
};
