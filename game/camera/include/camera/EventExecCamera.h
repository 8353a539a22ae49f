// The executor a camera's owner offers event commands to; it keeps the camera it steers. It
// claims no command of its own yet, so every command passes on to the other executors.
#pragma once

#include "event/EventExec.h"

class Camera;

class EventExecCamera : public EventExec {
public:
    explicit EventExecCamera(Camera* camera) : m_camera(camera) {}

    Camera* getCamera() const { return m_camera; }

private:
    Camera* m_camera;
};
