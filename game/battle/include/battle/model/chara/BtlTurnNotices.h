// What the characters and their target selection tell the battle's turn order as it happens,
// and the one thing they ask of it, without knowing it: the turn order (the timeline) fills these when the
// mode builds the model. An unset notice does nothing (a battle without a turn order, a test's).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class BtlChara;

struct BtlTurnNotices {
    // The character carried out its action, which costs the wait.
    std::function<void(BtlChara* chara, float wait)> actionFinished;
    // The character's turn comes later by the amount.
    std::function<void(const BtlChara* chara, float amount)> delayed;
    // The character's waiting skill or command was dropped, and with it its queued cost.
    std::function<void(const BtlChara* chara)> pendingCostDropped;
    // The character fell; a revivable one keeps its entries.
    std::function<void(BtlChara* chara, bool revivable)> fell;
    std::function<void(const BtlChara* chara)> revived;
    // The skill's timed follow-up is asked for (a skill without a timed record adds none).
    std::function<void(BtlChara* owner, int32_t skillId, int32_t skillIndex, int32_t targetId)> followUpAsked;
    // A boss part joined the battle with no wait.
    std::function<void(BtlChara* part)> partJoined;
    // The character left the battle.
    std::function<void(const BtlChara* chara)> left;
    // The target selection's cursor stands on a character with these targets, or was hidden:
    // the turn order marks or unmarks their entries.
    std::function<void(const BtlChara* cursor, const std::vector<BtlChara*>& targets)> targetsMarked;
    std::function<void()> targetMarksCleared;
    // Whether the side's entries are all taken.
    std::function<bool(int32_t side)> sideFull;
};
