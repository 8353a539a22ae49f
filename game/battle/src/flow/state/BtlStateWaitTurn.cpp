// The turn wait.
#include "battle/flow/state/BtlStateWaitTurn.h"

#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudActiveCommand.h"
#include "battle/presentation/hud/BtlHudParamPartyS.h"

// Runs the stretch between two turns, in which the timeline advances until somebody may act.
// Entering picks the expected actor, points the camera at it, calls in support members and opens
// the button panel. update then holds time still during animations, and once the timeline is done
// it settles the ether side, the camera and the party cursor and picks the next state. A battle
// with a result leaves through the end check instead. exit undoes the icon setting that enter
// made.
void BtlStateWaitTurn::enter() {
    GameModeBattle* battle = getBattle();
    BtlTimeline* timeline = battle->getTimeline();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (timeline != nullptr) {
        timeline->setIconsFollowWait(true);
        timeline->snapIcons();
    }
    if (BtlLiveMgr* live = battle->getLiveMgr())
        live->trigger(3);
    m_liveTimer = 0.0f;
    m_expectedActor = timeline != nullptr ? timeline->selectNextActor() : nullptr;
    if (BtlCameraMgr* camera = battle->getCameraMgr())
        camera->focusChara(m_expectedActor);
    if (charas != nullptr && timeline != nullptr) {
        // The next party member to act need not be the next actor overall, so support is called
        // for the two separately.
        if (BtlChara* next = charas->findByBattleId(timeline->predictNextPartyActor()))
            charas->callBestSupport(next);
        if (m_expectedActor != nullptr)
            charas->callFirstAvailableSupport(m_expectedActor);
    }
    if (BtlEtherMgr* ether = battle->getEtherMgr())
        ether->onPartyTurn();
    if (timeline != nullptr)
        timeline->playIntro();
    if (BtlHudMgr* hud = battle->getHudMgr()) {
        // The HUD frame an action slid out comes back (the first time it opens its parts).
        hud->playBasicIn();
        // No party panel is marked until update knows who acts.
        if (auto* panels = static_cast<BtlHudParamPartyS*>(hud->getPart(BTL_HUD_PARAM_PARTY)))
            panels->setCursor(-1);
        hud->openPart(BTL_HUD_ACTIVE_COMMAND);
    }
}

void BtlStateWaitTurn::exit() {
    if (BtlTimeline* timeline = getBattle()->getTimeline())
        timeline->setIconsFollowWait(false);
}

BtlHudActiveCommand* BtlStateWaitTurn::buttonsHud() const {
    const BtlHudMgr* hud = getBattle()->getHudMgr();
    return hud != nullptr ? static_cast<BtlHudActiveCommand*>(hud->getPart(BTL_HUD_ACTIVE_COMMAND)) : nullptr;
}

bool BtlStateWaitTurn::animate(float dt) {
    // The buttons are not read while their panel still opens.
    if (const BtlHudActiveCommand* buttons = buttonsHud(); buttons != nullptr && buttons->isOpening())
        return true;
    BtlEtherMgr* ether = getBattle()->getEtherMgr();
    return ether == nullptr || ether->updateSelection(dt);
}

bool BtlStateWaitTurn::update(float dt) {
    GameModeBattle* battle = getBattle();
    // Time stands still while the buttons open, the HUD frame slides in or the icons move.
    if (const BtlHudActiveCommand* buttons = buttonsHud(); buttons != nullptr && buttons->isOpening())
        return true;
    if (const BtlHudMgr* hud = battle->getHudMgr(); hud != nullptr && hud->isFrameShowing())
        return true;
    if (const BtlTimeline* timeline = battle->getTimeline(); timeline != nullptr && timeline->isAnimating())
        return true;
    // The end check is the default and stays chosen when checkResult gives anything but -1.
    int32_t next = kEndCheckState;
    if (battle->checkResult() == -1) {
        m_liveTimer += dt;
        // Only frames that pass the waits above count toward live trigger 4. The timer restarts
        // from 0, so time beyond the interval is dropped.
        if (m_liveTimer >= kLiveInterval) {
            if (BtlLiveMgr* live = battle->getLiveMgr())
                live->trigger(4);
            m_liveTimer = 0.0f;
        }
        BtlEtherMgr* ether = battle->getEtherMgr();
        if (ether != nullptr)
            ether->update(dt);
        BtlTimeline* timeline = battle->getTimeline();
        // While advance returns false the wait goes on, with the ether already updated by the same
        // dt. The steps below run in the frame where it returns true. Without a timeline nobody
        // comes up and the state stays here.
        if (timeline == nullptr || !timeline->advance(dt))
            return true;
        BtlChara* actor = battle->getCharaMgr() != nullptr ? battle->getCharaMgr()->getActor() : nullptr;
        if (ether != nullptr) {
            // A missing actor counts as a party turn, as only a known actor from another side
            // starts the monster turn.
            if (actor != nullptr && actor->getSide() != BTL_SIDE_PARTY)
                ether->onMonsterTurn();
            else
                ether->onPartyTurn();
            ether->endSelection();
        }
        // enter already aimed the camera at the expected actor, so it moves again only when
        // somebody else came up.
        if (BtlCameraMgr* camera = battle->getCameraMgr(); camera != nullptr && actor != m_expectedActor)
            camera->focusChara(actor);
        if (BtlHudMgr* hud = battle->getHudMgr(); hud != nullptr && actor != nullptr)
            if (auto* panels = static_cast<BtlHudParamPartyS*>(hud->getPart(BTL_HUD_PARAM_PARTY)))
                panels->setCursor(actor->getPartyPosition());
        if (BtlHudActiveCommand* buttons = buttonsHud())
            buttons->finish();
        const BtlFieldActMgr* fieldActs = battle->getFieldActMgr();
        // A running field action goes ahead of the normal turn start.
        next = fieldActs != nullptr && fieldActs->isRunning() ? kFieldActionState : kTurnStartState;
    } else if (BtlEtherMgr* ether = battle->getEtherMgr()) {
        ether->onPartyTurn();
    }
    setTransition(BTL_TRANSITION_RESET, next);
    return true;
}
