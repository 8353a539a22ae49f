// The time-part transition of the school gate and the bed.
#include "field/states/FMStateTransitionTimePart.h"

#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "save/sections/UserDataDate.h"
#include "save/party/UserDataParty.h"

namespace {

constexpr float kTimePartStandBlend = 0.9f;

} // namespace

FMStateTransitionTimePart::KindValues FMStateTransitionTimePart::valuesOf(int32_t kind) {
    // The question, both fades and the new time part each ask again with m_kind, so one row here
    // feeds the whole transition. The fade length is the fractional value, 0.3 or 0.6333 seconds.
    switch (kind) {
    case kKindLeaveSchool:
        return {1, 0x400008, 0x400009, 0.3f, 5};
    case kKindBed:
        return {0, 0x400006, 0x400007, 0.6333f, 0};
    default:
        return {-1, -1, -1, 1.0f, -1};
    }
}

FMStateTransitionTimePart::FMStateTransitionTimePart(int32_t kind)
    : m_runner(std::make_unique<UtilMode<FMStateTransitionTimePart>>(this)), m_kind(kind) {
    using S = FMStateTransitionTimePart;
    // The world is drawn through this hook, as render() calls nothing but the runner's draw. It
    // has to stay set for the field to be visible in all four modes.
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::drawWorld);
    // The order gives the mode numbers: 0 question, 1 fade-out, 2 answer no, 3 new time part.
    m_runner->addMode(&S::enterQuestion, &S::updateQuestion, nullptr);
    m_runner->addMode(&S::enterFadeOut, &S::updateFadeOut, nullptr);
    m_runner->addMode(&S::enterNo, &S::updateNo, nullptr);
    m_runner->addMode(&S::enterNewTimePart, &S::updateNewTimePart, nullptr);
}

FMStateTransitionTimePart::~FMStateTransitionTimePart() { m_runner.reset(); }

void FMStateTransitionTimePart::initialize() {
    setStateId(kStateId);
    if (auto* player = dynamic_cast<FMPlayer*>(FMGlobal::getPlayer()))
        player->stopAndSetMotion(0, -1, kTimePartStandBlend, true, false);
    m_runner->changeMode(0);
}

bool FMStateTransitionTimePart::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateTransitionTimePart::render() {
    m_runner->draw();
    return true;
}

bool FMStateTransitionTimePart::isInFront() const {
    const FMStateCore* states = FMStateCore::getInstance();
    // A question or an event requested from here stands in front of this state. Being in front
    // again is therefore the sign that it has closed.
    return states != nullptr && states->getFrontState() == this;
}

void FMStateTransitionTimePart::enterQuestion() {
    const KindValues values = valuesOf(m_kind);
    // The question writes its result straight into m_answer, so this object must live for as long
    // as the question is open.
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestSelectAlternative(&m_answer, values.message, values.yesTextId, values.noTextId, true, true);
}

int32_t FMStateTransitionTimePart::updateQuestion(float) {
    // m_answer is read only now, because until the question has closed it need not hold the
    // player's choice.
    if (isInFront())
        m_runner->changeMode(m_answer ? 1 : 2);
    return 0;
}

void FMStateTransitionTimePart::enterFadeOut() {
    // HP and MP are restored after a yes only. The no branch leaves the party and the time
    // untouched.
    UserDataParty::restoreHpMpOfActive();
    if (FMWorld* world = FMWorld::getInstance())
        world->startContrast(CONTRAST_MODE_BLACK_OUT, valuesOf(m_kind).fadeSeconds);
}

int32_t FMStateTransitionTimePart::updateFadeOut(float) {
    FMWorld* world = FMWorld::getInstance();
    // The fade must have ended and no other state may stand in front. Without a world there is no
    // fade, so just the second condition holds the step back.
    if ((world != nullptr && world->isContrastBusy()) || !isInFront())
        return 0;
    // The fade back in starts in the pass that moves the calendar on.
    if (world != nullptr)
        world->startContrast(CONTRAST_MODE_BLACK_IN, valuesOf(m_kind).fadeSeconds);
    m_runner->changeMode(3);
    return 0;
}

int32_t FMStateTransitionTimePart::updateNo(float) {
    setDone(true);
    return 0;
}

void FMStateTransitionTimePart::enterNewTimePart() {
    // The new time is stored before events are looked for, so the look-up already runs in the new
    // time part.
    UserDataDate::setTimePart(valuesOf(m_kind).timePart);
    const EventStartRecord found = checkEventTrigger(kTimePartTriggerGroup, {}, true);
    if (found.eventIndex < 0) {
        // No event takes over: the map's people follow the new time under the fade-in (an
        // event's end would see to it otherwise).
        if (FMWorld* world = FMWorld::getInstance())
            world->followClockWithNpcs();
        return;
    }
    // The event is noted before it is requested. The request then goes to the state core, which
    // may be missing, and in that case no event starts.
    rememberEvent(found.eventIndex, true);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(found.eventIndex, false, 0, true);
}

int32_t FMStateTransitionTimePart::updateNewTimePart(float) {
    // The state ends whether or not an event was found, since the event runs as a state of its
    // own.
    setDone(true);
    return 0;
}

void FMStateTransitionTimePart::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
