// Character reactions.
#include "battle/model/chara/BtlCharaReaction.h"

#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlTargetSelection.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/SkillQueries.h"

namespace {

struct ReactionKind {
    int32_t timing;
    int32_t helpMode;
    int32_t selector;
    int32_t condition;
};

// By kind 0 .. 38; -1 for a value the kind does not set (such rules never fire).
constexpr ReactionKind kReactionKinds[BtlCharaReaction::kKindCount] = {
    {0, 3, -1, 8},   {0, 3, -1, 8},   {0, 3, -1, 1},   {-1, 0, -1, -1}, {-1, 0, -1, -1}, {-1, 0, -1, -1},
    {0, 3, -1, 12},  {4, 3, 2, 13},   {2, 1, 0, 14},   {3, 2, 1, 15},   {3, 2, 1, 13},   {2, 1, 0, 13},
    {0, 3, -1, 0},   {0, 3, -1, -1},  {0, 3, -1, 18},  {0, 3, -1, 20},  {0, 3, -1, 21},  {0, 3, -1, 22},
    {4, 3, 2, 23},   {2, 1, 2, 23},   {-1, 0, -1, -1}, {0, 3, -1, 11},  {0, 3, -1, 10},  {0, 3, -1, 9},
    {-1, 0, -1, -1}, {2, 1, 0, 2},    {2, 1, 0, 3},    {4, 3, 2, 0},    {5, 3, 3, 4},    {5, 3, 3, 5},
    {5, 3, 3, 6},    {5, 3, 3, 7},    {5, 3, 3, 8},    {-1, 0, -1, -1}, {-1, 0, -1, -1}, {-1, 0, -1, -1},
    {-1, 0, -1, -1}, {4, 3, 2, 15},   {2, 1, 0, 15},
};

constexpr int32_t kKindWithoutThreshold = 8;
// Selections of the character manager the conditions scan.
constexpr int32_t kSelectEveryone = 8;
constexpr int32_t kSelectMonsters = 7;
// A character with this status gives no help.
constexpr int32_t kStatusNoHelp = 27;

// A linked part is judged with its body; its own HP is not looked at.
bool isAtOrBelowPercent(const BtlChara* chara, int32_t percent) {
    const int32_t maxHp = chara->getParam(3);
    return maxHp > 0 && percent >= chara->getParam(1) * 100 / maxHp;
}

bool onSide(const BtlChara* chara, int32_t side) { return chara != nullptr && side >= 0 && chara->getSide() == side; }

BtlCharaReaction* makeRule() { return createGameObject<BtlCharaReaction>(); }

} // namespace

void BtlCharaReaction::applyKind(int32_t kind) {
    this->kind = kind;
    if (kind < 0 || kind >= kKindCount)
        return;
    const ReactionKind& k = kReactionKinds[kind];
    timing = k.timing;
    helpMode = k.helpMode;
    selector = k.selector;
    condition = k.condition;
    if (kind == kKindWithoutThreshold)
        valueB = 0;
}

BtlCharaReaction* BtlCharaReaction::fromEnemyRecord(std::span<const int32_t> record) {
    BtlCharaReaction* rule = record.size() >= kEnemyRecordWords ? makeRule() : nullptr;
    if (rule == nullptr)
        return nullptr;
    rule->skillIndex = record[0];
    rule->valueA = record[2];
    rule->valueB = record[3];
    rule->uses = record[4];
    rule->actionKind = 2;
    rule->applyKind(record[1]);
    return rule;
}

BtlCharaReaction* BtlCharaReaction::fromLongRecord(std::span<const int32_t> record) {
    BtlCharaReaction* rule = record.size() >= kLongRecordWords ? makeRule() : nullptr;
    if (rule == nullptr)
        return nullptr;
    rule->skillIndex = record[1];
    rule->value60 = record[3];
    rule->value64 = record[4];
    rule->value68 = record[6];
    rule->valueA = record[7];
    rule->valueB = record[8];
    rule->actionKind = 2;
    rule->applyKind(record[0]);
    return rule;
}

BtlCharaReaction* BtlCharaReaction::fromShortRecord(std::span<const int32_t> record) {
    BtlCharaReaction* rule = record.size() >= kShortRecordWords ? makeRule() : nullptr;
    if (rule == nullptr)
        return nullptr;
    rule->skillIndex = record[1];
    rule->value56 = record[2];
    rule->valueA = record[3];
    rule->valueB = record[4];
    rule->actionKind = 1;
    rule->applyKind(record[0]);
    return rule;
}

BtlCharaReaction* BtlCharaReaction::fromSupportRecord(std::span<const int32_t> record) {
    BtlCharaReaction* rule = record.size() >= kSupportRecordWords ? makeRule() : nullptr;
    if (rule == nullptr)
        return nullptr;
    rule->skillIndex = record[1];
    rule->value64 = record[2];
    rule->valueA = record[3];
    rule->valueB = record[4];
    rule->actionKind = 3;
    rule->applyKind(record[0]);
    return rule;
}

bool BtlCharaReaction::check(BattleContext* battle, BtlChara* owner, BtlChara* acting) {
    if (owner == nullptr || !owner->isSkillAvailable(skillIndex))
        return false;
    BtlCharaRoster* mgr = battle != nullptr ? battle->getCharaRoster() : nullptr;
    if (mgr == nullptr)
        return false;
    std::vector<BtlChara*> list;
    switch (condition) {
    case 3:
    case 8:
        mgr->collectCharas(list, kSelectEveryone, 0);
        for (BtlChara* chara : list) {
            if (chara->getCharaId() != valueA || chara->getBody() != nullptr || !isAtOrBelowPercent(chara, valueB) ||
                !chara->isAlive())
                continue;
            if (condition == 8) {
                if (chara->getVar(23) == 0)
                    continue;
                chara->setVar(23, 0);
            }
            matched = chara;
            return true;
        }
        return false;
    case 11:
        if (!owner->isAlive())
            return false;
        mgr->collectCharas(list, kSelectMonsters, 0);
        for (BtlChara* chara : list)
            if (chara->getVar(19) != 0 && chara->getConstructionIndex() == valueA) {
                chara->setVar(19, 0);
                return true;
            }
        return false;
    case 23: {
        // The acting character's own support member, charged for its support attack, while the
        // battle lets support members act: the ether's support kind is unlocked (it stays locked
        // outside boss battles).
        if (owner != acting)
            return false;
        {
            if (battle == nullptr || !battle->getEtherFacts().hasSupport())
                return false;
        }
        const std::vector<BtlSupportChara*>& supports = owner->getSupports();
        const BtlSupportChara* support =
            valueA >= 0 && valueA < int32_t(supports.size()) ? supports[size_t(valueA)] : nullptr;
        return support != nullptr && support->isCharged();
    }
    case 24:
        return true;
    default:
        // The other codes are not checked by any moment of the battle.
        return false;
    }
}

bool BtlCharaReaction::queueReaction(BtlChara* owner, BtlChara* acting, BtlChara* target, BtlChara* first) {
    if (owner == nullptr || owner->getSkillId(skillIndex) == -1)
        return false;
    BtlCharaAction* action = owner->pushAction(actionKind, skillIndex, 0, nullptr, helpMode);
    // A kind the action factory does not build queues nothing.
    if (action == nullptr)
        return false;
    int32_t group = -1;
    int32_t filter = 0;
    action->getTargetType(group, filter);
    const int32_t ownSide = owner->getSide();
    const int32_t side = group == 0 ? (ownSide == 0 ? 1 : 0) : (group == 1 || group == 3) ? ownSide : -1;
    BtlChara* chosen = nullptr;
    bool retargeted = false;
    if (group == 2 || group == 4) {
        chosen = owner;
    } else if (group == 5) {
        chosen = first;
    } else if (onSide(matched, side)) {
        chosen = matched;
    } else if (onSide(target, side)) {
        chosen = target;
    } else if (onSide(acting, side)) {
        chosen = acting;
    } else if (group == 0) {
        // An opponent picked from the command selection; its target is not tested.
        owner->retargetToSelection();
        retargeted = true;
    } else {
        chosen = owner;
    }
    if (chosen != nullptr)
        action->setTargetId(chosen->getBattleId());
    if (!retargeted && action->getTargetId() < 0) {
        owner->popAction();
        return false;
    }
    if (uses >= 1)
        --uses;
    return true;
}

bool BtlCharaReaction::queueHelp(BattleContext* battle, const BtlHelpOffer& offer, BtlChara* owner, BtlChara* acting,
                                 BtlChara* target) {
    if (owner == nullptr || !offer || owner->getSide() != BTL_SIDE_PARTY ||
        !owner->isInState(BTL_STATE_CAN_ACT) || owner->hasStatus(kStatusNoHelp))
        return false;
    const int32_t skill = owner->getSkillId(skillIndex);
    if (skill == -1)
        return false;
    const int32_t targetField = getSkillTarget(skill);
    const int32_t side = targetField == 1 || targetField == 3 ? 0 : targetField == 2 ? 1 : -1;
    BtlChara* helped = nullptr;
    if (onSide(matched, side))
        helped = matched;
    else if (onSide(target, side))
        helped = target;
    else if (onSide(acting, side))
        helped = acting;
    else if (targetField == 2) {
        BtlTargetSelection* select = battle != nullptr ? battle->getTargetSelection() : nullptr;
        if (select != nullptr) {
            select->build(0, 0);
            helped = select->getCandidates().empty() ? nullptr : select->getCandidates().front();
        }
    } else {
        helped = owner;
    }
    if (helped == nullptr)
        return false;
    BtlHelpRequest request;
    request.owner = owner;
    const std::vector<BtlSupportChara*>& supports = owner->getSupports();
    request.support = valueA >= 0 && valueA < int32_t(supports.size()) ? supports[size_t(valueA)] : nullptr;
    request.selector = selector;
    request.actionKind = actionKind;
    request.skillIndex = skillIndex;
    request.supportIndex = valueA;
    request.helpMode = helpMode;
    request.helpedId = helped->getBattleId();
    request.matched = matched;
    offer(request);
    return true;
}

void BtlCharaReactionMgr::clear() {
    for (BtlCharaReaction* rule : m_rules)
        destroyGameObject(rule);
    m_rules.clear();
}

bool BtlCharaReactionMgr::tryReactions(int32_t timing, BtlChara* acting, BtlChara* target, BtlChara* first) {
    for (size_t i = m_rules.size(); i-- > 0;) {
        BtlCharaReaction* rule = m_rules[i];
        if (rule->timing != timing || !rule->check(m_battle, m_owner, acting))
            continue;
        const bool queued = rule->queueReaction(m_owner, acting, target, first);
        if (rule->isUsedUp()) {
            destroyGameObject(rule);
            m_rules.erase(m_rules.begin() + std::ptrdiff_t(i));
        }
        if (queued)
            return true;
    }
    return false;
}

void BtlCharaReactionMgr::tryHelp(const BtlHelpOffer& offer, int32_t timing, BtlChara* acting, BtlChara* target) {
    if (m_battle != nullptr && m_battle->getBattleVar(31) != 0)
        return;
    for (BtlCharaReaction* rule : m_rules)
        if (rule->timing == timing && rule->check(m_battle, m_owner, acting))
            rule->queueHelp(m_battle, offer, m_owner, acting, target);
}
