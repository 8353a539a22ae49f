// HUD part 5, the command menu of the acting party member: five slots of command ids (-1 when the
// slot is disabled) and the slot under the cursor. Slots 0 and 1 open the two skill lists
// (command 2), slot 2 guards (5), slot 3 buys an overdrive (9), slot 4 escapes (7). The menu's
// layout and animations are not drawn yet; the states read and move the slots.
#pragma once

#include <cstdint>

#include "battle/BtlHud.h"

class BtlChara;
class GameModeBattle;

class BtlHudCommand final : public BtlHud {
public:
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kCommandSkill = 2;
    static constexpr int32_t kCommandGuard = 5;
    static constexpr int32_t kCommandEscape = 7;
    static constexpr int32_t kCommandOverDrive = 9;
    static constexpr int32_t kCommandInfo = 10;

    explicit BtlHudCommand(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}

    // Fills the slots for the character; answers the number of enabled slots. A skill list is
    // enabled when the character can use one of its skills from it, the overdrive while the turn
    // plan can grant one more action, the escape outside boss battles.
    int32_t refresh(const BtlChara* chara);
    void selectFirstEnabled();
    int32_t getCursor() const { return m_cursor; }
    void setCursor(int32_t slot) {
        if (slot >= 0 && slot < kSlotCount)
            m_cursor = slot;
    }
    bool isSlotEnabled(int32_t slot) const { return getCommand(slot) != -1; }
    int32_t getCommand(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? m_slots[slot] : -1; }
    void setCommand(int32_t slot, int32_t command) {
        if (slot >= 0 && slot < kSlotCount)
            m_slots[slot] = command;
    }
    int32_t getCommandAtCursor() const { return getCommand(m_cursor); }
    void reset() { m_cursor = 0; }

private:
    GameModeBattle* m_battle;
    int32_t m_slots[kSlotCount] = {-1, -1, -1, -1, -1};
    int32_t m_cursor = 0;
};
