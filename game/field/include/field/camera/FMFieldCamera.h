// The field world's holder of its camera: made with the world, given the field-map controller at
// every map entry (with the field's projection reset to its defaults) and stepped from the world's
// camera job. Every operation does nothing before create and after destroy.
#pragma once

#include <cstdint>

class Camera;
class CameraCFieldMap;

class FMFieldCamera {
public:
    FMFieldCamera() = default;
    ~FMFieldCamera();
    FMFieldCamera(const FMFieldCamera&) = delete;
    FMFieldCamera& operator=(const FMFieldCamera&) = delete;

    // Makes the camera in the User heap; false when the heap cannot give it.
    bool create();
    void destroy();

    // The field projection (22.5 degrees, near 50, far 100,000, the screen's aspect), then the
    // controller of the type.
    void setControllerType(int32_t type);
    // The camera's per-frame controller update.
    bool update(float dt);
    // The controller's step before the update (the field's normal and talk states call it).
    bool resetController(float dt);

    bool hasController() const;
    // The controller when it is the field-map one, else null.
    CameraCFieldMap* getFieldMapController() const;
    Camera* getCamera() const { return m_camera; }

private:
    Camera* m_camera = nullptr;
    bool m_flag = true;
};
