// The render manager's environment: the hand-over of the block in force to every renderer that
// reads it, the copy of two presets as the ends of a transition and the per-block blend between
// them, and the light directions the character shaders read each frame.
#include "ambrix/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/AmbientOcclusionRenderer.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/shader/S4SkinRenderer.h"
#include "ambrix/shader/ShaderTable.h"
#include "vxgl/accessory/AlbedoRetouchAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/math/Matrix4.h"
#include "ambrix/render/LPVManager.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace ambrix {

void RenderManager::handOverEnvironment() {
    EnvData* block = environment;
    if (block == nullptr)
        return;
    if (postEffectManager != nullptr)
        postEffectManager->setEnvironment(block);
    // The field passes it on to its pattern map, grass and sky. The field keeps no light list of
    // its own to hand the block to: the lights its objects take are this manager's light set,
    // which the environment's application fills from the block, and its placed point lights come
    // from its light resource, which reads nothing of the block.
    if (m_field != nullptr) {
        m_field->onEnvironmentChanged(block);
        m_field->setEnvironment(block);
    }
    if (m_ambientOcclusion != nullptr)
        m_ambientOcclusion->setEnvironment(block);
    if (m_heightFog != nullptr)
        m_heightFog->setEnvironment(block->heightFog);
    if (m_skin != nullptr)
        m_skin->setEnvironment(block);
    // The shared shadow mapper takes its cascades and biases from the block.
    if (SharedRenderResources* shared = getSharedRenderResources())
        shared->setEnvironment(block);
    // The light propagation takes its grid and pass values from the block, and the field's baked
    // volume for the weather and time of day in force (none: the dynamic passes run).
    if (m_lightPropagation != nullptr) {
        m_lightPropagation->readEnvironment(block->lpv);
        if (m_field != nullptr)
            m_lightPropagation->setBakedVolume(
                m_field->getEnvironmentTexture(m_environmentIds.weather, m_environmentIds.timeOfDay));
    }
}

void RenderManager::applyEnvironment() {
    ++m_environmentApplies;
    handOverEnvironment();
}

void RenderManager::setAmbientOcclusion(bool enabled, const std::array<float, kAmbientOcclusionValues>& values) {
    m_ambientOcclusionEnabled = enabled;
    m_ambientOcclusionChanged = true;
    m_ambientOcclusionValues = values;
    if (environment != nullptr) {
        // The field sets these; the end radius, radius rate and the two lerp bounds stay the
        // environment's.
        EnvSSAO& block = environment->ssao;
        block.radius = values[0];
        block.angleBias = values[3];
        block.contrast = values[4];
        block.maxOcclusion = values[5];
        block.rayNum = values[6];
        block.stepNum = values[7];
        block.blurSharpness = values[8];
        block.blurSize = values[11];
    }
    if (m_ambientOcclusion != nullptr) {
        m_ambientOcclusion->setEnabled(enabled);
        m_ambientOcclusion->markDirty();
    }
}

void RenderManager::setEnvironment(EnvData* block) {
    environment = block;
    applyEnvironment();
}

void RenderManager::setEnvironmentResource(AXResourceEnv* resource) {
    if (resource != nullptr)
        resource->addRef();
    if (m_environmentResource != nullptr) {
        if (environment == &m_environmentResource->current)
            environment = nullptr;
        m_environmentResource->release();
    }
    m_environmentResource = resource;
    if (resource != nullptr)
        setEnvironment(&resource->current);
}

void RenderManager::setScatteringParam(int32_t index, const ScatteringParam& record) {
    setParallelLight(index, record);
    m_fogState.setScattering(record);
}

float RenderManager::lerpEnvironmentValue(float from, float to, float factor) {
    if (from == to)
        return from;
    factor = std::clamp(factor, 0.0f, 1.0f);
    // An unset value on either side never mixes into a set one.
    if (from == kEnvironmentUnset)
        return to;
    if (to == kEnvironmentUnset)
        return from;
    return from * (1.0f - factor) + factor * to;
}

float RenderManager::lerpEnvironmentAngle(float from, float to, float factor) {
    // Angles are degrees in 0..360: a target more than a degree above the start is reached from the
    // start's next turn.
    if (to - from > 1.0f)
        from += 360.0f;
    return lerpEnvironmentValue(from, to, factor);
}

namespace {

void lerpValues(float* out, const float* from, const float* to, size_t count, float factor) {
    for (size_t i = 0; i < count; ++i)
        out[i] = RenderManager::lerpEnvironmentValue(from[i], to[i], factor);
}

template <size_t N> void lerpArray(float (&out)[N], const float (&from)[N], const float (&to)[N], float factor) {
    lerpValues(out, from, to, N, factor);
}

// A block made of floats only, every value blended.
template <class Block> void lerpBlock(Block& out, const Block& from, const Block& to, float factor) {
    static_assert(sizeof(Block) % sizeof(float) == 0);
    lerpValues(reinterpret_cast<float*>(&out), reinterpret_cast<const float*>(&from),
               reinterpret_cast<const float*>(&to), sizeof(Block) / sizeof(float), factor);
}

// The floats from byte offset `first` up to (not including) `end` of one block.
template <class Block>
void lerpRange(Block& out, const Block& from, const Block& to, size_t first, size_t end, float factor) {
    const auto floatsAt = [first](const Block& block) {
        return reinterpret_cast<const float*>(reinterpret_cast<const std::byte*>(&block) + first);
    };
    float* target = reinterpret_cast<float*>(reinterpret_cast<std::byte*>(&out) + first);
    lerpValues(target, floatsAt(from), floatsAt(to), (end - first) / sizeof(float), factor);
}

void lerpHeightFogLayer(EnvDataHeightFogLayer& out, const EnvDataHeightFogLayer& from, const EnvDataHeightFogLayer& to,
                        float factor) {
    out.fadeInMode = to.fadeInMode;
    out.mode = to.mode;
    out.fadeInStart = RenderManager::lerpEnvironmentValue(from.fadeInStart, to.fadeInStart, factor);
    out.fadeInEnd = RenderManager::lerpEnvironmentValue(from.fadeInEnd, to.fadeInEnd, factor);
    lerpRange(out, from, to, offsetof(EnvDataHeightFogLayer, start), sizeof(EnvDataHeightFogLayer), factor);
}

// Colour and elevation blended, the azimuth by the angle rule; the extension is kept.
void lerpParallelLight(EnvDataParallelLight& out, const EnvDataParallelLight& from, const EnvDataParallelLight& to,
                       float factor) {
    lerpArray(out.color, from.color, to.color, factor);
    out.elevation = RenderManager::lerpEnvironmentValue(from.elevation, to.elevation, factor);
    out.azimuth = RenderManager::lerpEnvironmentAngle(from.azimuth, to.azimuth, factor);
}

// The fourteen leading lighting values of an indirect block ("IDLScalerOfAmbientDiffuseMap" to
// "KeyLight0Scale"); the rest of the block is kept.
constexpr size_t kIndirectBlendEnd = offsetof(EnvIndirect, s4Width);
static_assert(kIndirectBlendEnd / sizeof(float) == 14);

} // namespace

bool RenderManager::setEnvironmentTarget(int32_t row, int32_t column) {
    if (environment == nullptr || m_environmentResource == nullptr)
        return false;
    const EnvData* target = m_environmentResource->getPreset(row, column);
    if (target == nullptr)
        return false;
    m_environmentResource->transitionFrom = *environment;
    m_environmentResource->transitionTo = *target;
    m_environmentIds = {row, column};
    return true;
}

bool RenderManager::setEnvironmentRecord(int32_t row, int32_t column) {
    if (!setEnvironmentTarget(row, column))
        return false;
    m_environmentResource->transitionFrom = m_environmentResource->transitionTo;
    *environment = m_environmentResource->transitionTo;
    return true;
}

void RenderManager::blendEnvironment(float factor) {
    if (environment == nullptr || m_environmentResource == nullptr)
        return;
    const EnvData& f = m_environmentResource->transitionFrom;
    const EnvData& t = m_environmentResource->transitionTo;
    EnvData& out = *environment;

    // The aperture (the block's last value) is kept.
    lerpRange(out.trueHDR, f.trueHDR, t.trueHDR, 0, offsetof(EnvTrueHDR, aperture), factor);
    static_assert(offsetof(EnvTrueHDR, aperture) + sizeof(float) == sizeof(EnvTrueHDR));
    for (int layer = 0; layer < EnvDataHeightFog::kLayers; ++layer)
        lerpHeightFogLayer(out.heightFog.layers[layer], f.heightFog.layers[layer], t.heightFog.layers[layer], factor);

    // The sky plane's integer setting is not a value to blend: it turns over at the end. Its glow
    // elevation is kept.
    if (factor >= 1.0f)
        out.skyPlane.setting = t.skyPlane.setting;
    lerpRange(out.skyPlane, f.skyPlane, t.skyPlane, offsetof(EnvSkyPlane, glowAzimuth), sizeof(EnvSkyPlane), factor);

    // Clouds: the shading type comes from the target; the second wind, the noise scale and the
    // density noise frequencies (the block's last five values) are kept.
    lerpRange(out.cloud, f.cloud, t.cloud, 0, offsetof(EnvCloud, shadingType), factor);
    out.cloud.shadingType = t.cloud.shadingType;
    lerpRange(out.cloud, f.cloud, t.cloud, offsetof(EnvCloud, attenuationScale), offsetof(EnvCloud, secondWindX),
              factor);

    lerpBlock(out.cloudParticle, f.cloudParticle, t.cloudParticle, factor);
    lerpBlock(out.rlr, f.rlr, t.rlr, factor);
    lerpBlock(out.shadowMap, f.shadowMap, t.shadowMap, factor);
    // The occlusion values; the three words after them (the effect tint), the gusts, light shafts,
    // the light propagation volume and the skin scattering are kept.
    lerpBlock(out.ssao, f.ssao, t.ssao, factor);

    lerpArray(out.ambientLight.color, f.ambientLight.color, t.ambientLight.color, factor);
    for (size_t i = 0; i < std::size(out.parallelLights); ++i)
        lerpParallelLight(out.parallelLights[i], f.parallelLights[i], t.parallelLights[i], factor);
    lerpBlock(out.fog, f.fog, t.fog, factor);
    lerpParallelLight(out.skyLight, f.skyLight, t.skyLight, factor);

    lerpRange(out.indirectStage, f.indirectStage, t.indirectStage, 0, kIndirectBlendEnd, factor);
    lerpBlock(out.patternMap, f.patternMap, t.patternMap, factor);
    lerpBlock(out.skyFog, f.skyFog, t.skyFog, factor);
    lerpRange(out.indirectChara, f.indirectChara, t.indirectChara, 0, kIndirectBlendEnd, factor);
    // Each occlusion-scale record: the first twelve values; the thirteenth is kept.
    for (size_t i = 0; i < std::size(out.aoScales); ++i)
        lerpValues(out.aoScales[i].values, f.aoScales[i].values, t.aoScales[i].values, EnvAOScale::kValues - 1, factor);

    lerpBlock(out.albedoRetouch, f.albedoRetouch, t.albedoRetouch, factor);
    lerpBlock(out.twinkle, f.twinkle, t.twinkle, factor);
    lerpBlock(out.ir, f.ir, t.ir, factor);
    lerpBlock(out.outline, f.outline, t.outline, factor);
    lerpBlock(out.illustration, f.illustration, t.illustration, factor);
    // The field's sky is blended by the same factor: it keeps no blend of its own and reads every
    // value it draws with (its sun from the sky plane among them) from the block, so handing it
    // the blended block is its blend.
    if (m_field != nullptr)
        m_field->getSky().applyEnvironment(environment);
}

// ---------------------------------------------------------------------------------------------
// Light directions.

void RenderManager::setFrameTime(float dt) {
    m_frameTime = dt;
    updateLightDirections();
    updateRampLight();
}

void RenderManager::updateLightDirections() {
    if (camera == nullptr)
        return;
    Vector3 eye = camera->getEyePosition();
    Vector3 target = camera->getTarget();
    bool eyeChanged = false;
    bool targetChanged = false;
    for (int i = 0; i < 3; ++i) {
        if (std::isnan(eye[i])) {
            eye[i] = 0.0f;
            eyeChanged = true;
        }
        if (std::isnan(target[i])) {
            target[i] = 0.0f;
            targetChanged = true;
        }
    }
    if (targetChanged)
        camera->setTarget(target);
    // A view straight up or down has no horizontal direction to build the view from.
    const bool vertical = eye[0] == target[0] && eye[2] == target[2];
    if (vertical) {
        eye[2] += 1.0f;
        eyeChanged = true;
    }
    if (eyeChanged)
        camera->setEye(eye);
    // The matrices follow any change before the view is read.
    camera->updateMatrices(false, false);

    // The view's rotation alone turns the light into view space.
    const Matrix4& view = camera->getCamera().getView();
    Vector3 direction = m_lightDirection0;
    direction.normalize();
    direction = Matrix4::transform(view, direction);
    direction.normalize();
    m_viewLightDirection = direction;
}

void RenderManager::updateRampLight() {
    const Vector4& main = m_lightSet.getDirectional(0).direction;
    if (vxgl::CAlbedoRetouchParameter* retouch = vxgl::CAlbedoRetouchAccessory::getGlobalParameter())
        retouch->setMainLightDirection(Vector4(main[0], main[1], main[2], 0.0f));
    const float values[3] = {main[0], main[1], main[2]};
    // The ramp's fixed light direction is what its rim modes 4 and 5 light from.
    if (vxgl::CIndexedRampParameter* ramp = vxgl::getIndexedRampParameter())
        std::copy(std::begin(values), std::end(values), ramp->fixedLightDirection());
    for (vxgl::CResource* resource : m_shaders)
        if (auto* shader = dynamic_cast<vxgl::CShader*>(resource);
            shader != nullptr && shader->findAccessory("IndexedRamp") != nullptr)
            shader->setParameterByName("rampHHLtDir", vxgl::PARAM_TYPE_FLOAT3, 1, values);
}

void RenderManager::setEmissiveScale(const EnvIndirect& block) {
    for (vxgl::CResource* resource : m_shaders)
        if (auto* shader = dynamic_cast<vxgl::CShader*>(resource);
            shader != nullptr && shader->findAccessory("EmiMap") != nullptr)
            shader->setParameterByName("emGScl", vxgl::PARAM_TYPE_FLOAT, 1, &block.emScale);
}

bool RenderManager::updateShaderLightCounts(vxgl::CShader* shader) const {
    const int32_t* current = shader != nullptr ? shader->getLightConfiguration() : nullptr;
    if (current == nullptr)
        return false;
    vxgl::S_LIGHT_CONFIGURATION key;
    std::copy(current, current + std::size(key.words), key.words);
    // The key's counts by light kind follow its first word.
    int32_t& points = key.words[1 + vxgl::LIGHT_KIND_POINT];
    int32_t& spots = key.words[1 + vxgl::LIGHT_KIND_SPOT];
    const int32_t wantedPoints = std::clamp(m_lightSet.getPointCount(), 0, AXLightSet::kPointSlots);
    // The light set holds no second kind of light (no spot lights), so its second count is 0.
    const int32_t wantedSpots = 0;
    if (points == wantedPoints && spots == wantedSpots)
        return false;
    points = wantedPoints;
    spots = wantedSpots;
    shader->selectPermutation(key);
    return true;
}

int32_t RenderManager::updateShaderLightCountsById(const int32_t* ids, int32_t count) const {
    const size_t entries = shaderTableEntries().size();
    for (int32_t i = 0; ids != nullptr && i < count; ++i)
        if (ids[i] >= 0 && size_t(ids[i]) < entries)
            updateShaderLightCounts(dynamic_cast<vxgl::CShader*>(getResourceByIndex(size_t(ids[i]))));
    return count;
}

} // namespace ambrix
