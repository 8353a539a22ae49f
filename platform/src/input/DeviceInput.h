// Between the SDL device reader and the backend of the input interfaces: the state the reader
// keeps for the backend, taken whole once per frame.
#pragma once

#include <cstdint>

#include "platform/input/Input.h"

namespace platform::input {

constexpr int kMaxDevicePads = kMaxScriptedControllers;

struct DevicePad {
    bool present = false;
    Guid instance;
    Guid product;
    // The DirectInput state, its axes as SDL gives them: -32768..32767, triggers 0..32767.
    DiJoyState2 state;
    XInputGamepad gamepad;
    int32_t userIndex = -1; // XInput user index, -1 when the four are taken
};

struct DeviceSnapshot {
    uint8_t keys[kKeyStateBytes] = {};
    DevicePad pads[kMaxDevicePads];
};

// The reader's state for the frame that begins: every key and pad button takes the next change
// its events brought since the last frame (none left: it stays as it is), so a press and release
// between two frames give this frame the press and the next the release. False (and nothing
// taken) while device input does not run.
bool takeDeviceSnapshot(DeviceSnapshot* snapshot);
// The speeds the XInput pad of that user index is to rumble at (sent at the next pump).
void setDeviceRumble(uint32_t userIndex, const XInputVibration& vibration);

// The pad NERITH_VIRTUAL_PAD attaches: its south button goes down at its input frame and up 30
// frames later, through SDL as a player's press would (game thread, at each frame's start).
void driveOptionPad(int64_t frame);

} // namespace platform::input
