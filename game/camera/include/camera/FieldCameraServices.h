// What the field-map camera needs of the field and lets the field fill in: the camera data of a
// field map (areas of camera settings read from the map's XML), the followed character, the
// collision ray and the near-plane probe, the event and field-state checks, the camera input and
// options, and the field camera's cut flag. The field installs one FieldCameraServices object;
// until then, and for anything a service cannot give, the camera behaves as outside the field (no
// data, no character, no collision, no input).
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

// The camera setting at one position (angles radians, distances field units).
struct FieldCameraSetting {
    float distance = 1000.0f;
    float yaw = 0.0f;
    float heightLowerLimit = 0.0f;
    float pitch = 0.0f;
    float pitchOffsetMin = 0.0f;
    float pitchOffsetMax = 0.0f;
    float pitchMax = 0.0f;
    float pitchMin = 0.0f;
    float fov = 0.0f;
    Vector3 targetOffset{0.0f, 0.0f, 0.0f};
    Vector3 position{0.0f, 0.0f, 0.0f};
    float bumperFollowSpeed = -1.0f;
    float bumperMaxDistance = 100.0f;
    float zoomTime = 2.0f;
    float zoomDistance = 0.0f;
    int32_t flag = 0;
};

// The camera data of one field map.
class FieldCameraData {
public:
    // Zoom modes of the pull-back while walking: horizontal movement only, vertical only, all.
    enum ZoomMode : int32_t { ZOOM_XZ = 0, ZOOM_Y = 1, ZOOM_XYZ = 2 };

    virtual ~FieldCameraData() = default;
    virtual int32_t getFieldMapId() const = 0;
    virtual bool hasAreas() const = 0;
    virtual FieldCameraSetting getSetting(const Vector3& position) const = 0;
    virtual bool isFreeCamera() const = 0;
    virtual bool isTrackingY() const = 0;
    virtual int32_t getZoomMode() const = 0;
    // Radians the player may narrow the field of view below the base.
    virtual float getUserZoomLimit() const = 0;
    virtual Vector3 getBoundaryMin() const = 0;
    virtual Vector3 getBoundaryMax() const = 0;
};

// The followed field character as the camera sees it.
struct FieldCameraCharacter {
    Vector3 position{0.0f, 0.0f, 0.0f};
    // Its point of kind 2 (the height the tracking-y mode follows).
    Vector3 trackingPoint{0.0f, 0.0f, 0.0f};
    bool hasBrain = false;
    // The brain's in-air state (only the player's brain jumps or falls): while it holds, the look-at
    // height follows the ground under the character rather than the character itself.
    bool isInAir = false;
};

// Input of one frame as the field camera reads it: the logical buttons it uses and the camera
// stick, both already past the button help.
enum FieldCameraButton : int32_t {
    kFieldCameraButtonNearer = 5,
    kFieldCameraButtonFarther = 8,
    kFieldCameraButtonBehind = 9,
};

class FieldCameraServices {
public:
    virtual ~FieldCameraServices() = default;

    // A new data object for the field map (loads its XML), or null.
    virtual FieldCameraData* createCameraData(int32_t fieldMapId) { return nullptr; }
    virtual int32_t getCurrentFieldMapId() { return -1; }
    // False when there is no field character with that id.
    virtual bool getCharacter(int32_t id, FieldCameraCharacter& out) { return false; }
    // The field player's yaw (radians).
    virtual float getPlayerYaw() { return 0.0f; }

    // A ray from a point along a unit direction; the nearest hit, false without one.
    virtual bool castRay(const Vector3& from, const Vector3& direction, float length, int32_t mask,
                         Vector3& hit) {
        return false;
    }
    // The near-plane probe: made once in the collision scene (false without a scene), switched off
    // before and on after the camera's own step, pushed out of the geometry at a centre with a size,
    // and moved to the eye afterwards.
    virtual bool createProbe(float size, int32_t group, int32_t mask) { return false; }
    virtual void destroyProbe() {}
    virtual void setProbeEnabled(bool enabled) {}
    // Places the probe (velocity zero) and steps it once; answers where it ended.
    virtual Vector3 pushProbe(const Vector3& centre, const Vector3& size) { return centre; }
    virtual void moveProbe(const Vector3& position) {}

    virtual bool hasEventManager() { return false; }
    virtual bool isEventRunning() { return false; }
    virtual bool isNumberedEventRunning() { return false; }
    // -1 without a field state core; 0 is free movement.
    virtual int32_t getFieldStateId() { return -1; }

    virtual bool isButtonHeld(int32_t button) { return false; }
    virtual bool isButtonPressed(int32_t button) { return false; }
    // The same press read without giving the button help a caption: for frames in which the
    // camera only watches for a press it will take later.
    virtual bool isButtonPressedQuietly(int32_t button) { return false; }
    virtual void readCameraStick(float& x, float& y) { x = y = 0.0f; }
    // The camera-speed option (80 is normal) and the two invert options.
    virtual int32_t getCameraSpeedOption() { return 80; }
    virtual bool isCameraInvertX() { return false; }
    virtual bool isCameraInvertY() { return false; }

    // The field camera's cut flag: set when the view jumps, cleared by the camera.
    virtual bool isCutRequested() { return false; }
    virtual void clearCutRequest() {}
    // The field's camera helper takes the controller it places views with; a controller going away
    // withdraws itself (nothing happens when another has been registered since).
    virtual void registerFieldCamera(class CameraCFieldMap* controller) {}
    virtual void unregisterFieldCamera(class CameraCFieldMap* controller) {}
    // The stage refreshes the objects it hides for the camera.
    virtual void refreshHiddenObjects() {}
};

// Null restores the empty services.
void setFieldCameraServices(FieldCameraServices* services);
FieldCameraServices& getFieldCameraServices();
