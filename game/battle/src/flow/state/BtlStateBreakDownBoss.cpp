// The boss's part breaks after an action.
#include "battle/flow/state/BtlStateBreakDownBoss.h"

#include "battle/model/BtlBoss.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

// Plays the part breaks due among an action's targets one at a time, each as an event the state
// waits for, then goes on to the escape-support state. enter() saves the actor and target roles
// and fills m_pending from the command selection, and playNextPartBreak() takes targets from the
// front until one starts a break. update() comes round again after each event, and restoreRoles()
// puts the saved roles back once the list is used up. The exit for a decided battle comes before
// the roles are saved, so it must not restore them.
bool BtlStateBreakDownBoss::playNextPartBreak() {
    BtlBoss* boss = getBattle()->getBoss();
    while (!m_pending.empty()) {
        BtlChara* chara = m_pending.front();
        // Removed before it is tried, so a null target or one without a break is passed over once
        // and the loop ends.
        m_pending.erase(m_pending.begin());
        if (boss != nullptr && chara != nullptr && boss->playPartBreak(chara)) {
            setWaitingEvent(true);
            m_broke = true;
            return true;
        }
    }
    return false;
}

void BtlStateBreakDownBoss::restoreRoles() {
    if (BtlCharaMgr* charas = getBattle()->getCharaMgr()) {
        charas->setActor(m_savedActor);
        charas->setTarget(m_savedTarget);
    }
}

void BtlStateBreakDownBoss::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    m_broke = false;
    m_pending.clear();
    // A decided battle skips the part checks.
    if (battle->checkResult() != -1 || charas == nullptr) {
        setTransition(BTL_TRANSITION_RESET, kEscapeSupportState);
        return;
    }
    m_savedActor = charas->getActor();
    m_savedTarget = charas->getTarget();
    if (const BtlCmdSelect* select = battle->getCmdSelect())
        select->copyTargets(m_pending);
    if (playNextPartBreak())
        return;
    restoreRoles();
    setTransition(BTL_TRANSITION_RESET, kEscapeSupportState);
}

bool BtlStateBreakDownBoss::update(float) {
    if (isWaitingEvent() || hasTransition())
        return true;
    GameModeBattle* battle = getBattle();
    BtlBoss* boss = battle->getBoss();
    BtlCharaMgr* charas = battle->getCharaMgr();
    // The macro may have moved the target slot; the part's look follows its alive flag.
    if (boss != nullptr && charas != nullptr)
        boss->applyPartEmissive(charas->getTarget());
    if (playNextPartBreak())
        return true;
    // The && binds tighter than the ?:, so body is null unless a break was played and a boss
    // exists.
    if (BtlChara* body = m_broke && boss != nullptr ? boss->getBossChara() : nullptr) {
        body->playShortReaction();
        body->playIdlePose();
    }
    restoreRoles();
    setTransition(BTL_TRANSITION_RESET, kEscapeSupportState);
    return true;
}
