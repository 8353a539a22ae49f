// The movie list: which cursor moves scroll the page pictures and which way, the pictures each
// scroll shows, the dots and highlight, opening with its arrow loop, and a result that waits for
// the closing animation.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "MenuLayoutFixtures.h"
#include "menu/MovieChannelList.h"
#include "screenlayout/PaneBase.h"

using menutest::kFrame;
using menutest::playing;

namespace {

// Formats one numbered pane name. The pattern must take exactly one int. snprintf cuts anything
// over 31 characters, and the longest name used here, 23_movie_image_list_0000, has 24.
std::string name(const char* pattern, int n) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

class MovieChannelListTest : public menutest::LayoutTest {
protected:
    void SetUp() override {
        std::vector<layoutfile::LayoutPaneDescription> panes = {{"Tex_page01", 2, false},
                                                                {"Tex_page03", 2, false}};
        for (int i = 0; i < MovieChannelList::kPageDotCount; ++i) {
            panes.push_back({name("ten_on_%04d", i), 1, false});
            panes.push_back({name("ten_off_%04d", i), 1, false});
        }
        for (int r = 0; r < 3; ++r) {
            panes.push_back({name("Null_hilight%04d", r), 0, false});
            panes.push_back({name("Tex_text_%04d", r), 2, false});
            panes.push_back({name("23_movie_image_list_%04d", r), 1, false});
        }
        menutest::addLayout("23_moviechannel", panes,
                            {"bg_in", "bg_out", "list_bg_in", "list_arrow", "image_scroll_up",
                             "image_scroll_down", "list_bg_out"});
        list.load();
    }
    // A pane that is not found counts as hidden, so EXPECT_TRUE on this also proves that the pane
    // exists, while EXPECT_FALSE does not.
    bool visible(const std::string& pane) const {
        const vxgl::scl::CPaneBase* p = list.getLayout()->findPane(pane.c_str());
        return p != nullptr && p->isVisible();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            list.update(kFrame);
    }
    MovieChannelList list;
};

} // namespace

TEST_F(MovieChannelListTest, LoadsEightPagesOfThreeAtTheFirstEntry) {
    ASSERT_EQ(list.getEntries().size(), 24u);
    EXPECT_EQ(list.getPageCount(), 8);
    for (size_t i = 0; i < list.getEntries().size(); ++i)
        EXPECT_EQ(list.getEntries()[i].titleText, MovieChannelList::kFirstTitleText + int32_t(i));
    // The movie number is not a fixed offset from the cursor: entry 0 gives 2 here, while entry 7
    // gives 11 in a later test.
    EXPECT_EQ(list.currentMovie(), 2);
    EXPECT_TRUE(visible("ten_on_0000"));
    EXPECT_TRUE(visible("Null_hilight0000"));
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(visible(name("ten_on_%04d", i))) << i;
    EXPECT_FALSE(visible("Null_hilight0001"));
    EXPECT_EQ(list.getShownPages()[0], 0);
}

TEST_F(MovieChannelListTest, PageChangesScrollTheWayOfTheMoveAndWrapAtTheEnds) {
    struct Case {
        int from, to;
        int32_t scroll; // the watched animation after the move, kAnimNone when nothing scrolls
        std::array<int32_t, 3> pictures;
    };
    constexpr int32_t kUp = MovieChannelList::kAnimScrollUp, kDown = MovieChannelList::kAnimScrollDown;
    // In each scrolling row, slot 0 is the page being left. The new page is in slot 1 when
    // scrolling down and in slot 2 when scrolling up: 9 -> 4 leaves page 3 for page 1 and gives
    // {3, 1, 2}, while 2 -> 3 leaves page 0 for page 1 and gives {0, 1, 1}. Moves within one page,
    // such as 22 -> 21, scroll nothing.
    const Case cases[] = {
        {0, 23, kDown, {0, 7, 0}}, // wrap backwards: the page beyond is the first again
        {23, 0, kUp, {7, 7, 0}},   // wrap forwards: the page beyond is the last
        {0, 1, MovieChannelList::kAnimNone, {-1, -1, -1}},
        {22, 21, MovieChannelList::kAnimNone, {-1, -1, -1}},
        {2, 3, kUp, {0, 1, 1}},
        {3, 8, kUp, {1, 2, 2}},
        {5, 2, kDown, {1, 0, 7}},
        {9, 4, kDown, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        // Each case gets its own list, so a scroll still running from the case before cannot
        // count. The first move passes false to place the cursor without a scroll; only the second
        // move is under test.
        MovieChannelList fresh;
        fresh.load();
        fresh.moveCursor(c.from, false);
        fresh.moveCursor(c.to, true);
        const bool up = playing(fresh.getLayout(), "image_scroll_up");
        const bool down = playing(fresh.getLayout(), "image_scroll_down");
        EXPECT_EQ(up, c.scroll == kUp) << c.from << " -> " << c.to;
        EXPECT_EQ(down, c.scroll == kDown) << c.from << " -> " << c.to;
        if (c.scroll != MovieChannelList::kAnimNone) {
            EXPECT_EQ(fresh.getAnimKind(), c.scroll);
            EXPECT_EQ(fresh.getShownPages(), c.pictures) << c.from << " -> " << c.to;
        } else {
            // Only slot 1 is compared here, not the whole -1 triple from the table, because slot 0
            // already holds page 0 after load().
            EXPECT_EQ(fresh.getShownPages()[1], -1) << "no scroll, no pictures";
        }
        EXPECT_EQ(fresh.getCursor(), c.to);
        EXPECT_EQ(fresh.getPage(), c.to / 3);
        EXPECT_EQ(fresh.getRow(), c.to % 3);
        EXPECT_EQ(fresh.isAnimating(), c.scroll != MovieChannelList::kAnimNone);
    }
}

TEST_F(MovieChannelListTest, TheDotAndHighlightFollowTheCursorAndOutOfRangeMovesChangeNothing) {
    // Entry 7 is page 2, row 1 (7 / 3 and 7 % 3), hence dot 0002 and highlight 0001.
    list.moveCursor(7, true);
    EXPECT_TRUE(visible("ten_on_0002"));
    EXPECT_FALSE(visible("ten_on_0000"));
    EXPECT_TRUE(visible("Null_hilight0001"));
    EXPECT_FALSE(visible("Null_hilight0000"));
    EXPECT_EQ(list.currentMovie(), 11);
    // Valid entries are 0 to 23. The values just outside are ignored rather than wrapped, so
    // wrapping is up to the caller, who passes 23 or 0.
    for (int bad : {-1, 24, 1000}) {
        list.moveCursor(bad, true);
        EXPECT_EQ(list.getCursor(), 7) << bad;
        EXPECT_EQ(list.currentMovie(), 11) << bad;
    }
}

TEST_F(MovieChannelListTest, FinishScrollJumpsTheScrollToItsEnd) {
    // Entry 3 is the first of page 1, so this move from entry 0 starts the upward scroll.
    list.moveCursor(3, true);
    ASSERT_TRUE(list.isAnimating());
    list.finishScroll();
    EXPECT_FALSE(list.isAnimating());
    const vxgl::scl::CAnimatorBase* scroll = list.getLayout()->findAnimator("image_scroll_up");
    EXPECT_FLOAT_EQ(scroll->getCurrentFrame(), scroll->getEndFrame());
}

TEST_F(MovieChannelListTest, OpeningStartsTheArrowAfterTheListAndTheResultWaitsForTheClose) {
    list.close(5);
    EXPECT_EQ(list.getResult(), 5) << "closing a closed list only stores the result";
    EXPECT_FALSE(playing(list.getLayout(), "bg_out"));

    list.open();
    EXPECT_TRUE(list.isAnimating());
    // Opening clears the 5 stored by the earlier close, so 0 means that no result is ready yet.
    EXPECT_EQ(list.getResult(), 0);
    frames(3);
    EXPECT_FALSE(playing(list.getLayout(), "list_arrow"));
    frames(8);
    EXPECT_TRUE(playing(list.getLayout(), "list_arrow"));
    // The arrow loop is playing at this point, yet it does not count as animating; otherwise an
    // open list would never become idle.
    EXPECT_FALSE(list.isAnimating());

    // Leaves a scroll running on purpose, to show that close() stops it together with the arrow
    // before the closing animation plays.
    list.moveCursor(3, true);
    list.close(1);
    EXPECT_FALSE(playing(list.getLayout(), "list_arrow"));
    EXPECT_FALSE(playing(list.getLayout(), "image_scroll_up"));
    EXPECT_TRUE(playing(list.getLayout(), "list_bg_out"));
    for (int i = 0; i < 3; ++i) {
        // The result is read before each frame, so it must still be 0 right after close() and
        // after one and two updates.
        EXPECT_EQ(list.getResult(), 0) << "while bg_out plays";
        frames(1);
    }
    frames(8);
    EXPECT_EQ(list.getResult(), 1);

    list.open();
    frames(12);
    EXPECT_TRUE(playing(list.getLayout(), "list_arrow")) << "the arrow starts again on each opening";
}
