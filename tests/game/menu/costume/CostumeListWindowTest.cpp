// The costume list window over the demo set's layouts: rows shown per list length, arrows and
// scroll bar by top index, the arrow animations of cursor moves, the new stamps per look, and the
// opening, slot and closing animations.
#include <gtest/gtest.h>

#include <vector>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "DemoTables.h"
#include "MenuLayoutFixtures.h"
#include "ambrix/layout/AXLayout.h"
#include "menu/costume/list/CostumeListWindow.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

using menutest::kFrame;
using menutest::playing;

namespace {

// The list's rows are copies a list view makes, which needs the layout system's drawing and so a
// graphics device.
class CostumeListWindowTest : public menutest::LayoutTest {
protected:
    // A failed ASSERT here returns at once and skips the test body, but TearDown still runs, so
    // whatever it cleans up may be only partly made.
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName, nullptr);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        // The layout descriptions must be cached before the window is built, because its main
        // layout is asked for straight after construction, by name from this cache and not from
        // files.
        for (const auto& [name, description] : demodata::costumeLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        window = std::make_unique<CostumeListWindow>();
        ASSERT_NE(window->getMainLayout(), nullptr);
        // The tests ask for a row layout for every index below kVisibleRows, so the window has to
        // own at least that many slots.
        ASSERT_GE(window->getSlotCount(), CostumeListWindow::kVisibleRows);
    }
    void TearDown() override {
        // Reset by hand and not left to the member's destructor, which would run only after the
        // layout system and the device are gone.
        window.reset();
        // The layout system's drawing goes before the device, and the device before the heaps.
        ambrix::AXLayoutSystem::destroyInstance();
        // Null when createGraphicsDevice failed in SetUp.
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        LayoutTest::TearDown();
    }
    // The entries are pointers into storage, which gets its full size before the first pointer is
    // taken, so the loop never moves an element. Another call invalidates the earlier pointers, so
    // the list has to be given to the window again afterwards.
    void makeEntries(int count) {
        storage.assign(size_t(count), CostumeListEntry{});
        entries.clear();
        for (int i = 0; i < count; ++i) {
            storage[size_t(i)].index = i;
            entries.push_back(&storage[size_t(i)]);
        }
    }
    bool mainShown(const char* pane) const {
        return vxgl::scl::steps::isVisible(window->getMainLayout()->findPane(pane));
    }
    // With a null pane name the row's first pane, and so the row as a whole, is tested. A row that
    // has no layout counts as hidden.
    bool rowShown(int row, const char* pane) const {
        const ambrix::AXLayout* layout = window->getRowLayout(row);
        return layout != nullptr && vxgl::scl::steps::isVisible(pane != nullptr ? layout->findPane(pane) : layout->getPane(0));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            window->animate(kFrame);
    }

    // The device is given this allocator's address. As a fixture member it is destroyed after
    // TearDown, so it outlives the device's release.
    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<CostumeListWindow> window;
    std::vector<CostumeListEntry> storage;
    std::vector<CostumeListEntry*> entries;
};

} // namespace

TEST_F(CostumeListWindowTest, ShortListsShowTheirRowsWithoutArrowsOrBar) {
    makeEntries(3);
    window->setList(entries);
    // Goes through every slot, not just the filled ones: with three entries rows 0 to 2 show and
    // the rest must be hidden.
    for (int r = 0; r < window->getSlotCount(); ++r)
        EXPECT_EQ(rowShown(r, nullptr), r < 3) << r;
    // Each row has two name panes, 0 for the plain look and 1 for the look under the cursor. No
    // cursor move has been made, so row 0 is plain.
    EXPECT_TRUE(rowShown(0, "Txt_chr_cos_name_0"));
    EXPECT_FALSE(rowShown(0, "Txt_chr_cos_name_1"));
    EXPECT_FALSE(mainShown("arrow_u"));
    EXPECT_FALSE(mainShown("arrow_d"));
    EXPECT_FALSE(mainShown("Scr_bar"));
    // Counts the rows the window has room for, not the filled ones: still 8 with three entries.
    EXPECT_EQ(window->getVisibleRowCount(), 8);
}

TEST_F(CostumeListWindowTest, LongListsShowArrowsByTopAndAWhiteScrollBar) {
    makeEntries(12);
    struct Case {
        int32_t top;
        bool up, down;
    };
    // With 12 entries and 8 rows the last top is 12 - 8 = 4. Top 0 has entries only below it, top
    // 4 only above it, and top 2 on both sides.
    for (const Case& c : {Case{0, false, true}, Case{4, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE(c.top);
        window->setTop(c.top);
        window->setListFrom(c.top, entries);
        EXPECT_EQ(window->getTop(), c.top);
        EXPECT_EQ(mainShown("arrow_u"), c.up);
        EXPECT_EQ(mainShown("arrow_d"), c.down);
        EXPECT_TRUE(mainShown("Scr_bar"));
        // Even at the last top no row is empty: rows 0 to 7 then hold entries 4 to 11.
        for (int r = 0; r < CostumeListWindow::kVisibleRows; ++r)
            EXPECT_TRUE(rowShown(r, nullptr)) << r;
    }
    const vxgl::scl::CPaneBase* bar = window->getMainLayout()->findPane("Scr_bar");
    ASSERT_NE(bar, nullptr);
    for (uint32_t corner = 0; corner < 4; ++corner)
        EXPECT_EQ(bar->getVertexColour(corner), 0xFFFFFFFFu) << corner;

    // Back to a short list: the arrows and the bar go.
    makeEntries(5);
    // The last case left the top at 2, while five entries fit in the eight rows, so the top goes
    // back to 0 before the list is set.
    window->setTop(0);
    window->setListFrom(0, entries);
    EXPECT_FALSE(mainShown("arrow_d"));
    EXPECT_FALSE(mainShown("Scr_bar"));
    // Row 5 is the first past the five entries and was filled by the longer list, so it has to be
    // hidden again.
    EXPECT_FALSE(rowShown(5, nullptr));
}

TEST_F(CostumeListWindowTest, CursorMovesPlayAnArrowOnlyWhenItIsShown) {
    makeEntries(12);
    window->setTop(0);
    window->setListFrom(0, entries);
    // The second argument asks for the arrow animation. False puts the cursor on row 5 quietly, as
    // the starting point for the moves below.
    window->moveCursor(5, false);
    frames(1);
    const ambrix::AXLayout* main = window->getMainLayout();

    window->moveCursor(4, true); // up, the up arrow hidden at top 0
    EXPECT_FALSE(playing(main, "Tag_arrow_u_mov"));
    EXPECT_FALSE(playing(main, "Tag_arrow_d_mov"));
    window->moveCursor(5, true); // down, the down arrow shown
    EXPECT_TRUE(playing(main, "Tag_arrow_d_mov"));
    EXPECT_FALSE(playing(main, "Tag_arrow_u_mov"));

    frames(20);
    // At top 2 both arrows show, so the same upward move from row 5 to row 4 that played nothing
    // at top 0 now plays the up arrow.
    window->setTop(2);
    window->setListFrom(2, entries);
    window->moveCursor(4, true);
    EXPECT_TRUE(playing(main, "Tag_arrow_u_mov"));
    window->moveCursor(4, false); // no move and no arrows asked: nothing new
    EXPECT_EQ(window->getCursor(), 4);
}

TEST_F(CostumeListWindowTest, NewStampsShowInBothLooksAndTheCursorRowOnlyInItsOwn) {
    makeEntries(4);
    // The marks are set in storage after the pointers were taken. The window sees them because the
    // entries point at these same objects.
    storage[1].isNew = true;
    storage[2].isNew = true;
    window->setList(entries);
    // Before any cursor move a new row has both of its stamps visible. The choice between them is
    // made once the cursor rows are redrawn.
    EXPECT_TRUE(rowShown(1, "cch_stmp_new0"));
    EXPECT_TRUE(rowShown(1, "cch_stmp_new1"));
    EXPECT_FALSE(rowShown(0, "cch_stmp_new0"));

    window->moveCursor(1, false);
    frames(1); // the cursor rows are redrawn on the next animate
    EXPECT_TRUE(rowShown(1, "cch_cursor"));
    EXPECT_TRUE(rowShown(1, "Txt_chr_cos_name_1"));
    EXPECT_FALSE(rowShown(1, "cch_stmp_new0"));
    EXPECT_TRUE(rowShown(1, "cch_stmp_new1"));
    EXPECT_TRUE(playing(window->getRowLayout(1), "Tag_cursor_in"));
    // Row 2 is new as well but not under the cursor, so it ends up with the plain stamp only.
    EXPECT_TRUE(rowShown(2, "cch_stmp_new0"));
    EXPECT_FALSE(rowShown(2, "cch_stmp_new1"));
    EXPECT_FALSE(rowShown(2, "cch_cursor"));
    EXPECT_TRUE(rowShown(2, "Txt_chr_cos_name_0"));

    window->moveCursor(2, false);
    frames(1);
    EXPECT_FALSE(rowShown(1, "cch_cursor"));
    EXPECT_FALSE(rowShown(1, "Txt_chr_cos_name_1"));
    // Row 1 gets its plain stamp back when the cursor leaves: the window does not clear isNew by
    // itself, it only changes which stamp shows.
    EXPECT_TRUE(rowShown(1, "cch_stmp_new0"));
    EXPECT_TRUE(rowShown(2, "cch_cursor"));
    EXPECT_FALSE(rowShown(2, "cch_stmp_new0"));
    EXPECT_TRUE(rowShown(2, "cch_stmp_new1"));
}

TEST_F(CostumeListWindowTest, OpenSlotsAndCloseRunTheirAnimations) {
    makeEntries(3);
    window->setList(entries);
    window->open();
    EXPECT_TRUE(playing(window->getMainLayout(), "Tag_costume_change_in"));
    EXPECT_TRUE(playing(window->getBackgroundLayout(), "Tag_costume_change_bg_in"));
    EXPECT_FALSE(window->isOpenFinished());
    frames(20);
    EXPECT_TRUE(window->isOpenFinished());
    window->playBackgroundLoop();
    // The count returned covers all slots, not only the three with an entry. close() below counts
    // the same way.
    EXPECT_EQ(window->playSlotsIn(), window->getSlotCount());
    EXPECT_FALSE(window->areSlotsInFinished());
    frames(20);
    EXPECT_TRUE(window->areSlotsInFinished());
    // Twenty frames were enough to end the opening, but the background loop is still playing after
    // as many.
    EXPECT_TRUE(playing(window->getBackgroundLayout(), "Tag_costume_change_bg_loop"));

    window->playEditCharIn();
    EXPECT_TRUE(playing(window->getMainLayout(), "Tag_edit_char_in"));
    EXPECT_EQ(window->close(), window->getSlotCount());
    EXPECT_TRUE(playing(window->getBackgroundLayout(), "Tag_costume_change_bg_out"));
    EXPECT_TRUE(playing(window->getRowLayout(0), "Tag_costume_change_slot_out"));
    EXPECT_FALSE(window->isCloseFinished());
    frames(20);
    EXPECT_TRUE(window->isCloseFinished());
    // Nothing is checked after this call: it only has to get through drawing a window whose
    // closing has finished, on the device made in SetUp.
    window->draw();
}
