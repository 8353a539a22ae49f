// The S4 skin scattering path: its targets and plane, the light transmission set-up and the two
// blur passes.
#include "ambrix/shader/S4SkinRenderer.h"

#include <algorithm>
#include <cfloat>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/accessory/SSSTransmitAccessory.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/figure/FigurePlane.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

constexpr int32_t kS4SkinTargetFormat = 3;
// Bits 10 to 15 of the sampler word, the magnification, minification and mip filter fields.
// Clearing them leaves all three filters at 0, which is point sampling.
constexpr uint16_t kS4AddressBits = 0xFC00;
constexpr uint32_t kS4StencilEqual = 2;
constexpr uint32_t kS4StencilKeep = 0;
constexpr uint32_t kS4CullBack = 2;
constexpr float kS4RadiansToDegrees = 57.29578f;
// Given to both the transmission accessory and the blur shader, so that the two work at one scale.
constexpr float kS4SceneScale = 100.0f;
constexpr float kS4ThresholdBias = 0.03f;
constexpr int kS4PlaneAlignmentExponent = 4;
constexpr int kS4PlaneGranularityExponent = 4;
constexpr int kS4PlaneSizeClasses = 8;

// Gives null for a null shader, for one without the accessory and for an accessory of another
// type, so callers need just one test.
vxgl::CSSSTransmitAccessory* s4TransmitOf(vxgl::CShader* shader) {
    return shader != nullptr ? dynamic_cast<vxgl::CSSSTransmitAccessory*>(shader->findAccessory("SSSTransmit"))
                             : nullptr;
}

} // namespace

// The shader is looked up once, here, so it has to be registered before this object is made. If it
// is not found or has another type, render() returns without drawing. The pointer is borrowed and
// release() leaves it alone.
S4SkinRenderer::S4SkinRenderer() { m_shader = dynamic_cast<vxgl::CShader*>(findResourceByName(kShaderName)); }

S4SkinRenderer::~S4SkinRenderer() { release(); }

// Starts from release(), so it can be called again, for example after a change of screen size,
// which the targets take just at this point. A plane that could not be made is no failure:
// render() then skips the draw. A target that could not be made is.
bool S4SkinRenderer::initialise(vxgl::CDX11GraphicsDevice* device) {
    release();
    if (device == nullptr)
        device = vxgl::getGraphicsDevice();
    vxgl::IMemoryAllocator* heap = vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
    if (device == nullptr || heap == nullptr)
        return false;
    m_device = device;
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_RENDER_PASS;
    // This block backs the plane's allocator, so it has to outlive both the allocator and the
    // plane.
    m_planeBlock = heap->allocateAligned(kPlaneBlockBytes, 16, tag);
    if (m_planeBlock != nullptr) {
        m_planeAllocator.init(m_planeBlock, kPlaneBlockBytes, kS4PlaneAlignmentExponent, kS4PlaneGranularityExponent,
                              kS4PlaneSizeClasses);
        m_plane = vxgl::CFigurePlane::create(device, &m_planeAllocator, kPlaneColor, 2.0f, 2.0f);
    }
    const uint32_t width = uint32_t(std::max(getScreenWidth(), 1));
    const uint32_t height = uint32_t(std::max(getScreenHeight(), 1));
    for (vxgl::CDX11Texture** target : {&m_specular, &m_diffuse, &m_blur}) {
        *target = device->createRenderTarget(width, height, 1, kS4SkinTargetFormat, 0, 0);
        // The three targets are made all or none. The plane and its block stay until the next
        // release().
        if (*target == nullptr) {
            for (vxgl::CDX11Texture** made : {&m_specular, &m_diffuse, &m_blur}) {
                if (*made != nullptr)
                    (*made)->release();
                *made = nullptr;
            }
            return false;
        }
        (*target)->getData().setSamplerWord(uint16_t((*target)->getSamplerWord() & ~kS4AddressBits));
    }
    return true;
}

// The order matters: the plane goes before the allocator it was made from, and the allocator
// before the block it works on. Pointers are nulled on the way, so a second call does nothing
// harmful and the destructor may follow an explicit call.
void S4SkinRenderer::release() {
    for (vxgl::CDX11Texture** target : {&m_diffuse, &m_specular, &m_blur}) {
        if (*target != nullptr)
            (*target)->release();
        *target = nullptr;
    }
    if (m_plane != nullptr)
        m_plane->release();
    m_plane = nullptr;
    m_planeAllocator.makeUninitialised();
    vxgl::IMemoryAllocator* heap = vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
    if (m_planeBlock != nullptr && heap != nullptr)
        heap->free(m_planeBlock);
    m_planeBlock = nullptr;
}

// Keeps pointers into the environment, not copies: later edits show up without another call, and
// the environment must outlive their use. Null keeps the previous one.
void S4SkinRenderer::setEnvironment(EnvData* environment) {
    if (environment == nullptr)
        return;
    m_character = &environment->indirectChara;
    m_settings = &environment->s4;
}

// Fills the accessory from two independent sources: the cascades from the shared shadow mapper,
// then the light and skin values from the environment. If either is absent, its part of the
// accessory keeps what it had.
void S4SkinRenderer::setupTransmission(RenderManager& renderManager, vxgl::CShader* shader) const {
    vxgl::CSSSTransmitAccessory* transmit = s4TransmitOf(shader);
    if (transmit == nullptr)
        return;
    const SharedRenderResources* shared = getSharedRenderResources();
    if (const vxgl::CCascadeLSPShadowMapper* mapper = shared != nullptr ? shared->getFirst() : nullptr) {
        // The accessory holds four cascades; a mapper with more feeds the first four.
        const int32_t cascades = std::min(int32_t(mapper->getCascadeCount()), kTransmitCascades);
        for (int32_t i = 0; i < cascades; ++i) {
            transmit->setTrsMatrix(i, mapper->getCascadeMatrix(uint32_t(i)).raw());
            transmit->setCascadeOffset(i, mapper->getCascadeOffset(i));
            transmit->setDepthToLightZ(i, mapper->getDepthToLightZ(i));
            transmit->setDepthTexture(i, mapper->getCascadeDepthTexture(i));
        }
        transmit->setDepthToViewZ(mapper->getDepthToViewZ());
        // Split depths overwrite these defaults from the front, four at most. With one split depth
        // d the result is {d, FLT_MAX, 0, 0}.
        float depths[4] = {FLT_MAX, FLT_MAX, 0.0f, 0.0f};
        std::copy_n(mapper->getSplitDepths(), std::min(mapper->getSplitDepthCount(), 4), depths);
        transmit->setCascadeDepth(depths);
    }
    if (m_character == nullptr)
        return;
    const AXDirectionalLight& light = renderManager.getLightSet().getDirectional(0);
    transmit->setLight(light.direction.raw(), light.color.raw());
    transmit->setScaleDivisor(m_character->s4Width);
    transmit->setScaleBase(m_character->s4Translucency);
    transmit->setScreenScale(kS4SceneScale);
    // The bias is added to the environment's value, so a threshold of 0.02 reaches the accessory
    // as 0.05.
    transmit->setThreshold(m_character->s4TransThreshold + kS4ThresholdBias);
}

// Clears all four depth slots, however many cascades were set, so the accessory no longer points
// at the shadow mapper's textures. The matrices and light values stay.
void S4SkinRenderer::resetTransmission(vxgl::CShader* shader) {
    if (vxgl::CSSSTransmitAccessory* transmit = s4TransmitOf(shader))
        for (int32_t i = 0; i < kTransmitCascades; ++i)
            transmit->setDepthTexture(i, nullptr);
}

// Blurs in two passes: pass 0 reads m_diffuse into m_blur, pass 1 reads m_blur into the colour
// target bound on entry. The caller must have that target and the scene depth-stencil bound, and
// m_diffuse and m_specular already filled.
void S4SkinRenderer::render(RenderManager& renderManager, const vxgl::S_CAMERA& view) {
    auto* skin = dynamic_cast<AXS4SkinShader*>(m_shader);
    vxgl::CDX11GraphicsDevice* context = m_device != nullptr ? m_device : vxgl::getGraphicsDevice();
    if (skin == nullptr || context == nullptr)
        return;
    context->beginEventf("RenderS4");
    if (skin->getStateManager() != nullptr)
        skin->getStateManager()->setFogEnabled(true);
    context->resetRenderStates();
    // Set through setStencilState and not on the context directly, so that reapplyStencilState()
    // can bring the same values back.
    setStencilState(context, true, kS4StencilEqual, kSkinStencil, kSkinStencil, kS4StencilKeep);
    context->setCullMode(kS4CullBack);
    context->setColorWriteMask(0, true, true, true, true);
    context->setBlendEnable(0, false);
    context->setAlphaTestEnable(false);
    // The scene depth is read as a texture while it stays bound as depth-stencil, so nothing may
    // write to it here.
    context->setDepthWriteEnable(false);
    context->setDepthTestEnable(false);

    vxgl::CScene* scene = renderManager.getScene();
    // With a scene, the shader is started and ended through the scene; without one, by begin() and
    // end(). The closing code below has to take the same branch.
    const bool begun = scene != nullptr ? scene->setCurrentShader(skin) : skin->begin();
    if (begun) {
        for (uint32_t n = 0; n < vxgl::CShader::kPixelTextureSlots; ++n)
            skin->setPixelTextureEntry(n, vxgl::CShader::unchangedTexture());
        // The camera's angle is in radians and the shader is given degrees: 0.5 becomes about
        // 28.65.
        skin->setViewAngle(view.fov * kS4RadiansToDegrees);
        if (m_settings != nullptr) {
            skin->setScatterWidth(m_settings->weight);
            const float strength[4] = {m_settings->strengthRGB[0], m_settings->strengthRGB[1],
                                       m_settings->strengthRGB[2], 1.0f};
            skin->setStrength(strength);
        }
        skin->setPassWord0(1);
        skin->setPassWord1(1);
        skin->setSceneScale(kS4SceneScale);
        const vxgl::S_VIEWPORT viewport = context->getViewport();
        skin->updateCameraRange(view, viewport);
        skin->updateTexcoordOffset(viewport, getScreenWidth(), getScreenHeight());
        skin->updateViewToWorld(view);
        vxgl::CDX11Texture* sceneDepth = getSharedDepthTarget();
        const uint32_t passes = skin->getPassCountCommitted();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            skin->setPass(int32_t(pass));
            // Passes after the second are set and cleared but draw nothing.
            if (pass <= 1) {
                // Pass 0's target has been popped by the time pass 1 asks, so slot 0 is the
                // caller's target again.
                vxgl::CDX11Surface* colour =
                    pass == 0 ? (m_blur != nullptr ? m_blur->getSurface(0) : nullptr) : context->getRenderTarget(0);
                // The scene depth-stencil stays bound: the skin pixels are picked by stencil.
                const bool pushed = colour != nullptr &&
                                    context->pushRenderTargets(&colour, nullptr, 1, true, pass == 0 ? 15 : 0, 0, 1.0f, 0);
                // The pop belongs to a successful push; after a failed one it would take off a
                // target set that is not ours.
                if (pushed) {
                    skin->setInputs(pass == 0 ? m_diffuse : m_blur, sceneDepth, m_specular);
                    skin->apply();
                    if (m_plane != nullptr)
                        m_plane->draw();
                    context->popRenderTargets(0);
                }
            }
            // Runs even when nothing was drawn, so that each setPass() is matched.
            skin->clearPass2();
        }
        skin->flushDeferredParameters();
    }
    if (scene != nullptr)
        scene->setCurrentShader(nullptr);
    else if (begun)
        skin->end();
    // Done even if the shader did not begin, so it keeps no pointers to targets that release() may
    // free.
    skin->clearInputs();
    setStencilState(context, false, 0, 0, 0, 0);
    context->endEvent();
}

} // namespace ambrix
