// The machine's keyboard and game controllers through SDL: SDL's events are pumped on the thread
// that started device input, and the pads' states and the key states kept here, in static
// storage, for the backend to take once per frame. Keys and pad buttons keep every change their
// events bring between two frames, and each frame takes one, so no press is lost to a slow frame.
#include "DeviceInput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include <SDL.h>

#include "../system/SdlSubsystems.h"
#include "../window/SdlWindow.h"
#include "platform/system/Environment.h"

namespace platform {
namespace {

constexpr uint32_t kSdlParts = SDL_INIT_GAMECONTROLLER;
// A trigger counts as a button past this (of 255), as on an XInput pad.
constexpr uint8_t kTriggerThreshold = 30;
// SDL keeps a rumble going for at most this long; a steady speed is sent again before it ends.
constexpr uint32_t kRumbleMilliseconds = 0xFFFF;
constexpr uint32_t kRumbleRenewMilliseconds = 30000;
constexpr uint8_t kButtonGuide = 12;

// A key or button between two frames: the state its events left it in, the state the last frame
// took, and the changes since then that no frame has taken yet. Each frame takes one change, so
// a press and its release that both fall between two frames reach the game as one frame down and
// the next up, whatever the frame rate, while a key held across frames stays one press.
struct PressLatch {
    bool down = false;   // as the events left it
    bool shown = false;  // as the last frame took it
    uint8_t pending = 0; // changes not taken yet: `shown` changed this often is `down`

    // A change to `now`; the same state again (a key's auto-repeat) is none.
    void set(bool now) {
        if (now == down)
            return;
        down = now;
        // A burst longer than this between two frames loses its oldest pair of changes, not the last.
        if (pending < kMaxPendingChanges)
            ++pending;
        else
            --pending;
    }
    // The state of the frame that begins: the next change, or the state as it stands.
    bool take() {
        if (pending > 0) {
            shown = !shown;
            --pending;
        }
        return shown;
    }
    void reset(bool now) { *this = PressLatch{now, now, 0}; }

    static constexpr uint8_t kMaxPendingChanges = 16;
};

struct PadReader {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    input::DevicePad pad;
    // The buttons from their events, taken a change a frame; the sticks and triggers as they stand.
    PressLatch buttons[SDL_CONTROLLER_BUTTON_MAX];
    int16_t axes[SDL_CONTROLLER_AXIS_MAX] = {};
    XInputVibration rumble;     // wanted
    XInputVibration sent;       // last sent
    uint32_t sentAt = 0;
};

struct VirtualPad {
    int deviceIndex = -1; // SDL's virtual joystick index, -1 when free
    SDL_JoystickID id = -1;
    uint16_t identity = 0;
    XInputVibration rumble;
    uint32_t rumbleCount = 0;
};

std::mutex g_deviceLock; // everything below but g_running and g_thread
// Told at the end of each pump, which counts itself in g_pumpCount.
std::condition_variable g_pumped;
uint64_t g_pumpCount = 0;
// g_pumpCount when the option pad's button last changed, until a frame's snapshot that a pump
// after the change reached is taken (kNoPendingChange: none to wait for).
constexpr uint64_t kNoPendingChange = ~uint64_t(0);
uint64_t g_optionChangePump = kNoPendingChange;
// How long a frame waits for the pump to read the option pad's change; a pump that has stopped
// does not hold the game.
constexpr std::chrono::milliseconds kOptionPumpWait{2000};
std::atomic<bool> g_running{false};
std::thread::id g_thread;
PressLatch g_keys[kKeyStateBytes];
PadReader g_pads[input::kMaxDevicePads];
VirtualPad g_virtual[kMaxVirtualPads];

uint8_t axisToTrigger(int16_t value) { return value <= 0 ? 0 : uint8_t(int32_t(value) * 255 / 32767); }
int16_t flipped(int16_t value) { return int16_t(-1 - value); } // SDL's down-positive to up-positive

// The pad's sticks and triggers as SDL reports them now; its buttons as their events left them,
// in case an event was missed (a change the events made already is none).
void readPad(PadReader& reader) {
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        reader.axes[a] = SDL_GameControllerGetAxis(reader.controller, SDL_GameControllerAxis(a));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        reader.buttons[b].set(SDL_GameControllerGetButton(reader.controller, SDL_GameControllerButton(b)) != 0);
}

// The pad's state for the frame that begins, in both forms: each button takes its next change.
void takePadState(PadReader& reader) {
    bool held[SDL_CONTROLLER_BUTTON_MAX];
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        held[b] = reader.buttons[b].take();
    auto button = [&held](SDL_GameControllerButton b) { return held[b]; };
    auto axis = [&reader](SDL_GameControllerAxis a) { return reader.axes[a]; };
    const int16_t leftX = axis(SDL_CONTROLLER_AXIS_LEFTX), leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    const int16_t rightX = axis(SDL_CONTROLLER_AXIS_RIGHTX), rightY = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    const uint8_t leftTrigger = axisToTrigger(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    const uint8_t rightTrigger = axisToTrigger(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));

    DiJoyState2& s = reader.pad.state;
    s = DiJoyState2{};
    for (uint32_t& pov : s.rgdwPOV)
        pov = kPovCentred;
    s.lX = leftX;
    s.lY = leftY;
    s.lZ = rightX;
    s.lRz = rightY;
    s.lRx = std::max<int16_t>(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0);
    s.lRy = std::max<int16_t>(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0);
    static constexpr SDL_GameControllerButton kButtons[] = {
        SDL_CONTROLLER_BUTTON_X,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START};
    for (size_t i = 0; i < std::size(kButtons); ++i)
        if (kButtons[i] != SDL_CONTROLLER_BUTTON_INVALID && button(kButtons[i]))
            s.rgbButtons[i] = kKeyDownBit;
    s.rgbButtons[5] = leftTrigger > kTriggerThreshold ? kKeyDownBit : 0;
    s.rgbButtons[8] = rightTrigger > kTriggerThreshold ? kKeyDownBit : 0;
    s.rgbButtons[kButtonGuide] = button(SDL_CONTROLLER_BUTTON_GUIDE) ? kKeyDownBit : 0;
    const bool up = button(SDL_CONTROLLER_BUTTON_DPAD_UP), down = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    const bool left = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), right = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    const int vertical = up == down ? 0 : up ? -1 : 1;
    const int horizontal = left == right ? 0 : right ? 1 : -1;
    // Hundredths of a degree clockwise from up, for the eight directions.
    static constexpr uint32_t kHat[3][3] = {{31500, 0, 4500}, {27000, kPovCentred, 9000}, {22500, 18000, 13500}};
    s.rgdwPOV[0] = kHat[vertical + 1][horizontal + 1];

    XInputGamepad& g = reader.pad.gamepad;
    g = XInputGamepad{};
    static constexpr struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } kBits[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kXInputGamepadDpadUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kXInputGamepadDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kXInputGamepadDpadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kXInputGamepadDpadRight},
        {SDL_CONTROLLER_BUTTON_START, kXInputGamepadStart},         {SDL_CONTROLLER_BUTTON_BACK, kXInputGamepadBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kXInputGamepadLeftThumb}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kXInputGamepadRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kXInputGamepadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kXInputGamepadRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kXInputGamepadA}, {SDL_CONTROLLER_BUTTON_B, kXInputGamepadB},
        {SDL_CONTROLLER_BUTTON_X, kXInputGamepadX}, {SDL_CONTROLLER_BUTTON_Y, kXInputGamepadY}};
    for (const auto& entry : kBits)
        if (button(entry.button))
            g.wButtons = uint16_t(g.wButtons | entry.bit);
    g.bLeftTrigger = leftTrigger;
    g.bRightTrigger = rightTrigger;
    g.sThumbLX = leftX;
    g.sThumbLY = flipped(leftY);
    g.sThumbRX = rightX;
    g.sThumbRY = flipped(rightY);
}

// The instance GUID of a pad: SDL's GUID of the device, made unique among the pads present, so
// the same pad plugged in again is the same DirectInput controller.
Guid instanceFor(SDL_Joystick* joystick, const PadReader* except) {
    const SDL_JoystickGUID sdlGuid = SDL_JoystickGetGUID(joystick);
    Guid guid;
    std::memcpy(&guid.data1, sdlGuid.data, 4);
    std::memcpy(&guid.data2, sdlGuid.data + 4, 2);
    std::memcpy(&guid.data3, sdlGuid.data + 6, 2);
    std::memcpy(guid.data4, sdlGuid.data + 8, 8);
    for (bool taken = true; taken;) {
        taken = false;
        for (const PadReader& other : g_pads)
            if (&other != except && other.controller != nullptr && other.pad.instance == guid)
                taken = true;
        if (taken)
            ++guid.data4[7];
    }
    return guid;
}

void addPad(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const PadReader& reader : g_pads)
        if (reader.controller != nullptr && reader.id == id)
            return;
    PadReader* free = nullptr;
    for (PadReader& reader : g_pads)
        if (reader.controller == nullptr && free == nullptr)
            free = &reader;
    if (free == nullptr)
        return; // as many pads as the backend's table holds are in use
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr)
        return;
    *free = PadReader{};
    free->controller = controller;
    free->id = id;
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    free->pad.present = true;
    free->pad.instance = instanceFor(joystick, free);
    free->pad.product.data1 =
        uint32_t(SDL_GameControllerGetVendor(controller)) | uint32_t(SDL_GameControllerGetProduct(controller)) << 16;
    bool used[kXUserMaxCount] = {};
    for (const PadReader& reader : g_pads)
        if (reader.controller != nullptr && reader.pad.userIndex >= 0)
            used[reader.pad.userIndex] = true;
    for (uint32_t user = 0; user < kXUserMaxCount && free->pad.userIndex < 0; ++user)
        if (!used[user])
            free->pad.userIndex = int32_t(user);
    readPad(*free);
}

void removePad(SDL_JoystickID id) {
    for (PadReader& reader : g_pads) {
        if (reader.controller == nullptr || reader.id != id)
            continue;
        SDL_GameControllerClose(reader.controller);
        reader = PadReader{};
    }
}

void closeAllPads() {
    for (PadReader& reader : g_pads) {
        if (reader.controller != nullptr)
            SDL_GameControllerClose(reader.controller);
        reader = PadReader{};
    }
}

void sendRumble(PadReader& reader) {
    const uint32_t now = SDL_GetTicks();
    const bool changed = reader.rumble.wLeftMotorSpeed != reader.sent.wLeftMotorSpeed ||
                         reader.rumble.wRightMotorSpeed != reader.sent.wRightMotorSpeed;
    const bool moving = reader.sent.wLeftMotorSpeed != 0 || reader.sent.wRightMotorSpeed != 0;
    if (!changed && !(moving && now - reader.sentAt >= kRumbleRenewMilliseconds))
        return;
    SDL_GameControllerRumble(reader.controller, reader.rumble.wLeftMotorSpeed, reader.rumble.wRightMotorSpeed,
                             kRumbleMilliseconds);
    reader.sent = reader.rumble;
    reader.sentAt = now;
}

void removeVirtual(VirtualPad& pad);

void takeKeyEvent(const SDL_KeyboardEvent& event) {
    const uint8_t code = keyCodeForDeviceKey(uint32_t(event.keysym.scancode), uint32_t(event.keysym.sym));
    if (code != 0)
        g_keys[code].set(event.state == SDL_PRESSED);
}

void takeButtonEvent(const SDL_ControllerButtonEvent& event) {
    if (event.button >= SDL_CONTROLLER_BUTTON_MAX)
        return;
    for (PadReader& reader : g_pads)
        if (reader.controller != nullptr && reader.id == event.which)
            reader.buttons[event.button].set(event.state == SDL_PRESSED);
}

void clearKeys() {
    for (PressLatch& key : g_keys)
        key.reset(false);
}

// NERITH_VIRTUAL_PAD: the input frame its south button goes down (-1: no such pad), and the pad.
constexpr const char* kVirtualPadVariable = "NERITH_VIRTUAL_PAD";
constexpr int64_t kVirtualPadHoldFrames = 30;
int64_t g_optionPressFrame = -1;
int g_optionPad = -1;

void attachOptionPad() {
    g_optionPressFrame = -1;
    const std::string value = GetEnvironmentVariableA(kVirtualPadVariable);
    if (value.empty())
        return;
    char* end = nullptr;
    const long long frame = std::strtoll(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0' || frame < 0 || frame > (int64_t(1) << 40)) {
        reportReplacedSetting(kVirtualPadVariable, value, "an input frame number", "none");
        return;
    }
    g_optionPad = attachVirtualPad(0xFFFF);
    if (g_optionPad >= 0)
        g_optionPressFrame = frame;
}

} // namespace

namespace input {

void driveOptionPad(int64_t frame) {
    if (g_optionPressFrame < 0)
        return;
    // Said on standard error, so what drives the desktop beside the run can follow the press.
    const bool down = frame == g_optionPressFrame;
    if (!down && frame != g_optionPressFrame + kVirtualPadHoldFrames)
        return;
    setVirtualPadButton(g_optionPad, VirtualPadButton::south, down);
    {
        // The pump runs on the thread that started device input, on its own beat: the next
        // frame's snapshot waits until a pump has read the change, so the press reaches the game
        // at the next frame however late that thread is (a press timed to a frame must land there).
        std::lock_guard<std::mutex> guard(g_deviceLock);
        g_optionChangePump = g_pumpCount;
    }
    std::fprintf(stderr, "nerith: virtual pad: south %s at input frame %lld\n", down ? "down" : "up",
                 static_cast<long long>(frame));
}

} // namespace input

bool startDeviceInput() {
    if (g_running.load())
        return true;
    if (!GetEnvironmentVariableA("NERITH_INPUT_SCRIPT").empty())
        return false;
    // Pads are read whichever window has the focus, as XInput reads them; the DirectInput devices
    // of a foreground cooperative level stop reading while their window is not in the foreground
    // themselves (Input.cpp).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    std::string error;
    if (!sdl::startParts(kSdlParts, &error)) {
        std::fprintf(stderr, "nerith: input: game pads and keys are not read (%s)\n", error.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(g_deviceLock);
        clearKeys();
        closeAllPads();
    }
    g_thread = std::this_thread::get_id();
    g_running.store(true);
    // The desktop windows take their events from this thread's pump from now on.
    desktop::setDeviceInputPumpThread(g_thread);
    attachOptionPad();
    // Pads present at start come as attach events at the first pump.
    return true;
}

void stopDeviceInput() {
    if (!g_running.exchange(false))
        return;
    desktop::setDeviceInputPumpThread(std::thread::id());
    g_optionPressFrame = -1;
    g_optionPad = -1;
    {
        std::lock_guard<std::mutex> guard(g_deviceLock);
        g_optionChangePump = kNoPendingChange;
        g_pumped.notify_all();
        closeAllPads();
        for (VirtualPad& pad : g_virtual)
            if (pad.deviceIndex >= 0)
                removeVirtual(pad);
        clearKeys();
    }
    sdl::stopParts(kSdlParts);
}

bool deviceInputRunning() { return g_running.load(); }

void pumpDeviceInput() {
    if (!g_running.load() || std::this_thread::get_id() != g_thread)
        return;
    std::lock_guard<std::mutex> guard(g_deviceLock);
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: addPad(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: removePad(event.cdevice.which); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: takeKeyEvent(event.key); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: takeButtonEvent(event.cbutton); break;
        default: break;
        }
        // The desktop windows take their window and key events from the same queue.
        desktop::takeDesktopEvent(event);
    }
    for (PadReader& reader : g_pads) {
        if (reader.controller == nullptr)
            continue;
        readPad(reader);
        sendRumble(reader);
    }
    ++g_pumpCount;
    g_pumped.notify_all();
}

namespace input {

bool takeDeviceSnapshot(DeviceSnapshot* snapshot) {
    if (!g_running.load())
        return false;
    std::unique_lock<std::mutex> lock(g_deviceLock);
    if (g_optionChangePump != kNoPendingChange && std::this_thread::get_id() != g_thread)
        g_pumped.wait_for(lock, kOptionPumpWait,
                          [] { return !g_running.load() || g_pumpCount > g_optionChangePump; });
    g_optionChangePump = kNoPendingChange;
    for (size_t k = 0; k < kKeyStateBytes; ++k)
        snapshot->keys[k] = g_keys[k].take() ? kKeyDownBit : 0;
    for (int i = 0; i < kMaxDevicePads; ++i) {
        PadReader& reader = g_pads[i];
        if (reader.controller != nullptr)
            takePadState(reader);
        snapshot->pads[i] = reader.controller != nullptr ? reader.pad : DevicePad{};
    }
    return true;
}

void setDeviceRumble(uint32_t userIndex, const XInputVibration& vibration) {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    for (PadReader& reader : g_pads)
        if (reader.controller != nullptr && reader.pad.userIndex == int32_t(userIndex))
            reader.rumble = vibration;
}

} // namespace input

// ---- virtual pads ----

namespace {

int rumbleVirtual(void* userdata, Uint16 low, Uint16 high) {
    // Called by SDL inside SDL_GameControllerRumble, on the pumping thread with g_deviceLock held.
    VirtualPad* pad = static_cast<VirtualPad*>(userdata);
    pad->rumble = {low, high};
    ++pad->rumbleCount;
    return 0;
}

VirtualPad* virtualPad(int pad) {
    return pad >= 0 && pad < kMaxVirtualPads && g_virtual[pad].deviceIndex >= 0 ? &g_virtual[pad] : nullptr;
}

SDL_Joystick* virtualJoystick(const VirtualPad& pad) { return SDL_JoystickFromInstanceID(pad.id); }

// Closes the virtual pad's joystick and takes the device away.
void removeVirtual(VirtualPad& pad) {
    if (SDL_Joystick* joystick = virtualJoystick(pad))
        SDL_JoystickClose(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == pad.id)
            SDL_JoystickDetachVirtual(i);
    pad = VirtualPad{};
}

} // namespace

int attachVirtualPad(uint16_t identity) {
    if (!g_running.load())
        return -1;
    std::lock_guard<std::mutex> guard(g_deviceLock);
    int index = -1;
    for (int i = 0; i < kMaxVirtualPads && index < 0; ++i)
        if (g_virtual[i].deviceIndex < 0)
            index = i;
    if (index < 0)
        return -1;
    VirtualPad& pad = g_virtual[index];
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1209; // a vendor id of open hardware, and a product of its own per identity
    desc.product_id = identity;
    desc.name = "nerith virtual pad";
    desc.userdata = &pad;
    desc.Rumble = &rumbleVirtual;
    const int deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    if (deviceIndex < 0)
        return -1;
    pad = VirtualPad{};
    pad.deviceIndex = deviceIndex;
    pad.id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    pad.identity = identity;
    // The virtual joystick's inputs are set through an opened joystick.
    if (SDL_JoystickOpen(deviceIndex) == nullptr) {
        SDL_JoystickDetachVirtual(deviceIndex);
        pad = VirtualPad{};
        return -1;
    }
    return index;
}

void detachVirtualPad(int index) {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    if (VirtualPad* pad = virtualPad(index))
        removeVirtual(*pad);
}

void setVirtualPadButton(int index, VirtualPadButton button, bool down) {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    if (VirtualPad* pad = virtualPad(index))
        SDL_JoystickSetVirtualButton(virtualJoystick(*pad), int(button), down ? SDL_PRESSED : SDL_RELEASED);
}

void setVirtualPadAxis(int index, VirtualPadAxis axis, int16_t value) {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    // SDL maps a trigger's whole joystick axis onto the trigger's 0..32767.
    const bool trigger = axis == VirtualPadAxis::leftTrigger || axis == VirtualPadAxis::rightTrigger;
    const int32_t fromRest = std::max<int32_t>(value, 0) * 2 - 32768;
    const int16_t joystickValue = !trigger ? value : value == 32767 ? int16_t(32767) : int16_t(fromRest);
    if (VirtualPad* pad = virtualPad(index))
        SDL_JoystickSetVirtualAxis(virtualJoystick(*pad), int(axis), joystickValue);
}

XInputVibration virtualPadRumble(int index) {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    const VirtualPad* pad = virtualPad(index);
    return pad != nullptr ? pad->rumble : XInputVibration{};
}

uint32_t virtualPadRumbleCount(int index) {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    const VirtualPad* pad = virtualPad(index);
    return pad != nullptr ? pad->rumbleCount : 0;
}

bool pushDeviceKeyEvent(uint32_t scancode, bool down, uint32_t character) {
    if (!g_running.load() || scancode >= SDL_NUM_SCANCODES)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_Scancode(scancode);
    event.key.keysym.sym = character != 0 ? SDL_Keycode(character) : SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    return SDL_PushEvent(&event) == 1;
}

static_assert(int(VirtualPadButton::south) == SDL_CONTROLLER_BUTTON_A &&
              int(VirtualPadButton::dpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
              int(VirtualPadButton::leftShoulder) == SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
static_assert(int(VirtualPadAxis::leftX) == SDL_CONTROLLER_AXIS_LEFTX &&
              int(VirtualPadAxis::rightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

} // namespace platform
