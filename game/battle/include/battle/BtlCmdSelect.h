// The command selection as the actions use it: the candidate list of an action's target type,
// the resolution of the chosen target with the action's range and the list of targets that the
// group selection reads as the target side. Menus and weighted picks grow on it.
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;
class GameModeBattle;

class BtlCmdSelect {
public:
    explicit BtlCmdSelect(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlCmdSelect() = default;
    BtlCmdSelect(const BtlCmdSelect&) = delete;
    BtlCmdSelect& operator=(const BtlCmdSelect&) = delete;

    // Candidates: group 0 the side opposing the actor, 1 to 4 the actor's own side (2 the actor
    // alone, 3 all but the actor), 5 the character with character id 0; filter 0 alive, 1
    // fallen, 2 both, 4 and 5 no state test.
    void build(int32_t group, int32_t filter);
    // The character with the battle id as the main target; range 0 targets it alone, a wider
    // range every candidate of its side. Null when the id names no candidate.
    BtlChara* resolveTargets(int32_t targetId, int32_t range);
    // The main target of an automatic action: for group 0 a candidate drawn at random, for other
    // groups the candidate with the battle id; null when there is none.
    BtlChara* pickTarget(int32_t targetId, int32_t group) const;
    void copyTargets(std::vector<BtlChara*>& out) const { out = m_targets; }
    const std::vector<BtlChara*>& getTargets() const { return m_targets; }
    const std::vector<BtlChara*>& getCandidates() const { return m_candidates; }
    void clearTargets() { m_targets.clear(); }
    // Forgets a character (it left the battle).
    void forget(const BtlChara* chara);
    void clear();

private:
    GameModeBattle* m_battle;
    std::vector<BtlChara*> m_candidates;
    std::vector<BtlChara*> m_targets;
};
