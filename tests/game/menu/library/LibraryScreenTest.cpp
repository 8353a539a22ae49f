// The library screen through the game-mode factory's type 7 over the demo set's library layouts
// and small library tables: the top menu with its undecidable empty categories, a category with
// its entry list and page, the NEW bits the cursor clears, the way back and out; and the pieces
// under it (window slots, state stack, entry list scrolling) driven directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "DemoTableNames.h"
#include "DemoTables.h"
#include "MenuTables.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/files/DataFileSystem.h"
#include "data/items/ItemTagTable.h"
#include "data/text/PadConStrID.h"
#include "data/tags/TagForwarders.h"
#include "menu/library/GameModeLibrary.h"
#include "menu/library/LibraryData.h"
#include "menu/library/LibraryStateManager.h"
#include "menu/library/LibraryStates.h"
#include "menu/library/LibraryWinBG.h"
#include "menu/library/LibraryWinHelp.h"
#include "menu/library/LibraryWinManager.h"
#include "menu/library/LibraryWinSubMenu.h"
#include "menu/library/LibraryWinTopMenu.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

using namespace modetest;

namespace library_screen_test {

// One frame at 60 per second; the frame counts in the tests are in this unit, so 30 frames are
// half a second of animation.
constexpr float kDt = 1.0f / 60.0f;
using Entries = std::vector<int32_t>;

// False stands for a null layout and an unknown pane name as well as for a hidden pane, so only a
// true result proves that the pane exists.
bool visible(const ambrix::AXLayout* layout, const char* pane) {
    const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
    return p != nullptr && p->isVisible();
}

// Like visible(), it answers false for a missing layout or animation, not only for a stopped one.
bool playing(const ambrix::AXLayout* layout, const char* animation) {
    const vxgl::scl::CAnimatorBase* a = layout != nullptr ? layout->findAnimator(animation) : nullptr;
    return a != nullptr && a->isPlaying();
}

// Each test fills m_rows through addPaged(), writes and loads them with loadTables(), and only
// then opens the screen. The tables, the device and the mode registration are global state, so
// SetUp() and TearDown() build and undo them around each test.
class LibraryScreenTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_folder = packtest::makeTempFolder();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        // The alias has to exist before the file system and the layout system start, because the
        // layout folder below is given as a ROOT: path; ROOT then leads into this test's temporary
        // folder.
        ambrix::registerPathAlias(packtest::drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName,
                            ambrix::AXLayoutSystem::kFontSetName);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        for (const auto& [name, description] : demodata::libraryLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        ItemTagTable::install();
        resetSections();
        // Every kind gets its full number of default rows, so an entry number indexes its row
        // directly and a test changes just the rows it needs.
        for (int kind = 0; kind < kLibraryKindCount; ++kind)
            m_rows[size_t(kind)].resize(size_t(kLibraryTableSizes[kind]));
        startInput();
        installLibraryMode(true);
    }
    void TearDown() override {
        // A test that stopped early or never left the screen still has its mode on the stack. It
        // is popped first, while the tables, layouts and device that it uses still exist; a test
        // that has already left skips this.
        if (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            // The request only queues the pop; this call carries it out.
            manager->processRequests();
        }
        installLibraryMode(false);
        LibraryData::releaseInstance();
        resetSections();
        setItemTagLookups({});
        uninstallDataFileSystemAccess();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
        // Google Test runs TearDown() even after a fatal failure in SetUp(), so the device may
        // still be null here.
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of TearDown().
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The unlock and new bits live in static sections, so they are reset before and after each
    // test; otherwise the words one test unlocks would show up in the next one's lists.
    static void resetSections() {
        UserDataLibrary::reset();
        UserDataKnowledge::reset();
    }

    // A permitted word or help entry listed under the library tab, unlocked and new.
    void addPaged(int kind, int32_t i, int32_t libraryTab) {
        // Only the row in memory changes here, so this must come before loadTables(). For example,
        // addPaged(kLibraryHelp, 2, 6) permits row 2 of the help table and names library tab 6 in
        // it.
        LibraryFileRow& row = m_rows[size_t(kind)][size_t(i)];
        row.permit = true;
        row.noteId = kind == kLibraryWord ? "STR_LIBRARY_WORD_000" : "STR_LIBRARY_HELP_000";
        row.pageTexts[0] = row.noteId;
        row.tab = demoTagName(TagGroup::LibraryTab, libraryTab);
        // Any kind other than the word kind takes the help branch, so the function is meant for
        // these two kinds only.
        if (kind == kLibraryWord) {
            UserDataLibrary::setWordNotice(i, true);
            UserDataLibrary::wordNew().set(i);
        } else {
            UserDataLibrary::setHelpNotice(i, true);
            UserDataLibrary::helpNew().set(i);
        }
    }
    // Writes a table for every kind, including those without a permitted row, and then loads them
    // all. Changes made to m_rows afterwards do not reach the screen.
    void loadTables() {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        for (int kind = 0; kind < kLibraryKindCount; ++kind)
            ASSERT_TRUE(writeLibraryTable(sink, kind, m_rows[size_t(kind)]));
        ASSERT_TRUE(LibraryData::loadAll());
    }

    // Pushes the mode through the manager and runs 30 frames, which lets the opening animation end
    // so that the first key press is read. A null result is only recorded here, so callers assert
    // on the return value before they use states() or windows().
    GameModeLibrary* open() {
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_LIBRARY));
        manager->processRequests();
        m_mode = top<GameModeLibrary>(0);
        EXPECT_NE(m_mode, nullptr);
        frames(30);
        return m_mode;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame(kDt);
    }
    // The key is down for exactly one frame, which makes it a single press. The 20 frames after it
    // let the move or window animations run out, since a menu that is still animating ignores
    // input.
    void press(const char* key) {
        holdKeys({key});
        frame(kDt);
        holdKeys({});
        frames(20);
    }
    // This and the two accessors below dereference m_mode, so they are valid only between opening
    // the screen and the end of the mode.
    LibraryStateManager& states() const { return *m_mode->getStateManager(); }
    LibraryWinManager& windows() const { return *m_mode->getWindowManager(); }
    // The background's layout also holds panes of the other windows, such as the list's scroll
    // arrows, which is why the tests look for those here.
    ambrix::AXLayout* shared() const { return windows().getBG()->getLayout(); }

    dx11test::CountingAllocator m_gpuAllocator;
    // Released by hand in TearDown(), before the allocator above it is destroyed with the fixture.
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::filesystem::path m_folder;
    std::array<std::vector<LibraryFileRow>, kLibraryKindCount> m_rows;
    // Belongs to the mode manager; the pointer is stale once the mode has been popped.
    GameModeLibrary* m_mode = nullptr;
};

// ---- the whole screen ----

TEST_F(LibraryScreenTest, TopMenuCategoryListAndBackOutThroughTheFactory) {
    // Words 5 to 7 under tab 0, 8 and 9 under tab 1, and one help topic; the other categories
    // hold nothing.
    for (int32_t i : {5, 6, 7})
        addPaged(kLibraryWord, i, 0);
    for (int32_t i : {8, 9})
        addPaged(kLibraryWord, i, 1);
    addPaged(kLibraryHelp, 2, 6);
    loadTables();
    MainMenuRunLog::reset();
    ASSERT_NE(open(), nullptr);
    // The top menu sits on one state below it. Depth 2 is therefore the reference for a refused
    // decision and for the return from a category.
    ASSERT_EQ(states().getDepth(), 2u);
    ASSERT_NE(dynamic_cast<LibraryStateTopMenu*>(states().getTop()), nullptr);
    LibraryWinTopMenu* menu = windows().getTopMenu();
    // Rows 0 to 3 are the empty categories and the word row is row 4, which is why four DOWN
    // presses reach it below.
    for (int32_t row = 0; row < LibraryWinTopMenu::kRowCount; ++row)
        EXPECT_EQ(menu->getController()->isCellDecidable(0, row), row >= kLibraryWord) << row;
    EXPECT_FALSE(menu->isAnimating());

    // An empty category cannot be decided.
    press("ENTER");
    EXPECT_EQ(states().getDepth(), 2u);
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenLibrary).uses, 0) << "a refused row is no use";

    for (int i = 0; i < 4; ++i)
        press("DOWN_ARROW");
    ASSERT_EQ(menu->getSelectedCategory(), kLibraryWord);
    EXPECT_TRUE(visible(menu->getList()->getItemLayout(menu->getCursorSlot()), "new"));
    press("ENTER");
    auto* words = dynamic_cast<LibraryStateWord*>(states().getTop());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenLibrary).uses, 1) << "the run's record counts the category";
    LibraryWinSubMenu* list = windows().getSubMenu();
    EXPECT_EQ(list->getEntries(), (Entries{5, 6, 7}));
    EXPECT_EQ(list->getSelectedEntry(), 5);
    EXPECT_FALSE(UserDataLibrary::wordNew().test(5)) << "the entry under the cursor is read at once";
    EXPECT_TRUE(UserDataLibrary::wordNew().test(6));
    auto* page = dynamic_cast<LibraryWinWord*>(words->getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getEntry(), 5);

    press("DOWN_ARROW");
    EXPECT_EQ(list->getSelectedEntry(), 6);
    EXPECT_EQ(page->getEntry(), 6) << "the page gets the library entry, not the row";
    EXPECT_FALSE(UserDataLibrary::wordNew().test(6));
    EXPECT_TRUE(visible(list->getList()->getItemLayout(1), "new")) << "the mark stays until the rows are filled";

    // The page's tab strip filters the list; the cursor keeps its row, clamped to the new list.
    press("E");
    // The cursor was on row 1 of the old list, so in {8, 9} it lands on 9. Word 8 was never under
    // the cursor and keeps its new bit.
    EXPECT_EQ(words->getTab(), 1);
    EXPECT_EQ(list->getEntries(), (Entries{8, 9}));
    EXPECT_EQ(page->getEntry(), 9);
    EXPECT_FALSE(UserDataLibrary::wordNew().test(9));
    EXPECT_TRUE(UserDataLibrary::wordNew().test(8));
    // The strip shows a tab change in its update, so the state reads it in the next frame's input
    // step; that frame rebuilds the list and does not look at the list's cancel.
    holdKeys({"Q"});
    // A single frame instead of press(), because the checks below look at the moment when the page
    // already shows tab 0 while the state still works with tab 1.
    frame(kDt);
    EXPECT_EQ(page->getTab(), 0);
    EXPECT_EQ(words->getTab(), 1);
    EXPECT_EQ(list->getEntries(), (Entries{8, 9})) << "not rebuilt in the frame of the move";
    holdKeys({"ESC"});
    // This frame carries both the pending tab change and ESC. The list is rebuilt and ESC is
    // passed over, so the word state stays on top; the cursor keeps row 1, which in {5, 6, 7} is
    // entry 6.
    frame(kDt);
    holdKeys({});
    frames(20);
    EXPECT_EQ(states().getTop(), words);
    EXPECT_EQ(list->getEntries(), (Entries{5, 6, 7}));
    EXPECT_EQ(page->getEntry(), 6);

    // Back to the top menu: the list stays for the next category, the page goes.
    press("ESC");
    ASSERT_EQ(states().getDepth(), 2u);
    EXPECT_TRUE(windows().hasWindow(LibraryWinManager::kSlotSubMenu));
    EXPECT_FALSE(windows().hasWindow(LibraryWinManager::kSlotWord));
    EXPECT_TRUE(visible(menu->getList()->getItemLayout(menu->getCursorSlot()), "new")) << "words 7 and 8 are still new";

    // The help topic: reading it clears the category's news, and the mark goes on return.
    press("DOWN_ARROW");
    press("ENTER");
    ASSERT_NE(dynamic_cast<LibraryStateHelp*>(states().getTop()), nullptr);
    EXPECT_EQ(list->getEntries(), (Entries{2}));
    EXPECT_EQ(list->getCursor(), 0) << "leaving a category puts the cursor back on top";
    // The help page's tab 0 is library tab 6; a tab past its six keeps every topic.
    list->setupHelp(1);
    // Tab 1 is one of the page's six tabs, 0 to 5, but holds no topic, so the list is empty. Tab 6
    // is the first one past them, so the filter falls away and topic 2 is back.
    EXPECT_TRUE(list->getEntries().empty());
    list->setupHelp(6);
    EXPECT_EQ(list->getEntries(), (Entries{2}));
    EXPECT_FALSE(UserDataLibrary::helpNew().test(2));
    press("ESC");
    EXPECT_FALSE(visible(menu->getList()->getItemLayout(menu->getCursorSlot()), "new"));
    // One use for the words and one for the help; the refused ENTER at the start added none.
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenLibrary).uses, 2);

    // Leaving: the mode ends only after the background has gone, never in the cancel's frame.
    holdKeys({"ESC"});
    // One frame only, since the 20 idle frames of press() would run past the start of the out
    // animation that is checked below.
    frame(kDt);
    holdKeys({});
    EXPECT_EQ(top<GameModeLibrary>(0), m_mode);
    // Asked before shared() is called, because a window getter creates its window on request and
    // would hide the fact that the background had gone.
    ASSERT_TRUE(windows().hasWindow(LibraryWinManager::kSlotBG));
    EXPECT_TRUE(playing(shared(), "database_TOP_OUT"));
    int framesToEnd = 0;
    // The limit of 60 frames turns a mode that never ends into a failed check instead of an
    // endless loop.
    while (top<GameModeLibrary>(0) != nullptr && framesToEnd < 60) {
        frame(kDt);
        ++framesToEnd;
    }
    EXPECT_EQ(manager->getTopMode(0), nullptr);
    EXPECT_GT(framesToEnd, 2);
    m_mode = nullptr;
}

TEST_F(LibraryScreenTest, TheTopMenuIgnoresInputWhileItComesInAndItsCursorRowEntersSelected) {
    addPaged(kLibraryWord, 0, 0);
    addPaged(kLibraryHelp, 0, 6);
    loadTables();
    // Pushed by hand, because open() would run 30 frames and the menu's opening would be over
    // before the key is tried.
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_LIBRARY));
    manager->processRequests();
    m_mode = top<GameModeLibrary>(0);
    ASSERT_NE(m_mode, nullptr);
    holdKeys({"DOWN_ARROW"});
    frame(kDt);
    holdKeys({});
    LibraryWinTopMenu* menu = windows().getTopMenu();
    EXPECT_TRUE(menu->isAnimating());
    EXPECT_EQ(menu->getSelectedCategory(), 0) << "the move came while the menu animated";
    ambrix::AXLayoutList* rows = menu->getList();
    // The cursor's row plays the select-in in place of the plain entry animation, while the other
    // rows play the plain one.
    EXPECT_TRUE(playing(rows->getItemLayout(0), "database_SL_00_select_in"));
    EXPECT_FALSE(playing(rows->getItemLayout(0), "database_SL_00_in"));
    EXPECT_TRUE(playing(rows->getItemLayout(1), "database_SL_00_in"));
    EXPECT_FALSE(playing(rows->getItemLayout(0), "database_SL_00_select_loop"));
    frames(20);
    EXPECT_TRUE(playing(rows->getItemLayout(0), "database_SL_00_select_loop")) << "the loop follows the select-in";
    const auto selectedLook = [&](int32_t row) {
        const vxgl::scl::CPaneBase* look = rows->getItemLayout(row)->findPane("list_title_00_s");
        return look != nullptr && look->isVisible();
    };
    EXPECT_TRUE(selectedLook(0)) << "the cursor's row shows its selected look from the opening on";
    EXPECT_FALSE(selectedLook(1));
    press("DOWN_ARROW");
    // Category 1 has no entries, yet the cursor moves onto it: an empty category refuses the
    // decision, not the cursor.
    EXPECT_EQ(menu->getSelectedCategory(), 1);
    EXPECT_FALSE(selectedLook(0));
    EXPECT_TRUE(selectedLook(1));
}

// ---- the entry list ----

TEST_F(LibraryScreenTest, EntryListArrowsClampingAndEmptyTabs) {
    // Word tabs 0 to 3 hold 12, 3, 10 and 11 entries; tab 4 none.
    int32_t next = 0;
    // The entry number runs on across the tabs: tab 0 gets words 0 to 11, tab 1 gets 12 to 14, tab
    // 2 gets 15 to 24 and tab 3 gets 25 to 35, 36 words in all.
    for (const auto& [tab, count] : std::vector<std::pair<int32_t, int32_t>>{{0, 12}, {1, 3}, {2, 10}, {3, 11}})
        for (int32_t n = 0; n < count; ++n)
            addPaged(kLibraryWord, next++, tab);
    loadTables();
    ASSERT_NE(open(), nullptr);
    for (int i = 0; i < 4; ++i)
        press("DOWN_ARROW");
    press("ENTER");
    LibraryWinSubMenu* list = windows().getSubMenu();
    ASSERT_EQ(list->getEntries().size(), 12u);
    EXPECT_FALSE(list->isArrowIntroPending()) << "the arrows slid in once the rows had appeared";
    EXPECT_FALSE(visible(shared(), "scroll_arrow_up"));
    EXPECT_TRUE(visible(shared(), "scroll_arrow_down"));

    // A move inside the page fades the old row out; a move that scrolls ends its fade at once.
    for (int i = 0; i < 10; ++i) {
        // Read before the key, because the check concerns the row slot that the cursor leaves.
        const int32_t oldSlot = list->getSelectedSlot();
        holdKeys({"DOWN_ARROW"});
        frame(kDt);
        holdKeys({});
        const vxgl::scl::CAnimatorBase* off = list->getRowAnimator(oldSlot, LibraryWinSubMenu::kSelectOff);
        ASSERT_NE(off, nullptr);
        // Ten rows fit on the page. Nine moves bring the cursor from entry 0 to 9 without
        // scrolling; the tenth goes to entry 10 and moves the top from 0 to 1, and the old row's
        // fade must then stand on its end frame.
        if (i == 9) {
            EXPECT_EQ(list->getController()->getScrollTop(), 1);
            EXPECT_FALSE(off->isPlaying());
            EXPECT_EQ(off->getCurrentFrame(), off->getEndFrame());
        } else {
            EXPECT_TRUE(off->isPlaying()) << i;
        }
        frames(20);
    }
    press("DOWN_ARROW");
    ASSERT_EQ(list->getCursor(), 11);
    // The last position: 12 entries less 10 visible rows give a top of 2, so nothing follows below
    // and only the up arrow remains.
    EXPECT_EQ(list->getController()->getScrollTop(), 2);
    EXPECT_TRUE(visible(shared(), "scroll_arrow_up"));
    EXPECT_FALSE(visible(shared(), "scroll_arrow_down"));

    // 12 entries to 3: the cursor is clamped to the last entry and the arrows slide out.
    list->setupWord(1);
    // The cursor was at 11 and the new list has three entries, so it goes to index 2; tab 1 holds
    // words 12 to 14, which makes that word 14.
    EXPECT_EQ(list->getCursor(), 2);
    EXPECT_EQ(list->getSelectedEntry(), 14);
    const vxgl::scl::CAnimatorBase* arrowIn = shared()->findAnimator("scroll_arrow_up_in");
    ASSERT_NE(arrowIn, nullptr);
    EXPECT_TRUE(arrowIn->isPlaying());
    // Sliding out is the slide-in animation played backwards, so it is recognised by its negative
    // speed.
    EXPECT_LT(arrowIn->getSpeed(), 0.0f);
    frame(kDt);
    EXPECT_FALSE(visible(shared(), "scroll_arrow_up"));
    EXPECT_FALSE(visible(shared(), "scroll_arrow_down"));

    // Exactly ten: no arrows; eleven: they come in.
    list->setupWord(2);
    EXPECT_FALSE(list->isArrowIntroPending());
    frame(kDt);
    EXPECT_FALSE(visible(shared(), "scroll_arrow_down"));
    list->setupWord(3);
    // The intro is only marked as pending by the setup; the next frame starts it and clears the
    // mark.
    EXPECT_TRUE(list->isArrowIntroPending());
    frame(kDt);
    EXPECT_FALSE(list->isArrowIntroPending());
    EXPECT_TRUE(visible(shared(), "scroll_arrow_down"));

    // An empty tab: nothing selected, no row shown, no bit cleared.
    const uint32_t newBefore = UserDataLibrary::wordNew().count();
    list->setupWord(4);
    EXPECT_EQ(list->getSelectedEntry(), -1);
    for (int32_t s = 0; s < list->getList()->getSlotCount(); ++s)
        EXPECT_FALSE(list->getList()->getItemLayout(s)->getPane(0)->isVisible()) << s;
    EXPECT_EQ(UserDataLibrary::wordNew().count(), newBefore);

    // A tab the word page does not have keeps every unlocked word, whatever its library tab.
    for (int32_t tab : {-1, 5}) {
        list->setupWord(tab);
        // The 36 words are the sum of all tabs, 12 + 3 + 10 + 11.
        EXPECT_EQ(list->getEntries().size(), 36u) << tab;
    }
}

TEST_F(LibraryScreenTest, TheEntryListShowsItsCursorRowInTheSelectedLook) {
    for (int32_t n = 0; n < 3; ++n)
        addPaged(kLibraryWord, n, 0);
    loadTables();
    ASSERT_NE(open(), nullptr);
    for (int i = 0; i < 4; ++i)
        press("DOWN_ARROW");
    press("ENTER");
    frames(20);
    LibraryWinSubMenu* list = windows().getSubMenu();
    ASSERT_EQ(list->getEntries().size(), 3u);
    // The selected look counts as shown only when both the name pane and the number pane are
    // visible. Slots equal entry rows here, since three entries never scroll.
    const auto selectedLook = [&](int32_t slot) {
        const ambrix::AXLayout* row = list->getList()->getItemLayout(slot);
        bool shown = true;
        for (const char* pane : {"txt_db_name_s", "txt_db_num_s"}) {
            const vxgl::scl::CPaneBase* look = row->findPane(pane);
            shown = shown && look != nullptr && look->isVisible();
        }
        return shown;
    };
    EXPECT_TRUE(selectedLook(0)) << "the row under the cursor when the list opened";
    EXPECT_FALSE(selectedLook(1));
    press("DOWN_ARROW");
    frames(20);
    ASSERT_EQ(list->getCursor(), 1);
    EXPECT_FALSE(selectedLook(0)) << "the row the cursor left";
    EXPECT_TRUE(selectedLook(1));
    EXPECT_FALSE(selectedLook(2));
}

// ---- the window slots ----

TEST_F(LibraryScreenTest, WindowSlotsCreateOnRequestAndDeleteClosedWindows) {
    // A manager of the test's own, without a mode behind it, so its windows advance only through
    // the update calls below. The name hides the fixture's windows().
    LibraryWinManager windows(nullptr);
    // A content window makes the background (and its layout) first.
    LibraryWinSubMenu* list = windows.getSubMenu();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(windows.hasWindow(LibraryWinManager::kSlotBG));
    LibraryWinBG* background = windows.getBG();
    ASSERT_NE(background->getLayout(), nullptr);
    EXPECT_TRUE(background->getLayout()->isReady());

    background->open();
    EXPECT_TRUE(background->isAnimating());
    for (int i = 0; i < 20; ++i)
        windows.update(kDt);
    EXPECT_FALSE(background->isAnimating());

    // Closed and reopened before its out animation ended: it stays.
    background->close();
    // One update is too short for the out animation to end, so the reopening comes while the
    // background is still closing and must cancel its removal.
    windows.update(kDt);
    background->open();
    for (int i = 0; i < 20; ++i)
        windows.update(kDt);
    EXPECT_TRUE(windows.hasWindow(LibraryWinManager::kSlotBG));

    // A closed background waits for the windows that work in its layout.
    background->close();
    // Twenty updates are enough for the out animation, as the opening above showed for the in
    // animation; what keeps the background now is the list that still uses its layout.
    for (int i = 0; i < 20; ++i)
        windows.update(kDt);
    EXPECT_TRUE(windows.hasWindow(LibraryWinManager::kSlotBG));
    EXPECT_TRUE(windows.hasWindow(LibraryWinManager::kSlotSubMenu)) << "the list's close never asks for removal";
    // From here the removal takes three updates: the first deletes the list, the second the
    // background, which no longer has a user, and the third finds no window and reports that all
    // are closed.
    list->setCloseRequested(true);
    windows.update(kDt);
    EXPECT_FALSE(windows.hasWindow(LibraryWinManager::kSlotSubMenu));
    windows.update(kDt);
    EXPECT_FALSE(windows.hasWindow(LibraryWinManager::kSlotBG));
    EXPECT_FALSE(windows.isAllClosed()) << "the update that deleted the last window counted it";
    windows.update(kDt);
    EXPECT_TRUE(windows.isAllClosed());
}

// ---- the state stack ----

struct StateLog {
    std::vector<std::string> calls;
};

// A state that records its calls by name in a shared log, so that one vector shows the order
// across several states. The enter result decides whether the stack keeps it: 0 is accepted, -1
// refused.
class LoggingState final : public LibraryStateBase {
public:
    LoggingState(GameModeLibrary* owner, StateLog* log, std::string name, int32_t enterResult)
        : LibraryStateBase(owner), m_log(log), m_name(std::move(name)), m_enterResult(enterResult) {}
    ~LoggingState() override { m_log->calls.push_back(m_name + " deleted"); }
    int32_t enter() override {
        m_log->calls.push_back(m_name + " enter");
        return m_enterResult;
    }
    int32_t exit() override {
        m_log->calls.push_back(m_name + " exit");
        return 0;
    }
    int32_t resume() override {
        m_log->calls.push_back(m_name + " resume");
        return 0;
    }

private:
    // Not owned; it must outlive the state, because the destructor still writes to it.
    StateLog* m_log;
    std::string m_name;
    int32_t m_enterResult;
};

TEST_F(LibraryScreenTest, StateStackRepeatsPassesDropsRefusedStatesAndFinishesWhenEmpty) {
    // This mode is never pushed to the manager, so its repeat and finished flags change only
    // through the stack under test.
    GameModeLibrary mode(manager, 0);
    LibraryStateManager stack(&mode);
    StateLog log;
    // The state count is the first number past the valid ids and -1 lies below them, so both ends
    // of the range are tried.
    stack.push(LIBRARY_STATE_COUNT);
    stack.push(-1);
    EXPECT_EQ(stack.getDepth(), 0u);
    EXPECT_FALSE(mode.isRepeatRequested()) << "an unknown id changes nothing";

    // The stack takes the object over. When enter() refuses, it deletes the state without calling
    // exit(), but still asks for another pass.
    stack.push(createGameObject<LoggingState>(&mode, &log, "refused", -1));
    EXPECT_EQ(stack.getDepth(), 0u);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"refused enter", "refused deleted"}));
    EXPECT_TRUE(mode.isRepeatRequested());
    log.calls.clear();

    stack.push(createGameObject<LoggingState>(&mode, &log, "bottom", 0));
    stack.push(createGameObject<LoggingState>(&mode, &log, "top", 0));
    ASSERT_EQ(stack.getDepth(), 2u);
    // The pushes above have already requested a repeat; clearing it makes the next check prove
    // that pop() requests one by itself.
    mode.clearRepeat();
    stack.pop();
    EXPECT_TRUE(mode.isRepeatRequested());
    EXPECT_FALSE(mode.isFinished());
    stack.pop();
    EXPECT_TRUE(mode.isFinished());
    EXPECT_TRUE(stack.isFinished());
    // Pushing a second state does not call exit() on the first. On a pop, the upper state is left
    // and deleted before the one below resumes; the last state has nothing below it, so its
    // removal finishes the mode.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"bottom enter", "top enter", "top exit", "top deleted",
                                                   "bottom resume", "bottom exit", "bottom deleted"}));
    // Popping an empty stack must do no harm, and the three steps after it must all still answer
    // true.
    stack.pop();
    EXPECT_TRUE(stack.animate(kDt) && stack.update(kDt) && stack.render()) << "an empty stack answers true";
}

} // namespace library_screen_test
