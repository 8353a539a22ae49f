// The conversation modes' creators and the balloon services.
#include "core/eventmode/EventModeCreators.h"

#include <cmath>

#include "core/devtools/EventDebugModeCreators.h"
#include "core/eventmode/BalloonBucMode.h"
#include "core/eventmode/BalloonSelectMode.h"
#include "core/event/EventManager.h"
#include "core/eventmode/ClearSaveGameMode.h"
#include "core/eventmode/EventItemSelectGameMode.h"
#include "core/eventmode/EventTelopGameMode.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/BalloonFrame.h"

namespace {

// Connects the conversation modes to the game mode factory and gives the balloon code its
// callbacks into the running event. registerEventModeCreators() enters a creator for each mode
// type and then installs the service functions defined above it. Those functions look up the event
// manager and its modes afresh on each call and keep no pointers between calls. A missing manager
// or mode is a normal case, answered with null, 0, false or a zero position.
constexpr int32_t kEventModeLayerEvent = 2;
constexpr uint32_t kEventQueryCharaScreenPosition = 0x76000013;

// A request with messages hands them to the new conversation's balloon with their base.
IGameMode* createBalloonBuc(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    auto* mode = createGameObject<BalloonBucMode>(&manager);
    // Without messages the balloon stays as its mode built it, and the message base in the request
    // is ignored.
    if (mode != nullptr && !data.m_balloonMessages.empty()) {
        Balloon& balloon = mode->getBalloon();
        // The reset goes before the messages and their base, so it cannot undo them.
        balloon.reset(false);
        balloon.setMessages(data.m_balloonMessages);
        balloon.setMessageBase(data.m_balloonMessageBase);
    }
    return mode;
}

IGameMode* createEventTelop(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<EventTelopGameMode>(&manager);
}

IGameMode* createEventItemSelect(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<EventItemSelectGameMode>(&manager);
}

IGameMode* createClearSave(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<ClearSaveGameMode>(&manager);
}

IGameMode* createBalloonSelect(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<BalloonSelectMode>(&manager);
}

// Null when there is no event manager, no mode manager or no conversation on the event layer, and
// also when the mode found is of another class; callers have to test for it.
BalloonBucMode* findConversation() {
    EventManager* events = EventManager::getFirst();
    GameModeManager* modes = events != nullptr ? events->getModeManager() : nullptr;
    return modes != nullptr ? dynamic_cast<BalloonBucMode*>(modes->findMode(GAME_MODE_TYPE_BALLOON_BUC, kEventModeLayerEvent))
                            : nullptr;
}

// Asks the conversation's own event manager, not the first one. 0 stands for no conversation or no
// running event.
int32_t runningConditionNo() {
    BalloonBucMode* conversation = findConversation();
    EventManager* events = conversation != nullptr ? conversation->getEventManager() : nullptr;
    const Event* running = events != nullptr ? events->getRunningEvent() : nullptr;
    return running != nullptr ? running->getConditionNo() : 0;
}

// Hands out the address of the conversation's own list, not a copy. Changes through it reach the
// conversation, and the pointer should be fetched anew rather than kept, because the mode may go.
std::vector<int32_t>* coSpeakers() {
    BalloonBucMode* conversation = findConversation();
    return conversation != nullptr ? &conversation->getCoSpeakers() : nullptr;
}

// The screen place of an event character's joint: query 0x76000013 (character, joint, offset in
// hundredths) put to the game's modes; (0, 0, 0) when none answers.
bool askEventCharaScreenPosition(int32_t chara, int32_t joint, const Vector3& offset, Vector3& out) {
    EventManager* events = EventManager::getFirst();
    GameModeManager* modes = events != nullptr ? events->getModeManager() : nullptr;
    if (modes == nullptr)
        return false;
    // Rounds instead of cutting off: at a scale of 100, 1.256 becomes 126, not 125. A negative
    // offset travels as its two's complement word, so -0.5 becomes -50 and is sent as 0xFFFFFFCE.
    const auto hundredths = [](float v) { return uint32_t(int32_t(std::lround(v * kEventCmdFixedScale))); };
    const EventCmdArgList query(std::vector<uint32_t>{kEventQueryCharaScreenPosition, uint32_t(chara),
                                                      uint32_t(joint), hundredths(offset.getX()),
                                                      hundredths(offset.getY()), hundredths(offset.getZ()), ECT_END});
    EventQueryResult result;
    // Both tests are needed: a mode can accept a query without marking the result as answered. On
    // failure out is left untouched, and the callers rely on that.
    if (!modes->queryEventCommand(query, result) || !result.answered)
        return false;
    out = result.position;
    return true;
}

// The success flag is dropped here, so the caller cannot tell a failed query from a real position
// of (0, 0, 0).
Vector3 eventCharaScreenPosition(int32_t chara, int32_t joint, const Vector3& offset) {
    Vector3 p(0.0f, 0.0f, 0.0f);
    askEventCharaScreenPosition(chara, joint, offset, p);
    return p;
}

// The first of the ids that an event character answers for.
Vector3 eventCharasScreenPosition(const std::vector<int32_t>& charas, int32_t joint, const Vector3& offset) {
    Vector3 p(0.0f, 0.0f, 0.0f);
    // The order of the ids is their priority: with {5, 9} and an answer only for 9, the place of 9
    // is returned.
    for (int32_t chara : charas)
        if (askEventCharaScreenPosition(chara, joint, offset, p))
            return p;
    // Also reached with an empty list.
    return Vector3(0.0f, 0.0f, 0.0f);
}

// No event manager counts as no event running.
bool eventRunning() {
    EventManager* events = EventManager::getFirst();
    return events != nullptr && events->isEventRunning();
}

} // namespace

void registerEventModeCreators() {
    registerGameModeCreator(GAME_MODE_TYPE_BALLOON_BUC, &createBalloonBuc);
    registerGameModeCreator(GAME_MODE_TYPE_BALLOON_SELECT, &createBalloonSelect);
    registerGameModeCreator(GAME_MODE_TYPE_EVENT_TELOP, &createEventTelop);
    registerGameModeCreator(GAME_MODE_TYPE_EVENT_ITEM_SELECT, &createEventItemSelect);
    registerGameModeCreator(GAME_MODE_TYPE_CLEAR_SAVE, &createClearSave);
    registerEventDebugModeCreators();
    // Starts from the services already installed and replaces four of them, so that entries set
    // elsewhere survive the setServices() call below.
    BalloonServices services = Balloon::getServices();
    services.runningConditionNo = &runningConditionNo;
    services.coSpeakers = &coSpeakers;
    services.eventCharaScreenPosition = &eventCharaScreenPosition;
    services.eventCharasScreenPosition = &eventCharasScreenPosition;
    Balloon::setServices(services);
    BalloonFrame::setEventRunningQuery(&eventRunning);
}
