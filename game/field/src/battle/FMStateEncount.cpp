// The encounter state.
#include "field/battle/FMStateEncount.h"

#include "battle/flow/setup/BtlReturn.h"
#include "core/gamemode/FieldTransition.h"
#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/battle/FMBattleStart.h"
#include "field/battle/FMFieldBattleLog.h"
#include "field/brain/FMScriptCall.h"
#include "field/gimmick/FMGimmickManager.h"
#include "save/achievement/AchievementManager.h"
#include "save/sections/UserDataEvent.h"
#include "data/sound/SoundUtil.h"
#include "ui/overlays/NowLoadingIcon.h"

namespace {

// Takes a field encounter from the first strike through the battle to its consequences. The modes
// run in order: an optional strike pause, the battle start, the handling of the result and, after
// a win, the kill event. The battle writes its outcome into m_result, which the state owns, so the
// state must outlive the battle. enterBattleResult() turns that outcome into grace time, enemy
// removal, a pending defeat and follow-up events.
constexpr int32_t kGameOverFlag = 5;
constexpr int32_t kStrikeVoiceChannel = 1;

// The grace after a battle: the player blinks and enemies cannot start another encounter.
void startPlayerGrace() {
    if (auto* player = dynamic_cast<FMPlayer*>(FMGlobal::getPlayer()))
        player->startFlash();
}

} // namespace

FMStateEncount::FMStateEncount()
    : m_runner(std::make_unique<UtilMode<FMStateEncount>>(this)), m_result(std::make_unique<BtlReturn>()) {
    using S = FMStateEncount;
    // These calls must follow the order of the MODE_ constants, because addMode() is given no id
    // of its own.
    m_runner->addMode(&S::enterFirstStrike, &S::updateFirstStrike, nullptr);
    m_runner->addMode(&S::enterBattleStart, &S::updateBattleStart, nullptr);
    m_runner->addMode(&S::enterBattleResult, &S::updateBattleResult, nullptr);
    m_runner->addMode(&S::enterKillEvent, &S::updateKillEvent, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
}

FMStateEncount::~FMStateEncount() {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (characters != nullptr) {
        // The check waits until the state ends, when the beaten enemy has already been removed
        // from the map. Only a win can report that all are gone.
        if (m_won && characters->isMapCleared(getCurrentFieldMapId()))
            if (AchievementManager* achievements = AchievementManager::getInstance())
                achievements->notifyAllSymbolsKilled();
        // The enemies are released however the encounter ended.
        characters->setEnemiesWaiting(false);
    }
    NowLoadingIcon::setMode(0);
}

void FMStateEncount::initialize() {
    setStateId(FM_STATE_ENCOUNT);
    SoundUtil::stopVoice(kStrikeVoiceChannel);
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideCharaEmotionIcon(enemyId);
    m_runner->changeMode(MODE_FIRST_STRIKE);
}

bool FMStateEncount::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateEncount::render() {
    m_runner->draw();
    return true;
}

void FMStateEncount::draw() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

void FMStateEncount::enterFirstStrike() {
    // Only kind 1 plays the hit script, counts as a first attack and starts the timed move that
    // updateFirstStrike() waits for.
    if (firstStrikeKind != 1)
        return;
    callFieldScript("wandHitEffect", {enemyId, 0});
    if (AchievementManager* achievements = AchievementManager::getInstance())
        achievements->notifyFirstAttack();
    m_strikeMove.start(0.0f, 1.0f, kStrikeSeconds);
}

int32_t FMStateEncount::updateFirstStrike(float dt) {
    m_strikeMove.update(dt);
    if (!m_strikeMove.isMoving())
        m_runner->changeMode(MODE_BATTLE_START);
    return 0;
}

void FMStateEncount::enterBattleStart() {
    // Object effects are stopped before the battle is pushed on top of the field.
    if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager())
        gimmicks->stopObjectEffects();
    startFieldBattle(encountRow, firstStrikeKind, m_result.get());
}

int32_t FMStateEncount::updateBattleStart(float) {
    // Runs again only once the battle mode has left the layer.
    m_runner->changeMode(MODE_BATTLE_RESULT);
    return 0;
}

void FMStateEncount::enterBattleResult() {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    // The enemy may be missing, either because enemyId is negative or because it is no longer on
    // the field; the steps below then skip it.
    FMICharacter* enemy = characters != nullptr && enemyId >= 0 ? characters->findByFieldId(enemyId) : nullptr;
    // This is the flag the annihilation state reads to see whether an event took over a defeat. It
    // is cleared before any loss event is requested, so a value from before this battle cannot
    // decide the outcome.
    UserDataEvent::setFlagValue(kGameOverFlag, 0);
    FMFieldBattleLog::noteResult(encountRow, m_result->getResult());
    bool enemyStays = false;
    switch (m_result->getResult()) {
    // A result of 0 leaves m_won untouched, so the later win steps depend on the value it had
    // before the battle.
    case 0:
        startPlayerGrace();
        break;
    // This result gives no grace and requests no event, but the enemy is still removed because
    // enemyStays remains false.
    case 1:
        m_won = false;
        break;
    case 2:
        m_won = false;
        // Pending action 0 is what the free-movement hook tests to find a waiting annihilation.
        // The enemy stays on the field.
        FieldTransition::setPendingAction(0, 1);
        enemyStays = true;
        break;
    case 3:
        m_won = false;
        // A draw leaves the enemy standing next to the player, so the grace keeps contact from
        // starting the same fight again at once.
        startPlayerGrace();
        enemyStays = true;
        break;
    default:
        break;
    }
    // Each slot is written, with 0 as well as 1, so marks from an earlier battle do not linger.
    for (int32_t slot = 0; slot < FieldTransition::kMemberCount; ++slot)
        FieldTransition::setMemberMark(slot, m_result->getMemberFlag(slot) ? 1 : 0);
    if (!enemyStays) {
        if (enemy != nullptr) {
            // The position is saved before the removal, after which the enemy pointer must not be
            // used.
            m_enemyPosition = enemy->getPosition();
            characters->removeEnemyByFieldId(enemyId, FMCharacterCore::kEnemyDefeated);
        }
    } else if (enemy != nullptr) {
        enemy->unsetEmotionIcon();
    }
    if (FMWorld* world = FMWorld::getInstance())
        world->startContrast(CONTRAST_MODE_BLACK_IN, kContrastSeconds);
    // Lose and draw events are requested here, while the kill event waits for its own mode after a
    // win.
    if (!m_won)
        requestLoseOrDrawEvent(*this, m_result->getResult(), encountRow);
}

int32_t FMStateEncount::updateBattleResult(float) {
    // A win takes one more mode for the kill event; any other outcome ends the state here.
    if (m_won) {
        requestFieldRepeat();
        m_runner->changeMode(MODE_KILL_EVENT);
    } else {
        setDone(true);
    }
    return 0;
}

void FMStateEncount::enterKillEvent() {
    // The row's key is looked up first among the kill events and then among the field enemy
    // events. The state finishes on the next update whether or not one was found.
    requestKillEvent(*this, encountRow);
}

int32_t FMStateEncount::updateKillEvent(float) {
    setDone(true);
    return 0;
}
