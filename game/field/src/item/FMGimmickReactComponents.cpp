// The reaction components.
#include "field/hud/FMTweet.h"
#include "field/item/FMGimmickReactComponents.h"

#include "core/gamemode/FrameDevice.h"
#include "core/event/EventManager.h"
#include "data/sound/SeRequest.h"
#include "data/sound/VoiceRequest.h"
#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/brain/FMScriptCall.h"
#include "field/mode/FMCore.h"
#include "field/effect/FMEffectCore.h"
#include "field/mode/FMGlobal.h"
#include "field/states/FMStateCore.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/item/FMGimmickTalkMatter.h"
#include "field/item/FMItemList.h"
#include "platform/system/Crt.h"
#include "save/achievement/AchievementManager.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Implements the steps that a gimmick reaction is put together from: the player's gesture, the
// gimmick's own response, the hand-over of items, a wait with an effect, and what follows. A step
// is set going by start(), and where it has an update(), true from that means the step is over.
// Steps reach the player, the gimmick and each other's results through m_stream. The hand-over
// gives out the addresses of the stream's obtained list and flag, and the after-steps read both to
// choose a follow-up event, so they have to run once the hand-over is complete.
constexpr int32_t kReactSoundCollect = 310;
constexpr int32_t kReactCollectVoiceFirst = 14332;
constexpr int32_t kReactCollectVoiceLast = 14335;
constexpr int32_t kReactCollectVoicePercent = 30;
constexpr int32_t kReactTreasureVoiceFirst = 14379;
constexpr int32_t kReactTreasureVoiceLast = 14380;
constexpr int32_t kReactDisappearMode = 2;
constexpr int32_t kReactTypeGather = 0;
constexpr int32_t kReactTypeDungeonEntity = 36;
constexpr float kReactMetresToUnits = 100.0f;
constexpr float kReactDegToRad = 0.017453292f;

// Both ends are included: for 14332 to 14335 the remainder is taken by 4, giving 0 to 3 on top of
// 14332. The last value must not be below the first, as last = first - 1 would divide by zero.
int32_t reactRandomBetween(int32_t first, int32_t last) { return first + platform::rand() % (last - first + 1); }

// The player stops at its wait motion; then, with a motion other than 0, plays that one.
void reactStopPlayer(FMICharacter* player, int32_t motion) {
    if (player == nullptr)
        return;
    // The move delta is cleared along with the motion, so that a move left in the brain does not
    // carry the player on during the gesture.
    if (FMBrainBase* brain = player->getBrain())
        brain->setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
    player->setMotion(0, -1, 0.9f, true, false);
    player->setMotion(motion, -1, 0.3f, false, false);
}

// A missing player counts as ended, so a step that waits on this cannot hang for want of one.
bool reactPlayerMotionEnded(const FMICharacter* player) { return player == nullptr || player->isEndMotin(); }

// Turns down -1, the value for no event, as well as an index past the end of the event table.
bool isGimmickEvent(int32_t eventId) { return eventId >= 0 && eventId < kEventCheckEventCount; }

// The first event that one of the obtained items starts.
int32_t reactEventByItems(const FMItemList& items) {
    // List order decides: once one item has an event, the items behind it are not looked up.
    for (const FMItemEntry& entry : items) {
        const int32_t event = findGimmickFollowUpEvent(EVENT_CHECK_TRIGGER_GROUP_ITEM_GET, entry.itemId);
        if (isGimmickEvent(event))
            return event;
    }
    // Also the result for an empty list; isGimmickEvent() rejects it, so callers need no separate
    // test.
    return -1;
}

} // namespace

// The key is wrapped as a one-element span over the parameter itself, which is valid just for the
// length of this call. The index comes back unchecked, so callers pass it through isGimmickEvent()
// before using it.
int32_t findGimmickFollowUpEvent(int32_t conditionKind, int32_t key) {
    const EventStartRecord found = checkEventTrigger(conditionKind, std::span<const int32_t>(&key, 1), true);
    return found.eventIndex;
}

// ---- the player ----

void FMGimmickReactCmpPlayerNormalCollect::startGesture(int32_t motion) {
    // Reset here and not just at construction, so that a second start waits the full time again.
    m_timer = 0.0f;
    reactStopPlayer(m_stream->getPlayer(), motion);
    SoundUtil::playSe(kReactSoundCollect);
    // The remainder runs from 0 to 99 and 30 of those values lie below the limit, so roughly three
    // gestures in ten are voiced.
    if (platform::rand() % 100 < kReactCollectVoicePercent)
        SoundUtil::playVoice(reactRandomBetween(kReactCollectVoiceFirst, kReactCollectVoiceLast), 0);
}

void FMGimmickReactCmpPlayerNormalCollect::start() { startGesture(kMotion); }

// Ends by elapsed time, whatever the motion is doing. The comparison is strict: a sum exactly
// equal to seconds() waits one more update.
bool FMGimmickReactCmpPlayerNormalCollect::update(float dt) {
    m_timer += dt;
    return m_timer > seconds();
}

void FMGimmickReactCmpPlayerTalkMatterCollect::start() { startGesture(kMotion); }

void FMGimmickReactCmpPlayerTreasureCollect::start() {
    // With 0 both motion requests in the helper name the wait motion, so the player stands still
    // rather than playing a gesture.
    reactStopPlayer(m_stream->getPlayer(), 0);
    SoundUtil::playVoice(reactRandomBetween(kReactTreasureVoiceFirst, kReactTreasureVoiceLast), 0);
}

// The model's played time, not its frame: the wait motion loops (and its frame stands still
// without motion data), so a frame would hold the stream for good under a short motion. A player
// without a model has nothing to wait for.
bool FMGimmickReactCmpPlayerTreasureCollect::update(float) {
    const FMICharacter* player = m_stream->getPlayer();
    const Chara* model = player != nullptr ? player->getModel() : nullptr;
    return model == nullptr || model->getMotionTime() > kSeconds;
}

void FMGimmickReactCmpPlayerItemUse::start() {
    // The icon and the gimmick info are taken down first, as they would otherwise stay up while
    // the item is being used.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        advertise->hideAccessIcon(false);
        advertise->hideAllGimmickInfo();
    }
    if (FMICharacter* player = m_stream->getPlayer()) {
        player->setBrainMode(BRAIN_MODE_EVENT, false);
        player->setMotion(0, -1, 0.3f, false, false);
    }
}

bool FMGimmickReactCmpPlayerItemUse::update(float) { return reactPlayerMotionEnded(m_stream->getPlayer()); }

// ---- the gimmick ----

void FMGimmickReactCmpGimmickWandAction::start() { m_stream->getGimmick()->onObjectCreated(false); }

void FMGimmickReactCmpGimmickTreasureBox::start() {
    FMGimmickBase* gimmick = m_stream->getGimmick();
    // Done ahead of the lookups below, so a box without an object, character or model is disabled
    // all the same.
    gimmick->setEnabled(false);
    const FMIGimmickObject* object = gimmick->getObject();
    const FMICharacter* box = object != nullptr ? object->getCharacter() : nullptr;
    if (box != nullptr && box->getModel() != nullptr)
        box->getModel()->changeMotion(0, 0.0f, -1.0f, -1.0f, false, 1.0f);
}

void FMGimmickReactCmpGimmickItemUse::start() {
    FMGimmickBase* gimmick = m_stream->getGimmick();
    // Without an object the whole use is skipped: no script call, no player motion and no
    // onObjectCreated().
    if (const FMIGimmickObject* object = gimmick->getObject()) {
        // The item's script plays the use between the player and the gimmick's character; a
        // side without a model is named -1.
        const auto modelCharaId = [](const FMICharacter* character) {
            const Chara* model = character != nullptr ? character->getModel() : nullptr;
            return model != nullptr ? model->getCharaId() : -1;
        };
        FMICharacter* player = m_stream->getPlayer();
        // The order of the arguments matters: player first, gimmick second. If just the gimmick's
        // model is missing, the script gets the player's id and -1.
        callFieldScript("useFlameBomb", {modelCharaId(player), modelCharaId(object->getCharacter())});
        if (player != nullptr)
            player->setMotion(0, -1, 1.0f, false, false);
        gimmick->onObjectCreated(false);
    }
}

// Nothing gives the use an effect, so its remaining time is 0 at once: the gimmick's kind is asked
// once and the phase ends.
bool FMGimmickReactCmpGimmickItemUse::update(float) {
    if (!m_notified) {
        m_notified = true;
        m_stream->getGimmick()->getKind();
    }
    return true;
}

// ---- the hand-over ----

void FMGimmickReactCmpGetItemCollect::start() {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGetItem(m_stream->getItemsToGive(), &m_stream->getObtained(), &m_stream->obtainedFlag(),
                               &m_stream->secondFlag());
}

// ---- the effect wait ----

void FMGimmickReactCmpWaitTimeNormalCollect::playAtObject(int32_t effect) {
    // No object means no place for the effect; the sound is then left out too and m_playedEffect
    // keeps its old value.
    FMIGimmickObject* object = m_stream->getGimmick()->getObject();
    if (object == nullptr)
        return;
    Vector3 position;
    Vector3 direction;
    // Position and direction are both read from node 0, so the effect follows the way the object
    // is turned.
    object->getEffectNodePosition(position, 0);
    object->getEffectNodeDirection(direction, 0);
    FMCore* mode = FMCore::getInstance();
    if (FMEffectCore* effects = mode != nullptr ? mode->getEffectCore() : nullptr)
        effects->createSceneEffectRotated(effect, position, direction, Vector3(1.0f, 1.0f, 1.0f), 0.0f, 0.0f,
                                          Vector4(1.0f, 1.0f, 1.0f, 1.0f), 0, true, false);
    SoundUtil::playSe(kSound);
    m_playedEffect = effect;
}

void FMGimmickReactCmpWaitTimeNormalCollect::start() {
    // Has to come before onDisappear(), because the effect takes its position from the object
    // while that is still in place.
    playAtObject(kEffect);
    if (FMIGimmickObject* object = m_stream->getGimmick()->getObject())
        object->onDisappear();
}

bool FMGimmickReactCmpWaitTimeNormalCollect::update(float) { return reactPlayerMotionEnded(m_stream->getPlayer()); }

// Unlike the normal collection, this leaves the object standing: onDisappear() is not called.
void FMGimmickReactCmpWaitTimeMissionCollect::start() { playAtObject(kEffect); }

// ---- after ----

void FMGimmickReactCmpAfterCollect::start() {
    FMGimmickBase* gimmick = m_stream->getGimmick();
    if (m_stream->obtainedFlag()) {
        const FMItemList& obtained = m_stream->getObtained();
        int32_t event = -1;
        // An event tied to the collect key wins over one tied to an item. With key 12 and no event
        // for it the result is -1, so the items are tried next; a negative key goes straight to
        // the items.
        if (m_stream->getCollectKey() >= 0)
            event = findGimmickFollowUpEvent(EVENT_CHECK_TRIGGER_GROUP_COLLECT, m_stream->getCollectKey());
        if (!isGimmickEvent(event))
            event = reactEventByItems(obtained);
        // One notification per collection, for the first item, even when the list holds several.
        if (!obtained.empty())
            if (AchievementManager* goals = AchievementManager::getInstance())
                goals->notifyGathered(obtained.front().itemId);
        // Counts collections, not items: three items from one gimmick still add 1.
        UserDataFMap::addCollectCount(1);
        // Without a follow-up event the party may comment on the first item.
        if (isGimmickEvent(event))
            m_stream->requestFollowUpEvent(event);
        else if (!obtained.empty())
            if (FMTweet* tweets = FMTweet::getInstance())
                tweets->tweetItem(FMTweet::currentPartySpeakers(), obtained.front().itemId);
    }
    // Outside the obtained test on purpose of order: the gimmick is retired even when nothing was
    // handed over. Types 0 and 36 go through a disappearance, the others are simply disabled.
    const int32_t type = gimmick->getTypeId();
    if (type == kReactTypeGather || type == kReactTypeDungeonEntity)
        gimmick->beginDisappear(kReactDisappearMode);
    else
        gimmick->setEnabled(false);
}

bool FMGimmickReactCmpAfterCollect::update(float) {
    const FMICharacter* player = m_stream->getPlayer();
    // Tag 0 is the wait motion, which loops and so may never report an end; it has to count as
    // finished by itself.
    return player == nullptr || player->getMotionTag() == 0 || player->isEndMotin();
}

void FMGimmickReactCmpAfterTalkMatter::start() {
    FMGimmickBase* gimmick = m_stream->getGimmick();
    const int32_t* p = gimmick->getParameters();
    const FMTalkTopicServices& topics = FMGimmickTalkMatter::topicServices();
    // The first parameter names the topic. The hook may be unset, and the gimmick disappears below
    // whether or not the topic could be reported.
    if (p != nullptr && topics.onFound != nullptr)
        topics.onFound(p[0]);
    gimmick->beginDisappear(kReactDisappearMode);
}

void FMGimmickReactCmpAfterTreasure::start() {
    if (m_stream->obtainedFlag()) {
        // Just the items can start an event here; the collect key, the gather notification and the
        // collect count play no part for treasure.
        const int32_t event = reactEventByItems(m_stream->getObtained());
        if (isGimmickEvent(event))
            m_stream->requestFollowUpEvent(event);
    }
    FMGimmickBase* gimmick = m_stream->getGimmick();
    const FMIGimmickObject* object = gimmick->getObject();
    // A box without a character has nothing to fade and is left as it is.
    if (object != nullptr && object->getCharacter() != nullptr)
        gimmick->beginDisappear(kReactDisappearMode);
}

bool FMGimmickReactCmpAfterTreasure::update(float) { return reactPlayerMotionEnded(m_stream->getPlayer()); }

FMGimmickReactCmpAfterTeleportDim::FMGimmickReactCmpAfterTeleportDim() : m_overlay(std::make_unique<Contrast>(-1)) {}

FMGimmickReactCmpAfterTeleportDim::~FMGimmickReactCmpAfterTeleportDim() = default;

// Once the overlay is gone, draw() returns false and update() returns true at once, so a late call
// does no harm to the stream.
void FMGimmickReactCmpAfterTeleportDim::cleanup() { m_overlay.reset(); }

bool FMGimmickReactCmpAfterTeleportDim::draw() { return m_overlay != nullptr && m_overlay->draw(getDrawingDevice()); }

void FMGimmickReactCmpAfterTeleportDim::start() {
    // Zero doubles as the mark that the player has not been moved yet; update() tests for it.
    m_timer = 0.0f;
    if (m_overlay != nullptr)
        m_overlay->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
}

// Runs in order: fade to black, move the player behind the black screen, hold for kFadeSeconds,
// then start the fade back. Nothing else may start the overlay in between, as isBusy() tells the
// first stage from the rest.
bool FMGimmickReactCmpAfterTeleportDim::update(float dt) {
    if (m_overlay == nullptr)
        return true;
    m_overlay->update(dt);
    if (m_overlay->isBusy())
        return false;
    // True in the first update after the screen is black; adding dt below ends it, so the move
    // happens once. The exact comparison works because the value was assigned, not computed.
    if (m_timer == 0.0f) {
        const int32_t* p = m_stream->getGimmick()->getParameters();
        if (FMICharacter* player = m_stream->getPlayer(); player != nullptr && p != nullptr) {
            // Parameters 0 to 2 are whole metres and parameter 3 is degrees: 12, 0, -5, 90 puts
            // the player at (1200, 0, -500), turned by about 1.5708 radians.
            player->setPosition(Vector3(float(p[0]) * kReactMetresToUnits, float(p[1]) * kReactMetresToUnits,
                                        float(p[2]) * kReactMetresToUnits));
            player->setRotationY(float(p[3]) * kReactDegToRad);
        }
    }
    m_timer += dt;
    if (m_timer < kFadeSeconds)
        return false;
    // The fade back is only begun here; the step is over without waiting for it.
    m_overlay->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
    return true;
}

void FMGimmickReactCmpAfterEvent::start() {
    const int32_t* p = m_stream->getGimmick()->getParameters();
    // The event index sits in the second parameter and is range-checked before it reaches the
    // event manager.
    if (p == nullptr || !isGimmickEvent(p[1]))
        return;
    FMCore* mode = FMCore::getInstance();
    if (EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr)
        events->startEventByIndex(p[1], EVENT_QUEUE_FRONT);
}
