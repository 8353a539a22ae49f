// The engine's game pad: one physical pad, a DirectInput-style game controller or an XInput-style
// pad, kept in one canonical joystick state whatever the device (fixed button slots, left stick in
// lX/lY, right stick in lZ/lRz, down positive). On top of it: dead-zoned stick values, held and
// newly-pressed tests per slot, the two motors of XInput pads, and recording to / replaying from a
// pad log. Pads are shared engine resources in one process-wide registry guarded by the engine
// system lock; the last release frees a pad.
#pragma once

#include <cstdint>

#include "platform/input/Input.h"
#include "vxgl/input/PadLog.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

// Rewrites a state as the device delivered it into the canonical layout, given the dead-zone
// bounds (X lower, Y lower, X upper, Y upper).
using PadMappingCallback = void (*)(platform::DiJoyState2* state, int32_t xLower, int32_t yLower, int32_t xUpper,
                                    int32_t yUpper);

class CDX11StandardPad final : public CSafeResource {
public:
    // Canonical button slots.
    static constexpr uint32_t kSlotWest = 0, kSlotNorth = 1, kSlotSouth = 2, kSlotEast = 3;
    static constexpr uint32_t kSlotLeftShoulder = 4, kSlotRightShoulder = 5;
    static constexpr uint32_t kSlotLeftTrigger = 6, kSlotRightTrigger = 7;
    static constexpr uint32_t kSlotLeftThumb = 8, kSlotRightThumb = 9;
    static constexpr uint32_t kSlotSelect = 10, kSlotStart = 11;
    static constexpr uint32_t kSlotDpadUp = 21, kSlotDpadRight = 22, kSlotDpadDown = 23, kSlotDpadLeft = 24;
    static constexpr uint32_t kSlotCount = 128;

    static constexpr int kMaxPads = 16;
    static constexpr int kMotorCount = 2;
    static constexpr float kDefaultDeadZone = 0.3f;
    // Trigger travel (0..255) above which an XInput trigger counts as pressed.
    static constexpr uint8_t kTriggerThreshold = 30;
    // Axis deflection past which an XInput-style DirectInput pad's combined trigger axis presses.
    static constexpr int32_t kTriggerAxisThreshold = 30;
    static constexpr int32_t kAxisMinimum = -128;
    static constexpr int32_t kAxisMaximum = 127;
    static constexpr int16_t kAllocCategory = 3;

    // A new pad with one reference, or null. With a DirectInput interface: the first attached game
    // controller no live pad uses; without one: the lowest free XInput user index, if connected.
    static CDX11StandardPad* create(platform::WindowHandle window, platform::IDirectInput8* directInput,
                                    uint32_t cooperativeFlags);
    // The live pad with that number, or null.
    static CDX11StandardPad* findPad(int32_t padNumber);

    uint32_t addRef() { return CSafeResource::addRef(); }
    uint32_t release() { return CSafeResource::release(); }

    // Reads the device (or the player) into the state; answers the connected flag.
    bool update();

    void setDeadZone(float fraction);
    float getDeadZone() const { return m_deadZone; }
    // Replaces a DirectInput pad's mapping; null is allowed only while no update follows.
    void setMappingCallback(PadMappingCallback callback);
    PadMappingCallback getMappingCallback() const { return m_mapping; }

    // Values in -1..1, up and right positive; 0 inside the dead zone and while not connected.
    void getLeftStick(float* x, float* y) const;
    void getRightStick(float* x, float* y) const;
    bool isSlotDown(uint32_t slot) const;
    bool isSlotPressed(uint32_t slot) const;

    int getMotorCount() const { return m_userIndex >= 0 ? kMotorCount : 0; }
    // XInput pads: strength (0..1) x 65535, truncated; reaches the pad at the next update.
    void setMotor(int index, float strength);
    uint16_t getMotorSpeed(int index) const { return index >= 0 && index < kMotorCount ? m_motorSpeeds[index] : 0; }

    void setRecorder(CPadLogWriter* writer) { m_recorder = writer; }
    void setPlayer(CPadLogReader* reader) { m_player = reader; }

    bool isConnected() const { return m_connected != 0; }
    const platform::DiJoyState2& getState() const { return m_state; }
    int32_t getPadNumber() const { return m_padNumber; }
    int32_t getUserIndex() const { return m_userIndex; }
    const platform::Guid& getInstanceGuid() const { return m_instance; }
    const platform::Guid& getProductGuid() const { return m_product; }
    int32_t getXLower() const { return m_xLower; }
    int32_t getXUpper() const { return m_xUpper; }
    int32_t getYLower() const { return m_yLower; }
    int32_t getYUpper() const { return m_yUpper; }

    // The default mapping of a product (first word of its product GUID).
    static PadMappingCallback defaultMappingFor(uint32_t productWord);
    // The 12-byte pad-log record of a state, and a state updated from a record.
    void encodeRecord(uint8_t record[kPadLogStateBytes]) const;
    static void decodeRecord(const uint8_t record[kPadLogStateBytes], platform::DiJoyState2* state);

    // Registry link to the next older pad.
    CDX11StandardPad* getNext() const { return m_next; }

    void destroySelf() override;

private:
    // Allocates from the engine system allocator and constructs with one reference; the registry
    // lock is held by the caller.
    static CDX11StandardPad* allocatePad(platform::IDirectInputDevice8* device, const platform::Guid& instance,
                                         const platform::Guid& product, int32_t userIndex);
    CDX11StandardPad(platform::IDirectInputDevice8* device, const platform::Guid& instance,
                     const platform::Guid& product, int32_t userIndex);
    ~CDX11StandardPad() override = default;
    void readXInput();
    // Stick value of one axis pair with this pad's bounds.
    float horizontal(int32_t value) const;
    float vertical(int32_t value) const;

    platform::IDirectInputDevice8* m_device = nullptr;
    platform::Guid m_instance;
    platform::Guid m_product;
    CDX11StandardPad* m_next = nullptr;
    CDX11StandardPad* m_previous = nullptr;
    uint8_t m_previousConnected = 0;
    platform::DiJoyState2 m_previousState;
    uint8_t m_connected = 0;
    platform::DiJoyState2 m_state;
    float m_deadZone = 0.0f;
    int32_t m_xLower = 0, m_xUpper = 0, m_yLower = 0, m_yUpper = 0;
    int32_t m_padNumber = 0;
    int32_t m_userIndex = -1;
    uint16_t m_motorSpeeds[kMotorCount] = {};
    CPadLogWriter* m_recorder = nullptr;
    CPadLogReader* m_player = nullptr;
    PadMappingCallback m_mapping = nullptr;
};

} // namespace vxgl
