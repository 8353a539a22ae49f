// The character manager's group selections, group operations and counts.
#include <algorithm>

#include "battle/model/chara/BtlTargetSelection.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "vxgl/math/Random.h"

namespace {

// Bits combined in SelectionCode::criteria. A character matches a code as soon as one of the set
// bits applies, so kActorSide | kTargetSide means either side, not both.
enum Criterion : uint32_t {
    kActorSide = 1u << 0,
    kTargetSide = 1u << 1,
    kPartnerSide = 1u << 2,
    kKindA = 1u << 3,
    kKindB = 1u << 4,
    kIdZero = 1u << 5,
};

// One row of the selection table. exclude turns the result round, so the row takes whoever met
// none of the criteria. kindA and kindB are compared only when their bit is set; -1 fills them
// otherwise.
struct SelectionCode {
    bool exclude;
    uint32_t criteria;
    int32_t kindA;
    int32_t kindB;
};

// Codes 0 .. 23; any other code includes nobody.
constexpr SelectionCode kSelectionCodes[] = {
    {false, kActorSide | kTargetSide, -1, -1},              // 0
    {true, kActorSide, -1, -1},                             // 1
    {true, kTargetSide, -1, -1},                            // 2
    {true, kActorSide | kTargetSide, -1, -1},               // 3
    {false, kActorSide, -1, -1},                            // 4
    {false, kTargetSide, -1, -1},                           // 5
    {false, kKindA, 0, -1},                                 // 6
    {false, kKindA, 1, -1},                                 // 7
    {true, 0, -1, -1},                                      // 8
    {false, kPartnerSide, -1, -1},                          // 9
    {false, kActorSide | kPartnerSide, -1, -1},             // 10
    {false, kTargetSide | kPartnerSide, -1, -1},            // 11
    {true, kPartnerSide, -1, -1},                           // 12
    {true, kActorSide | kPartnerSide, -1, -1},              // 13
    {true, kTargetSide | kPartnerSide, -1, -1},             // 14
    {false, 0, -1, -1},                                     // 15
    {false, 0, -1, -1},                                     // 16
    {false, 0, -1, -1},                                     // 17
    {true, kActorSide | kTargetSide | kPartnerSide, -1, -1}, // 18
    {true, kTargetSide | kKindA | kKindB, 2, 3},            // 19
    {false, kKindA | kKindB, 0, 1},                         // 20
    {true, kActorSide | kKindA, 0, -1},                     // 21
    {true, kActorSide | kKindA, 1, -1},                     // 22
    {false, kIdZero, -1, -1},                               // 23
};

// The character is the reference, or a monster sharing its placement number (a boss and its
// parts count as one side).
bool sameSide(const BtlChara* chara, const BtlChara* reference) {
    if (reference == nullptr)
        return false;
    // The side is tested on chara alone: a party member passed as chara matches only itself, while
    // a monster with placement number 2 also matches a different reference that has number 2.
    return chara == reference ||
           (chara->getSide() == BTL_SIDE_MONSTER && chara->getPlacementNo() == reference->getPlacementNo());
}

} // namespace

// Appends to out in the order of m_charas and does not clear it, so a caller that reuses a vector
// must empty it first, as resetAfterTurn does. A selection outside the table adds nobody.
void BtlCharaMgr::collectCharas(std::vector<BtlChara*>& out, int32_t selection, int32_t stateMask) const {
    if (selection < 0 || selection >= int32_t(std::size(kSelectionCodes)))
        return;
    const SelectionCode& code = kSelectionCodes[selection];
    const std::vector<BtlChara*>* targetList = nullptr;
    if (m_battle != nullptr && m_battle->getTargetSelection() != nullptr)
        targetList = &m_battle->getTargetSelection()->getTargets();
    for (BtlChara* chara : m_charas) {
        bool match = false;
        if ((code.criteria & kActorSide) && m_actor != nullptr && sameSide(chara, m_actor))
            match = true;
        // The target side is wider than m_target: the entries of the battle's target list count
        // too, so an action on several characters selects them all, along with monsters that share
        // a placement number with one of them.
        if (!match && (code.criteria & kTargetSide)) {
            if (m_target != nullptr && sameSide(chara, m_target))
                match = true;
            if (!match && targetList != nullptr)
                for (const BtlChara* listed : *targetList)
                    if (sameSide(chara, listed)) {
                        match = true;
                        break;
                    }
        }
        // m_partner2 is looked at only while m_partner1 is set, and it matches by identity alone,
        // whereas m_partner1 also brings in monsters with its placement number.
        if (!match && (code.criteria & kPartnerSide) && m_partner1 != nullptr)
            match = chara == m_partner1 || chara == m_partner2 || sameSide(chara, m_partner1);
        if (!match && (code.criteria & kKindA) && chara->getSide() == code.kindA)
            match = true;
        if (!match && (code.criteria & kKindB) && chara->getSide() == code.kindB)
            match = true;
        if (!match && (code.criteria & kIdZero) && chara->getCharaId() == 0)
            match = true;
        // Code 8 has no criteria and excludes, so everybody is taken; codes 15 to 17 have none and
        // include, so they take nobody. With m_actor null, code 1 likewise leaves nobody out. The
        // state check follows the inversion and therefore narrows excluding codes as well.
        const bool take = code.exclude ? !match : match;
        if (take && chara->isInState(stateMask))
            out.push_back(chara);
    }
}

BtlChara* BtlCharaMgr::pickRandomChara(int32_t selection, int32_t stateMask) const {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, stateMask);
    // An empty group has to return here, since the range below would run from 0 to -1. With three
    // characters the index is drawn from 0 to 2.
    if (group.empty())
        return nullptr;
    return group[size_t(randRange(0, int32_t(group.size()) - 1))];
}

void BtlCharaMgr::setGroupVisible(bool visible, int32_t selection) {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (BtlChara* chara : group) {
        // Showing leaves out escaped and fallen monsters, so that making a whole group visible
        // does not bring them back on screen. Hiding has no such exception.
        if (visible && chara->getSide() == BTL_SIDE_MONSTER &&
            (chara->getFlag(BTL_FLAG_ESCAPED) || !chara->getFlag(BTL_FLAG_ALIVE)))
            continue;
        chara->setModelVisible(visible);
        // A character another model mirrors (a partner) is switched through it as well.
        if (chara->getSide() != BTL_SIDE_MONSTER) {
            if (visible)
                chara->showModel();
            else
                chara->hideModel();
        }
    }
}

// The group is complete before the first flag changes, so writing a flag that the state check
// reads cannot alter who is in it.
void BtlCharaMgr::setGroupFlag(int32_t flagIndex, bool value, int32_t selection) {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (BtlChara* chara : group)
        chara->setFlag(flagIndex, value);
}

void BtlCharaMgr::fadeGroupColour(const Vector4& colour, float seconds, int32_t curve, int32_t selection) {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (BtlChara* chara : group) {
        // Support characters keep their colour whatever the selection. The others fade over time
        // only while flagged as animating; without the flag the colour is set in one step, and
        // seconds and curve go unused.
        if (chara->getSide() == BTL_SIDE_SUPPORT)
            continue;
        if (chara->getFlag(BTL_FLAG_ANIMATES))
            chara->fadeModelColor(colour, seconds, curve);
        else
            chara->setModelColor(colour);
    }
}

// One fading model is enough for true, so a wait on this lasts as long as the slowest fade.
// Characters without a model and an empty group count as finished.
bool BtlCharaMgr::isGroupFading(int32_t selection) const {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (const BtlChara* chara : group)
        if (chara->getModel() != nullptr && chara->getModel()->isColorFading())
            return true;
    return false;
}

void BtlCharaMgr::setGroupScaleCurve(const Vector3& scale, float seconds, int32_t curve, int32_t selection) {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (BtlChara* chara : group)
        if (chara->getModel() != nullptr)
            chara->getModel()->setScaleCurve(scale, seconds, curve);
}

bool BtlCharaMgr::isGroupScaling(int32_t selection) const {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (const BtlChara* chara : group)
        if (chara->getModel() != nullptr && chara->getModel()->isScaling())
            return true;
    return false;
}

void BtlCharaMgr::playGroupMotion(int32_t motion, float blend, int32_t selection) {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (BtlChara* chara : group)
        chara->changeModelMotion(motion, blend);
}

void BtlCharaMgr::resetGroupPositions(int32_t selection) {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (BtlChara* chara : group)
        chara->setModelPosition(chara->getModelHomePosition());
}

void BtlCharaMgr::resetGroupState(int32_t selection) {
    std::vector<BtlChara*> group;
    // Only the living are taken, because resetPose would put defeated characters back into their
    // idle pose as well.
    collectCharas(group, selection, BTL_STATE_ALIVE);
    for (BtlChara* chara : group)
        chara->resetPose(true);
}

void BtlCharaMgr::playGroupIdle(int32_t selection) {
    std::vector<BtlChara*> group;
    collectCharas(group, selection, 0);
    for (BtlChara* chara : group) {
        // The render state first (the bounds follow the model), then the idle motion.
        chara->refreshModel();
        chara->playIdleMotion();
    }
}

void BtlCharaMgr::defeatGroup(int32_t selection) {
    std::vector<BtlChara*> group;
    // The alive mask keeps out characters that are already defeated. Running onDefeated on a
    // monster again would report another kill and add its treasure a second time.
    collectCharas(group, selection, BTL_STATE_ALIVE);
    for (BtlChara* chara : group) {
        // HP and the alive flag are cleared first, so that onDefeated and whatever it calls find
        // the character already dead.
        chara->setParam(1, 0);
        chara->setFlag(BTL_FLAG_ALIVE, false);
        chara->onDefeated(false);
    }
}

bool BtlCharaMgr::runQueuedAction(int32_t actionId) {
    // A walk over a copy: an action may create or queue characters.
    const std::vector<BtlChara*> charas = m_charas;
    // contains comes first because an earlier character's action may have removed this one, and
    // the copied pointer must not be followed then. The walk ends at the first character that runs
    // the action.
    for (BtlChara* chara : charas)
        if (contains(chara) && chara->runActionById(actionId))
            return true;
    return false;
}

bool BtlCharaMgr::tryReactionsAt(int32_t timing, BtlChara* acting, BtlChara* target, BtlChara* first) {
    // A walk over a copy: a reaction queues actions and may end rules, not characters, but the
    // list must not move under the walk either way.
    const std::vector<BtlChara*> charas = m_charas;
    // The first character whose rules react ends the walk, so the list order decides when several
    // could.
    for (BtlChara* chara : charas)
        if (contains(chara) && chara->getReactions().tryReactions(timing, acting, target, first))
            return true;
    return false;
}

bool BtlCharaMgr::findReactionWithAction(BtlChara* acting, BtlChara* target) {
    // Timing 0 passes the front of the character list as first, or null for an empty list, where
    // front() would be undefined. findReaction uses timing 1 and passes no first character.
    return tryReactionsAt(0, acting, target, m_charas.empty() ? nullptr : m_charas.front());
}

bool BtlCharaMgr::findReaction(BtlChara* acting, BtlChara* target) { return tryReactionsAt(1, acting, target, nullptr); }

void BtlCharaMgr::notifyHelp(int32_t timing, BtlChara* acting, BtlChara* target) {
    if (m_battle == nullptr || !m_battle->getHelpOffer())
        return;
    // The offer is copied, so each character is shown the same one even if an answer changes the
    // battle's own. Unlike tryReactionsAt, the walk does not stop at a success.
    const BtlHelpOffer offer = m_battle->getHelpOffer();
    const std::vector<BtlChara*> charas = m_charas;
    for (BtlChara* chara : charas)
        if (contains(chara))
            chara->getReactions().tryHelp(offer, timing, acting, target);
}

// Both outputs are reset, so their earlier contents do not matter. Living characters of other
// sides, such as support, are in neither count.
void BtlCharaMgr::countAlive(int32_t& outParty, int32_t& outMonsters) const {
    outParty = 0;
    outMonsters = 0;
    for (const BtlChara* chara : m_charas) {
        if (!chara->getFlag(BTL_FLAG_ALIVE))
            continue;
        if (chara->getSide() == BTL_SIDE_PARTY)
            ++outParty;
        else if (chara->getSide() == BTL_SIDE_MONSTER)
            ++outMonsters;
    }
}

bool BtlCharaMgr::isCharaIdAlive(int32_t charaId) const {
    // A fallen character with this id does not settle the answer; the search goes on in case a
    // living one has the same id.
    for (const BtlChara* chara : m_charas)
        if (chara->getCharaId() == charaId && chara->getFlag(BTL_FLAG_ALIVE))
            return true;
    return false;
}

int32_t BtlCharaMgr::countKind(int32_t kind) const {
    return int32_t(std::count_if(m_charas.begin(), m_charas.end(),
                                 [kind](const BtlChara* c) { return c->getSide() == kind; }));
}

int32_t BtlCharaMgr::maxParam(int32_t kind, int32_t param) const {
    int32_t best = 0;
    bool any = false;
    for (const BtlChara* chara : m_charas) {
        if (chara->getSide() != kind)
            continue;
        // The first match replaces the starting 0, so values of -5 and -2 give -2 and not 0. A
        // side with nobody in it still returns 0.
        best = any ? std::max(best, chara->getParam(param)) : chara->getParam(param);
        any = true;
    }
    return best;
}

int32_t BtlCharaMgr::sumParam(int32_t kind, int32_t param) const {
    int32_t sum = 0;
    for (const BtlChara* chara : m_charas)
        if (chara->getSide() == kind)
            sum += chara->getParam(param);
    return sum;
}

int32_t BtlCharaMgr::averageParam(int32_t kind, int32_t param) const {
    const int32_t count = countKind(kind);
    // Count and sum both include defeated characters, and the division drops the fraction: 10 over
    // 3 characters gives 3. The check avoids dividing by zero for an absent side.
    return count > 0 ? sumParam(kind, param) / count : 0;
}

void BtlCharaMgr::publishPartyMaxima() {
    if (m_battle == nullptr)
        return;
    int32_t running = 0;
    int32_t max18 = 0;
    int32_t max17 = 0;
    for (const BtlChara* chara : m_charas) {
        if (chara->getSide() != BTL_SIDE_PARTY)
            continue;
        running = std::max(running, chara->getParam(19)) + chara->sumSkillEffectValue(396, 0);
        max18 = std::max(max18, chara->getParam(18));
        max17 = std::max(max17, chara->getParam(17));
    }
    // BtlCharaMonster::rollDrop reads variable 10 as a percentage bonus on drop rates, so this has
    // to run before the rolls for the party's values to count. Without party members all three
    // variables become 0.
    m_battle->setBattleVar(10, running);
    m_battle->setBattleVar(11, max18);
    m_battle->setBattleVar(12, max17);
}
