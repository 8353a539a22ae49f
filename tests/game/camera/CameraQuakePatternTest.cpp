// The shake pattern file and its patterns: the reader's walk (positions taken by foreign
// elements, ids outside the table, damaged counts), playing bounds over the duration, looping,
// frozen patterns without a duration and ids without an entry.
#include "camera/CameraQuakePattern.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../framework/HeapTestSupport.h"
#include "CameraQuakeWriter.h"
#include "camera/CameraQuakeData.h"
#include "camera/CameraQuakeManager.h"
#include "platform/system/Crt.h"

namespace {

using nerithquake::constantChannel;
using nerithquake::QuakeChannel;
using nerithquake::QuakePattern;

// Six constant channels: the x, y and z bounds.
QuakePattern constantPattern(int id, float x0, float x1, float y0 = 0.0f, float y1 = 0.0f) {
    QuakePattern pattern;
    pattern.id = id;
    // The order is the file's: first and second bound for x, then for y, then for z, which stays
    // at 0 here.
    for (float v : {x0, x1, y0, y1, 0.0f, 0.0f})
        pattern.channels.push_back(constantChannel(v));
    return pattern;
}

// Lower and upper x ramp 0 -> 1 over frames 0..60; the other channels hold 0.
QuakePattern rampPattern(int id, bool loopFirstChannel) {
    QuakePattern pattern;
    pattern.id = id;
    for (int i = 0; i < 6; ++i) {
        QuakeChannel channel;
        if (i < 2)
            channel.keys = {{0.0f, 0, 1}, {1.0f, 60, 1}};
        else
            channel.keys = {{0.0f, 0, 1}};
        pattern.channels.push_back(channel);
    }
    // Only the first bound of x can loop, so the looping test sees one looping channel beside five
    // that end.
    pattern.channels[0].bLoop = loopFirstChannel ? 1 : 0;
    return pattern;
}

class CameraQuakePatternTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        platform::srand(99);
    }
    // The pattern table is global, so each test releases it to keep its patterns from the next
    // one.
    void TearDown() override { releaseCameraQuakeData(); }

    // Goes through the XML text, so each test also runs the reader. The text needs to live only
    // until the load returns.
    bool load(int typeCount, const std::vector<QuakePattern>& patterns) {
        const std::string text = nerithquake::writeCameraQuakeXml(typeCount, patterns);
        return loadCameraQuakeDataFromMemory(text.data(), text.size());
    }

    CameraShakeBlock frame(CameraQuakePattern& pattern, float dt) {
        pattern.update(dt);
        CameraShakeBlock block;
        // A roll that no pattern sets; it must come back as 0, which shows that fillShakeBlock
        // overwrites the block instead of adding to it.
        block.rollOffset = 5.0f;
        pattern.fillShakeBlock(block);
        return block;
    }

    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(CameraQuakePatternTest, EqualBoundsMoveEyeAndTargetByExactlyThatMuch) {
    // File values are scaled by 100, so 0.5 becomes 50. Equal bounds leave the random draw no
    // room, which makes exact comparison possible.
    ASSERT_TRUE(load(2, {constantPattern(1, 0.5f, 0.5f)}));
    CameraQuakePattern pattern;
    pattern.start(1, 1.0f);
    for (int i = 0; i < 5; ++i) {
        const CameraShakeBlock block = frame(pattern, 0.1f);
        EXPECT_EQ(block.eyeOffset[0], 50.0f);
        EXPECT_EQ(block.targetOffset[0], 50.0f);
        EXPECT_EQ(block.eyeOffset[1], 0.0f);
        EXPECT_EQ(block.rollOffset, 0.0f);
    }
}

TEST_F(CameraQuakePatternTest, OffsetsAreDrawnBetweenBoundsGivenInEitherOrder) {
    // The first y bound is above the second, so the draw has to cope with a reversed range: -30 to
    // 30 after scaling.
    ASSERT_TRUE(load(1, {constantPattern(0, 0.0f, 0.0f, 0.3f, -0.3f)}));
    CameraQuakePattern pattern;
    pattern.start(0, 10.0f);
    bool spread = false;
    for (int i = 0; i < 100; ++i) {
        const float y = frame(pattern, 0.01f).eyeOffset[1];
        EXPECT_GE(y, -30.0f - 1e-4f);
        EXPECT_LE(y, 30.0f + 1e-4f);
        EXPECT_NEAR(y, std::round(y), 1e-4f); // whole units
        // Guards against a draw stuck near 0, which would satisfy the range checks above.
        spread |= std::fabs(y) > 5.0f;
    }
    EXPECT_TRUE(spread);
}

TEST_F(CameraQuakePatternTest, KeysPlayOverTheDurationThenThePatternStops) {
    ASSERT_TRUE(load(1, {rampPattern(0, false)}));
    CameraQuakePattern pattern;
    // The 60 frames are stretched over 2 s: 1.0 s is frame 30 and gives 50, 1.5 s is frame 45 and
    // gives 75, 2.0 s is frame 60 and gives 100.
    pattern.start(0, 2.0f);
    EXPECT_FALSE(pattern.isLooping());
    EXPECT_EQ(frame(pattern, 1.0f).eyeOffset[0], 50.0f);
    EXPECT_EQ(frame(pattern, 0.5f).eyeOffset[0], 75.0f);
    EXPECT_EQ(frame(pattern, 0.5f).eyeOffset[0], 100.0f);
    // Reaching the duration exactly does not stop the pattern; only time beyond it does.
    EXPECT_TRUE(pattern.isActive());
    // The frame that passes the end adds nothing, whereas a channel of the parameter shake still
    // adds its offset on that frame.
    const CameraShakeBlock after = frame(pattern, 0.5f);
    EXPECT_FALSE(pattern.isActive());
    EXPECT_EQ(after.eyeOffset[0], 0.0f);
}

TEST_F(CameraQuakePatternTest, OneLoopingChannelKeepsThePatternRunning) {
    ASSERT_TRUE(load(1, {rampPattern(0, true)}));
    CameraQuakePattern pattern;
    pattern.start(0, 2.0f);
    // One looping channel is enough to make the whole pattern loop, and then the duration no
    // longer ends it.
    EXPECT_TRUE(pattern.isLooping());
    for (int i = 0; i < 5; ++i)
        frame(pattern, 1.0f);
    EXPECT_TRUE(pattern.isActive());
    // 5.5 s: the looping channel is halfway through its third round, the other holds its last key.
    frame(pattern, 0.5f);
    // Two rounds of 2 s are taken off 5.5 s, and the remaining 1.5 s give 1.5 / 2 = 0.75 on the
    // ramp.
    EXPECT_NEAR(pattern.getChannel(0)->getCurrentValue(), 0.75f, 1e-5f);
    EXPECT_EQ(pattern.getChannel(1)->getCurrentValue(), 1.0f);
    // Stopping a pattern takes effect at once, without waiting for an update as the parameter
    // shake does.
    pattern.stop();
    EXPECT_FALSE(pattern.isActive());
    EXPECT_EQ(frame(pattern, 0.1f).eyeOffset[0], 0.0f);
}

TEST_F(CameraQuakePatternTest, WithoutDurationThePatternStaysActiveAndFrozen) {
    ASSERT_TRUE(load(1, {rampPattern(0, false)}));
    // Zero and negative durations are treated alike: time does not advance the keys, so the ramp
    // stays at frame 0 and never reaches an end.
    for (float duration : {0.0f, -1.0f}) {
        CameraQuakePattern pattern;
        pattern.start(0, duration);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(frame(pattern, 1.0f).eyeOffset[0], 0.0f);
            EXPECT_TRUE(pattern.isActive());
        }
    }
}

TEST_F(CameraQuakePatternTest, IdsWithoutAnEntryLeaveTheShakeIdle) {
    ASSERT_TRUE(load(2, {constantPattern(0, 0.5f, 0.5f)}));
    // The table holds ids 0 and 1, so 2 is the first id past its end, and -1 checks the lower
    // side.
    for (int32_t id : {2, -1, 1000}) {
        CameraQuakeManager manager;
        manager.startPattern(id, 1.0f);
        EXPECT_FALSE(manager.getCurrent()->isActive()) << id;
    }
    // Id 1 was not written: it exists with the silent default.
    CameraQuakePattern pattern;
    pattern.start(1, 1.0f);
    EXPECT_TRUE(pattern.isActive());
    EXPECT_EQ(frame(pattern, 0.1f).eyeOffset[0], 0.0f);
}

TEST_F(CameraQuakePatternTest, ReaderCountsForeignElementsAndSkipsBadIds) {
    QuakePattern pattern = constantPattern(3, 0.1f, 0.1f);
    // A foreign element is skipped but still uses up position 2, so the elements after it are not
    // moved forward.
    pattern.channels[2] = QuakeChannel{};
    pattern.channels[2].element = "SOMETHING_ELSE";
    // Inserted behind the foreign element, so 0.7 must turn up at position 3. The pattern now has
    // seven elements, one more than the six bounds.
    pattern.channels.insert(pattern.channels.begin() + 3, constantChannel(0.7f));
    QuakePattern outside = constantPattern(5, 0.9f, 0.9f);
    QuakePattern malformed = constantPattern(0, 0.9f, 0.9f);
    // The text replaces the numeric id in the file. Were a bad id read as 0, the value 0.9 would
    // show up in entry 0.
    malformed.idText = "pattern_0";
    QuakePattern negative = constantPattern(0, 0.9f, 0.9f);
    negative.idText = "cq_obj_-1";
    QuakePattern wideCount = constantPattern(1, 0.2f, 0.2f);
    // A key count of 40 must be cut to the 16 keys a channel can hold, and the count of 0 below
    // raised to 1.
    wideCount.channels[0].num = 40;
    QuakePattern noKeys = constantPattern(2, 0.2f, 0.2f);
    noKeys.channels[1].num = 0;
    // Five types make ids 0 to 4 valid, so the pattern with id 5 lies just outside the table.
    ASSERT_TRUE(load(5, {pattern, outside, malformed, negative, wideCount, noKeys}));

    const CameraQuakeEntry* entry = getCameraQuakeData(3);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->channels[2].keys[0].point, 0.0f); // the foreign element's position stays default
    EXPECT_EQ(entry->channels[3].keys[0].point, 0.7f);
    EXPECT_EQ(getCameraQuakeData(0)->channels[0].keys[0].point, 0.0f);
    // Id 4 is the last entry and was not written, so it also shows that pattern 5 did not spill
    // into its neighbour.
    EXPECT_EQ(getCameraQuakeData(4)->channels[0].keys[0].point, 0.0f);
    EXPECT_EQ(getCameraQuakeData(5), nullptr);
    EXPECT_EQ(getCameraQuakeData(1)->channels[0].num, 16);
    EXPECT_EQ(getCameraQuakeData(2)->channels[1].num, 1);
    // Keys that the file does not give keep the default frame of -1.
    EXPECT_EQ(getCameraQuakeData(0)->channels[0].keys[1].frame, -1);
}

TEST_F(CameraQuakePatternTest, DamagedFilesLeaveTheTableEmpty) {
    EXPECT_FALSE(load(-1, {}));
    EXPECT_EQ(getCameraQuakeData(0), nullptr);
    EXPECT_FALSE(load(kMaxCameraQuakePatterns + 1, {}));
    EXPECT_EQ(getCameraQuakeData(0), nullptr);
    const char broken[] = "<root><PATDATABASE>";
    // The size leaves out the terminating zero, so the reader gets only the text. The elements are
    // never closed, and the parse fails.
    EXPECT_FALSE(loadCameraQuakeDataFromMemory(broken, sizeof broken - 1));
    // Well-formed, but the root has no child to hold the patterns, so the load must fail without
    // reading further.
    const char shallow[] = "<root/>";
    EXPECT_FALSE(loadCameraQuakeDataFromMemory(shallow, sizeof shallow - 1));
    EXPECT_EQ(getCameraQuakeData(0), nullptr);
    ASSERT_TRUE(load(36, {constantPattern(0, 0.1f, 0.1f), constantPattern(35, 0.1f, 0.1f)}));
    EXPECT_NE(getCameraQuakeData(35), nullptr);
    EXPECT_EQ(getCameraQuakeData(36), nullptr) << "36 patterns";
    // Only ids 0 and 35 were written; the entries between them exist with defaults because the
    // type count sets the table size.
    EXPECT_NE(getCameraQuakeData(20), nullptr);
}

} // namespace
