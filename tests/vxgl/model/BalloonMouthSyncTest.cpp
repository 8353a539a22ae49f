// The speech balloons' mouth animation over a host that plays scripted voices and records what the
// portraits were told.
#include "vxgl/model/BalloonMouthSync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vxgl::CBalloonMouthSync;

class ScriptedHost : public vxgl::IBalloonMouthHost {
public:
    int32_t getChannelVoice(int32_t channel) override { return channel >= 0 && channel < 4 ? voices[channel] : -1; }
    bool isVoiceFinished(int32_t voice) override { return voice == finishedVoice; }
    float getChannelLevel(int32_t channel) override { return levels[channel]; }
    int32_t getFaceMouth(int32_t face) override { return face == 7 ? 12 : -1; }
    void setMouth(int32_t portrait, int32_t mouth) override {
        calls.push_back("mouth " + std::to_string(portrait) + " " + std::to_string(mouth));
    }
    void resetPortrait(int32_t portrait, int32_t mouth, int32_t face) override {
        calls.push_back("reset " + std::to_string(portrait) + " " + std::to_string(mouth) + " " + std::to_string(face));
    }
    int32_t voices[4] = {-1, -1, -1, -1};
    float levels[4] = {};
    int32_t finishedVoice = -100;
    std::vector<std::string> calls;
};

TEST(BalloonMouthSyncTest, LevelsOpenAndCloseTheMouthsOfTheChannel) {
    struct Row {
        const char* what;
        float level;
        int32_t state;
        std::vector<std::string> calls;
    };
    // One voice on channel 0, one portrait; each row is one more update.
    const Row rows[] = {
        {"a new portrait opens on the first speech", 1.0f, CBalloonMouthSync::STATE_SPEAKING, {"mouth 4 12"}},
        {"speaking on stays open", 1.0f, CBalloonMouthSync::STATE_SPEAKING, {}},
        {"the silence marker closes despite the history", 0.27f, CBalloonMouthSync::STATE_SILENT, {"mouth 4 -1"}},
        {"a loud mean", 100000.0f, CBalloonMouthSync::STATE_LOUD, {"mouth 4 12"}},
        {"quiet levels keep the mean up", 0.0f, CBalloonMouthSync::STATE_LOUD, {}},
    };
    ScriptedHost host;
    CBalloonMouthSync sync(&host);
    host.voices[0] = 30;
    sync.startChannel(0, {30, 7, {4}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host.calls.clear();
        host.levels[0] = row.level;
        EXPECT_TRUE(sync.updateChannel(0));
        EXPECT_EQ(sync.getChannel(0).portraits[0].state, row.state);
        EXPECT_EQ(host.calls, row.calls);
    }
}

TEST(BalloonMouthSyncTest, AMeanOfExactlyTheLoudLevelStillOnlySpeaks) {
    ScriptedHost host;
    CBalloonMouthSync sync(&host);
    host.voices[1] = 5;
    sync.startChannel(1, {5, -1, {2, 3}});
    host.levels[1] = CBalloonMouthSync::kLoudLevel * CBalloonMouthSync::kHistory;
    EXPECT_TRUE(sync.updateChannel(1));
    EXPECT_EQ(sync.getChannel(1).portraits[0].state, CBalloonMouthSync::STATE_SPEAKING);
    // Without a face the mouths open to -1, every portrait of the channel for each that opens.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"mouth 2 -1", "mouth 3 -1", "mouth 2 -1", "mouth 3 -1"}));
}

TEST(BalloonMouthSyncTest, ChannelsOutsideTheThreeAndEmptySourcesAreIgnored) {
    ScriptedHost host;
    CBalloonMouthSync sync(&host);
    sync.addPortrait(3, 9);
    sync.addPortrait(-1, 9);
    sync.startChannel(3, {1, 7, {9}});
    EXPECT_FALSE(sync.updateChannel(3));
    for (int32_t channel = 0; channel < CBalloonMouthSync::kChannels; ++channel)
        EXPECT_TRUE(sync.getChannel(channel).portraits.empty()) << channel;

    sync.startChannel(0, {-1, 7, {9}});
    EXPECT_EQ(sync.getChannel(0).voice, -1) << "no voice";
    sync.startChannel(0, {4, 7, {}});
    EXPECT_EQ(sync.getChannel(0).voice, -1) << "no portrait";
    sync.addPortrait(2, 6);
    ASSERT_EQ(sync.getChannel(2).portraits.size(), 1u);
    EXPECT_EQ(sync.getChannel(2).portraits[0].state, CBalloonMouthSync::STATE_NEW);
}

TEST(BalloonMouthSyncTest, AnotherVoiceOnTheSoundChannelStopsTheLine) {
    ScriptedHost host;
    CBalloonMouthSync sync(&host);
    host.voices[0] = 30;
    sync.startChannel(0, {30, 7, {4}});
    host.levels[0] = 1.0f;
    sync.updateChannel(0);
    host.calls.clear();

    // The voice ended and nothing plays: the portrait goes back to its face, closed.
    host.voices[0] = -1;
    EXPECT_FALSE(sync.updateChannel(0));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reset 4 -1 7"}));
    EXPECT_EQ(sync.getChannel(0).voice, -1);
    EXPECT_TRUE(sync.getChannel(0).portraits.empty());

    // A finished voice answers true; stopVoice stops the first channel that follows it.
    host.voices[1] = 8;
    sync.startChannel(1, {9, -1, {1}});
    host.finishedVoice = 8;
    EXPECT_TRUE(sync.updateChannel(1));
    sync.startChannel(2, {11, -1, {5}});
    host.calls.clear();
    sync.stopVoice(11);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reset 5 -1 -1"}));
    EXPECT_EQ(sync.getChannel(2).voice, -1);
}

} // namespace
