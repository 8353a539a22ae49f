// State 8, the command menu of the acting party member: it grants the turn's first action, opens
// the menu and moves its cursor; a decided command pushes the skill list (9), the confirmation of
// a guard or an escape (12) or the overdrive (13); a cancel takes back the turn's last decision.
// A character with no command to choose (a monster without an action of its own) waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/flow/state/BtlState.h"

class BtlChara;
class BtlHudCommand;

class BtlStateSelectCommand final : public BtlState {
public:
    static constexpr int32_t kSkillState = 9;
    static constexpr int32_t kConfirmState = 12;
    static constexpr int32_t kOverDriveState = 13;
    static constexpr int32_t kInfoState = 14;
    static constexpr int32_t kBeforeSkillState = 15;
    static constexpr int32_t kExecState = 18;
    static constexpr int32_t kDecideSe = 256;
    static constexpr int32_t kCancelSe = 257;
    static constexpr int32_t kRefuseSe = 258;
    static constexpr int32_t kMoveSe = 261;

    // The directions pressed in one frame.
    struct CursorInput {
        bool up = false;
        bool down = false;
        bool right = false;
        bool left = false;
    };
    // The slot the cursor moves to from the slot; the same slot when no move is possible.
    static int32_t moveCursor(const BtlHudCommand& menu, int32_t cursor, bool leftColumn, const CursorInput& input);
    // Cursor slots 0 and 1 are the left column, 2 and 3 the right; slot 4 keeps the column.
    static bool columnOf(int32_t cursor, bool current) { return cursor == 4 ? current : cursor < 2; }

    explicit BtlStateSelectCommand(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    void exit() override;
    void resume() override;
    // The target cursor's per-frame step.
    bool animate(float dt) override;
    bool update(float dt) override;
    int32_t getCommandId() const { return m_commandId; }
    size_t getDecidedCount() const { return m_decided.size(); }

private:
    struct Decided {
        int32_t cursor = 0;
        BtlChara* chara = nullptr;
    };
    void decide(BtlChara* actor);
    void cancel(BtlChara* actor);
    BtlHudCommand* menu() const;
    // With more than one action granted the menu shows how many are left to plan.
    void showActionsLeft(BtlHudCommand* commands) const;

    int32_t m_commandId = -1;
    std::vector<Decided> m_decided;
    bool m_leftColumn = true;
};
