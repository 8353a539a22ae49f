// The information panel state and the boss-phase restart state.
#include "ambrix/input/Input.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudInfo.h"
#include "battle/presentation/hud/BtlHudParamPartyS.h"
#include "battle/flow/state/BtlStateInfo.h"
#include "battle/flow/state/BtlStateReStart.h"
#include "camera/effect/PostEffectWave.h"
#include "data/sound/SeRequest.h"
#include "event/chara/Chara.h"

namespace {

constexpr int32_t kInfoDirectionCancel = 5;
constexpr int32_t kInfoNewlyPressed = 1;

// Gives null when there is no HUD, so callers must test it. The cast is unchecked and relies on
// this part slot holding a BtlHudParamPartyS.
BtlHudParamPartyS* partyPanels(GameModeBattle* battle) {
    BtlHudMgr* hud = battle->getHudMgr();
    return hud != nullptr ? static_cast<BtlHudParamPartyS*>(hud->getPart(BTL_HUD_PARAM_PARTY)) : nullptr;
}

} // namespace

// ---- the information panel ----

void BtlStateInfo::enter() {
    GameModeBattle* battle = getBattle();
    BtlHudMgr* hud = battle->getHudMgr();
    // Looked up once here; resume() and exit() reuse the pointer, which is null without a HUD.
    m_infoHud = hud != nullptr ? static_cast<BtlHudInfo*>(hud->getPart(BTL_HUD_INFO)) : nullptr;
    if (m_infoHud != nullptr)
        m_infoHud->open(hud);
    // No party panel is marked while the information panel is open; exit() sets the cursor again.
    if (BtlHudParamPartyS* panels = partyPanels(battle))
        panels->setCursor(-1);
}

// Closes the panel and moves the party cursor to the current actor's position. Without an actor
// the cursor stays at -1.
void BtlStateInfo::exit() {
    GameModeBattle* battle = getBattle();
    if (m_infoHud != nullptr)
        m_infoHud->close(battle->getHudMgr());
    const BtlCharaMgr* charas = battle->getCharaMgr();
    const BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (BtlHudParamPartyS* panels = partyPanels(battle); panels != nullptr && actor != nullptr)
        panels->setCursor(actor->getPartyPosition());
}

void BtlStateInfo::resume() {
    if (m_infoHud != nullptr)
        m_infoHud->open(getBattle()->getHudMgr());
}

// A new press of cancel pops this state, which returns to the one below it. No state is named for
// a pop, hence the -1.
bool BtlStateInfo::animate(float) {
    if (ambrix::isDirectionInput(kInfoDirectionCancel, kInfoNewlyPressed)) {
        SoundUtil::playSe(kCancelSe);
        setTransition(BTL_TRANSITION_POP, -1);
    }
    return true;
}

// ---- the boss-phase restart ----

void BtlStateReStart::enter() {
    // False until the reloaded battle has been taken up; update() uses it to run its first stage
    // only once.
    m_phase = false;
    setWaitingEvent(false);
    // The reloaded battle shows through a wave that fades out once it is ready.
    m_wave = getBattle()->createWaveTransition();
}

// As m_wave may outlive the wave it names, the battle is asked for it each time, and the result
// can be null.
PostEffectWave* BtlStateReStart::getWave() const { return getBattle()->findWaveTransition(m_wave); }

// Works in two stages. The first waits for the battle to be ready, calls the support, selects the
// music and lets the boss start its phase. The second runs after that phase's event and puts the
// characters back in order. If the boss starts no phase, the first stage leaves directly and the
// second is not reached.
bool BtlStateReStart::update(float) {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlLiveMgr* live = battle->getLiveMgr();
    if (!m_phase) {
        if (!battle->isReady())
            return true;
        // Set before the rest of the stage, so later calls go straight to the event wait.
        m_phase = true;
        if (PostEffectWave* wave = getWave()) {
            wave->setValue(1.0f);
            wave->setMode(0);
        }
        BtlTimeline* timeline = battle->getTimeline();
        // A prediction that matches no character calls no support.
        if (charas != nullptr && timeline != nullptr)
            if (BtlChara* next = charas->findByBattleId(timeline->predictNextPartyActor()))
                charas->callBestSupport(next);
        battle->selectBattleBgm();
        BtlChara* c0 = charas != nullptr ? charas->findPartyByPosition(0) : nullptr;
        BtlChara* c1 = charas != nullptr ? charas->findPartyByPosition(1) : nullptr;
        BtlChara* c2 = charas != nullptr ? charas->findPartyByPosition(2) : nullptr;
        // Position 0 is the actor while the phase opens; the second stage hands the role to the
        // turn character.
        if (c0 != nullptr)
            charas->setActor(c0);
        BtlBoss* boss = battle->getBoss();
        if (boss != nullptr && boss->startPhase(c0, c1, c2)) {
            setWaitingEvent(true);
            return true;
        }
        // The phase-start trigger fires once on either path: here when no phase event plays, or at
        // the end of the second stage when one did.
        if (live != nullptr)
            live->trigger(BTL_LIVE_TIMING_PHASE_START);
        setTransition(BTL_TRANSITION_RESET, kWaitTurnState);
        return true;
    }
    if (isWaitingEvent())
        return true;
    if (charas != nullptr) {
        charas->setActor(charas->getTurnChara());
        std::vector<BtlChara*> everyone;
        charas->collectCharas(everyone, BtlCharaMgr::kSelectEveryone, 0);
        for (BtlChara* chara : everyone) {
            // Support members keep their look and place.
            if (chara->getSide() == BTL_SIDE_SUPPORT)
                continue;
            // The queues are emptied before the idle poses start, so nothing left from the phase
            // event runs on into the battle.
            chara->resetEventQueues();
            // A character without a model only skips the colour; its position is still set back.
            if (Chara* model = chara->getModel())
                model->setColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            chara->setModelPosition(chara->getModelHomePosition());
        }
        charas->playGroupIdle(BtlCharaMgr::kSelectEveryone);
    }
    // Comes after the loop has set the models to white, so the boss's part emissives are set on
    // top of the reset look.
    if (BtlBoss* boss = battle->getBoss())
        boss->refreshPartEmissives();
    battle->undimScene();
    if (live != nullptr)
        live->trigger(BTL_LIVE_TIMING_PHASE_START);
    setTransition(BTL_TRANSITION_RESET, kWaitTurnState);
    return true;
}
