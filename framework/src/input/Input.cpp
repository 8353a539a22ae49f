// The input layer over the keyboard device and one game pad: bindings from the settings profile,
// the device poll, one-frame press edges, sticks, camera input and pad vibration.
#include "ambrix/input/Input.h"

#include "InputRecords.h"

#include "vxgl/system/Log.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "ambrix/curve/AXCurve.h"
#include "ambrix/input/AXTouch.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/FrameworkDX11.h"
#include "ambrix/system/IAppProfile.h"
#include "ambrix/system/SettingChecks.h"
#include "ambrix/memory/Memory.h"
#include "platform/input/Power.h"
#include "vxgl/input/StandardPad.h"

namespace ambrix {

// Merges keyboard and pad into one set of logical buttons and two sticks, held in g_input and read
// by the query functions. loadKeyBindings fills the binding tables; initInput calls it and creates
// DirectInput, while the devices themselves are opened later by the periodic poll in updateInput.
// Each update reads the keyboard, then the pad, whose raw state mapGamePadBindings rearranges into
// fixed slots, and only then records the presses of both. A press therefore lasts from one
// updateInput to the next, so queries belong after it in the frame. shutdownInput releases the
// devices and clears their state but keeps bindings and captions.
const char* const kLogicalButtonNames[kLogicalButtonCount] = {
    "SQUARE", "CIRCLE",  "CROSS",     "TRIANGLE",  "L1",         "L2",          "L3",          "R1",
    "R2",     "R3",      "SELECT",    "START",     "LEFT",       "RIGHT",       "UP",          "DOWN",
    "MOVE_UP", "MOVE_DOWN", "MOVE_LEFT", "MOVE_RIGHT", "CAMERA_UP", "CAMERA_DOWN", "CAMERA_LEFT", "CAMERA_RIGHT",
};

// Pad slot read for each logical button. CIRCLE reads slot 2, which mapGamePadBindings fills from
// the CROSS binding, and CROSS reads slot 3, filled from CIRCLE. This is the pad's counterpart of
// the swap in updateKeyboardButtons, so changing one without the other makes the devices disagree
// on decide and cancel.
const uint32_t kButtonPadSlots[kQueryableButtonCount] = {0, 2, 3, 1, 4, 6, 8, 5, 7, 9, 10, 11, 24, 22, 21, 23};

// The key bound as CROSS drives decide and the key bound as CIRCLE drives cancel, so Enter is
// written under CROSS and Escape under CIRCLE.
const char* const kDefaultKeyBindings[kLogicalButtonCount] = {
    "SPACE",      "ESC",         "ENTER",    "TAB",       "Q",          "KEY_1",       "SHIFT_L",    "E",
    "KEY_3",      "CTRL_L",      "BS",       "F1",        "LEFT_ARROW", "RIGHT_ARROW", "UP_ARROW",   "DOWN_ARROW",
    "W",          "S",           "A",        "D",         "I",          "K",           "J",          "L",
};

namespace inputrecords {

// One code per logical button, with a negative code meaning unbound. Bits 16 to 23 choose the
// source; the low byte is a button number for a button source, or picks the half of the axis for
// an axis source.
int32_t g_padBindings[kLogicalButtonCount] = {};

} // namespace inputrecords

namespace {

using inputrecords::g_padBindings;

// Code 0x20001, for example, splits into source 2 and low byte 1.
constexpr int32_t kSourceShift = 16;
constexpr int32_t kSourceMask = 0xFF;
constexpr int32_t kLowMask = 0xFF;
// Length of the button array in DirectInput's extended joystick state; a low byte at or past it
// must not be used as an index.
constexpr int32_t kPadButtonBytes = 128;
constexpr int kEdgeRingDepth = 5;
constexpr uint32_t kActivityFlags = platform::kEsContinuous | platform::kEsDisplayRequired | platform::kEsSystemRequired;
const vxgl::S_ALLOC_TAG kInputTag{vxgl::ALLOC_CATEGORY_OBJECT};

// Hat values that set D-pad slots, and the slots each sets.
struct HatDirection {
    // Hundredths of a degree clockwise from up, as DirectInput reports a hat. A centred hat
    // matches no entry and so sets no slot.
    uint32_t value;
    uint32_t slots[2];
    int slotCount;
};
constexpr HatDirection kHatDirections[] = {
    {0, {vxgl::CDX11StandardPad::kSlotDpadUp}, 1},
    {4500, {vxgl::CDX11StandardPad::kSlotDpadUp, vxgl::CDX11StandardPad::kSlotDpadRight}, 2},
    {9000, {vxgl::CDX11StandardPad::kSlotDpadRight}, 1},
    {13500, {vxgl::CDX11StandardPad::kSlotDpadRight, vxgl::CDX11StandardPad::kSlotDpadDown}, 2},
    {18000, {vxgl::CDX11StandardPad::kSlotDpadDown}, 1},
    {22500, {vxgl::CDX11StandardPad::kSlotDpadDown, vxgl::CDX11StandardPad::kSlotDpadLeft}, 2},
    {27000, {vxgl::CDX11StandardPad::kSlotDpadLeft}, 1},
    {31500, {vxgl::CDX11StandardPad::kSlotDpadLeft, vxgl::CDX11StandardPad::kSlotDpadUp}, 2},
};

// The DirectInput keyboard and its 256-byte key state.
struct KeyboardDevice {
    // Owned here, but there is no destructor: releaseDevice must run before the object is
    // destroyed or the device leaks.
    platform::IDirectInputDevice8* device = nullptr;
    uint8_t keys[platform::kKeyStateBytes] = {};

    void releaseDevice() {
        if (device != nullptr) {
            device->Unacquire();
            device->Release();
        }
        device = nullptr;
    }
    // All keys up when the device cannot be acquired or read.
    void read() {
        // Acquiring on each read regains the keyboard after a loss of focus; on a device that is
        // already acquired the call does no harm. Clearing on failure keeps a key from sticking
        // down while the window is in the background.
        if (device == nullptr)
            return;
        if (!platform::diSucceeded(device->Acquire()) ||
            !platform::diSucceeded(device->GetDeviceState(uint32_t(platform::kKeyStateBytes), keys)))
            std::memset(keys, 0, sizeof keys);
    }
};

// The layer's whole device state, kept in the single g_input. A null device pointer means not
// opened yet or failed, and the functions below carry on without it.
struct InputState {
    platform::IDirectInput8* directInput = nullptr;
    KeyboardDevice* keyboard = nullptr;
    vxgl::CDX11StandardPad* pad = nullptr;
    AXTouch* touch = nullptr;
    AXCurve<float>* vibration = nullptr;
    uint8_t vibrationEnabled = 1;
    int32_t pollCounter = 0;
    // Indices into platform::kKeyNames, not key codes; negative means no key. Covers the stick
    // directions as well as the buttons that can be queried.
    int32_t keyBindings[kLogicalButtonCount] = {};
    // Held keys by logical button, stored after the CIRCLE and CROSS swap, so it lines up with the
    // pad slots.
    uint8_t keyNow[kQueryableButtonCount] = {};
    uint8_t keyBefore[kQueryableButtonCount] = {};
    uint8_t keyPressed[kQueryableButtonCount] = {};
    int16_t keyLeftX = 0, keyLeftY = 0, keyRightX = 0, keyRightY = 0;
    uint8_t edgeRing[kQueryableButtonCount][kEdgeRingDepth] = {};
    int edgePosition = 0;
    uint8_t pressed[kQueryableButtonCount] = {};
    // Overrides the framework's profile when set. It is not owned: shutdownInput leaves it alone.
    IAppProfile* profile = nullptr;
};

InputState g_input;

// What the button help shows for each logical button and stick: the caption of the last query
// or the last caption set directly. Game thread only.
const char* g_buttonCaptions[kQueryableButtonCount] = {};
// The caption each button had before its latest one, so two different uses of a button can both be
// looked up.
const char* g_earlierCaptions[kQueryableButtonCount] = {};
const char* g_stickCaptions[kStickCaptionCount] = {};

bool hasText(const char* text) { return text != nullptr && text[0] != '\0'; }

// A poll's caption: an empty one leaves the tables alone; a caption of other text than the
// button's latest moves the latest to the earlier table.
void recordButtonCaption(int button, const char* tag) {
    if (!hasText(tag))
        return;
    const char* latest = g_buttonCaptions[button];
    if (hasText(latest) && std::strcmp(latest, tag) != 0)
        g_earlierCaptions[button] = latest;
    // The pointer is kept, not a copy, so the text must stay valid for as long as the tables can
    // be read. String literals meet this.
    g_buttonCaptions[button] = tag;
}

// Objects must be destroyed through the heap that created them, so both sides ask here.
vxgl::IMemoryAllocator* inputObjectHeap() { return getHeapByKind(HEAP_KIND_USER); }

// Null when no profile was set and the framework does not exist yet; loadKeyBindings then falls
// back to fixed bindings.
IAppProfile* activeProfile() {
    if (g_input.profile != nullptr)
        return g_input.profile;
    AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr ? &framework->getProfile() : nullptr;
}

// Goes from logical button to key name entry to key code, then tests the down bit of that key's
// byte. An unbound button or a missing keyboard reads as up.
bool keyDown(int button) {
    const int32_t binding = g_input.keyBindings[button];
    if (binding < 0 || g_input.keyboard == nullptr)
        return false;
    return (g_input.keyboard->keys[platform::kKeyNames[binding].code] & platform::kKeyDownBit) != 0;
}

void updateKeyboardButtons() {
    g_input.keyLeftX = g_input.keyLeftY = g_input.keyRightX = g_input.keyRightY = 0;
    // Last update's result must be saved before it is cleared, or no press could be told from a
    // hold.
    std::memcpy(g_input.keyBefore, g_input.keyNow, sizeof g_input.keyNow);
    std::memset(g_input.keyNow, 0, sizeof g_input.keyNow);
    // The positive direction wins when both keys are held; they do not cancel out.
    auto stick = [](int positive, int negative) -> int16_t {
        return keyDown(positive) ? kKeyStickValue : keyDown(negative) ? int16_t(-kKeyStickValue) : 0;
    };
    g_input.keyLeftY = stick(INPUT_MOVE_UP, INPUT_MOVE_DOWN);
    g_input.keyLeftX = stick(INPUT_MOVE_RIGHT, INPUT_MOVE_LEFT);
    g_input.keyRightY = stick(INPUT_CAMERA_UP, INPUT_CAMERA_DOWN);
    g_input.keyRightX = stick(INPUT_CAMERA_RIGHT, INPUT_CAMERA_LEFT);
    for (int i = 0; i < kQueryableButtonCount; ++i)
        g_input.keyNow[i] = keyDown(i) ? 1 : 0;
    // The key bound as CROSS drives decide (CIRCLE) and the key bound as CIRCLE drives cancel.
    std::swap(g_input.keyNow[INPUT_CIRCLE], g_input.keyNow[INPUT_CROSS]);
    // Both arrays are in swapped order here, since keyBefore is a copy of last update's swapped
    // result. A key going from 0 to 1 counts as pressed for one update; 1 to 1 does not.
    for (int i = 0; i < kQueryableButtonCount; ++i)
        g_input.keyPressed[i] = g_input.keyNow[i] != 0 && g_input.keyBefore[i] == 0;
}

void deleteKeyboard() {
    if (g_input.keyboard == nullptr)
        return;
    g_input.keyboard->releaseDevice();
    destroyObject(g_input.keyboard, inputObjectHeap());
    g_input.keyboard = nullptr;
}

// Leaves g_input.keyboard null on any failure, so pollInputDevices tries again at its next
// interval.
void openKeyboard() {
    if (g_input.directInput == nullptr)
        return;
    g_input.keyboard = createObject<KeyboardDevice>(inputObjectHeap(), kInputTag);
    if (g_input.keyboard == nullptr)
        return;
    platform::IDirectInputDevice8* device = nullptr;
    const bool ok = platform::diSucceeded(g_input.directInput->CreateDevice(platform::GUID_SysKeyboard, &device)) &&
                    device != nullptr;
    // Stored before the checks so that deleteKeyboard can release a device that was created but
    // refused its format or cooperative level. Both must be set before the first Acquire in read.
    g_input.keyboard->device = device;
    if (!ok || !platform::diSucceeded(device->SetDataFormat(&platform::c_dfDIKeyboard)) ||
        !platform::diSucceeded(
            device->SetCooperativeLevel(AXFrameworkDX11::getMainWindow(), kKeyboardCooperativeFlags)))
        deleteKeyboard();
}

// Looks for missing devices only once every kDevicePollInterval calls, as creating them is slow.
// With an interval of 60, calls 1 to 59 return at once and the 60th tries. A device already open
// is left as it is.
void pollInputDevices() {
    if (++g_input.pollCounter < kDevicePollInterval)
        return;
    g_input.pollCounter = 0;
    if (g_input.pad == nullptr) {
        g_input.pad = vxgl::CDX11StandardPad::create(AXFrameworkDX11::getMainWindow(), g_input.directInput,
                                                     kPadCooperativeFlags);
        if (g_input.pad != nullptr) {
            // A new pad starts without these, so they are set each time one is created; without
            // the callback the bindings would have no effect on it.
            g_input.pad->setDeadZone(kPadDeadZone);
            g_input.pad->setMappingCallback(&mapGamePadBindings);
        }
    }
    if (g_input.keyboard == nullptr)
        openKeyboard();
}

// Drops recorded presses only; held buttons are not touched.
void clearEdges() {
    std::memset(g_input.edgeRing, 0, sizeof g_input.edgeRing);
    g_input.edgePosition = 0;
    std::memset(g_input.pressed, 0, sizeof g_input.pressed);
}

void recordEdges() {
    for (int i = 0; i < kQueryableButtonCount; ++i) {
        // A press on either device counts. Both must have been updated for this frame first, or
        // the press would be seen a frame late.
        const bool padPressed = g_input.pad != nullptr && g_input.pad->isSlotPressed(kButtonPadSlots[i]);
        g_input.edgeRing[i][g_input.edgePosition] = padPressed || g_input.keyPressed[i] != 0;
    }
    g_input.edgePosition = (g_input.edgePosition + 1) % kEdgeRingDepth;
    // Folded and cleared at once, so a pressed flag holds for the one update that saw the press.
    for (int i = 0; i < kQueryableButtonCount; ++i) {
        uint8_t any = 0;
        for (int k = 0; k < kEdgeRingDepth; ++k)
            any |= g_input.edgeRing[i][k];
        g_input.pressed[i] = any;
    }
    std::memset(g_input.edgeRing, 0, sizeof g_input.edgeRing);
    g_input.edgePosition = 0;
}

// The first call resets the idle timers, since pad input alone does not keep Windows awake. The
// second drops the lasting request; without it the display would stay on after the player leaves.
void reportUserActivity() {
    platform::SetThreadExecutionState(kActivityFlags);
    platform::SetThreadExecutionState(platform::kEsContinuous);
}

// An unknown source reads as 0, the same as a centred axis.
int32_t joyAxis(const platform::DiJoyState2& state, int32_t source) {
    switch (source) {
    case PAD_SOURCE_X: return state.lX;
    case PAD_SOURCE_Y: return state.lY;
    case PAD_SOURCE_Z: return state.lZ;
    case PAD_SOURCE_RX: return state.lRx;
    case PAD_SOURCE_RY: return state.lRy;
    case PAD_SOURCE_RZ: return state.lRz;
    case PAD_SOURCE_SLIDER: return state.rglSlider[0];
    default: return 0;
    }
}

// Relies on the axis sources being numbered without gaps from PAD_SOURCE_X to PAD_SOURCE_SLIDER.
bool isAxisSource(int32_t source) { return source >= PAD_SOURCE_X && source <= PAD_SOURCE_SLIDER; }

// Lets half an axis act as a button. With a non-zero low byte, an axis value of -300 gives 1 and
// +300 gives 0; with a zero low byte it is the other way round. A centred axis gives 0 for both.
uint8_t bindingButtonValue(const platform::DiJoyState2& copy, int button) {
    const int32_t code = g_padBindings[button];
    if (code < 0)
        return 0;
    const int32_t source = (code >> kSourceShift) & kSourceMask;
    const int32_t low = code & kLowMask;
    if (source == PAD_SOURCE_BUTTON)
        return low < kPadButtonBytes ? copy.rgbButtons[low] : 0;
    if (!isAxisSource(source))
        return 0;
    const int32_t value = joyAxis(copy, source);
    return value != 0 && (low != 0 ? value < 0 : value > 0) ? 1 : 0;
}

// Called with the up and left bindings, which lie on the negative side of a DirectInput axis. A
// code for the negative half passes the value through; one for the positive half flips it, so 500
// becomes -500. A direction bound to a plain button gives 0 here.
int32_t bindingAxisValue(const platform::DiJoyState2& copy, int button) {
    const int32_t code = g_padBindings[button];
    if (code < 0)
        return 0;
    const int32_t source = (code >> kSourceShift) & kSourceMask;
    if (!isAxisSource(source))
        return 0;
    const int32_t value = joyAxis(copy, source);
    return (code & kLowMask) != 0 ? value : -value;
}

// The lowest-numbered button keeps a shared binding and later ones become unbound: 5, 7, 5 turns
// into 5, 7, -1. Otherwise one physical button would trigger two logical ones.
void removeDuplicates(int32_t (&bindings)[kLogicalButtonCount]) {
    for (int i = 0; i < kLogicalButtonCount - 1; ++i) {
        if (bindings[i] < 0)
            continue;
        for (int j = i + 1; j < kLogicalButtonCount; ++j)
            if (bindings[j] == bindings[i])
                bindings[j] = -1;
    }
}

} // namespace

void mapGamePadBindings(platform::DiJoyState2* state, int32_t, int32_t, int32_t, int32_t) {
    // The state is rewritten in place while the bindings still need the raw values. Reading from
    // state directly would let the slots written first change what later ones see.
    const platform::DiJoyState2 copy = *state;
    static constexpr int kSlotButtons[12] = {INPUT_SQUARE, INPUT_TRIANGLE, INPUT_CROSS, INPUT_CIRCLE,
                                             INPUT_L1,     INPUT_R1,       INPUT_L2,    INPUT_R2,
                                             INPUT_L3,     INPUT_R3,       INPUT_SELECT, INPUT_START};
    for (int slot = 0; slot < 12; ++slot)
        state->rgbButtons[slot] = bindingButtonValue(copy, kSlotButtons[slot]);
    // Each stick axis comes from its up or left binding alone; the opposite direction follows from
    // the sign. The left stick goes to lX and lY, the right one to lZ and lRz, and the two
    // remaining rotation axes are zeroed so raw movement on them does not get through.
    state->lY = bindingAxisValue(copy, INPUT_MOVE_UP);
    state->lX = bindingAxisValue(copy, INPUT_MOVE_LEFT);
    state->lRz = bindingAxisValue(copy, INPUT_CAMERA_UP);
    state->lZ = bindingAxisValue(copy, INPUT_CAMERA_LEFT);
    state->lRx = state->lRy = 0;
    // The D-pad slots come from the hat, not from the LEFT, RIGHT, UP and DOWN bindings. Diagonals
    // set two slots: 4500 sets both up and right.
    for (const HatDirection& direction : kHatDirections)
        if (copy.rgdwPOV[0] == direction.value)
            for (int k = 0; k < direction.slotCount; ++k)
                state->rgbButtons[direction.slots[k]] = 1;
}

int findKeyByName(const char* name) { return platform::findKeyName(name); }

// Takes effect at the next loadKeyBindings call; the current bindings stay. Null goes back to the
// framework's profile.
void setInputProfile(IAppProfile* profile) { g_input.profile = profile; }

void loadKeyBindings(IAppProfile& profile) {
    IntSettingRule padRule;
    // The file is user input: a low byte past the 128 device buttons names nothing.
    padRule.accepts = [](int32_t code) { return code < 0 || (code & kLowMask) < kPadButtonBytes; };
    padRule.expected = "a pad button code (-1 for none)";
    padRule.refused = -1;
    padRule.consequence = "the button is left unbound";
    // The default pad code for a button is its own number.
    for (int i = 0; i < kLogicalButtonCount; ++i)
        g_padBindings[i] = readIntSetting(profile, kGamePadSection, kLogicalButtonNames[i], i, padRule);
    for (int i = 0; i < kLogicalButtonCount; ++i) {
        const char* name = profile.getString(kInputSection, kLogicalButtonNames[i], kDefaultKeyBindings[i]);
        g_input.keyBindings[i] = findKeyByName(name);
        // An empty name is a deliberate choice of no key, so it is left unbound without a report.
        if (g_input.keyBindings[i] < 0 && name != nullptr && *name != 0) {
            reportBadSetting(kInputSection, kLogicalButtonNames[i], name, "a key name",
                             "the button is left without a key");
            // Written back empty, as the binding is used.
            profile.setString(kInputSection, kLogicalButtonNames[i], "");
        }
    }
    // Runs after both tables are complete, so a default can also lose to a lower-numbered button
    // that was given the same code. Pad and keyboard are checked apart because their numbers mean
    // different things.
    removeDuplicates(g_padBindings);
    removeDuplicates(g_input.keyBindings);
}

// Without a profile the pad gets its default codes, but the keyboard gets no keys at all: the
// default key names are used only when a profile is read.
void loadKeyBindings() {
    if (IAppProfile* profile = activeProfile())
        loadKeyBindings(*profile);
    else
        for (int i = 0; i < kLogicalButtonCount; ++i) {
            g_padBindings[i] = i;
            g_input.keyBindings[i] = -1;
        }
}

// Shutting down first makes a second call a clean restart instead of a leak. If DirectInput cannot
// be created the pointer stays null and openKeyboard returns early, so the layer still runs
// without a keyboard.
void initInput() {
    shutdownInput();
    g_input.pollCounter = 0;
    loadKeyBindings();
    if (!platform::diSucceeded(platform::DirectInput8Create(platform::GetModuleHandleA(nullptr),
                                                            platform::kDirectInputVersion, &g_input.directInput)))
        g_input.directInput = nullptr;
    if (g_input.vibration == nullptr)
        g_input.vibration = createObject<AXCurve<float>>(inputObjectHeap(), kInputTag);
    g_input.touch = createObject<AXTouchDummy>(inputObjectHeap(), kInputTag);
    if (g_input.touch != nullptr)
        g_input.touch->initialize();
}

void shutdownInput() {
    if (g_input.touch != nullptr) {
        g_input.touch->terminate();
        destroyObject(g_input.touch, inputObjectHeap());
        g_input.touch = nullptr;
    }
    destroyObject(g_input.vibration, inputObjectHeap());
    g_input.vibration = nullptr;
    // The callback is removed before the pad is released, so the pad cannot call back into this
    // layer during teardown. DirectInput goes last because the devices were created from it.
    if (g_input.pad != nullptr)
        g_input.pad->setMappingCallback(nullptr);
    deleteKeyboard();
    if (g_input.pad != nullptr)
        g_input.pad->release();
    g_input.pad = nullptr;
    if (g_input.directInput != nullptr)
        g_input.directInput->Release();
    g_input.directInput = nullptr;
    // Keys held or pressed when the devices went away read as up: a layer started again later
    // (or a caller asking in between) never sees a press of the last session's keyboard.
    clearEdges();
    std::memset(g_input.keyNow, 0, sizeof g_input.keyNow);
    std::memset(g_input.keyBefore, 0, sizeof g_input.keyBefore);
    std::memset(g_input.keyPressed, 0, sizeof g_input.keyPressed);
    g_input.keyLeftX = g_input.keyLeftY = g_input.keyRightX = g_input.keyRightY = 0;
}

// Meant to run once per frame: a second call in the same frame would compare against the first and
// lose its presses.
void updateInput() {
    platform::beginInputFrame();
    pollInputDevices();
    if (g_input.keyboard != nullptr) {
        g_input.keyboard->read();
        updateKeyboardButtons();
    }
    if (g_input.pad != nullptr)
        g_input.pad->update();
    recordEdges();
    if (g_input.touch != nullptr)
        g_input.touch->update();
}

// Takes fresh readings and forgets the recorded presses, so press queries on keyboard and pad
// answer false until the next updateInput.
void flushInput() {
    if (g_input.keyboard != nullptr)
        g_input.keyboard->read();
    if (g_input.pad != nullptr)
        g_input.pad->update();
    clearEdges();
}

void renderInput() {}

vxgl::CDX11StandardPad* getInputPad() { return g_input.pad; }

// Mode 0 asks whether the button is held, mode 1 whether it was pressed in the last update; other
// modes answer false. The caption is recorded whatever the answer, so asking is what puts a button
// into the help.
bool isButtonInput(int button, int mode, const char* tag, int) {
    if (button < 0 || button >= kQueryableButtonCount)
        return false;
    recordButtonCaption(button, tag);
    bool answer = false;
    if (mode == 0) {
        // A touch answer returns early and skips the activity report, which is there for keyboard
        // and pad.
        if (g_input.touch != nullptr && g_input.touch->isHeld(button))
            return true;
        answer = (g_input.pad != nullptr && g_input.pad->isSlotDown(kButtonPadSlots[button])) ||
                 g_input.keyNow[button] != 0;
    } else if (mode == 1) {
        if (g_input.touch != nullptr && g_input.touch->isPressed(button))
            return true;
        answer = g_input.pressed[button] != 0;
    }
    if (answer)
        reportUserActivity();
    return answer;
}

// Directions 0 to 3 are up, down, right and left; 4 maps to CIRCLE, and 5 and 6 both map to CROSS.
bool isDirectionInput(int direction, int mode, const char* tag, int flag) {
    static constexpr int kDirectionButtons[7] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT,
                                                 INPUT_CIRCLE, INPUT_CROSS, INPUT_CROSS};
    if (direction < 0 || direction > 6)
        return false;
    return isButtonInput(kDirectionButtons[direction], mode, tag, flag);
}

// Reads the recorded presses directly, so touch is not included, no caption changes and no
// activity is reported. Skipping the directions relies on LEFT to DOWN being numbered in a row.
bool isAnyButtonPressed(const char*, bool includeDirections) {
    for (int i = 0; i < kQueryableButtonCount; ++i) {
        if (!includeDirections && i >= INPUT_LEFT && i <= INPUT_DOWN)
            continue;
        if (g_input.pressed[i] != 0)
            return true;
    }
    return false;
}

// L2, L3, R2 and R3 never count as other buttons, so holding one of them does not block the
// answer.
bool noOtherButtonHeld(int button) {
    for (int i = 0; i < kQueryableButtonCount; ++i) {
        if (i == button || i == INPUT_L2 || i == INPUT_L3 || i == INPUT_R2 || i == INPUT_R3)
            continue;
        if (isButtonInput(i, 0))
            return false;
    }
    return true;
}

namespace {

void readStick(bool right, float* xOut, float* yOut, float deadZone) {
    float x = 0.0f, y = 0.0f;
    if (g_input.pad != nullptr) {
        if (right)
            g_input.pad->getRightStick(&x, &y);
        else
            g_input.pad->getLeftStick(&x, &y);
    }
    const int16_t keyX = right ? g_input.keyRightX : g_input.keyLeftX;
    const int16_t keyY = right ? g_input.keyRightY : g_input.keyLeftY;
    // A held key replaces the pad's value on its own axis only, so a key can steer sideways while
    // the pad steers up and down.
    if (keyX != 0)
        x = float(keyX) / kKeyStickScale;
    if (keyY != 0)
        y = float(keyY) / kKeyStickScale;
    // Each axis is cut separately and not rescaled: with a dead zone of 0.2, (0.1, 0.8) becomes
    // (0, 0.8). A value exactly on the edge also becomes 0.
    if (x >= -deadZone && x <= deadZone)
        x = 0.0f;
    if (y >= -deadZone && y <= deadZone)
        y = 0.0f;
    if (xOut != nullptr)
        *xOut = x;
    if (yOut != nullptr)
        *yOut = y;
}

} // namespace

void getLeftStick(float* x, float* y, const char* tag, float deadZone) {
    if (hasText(tag))
        g_stickCaptions[0] = tag;
    readStick(false, x, y, deadZone);
}
void getRightStick(float* x, float* y, const char* tag, float deadZone) {
    if (hasText(tag))
        g_stickCaptions[1] = tag;
    readStick(true, x, y, deadZone);
}

const char* getButtonCaption(int button) {
    return button >= 0 && button < kQueryableButtonCount ? g_buttonCaptions[button] : nullptr;
}
const char* getEarlierButtonCaption(int button) {
    return button >= 0 && button < kQueryableButtonCount ? g_earlierCaptions[button] : nullptr;
}
// Unlike a caption given with a query, this one may be null or empty to blank the entry, and the
// old text does not move to the earlier table.
void setButtonCaption(int button, const char* caption) {
    if (button >= 0 && button < kQueryableButtonCount)
        g_buttonCaptions[button] = caption;
}
const char* getStickCaption(int stick) {
    return stick >= 0 && stick < kStickCaptionCount ? g_stickCaptions[stick] : nullptr;
}
void clearInputCaptions() {
    std::fill(std::begin(g_buttonCaptions), std::end(g_buttonCaptions), nullptr);
    std::fill(std::begin(g_earlierCaptions), std::end(g_earlierCaptions), nullptr);
    std::fill(std::begin(g_stickCaptions), std::end(g_stickCaptions), nullptr);
}

// The empty tag leaves the stick's caption as it was. Held movement keys count too, since they
// feed the same stick.
bool isPadStickPosition(float deadZone) {
    float x = 0.0f, y = 0.0f;
    getLeftStick(&x, &y, "", deadZone);
    return x != 0.0f || y != 0.0f;
}

float getCameraInput(int axis) {
    float x = 0.0f, y = 0.0f;
    switch (axis) {
    case 0:
        // Both rotation axes write the same stick caption, so the one asked last is the one shown.
        getRightStick(&x, &y, "IV_CAMERA_ROT_X", kCameraDeadZone);
        return -y;
    case 1:
        getRightStick(&x, &y, "IV_CAMERA_ROT_Y", kCameraDeadZone);
        return x;
    case 2:
        // Holding both buttons cancels out to 0.
        return (isButtonInput(INPUT_R1, 0) ? 1.0f : 0.0f) - (isButtonInput(INPUT_R2, 0) ? 1.0f : 0.0f);
    default:
        return 0.0f;
    }
}

bool isRawKeyInput(int, int) { return false; }
bool isRawButtonInput(int, int) { return false; }

// A vibration still playing is not interrupted; the new one is dropped. The first value goes to
// the motors at once, without waiting for updatePadVibration.
void startPadVibration(float from, float to, int kind, float duration) {
    if (g_input.vibration == nullptr || g_input.vibration->isPlaying())
        return;
    g_input.vibration->setCurveData(kind, from, to, duration);
    setPadVibration(g_input.vibration->getValue());
}

// While vibration is disabled the curve is not advanced. Whenever no curve is playing the motors
// are stopped on each call, so a strength set directly through setPadVibration lasts only until
// then.
void updatePadVibration(float dt) {
    if (g_input.vibration == nullptr)
        return;
    if (g_input.vibrationEnabled != 0) {
        g_input.vibration->update(dt);
        if (g_input.vibration->isPlaying()) {
            setPadVibration(g_input.vibration->getValue());
            return;
        }
    }
    stopPadVibration();
}

void setPadVibration(float strength) {
    if (g_input.pad == nullptr || g_input.vibrationEnabled == 0)
        return;
    for (int i = 0; i < g_input.pad->getMotorCount(); ++i)
        g_input.pad->setMotor(i, strength);
}

// Does not check whether vibration is enabled, so the motors can still be silenced after it has
// been turned off.
void stopPadVibration() {
    if (g_input.pad == nullptr)
        return;
    for (int i = 0; i < g_input.pad->getMotorCount(); ++i)
        g_input.pad->setMotor(i, 0.0f);
}

bool isVibrationEnabled() { return g_input.vibrationEnabled != 0; }

// Turning vibration off does not stop the motors here; that happens in the next
// updatePadVibration.
uint8_t setVibrationEnabled(uint8_t on) {
    g_input.vibrationEnabled = on;
    return on;
}

} // namespace ambrix
