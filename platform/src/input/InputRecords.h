// The scripted keyboard and pads as Input.cpp keeps them: the controller and XInput slots, the
// installed script and its wait. Private to the platform: the input layer works on them, and the
// tests' controls (tests/support/platform) set and read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/input/Input.h"

namespace platform::inputrecords {

struct ControllerSlot {
    bool attached = false;
    Guid instance;
    Guid product;
    DiJoyState2 state;
    ScriptedControllerFaults faults;
    int openCount = 0;
    // A device's controller: its axes are SDL's, scaled to each opened device's ranges.
    bool device = false;
};

struct XInputSlot {
    bool connected = false;
    XInputGamepad gamepad;
    XInputVibration vibration;
    uint32_t setCount = 0;
    uint32_t getCount = 0;
    uint32_t packet = 0;
    bool device = false; // filled from a device pad
};

constexpr size_t kNoWait = SIZE_MAX;

struct Backend {
    bool directInputAvailable = true;
    bool keyboardAvailable = true;
    bool keyboardReadFails = false;
    uint8_t keys[kKeyStateBytes] = {};
    ControllerSlot controllers[kMaxScriptedControllers];
    XInputSlot xinput[kXUserMaxCount];
    int64_t frame = -1;
    int64_t scriptFrame = -1;
    // The installed script, in malloc memory.
    InputScriptStep* steps = nullptr;
    size_t stepCount = 0;
    size_t nextStep = 0;
    int scriptController = -1;
    // The wait line the script is held at (kNoWait: none) and the frame the wait began.
    size_t waitIndex = kNoWait;
    int64_t waitBegan = 0;
    InputWaitCheck waitCheck = nullptr;
    void* waitContext = nullptr;
};

extern Backend g_backend;
// The environment's script and settings were read (or a reset stands in for them).
extern bool g_environmentRead;

// Frees the installed script and rewinds it; a scripted controller's index in range.
void freeScript();
bool validController(int index);

} // namespace platform::inputrecords
