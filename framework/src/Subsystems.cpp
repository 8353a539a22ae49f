// The default hook table: the services that exist so far, a headless graphics device for the rest.
#include "ambrix/Subsystems.h"

#include "ambrix/CpuInfo.h"
#include "ambrix/SteamServices.h"

namespace ambrix {

namespace {

AXSubsystems g_defaultSubsystems;
AXSubsystems* g_subsystems = &g_defaultSubsystems;

} // namespace

bool AXSubsystems::steamInit() { return ::steamInit(); }
void AXSubsystems::steamShutdown() { ::steamShutdown(); }
void AXSubsystems::steamSetup() { ::steamSetup(); }
void AXSubsystems::steamRunCallbacks() { ::steamRunCallbacks(); }
void AXSubsystems::createCpuInfo() { ::createCpuInfo(); }
void AXSubsystems::destroyCpuInfo() { ::destroyCpuInfo(); }

AXGraphicsDevice* AXSubsystems::createGraphicsDevice(const AXDeviceParams&, vxgl::IMemoryAllocator* allocator) {
    return AXHeadlessGraphicsDevice::create(allocator, m_headlessConfig);
}

AXSubsystems* getSubsystems() { return g_subsystems; }

void setSubsystems(AXSubsystems* subsystems) { g_subsystems = subsystems != nullptr ? subsystems : &g_defaultSubsystems; }

} // namespace ambrix
