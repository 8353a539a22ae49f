// The calendar HUD over a small scene file: the hand turning through passing days, jumping, staying
// while auto-sync is off, its speeds within a day, the date-gap rule, the images, the visibility
// switch and the slide.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "PackArchiveTestSupport.h"
#include "platform/system/Crt.h"
#include "save/sections/UserDataDate.h"
#include "ui/overlays/CalendarHud.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"

namespace {

// At the top speed of 6 degrees a frame a revolution takes 360 / 6 = 60 of these steps, the base
// of the frame counts below.
constexpr float kHudFrame = 1.0f / 60.0f;
// Hand angles are in radians, while hand speeds are in degrees a frame.
constexpr float kHudTurn = 6.2831853f;

// Read by the sky source on request, so a test changes the weather by assigning here; -1 stands
// for no field world.
int32_t g_hudSkyPreset = -1;

class CalendarHudTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        // The tests look these nodes up by CalendarHud's own path constants, so the names,
        // calender included, have to match them.
        const std::string scene = "<root><node name='calender'>"
                                  "<node name='clock_hand'/><image name='time_view'/><image name='weather'/>"
                                  "<node name='gear01'><image name='gear'/></node>"
                                  "<node name='gear02'><image name='gear'/></node>"
                                  "</node></root>";
        // File, sources and date have to be in place before a test first calls getInstance(): that
        // builds the HUD, which then loads the scene and takes its time-of-day image from the
        // source.
        writeFile(CalendarHud::kScenePath, packtest::bytesOf(scene));
        CalendarHudSources sources;
        sources.timeOfDayImage = [] { return 2; };
        sources.skyPresetId = [] { return g_hudSkyPreset; };
        CalendarHud::setSources(sources);
        g_hudSkyPreset = -1;
        UserDataDate::setDay(10);
    }
    // The HUD is one shared instance, so it is destroyed here or the next test would inherit its
    // dates, anchor and flags. The sources and the current date outlive a test as well and are put
    // back.
    void TearDown() override {
        CalendarHud::destroyInstance();
        CalendarHud::setSources(CalendarHudSources());
        UserDataDate::resetToStartDate();
        packtest::FileSystemTest::TearDown();
    }
    // The clock hand's turn as the scene draws it (NaN without the node, so no check passes).
    static float handAngle(CalendarHud& hud) {
        UINode* hand = UINode::findNode(hud.getScene().getRoot(), CalendarHud::kHandNode);
        return hand != nullptr ? hand->getRotationZ() : std::nanf("");
    }
    // The search is limited to image nodes, which makes the downcast valid; a path that is not
    // found stays null through the cast.
    static UIImage* image(CalendarHud& hud, const char* path) {
        return static_cast<UIImage*>(UINode::findNode(hud.getScene().getRoot(), path, UI_NODE_KIND_IMAGE));
    }
    // Frames until the hand stops (at most limit); answers the frames run.
    static int runUntilStopped(CalendarHud& hud, int limit) {
        int frames = 0;
        do {
            hud.update(kHudFrame);
            ++frames;
        } while (hud.getHandSpeed() != 0.0f && frames < limit);
        return frames;
    }
};

TEST_F(CalendarHudTest, ThreeDaysPassingTurnTheHandThreeTimesAtSixDegreesAFrameAndStopAtMidnight) {
    // Built on day 10, so the dial starts there and the later step to day 13 is three revolutions.
    CalendarHud* hud = CalendarHud::getInstance();
    ASSERT_TRUE(hud->getScene().isLoaded());
    EXPECT_EQ(CalendarHud::findInstance(), hud);
    hud->update(kHudFrame);
    EXPECT_EQ(hud->getHandSpeed(), 0.0f) << "at rest on today's midnight";

    UserDataDate::setDay(13);
    int dialChanges = 0;
    int32_t dial = hud->getDialDate().getDay();
    int frames = 0;
    // The bound makes a hand that never stops fail the frame count instead of hanging the test;
    // about 180 frames are expected.
    for (; frames < 400; ++frames) {
        hud->update(kHudFrame);
        // The stopping frame leaves before a dial change would be counted. The three changes
        // expected below must therefore be seen while the hand still turns, so the dial reaches 13
        // before the speed drops to 0.
        if (hud->getHandSpeed() == 0.0f)
            break;
        EXPECT_FLOAT_EQ(hud->getHandSpeed(), CalendarHud::kMaxHandSpeed);
        if (hud->getDialDate().getDay() != dial) {
            EXPECT_EQ(hud->getDialDate().getDay(), dial + 1) << "one day per revolution";
            dial = hud->getDialDate().getDay();
            ++dialChanges;
        }
    }
    EXPECT_EQ(dialChanges, 3);
    EXPECT_NEAR(frames, 3 * 60, 4) << "60 frames a revolution";
    EXPECT_EQ(hud->getDialDate().getDay(), 13);
    EXPECT_EQ(hud->getShownTime(), (CalendarHud::TimeOfDay{0, 0}));
    EXPECT_FLOAT_EQ(handAngle(*hud), 0.0f);
}

TEST_F(CalendarHudTest, JumpingSetsTheHandInTheSameUpdateAndWithoutAutoSyncItStays) {
    CalendarHud* hud = CalendarHud::getInstance();
    // With jumping on, a single update carries dial and target over four days, from 10 to 14, with
    // no revolutions between.
    hud->setJumpToTarget(true);
    UserDataDate::setDay(14);
    hud->update(kHudFrame);
    EXPECT_EQ(hud->getDialDate().getDay(), 14);
    EXPECT_EQ(hud->getTargetDate().getDay(), 14);

    hud->setJumpToTarget(false);
    hud->setAutoSync(false);
    UserDataDate::setDay(20);
    // 100 frames are more than the 60 of a full revolution, so a hand that followed the new date
    // would have moved the dial on by now.
    for (int i = 0; i < 100; ++i)
        hud->update(kHudFrame);
    EXPECT_EQ(hud->getDialDate().getDay(), 14);
    EXPECT_EQ(hud->getTargetDate().getDay(), 14);
    EXPECT_FLOAT_EQ(handAngle(*hud), 0.0f);
}

// Within one day a move of m minutes runs at m / 120 degrees a frame, capped at 6; an earlier
// time on the same day gives a negative speed, and the hand does not step for it.
TEST_F(CalendarHudTest, HandSpeedsWithinADay) {
    struct Case {
        CalendarHud::TimeOfDay from, to;
        float speed;
        bool backwards;
    };
    // The speed is the distance in minutes over 120: 6:00 is 360 / 120 = 3, 0:30 is 30 / 120 =
    // 0.25, 10:45 to 12:15 is 90 / 120 = 0.75. 18:00 would give 1080 / 120 = 9 and is capped at 6.
    // From 12:00 back to 6:00 it is -360 / 120 = -3.
    const Case cases[] = {
        {{0, 0}, {6, 0}, 3.0f, false},
        {{0, 0}, {0, 30}, 0.25f, false},
        {{0, 0}, {18, 0}, 6.0f, false},
        {{10, 45}, {12, 15}, 0.75f, false},
        {{12, 0}, {6, 0}, -3.0f, true},
    };
    CalendarHud* hud = CalendarHud::getInstance();
    const CalendarDate today = UserDataDate::getDate();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.hour) + ":" + std::to_string(c.to.minute));
        // Has to be repeated for each case, because startHand measures from where the hand stands.
        // No update runs in between, so the hand does not move during the loop.
        hud->setHandTime(today, c.from);
        hud->startHand(today.getDay(), c.to);
        EXPECT_FLOAT_EQ(hud->getHandSpeed(), c.speed);
        EXPECT_EQ(hud->isBackwards(), c.backwards);
        EXPECT_FLOAT_EQ(hud->getTargetAngle(), CalendarHud::angleOf(c.to));
    }
    // The last case has left the speed at -3. Auto-sync goes off before the update so that the HUD
    // does not take a new target from the date and replace this move.
    const float angle = handAngle(*hud);
    hud->setAutoSync(false);
    hud->update(kHudFrame);
    EXPECT_FLOAT_EQ(handAngle(*hud), angle) << "a negative speed leaves the hand";
    // The dial covers 24 hours a turn, so 6:00 is 6 / 24, a quarter, in line with one revolution a
    // day.
    EXPECT_FLOAT_EQ(CalendarHud::angleOf({6, 0}), kHudTurn / 4.0f);
}

// A date earlier by days (an older save loaded) turns the hand backwards a revolution a day at
// the cap, counting the dial down, and it stops on midnight of the target day.
TEST_F(CalendarHudTest, AnEarlierDateTurnsTheHandBackwardsDayByDayAndStopsAtMidnight) {
    // Set before the HUD is built, so the dial begins on 13 and the way back to 11 is two
    // revolutions.
    UserDataDate::setDay(13);
    CalendarHud* hud = CalendarHud::getInstance();
    hud->update(kHudFrame);
    UserDataDate::setDay(11);
    hud->update(kHudFrame);
    EXPECT_TRUE(hud->isBackwards());
    // Across days the speed stays positive and isBackwards() alone tells the direction; within one
    // day an earlier time gives a negative speed instead.
    EXPECT_FLOAT_EQ(hud->getHandSpeed(), CalendarHud::kMaxHandSpeed);
    float angle = handAngle(*hud);
    int32_t dial = hud->getDialDate().getDay();
    int frames = 0;
    for (; frames < 400 && hud->getHandSpeed() != 0.0f; ++frames) {
        hud->update(kHudFrame);
        const float next = handAngle(*hud);
        // Passing midnight backwards drops the dial by a day and puts the hand at 23:59, so the
        // angle jumps from near 0 to almost a full turn. Such a frame cannot meet the
        // falling-angle check and has its own branch.
        if (hud->getDialDate().getDay() != dial) {
            EXPECT_EQ(hud->getDialDate().getDay(), dial - 1) << "one day back per revolution";
            EXPECT_EQ(hud->getShownTime(), (CalendarHud::TimeOfDay{23, 59}));
            dial = hud->getDialDate().getDay();
        } else if (hud->getHandSpeed() != 0.0f) {
            EXPECT_LT(next, angle) << "frame " << frames;
        }
        angle = next;
    }
    EXPECT_EQ(hud->getHandSpeed(), 0.0f);
    EXPECT_EQ(hud->getDialDate().getDay(), 11);
    EXPECT_EQ(hud->getShownTime(), (CalendarHud::TimeOfDay{0, 0}));
    EXPECT_FLOAT_EQ(handAngle(*hud), 0.0f);
    // Two days at 60 frames each make 120; the update that started the hand ran before the loop
    // and is part of the tolerance.
    EXPECT_NEAR(frames, 2 * 60, 4);
}

TEST_F(CalendarHudTest, TheDateGapKeepsTheStartWithinFiveDaysOfTheTargetOnItsCycle) {
    // Fixes the start date at day 0 before the HUD is built, which makes 0, 5, 10 the days the
    // start can move to.
    UserDataDate::setDay(0);
    CalendarHud* hud = CalendarHud::getInstance();
    UserDataDate::setDay(12);
    hud->update(kHudFrame);
    // The target lies 12 days after the start: 12 mod 5 = 2, so the start moves up to 12 - 2 = 10,
    // two days short of the target.
    EXPECT_EQ(hud->getStartDate().getDay(), 10);
    // Now the start, 10, lies after the target, and the remainder counts from the other side: 7
    // mod 5 = 2, so the start comes down to day 5, two days past the target.
    UserDataDate::setDay(3);
    hud->update(kHudFrame);
    EXPECT_EQ(hud->getStartDate().getDay(), 5) << "seven days back: 3 + 7 mod 5";
}

TEST_F(CalendarHudTest, ImagesTakeOnlyValidIndicesAndTheWeatherFollowsTheSky) {
    CalendarHud* hud = CalendarHud::getInstance();
    UIImage* timeView = image(*hud, CalendarHud::kTimeViewNode);
    UIImage* weather = image(*hud, CalendarHud::kWeatherNode);
    ASSERT_NE(timeView, nullptr);
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(hud->getTimeZoneShown(), 2) << "from the field's time of day at construction";
    EXPECT_EQ(timeView->getImageIndex(), 2);

    // The indices 4 and -1 are refused for the time-of-day image and 5 for the weather. A refused
    // index changes neither the stored value nor the image.
    hud->setTimeZoneImage(4);
    hud->setWeatherImage(5);
    hud->setTimeZoneImage(-1);
    EXPECT_EQ(hud->getTimeZoneShown(), 2);
    EXPECT_EQ(timeView->getImageIndex(), 2);
    // Still -1, as no weather has been shown yet: the sky source has answered -1 so far.
    EXPECT_EQ(hud->getWeatherShown(), -1);

    g_hudSkyPreset = 13; // evening, heavy rain
    // The sky is asked for during update, so a changed preset shows from the next update on.
    hud->update(kHudFrame);
    EXPECT_EQ(hud->getWeatherShown(), 3);
    EXPECT_EQ(weather->getImageIndex(), 3);
    g_hudSkyPreset = -1; // no field world: the image stays
    hud->update(kHudFrame);
    EXPECT_EQ(hud->getWeatherShown(), 3);
}

TEST_F(CalendarHudTest, VisibilityReachesTheCalenderNodeAndDrawRendersTheScene) {
    CalendarHud* hud = CalendarHud::getInstance();
    UINode* node = UINode::findNode(hud->getScene().getRoot(), CalendarHud::kVisibilityNode);
    ASSERT_NE(node, nullptr);
    hud->setActive(false);
    hud->applyVisibility();
    EXPECT_FALSE(node->isVisible());
    // Both draws count as renders, although the first one runs with the node hidden: hiding works
    // on the calender node and does not skip the scene's render.
    const uint32_t renders = hud->getScene().getRenderCount();
    hud->setVisible(true);
    // This draw uses up the mark that applyVisibility() left, which is why the second draw is the
    // one that brings setVisible(true) to the node.
    hud->draw();
    EXPECT_FALSE(node->isVisible()) << "applied this frame already: draw keeps what was applied";
    hud->draw();
    EXPECT_TRUE(node->isVisible()) << "not applied this frame: draw applies it";
    EXPECT_EQ(hud->getScene().getRenderCount(), renders + 2);
}

TEST_F(CalendarHudTest, ASlideSpringsToItsNewAnchorAndASlideToThePresentAnchorDoesNotStart) {
    CalendarHud* hud = CalendarHud::getInstance();
    hud->setAnchorPreset(0);
    // The HUD already stands at preset 0, so there is no way to go and the sliding state must stay
    // off.
    hud->slideToPreset(0);
    EXPECT_FALSE(hud->isSliding());

    hud->slideToPreset(1);
    ASSERT_TRUE(hud->isSliding());
    // At most 600 steps, ten seconds of frames; a spring that does not settle fails the check
    // after the loop instead of hanging.
    for (int i = 0; i < 600 && hud->isSliding(); ++i)
        hud->update(kHudFrame);
    EXPECT_FALSE(hud->isSliding());
    const Vector3& position = hud->getScene().getRoot()->getPosition();
    // Preset 1 puts the root at (540, 240); the tolerance of 1 leaves room for where the spring
    // comes to rest.
    EXPECT_NEAR(position.getX(), 540.0f, 1.0f);
    EXPECT_NEAR(position.getY(), 240.0f, 1.0f);

    // Unlike a slide, setAnchor places the root at once: the position is checked without an update
    // in between.
    hud->setAnchor(1000.0f, 8.0f);
    EXPECT_FALSE(hud->isSliding());
    EXPECT_FLOAT_EQ(hud->getScene().getRoot()->getPosition().getX(), 1000.0f);
}

// The field steps the HUD in a frame job beside other jobs that draw: the slide's wobble is the
// same whether another job drew before each step or not, and that job's draws are the process
// generator's own sequence.
TEST_F(CalendarHudTest, ASlidesWobbleAndTheDrawsOfAJobBesideItDoNotHangOnEachOther) {
    // Seeds first and builds a new HUD after that, so both runs start alike, and a number drawn
    // while the HUD is built would show up as a shift in the process generator's sequence.
    const auto slide = [](bool otherDraws, std::vector<int>* drawn) {
        platform::srand(7);
        CalendarHud::destroyInstance();
        CalendarHud* hud = CalendarHud::getInstance();
        hud->setAnchorPreset(0);
        hud->slideToPreset(1);
        std::vector<float> path;
        for (int i = 0; i < 30; ++i) {
            // One foreign draw before each step makes 30 in all. A wobble fed from the same
            // generator would get other numbers in this run and take another path.
            if (otherDraws)
                drawn->push_back(platform::rand());
            hud->update(kHudFrame);
            const Vector3& position = hud->getScene().getRoot()->getPosition();
            path.push_back(position.getX());
            path.push_back(position.getY());
        }
        return path;
    };
    std::vector<int> none;
    const std::vector<float> quiet = slide(false, &none);
    std::vector<int> drawn;
    // Compared exactly, without tolerance: the 60 coordinates of both runs must be equal float for
    // float.
    EXPECT_EQ(slide(true, &drawn), quiet);
    // The same seed replays the sequence. Had the HUD taken a number from the process generator,
    // the recorded draws would have gaps and differ from this replay.
    platform::srand(7);
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], platform::rand()) << i;
}

TEST_F(CalendarHudTest, WithoutItsSceneTheHudKeepsTheDatesAndDrawsNothing) {
    // SetUp has written the scene file, so it is removed before the first getInstance() tries to
    // load it.
    std::filesystem::remove(m_folder / CalendarHud::kScenePath);
    CalendarHud* hud = CalendarHud::getInstance();
    EXPECT_FALSE(hud->getScene().isLoaded());
    UserDataDate::setDay(11);
    hud->update(kHudFrame);
    // The dates do not depend on the nodes: update runs without hand or images and still follows
    // the day.
    EXPECT_EQ(hud->getTargetDate().getDay(), 11);
    hud->draw();
    // draw() may be called without a loaded scene, but it must not reach the scene's render.
    EXPECT_EQ(hud->getScene().getRenderCount(), 0u);
}

} // namespace
