// The party member in battle.
#include "battle/model/chara/BtlCharaParty.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "battle/data/BtlBossTable.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlTargetSelection.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/BtlTurnPlan.h"
#include "battle/model/BtlVoiceRow.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "battle/model/chara/BtlFormula.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/PartySkillQueries.h"
#include "core/rules/SkillGrowth.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/SupportMember.h"
#include "event/chara/Chara.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

bool inBossBattle(const BattleContext* battle) {
    return battle != nullptr && battle->getBossFacts().isBossBattle();
}

constexpr int32_t kPartyParamCap = 999;
// The event flag of support member n is flag kSupportFlagBase + n.
constexpr int32_t kSupportFlagBase = 36;
// The growth effect that puts a skill's battle form in its place.
constexpr int32_t kReplaceSkillEffect = 397;
// The word of a support reaction record that names the support member (its support-list position).
constexpr int32_t kReactionOwnerWord = 3;

} // namespace

BtlCharaParty::BtlCharaParty(BattleContext* battle, int32_t memberNo) : BtlChara(battle), m_memberNo(memberNo) {
    m_index = memberNo;
    const PartyMember* record = getMember();
    setCharaId(record != nullptr ? record->getCharaId() : -1);
    createModel(getCharaId(), 0, false);
    setFlag(BTL_FLAG_COMBATANT, true);
    if (record != nullptr) {
        loadParams();
        buildSkillList();
        createSupports();
        initReactions();
    }
}

void BtlCharaParty::buildSkillList() {
    m_skills.clear();
    const PartyMember* record = getMember();
    if (record == nullptr)
        return;
    for (int32_t i = 0; i < record->getSkillCount(); ++i) {
        int32_t id = record->getSkillIdAt(i);
        if (skillHasEffect(i, kReplaceSkillEffect)) {
            const int32_t replacement = getSkillRankup(id);
            if (replacement != -1)
                id = replacement;
        }
        m_skills.push_back(id);
    }
}

void BtlCharaParty::initReactions() {
    // Each support member brings its reaction rules, which name the member by its position in
    // the support list.
    const std::vector<BtlSupportChara*>& supports = getSupports();
    for (size_t p = 0; p < supports.size(); ++p) {
        const int32_t(*entries)[kSupportStatusEntryWidth] = SupportMember::getStatusEntries(supports[p]->getSupportId());
        for (int32_t i = 0; entries[i][0] != -1; ++i) {
            int32_t record[kSupportStatusEntryWidth];
            std::copy(std::begin(entries[i]), std::end(entries[i]), record);
            record[kReactionOwnerWord] = int32_t(p);
            getReactions().addSupportReaction(record);
        }
    }
}

void BtlCharaParty::createSupports() {
    if (!inBossBattle(getBattle()))
        return;
    std::vector<int32_t> ids;
    UserDataParty::getEquipedSupporters(m_memberNo, ids);
    for (int32_t id : ids)
        if (id != -1) {
            addSupport(createGameObject<BtlSupportChara>(this, id));
            BtlRunStats::countSupportJoined();
        }
}

bool BtlCharaParty::advanceTime(float units) {
    const bool result = BtlChara::advanceTime(units);
    // Support members charge only while their member can act.
    if (isInState(BTL_STATE_CAN_ACT)) {
        // The ether's support kind makes them charge faster while it runs.
        const float scale = getBattle() != nullptr ? getBattle()->getEtherFacts().supportSpeed() : 1.0f;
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

void BtlCharaParty::loadParams() {
    PartyMember* record = getMember();
    if (record == nullptr)
        return;
    record->recalcParams();
    int32_t base[kParamCount] = {};
    base[0] = record->getLevel();
    base[1] = record->getParam(0);
    base[2] = record->getParam(1);
    for (int32_t i = 0; i < kParamCount - 3; ++i)
        base[3 + i] = record->getParam(kRecordMaxHp + i);
    for (int32_t& value : base)
        value = std::min(value, kPartyParamCap);
    // A fallen member takes part with 1 HP.
    setParam(1, std::max(base[1], 1));
    setParam(2, base[2]);
    setBaseParams(base);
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

void BtlCharaParty::decideAction() {
    if (!hasStatus(27))
        return;
    pushAction(BTL_ACTION_SKILL, chooseRandomSkill(), 0, nullptr, 0);
    BattleContext* battle = getBattle();
    BtlCharaRoster* mgr = battle != nullptr ? battle->getCharaRoster() : nullptr;
    BtlTargetSelection* select = battle != nullptr ? battle->getTargetSelection() : nullptr;
    if (mgr != nullptr)
        mgr->setActor(this);
    BtlChara* target = nullptr;
    if (select != nullptr) {
        select->setupFromAction(getCurrentAction());
        target = select->pickWeightedTarget();
        if (target != nullptr && getCurrentAction() != nullptr)
            select->resolveTargets(target->getBattleId(), getCurrentAction()->getRange());
    }
    if (target == nullptr)
        target = this;
    if (mgr != nullptr) {
        mgr->setChosenTarget(target);
        mgr->setTarget(target);
    }
    retargetCurrentAction(target->getBattleId());
}

int32_t BtlCharaParty::chooseRandomSkill() {
    const BtlTurnPlan* plan = getBattle() != nullptr ? getBattle()->getTurnPlan() : nullptr;
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < getSkillCount(); ++i)
        if (canUseSkill(i, -1) && (plan == nullptr || plan->affords(getParam(2), getSkillCost(i))))
            candidates.push_back(i);
    return candidates.empty() ? 0 : candidates[size_t(randInt(int32_t(candidates.size())))];
}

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
    appendSkillDataEffects(getSkillId(index), list);
    // Then what the player grew into the skill.
    for (const RandomRange& growth : growthEffects(rawSkillId(index))) {
        SkillEffect effect;
        effect.effectId = growth.act;
        effect.values[0] = growth.min1;
        effect.values[1] = growth.max1;
        effect.values[2] = growth.min2;
        effect.values[3] = growth.max2;
        list.push_back(effect);
    }
}

void BtlCharaParty::getSkillEffectRecords(int32_t index, std::vector<RandomRange>& list) const {
    appendSkillEffectRecords(getSkillId(index), list);
    const std::vector<RandomRange> growth = growthEffects(rawSkillId(index));
    list.insert(list.end(), growth.begin(), growth.end());
}

int32_t BtlCharaParty::getSkillId(int32_t index) const {
    // A skill forced by the battle (variable 30) stands in for every index.
    if (getVar(30) >= 0)
        return getVar(30);
    return index >= 0 && size_t(index) < m_skills.size() ? m_skills[size_t(index)] : -1;
}

int32_t BtlCharaParty::rawSkillId(int32_t index) const {
    if (getVar(30) >= 0)
        return getVar(30);
    const PartyMember* record = getMember();
    return record != nullptr ? record->getSkillIdAt(index) : -1;
}

std::vector<RandomRange> BtlCharaParty::growthEffects(int32_t skillId) const {
    std::vector<RandomRange> list;
    SkillGrowth::collectEffects(getCharaId(), skillId, list);
    return list;
}

bool BtlCharaParty::skillHasEffect(int32_t index, int32_t effectId) const {
    for (const RandomRange& growth : growthEffects(rawSkillId(index)))
        if (growth.act == effectId)
            return true;
    return false;
}

int32_t BtlCharaParty::getSkillEffectValue(int32_t index, int32_t effectId, int32_t column) const {
    int32_t sum = 0;
    for (const RandomRange& growth : growthEffects(getSkillId(index)))
        if (growth.act == effectId)
            sum += growth.roll(column);
    return sum;
}

int32_t BtlCharaParty::sumSkillEffectValue(int32_t effectId, int32_t column) const {
    int32_t sum = 0;
    for (int32_t i = 0; i < getSkillCount(); ++i)
        sum += getSkillEffectValue(i, effectId, column);
    return sum;
}

int32_t BtlCharaParty::countSkillAttachments(int32_t index) const {
    int32_t n = 0;
    for (int32_t slot : SkillGrowth::getSlots(getCharaId(), getSkillId(index)))
        n += slot != -1 ? 1 : 0;
    return n;
}

int32_t BtlCharaParty::getSkillEffectTotalAll(int32_t effectId, int32_t column) const {
    const PartyMember* record = getMember();
    return record != nullptr ? PartySkillQueries::sumSkillValuesB(*record, effectId, column) : 0;
}

void BtlCharaParty::collectSkillEffectEntries(std::vector<SkillEffect>& list, int32_t effectId) const {
    const PartyMember* record = getMember();
    if (record == nullptr)
        return;
    for (int32_t i = 0; i < record->getSkillCount(); ++i) {
        if (!record->isSkillUsable(i))
            continue;
        std::vector<SkillEffect> effects;
        appendSkillDataEffects(record->getSkillIdAt(i), effects);
        for (const SkillEffect& effect : effects)
            if (effect.effectId == effectId)
                list.push_back(effect);
    }
}

void BtlCharaParty::collectResistances(std::vector<int32_t>& list) const {
    if (const PartyMember* record = getMember())
        PartySkillQueries::collectSkillEffects(*record, list);
    BtlChara::collectResistances(list);
}

void BtlCharaParty::collectAttackAttributes(std::vector<int32_t>& list) const {
    if (const PartyMember* record = getMember())
        PartySkillQueries::collectSkillEffectsSmall(*record, list);
}

int32_t BtlCharaParty::getHitBonus(bool ignoreSkill, int32_t index) const {
    int32_t h = getVar(2);
    if (getFlag(BTL_FLAG_PINCH))
        h += getSkillEffectTotal(159, 0);
    h += pinchPartnerBonus();
    if (ignoreSkill)
        return h;
    const int32_t skill = getSkillId(index);
    return h + getSkillEffectTotal(161, 0) + getStatusValue(44) + sumSkillParamFor(skill, 99, 0) +
           getSkillEffectValue(index, 363, 0);
}

void BtlCharaParty::onDefeated(bool instant) {
    if (getBattle() != nullptr)
        getBattle()->speak(this, btlvoice::defeatedKind(inBossBattle(getBattle())));
    BtlChara::onDefeated(instant);
}

void BtlCharaParty::onRevived() {
    if (getBattle() != nullptr)
        getBattle()->speak(this, btlvoice::revivedKind(inBossBattle(getBattle())));
    BtlChara::onRevived();
}

int32_t BtlCharaParty::getSkillCategory(int32_t index) const { return ::getSkillCategory(getSkillId(index)); }
int32_t BtlCharaParty::getSkillHitCheck(int32_t index) const { return ::getSkillHitCheck(getSkillId(index)); }
int32_t BtlCharaParty::getSkillTag(int32_t index) const { return getSkillNameId(getSkillId(index)); }
int32_t BtlCharaParty::getSkillWait(int32_t index) const { return getSkillWaitTime(getSkillId(index)); }
bool BtlCharaParty::isSkillTargetless(int32_t index) const { return getSkillTarget(getSkillId(index)) == 0; }

bool BtlCharaParty::isSkillAvailable(int32_t index) const {
    const PartyMember* record = getMember();
    return record != nullptr && record->isSkillUsable(index);
}

int32_t BtlCharaParty::countUsableSkills(int32_t category) const {
    int32_t n = 0;
    for (int32_t i = 0; i < getSkillCount(); ++i)
        if (const_cast<BtlCharaParty*>(this)->canUseSkill(i, category))
            ++n;
    return n;
}

int32_t BtlCharaParty::findSkillIndex(int32_t skillId) const {
    const PartyMember* record = getMember();
    if (record == nullptr)
        return -1;
    for (int32_t i = 0; i < record->getSkillCount(); ++i)
        if (record->getSkillIdAt(i) == skillId)
            return i;
    return -1;
}

int32_t BtlCharaParty::getSkillCost(int32_t index) const {
    const PartyMember* record = getMember();
    if (record == nullptr)
        return 0;
    float v = float(PartySkillQueries::getSkillCost(*record, getSkillId(index)));
    // A chained action costs less the later it comes in the turn.
    const BtlTurnPlan* plan = getBattle() != nullptr ? getBattle()->getTurnPlan() : nullptr;
    if (plan != nullptr)
        v *= plan->getCostScale();
    if (hasStatus(80))
        v = v * float(getStatusValue(80) + 100) / 100.0f;
    v = std::max(v + float(getSkillEffectValue(index, 387, 0)), 0.0f);
    v = std::max(v * float(getSkillEffectValue(index, 388, 0) + 100) / 100.0f, 0.0f);
    return truncToInt32(v);
}

void BtlCharaParty::payCost(int32_t index) {
    applyMpDamage(getSkillCost(index));
    const int32_t extra = sumSkillParamFor(getSkillId(index), 10, 0);
    if (extra >= 1) {
        if (BattleContext* battle = getBattle()) {
            const int32_t share = getParam(2) * 100 / extra;
            battle->setBattleVar(26, share <= 99 ? share : 100);
        }
        applyMpDamage(extra);
    }
}

void BtlCharaParty::refundCost(int32_t index) {
    healMp(getSkillCost(index));
    const int32_t extra = sumSkillParamFor(getSkillId(index), 10, 0);
    if (extra >= 1) {
        if (BattleContext* battle = getBattle()) {
            const int32_t share = getParam(2) * 100 / extra;
            battle->setBattleVar(26, share <= 99 ? share : 100);
        }
        healMp(extra);
    }
}

int32_t BtlCharaParty::getExtraActionRate() const {
    int32_t rate = hasStatus(103) ? getStatusValue(103) : 0;
    if (hasSkillEffect(203))
        rate += getSkillEffectTotal(203, 0);
    return rate;
}

bool BtlCharaParty::tryEndure() {
    if (getParam(1) > 0 || getFlag(BTL_FLAG_ENDURED))
        return false;
    int32_t chance = getParam(15);
    if (hasSkillEffect(241))
        chance += getSkillEffectTotal(241, 0);
    chance = std::min(chance, kEndureLimit);
    if (hasStatus(5)) {
        chance = 100;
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

bool BtlCharaParty::setupModel() {
    Chara* model = getModel();
    if (model == nullptr)
        return false;
    const bool wasReady = isModelReady();
    const bool ready = BtlChara::setupModel();
    if (!ready || wasReady)
        return ready;
    // The first time the model is ready: it rests in its idle motion on its formation point.
    model->refresh();
    int32_t step = 0;
    if (const int32_t idle = getBattleMotion(0, step); idle != -1)
        changeModelMotion(idle, 0.0f);
    placeOnFormation();
    model->m_motion.setBlinkStopped(true);
    return true;
}

void BtlCharaParty::placeOnFormation() {
    const int32_t position = getPartyPosition();
    // Formation points come from the stage's field point; a battle without a stage, or a stage
    // whose point the table does not hold, keeps its models at the origin.
    Vector3 point(0.0f, 0.0f, 0.0f);
    const BattleContext* battle = getBattle();
    const int32_t stageId = battle != nullptr ? battle->getStageId() : -1;
    const BtlBossTable* table = stageId != -1 ? BtlBossTable::getInstance() : nullptr;
    const BtlFieldEntry* entry = table != nullptr ? table->getField(stageId) : nullptr;
    if (entry != nullptr && position >= 0 && position <= 2) {
        const Vector4& p = entry->positions[size_t(position)];
        point = Vector3(p[0], p[1], p[2]);
    }
    // The two outer members start further back.
    setModelPosition(position == 0 ? point : point + Vector3(0.0f, 0.0f, 500.0f));
    setModelHomePosition(point);
    setModelRotation(Vector3(0.0f, 3.1415927f, 0.0f));
}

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
