// The damage objects.
#include "battle/model/damage/BtlDamage.h"

#include <algorithm>

#include "battle/model/BattleContext.h"
#include "battle/model/BtlConstants.h"
#include "battle/model/chara/BtlChara.h"
#include "event/chara/Chara.h"
#include "save/achievement/AchievementManager.h"
#include "vxgl/math/Random.h"

namespace {

// Slots 7, 9 and 10 index the character's variables. The two assist classes at the end write 7 and
// 9, and the BtlDamageHp constructor reads them and adds to 10.
constexpr int32_t kGuardCounter = 7;
constexpr int32_t kCounterStance = 9;
constexpr int32_t kCounterSum = 10;
constexpr int32_t kFallenMessage = 42;
constexpr int32_t kNoEffectMessage = 37;

// amount x percent / 100 without overflowing on the way.
int32_t scalePercent(int32_t amount, int64_t percent) {
    // Division truncates toward zero, so 7 at 50 percent gives 3 and -7 gives -3.
    const int64_t v = int64_t(amount) * percent / 100;
    // Clamping comes before the narrowing cast, so an oversized product stops at the int32 limit
    // instead of wrapping to the other sign.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Recovery amounts can be negative under status 19, so healHp may leave parameter 1, the current
// HP, below 0. Callers use this right after healing.
void setHpAtLeastZero(BtlChara* chara) {
    if (chara->getParam(1) < 0)
        chara->setParam(1, 0);
}

} // namespace

// Runs the steps in a fixed order. Only apply() is unconditional; the flags switch the other three
// on or off.
void BtlDamage::run() {
    if (m_prepareFlag)
        prepare();
    // Must come before showResult(), which reads what apply() leaves behind: BtlDamageCure, for
    // instance, sets m_cured here.
    apply();
    if (m_showFlag)
        showResult();
    if (m_reactFlag)
        react();
}

// Feeds two separate outputs: the floating number, which depends on visibility, and the chain and
// achievement reports, which do not. A hit on a hidden model therefore still counts toward the
// chain.
void BtlDamage::reportNumber(BattleContext* context, int32_t value, int32_t kind, BtlChara* attacker,
                             BtlChara* target, bool force) {
    if (target == nullptr)
        return;
    // A number floats over a model that can be seen (a faded-out one shows none) unless forced.
    const bool seen = target->getModel() != nullptr && target->getModel()->isVisible();
    if ((force || seen) && context != nullptr)
        context->push(BattleEvent::numberShown(value, kind, target));
    // MP damage and recovery numbers stop here, so they neither extend the chain nor reach the
    // achievements.
    if (kind != BTL_NUMBER_HP_DAMAGE)
        return;
    if (context != nullptr)
        context->push(BattleEvent::chainHit(attacker, target, value));
    // Targets on any other side are left out of the achievements. A hit without an attacker is
    // reported with side -1.
    if (target->getSide() == BTL_SIDE_PARTY || target->getSide() == BTL_SIDE_MONSTER)
        if (AchievementManager* goals = AchievementManager::getInstance())
            goals->notifyDamage(value, attacker != nullptr ? attacker->getSide() : -1);
}

void BtlDamage::reportMessage(BattleContext* context, int32_t id, BtlChara* chara, int32_t value) {
    if (context != nullptr)
        context->push(BattleEvent::messageShown(id, chara, value));
}

void BtlDamage::showNumber(int32_t value, int32_t kind, BtlChara* source, BtlChara* target, bool force) {
    reportNumber(m_context, value, kind, source, target, force);
}

void BtlDamage::showMessage(int32_t id, BtlChara* chara, int32_t value) {
    reportMessage(m_context, id, chara, value);
}

// ---- HP and MP damage ----

BtlDamageHp::BtlDamageHp(BattleContext* context, BtlChara* source, BtlChara* target, int32_t amount,
                         int32_t hitSound, bool lastHit)
    : BtlDamage(context), m_source(source), m_target(target), m_amount(amount), m_hitSound(hitSound),
      m_lastHit(lastHit) {
    // The guard value is a percentage taken off: 200 damage with a cut of 30 becomes 200 * 70 /
    // 100 = 140. The subtraction is done in 64 bits so that an extreme cut cannot overflow.
    const int32_t cut = target->getVar(kGuardCounter);
    if (cut > 0)
        m_amount = scalePercent(m_amount, 100 - int64_t(cut));
    // The limits come after the guard, so a cut above 100, which turns a positive amount negative,
    // ends at kMinDamage.
    m_amount = std::clamp(m_amount, kMinDamage, kMaxDamage);
    // The sum takes the reduced, clamped amount. It grows in the constructor, so building this
    // object already counts, even before run().
    if (target->getVar(kCounterStance) > 0)
        target->addVar(kCounterSum, m_amount);
}

// Deals the damage first, then handles status 114, which stores damage in variable 32 while its
// holder is hit and releases part of it when the holder attacks.
void BtlDamageHp::apply() {
    m_target->applyHpDamage(m_amount, true, m_hitSound, true);
    m_target->setVar(23, 1);
    if (m_target->hasStatus(16))
        m_target->addVar(33, 1);
    if (m_source != nullptr && m_source->hasStatus(114)) {
        // The status value is the percentage released: 500 stored at 50 percent gives an extra hit
        // of 250.
        const int32_t x = scalePercent(m_source->getVar(32), m_source->getStatusValue(114));
        if (x > 0) {
            // Clear the store before the nested hit. That hit has the same source, still under
            // status 114, and would otherwise release the same damage again without end.
            m_source->setVar(32, 0);
            // The extra hit goes through the constructor like any other, so the target's guard cut
            // and the damage limits apply to it too.
            BtlDamageHp(context(), m_source, m_target, x, -1, false).run();
        }
    }
    // Stores the amount after guard and limits, for release by this character's own next HP
    // damage.
    if (m_target->hasStatus(114))
        m_target->addVar(32, m_amount);
}

// An amount of 0 skips the whole report, so it adds no chain hit and no achievement progress
// either.
void BtlDamageHp::showResult() {
    if (m_amount != 0)
        showNumber(m_amount, BTL_NUMBER_HP_DAMAGE, m_source, m_target, false);
}

void BtlDamageHp::react() { m_target->playHitMotion(m_lastHit ? 1 : 0); }

void BtlDamageMp::apply() { m_target->loseMp(m_amount); }

void BtlDamageMp::showResult() { showNumber(m_amount, BTL_NUMBER_MP_DAMAGE, m_source, m_target, false); }

void BtlDamageHpPoison::apply() {
    // Never below 1 HP; a target already at 0 takes nothing (a negative amount would heal it).
    m_amount = std::max(0, std::min(m_amount, m_target->getParam(1) - 1));
    // With 30 HP left, an amount of 50 has become 29 by now; at 0 HP the inner minimum gives -1
    // and the outer maximum lifts it to 0.
    m_target->applyHpDamage(m_amount, false, 0, false);
}

void BtlDamageMpPoison::apply() { m_target->loseMp(m_amount); }

// ---- recovery ----

BtlDamageRecovery::BtlDamageRecovery(BattleContext* context, BtlChara* target, int32_t amount)
    : BtlDamage(context), m_target(target), m_amount(amount) {
    // The floor of 1 is set before the status checks, so a request that rounded down to 0 still
    // heals, while a blocking status can still bring it to 0.
    if (m_amount <= 0)
        m_amount = 1;
    if (target->hasStatus(111))
        m_amount = 0;
    // Status 110 blocks recovery only while the target is at 0 HP; status 111 above blocks it at
    // any HP.
    if (target->hasStatus(110) && target->getParam(1) <= 0)
        m_amount = 0;
    if (target->hasStatus(22))
        m_amount = 0;
    // Reversal comes last and skips 0, so a blocked recovery does not turn into damage.
    if (target->hasStatus(19) && m_amount > 0)
        m_amount = -m_amount;
}

// The base constructor has already settled blocks and reversal, so the bonus scales the result:
// 200 with a bonus of 25 becomes 250, -200 becomes -250, and 0 stays 0.
BtlDamageRecoveryHp::BtlDamageRecoveryHp(BattleContext* context, BtlChara* target, int32_t amount)
    : BtlDamageRecovery(context, target, amount) {
    int64_t bonus = target->hasStatus(66) ? target->getStatusValue(66) : 0;
    // Skill effect 188 adds to the status 66 bonus only for a monster whose gauge is full.
    if (target->hasSkillEffect(188) && target->getSide() == BTL_SIDE_MONSTER && target->isGaugeFull())
        bonus += target->getSkillEffectTotal(188, 0);
    m_amount = scalePercent(m_amount, bonus + 100);
}

void BtlDamageRecoveryHp::apply() {
    if (m_amount == 0)
        return;
    m_target->healHp(m_amount);
    setHpAtLeastZero(m_target);
}

// Forced, so the number appears over a hidden model as well, and a blocked recovery shows its 0.
void BtlDamageRecoveryHp::showResult() { showNumber(m_amount, BTL_NUMBER_HP_RECOVERY, m_target, m_target, true); }

// The extra cure and heal run inside the constructor, so they take effect before this object's own
// run().
BtlDamageRecoveryHpWithEff::BtlDamageRecoveryHpWithEff(BattleContext* context, BtlChara* target,
                                                       int32_t amount)
    : BtlDamageRecoveryHp(context, target, amount) {
    if (target->hasSkillEffect(253))
        BtlDamageCure(context, target, 59, target->getSkillEffectTotal(253, 0)).run();
    // Uses the plain recovery class on purpose of termination: the variant with extras would find
    // skill effect 254 again and build itself without end.
    if (target->hasSkillEffect(254))
        BtlDamageRecoveryHp(context, target, target->getSkillEffectTotal(254, 0)).run();
}

// Parameter 2 is the current MP. A reversed recovery can push it below 0, so it is lifted back as
// for HP.
void BtlDamageRecoveryMp::apply() {
    m_target->healMp(m_amount);
    if (m_target->getParam(2) < 0)
        m_target->setParam(2, 0);
}

void BtlDamageRecoveryMp::showResult() { showNumber(m_amount, BTL_NUMBER_MP_RECOVERY, m_target, m_target, true); }

// ---- revival ----

BtlDamageRevive::BtlDamageRevive(BattleContext* context, BtlChara* target, int32_t percent, bool message)
    : BtlDamage(context), m_target(target), m_amount(scalePercent(target->getParam(3), percent)),
      m_message(message) {
    // Compared with plain recovery, statuses 110 and 111 swap roles: 110 blocks a revival
    // outright, while 111 blocks it only for a target that still has HP. There is no floor of 1
    // here, so 0 percent revives nobody.
    if (target->hasStatus(110))
        m_amount = 0;
    if (target->hasStatus(111) && target->getParam(1) > 0)
        m_amount = 0;
    if (target->hasStatus(22))
        m_amount = 0;
    if (target->hasStatus(19) && m_amount > 0)
        m_amount = -m_amount;
}

void BtlDamageRevive::apply() {
    if (m_amount == 0)
        return;
    // The amount is a share of parameter 3, the maximum HP: 50 percent of 900 heals 450. Under
    // status 19 it is negative, and the next call then brings the HP back up to 0.
    m_target->healHp(m_amount);
    setHpAtLeastZero(m_target);
    // The alive flag itself is recomputed at the end of the hit group.
    if (!m_target->isAlive())
        m_target->setVar(26, 1);
}

void BtlDamageRevive::showResult() {
    // The message flag silences the number too, not just the text.
    if (m_amount == 0 || !m_message)
        return;
    showMessage(3, m_target, 0);
    showNumber(m_amount, BTL_NUMBER_HP_RECOVERY, m_target, m_target, false);
}

// ---- buffs ----

int32_t BtlDamageBuff::statusOfEffect(int32_t effectId) {
    // Each pair is an effect id and the status it sets. Several effects may share a status, as 63
    // and 375 both give 37. The search returns the first match, so an effect id should appear
    // once.
    static constexpr int32_t kMap[][2] = {
        {63, 37},   {375, 37},  {64, 38},   {376, 38},  {65, 39},   {377, 39},  {67, 40},   {378, 40},  {69, 35},
        {70, 70},   {380, 70},  {71, 71},   {381, 71},  {72, 72},   {382, 72},  {74, 68},   {75, 73},   {383, 73},
        {77, 41},   {78, 78},   {79, 2},    {80, 3},    {81, 80},   {82, 44},   {83, 64},   {84, 103},  {85, 83},
        {86, 84},   {87, 46},   {88, 79},   {89, 87},   {384, 87},  {90, 88},   {91, 89},   {92, 15},   {95, 47},
        {324, 47},  {97, 6},    {98, 7},    {117, 49},  {118, 81},  {119, 14},  {120, 42},  {121, 42},  {122, 43},
        {123, 43},  {124, 1},   {125, 48},  {126, 82},  {127, 66},  {146, 8},   {218, 85},  {219, 86},  {227, 104},
        {228, 105}, {229, 106}, {230, 107}, {231, 109}, {232, 110}, {233, 111}, {235, 4},   {236, 65},  {238, 12},
        {239, 31},  {242, 112}, {243, 113}, {244, 114}, {245, 115}, {269, 90},  {274, 67},  {280, 91},  {321, 9},
        {322, 10},  {323, 11},  {326, 102}, {335, 74},  {336, 75},  {337, 76},  {338, 77},
    };
    for (const auto& pair : kMap)
        if (pair[0] == effectId)
            return pair[1];
    return -1;
}

BtlDamageBuff::BtlDamageBuff(BattleContext* context, BtlChara* source, BtlChara* target, int32_t effectId,
                             int32_t, int32_t value, int32_t turns, int32_t extra)
    : BtlDamage(context), m_source(source), m_target(target), m_status(statusOfEffect(effectId)),
      m_value(value), m_turns(turns), m_extra(extra) {
    const bool guarded = (m_status >= 37 && m_status <= 43) || (m_status >= 70 && m_status <= 73) || m_status == 78;
    // Only the value is cleared. A buff with turns left still passes the check in apply() and adds
    // its status with value 0, but showResult() stays silent.
    if (target->hasStatus(109) && guarded)
        m_value = 0;
}

void BtlDamageBuff::apply() {
    if (m_value == 0 && m_turns == 0)
        return;
    // Both maximums are read before addStatus(), so the heals below work from the values before
    // the new status counts.
    const int32_t maxHp = m_target->getParam(3);
    const int32_t maxMp = m_target->getParam(4);
    m_target->addStatus(m_status, m_value, m_extra, m_turns);
    // Variable 21 is raised on both characters only when the buff crosses sides; buffing an ally
    // or oneself leaves it alone.
    if (m_source != nullptr && m_source->getSide() != m_target->getSide()) {
        m_source->setVar(21, 1);
        m_target->setVar(21, 1);
    }
    // Statuses 42 and 43 also heal at once by their own percentage: 20 with a maximum of 1000
    // heals 200. Negative values skip this. Status 114 instead empties the damage store that
    // BtlDamageHp fills, so it starts from 0.
    if (m_status == 42 && m_value > 0 && m_target->isAlive())
        m_target->healHp(scalePercent(maxHp, m_value));
    else if (m_status == 43 && m_value > 0 && m_target->isAlive())
        m_target->healMp(scalePercent(maxMp, m_value));
    else if (m_status == 114)
        m_target->setVar(32, 0);
}

void BtlDamageBuff::showResult() {
    if (m_value == 0)
        return;
    int32_t message = -1;
    int32_t shown = 0;
    switch (m_status) {
    case 1: message = 19; break;
    case 15: message = 44; break;
    // The four statuses are consecutive and so are their messages: 37 gives 8 and 40 gives 11.
    case 37: case 38: case 39: case 40: message = 8 + (m_status - 37); break;
    case 41: message = 16; break;
    case 42:
        message = 6;
        // The displayed figure is a share of the base maximum, whereas apply() heals by a share of
        // the current one, so the two can differ.
        shown = scalePercent(m_target->getBaseParam(3), m_value);
        break;
    case 43:
        message = 7;
        shown = scalePercent(m_target->getBaseParam(4), m_value);
        break;
    // Here the sign of the value picks the text, as it does for status 47.
    case 44: message = m_value <= 0 ? 27 : 14; break;
    case 46: message = 12; break;
    case 47: message = m_value <= 0 ? 26 : 13; break;
    case 48: message = 17; break;
    case 70: case 74: message = 21; break;
    case 71: case 75: message = 22; break;
    case 72: case 76: message = 23; break;
    case 73: case 77: message = 24; break;
    case 78: message = 28; break;
    case 79: message = 25; break;
    case 87: case 88: message = 30; break;
    default: break;
    }
    if (message >= 0)
        showMessage(message, m_target, shown);
}

// ---- parameter drain ----

BtlDamageDrainParam::BtlDamageDrainParam(BattleContext* context, BtlChara* source, BtlChara* target,
                                         int32_t effectId, int32_t value)
    : BtlDamage(context), m_source(source), m_target(target), m_effectId(effectId) {
    // Returning early leaves both pair lists empty, so under status 109 the source gains nothing
    // either.
    if (target->hasStatus(109))
        return;
    auto pair = [&](int32_t targetStatus, int32_t sourceStatus) {
        // Value 20 with effect 112 queues -20 on status 98 for the target and +20 on status 93 for
        // the source. Nothing changes until apply().
        m_targetPairs.emplace_back(targetStatus, -value);
        m_sourcePairs.emplace_back(sourceStatus, value);
    };
    switch (effectId) {
    case 112: pair(98, 93); break;
    case 113: pair(99, 94); break;
    case 114: pair(100, 95); break;
    // Effect 115 is 112, 113 and 114 combined.
    case 115:
        pair(98, 93);
        pair(99, 94);
        pair(100, 95);
        break;
    case 116: pair(97, 92); break;
    default: break;
    }
}

void BtlDamageDrainParam::apply() {
    // Without a source the target still takes its loss; only the gain is dropped.
    if (m_source != nullptr)
        for (const auto& [status, value] : m_sourcePairs)
            m_source->addStatus(status, value, 0, 0);
    for (const auto& [status, value] : m_targetPairs)
        m_target->addStatus(status, value, 0, 0);
}

void BtlDamageDrainParam::showResult() {
    if (m_effectId < 112 || m_effectId > 114)
        return;
    // The offset picks messages 21 to 23 for the loss and 8 to 10 for the gain, the same ids
    // BtlDamageBuff shows for statuses 70 to 72 and 37 to 39.
    const int32_t k = m_effectId - 112;
    showMessage(21 + k, m_target, 0);
    if (m_source != nullptr)
        showMessage(8 + k, m_source, 0);
}

// ---- cure, death, escape and the rest ----

void BtlDamageCure::apply() { m_cured = m_target->removeStatusGroup(m_effectId, m_power); }

void BtlDamageCure::showResult() {
    if (!m_cured)
        return;
    showMessage(m_effectId == 61 ? 39 : m_effectId == 62 ? 45 : 40, m_target, 0);
}

// The outcome is decided once, here, so apply() and showResult() agree on it. A forced death skips
// the immunities, and an immune target skips the roll.
BtlDamageDeath::BtlDamageDeath(BattleContext* context, BtlChara* target, int32_t chance, bool forced)
    : BtlDamage(context), m_target(target) {
    if (forced)
        m_dies = true;
    else if (target->hasSkillEffect(175) || target->hasSkillEffect(184) || target->isBoss())
        m_immune = true;
    else
        m_dies = randPercent(chance);
}

void BtlDamageDeath::apply() {
    if (m_dies)
        m_target->setHpZero();
}

void BtlDamageDeath::showResult() {
    // An immune target gets no message at all; a failed roll reports no effect.
    if (!m_immune)
        showMessage(m_dies ? kFallenMessage : kNoEffectMessage, m_target, 0);
}

// For the party or a boss core the escape is recorded in battle variable 22 and HP is kept. Any
// other character is taken out by setting its HP to 0.
void BtlDamageEscape::apply() {
    m_chara->setFlag(BTL_FLAG_ESCAPED, true);
    if (m_chara->getSide() == BTL_SIDE_PARTY || m_chara->getFlag(BTL_FLAG_BOSS_CORE)) {
        if (context() != nullptr)
            context()->setBattleVar(22, 1);
    } else {
        m_chara->setHpZero();
    }
}

void BtlDamageEscape::showResult() { showMessage(38, m_chara, 0); }

void BtlDamageModeShift::apply() { m_chara->changeForm(m_value); }

// The character's drop takes the item value; its drop list has no count of its own.
void BtlDamagePresentGift::apply() { m_chara->giveDrop(m_item); }

void BtlDamageAssistGuard::apply() {
    // BtlDamageHp reads this value as the percentage to cut from hits on this character.
    m_chara->setVar(kGuardCounter, m_value);
    if (context() != nullptr)
        context()->setBattleVar(13, m_chara->getBattleId());
}

void BtlDamageAssistCounter::apply() {
    m_chara->setVar(kCounterStance, m_value);
    // Guard and counter share battle variable 13, so the later of the two replaces the earlier
    // one's id.
    if (context() != nullptr)
        context()->setBattleVar(13, m_chara->getBattleId());
}
