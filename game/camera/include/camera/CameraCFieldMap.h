// The field map's camera (CAMERA_C_FIELDMAP): an orbit around a point above the followed
// character, by a yaw, a pitch and a distance, with a roll and a field of view. Each frame the
// field map's camera data gives the setting at the followed position; a fixed camera takes its
// angles from it, a free camera lets the player turn within its pitch limits. On top of the orbit
// it smooths the look-at height over uneven ground, pulls back while the character moves, keeps
// the eye inside the field's boundary box and out of walls (a ray and a near-plane probe). Event
// scripts drive it with the field-camera commands (0x7410xxxx).
#pragma once

#include <cstdint>

#include "camera/CameraC.h"
#include "camera/FieldCameraServices.h"
#include "camera/UtilMove.h"

inline constexpr uint32_t ECT_FIELDMAP_CAMERA_MOVE_WAIT = 0x74100002u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_YAW_SET = 0x74100003u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_YAW_ADD = 0x74100004u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_ROLL_SET = 0x74100005u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_ROLL_ADD = 0x74100006u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_FOV_SET = 0x74100007u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_FOV_ADD = 0x74100008u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_PITCH_SET = 0x74100009u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_PITCH_ADD = 0x7410000Au;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_LENGTH_SET = 0x7410000Bu;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_LENGTH_ADD = 0x7410000Cu;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_POS_SET = 0x7410000Du;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_POS_ADD = 0x7410000Eu;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_TARGET_OFFSET_SET = 0x7410000Fu;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_TARGET_OFFSET_ADD = 0x74100010u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_POS_CHARA = 0x74100011u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_SET_FOLLOW_CHARA = 0x74100012u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_DATA_EFFECT_SET = 0x74100013u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_ALL_ABSOLUTE = 0x74100014u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_ALL_MOVE = 0x74100015u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_RAD_TARGET = 0x74100024u;

class CameraCFieldMap : public CameraC {
public:
    // Collision settings of the camera: the probe's body and the mask the rays use.
    static constexpr float kProbeSize = 150.0f;
    static constexpr int32_t kProbeGroup = 16;
    static constexpr int32_t kCameraRayMask = 133;
    static constexpr int32_t kProbeMask = ~kCameraRayMask;

    CameraCFieldMap();
    ~CameraCFieldMap() override;

    bool prepare() override;
    bool animate(float dt, Camera* camera) override;
    bool update(float dt, Camera* camera) override;
    // 0 the camera's eye, 1 its look-at target, 2 the base point.
    Vector3 getPoint(Vector3& out, int32_t kind) override;
    float getViewYaw() override { return getYaw(); }
    void setPosition(const Vector3& position) override { m_basePoint.setValue(position); }
    void setEyeAndTarget(const Vector3& eye, const Vector3& target) override;
    void lookAt(const Vector3& target, const Vector3& eye) override;
    void setFov(float radians) override { m_fov.setValue(radians); }
    int32_t getType() override { return CAMERA_C_FIELDMAP; }
    void applyPreset(int32_t fieldMapId) override;
    float getFov() override { return m_fov.getValue(); }
    float getYaw() override { return m_yaw.getValue(); }
    void setYaw(float radians) override { m_yaw.setValue(radians); }
    float getPitch() override { return m_pitch.getValue(); }
    void setPitch(float radians) override { m_pitch.setValue(radians); }
    float getSpareAngle() override { return m_spareAngle.getValue(); }
    float getDistance() override { return m_distance.getValue(); }
    Vector3 getTargetOffset(Vector3& out) override {
        out = m_targetOffset.getValue();
        return out;
    }
    void setTargetId(int32_t id, int32_t point) override;
    int32_t getTargetId() override { return m_targetId; }
    void setFollowEnabled(bool enabled) override { m_follow = enabled; }
    bool isFollowEnabled() override { return m_follow; }
    void zoom(float fov, float delta) override;
    void resetZoom() override { setFov(m_baseFov.getValue()); }
    void setTrackTarget(int32_t track) override { m_trackTarget = track != 0; }
    bool isTrackTarget() override { return m_trackTarget; }
    bool hasCameraData() override { return m_data != nullptr && m_data->isFreeCamera(); }
    void setHoldYaw(int32_t hold) override { m_holdYaw = hold != 0; }
    bool readTypeArguments(const EventCmdArgList& cmd) override { return false; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    void setCameraData(int32_t fieldMapId) override;

    void startYawMove(float to, float duration, int32_t curveId) {
        m_yaw.startCurve(getYaw(), to, curveId, duration);
    }
    void startPitchMove(float to, float duration, int32_t curveId) {
        m_pitch.startCurve(getPitch(), to, curveId, duration);
    }
    void startRollMove(float to, float duration, int32_t curveId) {
        m_roll.startCurve(m_roll.getValue(), to, curveId, duration);
    }
    void startFovMove(float to, float duration, int32_t curveId) {
        m_fov.startCurve(getFov(), to, curveId, duration);
    }
    void startDistanceMove(float to, float duration, int32_t curveId) {
        m_distance.startCurve(getDistance(), to, curveId, duration);
    }
    void startBaseFovMove(float to, float duration) { m_baseFov.start(m_baseFov.getValue(), to, duration); }
    void startPositionMove(const Vector3& p, float duration, int32_t curveId) {
        m_basePoint.startCurve(m_basePoint.getValue(), p, curveId, duration);
    }
    void startTargetOffsetMove(const Vector3& o, float duration, int32_t curveId) {
        m_targetOffset.startCurve(m_targetOffset.getValue(), o, curveId, duration);
    }
    void setFollowDistance(float d) { m_followDistance.setValue(d); }
    // Places the view from an eye and a target for the field's camera helper: the camera looks at
    // the target (the base point takes the target offset off it), from the given distance when
    // above 0, at the yaw of the horizontal projections, the pitch raised to minimumPitch when
    // asked.
    void placeView(const Vector3& eye, const Vector3& target, float distance, bool raisePitch,
                   float minimumPitch);

    FieldCameraData* getCameraData() const { return m_data; }
    float getBaseFov() const { return m_baseFov.getValue(); }
    float getFollowDistance() const { return m_followDistance.getValue(); }
    const Vector3& getBasePoint() const { return m_basePoint.getValue(); }
    float getRoll() const { return m_roll.getValue(); }
    float getPitchMax() const { return m_pitchMax; }
    float getPitchMin() const { return m_pitchMin; }
    float getZoomTime() const { return m_zoomTime; }
    bool isHoldYaw() const { return m_holdYaw; }

private:
    void applyInput(float dt);
    // This frame's turn-behind press, or one kept from frames that took no input.
    bool takeBehindPress(FieldCameraServices& services);
    // Each update: keeps a press made while the camera takes no input, drops it on release.
    void watchBehindPress(FieldCameraServices& services);
    void computeView(float dt, Camera* camera);
    void followHeight(Vector3& eye, Vector3& focus, float dt);
    void moveZoom(Vector3& eye, Vector3& focus, float dt);
    bool applyBoundary(Vector3& eye, Vector3& focus) const;
    void collide(Vector3& eye, Vector3& focus, float dt, Camera* camera);
    float speedFactor();
    bool anyMoverMoving() const;

    UtilMove<float> m_yaw;
    UtilMove<float> m_pitch;
    UtilMove<float> m_roll;
    UtilMove<float> m_fov;
    UtilMove<float> m_baseFov;
    UtilMove<float> m_spareAngle;
    UtilMove<float> m_distance;
    UtilMove<float> m_followDistance;
    UtilMove<Vector3> m_basePoint;
    UtilMove<Vector3> m_targetOffset;
    int32_t m_targetId = -1;
    FieldCameraData* m_data = nullptr;
    bool m_follow = false;
    bool m_trackTarget = true;
    int32_t m_fieldMapId = -1;

    // Look-at height over uneven ground.
    float m_lookHeight = 0.0f;
    bool m_heightFirstFrame = true;
    bool m_heightReanchor = true;
    UtilMove<float> m_heightFollowSpeed;
    UtilMove<float> m_heightMaxDistance;
    Vector3 m_heightAnchor{0.0f, 0.0f, 0.0f};

    // Pull-back while the character moves.
    Vector3 m_lastFocus{0.0f, 0.0f, 0.0f};
    bool m_moving = false;
    bool m_candidateMoving = false;
    float m_stateTime = 0.0f;
    float m_zoomTime = 0.0f;
    UtilMove<float> m_zoomTimeLimit;
    UtilMove<float> m_zoomDistance;
    int32_t m_zoomMode = 0;

    Vector3 m_boundaryMin{0.0f, 0.0f, 0.0f};
    Vector3 m_boundaryMax{0.0f, 0.0f, 0.0f};
    float m_zoomAccumulator = 0.0f;
    float m_yawInput = 0.0f;
    float m_pitchInput = 0.0f;
    float m_pitchMax = 0.0f;
    float m_pitchMin = 0.0f;
    bool m_holdYaw = false;
    // Set by animate, cleared by the update after it: whether this frame took the player's input.
    bool m_tookInput = false;
    // A turn-behind press made in a frame that took no input (the field coming back from a
    // battle updates the camera a few frames before free movement animates it), kept while the
    // button stays held so the first frame that takes input turns the camera.
    bool m_pendingBehind = false;
    bool m_hasProbe = false;
    // The camera this controller last drove (its eye and target answer getPoint 0 and 1).
    Camera* m_camera = nullptr;
};
