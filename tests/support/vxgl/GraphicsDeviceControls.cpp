// The graphics device's control that only tests call: the one device set to a device of their own
// (or cleared).
#include "GraphicsDeviceRecords.h"

namespace vxgl {

void setGraphicsDevice(CDX11GraphicsDevice* device) {
    std::lock_guard guard(devicerecords::g_deviceSingletonLock);
    devicerecords::g_device = device;
}

} // namespace vxgl
