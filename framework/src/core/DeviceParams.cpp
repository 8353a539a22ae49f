// The process's device parameters record, holding its defaults from before the program starts.
#include "ambrix/core/DeviceParams.h"

namespace ambrix {

namespace {

constinit AXDeviceParams g_deviceParams{};

} // namespace

AXDeviceParams& getDeviceParams() { return g_deviceParams; }

void initDeviceParamsDefaults() { g_deviceParams = AXDeviceParams{}; }

} // namespace ambrix
