// The deferred frame after the G-buffer: indirect light, shading with skin scattering, the river,
// the sky hook, height fog, screen-space reflection and its merge, the refraction passes, the
// outline, the semi-transparent passes and the effects. Full-screen passes light one class of
// pixels at a time through the stencil values the G-buffer drawing wrote (1 map, 2 characters,
// 4 grass, 8 river, 64 transmitting skin). Every pass records on the recording context, brackets
// itself in a debug event, pops every push it made and skips what lacks its shader or object.
#include "ambrix/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/render/ClipPixels.h"
#include "ambrix/field/AXField.h"
#include "ambrix/model/AXEffectManager.h"
#include "ambrix/render/AXSceneCoordinator.h"
#include "ambrix/render/PrimSetDraw.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/AmbientOcclusionRenderer.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/shader/RenderResources.h"
#include "ambrix/shader/S4SkinRenderer.h"
#include "ambrix/shader/ShaderPresets.h"
#include "ambrix/shader/ShaderTable.h"
#include "vxgl/accessory/RefractionAccessories.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/material/PhysicallyBasedShaderParameter.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/RealtimeLocalReflectionShader.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shadow/CascadeShadowMapper.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace ambrix {

namespace {

using Context = vxgl::CDX11SynergisticGraphicsContext;

// Selects, of the shader's light configurations, the first whose light counts (directional,
// point, spot, hemisphere) are those the scene context holds now; with none, the selection stays.
void selectLightCountTechnique(vxgl::CShader* shader, const vxgl::CSceneContext* lights) {
    const vxgl::CShaderFile* file = shader != nullptr ? shader->getShaderFile() : nullptr;
    if (file == nullptr || lights == nullptr)
        return;
    const int32_t counts[4] = {lights->getDirLightCount(), lights->getPointLightCount(), lights->getSpotLightCount(),
                               lights->getHemiLightCount()};
    for (uint32_t n = 0; n < file->getStateCount(0); ++n) {
        const auto* record = static_cast<const vxgl::S_LIGHT_CONFIGURATION*>(file->getStateRecord(0, n));
        if (record != nullptr && std::equal(std::begin(counts), std::end(counts), record->words + 1)) {
            shader->setStateBlock0(n);
            return;
        }
    }
}

// The states the stencil marks change around their draws, as the record cache holds them when a
// mark begins: target 0's blending and colour write mask, the alpha test with its comparison, and
// the cull mode. restore puts each back; the context records only those that differ by then.
class SavedMarkStates {
public:
    explicit SavedMarkStates(const Context& rc) {
        const Context::S_RECORD_CACHE& cache = rc.getRecordCache();
        m_blend = cache.blendEnable[0];
        m_writeMask = cache.writeMask[0];
        m_alphaTest = cache.alphaTest;
        m_alphaFunc = cache.alphaFunc;
        m_alphaReference = cache.alphaReference;
        m_cull = cache.cullMode;
    }

    void restore(Context& rc) const {
        rc.setCullMode(m_cull);
        rc.setBlendEnable(0, m_blend);
        rc.setColorWriteMask(0, (m_writeMask & 1) != 0, (m_writeMask & 2) != 0, (m_writeMask & 4) != 0,
                             (m_writeMask & 8) != 0);
        rc.setAlphaTestEnable(m_alphaTest);
        rc.setAlphaTestFunc(m_alphaFunc, m_alphaReference);
    }

private:
    bool m_blend = false;
    uint8_t m_writeMask = 0;
    bool m_alphaTest = false;
    uint32_t m_alphaFunc = 0;
    uint32_t m_alphaReference = 0;
    uint32_t m_cull = 0;
};

// Stencil comparisons and operations of the stencil routine.
constexpr uint32_t kEqual = 2;
constexpr uint32_t kNotEqual = 5;
constexpr uint32_t kAlways = 7;
constexpr uint32_t kKeep = 0;
constexpr uint32_t kReplace = 2;

// Stencil values the G-buffer drawing writes.
constexpr uint32_t kStencilMap = 1;
constexpr uint32_t kStencilChara = 2;
constexpr uint32_t kStencilGrass = 4;
constexpr uint32_t kStencilRiver = 8;
constexpr uint32_t kStencilSkin = 64;
// Map pixels the reflection reaches, marked for the merge alone (the merge clears the bit again).
constexpr uint32_t kStencilReflected = 128;
constexpr uint32_t kZero = 1;
// The alpha test's "greater" and the 2D path's plain textured program.
constexpr uint32_t kAlphaGreater = 4;
constexpr uint32_t kProgramKindDefault = 3;
constexpr uint32_t kProgramKindGiven = 5;
// Map pixels: terrain, map objects and grass; merge pixels add the river.
constexpr uint32_t kMapMask = kStencilMap | kStencilGrass;
constexpr uint32_t kMergeMapMask = kMapMask | kStencilRiver;
// Characters without the skin bit.
constexpr uint32_t kPlainCharaMask = kStencilChara | kStencilSkin;

constexpr uint32_t kClearColour = 15;
constexpr uint32_t kRiverIndirectClear = 0xFF000000u;
constexpr uint32_t kRiverGBufferPop = 0x4000001Fu;
constexpr int32_t kGBufferTargets = 5;

// Primitive types: a 3-vertex triangle list and a 4-vertex strip.
constexpr uint32_t kTriangleList = 3;
constexpr uint32_t kTriangleStrip = 4;

constexpr uint32_t kBlendAdditive = 0x111100u;
constexpr uint32_t kBlendAlpha = 0x554400u;

// Cull modes and depth comparison of the passes.
constexpr uint32_t kPassCullNone = 1;
constexpr uint32_t kPassCullBack = 2;
constexpr uint32_t kPassCullFront = 3;
constexpr uint32_t kPassLessEqual = 3;

// Table entries of the shared render resources the passes read.
constexpr int32_t kHalfDepthEntry = 9;
constexpr int32_t kReflectionEntry = 10;
constexpr int32_t kBlackEntry = 11;
constexpr int32_t kRefractionColourEntry = 9;
constexpr int32_t kRefractionDepthEntry = 10;
constexpr int32_t kIndirectEntry = 12;

// The ray samples the reflection shader takes at most.
constexpr int32_t kMaxRaySamples = 50;

// A debug event that ends with its scope, also on early returns.
class PassEvent {
public:
    PassEvent(Context& rc, const char* name) : m_rc(rc) { m_rc.beginEventf("%s", name); }
    ~PassEvent() { m_rc.endEvent(); }
    PassEvent(const PassEvent&) = delete;
    PassEvent& operator=(const PassEvent&) = delete;

private:
    Context& m_rc;
};

vxgl::CDX11Surface* surfaceOf(vxgl::CDX11Texture* texture) {
    return texture != nullptr ? texture->getSurface(0) : nullptr;
}

vxgl::CDX11Texture* resourceTexture(int32_t entry) { return dynamic_cast<vxgl::CDX11Texture*>(getRenderTargetB(entry)); }

// Pushes one colour surface (the current one when null is given) with the scene depth-stencil.
bool pushWithSceneDepth(Context& rc, vxgl::CDX11Surface* colour, uint32_t clearFlags, uint32_t clearColour) {
    vxgl::CDX11Surface* colours[1] = {colour};
    return colour != nullptr &&
           rc.pushRenderTargets(colours, surfaceOf(getSceneDepthTarget()), 1, true, clearFlags, clearColour, 0.0f, 0);
}

void stencil(Context& rc, uint32_t comparison, uint32_t reference, uint32_t readMask, uint32_t pass) {
    setStencilState(&rc, true, comparison, reference, readMask, pass);
}

void stencilOff(Context& rc) { setStencilState(&rc, false, kAlways, 0, 0, kKeep); }

void setFloatOn(vxgl::CShader* shader, const char* name, float value) {
    if (shader != nullptr)
        shader->setParameterByName(name, vxgl::PARAM_TYPE_FLOAT, 1, &value);
}

// Binds the two refraction inputs on every registered shader that refracts.
void bindRefractionInputs(vxgl::CDX11Texture* colour, vxgl::CDX11Texture* depth) {
    std::vector<vxgl::CResource*> shaders;
    collectAllShaders(shaders);
    for (vxgl::CResource* resource : shaders) {
        auto* shader = dynamic_cast<vxgl::CShader*>(resource);
        if (shader == nullptr || shader->findAccessory("Refraction") == nullptr)
            continue;
        setTargetTexture(shader, vxgl::CRefractionAccessory::kUsageFirstScene, colour);
        setTargetTexture(shader, vxgl::CRefractionAccessory::kUsageSecondScene, depth);
    }
}

// Each pass of the shader over the whole target: begin, commit, draw, end.
void drawFullScreen(Context& rc, vxgl::CShader& shader, uint32_t primitive, uint32_t vertices) {
    const uint32_t passes = shader.getPassCountCommitted();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (!shader.setPass(int32_t(pass)))
            continue;
        shader.apply();
        rc.drawPrimitive(primitive, 0, vertices);
        shader.clearPass2();
    }
}

// Draws the lighting inside the pixels of the pushed colour target that the river's clip bounds
// reach when it has them (scissored), over the whole target otherwise.
class RiverScissor {
public:
    RiverScissor(Context& rc, const float* bounds) : m_rc(rc) {
        const vxgl::CDX11Surface* target = bounds != nullptr ? rc.getRenderTarget(0) : nullptr;
        m_on = target != nullptr;
        if (!m_on)
            return;
        const std::array<int32_t, 4> pixels = pixelsOfClipBounds({bounds[0], bounds[1], bounds[2], bounds[3]},
                                                                uint32_t(target->getWidth()), uint32_t(target->getHeight()));
        m_rc.setScissorRect({pixels[0], pixels[1], pixels[2], pixels[3]});
        m_rc.setScissorEnable(true);
    }
    ~RiverScissor() {
        if (m_on)
            m_rc.setScissorEnable(false);
    }
    RiverScissor(const RiverScissor&) = delete;
    RiverScissor& operator=(const RiverScissor&) = delete;

private:
    Context& m_rc;
    bool m_on = false;
};

} // namespace

ReflectionSettings computeReflectionSettings(const EnvRLR& record) {
    ReflectionSettings out;
    out.raySamples = std::clamp(int32_t(record.maxRaySamples), 1, kMaxRaySamples);
    out.sampleFadeStart = std::clamp(record.sampleFadeStart, 0.0f, 1.0f);
    out.pixelsPerStep = std::max(int32_t(record.pixelsPerStep), 1);
    out.viewFadeStart = std::clamp(record.viewFadeStart, -1.0f, 1.0f);
    out.viewFadeEnd = std::max(std::min(record.viewFadeEnd, 1.0f), out.viewFadeStart);
    out.depthFadeStart = record.depthFadeStart > 0.0f ? record.depthFadeStart : 0.0f;
    // Raised to the start, lowered to 1, raised to start + 1: always start + 1 in the end, kept so
    // because the reflection shader was tuned against it.
    float end = std::max(record.depthFadeEnd, out.depthFadeStart);
    end = std::min(end, 1.0f);
    out.depthFadeEnd = std::max(end, out.depthFadeStart + 1.0f);
    out.edgeFadeRange = std::clamp(record.edgeFadeRange, 0.0f, 0.5f);
    return out;
}

vxgl::CDX11SynergisticGraphicsContext* RenderManager::getRecordingContext() const {
    return m_recordingContext != nullptr ? m_recordingContext : vxgl::getGraphicsDevice();
}

vxgl::CShader* RenderManager::deferredShader(int32_t slot) {
    auto* shader = dynamic_cast<vxgl::CShader*>(getWellKnownShader(WellKnownShader(slot)));
    if (shader == nullptr)
        ++m_skippedPasses;
    return shader;
}

bool RenderManager::beginDeferredScene(const vxgl::S_FOG_RECORD* fog) { return beginScene(fog); }

void RenderManager::loadLightingRecord(const EnvIndirect& record, RecordColours colours, bool specular) {
    if (m_lightingBlock == nullptr)
        m_lightingBlock = vxgl::CPhysicallyBasedShaderParameter::create(nullptr);
    if (m_lightingBlock == nullptr)
        return;
    vxgl::CPhysicallyBasedShaderParameter& block = *m_lightingBlock;
    block.setAmbientScaleX(record.idlScalerOfAmbientDiffuseMap);
    block.setAmbientScaleY(specular ? record.islScalerOfAmbientSpecularMap : 0.0f);
    block.setOcclusionRatio0(record.idlFade);
    block.setOcclusionRatio1(record.islFade);
    const float* diffuse = record.idlScalerOfAmbientDiffuseMapColorRGB;
    const float* specularColour = record.islScalerOfAmbientSpecularMapColorRGB;
    if (colours != RecordColours::None)
        block.setAmbientDiffuseScale(Vector4(diffuse[0], diffuse[1], diffuse[2], 1.0f));
    if (colours == RecordColours::Both)
        block.setAmbientSpecularScale(Vector4(specularColour[0], specularColour[1], specularColour[2], 1.0f));
}

void RenderManager::uploadLightSet(const EnvIndirect& record, const CharaLightSetup* chara) {
    const float scales[3] = {record.subLightScale, record.ambientLightScale, record.keyLight0Scale};
    m_lightSet.beginUpload(scales, chara);
}

void RenderManager::endLightSet() { m_lightSet.endUpload(); }

void RenderManager::updateCharaLightSetup() {
    if (cameraBlock != nullptr)
        m_charaLightSetup.focus = Vector3::fromVector4(cameraBlock->target);
    else if (camera != nullptr)
        m_charaLightSetup.focus = camera->getTarget();
}

void RenderManager::applyLightingBlock(const EnvIndirect& record, const CharaLightSetup* chara) {
    loadLightingRecord(record, RecordColours::Both, true);
    if (vxgl::CLPVParameter* propagation = vxgl::getLPVParameter())
        propagation->setDiffuseScale(record.idlScalerOfLPV);
    uploadLightSet(record, chara);
}

void RenderManager::applyLightingBlockA() {
    if (environment != nullptr)
        applyLightingBlock(environment->indirectStage, nullptr);
}

void RenderManager::applyLightingBlockB() {
    if (environment != nullptr)
        applyLightingBlock(environment->indirectChara, &m_charaLightSetup);
}

void RenderManager::drawGroup(int32_t index, DrawGroup group) {
    AXSceneCoordinator* coordinator = getGroupCoordinator(index);
    if (coordinator == nullptr || (m_coordinatorMask & (1u << index)) == 0)
        return;
    switch (group) {
    case DrawGroup::Front:
        coordinator->drawFront(scene, nullptr);
        break;
    case DrawGroup::FrontNoDepthWrite:
        coordinator->drawFrontNoDepthWrite(scene, nullptr);
        break;
    case DrawGroup::Back:
        coordinator->drawBack(scene, nullptr);
        break;
    case DrawGroup::FrontCulled:
        coordinator->drawFrontCulled(scene, nullptr);
        break;
    case DrawGroup::BackDepthWrite:
        if (auto* opaque = dynamic_cast<AXSceneCoordinatorOpaque*>(coordinator))
            opaque->drawBackDepthWrite(scene, nullptr);
        break;
    }
}

void RenderManager::shareLightingBlock() {
    if (m_lightingBlock == nullptr)
        m_lightingBlock = vxgl::CPhysicallyBasedShaderParameter::create(nullptr);
    for (const WellKnownShader slot : {kShaderDsCll, kShaderDsCharaCll, kShaderDsCharaS4Cll, kShaderDsCllRr, kShaderMrlr, kShaderWid})
        if (auto* shader = dynamic_cast<vxgl::CPhysicallyBasedStandardShader*>(getWellKnownShader(slot));
            shader != nullptr && shader->getParameterBlock() != m_lightingBlock)
            shader->setParameterBlock(m_lightingBlock);
}

vxgl::CDX11Texture* RenderManager::depthCopyTarget() {
    if (m_depthCopy != nullptr)
        return m_depthCopy;
    vxgl::CDX11Texture* depth = getSceneDepthTarget();
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (depth == nullptr || device == nullptr)
        return nullptr;
    m_depthCopy = device->createRenderTarget(depth->getWidth(), depth->getHeight(), 1, int32_t(depth->getFormatCode()), 0, 0);
    return m_depthCopy;
}

// ---- the sequence ----

void RenderManager::renderDeferred(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (environment == nullptr)
        return;
    Context* recording = getRecordingContext();
    m_skippedPasses = 0;
    if (recording != nullptr) {
        Context& rc = *recording;
        vxgl::setRefractionPrePassActive(false);
        shareLightingBlock();
        updateCharaLightSetup();
        // Timed passes: each from its mark to the next (the set holds 16 stamps a frame, so the
        // screen passes after the lighting share marks).
        rc.markPass("DeferredIndirect");
        deferredIndirectPass(rc);
        rc.markPass("DeferredShading");
        deferredShadingPass(rc);
        rc.markPass("River");
        if (m_refractionPrePassEarly == 1)
            refractionPrePass(rc);
        deferredRiverPass(rc);
        rc.resetRenderStates();
        rc.markPass("SkyFogReflection");
        skyPreRender(rc, context);
        heightFogPass(rc);
        realtimeLocalReflectionPass(rc);
        mergeReflectionPass(rc);
        rc.markPass("Transparent");
        if (m_refractionPrePassEarly == 0)
            refractionPrePass(rc);
        if (m_transparentFirst != 0) {
            transparentPasses(rc, context);
            refractionPass(rc);
            outlinePass(rc);
        } else {
            refractionPass(rc);
            outlinePass(rc);
            transparentPasses(rc, context);
        }
    }
    markPass("CompositeEffects");
    finalComposite(context);
    if (recording != nullptr) {
        effectsStep(*recording, context);
        stencilOff(*recording);
        noteDeferredFrame();
    } else {
        renderEffect(context);
    }
}

// ---- lighting ----

void RenderManager::drawDeferredLighting(Context& rc, vxgl::CShader* shader, vxgl::CDX11Texture* sixthInput) {
    if (shader == nullptr || !beginDeferredScene())
        return;
    if (vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::getInstance())
        states->setFogEnabled(true);
    auto* deferred = dynamic_cast<vxgl::CPhysicallyBasedDeferredShadingShader*>(shader);
    if (deferred != nullptr) {
        vxgl::CDX11Texture* inputs[7] = {};
        for (int32_t i = 0; i < kGBufferTargets; ++i)
            inputs[i] = getRenderTargetA(i);
        inputs[5] = sixthInput;
        // The frame's occlusion as a seventh input: the composite can leave it only in the alpha of a
        // scene target that has one, and the lighting writes that alpha over. Without this frame's
        // occlusion the slot stays empty, which the lighting programs take as nothing occluded.
        inputs[6] = m_ambientOcclusion != nullptr && m_ambientOcclusionEnabled
                        ? m_ambientOcclusion->getDrawnOcclusion()
                        : nullptr;
        deferred->setGBufferInputs(inputs, 7);
        deferred->setDepthInput(getSceneDepthTarget());
        // The lighting program reads only the cascades the map uses; without the cascaded mapper
        // it keeps the one that reads all four.
        const auto* cascaded = dynamic_cast<const vxgl::CCascadeShadowMapper*>(getShadowMapper());
        deferred->setShadowCascades(cascaded != nullptr ? cascaded->getCascadeCount() : 4u);
    }
    if (scene->setCurrentShader(shader)) {
        drawFullScreen(rc, *shader, kTriangleStrip, 4);
        scene->setCurrentShader(nullptr);
    }
    if (deferred != nullptr) {
        deferred->setDepthInput(nullptr);
        deferred->setGBufferInputs(nullptr, 0);
    }
    scene->endScene();
}

void RenderManager::drawIndirectLighting(Context& rc, int32_t) {
    vxgl::CShader* shader = deferredShader(kShaderWid);
    if (shader == nullptr || !beginDeferredScene())
        return;
    auto* wid = dynamic_cast<vxgl::CWriteIndirectPassShader*>(shader);
    if (wid != nullptr) {
        wid->setGBufferTexture(getRenderTargetA(2), 0);
        wid->setGBufferTexture(getRenderTargetA(0), 1);
        wid->setGBufferTexture(getRenderTargetA(4), 2);
        // The scene depth is the shader's depth input (usage kind 8), not a G-buffer input.
        wid->setIndirectTexture(getSceneDepthTarget());
        wid->setIndirectMode(1);
        wid->setAmbientMerge(0, 0.0f, 0.0f, 0.0f);
    }
    if (scene->setCurrentShader(shader)) {
        const uint32_t passes = shader->getPassCountCommitted();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            if (!shader->setPass(int32_t(pass)))
                continue;
            rc.setDepthTestEnable(false);
            rc.setBlendEnable(0, false);
            rc.setAlphaTestEnable(false);
            rc.setCullMode(kPassCullNone);
            shader->apply();
            rc.drawPrimitive(kTriangleStrip, 0, 4);
            shader->clearPass2();
        }
        scene->setCurrentShader(nullptr);
    }
    if (wid != nullptr) {
        for (uint32_t i = 0; i < 3; ++i)
            wid->setGBufferTexture(nullptr, i);
        wid->setIndirectTexture(nullptr);
    }
    scene->endScene();
}

void RenderManager::deferredIndirectPass(Context& rc) {
    PassEvent event(rc, "deferredIndirectPass");
    rc.resetRenderStates();
    // Only the colour is cleared: the scene depth-stencil keeps the marks the lighting selects by.
    if (!pushWithSceneDepth(rc, surfaceOf(resourceTexture(kIndirectEntry)), kClearColour, 0))
        return;
    const EnvIndirect& map = environment->indirectStage;
    loadLightingRecord(map, RecordColours::Diffuse, false);
    if (vxgl::CLPVParameter* propagation = vxgl::getLPVParameter())
        propagation->setDiffuseScale(map.idlScalerOfLPV);
    stencil(rc, kNotEqual, 0, kMapMask, kKeep);
    uploadLightSet(map, nullptr);
    drawIndirectLighting(rc, 0);

    const EnvIndirect& chara = environment->indirectChara;
    loadLightingRecord(chara, RecordColours::Diffuse, false);
    if (vxgl::CLPVParameter* propagation = vxgl::getLPVParameter())
        propagation->setDiffuseScale(chara.idlScalerOfLPV);
    stencil(rc, kEqual, kStencilChara, kStencilChara, kKeep);
    uploadLightSet(chara, &m_charaLightSetup);
    drawIndirectLighting(rc, 0);
    endLightSet();
    stencilOff(rc);
    rc.popRenderTargets(0);
}

void RenderManager::deferredShadingPass(Context& rc) {
    PassEvent event(rc, "deferredShadingPass");
    rc.resetRenderStates();
    rc.setDepthTestEnable(false);
    vxgl::CDX11Texture* indirect = resourceTexture(kIndirectEntry);
    if (pushWithSceneDepth(rc, rc.getRenderTarget(0), 0, 0)) {
        // The lighting programs write an alpha of 1 at every pixel they shade, so the reset's
        // alpha blend (source alpha, one less source alpha) would give their colour as it is: a
        // plain write, for which the software device would still read and unpack the packed-float
        // scene at every lit pixel. Blending is off for the two lighting draws and back on after.
        rc.setBlendEnable(0, false);
        {
            PassEvent field(rc, "field");
            const EnvIndirect& map = environment->indirectStage;
            loadLightingRecord(map, RecordColours::Both, true);
            vxgl::CShader* shader = deferredShader(kShaderDsCll);
            // The occlusion-albedo table keeps the characters first, the map second.
            setFloatOn(shader, "fOccAlbScl", environment->aoScales[1].values[0]);
            setFloatOn(shader, "emGScl", map.emScale);
            S_RIM_TABLE_RECORD rims[kRimTableRecords];
            static_assert(sizeof rims == sizeof map.rimParams);
            std::memcpy(rims, map.rimParams, sizeof rims);
            applyIndexedRimTable(rims);
            stencil(rc, kNotEqual, 0, kMapMask, kKeep);
            uploadLightSet(map, nullptr);
            drawDeferredLighting(rc, shader, indirect);
        }
        {
            PassEvent chara(rc, "chara");
            const EnvIndirect& record = environment->indirectChara;
            loadLightingRecord(record, RecordColours::Both, true);
            vxgl::CShader* shader = deferredShader(kShaderDsCharaCll);
            setFloatOn(shader, "fOccAlbScl", environment->aoScales[0].values[0]);
            setFloatOn(shader, "emGScl", record.emScale);
            S_RIM_TABLE_RECORD rims[kRimTableRecords];
            std::memcpy(rims, record.rimParams, sizeof rims);
            applyIndexedRimTable(rims);
            stencil(rc, kEqual, kStencilChara, 15, kKeep);
            uploadLightSet(record, &m_charaLightSetup);
            // Skin pixels carry bit 64 and are lit by the skin pass alone.
            stencil(rc, kEqual, kStencilChara, kPlainCharaMask, kKeep);
            drawDeferredLighting(rc, shader, indirect);
            stencilOff(rc);
        }
        endLightSet();
        rc.setBlendEnable(0, true);
        rc.popRenderTargets(0);
    }
    // Both skin passes draw only where the stencil carries the skin bit, so a frame whose G-buffer
    // drew no transmitting mesh skips them: they would light, blur and add nothing.
    const bool skinDrawn = m_skin != nullptr && hasSubsurfaceMarks();
    {
        PassEvent sss(rc, "SSS");
        vxgl::CDX11Surface* targets[2] = {};
        if (skinDrawn) {
            targets[0] = surfaceOf(m_skin->getDiffuseTarget());
            targets[1] = surfaceOf(m_skin->getSpecularTarget());
        }
        if (targets[0] != nullptr && targets[1] != nullptr &&
            rc.pushRenderTargets(targets, surfaceOf(getSceneDepthTarget()), 2, true, kClearColour, 0, 0.0f, 0)) {
            vxgl::CShader* shader = deferredShader(kShaderDsCharaS4Cll);
            m_skin->setupTransmission(*this, shader);
            const EnvIndirect& record = environment->indirectChara;
            loadLightingRecord(record, RecordColours::None, true);
            setFloatOn(shader, "fOccAlbScl", environment->aoScales[0].values[0]);
            stencil(rc, kEqual, kStencilChara, 15, kKeep);
            uploadLightSet(record, &m_charaLightSetup);
            stencil(rc, kEqual, kStencilSkin, kStencilSkin, kKeep);
            drawDeferredLighting(rc, shader, indirect);
            stencilOff(rc);
            endLightSet();
            rc.popRenderTargets(0);
            S4SkinRenderer::resetTransmission(shader);
        }
    }
    {
        PassEvent s4(rc, "S4Pass");
        if (skinDrawn && pushWithSceneDepth(rc, rc.getRenderTarget(0), 0, 0)) {
            const vxgl::S_CAMERA* view = cameraBlock;
            if (view == nullptr && camera != nullptr)
                view = &camera->getCamera().getBlock();
            if (view != nullptr)
                m_skin->render(*this, *view);
            rc.popRenderTargets(0);
        }
    }
}

void RenderManager::deferredRiverPass(Context& rc) {
    if (m_field == nullptr || m_river == nullptr)
        return;
    PassEvent event(rc, "deferredRiverPass");
    rc.resetRenderStates();
    const vxgl::S_CAMERA* view =
        cameraBlock != nullptr ? cameraBlock : camera != nullptr ? &camera->getCamera().getBlock() : nullptr;
    // A river with no segment in view draws no pixel and marks none in the stencil: nothing reads
    // its copies, and its lighting passes, which light the marked pixels alone, would change
    // nothing. Its own draw still runs (it also steps the water's generation on the device).
    const bool seen = m_river->inView(view);
    if (seen) {
        PassEvent pre(rc, "AXRiver::preRender");
        m_river->preRender();
    }
    const EnvIndirect& map = environment->indirectStage;
    {
        PassEvent gbuffer(rc, "AXRiver::renderGBuffer");
        vxgl::CDX11Surface* targets[kGBufferTargets] = {};
        for (int32_t i = 0; i < kGBufferTargets; ++i) {
            rc.setColorWriteMask(uint32_t(i), true, true, true, true);
            rc.setBlendEnable(uint32_t(i), false);
            targets[i] = surfaceOf(getRenderTargetA(i));
        }
        rc.setCullMode(kPassCullBack);
        rc.setBlendEnable(0, false);
        rc.setDepthFunc(getDepthFunc());
        rc.setDepthWriteEnable(true);
        rc.setDepthTestEnable(true);
        if (rc.pushRenderTargets(targets, surfaceOf(getSceneDepthTarget()), kGBufferTargets, true, 0, 0, 0.0f, 0)) {
            loadLightingRecord(map, RecordColours::Both, true);
            m_river->renderGBuffer(view);
            rc.popRenderTargets(kRiverGBufferPop);
        }
    }
    if (!seen)
        return;
    // The lighting passes light the river's stencil marks alone, which lie inside the screen
    // rectangle its segments in view reach: they are drawn inside it, and the pixels about it
    // are neither tested nor shaded.
    float bounds[4] = {};
    const bool bounded = m_river->screenBounds(view, bounds);
    uploadLightSet(map, nullptr);
    {
        PassEvent indirect(rc, "AXRiver::deferredIndirectPass");
        if (pushWithSceneDepth(rc, surfaceOf(m_river->getIndirectTarget()), kClearColour, kRiverIndirectClear)) {
            loadLightingRecord(map, RecordColours::Both, false);
            if (vxgl::CLPVParameter* propagation = vxgl::getLPVParameter())
                propagation->setDiffuseScale(map.idlScalerOfLPV);
            stencil(rc, kNotEqual, 0, kStencilRiver, kKeep);
            {
                RiverScissor inside(rc, bounded ? bounds : nullptr);
                drawIndirectLighting(rc, 0);
            }
            rc.popRenderTargets(0);
        }
    }
    {
        PassEvent shading(rc, "AXRiver::deferredShadingPass");
        vxgl::CShader* shader = deferredShader(kShaderDsCllRr);
        // The river's lighting program is the one built for the lights the set just uploaded.
        selectLightCountTechnique(shader, sceneContext);
        const bool refracts = shader != nullptr && shader->findAccessory("Refraction") != nullptr;
        if (refracts) {
            setTargetTexture(shader, vxgl::CRefractionAccessory::kUsageFirstScene, m_river->getRefractionTexture(0));
            setTargetTexture(shader, vxgl::CRefractionAccessory::kUsageSecondScene, m_river->getRefractionTexture(1));
        }
        if (pushWithSceneDepth(rc, rc.getRenderTarget(0), 0, 0)) {
            if (m_lightingBlock != nullptr) {
                m_lightingBlock->setAmbientScaleX(0.0f);
                m_lightingBlock->setAmbientScaleY(0.0f);
                m_lightingBlock->setOcclusionRatio0(map.idlFade);
                m_lightingBlock->setOcclusionRatio1(map.islFade);
            }
            stencil(rc, kNotEqual, 0, kStencilRiver, kKeep);
            {
                RiverScissor inside(rc, bounded ? bounds : nullptr);
                drawDeferredLighting(rc, shader, m_river->getIndirectTarget());
            }
            stencilOff(rc);
            rc.popRenderTargets(0);
        }
        if (refracts) {
            setTargetTexture(shader, vxgl::CRefractionAccessory::kUsageFirstScene, nullptr);
            setTargetTexture(shader, vxgl::CRefractionAccessory::kUsageSecondScene, nullptr);
        }
    }
    endLightSet();
}

void RenderManager::skyPreRender(Context& rc, vxgl::CDX11SynergisticGraphicsContext& fieldContext) {
    if (m_field == nullptr)
        return;
    // The materials' height fog starts the frame with no fog type; the fog pass writes this
    // frame's layers once its scene has begun.
    if (m_heightFog != nullptr)
        HeightFogRenderer::resetFogTypes();
    // The deferred frame's sky is the cloud height, the sky plane and the clouds: its stars are
    // not drawn (by day their points would show over the sky plane).
    m_field->drawSky(fieldContext, false);
    rc.setDepthWriteEnable(true);
}

bool RenderManager::heightFogPassCore(Context& rc, const ScatteringParam* fog) {
    PassEvent event(rc, "heightFogPassCore");
    bool drawn = false;
    // The scene opens with the given fog as a scattering record (none without one); the
    // manager's own fog state is left as it is.
    vxgl::S_FOG_RECORD record{};
    if (fog != nullptr) {
        SceneFogState given;
        given.setScattering(*fog);
        record = given.toRecord();
    }
    if (beginDeferredScene(fog != nullptr ? &record : nullptr)) {
        if (m_heightFog != nullptr) {
            m_heightFog->applyToAccessories();
            drawn = m_heightFog->draw(getSharedRenderTarget(3), getSharedRenderTarget(0), getSceneDepthTarget());
        }
        scene->endScene();
    }
    return drawn;
}

void RenderManager::heightFogPass(Context& rc) {
    PassEvent event(rc, "heightFogPass");
    // Target 3 starts as the lit scene, so whatever of it the draws below leave unwritten is this
    // frame's scene: the pixels nearer than the start of a fog that fades in from its start
    // distance (the plane is drawn only at or beyond it), and the whole of a half whose draw
    // failed. The copy back then never brings an earlier frame's pixels over the scene, and a
    // ground's fog drawn is never lost to a sky's draw that failed. Without a fog shader nothing
    // is drawn, nor copied.
    if (m_heightFog != nullptr && m_heightFog->getShader() != nullptr)
        copyTexture(getSharedRenderTarget(0), surfaceOf(getSharedRenderTarget(3)));
    stencil(rc, kNotEqual, 0, 255, kKeep);
    if (m_heightFog != nullptr)
        m_heightFog->setBackgroundVariant(0);
    const ScatteringParam* fog = getParallelLight(0);
    const bool groundDrawn = heightFogPassCore(rc, fog);
    stencil(rc, kEqual, 0, 255, kKeep);
    if (m_heightFog != nullptr)
        m_heightFog->setBackgroundVariant(1);
    // Without a stored fog record the background is drawn in a scene begun with no fog record.
    // The fog draws the background only where its file holds a set for the background's key
    // (the draw answers false otherwise, and the copy back below then rests on the ground's).
    bool skyDrawn = false;
    if (fog == nullptr) {
        skyDrawn = heightFogPassCore(rc, nullptr);
    } else {
        // The sky's own scattering fog over the record's other values.
        const EnvDataFog& f = environment->skyFog;
        ScatteringParam sky = *fog;
        sky.kind = ScatteringParam::kKindScattering;
        sky.start = f.start;
        sky.end = f.end;
        sky.ambient = f.ambient;
        sky.rayleighRGB = Vector4(f.rayleigh[0], f.rayleigh[1], f.rayleigh[2], sky.rayleighRGB.w());
        sky.rayleighPow = f.power;
        sky.mieRGB = Vector4(f.mie[0], f.mie[1], f.mie[2], sky.mieRGB.w());
        sky.mieG = f.g;
        skyDrawn = heightFogPassCore(rc, &sky);
    }
    stencilOff(rc);
    // A fog that drew nothing (no shader, no scene begun for either half) leaves the lit scene as
    // it is rather than copying it over itself.
    if (groundDrawn || skyDrawn)
        copyTexture(getSharedRenderTarget(3), surfaceOf(getSharedRenderTarget(0)));
}

// ---- reflection ----

// The refraction drawn over the reflection's depth copy tests no stencil (it runs with the stencil
// off; a transmitting mesh writes it always), and the copy's readers take its depth alone, so the
// copy may carry the scene's stencil with its depth: a resource copy of the scene depth's readable
// texture into the copy's depth-stencil, which the software device makes far faster than the drawn
// copy. The drawn copy stays for a copy of another shape.
void RenderManager::copySceneDepthForReflection(Context& rc, vxgl::CDX11Texture* depthCopy) {
    vxgl::CDX11Texture* depth = getSceneDepthTarget();
    vxgl::CDX11Surface* target = surfaceOf(depthCopy);
    auto* from = depth != nullptr ? dynamic_cast<platform::gpu::Texture2D*>(depth->getData().resource) : nullptr;
    platform::gpu::Texture2D* to = target != nullptr ? target->getTexture() : nullptr;
    if (from != nullptr && to != nullptr && from != to) {
        const platform::gpu::Texture2DDesc& a = from->GetDesc();
        const platform::gpu::Texture2DDesc& b = to->GetDesc();
        if (a.Width == b.Width && a.Height == b.Height && a.Format == b.Format && a.SampleCount == b.SampleCount &&
            a.MipLevels == b.MipLevels && a.ArraySize == b.ArraySize) {
            rc.resetRenderStates();
            rc.copyResource(to, from);
            return;
        }
    }
    copyDepthToDepthSurface(target);
}

void RenderManager::realtimeLocalReflectionPass(Context& rc) {
    PassEvent event(rc, "realtimeLocalReflectionPass");
    vxgl::CDX11Texture* reflection = getRenderTargetA(kReflectionEntry);
    if (environment->rlr.maxRaySamples <= 0.0f) {
        vxgl::CDX11Surface* target[1] = {surfaceOf(reflection)};
        if (target[0] != nullptr && rc.pushColorTargets(target, 1, true, 0, 0)) {
            rc.clear(kClearColour, 0, 1.0f, 0);
            rc.popRenderTargets(0);
        }
        return;
    }
    vxgl::CDX11Texture* shared0 = getSharedRenderTarget(0);
    vxgl::CDX11Texture* shared2 = getSharedRenderTarget(2);
    vxgl::CDX11Texture* depthCopy = depthCopyTarget();
    // Shared target 2 takes a copy of the lit scene: the refraction below draws into it reading the
    // scene from target 0, and the reflection traces it as its scene input. Target 0 keeps the
    // scene (a copy the other way would put the last frame's post-effect picture over it).
    copyTexture(shared0, surfaceOf(shared2));
    copySceneDepthForReflection(rc, depthCopy);
    vxgl::CDX11Surface* colour[1] = {surfaceOf(shared2)};
    if (colour[0] != nullptr && rc.pushRenderTargets(colour, surfaceOf(depthCopy), 1, true, 0, 0, 0.0f, 0)) {
        rc.resetRenderStates();
        refractionPrePassInReflection(rc);
        rc.setDepthWriteEnable(false);
        bindRefractionInputs(shared0, depthCopy);
        refractionPassInReflection(rc);
        rc.setDepthWriteEnable(true);
        rc.popRenderTargets(vxgl::kPopCopyDepth);
    }
    // The refraction seen in the reflection is drawn whatever shader traces it; without one the
    // tracing alone is skipped.
    vxgl::CShader* found = deferredShader(kShaderRlr);
    auto* rlr = dynamic_cast<vxgl::CPhysicallyBasedRealtimeLocalReflectionShader*>(found);
    if (rlr == nullptr) {
        // A shader of that name that cannot reflect draws nothing either.
        if (found != nullptr)
            ++m_skippedPasses;
        return;
    }
    if (!rlr->setReflectionTarget(reflection))
        return;
    vxgl::CDX11Texture* halfDepth = getRenderTargetA(kHalfDepthEntry);
    copyTexture(depthCopy, surfaceOf(halfDepth));
    rlr->setDepthPyramid(halfDepth);
    rlr->setInput129(shared2);
    rlr->setInput130(getRenderTargetA(2));

    const ReflectionSettings s = computeReflectionSettings(environment->rlr);
    rlr->setRayMarch(s.raySamples, s.sampleFadeStart, s.pixelsPerStep);
    rlr->setReflectionFade(s.viewFadeStart, s.viewFadeEnd);
    rlr->setDepthFade(s.depthFadeStart, s.depthFadeEnd);
    rlr->setEdgeFade(s.edgeFadeRange);
    // The fixed options: plain down-sampled mips drawn as pixel passes, the G-buffer input read
    // unclamped (word 4 = 5), the second input never clamped (word 10 = -1), no second output,
    // two blur taps and no blur variance.
    using Rlr = vxgl::CPhysicallyBasedRealtimeLocalReflectionShader;
    rlr->setWord(1, 0);
    rlr->setWord(Rlr::WORD_INPUT130_ADDRESSING, 5);
    rlr->setWord(5, 0);
    rlr->setWord(2, 0);
    rlr->setWord(Rlr::WORD_SECOND_OUTPUT, 0);
    rlr->setWord(Rlr::WORD_INPUT131_ADDRESSING, -1);
    rlr->setThickness(0.0f);
    rlr->setWord(3, 0);
    rlr->setWord(Rlr::WORD_COMPUTE, 0);
    rlr->setWord(Rlr::WORD_GROUP_WIDTH, 128);
    rlr->setWord(Rlr::WORD_MODE, 0);
    rlr->setWord(Rlr::WORD_TAPS, 2);
    rlr->setBlurVariance(-1.0f);
    if (const vxgl::S_CAMERA* view = cameraBlock != nullptr ? cameraBlock
                                     : camera != nullptr   ? &camera->getCamera().getBlock()
                                                           : nullptr)
        rlr->setCamera(*view);

    if (rlr->begin()) {
        const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = rc.getRecordCache();
        const bool blend = cache.blendEnable[0];
        const bool alphaTest = cache.alphaTest;
        rc.setBlendEnable(0, false);
        rc.setAlphaTestEnable(false);
        rc.setCullMode(kPassCullNone);
        const uint32_t passes = rlr->getPassCountCommitted();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            if (!rlr->setPass(int32_t(pass)))
                continue;
            rlr->apply();
            uint32_t x = 0, y = 0, z = 0;
            if (rlr->getDispatchSize(&x, &y, &z))
                rc.dispatchCompute(x, y, z);
            else
                rc.drawPrimitive(kTriangleList, 0, 3);
            rlr->clearPass2();
        }
        rlr->flushDeferredParameters();
        rlr->end();
        rc.setBlendEnable(0, blend);
        rc.setAlphaTestEnable(alphaTest);
    }
    rlr->setDepthPyramid(nullptr);
    rlr->setInput129(nullptr);
    rlr->setInput130(nullptr);
}

void RenderManager::mergeReflectionPass(Context& rc) {
    PassEvent event(rc, "mergeReflectionPass");
    m_reachTilesMarked = false;
    rc.setDepthTestEnable(false);
    if (!pushWithSceneDepth(rc, rc.getRenderTarget(0), 0, 0))
        return;
    loadLightingRecord(environment->indirectStage, RecordColours::Both, true);
    const bool marked = markReflectedMapPixels(rc);
    if (marked) {
        // The marked pixels, each clearing its mark as it is drawn.
        stencil(rc, kEqual, kStencilReflected, kStencilReflected, kZero);
        rc.setRenderState28(kStencilReflected);
    } else {
        stencil(rc, kNotEqual, 0, kMergeMapMask, kKeep);
    }
    if (!mergeRLR(rc) && marked) {
        // A merge that did not draw leaves no mark behind for the passes after it.
        stencil(rc, kAlways, 0, 0, kZero);
        rc.setRenderState28(kStencilReflected);
        stencilOnlyCopy(rc, mergeReflectionInput(), false);
    }
    loadLightingRecord(environment->indirectChara, RecordColours::Both, true);
    stencil(rc, kEqual, kStencilChara, 15, kKeep);
    mergeRLR(rc);
    stencilOff(rc);
    m_reachTilesMarked = false;
    rc.popRenderTargets(0);
}

bool RenderManager::mergeRLR(Context& rc) {
    PassEvent event(rc, "MergeRLR");
    vxgl::CShader* shader = deferredShader(kShaderMrlr);
    // The merge's scene carries the manager's fog (its option word turns fog on).
    const vxgl::S_FOG_RECORD fog = m_fogState.toRecord();
    if (shader == nullptr || !beginDeferredScene(&fog))
        return false;
    auto* merge = dynamic_cast<vxgl::CPhysicallyBasedDeferredShadingShader*>(shader);
    auto* mrlr = dynamic_cast<vxgl::CPhysicallyBasedMergeRLR2Shader*>(shader);
    if (merge != nullptr) {
        vxgl::CDX11Texture* inputs[3] = {getRenderTargetA(0), getRenderTargetA(1), getRenderTargetA(2)};
        merge->setGBufferInputs(inputs, 3);
        merge->setDepthInput(getSceneDepthTarget());
        merge->setDeferredFlag(true);
    }
    if (mrlr != nullptr) {
        // The reflection reaches the merge as its reflection texture (usage kind 17), then the
        // merge's eight options in their order.
        vxgl::CDX11Texture* reflection = mergeReflectionInput();
        mrlr->setTextureImpl(vxgl::CPhysicallyBasedMergeRLR2Shader::kUsageMergeReflection,
                             reflection != nullptr ? &reflection->getData() : nullptr, reflection);
        mrlr->setMergeWord1(0);
        mrlr->setMergeWord2(2);
        mrlr->setMergeWord3(1); // fog on
        mrlr->setMergeWord4(0);
        mrlr->setMergeWord5(0);
        mrlr->setMergeX(1.0f);
        mrlr->setMergeY(0.0f);
        mrlr->setMergeZ(1.0f);
    }
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = rc.getRecordCache();
    const bool blend = cache.blendEnable[0];
    const uint32_t word = cache.blendWords[0];
    const bool alphaTest = cache.alphaTest;
    rc.setBlendEnable(0, true);
    rc.setBlendMode(kBlendAdditive);
    rc.setAlphaTestEnable(false);
    const bool drawn = scene->setCurrentShader(shader);
    if (drawn) {
        const uint32_t passes = shader->getPassCountCommitted();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            if (!shader->setPass(int32_t(pass)))
                continue;
            shader->apply();
            if (!drawMergeOverReachTiles(rc))
                rc.drawPrimitive(kTriangleList, 0, 3);
            shader->clearPass2();
        }
        scene->setCurrentShader(nullptr);
    }
    rc.setBlendEnable(0, blend);
    rc.setBlendMode(word);
    rc.setAlphaTestEnable(alphaTest);
    if (merge != nullptr) {
        merge->setDepthInput(nullptr);
        merge->setGBufferInputs(nullptr, 0);
    }
    if (mrlr != nullptr)
        mrlr->setTextureImpl(vxgl::CPhysicallyBasedMergeRLR2Shader::kUsageMergeReflection, nullptr, nullptr);
    scene->endScene();
    return drawn;
}

// The map's merge adds nothing where the reflection it samples has no weight: no colour, and an
// alpha only a target with an alpha channel keeps. Over such a target (the 11-11-10 scene) the map
// pixels the reflection reaches are marked first, and the merge is drawn over those alone. The
// merge can then have its stencil tested before its program runs, where a merge that discarded
// its pixels of no weight would have it tested after. The mark is a 2D copy of the reflection,
// sampled as the merge samples it, that writes no colour and keeps the pixels of an alpha above 0
// (the alpha test's smallest step; a weight below that adds less than the scene's precision); it
// sets a stencil bit nothing else uses, which the merge clears again. Answers whether it marked.
bool RenderManager::markReflectedMapPixels(Context& rc) {
    vxgl::CDX11Texture* reflection = mergeReflectionInput();
    vxgl::CDX11Surface* target = rc.getRenderTarget(0);
    if (reflection == nullptr || target == nullptr || vxgl::formatCodeKeepsAlpha(target->getFormatCode()))
        return false;
    PassEvent event(rc, "markReflectedPixels");
    stencil(rc, kNotEqual, kStencilReflected, kMergeMapMask, kReplace);
    rc.setRenderState28(kStencilReflected);
    m_reachTilesMarked = markReflectedTiles(rc, reflection);
    if (!m_reachTilesMarked)
        stencilOnlyCopy(rc, reflection, true);
    return true;
}

// The merge's pass drawn over the tiles of this frame's reach mask in place of the full-screen
// triangle, after the shader has applied it. Outside those tiles every reflection texel a pixel's
// filter weighs holds alpha 0, so its weight (the alpha times 1, plus 0: the merge words above)
// is 0 and the merge adds nothing there: the map's marked pixels and the characters' pixels the
// reflection reaches all lie inside the tiles, and the target keeps no alpha (the mark is made
// only over such a target). Both merges then skip the rasterizer's early stencil test over the
// tiles of no reach, as the mark does. Only the merge's own full-screen vertex program has a tile
// form (the pixel program reads what it hands on); answers false, drawing nothing, for any other
// program or without this frame's mask.
bool RenderManager::drawMergeOverReachTiles(Context& rc) {
    vxgl::CDX11DeviceServices* services = rc.getServices();
    const auto* screen = reinterpret_cast<const vxgl::CDX11HLVertexShader*>(rc.getRecordCache().shaders[0]);
    if (!m_reachTilesMarked || m_reachMask == nullptr || m_reachConstants == nullptr || services == nullptr ||
        screen == nullptr)
        return false;
    vxgl::CDX11HLVertexShader* tiles = services->mergeTileVertexShaderFor(*screen);
    if (tiles == nullptr)
        return false;
    // A slot no other program declares, so the buffer left bound there stands in for nobody's.
    constexpr uint32_t kTilesConstantSlot = 13;
    rc.setVertexShader(tiles);
    rc.setConstantBuffer(0, kTilesConstantSlot, m_reachConstants);
    rc.setTexture(0, 0, &m_reachMask->getData());
    rc.drawPrimitive(kTriangleList, 0, uint32_t(6 * m_reachMask->getWidth() * m_reachMask->getHeight()));
    rc.setTexture(0, 0, nullptr);
    rc.setVertexShader(screen);
    return true;
}

// The mark over the screen's 16 x 16 tiles the reflection reaches, where the reflection is marked
// by the half-float program: a mask of one texel a tile is reduced from the reflection's alpha
// (a tile holds 1 where any reflection texel a pixel of it can filter has an alpha other than 0),
// then the mark's own program is drawn over the tiles of the mask, six vertices a tile from the
// vertex id alone, a tile of mask 0 folded to a point. A pixel all four of whose texels hold
// alpha 0 is never marked, so the pixels left out are pixels the full-screen mark leaves too and
// the stencil comes out the same; the mark's program no longer runs over the rest of the screen.
// Answers false, drawing nothing, where it cannot (the caller then marks the whole screen).
bool RenderManager::markReflectedTiles(Context& rc, vxgl::CDX11Texture* reflection) {
    constexpr int32_t kTile = 16;
    constexpr int32_t kMaskFormatCode = 42; // one 8-bit unsigned normalised channel
    vxgl::CDX11DeviceServices* services = rc.getServices();
    vxgl::CDX11Surface* target = rc.getRenderTarget(0);
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (services == nullptr || target == nullptr || device == nullptr || reflection->getWidth() > target->getWidth() ||
        reflection->getHeight() > target->getHeight())
        return false;
    const vxgl::S_TEXTURE_DATA& data = reflection->getData();
    const auto* source = dynamic_cast<const platform::gpu::Texture2D*>(data.resource);
    vxgl::CDX11HLPixelShader* mark = services->get2DHalfFloatAlphaMarkPixelShader();
    if (source == nullptr || mark == nullptr ||
        services->alphaMarkPixelShaderFor(*source, data.getSelectedView(), data.samplerKey) != mark)
        return false;
    vxgl::CDX11HLPixelShader* reduce = services->getReachTilesPixelShader();
    vxgl::CDX11HLVertexShader* tiles = services->getReachTileVertexShader();
    if (reduce == nullptr || tiles == nullptr)
        return false;

    const int32_t width = target->getWidth(), height = target->getHeight();
    const int32_t across = (width + kTile - 1) / kTile, down = (height + kTile - 1) / kTile;
    if (m_reachMask != nullptr && (m_reachMask->getWidth() != across || m_reachMask->getHeight() != down)) {
        m_reachMask->release();
        m_reachMask = nullptr;
    }
    if (m_reachMask == nullptr)
        m_reachMask = device->createRenderTarget(across, down, 1, kMaskFormatCode, 0, 0);
    if (m_reachConstants == nullptr)
        m_reachConstants = device->createConstantBuffer(16);
    vxgl::CDX11Surface* mask[1] = {surfaceOf(m_reachMask)};
    if (mask[0] == nullptr || m_reachConstants == nullptr)
        return false;
    // The screen's size and the mask's width, written again only when they change.
    struct ReachConstants {
        float screen[2];
        uint32_t maskWidth;
        uint32_t unused;
    };
    const ReachConstants constants{{float(width), float(height)}, uint32_t(across), 0};
    if (std::memcmp(m_reachConstants->getShadow(), &constants, sizeof constants) != 0) {
        void* shadow = nullptr;
        if (m_reachConstants->lock(&shadow, 0) < sizeof constants || shadow == nullptr)
            return false;
        std::memcpy(shadow, &constants, sizeof constants);
        m_reachConstants->unlock();
    }

    const SavedMarkStates saved(rc);
    if (!rc.pushColorTargets(mask, 1, true, 0, 0))
        return false;
    rc.pushRenderState();
    rc.setBlendEnable(0, false);
    rc.setColorWriteMask(0, true, true, true, true);
    rc.setAlphaTestEnable(false);
    rc.setShaderProgram(kProgramKindGiven, reduce);
    rc.setConstantBuffer(4, 0, m_reachConstants);
    rc.setPixelTexture(0, &data);
    const int32_t rectangle[4] = {0, 0, across, down};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    rc.fillRectFromRect(rectangle, uv, 0xFFFFFFFFu, 0.0f);
    rc.setPixelTexture(0, nullptr);
    rc.popRenderState();
    rc.popRenderTargets(0);

    // The tiles, under the stencil state the caller set; the mark writes no colour and keeps the
    // pixels of a filtered alpha above 0, as the full-screen mark does.
    rc.setBlendEnable(0, false);
    rc.setColorWriteMask(0, false, false, false, false);
    rc.setAlphaTestEnable(true);
    rc.setAlphaTestFunc(kAlphaGreater, 0);
    rc.setCullMode(kPassCullNone);
    rc.setVertexDeclaration(nullptr);
    rc.setVertexShader(tiles);
    rc.setPixelShader(mark);
    rc.setConstantBuffer(0, 0, m_reachConstants);
    rc.setTexture(0, 0, &m_reachMask->getData());
    rc.setPixelTexture(0, &data);
    rc.drawPrimitive(kTriangleList, 0, uint32_t(6 * across * down));
    rc.setTexture(0, 0, nullptr);
    rc.setPixelTexture(0, nullptr);
    rc.setVertexShader(nullptr);
    rc.setPixelShader(nullptr);
    saved.restore(rc);
    return true;
}

// A 2D copy of the texture over the whole of target 0 that writes no colour, only the stencil the
// caller set; with the alpha test it leaves out the pixels of no alpha. The states it changes come
// back afterwards.
void RenderManager::stencilOnlyCopy(Context& rc, vxgl::CDX11Texture* texture, bool alphaAboveZero) {
    vxgl::CDX11Surface* target = rc.getRenderTarget(0);
    if (texture == nullptr || target == nullptr)
        return;
    const SavedMarkStates saved(rc);
    rc.pushRenderState();
    rc.setBlendEnable(0, false);
    rc.setColorWriteMask(0, false, false, false, false);
    rc.setAlphaTestEnable(alphaAboveZero);
    rc.setAlphaTestFunc(kAlphaGreater, 0);
    // The alpha mark keeps the pixels the default program would, reading the alpha alone: it
    // runs on every pixel (a program that discards has its stencil tested late), so each step it
    // leaves out counts. The texture is drawn at its size or magnified, as the mark reads its
    // first mip level.
    // A texture of four 16-bit floats made for unordered access (the reflection) is marked by the
    // program that loads its texels as a storage image and filters them by hand: the software
    // rasterizer samples that format through a function call a texel.
    vxgl::CDX11HLPixelShader* mark = nullptr;
    if (alphaAboveZero && rc.getServices() != nullptr && texture->getWidth() <= target->getWidth() &&
        texture->getHeight() <= target->getHeight()) {
        const vxgl::S_TEXTURE_DATA& data = texture->getData();
        const auto* source = dynamic_cast<const platform::gpu::Texture2D*>(data.resource);
        mark = source != nullptr
                   ? rc.getServices()->alphaMarkPixelShaderFor(*source, data.getSelectedView(), data.samplerKey)
                   : rc.getServices()->get2DAlphaMarkPixelShader();
    }
    if (mark != nullptr)
        rc.setShaderProgram(kProgramKindGiven, mark);
    else
        rc.setShaderProgram(kProgramKindDefault, nullptr);
    rc.setPixelTexture(0, &texture->getData());
    const int32_t rectangle[4] = {0, 0, target->getWidth(), target->getHeight()};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    rc.fillRectFromRect(rectangle, uv, 0xFFFFFFFFu, 0.0f);
    rc.setPixelTexture(0, nullptr);
    rc.popRenderState();
    saved.restore(rc);
}

vxgl::CDX11Texture* RenderManager::mergeReflectionInput() const {
    // Without rays the reflection target was cleared; the merge reads black instead.
    return getRenderTargetA(environment != nullptr && environment->rlr.maxRaySamples > 0.0f ? kReflectionEntry
                                                                                              : kBlackEntry);
}

// ---- refraction ----

void RenderManager::refractionPrePassInReflection(Context& rc) {
    vxgl::setRefractionPrePassActive(true);
    {
        PassEvent event(rc, "refractionPrePass");
        rc.resetRenderStates();
        stencilOff(rc);
        if (scene != nullptr)
            bindRefractionPrePassShaders(*scene);
        rc.setAlphaTestEnable(true);
        alphaPass(rc, true);
        if (scene != nullptr)
            bindAutoloadShaders(*scene);
    }
    vxgl::setRefractionPrePassActive(false);
}

void RenderManager::refractionPrePass(Context& rc) {
    if (!pushWithSceneDepth(rc, surfaceOf(getSharedRenderTarget(0)), 0, 0))
        return;
    refractionPrePassInReflection(rc);
    rc.popRenderTargets(vxgl::kPopCopyDepth);
}

void RenderManager::refractionPassInReflection(Context& rc) {
    // The character record's scales over the whole light list: the nearest-two set-up is for the
    // opaque and semi-transparent character passes only.
    loadLightingRecord(environment->indirectChara, RecordColours::Both, true);
    uploadLightSet(environment->indirectChara, nullptr);
    {
        PassEvent first(rc, "1st refraction in RLR");
        refractionColorInReflection(rc, 0);
    }
    {
        PassEvent second(rc, "2nd refraction in RLR");
        refractionColorInReflection(rc, 1);
    }
    // The pass's upload does not outlast it.
    endLightSet();
}

void RenderManager::refractionColorInReflection(Context& rc, int32_t pass) {
    if (scene == nullptr)
        return;
    bindRefractionGroup(*scene, pass);
    // Refracting materials inside the reflection are fogged as the scene is.
    const vxgl::S_FOG_RECORD fog = m_fogState.toRecord();
    if (!beginDeferredScene(&fog))
        return;
    {
        PassEvent event(rc, "refraction-color in RLR");
        drawGroup(kCharaOpaque, DrawGroup::FrontNoDepthWrite);
    }
    scene->setCurrentShader(nullptr);
    scene->endScene();
}

void RenderManager::refractionPass(Context& rc) {
    // As in the reflection's refraction: the character record, no character set-up.
    loadLightingRecord(environment->indirectChara, RecordColours::Both, true);
    uploadLightSet(environment->indirectChara, nullptr);
    {
        PassEvent first(rc, "1st refraction");
        refractionSubPass(rc, 0);
    }
    {
        PassEvent second(rc, "2nd refraction");
        refractionSubPass(rc, 1);
    }
    // The pass's upload does not outlast it.
    endLightSet();
}

void RenderManager::refractionSubPass(Context& rc, int32_t pass) {
    stencil(rc, kAlways, kStencilChara, 15, kReplace);
    rc.resetRenderStates();
    if (scene == nullptr)
        return;
    bindRefractionGroup(*scene, pass);
    // Begun with no fog record, as the outline and semi-transparent passes are (the refraction
    // drawn inside the reflection is the one that takes the manager's fog).
    if (!beginDeferredScene())
        return;
    rc.setCullMode(kPassCullFront);
    rc.setColorWriteMask(0, false, false, false, false);
    // The depth draw and the colour draw below draw the same objects: when the first draws none,
    // no program reads the copies, and the two full-screen copies are left out.
    const uint32_t batchesBefore = rc.getFrameStats().batches;
    if (pushWithSceneDepth(rc, rc.getRenderTarget(0), 0, 0)) {
        PassEvent event(rc, "refraction-depth");
        drawGroup(kCharaOpaque, DrawGroup::Front);
        rc.popRenderTargets(vxgl::kPopCopyDepth);
    }
    const bool drewAny = rc.getFrameStats().batches != batchesBefore;
    rc.setCullMode(kPassCullBack);
    rc.setColorWriteMask(0, true, true, true, true);
    vxgl::CDX11Texture* colourCopy = resourceTexture(kRefractionColourEntry);
    vxgl::CDX11Texture* depthCopy = resourceTexture(kRefractionDepthEntry);
    if (drewAny) {
        PassEvent event(rc, "copy-buffer");
        copyTexture(getSharedRenderTarget(0), surfaceOf(colourCopy));
        copyDepthToColor(surfaceOf(depthCopy));
    }
    bindRefractionInputs(colourCopy, depthCopy);
    if (pushWithSceneDepth(rc, rc.getRenderTarget(0), 0, 0)) {
        PassEvent event(rc, "refraction-color");
        drawGroup(kCharaOpaque, DrawGroup::Front);
        rc.popRenderTargets(0);
    }
    scene->setCurrentShader(nullptr);
    scene->endScene();
}

// ---- outline, semi-transparency, effects ----

void RenderManager::outlinePass(Context& rc) {
    if (!pushWithSceneDepth(rc, rc.getRenderTarget(0), 0, 0))
        return;
    rc.resetRenderStates();
    stencil(rc, kAlways, kStencilChara, 15, kReplace);
    if (scene != nullptr && beginDeferredScene()) {
        PassEvent event(rc, "Outline");
        bindOutlineShaders(*scene);
        drawGroup(kCharaOpaque, DrawGroup::FrontCulled);
        bindAutoloadShaders(*scene);
        scene->setCurrentShader(nullptr);
        scene->endScene();
    }
    stencilOff(rc);
    rc.popRenderTargets(0);
}

void RenderManager::transparentPasses(Context& rc, vxgl::CDX11SynergisticGraphicsContext& context) {
    const vxgl::S_RENDER_TARGET_SET* top = rc.getRenderTargetSet();
    if (top == nullptr)
        return;
    vxgl::CDX11Surface* colours[8] = {};
    const uint32_t count = uint32_t(std::clamp(top->colorCount, 0, 8));
    for (uint32_t i = 0; i < count; ++i)
        colours[i] = top->colors[i];
    if (!rc.pushRenderTargets(colours, top->depth, count, true, 0, 0, 0.0f, 0))
        return;
    if (m_semiTransOrderMode != 0)
        alphaPass(rc, true);
    else
        renderSemiTransZSort(context, 1);
    rc.popRenderTargets(vxgl::kPopCopyDepth);
}

void RenderManager::alphaPass(Context& rc, bool alphaTest) {
    rc.resetRenderStates();
    rc.setCullMode(kPassCullBack);
    rc.setDepthFunc(kPassLessEqual);
    {
        PassEvent event(rc, "Alpha");
        if (m_semiTransOrderMode == 1) {
            transCharaPass(rc, alphaTest);
            transMapPass(rc, alphaTest);
        } else {
            transMapPass(rc, alphaTest);
            transCharaPass(rc, alphaTest);
        }
    }
    if (scene != nullptr)
        scene->setCurrentShader(nullptr);
    endLightSet();
}

void RenderManager::transCharaPass(Context& rc, bool alphaTest) {
    applyLightingBlockB();
    setEmissiveScale(environment->indirectChara);
    if (!beginDeferredScene())
        return;
    {
        PassEvent event(rc, "TransChara");
        drawGroup(kCharaAdd, DrawGroup::Front);
        drawGroup(kCharaSub, DrawGroup::Front);
        rc.setAlphaTestEnable(alphaTest);
        drawGroup(kCharaOpaque, DrawGroup::BackDepthWrite);
        drawGroup(kCharaAdd, DrawGroup::Back);
        drawGroup(kCharaSub, DrawGroup::Back);
    }
    // The semi-transparent defaults: solid fill, alpha blending, depth test on without writes, no
    // alpha test, no culling, stencil off.
    resetForwardStates(rc);
    rc.setBlendMode(kBlendAlpha);
    scene->endScene();
}

void RenderManager::transMapPass(Context& rc, bool alphaTest) {
    applyLightingBlockA();
    setEmissiveScale(environment->indirectStage);
    if (!beginDeferredScene())
        return;
    {
        PassEvent event(rc, "TransMap");
        drawGroup(kMapAdd, DrawGroup::Front);
        drawGroup(kMapSub, DrawGroup::Front);
        rc.setAlphaTestEnable(alphaTest);
        drawGroup(kMapOpaque, m_fieldSemiTransWriteDepth ? DrawGroup::BackDepthWrite : DrawGroup::Back);
        drawGroup(kMapAdd, DrawGroup::Back);
        drawGroup(kMapSub, DrawGroup::Back);
    }
    scene->endScene();
}

void RenderManager::effectsStep(Context& rc, vxgl::CDX11SynergisticGraphicsContext& context) {
    stencilOff(rc);
    renderEffect(context);
}

} // namespace ambrix
