// Choosing and showing commentary lines.
#include "battle/presentation/live/BtlLiveMgr.h"

#include <algorithm>

#include "battle/model/BtlBoss.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlTimeline.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudLive.h"
#include "battle/presentation/live/BtlLiveData.h"
#include "data/battle/SupportMember.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/math/Random.h"

namespace {

// Character variables and battle variables the conditions read.
constexpr int32_t kVarTurnsTaken = 12;
// Condition 17 takes exactly 1 as dead.
constexpr int32_t kVarDead = 37;
constexpr int32_t kVarDamageTaken = 38;
// This mark and the next count as set at 1; a successful test puts them back to 0.
constexpr int32_t kBattleVarCoreStart = 42;
constexpr int32_t kBattleVarCoreRevive = 43;

// Low is excluded and high included, so neighbouring ranges do not overlap: 50 lies in (0, 50] but
// not in (50, 100].
bool inHalfOpen(int32_t x, int32_t low, int32_t high) { return low < x && x <= high; }

// Multiplies in 64 bits, since 30,000,000 * 100 no longer fits in 32. The result is truncated, 1
// of 3 giving 33. The maximum must not be zero; the callers test it first.
int32_t percentOf(int32_t value, int32_t maximum) { return int32_t(int64_t(value) * 100 / maximum); }

} // namespace

BtlLiveMgr::BtlLiveMgr(BattleView* battle) : m_battle(battle) { initHistory(); }

// Commentary runs in boss battles only; otherwise trigger() returns before it looks at any entry.
void BtlLiveMgr::setupForBattle() {
    const BtlBoss* boss = m_battle != nullptr ? m_battle->getBoss() : nullptr;
    m_enabled = boss != nullptr && boss->isBossBattle();
}

// The cast is valid because the pointer was just compared with the HUD's registered live part. Any
// other part, or null, unbinds.
void BtlLiveMgr::bindHud(BtlHud* part) {
    BtlHudMgr* hud = m_battle != nullptr ? m_battle->getHudMgr() : nullptr;
    // Only the HUD's own live part is taken.
    m_hud = part != nullptr && hud != nullptr && hud->getPart(BTL_HUD_LIVE) == part ? static_cast<BtlHudLive*>(part)
                                                                                    : nullptr;
}


// Clears the HUD part only; the history and the counters carry on.
void BtlLiveMgr::reset() {
    if (m_hud != nullptr)
        m_hud->reset();
}

bool BtlLiveMgr::isShowing() const { return m_hud != nullptr && m_hud->isShowing(); }

void BtlLiveMgr::initHistory() {
    // Starts full of -1 placeholders so that ageing has something to drop. A line whose own
    // messageNo is -1 matches them and counts as recently shown.
    m_history.assign(size_t(kHistoryDepth), -1);
}

bool BtlLiveMgr::isInHistory(int32_t messageNo) const {
    return std::find(m_history.begin(), m_history.end(), messageNo) != m_history.end();
}

// Drops the oldest number when full, so the history does not grow past kHistoryDepth.
void BtlLiveMgr::rememberLine(int32_t messageNo) {
    if (int32_t(m_history.size()) >= kHistoryDepth)
        m_history.pop_front();
    m_history.push_back(messageNo);
}

void BtlLiveMgr::ageHistory() {
    if (!m_history.empty())
        m_history.pop_front();
}

// Finds the best entries for this timing, gathers their usable lines, draws one by weight and
// shows it. Returns true only if a line was shown.
bool BtlLiveMgr::trigger(int32_t timing) {
    // Counted before the tests below, so calls that are turned away count as well.
    ++m_triggerCount;
    m_lastTiming = timing;
    if (!m_enabled || isShowing())
        return false;
    // Each call that gets this far drops one number here and adds one at the end. With a depth of
    // 3, a shown line is barred for the next two such calls and free again at the third.
    ageHistory();
    const BtlLiveData* data = BtlLiveData::getInstance();
    std::vector<const BtlLiveEntry*> chosen;
    if (data != nullptr) {
        // Starting from 0 shuts out negative priorities. Priorities 1, 3, 2, 3 leave both entries
        // of 3.
        int32_t best = 0;
        for (const BtlLiveEntry& slot : data->getEntryTable()) {
            // The condition is tested last because some conditions use up a mark; entries with
            // another timing or a lower priority must not do that.
            if (slot.timing != timing || slot.priority < best || !checkCondition(slot))
                continue;
            if (slot.priority > best) {
                chosen.clear();
                best = slot.priority;
            }
            chosen.push_back(&slot);
        }
    }
    BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    std::vector<const BtlLiveLine*> candidates;
    for (const BtlLiveEntry* entry : chosen) {
        // data needs no null test, as chosen is empty without it. The entry's own tag picks the
        // lines, not its slot.
        const std::vector<BtlLiveLine>* lines = data->getLines(entry->entry);
        if (lines == nullptr)
            continue;
        for (const BtlLiveLine& line : *lines) {
            if (!UserDataEvent::isBetween(line.beginEvent, line.endEvent, false))
                continue;
            // The speaker has to be present in this battle as a support member.
            const int32_t support = SupportMember::findByChara(line.charaId);
            if (charas == nullptr || charas->findSupportMember(support) == nullptr)
                continue;
            if (isInHistory(line.messageNo))
                continue;
            candidates.push_back(&line);
        }
    }
    const int32_t idx = pickWeighted(candidates);
    if (idx < 0 || m_hud == nullptr) {
        // Silence is recorded too, so older lines move out of the history at the same pace.
        rememberLine(-1);
        return false;
    }
    const BtlLiveLine& line = *candidates[size_t(idx)];
    m_hud->showLine(line);
    rememberLine(line.messageNo);
    ++m_linesShown;
    BtlRunStats::countLiveLine();
    return true;
}

// Draws an index, or -1 for silence. Each line carries its entry's full initRate, so two lines of
// an entry with 30 weigh 60 together.
int32_t BtlLiveMgr::pickWeighted(const std::vector<const BtlLiveLine*>& candidates) {
    const BtlLiveData* data = BtlLiveData::getInstance();
    auto weightOf = [data](const BtlLiveLine* line) {
        const BtlLiveEntry* entry = data != nullptr ? data->getEntry(line->entry) : nullptr;
        return entry != nullptr ? int64_t(entry->initRate) : 0;
    };
    int64_t total = 0;
    for (const BtlLiveLine* line : candidates)
        total += weightOf(line);
    // Weights summing to less than 100 leave the rest of the hundred to silence.
    total = std::max<int64_t>(total, 100);
    // Weights 30 and 20 give a total of 100: r from 0 to 29 picks the first, 30 to 49 the second,
    // and 50 to 99 nothing. Weights 80 and 60 total 140 and leave no silence.
    const int64_t r = int64_t(randRaw()) % total;
    int64_t c = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const int64_t w = weightOf(candidates[i]);
        // Each line owns the range from c up to c + w, so a weight of 0 is not drawn.
        if (c <= r && r < c + w)
            return int32_t(i);
        c += w;
    }
    return -1;
}

// The meaning of prm1 to prm3 depends on the condition. Testing is not free of side effects:
// conditions 22, 23 and 24 clear their mark when they pass, even if no line is shown afterwards.
bool BtlLiveMgr::checkCondition(const BtlLiveEntry& entry) {
    BattleView* battle = m_battle;
    BtlCharaMgr* charas = battle != nullptr ? battle->getCharaMgr() : nullptr;
    BtlEtherMgr* ether = battle != nullptr ? battle->getEtherMgr() : nullptr;
    const int32_t prm1 = entry.prm[0];
    const int32_t prm2 = entry.prm[1];
    const int32_t prm3 = entry.prm[2];
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    auto nextEntry = [&]() -> const BtlTimelineEntry* {
        BtlTimeline* timeline = battle != nullptr ? battle->getTimeline() : nullptr;
        return timeline != nullptr ? timeline->findNextEntry() : nullptr;
    };
    // Stores the next entry in out even when the answer is false, and it may be null then; a true
    // result guarantees that it is set.
    auto nextSideIs = [&](int32_t side, const BtlTimelineEntry** out) {
        const BtlTimelineEntry* next = nextEntry();
        const BtlChara* chara = next != nullptr && charas != nullptr ? charas->findByBattleId(next->charaId) : nullptr;
        *out = next;
        return chara != nullptr && chara->getSide() == side;
    };
    // Passes once per mark, since a value of 1 is set back to 0 at the same moment.
    auto consumeBattleVar = [&](int32_t index) {
        if (battle == nullptr || battle->getBattleVar(index) != 1)
            return false;
        battle->setBattleVar(index, 0);
        return true;
    };
    switch (entry.cond) {
    case -1:
    case 18: // RANDOM
    case 25: // LINK_ENABLE
        return true;
    // The condition number doubles as the chain count it asks for.
    case 0:
    case 1:
    case 2: // PHASE_LONG, PHASE_MIDDLE, PHASE_SHORT
        return battle != nullptr && battle->getChainCount() == entry.cond;
    case 3: { // TURN_NUM
        if (charas == nullptr)
            return false;
        std::vector<BtlChara*> all;
        charas->collectCharas(all, BtlCharaMgr::kSelectEveryone, 0);
        // Turns are added up over everyone: three charas with 4 turns each make 12, which passes
        // for prm1 10 and prm2 20.
        int32_t turns = 0;
        for (const BtlChara* c : all)
            turns += c->getVar(kVarTurnsTaken);
        return inHalfOpen(turns, prm1, prm2);
    }
    case 4: { // TOTAL_DAMAGE
        if (charas == nullptr)
            return false;
        const int32_t maximum = charas->sumParam(1, 3);
        const int32_t hp = charas->sumParam(1, 1);
        if (maximum < 1)
            return false;
        // Tests the share of HP lost: 1500 left of 2000 is 25 percent.
        return inHalfOpen(percentOf(maximum - hp, maximum), prm1, prm2);
    }
    case 5:
    case 6: { // CHARA_HP, CHARA_MP
        // Only the acting chara is looked at; if another one than prm1 acts, the condition fails.
        if (actor == nullptr || actor->getCharaId() != prm1)
            return false;
        // Param 1 is measured against 3 for HP, and 2 against 4 for MP.
        const int32_t value = actor->getParam(entry.cond == 5 ? 1 : 2);
        const int32_t maximum = actor->getParam(entry.cond == 5 ? 3 : 4);
        if (maximum <= 0)
            return false;
        return inHalfOpen(percentOf(value, maximum), prm2, prm3);
    }
    case 7: // STATE
        return actor != nullptr && actor->hasStatus(prm2);
    case 8: // ETHER
        // The cast cuts the fraction before the comparison, so a gauge of 50.9 still passes an
        // upper limit of 50.
        return ether != nullptr && inHalfOpen(int32_t(ether->getGauge()), prm1, prm2);
    case 9:
    case 10: { // PC_WT, PC_WT_2
        const BtlTimelineEntry* next = nullptr;
        if (!nextSideIs(BTL_SIDE_PARTY, &next))
            return false;
        // A wait exactly equal to prm1 passes neither condition.
        return entry.cond == 9 ? next->wait > float(prm1) : next->wait < float(prm1);
    }
    case 11: { // BOSS_TOTAL_HP
        const BtlBoss* boss = battle != nullptr ? battle->getBoss() : nullptr;
        if (charas == nullptr || boss == nullptr)
            return false;
        std::vector<BtlChara*> monsters;
        charas->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
        for (const BtlChara* m : monsters) {
            // The first boss part that has taken damage decides the result; later parts are not
            // looked at.
            if (!boss->isBossPart(m) || m->getVar(kVarDamageTaken) <= 0)
                continue;
            const int32_t maximum = m->getParam(3);
            if (maximum < 1)
                return false;
            const int32_t p = percentOf(m->getParam(1), maximum);
            // Both limits are excluded here, unlike in inHalfOpen(): with prm1 20 and prm2 50,
            // exactly 50 fails.
            return prm1 < p && p < prm2;
        }
        return false;
    }
    case 13: { // BOSS_WT_2
        const BtlTimelineEntry* next = nullptr;
        return nextSideIs(BTL_SIDE_MONSTER, &next) && next->wait < float(prm1);
    }
    case 14: { // DAMAGE
        const BtlChara* c = charas != nullptr ? charas->findByCharaId(prm1) : nullptr;
        if (c == nullptr || c->getParam(3) <= 0)
            return false;
        // Measures damage taken against maximum HP, for the chara named by prm1 whether or not it
        // is acting. 300 of 1200 is 25, and both limits are excluded.
        const int32_t p = percentOf(c->getVar(kVarDamageTaken), c->getParam(3));
        return prm2 < p && p < prm3;
    }
    case 15: // GUARD
        // Differs from condition 16 only in the just state, 0 here and 1 there; both need a charge
        // of exactly zero.
        return ether != nullptr && ether->getJustState() == 0 && ether->getCharge() == 0.0f;
    case 16: // JUST_GUARD
        return ether != nullptr && ether->getJustState() == 1 && ether->getCharge() == 0.0f;
    case 17: { // DEAD
        const BtlChara* c = charas != nullptr ? charas->findByCharaId(prm1) : nullptr;
        return c != nullptr && c->getVar(kVarDead) == 1;
    }
    case 22: // CORE_START: the mark is consumed by the test
        return consumeBattleVar(kBattleVarCoreStart);
    case 23: // CORE_REVIVE
        return consumeBattleVar(kBattleVarCoreRevive);
    case 24: // RECOVERY_END
        if (ether == nullptr || ether->getLastKindWasRecovery() == 0)
            return false;
        // Cleared so that one recovery satisfies this condition once.
        ether->setLastKindWasRecovery(0);
        return true;
    default: // 12 BOSS_WT, 19 REFLECT_ENABLE, 20 SUPPORT_WT, 21 SUPPORT_HP and unknown values
        return false;
    }
}
