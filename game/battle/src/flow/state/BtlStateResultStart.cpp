// The result's start: the outcome booked, the result music and scene.
#include "battle/flow/state/BtlStateResultStart.h"

#include <vector>

#include "battle/model/BtlBoss.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/flow/setup/BtlReturn.h"
#include "battle/flow/setup/BtlSpoils.h"
#include "battle/presentation/voice/BtlVoice.h"
#include "data/sound/BgmRequest.h"
#include "event/chara/Chara.h"
#include "save/achievement/AchievementManager.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"

namespace {

// Closes a decided battle: books the outcome, then picks music and scene by the result, where 0 is
// a win, 2 a defeat and 3 an escape. enter() does this in one go and uses the wait flag to tell
// update() whether a scene has to end first. The defeat scene reports whether it started something
// to wait for; the victory scene reports nothing, so the state moves on to the item drop, which
// does its own waiting for the event.
constexpr int32_t kResultFadeSeconds = 3;
// The battle HUD fades out while the result begins.
constexpr float kHudFadeSeconds = 0.3f;
const Vector4 kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);
// The motion slot the scenes clear, so that what it played does not carry into the scene.
constexpr int32_t kSceneClearedSlot = 1;

// A character without a model is skipped, but the character itself must not be null.
void clearSceneSlot(const BtlChara* chara) {
    if (Chara* model = chara->getModel())
        model->setSlotMotion(kSceneClearedSlot, -1);
}

} // namespace

void BtlStateResultStart::enter() {
    // The state object is reused, so a wait left from an earlier entry must not hold update() this
    // time.
    setWaitingEvent(false);
    GameModeBattle* battle = getBattle();
    if (BtlHudMgr* hud = battle->getHudMgr())
        hud->hideBasic(kHudFadeSeconds);
    const int32_t result = battle->checkResult();
    // The goals' rewards and the treasure land from here on.
    BtlSpoils::begin();
    bookOutcome(result);
    const BtlBoss* boss = battle->getBoss();
    const bool bossBattle = boss != nullptr && boss->isBossBattle();
    // Boss battles keep their music untouched here. Otherwise a win starts a win track, chosen by
    // whether event 104 has run, a defeat fades the battle track out, and an escape changes
    // nothing.
    if (!bossBattle) {
        if (result == 0) {
            BgmRequest request;
            request.id = UserDataEvent::isExecuted(104) ? kWinBgmLate : kWinBgm;
            request.channel = GameModeBattle::kBattleBgmSlot;
            request.play();
        } else if (result == 2) {
            SoundUtil::fadeOutBgm(float(kResultFadeSeconds), GameModeBattle::kBattleBgmSlot);
        }
    }
    if (result == 0) {
        if (BtlReturn* record = battle->getReturnRecord(); record != nullptr && battle->getCharaMgr() != nullptr) {
            std::vector<BtlChara*> party;
            battle->getCharaMgr()->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
            // The member number is the party character's index.
            for (const BtlChara* member : party)
                record->setMemberFlag(member->getIndex(), member->getFlag(BTL_FLAG_ALIVE));
        }
        // Tested before the boss battle check, so this body gets the defeat scene even though the
        // battle was won. Another boss battle that is won plays no scene, and the next update
        // leaves.
        if (boss != nullptr && boss->isMob13cBody()) {
            setWaitingEvent(playDefeatScene());
        } else if (!bossBattle) {
            playVictoryScene();
        }
    } else if (result == 2) {
        // Only a scene that started an event is waited on: its end releases the wait, and with no
        // event nothing ever would.
        setWaitingEvent(playDefeatScene());
    }
}

// Reports the result to the achievements and raises the counters. An escape adds one to the
// escapes and one to the battles; a defeat adds to the battles alone.
void BtlStateResultStart::bookOutcome(int32_t result) {
    GameModeBattle* battle = getBattle();
    bool pinch = false;
    if (BtlCharaMgr* charas = battle->getCharaMgr()) {
        std::vector<BtlChara*> party;
        charas->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
        const int32_t leader = UserDataEvent::getFlagValue4();
        // The pinch flag counts for one member only, the one whose character id equals the saved
        // flag value; without such a member in the party it stays false.
        for (const BtlChara* member : party)
            if (member->getCharaId() == leader && member->getFlag(BTL_FLAG_PINCH))
                pinch = true;
    }
    if (AchievementManager* goals = AchievementManager::getInstance())
        goals->notifyBattleEnd(result, pinch ? 1 : 0, battle->getBattleVar(38));
    // The counters saturate at their limit.
    if (result == 0)
        UserDataGlobal::addBattleWinCount(1);
    if (result == 3)
        UserDataGlobal::addBattleEscapeCount(1);
    UserDataGlobal::addBattleCount(1);
}

// Shows either the three-member scene or a single winner's pose. Both hide everyone first and then
// show their own selection, an order that must stay, since hiding last would empty the scene.
void BtlStateResultStart::playVictoryScene() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas == nullptr)
        return;
    const int32_t kind = battle->getBattleVar(5);
    // Needs the event done, exactly three party members and battle variable 5 at 1 or 3; a party
    // of two always gets the single winner.
    if (UserDataEvent::isExecuted(kThreeMemberEvent) && charas->countKind(BTL_SIDE_PARTY) == 3 &&
        (kind == 1 || kind == 3)) {
        // The actor is set first because the lead is read back from it below; if character 0 isn't
        // found, the macro is played with no character.
        charas->setActor(charas->findByCharaId(0));
        charas->setPartner1(charas->findByCharaId(1));
        charas->setPartner2(charas->findByCharaId(2));
        charas->fadeGroupColour(kOpaqueWhite, 0.0f, 0, BtlCharaMgr::kSelectParty);
        charas->resetGroupState(BtlCharaMgr::kSelectParty);
        if (BtlField* field = battle->getField())
            field->dim(0.0f);
        charas->setGroupVisible(false, BtlCharaMgr::kSelectEveryone);
        charas->setGroupVisible(true, 10);
        // The lead member plays the three-member macro; the macro names no character of its own.
        if (BtlChara* lead = charas->getActor())
            lead->playWinMacro();
        else
            btlskill::playMacro(contextOf(battle), kThreeMemberWinMacro, nullptr, true, false);
        return;
    }
    BtlChara* winner = nullptr;
    // Variable 24 may name the winner by battle id. A negative value, an unknown id or a dead
    // character leads to the random pick below.
    if (const int32_t id = battle->getBattleVar(24); id >= 0) {
        winner = charas->findByBattleId(id);
        if (winner != nullptr && !winner->isAlive())
            winner = nullptr;
    }
    if (winner == nullptr)
        winner = charas->pickRandomChara(BtlCharaMgr::kSelectParty, 1);
    // With nobody to pick the method ends before anything on the field has been changed.
    if (winner == nullptr)
        return;
    charas->setActor(winner);
    battle->setBattleVar(21, winner->getBattleId());
    winner->setModelColorNow(kOpaqueWhite);
    winner->resetPose(false);
    clearSceneSlot(winner);
    winner->setModelPosition(Vector3(0.0f, 0.0f, 700.0f));
    if (BtlField* field = battle->getField())
        field->dim(0.0f);
    charas->setGroupVisible(false, BtlCharaMgr::kSelectEveryone);
    charas->setGroupVisible(true, 4);
    BtlVoice::playOccasion(winner, BtlVoice::victoryKind(battle->getBattleVar(17), winner->getFlag(BTL_FLAG_PINCH)));
    winner->playVictorySkill();
}

// Returns true when a scene was started, which the caller stores as the wait flag. The boss's own
// result skill comes first; otherwise the character named by the saved flag value plays the
// annihilation macro.
bool BtlStateResultStart::playDefeatScene() {
    GameModeBattle* battle = getBattle();
    BtlBoss* boss = battle->getBoss();
    if (boss != nullptr && boss->playResultSkill())
        return true;
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* chara = charas != nullptr ? charas->findByCharaId(UserDataEvent::getFlagValue4()) : nullptr;
    // False here keeps the caller from waiting for an event that was never started.
    if (chara == nullptr)
        return false;
    charas->resetGroupState(BtlCharaMgr::kSelectEveryone);
    charas->setActor(chara);
    if (BtlField* field = battle->getField())
        field->dim(0.0f);
    charas->setGroupVisible(false, BtlCharaMgr::kSelectEveryone);
    charas->setGroupVisible(true, 4);
    chara->setModelColorNow(kOpaqueWhite);
    clearSceneSlot(chara);
    chara->setModelPosition(Vector3(0.0f, 0.0f, 0.0f));
    chara->resetEventQueues();
    return btlskill::playMacro(contextOf(battle), kAnnihilatedMacro, chara, true, false);
}

// With no scene to wait for, the first update already requests the item drop.
bool BtlStateResultStart::update(float) {
    if (!isWaitingEvent())
        setTransition(BTL_TRANSITION_RESET, kDropItemState);
    return true;
}
