// The test sequences on the sequence manager: the leave button in the first frame removes the
// sequence before anything is drawn, a held button pops only once, and the UI sample's timing test.
#include <gtest/gtest.h>

#include <vector>

#include "UiSceneFixtures.h"
#include "ambrix/task/AXSequenceManager.h"
#include "core/gamemode/GameHost.h"
#include "debug/sequence/TestSequences.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct ColourHost final : IGameHost {
    std::vector<uint32_t> colours;
    void setClearColor(uint32_t color) override { colours.push_back(color); }
};

// A sequence below the test screens that counts its frames.
struct BaseSequence final : ambrix::AXSequenceBase {
    int renders = 0;
    bool render() override {
        ++renders;
        return true;
    }
};

class TestSequencesTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        setGameHost(&host);
        base = new BaseSequence;
        manager.push(base);
        frame(); // the keyboard is opened and read once before any press counts
    }
    void TearDown() override {
        while (manager.getDepth() > 0)
            manager.pop();
        setGameHost(nullptr);
        UiSceneTest::TearDown();
    }
    void frame(std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        manager.updateSequences(kFrame);
        manager.animateSequences(kFrame);
        manager.renderSequences();
    }

    ColourHost host;
    ambrix::AXSequenceManager manager;
    BaseSequence* base = nullptr;
};

TEST_F(TestSequencesTest, EachLeavesOnItsButtonInTheFirstFrameBeforeAnyDraw) {
    struct Case {
        const char* leaveKey;
        bool uiSample;
    };
    // The keyboard swaps the decide and cancel keys: Escape is Cross, Enter is Circle.
    const Case cases[] = {{"CTRL_L", true}, {"ESC", false}}; // R3, Cross
    for (const Case& c : cases) {
        ambrix::AXSequenceBase* sequence = nullptr;
        if (c.uiSample)
            sequence = new SequenceUISample(manager);
        else
            sequence = new SequenceDLCTest(manager);
        manager.push(sequence);
        ASSERT_EQ(manager.getDepth(), 2u);
        const int rendersBefore = base->renders;
        frame({c.leaveKey});
        EXPECT_EQ(manager.getDepth(), 1u) << c.leaveKey;
        EXPECT_EQ(manager.getCurrent(), base);
        // The frame went on with the sequence below: the popped one was never drawn.
        EXPECT_EQ(base->renders, rendersBefore + 1);
    }
    EXPECT_EQ(host.colours, std::vector<uint32_t>{0}) << "only the UI sample clears the colour";
}

TEST_F(TestSequencesTest, AHeldButtonPopsOnlyOnce) {
    auto* other = new SequenceDLCTest(manager);
    manager.push(other);
    manager.push(new SequenceDLCTest(manager));
    frame({"ESC"});
    EXPECT_EQ(manager.getDepth(), 2u);
    EXPECT_EQ(manager.getCurrent(), other);
    frame({"ESC"}); // still held: no new press
    frame({"ESC"});
    EXPECT_EQ(manager.getDepth(), 2u);
    frame();
    frame({"ESC"});
    EXPECT_EQ(manager.getDepth(), 1u);
    // The UI sample ignores Cross and the empty sequence ignores R3.
    manager.push(new SequenceUISample(manager));
    frame({"ESC"});
    EXPECT_EQ(manager.getDepth(), 2u);
    frame();
    manager.push(new SequenceDLCTest(manager));
    frame({"CTRL_L"});
    EXPECT_EQ(manager.getDepth(), 3u);
}

TEST_F(TestSequencesTest, CircleRunsTheTimingTestOncePerPress) {
    auto* sample = new SequenceUISample(manager);
    manager.push(sample);
    EXPECT_EQ(sample->getLastTimingResult(), -1);
    frame({"ENTER"});
    frame({"ENTER"});
    EXPECT_EQ(sample->getTimingRuns(), 1);
    EXPECT_GE(sample->getLastTimingResult(), 0);
    const uint32_t renders = sample->getScene().getRenderCount();
    frame();
    EXPECT_EQ(sample->getScene().getRenderCount(), renders + 1) << "the sample draws its scene each frame";
}

} // namespace
