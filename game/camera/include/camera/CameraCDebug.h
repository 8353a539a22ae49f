// The free orbit camera flown with the pad (CAMERA_C_DEBUG): the right stick turns it, R1 and R2
// change the distance, the left stick and L1/L2 move the pivot; TRIANGLE speeds it up five times
// and SQUARE slows it to a fifth.
#pragma once

#include "camera/CameraC.h"

class CameraCDebug : public CameraC {
public:
    struct View {
        Vector3 pivot{0.0f, 0.0f, 0.0f};
        float distance = 0.0f;
        float yaw = 0.0f;
        float pitch = 0.0f;
    };

    CameraCDebug() { m_view.distance = kStartDistance; }

    int32_t getType() override { return CAMERA_C_DEBUG; }
    bool updateInput() override;
    bool update(float dt, Camera* camera) override;
    Vector3 getPoint(Vector3& out, int32_t kind) override;
    float getViewYaw() override { return m_view.yaw; }
    void setEyeAndTarget(const Vector3& eye, const Vector3& target) override;
    // Back to the view last taken over.
    void restoreView();

    const View& getView() const { return m_view; }
    const View& getInput() const { return m_input; }

    static constexpr float kStartDistance = 600.0f;

private:
    void viewFrom(const Vector3& eye, const Vector3& pivot);
    Vector3 orbitOffset() const;

    View m_view;
    View m_velocity;
    View m_input;
    Vector3 m_savedEye{0.0f, 0.0f, 0.0f};
    Vector3 m_savedPivot{0.0f, 0.0f, 0.0f};
};
