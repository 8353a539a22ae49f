// The event check debugger.
#include "core/devtools/EventCheckDebugMode.h"

#include <cstdio>

#include "ambrix/input/Input.h"
#include "core/event/Event.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "data/text/PadConStrID.h"
#include "event/EventProcessData.h"
#include "event/EventTables.h"
#include "save/sections/UserDataEvent.h"
#include "ui/nodes/UIScreenPointer.h"
#include "ui/widgets/SimpleMenu.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "ui/widgets/UIMenu.h"

namespace {

// The texts are Shift-JIS, like the event titles they stand beside.
constexpr const char* kCheckFullWidthSpace = "\x81\x40";
constexpr const char* kCheckExecutedFormat = "\x8d\xcf(\x8f\xf0\x8c\x8f%d)";  // executed (condition %d)
constexpr const char* kCheckNotYet = "\x96\xa2";
constexpr const char* kCheckDateFormat = "%2d\x94\x4e\x96\xda%2d\x8c\x8e%2d\x93\xfa";  // year, month, day
constexpr const char* kCheckListName = "test";
constexpr int32_t kCheckListKind = 0;

// A null from the tables becomes an empty string. Building a std::string from null is undefined,
// so the row texts pass their lookups through here before joining them.
std::string checkText(const char* text) { return text != nullptr ? text : ""; }

bool checkPressed(int button) { return ambrix::isButtonInput(button, 1); }

} // namespace

EventCheckDebugMode::EventCheckDebugMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_DEBUG_EVENT_CHECK) {
    // The results of these creations are not checked here, so the methods that use the lists and
    // the pictures test for null. The mission list is not made until enterMissions().
    m_pEventMenu = createGameObject<SimpleMenuCtrl>(kCheckListKind);
    m_pDetailMenu = createGameObject<SimpleMenuCtrl>(kCheckListKind);
    m_pPictures = createGameObject<IpuManager>();
    // addMode() is given no mode number, so the kMode constants have to follow the order of these
    // calls.
    m_modes.addMode(&EventCheckDebugMode::enterMissions, &EventCheckDebugMode::updateMissions, nullptr);
    m_modes.addMode(&EventCheckDebugMode::enterEvents, &EventCheckDebugMode::updateEvents, nullptr);
    m_modes.addMode(&EventCheckDebugMode::enterDetail, &EventCheckDebugMode::updateDetail, nullptr);
    m_modes.addMode(&EventCheckDebugMode::enterToggle, &EventCheckDebugMode::updateToggle, nullptr);
    // One draw function serves all four modes and picks the list by the current mode.
    m_modes.setHooks(nullptr, nullptr, nullptr, &EventCheckDebugMode::drawLists);
}

EventCheckDebugMode::~EventCheckDebugMode() {
    // The saved cursor and the mission list may never have been made. The places that destroy the
    // saved cursor earlier also clear its pointer, so it is not destroyed a second time here.
    destroyGameObject(m_pPictures);
    destroyGameObject(m_pDetailMenu);
    destroyGameObject(m_pEventMenu);
    destroyGameObject(m_pSavedCursor);
    destroyGameObject(m_pMissionMenu);
}

void EventCheckDebugMode::start() { m_modes.changeMode(kModeMissions); }

bool EventCheckDebugMode::animate(float) { return true; }

bool EventCheckDebugMode::update(float dt) {
    m_modes.update(dt);
    if (m_pPictures != nullptr)
        m_pPictures->update(dt);
    return true;
}

bool EventCheckDebugMode::render() {
    if (m_pPictures != nullptr)
        m_pPictures->render();
    m_modes.draw();
    UIScreenPointer::update(0.0f);
    return true;
}

std::string EventCheckDebugMode::missionRowText(int32_t mission) {
    return checkText(getMissionIdName(mission)) + kCheckFullWidthSpace + checkText(getMissionTitle(mission));
}

std::string EventCheckDebugMode::eventRowText(int32_t eventIndex) {
    std::string row = checkText(getEventIdName(eventIndex)) + kCheckFullWidthSpace + checkText(getEventTitle(eventIndex)) +
                      kCheckFullWidthSpace;
    if (UserDataEvent::isExecuted(eventIndex)) {
        // The text takes at most 19 bytes, with an 11-character number, plus the terminator, so 32
        // is enough.
        char state[32];
        std::snprintf(state, sizeof state, kCheckExecutedFormat, int(UserDataEvent::getExecValue(eventIndex)));
        row += state;
    } else {
        row += kCheckNotYet;
    }
    return row;
}

// The date is read and printed even when the event is not marked executed; the 1 or 0 before it
// tells which case it is.
std::string EventCheckDebugMode::detailRowText(int32_t eventIndex) {
    const CalendarDate date = UserDataEvent::getExecDate(eventIndex);
    // Three numbers of 11 characters, the 8 bytes of text and the terminator would take 42 of the
    // 48.
    char when[48];
    std::snprintf(when, sizeof when, kCheckDateFormat, date.getYear(), date.getMonth(), date.getDayOfMonth());
    return checkText(getEventIdName(eventIndex)) + kCheckFullWidthSpace + (UserDataEvent::isExecuted(eventIndex) ? "1" : "0") +
           kCheckFullWidthSpace + when;
}

// Walks the whole event table, because an event names its mission and not the other way round. The
// mission rows do not show the flags; the change appears when enterEvents() next builds its rows.
void EventCheckDebugMode::markMission(int32_t mission, bool executed) {
    for (int32_t e = 0; e < kEventIndexCount; ++e)
        if (getEventMission(e) == mission)
            UserDataEvent::setExecuted(e, executed, -1);
}

// Gives the list its input and then its update, and returns its result. The callers take 0 as a
// row decided and 1 as cancelled; a missing list gives -1, which is neither.
int32_t EventCheckDebugMode::runList(SimpleMenuCtrl* list, float dt) {
    if (list == nullptr)
        return -1;
    list->updateInput(dt);
    list->update(dt);
    return list->getResult();
}

void EventCheckDebugMode::fillList(SimpleMenuCtrl* list, const std::vector<std::string>& rows) {
    if (list == nullptr)
        return;
    list->setItems(rows, kCheckListName, true);
    list->setRows(kVisibleRows);
}

// Compares the mode with the one seen at the previous call and records it, so a second call in the
// same mode answers false. Call it once per update.
bool EventCheckDebugMode::justChanged() {
    const int32_t mode = m_modes.currentMode();
    const bool changed = mode != m_lastSeenMode;
    m_lastSeenMode = mode;
    return changed;
}

void EventCheckDebugMode::enterMissions() {
    // The list is built once and kept, so its cursor is still in place when the events mode
    // returns here.
    if (m_pMissionMenu != nullptr)
        return;
    std::vector<std::string> rows;
    // One row per mission, in order and with none skipped: the cursor row is the mission number,
    // and updateMissions() uses it as such.
    for (int32_t m = 0; m < kMissionCount; ++m)
        rows.push_back(missionRowText(m));
    m_pMissionMenu = createGameObject<SimpleMenuCtrl>(kCheckListKind);
    fillList(m_pMissionMenu, rows);
}

int32_t EventCheckDebugMode::updateMissions(float dt) {
    if (m_pMissionMenu == nullptr)
        return 0;
    if (justChanged())
        m_pMissionMenu->setEnabled(true);
    const int32_t result = runList(m_pMissionMenu, dt);
    if (result == 0) {
        m_missionRow = m_pMissionMenu->getCursor();
        m_modes.changeMode(kModeEvents);
    } else if (result == 1) {
        // Cancelling in the first list leaves the whole debug mode, not just this list.
        popMode(0);
    } else if (checkPressed(kButtonTriangle)) {
        // The buttons are looked at only when the list gave no result, so one update cannot both
        // open a mission and mark it.
        markMission(m_pMissionMenu->getCursor(), true);
    } else if (checkPressed(kButtonSelect)) {
        markMission(m_pMissionMenu->getCursor(), false);
    }
    return 0;
}

// Builds the rows and m_rowEvents in the same loop, so that both have the same order. If the
// mission's events are 4, 7 and 9, row 1 shows event 7 and m_rowEvents[1] is 7. updateEvents()
// also calls this directly to refresh the state texts.
void EventCheckDebugMode::enterEvents() {
    m_eventIndex = -1;
    m_rowEvents.clear();
    std::vector<std::string> rows;
    for (int32_t e = 0; e < kEventIndexCount; ++e) {
        if (getEventMission(e) != m_missionRow)
            continue;
        rows.push_back(eventRowText(e));
        m_rowEvents.push_back(e);
    }
    fillList(m_pEventMenu, rows);
    if (m_pSavedCursor != nullptr) {
        // The cursor and the scroll come back; the saved input switches do not (the list turned
        // its input off when it was decided).
        SimpleMenu* menu = m_pEventMenu != nullptr ? m_pEventMenu->getMenu() : nullptr;
        if (UIMenu* list = menu != nullptr ? menu->getMenu() : nullptr) {
            list->setCursor(m_pSavedCursor->getRow());
            list->setScrollTop(m_pSavedCursor->getScrollTop());
        }
        // The saved cursor serves one return. The pointer must be cleared, since updateEvents()
        // saves a new one only when it is null.
        destroyGameObject(m_pSavedCursor);
        m_pSavedCursor = nullptr;
    }
}

int32_t EventCheckDebugMode::updateEvents(float dt) {
    if (m_pEventMenu == nullptr)
        return 0;
    if (justChanged())
        m_pEventMenu->setEnabled(true);
    const int32_t result = runList(m_pEventMenu, dt);
    const int32_t row = m_pEventMenu->getCursor();
    // A mission without events gives an empty m_rowEvents, so the row must be checked before it is
    // used as an index.
    const bool rowValid = row >= 0 && row < int32_t(m_rowEvents.size());
    if (result == 0) {
        if (!rowValid)
            return 0;
        // Keeps a copy of the list's pad controller, because enterEvents() fills the list anew on
        // the way back from the detail.
        if (m_pSavedCursor == nullptr)
            if (PadConStrID* pad = m_pEventMenu->getPadController())
                m_pSavedCursor = createGameObject<PadConStrID>(*pad);
        m_eventIndex = m_rowEvents[size_t(row)];
        m_modes.changeMode(kModeDetail);
    } else if (result == 1) {
        // A cursor saved for this mission must not be applied to the list of the next one.
        destroyGameObject(m_pSavedCursor);
        m_pSavedCursor = nullptr;
        m_modes.changeMode(kModeMissions);
    } else if (rowValid && checkPressed(kButtonStart)) {
        // The order matters: startTestEvent() reads m_eventIndex, which enterEvents() resets to
        // -1. The rows are rebuilt because the start marks the event executed, and the cursor is
        // set last, on the new rows.
        m_eventIndex = m_rowEvents[size_t(row)];
        startTestEvent();
        enterEvents();
        m_pEventMenu->setCursor(row);
    }
    return 0;
}

// The single row is built at each entry, so it shows the new flag after a toggle.
void EventCheckDebugMode::enterDetail() { fillList(m_pDetailMenu, {detailRowText(m_eventIndex)}); }

int32_t EventCheckDebugMode::updateDetail(float dt) {
    const int32_t result = runList(m_pDetailMenu, dt);
    if (result == 0)
        m_modes.changeMode(kModeToggle);
    else if (result == 1)
        m_modes.changeMode(kModeEvents);
    return 0;
}

// The flag flips on entry and updateToggle() goes straight back to the detail, so one decision
// there flips it once: 1 becomes 0, and the next decision makes it 1 again.
void EventCheckDebugMode::enterToggle() {
    UserDataEvent::setExecuted(m_eventIndex, !UserDataEvent::isExecuted(m_eventIndex), -1);
}

int32_t EventCheckDebugMode::updateToggle(float) {
    m_modes.changeMode(kModeDetail);
    return 0;
}

void EventCheckDebugMode::drawLists() {
    SimpleMenuCtrl* list = nullptr;
    switch (m_modes.currentMode()) {
    case kModeMissions:
        list = m_pMissionMenu;
        break;
    case kModeEvents:
        list = m_pEventMenu;
        break;
    case kModeDetail:
        list = m_pDetailMenu;
        break;
    // The toggle mode has no list of its own, so none is drawn while it is current.
    default:
        break;
    }
    if (list != nullptr)
        list->draw();
    UIScreenPointer::update(0.0f);
}

void EventCheckDebugMode::startTestEvent() {
    // The event is marked before anything can fail, so it stays marked even if it does not start.
    UserDataEvent::setExecuted(m_eventIndex, true, -1);
    // An unnumbered event whose page 0 is the two process lists; no script file is read.
    Event* event = createGameObject<Event>(EventStartRecord{-1, 1, 1, 0}, nullptr);
    if (event == nullptr)
        return;
    std::vector<uint32_t> buffer(static_cast<size_t>(kEventProcessWordCapacity));
    for (int32_t list = 0; list < 2; ++list) {
        // The fetch refuses a list longer than the buffer and gives the end code alone.
        getEventProcessWords(m_eventIndex, list, buffer);
        event->setPageSequence(0, buffer);
        // Once per list: list 0's end code pops one entry and list 1 runs on from there.
        event->selectPage(0);
    }
    EventManager* events = getManager() != nullptr ? getManager()->getEventManager() : nullptr;
    // The event is still ours when there is no manager or the manager refuses it, and is destroyed
    // here. After a successful start it must not be touched.
    if (events == nullptr || !events->startLoadedEvent(event, EVENT_QUEUE_FRONT))
        destroyGameObject(event);
}
