// State 13: the player buys extra actions for the current turn with ether, one to three
// overdrive levels as the story has unlocked them. Up and down move the level (wrapping), decide
// pays for it and plays the overdrive event, cancel returns to the command menu. The input is
// read in animate.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateSelectOverDrive final : public BtlState {
public:
    static constexpr int32_t kOverDriveMacro = 26;
    static constexpr int32_t kOverDriveMacro2 = 27;
    static constexpr int32_t kButtonUp = 14;
    static constexpr int32_t kButtonDown = 15;
    static constexpr int32_t kLevelSe[3] = {336, 337, 338};
    static constexpr int32_t kCancelSe = 257;
    static constexpr int32_t kRefusedSe = 258;
    static constexpr int32_t kCursorSe = 261;

    explicit BtlStateSelectOverDrive(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    int32_t getLevel() const { return m_level; }
    int32_t getLevelCount() const { return m_levelCount; }
    bool isDecided() const { return m_decided; }

private:
    int32_t m_level = 0;
    int32_t m_levelCount = 0;
    bool m_decided = false;
};
