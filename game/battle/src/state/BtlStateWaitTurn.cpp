// The turn wait.
#include "battle/state/BtlStateWaitTurn.h"

#include "battle/BtlCameraMgr.h"
#include "battle/BtlEtherMgr.h"
#include "battle/BtlFieldActMgr.h"
#include "battle/BtlHudMgr.h"
#include "battle/BtlLiveMgr.h"
#include "battle/BtlTimeline.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"
#include "battle/hud/BtlHudActiveCommand.h"

// Waits between turns while the timeline runs. On entry it opens the command panel, aims the
// camera at the expected actor and calls supports; animate then serves the button selection until
// update sees the timeline deliver a turn. That ends the selection, tells the ether manager whose
// side acts and picks the next state. A checkResult other than -1 skips all this and leads to
// kEndCheckState.
void BtlStateWaitTurn::enter() {
    GameModeBattle* battle = getBattle();
    if (BtlLiveMgr* live = battle->getLiveMgr())
        live->trigger(3);
    m_liveTimer = 0.0f;
    if (BtlHudMgr* hud = battle->getHudMgr()) {
        // The HUD frame an action slid out comes back (the first time it opens its parts).
        hud->playBasicIn();
        hud->openPart(BTL_HUD_ACTIVE_COMMAND);
    }
    BtlTimeline* timeline = battle->getTimeline();
    BtlCharaMgr* charas = battle->getCharaMgr();
    m_expectedActor = timeline != nullptr ? timeline->selectNextActor() : nullptr;
    if (BtlCameraMgr* camera = battle->getCameraMgr())
        camera->focusChara(m_expectedActor);
    // Paired with exit, which switches it off again, so the icons follow the wait only during this
    // state.
    if (timeline != nullptr)
        timeline->setIconsFollowWait(true);
    if (charas == nullptr || timeline == nullptr)
        return;
    if (BtlChara* next = charas->findByBattleId(timeline->predictNextPartyActor()))
        charas->callBestSupport(next);
    // Comes after the call for the predicted party actor, and concerns the actor the timeline has
    // just selected, who may be someone else.
    if (m_expectedActor != nullptr)
        charas->callFirstAvailableSupport(m_expectedActor);
    if (BtlEtherMgr* ether = battle->getEtherMgr())
        ether->onPartyTurn();
}

void BtlStateWaitTurn::exit() {
    if (BtlTimeline* timeline = getBattle()->getTimeline())
        timeline->setIconsFollowWait(false);
}

BtlHudActiveCommand* BtlStateWaitTurn::buttonsHud() const {
    const BtlHudMgr* hud = getBattle()->getHudMgr();
    // The cast is unchecked: it relies on the part kept under BTL_HUD_ACTIVE_COMMAND being a
    // BtlHudActiveCommand.
    return hud != nullptr ? static_cast<BtlHudActiveCommand*>(hud->getPart(BTL_HUD_ACTIVE_COMMAND)) : nullptr;
}

bool BtlStateWaitTurn::animate(float dt) {
    // The buttons are not read while their panel still opens.
    if (const BtlHudActiveCommand* buttons = buttonsHud(); buttons != nullptr && buttons->isOpening())
        return true;
    BtlEtherMgr* ether = getBattle()->getEtherMgr();
    // Without an ether manager there is no selection to update, and the answer is true.
    return ether == nullptr || ether->updateSelection(dt);
}

bool BtlStateWaitTurn::update(float dt) {
    GameModeBattle* battle = getBattle();
    // This default stands when the battle is already decided; a delivered turn replaces it further
    // down.
    int32_t next = kEndCheckState;
    if (battle->checkResult() == -1) {
        m_liveTimer += dt;
        if (m_liveTimer >= kLiveInterval) {
            if (BtlLiveMgr* live = battle->getLiveMgr())
                live->trigger(4);
            // Restarts from zero, so time beyond kLiveInterval is dropped: passing it by 0.2 does
            // not bring the next trigger 0.2 closer.
            m_liveTimer = 0.0f;
        }
        BtlEtherMgr* ether = battle->getEtherMgr();
        if (ether != nullptr)
            ether->update(dt);
        BtlTimeline* timeline = battle->getTimeline();
        // Until advance answers true the state stays, and without a timeline it stays as long as
        // the battle is undecided. The ether manager has had its update by then, so it runs on
        // waiting frames too.
        if (timeline == nullptr || !timeline->advance(dt))
            return true;
        if (BtlHudActiveCommand* buttons = buttonsHud())
            buttons->finish();
        if (ether != nullptr) {
            const BtlCharaMgr* charas = battle->getCharaMgr();
            const BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
            // A missing actor counts as a party turn.
            if (actor != nullptr && actor->getSide() != BTL_SIDE_PARTY)
                ether->onMonsterTurn();
            else
                ether->onPartyTurn();
            // Ends the selection for either side, after the ether manager has been told whose turn
            // it is.
            ether->endSelection();
        }
        if (BtlCameraMgr* camera = battle->getCameraMgr()) {
            BtlChara* actor = battle->getCharaMgr() != nullptr ? battle->getCharaMgr()->getActor() : nullptr;
            // enter already focused the expected actor, so the camera is moved only when the turn
            // went to someone else.
            if (actor != m_expectedActor)
                camera->focusChara(actor);
        }
        const BtlFieldActMgr* fieldActs = battle->getFieldActMgr();
        // A running field action takes the turn to its own state; with none running, or no
        // manager, the ordinary turn starts.
        next = fieldActs != nullptr && fieldActs->isRunning() ? kFieldActionState : kTurnStartState;
    } else if (BtlEtherMgr* ether = battle->getEtherMgr()) {
        ether->onPartyTurn();
    }
    setTransition(BTL_TRANSITION_RESET, next);
    return true;
}
