// The battle's entry state.
#include "battle/flow/state/BtlStateEnter.h"

#include "ambrix/core/Framework.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlEventExecChara.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/voice/BtlVoice.h"
#include "camera/effect/PostEffectWave.h"
#include "core/gamemode/GameHost.h"
#include "vxgl/math/Random.h"

// Sets the battle up, plays its opening and hands over to the next state. enter() prepares the
// stage, behind a wave and with drawing off when there is an intro transition. update() returns
// early until the battle is ready, then does the set-up once, guarded by m_setUp, and starts the
// opening macros and the intro layout. When both the events and the layout have ended, it puts the
// characters back in their home places and idle poses and leaves.
void BtlStateEnter::enter() {
    m_setUp = false;
    m_wave = nullptr;
    m_intro = nullptr;
    GameModeBattle* battle = getBattle();
    if (battle->isIntroTransition()) {
        battle->setUpdateSuspended(false);
        battle->setupStage();
        m_wave = battle->createWaveTransition();
        // Nothing of the battle is drawn while it loads.
        battle->setDrawEnabled(false);
    } else {
        // Without the intro transition the music is selected at once; update() selects it again on
        // both paths after setupBattle().
        battle->setupStage();
        battle->selectBattleBgm();
    }
}

// Looks up the party by positions 0 to 2, where a missing member stays null, and makes position 0
// the actor. If the boss starts a phase of its own, the common macros and the start voice are both
// left out.
void BtlStateEnter::playStartMacros() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* member[3] = {};
    for (int32_t i = 0; i < 3; ++i)
        member[i] = charas != nullptr ? charas->findPartyByPosition(i) : nullptr;
    if (member[0] != nullptr)
        charas->setActor(member[0]);
    if (BtlBoss* boss = battle->getBoss(); boss != nullptr && boss->startPhase(member[0], member[1], member[2]))
        return;
    // One draw settles both choices so that they match: 1 takes kMacroRunAlternate with finish
    // macro 1, while 0 and 2 take kMacroRun with their own finish macro.
    const int32_t r = randRaw() % 3;
    // Each macro goes to the front of the events, so the last one played runs first.
    btlskill::playMacro(contextOf(battle), kMacroLeaderOpening, member[0], true, true);
    const int32_t run = r == 1 ? kMacroRunAlternate : kMacroRun;
    for (int32_t i = 1; i < 3; ++i)
        if (member[i] != nullptr)
            btlskill::playMacro(contextOf(battle), run, member[i], true, true);
    // Being the last one played, this runs first. With a full party the order is this macro, the
    // run of position 2, the run of position 1, then the leader's opening macro.
    btlskill::playMacro(contextOf(battle), kMacroLeaderFinish[r], member[0], true, true);
    playStartVoice();
}

// Lets a random living party member speak; if none is alive, no voice plays. The kind of line
// depends on whether this is a boss battle, on the level gap and on battle variable 19.
void BtlStateEnter::playStartVoice() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* speaker = charas != nullptr ? charas->pickRandomChara(BtlCharaMgr::kSelectParty, BTL_STATE_ALIVE) : nullptr;
    if (speaker == nullptr)
        return;
    const BtlBoss* boss = battle->getBoss();
    // A missing lead counts as level 0. With the strongest monster at 12, a lead at 9 gives a gap
    // of 3 and no lead gives 12.
    const BtlChara* lead = charas->findByCharaId(0);
    // How far the strongest monster's level lies above the lead's.
    const int32_t levelGap = charas->maxParam(BTL_SIDE_MONSTER, 0) - (lead != nullptr ? lead->getParam(0) : 0);
    BtlVoice::playOccasion(speaker, BtlVoice::battleStartKind(boss != nullptr && boss->isBossBattle(), levelGap,
                                                              battle->getBattleVar(19) == 1));
}

// The stored pointer is looked up through the battle at each use instead of being followed
// directly, so callers must test the result for null.
PostEffectWave* BtlStateEnter::getWave() const { return getBattle()->findWaveTransition(m_wave); }

bool BtlStateEnter::update(float) {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    // Runs once, on the first update with the battle ready, and then falls through to the wait
    // check in the same call.
    if (!m_setUp) {
        if (!battle->isReady())
            return true;
        battle->setUpdateSuspended(false);
        if (PostEffectWave* wave = getWave()) {
            wave->setValue(1.0f);
            wave->setMode(1);
        }
        battle->setupBattle();
        BtlTimeline* timeline = battle->getTimeline();
        // The next party actor is predicted only after setupBattle(), and its best support is
        // called before the opening plays.
        if (charas != nullptr && timeline != nullptr)
            if (BtlChara* next = charas->findByBattleId(timeline->predictNextPartyActor()))
                charas->callBestSupport(next);
        battle->selectBattleBgm();
        if (m_intro == nullptr)
            if (BtlHudMgr* hud = battle->getHudMgr())
                m_intro = hud->createLayoutAnimator(kIntroLayout, kIntroAnimation);
        btlhud::playOnce(m_intro);
        // The intro's first step runs in this frame: the manager updates the mode once more.
        battle->setRepeat(true);
        playStartMacros();
        // Macros whose files are missing or empty have already ended: nothing to wait for.
        setWaitingEvent(battle->isEventEndPending());
        m_setUp = true;
        // Drawing comes back only now, with the characters set up and the opening started, so the
        // half-built battle is not shown.
        battle->setDrawEnabled(true);
        getGameHost().restartNowLoading();
    }
    // The events and the intro layout can end in either order; the battle goes on when both are
    // over.
    if (isWaitingEvent() || btlhud::isPlaying(m_intro))
        return true;
    if (charas != nullptr) {
        // The opening made position 0 the actor; the role now passes to the character whose turn
        // it is.
        charas->setActor(charas->getTurnChara());
        std::vector<BtlChara*> everyone;
        charas->collectCharas(everyone, BtlCharaMgr::kSelectEveryone, 0);
        for (BtlChara* chara : everyone) {
            if (chara->getSide() == BTL_SIDE_SUPPORT)
                continue;
            // The character starts the battle on empty event queues.
            for (BtlEventExecChara* exec : {chara->getExecA(), chara->getExecB()})
                if (exec != nullptr)
                    exec->resetQueue();
            // Whatever tint or place the opening left is undone here, so the first turn starts
            // from white models at their home positions.
            chara->setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            chara->setModelPosition(chara->getModelHomePosition());
        }
        charas->playGroupIdle(BtlCharaMgr::kSelectEveryone);
    }
    battle->undimScene();
    if (ambrix::AXFramework* framework = ambrix::AXFramework::getInstance())
        framework->setFrameDeltaCeiling(GameModeBattle::kFrameDeltaCeiling);
    setTransition(BTL_TRANSITION_RESET, kNextState);
    return true;
}
