// The turn timeline.
#include "battle/model/BtlTimeline.h"

#include <algorithm>
#include <numeric>

#include "ambrix/layout/AXLayout.h"
#include "battle/model/BattleContext.h"
#include "battle/model/BtlBuiltInSkills.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "core/rules/SkillQueries.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

// Keeps a battle's turn order as a pool of entries whose waits run down to zero; the eligible
// entry with the least wait acts next. build fills the pool from the characters, and later
// additions take over free entries instead of allocating new ones. advance runs time until an
// entry is due, makes it m_current and tells the caller whether a turn began. finishAction then
// gathers the costs of that turn, and settlePendingCosts turns them into the next wait. Other
// battle code reports events through the callbacks of noticesTo. Entries name characters by battle
// id, so each lookup goes through the character manager and may come back null.
void BtlTimelineEntry::reset(bool action, int32_t icon, int32_t chara, const TimedSkillRecord* timedRecord,
                             int32_t uses, int32_t action_, int32_t target) {
    isAction = action;
    iconId = icon;
    charaId = chara;
    record = timedRecord;
    // A repeat count has meaning only with a record; without one it is 0 whatever the caller
    // passed in.
    repeats = timedRecord != nullptr ? uses : 0;
    actionId = action_;
    targetId = target;
    // This is a provisional wait. The callers in this class set their own value right after reset,
    // so a wait worth keeping must be read before the call.
    wait = icon >= 0 ? BtlTimeline::kFullWait / 2.0f : BtlTimeline::kFullWait;
}

// Puts the entry back into its free state. The wait goes to full as well, which is why callers
// that want the freed entry to hold its place on the bar save the wait and write it back.
void BtlTimelineEntry::clearEntry() {
    isAction = false;
    isFieldAction = false;
    iconId = -1;
    charaId = -1;
    record = nullptr;
    actionId = -1;
    repeats = 0;
    targetId = -1;
    downMark = false;
    pendingCosts.clear();
    wait = BtlTimeline::kFullWait;
}

// Counts down one use and tells whether that was the last one. A count of 2 gives false and then
// true; a negative count is left alone, so such an entry does not run out.
bool BtlTimelineEntry::consumeRepeat() {
    if (repeats >= 0)
        --repeats;
    return repeats == 0;
}

// The timeline owns its entries through raw pointers, so they are deleted before the list is
// emptied. m_current points into the same list and has to be dropped with it.
void BtlTimeline::clear() {
    for (BtlTimelineEntry* entry : m_entries)
        delete entry;
    m_entries.clear();
    m_current = nullptr;
    m_costMembers.clear();
    clearIconSlots();
}

BtlCharaMgr* BtlTimeline::charaMgr() const { return m_context != nullptr ? m_context->getCharaMgr() : nullptr; }

// Looks the character up by battle id on each call, so an entry holds no pointer that could
// outlive its character. Gives null without a manager, for an id below 0 or for an id the manager
// does not know.
BtlChara* BtlTimeline::charaOf(const BtlTimelineEntry* entry) const {
    BtlCharaMgr* mgr = charaMgr();
    return mgr != nullptr && entry->charaId >= 0 ? mgr->findByBattleId(entry->charaId) : nullptr;
}

// Answers -1 when no character is found. The side filters below also use -1 for "any side", so
// test for that value before comparing.
int32_t BtlTimeline::sideOf(const BtlTimelineEntry* entry) const {
    const BtlChara* chara = charaOf(entry);
    return chara != nullptr ? chara->getSide() : -1;
}

bool BtlTimeline::isEligible(const BtlTimelineEntry* entry) const {
    if (!entry->isInUse())
        return false;
    // A field action fires also when the character it was aimed at is gone.
    if (entry->isFieldAction)
        return true;
    const BtlChara* chara = charaOf(entry);
    // An entry whose character left the battle takes no turn (its id may belong to another by
    // now); removal frees such entries, so this only guards stale ones.
    if (chara == nullptr)
        return false;
    // An action entry is eligible even while its character cannot act; an ordinary turn needs the
    // can-act state or a pending auto revive.
    return entry->isAction || chara->isInState(BTL_STATE_CAN_ACT) || chara->getFlag(BTL_FLAG_AUTO_REVIVE);
}

// Decides whose wait runs down in tick. A field action without a character still counts down,
// matching isEligible, which lets it fire in that case.
bool BtlTimeline::timeRuns(const BtlTimelineEntry* entry) const {
    const BtlChara* chara = charaOf(entry);
    if (chara == nullptr)
        return entry->isFieldAction && entry->isInUse();
    return entry->isAction || chara->isInState(BTL_STATE_CAN_ACT) || chara->getFlag(BTL_FLAG_AUTO_REVIVE);
}

// Sorts entries into classes for findEntry and collectEntries. With actionEntries false, plain
// turn entries match, and so do timed skills of kind 3 unless flag is set. With actionEntries
// true, an entry needs a record, and kind 3 matches only when flag is set. So (false, true) means
// the character's plain turn alone, and field actions match no combination.
bool BtlTimeline::matchesClass(const BtlTimelineEntry* entry, bool actionEntries, bool flag) const {
    if (entry->isFieldAction)
        return false;
    if (!actionEntries) {
        if (entry->record == nullptr)
            return !entry->isAction;
        return !flag && entry->record->kind == 3;
    }
    if (entry->record == nullptr)
        return false;
    return entry->record->kind != 3 || flag;
}

// Builds the opening order in three steps: sort the characters by key, deal out entries while
// breaking up long runs of monsters, then pad the pool with free entries. Without a manager the
// timeline stays empty, since the old one is cleared first.
void BtlTimeline::build(BtlCharaMgr* mgr, std::span<const int32_t> fieldActions) {
    clear();
    if (mgr == nullptr)
        return;
    struct Keyed {
        int32_t key;
        BtlChara* chara;
    };
    std::vector<Keyed> pairs;
    int32_t partyCount = 0;
    int32_t otherCount = 0;
    for (BtlChara* chara : mgr->getCharas()) {
        if (chara->getSide() == BTL_SIDE_EFFECT)
            continue;
        int32_t key = chara->getParam(7) + randRange(0, 50);
        // The bonus lifts the key to kAdvantageKey or above when the base key is not negative,
        // which also exempts the character from the run limit further down.
        if (chara->getFlag(BTL_FLAG_ADVANTAGE))
            key += kAdvantageKey;
        pairs.push_back(Keyed{key, chara});
        (chara->getSide() == BTL_SIDE_PARTY ? partyCount : otherCount) += chara->getActionsPerTurn();
    }
    // The stable sort leaves characters with equal keys in the manager's order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });

    // This is how many monsters may come up before a party member is pulled forward. With 3 party
    // actions and 8 others it is 8 / (3 + 1) = 2; the max keeps it at 1 or more when the party has
    // the greater share.
    const int32_t burst = std::max(1, otherCount / (partyCount + 1));
    uint32_t k = 0;
    int32_t run = 0;
    while (!pairs.empty()) {
        size_t taken = 0;
        BtlChara* chara = pairs[0].chara;
        // A dead monster gets no entry. Dead party members are not skipped, so they keep their
        // place in the order.
        if (chara->getSide() == BTL_SIDE_MONSTER && !chara->isAlive()) {
            pairs.erase(pairs.begin());
            continue;
        }
        if (chara->getSide() == BTL_SIDE_MONSTER)
            ++run;
        // With burst 2, the third monster at the head makes run 3, so the first party member in
        // the list acts before it. The monster stays at the head and is counted again as run 1 on
        // the next pass. If no party member is left, taken stays 0 and the monster goes after all.
        if (run > burst && pairs[0].key < kAdvantageKey) {
            taken = 0;
            for (size_t i = 0; i < pairs.size(); ++i)
                if (pairs[i].chara->getSide() == BTL_SIDE_PARTY) {
                    taken = i;
                    break;
                }
            run = 0;
        }
        BtlChara* actor = pairs[taken].chara;
        // A character gets one entry for each action it has per turn, side by side. Once the pool
        // is full the inner loop adds nothing, but each character is still erased below, so the
        // outer loop ends.
        for (int32_t turn = 0; turn < actor->getActionsPerTurn() && k < uint32_t(kEntryCount); ++turn) {
            auto* entry = new BtlTimelineEntry(k);
            entry->partySide = actor->getSide() == BTL_SIDE_PARTY;
            entry->iconId = actor->getIndex();
            entry->charaId = actor->getBattleId();
            // Opening waits are evenly spaced: 1000 for the first entry, 2000 for the second and
            // so on.
            entry->wait = float(k + 1) * 1000.0f;
            entry->costRecord = entry->wait;
            m_entries.push_back(entry);
            ++k;
        }
        pairs.erase(pairs.begin() + std::ptrdiff_t(taken));
    }
    // The rest of the pool is padded so that it holds exactly kEntryCount entries. findFreeEntry
    // hands these out later, which makes the pool size the limit for turns and queued actions
    // together.
    while (k < uint32_t(kEntryCount)) {
        auto* entry = new BtlTimelineEntry(k);
        entry->partySide = true;
        entry->wait = float(k + 1) * 1000.0f;
        m_entries.push_back(entry);
        ++k;
    }
    // Field actions come after the padding because they need a free entry to settle in. An id of
    // -1 marks an empty place in the list.
    for (int32_t id : fieldActions)
        if (id != -1)
            scheduleFieldAction(id);
    if (m_hudTurn != nullptr) {
        createIconSlots();
        syncIconSlots();
    }
    // The first entry's character is announced as turn character and actor already here, while
    // m_current stays null until advance makes an entry current.
    if (!m_entries.empty()) {
        if (BtlChara* first = charaOf(m_entries.front())) {
            mgr->setTurnChara(first);
            if (first->getSide() == BTL_SIDE_PARTY)
                mgr->setLastPartyTurnChara(first);
            mgr->setActor(first);
        }
    }
}

// Keeps the order of the turns but drops queued actions that belong to a party member or a
// monster. Field actions without a character have side -1 and therefore stay.
void BtlTimeline::resetForRestart() {
    for (BtlTimelineEntry* entry : m_entries) {
        const int32_t side = sideOf(entry);
        if (entry->isAction && (side == BTL_SIDE_PARTY || side == BTL_SIDE_MONSTER))
            entry->clearEntry();
    }
    // The sort has to come before the new waits are dealt out, because they follow list order.
    // Waits of 350, 4200 and 9000 become 1000, 2000 and 3000.
    sortByWait();
    float wait = 1000.0f;
    for (BtlTimelineEntry* entry : m_entries) {
        if (!entry->isInUse())
            continue;
        entry->setWait(wait);
        wait += 1000.0f;
    }
}

// Reorders m_entries itself and numbers the entries in use from 1, with 0 for free ones. Searches
// that take the first match, such as findEntry, therefore find the soonest entry as of the last
// sort.
void BtlTimeline::sortByWait() {
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const BtlTimelineEntry* a, const BtlTimelineEntry* b) { return a->wait < b->wait; });
    int32_t order = 0;
    for (BtlTimelineEntry* entry : m_entries)
        entry->orderNo = entry->isInUse() ? ++order : 0;
}

// Waits are not touched here; they run down in advance. The cards can go on moving while the turn
// order stands still.
bool BtlTimeline::update(float dt) {
    // Sorts the entries by wait and numbers the cards, then marks the characters done this turn.
    updateIcons(dt);
    refreshDoneMarks();
    return true;
}

// Scans the whole list instead of trusting its order, since waits change between sorts. The strict
// comparison lets the earlier entry win a tie, as the stable sort does.
BtlTimelineEntry* BtlTimeline::findNextEntry() const {
    BtlTimelineEntry* best = nullptr;
    for (BtlTimelineEntry* entry : m_entries)
        if (isEligible(entry) && (best == nullptr || entry->wait < best->wait))
            best = entry;
    return best;
}

BtlTimelineEntry* BtlTimeline::findReadyEntry() const {
    BtlTimelineEntry* next = findNextEntry();
    return next != nullptr && next->wait <= 0.0f ? next : nullptr;
}

// Runs every active wait down by one time step, stopping at zero, and passes the elapsed time on
// to the characters and the ether callbacks.
void BtlTimeline::tick(float dt) {
    const BtlEtherFacts* ether = m_context != nullptr ? &m_context->getEtherFacts() : nullptr;
    for (BtlTimelineEntry* entry : m_entries) {
        if (!timeRuns(entry))
            continue;
        BtlChara* chara = charaOf(entry);
        float speed = 1.0f;
        float scale = 1.0f;
        if (chara == nullptr) {
            // A field action without a character has nobody whose status or side could change its
            // pace, so it runs at the plain rate.
            entry->wait = std::max(0.0f, entry->wait - kUnitsPerSecond * dt);
            continue;
        }
        // Slowdown and time scale apply to ordinary turns only; queued actions count down at the
        // plain rate. A status 26 value of 30 gives a speed of 0.7.
        if (!entry->isAction) {
            if (chara->hasStatus(26))
                speed = float(100 - chara->getStatusValue(26)) / 100.0f;
            if (ether != nullptr && ether->timeScale)
                scale = ether->timeScale(entry->partySide);
        }
        const float delta = -kUnitsPerSecond * speed * scale * dt;
        entry->wait = std::max(0.0f, entry->wait + delta);
        // The callback gets the full negative step, even when the wait itself stopped at zero
        // partway through it.
        if (ether != nullptr && ether->waitTicked)
            ether->waitTicked(chara, delta);
        // The character's own time follows the scale but not the status 26 slowdown.
        chara->advanceTime(kUnitsPerSecond * scale * dt);
        // An entry without an icon does not come due: on reaching zero it starts again from a full
        // wait.
        if (entry->wait <= 0.0f && entry->iconId < 0)
            entry->setWait(kFullWait);
    }
    // Cards are moved in a second pass, once all waits are final for this step.
    for (BtlTimelineEntry* entry : m_entries)
        entry->followIconWait(*this);
}

// The entry becomes current even when it has no character; the manager is then left as it was. The
// last party character is tracked apart, so it survives the turns of monsters.
void BtlTimeline::makeTurnCurrent(BtlTimelineEntry* entry) {
    m_current = entry;
    BtlCharaMgr* mgr = charaMgr();
    BtlChara* chara = charaOf(entry);
    if (mgr == nullptr || chara == nullptr)
        return;
    mgr->setTurnChara(chara);
    if (chara->getSide() == BTL_SIDE_PARTY)
        mgr->setLastPartyTurnChara(chara);
    mgr->setActor(chara);
}

// Runs time when nothing is due yet and starts the turn that comes due. True means a character's
// turn or queued action has begun; false means still waiting, no entries, no character, or a field
// action that was dealt with on the spot.
bool BtlTimeline::advance(float dt) {
    if (m_entries.empty())
        return false;
    BtlTimelineEntry* p = findNextEntry();
    // Time stands still while an entry is already due, so entries due together are served one
    // after another without the others losing wait.
    if (p == nullptr || p->wait > 0.0f) {
        tick(dt);
        BtlTimelineEntry* q = findReadyEntry();
        if (q == nullptr)
            return false;
        // Prefers the entry that was soonest before the tick. If waits of 5 and 3 both drop to 0,
        // a fresh search would return whichever is listed first, but p still names the one that
        // had 3. q is needed when p was null or is not due, for example after its wait was
        // restarted.
        if (p == nullptr || p->wait > 0.0f)
            p = q;
    }
    makeTurnCurrent(p);
    BtlChara* chara = charaOf(p);
    if (p->isFieldAction) {
        if (chara != nullptr)
            chara->exhaustActions();
        // The action starts and deals its hit; the action wait ends its run.
        if (m_context != nullptr && m_context->getFieldActNotices().actionDue)
            m_context->getFieldActNotices().actionDue(p->actionId);
        // Cleared only after the callback, because clearing sets actionId to -1.
        p->clearEntry();
        return false;
    }
    if (chara == nullptr)
        return false;
    if (p->isAction) {
        chara->leaveOneAction();
        // A queued action with a record counts as a turn start for its character only if the
        // record is of kind 3.
        if (p->record == nullptr || p->record->kind == 3)
            chara->onTurnStart();
    } else {
        if (chara->getCharaId() == UserDataEvent::getFlagValue4() && m_context != nullptr)
            m_context->setBattleVar(17, m_context->getBattleVar(17) + 1);
        // A monster's turn ends the party's chain of hits.
        if (chara->getSide() == BTL_SIDE_MONSTER && m_context != nullptr)
            m_context->push(BattleEvent::chainReset());
        chara->onTurnStart();
    }
    chara->setVar(29, 0);
    return true;
}

// Names the coming actor to the manager without running time or changing m_current. Null when
// nobody is eligible or the next entry has no character.
BtlChara* BtlTimeline::selectNextActor() {
    BtlTimelineEntry* entry = findNextEntry();
    BtlChara* chara = entry != nullptr ? charaOf(entry) : nullptr;
    if (chara != nullptr && charaMgr() != nullptr)
        charaMgr()->setActor(chara);
    return chara;
}

// Guesses which party member acts next if the costs gathered so far were settled now, and gives
// its battle id or -1.
int32_t BtlTimeline::predictNextPartyActor() const {
    const BtlTimelineEntry* best = nullptr;
    float bestWait = 0.0f;
    for (const BtlTimelineEntry* entry : m_entries) {
        if (!entry->partySide || !isEligible(entry))
            continue;
        float predicted = entry->wait;
        // The mean of the pending costs is added on top of the wait. An entry at wait 0 with costs
        // of 3000 and 5000 counts as 4000, so another member waiting at 3500 comes first.
        if (!entry->pendingCosts.empty())
            predicted += std::accumulate(entry->pendingCosts.begin(), entry->pendingCosts.end(), 0.0f) /
                         float(entry->pendingCosts.size());
        if (best == nullptr || predicted < bestWait) {
            best = entry;
            bestWait = predicted;
        }
    }
    return best != nullptr ? best->charaId : -1;
}

// Battle variable 31 and the result tell different things: the variable is 1 for any queued
// action, while the result is true only if the entry has a record of a kind other than 3. For the
// remaining queued actions the character decides its own action here and the result is false.
bool BtlTimeline::isAutomaticTurn() {
    if (m_context != nullptr)
        m_context->setBattleVar(31, 0);
    if (m_current == nullptr || !m_current->isAction)
        return false;
    if (m_context != nullptr)
        m_context->setBattleVar(31, 1);
    if (m_current->record != nullptr && m_current->record->kind != 3)
        return true;
    if (BtlChara* chara = charaOf(m_current))
        chara->decideAction();
    return false;
}

// Pushes the current entry's timed skill as an action and aims it. The steps depend on each other:
// the pushed action supplies the target group and filter, these build the selection, and the
// selection yields the target.
void BtlTimeline::prepareAutomaticAction() {
    BtlChara* chara = m_current != nullptr ? charaOf(m_current) : nullptr;
    if (chara == nullptr || m_current->record == nullptr)
        return;
    const TimedSkillRecord* record = m_current->record;
    BtlCharaAction* action = chara->pushAction(record->flag ? BTL_ACTION_SKILL : 1, m_current->actionId, 1,
                                               record->effectFiles[1], 0);
    if (action == nullptr)
        return;
    int32_t group = 0;
    int32_t filter = 0;
    action->getTargetType(group, filter);
    BtlCmdSelect* select = m_context != nullptr ? m_context->getCmdSelect() : nullptr;
    if (select == nullptr)
        return;
    select->build(group, filter);
    // The entry's stored target is passed in as the wish. If no target is found, the action stays
    // pushed but is not aimed here.
    BtlChara* target = select->pickTarget(m_current->targetId, group);
    if (target == nullptr)
        return;
    select->resolveTargets(target->getBattleId(), action->getRange());
    if (BtlCharaMgr* mgr = charaMgr())
        mgr->setTarget(target);
    chara->retargetCurrentAction(target->getBattleId());
}

// Gives the battle's record for a skill id, or null if there is none. Entries keep the returned
// pointer, which stays valid because the table is static and does not change once built.
const TimedSkillRecord* BtlTimeline::findTimedSkill(int32_t skillId) {
    // The battle reads the shared timed-skill table's six values as start wait, interval, kind,
    // repeats, entry count and icon; the records are built once from it. They are kept in static
    // storage, not the heaps: a table the heaps held would be freed at exit after the heaps are
    // gone.
    struct Table {
        TimedSkillRecord records[kSkillIdCount];
        int32_t count = 0;
    };
    static const Table table = [] {
        Table out;
        for (int32_t id = 0; id < kSkillIdCount; ++id)
            if (const TimedSkillEffect* effect = ::findTimedSkill(id)) {
                TimedSkillRecord& record = out.records[out.count++];
                record.flag = effect->enabled;
                record.skillId = effect->skillId;
                record.effectFiles[0] = effect->startScript;
                record.effectFiles[1] = effect->tickScript;
                record.startWait = effect->firstDelayMs;
                record.interval = effect->intervalMs;
                record.kind = effect->reserved0;
                record.repeats = effect->count;
                record.entryCount = effect->kind;
                record.icon = effect->reserved1;
            }
        return out;
    }();
    for (int32_t i = 0; i < table.count; ++i)
        if (table.records[i].skillId == skillId)
            return &table.records[i];
    return nullptr;
}

void BtlTimeline::finishAction(BtlChara* chara, float cost) {
    if (chara == nullptr)
        return;
    int32_t percent = -1;
    if (chara->hasSkillEffect(217) && randInt(100) < chara->getSkillEffectTotal(217, 0))
        percent = chara->getSkillEffectTotal(217, 1);
    if (chara->hasStatus(7) && randInt(100) < chara->getStatusValue(7))
        percent = 35;
    if (chara->hasStatus(13) && randInt(100) < chara->getStatusValue(13) + chara->getVar(6)) {
        chara->addVar(6, -chara->getStatusParam(13));
        percent = 100;
    }
    if (percent >= 0) {
        const float cut = cost * float(percent) / 100.0f;
        cost -= cut;
        hastenChara(chara, cut);
    }
    cost = std::clamp(cost, 0.0f, kFullWait);
    if (m_current != nullptr && !m_current->isAction) {
        // Waiting costs HP (status 83) or MP (status 84) by the status value's percent of the cost,
        // never the last point; the damage HUD shows the loss.
        BattleEvents* numbers = m_context != nullptr ? &m_context->events() : nullptr;
        const auto waitCost = [&](int32_t status, int32_t param) {
            const int64_t scaled = int64_t(truncToInt32(cost)) * chara->getStatusValue(status) / 100;
            return int32_t(std::min<int64_t>(scaled, chara->getParam(param) - 1));
        };
        if (chara->hasStatus(83)) {
            const int32_t amount = waitCost(83, 1);
            if (amount > 0) {
                chara->loseHp(amount);
                if (numbers != nullptr)
                    numbers->push(BattleEvent::numberShown(amount, 0, chara));
            }
        }
        if (chara->hasStatus(84)) {
            const int32_t amount = waitCost(84, 2);
            if (amount > 0) {
                chara->loseMp(amount);
                if (numbers != nullptr)
                    numbers->push(BattleEvent::numberShown(amount, 1, chara));
            }
        }
    }
    chara->setVar(16, truncToInt32(cost));
    if (m_current != nullptr) {
        if (m_current->record != nullptr || m_current->isAction) {
            if (m_current->consumeRepeat())
                m_current->clearEntry();
            else if (m_current->record != nullptr)
                m_current->setWait(float(m_current->record->startWait));
        } else {
            m_current->pendingCosts.push_back(cost);
        }
    }
    chara->setActionsTaken(chara->getActionsTaken() + 1);
    if (chara->getSide() == BTL_SIDE_MONSTER && m_current != nullptr && !m_current->isAction)
        chara->chargeGauge();
    if (!chara->hasActionsLeft() && m_current != nullptr)
        m_current->costRecord = 0.0f;
}

void BtlTimeline::settlePendingCosts() {
    if (m_current == nullptr)
        return;
    const size_t n = std::max<size_t>(1, m_current->pendingCosts.size());
    const float sum = std::accumulate(m_current->pendingCosts.begin(), m_current->pendingCosts.end(), 0.0f);
    m_current->setWait(sum / float(n));
    m_current->pendingCosts.clear();
}

void BtlTimeline::pushPendingCost(const BtlChara* chara, float cost) {
    if (BtlTimelineEntry* entry = findEntry(chara, false, false))
        entry->pendingCosts.push_back(cost);
}

void BtlTimeline::popPendingCost(const BtlChara* chara) {
    BtlTimelineEntry* entry = findEntry(chara, false, false);
    if (entry != nullptr && !entry->pendingCosts.empty())
        entry->pendingCosts.pop_back();
}

void BtlTimeline::clearPendingCosts(const BtlChara* chara) {
    if (BtlTimelineEntry* entry = findEntry(chara, false, false))
        entry->pendingCosts.clear();
}

float BtlTimeline::getEntryWait(const BtlChara* chara, bool actionEntries) const {
    const BtlTimelineEntry* entry = findEntry(chara, actionEntries, false);
    return entry != nullptr ? entry->wait : 0.0f;
}

void BtlTimeline::delayChara(const BtlChara* chara, float amount) {
    std::vector<BtlTimelineEntry*> entries;
    collectEntries(entries, chara, false, false);
    for (BtlTimelineEntry* entry : entries)
        entry->wait = std::max(0.0f, entry->wait + amount);
    placeCharaIcon(chara);
}

void BtlTimeline::hastenChara(const BtlChara* chara, float amount) {
    std::vector<BtlTimelineEntry*> entries;
    collectEntries(entries, chara, false, false);
    for (BtlTimelineEntry* entry : entries)
        entry->wait = std::max(0.0f, entry->wait - amount);
    placeCharaIcon(chara);
}

void BtlTimeline::hastenCharaOrReset(const BtlChara* chara, float amount, float resetWait) {
    std::vector<BtlTimelineEntry*> entries;
    collectEntries(entries, chara, false, false);
    for (BtlTimelineEntry* entry : entries) {
        entry->wait -= amount;
        if (entry->wait <= 0.0f)
            entry->setWait(resetWait);
    }
    placeCharaIcon(chara);
}

void BtlTimeline::addChara(BtlChara* chara, float wait) {
    if (chara == nullptr)
        return;
    BtlTimelineEntry* entry = findFreeEntry(wait);
    if (entry == nullptr)
        return;
    entry->reset(false, chara->getIndex(), chara->getBattleId(), nullptr, 0, -1, -1);
    entry->partySide = false;
    entry->setWait(wait);
    showNewIcon(entry, chara, false, true);
}

void BtlTimeline::onCharaDown(BtlChara* chara, bool keepEntries) {
    if (chara == nullptr)
        return;
    for (BtlTimelineEntry* entry : m_entries)
        if (entry->charaId == chara->getBattleId() && entry->record != nullptr &&
            (entry->record->kind == 2 || entry->record->kind == 3))
            entry->clearEntry();
    std::vector<BtlTimelineEntry*> entries;
    collectEntries(entries, chara, false, false);
    for (BtlTimelineEntry* entry : entries) {
        if (chara->getSide() == BTL_SIDE_PARTY || keepEntries) {
            entry->setDownMark(true);
        } else {
            const float wait = entry->wait;
            entry->clearEntry();
            entry->wait = wait;
        }
    }
}

void BtlTimeline::onCharaRevived(const BtlChara* chara) {
    std::vector<BtlTimelineEntry*> entries;
    collectEntries(entries, chara, false, false);
    for (BtlTimelineEntry* entry : entries)
        entry->setDownMark(false);
}

void BtlTimeline::onCharaRemoved(const BtlChara* chara) {
    if (chara == nullptr || chara->getBattleId() < 0)
        return;
    for (BtlTimelineEntry* entry : m_entries) {
        if (entry->charaId != chara->getBattleId())
            continue;
        const float wait = entry->wait;
        entry->clearEntry();
        entry->wait = wait;
    }
    m_costMembers.erase(std::remove(m_costMembers.begin(), m_costMembers.end(), chara), m_costMembers.end());
}

BtlTimelineEntry* BtlTimeline::queueTimedSkill(BtlChara* chara, const TimedSkillRecord* record, int32_t skillIndex,
                                               int32_t targetId, int32_t extraRepeats, int32_t extraEntries) {
    if (chara == nullptr || record == nullptr)
        return nullptr;
    std::vector<BtlTimelineEntry*> reusable;
    if (record->kind != 0)
        collectEntriesOfAction(reusable, skillIndex);
    int32_t uses = record->repeats;
    if (record->repeats >= 0)
        uses += extraRepeats;
    if (uses == 0)
        return nullptr;
    const int32_t side = chara->getSide();
    BtlTimelineEntry* last = nullptr;
    size_t nextReusable = 0;
    for (int32_t i = 0; i < extraEntries + record->entryCount; ++i) {
        const float wait = float(record->interval * i + record->startWait);
        BtlTimelineEntry* entry = nullptr;
        bool reused = false;
        if (nextReusable < reusable.size()) {
            entry = reusable[nextReusable++];
            reused = true;
        } else {
            if (isSideFull(side) && !removeLastActionEntry(side))
                return nullptr;
            entry = findFreeEntry(0.0f);
        }
        if (entry == nullptr)
            return nullptr;
        const float kept = entry->wait;
        entry->partySide = side == BTL_SIDE_PARTY;
        entry->reset(true, record->icon, chara->getBattleId(), record, uses, skillIndex, targetId);
        entry->setWait(reused ? kept : wait);
        showNewIcon(entry, chara, true, true);
        last = entry;
    }
    return last;
}

int32_t BtlTimeline::countActionEntries(int32_t side) const {
    int32_t count = 0;
    for (const BtlTimelineEntry* entry : m_entries)
        if (entry->isAction && entry->isInUse() && (side == -1 || sideOf(entry) == side))
            ++count;
    return count;
}

bool BtlTimeline::isSideFull(int32_t side) const {
    int32_t limit = kPartyActionLimit;
    if (side != BTL_SIDE_PARTY) {
        int32_t party = 0;
        int32_t monsters = 0;
        if (BtlCharaMgr* mgr = charaMgr())
            mgr->countAlive(party, monsters);
        limit = std::max(0, kActionLimit - monsters);
    }
    return countActionEntries(side) >= limit;
}

BtlTurnNotices BtlTimeline::noticesTo(BtlTimeline* timeline) {
    BtlTurnNotices notices;
    if (timeline == nullptr)
        return notices;
    notices.actionFinished = [timeline](BtlChara* chara, float wait) { timeline->finishAction(chara, wait); };
    notices.delayed = [timeline](const BtlChara* chara, float amount) {
        timeline->delayChara(chara, amount);
    };
    notices.pendingCostDropped = [timeline](const BtlChara* chara) { timeline->popPendingCost(chara); };
    notices.fell = [timeline](BtlChara* chara, bool revivable) { timeline->onCharaDown(chara, revivable); };
    notices.revived = [timeline](const BtlChara* chara) { timeline->onCharaRevived(chara); };
    notices.followUpAsked = [timeline](BtlChara* owner, int32_t skillId, int32_t skillIndex,
                                       int32_t targetId) {
        if (const TimedSkillRecord* record = findTimedSkill(skillId))
            timeline->queueTimedSkill(owner, record, skillIndex, targetId, 0, 0);
    };
    notices.partJoined = [timeline](BtlChara* part) { timeline->addChara(part, 0.0f); };
    notices.left = [timeline](const BtlChara* chara) { timeline->onCharaRemoved(chara); };
    notices.targetsMarked = [timeline](const BtlChara* cursor, const std::vector<BtlChara*>& targets) {
        timeline->markTargets(cursor, targets);
    };
    notices.targetMarksCleared = [timeline] { timeline->clearTargetMarks(); };
    notices.sideFull = [timeline](int32_t side) { return timeline->isSideFull(side); };
    return notices;
}

bool BtlTimeline::removeLastActionEntry(int32_t side) {
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if ((*it)->isAction && (*it)->isInUse() && sideOf(*it) == side) {
            (*it)->clearEntry();
            return true;
        }
    }
    return false;
}

void BtlTimeline::removeActionEntries(int32_t side) {
    for (BtlTimelineEntry* entry : m_entries)
        if (entry->isAction && (side == -1 || sideOf(entry) == side))
            entry->clearEntry();
}

void BtlTimeline::addActionRepeats(int32_t amount, int32_t side) {
    for (BtlTimelineEntry* entry : m_entries)
        if (entry->isAction && entry->isInUse() && sideOf(entry) == side)
            entry->repeats = std::clamp(entry->repeats + amount, 0, 9);
}

void BtlTimeline::scheduleFieldAction(int32_t fieldActionId) {
    // The field-action table: word 1 is the action's wait, word 31 its icon.
    const BtlBuiltInSkill* record = getBuiltInSkill(fieldActionId);
    if (record == nullptr)
        return;
    const int32_t wait = record->zero;
    const int32_t icon = record->zero2;
    BtlTimelineEntry* entry = findFreeEntry(float(wait));
    if (entry == nullptr)
        return;
    BtlCharaMgr* mgr = charaMgr();
    const int32_t target = mgr != nullptr && mgr->getTarget() != nullptr ? mgr->getTarget()->getBattleId() : -1;
    entry->reset(true, icon, target, nullptr, 0, fieldActionId, -1);
    entry->isFieldAction = true;
    entry->setWait(float(wait));
    showNewIcon(entry, charaOf(entry), false, false);
}

void BtlTimeline::noteActionCost(BtlChara* chara) {
    if (chara == nullptr || chara->getCurrentAction() == nullptr)
        return;
    BtlTimelineEntry* entry = findEntry(chara, false, true);
    if (entry == nullptr)
        return;
    entry->costRecord = float(chara->getCurrentAction()->getWait());
    if (chara->getSide() == BTL_SIDE_PARTY &&
        std::find(m_costMembers.begin(), m_costMembers.end(), chara) == m_costMembers.end())
        m_costMembers.push_back(chara);
}

void BtlTimeline::clearActionCost(BtlChara* chara) {
    if (BtlTimelineEntry* entry = findEntry(chara, false, true))
        entry->costRecord = 0.0f;
    m_costMembers.erase(std::remove(m_costMembers.begin(), m_costMembers.end(), chara), m_costMembers.end());
    sortByWait();
}

BtlTimelineEntry* BtlTimeline::findEntry(const BtlChara* chara, bool actionEntries, bool flag) const {
    if (chara == nullptr)
        return nullptr;
    for (BtlTimelineEntry* entry : m_entries)
        if (entry->charaId == chara->getBattleId() && entry->isInUse() && matchesClass(entry, actionEntries, flag))
            return entry;
    return nullptr;
}

void BtlTimeline::collectEntries(std::vector<BtlTimelineEntry*>& out, const BtlChara* chara, bool actionEntries,
                                 bool flag) const {
    if (chara == nullptr)
        return;
    for (BtlTimelineEntry* entry : m_entries)
        if (entry->charaId == chara->getBattleId() && entry->isInUse() && matchesClass(entry, actionEntries, flag))
            out.push_back(entry);
}

BtlTimelineEntry* BtlTimeline::findFreeEntry(float wait) const {
    BtlTimelineEntry* lastFree = nullptr;
    for (BtlTimelineEntry* entry : m_entries) {
        if (entry->isInUse())
            continue;
        if (entry->wait <= wait)
            return entry;
        lastFree = entry;
    }
    return lastFree;
}

void BtlTimeline::collectEntriesOfAction(std::vector<BtlTimelineEntry*>& out, int32_t actionId) const {
    for (BtlTimelineEntry* entry : m_entries)
        if (entry->actionId == actionId)
            out.push_back(entry);
}

void BtlTimeline::getTurnOrder(std::vector<int32_t>& out) const {
    std::vector<const BtlTimelineEntry*> inUse;
    for (const BtlTimelineEntry* entry : m_entries)
        if (entry->isInUse() && !entry->isAction)
            inUse.push_back(entry);
    std::stable_sort(inUse.begin(), inUse.end(),
                     [](const BtlTimelineEntry* a, const BtlTimelineEntry* b) { return a->wait < b->wait; });
    for (const BtlTimelineEntry* entry : inUse)
        out.push_back(entry->charaId);
}

void BtlTimeline::bindHud(BtlTurnCards* turn, const ambrix::AXLayout* basicLayout) {
    m_hudTurn = turn;
    m_basicLayout = basicLayout;
    static constexpr const char* kBarPaneNames[kBarPointCount] = {"tml_pl_1_0003", "tml_pr_1_0003", "tml_center_b"};
    for (int32_t point = 0; point < kBarPointCount; ++point) {
        vxgl::scl::CPaneBase* pane = basicLayout != nullptr ? basicLayout->findPane(kBarPaneNames[point]) : nullptr;
        const vxgl::scl::S_FLOAT_VECTOR4 position = pane != nullptr ? pane->getPosition() : vxgl::scl::S_FLOAT_VECTOR4{};
        m_barPoints[point] = Vector3(position.x, position.y, position.z);
    }
}
