// The device parameters record: the display mode and device settings the graphics device is
// created from, and the engine system's creation parameters. One static record per process,
// filled with defaults before the program starts and completed by the framework's start-up.
#pragma once

#include <cstdint>

#include "platform/Window.h"
#include "vxgl/system/System.h"

namespace ambrix {

// Device levels tried in turn when the graphics device is created; the first that works is kept.
inline constexpr int32_t kDeviceLevels[] = {8, 7, 6, 3, 2, 0};
inline constexpr int32_t kDefaultDeviceLevel = 9;

// Display mode: twelve 32-bit values. Width, height and the device level are the framework's;
// the meaning of the others belongs to the graphics device.
struct AXDisplayMode {
    uint32_t backBufferWidth = 640;
    uint32_t backBufferHeight = 480;
    uint32_t mode2 = 2;
    uint32_t mode3 = 0;
    uint32_t mode4 = 5;
    uint32_t mode5 = 1;
    int32_t deviceLevel = kDefaultDeviceLevel;
    uint32_t mode7 = 0;
    uint32_t outputWidth = 640;
    uint32_t outputHeight = 480;
    uint8_t flag = 0;
    uint32_t mode11 = 1;

    // The mode the framework builds from the configured size.
    static constexpr AXDisplayMode fromSize(uint32_t width, uint32_t height) {
        AXDisplayMode mode;
        mode.backBufferWidth = width;
        mode.backBufferHeight = height;
        mode.mode3 = 1;
        mode.outputWidth = width;
        mode.outputHeight = height;
        mode.mode11 = 0;
        return mode;
    }
};

// The fields of the graphics device's settings that the framework sets.
struct AXDeviceSettings {
    static constexpr uint32_t kOptionFrameworkBit = 1u << 0;

    platform::WindowHandle window = nullptr;
    uint8_t windowed = 1;
    uint32_t options = 0;
    uint8_t extraOption1 = 0;
    uint8_t extraOption2 = 0;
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
