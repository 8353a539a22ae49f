// The field's side of the field-map camera: its camera data, the followed character, the field's
// event and state checks, the camera input and options. The field mode installs it while it lives.
#pragma once

#include "field/camera/FMFieldCameraControl.h"

#include "camera/FieldCameraServices.h"
#include "field/camera/FMCameraHelper.h"

namespace ambrix {
class AXCollisionBody;
class AXCollisionScene;
} // namespace ambrix

// The field-map controller as the conversation camera drives it. The shot's eye and target are
// relative to the followed target; the shot takes the target id away (-1), and from then until it
// gives it back the followed place is the one held when it was taken, so the eased values do not
// drift with the base point they move.
class FMFieldMapTalkCamera : public FMTalkCameraController {
public:
    void bind(CameraCFieldMap* controller);
    CameraCFieldMap* getBound() const { return m_controller; }

    Vector3 getEye() override;
    Vector3 getTarget() override;
    float getDistance() override;
    int32_t getTargetId() override;
    void setTargetId(int32_t id) override;
    // The camera data's steering (setFieldCameraControl).
    void setControlFlag(bool on) override;
    Vector3 getTargetPosition() override;
    void setEyeAndTarget(const Vector3& eye, const Vector3& target, float distance, bool raisePitch,
                         float pitchLimit) override;

private:
    CameraCFieldMap* m_controller = nullptr;
    Vector3 m_heldTarget{0.0f, 0.0f, 0.0f};
};

class FMCameraServices : public FieldCameraServices {
public:
    FieldCameraData* createCameraData(int32_t fieldMapId) override;
    // The field world's map number (-1 without a world).
    int32_t getCurrentFieldMapId() override;
    // Id 0 is the player, others the character with that character id.
    bool getCharacter(int32_t id, FieldCameraCharacter& out) override;
    float getPlayerYaw() override;
    // The nearest hit in the stage's collision scene.
    bool castRay(const Vector3& from, const Vector3& direction, float length, int32_t mask, Vector3& hit) override;
    // The same for any caller: false without a stage, a collision scene or a positive length.
    static bool castStageRay(const Vector3& from, const Vector3& direction, float length, uint32_t mask,
                             Vector3& hit);
    // The near-plane probe: a camera body in the stage's collision scene. A map change brings a new
    // scene, which the probe follows: it is made again there with the same size, group and mask.
    bool createProbe(float size, int32_t group, int32_t mask) override;
    void destroyProbe() override;
    void setProbeEnabled(bool enabled) override;
    Vector3 pushProbe(const Vector3& centre, const Vector3& size) override;
    void moveProbe(const Vector3& position) override;

    bool hasEventManager() override;
    bool isEventRunning() override;
    bool isNumberedEventRunning() override;
    int32_t getFieldStateId() override;

    bool isButtonHeld(int32_t button) override;
    bool isButtonPressed(int32_t button) override;
    bool isButtonPressedQuietly(int32_t button) override;
    void readCameraStick(float& x, float& y) override;
    int32_t getCameraSpeedOption() override;
    bool isCameraInvertX() override;
    bool isCameraInvertY() override;

    bool isCutRequested() override { return m_cut; }
    void clearCutRequest() override { m_cut = false; }
    // The field raises it when it places the camera on the player.
    void requestCut() { m_cut = true; }

    // The stage's rail-view lists, forced: on a map without a free camera the listed objects are
    // hidden or shown again.
    void refreshHiddenObjects() override;

    // The field's camera helper, when there is one, drives the controller through the talk camera.
    void registerFieldCamera(CameraCFieldMap* controller) override;
    void unregisterFieldCamera(CameraCFieldMap* controller) override;
    FMFieldMapTalkCamera& getTalkCamera() { return m_talkCamera; }
    // The talk camera while a controller is registered, else null.
    FMTalkCameraController* getRegisteredTalkCamera() {
        return m_talkCamera.getBound() != nullptr ? &m_talkCamera : nullptr;
    }

    // The caption the camera's button help shows.
    static constexpr int32_t kCameraCaptionText = 0x40003C;

private:
    // The probe's body when it lives in the current stage's scene; made there when it does not.
    ambrix::AXCollisionBody* currentProbe();

    bool m_cut = false;
    FMFieldMapTalkCamera m_talkCamera;
    bool m_probeWanted = false;
    float m_probeSize = 0.0f;
    int32_t m_probeGroup = 0;
    int32_t m_probeMask = 0;
    bool m_probeEnabled = true;
    ambrix::AXCollisionScene* m_probeScene = nullptr;
    ambrix::AXCollisionBody* m_probe = nullptr;
};
