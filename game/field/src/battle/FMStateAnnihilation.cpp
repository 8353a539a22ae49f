// The annihilation state.
#include "field/battle/FMStateAnnihilation.h"

#include <bit>

#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeCreateData.h"
#include "data/story/DungeonData.h"
#include "data/sound/SoundUtil.h"
#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/hud/FMTweet.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/battle/FMBattleStart.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Handles the party's defeat on the field as a chain of modes: ask for an annihilation event,
// white out, then decide. Event flag 5 shows whether an event has taken over; if so, the screen
// comes back and the state ends. Otherwise enterDefeat() leads to the title, out of the dungeon or
// to the restart point, depending on the dungeon state flag and the current place. Both endings
// clear the pending action that marks the defeat.
constexpr int32_t kAnnihilationGameOverFlag = 5;
constexpr int32_t kStagedInstallFlag = 6;

void jumpContrast(int32_t mode) {
    if (FMWorld* world = FMWorld::getInstance())
        world->startContrast(mode, 0.0f);
}

} // namespace

FMStateAnnihilation::FMStateAnnihilation() : m_runner(std::make_unique<UtilMode<FMStateAnnihilation>>(this)) {
    using S = FMStateAnnihilation;
    // addMode() takes no id, so the order of these calls has to match the MODE_ constants given to
    // changeMode().
    m_runner->addMode(&S::enterEvent, &S::updateEvent, nullptr);
    m_runner->addMode(&S::enterFade, &S::updateFade, nullptr);
    m_runner->addMode(nullptr, &S::updateDecide, nullptr);
    m_runner->addMode(&S::enterEventTookOver, &S::updateDone, nullptr);
    m_runner->addMode(&S::enterDefeat, &S::updateDone, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
}

FMStateAnnihilation::~FMStateAnnihilation() = default;

void FMStateAnnihilation::initialize() {
    m_runner->changeMode(MODE_EVENT);
    setStateId(FM_STATE_ANNIHILATION);
    // With no annihilation event to show, the screen turns white at once and a repeat is
    // requested. m_faded records this so that enterFade() does not start the same white-out again.
    if (askEventCheck(EventCheckQuery(EVENT_CHECK_TRIGGER_GROUP_ANNIHILATION, {}), false).eventIndex < 0) {
        jumpContrast(CONTRAST_MODE_WHITE_OUT);
        requestFieldRepeat();
        m_faded = true;
    }
    // The comments waiting to be shown go with the defeat, those queued for the log and those
    // the chooser still holds.
    if (FMTweet* tweets = FMTweet::getInstance())
        tweets->clear();
    if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
        if (FMTweetLog* log = notices->getTweetLog())
            log->clear();
    SoundUtil::stopVoice(1);
}

bool FMStateAnnihilation::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateAnnihilation::render() {
    m_runner->draw();
    return true;
}

void FMStateAnnihilation::draw() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

void FMStateAnnihilation::enterEvent() {
    const int32_t eventId =
        askEventCheck(EventCheckQuery(EVENT_CHECK_TRIGGER_GROUP_ANNIHILATION, {}), true).eventIndex;
    // When no event matches, the id is negative and this request does nothing.
    requestBattleTriggerEvent(*this, eventId);
    // While flag 6 is zero, the dungeon state flag is raised here. If it is still 1 when
    // enterDefeat() runs, the defeat ends at the title screen and not at a restart point.
    if (UserDataEvent::getFlagValue(kStagedInstallFlag) == 0)
        setDungeonStateFlag(1);
}

int32_t FMStateAnnihilation::updateEvent(float) {
    m_runner->changeMode(MODE_FADE);
    return 0;
}

void FMStateAnnihilation::enterFade() {
    if (!m_faded)
        jumpContrast(CONTRAST_MODE_WHITE_OUT);
}

int32_t FMStateAnnihilation::updateFade(float) {
    m_runner->changeMode(MODE_DECIDE);
    return 0;
}

int32_t FMStateAnnihilation::updateDecide(float) {
    // The flag is read only now, after the event and fade modes, so an event has had the chance to
    // set it.
    m_runner->changeMode(UserDataEvent::getFlagValue(kAnnihilationGameOverFlag) != 0 ? MODE_EVENT_TOOK_OVER
                                                                                      : MODE_DEFEAT);
    return 0;
}

void FMStateAnnihilation::enterEventTookOver() {
    FieldTransition::clearPendingAction();
    // The flag is used up here; left set, it would make the next defeat look as if an event had
    // taken over.
    UserDataEvent::setFlagValue(kAnnihilationGameOverFlag, 0);
    // This brings the picture back after the earlier white-out, since the field carries on from
    // here.
    jumpContrast(CONTRAST_MODE_WHITE_IN);
}

int32_t FMStateAnnihilation::updateDone(float) {
    setDone(true);
    return 0;
}

void FMStateAnnihilation::enterDefeat() {
    FMCore* mode = FMCore::getInstance();
    // A value of 1 means either enterEvent() or an earlier defeat raised the flag. The first
    // defeat that finds it lowered raises it and goes on to a restart, so a second one with the
    // flag still raised ends at the title.
    if (getDungeonStateFlag() == 1) {
        if (mode != nullptr)
            mode->changeMode(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
    } else {
        setDungeonStateFlag(1);
        FMWorld* world = FMWorld::getInstance();
        if (world != nullptr && world->isInDungeon()) {
            // Leaving the dungeon is handed to the state core, so neither the restart point nor a
            // mode change is used on this path.
            if (FMStateCore* states = FMStateCore::getInstance())
                states->requestExitDungeon(true);
        } else {
            jumpContrast(CONTRAST_MODE_WHITE_IN);
            const int32_t* joint = UserDataFMap::getRestartPoint();
            FieldMapDestination destination;
            destination.mapNumber = joint[0];
            // The restart point is an integer array in which some elements hold the bits of
            // floats, so they are reinterpreted, not converted: the integer 0x3F800000 becomes
            // 1.0f. Elements 2 to 4 are the position, while 0 and 5 are plain integers.
            destination.linkValue = std::bit_cast<float>(joint[1]);
            for (int32_t axis = 0; axis < 3; ++axis)
                destination.position[axis] = std::bit_cast<float>(joint[2 + axis]);
            destination.value = joint[5];
            GAMEMODE_CREATE_DATA data;
            data.setFieldMapDestination(destination, false);
            if (mode != nullptr)
                mode->changeMode(0, data);
        }
    }
    // This runs on every path, even when no mode was there to change. Otherwise the annihilation
    // hook would still report a pending defeat.
    FieldTransition::clearPendingAction();
}
