// The event queue: starting, preparing, running and ending events.
#include "core/event/EventManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ambrix/model/MotionController.h"
#include "ambrix/render/EventDisplayFlags.h"
#include "core/eventmode/BalloonBucMode.h"
#include "core/event/EventRunLog.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/event/EventModeHost.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/IGameMode.h"
#include "core/gamemode/RunningBattles.h"
#include "event/EventAnalyzer.h"
#include "event/EventMessageLogManager.h"
#include "event/EventProcessData.h"
#include "event/EventTables.h"
#include "event/VariIndexTable.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/system/Log.h"

namespace {

// Fixed storage, so nothing of the registry is left in the heaps when they go.
constexpr int32_t kMaxManagers = 8;
// Kept in order of construction without gaps: slots 0 to g_managerCount - 1 are filled, and slot 0
// is what getFirst() returns.
EventManager* g_managers[kMaxManagers] = {};
int32_t g_managerCount = 0;
EventManager::EventCheck g_eventCheck = nullptr;

EventQueueHost* firstManager() { return EventManager::getFirst(); }

constexpr int32_t kLastEventModeType = 52;
constexpr uint32_t kCallSubPage = 0x77000001u;
constexpr uint32_t kCallSubPageIf = 0x77000004u;

} // namespace

EventManager::EventManager(GameModeManager* modeManager, EventModeHost* modes)
    : m_modeManager(modeManager), m_modes(modes), m_indexTable(std::make_unique<VariIndexTable>()) {
    // A manager made when all eight slots are taken still works, but getFirst() can't reach it.
    // The destructor's search then finds nothing and leaves the registry alone.
    if (g_managerCount < kMaxManagers)
        g_managers[g_managerCount++] = this;
    Event::setFirstQueueLookup(&firstManager);
    // The log belongs to whoever made it: a second manager uses the first one's log.
    if (EventMessageLogManager::getInstance() == nullptr) {
        EventMessageLogManager::create();
        m_ownsMessageLog = EventMessageLogManager::getInstance() != nullptr;
    }
}

EventManager::~EventManager() {
    if (m_ownsMessageLog)
        EventMessageLogManager::destroy();
    // Events still queued are destroyed directly: no onEventEnd, no entry in the run log and no
    // notice to the mode host.
    while (!m_events.empty()) {
        destroyGameObject(m_events.front());
        m_events.pop_front();
    }
    m_analyzer.reset();
    m_indexTable.reset();
    EventManager** end = g_managers + g_managerCount;
    EventManager** self = std::find(g_managers, end, this);
    if (self != end) {
        // Closes the gap so that the next oldest manager becomes the first. With A, B, C
        // registered, removing A gives B, C, C; the count drops to 2 and slot 2 is cleared.
        std::copy(self + 1, end, self);
        g_managers[--g_managerCount] = nullptr;
    }
}

EventManager* EventManager::getFirst() { return g_managerCount > 0 ? g_managers[0] : nullptr; }

void EventManager::setEventCheck(EventCheck check) { g_eventCheck = check; }

// -1 does not prove that the queue is empty: an event started through startEventByNumber carries
// the index -1 too.
int32_t EventManager::getRunningEventIndex() const {
    const Event* running = getRunningEvent();
    return running != nullptr ? running->getEventIndex() : -1;
}

// ---- starting ----

void EventManager::prepareAndAnalyze(Event& event) {
    // The order matters: prepareEvent rewrites the page words in place, so the analyzer reads the
    // commands with their variable ids already replaced.
    prepareEvent(event);
    if (m_analyzer)
        m_analyzer->analyzeEvent(event.getData());
}

bool EventManager::startEventByIndex(const EventStartRecord& record, int32_t mode) {
    const char* path = getEventFilePath(record.eventIndex);
    if (path == nullptr) {
        debugPrintf("event: no event has the index %d; nothing starts\n", record.eventIndex);
        return false;
    }
    Event* event = createGameObject<Event>(record, this);
    if (event == nullptr)
        return false;
    event->onCreated();
    event->load(path);
    prepareAndAnalyze(*event);
    std::vector<uint32_t> words(size_t(kEventProcessWordCapacity), 0);
    const int32_t count = getEventProcessWords(record.eventIndex, 0, words);
    // A count of zero or less still hands over one word, taken from the zero-filled buffer, so the
    // page is never set from an empty span.
    event->getData().setPreProcessPage(std::span<const uint32_t>(words).first(count > 0 ? size_t(count) : 1));
    event->selectPage(kEventMainPage);
    // Selected after the main page, so the pre-process page is the current one when the event
    // enters the queue.
    event->selectPage(kEventPreProcessPage);
    enqueueEvent(event, mode);
    return true;
}

bool EventManager::startEventFile(int32_t eventIndex, const char* path, int32_t mode) {
    Event* event = createGameObject<Event>(EventStartRecord{eventIndex, 1, 1, 0}, this);
    if (event == nullptr)
        return false;
    event->onCreated();
    // A file that cannot be read still starts: the event is queued without pages of its own and
    // ends at once.
    if (!event->load(path))
        debugPrintf("event: %s cannot be read; the event starts without pages\n", path != nullptr ? path : "(null)");
    prepareAndAnalyze(*event);
    event->selectPage(kEventMainPage);
    enqueueEvent(event, mode);
    return true;
}

// Takes over an event that the caller has already built and given its page, as skipEvent does. The
// queue owns it from here and releases it with destroyGameObject, so it must come from
// createGameObject.
bool EventManager::startLoadedEvent(Event* event, int32_t mode) {
    if (event == nullptr)
        return false;
    prepareAndAnalyze(*event);
    enqueueEvent(event, mode);
    return true;
}

bool EventManager::startEventByNumber(int32_t part) {
    const std::string path = std::string("parts/") + getEventPartName(part) + ".ebd";
    // The index -1 keeps such an event out of the executed flags and the run log, and skipEvent
    // passes over it when it looks for an event to skip.
    return startEventFile(-1, path.c_str(), EVENT_QUEUE_FRONT);
}

void EventManager::enqueueEvent(Event* event, int32_t mode) {
    if (event == nullptr)
        return;
    // Has to be read before the insertion, since afterwards the queue holds at least this event.
    // With A, B, C queued, adding D before the last gives A, B, D, C; with only A queued it gives
    // D, A, so D goes in front.
    const bool wasEmpty = m_events.empty();
    if (mode == EVENT_QUEUE_FRONT)
        m_events.push_front(event);
    else if (mode == EVENT_QUEUE_BEFORE_LAST && !m_events.empty())
        m_events.insert(std::prev(m_events.end()), event);
    else
        m_events.push_back(event);
    // Only an event that enters an empty queue opens the event state: executed flag, display
    // flags, motion switches and start notice. One that joins a filled queue finds all this in
    // place, and endEvent undoes it once the queue runs empty.
    if (wasEmpty) {
        if (event->getEventIndex() >= 0)
            UserDataEvent::setExecuted(event->getEventIndex(), true, event->getConditionNo());
        ambrix::setEventDisplayFlags(1);
        // Characters look toward the camera and play their fourth motion layer while events run.
        ambrix::MotionController::setLookAtEnabled(true);
        ambrix::MotionController::setLayer4Enabled(true);
        event->onEventStart();
        if (m_modes != nullptr)
            m_modes->notifyEventStart();
    }
    if (m_modes != nullptr)
        m_modes->notifyEventAdded(getEventCount());
}

// ---- preparing ----

void EventManager::prepareEvent(Event& event) {
    // Walks the main page and the sub-pages it calls, cuts the words into commands and lets the
    // index table rewrite each one in place. For the words C1, 5, C2, 7 the list starts at word 0
    // and collects C1 and 5; the code C2 coming next closes it, and the result goes back to words
    // 0 and 1.
    EventData& data = event.getData();
    // Popped again on both ways out, so the event's own page selection is the same after preparing
    // as before.
    data.selectPage(kEventMainPage);
    EventSequenceData* mainPage = data.findPage(kEventMainPage);
    if (mainPage == nullptr) {
        data.popPage();
        return;
    }
    EventSequenceData* page = mainPage;
    // Sub-pages are taken in the order in which calls are met, the first call leading to page 1
    // and the second to page 2; the call's own argument is not read. This is why splitKeptCommands
    // renumbers the calls it keeps.
    int32_t nextSubPage = 1;
    bool inSubPage = false;
    size_t saved = 0;
    // The command being collected and where its words came from.
    EventCmdArgList list;
    // Remembered apart from the current page, because a command cut off by the end of a sub-page
    // is resolved only after the walk is back on the main page. Its words must still land in the
    // page they came from.
    EventSequenceData* listPage = page;
    size_t listStart = 0;

    const auto resolveList = [&]() {
        if (list.empty())
            return;
        if (m_indexTable && m_indexTable->rewrite(list)) {
            std::vector<uint32_t>& words = listPage->getWords();
            for (size_t k = 0; k < list.size() && listStart + k < words.size(); ++k)
                words[listStart + k] = list.getWord(k);
        }
        list.clear();
    };
    const auto backToMain = [&](size_t& i) {
        page = mainPage;
        i = saved;
        inSubPage = false;
    };
    // Follows the call after word i into the next sub-page; false when that page has no words.
    const auto enterSubPage = [&](size_t i) {
        // The number is used up even when the page is missing or empty. The call is then collected
        // like any other command and the next call leads to the following number.
        EventSequenceData* sub = data.findPage(nextSubPage++);
        if (sub == nullptr || sub->getWords().empty())
            return false;
        saved = i;
        page = sub;
        inSubPage = true;
        return true;
    };

    size_t i = 0;
    // Set after the return from a sub-page that ran out of words. The saved main page word was
    // collected before the sub-page was entered, so it must not be pushed a second time.
    bool afterSwitch = false;
    while (i < page->getWords().size()) {
        const std::vector<uint32_t>& words = page->getWords();
        if (!afterSwitch) {
            if (list.empty()) {
                listPage = page;
                listStart = i;
            }
            list.push(words[i]);
            if (i + 1 >= words.size()) {
                if (!inSubPage)
                    break;
                // A sub-page without ECT_END: back on page 0 the same call is looked at again
                // and leads into the next sub-page number.
                backToMain(i);
                afterSwitch = true;
                continue;
            }
        }
        afterSwitch = false;
        const std::vector<uint32_t>& current = page->getWords();
        const uint32_t following = i + 1 < current.size() ? current[i + 1] : 0;
        // Cut where the event cuts its commands: a negative argument (0x80000000 and up) stays in
        // its command.
        if (isEventCommandCode(following))
            resolveList();
        if (following == kCallSubPage || following == kCallSubPageIf) {
            if (enterSubPage(i)) {
                i = 0;
                continue;
            }
        } else if (following == ECT_END) {
            if (!inSubPage)
                break;
            // The increment below then steps onto the call word itself. For a call at word 4,
            // saved is 3 and the walk goes on at 4, collecting the call with its arguments. It is
            // not entered again, because only the word after i is tested for a call.
            backToMain(i);
        }
        ++i;
    }
    data.popPage();
}

// ---- per frame ----

bool EventManager::fetchCommand(EventCmdArgList& out) {
    Event* running = getRunningEvent();
    if (running == nullptr) {
        out.clear();
        return false;
    }
    // A negative start frame marks an event not stamped yet. Stamping at the fetch and not on
    // queueing keeps the time spent waiting behind other events out of the record.
    if (running->getStartFrame() < 0) {
        running->setStartFrame(EventRunLog::currentFrame());
        EventRunLog::recordStart();
    }
    return running->nextCommand(out, true);
}

bool EventManager::pushToRunning(float dt, const EventCmdArgList& cmd) {
    Event* running = getRunningEvent();
    return running != nullptr && running->pushCommand(dt, cmd);
}

void EventManager::processRunningQueue(float dt) {
    if (Event* running = getRunningEvent())
        running->processQueue(dt);
}

bool EventManager::queryRunning(const EventCmdArgList& cmd, EventQueryResult& result) {
    Event* running = getRunningEvent();
    return running != nullptr && running->execQuery(cmd, result);
}

// Returns true when the queue is done for this frame and false when the caller can go on within
// it: another event has moved up, or the running event's next command is its end word.
bool EventManager::update(float dt) {
    Event* running = getRunningEvent();
    if (running == nullptr)
        return true;
    running->update(dt);
    if (running->isFinished()) {
        endEvent();
        if (m_events.empty())
            return true;
        // Bounds chains of events that each trigger the next, which could otherwise keep a single
        // frame busy. endEvent counts only follow-ups named by the event check, not events that
        // were already waiting.
        if (m_followUpsThisFrame > kEventFollowUpsPerFrame) {
            debugPrintf("event: more than %d follow-up events in one frame; the next one goes on next frame\n",
                        kEventFollowUpsPerFrame);
            return true;
        }
        return false;
    }
    EventCmdArgList next;
    return !(running->nextCommand(next, false) && next.getCode() == ECT_END);
}

void EventManager::endEvent() {
    if (m_events.empty())
        return;
    Event* finished = m_events.front();
    m_events.pop_front();
    finished->onEventEnd();
    // The record and the copied index are taken before the event is destroyed; the follow-up check
    // below still needs the index.
    EventRunLog::recordEnd(finished->getEventIndex(), finished->getStartFrame(), finished->getPagesEntered());
    const int32_t finishedIndex = finished->getEventIndex();
    destroyGameObject(finished);
    if (m_modes != nullptr)
        m_modes->notifyEventRemoved(getEventCount());
    // While other events wait, the event state stays open: input is not flushed, the skip flag
    // stays set and the event game modes remain.
    if (!m_events.empty())
        return;

    ambrix::MotionController::setLookAtEnabled(false);
    ambrix::MotionController::setLayer4Enabled(false);
    getGameHost().flushInput();
    m_skipAllowed = 1;
    m_skipping = false;
    EventStartRecord followUp;
    // A follow-up enters the now empty queue, so enqueueEvent switches the motion settings on
    // again and the host gets another start notice with no end notice between. If it cannot be
    // started, the normal closing below runs.
    if (g_eventCheck != nullptr && g_eventCheck(kEventTriggerFollowUp, finishedIndex, followUp)) {
        ++m_followUpsThisFrame;
        if (startEventByIndex(followUp, EVENT_QUEUE_FRONT))
            return;
    }
    if (m_modes != nullptr)
        m_modes->notifyEventEnd();
    closeEventGameModes();
    ambrix::setEventDisplayFlags(0);
}

// ---- event game modes ----

void EventManager::openEventGameMode(int32_t type) {
    if (m_modes == nullptr || m_modeManager == nullptr)
        return;
    // A mode of this type already on layer 2 is reused, so opening the same type twice does not
    // stack a second one.
    IGameMode* mode = m_modes->findMode(type, 2);
    if (mode == nullptr) {
        mode = createMode(*m_modeManager, GAMEMODE_CREATE_DATA(type));
        m_modes->attachMode(2, mode);
    }
    // A conversation starts over on the running event's messages.
    if (auto* conversation = dynamic_cast<BalloonBucMode*>(mode)) {
        conversation->getBalloon().reset(false);
        if (const Event* running = getRunningEvent())
            conversation->getBalloon().loadEventMessages(running->getEventIndex());
        // A battle talking through its own message event shows those lines in the battle's frame.
        const int32_t battleEvent =
            getBattleMessageEventIndex(m_modes->findModeAnyLayer(GAME_MODE_TYPE_BATTLE, kGameModeAllLayers));
        if (battleEvent != -1) {
            conversation->getBalloon().loadEventMessages(battleEvent);
            conversation->getBalloon().setFrameOption(true);
        }
    }
}

void EventManager::closeEventGameModes() {
    if (m_modes == nullptr)
        return;
    // Covers types 0 to 52 inclusive. The inner loop handles several modes of one type and relies
    // on destroyMode taking the mode off the layer, or it would not end.
    for (int32_t type = 0; type <= kLastEventModeType; ++type)
        while (IGameMode* mode = m_modes->findMode(type, 2))
            m_modes->destroyMode(2, mode);
}

// Takes ownership and deletes the analyzer held before. Null is allowed and makes
// prepareAndAnalyze skip the analysis.
void EventManager::setAnalyzer(EventAnalyzer* analyzer) { m_analyzer.reset(analyzer); }
