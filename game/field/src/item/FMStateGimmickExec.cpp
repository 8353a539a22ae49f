// The gimmick-execution state.
#include "field/item/FMStateGimmickExec.h"

#include "event/EventCheck.h"
#include "field/mode/FMGlobal.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/hud/FMTweet.h"
#include "save/achievement/AchievementManager.h"

namespace {

// Takes one gimmick through an access: an event before it, the execution itself, and an event or a
// party comment after it. Each of the three modes does its work on entry and moves on in its
// update. The gimmick is known by its index and looked up afresh at each use, so it may disappear
// between two modes without leaving a stale pointer behind.
constexpr int32_t kGimmickTriggerBefore = 15;  // EVENT_CHECK_TRIGGER_GROUP_GIMMICK_ACCESS_BEFORE
constexpr int32_t kGimmickTriggerAfter = 16;   // EVENT_CHECK_TRIGGER_GROUP_GIMMICK_ACCESS_AFTER

} // namespace

FMStateGimmickExec::FMStateGimmickExec(int32_t gimmickIndex)
    : m_runner(std::make_unique<UtilMode<FMStateGimmickExec>>(this)), m_gimmickIndex(gimmickIndex) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateGimmickExec::drawWorld);
    m_runner->addMode(&FMStateGimmickExec::enterBefore, &FMStateGimmickExec::updateBefore, nullptr);
    m_runner->addMode(&FMStateGimmickExec::enterExecute, &FMStateGimmickExec::updateExecute, nullptr);
    m_runner->addMode(&FMStateGimmickExec::enterAfter, &FMStateGimmickExec::updateAfter, nullptr);
}

FMStateGimmickExec::~FMStateGimmickExec() { m_runner.reset(); }

// Null when there is no manager, and callers test for it; the result should not be kept across
// modes.
FMGimmickBase* FMStateGimmickExec::findGimmick() const {
    const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
    return gimmicks != nullptr ? gimmicks->findGimmickByIndex(m_gimmickIndex) : nullptr;
}

int32_t FMStateGimmickExec::eventKey() const {
    const FMGimmickBase* gimmick = findGimmick();
    // With the gimmick gone the key is -1, and the trigger check is still made with that value.
    return gimmick != nullptr ? gimmick->getEnumTag() : -1;
}

void FMStateGimmickExec::initialize() {
    setStateId(kStateId);
    // Sent before the execution, so the access counts even if execute() then returns early, as the
    // talk-topic gimmick does when it is disabled.
    if (const FMGimmickBase* gimmick = findGimmick())
        if (AchievementManager* goals = AchievementManager::getInstance())
            goals->notifyGimmick(gimmick->getEnumTag(), gimmick->getTypeId(), gimmick->getKind());
    m_runner->changeMode(0);
}

bool FMStateGimmickExec::update(float dt) {
    m_runner->update(dt);
    return true;
}

bool FMStateGimmickExec::render() {
    m_runner->draw();
    return true;
}

bool FMStateGimmickExec::requestAccessEvent(int32_t group) {
    const int32_t key = eventKey();
    const EventStartRecord found = checkEventTrigger(group, std::span<const int32_t>(&key, 1), true);
    // An index of -1 means that no trigger matched. True below says that an event was found, even
    // if there was no state core to take the request; enterAfter() relies on this to hold back the
    // comment.
    if (found.eventIndex == -1)
        return false;
    rememberEvent(found.eventIndex, false);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(found.eventIndex, false, 0, true);
    return true;
}

// The result is ignored, as the gimmick is executed with or without an event.
void FMStateGimmickExec::enterBefore() { requestAccessEvent(kGimmickTriggerBefore); }

int32_t FMStateGimmickExec::updateBefore(float) {
    m_runner->changeMode(1);
    return 0;
}

void FMStateGimmickExec::enterExecute() {
    if (FMGimmickBase* gimmick = findGimmick())
        gimmick->execute();
}

int32_t FMStateGimmickExec::updateExecute(float dt) {
    // The one place in this state that animates the world; in the modes before and after it is
    // drawn but not moved.
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->changeMode(2);
    return 0;
}

// With no after-access event the party may comment on the gimmick, by its class kind.
void FMStateGimmickExec::enterAfter() {
    if (requestAccessEvent(kGimmickTriggerAfter))
        return;
    const FMGimmickBase* gimmick = findGimmick();
    FMTweet* tweets = FMTweet::getInstance();
    if (gimmick != nullptr && tweets != nullptr)
        tweets->tweetGimmick(FMTweet::currentPartySpeakers(), gimmick->getKind());
}

int32_t FMStateGimmickExec::updateAfter(float) {
    setDone(true);
    return 0;
}

void FMStateGimmickExec::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
