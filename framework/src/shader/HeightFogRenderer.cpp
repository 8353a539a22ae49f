// The height-fog pass: its creation, the accessories' fog description and its draw.
#include "ambrix/shader/HeightFogRenderer.h"

#include <cstring>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "vxgl/accessory/HeightFogAccessory.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/figure/FigurePlane.h"
#include "vxgl/posteffect/HeightFogShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

// Draws height fog over a render target with a plane and passes the same layer settings to the
// accessories' own fog. The create method loads the shader and plane and resets the layers, and
// release drops both objects. In draw, the target is pushed, every shader pass receives the
// inputs, layers and background variant before it is applied, and the fill mode and targets are
// then put back. Layer 0 also carries the fade-in that draw uses for all layers.
constexpr uint32_t kFogSolidFill = 3;
constexpr uint32_t kFogCompareLessEqual = 3;

// Accessory fog type of a layer mode; -1: no fog.
int32_t fogAccessoryFogType(int32_t mode) {
    // Modes 4 to 6 share the types of 1 to 3, so mode 5 gives type 1 just like mode 2;
    // applyToAccessories adds the height offset that sets them apart.
    switch (mode) {
    case 1: case 4: return 0;
    case 2: case 5: return 1;
    case 3: case 6: return 2;
    default: return -1;
    }
}

} // namespace

HeightFogRenderer::~HeightFogRenderer() { release(); }

// Starts by releasing what an earlier call made, so it can be called again. If no device is found
// or the file does not open, the shader and plane stay null, and draw then returns false.
void HeightFogRenderer::create(vxgl::CDX11GraphicsDevice* device) {
    release();
    if (device == nullptr)
        device = vxgl::getGraphicsDevice();
    AXBufferedFileInputStreamMemory file;
    if (device == nullptr || !file.open(kShaderPath))
        return;
    m_device = device;
    vxgl::IMemoryAllocator* allocator = vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
    m_shader = static_cast<vxgl::CHeightFogShader*>(
        vxgl::loadShader<vxgl::CHeightFogShader>(device, &file, 0, nullptr, allocator, true, nullptr, nullptr));
    file.close();
    // Earlier layer settings are discarded; layer 0 then starts in mode 1 with its fade-in off.
    m_layers = EnvDataHeightFog{};
    EnvDataHeightFogLayer& first = m_layers.layers[0];
    first.fadeInMode = 0;
    first.fadeInStart = 410.0f;
    first.fadeInEnd = 1000.0f;
    first.mode = 1;
    first.start = 150.0f;
    first.end = -1.0f;
    for (float& c : first.color)
        c = 1.0f;
    m_plane = vxgl::CFigurePlane::create(device, nullptr, kPlaneColor, 2.0f, 2.0f);
}

void HeightFogRenderer::release() {
    if (m_shader != nullptr)
        m_shader->release();
    // Nulled so that a later release, such as the destructor's, does nothing.
    m_shader = nullptr;
    if (m_plane != nullptr)
        m_plane->release();
    m_plane = nullptr;
}

void HeightFogRenderer::applyToAccessories() const {
    for (uint32_t i = 0; i < uint32_t(EnvDataHeightFog::kLayers); ++i) {
        const EnvDataHeightFogLayer& layer = m_layers.layers[i];
        const int32_t type = fogAccessoryFogType(layer.mode);
        // Set before the check so that a layer without fog is switched off and does not keep its
        // former type.
        vxgl::CHeightFogAccessory::setFogType(type, i);
        if (type < 0)
            continue;
        // Only modes from 4 up move with the height offset: start 150 with an offset of 20 becomes
        // 170 in mode 5 but stays 150 in mode 2.
        const float offset = layer.mode >= 4 ? m_heightOffset : 0.0f;
        vxgl::CHeightFogAccessory::setLayer(i, layer.color, layer.start + offset, layer.end + offset,
                                            (layer.fadeInMode & 0xFF) != 0, layer.fadeInStart, layer.fadeInEnd);
        vxgl::CHeightFogAccessory::setFluctuationSpeed(i, layer.flucScaler);
        for (uint32_t k = 0; k < uint32_t(EnvDataHeightFogLayer::kFlucs); ++k) {
            const EnvDataHeightFogLayerFluc& fluc = layer.flucs[k];
            vxgl::CHeightFogAccessory::setFluctuationWave(i, k, fluc.effectHeight, fluc.xScaler, fluc.xVelocity,
                                                          fluc.zScaler, fluc.zVelocity);
        }
    }
}

void HeightFogRenderer::resetFogTypes() {
    // Goes by the accessories' layer count and leaves m_layers as it is, so applyToAccessories can
    // bring the fog back.
    for (uint32_t i = 0; i < vxgl::S_HEIGHT_FOG_STATE::kLayers; ++i)
        vxgl::CHeightFogAccessory::setFogType(-1, i);
}

void HeightFogRenderer::setBackgroundVariant(int32_t value) {
    // Kept here as well, so a value set while there is no shader still reaches it in draw.
    m_backgroundVariant = value;
    if (m_shader != nullptr)
        m_shader->setBackgroundVariant(value);
}

bool HeightFogRenderer::fadesInFromStart() const {
    const EnvDataHeightFogLayer& first = m_layers.layers[0];
    // Only the low byte of the mode counts as the switch. With the starting values the mode is 0,
    // so this is false; with mode 1 and the range 410 to 1000 it is true.
    return m_shader != nullptr && (first.fadeInMode & 0xFF) != 0 && first.fadeInStart < first.fadeInEnd;
}

bool HeightFogRenderer::draw(vxgl::CDX11Texture* target, vxgl::CDX11Texture* colorSource,
                             vxgl::CDX11Texture* depthInput) {
    vxgl::CDX11SynergisticGraphicsContext* context = m_device;
    if (context == nullptr)
        context = vxgl::getGraphicsDevice();
    if (context == nullptr || target == nullptr)
        return false;
    vxgl::CDX11Surface* colour = target->getSurface(0);
    vxgl::CDX11Surface* depth = depthInput != nullptr ? depthInput->getSurface(0) : nullptr;
    // A failed push returns at once, since there is nothing to pop or restore yet.
    if (!context->pushRenderTargets(&colour, depth, 1, true, 0, 0, 1.0f, 0))
        return false;
    bool drawn = false;
    const uint32_t savedFill = context->getRecordCache().fillMode;
    context->setRenderState12(kFogSolidFill);
    if (m_shader != nullptr && m_shader->begin()) {
        context->setDepthTestEnable(false);
        // The depth input also serves as the bound depth surface, so writing stays off to keep the
        // plane from replacing the scene's depths.
        context->setDepthWriteEnable(false);
        context->setBlendEnable(0, false);
        const uint32_t passes = m_shader->getPassCountCommitted();
        const EnvDataHeightFogLayer& first = m_layers.layers[0];
        for (uint32_t pass = 0; pass < passes; ++pass) {
            if (!m_shader->setPass(int32_t(pass)))
                continue;
            m_shader->setInputs(colorSource, depthInput);
            m_shader->setFadeIn((first.fadeInMode & 0xFF) != 0, first.fadeInStart, first.fadeInEnd);
            for (uint32_t j = 0; j < uint32_t(EnvDataHeightFog::kLayers); ++j) {
                const EnvDataHeightFogLayer& layer = m_layers.layers[j];
                // Folds modes 4 to 6 onto kinds 1 to 3, so mode 5 is passed as 2.
                const int32_t kind = layer.mode >= 4 ? layer.mode - 3 : layer.mode;
                m_shader->setLayer(j, kind, layer.start, layer.end, layer.color);
            }
            // The variant is a word of the key like the others; the shader's begin may have put
            // the live set back to the selected set's words.
            m_shader->setBackgroundVariant(m_backgroundVariant);
            // Without its own set, skipped: sky pixels keep the depth clear, which the fallback set leaves as is.
            if (m_backgroundVariant != 0 && !m_shader->storesLiveParameterSet()) {
                // The pass was already set, so it is closed here too before moving on.
                m_shader->clearPass2();
                continue;
            }
            m_shader->apply();
            // The plane lies at the start's depth: a pixel whose scene is nearer fails the test
            // and keeps the target's texel (the caller's copy of the colour source).
            const bool bounded = fadesInFromStart() && m_shader->startPlaneBoundsFog();
            // Set for every pass drawn, because an earlier one may have left the test on.
            context->setDepthTestEnable(bounded);
            if (bounded)
                context->setDepthFunc(kFogCompareLessEqual);
            if (m_plane != nullptr) {
                m_plane->draw();
                // True once any pass has drawn the plane; with no passes, no plane or all passes
                // skipped, the caller gets false.
                drawn = true;
            }
            m_shader->clearPass2();
        }
        m_shader->flushDeferredParameters();
        m_shader->end();
    }
    // Reached on every path after a successful push, as the loop skips passes with continue and
    // never returns.
    context->setRenderState12(savedFill);
    context->popRenderTargets(0);
    return drawn;
}

} // namespace ambrix
