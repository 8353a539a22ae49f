// Keyboard and game pads, shaped after the two device interfaces the engine was written against:
// a DirectInput-style interface that opens the keyboard (a 256-byte key state indexed by key code)
// and game controllers (a 272-byte joystick state), and XInput-style pads read by user index.
//
// The devices behind both interfaces are those of the backend at the end of this header. Tests
// drive it through its calls; headless runs drive it from an input script file named by the
// environment variable NERITH_INPUT_SCRIPT; a person plays through device input (startDeviceInput,
// below), which fills the same devices from the machine's keyboard and game controllers (SDL),
// once per frame, in runs without an input script.
//
// Input script format (plain text, one step per line):
//   # a comment runs to the end of the line; blank lines are ignored
//   <frame> [control ...]
// A step gives the complete set of controls held from <frame> on, until the next step; a step
// with no controls lets everything go. Frames are decimal and strictly increasing. Frame n is the
// n-th call of beginInputFrame, counting from 0 (the input layer calls it once per update, so the
// first update is frame 0). Controls, separated by blanks:
//   - a key name of the key-name table below (case-sensitive), e.g. ENTER, UP_ARROW, KEY_1;
//   - PAD<n>: button n (0..127) of the scripted game controller;
//   - <axis>=<value>: an axis of the scripted game controller, axis X, Y, Z, RX, RY or RZ,
//     value -128..127 (unnamed axes rest at 0);
//   - POV=<value>: its first hat in hundredths of a degree, 0..35999 (centred when not named).
// A script that names any PAD, axis or POV control attaches one game controller at start.
//
// A wait line holds the script until something the program watches has happened, for the parts
// of a run whose length varies (a battle, a load):
//   <frame> wait <condition> [repeat <frames>] [max <frames>]
// The condition is a name the program answers for (setInputWaitCheck); a name it does not know
// rejects the script. The script counts its own frames: while it waits, its count stops, so
// every later frame of the script comes that much later in the run. Without repeat the controls
// of the step before stay held; with repeat the script plays its steps of the frames before the
// wait line again, over and over (a press that must go on until a battle is won), and when the
// wait ends the controls of the step before the wait line are held again. A condition that has
// already happened when the script reaches the line costs no frame. A wait that lasts `max`
// frames (default kDefaultInputWaitFrames) gives up with a line on standard error, and the script
// goes on.
//
// A malformed script is rejected whole with a message naming the line; the run then has no
// script. Example:
//   60 ENTER
//   62
//   70 DOWN_ARROW PAD2 Y=-128
//   72
//   90 wait battle-won repeat 20
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/window/Window.h"

namespace platform {

// ---- key codes ----

constexpr size_t kKeyStateBytes = 256;
// Bit 7 of a key-state byte marks the key as down.
constexpr uint8_t kKeyDownBit = 0x80;

struct KeyName {
    const char* name;
    uint8_t code; // index of the key in the 256-byte key state; never 0
};

// The one key-name table of the program: key bindings in the settings file and input scripts
// name keys by these names. The order is fixed (bindings store the index).
constexpr size_t kKeyNameCount = 106;
extern const KeyName kKeyNames[kKeyNameCount];
// Index of the entry whose name equals `name` exactly (case-sensitive); -1 when none or empty.
int findKeyName(const char* name);

// Codes the program names directly.
constexpr uint8_t kKeyEscape = 0x01;
constexpr uint8_t kKeyBackspace = 0x0E;
constexpr uint8_t kKeyEnter = 0x1C;
constexpr uint8_t kKeySpace = 0x39;
constexpr uint8_t kKeyUpArrow = 0xC8;
constexpr uint8_t kKeyLeftArrow = 0xCB;
constexpr uint8_t kKeyRightArrow = 0xCD;
constexpr uint8_t kKeyDownArrow = 0xD0;

// ---- the DirectInput-style interface ----

using DiResult = int32_t;
constexpr DiResult kDiOk = 0;
constexpr DiResult kDiNoEffect = 1;
constexpr DiResult kDiErrGeneric = int32_t(0x80004005u);
constexpr DiResult kDiErrInvalidParam = int32_t(0x80070057u);
constexpr DiResult kDiErrNotAcquired = int32_t(0x8007000Cu);
constexpr DiResult kDiErrInputLost = int32_t(0x8007001Eu);
constexpr DiResult kDiErrDeviceNotReg = int32_t(0x80040154u);
// Acquire of a foreground device while its window is not in the foreground.
constexpr DiResult kDiErrOtherAppHasPrio = int32_t(0x80070005u);
inline bool diSucceeded(DiResult result) { return result >= 0; }

constexpr uint32_t kDirectInputVersion = 0x0800;
// SetCooperativeLevel: with kDisclForeground a device can be acquired and read only while its
// window is in the foreground (isWindowInForeground); losing the foreground unacquires it.
constexpr uint32_t kDisclExclusive = 0x01;
constexpr uint32_t kDisclNonExclusive = 0x02;
constexpr uint32_t kDisclForeground = 0x04;
constexpr uint32_t kDisclBackground = 0x08;
constexpr uint32_t kDisclNoWinKey = 0x10;
constexpr uint32_t kDi8DevClassGameCtrl = 4;
constexpr uint32_t kDiEdflAttachedOnly = 0x00000001;
constexpr bool kDiEnumStop = false;
constexpr bool kDiEnumContinue = true;
constexpr uint32_t kDiSclExclusive = 0x01;
constexpr uint32_t kDiSclNonExclusive = 0x02;
constexpr uint32_t kDiSclForeground = 0x04;
constexpr uint32_t kDiSclBackground = 0x08;
constexpr uint32_t kDiSclNoWinKey = 0x10;
constexpr uint32_t kDidftAxis = 0x00000003;
constexpr uint32_t kDipropAxisModeAbsolute = 1;
constexpr uint32_t kDiDevCapsBytes = 44;

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const Guid&) const = default;
};
// The system keyboard.
extern const Guid GUID_SysKeyboard;

struct DiDeviceInstance {
    Guid guidInstance;
    // For USB devices data1 holds the vendor id in its low 16 bits and the product id above.
    Guid guidProduct;
};

struct DiDevCaps {
    uint32_t dwSize = kDiDevCapsBytes;
    uint32_t dwFlags = 0;
    uint32_t dwDevType = 0;
    uint32_t dwAxes = 0;
    uint32_t dwButtons = 0;
    uint32_t dwPOVs = 0;
};

struct DiDeviceObjectInstance {
    uint32_t dwType = 0; // object id, used to address the object's properties
};

// The extended joystick state: six axes, two sliders, four hats (hundredths of a degree, low 16
// bits 0xFFFF when centred), 128 button bytes, then velocity, acceleration and force fields.
struct DiJoyState2 {
    int32_t lX = 0, lY = 0, lZ = 0, lRx = 0, lRy = 0, lRz = 0;
    int32_t rglSlider[2] = {};
    uint32_t rgdwPOV[4] = {};
    uint8_t rgbButtons[128] = {};
    int32_t lVX = 0, lVY = 0, lVZ = 0, lVRx = 0, lVRy = 0, lVRz = 0;
    int32_t rglVSlider[2] = {};
    int32_t lAX = 0, lAY = 0, lAZ = 0, lARx = 0, lARy = 0, lARz = 0;
    int32_t rglASlider[2] = {};
    int32_t lFX = 0, lFY = 0, lFZ = 0, lFRx = 0, lFRy = 0, lFRz = 0;
    int32_t rglFSlider[2] = {};
};
static_assert(sizeof(DiJoyState2) == 272);
constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

// Which state a device delivers; the byte count GetDeviceState expects.
struct DiDataFormat {
    uint32_t dataSize;
};
extern const DiDataFormat c_dfDIKeyboard;
extern const DiDataFormat c_dfDIJoystick2;

using DiEnumDevicesCallback = bool (*)(const DiDeviceInstance* instance, void* context);
using DiEnumObjectsCallback = bool (*)(const DiDeviceObjectInstance* object, void* context);

class IDirectInputDevice8 {
public:
    // Answers the remaining count; the device is gone at 0.
    virtual uint32_t Release() = 0;
    // `caps->dwSize` must be kDiDevCapsBytes.
    virtual DiResult GetCapabilities(DiDevCaps* caps) = 0;
    virtual DiResult SetDataFormat(const DiDataFormat* format) = 0;
    virtual DiResult SetCooperativeLevel(WindowHandle window, uint32_t flags) = 0;
    // Calls back once per object of the kinds in `flags` (kDidftAxis: the axes).
    virtual DiResult EnumObjects(DiEnumObjectsCallback callback, void* context, uint32_t flags) = 0;
    // The range property of one object, addressed by its id.
    virtual DiResult SetAxisRange(uint32_t objectType, int32_t minimum, int32_t maximum) = 0;
    virtual DiResult SetAxisMode(uint32_t mode) = 0;
    virtual DiResult Acquire() = 0;
    virtual DiResult Unacquire() = 0;
    // kDiOk or kDiNoEffect while the device answers.
    virtual DiResult Poll() = 0;
    // `size` must match the data format.
    virtual DiResult GetDeviceState(uint32_t size, void* data) = 0;

protected:
    virtual ~IDirectInputDevice8() = default;
};

class IDirectInput8 {
public:
    virtual uint32_t Release() = 0;
    virtual DiResult CreateDevice(const Guid& guid, IDirectInputDevice8** device) = 0;
    virtual DiResult EnumDevices(uint32_t deviceClass, DiEnumDevicesCallback callback, void* context,
                                 uint32_t flags) = 0;

protected:
    virtual ~IDirectInput8() = default;
};

// Null in `*directInput` and a failure when the interface is unavailable.
DiResult DirectInput8Create(InstanceHandle instance, uint32_t version, IDirectInput8** directInput);

// ---- the XInput-style interface ----

constexpr uint32_t kXUserMaxCount = 4;
// kErrorSuccess and kErrorBadArguments come from platform/files/ErrorCodes.h.
constexpr uint32_t kErrorDeviceNotConnected = 1167;

constexpr uint16_t kXInputGamepadDpadUp = 0x0001;
constexpr uint16_t kXInputGamepadDpadDown = 0x0002;
constexpr uint16_t kXInputGamepadDpadLeft = 0x0004;
constexpr uint16_t kXInputGamepadDpadRight = 0x0008;
constexpr uint16_t kXInputGamepadStart = 0x0010;
constexpr uint16_t kXInputGamepadBack = 0x0020;
constexpr uint16_t kXInputGamepadLeftThumb = 0x0040;
constexpr uint16_t kXInputGamepadRightThumb = 0x0080;
constexpr uint16_t kXInputGamepadLeftShoulder = 0x0100;
constexpr uint16_t kXInputGamepadRightShoulder = 0x0200;
constexpr uint16_t kXInputGamepadA = 0x1000;
constexpr uint16_t kXInputGamepadB = 0x2000;
constexpr uint16_t kXInputGamepadX = 0x4000;
constexpr uint16_t kXInputGamepadY = 0x8000;

struct XInputGamepad {
    uint16_t wButtons = 0;
    uint8_t bLeftTrigger = 0; // 0..255
    uint8_t bRightTrigger = 0;
    int16_t sThumbLX = 0, sThumbLY = 0, sThumbRX = 0, sThumbRY = 0; // up and right positive
};
struct XInputState {
    uint32_t dwPacketNumber = 0;
    XInputGamepad Gamepad;
};
struct XInputVibration {
    uint16_t wLeftMotorSpeed = 0;
    uint16_t wRightMotorSpeed = 0;
};

uint32_t XInputGetState(uint32_t userIndex, XInputState* state);
uint32_t XInputSetState(uint32_t userIndex, XInputVibration* vibration);

// ---- input script ----

constexpr size_t kMaxInputWaitNameBytes = 32; // terminator included
constexpr int64_t kDefaultInputWaitFrames = 3600;

struct InputScriptStep {
    int64_t frame = 0;
    uint8_t keys[kKeyStateBytes] = {}; // kKeyDownBit for held keys
    DiJoyState2 pad;                   // the scripted game controller
    // A wait line: the condition (empty for a step of controls), the frames it plays again while
    // waiting (0: it holds) and the most frames it waits. Its keys and pad are those of the step
    // before it.
    char waitFor[kMaxInputWaitNameBytes] = {};
    int64_t waitRepeat = 0;
    int64_t waitLimit = 0;
};

struct InputScript {
    std::vector<InputScriptStep> steps;
    bool usesPad = false;
};

// Limits of a script: a larger file is not read, a longer one not parsed (each step keeps a whole
// keyboard and pad state).
constexpr uint64_t kMaxInputScriptBytes = 1u << 20;
constexpr size_t kMaxInputScriptSteps = 100000;

// Parses a script (format at the top). On failure answers false, leaves `script` empty and puts
// a message naming the line into `error`.
bool parseInputScript(const std::string& text, InputScript* script, std::string* error);

// ---- the scripted backend (tests and headless runs) ----

// Makes the frame for this update current and applies the script step due at it.
void beginInputFrame();
// Frames begun since the start or the last reset, minus one (-1 before the first).
int64_t currentInputFrame();
// The script's own frame count: equal to currentInputFrame until a wait line holds the script,
// behind it by the frames spent waiting after that (-1 before the first frame).
int64_t currentScriptFrame();

// What the program answers about a wait line's condition.
enum class InputWait { unknown, waiting, over };
using InputWaitCheck = InputWait (*)(const char* condition, void* context);
// The program's answer to wait lines, asked when a script is parsed (an unknown condition
// rejects it) and at every frame of a wait. Null: no script may wait.
void setInputWaitCheck(InputWaitCheck check, void* context);

// The tests' controls below that no product program calls (resetScriptedInput,
// setScriptedControllerState, setScriptedControllerFaults, setScriptedXInputPad and the XInput
// pad's vibration and call counts) are defined by the test-support library nerith_platform_controls.

// Back to the start: DirectInput available, keyboard present, every key up, no game controller,
// no XInput pad, no script, no wait check, frame -1. The environment's script is not read again.
void resetScriptedInput();
// Replaces the script (frame numbering restarts). An empty script removes it.
void setInputScript(const InputScript& script);
// Reads and installs a script file; false (with a message) when it cannot be read or parsed.
bool loadInputScriptFile(const char* path, std::string* error);

void setDirectInputAvailable(bool available);
void setKeyboardAvailable(bool available);
void setScriptedKey(uint8_t code, bool down);
// Makes the keyboard's Acquire or state read fail (all keys then read as up).
void setKeyboardReadFails(bool fails);

constexpr int kMaxScriptedControllers = 8;
struct ScriptedControllerFaults {
    bool createFails = false;
    bool capabilitiesFail = false;
    bool readFails = false; // Poll fails until cleared
};
// Plugs in a game controller; answers its index, or -1 when the table is full.
int attachScriptedController(const Guid& instance, const Guid& product);
void detachScriptedController(int index);
void setScriptedControllerState(int index, const DiJoyState2& state);
void setScriptedControllerFaults(int index, const ScriptedControllerFaults& faults);
// How many opened device objects of the controller are alive.
int scriptedControllerOpenCount(int index);

void setScriptedXInputPad(uint32_t userIndex, bool connected, const XInputGamepad& gamepad);
// The speeds last sent to the pad, and how many times speeds were sent.
XInputVibration scriptedXInputVibration(uint32_t userIndex);
uint32_t scriptedXInputSetStateCount(uint32_t userIndex);
uint32_t scriptedXInputGetStateCount(uint32_t userIndex);

// ---- device input: the machine's keyboard and game controllers ----
//
// SDL's game controllers attach and detach at any time. Each one present is a DirectInput game
// controller (its instance GUID follows the device, so a pad plugged in again is the same
// controller and its opened device reads again; the product GUID's first word holds the USB
// vendor id in its low 16 bits and the product id above) and, the first four, an XInput pad (the
// lowest free user index at attach; XInputSetState's speeds make it rumble). The DirectInput
// state of such a controller:
//   buttons 0 west (X), 1 east (B), 2 south (A), 3 north (Y), 4 left shoulder, 5 left trigger,
//   6 left stick press, 7 right shoulder, 8 right trigger, 9 right stick press, 10 back,
//   11 start, 12 guide; a trigger counts as pressed past 30 of 255, as on an XInput pad. The order
//   is that of the settings file's [GamePad] names, so its defaults (SQUARE=0 ... START=11) give
//   each button its usual control, decide on the south button;
//   hat 0 the D-pad; axes lX and lY the left stick, lZ and lRz the right stick (down and right
//   positive), lRx and lRy the left and right trigger from the middle of the range (at rest) to
//   its top, each in the range the program sets for it (SetAxisRange).
// Keys come from SDL's key events by the key's position (scancode) in the key codes of
// kKeyNames; the Japanese keyboard's ^, @ and : keys (at the places of US =, [ and ') by the
// character the layout gives them there.
// Without a window SDL delivers no key events of the machine's keyboard.
//
// Device state reaches the backend at beginInputFrame, so every update reads one consistent
// state. A key or pad button changed more than once between two frames gives each of the frames
// after one change: a tap that began and ended between two frames is down for the next frame and
// up for the one after, and each press of a quick double tap counts. The sticks and triggers
// give the frame their value as it stands. A run with an input script never reads devices:
// startDeviceInput refuses while NERITH_INPUT_SCRIPT is set, and an installed script keeps the
// devices out.

// Starts device input on the calling thread, whose message pump then pumps SDL's events
// (PeekMessageA calls pumpDeviceInput there). False, with a line on standard error when SDL
// cannot start, when it does not run. With NERITH_VIRTUAL_PAD=<frame> it also attaches a virtual
// pad (below) whose south button goes down at that input frame and up 30 frames later: the whole
// way from SDL to the game, in a run.
bool startDeviceInput();
void stopDeviceInput();
bool deviceInputRunning();
// Takes SDL's events: pads attached and detached, key events, the pads' states, and sends the
// rumble the XInput pads were given. Does nothing on other threads than the starting one.
void pumpDeviceInput();

// Test aids: a pad of SDL's virtual joysticks, seen by SDL as a game controller, pressed and moved
// through SDL as a real one would be.
enum class VirtualPadButton {
    south,
    east,
    west,
    north,
    back,
    guide,
    start,
    leftStick,
    rightStick,
    leftShoulder,
    rightShoulder,
    dpadUp,
    dpadDown,
    dpadLeft,
    dpadRight
};
enum class VirtualPadAxis { leftX, leftY, rightX, rightY, leftTrigger, rightTrigger };
constexpr int kMaxVirtualPads = 4;
// Attaches a pad (the same `identity` gives the same device, as a pad plugged in again); answers
// its index, or -1 when SDL refuses or all are in use. Needs device input running.
int attachVirtualPad(uint16_t identity);
void detachVirtualPad(int pad);
void setVirtualPadButton(int pad, VirtualPadButton button, bool down);
// Sticks -32768..32767 (down and right positive), triggers 0..32767.
void setVirtualPadAxis(int pad, VirtualPadAxis axis, int16_t value);
// The motor speeds SDL last asked the pad to rumble at, and how many times it asked.
XInputVibration virtualPadRumble(int pad);
uint32_t virtualPadRumbleCount(int pad);
// Pushes a key event into SDL's queue as the keyboard would: `scancode` is SDL's key position (the
// USB usage id, 4 for A), `character` SDL's key code for the layout (0: the scancode's default).
bool pushDeviceKeyEvent(uint32_t scancode, bool down, uint32_t character = 0);
// The key code a key event gives (0 when the key has none).
uint8_t keyCodeForDeviceKey(uint32_t scancode, uint32_t character = 0);

} // namespace platform
