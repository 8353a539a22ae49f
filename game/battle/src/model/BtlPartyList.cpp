// The party's turn plan.
#include "battle/model/BtlPartyList.h"

#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

// Sizes the party's turn plan and uses it up one step at a time. The maximum is the overdrive
// levels plus one, so it is 1 without an ether manager; takeNextTarget hands the front target to
// the actor's current action and to the character manager, then takes one cost and one action off
// the plan.
void BtlPartyList::setup() {
    const BtlEtherMgr* ether = m_context != nullptr ? m_context->getEtherMgr() : nullptr;
    setMaximum((ether != nullptr ? ether->getOverDriveLevels() : 0) + 1);
}

void BtlPartyList::takeNextTarget() {
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    // A non-null actor was reached through m_context, so the context is used below without another
    // null check.
    if (actor == nullptr)
        return;
    BtlCharaAction* action = actor->getCurrentAction();
    if (!getTargets().empty()) {
        const int32_t id = getTargets().front();
        if (BtlCmdSelect* select = m_context->getCmdSelect())
            select->resolveTargets(id, action != nullptr ? action->getRange() : 0);
        BtlChara* chara = charas->findByBattleId(id);
        // An id that matches no character falls back to the actor itself.
        if (chara == nullptr)
            chara = actor;
        if (action != nullptr)
            action->setTargetId(chara->getBattleId());
        charas->setChosenTarget(chara);
        charas->setTarget(chara);
        popFirstTarget();
    }
    // From here on the steps run even when no target was queued; only a missing actor skips them.
    popFirstCost();
    addActions(-1);
    if (BtlTimeline* timeline = m_context->getTimeline())
        timeline->noteActionCost(actor);
}

bool BtlPartyList::canAfford(const BtlChara* chara, int32_t skillIndex) const {
    return chara != nullptr && affords(chara->getParam(2), chara->getSkillCost(skillIndex));
}
