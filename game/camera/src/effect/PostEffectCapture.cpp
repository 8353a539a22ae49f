// The capture target of the still-based effects.
#include "camera/effect/PostEffectCapture.h"

#include "ambrix/core/GraphicsSettings.h"
#include "camera/effect/PostEffectServices.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace {

// Keeps one screen-sized render target for an effect that works on a still, and has it listed with
// the capture services for as long as it exists.
constexpr int32_t kCaptureFormat = 1;
// Sampling state fields 1, 1 and 0, two bits each.
constexpr int32_t kCaptureSampling = 1 | (1 << 2);
constexpr int32_t kCaptureLevels = 1;

} // namespace

void PostEffectCapture::create() {
    // A repeated create() replaces the old target instead of leaking it.
    release();
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device == nullptr)
        return;
    m_target = device->createRenderTarget(uint32_t(ambrix::getScreenWidth()), uint32_t(ambrix::getScreenHeight()),
                                          kCaptureLevels, kCaptureFormat, 0, 0);
    // On failure m_target stays null and nothing is listed, so a later release() has nothing to
    // undo.
    if (m_target == nullptr)
        return;
    m_target->setFilters(kCaptureSampling & 3, (kCaptureSampling >> 2) & 3, (kCaptureSampling >> 4) & 3);
    addPostEffectCaptureTarget(m_target);
}

void PostEffectCapture::release() {
    if (m_target == nullptr)
        return;
    // Taken off the list before the release, while the pointer still names a live target.
    removePostEffectCaptureTarget(m_target);
    m_target->release();
    m_target = nullptr;
}
