// The damage manager's work on an action: set-up, hit check, the hits over the targets and the
// bookkeeping at the end of a hit group; what it shows (as battle events) and the battle values it keeps.
#include "battle/model/BtlDamageMgr.h"

#include <algorithm>

#include "battle/model/BattleContext.h"
#include "battle/model/BattleFieldEffects.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/SkillEffectKind.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlFormula.h"
#include "battle/model/chara/BtlHitRecord.h"
#include "battle/model/damage/BtlDamage.h"
#include "event/chara/Chara.h"
#include "core/rules/SkillQueries.h"
#include "data/items/RandomRange.h"
#include "data/sound/SeRequest.h"
#include "save/achievement/AchievementManager.h"
#include "vxgl/math/Random.h"

namespace {

// Character variable that applyToTarget reads before a hit: 1 means the target was missed and
// takes no effects.
constexpr int32_t kMissCounter = 1;
// Character variable in which finishTarget adds up the HP lost over the earlier hits of a group.
// It goes back to 0 at the group's last hit.
constexpr int32_t kCarriedDamage = 35;
constexpr int32_t kInstantHitRate = 100;
constexpr int32_t kReviveEffect = 131;
// This effect is exempt from the miss roll in checkHit and, like the revive effect, lets an action
// reach a fallen target.
constexpr int32_t kShiftPhaseEffect = 270;
constexpr int32_t kReduceCheckRate = 163;
constexpr int32_t kMissMessage = 37;
// Skill indexes up to this one are command slots, not the member's own skills.
constexpr int32_t kLastCommandSkill = 43;
// The voice a party member speaks when a fellow member's skill reaches it.
constexpr int32_t kAllySkillVoiceKind = 15;

// The ids in these ranges get the attacker's bonus in setupAction. The gap is deliberate to the
// test: 42 does not count.
bool isBadStatusEffect(int32_t id) { return (id >= 31 && id <= 41) || (id >= 43 && id <= 45) || id == 128; }

// Copies a skill's record into the form the hit code uses, so later changes such as the bonus in
// setupAction touch the copy and not the skill's data. reserved must hold at least seven values.
BtlEffectEntry entryOfSkillRecord(const RandomRange& range) {
    BtlEffectEntry entry;
    entry.effectId = range.act;
    entry.attribute = range.att;
    entry.firstRange[0] = range.min1;
    entry.firstRange[1] = range.max1;
    entry.secondRange[0] = range.min2;
    entry.secondRange[1] = range.max2;
    for (int32_t i = 0; i < 7; ++i)
        entry.weights[i] = range.reserved[size_t(i)];
    return entry;
}

// The skill a request uses, -1 for field actions and unknown users.
int32_t skillIdOf(const BtlChara* attacker, const BtlHitRecord& request) {
    if (request.getSourceKind() == BTL_REQUEST_FIELD_ACTION || attacker == nullptr)
        return -1;
    return attacker->getSkillId(request.getSkillNo());
}

bool isSkillKind(int32_t kind) { return kind == BTL_REQUEST_SKILL || kind == BTL_REQUEST_SUPPORT; }

} // namespace

BtlDamageMgr::~BtlDamageMgr() {
    clearLists();
    m_effectList.shrink_to_fit();
    m_targetList.shrink_to_fit();
}

void BtlDamageMgr::clearLists() {
    m_effectList.clear();
    m_targetList.clear();
}

// ---- battle services ----

int32_t BtlDamageMgr::getBtlValue(int32_t n) const { return m_context != nullptr ? m_context->getBattleVar(n) : 0; }

void BtlDamageMgr::setBtlValue(int32_t n, int32_t value) {
    if (m_context != nullptr)
        m_context->setBattleVar(n, value);
}

// Returns the value read back after the write, so without a context the result is 0 and not the
// sum.
int32_t BtlDamageMgr::addBtlValue(int32_t n, int32_t value) {
    setBtlValue(n, getBtlValue(n) + value);
    return getBtlValue(n);
}

bool BtlDamageMgr::isBossActive() const {
    const BtlBoss* boss = m_context != nullptr ? m_context->getBoss() : nullptr;
    return boss != nullptr && boss->isBossBattle();
}

bool BtlDamageMgr::isLastHitOfGroup(const BtlHitRecord& request) const { return request.isGroupEnd(); }

// ---- output ----

void BtlDamageMgr::showMessage(int32_t id, BtlChara* chara, int32_t value) {
    BtlDamage::reportMessage(m_context, id, chara, value);
}

// ---- set-up ----

void BtlDamageMgr::setupAction(BtlHitRecord& request) {
    // Without a character manager nothing is touched, not even the lists. Past this check
    // m_context is known to be set, which is why the code below uses it directly.
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    if (charas == nullptr)
        return;
    BtlChara* attacker = charas->findByBattleId(request.getUserBattleId());
    BtlChara* target = charas->findByBattleId(request.getTargetBattleId());
    const int32_t kind = request.getSourceKind();
    // The lists are emptied even when the action has no target, so its hits cannot land the
    // previous action's effects on the previous targets.
    clearLists();
    if (target == nullptr && kind != BTL_REQUEST_FIELD_ACTION)
        return;
    if (isSkillKind(kind)) {
        if (attacker == nullptr)
            return;
        const int32_t skillId = skillIdOf(attacker, request);
        SkillTargetInfo info;
        getSkillTargetInfo(skillId, info);
        m_targetInfo = BtlTargetInfo{info.target, info.range, info.hitCheck};
        // The character's own list: a party member's growth comes with it, and a monster's
        // replacement skill (variable 30) brings its effects.
        std::vector<RandomRange> records;
        attacker->getSkillEffectRecords(request.getSkillNo(), records);
        for (const RandomRange& record : records)
            m_effectList.push_back(entryOfSkillRecord(record));
        request.setAttackerAttack(attacker->getParam(5));
        request.setReserved(0);
        // The attacker's bonus, less the target's reduction, shifts both ends of the first range
        // of bad status effects. A bonus of 20 against a reduction of 5 turns 30 to 40 into 45 to
        // 55. It is worked out once, from the request's target, and the entries are then shared by
        // the whole target list.
        int32_t bonus = attacker->getParam(16);
        if (target->hasSkillEffect(kReduceCheckRate))
            bonus -= target->getSkillEffectTotal(kReduceCheckRate, 0);
        if (bonus != 0)
            for (BtlEffectEntry& entry : m_effectList)
                if (isBadStatusEffect(entry.effectId)) {
                    entry.firstRange[0] += bonus;
                    entry.firstRange[1] += bonus;
                }
        // Scope 0 makes resolveTargets return a single fighter, so this status narrows a group
        // skill to one target. It has to be set before the targets are resolved below.
        if (attacker->hasStatus(31))
            m_targetInfo.scope = 0;
        BtlCmdSelect* select = m_context->getCmdSelect();
        // resolveTargets returns null when the selection has no candidates; the request's own
        // target is then used alone. If that target is not a candidate, a random candidate takes
        // its place.
        if (select != nullptr && select->resolveTargets(target->getBattleId(), m_targetInfo.scope) != nullptr)
            select->copyTargets(m_targetList);
        else
            m_targetList.push_back(target);
        return;
    }
    if (kind == BTL_REQUEST_FIELD_ACTION) {
        // A number outside the field actions leaves the target information as it was.
        int32_t counts[3] = {m_targetInfo.first, m_targetInfo.scope, m_targetInfo.hitCheck};
        getFieldEffectCounts(request.getSkillNo(), counts);
        m_targetInfo = BtlTargetInfo{counts[0], counts[1], counts[2]};
        appendFieldEffectRecords(request.getSkillNo(), m_effectList);
        // Every fighter of both sides; the command selection keeps them as its targets too, so
        // the group queries that follow the targets see the whole field.
        if (BtlCmdSelect* select = m_context->getCmdSelect()) {
            select->selectAllTargets(0);
            select->copyTargets(m_targetList);
        } else {
            charas->collectCharas(m_targetList, BtlCharaMgr::kSelectFighters, 0);
        }
        // Field actions never miss.
        for (BtlChara* chara : m_targetList)
            chara->setVar(kMissCounter, 0);
    }
}

// ---- hit check ----

int32_t BtlDamageMgr::checkHit(BtlChara* attacker, BtlChara* target, BtlHitRecord& request) {
    // The result is 0 for a hit and 1 for a miss, so an absent attacker or target counts as a
    // miss.
    if (attacker == nullptr || target == nullptr)
        return 1;
    const int32_t skillId = skillIdOf(attacker, request);
    int32_t hit = btlformula::hitChance(attacker->getParam(7), attacker->getParam(8), target->getParam(7),
                                        target->getParam(8));
    hit += rollSkillParam(skillId, kInstantHitRate, 0);
    // Stored before the accuracy bonuses are added, so the request holds the chance without them,
    // while the rolls below use the full sum.
    request.setHitPercent(hit);
    if (isSkillKind(request.getSourceKind())) {
        hit += attacker->getAccuracyBonus() + target->getTargetedAccuracyBonus();
        // Skill numbers 18 and 19 hit even when their skill carries the flag that allows a miss.
        const bool canMiss = hasSkillFlag7(skillId) && request.getSkillNo() != 18 && request.getSkillNo() != 19;
        // Each effect rolls for itself, so one skill can land its first effect and miss with its
        // second. When a miss is possible, an empty slot is marked as missed without a roll.
        for (BtlEffectEntry& entry : m_effectList) {
            if (!canMiss || entry.effectId == kShiftPhaseEffect)
                entry.missFlag = 0;
            else if (entry.effectId == -1)
                entry.missFlag = 1;
            else
                entry.missFlag = randPercent(hit) ? 0 : 1;
        }
    } else {
        for (BtlEffectEntry& entry : m_effectList)
            if (entry.effectId != -1)
                entry.missFlag = 0;
    }
    // A slot the list does not hold counts as missed.
    const int32_t first = m_effectList.size() > 0 ? m_effectList[0].missFlag : 1;
    const int32_t second = m_effectList.size() > 1 ? m_effectList[1].missFlag : 1;
    // hitCheck names the effects that decide the result: the first, the second, or both. In mode 2
    // flags 0 and 1 give 1, so a single missed effect makes the action miss.
    switch (m_targetInfo.hitCheck) {
    case 0: return first;
    case 1: return second;
    case 2: return std::max(first, second);
    default: return 1;
    }
}

// ---- hits ----

void BtlDamageMgr::notifyStruck(BtlChara* chara) {
    // A part passes the notice to its body, and a character that has parts takes it itself.
    // Fighters with neither get no notice here.
    if (chara->getBody() != nullptr)
        chara->getBody()->onStruck(true);
    else if (!chara->getParts().empty())
        chara->onStruck(true);
}

// Runs one hit: the target mode chooses who is struck, applyToTarget does the work on each, and
// the action's name and the party's HP follow. setupAction must have filled the effect and target
// lists before. An unknown mode strikes nobody, but the steps after the switch still run.
void BtlDamageMgr::executeHit(BtlHitRecord& request) {
    setBtlValue(30, 0);
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    BtlChara* attacker = charas != nullptr ? charas->findByBattleId(request.getUserBattleId()) : nullptr;
    resetTargetCount();
    switch (request.getTargetMode()) {
    case 0:
    case 2: {
        // The loops run over a copy, so they stay valid if the effects of a hit change
        // m_targetList.
        const std::vector<BtlChara*> targets = m_targetList;
        for (BtlChara* target : targets) {
            // Counts the targets so that finishTarget can ask isLastTarget; it must come before
            // the target's effects are applied.
            nextTarget();
            applyToTarget(attacker, target, request);
            BtlRunStats::countHit();
        }
        // The notices wait until all targets have taken their effects, so no body reacts while the
        // hit is half applied.
        for (BtlChara* target : targets)
            notifyStruck(target);
        break;
    }
    case 1:
        // The action's main target.
        if (BtlChara* target = charas != nullptr ? charas->getTarget() : nullptr) {
            applyToTarget(attacker, target, request);
            BtlRunStats::countHit();
            notifyStruck(target);
        }
        break;
    case 3:
        if (!m_targetList.empty()) {
            // Drawn anew on each call, so the hits of one group can land on different fighters.
            BtlChara* target = m_targetList[size_t(randInt(int32_t(m_targetList.size())))];
            applyToTarget(attacker, target, request);
            BtlRunStats::countHit();
            notifyStruck(target);
        }
        break;
    default:
        break;
    }
    showActionName(attacker, request);
    // HP is recorded after each hit, not just at the end of the group. The whole party is covered,
    // since a hit can also change members who are not its targets.
    if (charas != nullptr) {
        std::vector<BtlChara*> party;
        charas->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
        for (const BtlChara* member : party)
            BtlRunStats::setPartyHp(member->getPartyPosition(), member->getParam(1));
    }
}

// A group shows its name once, at its last hit. Field actions are named unless that is suppressed,
// and otherwise just a monster's command is named; a party member's action pushes no event here.
void BtlDamageMgr::showActionName(const BtlChara* attacker, const BtlHitRecord& request) {
    if (!isLastHitOfGroup(request) || m_context == nullptr)
        return;
    if (request.getSourceKind() == BTL_REQUEST_FIELD_ACTION) {
        const BtlFieldActMgr* fieldActs = m_context->getFieldActMgr();
        if (fieldActs == nullptr || !fieldActs->isNameSuppressed())
            m_context->push(BattleEvent::fieldActionNamed(request.getSkillNo()));
    } else if (attacker != nullptr && attacker->getSide() == BTL_SIDE_MONSTER) {
        m_context->push(BattleEvent::commandNamed(request.getCommandItem()));
    }
}

// A missed target gets the miss message and nothing else, and variable 25 on the attacker records
// the miss. Otherwise the modifiers run first, then the effects.
void BtlDamageMgr::applyToTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& request) {
    if (target->getVar(kMissCounter) == 1) {
        showMessage(kMissMessage, target, 0);
        if (attacker != nullptr)
            attacker->setVar(25, 1);
        return;
    }
    applyModifiers(attacker, target, request, request.getRate());
    applyEffects(attacker, target, request);
}

int32_t BtlDamageMgr::playHitSound(BtlChara* attacker, const BtlHitRecord& request) const {
    if (!isSkillKind(request.getSourceKind()))
        return -1;
    // The request's command item is preferred as the skill; the attacker's own skill number is
    // used when that is 0 or less. An id without a sound gives a negative number and stays silent.
    const int32_t skillId = request.getCommandItem() > 0 ? request.getCommandItem() : skillIdOf(attacker, request);
    const int32_t sound = getSkillSe(skillId);
    if (sound >= 0)
        SoundUtil::playSe(sound);
    return sound;
}

// Rolls and applies each effect of the list on one target. The pass and the attribute product
// gather what happened, and finishTarget turns them into reactions, defeat and messages.
void BtlDamageMgr::applyEffects(BtlChara* attacker, BtlChara* target, BtlHitRecord& request) {
    const int32_t kind = request.getSourceKind();
    if (!target->isAlive() && kind != BTL_REQUEST_FIELD_ACTION) {
        // A fallen target is passed over, with no sound and no finishTarget, unless the list holds
        // an effect that can reach it.
        const bool reaches = std::any_of(m_effectList.begin(), m_effectList.end(), [](const BtlEffectEntry& e) {
            return e.effectId == kReviveEffect || e.effectId == kShiftPhaseEffect;
        });
        if (!reaches)
            return;
    }
    const int32_t hitSound = playHitSound(attacker, request);
    const int32_t hpBefore = target->getParam(1);
    TargetPass pass;
    // Multiplies the factors of all effects applied, so opposite ones cancel: 2.0 and 0.5 give
    // 1.0, and finishTarget then shows neither attribute message.
    float attributeProduct = 1.0f;
    const bool lastHit = isLastHitOfGroup(request);
    for (size_t i = 0; i < m_effectList.size(); ++i) {
        BtlEffectEntry& entry = m_effectList[i];
        if (entry.effectId == -1)
            continue;
        int32_t flat = 0;
        if (target->hasStatus(81) && isSkillKind(kind))
            flat += target->getStatusValue(81);
        // Effects with this flag wait for the group's last hit; without the check, a three-hit
        // skill would apply them three times. A negative side filter accepts both sides.
        const bool oncePerGroup = SkillEffectKind::getFlag(entry.effectId, 0) != 0;
        if ((oncePerGroup && !lastHit) || (entry.sideFilter >= 0 && target->getSide() != entry.sideFilter))
            continue;
        int32_t first = 0;
        int32_t second = 0;
        // The ranges are rolled inside the loop, so each target and each hit gets values of its
        // own.
        rollEntry(entry, first, second);
        float factor = 1.0f;
        const float rate = effectiveRate(attacker, target, request, entry, factor);
        attributeProduct *= factor;
        applyEffect(entry, attacker, target, request, first, second, rate, flat, hitSound, pass);
    }
    finishTarget(attacker, target, request, pass, hpBefore, attributeProduct);
}

// Runs after a target's effects on each hit. Early hits just carry the HP change forward; the last
// hit of the group settles drain, survival, reactions and messages for the whole group.
void BtlDamageMgr::finishTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& request, const TargetPass& pass,
                                int32_t hpBefore, float attributeProduct) {
    const bool lastHit = isLastHitOfGroup(request);
    BtlEtherMgr* ether = m_context != nullptr ? m_context->getEtherMgr() : nullptr;
    // The cut covers the whole action, so it is finished once, after the last target of the last
    // hit. Finishing it sooner would end it with targets still to come.
    if (pass.cutUsed && isLastTarget() && lastHit && ether != nullptr) {
        if (ether->isCounterReady() && attacker != nullptr && m_context->getCharaMgr() != nullptr) {
            int32_t partyHp = 0;
            std::vector<BtlChara*> party;
            m_context->getCharaMgr()->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
            for (const BtlChara* member : party)
                partyHp += member->getParam(1);
            // The counter's strength is a tenth of the party's summed HP: 300, 250 and 200 make
            // 750, which gives 75.
            BtlDamageHpPoison(m_context, target, attacker, partyHp / 10).run();
        }
        ether->finishCut();
    }
    // Field actions stop here, so the carried damage, alive flag and reactions below are not
    // handled for them in this method.
    if (request.getSourceKind() == BTL_REQUEST_FIELD_ACTION)
        return;
    // HP lost since the group began. A first hit from 500 to 420 carries 80; a second to 370 gives
    // 420 + 80 - 370 = 130. Healing makes the total negative.
    const int32_t total = hpBefore + target->getVar(kCarriedDamage) - target->getParam(1);
    if (!lastHit) {
        target->setVar(kCarriedDamage, total);
        return;
    }
    setBtlValue(26, 100);
    // Comes before updateAliveFlag, so that HP kept by enduring counts when the target's survival
    // is decided. The total above is already fixed and does not change with it.
    target->tryEndure();
    // The share is taken from the group's total, so 130 at 25 percent gives 32. The product is
    // formed in 64 bits so that it cannot overflow, and an attacker without HP gets nothing.
    if (pass.drainPercent != 0 && attacker != nullptr && attacker->getParam(1) > 0)
        BtlDamageRecoveryHp(m_context, attacker, int32_t(int64_t(total) * pass.drainPercent / 100)).run();
    target->setFlag(BTL_FLAG_STATUS_INFLICTED, false);
    // Reading the state on both sides of the update tells three cases apart: unchanged, revived
    // and defeated.
    const bool aliveBefore = target->isAlive();
    target->updateAliveFlag();
    const bool aliveAfter = target->isAlive();
    if (aliveBefore == aliveAfter) {
        // This flag suppresses one reaction: it is cleared here instead of playing the motion, so
        // the next group can play it again.
        if (target->getFlag(BTL_FLAG_HIT0))
            target->setFlag(BTL_FLAG_HIT0, false);
        else if (pass.dealt && attacker != nullptr && attacker != target &&
                 attacker->getModelNo() != target->getModelNo() && target->getVar(9) == 0)
            target->playShortReaction();
        // A party member's own skill (past the command slots) on a fellow member: the member
        // answers it.
        if (request.getSkillNo() > kLastCommandSkill && attacker != nullptr && attacker != target &&
            attacker->getSide() == BTL_SIDE_PARTY && target->getSide() == BTL_SIDE_PARTY)
            m_context->speak(target, kAllySkillVoiceKind);
    } else if (aliveAfter) {
        target->onRevived();
    } else {
        // A defeat by one's own side leaves these marks unset. Value 23 keeps the side that lost a
        // fighter, and 24 the party member who did it, which BtlCmdSelect::pickTargetByCondition
        // reads.
        if (attacker == nullptr || attacker->getSide() != target->getSide()) {
            target->setVar(19, 1);
            target->setVar(37, 1);
            setBtlValue(23, target->getSide());
            if (attacker != nullptr && attacker->getSide() == BTL_SIDE_PARTY)
                setBtlValue(24, attacker->getBattleId());
        }
        if (target->getSide() == BTL_SIDE_MONSTER)
            BtlRunStats::countMonsterDefeated();
        target->onDefeated(false);
    }
    // A product above 1 is reported when HP was really lost over the group; one below 1 is
    // reported even if the total is 0.
    if (total > 0 && attributeProduct > 1.0f) {
        showMessage(4, target, 0);
        if (target->getSide() == BTL_SIDE_MONSTER)
            if (AchievementManager* goals = AchievementManager::getInstance())
                goals->notifyWeakHit();
    } else if (attributeProduct < 1.0f) {
        showMessage(35, target, 0);
    }
    // Cleared last, so the next group of hits starts its total from 0.
    target->setVar(kCarriedDamage, 0);
}

// Bundles the manager's work into callbacks for callers that need not know it. The callbacks keep
// the bare pointer, so the manager must outlive the returned object.
BtlDamageRequests BtlDamageMgr::requestsTo(BtlDamageMgr* mgr) {
    BtlDamageRequests requests;
    requests.revived = [mgr](BtlChara* chara, int32_t percent, bool message) {
        // This one checks for null itself, since it is set even when there is no manager; the
        // others are set after the check below and rely on it.
        BtlDamageRevive(mgr != nullptr ? mgr->getContext() : nullptr, chara, percent, message).run();
    };
    if (mgr == nullptr)
        return requests;
    requests.hit = hitHandlerOf(mgr);
    requests.actionSetUp = [mgr](BtlHitRecord& hit) { mgr->setupAction(hit); };
    requests.hitChecked = [mgr](BtlChara* attacker, BtlChara* target, BtlHitRecord& hit) {
        return mgr->checkHit(attacker, target, hit);
    };
    requests.hpRecovered = [mgr](BtlChara* chara, int32_t amount) {
        BtlDamageRecoveryHp(mgr->getContext(), chara, amount).run();
    };
    requests.mpRecovered = [mgr](BtlChara* chara, int32_t amount) {
        BtlDamageRecoveryMp(mgr->getContext(), chara, amount).run();
    };
    requests.hpPoisoned = [mgr](BtlChara* chara, int32_t amount) {
        // The character stands as both source and receiver, because these requests name no
        // attacker.
        BtlDamageHpPoison(mgr->getContext(), chara, chara, amount).run();
    };
    requests.mpPoisoned = [mgr](BtlChara* chara, int32_t amount) {
        BtlDamageMpPoison(mgr->getContext(), chara, chara, amount).run();
    };
    requests.buffed = [mgr](BtlChara* chara, int32_t effectId, int32_t value) {
        BtlDamageBuff(mgr->getContext(), chara, chara, effectId, 0, value, 0, 0).run();
    };
    return requests;
}
