#include "ui/scene/UIDrawDevice.h"

#include <atomic>

#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// Read by the game thread and the loading thread alike.
std::atomic<UIDrawDeviceSource> g_source{nullptr};

} // namespace

void setUIDrawDeviceSource(UIDrawDeviceSource source) { g_source.store(source, std::memory_order_release); }

vxgl::CDX11GraphicsDevice* getUIDrawDevice() {
    const UIDrawDeviceSource source = g_source.load(std::memory_order_acquire);
    return source != nullptr ? source() : vxgl::getGraphicsDevice();
}
