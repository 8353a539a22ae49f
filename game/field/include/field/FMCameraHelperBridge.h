// The running field as the conversation camera sees it: the field-map camera controller of the
// field camera, and the world's events, contrast, characters, collision and close-up lists.
#pragma once

#include <cstdint>

#include "field/FMCameraHelper.h"

class CameraCFieldMap;
class FMFieldCamera;

// The field camera's current field-map controller. Shot positions are taken relative to the
// character the controller followed before the shot (its target id is -1 while the shot holds),
// so a shot follows that character; without one they are absolute. Every call does nothing, or
// answers zero, while the field camera has no field-map controller.
class FMFieldMapTalkCamera final : public FMTalkCameraController {
public:
    explicit FMFieldMapTalkCamera(const FMFieldCamera* camera) : m_camera(camera) {}

    bool hasController() const { return controller() != nullptr; }

    Vector3 getEye() override;
    Vector3 getTarget() override;
    float getDistance() override;
    int32_t getTargetId() override;
    void setTargetId(int32_t id) override;
    // The controller's follow switch: the player's camera control and the follow distance.
    void setControlFlag(bool on) override;
    Vector3 getTargetPosition() override;
    void setEyeAndTarget(const Vector3& eye, const Vector3& target, float distance, bool flag,
                         float pitchLimit) override;

private:
    CameraCFieldMap* controller() const;

    const FMFieldCamera* m_camera;
    // The character the shot is anchored to: the last followed target id other than -1.
    int32_t m_anchorId = -1;
};

// What the conversation camera asks of the field world.
class FMCameraHelperBridge final : public FMCameraHelperHost {
public:
    bool isEventPending() const override;
    void startContrast(int32_t mode, float seconds) override;
    bool isContrastBusy() override;
    int32_t getContrastMode() const override;
    Vector3 getPlayerJoint() const override;
    Vector3 getPartnerJoint(int32_t partner) const override;
    void setPlayerTalkCamera(bool on) override;
    void setPlayerVisible(bool visible) override;
    bool castRay(const Vector3& from, const Vector3& direction, float length, uint32_t mask) override;
    void setCameraReturnFlag(bool on) override;
    void setCloseUp(bool closeUp) override;
};
