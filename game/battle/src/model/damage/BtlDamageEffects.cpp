// The damage manager's effect switch: what every effect id does when an entry is applied to a
// target, with the damage formula of the damage family and its power adjustments.
#include <algorithm>
#include <cmath>

#include "battle/model/BtlDamageMgr.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/BattleContext.h"
#include "battle/model/SkillEffectKind.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlFormula.h"
#include "battle/model/chara/BtlHitRecord.h"
#include "battle/model/damage/BtlDamage.h"
#include "battle/model/damage/BtlDamageStatus.h"
#include "core/rules/MonsterDataManager.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// These ids go through the attack and defence formula in applyDamageFamily. Those without a case
// in adjustPower, such as 0, 1 and 18, keep their power as given.
bool isDamageFamily(int32_t id) {
    switch (id) {
    case 0: case 1: case 8: case 9: case 11: case 13: case 14: case 15: case 16: case 17: case 18: case 19:
    case 20: case 102: case 281: case 314: case 316: case 317: case 318:
        return true;
    default:
        return false;
    }
}

// A value times a rate, truncated toward zero.
int32_t timesRate(int32_t value, float rate) { return truncToInt32(float(value) * rate); }
// The flat part is added after truncation: 15 at rate 1.5 plus 3 gives 22 + 3 = 25.
int32_t timesRateFlat(int32_t value, float rate, int32_t flat) { return truncToInt32(float(value) * rate) + flat; }
int32_t percentOf(int32_t value, int32_t percent) {
    return int32_t(std::clamp<int64_t>(int64_t(value) * percent / 100, INT32_MIN, INT32_MAX));
}

} // namespace

void BtlDamageMgr::buff(BtlChara* attacker, BtlChara* target, int32_t id, int32_t value, int32_t turns,
                        int32_t extra) {
    // The 0 fills a constructor parameter that BtlDamageBuff ignores.
    BtlDamageBuff(m_context, attacker, target, id, 0, value, turns, extra).run();
}

// Returns the cut as a percentage, 0 without an ether manager. It also has side effects: each hit
// under a cut marks the pass, while the message waits for the last hit of the group so that it
// appears once per target.
float BtlDamageMgr::damageCutPercent(const BtlHitRecord& request, BtlChara* target, TargetPass& pass) {
    const BtlEtherMgr* ether = m_context != nullptr ? m_context->getEtherMgr() : nullptr;
    const float cut = ether != nullptr ? ether->getDamageCut() : 0.0f;
    if (cut > 0.0f) {
        if (isLastHitOfGroup(request))
            showMessage(36, target, 0);
        pass.cutUsed = true;
    }
    return cut;
}

void BtlDamageMgr::drainAfterDamage(BtlChara* attacker, const BtlHitRecord& request, int32_t id, int32_t amount,
                                    int32_t second) {
    // An attacker at 0 HP must not be healed back up by its own drain.
    if (attacker == nullptr || attacker->getParam(1) <= 0)
        return;
    // Effect 1 brings its own percentage and returns, so the attacker's general drain is not added
    // on top. It also works for items, which the check below excludes.
    if (id == 1) {
        BtlDamageRecoveryHp(m_context, attacker, percentOf(amount, second)).run();
        return;
    }
    if (request.getSourceKind() == BTL_REQUEST_ITEM)
        return;
    // Parameter 14 is a percentage: 400 damage at 5 heals 20. A share that rounds to 0 still heals
    // 1, because the recovery constructor raises it.
    const int32_t drain = attacker->getParam(14);
    if (drain > 0)
        BtlDamageRecoveryHp(m_context, attacker, percentOf(amount, drain)).run();
}

// Turns the entry's power p into the power for this target, with s as the effect's second value.
// Ids without a case return p unchanged.
int32_t BtlDamageMgr::adjustPower(BtlChara* attacker, BtlChara* target, int32_t id, int32_t p, int32_t s, float r,
                                  int32_t f) {
    const BtlTimeline* timeline = m_context != nullptr ? m_context->getTimeline() : nullptr;
    switch (id) {
    case 9: {
        // No remaining-time value (negative) leaves the power.
        const int32_t t = timelineTimeLeft();
        // Power 300 with s = 20 and 4 left gives 300 - 80 = 220.
        return t >= 0 ? p - s * t : p;
    }
    case 8: {
        // Statuses 16 to 101, each counted once.
        int32_t n = 0;
        for (int32_t kind = 16; kind <= 101; ++kind)
            n += target->hasStatus(kind) ? 1 : 0;
        // The target's statuses multiply the power: three of them turn 100 into 400, none leaves
        // 100.
        return p * (n + 1);
    }
    case 11: {
        if (attacker == nullptr)
            return p;
        // The share of the maximum MP is whole before the rate scales it.
        int32_t c = f + truncToInt32(float(percentOf(attacker->getParam(4), s)) * r);
        // The amount cannot exceed the MP the attacker has left. It is only read here, not spent.
        // Raised to 0.8, an amount of 100 adds 39 to the power.
        c = std::min(c, attacker->getParam(2));
        return p + truncToInt32(std::pow(float(c), 0.8f));
    }
    case 13: {
        const int32_t hp = target->getParam(1);
        // Avoids dividing by 0 below.
        if (hp <= 0)
            return p;
        // The lower the target's HP, the larger the bonus: p = 100, s = 20 and 250 of 1000 HP add
        // 20 * 1000 / 250 = 80. The bonus is capped at p, so power at most doubles for a positive
        // p.
        return p + std::min(p, int32_t(int64_t(s) * target->getParam(3) / hp));
    }
    case 14: {
        // A splash without targets keeps its power.
        const int32_t n = int32_t(m_targetList.size());
        return n > 0 ? p / n : p;
    }
    case 16: return p * ((int32_t(m_targetList.size()) - 1) * s / 100);
    case 15: return p + s * countLiveTimelineEntries(-1);
    case 17: {
        int32_t k = 1;
        // Non-monsters keep k = 1, and a negative size counts as 0. The factor is then 75 percent
        // for size 0, 100 for size 1 and 125 for size 2.
        if (target->getSide() == BTL_SIDE_MONSTER)
            k = std::max(MonsterDataManager::getSize(target->getConstructionIndex()), 0) + 1;
        return p * (k * 25 + 50) / 100;
    }
    case 20: {
        // The per-turn damage of statuses 87, 88 and 105.
        const int32_t u = target->getStatusValue(87) + target->getStatusValue(88) + target->getStatusValue(105);
        // A sum of 40 with s = 25 gives a root of 100, so the power is doubled; without these
        // statuses it stays as it is.
        return p * (truncToInt32(std::sqrt(float(u) * 10.0f * float(s))) + 100) / 100;
    }
    // The first overdrive adds nothing; each further one adds s.
    case 314: return p + s * (overdriveCount() - 1);
    case 317: {
        if (m_context == nullptr || m_context->getCharaMgr() == nullptr)
            return p;
        std::vector<BtlChara*> down;
        m_context->getCharaMgr()->collectCharas(down, BtlCharaMgr::kSelectParty, BTL_STATE_FALLEN);
        return p + s * int32_t(down.size());
    }
    // Status 26 replaces the power with s instead of adding to it.
    case 318: return target->hasStatus(26) ? s : p;
    // A percentage per timeline entry, where effect 15 adds a fixed amount: s = 10 and three
    // entries make 130 percent, so 200 becomes 260.
    case 19: return (s * countLiveTimelineEntries(-1) + 100) * p / 100;
    default:
        (void)timeline;
        return p;
    }
}

void BtlDamageMgr::applyDamageFamily(BtlEffectEntry& entry, BtlChara* attacker, BtlChara* target,
                                     BtlHitRecord& request, int32_t k1, int32_t k2, float r, int32_t f,
                                     int32_t hitSound, TargetPass& pass) {
    // A rate of 0 cancels the effect entirely: the flat part is not dealt and pass.dealt is not
    // set.
    if (r == 0.0f)
        return;
    const int32_t id = entry.effectId;
    const int32_t kind = request.getSourceKind();
    int32_t def = target->getParam(6) / 2;
    // Attack starts out equal to the halved defence. It keeps that value for items and whenever
    // there is no attacker.
    int32_t atk = def;
    if (kind == BTL_REQUEST_SKILL && attacker != nullptr) {
        // The order must match what weightedAttack expects for entry.weights. Parameters 3 and 4,
        // the maximum HP and MP, are left out.
        const int32_t params[7] = {attacker->getParam(0), attacker->getParam(1), attacker->getParam(2),
                                   attacker->getParam(5), attacker->getParam(6), attacker->getParam(7),
                                   attacker->getParam(8)};
        atk = btlformula::weightedAttack(entry.weights, params, attacker->getParam(5));
    } else if (kind == BTL_REQUEST_SUPPORT && attacker != nullptr) {
        // The support records keep no attack of their own yet: the ordering character's.
        atk = attacker->getParam(5);
    }
    // Effect 18 ignores defence. It is cleared only after attack took its default from it, so that
    // default survives.
    if (id == 18)
        def = 0;
    // Overwrites k1, so the base damage and the boss minimum further down both use the adjusted
    // power.
    k1 = adjustPower(attacker, target, id, k1, k2, r, f);
    const bool lastHit = isLastHitOfGroup(request);
    // This function runs for each target and hit, so the ether change waits for the last hit on
    // the last target to happen once. A negative k2 raises the ether and shows message 46, a
    // positive one lowers it and shows 47.
    if (id == 316 && isLastTarget() && lastHit) {
        changeEther(-float(k2));
        if (-k2 > 0)
            showMessage(46, target, 0);
        else if (-k2 < 0)
            showMessage(47, target, 0);
    }
    const int32_t base = btlformula::baseDamage(atk, def, k1, target->getSide() == BTL_SIDE_PARTY);
    const float v = float(base) * r + float(f);
    const float cut = damageCutPercent(request, target, pass);
    // Rate, flat part and cut are combined in floating point and truncated once: 250.5 with a cut
    // of 20 gives 200.4, so 200.
    int32_t dmg = truncToInt32(v * (100.0f - cut) / 100.0f);
    // While a boss is active, a monster's hit deals at least a tenth of the adjusted power: 500
    // guarantees 50 before the target's guard.
    if (isBossActive() && attacker != nullptr && attacker->getSide() == BTL_SIDE_MONSTER)
        dmg = std::max(dmg, k1 / 10);
    // A negative result heals the target by its size. Zero counts as damage, and BtlDamageHp then
    // applies its minimum.
    if (dmg < 0) {
        BtlDamageRecoveryHp(m_context, target, -dmg).run();
    } else {
        BtlDamageHp damage(m_context, attacker, target, dmg, hitSound, lastHit);
        damage.run();
        // The drain uses the amount held by the damage object, which includes guard and limits,
        // rather than dmg. That is why the object has a name here.
        drainAfterDamage(attacker, request, id, damage.getAmount(), k2);
    }
    pass.dealt = true;
}

// Dispatches one effect for one target: first the damage family, then the id ranges for statuses
// and cures, then the switch. It is called once per target, so effects meant to happen once check
// isLastTarget().
void BtlDamageMgr::applyEffect(BtlEffectEntry& entry, BtlChara* a, BtlChara* t, BtlHitRecord& request, int32_t k1,
                               int32_t k2, float r, int32_t f, int32_t hitSound, TargetPass& pass) {
    const int32_t id = entry.effectId;
    if (isDamageFamily(id)) {
        applyDamageFamily(entry, a, t, request, k1, k2, r, f, hitSound, pass);
        return;
    }
    const bool lastHit = isLastHitOfGroup(request);
    BtlTimeline* timeline = m_context != nullptr ? m_context->getTimeline() : nullptr;
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    // Effects that act through the attacker do nothing without one (field actions).
    auto needsAttacker = [&]() { return a != nullptr; };

    if ((id >= 31 && id <= 45) || id == 276 || id == 277) {
        BtlDamageStatus(m_context, a, t, id, k1, k2).run();
        return;
    }
    if (id >= 46 && id <= 62) {
        BtlDamageCure(m_context, t, id, k1).run();
        return;
    }
    switch (id) {
    case 2:
    case 3: {
        // Effect 2 takes k1 as the damage, effect 3 as a percentage of the target's maximum HP.
        // Neither uses attack or defence, but the ether cut still applies.
        const int32_t power = id == 2 ? k1 : percentOf(t->getParam(3), k1);
        const float cut = damageCutPercent(request, t, pass);
        const int32_t dmg = truncToInt32((float(power) * r + float(f)) * (100.0f - cut) / 100.0f);
        BtlDamageHp(m_context, a, t, dmg, hitSound, lastHit).run();
        pass.dealt = true;
        return;
    }
    case 4:
        BtlDamageMp(m_context, a, t, timesRateFlat(percentOf(t->getParam(4), k1), r, f)).run();
        pass.dealt = true;
        return;
    case 5:
        BtlDamageMp(m_context, a, t, timesRateFlat(k1, r, f)).run();
        pass.dealt = true;
        return;
    case 6:
        // The attacker is also the target here: it pays a share of its own maximum HP, and the
        // poison class leaves it at least 1.
        if (needsAttacker())
            BtlDamageHpPoison(m_context, a, a, timesRateFlat(percentOf(a->getParam(3), k1), r, f)).run();
        return;
    case 7: {
        const int32_t turns = a != nullptr ? a->getVar(12) : 0;
        // With variable 12 at 3 and k2 = 50, a k1 of 100 becomes 100 * 250 / 100 = 250. Without an
        // attacker the factor is 100 percent.
        BtlDamageHp(m_context, a, t, timesRateFlat(k1 * (turns * k2 + 100) / 100, r, f), hitSound, lastHit)
            .run();
        pass.dealt = true;
        return;
    }
    case 21:
        BtlDamageRecoveryHpWithEff(m_context, t, timesRate(k1, r)).run();
        return;
    case 22:
        BtlDamageRecoveryMp(m_context, t, timesRate(k1, r)).run();
        return;
    case 24:
        if (needsAttacker())
            BtlDamageRecoveryHpWithEff(m_context, t, timesRate(percentOf(a->getParam(5), k1), r)).run();
        return;
    case 25: {
        const int32_t timeLeft = timelineTimeLeft();
        // Healing shrinks as time is left over; an unknown time counts as 5. If the result drops
        // to 0 or below, the recovery constructor makes it 1.
        BtlDamageRecoveryHpWithEff(m_context, t, timesRate(k1 - k2 * (timeLeft < 0 ? 5 : timeLeft), r)).run();
        return;
    }
    case 26:
        BtlDamageRecoveryHpWithEff(m_context, t, timesRate(std::max(k1, percentOf(t->getParam(3), k2)), r))
            .run();
        return;
    case 28: {
        // A maximum HP of 0 counts as full health rather than dividing by zero.
        const int32_t maxHp = t->getParam(3);
        const float missing = maxHp > 0 ? 1.0f - float(t->getParam(1)) / float(maxHp) : 0.0f;
        // The bonus grows with missing health: k1 = 100, k2 = 200 and 250 of 1000 HP give 100 +
        // 0.75 * 200 = 250.
        BtlDamageRecoveryHpWithEff(m_context, t, timesRate(truncToInt32(float(k1) + missing * float(k2)), r))
            .run();
        return;
    }
    case 29: {
        int32_t highest = 0;
        for (const BtlChara* chara : m_targetList)
            highest = std::max(highest, chara->getParam(1));
        // Asks for the gap to the highest HP among the targets. The rate r is not applied.
        BtlDamageRecoveryHpWithEff(m_context, t, highest - t->getParam(1)).run();
        return;
    }
    case 63: case 64: case 65: case 67: case 69: case 77: case 78: case 79: case 80: case 82: case 83: case 95:
    case 235: case 375: case 376: case 377: case 378:
    case 89: case 90: case 91: case 146: case 228: case 229: case 230: case 231: case 232: case 233: case 242:
    case 243: case 244: case 245: case 384:
        // For these ids k2 is the number of turns. The later group that passes k2 last gives 0
        // turns and uses it as the extra value.
        buff(a, t, id, k1, k2, 0);
        return;
    case 335: case 336: case 337: case 338:
        // The entry holds a positive size, and the minus sign turns it into a reduction.
        buff(a, t, id, -k1, k2, 0);
        return;
    case 70: case 71: case 72: case 74: case 75: case 88: case 380: case 381: case 382: case 383:
        buff(a, t, id, -k1, k2, 0);
        return;
    case 66:
        // A combined effect: each part runs as a buff of its own, with its own status and message.
        // Effects 68, 73 and 76 work the same way.
        for (int32_t b : {63, 64, 65})
            buff(a, t, b, k1, k2, 0);
        return;
    case 68:
        for (int32_t b : {63, 64, 65, 67})
            buff(a, t, b, k1, k2, 0);
        return;
    case 73:
        for (int32_t b : {70, 71, 72})
            buff(a, t, b, -k1, k2, 0);
        return;
    case 76:
        for (int32_t b : {70, 71, 72, 75})
            buff(a, t, b, -k1, k2, 0);
        return;
    case 84:
        // Goes to the attacker itself, whoever the target is.
        if (needsAttacker())
            BtlDamageBuff(m_context, a, a, 84, 0, k1, 0, k2).run();
        return;
    case 81: case 85: case 86: case 87: case 92: case 94: case 97: case 98: case 117: case 118: case 119: case 120:
    case 122: case 124: case 125: case 126: case 127: case 237: case 238: case 239: case 240: case 271: case 273:
    case 274: case 280:
        buff(a, t, id, k1, 0, k2);
        return;
    case 121: case 123: case 269: case 324:
        buff(a, t, id, -k1, 0, k2);
        return;
    case 321: case 322: case 323:
        buff(a, t, id, k1, 0, 0);
        return;
    case 236:
        // With no live entry the value is 0, and because the turns are 0 too, BtlDamageBuff adds
        // nothing.
        buff(a, t, id, k1 * countLiveTimelineEntries(-1), 0, 0);
        return;
    case 227:
        // A negative k1 matches every race; otherwise the target's race must equal it. The buff
        // value is k2.
        if (k1 < 0 || t->getRace() == k1)
            buff(a, t, id, k2, 0, 0);
        return;
    case 326:
        buff(a, t, 326, 1, 0, 0);
        if (m_context != nullptr)
            m_context->push(BattleEvent::basicHudHidden(true));
        return;
    case 234:
        // Parameters 5 to 8 map to buffs 63, 64, 65 and 67, and the value is a share of the
        // target's own parameter: 120 at 10 percent gives 12. Any other k1 does nothing.
        if (k1 >= 5 && k1 <= 8) {
            static constexpr int32_t kBuffOfParam[] = {63, 64, 65, 67};
            buff(a, t, kBuffOfParam[k1 - 5], percentOf(t->getParam(k1), k2), 0, 0);
        }
        return;
    case 101: t->setVar(11, k1); return;
    case 103:
        if (needsAttacker())
            BtlDamageAssistGuard(m_context, a, k1).run();
        return;
    // Writes the same slot as the assist guard, so BtlDamageHp cuts by k1 percent, but battle
    // variable 13 is left alone.
    case 104: t->setVar(7, k1); return;
    case 105:
    case 109: {
        BtlChara* evader = id == 105 ? a : t;
        if (evader == nullptr)
            return;
        // The support member called in to assist never evades its own area attack.
        if (id == 109 && charas != nullptr && t == charas->getSupportChara())
            return;
        // A negative value marks slot 14 as free. The first evader takes it and later ones go to
        // slot 15, each replacing the one before.
        if (getBtlValue(14) < 0)
            setBtlValue(14, evader->getBattleId());
        else
            setBtlValue(15, evader->getBattleId());
        return;
    }
    case 108:
        if (needsAttacker())
            BtlDamageAssistCounter(m_context, a, k1).run();
        return;
    case 110:
        if (t->getSide() == BTL_SIDE_PARTY)
            t->damageSupports(k1, true);
        return;
    case 111:
        if (t->getSide() == BTL_SIDE_PARTY)
            t->healSupports(k1);
        return;
    case 112: case 113: case 114: case 115: case 116:
        BtlDamageDrainParam(m_context, a, t, id, k1).run();
        return;
    case 128:
        // Each point of difference in parameter 0 shifts the chance by 5: k1 = 30 with 12 against
        // 10 gives 40 percent.
        if (needsAttacker())
            BtlDamageDeath(m_context, t, k1 + (a->getParam(0) - t->getParam(0)) * 5, false).run();
        return;
    case 129: {
        const int32_t threshold = t->isBoss() ? k2 : k1;
        const int32_t maxHp = t->getParam(3);
        // The HP percentage is truncated, so 209 of 1000 counts as 20 and meets a threshold of 20.
        // The death is not forced, so the immunities in BtlDamageDeath still hold.
        if (maxHp > 0 && threshold >= t->getParam(1) * 100 / maxHp)
            BtlDamageDeath(m_context, t, 100, false).run();
        return;
    }
    case 130:
        BtlDamageDeath(m_context, t, 100, true).run();
        return;
    case 131:
        BtlDamageRevive(m_context, t, k1, true).run();
        return;
    case 132:
        if (needsAttacker())
            BtlDamageCall(m_context, charas, timeline, a->getSkillId(request.getSkillNo()), k1, k2, a).run();
        return;
    case 133:
        if (needsAttacker())
            BtlDamageModeShift(m_context, a, 133, k1).run();
        return;
    case 134:
        // The new form is relative to the current one, while effect 133 names it directly.
        if (needsAttacker())
            BtlDamageModeShift(m_context, a, 134, a->getForm() + k1).run();
        return;
    case 135:
        if (needsAttacker())
            BtlDamageEscape(m_context, a).run();
        return;
    case 136: t->setVar(4, k1); return;
    case 137:
        if (needsAttacker()) {
            a->setFlag(BTL_FLAG_ESCAPED, k2 != 0);
            BtlDamageModeShift(m_context, a, 137, k1).run();
        }
        return;
    case 138:
        // The effect runs for each target, so the alive check keeps the attacker from being
        // defeated more than once. The alive flag is refreshed after the HP is cleared and before
        // onDefeated().
        if (needsAttacker() && a->isAlive()) {
            a->setHpZero();
            a->updateAliveFlag();
            a->onDefeated(true);
            showMessage(42, t, 0);
        }
        return;
    case 139:
        if (needsAttacker())
            BtlDamagePresentGift(m_context, a, k1, k2).run();
        return;
    case 144: {
        const int32_t n = t->getVar(29) + 1;
        t->setVar(29, n);
        const int32_t resist = t->getSkillEffectTotal(167, 0);
        // Repeated knock-backs on one target fade: the first has full strength, the second half,
        // and from the third on nothing is left.
        const float step = std::clamp(1.0f - float(n - 1) * 0.5f, 0.0f, 1.0f);
        // Link levels 1 to 4 scale the knock-back; other levels leave it unscaled.
        static constexpr float kKnockBackByLink[4] = {1.0f, 1.2f, 1.4f, 2.0f};
        const int32_t level = linkLevel();
        const float link = level >= 1 && level <= 4 ? kKnockBackByLink[level - 1] : 1.0f;
        // With k1 = 100, a second knock-back, link level 3 and a resistance of 20, the delay is
        // about 100 * 0.5 * 1.4 * 0.8 = 56.
        const float w = float(k1) * step * link * float(100 - resist) / 100.0f;
        if (timeline != nullptr)
            timeline->delayChara(t, float(truncToInt32(w)));
        showMessage(5, t, 0);
        return;
    }
    case 145:
        if (timeline != nullptr)
            timeline->hastenChara(t, float(k1));
        showMessage(41, t, 0);
        return;
    case 357:
        if (timeline != nullptr)
            timeline->hastenChara(t, float(k1));
        return;
    case 358:
        if (timeline != nullptr)
            timeline->hastenCharaOrReset(t, float(k1), float(k2));
        return;
    case 148: {
        // Battle value 36 carries the count from one target's call to the next. Targets already
        // down are counted too.
        const int32_t charges = addBtlValue(36, 1);
        (void)charges;
        if (t->isAlive()) {
            t->setHpZero();
            t->updateAliveFlag();
            t->onDefeated(true);
        }
        // Once the last target is handled, the attacker is paid for the whole count: k1 = 50 with
        // a count of 3 heals 150, and each of the four buffs gets 3 * k2.
        if (isLastTarget() && needsAttacker()) {
            const int32_t c = getBtlValue(36);
            BtlDamageRecoveryHp(m_context, a, k1 * c).run();
            for (int32_t b : {63, 64, 65, 67})
                BtlDamageBuff(m_context, a, a, b, 0, k2 * c, 0, 0).run();
        }
        return;
    }
    case 249:
        if (timeline != nullptr)
            timeline->removeActionEntries(t->getSide());
        showMessage(43, t, 0);
        return;
    case 250:
        if (timeline != nullptr)
            timeline->addActionRepeats(k1, k2);
        return;
    case 268:
        // A gauge that is already full is left untouched.
        if (!t->isGaugeFull())
            t->addGauge(-k1);
        return;
    case 226:
        if (BtlFieldActMgr* fieldActs = m_context != nullptr ? m_context->getFieldActMgr() : nullptr)
            // The field action k1 starts once the attacker's hits end: side 1 when a party
            // member asked for it.
            fieldActs->request(a != nullptr && a->getSide() == BTL_SIDE_PARTY ? 1 : 0, k1);
        return;
    case 270:
        if (isLastTarget() && m_context != nullptr)
            m_context->advanceChain();
        return;
    case 275: {
        // Measures distance on a circle of 24, so 20 is 4 away from 0. With k1 = 90 that heals 90
        // + 90 * 8 / 12 = 150; distance 0 doubles k1 and distance 12 adds nothing.
        int32_t d = std::abs(k2);
        if (d > 12)
            d = std::max(24 - d, 0);
        BtlDamageRecoveryHpWithEff(m_context, t, timesRate(k1 + k1 * (12 - d) / 12, r)).run();
        return;
    }
    case 288:
        if (t->getCharaId() == k1 || t->getCharaId() == k2) {
            BtlDamageRecoveryHp(m_context, t, 999).run();
            BtlDamageRecoveryMp(m_context, t, 999).run();
            BtlDamageCure(m_context, t, 60, 0).run();
        } else {
            showMessage(37, t, 0);
        }
        return;
    case 310:
    case 347:
    case 311: {
        const int32_t amount = id == 311 ? -k1 : k1;
        // The ether changes once, on the last target, but the message below appears for each
        // target.
        if (isLastTarget())
            changeEther(float(amount));
        if (amount > 0)
            showMessage(46, t, 0);
        else if (amount < 0)
            showMessage(47, t, 0);
        return;
    }
    case 312: t->updateSupports(float(k1) * 100.0f); return;
    case 327: t->updateSupports(float(-k1) * 100.0f); return;
    case 334:
        // The added 1 means that k1 is healed even when no support is inactive.
        if (needsAttacker())
            BtlDamageRecoveryHpWithEff(m_context, t, timesRate((a->countInactiveSupports() + 1) * k1, r))
                .run();
        return;
    // Nothing is drained here; the percentage is only left in the pass.
    case 348: pass.drainPercent = k1; return;
    case 361:
    case 362:
        // Pays the attacker once, after the last target, and only if its variable 24 is above 0.
        if (isLastTarget() && needsAttacker() && a->getVar(24) > 0) {
            if (id == 361)
                BtlDamageRecoveryHp(m_context, a, timesRate(k1, r)).run();
            else
                BtlDamageRecoveryMp(m_context, a, timesRate(k1, r)).run();
        }
        return;
    case 365:
    case 366:
        // The first id gives k1 as it stands, the second a percentage of the attacker's own
        // maximum. Neither is scaled by the rate r.
        if (isLastTarget() && needsAttacker())
            BtlDamageRecoveryHpWithEff(m_context, a, id == 365 ? k1 : percentOf(a->getParam(3), k1)).run();
        return;
    case 367:
    case 368:
        if (isLastTarget() && needsAttacker())
            BtlDamageRecoveryMp(m_context, a, id == 367 ? k1 : percentOf(a->getParam(4), k1)).run();
        return;
    case 402:
        BtlDamageRecoveryHpWithEff(m_context, t, timesRate(percentOf(t->getParam(3), k1), r)).run();
        return;
    case 403:
        BtlDamageRecoveryMp(m_context, t, timesRate(percentOf(t->getParam(4), k1), r)).run();
        return;
    default:
        return;
    }
}
