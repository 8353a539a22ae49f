#include "core/gamemode/FrameDevice.h"

#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// Per thread: the loading thread draws between the game thread's frames and must not see them.
thread_local vxgl::CDX11GraphicsDevice* t_frameDevice = nullptr;

} // namespace

vxgl::CDX11GraphicsDevice* getFrameDevice() { return t_frameDevice; }

vxgl::CDX11GraphicsDevice* getDrawingDevice() {
    return t_frameDevice != nullptr ? t_frameDevice : vxgl::getGraphicsDevice();
}

FrameDeviceScope::FrameDeviceScope(vxgl::CDX11GraphicsDevice* device) : m_outer(t_frameDevice) {
    t_frameDevice = device;
}

FrameDeviceScope::~FrameDeviceScope() { t_frameDevice = m_outer; }
