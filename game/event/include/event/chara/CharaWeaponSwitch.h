// Shows the model nodes of the weapon a character holds and hides those of its other weapons:
// the database's weapon sets of the character's base list, per weapon number, up to eight node
// names, resolved to node indices once per model; an eight-bit mask hides single slots.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class Chara;

class CharaWeaponSwitch {
public:
    static constexpr int32_t kSlots = 8;

    struct Set {
        int32_t weaponNo = 0;
        // 0: no node.
        std::array<int32_t, kSlots> nodes{};
    };

    // Takes the character and its base id and resolves the base's sets on its model.
    void attach(Chara* chara);
    // The sets again, for the owner's current model.
    void rebuild();
    // Writes the nodes' visibility; nothing without a base or when no set has the weapon number.
    void apply();
    // Kept in 8 bits (200 reads back as -56).
    void setWeaponNo(int32_t weapon) { m_weaponNo = int8_t(weapon); }
    int32_t getWeaponNo() const { return m_weaponNo; }
    void setAllVisible(bool on) { m_mask = on ? 0xFF : 0x00; }
    // Slots 8 and above change nothing.
    void setSlotVisible(bool on, int32_t slot);
    bool isAnyVisible() const { return m_mask != 0; }
    bool isSlotVisible(int32_t slot) const;
    const std::vector<Set>& getSets() const { return m_sets; }

    // Node writes of every switch's apply over the process's life, shown and hidden (for the
    // run's summary).
    struct WriteCounts {
        uint64_t shown = 0;
        uint64_t hidden = 0;
    };
    static WriteCounts getWriteCounts();

private:
    bool maskBit(int32_t slot) const { return (m_mask >> slot) & 1u; }

    Chara* m_owner = nullptr;
    int32_t m_base = -1;
    std::vector<Set> m_sets;
    int8_t m_weaponNo = -1;
    uint8_t m_mask = 0xFF;
};
