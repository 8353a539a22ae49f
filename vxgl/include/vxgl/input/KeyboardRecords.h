// The framework input's keyboard and pointer records as the engine's diagnostics read them: the
// key state the head-up display takes its hot keys from, the text-input events the debug
// console's edit line consumes, and the pointer position the console can mark.
#pragma once

#include <cstdint>

namespace vxgl {

// Modifier bits of S_KEYBOARD_STATE::modifiers.
enum KeyboardModifier : int32_t {
    KEY_MODIFIER_CONTROL = 0x1,
    KEY_MODIFIER_SHIFT = 0x2,
    KEY_MODIFIER_ALT = 0x4,
};

// Keys whose per-frame state the head-up display reads.
enum HudKey : int32_t {
    HUD_KEY_TOGGLE = 0,
    HUD_KEY_NEXT_PAGE = 1,
    HUD_KEY_PREVIOUS_PAGE = 2,
    HUD_KEY_COUNT = 3,
};

struct S_KEYBOARD_STATE {
    int32_t modifiers = 0;
    // Non-zero while the record is current.
    int32_t valid = 0;
    // 1: pressed this frame.
    uint8_t keys[HUD_KEY_COUNT] = {};

    bool isPressed(int32_t key) const { return key >= 0 && key < HUD_KEY_COUNT && keys[key] == 1; }
};

// Special-key usage codes (low byte of a code with bit 15 set).
inline constexpr uint16_t kTextKeyDelete = 0x4C;
inline constexpr uint16_t kTextKeyRight = 0x4F;
inline constexpr uint16_t kTextKeyLeft = 0x50;
inline constexpr uint16_t kTextSpecialBit = 0x8000;
// Flag word bit: overwrite mode.
inline constexpr int32_t kTextFlagOverwrite = 0x20;

struct S_KEYBOARD_TEXT {
    static constexpr int32_t kMaxEvents = 64;
    struct S_EVENT {
        uint16_t code;
        uint16_t character;
    };
    int32_t flags = 0;
    int32_t count = 0;
    S_EVENT events[kMaxEvents] = {};

    uint16_t getCharacter(int32_t i) const { return events[i].character; }
    uint8_t getKeyCode(int32_t i) const { return uint8_t(events[i].code & 0xFF); }
    bool isCharacter(int32_t i) const { return (events[i].code & kTextSpecialBit) == 0; }
    bool testFlag(int32_t mask) const { return (flags & mask) != 0; }

    // Appends a character or a special key; false when the record is full.
    bool addCharacter(char c) { return add(uint16_t(uint8_t(c)), uint16_t(uint8_t(c))); }
    bool addSpecialKey(uint16_t usage) { return add(uint16_t(kTextSpecialBit | (usage & 0xFF)), 0); }

private:
    bool add(uint16_t code, uint16_t character) {
        if (count < 0 || count >= kMaxEvents)
            return false;
        events[count++] = {code, character};
        return true;
    }
};

struct S_POINTER_STATE {
    int32_t x = 0;
    int32_t y = 0;
};

} // namespace vxgl
