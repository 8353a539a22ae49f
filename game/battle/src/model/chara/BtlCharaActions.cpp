// The kinds of character action and their factory.
#include "battle/model/chara/BtlCharaActions.h"

#include <algorithm>

#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlTargetSelection.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "battle/model/chara/BtlEventAnalyzer.h"
#include "battle/model/chara/BtlFormula.h"
#include "battle/model/chara/BtlSkillEffectPlayer.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/SkillQueries.h"
#include "data/sound/SeRequest.h"
#include "event/EventAnalyzer.h"
#include "save/achievement/AchievementManager.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// The camera preset that frames a skill of a character that is not a party member.
constexpr int32_t kMonsterSkillPreset = 9;

// Effects a skill action reads.
constexpr int32_t kEffectReachesFallen1 = 131;
constexpr int32_t kEffectReachesFallen2 = 270;
constexpr int32_t kEffectWaitCut = 255;
constexpr int32_t kEffectWaitRate = 385;
constexpr int32_t kEffectWaitAdd = 386;
constexpr int32_t kEffectActionDone = 374;
constexpr int32_t kEffectTimedFollowUps = 247;
constexpr int32_t kGuardSe = 42;
// The damage HUD's popups of a failed and a successful escape.
constexpr int32_t kEscapeFailedPopup = 37;
constexpr int32_t kEscapedPopup = 38;

// Null when the battle or its manager is missing; a skill then runs without counting its hits.
EventManager* currentEventManager(BattleContext* battle) {
    GameModeManager* manager = battle != nullptr ? battle->getManager() : nullptr;
    return manager != nullptr ? manager->getEventManager() : nullptr;
}

} // namespace

// The returned function keeps the battle pointer, so the battle must outlive it. The roster is
// looked up on each call rather than once, and numbers from 10002 up give null without asking it.
std::function<Chara*(int32_t)> BtlCharaActionSkill::referenceModels(const BattleContext* battle) {
    return [battle](int32_t number) -> Chara* {
        const BtlCharaRoster* charas = battle != nullptr ? battle->getCharaRoster() : nullptr;
        if (number >= 10002 || charas == nullptr)
            return nullptr;
        const BtlChara* chara = charas->resolveSpecialId(number);
        return chara != nullptr ? chara->getModel() : nullptr;
    };
}

// The meaning of the parameter depends on the kind: a skill index for the four skill kinds, a
// guard switch for guard and wait, and unused for change. An unknown kind or a null owner gives
// null, which the queue treats as nothing to add.
BtlCharaAction* makeBtlCharaAction(BtlChara* owner, BattleContext* battle, int32_t kind, int32_t parameter,
                                   const char* effectFile, int32_t actionId) {
    if (owner == nullptr)
        return nullptr;
    switch (kind) {
    case BTL_ACTION_SKILL0:
    case BTL_ACTION_SKILL:
    case BTL_ACTION_ASSIST:
    case BTL_ACTION_LINK:
        return createGameObject<BtlCharaActionSkill>(owner, battle, parameter, effectFile, actionId);
    case BTL_ACTION_GUARD:
    case BTL_ACTION_WAIT:
        // The parameter alone decides between guarding and waiting; the kind is not passed on.
        return createGameObject<BtlCharaActionWait>(owner, battle, parameter != 0, effectFile, actionId);
    case BTL_ACTION_CHANGE:
        return createGameObject<BtlCharaActionChange>(owner, battle, effectFile, actionId);
    case BTL_ACTION_ESCAPE:
        return createGameObject<BtlCharaActionEscape>(owner, battle, parameter, effectFile, actionId);
    default:
        return nullptr;
    }
}

// ---- skill ----

BtlCharaActionSkill::BtlCharaActionSkill(BtlChara* owner, BattleContext* battle, int32_t skillIndex,
                                         const char* effectFile, int32_t actionId)
    : BtlCharaAction(owner, battle, effectFile, actionId), m_givenIndex(skillIndex), m_effectiveIndex(skillIndex) {
    m_chosenSkillId = owner->getSkillId(skillIndex);
    // Variable 30 holds the id of the replacing skill. It is set to -1 first so that the
    // replacement of an earlier action does not linger when this skill has none.
    owner->setVar(30, -1);
    std::vector<BtlChara::SkillEffect> effects;
    owner->getSkillEffects(skillIndex, effects);
    // Only the first replace effect counts. It switches the id, the index and the effect file
    // together, so that target, range, wait and cost all follow the replacing skill, while the
    // chosen id and given index keep what was picked.
    for (const BtlChara::SkillEffect& effect : effects) {
        if (effect.effectId != kReplaceEffect)
            continue;
        m_effectiveSkillId = effect.values[0];
        m_effectiveIndex = owner->findSkillIndex(m_effectiveSkillId);
        owner->setVar(30, m_effectiveSkillId);
        m_effectFile = getSkillRandomMacro(m_effectiveSkillId);
        break;
    }
    // Still -1 means no replacement was found, so the chosen skill is the effective one.
    if (m_effectiveSkillId == -1)
        m_effectiveSkillId = m_chosenSkillId;
}

// Maps the skill's target code to a group through the table, so code 1 gives group 1 and code 4
// gives group 4, but code 5 gives group 3. A code outside the table leaves the group as the caller
// set it, whereas the filter is written in every case: 2 if the skill reaches fallen characters,
// otherwise 0.
void BtlCharaActionSkill::getTargetType(int32_t& group, int32_t& filter) const {
    static constexpr int32_t kGroupOfTarget[] = {2, 1, 0, 2, 4, 3, 5};
    const int32_t target = getSkillTarget(m_effectiveSkillId);
    if (target >= 0 && target < int32_t(std::size(kGroupOfTarget)))
        group = kGroupOfTarget[target];
    std::vector<BtlChara::SkillEffect> effects;
    m_owner->getSkillEffects(m_effectiveIndex, effects);
    filter = 0;
    for (const BtlChara::SkillEffect& effect : effects)
        if (effect.effectId == kEffectReachesFallen1 || effect.effectId == kEffectReachesFallen2)
            filter = 2;
}

// Status 31 forces range 0 before anything else is looked at. Status 112 shifts the range and
// keeps the result within 0 to 2: range 1 with a value of 3 gives 4 and ends as 2, and with a
// value of -2 it ends as 0. Without status 112 the skill's own range is returned unchanged.
int32_t BtlCharaActionSkill::getRange() const {
    if (m_owner->hasStatus(31))
        return 0;
    int32_t range = getSkillRange(m_effectiveSkillId);
    if (m_owner->hasStatus(112)) {
        range += m_owner->getStatusValue(112);
        if (range > 1)
            range = 2;
        else if (range <= 0)
            range = 0;
    }
    return range;
}

void BtlCharaActionSkill::getAttackTags(std::vector<int32_t>& tags) const {
    if (m_effectiveIndex == 0) {
        // The list may already hold tags from the caller, so growth is checked instead of
        // emptiness. Skill index 0 falls back to the skill's own tags only when the owner added
        // none.
        const size_t before = tags.size();
        m_owner->collectAttackAttributes(tags);
        if (tags.size() != before)
            return;
    }
    appendSkillAttributeTags(m_owner->getSkillId(m_effectiveIndex), tags);
}

// Although const, this uses up the bonus in battle variable 27, so a second call no longer
// includes it. Use previewWait() for display.
int32_t BtlCharaActionSkill::getWait() const { return computeWait(m_owner, m_battle, m_effectiveIndex, true); }

int32_t BtlCharaActionSkill::previewWait(BtlChara* owner, BattleContext* battle, int32_t skillIndex) {
    if (owner == nullptr)
        return 0;
    // No action exists yet during a preview, so the replacement lookup of the constructor is
    // repeated here; otherwise the shown wait would belong to the wrong skill.
    int32_t effectiveIndex = skillIndex;
    std::vector<BtlChara::SkillEffect> effects;
    owner->getSkillEffects(skillIndex, effects);
    for (const BtlChara::SkillEffect& effect : effects)
        if (effect.effectId == kReplaceEffect) {
            effectiveIndex = owner->findSkillIndex(effect.values[0]);
            break;
        }
    // Previews show the one-shot bonus of variable 27 but leave it for the action: consumed here, the
    // skill menu's first row would use it up and the action chosen would never get it.
    return computeWait(owner, battle, effectiveIndex, false);
}

// The steps are order-dependent, since whole-number divisions drop fractions along the way.
// Starting from a speed-scaled wait of 1000: status 18 at 20 gives 1200, status 6 at 70 is capped
// at 50 and gives 600, a bonus of 100 gives 700, a wait cut of 10 gives 630, and parameter 13 at
// 10 gives 567.
int32_t BtlCharaActionSkill::computeWait(BtlChara* owner, BattleContext* battle, int32_t effectiveIndex,
                                         bool takeBonus) {
    const int32_t speed = owner->getParam(7);
    int32_t w = owner->getSkillWait(effectiveIndex);
    w = truncToInt32(btlformula::speedScaledWait(float(w), speed));
    if (owner->hasStatus(18))
        w = w * (owner->getStatusValue(18) + 100) / 100;
    if (owner->hasStatus(6))
        w = w * (100 - std::min(owner->getStatusValue(6), 50)) / 100;
    // A negative value means there is no bonus; zero passes the test but adds nothing.
    if (battle != nullptr && battle->getBattleVar(27) >= 0) {
        // A one-shot bonus: the first wait an action computes after it was set takes it.
        w += battle->getBattleVar(27);
        if (takeBonus)
            battle->setBattleVar(27, 0);
    }
    if (owner->hasSkillEffect(kEffectWaitCut))
        w = w * (100 - std::min(owner->getSkillEffectTotal(kEffectWaitCut, 0), 50)) / 100;
    // Stops a strongly negative status value from carrying a wait below zero into the percentages
    // that follow.
    w = std::max(w, 0);
    float f = float(w);
    f = f * float(100 - std::min(owner->getParam(13), 50)) / 100.0f;
    // The rate and the flat addition are read from the used skill alone, unlike the wait cut
    // above, which is totalled for the owner. The addition comes after all percentages and so is
    // not scaled by them.
    f = f * float(owner->getSkillEffectValue(effectiveIndex, kEffectWaitRate, 0) + 100) / 100.0f;
    f += float(owner->getSkillEffectValue(effectiveIndex, kEffectWaitAdd, 0));
    // The limits come last, so no combination of effects gets past them: a computed 300 becomes
    // 500 and 9000 becomes 8000.
    f = std::clamp(f, 500.0f, 8000.0f);
    return truncToInt32(f);
}

// Runs in a fixed order: resolve the targets, roll the criticals, install the hit counter, set up
// the hit record and decide who is hit, and only then request the effects. The record needs the
// resolved target, and the hit count is read only after the requests.
void BtlCharaActionSkill::execute() {
    BattleContext* battle = m_battle;
    if (battle == nullptr)
        return;
    // A monster's skill leaves variable 24 as it was.
    if (m_owner->getSide() == BTL_SIDE_PARTY)
        battle->setBattleVar(24, m_owner->getCharaId());
    if (m_owner->skillHasEffect(m_effectiveIndex, kEffectActionDone))
        m_owner->setFlag(BTL_FLAG_ACTION_DONE, true);
    int32_t stageEffect = -1;
    switch (m_effectiveSkillId) {
    case 331:
    case 350:
    case 369:
        stageEffect = 3143;
        break;
    case 388:
    case 407:
        stageEffect = 3144;
        break;
    case 426:
    case 448:
        stageEffect = 3145;
        break;
    case 512:
        stageEffect = 3147;
        break;
    default:
        break;
    }
    // Written for every skill, with -1 for those not listed, so the value of the previous skill
    // never carries over.
    battle->setBattleVar(44, stageEffect);
    // Skills that reach fallen characters (effect 270) reset nothing on the stage: the stage keeps
    // no pending effect to reset.

    std::vector<BtlChara*> targets;
    if (BtlTargetSelection* select = battle->getTargetSelection()) {
        // The id of the resolved main target replaces the stored one, so the hit record, the
        // spoken line and the follow-ups below all refer to the character really aimed at. If
        // nothing resolves, the stored id stays.
        BtlChara* main = select->resolveTargets(m_targetId, getRange());
        select->copyTargets(targets);
        if (main != nullptr) {
            m_targetId = main->getBattleId();
            if (battle->getCharaRoster() != nullptr)
                battle->getCharaRoster()->setTarget(main);
        }
    }
    // A monster's skill is framed by the camera's preset.
    if (m_owner->getSide() != BTL_SIDE_PARTY)
        battle->cameraPreset(kMonsterSkillPreset);
    battle->dimScene();
    // The action line names the skill.
    battle->push(BattleEvent::skillNamed(m_effectiveSkillId));

    // The critical roll on every target.
    for (BtlChara* target : targets)
        m_owner->rollStatusHit(target, 0, m_effectiveIndex);
    // The analyzer has to be in place before the effects are requested, because its count is read
    // right after them.
    EventManager* events = currentEventManager(battle);
    BtlEventAnalyzer* counter = nullptr;
    if (events != nullptr) {
        // Global new serves the User heap; the event manager's slot deletes it.
        counter = new BtlEventAnalyzer(referenceModels(battle));
        events->setAnalyzer(counter);
    }
    // The hit sequence of the action: the damage manager sets it up and decides per target
    // whether it lands (kept in the target's counter 1).
    BtlHitRecord& hit = m_owner->startHit(m_requestedKind == BTL_ACTION_ASSIST ? BtlHitRecord::kSourceSupport
                                                                               : BtlHitRecord::kSourceSkill,
                                          m_effectiveIndex, m_targetId, 1);
    // These words are filled in before the set-up callback runs, so that it sees the complete
    // record.
    hit.setExtraWord(BtlHitRecord::kCommandItemWord, m_effectiveSkillId);
    hit.setExtraWord(BtlHitRecord::kCommandKindWord, m_requestedKind);
    hit.setExtraWord(BtlHitRecord::kCommandExtraWord, m_partnerIndex);
    hit.setTargets(0, 1);
    // Without a set-up callback no landing is decided, and counter 1 of the targets keeps its old
    // value.
    if (const BtlDamageRequests& damage = battle->getDamageRequests(); damage.actionSetUp) {
        damage.actionSetUp(hit);
        for (BtlChara* target : targets)
            target->setVar(1, damage.hitChecked(m_owner, target, hit));
    }
    // Everything that may happen only once per skill sits in this branch. Variants from 1 up just
    // request their effect, so a skill queued as variants 0, 1 and 2 pays its cost and schedules
    // its follow-ups once.
    if (m_variant < 1) {
        BtlChara* target = battle->getCharaRoster() != nullptr ? battle->getCharaRoster()->findByBattleId(m_targetId) : nullptr;
        battle->speakSkillAction(m_owner, target, m_requestedKind == BTL_ACTION_ASSIST, m_partnerIndex,
                                 m_effectiveIndex, getSkillCommonType(m_effectiveSkillId));
        m_owner->payCost(m_effectiveIndex);
        scheduleTimedFollowUps();
        BtlSkillEffectPlayer* effects = battle->getSkillEffects();
        if (getSkillCommonType(m_effectiveSkillId) != -1 && effects != nullptr)
            effects->playCommonEffect(m_owner, m_effectiveSkillId);
        // A replaced skill also plays one of the chosen skill's own files.
        if (m_effectiveSkillId != m_chosenSkillId && effects != nullptr)
            if (const char* chosenFile = getSkillRandomMacro(m_chosenSkillId))
                effects->playSkillEffectFile(chosenFile);
        // An assist goes through the partner's request, which also needs the partner index; other
        // kinds play the effect on the owner directly.
        if (m_requestedKind == BTL_ACTION_ASSIST)
            m_owner->requestPartnerSkillEffect(m_partnerIndex, m_effectiveIndex, 0, m_effectFile);
        else
            m_owner->requestSkillEffect(m_effectiveIndex, 0, m_effectFile);
    } else {
        m_owner->requestSkillEffect(m_effectiveIndex, m_variant, m_effectFile);
    }
    // Must come before clearAnalyzer() below, because the event manager owns the counter and it
    // must not be touched after that.
    if (counter != nullptr)
        hit.setHitCount(counter->getCount());
    if (AchievementManager* goals = AchievementManager::getInstance())
        goals->notifySkillUsed(m_effectiveSkillId, m_effectiveIndex, m_owner->getSide() == BTL_SIDE_PARTY);
    if (events != nullptr)
        events->clearAnalyzer();
}

// Collects skill ids from each timed follow-up effect, then hands them one by one to the callback.
// Values 0 and 1 of an effect bound the ids, and values 2 and 3 bound how many are drawn. Does
// nothing when no callback is set.
void BtlCharaActionSkill::scheduleTimedFollowUps() {
    if (m_battle == nullptr || !m_battle->getTurnNotices().followUpAsked)
        return;
    const auto& askFollowUp = m_battle->getTurnNotices().followUpAsked;
    std::vector<int32_t> gathered;
    std::vector<BtlChara::SkillEffect> effects;
    m_owner->getSkillEffects(m_effectiveIndex, effects);
    for (const BtlChara::SkillEffect& effect : effects) {
        if (effect.effectId != kEffectTimedFollowUps)
            continue;
        // The range comes from the skill data: only skill ids that exist are drawn from.
        const int32_t first = std::max(effect.values[0], 0);
        // A range of -5 to 10 is cut to 0 to 10, and one that ends before it starts gives no
        // candidates.
        const int32_t last = std::min(effect.values[1], kSkillIdCount - 1);
        std::vector<int32_t> candidates;
        for (int32_t id = first; id <= last; ++id)
            candidates.push_back(id);
        // A count of zero or less means the whole range is taken instead of a random part of it.
        const int32_t n = randRange(effect.values[2], effect.values[3]);
        if (n <= 0) {
            gathered.insert(gathered.end(), candidates.begin(), candidates.end());
            continue;
        }
        // Each pick is removed from the candidates, so one effect never yields the same id twice:
        // from 10, 11 and 12 a count of 2 may give 11 and 12, but not 11 and 11. A count above the
        // number of candidates takes them all. Two effects with overlapping ranges can still
        // repeat an id.
        for (int32_t i = 0; i < n && !candidates.empty(); ++i) {
            const size_t pick = size_t(randInt(int32_t(candidates.size())));
            gathered.push_back(candidates[pick]);
            candidates.erase(candidates.begin() + std::ptrdiff_t(pick));
        }
    }
    for (int32_t id : gathered)
        askFollowUp(m_owner, id, m_owner->findSkillIndex(id), m_targetId);
    // With nothing gathered, which includes skills without the effect, the callback is still asked
    // once, for the skill itself.
    if (gathered.empty())
        askFollowUp(m_owner, m_effectiveSkillId, m_givenIndex, m_targetId);
}

// ---- wait ----

BtlCharaActionWait::BtlCharaActionWait(BtlChara* owner, BattleContext* battle, bool guard, const char* effectFile,
                                       int32_t actionId)
    : BtlCharaAction(owner, battle, effectFile, actionId), m_guard(guard) {
    // Only guarding sets the wait here, based on the owner's place in the party.
    if (guard)
        m_wait = BtlEtherFacts::guardWait(owner->getPartyPosition());
    // The selection narrows to the owner with range 0 as soon as the action is created, not when
    // it is executed.
    if (battle != nullptr && battle->getTargetSelection() != nullptr)
        battle->getTargetSelection()->resolveTargets(owner->getBattleId(), 0);
}

void BtlCharaActionWait::execute() {
    // A plain wait only queues its wait and returns; the flags, sequence and sound below belong to
    // guarding.
    if (!m_guard) {
        m_owner->queueWait1();
        return;
    }
    m_owner->setFlag(BTL_FLAG_GUARDING, true);
    m_owner->setFlag(BTL_FLAG_ACTION_DONE, true);
    m_owner->playGuardSequence();
    SoundUtil::playSe(kGuardSe);
}

// ---- change ----

void BtlCharaActionChange::getTargetType(int32_t& group, int32_t& filter) const {
    group = 1;
    int32_t standing = 0;
    if (m_battle != nullptr && m_battle->getCharaRoster() != nullptr)
        for (const BtlChara* chara : m_battle->getCharaRoster()->getCharas())
            if (chara->getSide() == BTL_SIDE_PARTY && chara->isAlive())
                ++standing;
    filter = standing == 1 && m_owner->isAlive() ? 4 : 5;
}

void BtlCharaActionChange::execute() {
    if (m_battle == nullptr)
        return;
    m_battle->dimScene();
    // The flag goes to the target, not to the owner. The target is looked up by id at this moment,
    // so if it is no longer found the scene is dimmed and nothing else happens.
    if (BtlCharaRoster* mgr = m_battle->getCharaRoster())
        if (BtlChara* target = mgr->findByBattleId(m_targetId))
            target->setFlag(BTL_FLAG_SKIP_UPKEEP, true);
}

// ---- escape ----

void BtlCharaActionEscape::execute() {
    if (m_battle == nullptr)
        return;
    // Read before the roll and stored plus one at the end, so the roll sees only earlier attempts:
    // starting from zero, the first try rolls with 0 and the second with 1.
    const int32_t attempts = m_battle->getBattleVar(3);
    BattleEvents* popups = &m_battle->events();
    if (m_owner->rollEscape(m_owner->getParam(7), m_opponentSpeed, attempts)) {
        m_battle->dimScene();
        m_owner->playEscapeSkill();
        // Variable 22 is set only on success; a failed try leaves it alone.
        m_battle->setBattleVar(22, 1);
        if (popups != nullptr)
            popups->push(BattleEvent::messageShown(kEscapedPopup, m_owner, 0));
    } else {
        // Failure costs the owner a queued wait and marks its own variable 25, while the battle
        // goes on.
        m_owner->queueWait100();
        if (popups != nullptr)
            popups->push(BattleEvent::messageShown(kEscapeFailedPopup, m_owner, 0));
        m_owner->setVar(25, 1);
    }
    // Counts successful and failed tries alike. It uses the value read at the start, so a change
    // made to variable 3 during the roll or its results would be overwritten.
    m_battle->setBattleVar(3, attempts + 1);
}

