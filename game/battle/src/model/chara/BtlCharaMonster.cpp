// The monster in battle.
#include "battle/model/chara/BtlCharaMonster.h"

#include <algorithm>
#include <climits>

#include "battle/model/chara/BtlTargetSelection.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "battle/model/chara/BtlCharaReaction.h"
#include "battle/model/chara/BtlFormula.h"
#include "battle/model/BtlTreasure.h"
#include "core/rules/MonsterDataManager.h"
#include "core/rules/SkillQueries.h"
#include "event/chara/Chara.h"
#include "save/achievement/AchievementManager.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataKnowledge.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Knowledge levels the battle gives a monster: seen when it enters, known once defeated.
constexpr int32_t kSeenLevel = 3;
constexpr int32_t kDefeatedLevel = 10;

// The reaction rules that hold a monster's HP at a floor (subject a character id, threshold a
// percentage of maximum HP). Their kinds are made only for this: the conditions the kind table
// gives them (21, 22) are tried by no check, so they never queue an action. The floor is what
// keeps a boss standing until its special skill ends the fight.
bool isHpFloorRule(const BtlCharaReaction& rule) { return rule.kind == 16 || rule.kind == 17; }

// The value passes through float, which holds every whole number exactly only up to 16777216, so
// larger values may shift slightly even with a scale of 1.
int32_t monsterScaled(int32_t value, float scale) { return truncToInt32(float(value) * scale); }

} // namespace

BtlCharaMonster::BtlCharaMonster(BattleContext* battle, int32_t enemyIndex, bool part)
    : BtlChara(battle), m_part(part), m_think(enemyIndex, 0) {
    // m_think gets its owner before applyChainStage below, which loads the form's patterns into
    // it.
    m_think.bind(this, battle);
    m_index = enemyIndex;
    setCharaId(MonsterDataManager::getCharaId(enemyIndex));
    // A monster without a character id gets no model of its own, and neither does a part, which
    // shares its body's.
    if (getCharaId() != -1 && !part)
        createModel(getCharaId(), -1, false);
    setFlag(BTL_FLAG_COMBATANT, true);
    // The monster target panel shows the model number as the monster's name.
    setModelNo(MonsterDataManager::getNameId(enemyIndex));
    applyChainStage();
    // The monster starts with full HP.
    setBaseParam(3, getBaseParam(1));
    setParam(1, getBaseParam(1));
    setParam(3, getBaseParam(3));
    recalcParams();
    updateAliveFlag();
    UserDataKnowledge::setMonsterLevel(enemyIndex, kSeenLevel, false);
}

void BtlCharaMonster::applyChainStage() {
    BattleContext* battle = getBattle();
    // The test is on the battle, not on this monster: in a boss battle ordinary companions try the
    // same form number as the boss, and changeForm leaves them as they are if they lack it.
    // Outside boss battles, or without a battle, form 0 is used.
    changeForm(battle != nullptr && battle->getBossFacts().isBossBattle() ? battle->getChainCount() : 0);
}

// A negative argument keeps the present value, while 0 is a real value. Both are then held to the
// maxima in parameters 3 and 4: an hp of 500 against a maximum of 300 becomes 300. The alive flag
// comes last because it has to follow the final HP.
void BtlCharaMonster::applyHpMpOverride(int32_t hp, int32_t mp) {
    if (hp >= 0)
        setParam(1, hp);
    if (mp >= 0)
        setParam(2, mp);
    setParam(1, std::min(getParam(1), getParam(3)));
    setParam(2, std::min(getParam(2), getParam(4)));
    m_hpOverridden = true;
    updateAliveFlag();
}

// An unknown form returns false before anything is touched, so the monster keeps its present form
// complete.
bool BtlCharaMonster::changeForm(int32_t form) {
    if (!MonsterDataManager::isValidMode(m_index, form))
        return false;
    setVar(12, 0);
    // Statuses are cleared before initParams, because chargeGauge reads statuses 90 and 113 and
    // those of the old form would otherwise affect the new gauge.
    getStatusList().clear();
    // m_form has to change before initParams and initReactions run, since both look up their data
    // by it.
    m_form = form;
    initParams();
    m_think.loadPatterns(m_index, form);
    initReactions();
    return true;
}

void BtlCharaMonster::initParams() {
    const int32_t a = m_index;
    const int32_t f = m_form;
    // Zeroed because setBaseParams receives the whole array, including the entries this method
    // does not fill.
    int32_t base[kParamCount] = {};
    base[0] = MonsterDataManager::getLevel(a, f);
    base[1] = base[3] = MonsterDataManager::getHp(a, f);
    base[5] = MonsterDataManager::getAtk(a, f);
    base[6] = MonsterDataManager::getDef(a, f);
    base[7] = MonsterDataManager::getAgi(a, f);
    base[8] = MonsterDataManager::getLuc(a, f);
    base[13] = getSkillEffectTotal(211, 0);
    base[12] = getSkillEffectTotal(150, 0);
    m_actionsPerTurn = MonsterDataManager::getAtkNum(a, f);
    m_monsterValue = MonsterDataManager::getTurn(a);
    m_gaugeRate = MonsterDataManager::getBurstUp(a, f);
    m_gaugeMax = MonsterDataManager::getBurstMax(a, f);
    // A random share of the gauge to start with; a form that gains nothing per turn starts empty
    // (its charge count would divide by zero).
    if (m_gaugeRate > 0) {
        // With a maximum of 100 and a rate of 30 the quotient is 3, so 0 to 3 charges bring an
        // empty gauge to 0, 30, 60 or 90. The limit matters because a charge on a full gauge
        // empties it.
        const int32_t charges = randRange(0, m_gaugeMax / m_gaugeRate);
        for (int32_t i = 0; i < charges; ++i)
            chargeGauge();
    }
    const BattleContext* battle = getBattle();
    // Battle variable 39 works as a number of extra levels: it is added to the level and
    // multiplies each per-level growth value. Without a battle there is no growth.
    const int32_t t = battle != nullptr ? battle->getBattleVar(39) : 0;
    base[0] += t;
    base[1] += t * MonsterDataManager::getLvHp(a, f);
    base[3] += t * MonsterDataManager::getLvHp(a, f);
    base[5] += t * MonsterDataManager::getLvAtk(a, f);
    base[6] += t * MonsterDataManager::getLvDef(a, f);
    base[7] += t * MonsterDataManager::getLvAgi(a, f);
    base[8] += t * MonsterDataManager::getLvLuc(a, f);
    const int32_t level = SystemDataOption::getGameOptionLevel();
    const bool boss = isBoss();
    // Scaling comes after the level growth, so the growth is scaled too: 100 HP with two extra
    // levels of 10 HP each is 120, and a scale of 1.5 makes it 180. The level in base[0] is not
    // scaled.
    base[1] = monsterScaled(base[1], btlformula::hpDifficultyScale(level, boss));
    base[3] = monsterScaled(base[3], btlformula::hpDifficultyScale(level, boss));
    base[5] = monsterScaled(base[5], btlformula::attackDifficultyScale(level));
    base[6] = monsterScaled(base[6], btlformula::defenceDifficultyScale(level));
    base[7] = monsterScaled(base[7], btlformula::speedDifficultyScale(level));
    base[8] = monsterScaled(base[8], btlformula::luckDifficultyScale(level));
    m_actionsPerTurn += btlformula::extraActionsForDifficulty(level, boss);
    // A revived monster comes back weaker each time.
    const int32_t revivals = getVar(40);
    if (revivals != 0) {
        // One revival leaves a half, two a quarter and three a sixth. The lower limit of 1 is
        // needed because the whole-number division can reach 0, as 5 / 6 does.
        base[3] = std::max(1, base[3] / (2 * revivals));
        base[7] = std::max(1, base[7] / (2 * revivals));
    }
    setBaseParams(base);
}

void BtlCharaMonster::decideAction() {
    const bool advanced = isGaugeFull() && !hasStatus(23);
    int32_t movement = 0;
    int32_t condition = 0;
    m_think.selectMovement(advanced, movement, condition);
    // The action is queued before its target is known, because the target selection below is set
    // up from the current action. retargetCurrentAction fills in the target at the end.
    pushAction(BTL_ACTION_SKILL, getMovementSkillIndex(movement), 0, nullptr, 0);
    BattleContext* battle = getBattle();
    BtlCharaRoster* mgr = battle != nullptr ? battle->getCharaRoster() : nullptr;
    BtlTargetSelection* select = battle != nullptr ? battle->getTargetSelection() : nullptr;
    if (mgr != nullptr)
        mgr->setActor(this);
    BtlChara* target = nullptr;
    if (select != nullptr) {
        select->setupFromAction(getCurrentAction());
        target = select->pickTargetByCondition(this, condition);
        if (target != nullptr && getCurrentAction() != nullptr)
            select->resolveTargets(target->getBattleId(), getCurrentAction()->getRange());
    }
    // Without a battle, a target selection or a fitting character the monster targets itself, so
    // target is not null from here on.
    if (target == nullptr)
        target = this;
    if (mgr != nullptr) {
        mgr->setChosenTarget(target);
        mgr->setTarget(target);
    }
    retargetCurrentAction(target->getBattleId());
}

// Gives -1 for an unknown movement or form, and decideAction passes that on unchanged as the skill
// index of the queued action.
int32_t BtlCharaMonster::getMovementSkillIndex(int32_t movement) const {
    if (!MonsterDataManager::isValidMovement(movement) || !MonsterDataManager::isValidMode(m_index, m_form))
        return -1;
    return MonsterDataManager::getMovement(m_index, m_form, movement);
}

bool BtlCharaMonster::isBoss() const { return MonsterDataManager::getDivision(m_index) > 0; }

bool BtlCharaMonster::hasSkillEffect(int32_t effectId) const {
    return MonsterDataManager::hasSkillWithTag(m_index, m_form, effectId) ||
           MonsterDataManager::hasDifficultySkillWithTag(m_index, m_form, effectId);
}

int32_t BtlCharaMonster::getSkillEffectTotal(int32_t effectId, int32_t column) const {
    return MonsterDataManager::sumSkillParam(m_index, effectId, column, m_form);
}

// Maps a slot to a skill id, with -1 for an invalid slot. The skill getters below hand that -1 on
// without a check of their own.
int32_t BtlCharaMonster::skillIdOf(int32_t index) const {
    return MonsterDataManager::isValidSkillSlot(index) ? MonsterDataManager::getSkill(m_index, m_form, index) : -1;
}

int32_t BtlCharaMonster::getSkillId(int32_t index) const { return skillIdOf(index); }
// The leading :: picks the free function that takes a skill id. Without it the name would find
// this method again, which would then call itself without end.
int32_t BtlCharaMonster::getSkillCategory(int32_t index) const { return ::getSkillCategory(skillIdOf(index)); }
int32_t BtlCharaMonster::getSkillHitCheck(int32_t index) const { return ::getSkillHitCheck(skillIdOf(index)); }

int32_t BtlCharaMonster::getSkillCount() const {
    return std::max(0, MonsterDataManager::getSkillCount(m_index, m_form));
}

int32_t BtlCharaMonster::getSkillTag(int32_t index) const { return getSkillNameId(skillIdOf(index)); }
int32_t BtlCharaMonster::getSkillWait(int32_t index) const { return getSkillWaitTime(skillIdOf(index)); }
bool BtlCharaMonster::isSkillTargetless(int32_t index) const { return getSkillTarget(skillIdOf(index)) == 0; }

void BtlCharaMonster::collectResistances(std::vector<int32_t>& list) const {
    MonsterDataManager::appendAttributes(m_index, m_form, list);
    BtlChara::collectResistances(list);
}

int32_t BtlCharaMonster::findSkillIndex(int32_t skillId) const {
    return MonsterDataManager::findSkillSlot(m_index, m_form, skillId);
}

int32_t BtlCharaMonster::getRace() const { return MonsterDataManager::getRace(m_index); }

void BtlCharaMonster::onDefeated(bool instant) {
    // An escaped monster raises no knowledge level, reports no kill and leaves no treasure, but
    // the base class's part runs either way.
    if (!getFlag(BTL_FLAG_ESCAPED)) {
        UserDataKnowledge::setMonsterLevel(m_index, kDefeatedLevel, false);
        if (AchievementManager* achievements = AchievementManager::getInstance())
            achievements->notifyMonsterKilled(m_index);
        BattleContext* battle = getBattle();
        if (BtlTreasure* treasure = battle != nullptr ? battle->getTreasure() : nullptr)
            treasure->addMonster(this, nullptr);
    }
    BtlChara::onDefeated(instant);
}

int32_t BtlCharaMonster::hpFloor() const {
    // A linked part is held by its body, not by rules of its own.
    if (getBody() != nullptr)
        return 0;
    const BtlCharaReactionMgr& reactions = getReactions();
    int32_t floor = 0;
    for (int32_t i = 0; i < reactions.getCount(); ++i) {
        const BtlCharaReaction* rule = reactions.getRule(i);
        if (rule == nullptr || !isHpFloorRule(*rule) || rule->valueA != getCharaId())
            continue;
        // The product is formed in 64 bits because it can exceed 32: 30000000 HP times 80 is
        // 2400000000 before the division. With 2000 HP and a valueB of 15 the floor is 300; when
        // several rules apply, the highest floor wins.
        const int64_t value = int64_t(getParam(3)) * rule->valueB / 100;
        floor = std::max(floor, int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
    }
    return floor;
}

void BtlCharaMonster::adjustHp(int32_t& hp) {
    // A floor of 0 means that no rule holds this monster, and hp is then left as it came, even
    // below 0.
    const int32_t floor = hpFloor();
    if (floor > 0 && hp < floor)
        hp = floor;
}

// With no floor rule the floor is 0, so this is also true of a monster whose HP has reached 0.
bool BtlCharaMonster::isAtHpFloor() const { return getParam(1) == hpFloor(); }

void BtlCharaMonster::getSkillEffects(int32_t index, std::vector<SkillEffect>& list) const {
    // A skill the battle put in place of the chosen one (variable 30) brings its own effects.
    const int32_t forced = getVar(30);
    // A value of -1 means that no skill was put in place. BtlCharaMgr::resetAfterTurn restores it
    // for the character whose turn ended; otherwise the replacement would carry over into later
    // actions.
    appendSkillDataEffects(forced == -1 ? skillIdOf(index) : forced, list);
}

void BtlCharaMonster::getSkillEffectRecords(int32_t index, std::vector<RandomRange>& list) const {
    const int32_t forced = getVar(30);
    appendSkillEffectRecords(forced == -1 ? skillIdOf(index) : forced, list);
}

void BtlCharaMonster::collectSkillEffectEntries(std::vector<SkillEffect>& list, int32_t effectId) const {
    const std::vector<int32_t>* skills = MonsterDataManager::getSkillList(m_index, m_form);
    if (skills == nullptr)
        return;
    for (int32_t skill : *skills) {
        // Each skill gets a fresh list, since appendSkillDataEffects adds to the one it is given
        // and a shared list would deliver earlier matches again.
        std::vector<SkillEffect> effects;
        appendSkillDataEffects(skill, effects);
        for (const SkillEffect& effect : effects)
            if (effect.effectId == effectId)
                list.push_back(effect);
    }
}

void BtlCharaMonster::chargeGauge() {
    // A charge on a full gauge spends it: the gauge drops to 0 and gains nothing on this call,
    // unless status 113 keeps it full.
    if (isGaugeFull()) {
        if (!hasStatus(113))
            m_gauge = 0;
        return;
    }
    int32_t gain = m_gaugeRate;
    // Status 90 changes the gain by its value in percent: a rate of 20 with a value of 50 gives 20
    // * 150 / 100 = 30.
    if (hasStatus(90))
        gain = gain * (getStatusValue(90) + 100) / 100;
    m_gauge = std::min(m_gauge + gain, m_gaugeMax);
}

// The inner max keeps the upper bound from falling below 0, because std::clamp is undefined when
// its bounds are reversed.
void BtlCharaMonster::addGauge(int32_t amount) { m_gauge = std::clamp(m_gauge + amount, 0, std::max(0, m_gaugeMax)); }

int32_t BtlCharaMonster::getHitBonus(bool ignoreSkill, int32_t index) const {
    int32_t h = getVar(2);
    // Ignoring the skill also drops the bonus from status 44, so only variable 2 is left, which
    // resetAfterTurn sets back to 0.
    if (ignoreSkill)
        return h;
    const int32_t skill = getSkillId(index);
    return h + getSkillEffectTotal(161, 0) + getStatusValue(44) + sumSkillParamFor(skill, 99, 0) +
           sumSkillParamFor(skill, 363, 0);
}

bool BtlCharaMonster::rollDrop(int32_t index, std::vector<int32_t>& list) {
    const int32_t rate = MonsterDataManager::getDropRate(m_index, index);
    const BattleContext* battle = getBattle();
    const int32_t bonus = (battle != nullptr ? battle->getBattleVar(10) : 0) + getVar(4);
    // The bonus is a percentage of the rate, not added points: a rate of 20 with a bonus of 50
    // gives 20 + 10 = 30. The difficulty bonus is then added as plain points.
    const int32_t chance = rate + rate * bonus / 100 +
                           truncToInt32(btlformula::dropBonusForDifficulty(SystemDataOption::getGameOptionLevel()));
    if (!randPercent(chance))
        return false;
    const int32_t item = MonsterDataManager::getDropItem(m_index, index);
    if (item < 0)
        return false;
    list.push_back(item);
    return true;
}

// Grants the item without a roll, puts it straight into the battle's treasure and pushes an event
// naming it, whereas rollDrop only adds to its caller's list.
void BtlCharaMonster::giveDrop(int32_t index) {
    const int32_t item = MonsterDataManager::getDropItem(m_index, index);
    BattleContext* battle = getBattle();
    if (item < 0 || battle == nullptr || battle->getTreasure() == nullptr)
        return;
    battle->getTreasure()->addItem(item);
    battle->push(BattleEvent::itemNamed(item));
}

void BtlCharaMonster::initReactions() {
    const std::vector<EnemyReactionEntry>* table = MonsterDataManager::getReactions(m_index, m_form);
    if (table == nullptr || table->empty())
        return;
    BtlCharaReactionMgr& reactions = getReactions();
    // The old rules go first, so that a form change replaces them instead of adding to them.
    reactions.clear();
    for (const EnemyReactionEntry& entry : *table) {
        // A skill index of -1 ends the table; entries after it are not read.
        if (entry.skillIndex == -1)
            break;
        const int32_t record[] = {entry.skillIndex, entry.reaction, entry.cond0, entry.cond1, entry.num};
        reactions.addEnemyReaction(record);
    }
}

bool BtlCharaMonster::setupModel() {
    if (getModel() == nullptr)
        return false;
    // Taken before the base class runs, so the steps below happen only on the call in which the
    // model becomes ready. Later calls return early and do not disturb its position or motion.
    const bool wasReady = isModelReady();
    const bool ready = BtlChara::setupModel();
    if (!ready || wasReady)
        return ready;
    setModelPosition(getModelHomePosition());
    int32_t step = 0;
    // The idle motion is set before the start frame is randomised, since a motion change
    // afterwards could replace that frame. An idle of -1 leaves the motion as it is.
    if (const int32_t idle = getBattleMotion(0, step); idle != -1)
        changeModelMotion(idle, 0.0f);
    // Monsters of one kind do not breathe in step.
    getModel()->m_motion.randomizeStartFrame();
    return ready;
}
