// The soft depth of field ("SoftDOF") that events start: the focus distance runs along a curve,
// the aperture is fixed, and the camera's field of view and clip distances are uploaded each
// frame. Without a camera nothing is uploaded and the effect only ages.
#pragma once

#include "ambrix/curve/AXCurve.h"
#include "camera/effect/PostEffectBase.h"

namespace ambrix {
class AXCamera;
}

class PostEffectSoftDOF : public PostEffectBase {
public:
    static constexpr const char* kName = "SoftDOF";
    static constexpr const char* kPackage = "PostEffectDOF.vps";

    // With a command: aperture (hundredths), focus curve id, focus start and end (field units),
    // curve time (hundredths of a second); missing words count as 0. Without one: aperture 1 and
    // the preset as curve id from 1 to 1 over 1 s.
    PostEffectSoftDOF(int32_t preset, float duration, const PostEffectCommand& command);

    void loadShader() override;
    void setParameters(float dt) override;
    void setCamera(ambrix::AXCamera* camera) { m_camera = camera; }
    ambrix::AXCamera* getCamera() const { return m_camera; }

    float getAperture() const { return m_aperture; }
    float getFocusDistance() const { return m_focus.getValue(); }

private:
    int32_t m_texZIndex = -1;
    int32_t m_eyeToAtIndex = -1;
    int32_t m_apertureIndex = -1;
    int32_t m_fovIndex = -1;
    int32_t m_nearIndex = -1;
    int32_t m_farIndex = -1;
    ambrix::AXCamera* m_camera = nullptr;
    ambrix::AXCurve<float> m_focus;
    float m_aperture = 0.0f;
};
