// The support members' return at a turn start.
#include "battle/flow/state/BtlStateReturnSupport.h"

#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/flow/state/BtlStateSupportMacro.h"

// Brings back the actor's support members that are ready, one macro at a time, before the command
// menu. enter() collects them in a queue, and startNextReturn() revives the front one, shows its
// macro and takes it off. If that left no event to wait for, it calls itself for the next, so it
// returns true while a macro is to be awaited and false once the queue is used up.
bool BtlStateReturnSupport::startNextReturn() {
    if (m_returning.empty())
        return false;
    GameModeBattle* battle = getBattle();
    BtlSupportChara* support = m_returning.front();
    support->revive();
    if (BtlCameraMgr* camera = battle->getCameraMgr())
        camera->reset();
    showSupportMacro(*this, *support, support->getReturnMacro());
    m_returning.erase(m_returning.begin());
    if (!m_returning.empty())
        if (BtlCharaMgr* charas = battle->getCharaMgr())
            charas->createSupportChara(m_returning.front()->getCharaId(), Vector3(0.0f, 0.0f, 0.0f), false);
    // A member whose character could not be made is back all the same; the next one goes on.
    return isWaitingEvent() || startNextReturn();
}

void BtlStateReturnSupport::enter() {
    // The object is reused, so the queue must start empty.
    m_returning.clear();
    BtlCharaMgr* charas = getBattle()->getCharaMgr();
    if (BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr)
        for (BtlSupportChara* support : actor->getSupports())
            if (support->isReadyToReturn())
                m_returning.push_back(support);
    // With nobody ready, the state is left without touching camera or HUD.
    if (!startNextReturn())
        setTransition(BTL_TRANSITION_RESET, kCommandState);
}

bool BtlStateReturnSupport::update(float) {
    if (isWaitingEvent())
        return true;
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas != nullptr)
        charas->removeAllSupportCharas();
    // True means another macro is playing, so the state stays; camera and HUD are restored once,
    // after the last member.
    if (startNextReturn())
        return true;
    if (BtlCameraMgr* camera = battle->getCameraMgr())
        camera->focusChara(charas != nullptr ? charas->getActor() : nullptr);
    // The HUD frame is back at once for the command menu.
    if (BtlHudMgr* hud = battle->getHudMgr()) {
        hud->playBasicIn();
        hud->finishBasicIn();
    }
    setTransition(BTL_TRANSITION_RESET, kCommandState);
    return true;
}
