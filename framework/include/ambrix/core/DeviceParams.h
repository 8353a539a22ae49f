// The device parameters record: the display mode and device settings the graphics device is
// created from, and the engine system's creation parameters. One static record per process,
// filled with defaults before the program starts and completed by the framework's start-up.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"
#include "vxgl/system/System.h"

namespace ambrix {

// Device levels tried in turn when the graphics device is created; the first that works is kept.
inline constexpr int32_t kDeviceLevels[] = {8, 7, 6, 3, 2, 0};
inline constexpr int32_t kDefaultDeviceLevel = 9;

// Display mode: twelve 32-bit values, as the graphics device's display mode names them. Width,
// height and the quality level are the framework's; the others are the device's.
struct AXDisplayMode {
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t bufferCount = 2;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 5;
    uint32_t syncInterval = 1;
    // The device level tried (kDeviceLevels); the device keeps it with the mode.
    int32_t qualityLevel = kDefaultDeviceLevel;
    // Multisample index: 0, 1, 2 for one, two, four samples.
    uint32_t multisample = 0;
    uint32_t depthWidth = 640;
    uint32_t depthHeight = 480;
    uint8_t depthTexture = 0;
    uint32_t srgb = 1;

    // The mode the framework builds from the configured size: two buffers, colour format code 1,
    // depth format code 5, sync interval 1, no multisampling, sRGB off.
    static constexpr AXDisplayMode fromSize(uint32_t width, uint32_t height) {
        AXDisplayMode mode;
        mode.width = width;
        mode.height = height;
        mode.colorFormat = 1;
        mode.depthWidth = width;
        mode.depthHeight = height;
        mode.srgb = 0;
        return mode;
    }
};

// The fields of the graphics device's configuration that the framework sets.
struct AXDeviceSettings {
    // windowFlags bit 0: the device replaces the window procedure.
    static constexpr uint32_t kOptionFrameworkBit = 1u << 0;

    platform::WindowHandle window = nullptr;
    uint8_t windowed = 1;
    uint32_t options = 0;
    uint8_t multithreadProtected = 0;
    uint8_t lockImmediateContext = 0;
};

struct AXDeviceParams {
    AXDisplayMode displayMode;
    AXDeviceSettings deviceSettings;
    vxgl::S_SYSTEM_DESC systemDesc;
};

// The engine-system parameters the framework creates the engine with: fixed-disk drive only with
// the current drive mounted, 12 request slots, 7 further mount slots, worker priority 1.
inline constexpr vxgl::S_FILE_DEVICE_CONFIG kFrameworkFileDeviceConfig{0x20002, 12, 7, 1, 0, 0};

// The process's record.
AXDeviceParams& getDeviceParams();
// Puts the defaults back: display mode 640 x 480, default device settings, the engine's default
// creation parameters.
void initDeviceParamsDefaults();

} // namespace ambrix
