// The game pad: device opening, the registry of live pads, the per-update read into the canonical
// state, the default per-product mappings, dead zones and the pad-log record.
#include "vxgl/input/StandardPad.h"

#include <cstring>
#include <new>

#include "vxgl/system/System.h"

namespace vxgl {

namespace {

using platform::DiJoyState2;

// Registry, changed only under the engine system lock.
struct PadRegistry {
    // Doubly linked through the pads themselves, newest first.
    CDX11StandardPad* head = nullptr;
    uint8_t count = 0;
    // Bit n is set while pad number n is taken; userMask does the same for XInput user indices.
    // Both are cleared in destroySelf, which frees the number for the next pad.
    uint16_t padNumberMask = 0;
    uint8_t userMask = 0;
};
PadRegistry g_registry;

// Takes the engine system lock for a scope. The system pointer is kept, so the unlock goes to the
// same object that was locked; with no system it does nothing.
class SystemLock {
public:
    SystemLock() : m_system(getSystem()) {
        if (m_system != nullptr)
            m_system->lock();
    }
    ~SystemLock() {
        if (m_system != nullptr)
            m_system->unlock();
    }
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

private:
    CDX11System* m_system;
};

// DirectInput reports a centred hat with 0xFFFF in the low word, and some drivers leave the high
// word clear, so only the low word is compared.
constexpr uint32_t kHatCentredMask = 0xFFFF;
constexpr uint32_t kHatMaximum = 35999;
// Hat angles are hundredths of a degree, clockwise from up. Neighbouring ranges meet on the exact
// diagonals, so 4500 sets both up and right, while 9000 sets right alone.
constexpr uint32_t kHatUpBelow = 4501, kHatUpAbove = 31499;
constexpr uint32_t kHatRightFrom = 4500, kHatRightTo = 13500;
constexpr uint32_t kHatDownFrom = 13500, kHatDownTo = 22500;
constexpr uint32_t kHatLeftFrom = 22500, kHatLeftTo = 31500;
constexpr int kXInputAxisShift = 8;

void dpadFromHat(const DiJoyState2& source, DiJoyState2* state) {
    uint8_t* b = state->rgbButtons;
    uint32_t h = source.rgdwPOV[0];
    if ((h & kHatCentredMask) == kHatCentredMask) {
        b[CDX11StandardPad::kSlotDpadUp] = b[CDX11StandardPad::kSlotDpadRight] = 0;
        b[CDX11StandardPad::kSlotDpadDown] = b[CDX11StandardPad::kSlotDpadLeft] = 0;
        return;
    }
    // Up needs two tests because its range straddles the wrap from 35999 to 0.
    b[CDX11StandardPad::kSlotDpadUp] = h < kHatUpBelow || h > kHatUpAbove;
    if (h > kHatMaximum)
        h = kHatMaximum;
    b[CDX11StandardPad::kSlotDpadRight] = h >= kHatRightFrom && h <= kHatRightTo;
    b[CDX11StandardPad::kSlotDpadDown] = h >= kHatDownFrom && h <= kHatDownTo;
    b[CDX11StandardPad::kSlotDpadLeft] = h >= kHatLeftFrom && h <= kHatLeftTo;
}

// Stands in for a hat by using the left stick. The limits themselves count as centred, y grows
// downwards, and a diagonal push sets two directions at once.
void dpadFromStick(const DiJoyState2& source, DiJoyState2* state, int32_t xLower, int32_t yLower, int32_t xUpper,
                   int32_t yUpper) {
    uint8_t* b = state->rgbButtons;
    b[CDX11StandardPad::kSlotDpadUp] = source.lY < yLower;
    b[CDX11StandardPad::kSlotDpadRight] = source.lX > xUpper;
    b[CDX11StandardPad::kSlotDpadDown] = source.lY > yUpper;
    b[CDX11StandardPad::kSlotDpadLeft] = source.lX < xLower;
}

// Slots 0..11 take these device buttons (-1 and -2: the lZ trigger axis above / below the threshold).
void mapButtons(const DiJoyState2& source, DiJoyState2* state, const int (&buttons)[12]) {
    // The source must be a separate copy of the state. Written in place, a slot filled early would
    // be read again as a device button: in mapSwappedSticks slot 0 takes button 3 before slot 3
    // takes button 1, and slot 1 takes button 0, already overwritten.
    for (int slot = 0; slot < 12; ++slot) {
        const int button = buttons[slot];
        // Both triggers share one signed axis here, so at most one of the two slots can be down at
        // a time.
        if (button == -1)
            state->rgbButtons[slot] = source.lZ > CDX11StandardPad::kTriggerAxisThreshold;
        else if (button == -2)
            state->rgbButtons[slot] = source.lZ < -CDX11StandardPad::kTriggerAxisThreshold;
        else
            state->rgbButtons[slot] = source.rgbButtons[button];
    }
}

// The direction pad arrives as plain buttons 4 to 7, so the stick limits go unused and the axes
// stay as read.
void mapWired(DiJoyState2* state, int32_t, int32_t, int32_t, int32_t) {
    const DiJoyState2 source = *state;
    static constexpr int kButtons[12] = {15, 12, 14, 13, 10, 11, 8, 9, 1, 2, 0, 3};
    mapButtons(source, state, kButtons);
    state->rgbButtons[CDX11StandardPad::kSlotDpadUp] = source.rgbButtons[4];
    state->rgbButtons[CDX11StandardPad::kSlotDpadRight] = source.rgbButtons[5];
    state->rgbButtons[CDX11StandardPad::kSlotDpadDown] = source.rgbButtons[6];
    state->rgbButtons[CDX11StandardPad::kSlotDpadLeft] = source.rgbButtons[7];
}

void mapCombinedTriggers(DiJoyState2* state, int32_t, int32_t, int32_t, int32_t) {
    const DiJoyState2 source = *state;
    static constexpr int kButtons[12] = {2, 3, 0, 1, 4, 5, -1, -2, 8, 9, 6, 7};
    mapButtons(source, state, kButtons);
    // The right stick comes in on lRx and lRy and moves to lZ and lRz, where getRightStick looks
    // for it. This has to follow mapButtons only in the copy it reads: source.lZ still holds the
    // trigger axis.
    state->lZ = source.lRx;
    state->lRz = source.lRy;
    state->lRx = state->lRy = 0;
    dpadFromHat(source, state);
}

void mapSwappedSticks(DiJoyState2* state, int32_t, int32_t, int32_t, int32_t) {
    const DiJoyState2 source = *state;
    static constexpr int kButtons[12] = {3, 0, 2, 1, 6, 7, 4, 5, 10, 11, 8, 9};
    mapButtons(source, state, kButtons);
    // The two halves of the right stick trade places, which works because both are read from the
    // copy.
    state->lZ = source.lRz;
    state->lRz = source.lZ;
    dpadFromHat(source, state);
}

void mapSliderStick(DiJoyState2* state, int32_t xLower, int32_t yLower, int32_t xUpper, int32_t yUpper) {
    const DiJoyState2 source = *state;
    static constexpr int kButtons[12] = {2, 3, 0, 1, 4, 5, 6, 7, 10, 11, 8, 9};
    mapButtons(source, state, kButtons);
    state->lZ = source.lRz;
    state->lRz = source.rglSlider[0];
    dpadFromStick(source, state, xLower, yLower, xUpper, yUpper);
}

// Buttons and axes keep the device's order; only the direction slots are replaced, from the left
// stick.
void mapGeneric(DiJoyState2* state, int32_t xLower, int32_t yLower, int32_t xUpper, int32_t yUpper) {
    const DiJoyState2 source = *state;
    dpadFromStick(source, state, xLower, yLower, xUpper, yUpper);
}

// Matches the first word of a DirectInput product GUID, with the product in the upper half: vendor
// 0x045E and product 0x028E give 0x028E045E.
constexpr uint32_t productWord(uint16_t vendor, uint16_t product) { return uint32_t(product) << 16 | vendor; }

struct EnumContext {
    platform::IDirectInput8* directInput = nullptr;
    platform::IDirectInputDevice8* device = nullptr;
    platform::DiDeviceInstance instance;
};

// XInput pads are skipped because they are created with an empty GUID and so have no device
// identity to compare. The caller holds the system lock, which keeps the list still during the
// walk.
bool instanceInUse(const platform::Guid& instance) {
    for (CDX11StandardPad* pad = g_registry.head; pad != nullptr; pad = pad->getNext())
        if (pad->getUserIndex() < 0 && pad->getInstanceGuid() == instance)
            return true;
    return false;
}

// Stops at the first attached device that is not in use, can be created and answers for its
// capabilities. Failures continue the search, so one bad device does not hide the next.
bool enumDevice(const platform::DiDeviceInstance* instance, void* context) {
    auto* enumeration = static_cast<EnumContext*>(context);
    if (instanceInUse(instance->guidInstance))
        return platform::kDiEnumContinue;
    platform::IDirectInputDevice8* device = nullptr;
    if (!platform::diSucceeded(enumeration->directInput->CreateDevice(instance->guidInstance, &device)) ||
        device == nullptr)
        return platform::kDiEnumContinue;
    platform::DiDevCaps caps;
    if (!platform::diSucceeded(device->GetCapabilities(&caps))) {
        device->Release();
        return platform::kDiEnumContinue;
    }
    // The device reference now belongs to whoever reads the context. The instance is copied by
    // value because create needs its GUIDs after the enumeration is over.
    enumeration->device = device;
    enumeration->instance = *instance;
    return platform::kDiEnumStop;
}

bool setAxisRange(const platform::DiDeviceObjectInstance* object, void* context) {
    auto* device = static_cast<platform::IDirectInputDevice8*>(context);
    // The result is not looked at, so an axis that refuses the range does not stop the others from
    // being set.
    device->SetAxisRange(object->dwType, CDX11StandardPad::kAxisMinimum, CDX11StandardPad::kAxisMaximum);
    return platform::kDiEnumContinue;
}

// Gives the smallest free number, so numbers of destroyed pads are used again: mask 0b1011 yields
// 2. With the first limit bits all set it returns -1.
int lowestClearBit(uint32_t mask, int limit) {
    for (int bit = 0; bit < limit; ++bit)
        if ((mask & (1u << bit)) == 0)
            return bit;
    return -1;
}

} // namespace

PadMappingCallback CDX11StandardPad::defaultMappingFor(uint32_t word) {
    switch (word) {
    case productWord(0x054C, 0x0268):
        return &mapWired;
    case productWord(0x045E, 0x028E):
    case productWord(0x045E, 0x02A1):
    case productWord(0x045E, 0x02FF):
        return &mapCombinedTriggers;
    case productWord(0x8888, 0x0308):
        return &mapSwappedSticks;
    case productWord(0x0583, 0xA021):
        return &mapSliderStick;
    default:
        return &mapGeneric;
    }
}

// Links the pad into the registry, so it must run under the system lock. create has already
// checked the count against kMaxPads, which ensures a free pad number for the shift below.
CDX11StandardPad::CDX11StandardPad(platform::IDirectInputDevice8* device, const platform::Guid& instance,
                                   const platform::Guid& product, int32_t userIndex)
    : m_device(device), m_instance(instance), m_product(product), m_userIndex(userIndex) {
    m_next = g_registry.head;
    if (m_next != nullptr)
        m_next->m_previous = this;
    g_registry.head = this;
    m_padNumber = lowestClearBit(g_registry.padNumberMask, kMaxPads);
    g_registry.padNumberMask = uint16_t(g_registry.padNumberMask | (1u << m_padNumber));
    ++g_registry.count;
    if (userIndex >= 0)
        g_registry.userMask = uint8_t(g_registry.userMask | (1u << userIndex));
    setDeadZone(kDefaultDeadZone);
    // Pads without a device get no default mapping here, since readXInput fills the canonical
    // slots directly.
    if (device != nullptr)
        m_mapping = defaultMappingFor(product.data1);
}

// On null the device reference still belongs to the caller, which has to release it. On success
// the pad takes that reference over and drops it in destroySelf.
CDX11StandardPad* CDX11StandardPad::allocatePad(platform::IDirectInputDevice8* device, const platform::Guid& instance,
                                                const platform::Guid& product, int32_t userIndex) {
    CDX11System* system = getSystem();
    if (system == nullptr || system->getAllocator() == nullptr)
        return nullptr;
    void* memory =
        system->getAllocator()->allocate(sizeof(CDX11StandardPad), S_ALLOC_TAG{kAllocCategory, __LINE__, nullptr});
    if (memory == nullptr)
        return nullptr;
    CDX11StandardPad* pad = new (memory) CDX11StandardPad(device, instance, product, userIndex);
    // This first reference belongs to the caller of create.
    pad->m_refCount.fetch_add(1);
    return pad;
}

CDX11StandardPad* CDX11StandardPad::create(platform::WindowHandle window, platform::IDirectInput8* directInput,
                                           uint32_t cooperativeFlags) {
    // Held to the end, so the capacity check, the search for an unused device and the linking of
    // the new pad count as one step against other threads.
    SystemLock lock;
    if (g_registry.count >= kMaxPads)
        return nullptr;
    if (directInput == nullptr) {
        // Only the lowest unclaimed user index is tried. If users 0 and 1 have pads, 2 is probed,
        // and a controller waiting on 3 is not looked for in this call.
        const int user = lowestClearBit(g_registry.userMask, int(platform::kXUserMaxCount));
        if (user < 0)
            return nullptr;
        platform::XInputState probe;
        if (platform::XInputGetState(uint32_t(user), &probe) == platform::kErrorDeviceNotConnected)
            return nullptr;
        return allocatePad(nullptr, platform::Guid{}, platform::Guid{}, user);
    }

    EnumContext enumeration;
    enumeration.directInput = directInput;
    directInput->EnumDevices(platform::kDi8DevClassGameCtrl, &enumDevice, &enumeration, platform::kDiEdflAttachedOnly);
    platform::IDirectInputDevice8* device = enumeration.device;
    if (device == nullptr)
        return nullptr;
    // The chain stops at the first failure. These settings come before Acquire because DirectInput
    // refuses changes to the data format, the cooperative level and such properties on an acquired
    // device.
    const bool prepared = platform::diSucceeded(device->SetDataFormat(&platform::c_dfDIJoystick2)) &&
                          platform::diSucceeded(device->SetCooperativeLevel(window, cooperativeFlags)) &&
                          platform::diSucceeded(device->EnumObjects(&setAxisRange, device, platform::kDidftAxis)) &&
                          platform::diSucceeded(device->SetAxisMode(platform::kDipropAxisModeAbsolute));
    CDX11StandardPad* pad =
        prepared ? allocatePad(device, enumeration.instance.guidInstance, enumeration.instance.guidProduct, -1)
                 : nullptr;
    if (pad == nullptr) {
        device->Release();
        return nullptr;
    }
    // A failure here does not fail create: update calls Acquire again whenever a read does not
    // succeed.
    device->Acquire();
    return pad;
}

// No reference is added for the caller, and the lock ends with the return, so something else must
// keep the pad alive while the pointer is used.
CDX11StandardPad* CDX11StandardPad::findPad(int32_t padNumber) {
    SystemLock lock;
    for (CDX11StandardPad* pad = g_registry.head; pad != nullptr; pad = pad->m_next)
        if (pad->m_padNumber == padNumber)
            return pad;
    return nullptr;
}

// Undoes what the constructor registered, then destroys the object and returns its memory. Nothing
// may touch the pad afterwards.
void CDX11StandardPad::destroySelf() {
    CDX11System* system = getSystem();
    {
        // The scope ends before the destructor runs, so the pad is out of the list and its numbers
        // are free before its memory goes.
        SystemLock lock;
        if (m_device != nullptr) {
            m_device->Unacquire();
            m_device->Release();
            m_device = nullptr;
        }
        if (m_previous != nullptr)
            m_previous->m_next = m_next;
        else
            g_registry.head = m_next;
        if (m_next != nullptr)
            m_next->m_previous = m_previous;
        g_registry.padNumberMask = uint16_t(g_registry.padNumberMask & ~(1u << m_padNumber));
        if (m_userIndex >= 0)
            g_registry.userMask = uint8_t(g_registry.userMask & ~(1u << m_userIndex));
        --g_registry.count;
    }
    // The memory came from the engine allocator through placement new, so the destructor is called
    // by hand and delete must not be used.
    this->~CDX11StandardPad();
    if (system != nullptr && system->getAllocator() != nullptr)
        system->getAllocator()->free(this);
}

void CDX11StandardPad::setDeadZone(float fraction) {
    m_deadZone = fraction;
    // The fraction refers to a half range of 128 steps and the cast drops the remainder: 0.25
    // gives 32, and 0.3 gives 38 from 38.4.
    const int32_t a = int32_t(fraction * 128.0f);
    m_xLower = -a;
    m_xUpper = a;
    m_yLower = 1 - a;
    m_yUpper = a + 1;
}

void CDX11StandardPad::setMappingCallback(PadMappingCallback callback) {
    // Without a device the call is ignored. A null callback on a device pad leaves the state just
    // as DirectInput delivered it.
    if (m_device != nullptr)
        m_mapping = callback;
}

// One source is read per call: a log player with a stream comes first, then the DirectInput
// device, then XInput. Call it once per frame, since isSlotPressed compares the last two calls.
bool CDX11StandardPad::update() {
    m_previousConnected = m_connected;
    // Saved before any source writes m_state; saved later, a new press would look like one already
    // held.
    m_previousState = m_state;
    // Each source has to prove the connection afresh, so a path that fails leaves the pad
    // disconnected for this update.
    m_connected = 0;

    if (m_player != nullptr && m_player->hasStream()) {
        uint8_t record[kPadLogStateBytes] = {};
        // A recorded state is already in canonical slots, so no mapping is applied. The stream may
        // be taken away after hasStream, but readRecord tests it again under its own lock and then
        // returns false.
        m_connected = m_player->readRecord(m_padNumber, record) ? 1 : 0;
        if (m_connected != 0)
            decodeRecord(record, &m_state);
    } else if (m_device != nullptr) {
        const platform::DiResult poll = m_device->Poll();
        // kDiNoEffect is accepted because DirectInput returns it for devices that need no polling.
        if (poll == platform::kDiOk || poll == platform::kDiNoEffect)
            m_connected = platform::diSucceeded(m_device->GetDeviceState(sizeof(DiJoyState2), &m_state)) ? 1 : 0;
        if (m_connected != 0) {
            if (m_mapping != nullptr)
                m_mapping(&m_state, m_xLower, m_yLower, m_xUpper, m_yUpper);
        } else {
            // A device lost to another window, for example, is acquired again here. This update
            // still reports no connection; the next one can read.
            m_device->Acquire();
        }
    } else {
        readXInput();
    }

    // Recording comes after the mapping, so the log holds canonical slots and not the device's own
    // order. A failed write does not affect the result of the update.
    if (m_connected != 0 && m_recorder != nullptr && m_recorder->hasStream()) {
        uint8_t record[kPadLogStateBytes];
        encodeRecord(record);
        m_recorder->writeRecord(m_padNumber, record);
    }
    return m_connected != 0;
}

void CDX11StandardPad::readXInput() {
    platform::XInputVibration vibration{m_motorSpeeds[0], m_motorSpeeds[1]};
    // Motor speeds are sent on each XInput read, so a value stored by setMotor reaches the
    // controller at the next update that takes this path.
    platform::XInputSetState(uint32_t(m_userIndex), &vibration);
    platform::XInputState input;
    if (platform::XInputGetState(uint32_t(m_userIndex), &input) != platform::kErrorSuccess) {
        // Clears buttons and sticks so that held input does not survive into the comparison made
        // after a reconnect.
        std::memset(m_state.rgbButtons, 0, sizeof m_state.rgbButtons);
        m_state.lX = m_state.lY = m_state.lZ = m_state.lRz = 0;
        return;
    }
    m_connected = 1;
    const platform::XInputGamepad& g = input.Gamepad;
    struct BitSlot {
        uint16_t bit;
        uint32_t slot;
    };
    static constexpr BitSlot kButtons[] = {
        {platform::kXInputGamepadY, kSlotNorth},
        {platform::kXInputGamepadX, kSlotWest},
        {platform::kXInputGamepadA, kSlotSouth},
        {platform::kXInputGamepadB, kSlotEast},
        {platform::kXInputGamepadLeftShoulder, kSlotLeftShoulder},
        {platform::kXInputGamepadRightShoulder, kSlotRightShoulder},
        {platform::kXInputGamepadLeftThumb, kSlotLeftThumb},
        {platform::kXInputGamepadRightThumb, kSlotRightThumb},
        {platform::kXInputGamepadBack, kSlotSelect},
        {platform::kXInputGamepadStart, kSlotStart},
        {platform::kXInputGamepadDpadUp, kSlotDpadUp},
        {platform::kXInputGamepadDpadRight, kSlotDpadRight},
        {platform::kXInputGamepadDpadDown, kSlotDpadDown},
        {platform::kXInputGamepadDpadLeft, kSlotDpadLeft},
    };
    for (const BitSlot& entry : kButtons)
        m_state.rgbButtons[entry.slot] = (g.wButtons & entry.bit) != 0 ? 1 : 0;
    // The analogue triggers become buttons, down only when strictly above the threshold.
    m_state.rgbButtons[kSlotLeftTrigger] = g.bLeftTrigger > kTriggerThreshold;
    m_state.rgbButtons[kSlotRightTrigger] = g.bRightTrigger > kTriggerThreshold;
    // The shift brings the 16-bit stick down to -128 to 127, the scale the dead zone and the stick
    // getters work in.
    m_state.lX = g.sThumbLX >> kXInputAxisShift;
    // XInput counts up as positive, while the canonical state counts down as positive. Subtracting
    // from -1 stays in range: full up gives 127 and becomes -128, full down gives -128 and becomes
    // 127. Plain negation would produce 128.
    m_state.lY = -1 - (g.sThumbLY >> kXInputAxisShift);
    m_state.lZ = g.sThumbRX >> kXInputAxisShift;
    m_state.lRz = -1 - (g.sThumbRY >> kXInputAxisShift);
}

// The limits belong to the dead zone. Outside it the value is not rescaled, so with limits of 32
// the output steps from 0 to 33 / 128, about 0.26. The range is -1 to 127 / 128.
float CDX11StandardPad::horizontal(int32_t value) const {
    if (value >= m_xLower && value <= m_xUpper)
        return 0.0f;
    return float(value) / 128.0f;
}

float CDX11StandardPad::vertical(int32_t value) const {
    // Turns the axis round so that up is positive: -128 gives 127 / 128 and 127 gives -1.
    if (value < m_yLower || value > m_yUpper)
        return float(-1 - value) / 128.0f;
    return 0.0f;
}

// Either pointer may be null. A disconnected pad yields 0, which matters because m_state can still
// hold the last values read from a device.
void CDX11StandardPad::getLeftStick(float* x, float* y) const {
    const bool on = m_connected != 0;
    if (x != nullptr)
        *x = on ? horizontal(m_state.lX) : 0.0f;
    if (y != nullptr)
        *y = on ? vertical(m_state.lY) : 0.0f;
}

void CDX11StandardPad::getRightStick(float* x, float* y) const {
    const bool on = m_connected != 0;
    if (x != nullptr)
        *x = on ? horizontal(m_state.lZ) : 0.0f;
    if (y != nullptr)
        *y = on ? vertical(m_state.lRz) : 0.0f;
}

bool CDX11StandardPad::isSlotDown(uint32_t slot) const {
    // The bound is tested before the array is indexed, so an unknown slot answers false.
    return m_connected != 0 && slot < kSlotCount && m_state.rgbButtons[slot] != 0;
}

// True for the one update in which the slot goes down; a slot still held at the next update
// answers false.
bool CDX11StandardPad::isSlotPressed(uint32_t slot) const {
    return m_connected != 0 && slot < kSlotCount && m_state.rgbButtons[slot] != 0 &&
           m_previousState.rgbButtons[slot] == 0;
}

void CDX11StandardPad::setMotor(int index, float strength) {
    if (m_userIndex < 0 || index < 0 || index >= kMotorCount)
        return;
    // Vibration curves that overshoot (back and elastic easing, keyed curves from event data)
    // hand over strengths outside 0..1; those are held to the motor's range before the
    // conversion, and a NaN stops the motor.
    if (!(strength > 0.0f))
        strength = 0.0f;
    else if (strength > 1.0f)
        strength = 1.0f;
    // Only stored here; readXInput sends it. The cast rounds down, so 0.5 becomes 32767.
    m_motorSpeeds[index] = uint16_t(strength * 65535.0f);
}

namespace {

// Record button bits, bit n taken from slot kRecordSlots[n].
constexpr uint32_t kRecordSlots[16] = {10, 11, 21, 22, 23, 24, 6, 7, 4, 5, 1, 3, 2, 0, 8, 9};

// Writes the low byte first whatever the host order, so -2 is stored as FE FF; getInt16 puts the
// sign back.
void putInt16(uint8_t* out, int32_t value) {
    const uint16_t v = uint16_t(int16_t(value));
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
}
int16_t getInt16(const uint8_t* in) { return int16_t(uint16_t(in[0] | in[1] << 8)); }

} // namespace

void CDX11StandardPad::encodeRecord(uint8_t record[kPadLogStateBytes]) const {
    std::memset(record, 0, kPadLogStateBytes);
    // Dead zones are applied while recording, so small stick drift is written as 0 and the log
    // carries the limits in force at that time.
    const bool xOutside = !(m_state.lX >= m_xLower && m_state.lX <= m_xUpper);
    const bool yOutside = m_state.lY < m_yLower || m_state.lY > m_yUpper;
    const bool zOutside = !(m_state.lZ >= m_xLower && m_state.lZ <= m_xUpper);
    const bool rzOutside = m_state.lRz < m_yLower || m_state.lRz > m_yUpper;
    putInt16(record + 0, xOutside ? m_state.lX : 0);
    putInt16(record + 2, yOutside ? -1 - m_state.lY : 0);
    putInt16(record + 4, zOutside ? m_state.lZ : 0);
    putInt16(record + 6, rzOutside ? -1 - m_state.lRz : 0);
    uint32_t buttons = 0;
    // Slot 10 becomes bit 0, slot 11 bit 1, and so on through the table. The four bytes written
    // below have room for 32 bits; the upper 16 stay 0.
    for (uint32_t bit = 0; bit < 16; ++bit)
        if (m_state.rgbButtons[kRecordSlots[bit]] != 0)
            buttons |= 1u << bit;
    for (int i = 0; i < 4; ++i)
        record[8 + i] = uint8_t(buttons >> (8 * i));
}

// Overwrites the 16 slots of the table and the four stick axes; other fields of state keep what
// they held.
void CDX11StandardPad::decodeRecord(const uint8_t record[kPadLogStateBytes], DiJoyState2* state) {
    // Widening each byte before the shift keeps the top one from running into the sign bit of an
    // int.
    const uint32_t buttons = uint32_t(record[8]) | uint32_t(record[9]) << 8 | uint32_t(record[10]) << 16 |
                             uint32_t(record[11]) << 24;
    for (uint32_t bit = 0; bit < 16; ++bit)
        state->rgbButtons[kRecordSlots[bit]] = (buttons >> bit) & 1u;
    state->lX = getInt16(record + 0);
    state->lY = 1 - getInt16(record + 2);
    state->lZ = getInt16(record + 4);
    state->lRz = 1 - getInt16(record + 6);
}

} // namespace vxgl
