// The damage manager's power modifiers: every entry's working ranges and rate for one target, the
// rolls drawn from them and the rate an entry is applied with (attribute, link and boss-part
// factors).
#include <algorithm>
#include <cmath>

#include "battle/model/BattleContext.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/BtlTurnPlan.h"
#include "battle/model/SkillEffectKind.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlHitRecord.h"
#include "camera/AttrModifiers.h"
#include "core/rules/SkillQueries.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Works out how strongly each entry of the effect list acts on one target. applyModifiers sums the
// percentages that attacker, target and request bring, then gives each used entry working copies
// of its ranges, raised by what the whole list grants, and a rate. rollEntry draws from those
// working ranges and effectiveRate multiplies the stored rate by the attribute, link and boss-part
// factors, so both depend on applyModifiers having run for the target. Several helpers draw random
// numbers, use up status counts or spend ether, so an extra call changes results even where the
// method is const.
constexpr float kMinEntryRate = 0.15f;
// These are the flag numbers handed to SkillEffectKind::getFlag. An entry with flag 0 keeps its
// full rate, while the others are multiplied by the hit rate in applyModifiers.
constexpr int32_t kFlagOncePerGroup = 0;
constexpr int32_t kFlagCritical = 1;
constexpr int32_t kFlagAttackUp = 3;
constexpr int32_t kFlagHealUp = 4;
constexpr int32_t kFlagPowerPercent = 6;
constexpr int32_t kFlagOffensive = 7;

bool hasKindFlag(int32_t id, int32_t flag) { return SkillEffectKind::getFlag(id, flag) != 0; }

// An effect id of -1 marks an unused entry, which yields 0 without drawing a random number.
// Otherwise each call draws anew, so two calls for one entry can differ.
int32_t modifierRollFirst(const BtlEffectEntry& m) {
    return m.effectId == -1 ? 0 : randRange(m.firstRange[0], m.firstRange[1]);
}
int32_t modifierRollSecond(const BtlEffectEntry& m) {
    return m.effectId == -1 ? 0 : randRange(m.secondRange[0], m.secondRange[1]);
}

// value x (percent + 100) / 100 in 32-bit arithmetic, saturated instead of wrapping.
int32_t scaleByBonus(int32_t value, int32_t percent) {
    // The product is taken in 64 bits before the division, which drops the fraction: value 33 with
    // percent 10 gives 3630 / 100 = 36. A percent of -100 gives 0, and anything lower turns the
    // sign.
    const int64_t v = int64_t(percent + 100) * value / 100;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A status used as a count: one use taken, gone at the last.
void useStatusCount(BtlChara* chara, int32_t kind) {
    const int32_t count = chara->getStatusValue(kind);
    // A count of 1 or less removes the status, so it is never stored with a value of 0.
    if (count <= 1)
        chara->removeStatus(kind);
    else
        chara->setStatusValue(kind, count - 1);
}

} // namespace

// Without a context or a turn plan the rate is 1, which leaves the damage unchanged.
float BtlDamageMgr::linkDamageRate() const {
    const BtlTurnPlan* plan = m_context != nullptr ? m_context->getTurnPlan() : nullptr;
    return plan != nullptr ? plan->getDamageScale() : 1.0f;
}

int32_t BtlDamageMgr::linkLevel() const {
    const BtlTurnPlan* plan = m_context != nullptr ? m_context->getTurnPlan() : nullptr;
    return plan != nullptr ? plan->getStep() : 1;
}

int32_t BtlDamageMgr::overdriveCount() const {
    // The actions the plan held when the acting character's skill was prepared; an acting
    // character has at least its own one.
    const BtlTurnPlan* plan = m_context != nullptr ? m_context->getTurnPlan() : nullptr;
    return plan != nullptr ? std::max(plan->getSnapshot(), 1) : 1;
}

// Returns -1 when there is no timeline, so callers can tell that from a time of 0.
int32_t BtlDamageMgr::timelineTimeLeft() const {
    const BtlTimeline* timeline = m_context != nullptr ? m_context->getTimeline() : nullptr;
    return timeline != nullptr ? timeline->getTimeLeft() : -1;
}

// A negative side asks for both sides together; entryBonus uses that for its timeline rule.
int32_t BtlDamageMgr::countLiveTimelineEntries(int32_t side) const {
    const BtlTimeline* timeline = m_context != nullptr ? m_context->getTimeline() : nullptr;
    if (timeline == nullptr)
        return 0;
    if (side < 0)
        return timeline->countActionEntries(0) + timeline->countActionEntries(1);
    return timeline->countActionEntries(side);
}

float BtlDamageMgr::etherGauge() const {
    const BtlEtherMgr* ether = m_context != nullptr ? m_context->getEtherMgr() : nullptr;
    return ether != nullptr ? ether->getGauge() : 0.0f;
}

void BtlDamageMgr::changeEther(float delta) {
    if (BtlEtherMgr* ether = m_context != nullptr ? m_context->getEtherMgr() : nullptr)
        ether->addGauge(delta);
}

// Percent points the attacker's side adds to attackPercent. Entries with effect 340 are rolled
// here, so the sum can differ between two calls with the same characters.
int32_t BtlDamageMgr::attackerBonus(BtlChara* attacker, BtlChara* target) const {
    int32_t bonus = 0;
    // Effect 194 counts while the attacker's param 0 exceeds the target's by no more than value 1.
    // With value 1 at 5, a lead of 5 still earns the bonus and a lead of 6 does not.
    if (attacker->hasSkillEffect(194) &&
        attacker->getSkillEffectTotal(194, 1) >= attacker->getParam(0) - target->getParam(0))
        bonus += attacker->getSkillEffectTotal(194, 0);
    if (attacker->hasSkillEffect(195) && target->isBoss())
        bonus += attacker->getSkillEffectTotal(195, 0);
    if (attacker->hasSkillEffect(189)) {
        // A value of 0 gives no bonus rather than a division by zero.
        const int32_t v = attacker->getSkillEffectTotal(189, 0);
        const BtlTimeline* timeline = m_context != nullptr ? m_context->getTimeline() : nullptr;
        if (v != 0 && timeline != nullptr) {
            // The bonus grows with the square of the wait: a wait of 30 with a value of 10 gives 3
            // * 3 = 9 points. The wait loses its fraction first, and the square loses its own
            // afterwards.
            const float t = float(truncToInt32(timeline->getEntryWait(attacker, false)));
            const float q = t / float(v);
            bonus += truncToInt32(q * q);
        }
    }
    for (const BtlEffectEntry& entry : m_effectList)
        if (entry.effectId == 340)
            bonus += modifierRollFirst(entry);
    return bonus;
}

// The result is added to attackPercent, so reductions are negative numbers. The call also takes
// one use of status 8, which is why applyModifiers asks once per target and not once per entry.
int32_t BtlDamageMgr::defenderReduction(BtlChara* attacker, BtlChara* target) const {
    int32_t reduction = 0;
    if (target->hasStatus(49))
        reduction -= target->getStatusValue(49);
    if (target->hasStatus(8)) {
        // The parameter must be read before the use is taken, because the last use removes the
        // status.
        reduction -= target->getStatusParam(8);
        useStatusCount(target, 8);
    }
    // The mirror of the attacker's rule for effect 194, with the two characters' param 0 swapped.
    if (target->hasSkillEffect(194) &&
        target->getSkillEffectTotal(194, 1) >= target->getParam(0) - attacker->getParam(0))
        reduction -= target->getSkillEffectTotal(194, 0);
    // The total of effect 159 is held in hundredths of a point here: 1500 lowers the percentage by
    // 15. It counts only while the pinch flag is set.
    if (target->getFlag(BTL_FLAG_PINCH) && target->hasSkillEffect(159))
        reduction -= truncToInt32(float(target->getSkillEffectTotal(159, 0)) / 100.0f);
    reduction -= target->pinchPartnerBonus();
    if (target->hasSkillEffect(151))
        reduction -= target->getSkillEffectTotal(151, 0);
    if (target->hasSkillEffect(185))
        reduction -= target->getSkillEffectTotal(185, 0);
    return reduction;
}

int32_t BtlDamageMgr::powerBonus(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request) const {
    int32_t bonus = 0;
    const int32_t kind = request.getSourceKind();
    const int32_t index = request.getSkillNo();
    // Skill numbers 18 to 43 are left out, both ends included, so 17 and 44 still receive param 9.
    if (attacker->getSide() == BTL_SIDE_PARTY && (index < 18 || index > 43))
        bonus += attacker->getParam(9);
    if (attacker->hasStatus(104) && (kind == BTL_REQUEST_SKILL || kind == BTL_REQUEST_SUPPORT))
        bonus += attacker->getStatusValue(104);
    if (kind == BTL_REQUEST_ITEM) {
        if (target->hasStatus(82))
            bonus += target->getStatusValue(82);
        if (attacker->hasSkillEffect(215))
            bonus += attacker->getSkillEffectTotal(215, 0);
        if (attacker->hasStatus(86))
            bonus -= attacker->getStatusValue(82);
    }
    return bonus;
}

// Percent points for a skill or support request, added to the range bonus of every used entry,
// unlike powerBonus, which goes into the rate.
int32_t BtlDamageMgr::skillBonusPercent(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request) const {
    int32_t bonus = 0;
    const BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    const BtlChara* main = charas != nullptr ? charas->getTarget() : nullptr;
    // A positive command item takes the place of the skill id that the skill number would give.
    const int32_t skillId = request.getCommandItem() > 0 ? request.getCommandItem()
                                                         : attacker->getSkillId(request.getSkillNo());
    // For skills whose target value is 1, anyone but the character manager's current target takes
    // 50 points less.
    if (getSkillTarget(skillId) == 1 && target != main)
        bonus -= 50;
    if (attacker->hasSkillEffect(224)) {
        std::vector<BtlChara::SkillEffect> pairs;
        // Each pair holds a skill number and a bonus. Pairs naming the same skill add up, so 10
        // and 15 for one skill give 25.
        attacker->collectSkillEffectEntries(pairs, 224);
        for (const BtlChara::SkillEffect& pair : pairs)
            if (pair.values[0] == request.getSkillNo())
                bonus += pair.values[1];
    }
    return bonus;
}

namespace {
// The flat (_FIX) id of a pair follows its percent partner's rule; 342 counts in both columns and
// 373 in the flat one only. -1: the entry adds nothing flat.
int32_t flatRule(int32_t effectId) {
    // An entry 339, for example, is judged by the case for 340 when the flat sum is built, while
    // 340 itself lands on -1 and adds only percent.
    switch (effectId) {
    case 339: return 340;
    case 343: return 344;
    case 351: return 352;
    case 349: return 350;
    case 353: return 354;
    case 360: return 359;
    case 355: return 356;
    case 345: return 346;
    case 342:
    case 373: return effectId;
    default: return -1;
    }
}
} // namespace

// What list entry m adds to the entry with effect id: percent points, or a flat amount when flat
// is set. The flags tested are those of the receiving effect id, not those of m, so an attack
// bonus reaches only entries marked for it.
int32_t BtlDamageMgr::entryBonus(BtlChara* attacker, BtlChara* target, int32_t id, const BtlEffectEntry& m,
                                 const BtlHitRecord& request, bool flat) {
    const bool attackUp = hasKindFlag(id, kFlagAttackUp);
    const bool healUp = hasKindFlag(id, kFlagHealUp);
    const float ether = etherGauge();
    switch (flat ? flatRule(m.effectId) : m.effectId) {
    case 340: return attackUp ? modifierRollFirst(m) : 0;
    case 344: return attackUp && overdriveCount() > 1 ? modifierRollFirst(m) : 0;
    case 352: return attackUp && isBossActive() ? modifierRollFirst(m) : 0;
    case 350: {
        // Param 3 is the divisor below, so zero or less has to leave here.
        if (!attackUp || attacker->getParam(3) <= 0)
            return 0;
        // The first range is a threshold and the second the bonus. With param 1 at 300 and param 3
        // at 1000 the share is 30, so a first roll of 30 or more passes.
        return modifierRollFirst(m) >= attacker->getParam(1) * 100 / attacker->getParam(3) ? modifierRollSecond(m) : 0;
    }
    // The first roll is the ether needed and the second the bonus; the gauge is only compared
    // here, not spent.
    case 354: return attackUp && ether >= float(modifierRollFirst(m)) ? modifierRollSecond(m) : 0;
    case 369: {
        if (!attackUp || m_context == nullptr || m_context->getCharaMgr() == nullptr)
            return 0;
        std::vector<BtlChara*> standing;
        m_context->getCharaMgr()->collectCharas(standing, BtlCharaMgr::kSelectParty, BTL_STATE_ALIVE);
        // The bonus needs exactly one living party member.
        return standing.size() == 1 ? modifierRollFirst(m) : 0;
    }
    case 370: return attackUp && target->countBadStatus() > 0 ? modifierRollFirst(m) : 0;
    case 371: return attackUp ? attacker->countInactiveSupports() * modifierRollFirst(m) : 0;
    case 372: return attackUp ? attacker->countActiveSupports() * modifierRollFirst(m) : 0;
    // The roll counts once per action entry on both sides of the timeline: 4 entries and a roll of
    // 5 give 20.
    case 359: return attackUp ? countLiveTimelineEntries(-1) * modifierRollFirst(m) : 0;
    case 342: return healUp ? modifierRollFirst(m) : 0;
    case 356: return healUp && ether >= float(modifierRollFirst(m)) ? modifierRollSecond(m) : 0;
    case 373:
        return flat && id != 373 ? attacker->countSkillAttachments(request.getSkillNo()) * modifierRollFirst(m) : 0;
    case 346: {
        // An entry with this rule does not raise entries of its own effect id, so it neither gains
        // from itself nor pays for itself.
        if (id == m.effectId)
            return 0;
        // The threshold is rolled once and kept, so the amount tested against the gauge is also
        // the amount spent.
        const int32_t t = modifierRollFirst(m);
        if (ether < float(t))
            return 0;
        // Payment waits for the last target and the last hit of the group, because spending sooner
        // could leave later hits below the threshold.
        if (isLastTarget() && isLastHitOfGroup(request))
            changeEther(-float(t));
        return modifierRollSecond(m);
    }
    default: return 0;
    }
}

// Multiplies the percentages into one factor, where 1 means unchanged: attackPercent 120 and
// powerPercent 110 give 1.32 for an entry with both flags. Field actions skip the critical, attack
// and power parts but still take the last two.
float BtlDamageMgr::computeEntryRate(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request, int32_t id,
                                     int32_t attackPercent, int32_t powerPercent) const {
    float r = 1.0f;
    if (request.getSourceKind() != BTL_REQUEST_FIELD_ACTION) {
        if (attacker != nullptr && hasKindFlag(id, kFlagCritical) && target->getFlag(BTL_FLAG_LAST_HIT)) {
            // A critical hit starts at 125 percent; with 15 more points from the attacker the
            // factor is 1.4.
            const int32_t bonus = 25 + attacker->getSkillEffectTotal(160, 0) + attacker->getStatusValue(64) +
                                  attacker->getSkillEffectValue(request.getSkillNo(), 364, 0) + 100;
            r = r * float(bonus) / 100.0f;
        }
        if (hasKindFlag(id, kFlagAttackUp) && attackPercent != 100)
            r = r * float(attackPercent) / 100.0f;
        if (hasKindFlag(id, kFlagPowerPercent) && powerPercent != 100)
            r = r * float(powerPercent) / 100.0f;
    }
    r = r * float(getBtlValue(26)) / 100.0f;
    if (attacker != nullptr && attacker->hasStatus(21))
        r = r * float(100 - attacker->getStatusValue(21)) / 100.0f;
    return r;
}

// Prepares every used entry for this target. The shared percentages are summed once before the
// loop, because gathering them draws rolls and takes status uses.
void BtlDamageMgr::applyModifiers(BtlChara* attacker, BtlChara* target, BtlHitRecord& request, float hitRate) {
    const int32_t kind = request.getSourceKind();
    int32_t attackPercent = 100;
    int32_t powerPercent = 100;
    if (kind != BTL_REQUEST_FIELD_ACTION && attacker != nullptr) {
        attackPercent += attackerBonus(attacker, target) + defenderReduction(attacker, target);
        powerPercent += powerBonus(attacker, target, request);
    }
    for (size_t i = 0; i < m_effectList.size(); ++i) {
        if (m_effectList[i].effectId == -1)
            continue;
        const int32_t id = m_effectList[i].effectId;
        {
            BtlEffectEntry& e = m_effectList[i];
            // The working ranges are refilled from the base ranges each time, so bonuses for one
            // target do not carry over to the next.
            e.workRange[0] = e.firstRange[0];
            e.workRange[1] = e.firstRange[1];
            e.workRange[2] = e.secondRange[0];
            e.workRange[3] = e.secondRange[1];
        }
        int32_t p = (kind == BTL_REQUEST_SKILL || kind == BTL_REQUEST_SUPPORT) && attacker != nullptr
                        ? skillBonusPercent(attacker, target, request)
                        : 0;
        int32_t f = 0;
        if (attacker != nullptr)
            for (size_t j = 0; j < m_effectList.size(); ++j) {
                // The inner loop also meets entry i itself, so an entry can raise its own range
                // unless its rule compares the ids. Unused entries add 0 in both columns.
                const BtlEffectEntry m = m_effectList[j];
                p += entryBonus(attacker, target, id, m, request, false);
                f += entryBonus(attacker, target, id, m, request, true);
            }
        BtlEffectEntry& e = m_effectList[i];
        if (p != 0 || f != 0) {
            // The limit caps the percent part only, and the flat part is added after scaling. A
            // first range of 80 to 120 with p 25 and f 10 becomes 110 to 160; the second range
            // gets no flat amount.
            p = std::min(p, SkillEffectKind::getLimit(id));
            e.workRange[0] = scaleByBonus(e.workRange[0], p) + f;
            e.workRange[1] = scaleByBonus(e.workRange[1], p) + f;
            e.workRange[2] = scaleByBonus(e.workRange[2], p);
            e.workRange[3] = scaleByBonus(e.workRange[3], p);
        }
        if (kind != BTL_REQUEST_FIELD_ACTION && attacker != nullptr) {
            if (attacker->hasSkillEffect(261))
                e.growthBonus = std::min(100, e.growthBonus + attacker->getSkillEffectTotal(261, 0));
            if (attacker->hasStatus(67))
                e.growthBonus = std::min(100, e.growthBonus + attacker->getStatusValue(67));
        }
        float r = computeEntryRate(attacker, target, request, id, attackPercent, powerPercent);
        // The floor comes before the hit rate, so heavy reductions cannot push the rate under
        // 0.15, yet a small hit rate still can.
        r = std::max(r, kMinEntryRate);
        if (!hasKindFlag(id, kFlagOncePerGroup))
            r *= hitRate;
        e.rate = r;
    }
}

// Draws both numbers from the working ranges; an unused entry gives 0 for both. For attack entries
// the raised lower bound is written back, so another roll starts from it until applyModifiers
// refills the ranges.
void BtlDamageMgr::rollEntry(BtlEffectEntry& entry, int32_t& first, int32_t& second) const {
    if (entry.effectId == -1) {
        first = second = 0;
        return;
    }
    int32_t lo = entry.workRange[0];
    int32_t hi = entry.workRange[1];
    if (hasKindFlag(entry.effectId, kFlagAttackUp)) {
        // The shift is taken from the lower bound before growthRate moves it. For 100 to 200 with
        // growthBonus 10 and growthRate 50 the shift is 10 and the lower bound becomes 150, so the
        // roll runs from 160 to 210.
        const int32_t x = int32_t(int64_t(entry.workRange[0]) * entry.growthBonus / 100);
        entry.workRange[0] += int32_t(int64_t(entry.workRange[1] - entry.workRange[0]) * entry.growthRate / 100);
        lo = entry.workRange[0] + x;
        hi = entry.workRange[1] + x;
    }
    first = randRange(lo, hi);
    second = randRange(entry.workRange[2], entry.workRange[3]);
}

float BtlDamageMgr::bossPartFactor(BtlChara* target) const {
    if (!isBossActive())
        return 1.0f;
    // The boss body and every part attached to it take double from offensive effects.
    return m_context->getBoss()->isBossBody(target, true) ? 2.0f : 1.0f;
}

float BtlDamageMgr::attributeFactor(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request,
                                    const BtlEffectEntry& entry) {
    std::vector<int32_t> defence;
    target->collectResistances(defence);
    std::vector<int32_t> attack = {entry.attribute};
    // The attacker's own attack attributes join in only for skill number 0; other skills go by the
    // entry's attribute.
    if (attacker != nullptr && request.getSkillNo() == 0)
        attacker->collectAttackAttributes(attack);
    float factor = 1.0f;
    // The factors multiply, so a single attribute with factor 0 cancels the whole hit.
    for (int32_t a : attack)
        factor *= pickAttrModifierFactor(a, defence);
    for (int32_t a : attack) {
        if (a < 4 || a > 6)
            continue;
        // Attributes 4, 5 and 6 are guarded by statuses 9, 10 and 11.
        const int32_t guard = 9 + (a - 4);
        if (!target->hasStatus(guard))
            continue;
        factor = 0.0f;
        // The guard's use is taken on the last hit of the group, so one use covers all its hits.
        if (isLastHitOfGroup(request))
            useStatusCount(target, guard);
    }
    return factor;
}

// Gives the final multiplier and hands the attribute factor back separately. On the last hit of a
// group the call can use up a guard status, so a second call for that hit may give another result.
float BtlDamageMgr::effectiveRate(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request,
                                  const BtlEffectEntry& entry, float& attributeFactorOut) {
    attributeFactorOut = attributeFactor(attacker, target, request, entry);
    float r = entry.rate * attributeFactorOut;
    r *= linkDamageRate();
    if (hasKindFlag(entry.effectId, kFlagOffensive))
        r *= bossPartFactor(target);
    return r;
}
