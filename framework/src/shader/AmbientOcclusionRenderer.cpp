// The ambient-occlusion pass: its creation, the shader values of the environment's settings, the
// occlusion passes and the composite.
#include "ambrix/shader/AmbientOcclusionRenderer.h"

#include <algorithm>
#include <cmath>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/posteffect/HorizonBasedAmbientOcclusionShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

using Hbao = vxgl::CHorizonBasedAmbientOcclusionShader;

// Depth-stencil formats the occlusion can read as its depth input.
constexpr int32_t kAoReadableDepthFormats[] = {5, 19, 31, 32, 108, 109, 110};
constexpr int32_t kAoLinearDepthFormat = 2;
constexpr int32_t kAoSceneCopyFormat = 3;
constexpr uint32_t kAoStencilNotEqual = 5;
constexpr uint32_t kAoStencilKeep = 0;
constexpr uint32_t kAoProgramKindGiven = 5;
constexpr uint32_t kAoTriangleList = 3;
constexpr float kAoDegreesToRadians = 3.14159265f / 180.0f;
// Ten degrees in radians: 10 * 3.14159265 / 180.
constexpr float kAoStartAngleBias = 0.17453292f;
// What a ramp of no length is widened to: one float step relative and absolute.
constexpr float kAoRampRelativeStep = 1.0000119f;
// The absolute part keeps the ramp from having no length when its start is 0, where the relative
// step alone adds nothing.
constexpr float kAoRampAbsoluteStep = 1.1920929e-5f;

// Takes the pointer by reference and nulls it, so dropping the same member twice gives back only
// one reference.
template <class T> void aoDropCounted(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

bool aoIsReadableDepth(const vxgl::CDX11Texture* texture) {
    if (texture == nullptr)
        return false;
    const int32_t code = int32_t(texture->getFormatCode());
    return std::find(std::begin(kAoReadableDepthFormats), std::end(kAoReadableDepthFormats), code) !=
           std::end(kAoReadableDepthFormats);
}

} // namespace

AmbientOcclusionRenderer::~AmbientOcclusionRenderer() { release(); }

// Candidates are tried in order and the first supported one wins. A null device supports none and
// gives kNoFormat.
int32_t AmbientOcclusionRenderer::chooseTargetFormat(vxgl::CDX11GraphicsDevice* device) {
    for (int32_t code : kFormatCandidates)
        if (device != nullptr && device->isFormatSupported(0, code))
            return code;
    return kNoFormat;
}

// Starts by releasing, so it can be called again, for example after a change of screen size. Each
// early return leaves m_enabled false, which keeps render from drawing with a half-built set; what
// was made by then stays until release.
void AmbientOcclusionRenderer::create(vxgl::CDX11GraphicsDevice* device) {
    release();
    if (device == nullptr)
        device = vxgl::getGraphicsDevice();
    if (device == nullptr)
        return;
    m_device = device;
    vxgl::IMemoryAllocator* allocator = vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
    {
        AXBufferedFileInputStreamMemory file;
        if (!file.open(kShaderPath))
            return;
        // A null result does not stop creation here: the targets are still made, and the test
        // after them keeps the pass disabled.
        m_shader = static_cast<Hbao*>(vxgl::loadShader<Hbao>(device, &file, 0, nullptr, allocator, true, nullptr, nullptr));
        file.close();
    }
    bool found = false;
    m_program = loadPixelProgramFile(device, kCompositePath, &found);
    if (!found)
        return;

    // The size is held to at least 1 in case no screen size is known yet.
    const uint32_t width = uint32_t(std::max(getScreenWidth(), 1));
    const uint32_t height = uint32_t(std::max(getScreenHeight(), 1));
    const int32_t format = chooseTargetFormat(device);
    // The shared targets belong to others, so a reference is added to let release treat them like
    // the targets made here.
    auto take = [](vxgl::CDX11Texture* texture) {
        if (texture != nullptr)
            texture->addRef();
        return texture;
    };
    // The G-buffer's normal target of the render resources.
    m_normal = take(getRenderTargetA(2));
    m_depth = take(getSharedDepthTarget());
    // The shader would read this texture as its depth input, so one in another format is given
    // back and the input stays null.
    if (!aoIsReadableDepth(m_depth))
        aoDropCounted(m_depth);
    // The occlusion pass and the compute blurs read the view depths and the half-size occlusion
    // as storage images (a texel load without the sampler's work), so those are made for
    // unordered access too.
    m_linearDepth = device->createRenderTargetEx(width, height, 1, kAoLinearDepthFormat, 0, 0, true, 0, false);
    // On a 1920 by 1080 screen the half-size targets are 960 by 540, while the blur's intermediate
    // target is 1920 by 540, full width and half height.
    m_halfDepth = device->createRenderTargetEx(width / 2, height / 2, 1, kAoLinearDepthFormat, 0, 0, true, 0, false);
    m_halfOcclusion = device->createRenderTargetEx(width / 2, height / 2, 1, format, 0, 0, true, 0, false);
    m_blur = device->createRenderTargetEx(width, height / 2, 1, format, 0, 0, true, 0, false);
    m_noise = Hbao::createNoiseTexture(device);
    m_final = device->createRenderTargetEx(width, height, 1, format, 0, 0, true, 0, false);
    m_sceneCopy = device->createRenderTarget(width, height, 1, kAoSceneCopyFormat, 0, 0);

    if (m_shader == nullptr)
        return;
    m_enabled = true;
    Hbao& s = *m_shader;
    s.setHalfResolution(true);
    s.setLinearDepthPass(true);
    s.setKeyField32(false);
    s.setKeyField36(true);
    // Starting values for all layers; once an environment is set, applyParameters overwrites those
    // of the layers it uses.
    s.setAllLayers(Hbao::LAYER_RADIUS, 50.0f);
    s.setAllLayers(Hbao::LAYER_CONTRAST, 3.0f);
    s.setAllLayers(Hbao::LAYER_MAX_OCCLUSION, 0.9f);
    s.setAllLayers(Hbao::LAYER_STEP_COUNT, 6.0f);
    s.setAllLayers(Hbao::LAYER_ANGLE_BIAS, kAoStartAngleBias);
    s.setUseNormals(true);
    s.setNormalMode(1);
    s.setRayCount(8, true);
    s.setBlurKernel(13, true);
    s.setBlurSharpness(10.0f);
    s.setGaussianBlur(true);
    s.setComputeBlur(true);
    s.setDepthInput(m_depth);
    s.setNormalInput(m_normal, 1);
    s.setLinearDepthTarget(m_linearDepth, false);
    s.setHalfDepthTarget(m_halfDepth, false);
    s.setHalfOcclusionTarget(m_halfOcclusion);
    s.setNoiseTexture(m_noise);
    s.setBlurIntermediateTarget(m_blur);
    s.setFinalOcclusionTarget(m_final);
}

// Detaches the targets from the shader before dropping them and drops the shader itself last. With
// every pointer nulled it can run repeatedly, as create and the destructor both rely on. m_device
// is left as it was.
void AmbientOcclusionRenderer::release() {
    m_drawn = false;
    if (m_shader != nullptr) {
        m_shader->setLinearDepthTarget(nullptr, false);
        m_shader->setHalfDepthTarget(nullptr, false);
        m_shader->setHalfOcclusionTarget(nullptr);
        m_shader->setNoiseTexture(nullptr);
        m_shader->setBlurIntermediateTarget(nullptr);
        m_shader->setFinalOcclusionTarget(nullptr);
    }
    aoDropCounted(m_sceneCopy);
    aoDropCounted(m_program);
    aoDropCounted(m_final);
    aoDropCounted(m_blur);
    aoDropCounted(m_halfOcclusion);
    aoDropCounted(m_halfDepth);
    aoDropCounted(m_noise);
    aoDropCounted(m_linearDepth);
    aoDropCounted(m_depth);
    aoDropCounted(m_normal);
    aoDropCounted(m_shader);
    m_enabled = false;
}

void AmbientOcclusionRenderer::setEnvironment(EnvData* environment) {
    if (environment == nullptr)
        return;
    // Keeps pointers into the environment, not copies, so it must outlive its use here. Values
    // edited in place reach the shader only after another call, which marks them as changed.
    m_ssao = &environment->ssao;
    m_layers = environment->aoScales;
    m_dirty = true;
}

void AmbientOcclusionRenderer::applyParameters() {
    if (!m_dirty)
        return;
    // Cleared before the checks below, so settings are sent once per setEnvironment. If create
    // runs again after that, setEnvironment is needed to replace the starting values.
    m_dirty = false;
    if (m_shader == nullptr || m_ssao == nullptr || m_layers == nullptr)
        return;
    Hbao& s = *m_shader;
    const EnvSSAO& e = *m_ssao;
    s.setKeyField56(true);
    s.setExtraInputMode(4);
    s.setExtraInput(m_depth);
    s.setLayerCount(2);
    s.setKeyField52(7);
    s.setLayerMode(63);
    // Covers the layer count set above, so m_layers must point to at least two entries.
    for (uint32_t i = 0; i < 2; ++i) {
        const float* l = m_layers[i].values;
        s.setSwitchRef(i, i == 0 ? 2 : 0);
        // Each setting is multiplied by the layer's own factor and then limited: a radius of 0.5
        // with factor 1 is raised to 1.
        s.setLayerValue(i, Hbao::LAYER_RADIUS, std::max(e.radius * l[3], 1.0f));
        s.setLayerValue(i, Hbao::LAYER_SECOND_RADIUS, std::max(e.endRadius * l[4], 1.0f));
        s.setLayerValue(i, Hbao::LAYER_MAX_RADIUS_RATE, std::clamp(e.maxRadiusRate * l[5], 0.0f, 1.0f));
        // The setting is in degrees and the shader takes radians: 30 with factor 1 becomes about
        // 0.524.
        s.setLayerValue(i, Hbao::LAYER_ANGLE_BIAS, std::max(e.angleBias * l[6] * kAoDegreesToRadians, 0.0f));
        s.setLayerValue(i, Hbao::LAYER_CONTRAST, std::max(e.contrast * l[7], 0.0f));
        s.setLayerValue(i, Hbao::LAYER_MAX_OCCLUSION, std::clamp(e.maxOcclusion * l[8], 0.0f, 1.0f));
        const float steps = std::floor(e.stepNum * l[9]);
        // At least one whole step: 6 * 0.4 = 2.4 gives 2, and 0.9 gives 1. The comparison also
        // turns a NaN into 1.
        s.setLayerValue(i, Hbao::LAYER_STEP_COUNT, steps > 1.0f ? steps : 1.0f);
    }
    s.setUseNormals(true);
    int32_t rays = int32_t(e.rayNum);
    // The fraction is cut off first, so 1.9 also ends up as 2 rays.
    if (rays == 0 || rays == 1)
        rays = 2;
    s.setRayCount(rays, true);
    s.setBlurSharpness(std::max(e.blurSharpness, 0.0f));
    const int32_t size = int32_t(e.blurSize);
    // The kernel must be odd to have a centre. The Gaussian blur goes further and takes one more
    // than a multiple of four: a size of 15 gives 13 with it and 15 without.
    const int32_t kernel = (s.getGaussianBlur() ? size & ~3 : size & ~1) | 1;
    s.setBlurKernel(kernel, s.isBlurKernelDynamic());
}

void AmbientOcclusionRenderer::computeOcclusion(const vxgl::S_CAMERA& view) {
    vxgl::CDX11GraphicsDevice* context = m_device;
    if (context == nullptr || m_shader == nullptr)
        return;
    // The reset comes first, since it would undo the stencil state set next.
    context->resetRenderStates();
    setStencilState(context, true, kAoStencilNotEqual, 0, 5, kAoStencilKeep);
    vxgl::CDX11Surface* colour = m_final != nullptr ? m_final->getSurface(0) : nullptr;
    // The shared depth target is fetched again instead of using m_depth, which is null when its
    // format cannot be read as a texture; here it serves as an attachment.
    vxgl::CDX11Texture* sceneDepth = getSharedDepthTarget();
    vxgl::CDX11Surface* depth = sceneDepth != nullptr ? sceneDepth->getSurface(0) : nullptr;
    // Reversed depth puts the far end at 0, so the clear value flips with it.
    const float clearDepth = (view.flags & vxgl::S_CAMERA::kReversedDepth) != 0 ? 0.0f : 1.0f;
    if (colour == nullptr || !context->pushRenderTargets(&colour, depth, 1, true, 15, 0, clearDepth, 0))
        return;
    // Set only once the targets are bound, so a failed push leaves the frame marked as not drawn.
    m_drawn = true;
    m_shader->setCamera(view, context->getViewport());
    const float dx = view.eye.x() - view.target.x();
    const float dy = view.eye.y() - view.target.y();
    const float dz = view.eye.z() - view.target.z();
    // The ramp is moved out by ten times the distance from eye to target. A distance of 5 adds 50,
    // so a start of 100 and an end of 300 become 150 and 350.
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz) * 10.0f;
    const float lerpStart = m_ssao != nullptr ? m_ssao->lerpStart : 0.0f;
    const float lerpEnd = m_ssao != nullptr ? m_ssao->lerpEnd : 0.0f;
    const float b = lerpStart + d;
    const float a = lerpEnd + d;
    if (b < a) {
        m_shader->setSecondRadiusRampRange(b, a);
        m_shader->setSecondRadiusRamp(true);
    } else {
        // An empty or inverted range switches the ramp off, yet still gets an end above its start:
        // 100 gives about 100.0012, and 0 gives 0.0000119.
        m_shader->setSecondRadiusRampRange(b, b * kAoRampRelativeStep + kAoRampAbsoluteStep);
        m_shader->setSecondRadiusRamp(false);
    }
    // Saved because the passes must overwrite the target, not blend with it, and the caller's
    // state is put back at the end.
    const bool savedBlend = context->getRecordCache().blendEnable[0];
    context->setBlendEnable(0, false);
    if (m_shader->begin()) {
        const uint32_t passes = m_shader->getPassCountCommitted();
        for (uint32_t i = 0; i < passes; ++i) {
            // A pass that cannot be set is skipped and the rest still run.
            if (!m_shader->setPass(int32_t(i)))
                continue;
            m_shader->apply();
            uint32_t x = 0, y = 0, z = 0;
            // Compute passes are dispatched by size and skipped if none is given; the others draw
            // a single primitive call with no vertex stream bound.
            if (Hbao::isComputePass(m_shader->getActivePass())) {
                if (m_shader->getDispatchSize(&x, &y, &z))
                    context->dispatchCompute(x, y, z);
            } else {
                context->setVertexStream(0, nullptr, 0, 0);
                context->drawPrimitive(kAoTriangleList, 0, 3);
            }
            m_shader->clearPass2();
        }
        // Belongs to a successful begin, so it stays inside the condition, whereas the blend state
        // and targets below are restored either way.
        m_shader->flushDeferredParameters();
        m_shader->end();
    }
    context->setBlendEnable(0, savedBlend);
    context->popRenderTargets(0);
}

void AmbientOcclusionRenderer::render(const vxgl::S_CAMERA& view) {
    vxgl::CDX11GraphicsDevice* context = m_device;
    // Cleared before any return, so a skipped frame does not keep the previous frame's mark.
    m_drawn = false;
    // A renderer the field switched on while its shader failed to load draws nothing.
    if (!m_enabled || m_shader == nullptr || context == nullptr)
        return;
    context->beginEventf("HBAO");
    // Must come before computeOcclusion, which commits the shader's values when it begins.
    applyParameters();
    setStencilState(context, true, kAoStencilNotEqual, 0, 15, kAoStencilKeep);
    computeOcclusion(view);
    context->resetRenderStates();
    vxgl::CDX11Texture* scene = getSceneRenderTarget(0);
    // Restricts writing to alpha, so the composite leaves the scene's colour as it is.
    context->setColorWriteMask(0, false, false, false, true);
    context->setBlendEnable(0, false);
    // The composite writes the scene's alpha only: a scene target without an alpha channel keeps
    // nothing of it, so neither the scene's copy nor the composite is drawn.
    if (scene != nullptr && m_sceneCopy != nullptr && vxgl::formatCodeKeepsAlpha(scene->getFormatCode())) {
        // The composite reads the scene while writing to it, and a texture cannot be sampled while
        // it is the bound target, so it reads this copy.
        copyTexture(scene, m_sceneCopy->getSurface(0));
        vxgl::CDX11Surface* colour = scene->getSurface(0);
        if (context->pushColorTargets(&colour, 1, true, 0, 0)) {
            context->pushRenderState();
            context->setPixelTexture(0, &m_sceneCopy->getData());
            context->setPixelTexture(1, m_final != nullptr ? &m_final->getData() : nullptr);
            context->setShaderProgram(kAoProgramKindGiven, m_program);
            // Taken from the scene's surface, not the screen size, so the rectangle covers the
            // target whatever its size.
            const int32_t rectangle[4] = {0, 0, colour->getWidth(), colour->getHeight()};
            const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            context->fillRectFromRect(rectangle, uv, 0xFFFFFFFFu, 0.0f);
            // Unbound because both textures are written again in the next frame and should not
            // still be bound for reading then.
            context->setPixelTexture(0, nullptr);
            context->setPixelTexture(1, nullptr);
            context->popRenderState();
            context->popRenderTargets(0);
        }
    }
    // Stands outside the condition so that colour writes come back even when no composite was
    // drawn; otherwise later passes would write alpha only.
    context->setColorWriteMask(0, true, true, true, true);
    setStencilState(context, false, 0, 0, 0, 0);
    context->endEvent();
}

} // namespace ambrix
