// The journal and hide-and-seek list apps.
#include "freespace/apps/FreeSpaceListApps.h"

#include "FreeSpaceListAppsRecords.h"

#include <algorithm>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "core/gamemode/GameObjectHeap.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

// Two list apps, the journal and the stuffed list, share one window class and one app class and
// differ by a style table, an entry table and a block of save bytes. The app's init() opens the
// window and sizes the pad from it; afterwards animate() turns pad results into window calls,
// while update() and draw() pass through. The window puts the first entry of its newest-first list
// in a separate hot pane and the rest in scrolling slots. Cancel plays the opening animation
// backwards, and the app counts as finished once that has stopped.
const FreeSpaceListStyle kJournalStyle = {
    "17_gossip",          "17_gossip_SL",          "17_gossip_VL",         "Tag_gossip_IN",
    "Tag_gossip_SL_IN",   "Tag_gossip_csr_IN",     "Tag_gossip_SL_csr_IN", "gossip_hot_list_on",
    "Txt_gossip_hot_on",  "Txt_gossip_hot_off",    "gossip_list_on",       "gossip_list_off",
    "Txt_gossip_list_on", "Txt_gossip_list_off",   true,
};

// The closing false marks the style that is not the journal's: slots without an entry still get a
// cursor animation and a plain pane, the hot cursor is started again after the opening, and run
// counts go to g_stuffedRecord.
const FreeSpaceListStyle kStuffedStyle = {
    "17_hide_and_seek",     "17_hide_and_seek_SL",   "17_hide_and_seek_VL",        "Tag_hide_and_seek_IN",
    "Tag_hide_and_seek_IN", "Tag_hide_and_seek_csr_IN", "Tag_hide_and_seek_csr_IN_00", "has_hot_list_on",
    "Txt_has_hot_on",       "Txt_has_hot_off",       "has_list_on",                "has_list_off",
    "Txt_has_list_on",      "Txt_has_list_off",      false,
};

namespace {

// Written by showDetail() into the save byte of the entry whose text is put on screen.
constexpr uint8_t kStateRead = 2;

} // namespace

namespace listapprecords {

ListAppRunRecord g_journalRecord;
ListAppRunRecord g_stuffedRecord;

} // namespace listapprecords

namespace {

using listapprecords::g_journalRecord;
using listapprecords::g_stuffedRecord;

// The window and the app both find their counters through the style, so neither has to keep a
// pointer to its record.
ListAppRunRecord& recordOf(const FreeSpaceListStyle& style) { return style.journal ? g_journalRecord : g_stuffedRecord; }

// Returns a reference, so the empty fallback has to be static: a local vector would be gone by the
// time the caller read it. Without the tables the app still opens, with nothing listed.
const std::vector<FreeSpaceEntryRecord>& journalEntries() {
    static const std::vector<FreeSpaceEntryRecord> none;
    const FreeSpaceXml* tables = FreeSpaceXml::peekInstance();
    return tables != nullptr ? tables->getJournalEntries() : none;
}

const std::vector<FreeSpaceEntryRecord>& stuffedEntries() {
    static const std::vector<FreeSpaceEntryRecord> none;
    const FreeSpaceXml* tables = FreeSpaceXml::peekInstance();
    return tables != nullptr ? tables->getStuffedEntries() : none;
}

LocalGameModeBase* createJournalApp(const FreeSpaceAppArgs& args) {
    return createGameObject<FreeSpaceJournal>(args.parent);
}

LocalGameModeBase* createStuffedApp(const FreeSpaceAppArgs& args) {
    return createGameObject<FreeSpaceStuffed>(args.parent);
}

// Returns null when the layout object could not be made, so open() tests each handle before it
// builds on it.
ambrix::AXLayout* loadLayout(const char* name) {
    ambrix::AXLayout* layout = createGameObject<ambrix::AXLayout>();
    if (layout != nullptr)
        layout->load(name);
    return layout;
}

} // namespace

const ListAppRunRecord& getListAppRunRecord(bool journal) { return journal ? g_journalRecord : g_stuffedRecord; }

// Both apps are switched together; with install false each kind is registered with a null factory.
void registerListApps(bool install) {
    registerFreeSpaceApp(kAppJournal, install ? &createJournalApp : nullptr);
    registerFreeSpaceApp(kAppHideAndSeek, install ? &createStuffedApp : nullptr);
}

// ---- the window ----

FreeSpaceListWin::FreeSpaceListWin(const FreeSpaceListStyle& style, const std::vector<FreeSpaceEntryRecord>& entries,
                                   uint8_t* states, int32_t stateCount)
    : m_style(style), m_entries(entries), m_states(states), m_stateCount(stateCount) {}

FreeSpaceListWin::~FreeSpaceListWin() {
    // The list goes before the handles it was made from.
    destroyGameObject(m_list);
    // m_list was created from m_listLayout and m_item, and the journal's list was also given two
    // panes of m_main, so all three layouts must outlive it.
    destroyGameObject(m_main);
    destroyGameObject(m_item);
    destroyGameObject(m_listLayout);
}

// Turns a position on screen into a table record through m_shown. Position 0 is the hot entry and
// list rows start at 1. A position outside the list gives null, which callers use to blank a slot
// or to leave the detail text alone.
const FreeSpaceEntryRecord* FreeSpaceListWin::entryAt(int32_t shownIndex) const {
    if (shownIndex < 0 || size_t(shownIndex) >= m_shown.size())
        return nullptr;
    return &m_entries[size_t(m_shown[size_t(shownIndex)])];
}

// The order matters: the layouts come first, then the shown entries, then the slots and their
// cursor animations. updateCursor() and showDetail() rely on all of these, so they run after them.
void FreeSpaceListWin::open() {
    m_main = loadLayout(m_style.mainLayout);
    m_item = loadLayout(m_style.itemLayout);
    m_listLayout = loadLayout(m_style.listLayout);
    if (m_item != nullptr && m_listLayout != nullptr)
        m_list = ambrix::AXLayoutList::create(m_listLayout, m_item);

    // Newest first. An entry past the save's state bytes has nowhere to keep its state: not listed.
    m_shown.clear();
    // m_shown keeps table indexes, not records, because the same index picks the save byte. With 5
    // entries and 4 state bytes, index 4 is skipped and the list becomes 3, 2, 1, 0 if their
    // events have run.
    for (int32_t index = int32_t(m_entries.size()) - 1; index >= 0; --index) {
        const FreeSpaceEntryRecord& entry = m_entries[size_t(index)];
        if (index >= m_stateCount)
            continue;
        // A start event of -1 means the entry has no condition; otherwise it is listed once its
        // event has been executed.
        if (entry.startEvent == -1 || UserDataEvent::isExecuted(entry.startEvent))
            m_shown.push_back(index);
    }
    const int32_t shown = int32_t(m_shown.size());
    // The newest entry sits in the hot pane, so the list holds one fewer: 4 shown entries give 3
    // rows. The max keeps an empty table at 0 instead of -1.
    const int32_t listed = std::max(shown - 1, 0);
    ListAppRunRecord& record = recordOf(m_style);
    ++record.openings;
    record.listed = shown;
    if (m_list != nullptr) {
        m_list->setItemCount(listed);
        m_list->setTopIndex(0);
    }
    // Stays 0 without a list, which is why the row loops below can use m_list without testing it.
    m_slotCount = m_list != nullptr ? m_list->getSlotCount() : 0;
    // With 4 entries shown and 6 slots, 3 rows are filled. With nothing shown, all slots count as
    // filled, so they still get their cursor animation and plain pane.
    const int32_t filled = shown == 0 ? m_slotCount : std::min(listed, m_slotCount);

    // Indexed by slot, not by row: findSlotOfItem() translates between the two. A null left here
    // marks a slot that takes no highlight and no opening or closing animation.
    m_slotCursor.assign(size_t(m_slotCount), nullptr);
    for (int32_t row = 0; row < m_slotCount; ++row) {
        ambrix::AXLayout* item = m_list->getItemLayout(row);
        const int32_t slot = m_list->findSlotOfItem(row);
        if (item == nullptr || slot < 0)
            continue;
        // In the journal a row without an entry gets no cursor animation and so stays out of all
        // later slot effects; the stuffed list animates its empty slots too.
        if (row < filled || !m_style.journal)
            m_slotCursor[size_t(slot)] = item->createAnimator(m_style.slotCursorAnimation);
        if (row < filled) {
            setPaneVisibleByName(item, m_style.slotPlain, true);
        } else if (!m_style.journal) {
            setPaneVisibleByName(item, m_style.slotHighlight, false);
            setPaneVisibleByName(item, m_style.slotPlain, true);
        }
    }

    if (m_main != nullptr)
        m_hotCursor = m_main->createAnimator(m_style.hotCursorAnimation);
    // The hot text is set once here, since the newest entry does not change while the window is
    // open; updateCursor() rewrites the slot texts alone.
    if (const FreeSpaceEntryRecord* newest = entryAt(0)) {
        setPaneTextId(m_main->findPane(m_style.hotTextOn), newest->nameTextId, true);
        setPaneTextId(m_main->findPane(m_style.hotTextOff), newest->nameTextId, true);
    }
    if (m_style.journal) {
        // Hidden until showDetail() has an entry to put there, so an empty journal shows neither
        // the title nor the detail pane.
        setPaneVisibleByName(m_main, "Txt_right_title", false);
        setPaneVisibleByName(m_main, "Txt_right_detail", false);
        if (m_list != nullptr && m_main != nullptr)
            m_list->setScrollBar(m_main->findPane("scroll_base"), m_main->findPane("scroll_slider"), m_slotCount - 1);
    } else {
        setPaneVisibleByName(m_main, "has_icn_scroll_now", false);
    }

    if (m_list != nullptr) {
        m_list->setItemCount(listed);
        // Starts on the hot entry and fills the slot texts before the list is made visible.
        updateCursor(0, 0);
        m_list->setVisible(true);
    }
    if (m_main != nullptr) {
        m_open = m_main->createAnimator(m_style.openAnimation);
        playAnimator(m_open, 1.0f, false, true);
    }
    for (int32_t row = 0; row < m_slotCount; ++row) {
        const int32_t slot = m_list->findSlotOfItem(row);
        // A slot with a cursor animation is one that takes part in the opening; close() uses the
        // same test, so the same slots play backwards.
        if (slot >= 0 && m_slotCursor[size_t(slot)] != nullptr)
            if (ambrix::AXLayout* item = m_list->getItemLayout(row))
                playAnimator(item->createAnimator(m_style.itemOpenAnimation), 1.0f, false, true);
    }
    // The newest entry is shown straight away, which also marks it as read without any button
    // press.
    showDetail();
}

// Does nothing for a slot without a cursor animation. The range test also covers a negative slot,
// which findSlotOfItem() can return for a row.
void FreeSpaceListWin::showSlotHighlight(ambrix::AXLayout* item, int32_t slot, bool on) {
    vxgl::scl::CAnimatorBase* cursor =
        slot >= 0 && size_t(slot) < m_slotCursor.size() ? m_slotCursor[size_t(slot)] : nullptr;
    if (cursor == nullptr)
        return;
    setPaneVisibleByName(item, m_style.slotHighlight, on);
    if (on) {
        // Played once from its start: a moved cursor restarts it.
        cursor->stop();
        playAnimator(cursor, 1.0f, false, true);
    } else {
        cursor->stop();
    }
}

// The cursor counts all shown entries, with 0 for the hot pane, and padTop is the entry in the
// first list row. For cursor 3 and padTop 2, the highlight goes to row 1 and m_listTop becomes 1,
// so row 1 shows entry 1 + 1 + 1 = 3.
void FreeSpaceListWin::updateCursor(int32_t cursor, int32_t padTop) {
    m_cursor = cursor;
    if (cursor == 0) {
        if (m_list != nullptr)
            m_list->setTopIndex(0);
        setPaneVisibleByName(m_main, m_style.hotHighlight, true);
        if (m_hotCursor != nullptr) {
            m_hotCursor->stop();
            playAnimator(m_hotCursor, 1.0f, false, true);
        }
        // No row is -1, so the loop at the end turns the highlight off in all slots while the hot
        // pane has it.
        m_highlighted = -1;
        m_listTop = 0;
    } else {
        m_highlighted = cursor - padTop;
        m_listTop = padTop - 1;
        // The journal moves the list by its first visible row, the stuffed list by the cursor's
        // own row. Both subtract 1 because the hot entry is not a list row.
        if (m_list != nullptr)
            m_list->setTopIndex(std::max(m_style.journal ? padTop - 1 : cursor - 1, 0));
        setPaneVisibleByName(m_main, m_style.hotHighlight, false);
        if (m_hotCursor != nullptr)
            m_hotCursor->stop();
    }
    if (m_list == nullptr)
        return;
    // The last slot gets no text here, matching the page size of one less than the slot count that
    // init() gives the pad. Of 6 slots, rows 0 to 4 are written.
    for (int32_t row = 0; row + 1 < m_slotCount; ++row) {
        ambrix::AXLayout* item = m_list->getItemLayout(row);
        if (item == nullptr)
            continue;
        const FreeSpaceEntryRecord* entry = entryAt(m_listTop + row + 1);
        // A row past the last entry gets text id -1, so a name from an earlier scroll position
        // does not stay behind.
        const int32_t text = entry != nullptr ? entry->nameTextId : -1;
        setPaneTextId(item->findPane(m_style.slotTextOn), text, true);
        setPaneTextId(item->findPane(m_style.slotTextOff), text, true);
    }
    // Covers the last slot as well, and runs after m_highlighted is set, so the old highlight goes
    // off in the same pass that lights the new one.
    for (int32_t row = 0; row < m_slotCount; ++row)
        showSlotHighlight(m_list->getItemLayout(row), m_list->findSlotOfItem(row), row == m_highlighted);
}

// Shows the entry under m_cursor and marks it read in the save. It runs from open() and on decide,
// not when the cursor moves, so passing over an entry leaves its state unchanged.
void FreeSpaceListWin::showDetail() {
    const FreeSpaceEntryRecord* entry = entryAt(m_cursor);
    if (entry == nullptr || m_main == nullptr)
        return;
    setPaneTextId(m_main->findPane("Txt_right_title"), entry->nameTextId, true);
    setPaneTextId(m_main->findPane("Txt_right_detail"), entry->descriptionTextId, true);
    setPaneVisibleByName(m_main, "Txt_right_title", true);
    setPaneVisibleByName(m_main, "Txt_right_detail", true);
    // The save byte belongs to the table index, not to the position on screen. With 5 entries all
    // listed, cursor 1 is table index 3, so m_states[3] is written.
    const int32_t index = m_shown[size_t(m_cursor)];
    if (m_states != nullptr && index < m_stateCount)
        m_states[index] = kStateRead;
    ListAppRunRecord& record = recordOf(m_style);
    // Counts showings, not entries: deciding twice on the same one adds 2.
    ++record.read;
    record.lastRead = index;
}

void FreeSpaceListWin::close() {
    ++recordOf(m_style).closings;
    if (m_main != nullptr) {
        // There is no separate closing animation: a second animator of the opening one is played
        // at speed -1. isClosed() watches this one, so m_open is left as it was.
        m_close = m_main->createAnimator(m_style.openAnimation);
        if (m_close != nullptr) {
            m_close->stop();
            playAnimator(m_close, -1.0f, false, true);
        }
    }
    if (m_list == nullptr)
        return;
    for (int32_t row = 0; row < m_slotCount; ++row) {
        const int32_t slot = m_list->findSlotOfItem(row);
        ambrix::AXLayout* item = m_list->getItemLayout(row);
        if (slot < 0 || item == nullptr || m_slotCursor[size_t(slot)] == nullptr)
            continue;
        if (!m_style.journal) {
            m_slotCursor[size_t(slot)]->stop();
            setPaneVisibleByName(item, m_style.slotHighlight, false);
        }
        if (vxgl::scl::CAnimatorBase* open = item->createAnimator(m_style.itemOpenAnimation)) {
            open->stop();
            playAnimator(open, -1.0f, false, true);
        }
    }
}

// False until close() has made its animator, so a window that is merely standing still does not
// pass for a closed one.
bool FreeSpaceListWin::isClosed() const { return m_close != nullptr && !m_close->isPlaying(); }

void FreeSpaceListWin::update(float dt) {
    for (ambrix::AXLayout* layout : {m_main, m_item, m_listLayout})
        if (layout != nullptr)
            layout->update(dt);
    // For the stuffed list, the hot cursor is started once more when the opening has ended.
    // m_hotStarted keeps this to one time, and the m_close test keeps it from starting during the
    // closing.
    if (!m_style.journal && !m_hotStarted && m_open != nullptr && !m_open->isPlaying() && m_close == nullptr) {
        m_hotStarted = true;
        playAnimator(m_hotCursor, 1.0f, false, true);
    }
    if (m_list != nullptr)
        m_list->updateItems(dt);
}

void FreeSpaceListWin::draw() {
    for (ambrix::AXLayout* layout : {m_main, m_item, m_listLayout})
        if (layout != nullptr)
            layout->draw();
    if (m_list != nullptr)
        m_list->drawItems();
}

// ---- the apps ----

FreeSpaceListApp::FreeSpaceListApp(LocalGameModeBase* parent, const FreeSpaceListStyle& style,
                                   const std::vector<FreeSpaceEntryRecord>& entries, uint8_t* states,
                                   int32_t stateCount)
    : LocalGameModeBase(parent) {
    m_window = createGameObject<FreeSpaceListWin>(style, entries, states, stateCount);
}

FreeSpaceListApp::~FreeSpaceListApp() { destroyGameObject(m_window); }

void FreeSpaceListApp::init() {
    using ambrix::AXPadController;

    if (m_window == nullptr)
        return;
    m_window->open();
    // The rows include the hot entry, so pad rows and m_shown positions are the same numbers. An
    // empty list still gets one row.
    m_pad.setRows(std::max(int32_t(m_window->getShown().size()), 1), kTextMove);
    m_pad.setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    // One less than the slots, as in updateCursor(), and at least 1 when there is no list.
    m_pad.setPageSize(std::max(m_window->getSlotCount() - 1, 1));
    // Entry 0 lives in the hot pane, so scrolling begins at entry 1, which updateCursor() turns
    // into list row 0.
    m_pad.setScrollMinimum(1);
}

bool FreeSpaceListApp::animate(float dt) {
    using ambrix::AXPadController;

    if (m_window == nullptr)
        return true;
    switch (m_pad.update(dt)) {
    case AXPadController::kResultDecide:
        m_window->showDetail();
        m_pad.setRows(m_pad.getRows(), kTextMove);
        m_pad.updateScroll();
        m_pad.setOption(AXPadController::kOptionActive, true);
        break;
    case AXPadController::kResultCancel:
        // finish() alone does not end the app: isFinished() also waits for the closing animation
        // that close() starts.
        finish();
        m_window->close();
        m_pad.setButtonText(AXPadController::kOptionActive, false, -1);
        m_pad.setOption(AXPadController::kOptionActive, false, "");
        break;
    case AXPadController::kResultMoved:
        ++recordOf(m_window->getStyle()).cursorMoves;
        // The pad owns the cursor and scroll position; the window takes over both on each move and
        // does not work them out itself.
        m_window->updateCursor(m_pad.getRow(), m_pad.getScrollTop());
        break;
    default:
        break;
    }
    return true;
}

bool FreeSpaceListApp::update(float dt) {
    if (m_window != nullptr)
        m_window->update(dt);
    return true;
}

bool FreeSpaceListApp::draw() {
    if (m_window != nullptr)
        m_window->draw();
    return true;
}

bool FreeSpaceListApp::isFinished() const {
    return LocalGameModeBase::isFinished() && (m_window == nullptr || m_window->isClosed());
}

FreeSpaceJournal::FreeSpaceJournal(LocalGameModeBase* parent)
    : FreeSpaceListApp(parent, kJournalStyle, journalEntries(), UserDataSNS::journal(), UserDataSNS::kJournalBytes) {}

FreeSpaceStuffed::FreeSpaceStuffed(LocalGameModeBase* parent)
    : FreeSpaceListApp(parent, kStuffedStyle, stuffedEntries(), UserDataSNS::stuffed(), UserDataSNS::kStuffedBytes) {}

} // namespace freespace
