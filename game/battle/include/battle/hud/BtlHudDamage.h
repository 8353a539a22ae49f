// The damage-number and reaction-message part of the battle HUD (part 7) as far as the damage code
// needs it: it takes every number and message the damage manager shows, in order, for the drawing
// that grows on it.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/BtlHud.h"

class BtlChara;
class GameModeBattle;

class BtlHudDamage final : public BtlHud {
public:
    struct Shown {
        // Number kind (0 HP damage, 1 MP damage, 2 HP recovery, 3 MP recovery), or message id.
        int32_t kind = 0;
        int32_t value = 0;
        int32_t battleId = -1;
    };

    explicit BtlHudDamage(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}

    void addNumber(int32_t value, int32_t kind, const BtlChara* chara);
    void addMessage(int32_t id, const BtlChara* chara, int32_t value);

    const std::vector<Shown>& getNumbers() const { return m_numbers; }
    const std::vector<Shown>& getMessages() const { return m_messages; }
    void clearShown() {
        m_numbers.clear();
        m_messages.clear();
    }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    std::vector<Shown> m_numbers;
    std::vector<Shown> m_messages;
};
