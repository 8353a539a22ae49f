// The party member in battle.
#include "battle/chara/BtlCharaParty.h"

#include <algorithm>
#include <vector>

#include "battle/BtlBoss.h"
#include "battle/BtlCmdSelect.h"
#include "battle/BtlEtherMgr.h"
#include "battle/BtlPartyList.h"
#include "battle/BtlSupportChara.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlCharaMgr.h"
#include "battle/chara/BtlFormula.h"
#include "core/GameObjectHeap.h"
#include "core/PartySkillQueries.h"
#include "core/SkillQueries.h"
#include "save/PartyMember.h"
#include "save/UserDataEvent.h"
#include "save/UserDataParty.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Puts a saved party member into battle. Parameters are copied from the member's record at
// construction, and storeParams writes HP and MP back. Skills are addressed by their index in that
// record, though a battle variable can force one skill id for every index. Support members belong
// to the party member: they are created for boss battles, charge as its time advances and have
// their own damage and healing. Queries on a missing record give neutral answers such as 0, false
// or -1.
constexpr int32_t kPartyParamCap = 999;
// The event flag of support member n is flag kSupportFlagBase + n.
constexpr int32_t kSupportFlagBase = 36;

} // namespace

// The character id has to be set before createModel, which is given that id. Without a record the
// id is -1, and both parameters and supports are left out.
BtlCharaParty::BtlCharaParty(GameModeBattle* battle, int32_t memberNo) : BtlChara(battle), m_memberNo(memberNo) {
    m_index = memberNo;
    const PartyMember* record = getMember();
    setCharaId(record != nullptr ? record->getCharaId() : -1);
    createModel(getCharaId(), false);
    setFlag(BTL_FLAG_COMBATANT, true);
    if (record != nullptr) {
        loadParams();
        createSupports();
    }
}

// Outside boss battles the member gets no supports at all, so the loops over getSupports then have
// nothing to do. An id of -1 is passed over.
void BtlCharaParty::createSupports() {
    GameModeBattle* battle = getBattle();
    const BtlBoss* boss = battle != nullptr ? battle->getBoss() : nullptr;
    if (boss == nullptr || !boss->isBossBattle())
        return;
    std::vector<int32_t> ids;
    UserDataParty::getEquipedSupporters(m_memberNo, ids);
    for (int32_t id : ids)
        if (id != -1)
            addSupport(createGameObject<BtlSupportChara>(this, id));
}

// The state is tested after the base class has advanced. With a support speed scale of 1.5, 2
// units of time reach each support as 3.
bool BtlCharaParty::advanceTime(float units) {
    const bool result = BtlChara::advanceTime(units);
    // Support members charge only while their member can act.
    if (isInState(BTL_STATE_CAN_ACT)) {
        // The ether's support kind makes them charge faster while it runs.
        const BtlEtherMgr* ether = getBattle() != nullptr ? getBattle()->getEtherMgr() : nullptr;
        const float scale = ether != nullptr ? ether->getSupportSpeedScale() : 1.0f;
        for (BtlSupportChara* support : getSupports())
            support->advance(units * scale);
    }
    return result;
}

BtlSupportChara* BtlCharaParty::findSupport(int32_t supportId) const {
    for (BtlSupportChara* support : getSupports())
        if (support->getSupportId() == supportId)
            return support;
    return nullptr;
}

int32_t BtlCharaParty::countActiveSupports() const {
    int32_t n = 0;
    for (const BtlSupportChara* support : getSupports())
        n += support->isActive() ? 1 : 0;
    return n;
}

int32_t BtlCharaParty::countInactiveSupports() const {
    return int32_t(getSupports().size()) - countActiveSupports();
}

void BtlCharaParty::healSupports(int32_t amount) {
    for (BtlSupportChara* support : getSupports())
        if (support->isActive())
            support->heal(amount);
}

// Unlike advanceTime, this adds the charge directly, with neither the state test nor the ether
// scale.
void BtlCharaParty::updateSupports(float units) {
    for (BtlSupportChara* support : getSupports())
        support->addCharge(units);
}

void BtlCharaParty::onTurnStartSupports() {
    for (BtlSupportChara* support : getSupports())
        support->countTurn();
}

PartyMember* BtlCharaParty::getMember() const {
    return m_memberNo >= 0 && m_memberNo < UserDataParty::kSlotCount ? UserDataParty::getMember(m_memberNo)
                                                                      : nullptr;
}

// Slot 0 is the level, 1 and 2 are current HP and MP, and the slots from 3 on follow the record's
// order starting at kRecordMaxHp.
void BtlCharaParty::loadParams() {
    PartyMember* record = getMember();
    if (record == nullptr)
        return;
    // Refreshes the record's derived values first, so that the copy below does not pick up stale
    // ones.
    record->recalcParams();
    int32_t base[kParamCount] = {};
    base[0] = record->getLevel();
    base[1] = record->getParam(0);
    base[2] = record->getParam(1);
    for (int32_t i = 0; i < kParamCount - 3; ++i)
        base[3 + i] = record->getParam(kRecordMaxHp + i);
    // The cap covers every slot, the level included: a maximum HP of 1200 enters battle as 999.
    for (int32_t& value : base)
        value = std::min(value, kPartyParamCap);
    // A fallen member takes part with 1 HP.
    setParam(1, std::max(base[1], 1));
    setParam(2, base[2]);
    setBaseParams(base);
    // Comes last, once the live HP has its loaded value.
    updateAliveFlag();
}

void BtlCharaParty::storeParams() {
    PartyMember* record = getMember();
    if (record == nullptr)
        return;
    // The member leaves every battle with full HP and MP (its base maxima).
    record->setParam(0, getBaseParam(3));
    record->setParam(1, getBaseParam(4));
}

// Acts only under status 27, where the member gets a random skill and a weighted random target
// instead of a chosen command. The action must be pushed before the selector is set up, because
// the selector reads it through getCurrentAction.
void BtlCharaParty::decideAction() {
    if (!hasStatus(27))
        return;
    pushAction(BTL_ACTION_SKILL, chooseRandomSkill(), 0, nullptr, 0);
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* mgr = battle != nullptr ? battle->getCharaMgr() : nullptr;
    BtlCmdSelect* select = battle != nullptr ? battle->getCmdSelect() : nullptr;
    if (mgr != nullptr)
        mgr->setActor(this);
    BtlChara* target = nullptr;
    if (select != nullptr) {
        select->setupFromAction(getCurrentAction());
        target = select->pickWeightedTarget();
        if (target != nullptr && getCurrentAction() != nullptr)
            select->resolveTargets(target->getBattleId(), getCurrentAction()->getRange());
    }
    // With no selector or no pick the member aims at itself, so target is not null from here on.
    if (target == nullptr)
        target = this;
    if (mgr != nullptr) {
        mgr->setChosenTarget(target);
        mgr->setTarget(target);
    }
    retargetCurrentAction(target->getBattleId());
}

// Gathers the indexes that are usable and affordable, then picks one evenly: from 2, 5 and 7 a
// roll of 1 gives 5. Without a party list the cost is not checked, and with no candidates the
// result is index 0.
int32_t BtlCharaParty::chooseRandomSkill() {
    const BtlPartyList* plan = getBattle() != nullptr ? getBattle()->getPartyList() : nullptr;
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < getSkillCount(); ++i)
        if (canUseSkill(i, -1) && (plan == nullptr || plan->canAfford(this, i)))
            candidates.push_back(i);
    return candidates.empty() ? 0 : candidates[size_t(randInt(int32_t(candidates.size())))];
}

// Indexes in the command range are refused whatever their category. A category of -1 accepts any
// skill; otherwise it must equal the skill's own before the base class makes its checks.
bool BtlCharaParty::canUseSkill(int32_t index, int32_t category) {
    if (index >= kFirstCommandIndex && index <= kLastCommandIndex)
        return false;
    if (category != -1 && category != getSkillCategory(index))
        return false;
    return BtlChara::canUseSkill(index, category);
}

bool BtlCharaParty::hasSkillEffect(int32_t effectId) const {
    const PartyMember* record = getMember();
    return record != nullptr && PartySkillQueries::hasUsableSkillOfKind(*record, effectId);
}

int32_t BtlCharaParty::getSkillEffectTotal(int32_t effectId, int32_t column) const {
    const PartyMember* record = getMember();
    return record != nullptr ? PartySkillQueries::sumSkillValues(*record, effectId, column) : 0;
}

int32_t BtlCharaParty::getSkillCount() const {
    const PartyMember* record = getMember();
    return record != nullptr ? record->getSkillCount() : 0;
}

void BtlCharaParty::getSkillEffects(int32_t index, std::vector<SkillEffect>& list) const {
    // Party records keep no skill growth, so only the skill data's own effects are given.
    appendSkillDataEffects(getSkillId(index), list);
}

// The category, wait, tag, target and cost queries go through here, so a forced skill changes them
// all. It applies even without a record; a negative variable means nothing is forced.
int32_t BtlCharaParty::getSkillId(int32_t index) const {
    // A skill forced by the battle (variable 30) stands in for every index.
    if (getVar(30) >= 0)
        return getVar(30);
    const PartyMember* record = getMember();
    return record != nullptr ? record->getSkillIdAt(index) : -1;
}

int32_t BtlCharaParty::getSkillCategory(int32_t index) const { return ::getSkillCategory(getSkillId(index)); }
int32_t BtlCharaParty::getSkillHitCheck(int32_t index) const { return ::getSkillHitCheck(getSkillId(index)); }
int32_t BtlCharaParty::getSkillTag(int32_t index) const { return getSkillNameId(getSkillId(index)); }
int32_t BtlCharaParty::getSkillWait(int32_t index) const { return getSkillWaitTime(getSkillId(index)); }
bool BtlCharaParty::isSkillTargetless(int32_t index) const { return getSkillTarget(getSkillId(index)) == 0; }

// Asks the record by index, so a skill forced through variable 30 has no influence on the answer.
bool BtlCharaParty::isSkillAvailable(int32_t index) const {
    const PartyMember* record = getMember();
    return record != nullptr && record->isSkillUsable(index);
}

// The cast is needed because canUseSkill is not const. The index is tested in full each time, so
// skills in the command range are not counted.
int32_t BtlCharaParty::countUsableSkills(int32_t category) const {
    int32_t n = 0;
    for (int32_t i = 0; i < getSkillCount(); ++i)
        if (const_cast<BtlCharaParty*>(this)->canUseSkill(i, category))
            ++n;
    return n;
}

// Compares the ids in the record itself, not the forced one, and returns the first match if a
// skill occurs twice.
int32_t BtlCharaParty::findSkillIndex(int32_t skillId) const {
    const PartyMember* record = getMember();
    if (record == nullptr)
        return -1;
    for (int32_t i = 0; i < record->getSkillCount(); ++i)
        if (record->getSkillIdAt(i) == skillId)
            return i;
    return -1;
}

// Applies its modifiers in a fixed order: chain scale, status 80, flat effect 387, percent effect
// 388. A cost of 20 at scale 0.5 is 10; status 80 at -50 makes it 5, a flat 3 makes it 8 and 25
// percent more makes it 10. Any fraction left is dropped at the end.
int32_t BtlCharaParty::getSkillCost(int32_t index) const {
    const PartyMember* record = getMember();
    if (record == nullptr)
        return 0;
    float v = float(PartySkillQueries::getSkillCost(*record, getSkillId(index)));
    // A chained action costs less the later it comes in the turn.
    const BtlPartyList* plan = getBattle() != nullptr ? getBattle()->getPartyList() : nullptr;
    if (plan != nullptr)
        v *= plan->getCostScale();
    if (hasStatus(80))
        v = v * float(getStatusValue(80) + 100) / 100.0f;
    // The flat change comes before the percentage, which matters: 10 with -4 and then -50 percent
    // is 3, while the other way round it would be 1. Each step stops at 0, so a cost never turns
    // negative.
    v = std::max(v + float(getSkillEffectValue(index, 387, 0)), 0.0f);
    v = std::max(v * float(getSkillEffectValue(index, 388, 0) + 100) / 100.0f, 0.0f);
    return truncToInt32(v);
}

// Takes the normal cost first, then the skill's extra cost if it has one. The test for at least 1
// also keeps the division below from a zero divisor.
void BtlCharaParty::payCost(int32_t index) {
    applyMpDamage(getSkillCost(index));
    const int32_t extra = sumSkillParamFor(getSkillId(index), 10, 0);
    if (extra >= 1) {
        if (GameModeBattle* battle = getBattle()) {
            // The share is the MP left before the extra is taken, as a percentage of that extra:
            // 30 MP against 40 gives 75, and 60 MP is held at 100.
            const int32_t share = getParam(2) * 100 / extra;
            battle->setBattleVar(26, share <= 99 ? share : 100);
        }
        applyMpDamage(extra);
    }
}

// Mirrors payCost, with the share worked out after the normal cost is back and before the extra
// is. The amounts are computed anew from the present state, not remembered from the payment.
void BtlCharaParty::refundCost(int32_t index) {
    healMp(getSkillCost(index));
    const int32_t extra = sumSkillParamFor(getSkillId(index), 10, 0);
    if (extra >= 1) {
        if (GameModeBattle* battle = getBattle()) {
            const int32_t share = getParam(2) * 100 / extra;
            battle->setBattleVar(26, share <= 99 ? share : 100);
        }
        healMp(extra);
    }
}

// Status 103 and skill effect 203 add up: 10 from the one and 15 from the other give 25.
int32_t BtlCharaParty::getExtraActionRate() const {
    int32_t rate = hasStatus(103) ? getStatusValue(103) : 0;
    if (hasSkillEffect(203))
        rate += getSkillEffectTotal(203, 0);
    return rate;
}

// Lets a member whose HP has run out survive with 1 HP. The flag set on success blocks another
// attempt for as long as it stays set.
bool BtlCharaParty::tryEndure() {
    if (getParam(1) > 0 || getFlag(BTL_FLAG_ENDURED))
        return false;
    int32_t chance = getParam(15);
    if (hasSkillEffect(241))
        chance += getSkillEffectTotal(241, 0);
    // The limit applies only to the parameter and skill bonus; the guarantees below come later so
    // that their 100 is not cut.
    chance = std::min(chance, kEndureLimit);
    if (hasStatus(5)) {
        chance = 100;
        // Status 5 is used up by this one rescue, whereas variables 7 and 9 are only read.
        removeStatus(5);
    }
    if (getVar(7) > 0 || getVar(9) > 0)
        chance = 100;
    if (!randPercent(chance))
        return false;
    setFlag(BTL_FLAG_ENDURED, true);
    setParam(1, 1);
    return true;
}

// A direct amount is applied as it is. Otherwise each support's own event flag value enters the
// conversion, so one blow may cost two supports different amounts.
void BtlCharaParty::damageSupports(int32_t amount, bool direct) {
    for (BtlSupportChara* support : getSupports()) {
        if (!support->isActive())
            continue;
        int32_t n = amount;
        if (!direct) {
            const int32_t flag = UserDataEvent::getFlagValue(kSupportFlagBase + support->getSupportId());
            n = btlformula::supportChargeFromDamage(amount, flag);
        }
        support->damage(n);
    }
}
