// The high-dynamic-range scene pass: environment values, camera values and light shafts.
#include "camera/effect/PostEffectSimHDRAndDOF.h"

#include <algorithm>
#include <cmath>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/shader/ToneMapParameter.h"

namespace {

// The main light's direction: the light set's directional light 0 (none without a light set).
Vector3 mainLightDirection(const ambrix::AXLightSet* lights) {
    if (lights == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const Vector4& d = lights->getDirectional(0).direction;
    return Vector3(d[0], d[1], d[2]);
}

} // namespace

// A quotient of two quadratics, shifted so that 0 maps to almost 0. For x = 1 it is 0.252 / 0.58 -
// 0.0333, about 0.401.
float simHdrToneCurve(float x) {
    return (x * (0.22f * x + 0.03f) + 0.002f) / (x * (0.22f * x + 0.3f) + 0.06f) - 0.0333f;
}

PostEffectSimHDRAndDOF::PostEffectSimHDRAndDOF(int32_t preset, float duration, const char* name, const char* package)
    : PostEffectBase(preset, duration, name), m_package(package) {}

// Must run before setEnvironment() and setParameters(), which write through the indices found
// here.
void PostEffectSimHDRAndDOF::loadShader() {
    loadPackage(m_package);
    m_simHdrIndex = findParam("SIMHDR_PARAMS");
    m_frameTimeIndex = findParam("fFrameTime");
    m_lightPosIndex = findParam("vLightShaftLightPos");
    m_lightPowerIndex = findParam("vLightShaftPower");
    const float w = float(ambrix::getScreenWidth());
    const float h = float(ambrix::getScreenHeight());
    const float size[2] = {w, h};
    writeParam("vScreenSize", size, 2);
    // The size of one pixel, then half of it: a width of 1920 gives about 0.00052 and 0.00026.
    writeVector4("vRecipScreenSize", Vector4(1.0f / w, 1.0f / h, 0.5f / w, 0.5f / h));
}

// Uploads the environment's values and picks the technique. The pointer is kept and read again
// each frame for the light shafts, so the environment must stay alive until another one or null is
// set.
void PostEffectSimHDRAndDOF::setEnvironment(const ambrix::EnvData* environment) {
    m_environment = environment;
    if (environment == nullptr) {
        // Without an environment only the gamma is reset, to a neutral 1; the other parameters
        // keep their last values.
        writeFloat("fGamma", 1.0f);
        return;
    }
    const ambrix::EnvData& e = *environment;
    // The white point is the exposure of the installed tone-map parameter object, when there is one.
    const float white = std::max(e.trueHDR.maxLuminance, kMinWhite);
    if (vxgl::CToneMapParameter* toneMap = vxgl::getToneMapParameter())
        toneMap->setExposure(white);
    if (m_simHdrIndex != -1) {
        // The curve's value at the white point and its reciprocal go up together, so that white
        // can be scaled to 1. A white of 1 gives f of about 0.401 and a reciprocal of about 2.49.
        const float f = simHdrToneCurve(white);
        const float curve[2] = {1.0f / f, f};
        writeParam(m_simHdrIndex, curve, 2);
    }
    writeFloat("fMaxLum", e.trueHDR.maxLuminance);
    // Uploaded as a reciprocal: a gamma of 2 becomes 0.5.
    writeFloat("fGamma", 1.0f / e.trueHDR.gamma);
    writeFloat("fBloomWeight", e.trueHDR.bloomWeight);
    // The threshold is a share of the maximum luminance: 4 with a rate of 0.25 gives 1.
    writeFloat("fThreshold", e.trueHDR.maxLuminance * e.trueHDR.thresholdRate);
    writeFloat("fAperture", e.trueHDR.aperture);
    writeFloat("fHexInclination", e.trueHDR.hexInclination);
    writeFloat("fHexScale", e.trueHDR.hexScale);
    writeFloat("fDistantBlurZThreshold", e.trueHDR.distantBlurZThreshold);
    writeFloat("fDistantBlurIntensity", e.trueHDR.distantBlurIntensity);
    writeFloat("fWRENDOFType", 0.0f);
    writeFloat("fMiddleGray", e.trueHDR.middleGray);
    const float exposure[2] = {e.trueHDR.exposureMin, e.trueHDR.exposureMax};
    writeParam("vExposureRange", exposure, 2);
    writeFloat("fLightAdaptedScale", e.trueHDR.lightAdaptedScale);
    writeFloat("fDarkAdaptedScale", e.trueHDR.darkAdaptedScale);
    writeParam("vColorScale", e.trueHDR.colorScale, 3);
    writeParam("vSaturationScale", e.trueHDR.saturationScale, 3);
    writeFloat("fStarWeight", e.trueHDR.starWeight);
    writeFloat("nStarLines", e.trueHDR.starLines);
    writeFloat("fStarLength", e.trueHDR.starLength);
    writeFloat("fAttenuation", e.trueHDR.attenuation);
    writeFloat("fInclination", e.trueHDR.inclination);
    writeFloat("fLensFlareWeight", e.trueHDR.lensFlareWeight);
    writeVector4("vLightShaftNoizeParams",
                 Vector4(e.lightShaft.noise[0], e.lightShaft.noise[1], e.lightShaft.noise[2], 0.0f));
    bindTexture("texLightScene", ambrix::getSceneRenderTarget(4));
    // The star's streaks reach the picture only through their weight: without one, its twelve
    // full-target draws would change nothing, so a package that offers the chain without them
    // runs that.
    const vxgl::CPostEffect* package = getPackage();
    m_starUnseen = e.trueHDR.starWeight == 0.0f && package != nullptr &&
                   package->getTechniqueCount() > uint32_t(kWithoutStarTechnique);
    m_aperture = e.trueHDR.aperture;
    // The star and aperture may just have changed, so the choice is made again with the last known
    // focus and angle.
    chooseTechnique(m_focus, m_fov);
}

// The technique index is a sum of offsets: one for leaving out the star, one for the in-focus
// chains and one for their storage forms. Focus and angle are stored so that the choice can be
// repeated when only the environment or the layer changes.
void PostEffectSimHDRAndDOF::chooseTechnique(float focus, float fov) {
    m_focus = focus;
    m_fov = fov;
    const int32_t star = m_starUnseen ? kWithoutStarTechnique : 0;
    const vxgl::CPostEffect* package = getPackage();
    // An aperture of 0 leaves no depth blur to draw. The angle must lie between 0 and pi, and the
    // package must reach the highest index this branch can give, so the sum cannot run past its
    // techniques.
    const bool inFocus = m_aperture == 0.0f && focus > 0.0f && fov > 0.0f && fov < 3.14159265f &&
                         package != nullptr &&
                         package->getTechniqueCount() > uint32_t(kInFocusTechniques + kWithoutStarTechnique);
    // The in-focus chains' storage forms read the layer only where it is bound as one.
    const bool storageLayer =
        inFocus && m_storageLayer &&
        package->getTechniqueCount() > uint32_t(kStorageLayerTechniques + kInFocusTechniques + kWithoutStarTechnique);
    setTechnique(inFocus ? star + kInFocusTechniques + (storageLayer ? kStorageLayerTechniques : 0) : star);
}

// Places the light at a set distance from the eye, against its direction, and projects that point.
// With the eye at the origin, a direction of (0, -1, 0) and a distance of 100, the point is (0,
// 100, 0).
Vector4 PostEffectSimHDRAndDOF::computeLightShaftPosition() const {
    if (m_camera == nullptr || m_environment == nullptr)
        return Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    const vxgl::CCamera& camera = m_camera->getCamera();
    const Vector3 light = mainLightDirection(m_lightShaftSource);
    const Vector4& eye = camera.getEye();
    const float distance = m_environment->lightShaft.distance;
    const Vector4 point(eye[0] - distance * light[0], eye[1] - distance * light[1], eye[2] - distance * light[2], 1.0f);
    Vector4 v;
    Matrix4::transformVector4(&v, camera.getViewProjection(), point);
    // The division by w brings the point to normalised coordinates and leaves w at 1; a w of 0
    // cannot be divided by and gives the neutral position.
    if (v[3] != 0.0f) {
        const float w = v[3];
        for (int i = 0; i < 4; ++i)
            v[i] /= w;
    } else {
        v.set(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // Turns a reversed depth back to the usual direction: 0.9 becomes 0.1.
    if ((camera.getFlags() & kCameraFlagReversedDepth) != 0)
        v[2] = 1.0f - v[2];
    // One NaN clears all three coordinates, so none reaches the shader.
    if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2])) {
        v[0] = 0.0f;
        v[1] = 0.0f;
        v[2] = 0.0f;
    }
    return v;
}

float PostEffectSimHDRAndDOF::computeLightShaftStrength() const {
    if (m_camera == nullptr)
        return 0.0f;
    const vxgl::CCamera& camera = m_camera->getCamera();
    const Vector3 light = mainLightDirection(m_lightShaftSource);
    const Vector4& eye = camera.getEye();
    const Vector3& target = camera.getTarget();
    Vector3 view(eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]);
    view.normalize();
    const float d = Vector3::dot(view, light);
    const float strength = std::fabs(d * d * d);
    // NaN or infinity here would spread into all three colour powers.
    return std::isfinite(strength) ? strength : 0.0f;
}

// Needs the environment, the camera, the light set and both parameters. If one is missing, nothing
// is written and the shader keeps its last position and power.
void PostEffectSimHDRAndDOF::updateLightShafts() {
    if (m_environment == nullptr || m_camera == nullptr || m_lightShaftSource == nullptr || m_lightPosIndex == -1 ||
        m_lightPowerIndex == -1)
        return;
    const Vector4 position = computeLightShaftPosition();
    const float strength = computeLightShaftStrength();
    const ambrix::EnvDataLightShaft& shaft = m_environment->lightShaft;
    // The strength scales the three colours but not the fourth component.
    const Vector4 power(shaft.powerRed * strength, shaft.powerGreen * strength, shaft.powerBlue * strength,
                        shaft.powerW);
    writeVector4(m_lightPosIndex, position);
    writeVector4(m_lightPowerIndex, power);
}

// Binds this frame's textures, uploads the camera values, settles the technique and updates the
// light shafts last.
void PostEffectSimHDRAndDOF::setParameters(float dt) {
    // Called to advance the effect's time; the returned progress is not needed.
    getProgress(dt);
    writeFloat(m_frameTimeIndex, dt);
    vxgl::CDX11Texture* layer = ambrix::getEffectTargetInUse(dt);
    bindTexture("texEffectScene", layer);
    const bool storageLayer = ambrix::isStorageReadableEffectTarget(layer);
    // Compared before m_storageLayer is overwritten, or a change would go unseen.
    const bool layerChanged = storageLayer != m_storageLayer;
    m_storageLayer = storageLayer;
    // The depth-of-field merge reads each pixel's blur from the scene's depth.
    bindTexture("texZ", ambrix::getSharedDepthTarget());
    if (m_camera != nullptr) {
        const vxgl::CCamera& camera = m_camera->getCamera();
        const Vector4& eye = camera.getEye();
        const Vector3& target = camera.getTarget();
        const Vector3 toTarget(target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]);
        // The focus distance is the length from the eye to the camera's target.
        const float focus = toTarget.length();
        writeFloat("fEyeToAtLength", focus);
        writeFloat("fFov", camera.getFov());
        writeFloat("fNear", camera.getNear());
        writeFloat("fFar", camera.getFar());
        // The aperture that decides the technique comes from the environment, so without one there
        // is nothing to choose here.
        if (m_environment != nullptr)
            chooseTechnique(focus, camera.getFov());
    }
    // The layer bound this frame may be the other one (the half size of a slow frame): the
    // technique follows it, for a storage form cannot read the half-size layer.
    if (layerChanged)
        chooseTechnique(m_focus, m_fov);
    updateLightShafts();
}

// Does the whole work of the base effect and then binds the background scene, looked up again each
// frame.
void PostEffectSimHDRAndDOF_sbg::setParameters(float dt) {
    PostEffectSimHDRAndDOF::setParameters(dt);
    bindTexture("texSBGScene", ambrix::getSecondRenderTarget(ambrix::kSecondTargetBackgroundScene));
}
