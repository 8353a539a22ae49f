// The phone's free-time apps opened from the field.
#include "field/states/FMStateFreeSpace.h"

#include <initializer_list>

#include "core/event/EventManager.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeType.h"
#include "data/sound/SoundUtil.h"
#include "event/EventCmdArgList.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "field/dungeon/FMDungeonEvents.h"
#include "field/states/FMFieldModePush.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Command codes for the event word lists built below; each goes in as the first word of a command,
// ahead of its arguments.
constexpr uint32_t kFieldCharaAddEx = 0x71000004u;
constexpr uint32_t kFieldCharaDelete = 0x71000005u;
constexpr uint32_t kFieldCharaCollisionFlag = 0x71000008u;
constexpr uint32_t kMacroTimeWait = 0x70000001u;
constexpr uint32_t kCharaMotionSet = 0x73000005u;
constexpr uint32_t kCharaMotionWait = 0x73000006u;
constexpr uint32_t kCharaMotionSetDiv = 0x73000008u;
constexpr uint32_t kCharaMotionSetSpeed = 0x73000009u;
constexpr uint32_t kCharaScaleSet = 0x73000023u;
constexpr uint32_t kCharaNodeCharaAdd = 0x73000043u;
constexpr uint32_t kCharaNodeCharaDetachChild = 0x73000044u;
constexpr uint32_t kCharaVoicePlayRandom = 0x7300007Fu;

// Appends one command as raw 32-bit words: the code, then the arguments in order. No argument
// count is stored, so a list of the wrong length would shift whatever is read after it. Negative
// values keep their bit pattern, so -1 becomes 0xFFFFFFFF.
std::vector<uint32_t>& add(std::vector<uint32_t>& words, uint32_t code, std::initializer_list<int32_t> args) {
    words.push_back(code);
    for (int32_t arg : args)
        words.push_back(uint32_t(arg));
    return words;
}

// A missing mode or event manager counts as no event running, so the update steps that wait on
// this don't stall.
bool isEventRunningOnField() {
    const FMCore* mode = FMCore::getInstance();
    const EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    return events != nullptr && events->isEventRunning();
}

} // namespace

// enterTakeOut passes the player's character id as p and m_phone as n. The add command for n comes
// first because the collision, node and scale commands after it refer to that id.
std::vector<uint32_t> FMStateFreeSpace::buildTakeOutEvent(int32_t p, int32_t n) {
    std::vector<uint32_t> w;
    add(w, kFieldCharaAddEx, {n, 1, p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    add(w, kFieldCharaCollisionFlag, {n, 0, 0, 0, 2});
    add(w, kCharaNodeCharaAdd, {p, 5, n, 0, 0, 0, 0, 0, 0, 1, 1, 1});
    add(w, kCharaVoicePlayRandom, {0, 8150, 8151, 8152, -1, -1, 0});
    add(w, kCharaMotionSet, {p, 3820, 0, 300, 0});
    add(w, kCharaMotionSetDiv, {p, -100, 19000, 0});
    add(w, kCharaMotionSetSpeed, {p, 200});
    add(w, kCharaMotionWait, {p});
    add(w, kMacroTimeWait, {60});
    add(w, kCharaScaleSet, {n, 100, 100, 100});
    w.push_back(ECT_END);
    return w;
}

// Takes the same two ids as buildTakeOutEvent. The seven commands and the end word come to 24
// words; the time wait, for example, is the pair 0x70000001, 110.
std::vector<uint32_t> FMStateFreeSpace::buildPutAwayEvent(int32_t p, int32_t n) {
    std::vector<uint32_t> w;
    add(w, kCharaMotionSet, {p, 3822, 0, 300, 0});
    add(w, kCharaMotionSetDiv, {p, 15000, 37100, 0});
    add(w, kCharaMotionSetSpeed, {p, 200});
    add(w, kCharaMotionWait, {p});
    add(w, kMacroTimeWait, {110});
    // Detach comes before delete, so the player is no longer holding n when it is removed.
    add(w, kCharaNodeCharaDetachChild, {p, n});
    add(w, kFieldCharaDelete, {n});
    w.push_back(ECT_END);
    return w;
}

FMStateFreeSpace::FMStateFreeSpace() : m_runner(std::make_unique<UtilMode<FMStateFreeSpace>>(this)) {
    using S = FMStateFreeSpace;
    // Modes are numbered in the order they are added: 0 takes out, 1 runs the apps, 2 puts away.
    // The changeMode calls use these numbers, so reordering these lines would break the sequence.
    m_runner->addMode(&S::enterTakeOut, &S::updateTakeOut, nullptr);
    m_runner->addMode(&S::enterApps, &S::updateApps, nullptr);
    m_runner->addMode(&S::enterPutAway, &S::updatePutAway, nullptr);
}

FMStateFreeSpace::~FMStateFreeSpace() { m_runner.reset(); }

void FMStateFreeSpace::initialize() {
    setStateId(kStateId);
    // Clears any movement left in the brain, so the player doesn't carry on walking during the
    // state.
    if (FMICharacter* player = FMGlobal::getPlayer(); player != nullptr && player->getBrain() != nullptr)
        player->getBrain()->setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
    // Choose the model before mode 0 starts, since enterTakeOut builds its event from m_phone.
    if (UserDataEvent::isExecuted(kCaseEvent))
        m_phone = kCasedPhone;
    m_runner->changeMode(0);
}

// The world keeps animating in all three modes. The end of the state is signalled through setDone,
// not through the return value, which is always true.
bool FMStateFreeSpace::update(float dt) {
    m_runner->update(dt);
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    return true;
}

bool FMStateFreeSpace::render() {
    fmstates::drawFieldWorld();
    return true;
}

// With no player or no model there is nothing to wait for, so this reports done.
bool FMStateFreeSpace::isPlayerMotionDone() {
    const FMICharacter* player = FMGlobal::getPlayer();
    const Chara* model = player != nullptr ? player->getModel() : nullptr;
    return model == nullptr || model->isMotionEnd();
}

namespace {

// Gives -1 when there is no player; the events are still built and started with that id.
int32_t playerCharaId() {
    const FMICharacter* player = FMGlobal::getPlayer();
    return player != nullptr ? player->getCharaId() : -1;
}

} // namespace

void FMStateFreeSpace::enterTakeOut() {
    dungeonevent::startDungeonEvent(buildTakeOutEvent(playerCharaId(), m_phone));
}

// Waits for both the event and the player's motion, so the apps don't open partway through the
// gesture.
int32_t FMStateFreeSpace::updateTakeOut(float) {
    if (!isEventRunningOnField() && isPlayerMotionDone())
        m_runner->changeMode(1);
    return 0;
}

void FMStateFreeSpace::enterApps() {
    SoundUtil::stopVoice(1);
    GAMEMODE_CREATE_DATA data;
    data.m_type = GAME_MODE_TYPE_FREE_SPACE;
    data.m_callerArg = fmstates::callingFieldMode();
    // The result is kept because updateApps must tell a failed push from an open mode.
    m_appOpened = fmstates::pushFieldMode(data, "the free-space apps");
}

// If the push failed, this moves straight on to putting away; otherwise it waits until the pushed
// mode is no longer open. Either way the phone added in mode 0 gets removed.
int32_t FMStateFreeSpace::updateApps(float) {
    if (!m_appOpened || !fmstates::isFieldModeOpen(GAME_MODE_TYPE_FREE_SPACE))
        m_runner->changeMode(2);
    return 0;
}

// m_phone must not change after mode 0, or this event would detach and delete a different id from
// the one added.
void FMStateFreeSpace::enterPutAway() {
    dungeonevent::startDungeonEvent(buildPutAwayEvent(playerCharaId(), m_phone));
}

int32_t FMStateFreeSpace::updatePutAway(float) {
    if (isEventRunningOnField() || !isPlayerMotionDone())
        return 0;
    // Replaces the put-away motion before the state is marked done; without a player, the state
    // still finishes.
    if (FMICharacter* player = FMGlobal::getPlayer())
        player->setMotion(0, -1, 0.0f, true, true);
    setDone(true);
    return 0;
}
