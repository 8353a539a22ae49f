// The command targets as the characters use them: the candidates an action may be aimed at,
// built from its target type, and the targets the chosen one covers by the action's range. The
// command selection implements it and the context hands it out, so the characters, their
// actions and reactions never reach the selection (whose cursor, marker and input belong to the
// states above them).
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;
class BtlCharaAction;

class BtlTargetSelection {
public:
    // ---- candidates ----
    // Candidates and range from the action's target type.
    virtual void setupFromAction(const BtlCharaAction* action) = 0;
    // Candidates of a target group and state filter (the numbers an action's target type gives).
    virtual void build(int32_t group, int32_t filter) = 0;
    virtual void addCandidate(BtlChara* chara) = 0;
    virtual void removeCandidate(BtlChara* chara) = 0;
    virtual const std::vector<BtlChara*>& getCandidates() const = 0;
    // A weighted pick among the candidates; null without candidates.
    virtual BtlChara* pickWeightedTarget() const = 0;
    // A monster's target by its thinking's condition.
    virtual BtlChara* pickTargetByCondition(const BtlChara* chara, int32_t condition) = 0;

    // ---- targets ----
    // The targets around the character with the battle id by the range; the main one answered
    // (null without candidates).
    virtual BtlChara* resolveTargets(int32_t battleId, int32_t range) = 0;
    virtual void copyTargets(std::vector<BtlChara*>& out) const = 0;
    virtual const std::vector<BtlChara*>& getTargets() const = 0;
    // Forgets a character that left the battle.
    virtual void forget(const BtlChara* chara) = 0;

protected:
    ~BtlTargetSelection() = default;
};
