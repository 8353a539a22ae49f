// The battle's framing cameras. CameraCPreset (CAMERA_C_PRESET): a preset kind chooses which
// battle characters must be in view; each time the view is marked dirty the controller measures
// how far they stick out of the view pyramid, computes the eye that fits them all and moves the
// eye there in one of eight ways (follow at a speed, timed, spring, jump, cut behind a screen
// cross-fade, ...). CameraCBattlePlayer2 (CAMERA_C_BATTLE_PLAYER2) keeps the view it was given.
// CameraCBattlePlayer (CAMERA_C_BATTLE_PLAYER) holds its eye by angle and distance values its
// commands set.
//
// The battle characters are reached through CameraBattleCharacters, which the battle camera gives
// the controllers after each type change; the cross-fade through the starter the game installs.
#pragma once

#include <cstdint>
#include <vector>

#include "camera/AccelData.h"
#include "camera/CameraC.h"
#include "camera/CameraCrossFade.h"
#include "camera/LinerInc.h"
#include "camera/SpringData.h"

// What the preset fit needs of one battle character.
struct CameraFramedChara {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 focusOffset{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    // The character record's camera height and radius.
    float cameraHeight = 0.0f;
    float cameraRadius = 0.0f;
    int32_t side = 0;
};

// The battle character manager as the framing cameras see it.
class CameraBattleCharacters {
public:
    virtual ~CameraBattleCharacters() = default;
    // False when the slot is empty.
    virtual bool getCurrentChara(CameraFramedChara& out) = 0;
    virtual bool getActiveChara(CameraFramedChara& out) = 0;
    // The characters of a selector (5, 6, 7 or 20).
    virtual void selectCharas(int32_t selector, std::vector<CameraFramedChara>& out) = 0;
};

class CameraCPreset : public CameraC {
public:
    static constexpr int32_t kPresetKindCount = 16;
    // Selection bits of each preset kind.
    static const uint32_t kPresetFlags[kPresetKindCount];

    CameraCPreset();

    int32_t getType() override { return CAMERA_C_PRESET; }
    bool update(float dt, Camera* camera) override;
    Vector3 getPoint(Vector3& out, int32_t kind) override;
    float getViewYaw() override { return m_angles.getY(); }
    void setPosition(const Vector3& position) override { m_eye = position; }
    void setEyeAndTarget(const Vector3& eye, const Vector3& target) override;
    bool execCommand(const EventCmdArgList& cmd) override;

    void setPreset(int32_t kind);
    void setBattleCharacters(CameraBattleCharacters* characters, intptr_t context) {
        m_characters = characters;
        m_context = context;
    }
    CameraBattleCharacters* getBattleCharacters() const { return m_characters; }
    intptr_t getBattleContext() const { return m_context; }

    int32_t getKind() const { return m_kind; }
    int32_t getMoveType() const { return m_moveType; }
    float getMoveTime() const { return m_moveTime; }
    bool isDirty() const { return m_dirty; }
    const Vector3& getEye() const { return m_eye; }
    const Vector3& getGoal() const { return m_goal; }
    const Vector3& getAngles() const { return m_angles; }
    const Vector3& getFitOffset() const { return m_fitOffset; }
    void addExtraPoint(const Vector3& p) { m_extraPoints.push_back(p); }

protected:
    bool isActiveKind() const { return m_kind != -1 && m_kind != 0 && m_kind != 1; }

    int32_t m_kind = 4;
    int32_t m_moveType = 4;
    float m_moveTime = 1.0f;
    bool m_moveStarted = false;
    bool m_fitOnce = true;
    bool m_dirty = true;
    CameraBattleCharacters* m_characters = nullptr;
    intptr_t m_context = 0;
    float m_left = 0.0f, m_right = 0.0f, m_top = 0.0f, m_bottom = 0.0f;
    std::vector<Vector3> m_extraPoints;
    Vector3 m_angles;
    Vector3 m_eye{0.0f, 200.0f, 0.0f};
    Vector3 m_goal{0.0f, 200.0f, 600.0f};
    Vector3 m_angularVelocity{0.0f, 0.0f, 0.0f};
    Vector3 m_fitOffset{0.0f, 0.0f, 200.0f};
    Vector3 m_targetAngles{0.0f, 0.0f, 0.0f};
    // Nothing sets it: it starts at the fit offset's distance when move type 7 begins.
    float m_targetDistance = 0.0f;
    AccelData<Vector3> m_accel;
    SpringData<Vector3> m_spring;
    LinerInc<Vector3> m_follow;
    LinerInc<float> m_pitchFollower;
    LinerInc<float> m_yawFollower;
    LinerInc<float> m_distanceFollower;

private:
    void fit(Camera* camera, const class Matrix4& cameraToWorld);
    void frame(const Vector3& position, float height, float radius, const Matrix4& worldToCamera, float s,
               float t);
    void frameChara(const CameraFramedChara& chara, const Matrix4& worldToCamera, float s, float t);
    void computeGoal(Camera* camera, float s, float t);
    void moveStep(float dt);
    void writeView(Camera* camera, const Vector3& eyeShift, const Vector3& targetShift);
};

class CameraCBattlePlayer2 : public CameraCPreset {
public:
    CameraCBattlePlayer2();
    int32_t getType() override { return CAMERA_C_BATTLE_PLAYER2; }
    // Only reports whether it is active; the view stays as given.
    bool update(float dt, Camera* camera) override { return isActiveKind() && m_characters != nullptr; }
};

class CameraCBattlePlayer : public CameraC {
public:
    CameraCBattlePlayer();

    int32_t getType() override { return CAMERA_C_BATTLE_PLAYER; }
    bool update(float dt, Camera* camera) override { return true; }
    Vector3 getPoint(Vector3& out, int32_t kind) override;
    float getViewYaw() override;
    bool readTypeArguments(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    void setBattleCharacters(CameraBattleCharacters* characters) { m_characters = characters; }
    CameraBattleCharacters* getBattleCharacters() const { return m_characters; }

    AccelData<float>& getPitchValue() { return m_pitch; }
    AccelData<float>& getYawValue() { return m_yaw; }
    LinerInc<float>& getBaseYaw() { return m_baseYaw; }

private:
    CameraBattleCharacters* m_characters = nullptr;
    AccelData<float> m_pitch;
    AccelData<float> m_yaw;
    LinerInc<Vector3> m_lookAt;
    LinerInc<float> m_basePitch;
    LinerInc<float> m_baseYaw;
    LinerInc<float> m_distance;
    AccelData<float> m_followLength;
};
