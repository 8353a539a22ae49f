// The command selection's candidate and target lists.
#include "battle/BtlCmdSelect.h"

#include <algorithm>

#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"
#include "vxgl/math/Random.h"

namespace {

// Builds the lists a command chooses from. build() filters the character manager's fighters by
// state and group into m_candidates; resolveTargets() and pickTarget() search only that list, so
// build() has to run first. The lists hold plain pointers, and forget() takes one character out of
// both.
bool passesFilter(const BtlChara* chara, int32_t filter) {
    switch (filter) {
    case 0:
        return chara->isInState(BTL_STATE_ALIVE);
    case 1:
        return chara->isInState(BTL_STATE_FALLEN);
    default:
        return true;
    }
}

bool isFighter(const BtlChara* chara) {
    return chara->getSide() == BTL_SIDE_PARTY || chara->getSide() == BTL_SIDE_MONSTER;
}

} // namespace

void BtlCmdSelect::build(int32_t group, int32_t filter) {
    m_candidates.clear();
    BtlCharaMgr* mgr = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    if (mgr == nullptr)
        return;
    const BtlChara* actor = mgr->getActor();
    // Without an actor the party counts as the acting side: group 0 then gives the monsters, group
    // 2 nobody and group 3 the whole party.
    const int32_t actorSide = actor != nullptr ? actor->getSide() : BTL_SIDE_PARTY;
    for (BtlChara* chara : mgr->getCharas()) {
        if (!isFighter(chara) || !passesFilter(chara, filter))
            continue;
        bool take = false;
        switch (group) {
        case 0:
            take = chara->getSide() != actorSide;
            break;
        case 2:
            take = chara == actor;
            break;
        case 3:
            take = chara->getSide() == actorSide && chara != actor;
            break;
        case 5:
            take = chara->getCharaId() == 0;
            break;
        default:
            // Groups 1 and 4 land here and take the whole acting side, actor included; a number
            // such as 6 or -1 takes nobody.
            take = group >= 1 && group <= 4 && chara->getSide() == actorSide;
            break;
        }
        if (take)
            m_candidates.push_back(chara);
    }
}

BtlChara* BtlCmdSelect::resolveTargets(int32_t targetId, int32_t range) {
    // Cleared before the search, so an id that matches no candidate leaves the target list empty
    // as well as answering null.
    m_targets.clear();
    BtlChara* main = nullptr;
    for (BtlChara* chara : m_candidates)
        if (chara->getBattleId() == targetId)
            main = chara;
    if (main == nullptr)
        return nullptr;
    if (range <= 0) {
        m_targets.push_back(main);
        return main;
    }
    // The main target stays first and its side follows in candidate order: candidates A, B, C of
    // one side with B chosen give B, A, C.
    m_targets.push_back(main);
    for (BtlChara* chara : m_candidates)
        if (chara != main && chara->getSide() == main->getSide())
            m_targets.push_back(chara);
    return main;
}

BtlChara* BtlCmdSelect::pickTarget(int32_t targetId, int32_t group) const {
    // Group 0 ignores targetId and draws at random; the empty check keeps the draw from running
    // with a count of 0.
    if (group == 0)
        return m_candidates.empty() ? nullptr : m_candidates[size_t(randInt(int32_t(m_candidates.size())))];
    for (BtlChara* chara : m_candidates)
        if (chara->getBattleId() == targetId)
            return chara;
    return nullptr;
}

void BtlCmdSelect::forget(const BtlChara* chara) {
    m_candidates.erase(std::remove(m_candidates.begin(), m_candidates.end(), chara), m_candidates.end());
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), chara), m_targets.end());
}

void BtlCmdSelect::clear() {
    m_candidates.clear();
    m_targets.clear();
}
