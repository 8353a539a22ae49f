// The damage-number part of the battle HUD (part 7, open for the whole battle): floating numbers
// and reaction texts over the characters that take damage, recover or get a buff. Each is a
// clone of a template pane "react_str_NN" of the react layout, taken from the layout's clone pool
// when one is free, stacked with the numbers already shown on that character and removed after
// 1.5 seconds; at most 100 live at once (the oldest gives way). The part also keeps the last
// numbers and messages it was asked to show, for the battle report and the checks on the damage
// code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "battle/presentation/hud/BtlHud.h"

class BtlChara;
class BtlHudDamageNumber;
class BattleView;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
class CPaneGroup;
} // namespace vxgl::scl

class BtlHudDamage final : public BtlHud {
public:
    static constexpr float kNumberLife = 1.5f;
    static constexpr float kStackWindow = 1.5f;
    static constexpr float kReactionDelay = 0.2f;
    static constexpr size_t kMaxNumbers = 100;
    // Work values of a character holding its stack counts of numbers and reactions.
    static constexpr int32_t kNumberStackValue = 27;
    static constexpr int32_t kReactionStackValue = 28;
    // How many requests the record keeps.
    static constexpr size_t kShownRecordSize = 512;

    struct Shown {
        // Number kind (0 HP damage, 1 MP damage, 2 HP recovery, 3 MP recovery), or message index.
        int32_t kind = 0;
        int32_t value = 0;
        int32_t battleId = -1;
    };

    explicit BtlHudDamage(BattleView* battle);
    ~BtlHudDamage() override;

    bool update(float dt) override;

    // A damage (kinds 0 and 1, shown negative) or recovery number on the character; a critical
    // HP hit uses the critical template.
    void addNumber(int32_t value, int32_t kind, BtlChara* chara);
    // Reaction d on the character (with the value when the reaction has a number pane).
    void addMessage(int32_t d, BtlChara* chara, int32_t value);
    void clearNumbers();

    // The layout that number panes are released to (the react layout of the last damage part).
    static void setDamageLayout(ambrix::AXLayout* layout);

    const std::deque<BtlHudDamageNumber*>& getLiveNumbers() const { return m_numbers; }
    int32_t getTemplateCount() const { return int32_t(m_reactionPanes.size()); }
    int32_t getCloneCount() const { return m_cloneCount; }
    // Numbers that got a pane, since the battle started.
    int32_t getShownNumberCount() const { return m_shownCount; }
    const std::vector<Shown>& getNumbers() const { return m_requestedNumbers; }
    const std::vector<Shown>& getMessages() const { return m_requestedMessages; }
    void clearShown() {
        m_requestedNumbers.clear();
        m_requestedMessages.clear();
    }
    BattleView* getBattle() const { return m_battle; }

private:
    // The tests' reader of the private state (tests/support/battle).
    friend struct BattleProbe;
    vxgl::scl::CPaneBase* makeNumberPane(int32_t d, int32_t value);
    void addFloatingNumber(vxgl::scl::CPaneBase* pane, BtlChara* chara, int32_t style, int32_t d);
    void dropNumber(BtlHudDamageNumber* number);
    static void record(std::vector<Shown>& list, const Shown& shown);

    std::deque<BtlHudDamageNumber*> m_numbers;
    BattleView* m_battle;
    ambrix::AXLayout* m_layout = nullptr;
    float m_sinceLastNumber = 0.0f;
    int32_t m_cloneCount = 0;
    std::vector<vxgl::scl::CPaneBase*> m_reactionPanes;
    std::vector<vxgl::scl::CPaneGroup*> m_reactionGroups;
    std::vector<vxgl::scl::CAnimatorBase*> m_reactionAnims;
    std::vector<float> m_reactionDelays;
    int32_t m_shownCount = 0;
    std::vector<Shown> m_requestedNumbers;
    std::vector<Shown> m_requestedMessages;
};
