// The town map mode: its sequence of modes for a first visit and a revisit, the visited slots it
// records in the save section, the landmark sounds, the hold and the refused point arguments.
#include <set>

#include "../../core/MenuFilesSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "ambrix/file/PathAlias.h"
#include "field/townmap/TownMapDebug.h"
#include "field/townmap/TownMapManager.h"
#include "field/townmap/TownMapWin.h"
#include "save/sections/UserDataTownMap.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "core/CoreProbe.h"

using namespace modetest;

namespace {

constexpr float kTownMapDt = 1.0f / 60.0f;

class TownMapTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        TownMapManager::registerCreator(true);
        // The visited slots live in the save data and not in the mode, so they would carry over
        // from test to test. They are cleared on both sides, since a leftover slot would turn a
        // first visit into a revisit with another sequence of modes.
        UserDataTownMap::clearVisited();
        // Frames 0..53 for the landmark's reveal, 0..30 for the marker, as the presentation uses.
        addLayout("10_town_map", {"townmap_root", "townmap_bg", "townmap_pic_03", "townmap_pic_99"},
                  {{"Grp_hassei_03", 0, 53, {"townmap_pic_03"}}, {"Grp_hassei_99", 0, 53, {"townmap_pic_99"}}});
        addLayout("10_town_map_point_1", {"Root_town_map_point_1"},
                  {{"Grp_point1", 0, 30, {"Root_town_map_point_1"}}});
    }
    void TearDown() override {
        UserDataTownMap::clearVisited();
        SmallModeTest::TearDown();
    }

    // The request is processed at once, so the mode is on layer 0 when this returns, but no frame
    // has run yet. A refused argument still gives a mode, only one without a window.
    TownMapManager* open(int32_t argument) {
        GAMEMODE_CREATE_DATA request;
        request.setTownMap(argument);
        manager->requestPush(0, request);
        manager->processRequests();
        return top<TownMapManager>(0);
    }

    // The three lists run in parallel: index i is the i-th mode entered, not the mode number. On a
    // revisit, whose modes are 0, 3, 4, 5, 6, index 2 is therefore mode 4.
    struct Run {
        std::vector<int32_t> modes;  // each mode once, in the order entered
        std::vector<int32_t> framesInMode;
        int frames = 0;
        // Effects seen playing during each mode.
        std::vector<std::set<int32_t>> effectsDuring;
    };
    // Frames until the mode has left layer 0 (or the limit), pressing decide on the frames of
    // pressMode when asked.
    Run runToEnd(int32_t pressMode = -1, int limit = 2000) {
        Run run;
        while (top<TownMapManager>(0) != nullptr && run.frames < limit) {
            TownMapWin* window = top<TownMapManager>(0)->getWindow();
            const int32_t current = window != nullptr ? window->getMode() : -1;
            // Pressed on every other frame, so each press is a new one.
            const bool press = current == pressMode && !run.framesInMode.empty() && run.framesInMode.back() % 2 == 1;
            holdKeys(press ? std::initializer_list<const char*>{"ENTER"} : std::initializer_list<const char*>{});
            frame(kTownMapDt);
            ++run.frames;
            // The mode may have left during the frame, so the window is fetched again and not
            // reused. A frame that ends without a window counts in the total but belongs to no
            // mode.
            window = top<TownMapManager>(0) != nullptr ? top<TownMapManager>(0)->getWindow() : nullptr;
            const int32_t after = window != nullptr ? window->getMode() : -1;
            if (after < 0)
                continue;
            // A frame is booked to the mode it ends in, so the frame that changes the mode is the
            // first of the new one.
            if (run.modes.empty() || run.modes.back() != after) {
                run.modes.push_back(after);
                run.framesInMode.push_back(0);
                run.effectsDuring.emplace_back();
            }
            ++run.framesInMode.back();
            for (int32_t id : sound.effects())
                run.effectsDuring.back().insert(id);
        }
        holdKeys({});
        return run;
    }
};

class TownMapDebugTest : public TownMapTest {
protected:
    void SetUp() override {
        TownMapTest::SetUp();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        menuFiles.install();
        debug = createGameObject<TownMapDebug>(manager);
        ASSERT_NE(debug, nullptr);
        step();
    }
    void TearDown() override {
        destroyGameObject(debug);
        ambrix::destroyPathAliasTable();
        TownMapTest::TearDown();
    }
    // The debug mode is driven directly and not through the manager's frame, so the requests it
    // makes stay queued until a test processes them.
    void step() {
        debug->animate(kTownMapDt);
        debug->update(kTownMapDt);
        debug->render();
    }
    // The step with the key released makes the next press of the same key a new one, which the
    // fifteen steps down the list depend on.
    void press(const char* key) {
        holdKeys({key});
        step();
        holdKeys({});
        step();
    }

    MenuFiles menuFiles;
    TownMapDebug* debug = nullptr;
};

} // namespace

TEST_F(TownMapTest, FirstVisitRecordsTheSlotAndPlaysBothLandmarkSounds) {
    TownMapManager* mode = open(3);
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->getWindow(), nullptr);
    EXPECT_EQ(mode->getWindow()->getPoint(), 3);
    const Run run = runToEnd();
    // A first visit passes through 1 and 2 and leaves out 3. Since the first three modes are 0, 1
    // and 2, the indices used below happen to equal the mode numbers.
    EXPECT_EQ(run.modes, (std::vector<int32_t>{0, 1, 2, 4, 5, 6}));
    EXPECT_TRUE(UserDataTownMap::isVisited(3));
    EXPECT_FALSE(UserDataTownMap::isVisited(4));
    // The reveal's sound starts with mode 1; the marker's sound only once its frame 22 is reached.
    ASSERT_EQ(run.effectsDuring.size(), 6u);
    EXPECT_TRUE(run.effectsDuring[1].count(TownMapWin::kSeLandmark));
    EXPECT_FALSE(run.effectsDuring[1].count(TownMapWin::kSeLandmarkOn));
    EXPECT_TRUE(run.effectsDuring[2].count(TownMapWin::kSeLandmarkOn));
    EXPECT_EQ(manager->getTopMode(0), nullptr);
}

TEST_F(TownMapTest, RevisitSkipsTheRevealModesAndHoldsOneAndAHalfSeconds) {
    UserDataTownMap::setVisited(3, true);
    ASSERT_NE(open(3), nullptr);
    const Run run = runToEnd();
    EXPECT_EQ(run.modes, (std::vector<int32_t>{0, 3, 4, 5, 6}));
    // The hold ends in the first update after its timer has passed 1.5 s, counted from its entry.
    ASSERT_EQ(run.framesInMode.size(), 5u);
    // Index 2 is mode 4, the hold. At 60 frames a second 1.5 s is 90 frames, so the hold has to
    // last longer than that but stay under about 93 frames.
    const float held = float(run.framesInMode[2]) * kTownMapDt;
    EXPECT_GT(held, TownMapWin::kHoldSeconds);
    EXPECT_LT(held, TownMapWin::kHoldSeconds + 3 * kTownMapDt);
    EXPECT_TRUE(run.effectsDuring[1].count(TownMapWin::kSeLandmarkOn));
}

TEST_F(TownMapTest, DecideInTheMarkerModeJumpsToTheEndAndTheSoundStillPlays) {
    ASSERT_NE(open(3), nullptr);
    const Run unpressed = runToEnd();
    // The first run recorded slot 3 as visited. Without this the second run would be a revisit,
    // and the two mode lists could not be equal.
    UserDataTownMap::clearVisited();
    ASSERT_NE(open(3), nullptr);
    const Run pressed = runToEnd(TownMapWin::kModeMarker);
    ASSERT_EQ(pressed.modes, unpressed.modes);
    EXPECT_LT(pressed.framesInMode[2], unpressed.framesInMode[2]);
    // The first press falls on the mode's second frame, so fewer than 5 frames are enough. The
    // marker's sound must be heard all the same, although its frame 22 was never reached by
    // playing.
    EXPECT_LT(pressed.framesInMode[2], 5);
    EXPECT_TRUE(pressed.effectsDuring[2].count(TownMapWin::kSeLandmarkOn));
}

TEST_F(TownMapTest, DecideShortensTheHold) {
    UserDataTownMap::setVisited(3, true);
    ASSERT_NE(open(3), nullptr);
    const Run run = runToEnd(TownMapWin::kModeHold);
    ASSERT_EQ(run.modes, (std::vector<int32_t>{0, 3, 4, 5, 6}));
    // Undisturbed, the hold takes over 90 frames; the press on its second frame has to end it
    // almost at once.
    EXPECT_LT(run.framesInMode[2], 5);
}

TEST_F(TownMapTest, ArgumentsFifteenAndNinetyNineShowTheSchoolInSlotFifteen) {
    for (int32_t argument : {15, 99}) {
        SCOPED_TRACE(argument);
        UserDataTownMap::clearVisited();
        TownMapManager* mode = open(argument);
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->getWindow(), nullptr);
        EXPECT_EQ(mode->getWindow()->getPoint(), 99);
        const Run run = runToEnd();
        // Six modes are the first-visit sequence, which shows that the slot had not been recorded
        // before the run. It must be cleared for each argument because 15 and 99 share it.
        EXPECT_EQ(run.modes.size(), 6u);
        EXPECT_TRUE(UserDataTownMap::isVisited(99));
        // The reveal that played is the school's (53 frames), not a missing animation.
        EXPECT_GT(run.framesInMode[1], 40);
        EXPECT_EQ(manager->getTopMode(0), nullptr);
    }
}

TEST_F(TownMapTest, ArgumentsWithoutASlotAreRefusedAndTheModeLeaves) {
    for (int32_t argument : {-1, 16, 98, 100, 1000}) {
        SCOPED_TRACE(argument);
        // The refused values sit at the edges of what is accepted: below 0, just past 15, and on
        // both sides of 99.
        EXPECT_EQ(TownMapManager::pointOfArgument(argument), -1);
        TownMapManager* mode = open(argument);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->getWindow(), nullptr);
        frame(kTownMapDt);
        EXPECT_EQ(manager->getTopMode(0), nullptr);
    }
    // Walks all sixteen slots, the last of which belongs to point 99, to make sure that a refused
    // argument records nothing.
    for (int32_t point = 0; point < 16; ++point)
        EXPECT_FALSE(UserDataTownMap::isVisited(point == 15 ? 99 : point));
}

TEST_F(TownMapDebugTest, ChoosingARowOpensTheTownMapForItsPoint) {
    ASSERT_NE(debug->getMenu(), nullptr);
    ASSERT_EQ(debug->getMenu()->getEntryCount(), size_t(TownMapDebug::kPointRows));
    const std::vector<std::string>& rows = debug->getMenu()->getEntries();
    EXPECT_EQ(rows[15].substr(0, 4), "99. ");
    EXPECT_EQ(rows[3].substr(0, 4), "03. ");
    for (int i = 0; i < 15; ++i)
        press("DOWN_ARROW");
    ASSERT_EQ(debug->getMenu()->getCursor(), 15);
    press("ENTER");
    step();
    EXPECT_EQ(debug->getChosenRow(), 15);
    // Back on the list, which the town map covers until it closes.
    EXPECT_EQ(debug->getMode(), 0);
    EXPECT_TRUE(debug->getMenu()->isActive());
    // Choosing the row only queued the town map. It is created here, which is why the list could
    // still be checked as active just before.
    manager->processRequests();
    TownMapManager* town = top<TownMapManager>(0);
    ASSERT_NE(town, nullptr);
    ASSERT_NE(town->getWindow(), nullptr);
    EXPECT_EQ(town->getWindow()->getPoint(), 99);
}

TEST_F(TownMapDebugTest, CancelClosesTheDebugMode) {
    press("ESC");
    EXPECT_EQ(debug->getMenu(), nullptr);
    EXPECT_EQ(debug->getMode(), -1);
    // Cancel takes the menu down at once, but leaving the mode is only asked for: one request
    // waits in the layer's queue and is not processed here.
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 1u);
}
