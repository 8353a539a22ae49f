// The battle character's parameters, HP and MP, status queries and turn upkeep.
#include <algorithm>
#include <limits>

#include "battle/model/BattleContext.h"
#include "battle/model/BtlConstants.h"
#include "battle/model/BtlVoiceRow.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "battle/model/chara/BtlFormula.h"
#include "core/rules/SkillQueries.h"
#include "data/sound/SeRequest.h"
#include "save/sections/UserDataDate.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// This limit also holds parameters 5 to 8 of monsters; their larger one applies to the HP and MP
// maxima alone.
constexpr int32_t kPartyParamLimit = 999;
constexpr int32_t kMonsterParamLimit = 999999;
// The sound effects of the first hit of a battle, one drawn at random.
constexpr int32_t kFirstHitSe = 110;
// The skill effect whose total raises the escape chance.
constexpr int32_t kEffectEscapeBonus = 204;

// Lifts the upper bound to the lower one if they are crossed, because std::clamp is undefined for
// a reversed range.
int32_t paramsClampTo(int32_t value, int32_t lo, int32_t hi) { return std::clamp(value, lo, std::max(lo, hi)); }

// x * percent / 100 in 64 bits, saturated to int32.
int32_t paramsPercent(int32_t x, int32_t percent) {
    // 999999 at 3000 percent passes through 2999997000, which does not fit 32 bits although the
    // result 29999970 does. The division drops the fraction, so 5 percent of 999 is 49.
    const int64_t wide = int64_t(x) * percent / 100;
    return int32_t(std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

bool BtlChara::rollEscape(int32_t ownSpeed, int32_t enemySpeed, int32_t attempts) const {
    const int32_t bonus = hasSkillEffect(kEffectEscapeBonus) ? getSkillEffectTotal(kEffectEscapeBonus, 0) : 0;
    return randPercent(btlformula::escapeChance(ownSpeed, enemySpeed, attempts, bonus));
}

// Parameters 5 to 7 get their turn-dependent share on each read. It is not stored, so it follows
// battle variable 17 without a recalculation and cannot pile up. An index out of range reads as 0.
int32_t BtlChara::getParam(int32_t index) const {
    if (index < 0 || index >= kParamCount)
        return 0;
    int32_t value = m_params[index];
    if (index >= 5 && index <= 7) {
        const int32_t turns = m_battle != nullptr ? m_battle->getBattleVar(17) : 0;
        if (hasSkillEffect(186))
            value += btlformula::turnGrowthBonus(value, getSkillEffectTotal(186, 0), turns, getSkillEffectTotal(186, 1));
        // Works on the value already raised by effect 186, so the order of the two matters when a
        // character has both.
        if (hasSkillEffect(187))
            value += btlformula::turnDecayBonus(value, getSkillEffectTotal(187, 0), turns);
    }
    return value;
}

// Changes the current value only. The next recalcParams rebuilds it from the base, except for
// current HP and MP, which that method keeps.
void BtlChara::setParam(int32_t index, int32_t value) {
    if (index >= 0 && index < kParamCount)
        m_params[index] = value;
}

int32_t BtlChara::getBaseParam(int32_t index) const {
    return index >= 0 && index < kParamCount ? m_baseParams[index] : 0;
}

void BtlChara::setBaseParam(int32_t index, int32_t value) {
    if (index < 0 || index >= kParamCount)
        return;
    m_baseParams[index] = value;
    recalcParams();
}

// The array must hold kParamCount values. Copying them in one go costs a single recalculation
// instead of one per parameter.
void BtlChara::setBaseParams(const int32_t* values) {
    std::copy(values, values + kParamCount, m_baseParams);
    recalcParams();
}

// Starts from the base values each time, so repeated calls do not stack the status changes.
// Entries 1 and 2 are current HP and MP, 3 and 4 their maxima.
void BtlChara::recalcParams() {
    const int32_t hp = m_params[1];
    const int32_t mp = m_params[2];
    std::copy(m_baseParams, m_baseParams + kParamCount, m_params);
    m_statusList.sumDeltas(m_params);
    m_fieldActStatusList.sumDeltas(m_params);
    // The percentages come after the flat changes and so apply to their sum: base 500 with +50 and
    // a status value of 20 gives 550 + 110 = 660.
    m_params[3] += paramsPercent(m_params[3], getStatusValue(42));
    m_params[4] += paramsPercent(m_params[4], getStatusValue(43));
    // The copy and the sums have overwritten current HP and MP, so the values saved at the top are
    // put back before they are limited.
    m_params[1] = hp;
    m_params[2] = mp;
    // An entry counts only on the day its first value names. If several match, each scales the
    // result of the one before.
    if (hasSkillEffect(259)) {
        std::vector<SkillEffect> entries;
        collectSkillEffectEntries(entries, 259);
        const int32_t today = UserDataDate::getDay();
        for (const SkillEffect& entry : entries)
            if (entry.values[0] == today)
                btlformula::scaleCombatParams(m_params, entry.values[1]);
    }
    const int32_t limit = getSide() == BTL_SIDE_MONSTER ? kMonsterParamLimit : kPartyParamLimit;
    m_params[0] = std::max(m_params[0], 1);
    // The maxima are settled before current HP and MP are held against them: with 700 HP and a
    // maximum that has dropped to 600, 600 HP remain.
    m_params[3] = paramsClampTo(m_params[3], 1, limit);
    m_params[4] = paramsClampTo(m_params[4], 1, limit);
    m_params[1] = paramsClampTo(m_params[1], 0, m_params[3]);
    m_params[2] = paramsClampTo(m_params[2], 0, m_params[4]);
    for (int32_t i = 5; i <= 8; ++i)
        m_params[i] = paramsClampTo(m_params[i], 1, kPartyParamLimit);
}

// A character without a positive maximum counts as alive whatever its current HP.
void BtlChara::updateAliveFlag() { m_flags[BTL_FLAG_ALIVE] = m_params[3] <= 0 || m_params[1] > 0; }

void BtlChara::dieByStatus() {
    m_params[1] = 0;
    // Runs between emptying the HP and reporting the defeat, so onDefeated already finds the alive
    // flag cleared.
    updateAliveFlag();
    onDefeated(false);
}

// The amount is a reference: the caller gets back what was left after the diversion, and that same
// figure drives the counter, the voice line and the supports.
void BtlChara::applyHpDamage(int32_t& amount, bool playVoice, int32_t firstHitVoice, bool damageSupports) {
    if (hasSkillEffect(213)) {
        // Part of the damage is diverted: to MP (mode 0) or to the character's turn (mode 1).
        const int32_t rate = getSkillEffectTotal(213, 0);
        const int32_t mode = getSkillEffectTotal(213, 1);
        // With a rate of 30, damage of 200 splits into 60 diverted and 140 still taken from HP.
        const int32_t part = truncToInt32(float(rate) * float(amount) / 100.0f);
        if (mode == 0) {
            // The diverted part counts as real MP damage, so effect 209 can turn some of it into
            // HP before the rest of the blow lands.
            applyMpDamage(part);
            showOwnNumber(part, BTL_NUMBER_MP_DAMAGE);
        } else if (mode == 1 && m_battle != nullptr && m_battle->getTurnNotices().delayed) {
            m_battle->getTurnNotices().delayed(this, float(part));
        }
        // The floor matters for rates above 100, where the remainder would turn negative and heal.
        amount = std::max(amount - part, 0);
    }
    m_params[1] -= amount;
    // Receives the HP before it is floored, so a blow of 80 against 50 HP shows up here as -30.
    adjustHp(m_params[1]);
    m_params[1] = std::max(m_params[1], 0);
    // Adds the whole blow, including any damage beyond the HP that was left.
    addVar(38, amount);
    if (firstHitVoice < 0 && m_battle != nullptr && m_battle->getBattleVar(30) == 0) {
        // Battle variable 30 works as a latch: once set, no later hit of any character plays this
        // sound.
        m_battle->setBattleVar(30, 1);
        SoundUtil::playSe(kFirstHitSe + randInt(4));
    }
    if (amount != 0 && m_params[1] > 0) {
        // A party member that survives the blow says how hard it was (the louder lines while the
        // ether's charge bonus runs).
        if (playVoice && getSide() == BTL_SIDE_PARTY && m_battle != nullptr) {
            const bool chargeBonus = m_battle->getEtherFacts().chargeBonusNow() > 0.0f;
            m_battle->speak(this, btlvoice::damageKind(amount, m_params[3], chargeBonus));
        }
        // Effect 209 gives back MP for HP lost, 25 MP for 250 damage at 10 percent. It calls
        // healMp, which triggers nothing further, so this and the reverse exchange in
        // applyMpDamage cannot feed each other endlessly.
        if (hasSkillEffect(209)) {
            const int32_t mp = paramsPercent(getSkillEffectTotal(209, 0), amount);
            if (mp != 0) {
                healMp(mp);
                showOwnNumber(mp, BTL_NUMBER_MP_RECOVERY);
            }
        }
    }
    // The explicit this is required because the parameter hides the method of the same name.
    if (damageSupports)
        this->damageSupports(amount, false);
}

void BtlChara::applyMpDamage(int32_t amount) {
    m_params[2] = std::max(m_params[2] - amount, 0);
    if (amount != 0 && hasSkillEffect(209)) {
        // Based on the requested amount, not on the MP really lost: 40 MP damage at 50 percent
        // returns 20 HP even if only 10 MP were left.
        const int32_t hp = paramsPercent(amount, getSkillEffectTotal(209, 0));
        if (hp >= 1) {
            healHp(hp);
            showOwnNumber(hp, BTL_NUMBER_HP_RECOVERY);
        }
    }
}

void BtlChara::showOwnNumber(int32_t value, int32_t kind) {
    if (m_battle != nullptr)
        m_battle->push(BattleEvent::numberShown(value, kind, this));
}

// Status 111 blocks healing while HP is above 0, but a character at 0 can still be raised. The
// notice carries the requested amount, including whatever the maximum cut off.
void BtlChara::healHp(int32_t amount) {
    if (hasStatus(111) && m_params[1] > 0)
        return;
    m_params[1] = std::min(m_params[1] + amount, m_params[3]);
    m_flags[BTL_FLAG_ENDURED] = false;
    if (m_battle != nullptr && m_battle->getFieldActNotices().healed)
        m_battle->getFieldActNotices().healed(amount);
}

void BtlChara::healMp(int32_t amount) { m_params[2] = std::min(m_params[2] + amount, m_params[4]); }

// A bare subtraction: unlike applyHpDamage it diverts nothing, counts nothing and plays no sound
// or voice.
void BtlChara::loseHp(int32_t amount) { m_params[1] = std::max(0, m_params[1] - amount); }

void BtlChara::loseMp(int32_t amount) { m_params[2] = std::max(0, m_params[2] - amount); }

// If both lists hold the kind, the character's own entry is returned, whereas getStatusValue and
// getStatusParam add the two together.
const BtlStatusEntry* BtlChara::findStatus(int32_t kind) const {
    const BtlStatusEntry* entry = m_statusList.find(kind);
    return entry != nullptr ? entry : m_fieldActStatusList.find(kind);
}

int32_t BtlChara::getStatusValue(int32_t kind) const {
    return m_statusList.getValue(kind) + m_fieldActStatusList.getValue(kind);
}

int32_t BtlChara::getStatusParam(int32_t kind) const {
    return m_statusList.getParam(kind) + m_fieldActStatusList.getParam(kind);
}

// Both lists are asked even when the first yields nothing, so a tick due in either one is
// consumed.
int32_t BtlChara::takeStatusTickValue(int32_t kind) {
    return m_statusList.takeTickValue(kind) + m_fieldActStatusList.takeTickValue(kind);
}

int32_t BtlChara::takeStatusTickParam(int32_t kind) {
    return m_statusList.takeTickParam(kind) + m_fieldActStatusList.takeTickParam(kind);
}

void BtlChara::clearAllStatus() {
    m_statusList.clear();
    m_fieldActStatusList.clear();
}

int32_t BtlChara::countBadStatus() const {
    int32_t n = 0;
    // Kinds 16 to 31 inclusive are the bad ones. A kind present in both lists counts once.
    for (int32_t kind = 16; kind <= 31; ++kind)
        if (hasStatus(kind))
            ++n;
    return n;
}

void BtlChara::addStatus(int32_t kind, int32_t value, int32_t param, int32_t turns) {
    if (kind == 23) {
        // Stopped: a skill or command waiting for its turn is dropped.
        const int32_t actionKind = getCurrentActionKind();
        if (actionKind == 1 || actionKind == 2) {
            // Told before the queue is cleared, while the waiting action can still be looked up.
            if (m_battle != nullptr && m_battle->getTurnNotices().pendingCostDropped)
                m_battle->getTurnNotices().pendingCostDropped(this);
            m_actionQueue.clear();
        }
    }
    // A status given while a field action runs goes to the separate list and is reported to that
    // action. The queries above read both lists, so callers need not know where it landed.
    if (m_battle != nullptr && m_battle->getFieldActNotices().isRunning()) {
        m_fieldActStatusList.add(kind, value, param, turns);
        m_battle->getFieldActNotices().statusGiven(kind);
    } else
        m_statusList.add(kind, value, param, turns);
}

// A null result means requests cannot be made now, and callers must check for it. The object
// belongs to the battle.
const BtlDamageRequests* BtlChara::damageRequests() const {
    return m_battle != nullptr && m_battle->getDamageRequests().available() ? &m_battle->getDamageRequests()
                                                                            : nullptr;
}

void BtlChara::onStatusRemoved() {
    const BtlDamageRequests* damage = damageRequests();
    if (damage == nullptr)
        return;
    if (hasSkillEffect(251))
        damage->hpRecovered(this, getSkillEffectTotal(251, 0));
    if (hasSkillEffect(252)) {
        const int32_t value = getSkillEffectTotal(252, 0);
        for (int32_t buff : {63, 64, 65, 67})
            damage->buffed(this, buff, value);
    }
}

bool BtlChara::resistsStatusCode(int32_t code) const {
    if (hasSkillEffect(184))
        return true;
    // Pairs a status code with the skill effect that resists it: code 31 is resisted through
    // effect 172. A code not listed is resisted only through effect 184, checked above.
    static constexpr int32_t kCodes[][2] = {{31, 172}, {32, 171}, {34, 173}, {35, 174}, {37, 176}, {38, 177},
                                            {39, 178}, {40, 179}, {41, 180}, {43, 181}, {44, 182}, {128, 175}};
    for (const auto& pair : kCodes)
        if (pair[0] == code)
            return hasSkillEffect(pair[1]);
    return false;
}

int32_t BtlChara::getHpDrainPerTick() {
    // Status 88's value and parameter are taken in the same tick: taking one restarts the tick,
    // so taking them one after the other would always leave the value 0 and the drain would never
    // grow with the missing HP.
    int32_t missing = 0;
    if (m_statusList.isTickReady(88) || m_fieldActStatusList.isTickReady(88)) {
        // Both figures are read without touching the tick, as the sum over the two lists. The take
        // that follows is only there to restart it, which is why its result is ignored.
        const int32_t value = getStatusValue(88);
        const int32_t cap = getStatusParam(88);
        takeStatusTickValue(88);
        missing = btlformula::missingHpDamage(m_params[1], m_params[3], value, cap);
    }
    // Statuses 87 and 105 run on ticks of their own, so they can drain even when status 88 is not
    // due.
    return takeStatusTickValue(87) + missing + takeStatusTickValue(105);
}

bool BtlChara::applyTickHpMp() {
    const BtlDamageRequests* damage = damageRequests();
    // Gain and drain are netted into one request: 30 gained against 50 drained asks for 20 damage.
    // The ticks are consumed here even if no request can be made afterwards.
    const int32_t hp = takeStatusTickValue(2) - getHpDrainPerTick();
    if (hp != 0 && damage != nullptr) {
        m_flags[BTL_FLAG_LAST_HIT] = false;
        if (hp <= 0)
            damage->hpPoisoned(this, -hp);
        else
            damage->hpRecovered(this, hp);
    }
    // MP follows the same path, with its own gain and drain.
    const int32_t mp = takeStatusTickValue(3) - getMpDrainPerTick();
    if (mp != 0 && damage != nullptr) {
        m_flags[BTL_FLAG_LAST_HIT] = false;
        if (mp <= 0)
            damage->mpPoisoned(this, -mp);
        else
            damage->mpRecovered(this, mp);
    }
    return true;
}

bool BtlChara::advanceTime(float units) {
    // Both lists have to move on before applyTickHpMp asks which ticks are due.
    m_statusList.advanceTime(units);
    m_fieldActStatusList.advanceTime(units);
    return applyTickHpMp();
}

// Returns whether the character was revived by this turn's upkeep. Guarding ends here, so a guard
// lasts until its owner's next turn.
bool BtlChara::onTurnStart() {
    // The count of actions is the timeline's and the turn change's to set: a second action of
    // the same turn starts its turn again without earning a third.
    m_flags[BTL_FLAG_GUARDING] = false;
    m_flags[BTL_FLAG_ACTION_DONE] = false;
    m_flags[BTL_FLAG_REVIVED] = false;
    bool result = false;
    // The flag is good for one turn. It skips status turns, revival, regeneration and poison, but
    // the counters and supports below still run.
    if (m_flags[BTL_FLAG_SKIP_UPKEEP]) {
        m_flags[BTL_FLAG_SKIP_UPKEEP] = false;
    } else {
        m_statusList.onTurn();
        // Comes before the alive check, so a character revived now also gets this turn's
        // regeneration and poison.
        result = reviveIfPending();
        if (hasStatus(12))
            removeStatusGroup(238, 0);
        if (isAlive()) {
            const BtlDamageRequests* damage = damageRequests();
            // HP regeneration per turn (status 4, effect 152, growing status 107).
            int32_t regen = 0;
            if (hasStatus(4))
                regen += paramsPercent(m_params[4], getStatusValue(4));
            if (hasSkillEffect(152))
                regen += getSkillEffectTotal(152, 0);
            if (hasStatus(107))
                regen += getStatusValue(107);
            // Status 115 turns the healing counted under a drain field action into its own share.
            const int32_t counted =
                hasStatus(115) && m_battle != nullptr ? m_battle->getFieldActNotices().healCount() : 0;
            // With 400 healing counted and a status value of 25, 100 is added. The count is marked
            // as taken further down, once the recovery has really been requested.
            if (counted != 0)
                regen += paramsPercent(counted, getStatusValue(115));
            if (regen != 0 && damage != nullptr) {
                m_flags[BTL_FLAG_LAST_HIT] = false;
                if (regen <= 0)
                    damage->hpPoisoned(this, -regen);
                else
                    damage->hpRecovered(this, regen);
                if (counted != 0)
                    m_battle->getFieldActNotices().healCountTaken();
            }
            const int32_t mpRegen = hasSkillEffect(257) ? getSkillEffectTotal(257, 0) : 0;
            if (mpRegen != 0 && damage != nullptr) {
                m_flags[BTL_FLAG_LAST_HIT] = false;
                if (mpRegen < 1)
                    damage->mpPoisoned(this, -mpRegen);
                else
                    damage->mpRecovered(this, mpRegen);
            }
            removeStatusGroup(46, 0);
            if (hasStatus(17) && damage != nullptr) {
                // Measured against maximum HP and requested separately from the regeneration,
                // after it.
                const int32_t poison = btlformula::percentDamage(m_params[3], getStatusValue(17));
                m_flags[BTL_FLAG_LAST_HIT] = false;
                damage->hpPoisoned(this, poison);
            }
            if (hasStatus(28))
                damageSupports(getStatusValue(28), true);
            if (hasStatus(15))
                healSupports(getStatusValue(15));
        }
    }
    m_flags[BTL_FLAG_LAST_HIT] = false;
    // Every character's per-turn counters start afresh with this turn.
    if (BtlCharaRoster* charas = m_battle != nullptr ? m_battle->getCharaRoster() : nullptr)
        charas->clearTurnCounters();
    // The character's own variables are set after the roster-wide clearing, so that it cannot undo
    // the two that start at 1.
    m_vars[33] = 0;
    m_vars[34] = 0;
    m_vars[36] = 1;
    m_vars[39] = 1;
    onTurnStartSupports();
    return result;
}

void BtlChara::endTurn() {
    // Variable 36 was set to 1 by onTurnStart, so it is 1 while the turn runs. Variable 12 counts
    // finished turns.
    m_vars[36] = 0;
    m_vars[12] += 1;
}

// Uses up the pending auto-revive flag, so one grant revives once. Status 110 prevents the revival
// and leaves the flag in place.
bool BtlChara::reviveIfPending() {
    if ((m_flags[BTL_FLAG_ALIVE] && m_params[1] > 0) || hasStatus(110))
        return false;
    if (!m_flags[BTL_FLAG_AUTO_REVIVE])
        return false;
    m_flags[BTL_FLAG_AUTO_REVIVE] = false;
    m_flags[BTL_FLAG_REVIVED] = true;
    if (m_battle != nullptr)
        m_battle->setBattleVar(43, 1);
    m_vars[40] += 1;
    if (getSide() == BTL_SIDE_MONSTER) {
        // The form is changed before the HP is restored, so the revival applies to the new form.
        // Outside a boss battle it is form 0.
        changeForm(m_battle != nullptr && m_battle->getBossFacts().isBossBattle() ? m_battle->getChainCount()
                                                                                  : 0);
    }
    reviveWith(100, 0);
    return true;
}

// The skill effect is tried first, and status 1 is spent only when the effect is absent.
bool BtlChara::tryRevive() {
    if ((m_flags[BTL_FLAG_ALIVE] && m_params[1] > 0) || hasStatus(110))
        return false;
    int32_t amount = 0;
    if (hasSkillEffect(156)) {
        amount = getSkillEffectTotal(156, 0);
    } else if (hasStatus(1)) {
        amount = getStatusValue(1);
        removeStatus(1);
    }
    if (amount <= 0)
        return false;
    reviveWith(amount, 1);
    return true;
}

void BtlChara::reviveWith(int32_t amount, int32_t mode) {
    // A revival by a skill (mode 1) announces itself; it always leaves at least 1 HP.
    if (m_battle != nullptr && m_battle->getDamageRequests().revived)
        m_battle->getDamageRequests().revived(this, amount, mode == 1);
    // The amount is not applied here but passed to the revived callback. Without one, a character
    // at 0 HP comes back with 1.
    m_params[1] = std::max(1, m_params[1]);
    m_flags[BTL_FLAG_ALIVE] = true;
    // Called once HP and the alive flag agree, so whatever it does already sees a living
    // character.
    onRevived();
    // A party member's revival plays its event (nothing for the others).
    playAutoReviveEffect();
    m_vars[37] = 0;
}

// The outcome is left in the target's last-hit flag, and a hit also sets variable 24 of the
// attacker. A skill without the required flag misses without a roll.
void BtlChara::rollStatusHit(BtlChara* target, int32_t ignoreSkill, int32_t skillIndex) {
    if (!hasSkillFlag1(getSkillId(skillIndex))) {
        target->setFlag(BTL_FLAG_LAST_HIT, false);
        return;
    }
    // The base is floored before the bonuses are added, so a bonus keeps its full worth: -20 with
    // a bonus of 15 gives 15, not -5.
    int32_t chance = std::max(0, btlformula::hitChance(getParam(7), getParam(8), target->getParam(7),
                                                       target->getParam(8)));
    chance += getHitBonus(ignoreSkill != 0, skillIndex);
    // Ignoring the skill also leaves out the bonus against the target's race.
    if (ignoreSkill == 0)
        chance += getRaceBonus(target->getRace());
    const bool hit = randPercent(chance);
    target->setFlag(BTL_FLAG_LAST_HIT, hit);
    if (hit)
        m_vars[24] = 1;
}

int32_t BtlChara::getAccuracyBonus() const {
    int32_t bonus = 0;
    if (hasStatus(20))
        bonus -= getStatusValue(20);
    if (getFlag(BTL_FLAG_PINCH))
        bonus += getSkillEffectTotal(159, 0);
    bonus += pinchPartnerBonus();
    if (hasSkillEffect(169))
        bonus += getSkillEffectTotal(169, 0);
    return bonus;
}

// The counterpart of getAccuracyBonus for when this character is the target, with the signs
// reversed: status 20 at 15 costs it 15 when attacking and adds 15 when it is attacked. Effect 169
// has no part here, while parameter 12 and variable 11 lower the result.
int32_t BtlChara::getTargetedAccuracyBonus() const {
    int32_t bonus = 0;
    if (hasStatus(20))
        bonus += getStatusValue(20);
    if (getFlag(BTL_FLAG_PINCH))
        bonus -= getSkillEffectTotal(159, 0);
    bonus -= pinchPartnerBonus();
    bonus -= getParam(12);
    bonus -= getVar(11);
    return bonus;
}

// Each entry of effect 210 names a partner by character id and the bonus for that partner being in
// a pinch. Entries add up, so two worth 10 give 20 when both partners are in one.
int32_t BtlChara::pinchPartnerBonus() const {
    if (!hasSkillEffect(210))
        return 0;
    const BtlCharaRoster* mgr = m_battle != nullptr ? m_battle->getCharaRoster() : nullptr;
    if (mgr == nullptr)
        return 0;
    std::vector<SkillEffect> entries;
    collectSkillEffectEntries(entries, 210);
    int32_t bonus = 0;
    for (const SkillEffect& entry : entries) {
        const BtlChara* partner = mgr->findByCharaId(entry.values[0]);
        // A partner who is not in this battle is not found and adds nothing.
        if (partner != nullptr && partner->getFlag(BTL_FLAG_PINCH))
            bonus += entry.values[1];
    }
    return bonus;
}
