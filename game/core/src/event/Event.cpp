// The event runner: the commands an event claims, how it waits, and how its pages end.
#include "core/event/Event.h"

#include "core/event/EventStateSeams.h"

#include <algorithm>
#include <iterator>

#include "ambrix/input/Input.h"
#include "core/event/EventQueueHost.h"
#include "core/event/EventModeHost.h"
#include "data/text/TextTable.h"
#include "event/EventFiles.h"
#include "event/EventProcessData.h"
#include "event/EventTables.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/system/Log.h"

namespace {

// Codes of the 0x750000xx range the event leaves to other executors.
constexpr uint32_t kLeftToOthers[] = {0x0b, 0x0d, 0x10, 0x19, 0x21, 0x25, 0x27, 0x28, 0x31, 0x32, 0x33,
                                      0x34, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x3b, 0x3c, 0x3d, 0x40, 0x43,
                                      0x44, 0x46, 0x4b, 0x51, 0x5c, 0x5d, 0x61, 0x62, 0x63, 0x66, 0x67,
                                      0x68, 0x6b, 0x6c, 0x6f, 0x71, 0x72, 0x7b, 0x7c, 0x7d, 0x7e, 0x7f,
                                      0x80, 0x81, 0x83, 0x8b, 0x8c, 0x8d, 0x8e, 0x8f, 0x90, 0x96, 0x97};
// Adding or removing a code has to change this number too, or the build stops.
static_assert(std::size(kLeftToOthers) == 55);

// Waits on other executors: the event asks the modes every frame whether they are over.
constexpr uint32_t kModeWaits[] = {0x70000002, 0x70000003, 0x70000004, 0x70000005, 0x71000024, 0x7100003f,
                                   0x7200000f, 0x72000013, 0x72000017, 0x7200001a, 0x72000027, 0x7500000c,
                                   0x7500000e, 0x75000011, 0x75000013, 0x75000014, 0x75000015, 0x75000017,
                                   0x75000018, 0x7500002a, 0x75000030, 0x75000035, 0x7500004f, 0x75000057,
                                   0x7500006e, 0x75000070};

// Commands the event passes on to the modes and then waits for.
constexpr uint32_t kSentAndAwaited[] = {0x75000012, 0x75000095, 0x75000016, 0x75000079,
                                        0x7500007a, 0x75350004, 0x75350005};

template <size_t N> bool contains(const uint32_t (&codes)[N], uint32_t code) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Commands whose claim depends on a mode: the contrast overlay answers query 0x76000018 when
// word 1 is its own contrast type.
constexpr uint32_t kContrastMix = 0x75000016;
constexpr uint32_t kSkipAllowed = 0x75000085;
constexpr uint32_t kQueryClaim = 0x76000018;
constexpr uint32_t kQueryOwnCode = 0x76000010;
constexpr uint32_t kQueryValue = 0x76000011;

constexpr uint32_t kPortraitOpenAndWait[] = {0x7420000e, 0x74200018};
constexpr uint32_t kPortraitClose[] = {0x7420000f, 0x74200019};
constexpr uint32_t kPortraitOpen = 0x74200004;
constexpr uint32_t kPortraitHide = 0x74200006;
constexpr int32_t kPortraitPositions = 4;

constexpr float kInputWaitSeconds = 0.3f;
constexpr float kTimedInputWaitSeconds = 2.0f;
// The decide input of the input waits.
constexpr int kDecideDirection = 4;
constexpr int32_t kInputWaitTextId = 0x40000b;
constexpr int32_t kCalendarMenuKind = 2;
constexpr int32_t kMinutesPerHour = 60;
constexpr int32_t kHoursPerDay = 24;

// Tells which codes the event itself executes. The two codes whose claim depends on a mode are
// decided by isMyCommand before it gets here.
bool isOwnCode(uint32_t code) {
    if (code >= 0x70000001 && code <= 0x70000005)
        return true;
    switch (code) {
    case 0x71000024:
    case 0x7100003f:
    case 0x7200000f:
    case 0x72000013:
    case 0x72000017:
    case 0x7200001a:
    case 0x72000027:
    case 0x7420000e:
    case 0x7420000f:
    case 0x74200018:
    case 0x74200019:
    case 0x75350004:
    case 0x75350005:
    case 0x75f10001:
    case 0x77000001:
    case 0x77000003:
    case 0x77000004:
    case ECT_END:
        return true;
    default:
        break;
    }
    // Inside this range the low byte alone identifies the code. 0x7500000a is not in the list and
    // is claimed; 0x7500000b has its low byte listed and is left to others.
    if (code >= 0x75000001 && code <= 0x750000a1)
        return !contains(kLeftToOthers, code & 0xffu);
    return (code >= 0x75100001 && code <= 0x7510000f) || (code >= 0x75400008 && code <= 0x7540000a) ||
           (code >= 0x77100000 && code <= 0x77400000);
}

// The fallback is loaded first, so it survives when getInt does not write a value. Word 0 is the
// command code, so arguments start at index 1.
int32_t argOr(const EventCmdArgList& cmd, size_t i, int32_t fallback) {
    int32_t value = fallback;
    cmd.getInt(i, value);
    return value;
}

} // namespace

GAMEMODE_CREATE_DATA makeClockCalendarRequest(int32_t hour, int32_t minute) {
    // A negative minute borrows one hour: 0:-10 becomes -1:50 and then 23:50. There is a single
    // borrow and a single day wrap, so the minute must be at least -60, and the hour after the
    // borrow at least -24.
    if (minute < 0) {
        minute += kMinutesPerHour;
        --hour;
    }
    if (hour < 0)
        hour += kHoursPerDay;
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_CALENDAR_MENU);
    // The second argument is 1 just when the adjusted time is exactly 0:00.
    data.setCalendarMenu(kCalendarMenuKind, hour == 0 && minute == 0 ? 1 : 0, hour, minute, false);
    return data;
}

namespace {
Event::QueueLookup g_firstQueue = nullptr;
} // namespace

void Event::setFirstQueueLookup(QueueLookup lookup) { g_firstQueue = lookup; }

Event::Event(EventQueueHost* queue) : Event(EventStartRecord{}, queue) {}

Event::Event(const EventStartRecord& key, EventQueueHost* queue)
    : m_key(key), m_queue(queue != nullptr ? queue : g_firstQueue != nullptr ? g_firstQueue() : nullptr) {}

GameModeManager* Event::modeManager() const {
    return m_queue != nullptr ? m_queue->getModeManager() : nullptr;
}

EventModeHost* Event::modeHost() const { return m_queue != nullptr ? m_queue->getModeHost() : nullptr; }

bool Event::load(const char* path) {
    return loadEventScript(path, m_data);
}

bool Event::nextCommand(EventCmdArgList& out, bool advance) {
    // The page is read before the command is fetched, so the page recorded is the one the fetch
    // started on. Looking ahead without advancing records nothing, and a page is recorded once
    // however often it is visited.
    const int32_t page = m_data.getCurrentPage();
    const bool found = m_data.nextCommand(out, advance);
    if (found && advance &&
        std::find(m_pagesEntered.begin(), m_pagesEntered.end(), page) == m_pagesEntered.end())
        m_pagesEntered.push_back(page);
    return found;
}

bool Event::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == kContrastMix || code == kSkipAllowed)
        return claimedByQuery(cmd);
    return isOwnCode(code);
}

// Asks the modes whether one of them answers for this command, passing word 1 along when there is
// one. Without a mode host the command is not claimed.
bool Event::claimedByQuery(const EventCmdArgList& cmd) {
    EventModeHost* modes = modeHost();
    if (modes == nullptr)
        return false;
    EventCmdArgList query({kQueryClaim});
    if (cmd.size() > 1)
        query.push(cmd.getWord(1));
    EventQueryResult result;
    modes->queryEventCommand(query, result);
    return result.answered;
}

bool Event::send(const EventCmdArgList& cmd) {
    EventModeHost* modes = modeHost();
    return modes != nullptr && modes->offerEventCommand(cmd);
}

// Ends the wait when an executor reports it done, or when none claims it. The second case keeps
// the script from standing still forever on a command nobody handles; it also applies when there
// is no mode host.
bool Event::waitOver(const EventCmdArgList& cmd) {
    EventModeHost* modes = modeHost();
    bool claimed = false;
    const bool over = modes != nullptr && modes->isEventCommandWaitDone(cmd, &claimed);
    if (over)
        return true;
    if (!claimed) {
        debugPrintf("event %d: no executor claims the wait 0x%08x; it ends here\n", m_key.eventIndex,
                    cmd.getCode());
        return true;
    }
    return false;
}

void Event::request(int32_t layer, int32_t kind, const GAMEMODE_CREATE_DATA& data) {
    EventModeHost* modes = modeHost();
    if (modes == nullptr)
        return;
    modes->request(layer, kind, data);
    // The request is processed at once, because the waits that follow ask whether the mode is open
    // and would otherwise end before it had appeared.
    modes->processRequests();
}

bool Event::modeOpen(int32_t type, int32_t layer) const {
    EventModeHost* modes = modeHost();
    return modes != nullptr && modes->findMode(type, layer) != nullptr;
}

void Event::jump(int32_t label) {
    // A missing label is only logged. The jump command still counts as done, and the next command
    // in the page runs.
    if (!m_data.jumpToLabel(label))
        debugPrintf("event %d: page %d has no label %d; the script goes on after the jump\n",
                    m_key.eventIndex, m_data.getCurrentPage(), label);
}

void Event::endPage() {
    // While a calling page remains on the stack, the script just returns to it. When the last page
    // ends, the post-process page runs once, unless the event was unmarked or has no index.
    m_data.popPage();
    if (m_data.hasPage() || m_unmarked || m_postProcessStarted || m_key.eventIndex < 0)
        return;
    std::vector<uint32_t> words(size_t(kEventProcessWordCapacity), 0);
    const int32_t count = getEventProcessWords(m_key.eventIndex, m_key.processNo, words);
    // With no words to run, the page still gets one word, a zero from the filled buffer, so it is
    // never empty.
    m_data.setPostProcessPage(std::span<const uint32_t>(words).first(count > 0 ? size_t(count) : 1));
    m_data.selectPage(kEventPostProcessPage);
    m_postProcessStarted = true;
}

bool Event::execCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    // Argument 1 with 0 as its fallback. Cases that need -1 for a missing argument read it again
    // themselves.
    const int32_t a = argOr(cmd, 1, 0);
    EventCommandQueue* queue = getQueue();
    switch (code) {
    case ECT_END:
    case 0x75000004:
        endPage();
        break;
    case 0x77000001:
        // At the limit the call is refused and the script goes on after it, which bounds pages
        // that call themselves.
        if (m_data.getPageStack().size() >= kEventPageStackLimit) {
            debugPrintf("event %d: sub-page %d called %zu pages deep; the call is refused\n",
                        m_key.eventIndex, a, m_data.getPageStack().size());
            break;
        }
        m_data.selectPage(a);
        // A page called before may stand where it last stopped, so it is set back to its start.
        m_data.rewindPage();
        break;
    case 0x77000003:
        if (m_queue != nullptr)
            m_queue->startEventByNumber(a);
        break;
    case 0x75000005:
        jump(a);
        break;
    case 0x75000006:
        jump(a + argOr(cmd, 2, 0));
        break;
    case 0x75000007:
        // The condition number is added to the label: condition 2 with argument 10 jumps to label
        // 12. A negative number means no jump.
        if (m_key.conditionNo >= 0)
            jump(m_key.conditionNo + a);
        break;
    case 0x75000008:
        jump(a + m_data.getVariable(argOr(cmd, 2, 0)));
        break;
    case 0x75000009:
        // Takes the second label when the variable is greater than argument 3. With label 20 and
        // limit 5, a value of 6 jumps to 21 and a value of 5 to 20.
        jump(argOr(cmd, 3, 0) < m_data.getVariable(argOr(cmd, 2, 0)) ? a + 1 : a);
        break;
    case 0x7500000a:
        // Equal values jump to the label itself, different ones to the label after it.
        jump(argOr(cmd, 3, 0) != m_data.getVariable(argOr(cmd, 2, 0)) ? a + 1 : a);
        break;
    case 0x75000092:
        // Here argument 1 is the flag and argument 2 the base label, the reverse of the variable
        // jumps above.
        jump(argOr(cmd, 2, 0) + UserDataEvent::getFlagValue(a));
        break;
    case 0x7500003f:
        if (m_key.eventIndex >= 0)
            UserDataEvent::setExecuted(m_key.eventIndex, false, -1);
        // Makes endPage skip the post-process page when the last page ends.
        m_unmarked = true;
        break;
    case 0x75000086:
        // endPage picks the post-process words by this number, so the command has to run before
        // the last page ends.
        m_key.processNo = a;
        break;
    case 0x70000001: {
        float seconds = 0.0f;
        cmd.getFloat(1, seconds);
        // This only starts the timer; isFinishedNow counts it down with the frame time.
        queue->startWait(seconds);
        break;
    }
    case 0x75000001:
        queue->startWait(kInputWaitSeconds);
        break;
    case 0x7500000f:
        queue->startWait(kTimedInputWaitSeconds);
        break;
    case 0x7500001a:
    case 0x75000091:
        // Remembers which variable will take the answer. isFinishedNow writes to it once the wait
        // is over.
        m_data.setQueryVariable(argOr(cmd, 1, -1));
        send(cmd);
        break;
    case 0x77160002:
    case 0x77160014:
        send(cmd);
        break;
    case 0x75000002: {
        std::vector<int32_t> types;
        getEventModeList(argOr(cmd, 1, -1), types);
        if (m_queue != nullptr && modeHost() != nullptr)
            for (int32_t type : types)
                m_queue->openEventGameMode(type);
        break;
    }
    case 0x7500001b: {
        const int32_t type = argOr(cmd, 1, -1);
        GAMEMODE_CREATE_DATA data(type);
        // Words 2 to 5 fill parameters 0 to 3, and a missing word keeps the value the constructor
        // gave.
        for (int32_t i = 0; i < 4; ++i)
            data.m_params[i] = argOr(cmd, size_t(2 + i), data.m_params[i]);
        if (type == GAME_MODE_TYPE_MENU)
            data.m_menuArg = argOr(cmd, 2, data.m_menuArg);
        // The timezone title goes on layer 1, so a wait for it on layer 0 would not see it.
        request(type == GAME_MODE_TYPE_TIMEZONE_TITLE ? 1 : 0, GAME_MODE_REQUEST_PUSH, data);
        break;
    }
    case 0x7500001c:
        request(0, GAME_MODE_REQUEST_POP, GAMEMODE_CREATE_DATA());
        break;
    case 0x7500001d:
        request(0, GAME_MODE_REQUEST_CHANGE, GAMEMODE_CREATE_DATA(argOr(cmd, 1, -1)));
        break;
    case 0x7500002e: {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_MOVIE);
        data.setMovie(argOr(cmd, 1, -1), argOr(cmd, 2, 0) != 0, -1, 0, 0);
        request(0, GAME_MODE_REQUEST_PUSH, data);
        break;
    }
    case 0x75000054: {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_CALENDAR_MENU);
        data.setCalendarMenu(kCalendarMenuKind, a, argOr(cmd, 2, 0), argOr(cmd, 3, 0), false);
        request(0, GAME_MODE_REQUEST_PUSH, data);
        break;
    }
    case 0x75000055:
        request(0, GAME_MODE_REQUEST_PUSH, makeClockCalendarRequest(a, argOr(cmd, 2, 0)));
        break;
    case 0x7500006a: {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_TOWN_MAP);
        data.setTownMap(argOr(cmd, 1, -1));
        request(0, GAME_MODE_REQUEST_PUSH, data);
        break;
    }
    default:
        // State commands get the first try; the portrait and forwarded commands are looked at only
        // when it declines.
        if (execStateCommand(cmd))
            break;
        if (contains(kSentAndAwaited, code))
            send(cmd);
        else if (contains(kPortraitOpenAndWait, code) || contains(kPortraitClose, code)) {
            const bool open = contains(kPortraitOpenAndWait, code);
            const int32_t time = argOr(cmd, 5, 0);
            if (open)
                queue->startWait(float(time) / kEventCmdFixedScale);
            for (int32_t p = 0; p < kPortraitPositions; ++p) {
                // Words 1 to 4 are one switch per position. The words 1, 0, 1, 0 send a command
                // for positions 0 and 2 and leave the others alone.
                if (argOr(cmd, size_t(1 + p), 0) == 0)
                    continue;
                EventCmdArgList portrait({open ? kPortraitOpen : kPortraitHide, uint32_t(p)});
                if (open)
                    portrait.push(uint32_t(time));
                send(portrait);
            }
        }
        break;
    }
    return true;
}

bool Event::updateCommand(float dt, const EventCmdArgList& cmd) {
    const bool finished = isFinishedNow(dt, cmd);
    // execQuery answers only while this flag is set, so it has to follow the result of each check.
    m_data.setBlocked(!finished);
    return finished;
}

bool Event::isFinishedNow(float dt, const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    EventCommandQueue* queue = getQueue();
    EventModeHost* modes = modeHost();
    switch (code) {
    case 0x70000001:
        return queue->updateWait(dt);
    case 0x75000001: {
        // The timer is tested first, so the decide input is not even looked at during the first
        // 0.3 seconds.
        if (!queue->updateWait(dt) || !ambrix::isDirectionInput(kDecideDirection, 1, "", 1))
            return false;
        // The skip icon on layer 2 is taken away once the input has come, if it is open.
        if (modes != nullptr && modes->findMode(GAME_MODE_TYPE_SKIP_ICON, 2) != nullptr)
            request(2, GAME_MODE_REQUEST_REMOVE_TYPE, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SKIP_ICON));
        return true;
    }
    case 0x7500000f: {
        const bool timerOver = queue->updateWait(dt);
        // The text is passed along only after two seconds, while the decide input is tested from
        // the first frame. A null text is replaced by an empty one before the call.
        const char* text = timerOver ? TextTable::getText(kInputWaitTextId) : "";
        return ambrix::isDirectionInput(kDecideDirection, 1, text != nullptr ? text : "", 1);
    }
    case 0x75000073:
        if (!waitOver(cmd))
            return false;
        // The jump waits until the executor is done, and returning true right after it keeps it
        // from being repeated.
        jump(argOr(cmd, 1, 0));
        return true;
    case 0x7500001a:
    case 0x75000091: {
        if (!waitOver(cmd))
            return false;
        EventQueryResult result;
        if (modes != nullptr)
            modes->queryEventCommand(EventCmdArgList({kQueryValue}), result);
        // If there is no mode host, the value of a fresh result is stored, so the variable is
        // written in every case.
        m_data.setVariable(m_data.getQueryVariable(), result.value);
        return true;
    }
    case 0x7500001e:
        // An open debug mode on layer 0 also holds the wait. The next case differs only in looking
        // for the mode on all layers.
        return !modeOpen(argOr(cmd, 1, -1), 0) && !(modes != nullptr && modes->isDebugModeOpen(0));
    case 0x7500005a:
        return !modeOpen(argOr(cmd, 1, -1), kGameModeAllLayers) &&
               !(modes != nullptr && modes->isDebugModeOpen(0));
    case 0x7500002f:
        return !modeOpen(GAME_MODE_TYPE_MOVIE, kGameModeAllLayers);
    case 0x75000056:
        return !modeOpen(GAME_MODE_TYPE_CALENDAR_MENU, kGameModeAllLayers);
    case 0x7500005b:
        // The push happens in the check itself, not in execCommand. Returning true at once keeps
        // it from being pushed again on the next frame.
        request(0, GAME_MODE_REQUEST_PUSH, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SUPPORT_EQUIP));
        return true;
    case 0x7500009d:
        return isSystemSaveOver();
    case 0x75000087:
    case 0x7500008a: {
        // The wait lasts while a world map is open, or while the field world's map is still being
        // set up.
        const EventPlayerPlacement& field = eventPlayerPlacement();
        // The set-up test comes before the map test, since the map may not be open yet while the
        // field is being set up. The callback is optional.
        if (field.isFieldSettingUp != nullptr && field.isFieldSettingUp())
            return false;
        return !modeOpen(GAME_MODE_TYPE_WORLDMAP, 0);
    }
    default:
        break;
    }
    if (contains(kModeWaits, code) || contains(kSentAndAwaited, code))
        return waitOver(cmd);
    if (contains(kPortraitOpenAndWait, code)) {
        const bool timerOver = queue->updateWait(dt);
        // Both calls are made before their results are joined, so the timer running does not keep
        // waitOver from being asked each frame.
        const bool waited = waitOver(cmd);
        return timerOver && waited;
    }
    // A command with no wait of its own is finished at its first check.
    return true;
}

bool Event::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    // Answers a single query, which command the event is held at, and only while updateCommand has
    // left the script blocked. Otherwise the result stays untouched.
    if (cmd.getCode() != kQueryOwnCode || !m_data.isBlocked())
        return false;
    EventCmdArgList front;
    getQueue()->pop(front);
    result.code = int32_t(front.getCode());
    return true;
}
