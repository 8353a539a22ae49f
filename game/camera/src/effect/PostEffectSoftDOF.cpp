// The soft depth of field's focus curve and camera values.
#include "camera/effect/PostEffectSoftDOF.h"

#include "ambrix/camera/AXCamera.h"
#include "ambrix/render/SharedRenderTargets.h"

namespace {

// Focus distances are written in field units: hundredths times 100.
constexpr float kSoftDofFocusScale = 100.0f;

} // namespace

// The values come from the command when there is one. The reads carry no positions, so their order
// here is the order of the arguments and has to stay: aperture, curve id, focus start, focus end,
// curve time.
PostEffectSoftDOF::PostEffectSoftDOF(int32_t preset, float duration, const PostEffectCommand& command)
    : PostEffectBase(preset, duration, kName) {
    if (command.present()) {
        m_aperture = command.readHundredths(0.0f);
        const int32_t curveId = command.readInt(0);
        const float focusStart = command.readHundredths(0.0f) * kSoftDofFocusScale;
        const float focusEnd = command.readHundredths(0.0f) * kSoftDofFocusScale;
        const float curveTime = command.readHundredths(0.0f);
        m_focus.setCurveData(curveId, focusStart, focusEnd, curveTime);
        return;
    }
    // Without a command the preset number doubles as the curve id, and the focus starts and ends
    // at 1.
    m_aperture = 1.0f;
    m_focus.setCurveData(preset, 1.0f, 1.0f, 1.0f);
}

void PostEffectSoftDOF::loadShader() {
    loadPackage(kPackage);
    m_texZIndex = findParam("texZ");
    m_eyeToAtIndex = findParam("fEyeToAtLength");
    m_apertureIndex = findParam("fAperture");
    m_fovIndex = findParam("fFov");
    m_nearIndex = findParam("fNear");
    m_farIndex = findParam("fFar");
    // setParameters does not touch these two, so the values written at load stay in force.
    writeFloat("fHexInclination", 15.0f);
    writeFloat("fHexScale", 0.15f);
}

void PostEffectSoftDOF::setParameters(float dt) {
    if (isFinished())
        return;
    // The result is dropped, but the call stands before the camera test, so it also runs in frames
    // without a camera, while the focus curve stands still in them.
    getProgress(dt);
    if (m_camera == nullptr)
        return;
    m_focus.update(dt);
    const vxgl::CCamera& camera = m_camera->getCamera();
    bindTexture(m_texZIndex, ambrix::getSharedDepthTarget());
    writeFloat(m_eyeToAtIndex, m_focus.getValue());
    writeFloat(m_apertureIndex, m_aperture);
    writeFloat(m_fovIndex, camera.getFov());
    writeFloat(m_nearIndex, camera.getNear());
    writeFloat(m_farIndex, camera.getFar());
}
