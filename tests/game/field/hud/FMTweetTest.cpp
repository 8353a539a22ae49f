// The party's comments: which comments are candidates for a party, the chance of their kind, the
// area's permission, the pacing between the chooser and the log, chains and their follow-ups, and
// the log's pane per speaker with its minimum time, its wait for free movement and its clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HudLayoutFixtures.h"
#include "field/battle/FMStateAnnihilation.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataTweet.h"
#include "field/states/FMIState.h"
#include "field/states/FMStateCore.h"
#include "field/hud/FMTweet.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/math/Random.h"
#include "screenlayout/AnimatorBase.h"

using hudtest::kFrame;

namespace {

std::string rows(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n"; }

std::string tweetRow(int condition, int member, int afterEvent = -1, int nextId = -1) {
    return "<row condition=\"" + std::to_string(condition) + "\" member=\"" + std::to_string(member) +
           "\" afterEvent=\"" + std::to_string(afterEvent) + "\" nextId=\"" + std::to_string(nextId) +
           "\" voiceId=\"-1\" textId=\"5\"/>\n";
}

// Comments about map 3 of area 7, whose area record allows them unless told otherwise.
class MapTweet : public FMTweet {
public:
    int32_t map = 3;

protected:
    int32_t currentMap() const override { return map; }
};


class FMTweetTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        UserDataEvent::reset();
        info.initialize(0);
        setAreaFlag(1);
        tweets.initialize(0);
        hudtest::addLayout("05_field_tweet", {{"Null_twt_pc00", 0}, {"Null_twt_pc01", 0}, {"Null_twt_pc02", 0},
                                              {"Txt_tweet", 2}, {"fld_twt_msg_base", 1}},
                           {{"Tag_fld_tweet_pc00_in", 6}, {"Tag_fld_tweet_pc00_out", 6},
                            {"Tag_fld_tweet_pc01_in", 6}, {"Tag_fld_tweet_pc01_out", 6},
                            {"Tag_fld_tweet_pc02_in", 6}, {"Tag_fld_tweet_pc02_out", 6}});
        log = std::make_unique<FMTweetLog>();
        chooser.setLog(log.get());
        srand(7);
    }
    void TearDown() override {
        log.reset();
        hudtest::HudTest::TearDown();
        UserDataEvent::reset();
    }
    void setAreaFlag(int flag) {
        ASSERT_TRUE(info.parse(rows("<row map=\"3\" area=\"7\" flag1=\"" + std::to_string(flag) + "\"/>\n")));
    }
    // One game frame of the two jobs, the frame's start on the game thread first.
    void frames(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            log->beginFrame();
            chooser.update(kFrame);
            log->update(kFrame);
        }
    }
    // One frame of the log alone.
    void step() {
        log->beginFrame();
        log->update(kFrame);
    }

    FMDataInformation info;
    FMDataTweet tweets;
    MapTweet chooser;
    std::unique_ptr<FMTweetLog> log;
};

} // namespace

// Condition rows used: 0 generic (chance 0), 1 area 0, 2 area 3, 8 area 9 (chance 100), 15 map 61
// (chance 50), 14 enemies (chance 100).
TEST_F(FMTweetTest, OnlyPartySpeakersWithAnOpenStoryWindowAreCandidates) {
    ASSERT_TRUE(tweets.parse(rows(tweetRow(8, 2) + tweetRow(8, 1, 40) + tweetRow(8, 0))));
    // Speaker 0 is not in the party and the slot -1 matches nothing; speaker 1 waits for event 40.
    const FMPartySpeakers party{-1, 2, 1};
    EXPECT_TRUE(chooser.tweetArea(party, 9));
    ASSERT_EQ(chooser.getMainQueue().size(), 1u);
    EXPECT_EQ(chooser.getMainQueue().front().id, 0);
    EXPECT_EQ(chooser.getMainQueue().front().speaker, 2);

    // The only open candidate is used: nothing more is queued, yet the area still has comments,
    // so the caller does not go on to the next trigger.
    EXPECT_TRUE(chooser.tweetArea(party, 9));
    EXPECT_EQ(chooser.getMainQueue().size(), 1u);
    EXPECT_FALSE(chooser.tweetArea(party, 3)) << "no comment for that area";
    EXPECT_FALSE(chooser.tweetArea({0, -1, -1}, 3));
}

TEST_F(FMTweetTest, KindZeroNeverQueuesAndAForbiddingAreaStopsEveryTrigger) {
    ASSERT_TRUE(tweets.parse(rows(tweetRow(0, 0) + tweetRow(14, 0) + tweetRow(8, 0))));
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(chooser.tweetGeneric({0, -1, -1})) << "chance 0";
    EXPECT_TRUE(chooser.getMainQueue().empty());

    setAreaFlag(0);
    EXPECT_FALSE(chooser.tweetEnemies({0, -1, -1}));
    EXPECT_TRUE(chooser.tweetArea({0, -1, -1}, 9)) << "the area has a comment, though none is queued";
    EXPECT_TRUE(chooser.getMainQueue().empty());
    chooser.map = 200;  // a map without an area record allows none either
    setAreaFlag(1);
    EXPECT_FALSE(chooser.tweetEnemies({0, -1, -1}));
}

TEST_F(FMTweetTest, EnemyCommentsMayRepeatOthersDoNot) {
    ASSERT_TRUE(tweets.parse(rows(tweetRow(14, 1) + tweetRow(8, 1))));
    EXPECT_TRUE(chooser.tweetEnemies({1, -1, -1}));
    EXPECT_TRUE(chooser.tweetEnemies({1, -1, -1}));
    EXPECT_EQ(chooser.getMainQueue().size(), 2u);
    EXPECT_TRUE(chooser.tweetByTrigger(FMTweet::kTriggerArea, {1, -1, -1}, 9));
    EXPECT_FALSE(chooser.tweetByTrigger(FMTweet::kTriggerArea, {1, -1, -1}, 9)) << "used once";
}

TEST_F(FMTweetTest, ADefeatDropsTheCommentsTheChooserStillHolds) {
    ASSERT_TRUE(tweets.parse(rows(tweetRow(8, 0, -1, 2) + tweetRow(2, 1) + tweetRow(8, 1))));
    ASSERT_TRUE(chooser.tweetArea({0, 1, -1}, 9));
    ASSERT_TRUE(chooser.tweetArea({0, 1, -1}, 9));
    ASSERT_EQ(chooser.getChainQueue().size() + chooser.getMainQueue().size(), 3u);
    FMStateAnnihilation defeat;
    defeat.initialize();
    EXPECT_TRUE(chooser.getMainQueue().empty());
    EXPECT_TRUE(chooser.getChainQueue().empty());
    frames(8.0f);
    EXPECT_EQ(log->getCurrentIndex(), -1) << "nothing reaches the log afterwards";
    EXPECT_TRUE(chooser.tweetArea({0, 1, -1}, 9));
    EXPECT_TRUE(chooser.getMainQueue().empty() && chooser.getChainQueue().empty())
        << "the dropped comments stay used";
}

TEST_F(FMTweetTest, PacingSixSecondsAfterASingleAndAQuarterInsideAChain) {
    // Row 0 chains to row 2, which is looked up among the follow-ups (trigger 20): none here, so
    // the follow-up is an empty entry that the log refuses.
    ASSERT_TRUE(tweets.parse(rows(tweetRow(8, 0, -1, 2) + tweetRow(2, 1) + tweetRow(8, 2))));
    ASSERT_TRUE(chooser.tweetArea({0, -1, -1}, 9));
    ASSERT_EQ(chooser.getChainQueue().size(), 2u);
    EXPECT_EQ(chooser.getChainQueue()[1].id, -1);
    ASSERT_TRUE(chooser.tweetArea({1, -1, -1}, 3));
    EXPECT_EQ(chooser.getMainQueue().size(), 1u);

    // The first hand-over comes on the call after the starting second has run out.
    int calls = 0;
    while (chooser.getNextTweetTimer() > 0.0f && calls < 100) {
        chooser.update(kFrame);
        ++calls;
    }
    EXPECT_NEAR(calls, 60, 1);
    EXPECT_EQ(chooser.getChainQueue().size(), 2u);
    chooser.update(kFrame);
    EXPECT_EQ(chooser.getChainQueue().size(), 1u);
    EXPECT_FLOAT_EQ(chooser.getNextTweetTimer(), FMTweet::kChainSeconds);
    EXPECT_EQ(log->getQueuedCount(), 1u);

    // The log shows the chained comment; while it is busy the chooser's timer stands still.
    step();
    EXPECT_EQ(log->getCurrentIndex(), 0);
    const float timer = chooser.getNextTweetTimer();
    log->beginFrame();
    chooser.update(kFrame);
    EXPECT_FLOAT_EQ(chooser.getNextTweetTimer(), timer);
}

TEST_F(FMTweetTest, ThePaneStaysAtLeastFourSecondsThenGoesOut) {
    ASSERT_TRUE(tweets.parse(rows(tweetRow(8, 1))));
    ASSERT_TRUE(log->enqueue(0, false));
    EXPECT_FALSE(log->enqueue(-1, false));
    step();
    ASSERT_EQ(log->getCurrentIndex(), 1);
    FMTweetLog::TweetLog* pane = log->getPane(1);
    EXPECT_TRUE(pane->isIn());
    // The in animation lasts 0.1 s, then at least 4 s (no voice plays here).
    for (float t = 0.0f; t < 4.0f; t += kFrame)
        step();
    EXPECT_TRUE(pane->isIn());
    int frames = 0;
    while (pane->isIn() && frames < 20) {
        step();
        ++frames;
    }
    EXPECT_LT(frames, 12) << "out soon after the four seconds";
    EXPECT_FALSE(pane->isIn());
    EXPECT_TRUE(log->isBusy()) << "busy while the out animation plays";
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_FALSE(log->isBusy());
    EXPECT_EQ(log->getCurrentIndex(), -1);
}

TEST_F(FMTweetTest, TheLogWaitsForFreeMovementAndDropsSpeakersWithoutAPane) {
    ASSERT_TRUE(tweets.parse(rows(tweetRow(8, 4) + tweetRow(8, 2))));
    FMStateCore states;
    ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(30)));  // a menu in front
    log->enqueue(0, false);
    log->enqueue(1, false);
    step();
    EXPECT_EQ(log->getQueuedCount(), 2u) << "waits while the menu is in front";
    states.removeFront();
    ASSERT_TRUE(states.pushState(createGameObject<hudtest::HeldState>(0)));
    step();
    EXPECT_EQ(log->getQueuedCount(), 1u) << "speaker 4 is taken and dropped";
    EXPECT_EQ(log->getCurrentIndex(), -1);
    step();
    EXPECT_EQ(log->getCurrentIndex(), 2);

    log->enqueue(1, true);
    log->clear();
    EXPECT_EQ(log->getQueuedCount(), 0u);
    EXPECT_EQ(log->getCurrentIndex(), -1);
    EXPECT_FALSE(log->getPane(2)->isIn());
}

// The chooser's job and the log's job run side by side in one section: the frame a comment comes
// in, and the frames the chooser's timer counts while the log shows it, are the same whichever of
// the two ran first.
TEST_F(FMTweetTest, TheFramesOfACommentDoNotHangOnWhichJobRanFirst) {
    ASSERT_TRUE(tweets.parse(rows(tweetRow(8, 0) + tweetRow(8, 1))));
    // The frames on which a comment comes in.
    auto play = [&](bool chooserFirst) {
        std::vector<int> starts;
        FMTweetLog runLog;
        MapTweet runChooser;
        runChooser.setLog(&runLog);
        EXPECT_TRUE(runChooser.tweetArea({0, 1, -1}, 9));
        EXPECT_TRUE(runChooser.tweetArea({0, 1, -1}, 9));
        int previous = -1;
        for (int f = 0; f < 1500 && starts.size() < 2; ++f) {
            runLog.beginFrame();
            if (chooserFirst)
                runChooser.update(kFrame);
            runLog.update(kFrame);
            if (!chooserFirst)
                runChooser.update(kFrame);
            const int current = runLog.getCurrentIndex();
            if (previous == -1 && current != -1)
                starts.push_back(f);
            previous = current;
        }
        return starts;
    };
    const std::vector<int> chooserFirst = play(true);
    EXPECT_EQ(chooserFirst.size(), 2u) << "both comments show";
    EXPECT_EQ(play(false), chooserFirst);
}
