// One effect of the game's effect manager: the framework effect object driven by three event
// movers (position, rotation, scale), placed by its own position, rotation, scale and base
// rotation, optionally following an owner's translation and rotation, and composing its world
// matrix from them every frame.
#pragma once

#include <cstdint>

#include "ambrix/model/AXEffectObject.h"
#include "camera/MoveData.h"
#include "camera/effect/EffectCreateParam.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

// Follow modes: translation and rotation, translation only; any other value follows nothing.
inline constexpr int32_t kEffectFollowAll = 1;
inline constexpr int32_t kEffectFollowTranslation = 2;

class EffectObject : public ambrix::AXEffectObject {
public:
    // What the effect was last played with (kept whether or not an engine effect was made).
    struct PlayRecord {
        int32_t effectId = -1;
        float lifeTime = -1.0f;
        float effectParam = 0.0f;
        Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
        int32_t group = -1;
        float preRoll = 0.0f;
        bool onNode = false;
    };

    EffectObject() = default;
    explicit EffectObject(int32_t attachKind) : m_attachKind(attachKind) {}

    void play(int32_t effectNumber, const ambrix::EffectParentNode* parent, float duration, float param0,
              const Vector4& color, int32_t group, float startTime) override;
    // Nothing without a live engine effect. Steps the movers, takes their values, turns towards the
    // position mover's facing, composes the world matrix and runs the framework update.
    void update(float dt) override;

    // The effect's place in the world: the position plus the attachment's (or the own matrix's)
    // translation.
    Vector3 getWorldPosition() const;
    // Whether the engine effect exists and some emitter of it is still active.
    bool isAlive() const;
    // Every emitter is told to end, so the effect fades out by itself.
    void endEmission() { finishEmitters(); }
    // The emitter parameter of every emitter (the one the start record's effectParam sets).
    void setEffectParam(float value);
    float getEffectParam() const { return m_record.effectParam; }

    MoveCtrl& positionMove() { return m_positionMove; }
    MoveCtrl& rotationMove() { return m_rotationMove; }
    MoveCtrl& scaleMove() { return m_scaleMove; }
    const MoveCtrl& positionMove() const { return m_positionMove; }
    const MoveCtrl& rotationMove() const { return m_rotationMove; }
    const MoveCtrl& scaleMove() const { return m_scaleMove; }

    void setPosition(const Vector3& v) { m_position = v; }
    const Vector3& getPosition() const { return m_position; }
    // Euler angles in radians.
    void setRotation(const Vector3& v) { m_rotation = v; }
    const Vector3& getRotation() const { return m_rotation; }
    void setScale(const Vector3& v) { m_scale = v; }
    const Vector3& getScale() const { return m_scale; }
    void setBaseRotation(const Vector3& v) { m_baseRotation = v; }
    const Vector3& getBaseRotation() const { return m_baseRotation; }
    void setFollowTranslation(const Matrix4& m) { m_followTranslation = m; }
    void setFollowRotation(const Matrix4& m) { m_followRotation = m; }
    void setFollowMode(int32_t mode) { m_followMode = mode; }
    int32_t getFollowMode() const { return m_followMode; }
    int32_t getAttachKind() const { return m_attachKind; }
    void setUserFlag(uint8_t value) { m_userFlag = value; }
    uint8_t getUserFlag() const { return m_userFlag; }
    const PlayRecord& getPlayRecord() const { return m_record; }
    // The matrix the last update composed (before the framework adds its parent matrix).
    const Matrix4& getComposedMatrix() const { return m_localMatrix; }

    // Composes follow x base x scale-rotation for the current fields (no movers, no update).
    Matrix4 composeWorldMatrix() const;

private:
    MoveCtrl m_positionMove;
    MoveCtrl m_rotationMove;
    MoveCtrl m_scaleMove;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_rotation{0.0f, 0.0f, 0.0f};
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    Vector3 m_baseRotation{0.0f, 0.0f, 0.0f};
    Matrix4 m_followTranslation = Matrix4::identity();
    Matrix4 m_followRotation = Matrix4::identity();
    int32_t m_attachKind = 0;
    int32_t m_followMode = 0;
    uint8_t m_userFlag = 0;
    PlayRecord m_record;
};
