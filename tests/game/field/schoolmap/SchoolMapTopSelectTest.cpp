// The school map's first page over a fixture layout: a single entry (no moves, decide and cancel
// still answer), marks only for flagged entries inside the list and placed at their position pane
// when there is one, the enter and back animations by entry (entry 1 has its own), and the pane
// states of building, selecting, entering and returning.
#include <string>
#include <vector>

#include "../../core/SmallModeTestSupport.h"
#include "LayoutFromDescription.h"
#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayout.h"
#include "field/schoolmap/SchoolMapIcon.h"
#include "field/schoolmap/SchoolMapTopSelect.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

using namespace modetest;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kPageLayout = "test_school_map_top";
constexpr const char* kMarkLayout = "test_school_map_marks";

// For example, "cursor_%02d" with 1 gives "cursor_01". The pattern must take exactly one int, and
// a result longer than 47 characters would be cut off.
std::string numbered(const char* pattern, int32_t n) {
    char name[48];
    std::snprintf(name, sizeof name, pattern, int(n));
    return name;
}

// A page of `entries` tiles; "Pos_add_m_%02d" only for the entries listed in positions.
void registerPage(int32_t entries, const std::vector<int32_t>& positions) {
    // The function returns void because the ASSERT macros return from the function they stand in
    // without a value.
    layoutfile::LayoutDescription page;
    auto pane = [&](const std::string& name) { page.panes.push_back({name, 0, false}); };
    pane("Top_pic");
    for (int32_t i = 0; i < entries; ++i)
        for (const char* pattern :
             {"Swt_menu_pic_%02d", "pic_select_l_%02d", "pic_selected_%02d", "cursor_%02d", "Top_menu_%02d"})
            pane(numbered(pattern, i));
    for (int32_t i : positions)
        pane(numbered("Pos_add_m_%02d", i));
    // Both enter tags and both back tags exist on every page, so a test that finds one of them not
    // playing learns about the choice made, not about a missing animation.
    for (const char* tag : {"Tag_1st_sele_in", "Tag_1st_select", "Tag_1st_school_map", "Tag_1st_school_map_01",
                            "Tag_1st_sele_enter_00", "Tag_1st_sele_enter"})
        page.animationTags.push_back({tag, 0, 6, {"Top_pic"}});
    ASSERT_TRUE(layoutfile::cacheLayoutDescription(kPageLayout, page));

    layoutfile::LayoutDescription marks;
    for (const char* name : {"Root_school_map_add", "Root_sclmap_add_m"})
        marks.panes.push_back({name, 0, false});
    // These four panes are the icons a mark switches between. They hang under Root_sclmap_add_m,
    // the pane that the in and out animations move.
    for (int32_t n = 0; n < 4; ++n) {
        marks.panes.push_back({numbered("scl_map_icn_m_%02d", n), 0, false});
        marks.parents.emplace_back(numbered("scl_map_icn_m_%02d", n), "Root_sclmap_add_m");
    }
    marks.animationTags.push_back({"Tag_schoolmap_add_m_in", 0, 5, {"Root_sclmap_add_m"}});
    marks.animationTags.push_back({"Tag_schoolmap_add_m_out", 0, 5, {"Root_sclmap_add_m"}});
    ASSERT_TRUE(layoutfile::cacheLayoutDescription(kMarkLayout, marks));
}

class SchoolMapTopSelectTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
    }
    void TearDown() override {
        // The page was built on m_layout and its marks come from m_marks, so it goes before either
        // layout is deleted, and all of them go before the base fixture shuts down.
        page.reset();
        ambrix::deleteLayout(m_marks);
        ambrix::deleteLayout(m_layout);
        SmallModeTest::TearDown();
    }
    // Registers the descriptions first, because the loads below look them up by name. The returned
    // reference is valid only until page is reset or built again.
    SchoolMapTopSelect& build(int32_t entries, const std::vector<int32_t>& positions = {}) {
        registerPage(entries, positions);
        m_layout = ambrix::AXLayout::create();
        m_layout->load(kPageLayout);
        m_marks = ambrix::AXLayout::create();
        m_marks->load(kMarkLayout);
        std::vector<int32_t> ids;
        // Ids start at 10 so that an entry's id cannot be mistaken for its index: entry 1 has id
        // 11.
        for (int32_t i = 0; i < entries; ++i)
            ids.push_back(10 + i);
        page = std::make_unique<SchoolMapTopSelect>(m_layout, ids);
        return *page;
    }
    bool shown(const std::string& name) const {
        const vxgl::scl::CPaneBase* pane = m_layout->findPane(name.c_str());
        // A pane that does not exist counts as not shown, so a false result alone does not prove
        // that the pane is there.
        return pane != nullptr && pane->isVisible();
    }
    bool playing(const char* tag) const {
        vxgl::scl::CAnimatorBase* animator = m_layout->findAnimator(tag);
        // As with panes, a tag without an animator counts as not playing.
        return animator != nullptr && animator->isPlaying();
    }
    // One press: held one frame, released the next; the results of both frames.
    std::vector<int32_t> press(const char* key) {
        std::vector<int32_t> results;
        holdKeys({key});
        page->updateInput(kDt);
        results.push_back(page->getResult());
        // Releasing the key lets the next call start from an untouched keyboard, so pressing the
        // same key twice counts as two presses.
        holdKeys({});
        page->updateInput(kDt);
        results.push_back(page->getResult());
        return results;
    }

    std::unique_ptr<SchoolMapTopSelect> page;
    ambrix::AXLayout* m_layout = nullptr;
    ambrix::AXLayout* m_marks = nullptr;
};

TEST_F(SchoolMapTopSelectTest, ASingleEntryDoesNotMoveButDecidesAndCancels) {
    SchoolMapTopSelect& top = build(1);
    // -1 in both frames means that neither the press nor the release gave a result.
    EXPECT_EQ(press("DOWN_ARROW"), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(press("UP_ARROW"), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(top.getCursor(), 0);
    EXPECT_EQ(press("ENTER")[0], ambrix::AXPadController::kResultDecide);
    ASSERT_NE(top.getSelectedEntry(), nullptr);
    // The selected entry is the id, 10 + 0, not the cursor index.
    EXPECT_EQ(*top.getSelectedEntry(), 10);
    EXPECT_EQ(press("ESC")[0], ambrix::AXPadController::kResultCancel);
}

TEST_F(SchoolMapTopSelectTest, MovesSelectTheEntryAndItsPanes) {
    SchoolMapTopSelect& top = build(3);
    EXPECT_TRUE(shown("cursor_00")) << "the first entry is selected when built";
    EXPECT_FALSE(shown("cursor_01"));
    EXPECT_TRUE(shown("pic_selected_01")) << "every tile starts selected";
    EXPECT_EQ(press("DOWN_ARROW")[0], ambrix::AXPadController::kResultMoved);
    EXPECT_EQ(top.getCursor(), 1);
    EXPECT_EQ(*top.getSelectedEntry(), 11);
    EXPECT_FALSE(shown("cursor_00"));
    EXPECT_TRUE(shown("cursor_01"));
    EXPECT_TRUE(shown("Swt_menu_pic_01"));
    EXPECT_TRUE(shown("pic_select_l_01"));
    EXPECT_TRUE(playing("Tag_1st_select"));
}

TEST_F(SchoolMapTopSelectTest, MarksOnlyForFlaggedEntriesInsideTheList) {
    SchoolMapTopSelect& top = build(3, {1});
    vxgl::scl::S_FLOAT_VECTOR4 where;
    where.x = 40.0f;
    where.y = 12.0f;
    // The pane is moved away from the origin before the mark is added, so a mark placed by it (x =
    // 40) can be told from one left at the default place (x = 0).
    m_layout->findPane("Pos_add_m_01")->setPosition(where);
    // Three refusals, each for its own reason: entry 0 has neither flag set, 3 is one past the
    // last index of a three-entry list, and -1 lies before the first.
    top.addMark(m_marks, 0, false, false);
    top.addMark(m_marks, 3, true, true);
    top.addMark(m_marks, -1, true, false);
    EXPECT_TRUE(top.getMarks().empty());
    top.addMark(m_marks, 1, false, true);
    top.addMark(m_marks, 2, true, false);
    ASSERT_EQ(top.getMarks().size(), 2u);
    const SchoolMapIcon* placed = top.getMarks()[0];
    // The mark carries the entry's id, 10 + 1, not its index in the list.
    EXPECT_EQ(placed->getRecordIndex(), 11);
    std::vector<bool> icons;
    for (int32_t n = 0; n < SchoolMapIcon::kIconCount; ++n)
        icons.push_back(placed->getIconPane(n) != nullptr && placed->getIconPane(n)->isVisible());
    // Entry 1 was added with only the second flag set, and that combination shows the last of the
    // four icons alone.
    EXPECT_EQ(icons, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(placed->getRoot()->getPosition().x, 40.0f);
    EXPECT_EQ(top.getMarks()[1]->getRoot()->getPosition().x, 0.0f) << "no position pane: the default place";

    // The marks are shown first; otherwise finding them hidden after enter() would prove nothing.
    top.showMarks();
    EXPECT_TRUE(top.areMarksShown());
    top.enter();
    EXPECT_FALSE(top.areMarksShown()) << "entering hides the marks";
}

TEST_F(SchoolMapTopSelectTest, EntryOneHasItsOwnEnterAndBackAnimations) {
    struct Case {
        int32_t cursor;
        const char* enter;
        const char* back;
    };
    // Entries 0 and 2 lie on both sides of entry 1 and share one pair of animations, so the
    // special pair must depend on index 1 itself and not on being past the first entry.
    const Case cases[] = {
        {0, "Tag_1st_sele_enter_00", "Tag_1st_school_map"},
        {1, "Tag_1st_sele_enter", "Tag_1st_school_map_01"},
        {2, "Tag_1st_sele_enter_00", "Tag_1st_school_map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        SchoolMapTopSelect& top = build(3);
        for (int32_t i = 0; i < c.cursor; ++i)
            press("DOWN_ARROW");
        ASSERT_EQ(top.getCursor(), c.cursor);
        top.open();
        EXPECT_EQ(top.getPhase(), SchoolMapTopSelect::kPhaseOpening);
        EXPECT_TRUE(top.isAnimating());
        EXPECT_TRUE(shown("Top_pic"));
        // Called while the opening animation is still running, with no update in between, so
        // enter() itself has to end that animation before it starts its own.
        top.enter();
        EXPECT_FALSE(playing("Tag_1st_sele_in")) << "the in animation is finished";
        EXPECT_TRUE(playing(c.enter));
        EXPECT_TRUE(top.isAnimating());
        EXPECT_EQ(top.getPhase(), SchoolMapTopSelect::kPhaseEntering);
        EXPECT_TRUE(shown(numbered("pic_selected_%02d", c.cursor)));
        // The modulo keeps the neighbour inside the three tiles: for cursor 2 it is (2 + 1) % 3 =
        // 0.
        EXPECT_FALSE(shown(numbered("pic_selected_%02d", (c.cursor + 1) % 3)));
        EXPECT_FALSE(shown(numbered("cursor_%02d", c.cursor)));

        top.back();
        EXPECT_FALSE(playing(c.enter));
        EXPECT_TRUE(playing(c.back));
        EXPECT_EQ(top.getPhase(), SchoolMapTopSelect::kPhaseReturning);
        // back() swaps the panes that enter() had set: the selected picture goes and the cursor
        // returns on the same entry.
        EXPECT_FALSE(shown(numbered("pic_selected_%02d", c.cursor)));
        EXPECT_TRUE(shown(numbered("cursor_%02d", c.cursor)));
        // The next round's build() overwrites both layout pointers, so this round's page and
        // layouts are released here, page first. Clearing the pointers keeps TearDown from
        // deleting the last round's layouts a second time.
        page.reset();
        ambrix::deleteLayout(m_marks);
        ambrix::deleteLayout(m_layout);
        m_marks = m_layout = nullptr;
    }
}

TEST_F(SchoolMapTopSelectTest, TopPictureAndClosing) {
    SchoolMapTopSelect& top = build(2);
    top.open();
    // Showing the top picture hides the selected picture of every tile, not just that of the
    // cursor's tile.
    top.setTopPicVisible(true);
    EXPECT_TRUE(shown("Top_pic"));
    EXPECT_FALSE(shown("pic_selected_00"));
    EXPECT_FALSE(shown("pic_selected_01"));
    top.setTopPicVisible(false);
    EXPECT_FALSE(shown("Top_pic"));
    EXPECT_FALSE(shown("pic_select_l_00")) << "the cursor tile's frame goes";

    ASSERT_TRUE(top.isOpen());
    top.close();
    EXPECT_FALSE(top.isOpen());
    // The cursor is still at 0, so closing plays entry 0's enter animation and shares the entering
    // phase; only isOpen() tells a closed page from an entered one here.
    EXPECT_TRUE(playing("Tag_1st_sele_enter_00"));
    EXPECT_EQ(top.getPhase(), SchoolMapTopSelect::kPhaseEntering);
    top.close();  // closed already: nothing
    // Opening again after the repeated close shows that closing is not final.
    top.open();
    EXPECT_TRUE(top.isOpen());
}

} // namespace
