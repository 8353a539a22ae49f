// The action queue of a battle character.
#include "battle/model/chara/BtlCharaAction.h"

#include <algorithm>

#include "battle/model/BattleContext.h"
#include "core/gamemode/GameObjectHeap.h"

// ---- the queue ----

void BtlCharaActionList::clear() {
    // The queue owns its actions, so each one is destroyed before the pointers to it are dropped.
    for (BtlCharaAction* action : m_actions)
        destroyGameObject(action);
    m_actions.clear();
}

BtlCharaAction* BtlCharaActionList::create(int32_t kind, int32_t parameter, const char* effectFile,
                                           int32_t actionId) {
    // A missing owner, battle or factory gives null, and both push functions pass that on with the
    // queue unchanged.
    if (m_owner == nullptr || m_battle == nullptr || m_battle->getActionFactory() == nullptr)
        return nullptr;
    return m_battle->getActionFactory()(m_owner, m_battle, kind, parameter, effectFile, actionId);
}

BtlCharaAction* BtlCharaActionList::pushFront(int32_t kind, int32_t parameter, int32_t variant,
                                              const char* effectFile, int32_t actionId) {
    BtlCharaAction* action = create(kind, parameter, effectFile, actionId);
    if (action == nullptr)
        return nullptr;
    // The factory receives neither the variant nor the requested kind, so both are set here. The
    // requested kind still tells a skill from an assist once the two share one class.
    action->setVariant(variant);
    action->setRequestedKind(kind);
    m_actions.insert(m_actions.begin(), action);
    return action;
}

BtlCharaAction* BtlCharaActionList::pushBack(int32_t kind, int32_t parameter, int32_t variant,
                                             const char* effectFile, int32_t actionId) {
    BtlCharaAction* action = create(kind, parameter, effectFile, actionId);
    if (action == nullptr)
        return nullptr;
    action->setVariant(variant);
    action->setRequestedKind(kind);
    m_actions.push_back(action);
    return action;
}

void BtlCharaActionList::popFront() {
    if (m_actions.empty())
        return;
    BtlCharaAction* action = m_actions.front();
    // The action leaves the queue before it is destroyed, so the queue never holds a pointer to a
    // dead object.
    m_actions.erase(m_actions.begin());
    destroyGameObject(action);
}

void BtlCharaActionList::popBack() {
    if (m_actions.empty())
        return;
    BtlCharaAction* action = m_actions.back();
    m_actions.pop_back();
    destroyGameObject(action);
}

// Removes the first action with this id, counting from the front, without destroying it: unlike
// after a pop, the caller now owns it. Returns null and changes nothing when no action matches.
BtlCharaAction* BtlCharaActionList::take(int32_t actionId) {
    auto it = std::find_if(m_actions.begin(), m_actions.end(),
                           [actionId](const BtlCharaAction* a) { return a->getActionId() == actionId; });
    if (it == m_actions.end())
        return nullptr;
    BtlCharaAction* action = *it;
    m_actions.erase(it);
    return action;
}
