// The dungeon entry state.
#include "field/dungeon/FMStateEnterDungeon.h"

#include <cmath>
#include <numbers>

#include "core/event/EventManager.h"
#include "data/text/PadCaptions.h"
#include "event/Contrast.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMModeLink.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/battle/FMBattleStart.h"
#include "field/dungeon/FMDungeonEvents.h"
#include "field/dungeon/FMDungeonSetup.h"
#include "field/dungeon/FMGimmickServices.h"
#include "menu/mission/MissionInfoPanel.h"
#include "menu/MissionManager.h"
#include "save/sections/UserDataEvent.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "vxgl/math/Random.h"
#include "vxgl/system/Log.h"

namespace {

// Takes the player from the field into a dungeon run, as a state driven by a small mode machine.
// With a mission number, the mission panel opens, a yes/no question follows, and the answer leads
// to the warp event, to a refusal or back out. With mission number -1 there is no panel: the
// player walks or jumps into the entrance gimmick, or the loading icon comes up at once. The paths
// that go on meet in changeMap(), which builds the run, loads its gimmicks, notes where to return
// to and requests the map change.
constexpr int32_t kDecideDirection = 4;
constexpr int32_t kCancelDirection = 5;

EventManager* fieldEventManager() { return FMModeLink::runningEventQueue(); }

// Without an event manager this is false, so the modes waiting for an event move on instead of
// stalling.
bool isFieldEventRunning() {
    const EventManager* events = fieldEventManager();
    return events != nullptr && events->isEventRunning();
}

// The player's model has finished its motion (true without a player or a model).
bool isPlayerMotionFinished() {
    const FMICharacter* player = FMGlobal::getPlayer();
    return player == nullptr || player->isEndMotin();
}

int32_t playerCharaNo() {
    const FMICharacter* player = FMGlobal::getPlayer();
    return player != nullptr ? player->getCharaTag() : 0;
}

// Brings an angle in radians into -pi..pi, so that a difference of two headings is the short way
// round. Heading 3.0 minus rotation -3.0 is 6.0, and one step of 2 pi makes it about -0.283: a
// slight turn instead of nearly a full circle.
float wrapAngle(float a) {
    constexpr float kPi = std::numbers::pi_v<float>;
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a < -kPi)
        a += 2.0f * kPi;
    return a;
}

} // namespace

FMStateEnterDungeon::FMStateEnterDungeon(int32_t missionNo, int32_t dungeonSetNo, int32_t entranceGimmickIndex)
    : m_runner(std::make_unique<UtilMode<FMStateEnterDungeon>>(this)), m_missionNo(missionNo),
      m_dungeonSetNo(dungeonSetNo), m_entranceGimmickIndex(entranceGimmickIndex) {
    using S = FMStateEnterDungeon;
    // addMode() is given no number, so the order of these calls is what ties each pair to its
    // MODE_ constant. A new mode has to go into the same place in both.
    m_runner->addMode(&S::enterMissionWindow, &S::updateMissionWindow, nullptr);
    m_runner->addMode(&S::enterQuestion, &S::updateQuestion, nullptr);
    m_runner->addMode(&S::enterCloseWindow, &S::updateCloseWindow, nullptr);
    m_runner->addMode(&S::enterWalkIn, &S::updateWalkIn, nullptr);
    // Warp and jump-in differ just in the event they start; both then wait in updateLeaveEvent().
    m_runner->addMode(&S::enterWarp, &S::updateLeaveEvent, nullptr);
    m_runner->addMode(&S::enterJumpIn, &S::updateLeaveEvent, nullptr);
    m_runner->addMode(nullptr, &S::updateLoadingIcon, nullptr);
    m_runner->addMode(&S::enterChangeMap, &S::updateChangeMap, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
}

FMStateEnterDungeon::~FMStateEnterDungeon() {
    // The notices hold a plain pointer to the panel this state owns, so it is withdrawn before the
    // panel is destroyed. The comparison leaves alone a panel that someone else has registered
    // since.
    if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
        if (notices->getMissionWindow() == m_missionWindow.get())
            notices->setMissionWindow(nullptr);
    m_missionWindow.reset();
    m_runner.reset();
}

void FMStateEnterDungeon::initialize() {
    setStateId(FM_STATE_DUNGEON);
    // The fallback without a mission: it stays in force when the party is already in a dungeon, or
    // when the player, the entrance index, the lookup service or the gimmick's place is missing.
    int32_t first = MODE_LOADING_ICON;
    if (m_missionNo == -1) {
        FMICharacter* player = FMGlobal::getPlayer();
        if (auto* user = dynamic_cast<FMPlayer*>(player))
            user->stopAndSetMotion(0, -1, 0.9f, true, false);
        const FMWorld* world = FMWorld::getInstance();
        Vector3 entrance;
        float yaw = 0.0f;
        const auto lookup = fieldGimmickServices().findGimmickPlace;
        if (world != nullptr && !world->isInDungeon() && m_entranceGimmickIndex >= 0 && player != nullptr &&
            lookup != nullptr && lookup(m_entranceGimmickIndex, entrance, yaw)) {
            const Vector3 at = player->getPosition();
            const float dx = entrance.getX() - at.getX();
            const float dz = entrance.getZ() - at.getZ();
            // Distance is measured on the ground plane and height is ignored: offsets of 3 in x
            // and 4 in z give 5. Above kWalkInDistance the player walks up first; at exactly that
            // distance or nearer the jump starts straight away.
            first = std::sqrt(dx * dx + dz * dz) > kWalkInDistance ? MODE_WALK_IN : MODE_JUMP_IN;
        }
    } else {
        m_missionWindow = std::make_unique<MissionInfoPanel>();
        m_missionWindow->show(m_missionNo);
        if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
            notices->setMissionWindow(m_missionWindow.get());
        requestFieldRepeat();
        first = MODE_MISSION_WINDOW;
    }
    m_runner->changeMode(first);
}

bool FMStateEnterDungeon::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateEnterDungeon::render() {
    m_runner->draw();
    return true;
}

void FMStateEnterDungeon::draw() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

void FMStateEnterDungeon::enterMissionWindow() {
    if (m_missionWindow)
        m_missionWindow->open();
}

int32_t FMStateEnterDungeon::updateMissionWindow(float) {
    // Decide and cancel both lead on to the question, so cancel here does not leave the state.
    if (checkPadDirection(kDecideDirection, 1, -1) || checkPadDirection(kCancelDirection, 1, -1))
        m_runner->changeMode(MODE_QUESTION);
    return 0;
}

void FMStateEnterDungeon::enterQuestion() {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestSelectAlternative(&m_choice, kEnterQuestion, kYesTextId, kNoTextId, false, false);
}

int32_t FMStateEnterDungeon::updateQuestion(float) {
    const FMStateCore* states = FMStateCore::getInstance();
    // While the question is up it is the current state, and m_choice is not settled. The answer is
    // read once this state is current again.
    if (states == nullptr || states->getCurrentStateId() != FM_STATE_DUNGEON)
        return 0;
    if (!m_choice) {
        m_runner->changeMode(MODE_CLOSE_WINDOW);
        return 0;
    }
    // A yes can still be turned down: once kRefusalAfterEvent has been executed, the player plays
    // the refusal motion and the window closes. m_choice stays set, which is how
    // updateCloseWindow() tells this case from a plain no.
    if (UserDataEvent::isExecuted(kRefusalAfterEvent)) {
        FMStateCore::getInstance()->removeStateById(kMissionStateId);
        if (FMICharacter* player = FMGlobal::getPlayer()) {
            player->setMotion(kRefusalMotion, -1, 0.2f, false, false);
            player->setPlaySpeed(1.5f);
        }
        m_runner->changeMode(MODE_CLOSE_WINDOW);
        return 0;
    }
    m_runner->changeMode(MODE_WARP);
    return 0;
}

void FMStateEnterDungeon::enterCloseWindow() {
    if (m_missionWindow)
        m_missionWindow->close();
}

// Waits for the panel's closing animation, then ends the state. After a refused yes it also waits
// for the refusal motion before starting kRefusalEvent; after a no it ends without an event.
int32_t FMStateEnterDungeon::updateCloseWindow(float) {
    if (m_missionWindow && m_missionWindow->isAnimating())
        return 0;
    if (m_choice) {
        if (!isPlayerMotionFinished())
            return 0;
        if (EventManager* events = fieldEventManager())
            events->startEventByIndex(kRefusalEvent, 1);
    }
    setDone(true);
    return 0;
}

void FMStateEnterDungeon::enterWalkIn() {
    FMICharacter* player = FMGlobal::getPlayer();
    Vector3 entrance;
    float yaw = 0.0f;
    const auto lookup = fieldGimmickServices().findGimmickPlace;
    // Returning without an event does not block the entry: updateWalkIn() finds nothing running
    // and goes on to the jump.
    if (player == nullptr || lookup == nullptr || !lookup(m_entranceGimmickIndex, entrance, yaw))
        return;
    player->setBrainMode(BRAIN_MODE_EVENT, false);
    player->setCollisionEnabled(false);
    const Vector3 at = player->getPosition();
    // With x as the first argument, angle 0 faces +z and an entrance straight along +x gives pi/2.
    // This has to match the player's y rotation, which is subtracted from it on the next line.
    const float angle = std::atan2(entrance.getX() - at.getX(), entrance.getZ() - at.getZ());
    const float d = wrapAngle(angle - player->getRotation().getY());
    // The event takes whole coordinates, and the casts cut toward zero: 12.7 becomes 12 and -12.7
    // becomes -12.
    dungeonevent::startDungeonEvent(dungeonevent::buildWalkInEvent(playerCharaNo(), angle,
                                                                   dungeonevent::chooseWalkInTurn(d),
                                                                   int32_t(entrance.getX()), int32_t(entrance.getZ())));
}

void FMStateEnterDungeon::enterWarp() {
    const int32_t voice = dungeonevent::kWarpVoices[randRange(0, 1)];
    dungeonevent::startDungeonEvent(dungeonevent::buildWarpEvent(playerCharaNo(), voice));
    // The panel closes while the warp event plays; updateLeaveEvent() does not wait for its
    // animation.
    if (m_missionWindow)
        m_missionWindow->close();
}

void FMStateEnterDungeon::enterJumpIn() {
    dungeonevent::startDungeonEvent(dungeonevent::buildJumpInEvent(playerCharaNo()));
}

int32_t FMStateEnterDungeon::updateWalkIn(float) {
    if (!isFieldEventRunning() && isPlayerMotionFinished())
        m_runner->changeMode(MODE_JUMP_IN);
    return 0;
}

int32_t FMStateEnterDungeon::updateLeaveEvent(float) {
    if (!isFieldEventRunning() && isPlayerMotionFinished())
        m_runner->changeMode(MODE_CHANGE_MAP);
    return 0;
}

int32_t FMStateEnterDungeon::updateLoadingIcon(float) {
    NowLoadingIcon::setMode(0);
    m_runner->changeMode(MODE_CHANGE_MAP);
    return 0;
}

void FMStateEnterDungeon::enterChangeMap() {
    // Runs before changeMap() builds the run. Without a mission the number passed on is -1.
    if (MissionManager* missions = MissionManager::getInstance())
        missions->setCurrentMission(m_missionNo);
}

int32_t FMStateEnterDungeon::updateChangeMap(float) {
    if (!isDone())
        changeMap();
    return 0;
}

void FMStateEnterDungeon::changeMap() {
    // Marked done before anything can fail, so each early return below also ends the state and
    // updateChangeMap() does not try again on the next frame.
    setDone(true);
    FMWorld* world = FMWorld::getInstance();
    FMStateCore* states = FMStateCore::getInstance();
    if (world == nullptr || states == nullptr)
        return;
    FMDungeonSetup& setup = world->getDungeonSetup();
    m_failure.clear();
    if (!buildDungeonRun(setup, m_missionNo, m_dungeonSetNo, &m_failure)) {
        // The party stays where it is, with the field faded back in.
        debugPrintf("field: the dungeon entry stopped: %s\n", m_failure.c_str());
        world->startContrast(CONTRAST_MODE_BLACK_IN, 0.3f);
        return;
    }
    FMMapEntry destination;
    // The gimmick loader gets the destination by pointer and may still change it before the map
    // change is requested.
    destination.mapNo = setup.startMap;
    const auto load = fieldGimmickServices().loadDungeonGimmicks;
    if (load != nullptr && !load(setup, &destination, &m_failure)) {
        debugPrintf("field: the dungeon entry stopped: %s\n", m_failure.c_str());
        // The run was already built into the world's setup at this point, so it is emptied again
        // when its gimmicks fail to load.
        setup.clear();
        world->startContrast(CONTRAST_MODE_BLACK_IN, 0.3f);
        return;
    }
    // The return map is stored just when coming from the field. An entry made inside a dungeon
    // keeps the stored one, since overwriting it would lose the map that FMStateExitDungeon goes
    // back to.
    if (!world->isInDungeon()) {
        world->setReturnMap(world->getFieldMapId());
        world->setInDungeon(true);
    }
    states->removeStateById(kMissionStateId);
    states->requestChangeFieldMapEx(destination, true, false, false, false, false);
    requestFieldRepeat();
}
