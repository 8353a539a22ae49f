// The making background: which animations each transition request plays, the chained steps and
// busy state around them, the boxes' placement on the background's anchors, and layouts that are
// missing altogether.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MenuLayoutFixtures.h"
#include "menu/MakingBackground.h"
#include "screenlayout/PaneBase.h"

using menutest::kFrame;
using menutest::playing;

namespace {

// These lists serve twice: addLayouts builds the fixture animations from them, and playingSet
// looks only for these names. An animation that is not listed here would neither exist in the
// fixture nor show up in a comparison.
const std::vector<std::string> kBackgroundTags = {
    "Tag_bg_mkg_all_IN", "Tag_bg_mkg_all_OUT", "Tag_bg_mkg_OUT",   "Tag_bg_crt_IN",
    "Tag_bg_mmr_IN",     "Tag_bg_crt_mkg_IN",  "Tag_bg_mmr_mkg_IN"};
// The expected sets below repeat these strings literally, topmanu included, so a changed spelling
// has to be changed in both places.
const std::vector<std::string> kTopTags = {"Tag_mkg_topmanu_IN", "Tag_mkg_topmenu_OUT"};
const std::vector<std::string> kBoxTags = {"Tag_bg_all_IN", "Tag_bg_all_OUT", "Tag_bg_mkg_col_0_LOOP",
                                           "Tag_bg_mkg_col_1_LOOP", "Tag_bg_mkg_col_2_LOOP"};

// Fixture around one MakingBackground. A test that needs layouts calls addLayouts before
// bg.load(). The tests then drive the background by requests and frames, and compare what plays as
// sets of names.
class MakingBackgroundTest : public menutest::LayoutTest {
protected:
    // Anchor i is 100 + i wide; the anchors named in missingAnchors are left out.
    void addLayouts(const std::set<int>& missingAnchors = {}) {
        std::vector<layoutfile::LayoutPaneDescription> anchors;
        for (int i = 0; i < MakingBackground::kBoxCount; ++i) {
            if (missingAnchors.count(i) != 0)
                continue;
            char name[32];
            // Two digits with a leading zero: index 3 gives "Null_15_making_box_03".
            std::snprintf(name, sizeof name, "Null_15_making_box_%02d", i);
            // The width differs per anchor, so a box placed on the wrong anchor shows in its size.
            anchors.push_back({name, 0, false, int16_t(100 + i), 50});
        }
        menutest::addLayout("15_making_bg", anchors, kBackgroundTags);
        menutest::addLayout("15_making_top", {}, kTopTags);
        // The pane's own 20 x 20 matches no anchor, which makes a box that was never placed
        // recognisable.
        menutest::addLayout("15_making_box", {{"bg_mkg_col_0000", 1, false, 20, 20}}, kBoxTags);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            bg.update(kFrame);
    }
    // Every animation of the twelve layouts that plays, as "bg:", "top:" or "box<i>:" and its name.
    std::set<std::string> playingSet() const {
        // The prefixes keep equal tags of different boxes apart. Since whole sets are compared, an
        // animation that should have stopped fails a test just as a missing one does.
        std::set<std::string> names;
        for (const std::string& tag : kBackgroundTags)
            if (playing(bg.getBackgroundLayout(), tag.c_str()))
                names.insert("bg:" + tag);
        for (const std::string& tag : kTopTags)
            if (playing(bg.getTopLayout(), tag.c_str()))
                names.insert("top:" + tag);
        for (int i = 0; i < MakingBackground::kBoxCount; ++i)
            for (const std::string& tag : kBoxTags)
                if (playing(bg.getBoxLayout(i), tag.c_str()))
                    names.insert("box" + std::to_string(i) + ":" + tag);
        return names;
    }
    // Must build its names exactly as playingSet does, or the comparisons can never match.
    static std::set<std::string> everyBox(const std::string& tag) {
        std::set<std::string> names;
        for (int i = 0; i < MakingBackground::kBoxCount; ++i)
            names.insert("box" + std::to_string(i) + ":" + tag);
        return names;
    }
    // The first set is taken by value, so the merge changes a copy and calls can be nested.
    static std::set<std::string> unite(std::set<std::string> a, const std::set<std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
    }
    // GoogleTest creates a new fixture for each test, so no state passes between tests. Within a
    // test, the cases of a loop share this object.
    MakingBackground bg;
};

} // namespace

TEST_F(MakingBackgroundTest, EachRequestStopsEverythingAndPlaysItsAnimations) {
    addLayouts();
    bg.load();
    struct Case {
        const char* name;
        std::function<void(MakingBackground&)> request;
        std::set<std::string> plays;
        // The second playAllIn below leaves kStepColourLoops pending. A request with a chained
        // step of its own replaces it, as enterCrt does with kStepCraftIn; playAllOut and the
        // MkgIn requests leave it standing.
        int32_t pending; // with the colour step pending before the request
    };
    // The idle state: three loops on every box, nothing on the background or top layout.
    const std::set<std::string> loops =
        unite(unite(everyBox("Tag_bg_mkg_col_0_LOOP"), everyBox("Tag_bg_mkg_col_1_LOOP")),
              everyBox("Tag_bg_mkg_col_2_LOOP"));
    const Case cases[] = {
        {"playAllIn", &MakingBackground::playAllIn,
         unite({"bg:Tag_bg_mkg_all_IN", "top:Tag_mkg_topmanu_IN"}, everyBox("Tag_bg_all_IN")),
         MakingBackground::kStepColourLoops},
        {"playAllOut", &MakingBackground::playAllOut,
         unite({"bg:Tag_bg_mkg_all_OUT", "top:Tag_mkg_topmenu_OUT"}, everyBox("Tag_bg_all_OUT")),
         MakingBackground::kStepColourLoops},
        {"enterCrt",
         &MakingBackground::enterCrt,
         {"bg:Tag_bg_mkg_OUT", "top:Tag_mkg_topmenu_OUT"},
         MakingBackground::kStepCraftIn},
        {"enterMmr",
         &MakingBackground::enterMmr,
         {"bg:Tag_bg_mkg_OUT", "top:Tag_mkg_topmenu_OUT"},
         MakingBackground::kStepMemoryIn},
        {"leaveCrt", &MakingBackground::leaveCrt, {"bg:Tag_bg_crt_IN"}, MakingBackground::kStepCraftLeft},
        {"leaveMmr", &MakingBackground::leaveMmr, {"bg:Tag_bg_mmr_IN"}, MakingBackground::kStepMemoryLeft},
        {"playCrtMkgIn",
         &MakingBackground::playCrtMkgIn,
         {"bg:Tag_bg_crt_mkg_IN"},
         MakingBackground::kStepColourLoops},
        {"reverseCrtMkgIn",
         &MakingBackground::reverseCrtMkgIn,
         {"bg:Tag_bg_crt_mkg_IN"},
         MakingBackground::kStepColourLoops},
        {"playMmrMkgIn",
         &MakingBackground::playMmrMkgIn,
         {"bg:Tag_bg_mmr_mkg_IN"},
         MakingBackground::kStepColourLoops},
        {"reverseMmrMkgIn",
         &MakingBackground::reverseMmrMkgIn,
         {"bg:Tag_bg_mmr_mkg_IN"},
         MakingBackground::kStepColourLoops},
    };
    for (const Case& c : cases) {
        // From the idle menu with its colour loops running...
        bg.playAllIn();
        // Long enough for the opening animations to end and for the pending step to start the
        // loops.
        frames(12);
        ASSERT_EQ(playingSet(), loops) << c.name;
        ASSERT_FALSE(bg.isBusy()) << "the colour loops do not count";
        // ...with a new opening pending, so that keeping or replacing it shows.
        bg.playAllIn();
        // The opening has only just started here, so an exact match also proves that the request
        // stopped it. Direction is invisible in the set: playCrtMkgIn and reverseCrtMkgIn expect
        // the same name.
        c.request(bg);
        EXPECT_EQ(playingSet(), c.plays) << c.name;
        EXPECT_EQ(bg.getPending(), c.pending) << c.name;
        EXPECT_TRUE(bg.isBusy()) << c.name;
    }
}

TEST_F(MakingBackgroundTest, BackwardsRequestsStartAtTheEndAndRunToTheStart) {
    addLayouts();
    bg.load();
    bg.reverseCrtMkgIn();
    const vxgl::scl::CAnimatorBase* animator = bg.getBackgroundLayout()->findAnimator("Tag_bg_crt_mkg_IN");
    ASSERT_NE(animator, nullptr);
    // Checked before any update, because the first frame already moves the animation away from its
    // end.
    EXPECT_FLOAT_EQ(animator->getCurrentFrame(), animator->getEndFrame());
    frames(3);
    EXPECT_LT(animator->getCurrentFrame(), animator->getEndFrame());
    frames(10);
    EXPECT_FALSE(animator->isPlaying());
    // Nothing was pending before the request, so the background is idle as soon as this one
    // animation ends.
    EXPECT_FALSE(bg.isBusy());
}

TEST_F(MakingBackgroundTest, AChainedStepKeepsItBusyUntilUpdateStartsIt) {
    addLayouts();
    bg.load();
    struct Case {
        std::function<void(MakingBackground&)> request;
        const char* waitsFor;
        std::set<std::string> chained;
    };
    const Case cases[] = {
        {&MakingBackground::enterCrt, "Tag_bg_mkg_OUT", {"bg:Tag_bg_crt_IN"}},
        {&MakingBackground::enterMmr, "Tag_bg_mkg_OUT", {"bg:Tag_bg_mmr_IN"}},
        {&MakingBackground::leaveCrt, "Tag_bg_crt_IN", {"top:Tag_mkg_topmanu_IN", "bg:Tag_bg_mkg_OUT"}},
        {&MakingBackground::leaveMmr, "Tag_bg_mmr_IN", {"top:Tag_mkg_topmanu_IN", "bg:Tag_bg_mkg_OUT"}},
    };
    for (const Case& c : cases) {
        c.request(bg);
        // Run the layouts alone until the request's animations have ended.
        for (int i = 0; i < 20 && playing(bg.getBackgroundLayout(), c.waitsFor); ++i) {
            // Updating the layouts directly goes around bg.update, which is what starts a chained
            // step. The top layout has to advance too, since enterCrt and enterMmr also play its
            // OUT animation and the set must be empty afterwards.
            bg.getBackgroundLayout()->update(kFrame);
            bg.getTopLayout()->update(kFrame);
        }
        // The loop above gives up after 20 frames; this tells a finished animation from one that
        // never ended.
        ASSERT_FALSE(playing(bg.getBackgroundLayout(), c.waitsFor));
        EXPECT_TRUE(playingSet().empty());
        EXPECT_TRUE(bg.isBusy()) << c.waitsFor << ": the chained step is still pending";
        // A single update has to start the chained step and clear the pending value.
        bg.update(kFrame);
        EXPECT_EQ(playingSet(), c.chained) << c.waitsFor;
        EXPECT_EQ(bg.getPending(), MakingBackground::kNoStep);
        EXPECT_TRUE(bg.isBusy()) << "busy while the chained animation plays";
        // Lets the chained animation end, so the next case starts from an idle background.
        frames(12);
        EXPECT_FALSE(bg.isBusy());
    }
}

TEST_F(MakingBackgroundTest, GoingOutKeepsAPendingStepWhichRunsAfterTheOutAnimations) {
    addLayouts();
    bg.load();
    bg.enterCrt();
    bg.playAllOut();
    EXPECT_EQ(bg.getPending(), MakingBackground::kStepCraftIn);
    // The count has to fall in a window: enough frames for the OUT animations to end and the step
    // to start, too few for Tag_bg_crt_IN to finish.
    frames(8);
    EXPECT_TRUE(playing(bg.getBackgroundLayout(), "Tag_bg_crt_IN"));
    EXPECT_FALSE(playing(bg.getBackgroundLayout(), "Tag_bg_mkg_all_OUT"));
}

TEST_F(MakingBackgroundTest, BoxesTakeTheirAnchorsPlacementUnlessAPaneIsMissing) {
    // Only anchor 3 is left out, so box 3 must keep its own 20 x 20 while its neighbours still
    // follow theirs: box 4 becomes 104 x 50.
    addLayouts({3});
    bg.load();
    for (int i = 0; i < MakingBackground::kBoxCount; ++i) {
        const vxgl::scl::CPaneBase* colour = bg.getBoxLayout(i)->findPane("bg_mkg_col_0000");
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->getSize()[0], i == 3 ? 20 : 100 + i) << "box " << i;
        EXPECT_EQ(colour->getSize()[1], i == 3 ? 20 : 50) << "box " << i;
    }
}

TEST_F(MakingBackgroundTest, WithoutLayoutsEveryRequestEndsAtOnce) {
    // addLayouts is deliberately not called, so the load finds none of the fixture's layouts.
    bg.load();
    using Request = void (MakingBackground::*)();
    for (Request request :
         {&MakingBackground::playAllIn, &MakingBackground::enterCrt, &MakingBackground::leaveMmr,
          &MakingBackground::playAllOut, &MakingBackground::reverseMmrMkgIn}) {
        (bg.*request)();
        // enterCrt and leaveMmr chain a step, so this one update must also clear what is pending,
        // or the background would stay busy.
        bg.update(kFrame);
        EXPECT_FALSE(bg.isBusy());
        // Drawing has no result to compare; both calls just have to return without layouts.
        bg.draw();
        bg.drawPictures();
    }
}
