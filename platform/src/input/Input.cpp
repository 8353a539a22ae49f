// The scripted keyboard and pads behind the DirectInput-style and XInput-style interfaces, filled
// from the machine's devices once per frame while device input runs, and the input script reader.
// Device state lives in static storage and an installed script in malloc memory, so nothing here
// holds blocks of the framework heaps that operator new may be bound to.
#include "platform/input/Input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "DeviceInput.h"
#include "InputRecords.h"
#include "platform/files/Folders.h"
#include "platform/system/Debug.h"
#include "platform/system/Environment.h"

namespace platform {

// Script lines name keys by these exact spellings. A name must hold no blank and no '#', because
// the script reader splits at blanks and cuts the line at '#'. The entries and kKeyNameCount have
// to change together: a count above the number of entries would leave null names for findKeyName
// to compare.
const KeyName kKeyNames[kKeyNameCount] = {
    {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40},
    {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58},
    {"INSERT", 0xD2}, {"HOME", 0xC7}, {"PAGE_UP", 0xC9}, {"DEL", 0xD3}, {"END", 0xCF},
    {"PAGE_DOWN", 0xD1}, {"RIGHT_ARROW", 0xCD}, {"LEFT_ARROW", 0xCB}, {"DOWN_ARROW", 0xD0},
    {"UP_ARROW", 0xC8}, {"NUM_LOCK", 0x45}, {"APPLICATION", 0xDD}, {"HENKAN", 0x79},
    {"MUHENKAN", 0x7B}, {"A", 0x1E}, {"B", 0x30}, {"C", 0x2E}, {"D", 0x20}, {"E", 0x12},
    {"F", 0x21}, {"G", 0x22}, {"H", 0x23}, {"I", 0x17}, {"J", 0x24}, {"K", 0x25}, {"L", 0x26},
    {"M", 0x32}, {"N", 0x31}, {"O", 0x18}, {"P", 0x19}, {"Q", 0x10}, {"R", 0x13}, {"S", 0x1F},
    {"T", 0x14}, {"U", 0x16}, {"V", 0x2F}, {"W", 0x11}, {"X", 0x2D}, {"Y", 0x15}, {"Z", 0x2C},
    {"KEY_1", 0x02}, {"KEY_2", 0x03}, {"KEY_3", 0x04}, {"KEY_4", 0x05}, {"KEY_5", 0x06},
    {"KEY_6", 0x07}, {"KEY_7", 0x08}, {"KEY_8", 0x09}, {"KEY_9", 0x0A}, {"KEY_0", 0x0B},
    {"ENTER", 0x1C}, {"ESC", 0x01}, {"BS", 0x0E}, {"TAB", 0x0F}, {"SPACE", 0x39}, {"MINUS", 0x0C},
    {"^", 0x90}, {"@", 0x91}, {":", 0x92}, {"JP_YEN", 0x7D}, {"EN_EQUAL", 0x0D}, {"[", 0x1A},
    {"]", 0x1B}, {"QUOTATION", 0x28}, {"ACCENT", 0x29}, {"BACKSLASH", 0x2B}, {"SEMICOLON", 0x27},
    {"COMMA", 0x33}, {"PERIOD", 0x34}, {"SLASH", 0x35}, {"KPAD_SLASH", 0xB5},
    {"KPAD_ASTERISK", 0x37}, {"KPAD_MINUS", 0x4A}, {"KPAD_PLUS", 0x4E}, {"KPAD_ENTER", 0x9C},
    {"KPAD_1", 0x4F}, {"KPAD_2", 0x50}, {"KPAD_3", 0x51}, {"KPAD_4", 0x4B}, {"KPAD_5", 0x4C},
    {"KPAD_6", 0x4D}, {"KPAD_7", 0x47}, {"KPAD_8", 0x48}, {"KPAD_9", 0x49}, {"KPAD_0", 0x52},
    {"KPAD_PERIOD", 0x53}, {"CTRL_L", 0x1D}, {"SHIFT_L", 0x2A}, {"ALT_L", 0x38},
    {"WINDOWS_L", 0xDB}, {"CTRL_R", 0x9D}, {"SHIFT_R", 0x36}, {"ALT_R", 0xB8}, {"WINDOWS_R", 0xDC},
};

// Returns the place in kKeyNames, not the key code: "F2" gives 1, and kKeyNames[1].code is 0x3C.
// Case counts, so "f2" gives -1.
int findKeyName(const char* name) {
    if (name == nullptr || name[0] == '\0')
        return -1;
    // A linear search is enough here, as parsing a script calls it once per control and playing
    // one does not call it.
    for (size_t i = 0; i < kKeyNameCount; ++i)
        if (std::strcmp(kKeyNames[i].name, name) == 0)
            return int(i);
    return -1;
}

// CreateDevice compares against this value to choose the keyboard; every other value is looked up
// among the attached controllers.
const Guid GUID_SysKeyboard{0x6F1D2B61u, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// A format carries only its data size here. SetDataFormat stores it, and GetDeviceState refuses a
// read whose size differs from it.
const DiDataFormat c_dfDIKeyboard{uint32_t(kKeyStateBytes)};
const DiDataFormat c_dfDIJoystick2{uint32_t(sizeof(DiJoyState2))};

namespace inputrecords {

// The one state that the device objects, the XInput calls, the script player and the device copy
// all work on. Nothing in this file locks it.
Backend g_backend;
bool g_environmentRead = false;

// Can be called with no script installed, as free accepts null. The zero stepCount is also what
// applyDevices reads as "no script", so this gives the keys back to the devices.
void freeScript() {
    std::free(g_backend.steps);
    g_backend.steps = nullptr;
    g_backend.stepCount = 0;
    g_backend.nextStep = 0;
}

} // namespace inputrecords

using namespace inputrecords;

namespace {

// Must match the axis lists in GetDeviceState and the initial values of m_maximum, which are
// written out for six axes.
constexpr uint32_t kScriptedAxisCount = 6;
constexpr const char* kScriptVariable = "NERITH_INPUT_SCRIPT";
// The instance and product of the controller a script attaches.
constexpr Guid kScriptControllerInstance{0x5C41A001u, 0, 0, {}};
constexpr Guid kScriptControllerProduct{0x00000000u, 0, 0, {}};


// Its present flags outlast the frame, so applyDevices clears them itself when it takes no new
// snapshot.
input::DeviceSnapshot g_deviceSnapshot; // static: the frame's copy of the devices


// Replaces the running script and sets playing back to its start. The script's steps are copied,
// so the caller may drop its own afterwards.
void installScript(const InputScript& script) {
    freeScript();
    // The old script's pad is detached while its index is still known; cleared first, the slot
    // would stay attached with nobody to release it.
    if (g_backend.scriptController >= 0)
        detachScriptedController(g_backend.scriptController);
    g_backend.scriptController = -1;
    // Both counters start one below zero because beginInputFrame adds one before it looks for
    // steps, which makes the first frame 0.
    g_backend.frame = -1;
    g_backend.scriptFrame = -1;
    g_backend.waitIndex = kNoWait;
    // An empty script only removes the old one.
    if (script.steps.empty())
        return;
    void* memory = std::malloc(sizeof(InputScriptStep) * script.steps.size());
    if (memory == nullptr)
        return;
    g_backend.steps = static_cast<InputScriptStep*>(memory);
    // malloc gives raw memory, so each step is constructed in place rather than assigned.
    for (size_t i = 0; i < script.steps.size(); ++i)
        new (&g_backend.steps[i]) InputScriptStep(script.steps[i]);
    g_backend.stepCount = script.steps.size();
    // With every slot taken this is -1, and applyStep then plays only the keys.
    if (script.usesPad)
        g_backend.scriptController = attachScriptedController(kScriptControllerInstance, kScriptControllerProduct);
}

// Reads the environment's script once, before the first device call.
void ensureEnvironment() {
    if (g_environmentRead)
        return;
    // Set before the load, so a missing or refused script is not tried again at the next call.
    g_environmentRead = true;
    const std::string path = GetEnvironmentVariableA(kScriptVariable);
    if (path.empty())
        return;
    // The user asked for this script: a refusal is said on stderr even when debug output is off.
    std::string error;
    if (!loadInputScriptFile(path.c_str(), &error))
        std::fprintf(stderr, "nerith: input script not used (%s=%s): %s\n", kScriptVariable, path.c_str(),
                     error.c_str());
}

// A device's cooperative level: its window, and whether it reads only while that window is in the
// foreground (as a foreground device does: the desktop taking the focus away unacquires it, and
// it cannot be acquired again until the window has the focus back).
struct Cooperation {
    // Only looked at when foreground is true.
    WindowHandle window = nullptr;
    bool foreground = false;

    void set(WindowHandle to, uint32_t flags) {
        window = to;
        // Flags without kDisclForeground make a background device, which is also what a device is
        // before any call to set.
        foreground = (flags & kDisclForeground) != 0;
    }
    // Asked anew at each use, so a change of focus takes effect without a message to the device.
    bool allowed() const { return !foreground || isWindowInForeground(window); }
};

// Holds only its own format and acquisition; the keys are read from g_backend at each call, so
// several keyboards opened at once see the same state.
class ScriptedKeyboard final : public IDirectInputDevice8 {
public:
    // There is no reference count: the first Release destroys the object, and the pointer must not
    // be used after it.
    uint32_t Release() override {
        delete this;
        return 0;
    }
    DiResult GetCapabilities(DiDevCaps* caps) override {
        // The caller fills in dwSize before the call, and a different size is refused before
        // anything is written.
        if (caps == nullptr || caps->dwSize != kDiDevCapsBytes)
            return kDiErrInvalidParam;
        caps->dwButtons = uint32_t(kKeyStateBytes);
        return kDiOk;
    }
    DiResult SetDataFormat(const DiDataFormat* format) override {
        if (format == nullptr)
            return kDiErrInvalidParam;
        // Any size is taken here. A wrong one shows up later, when GetDeviceState refuses the
        // read.
        m_format = format->dataSize;
        return kDiOk;
    }
    DiResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        m_cooperation.set(window, flags);
        return kDiOk;
    }
    // Reports success without calling back, as the keyboard lists no objects.
    DiResult EnumObjects(DiEnumObjectsCallback, void*, uint32_t) override { return kDiOk; }
    DiResult SetAxisRange(uint32_t, int32_t, int32_t) override { return kDiErrInvalidParam; }
    DiResult SetAxisMode(uint32_t) override { return kDiOk; }
    // A forced read failure is tested before the focus and leaves m_acquired as it was; a window
    // without focus clears it.
    DiResult Acquire() override {
        if (g_backend.keyboardReadFails)
            return kDiErrInputLost;
        if (!m_cooperation.allowed()) {
            m_acquired = false;
            return kDiErrOtherAppHasPrio;
        }
        m_acquired = true;
        return kDiOk;
    }
    DiResult Unacquire() override {
        m_acquired = false;
        return kDiOk;
    }
    // Tells the caller that the keyboard needs no polling before a read.
    DiResult Poll() override { return kDiNoEffect; }
    // The arguments are tested first, then acquisition, then focus. On every error the caller's
    // buffer stays untouched.
    DiResult GetDeviceState(uint32_t size, void* data) override {
        // Both tests on size matter: m_format is 0 until SetDataFormat, so a read without a format
        // fails even with the right buffer.
        if (data == nullptr || size != kKeyStateBytes || m_format != size)
            return kDiErrInvalidParam;
        if (!m_acquired || g_backend.keyboardReadFails)
            return kDiErrNotAcquired;
        // The first read after the focus is gone answers kDiErrInputLost and drops the
        // acquisition; later reads answer kDiErrNotAcquired until Acquire succeeds again.
        if (!m_cooperation.allowed()) {
            m_acquired = false;
            return kDiErrInputLost;
        }
        std::memcpy(data, g_backend.keys, kKeyStateBytes);
        return kDiOk;
    }

private:
    uint32_t m_format = 0;
    bool m_acquired = false;
    Cooperation m_cooperation;
};

// One opened pad, tied to a slot of g_backend rather than to a copy of it. Scripted and device
// pads use the same class and differ only in the scaling at the end of GetDeviceState.
class ScriptedController final : public IDirectInputDevice8 {
public:
    // The open count keeps attachScriptedController from giving this slot to another controller
    // while the object lives, even after the pad is detached.
    explicit ScriptedController(int slot) : m_slot(slot) { ++g_backend.controllers[slot].openCount; }
    uint32_t Release() override {
        // Gives back the slot's count. Without it, a detached slot would stay reserved for good.
        --g_backend.controllers[m_slot].openCount;
        delete this;
        return 0;
    }
    DiResult GetCapabilities(DiDevCaps* caps) override {
        if (caps == nullptr || caps->dwSize != kDiDevCapsBytes)
            return kDiErrInvalidParam;
        // The slot's fault switches let a caller see a failing device; this one affects only the
        // capabilities.
        if (slot().faults.capabilitiesFail)
            return kDiErrGeneric;
        caps->dwAxes = kScriptedAxisCount;
        caps->dwButtons = 128;
        caps->dwPOVs = 1;
        return kDiOk;
    }
    DiResult SetDataFormat(const DiDataFormat* format) override {
        if (format == nullptr)
            return kDiErrInvalidParam;
        m_format = format->dataSize;
        return kDiOk;
    }
    DiResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        m_cooperation.set(window, flags);
        return kDiOk;
    }
    // Reports one object per axis and stops early when the callback asks. Without kDidftAxis in
    // the flags there is nothing to report, which still counts as success.
    DiResult EnumObjects(DiEnumObjectsCallback callback, void* context, uint32_t flags) override {
        if (callback == nullptr)
            return kDiErrInvalidParam;
        if ((flags & kDidftAxis) == 0)
            return kDiOk;
        for (uint32_t axis = 0; axis < kScriptedAxisCount; ++axis) {
            DiDeviceObjectInstance object;
            // The axis number goes in bits 8 to 15, where SetAxisRange reads it back: axis 2 is
            // kDidftAxis | 0x200.
            object.dwType = kDidftAxis | (axis << 8);
            if (callback(&object, context) == kDiEnumStop)
                break;
        }
        return kDiOk;
    }
    // Takes the dwType given out by EnumObjects, so 0x200 with the axis bit set changes entry 2 of
    // the ranges.
    DiResult SetAxisRange(uint32_t objectType, int32_t minimum, int32_t maximum) override {
        const uint32_t axis = (objectType >> 8) & 0xFF;
        // Refusing minimum >= maximum keeps the span in scaled above zero.
        if ((objectType & kDidftAxis) == 0 || minimum >= maximum || axis >= kScriptedAxisCount)
            return kDiErrInvalidParam;
        m_minimum[axis] = minimum;
        m_maximum[axis] = maximum;
        return kDiOk;
    }
    // Only absolute axes exist here, as GetDeviceState reports positions and not movement.
    DiResult SetAxisMode(uint32_t mode) override {
        return mode == kDipropAxisModeAbsolute ? kDiOk : kDiErrInvalidParam;
    }
    // A detached pad answers kDiErrInputLost, so the caller can keep trying; when the same
    // instance returns to this slot, Acquire works again.
    DiResult Acquire() override {
        if (!slot().attached)
            return kDiErrInputLost;
        if (!m_cooperation.allowed()) {
            m_acquired = false;
            return kDiErrOtherAppHasPrio;
        }
        m_acquired = true;
        return kDiOk;
    }
    DiResult Unacquire() override {
        m_acquired = false;
        return kDiOk;
    }
    // Loss is tested before acquisition, so an unplugged pad gives kDiErrInputLost even if it was
    // not acquired. The focus counts only for an acquired device.
    DiResult Poll() override {
        if (!slot().attached || slot().faults.readFails || (m_acquired && !m_cooperation.allowed())) {
            m_acquired = false;
            return kDiErrInputLost;
        }
        return m_acquired ? kDiNoEffect : kDiErrNotAcquired;
    }
    DiResult GetDeviceState(uint32_t size, void* data) override {
        if (data == nullptr || size != sizeof(DiJoyState2) || m_format != size)
            return kDiErrInvalidParam;
        // A detached or failing pad gives kDiErrNotAcquired here where Poll gives kDiErrInputLost,
        // so a caller that polls first learns of the loss there.
        if (!m_acquired || !slot().attached || slot().faults.readFails)
            return kDiErrNotAcquired;
        if (!m_cooperation.allowed()) {
            m_acquired = false;
            return kDiErrInputLost;
        }
        std::memcpy(data, &slot().state, sizeof(DiJoyState2));
        // Only device pads are scaled. A script's axis values, -128 to 127, reach the caller as
        // written, whatever range was set.
        if (slot().device) {
            auto* state = static_cast<DiJoyState2*>(data);
            // The order gives each axis its number, and must stay the order in which m_minimum and
            // m_maximum are indexed. The pointers lead into the caller's copy, so the slot keeps
            // its raw values for the next read.
            int32_t* axes[kScriptedAxisCount] = {&state->lX,  &state->lY,  &state->lZ,
                                                 &state->lRx, &state->lRy, &state->lRz};
            for (uint32_t axis = 0; axis < kScriptedAxisCount; ++axis)
                *axes[axis] = scaled(*axes[axis], axis);
        }
        return kDiOk;
    }

private:
    // Looked up by index at each call, so changes to the slot are seen at once.
    ControllerSlot& slot() { return g_backend.controllers[m_slot]; }
    // A device's axis value (-32768..32767) in the axis's range, the middle of one the middle of
    // the other.
    int32_t scaled(int32_t value, uint32_t axis) const {
        // Worked out in 64 bits, because a range such as -2147483648..2147483647 has a span that
        // does not fit in 32.
        const int64_t span = int64_t(m_maximum[axis]) - m_minimum[axis];
        // Adding 32767 rounds to the nearest step. For a range of -1000..1000 the span is 2000:
        // value 0 gives 65568767 / 65535 = 1000, so the result is 0; -32768 gives -1000 and 32767
        // gives 1000.
        return int32_t(m_minimum[axis] + ((int64_t(value) + 32768) * span + 32767) / 65535);
    }
    int m_slot;
    // The axes' ranges, DirectInput's 0..65535 until set.
    int32_t m_minimum[kScriptedAxisCount] = {};
    int32_t m_maximum[kScriptedAxisCount] = {65535, 65535, 65535, 65535, 65535, 65535};
    // 0 matches no accepted read size, so a format has to be set before the first read.
    uint32_t m_format = 0;
    bool m_acquired = false;
    Cooperation m_cooperation;
};

// The devices it creates keep no pointer to it, so they go on working after its Release.
class ScriptedDirectInput final : public IDirectInput8 {
public:
    uint32_t Release() override {
        delete this;
        return 0;
    }
    // The out pointer is cleared before the guid is examined, so it is null after any later
    // failure.
    DiResult CreateDevice(const Guid& guid, IDirectInputDevice8** device) override {
        if (device == nullptr)
            return kDiErrInvalidParam;
        *device = nullptr;
        if (guid == GUID_SysKeyboard) {
            if (!g_backend.keyboardAvailable)
                return kDiErrDeviceNotReg;
            *device = new (std::nothrow) ScriptedKeyboard();
        } else {
            // Finds attached pads only; one listed by EnumDevices and unplugged since then is
            // refused with kDiErrDeviceNotReg.
            const int slot = findController(guid);
            if (slot < 0 || g_backend.controllers[slot].faults.createFails)
                return kDiErrDeviceNotReg;
            *device = new (std::nothrow) ScriptedController(slot);
        }
        return *device != nullptr ? kDiOk : kDiErrGeneric;
    }
    // Lists game controllers only; for another device class it succeeds without calling back.
    DiResult EnumDevices(uint32_t deviceClass, DiEnumDevicesCallback callback, void* context, uint32_t) override {
        if (callback == nullptr)
            return kDiErrInvalidParam;
        if (deviceClass != kDi8DevClassGameCtrl)
            return kDiOk;
        for (const ControllerSlot& slot : g_backend.controllers) {
            if (!slot.attached)
                continue;
            // A local object: the callback must copy what it wants to keep, as the pointer is good
            // only during the call.
            DiDeviceInstance instance{slot.instance, slot.product};
            if (callback(&instance, context) == kDiEnumStop)
                break;
        }
        return kDiOk;
    }

private:
    // Compares the instance, not the product, so two pads of the same model stay apart.
    static int findController(const Guid& guid) {
        for (int i = 0; i < kMaxScriptedControllers; ++i)
            if (g_backend.controllers[i].attached && g_backend.controllers[i].instance == guid)
                return i;
        return -1;
    }
};

} // namespace

// Also turns away the -1 that stands for "no controller", so callers can pass scriptController
// unchecked.
bool inputrecords::validController(int index) { return index >= 0 && index < kMaxScriptedControllers; }

namespace {

// ---- script parsing ----

struct AxisName {
    const char* name;
    // A pointer to member, so that one loop in parseControl can store any axis.
    int32_t DiJoyState2::*field;
};
constexpr AxisName kAxisNames[] = {
    {"X", &DiJoyState2::lX},   {"Y", &DiJoyState2::lY},   {"Z", &DiJoyState2::lZ},
    {"RX", &DiJoyState2::lRx}, {"RY", &DiJoyState2::lRy}, {"RZ", &DiJoyState2::lRz},
};
constexpr int64_t kAxisMinimum = -128;
constexpr int64_t kAxisMaximum = 127;
// A POV direction is counted in hundredths of a degree, so 35999 is the last one before a full
// turn.
constexpr int64_t kPovMaximum = 35999;
constexpr int64_t kPadButtonCount = 128;
// Frames beyond this are surely a typing error.
constexpr int64_t kMaxScriptFrame = int64_t(1) << 40;

// A whole decimal number (optional sign when `allowSign`) within [low, high].
bool parseNumber(const std::string& text, bool allowSign, int64_t low, int64_t high, int64_t* value) {
    size_t i = 0;
    bool negative = false;
    // Only one sign is taken; a second one fails the digit test below.
    if (allowSign && i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Catches an empty text as well as a lone sign.
    if (i >= text.size())
        return false;
    int64_t result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
        // Tested after every digit, so result stays at or below 2^40 before the next
        // multiplication by ten and cannot overflow, however long the text is.
        if (result > kMaxScriptFrame)
            return false;
    }
    if (negative)
        result = -result;
    // The value is stored only after this test, so a failed call leaves the caller's variable as
    // it was.
    if (result < low || result > high)
        return false;
    *value = result;
    return true;
}

// With no check set, each condition is unknown: parseWait then refuses the line, while a wait
// being played counts as over. The check must therefore be set before a script with waits is
// parsed.
InputWait askWait(const char* condition) {
    return g_backend.waitCheck != nullptr ? g_backend.waitCheck(condition, g_backend.waitContext) : InputWait::unknown;
}

// The words after "<frame> wait": the condition, then "repeat <frames>" and "max <frames>" in any
// order. The step keeps the controls of the step before it (none at the start).
bool parseWait(std::istringstream& tokens, const std::vector<InputScriptStep>& before, InputScriptStep* step,
               std::string* why) {
    std::string condition;
    if (!(tokens >> condition)) {
        *why = "a wait names no condition";
        return false;
    }
    // The limit leaves room for the ending zero that is copied into waitFor below.
    if (condition.size() >= kMaxInputWaitNameBytes) {
        *why = "wait condition '" + condition + "' is longer than " + std::to_string(kMaxInputWaitNameBytes - 1) +
               " characters";
        return false;
    }
    if (askWait(condition.c_str()) == InputWait::unknown) {
        *why = "unknown wait condition '" + condition + "'";
        return false;
    }
    std::memcpy(step->waitFor, condition.c_str(), condition.size() + 1);
    step->waitLimit = kDefaultInputWaitFrames;
    std::string word;
    // Reads the words in pairs. A count below 1 is refused, and when a word is given twice the
    // later count wins.
    while (tokens >> word) {
        std::string number;
        int64_t value = 0;
        if ((word != "repeat" && word != "max") || !(tokens >> number) ||
            !parseNumber(number, false, 1, kMaxScriptFrame, &value)) {
            *why = "a wait takes 'repeat <frames>' and 'max <frames>' after its condition, not '" + word + "'";
            return false;
        }
        (word == "repeat" ? step->waitRepeat : step->waitLimit) = value;
    }
    // A wait at frame 20 with repeat 30 would have to replay from frame -10.
    if (step->waitRepeat > step->frame) {
        *why = "repeat " + std::to_string(step->waitRepeat) + " reaches back before frame 0";
        return false;
    }
    // Walks back from the nearest step to the start of the replayed stretch. For a wait at frame
    // 100 with repeat 40 that is frame 60, and a wait standing exactly there is refused too.
    for (auto it = before.rbegin(); it != before.rend() && it->frame >= step->frame - step->waitRepeat; ++it) {
        if (step->waitRepeat > 0 && it->waitFor[0] != '\0') {
            *why = "repeat " + std::to_string(step->waitRepeat) + " reaches back over the wait at frame " +
                   std::to_string(it->frame);
            return false;
        }
    }
    // Playing a step replaces the whole input state, so without this copy, reaching the wait would
    // let go of everything held until then.
    if (!before.empty()) {
        std::memcpy(step->keys, before.back().keys, kKeyStateBytes);
        step->pad = before.back().pad;
    }
    return true;
}

// Tries a key name first, then PAD with a number, then name=value. Everything on one line adds to
// the same step, so several keys and pad controls can be held together.
bool parseControl(const std::string& token, InputScriptStep* step, bool* usesPad, std::string* why) {
    const int key = findKeyName(token.c_str());
    if (key >= 0) {
        step->keys[kKeyNames[key].code] = kKeyDownBit;
        return true;
    }
    int64_t value = 0;
    // The prefix must stand at the very start, so names like KPAD_1 are not taken for buttons. A
    // bare "PAD" fails as a number with no digits.
    if (token.rfind("PAD", 0) == 0 && token.find('=') == std::string::npos) {
        if (!parseNumber(token.substr(3), false, 0, kPadButtonCount - 1, &value)) {
            *why = "pad button '" + token + "' is not PAD0 to PAD127";
            return false;
        }
        step->pad.rgbButtons[value] = kKeyDownBit;
        *usesPad = true;
        return true;
    }
    const size_t equals = token.find('=');
    if (equals == std::string::npos) {
        *why = "unknown control '" + token + "'";
        return false;
    }
    // "RX=-5" splits into "RX" and "-5". Only the first '=' splits, so another one ends up in the
    // number and is refused there.
    const std::string name = token.substr(0, equals);
    const std::string number = token.substr(equals + 1);
    if (name == "POV") {
        if (!parseNumber(number, false, 0, kPovMaximum, &value)) {
            *why = "POV value '" + number + "' is not 0 to 35999";
            return false;
        }
        // A script moves the first POV only; the others stay centred.
        step->pad.rgdwPOV[0] = uint32_t(value);
        *usesPad = true;
        return true;
    }
    for (const AxisName& axis : kAxisNames) {
        if (name != axis.name)
            continue;
        if (!parseNumber(number, true, kAxisMinimum, kAxisMaximum, &value)) {
            *why = "axis value '" + number + "' of " + name + " is not -128 to 127";
            return false;
        }
        step->pad.*axis.field = int32_t(value);
        *usesPad = true;
        return true;
    }
    *why = "unknown axis '" + name + "'";
    return false;
}

} // namespace

// The caller's script is emptied at the start and filled only after the last line is accepted, so
// on failure it holds no half-read steps.
bool parseInputScript(const std::string& text, InputScript* script, std::string* error) {
    if (script == nullptr)
        return false;
    script->steps.clear();
    script->usesPad = false;
    InputScript parsed;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Captures lineNumber by reference, so the message names the line being read at the time of
    // the failure. Its false result lets callers return it directly.
    auto fail = [&](const std::string& message) {
        if (error != nullptr)
            *error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        std::istringstream tokens(line);
        std::string token;
        if (!(tokens >> token))
            continue;
        // Each line starts from a fresh step and so describes the full state: a key held on the
        // line before is let go unless it is named again.
        InputScriptStep step;
        // Zero is a real direction for a POV, straight up, so centred has to be written in.
        for (uint32_t& pov : step.pad.rgdwPOV)
            pov = kPovCentred;
        if (!parseNumber(token, false, 0, kMaxScriptFrame, &step.frame))
            return fail("'" + token + "' is not a frame number");
        if (parsed.steps.size() >= kMaxInputScriptSteps)
            return fail("more than " + std::to_string(kMaxInputScriptSteps) + " steps");
        // Frames must rise strictly. beginInputFrame stops at the first step that is not yet due,
        // and stepWait searches backwards by frame; both depend on this order.
        if (!parsed.steps.empty() && step.frame <= parsed.steps.back().frame)
            return fail("frame " + std::to_string(step.frame) + " is not after frame " +
                        std::to_string(parsed.steps.back().frame));
        std::string why;
        bool first = true;
        while (tokens >> token) {
            // "wait" counts only directly after the frame number; later in the line it goes to
            // parseControl and is refused as an unknown control.
            if (first && token == "wait") {
                if (!parseWait(tokens, parsed.steps, &step, &why))
                    return fail(why);
                // parseWait has already used up the rest of the line.
                break;
            }
            first = false;
            if (!parseControl(token, &step, &parsed.usesPad, &why))
                return fail(why);
        }
        parsed.steps.push_back(step);
    }
    *script = std::move(parsed);
    return true;
}

// Reads, parses and only then installs, so a missing file or a bad line leaves the script that is
// playing as it was.
bool loadInputScriptFile(const char* path, std::string* error) {
    const std::string name = path != nullptr ? path : "";
    std::string contents;
    std::string problem;
    const WholeFileRead read = readWholeFile(name, kMaxInputScriptBytes, contents, &problem);
    if (read != WholeFileRead::Read) {
        if (error != nullptr)
            *error = "cannot read '" + name + "': " + (read == WholeFileRead::Missing ? "the file does not exist" : problem);
        return false;
    }
    InputScript script;
    std::string message;
    if (!parseInputScript(contents, &script, &message)) {
        if (error != nullptr)
            *error = name + ": " + message;
        return false;
    }
    installScript(script);
    return true;
}

// Passing a script without steps ends the one that is playing.
void setInputScript(const InputScript& script) { installScript(script); }

namespace {

// Overwrites the whole keyboard, including keys set through setScriptedKey, and the state of the
// script's pad if it has a slot.
void applyStep(const InputScriptStep& step) {
    std::memcpy(g_backend.keys, step.keys, kKeyStateBytes);
    if (validController(g_backend.scriptController))
        g_backend.controllers[g_backend.scriptController].state = step.pad;
}

// Everything let go: the state before a script's first step.
void applyNoStep() {
    InputScriptStep released;
    for (uint32_t& pov : released.pad.rgdwPOV)
        pov = kPovCentred;
    applyStep(released);
}

// One frame of the wait the script is held at; true when the wait is over (or gave up).
bool stepWait() {
    const InputScriptStep& wait = g_backend.steps[g_backend.waitIndex];
    // Anything but waiting ends the wait, including unknown, so taking the check away cannot hold
    // the script.
    const bool over = askWait(wait.waitFor) != InputWait::waiting;
    // Counted in real input frames, not script frames: a wait begun at frame 100 with a limit of
    // 60 gives up at frame 160.
    if (!over && g_backend.frame - g_backend.waitBegan >= wait.waitLimit) {
        noticeUser(std::string("input script: the wait for ") + wait.waitFor + " at frame " +
                   std::to_string(wait.frame) + " gave up after " + std::to_string(wait.waitLimit) + " frames");
    } else if (!over) {
        // Without repeat the wait line's controls simply stay held and the script frame stands
        // still.
        if (wait.waitRepeat > 0) {
            // Play the frames before the wait line again: the step in force at the replayed frame.
            if (++g_backend.scriptFrame >= wait.frame)
                g_backend.scriptFrame = wait.frame - wait.waitRepeat;
            // Searches back from the wait for the last step at or before the replayed frame. If
            // none is that early, everything is let go.
            size_t index = g_backend.waitIndex;
            while (index > 0 && g_backend.steps[index - 1].frame > g_backend.scriptFrame)
                --index;
            if (index > 0)
                applyStep(g_backend.steps[index - 1]);
            else
                applyNoStep();
        }
        return false;
    }
    g_backend.waitIndex = kNoWait;
    // The time spent waiting does not count: the script goes on from the wait line's own frame, so
    // a step at frame 101 plays right after a wait at 100.
    g_backend.scriptFrame = wait.frame;
    // Restores the wait line's controls, as a replay may have left those of an earlier step.
    applyStep(wait);
    return true;
}

} // namespace

namespace {

// The devices' state of this frame into the backend: pads present attach (to the controller slot
// of their instance when they had one, so an opened device of it reads again), pads gone detach,
// the first four fill their XInput user indexes, and the keys are the devices' keys. Once a
// script is installed (or device input stops), the device pads detach and the keys are left to
// the script.
void applyDevices() {
    // The test of stepCount comes first, so no snapshot is taken, and no device event used up,
    // while a script is installed.
    if (g_backend.stepCount == 0 && input::takeDeviceSnapshot(&g_deviceSnapshot)) {
        std::memcpy(g_backend.keys, g_deviceSnapshot.keys, kKeyStateBytes);
    } else {
        // With all pads marked absent, the loops below detach the device pads and disconnect their
        // XInput users.
        for (input::DevicePad& pad : g_deviceSnapshot.pads)
            pad.present = false;
    }
    // Filled in the loop below; device slots and users left unmarked afterwards belong to pads
    // that have gone.
    bool seen[kMaxScriptedControllers] = {};
    bool users[kXUserMaxCount] = {};
    for (const input::DevicePad& pad : g_deviceSnapshot.pads) {
        if (!pad.present)
            continue;
        int index = -1;
        // Detached slots are searched too, which is how a pad plugged in again finds its old
        // place. Slots a script or caller attached are passed over.
        for (int i = 0; i < kMaxScriptedControllers && index < 0; ++i)
            if (g_backend.controllers[i].device && g_backend.controllers[i].instance == pad.instance)
                index = i;
        if (index < 0) {
            index = attachScriptedController(pad.instance, pad.product);
            // No free slot: the pad is left out this frame, its XInput part as well, and tried
            // again at the next.
            if (index < 0)
                continue;
            // Has to come after the attach, which resets the whole slot.
            g_backend.controllers[index].device = true;
        }
        ControllerSlot& slot = g_backend.controllers[index];
        slot.attached = true;
        slot.product = pad.product;
        slot.state = pad.state;
        seen[index] = true;
        // Leaves out pads whose index is -1, which would otherwise address memory before the
        // array.
        if (pad.userIndex >= 0 && pad.userIndex < int32_t(kXUserMaxCount)) {
            XInputSlot& user = g_backend.xinput[pad.userIndex];
            user.connected = true;
            user.device = true;
            user.gamepad = pad.gamepad;
            users[pad.userIndex] = true;
        }
    }
    // Only device slots are touched, so pads attached by a script or a caller stay.
    for (int i = 0; i < kMaxScriptedControllers; ++i)
        if (g_backend.controllers[i].device && !seen[i])
            g_backend.controllers[i].attached = false;
    for (uint32_t u = 0; u < kXUserMaxCount; ++u) {
        if (g_backend.xinput[u].device && !users[u]) {
            g_backend.xinput[u].connected = false;
            g_backend.xinput[u].device = false;
            // A user that returns later starts from released controls, not from the last ones
            // held.
            g_backend.xinput[u].gamepad = XInputGamepad{};
        }
    }
}

} // namespace

// Call once at the start of each frame. The devices come first and the script after them, so a
// step's keys are the ones that remain.
void beginInputFrame() {
    ensureEnvironment();
    applyDevices();
    ++g_backend.frame;
    input::driveOptionPad(g_backend.frame);
    // A held script ends the frame here. When the wait ends, the same frame goes on to the steps
    // below.
    if (g_backend.waitIndex != kNoWait && !stepWait())
        return;
    ++g_backend.scriptFrame;
    // The last step due at this frame wins; earlier ones were passed over in skipped frames. A
    // wait line due stops there: when its condition has not happened yet, the script waits.
    while (g_backend.nextStep < g_backend.stepCount &&
           g_backend.steps[g_backend.nextStep].frame <= g_backend.scriptFrame) {
        // Moved on before the step is played, so the early return for a wait does not play that
        // line a second time.
        const size_t index = g_backend.nextStep++;
        const InputScriptStep& step = g_backend.steps[index];
        applyStep(step);
        // The condition is asked on the very frame the line is reached; if it already holds, the
        // script goes on without a pause.
        if (step.waitFor[0] != '\0' && askWait(step.waitFor) == InputWait::waiting) {
            g_backend.waitIndex = index;
            g_backend.waitBegan = g_backend.frame;
            return;
        }
    }
}

// Is -1 until the first frame after start or after a script is installed.
int64_t currentInputFrame() { return g_backend.frame; }
// Stands still during a plain wait and jumps back during a repeating one, so it does not only
// rise.
int64_t currentScriptFrame() { return g_backend.scriptFrame; }

// The context is kept as a bare pointer and handed back at each question, so it must outlive its
// use here.
void setInputWaitCheck(InputWaitCheck check, void* context) {
    g_backend.waitCheck = check;
    g_backend.waitContext = context;
}

// Looked at only by DirectInput8Create; objects that already exist go on working.
void setDirectInputAvailable(bool available) { g_backend.directInputAvailable = available; }
void setKeyboardAvailable(bool available) { g_backend.keyboardAvailable = available; }
// Unlike the availability switches, this also reaches keyboards that are already open, at their
// next Acquire or read.
void setKeyboardReadFails(bool fails) { g_backend.keyboardReadFails = fails; }

// Lasts until the next device snapshot or script step overwrites the keyboard.
void setScriptedKey(uint8_t code, bool down) { g_backend.keys[code] = down ? kKeyDownBit : 0; }

// Takes the first free slot and returns its index, or -1 when there is none.
int attachScriptedController(const Guid& instance, const Guid& product) {
    for (int i = 0; i < kMaxScriptedControllers; ++i) {
        ControllerSlot& slot = g_backend.controllers[i];
        // A detached slot that is still open is not free: its device objects would suddenly read
        // another controller.
        if (slot.attached || slot.openCount > 0)
            continue;
        // Clears what the last user left behind, such as fault switches and the device mark.
        slot = ControllerSlot{};
        slot.attached = true;
        slot.instance = instance;
        slot.product = product;
        for (uint32_t& pov : slot.state.rgdwPOV)
            pov = kPovCentred;
        return i;
    }
    return -1;
}

// Keeps the slot's instance and open count, so opened devices report the loss and can still be
// released.
void detachScriptedController(int index) {
    if (validController(index))
        g_backend.controllers[index].attached = false;
}

int scriptedControllerOpenCount(int index) { return validController(index) ? g_backend.controllers[index].openCount : 0; }

// The environment's script is loaded first, so the pad it attaches is there for the first
// EnumDevices.
DiResult DirectInput8Create(InstanceHandle, uint32_t version, IDirectInput8** directInput) {
    ensureEnvironment();
    if (directInput == nullptr)
        return kDiErrInvalidParam;
    *directInput = nullptr;
    // The version must match exactly; a newer or older one is refused like a missing DirectInput.
    if (!g_backend.directInputAvailable || version != kDirectInputVersion)
        return kDiErrGeneric;
    *directInput = new (std::nothrow) ScriptedDirectInput();
    return *directInput != nullptr ? kDiOk : kDiErrGeneric;
}

uint32_t XInputGetState(uint32_t userIndex, XInputState* state) {
    ensureEnvironment();
    if (userIndex >= kXUserMaxCount || state == nullptr)
        return kErrorBadArguments;
    XInputSlot& slot = g_backend.xinput[userIndex];
    // Counted before the connection test, so reads of an empty user index count too.
    ++slot.getCount;
    if (!slot.connected)
        return kErrorDeviceNotConnected;
    // Rises with each successful read, even when the gamepad state is unchanged.
    state->dwPacketNumber = ++slot.packet;
    state->Gamepad = slot.gamepad;
    return kErrorSuccess;
}

// Keeps the speeds in the slot for every connected pad, but passes them on only when a real device
// stands behind it.
uint32_t XInputSetState(uint32_t userIndex, XInputVibration* vibration) {
    if (userIndex >= kXUserMaxCount || vibration == nullptr)
        return kErrorBadArguments;
    XInputSlot& slot = g_backend.xinput[userIndex];
    if (!slot.connected)
        return kErrorDeviceNotConnected;
    slot.vibration = *vibration;
    ++slot.setCount;
    if (slot.device)
        input::setDeviceRumble(userIndex, *vibration);
    return kErrorSuccess;
}

} // namespace platform
