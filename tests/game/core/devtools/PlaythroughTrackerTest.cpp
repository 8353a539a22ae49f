// The playthrough's milestone lines and summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/devtools/PlaythroughTracker.h"
#include "core/CoreProbe.h"

namespace {

// Feeds the tracker scenario text, then plays the run by calling step, reach, miss and endRun with
// frame numbers, and checks the summary. A milestone starts open and settles once, as reached or
// missed; later calls leave that result alone. Scenario lines that try to set a milestone but fail
// still count as expected, so a typing error cannot make a run look complete.
TEST(PlaythroughTrackerTest, ScenarioLinesSetTheMilestonesInOrderAndBadLinesCountAsMissed) {
    PlaythroughTracker tracker;
    tracker.readScenario("480 SPACE\n"
                         "# milestone title by 400\r\n"
                         "#milestone talk by 10\n"              // not the directive: a comment
                         "  # milestone save by 900  \n"
                         "# milestone tilte by 500\n"
                         "# milestone field 700\n"
                         "# milestone title by 800\n"
                         "# milestone field by -3\n"
                         "# milestones are listed below\n");
    ASSERT_TRUE(tracker.isActive());
    EXPECT_TRUE(tracker.isOpen(PLAYTHROUGH_TITLE));
    EXPECT_TRUE(tracker.isOpen(PLAYTHROUGH_SAVE));
    EXPECT_FALSE(tracker.isExpected(PLAYTHROUGH_TALK));
    // Both lines for field are faulty, one without "by" and one with a negative frame, so the
    // milestone itself is never set.
    EXPECT_FALSE(tracker.isExpected(PLAYTHROUGH_FIELD));
    EXPECT_EQ(tracker.getExpectedCount(), 6);
    const std::vector<std::string> lines = tracker.summary();
    // One line for each of the 6 expected entries, valid milestones first and bad lines after
    // them, then the total.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "title open");
    EXPECT_EQ(lines[1], "save open");
    EXPECT_EQ(lines[2], "scenario line 5 \"# milestone tilte by 500\" names no milestone");
    EXPECT_EQ(lines[3], "scenario line 6 \"# milestone field 700\" is not \"# milestone <name> by <frame>\"");
    EXPECT_EQ(lines[4], "scenario line 7 \"# milestone title by 800\" names a milestone a second time");
    EXPECT_NE(lines[5].find("line 8"), std::string::npos);
    EXPECT_EQ(lines[6], "0 of 6 milestones reached");
}

TEST(PlaythroughTrackerTest, AMilestoneIsReachedUpToItsFrameAndMissedAfterIt) {
    PlaythroughTracker tracker;
    tracker.readScenario("# milestone title by 400\n# milestone new-game by 500\n# milestone field by 900\n");
    // Frame 400 is title's own limit and still counts. Stepping to 501 passes the limit of 500 and
    // closes new-game as missed.
    tracker.step(400);
    tracker.reach(PLAYTHROUGH_TITLE, 400, "prompt shown");
    tracker.step(501);
    tracker.reach(PLAYTHROUGH_NEW_GAME, 501); // too late: already missed
    tracker.reach(PLAYTHROUGH_TITLE, 450, "again"); // the first sighting stays
    EXPECT_EQ(tracker.reachedFrame(PLAYTHROUGH_TITLE), 400);
    EXPECT_EQ(tracker.reachedFrame(PLAYTHROUGH_NEW_GAME), -1); // missed
    EXPECT_EQ(tracker.reachedFrame(PLAYTHROUGH_FIELD), -1);    // open
    EXPECT_EQ(tracker.reachedFrame(PLAYTHROUGH_SAVE), -1);     // not expected
    EXPECT_FALSE(tracker.isSettled());
    // Only field is still open, so its limit of 900 is the last one; with nothing open the answer
    // is -1.
    EXPECT_EQ(CoreProbe::lastOpenDeadline(tracker), 900);
    // Ending the run at 600 settles field long before frame 900, and its miss gets a different
    // reason from one whose limit passed.
    tracker.endRun(600);
    EXPECT_TRUE(tracker.isSettled());
    EXPECT_EQ(CoreProbe::lastOpenDeadline(tracker), -1);
    EXPECT_FALSE(tracker.allReached());
    EXPECT_EQ(tracker.summary(), (std::vector<std::string>{"title reached at frame 400: prompt shown",
                                                           "new-game missed: not reached by frame 500",
                                                           "field missed: the run ended at frame 600, before it",
                                                           "1 of 3 milestones reached"}));
}

TEST(PlaythroughTrackerTest, AMissWithAReasonKeepsItAndEveryNameFindsItsMilestone) {
    PlaythroughTracker tracker;
    tracker.readScenario("# milestone save by 100");
    tracker.miss(PLAYTHROUGH_SAVE, "the save-point menu closed without a save");
    // Frame 50 lies within the limit of 100, yet the earlier miss stands and keeps its reason.
    tracker.reach(PLAYTHROUGH_SAVE, 50);
    EXPECT_EQ(tracker.summary().front(), "save missed: the save-point menu closed without a save");
    // Going from number to name and back also proves that no two milestones share a name.
    for (int32_t milestone = 0; milestone < PLAYTHROUGH_MILESTONE_COUNT; ++milestone)
        EXPECT_EQ(PlaythroughTracker::find(PlaythroughTracker::name(milestone)), milestone);
    EXPECT_EQ(PlaythroughTracker::find("?"), -1);
    PlaythroughTracker none;
    none.readScenario("480 SPACE\n484\n");
    EXPECT_FALSE(none.isActive());
    // With no milestones there is nothing open, so an inactive tracker counts as settled from the
    // start.
    EXPECT_TRUE(none.isSettled());
}

} // namespace
