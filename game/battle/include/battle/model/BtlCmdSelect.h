// The target side of a command: the characters an action may be aimed at (the candidates, in
// cursor order), the player's cursor over them with its marker effect, and the characters the
// chosen target finally covers (the targets, by the action's range). The target states drive the
// cursor; actions, the enemy thinking and automatic turns fill the candidates and pick by rule;
// the hit application reads the targets.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/model/chara/BtlTargetSelection.h"
#include "data/text/PadConStrID.h"

class BtlChara;
class BtlCharaAction;
class BattleContext;

class BtlCmdSelect : public BtlTargetSelection {
public:
    static constexpr int32_t kMarkerEffect = 3116;
    static constexpr int32_t kDecideSe = 256;
    // Monster thinking's target conditions.
    enum Condition : int32_t {
        kConditionNormal = 0,
        kConditionNear = 1,
        kConditionFar = 2,
        kConditionHpLow = 3,
        kConditionBeforeAttack = 4,
        kConditionBeforeAction = 5,
    };

    explicit BtlCmdSelect(BattleContext* context) : m_context(context) {}
    virtual ~BtlCmdSelect() { clear(); }
    BtlCmdSelect(const BtlCmdSelect&) = delete;
    BtlCmdSelect& operator=(const BtlCmdSelect&) = delete;

    // Candidates emptied and the marker removed.
    void clear();
    void update(float) {}
    // Candidates and range from the action's target type.
    void setupFromAction(const BtlCharaAction* action) override;
    // Group 0 the side opposing the actor, 1 to 4 the actor's own side (2 the actor alone, 3 all
    // but the actor), 5 the character with character id 0, others the actor's side; filter 0
    // alive, 1 fallen, 2 either, 3 alive and not the lead named by event flag 4. Escaped
    // characters are never candidates (except for group 2 and 5).
    void build(int32_t group, int32_t filter) override;
    // Kept while there are no candidates.
    void setRange(int32_t range);
    int32_t getRange() const { return m_range; }
    void showCursor(bool visible);
    // One frame of the player's input: -1 nothing, 0 decide, 1 cancel, 2 moved; battleId gets
    // the candidate decided on or moved to (-1 otherwise).
    int32_t updateInput(float dt, int32_t& battleId);
    void moveCursorTo(int32_t battleId);
    BtlChara* cursorTarget() const;
    // The targets around the character with the battle id (a random candidate when that one is
    // no candidate): range 0 it alone, 1 and 2 every candidate of its side. Null without
    // candidates.
    BtlChara* resolveTargets(int32_t battleId, int32_t range) override;
    void selectAllTargets(int32_t stateMask);
    void copyTargets(std::vector<BtlChara*>& out) const override { out.insert(out.end(), m_targets.begin(), m_targets.end()); }
    void copyCandidates(std::vector<BtlChara*>& out) const {
        out.insert(out.end(), m_candidates.begin(), m_candidates.end());
    }
    const std::vector<BtlChara*>& getTargets() const override { return m_targets; }
    const std::vector<BtlChara*>& getCandidates() const override { return m_candidates; }
    void clearTargets() { m_targets.clear(); }
    void addCandidate(BtlChara* chara) override;
    void removeCandidate(BtlChara* chara) override;
    // Weight 25 per candidate (35 for the party member at position 0) plus its extra action
    // rate, at least 1; null without candidates.
    BtlChara* pickWeightedTarget() const override;
    static int32_t targetWeight(const BtlChara* chara);
    // A monster's target by its thinking's condition; the cursor goes to it.
    BtlChara* pickTargetByCondition(const BtlChara* chara, int32_t condition) override;
    // Group 0: a weighted pick; otherwise the character with the id.
    BtlChara* pickTarget(int32_t targetId, int32_t group);
    void showMarker();
    void hideMarker();
    // Forgets a character (it left the battle).
    void forget(const BtlChara* chara) override;

    int32_t getGroup() const { return m_group; }
    int32_t getFilter() const { return m_filter; }
    bool isPartySideList() const { return m_partySideList; }
    int32_t getCursorRow() const { return m_cursor.getRow(); }
    int32_t getMarkerHandle() const { return m_markerHandle; }
    PadConStrID& getCursor() { return m_cursor; }

private:
    // The marker goes to the character (gliding over 0.3 s when moving, else at once) and the
    // targets it covers are resolved and marked on the timeline.
    void placeCursor(BtlChara* chara, bool moving);
    int32_t indexOf(const BtlChara* chara) const;

    BattleContext* m_context;
    std::vector<BtlChara*> m_candidates;
    PadConStrID m_cursor;
    int32_t m_markerHandle = -1;
    int32_t m_group = 0;
    int32_t m_filter = 0;
    int32_t m_range = 0;
    bool m_partySideList = false;
    std::vector<BtlChara*> m_targets;
};
