// The support members' escape after an action.
#include "battle/flow/state/BtlStateEscapeSupport.h"

#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/flow/state/BtlStateSupportMacro.h"

// Plays the departure of support members that have just turned inactive, one event at a time, then
// goes on to the power check. enter() saves the actor and target, copies the action's targets and
// lets collectLeaving() gather the members to go. startNextLeave() shows the front member's escape
// macro, and update() calls it again after each event until the list is empty. Finally
// restoreRoles() puts the saved roles back, while a decided battle skips all of this.
void BtlStateEscapeSupport::collectLeaving() {
    for (BtlChara* target : m_targets)
        for (BtlSupportChara* support : target->getSupports()) {
            // Comparing the state before and after catches only the change to inactive. If a
            // target is listed twice, its support is still added once, since wasActive is false on
            // the second visit.
            const bool wasActive = support->isActive();
            support->updateActive();
            if (wasActive && !support->isActive())
                m_leaving.push_back(support);
        }
    m_targets.clear();
}

// Starts the front member's escape and prepares what comes after it. If nothing started that needs
// waiting for, it calls itself for the next member; each call removes one entry, so this ends with
// false on an empty list.
bool BtlStateEscapeSupport::startNextLeave() {
    if (m_leaving.empty())
        return false;
    BtlSupportChara* support = m_leaving.front();
    support->resetTurns();
    showSupportMacro(*this, *support, support->getEscapeMacro());
    // Removed before the checks below, so empty() there means that this was the last member and
    // front() is the one to follow.
    m_leaving.erase(m_leaving.begin());
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas != nullptr) {
        if (m_leaving.empty()) {
            // After the last departure the support for the predicted next party actor is called
            // in.
            if (const BtlTimeline* timeline = battle->getTimeline())
                charas->callBestSupport(charas->findByBattleId(timeline->predictNextPartyActor()));
        } else {
            // The following member's character is created already now, ahead of its own escape
            // macro.
            charas->createSupportChara(m_leaving.front()->getCharaId(), Vector3(0.0f, 0.0f, 0.0f), false);
        }
    }
    // A member whose character could not be made plays nothing: the next one goes on.
    return isWaitingEvent() || startNextLeave();
}

void BtlStateEscapeSupport::restoreRoles() {
    if (BtlCharaMgr* charas = getBattle()->getCharaMgr()) {
        // A saved character may have gone while the escapes played. The manager is asked first,
        // and a role whose holder is gone becomes null instead of keeping a stale pointer.
        charas->setActor(charas->contains(m_savedActor) ? m_savedActor : nullptr);
        charas->setTarget(charas->contains(m_savedTarget) ? m_savedTarget : nullptr);
    }
}

void BtlStateEscapeSupport::enter() {
    GameModeBattle* battle = getBattle();
    m_leaving.clear();
    m_targets.clear();
    if (battle->checkResult() == -1) {
        BtlCharaMgr* charas = battle->getCharaMgr();
        m_savedActor = charas != nullptr ? charas->getActor() : nullptr;
        m_savedTarget = charas != nullptr ? charas->getTarget() : nullptr;
        if (const BtlCmdSelect* select = battle->getCmdSelect())
            select->copyTargets(m_targets);
        collectLeaving();
        if (startNextLeave())
            return;
        restoreRoles();
    }
    setTransition(BTL_TRANSITION_RESET, kCheckPowerState);
}

bool BtlStateEscapeSupport::update(float) {
    if (isWaitingEvent() || startNextLeave())
        return true;
    restoreRoles();
    setTransition(BTL_TRANSITION_RESET, kCheckPowerState);
    return true;
}
