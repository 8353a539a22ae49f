// The scripted input devices' controls that only tests use: the reset of every scripted device and
// script, a controller's state and faults, an XInput pad, and the vibration and call counts the
// program left on it. The headless runs drive input through scripts, not these.
#include "InputRecords.h"

#include <new>

namespace platform {

using namespace inputrecords;

void resetScriptedInput() {
    g_environmentRead = true;
    freeScript();
    g_backend.~Backend();
    new (&g_backend) Backend();
}

void setScriptedControllerState(int index, const DiJoyState2& state) {
    if (validController(index))
        g_backend.controllers[index].state = state;
}

void setScriptedControllerFaults(int index, const ScriptedControllerFaults& faults) {
    if (validController(index))
        g_backend.controllers[index].faults = faults;
}

void setScriptedXInputPad(uint32_t userIndex, bool connected, const XInputGamepad& gamepad) {
    if (userIndex >= kXUserMaxCount)
        return;
    g_backend.xinput[userIndex].connected = connected;
    g_backend.xinput[userIndex].gamepad = gamepad;
}

XInputVibration scriptedXInputVibration(uint32_t userIndex) {
    return userIndex < kXUserMaxCount ? g_backend.xinput[userIndex].vibration : XInputVibration{};
}

uint32_t scriptedXInputSetStateCount(uint32_t userIndex) {
    return userIndex < kXUserMaxCount ? g_backend.xinput[userIndex].setCount : 0;
}

uint32_t scriptedXInputGetStateCount(uint32_t userIndex) {
    return userIndex < kXUserMaxCount ? g_backend.xinput[userIndex].getCount : 0;
}

} // namespace platform
