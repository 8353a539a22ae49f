// The pass times of many frames: which read-backs are kept, and the medians and spread over them.
#include "core/app/FramePassTimes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pass = FramePassTimes::Pass;
using Scene = FramePassTimes::FrameScene;

constexpr int32_t kField = 0;
constexpr int32_t kBattle = 1;

Scene field(int32_t map = 0) { return Scene{kField, map, false, false, false}; }

// A frame of two passes, Shadow and Lighting.
void addTwo(FramePassTimes& record, const Scene& scene, float shadow, float lighting) {
    const Pass passes[] = {{"Shadow", shadow, true}, {"Lighting", lighting, true}};
    record.add(scene, passes, 2);
}

const FramePassTimes::PassMedian* findPass(const FramePassTimes::Summary& summary, const std::string& name) {
    for (uint32_t index = 0; index < summary.passCount; ++index)
        if (name == summary.passes[index].name)
            return &summary.passes[index];
    return nullptr;
}

TEST(FramePassTimesTest, QuantilesFallBetweenTheNearestRanks) {
    struct Case {
        std::vector<float> sorted;
        double p;
        float expected;
    };
    const Case cases[] = {
        {{}, 0.5, 0.0f},
        {{7.0f}, 0.5, 7.0f},
        {{1.0f, 2.0f, 9.0f}, 0.5, 2.0f},
        {{1.0f, 2.0f, 4.0f, 9.0f}, 0.5, 3.0f}, // an even count: the middle two's mean
        {{10.0f, 20.0f, 30.0f, 40.0f}, 0.25, 17.5f},
        {{10.0f, 20.0f, 30.0f, 40.0f}, 0.75, 32.5f},
        {{10.0f, 20.0f, 30.0f, 40.0f}, 0.0, 10.0f},
        {{10.0f, 20.0f, 30.0f, 40.0f}, 1.0, 40.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FramePassTimes::quantile(c.sorted.data(), uint32_t(c.sorted.size()), c.p), c.expected)
            << c.sorted.size() << " values at " << c.p;
}

TEST(FramePassTimesTest, TheMediansAndSpreadAreOverTheKeptFramesOfTheLastStretch) {
    FramePassTimes record;
    // A battle before the field: its frames belong to a stretch the run left.
    addTwo(record, Scene{kBattle, 0, false, false}, 500.0f, 500.0f);
    // The field comes in: that frame is left out, as are a loading frame, a frame the device did
    // not draw (its stamps time nothing) and a frame whose Lighting stamp had no result.
    addTwo(record, Scene{kField, 0, true, false}, 900.0f, 900.0f);
    addTwo(record, Scene{kField, 0, false, true}, 900.0f, 900.0f);
    addTwo(record, Scene{kField, 0, false, false, true}, 0.01f, 0.01f);
    const Pass unread[] = {{"Shadow", 1.0f, true}, {"Lighting", 0.0f, false}};
    record.add(field(), unread, 2);
    // Four kept frames, an even count; the third draws no Lighting pass at all.
    addTwo(record, field(), 4.0f, 6.0f);   // 10
    addTwo(record, field(), 2.0f, 38.0f);  // 40
    const Pass shadowOnly[] = {{"Shadow", 20.0f, true}};
    record.add(field(), shadowOnly, 1);    // 20
    addTwo(record, field(), 10.0f, 20.0f); // 30
    // A frame with no passes is no read-back.
    record.add(field(), nullptr, 0);

    const FramePassTimes::Summary summary = record.summarize();
    EXPECT_EQ(summary.kind, kField);
    EXPECT_EQ(summary.place, 0);
    EXPECT_EQ(summary.readBack, 8u);
    EXPECT_EQ(summary.kept, 4u);
    EXPECT_EQ(summary.leftOutChanged, 1u);
    EXPECT_EQ(summary.leftOutLoading, 1u);
    EXPECT_EQ(summary.leftOutMissing, 1u);
    EXPECT_EQ(summary.leftOutUndrawn, 1u);
    EXPECT_FLOAT_EQ(summary.frameMedian, 25.0f);
    EXPECT_FLOAT_EQ(summary.frameLowest, 10.0f);
    EXPECT_FLOAT_EQ(summary.frameLowerQuartile, 17.5f);
    EXPECT_FLOAT_EQ(summary.frameUpperQuartile, 32.5f);
    EXPECT_FLOAT_EQ(summary.frameHighest, 40.0f);
    ASSERT_EQ(summary.passCount, 2u);
    EXPECT_STREQ(summary.passes[0].name, "Shadow");
    EXPECT_STREQ(summary.passes[1].name, "Lighting");
    // Shadow 2, 4, 10, 20; Lighting only where drawn: 6, 20, 38.
    EXPECT_FLOAT_EQ(summary.passes[0].ms, 7.0f);
    EXPECT_EQ(summary.passes[0].frames, 4u);
    EXPECT_FLOAT_EQ(summary.passes[1].ms, 20.0f);
    EXPECT_EQ(summary.passes[1].frames, 3u);
}

TEST(FramePassTimesTest, AnotherSceneOrPlaceStartsTheRecordAnew) {
    struct Case {
        const char* what;
        Scene next;
        uint32_t kept;
    };
    const Case cases[] = {
        {"the same map", field(0), 3},
        {"another map", field(1), 1},
        {"a battle's stage", Scene{kBattle, 0, false, false}, 1},
        {"an event (not measured)", Scene{-1, 0, false, false}, 0},
    };
    for (const Case& c : cases) {
        FramePassTimes record;
        addTwo(record, field(0), 50.0f, 50.0f);
        addTwo(record, field(0), 60.0f, 60.0f);
        addTwo(record, c.next, 1.0f, 2.0f);
        const FramePassTimes::Summary summary = record.summarize();
        EXPECT_EQ(summary.kept, c.kept) << c.what;
        EXPECT_EQ(summary.kind, c.next.kind) << c.what;
        if (c.kept == 1) {
            EXPECT_FLOAT_EQ(summary.frameMedian, 3.0f) << c.what << ": nothing of the field's frames is left";
        }
        if (c.kept == 0) {
            EXPECT_EQ(summary.passCount, 0u) << c.what;
        }
    }
}

TEST(FramePassTimesTest, TheFieldsFramesAfterAnEventAreTheLastStretchAlone) {
    // A new game: the opening event runs on map 0 (no measured scene), then the player walks;
    // a talk partway stops the walk for an event, and the walk goes on after it.
    const Scene event{-1, 0, false, false};
    FramePassTimes record;
    for (int frame = 0; frame < 5; ++frame)
        addTwo(record, event, 300.0f, 300.0f);
    addTwo(record, Scene{kField, 0, true, false}, 900.0f, 900.0f);
    addTwo(record, field(), 50.0f, 50.0f);
    addTwo(record, event, 300.0f, 300.0f);
    addTwo(record, Scene{kField, 0, true, false}, 900.0f, 900.0f);
    addTwo(record, field(), 4.0f, 6.0f);
    addTwo(record, field(), 8.0f, 12.0f);
    const FramePassTimes::Summary summary = record.summarize();
    EXPECT_EQ(summary.kind, kField);
    EXPECT_EQ(summary.readBack, 3u);
    EXPECT_EQ(summary.leftOutChanged, 1u);
    EXPECT_EQ(summary.kept, 2u);
    EXPECT_FLOAT_EQ(summary.frameLowest, 10.0f);
    EXPECT_FLOAT_EQ(summary.frameHighest, 20.0f);
}

TEST(FramePassTimesTest, ALongStretchKeepsItsLastFrames) {
    FramePassTimes record;
    // The first frames are slow; once the ring has gone round they are no longer counted.
    for (int frame = 0; frame < 10; ++frame)
        addTwo(record, field(), 500.0f, 500.0f);
    for (uint32_t frame = 0; frame < FramePassTimes::kFrames; ++frame)
        addTwo(record, field(), 1.0f, float(frame % 3));
    const FramePassTimes::Summary summary = record.summarize();
    EXPECT_EQ(summary.kept, FramePassTimes::kFrames);
    EXPECT_EQ(summary.readBack, FramePassTimes::kFrames + 10);
    EXPECT_FLOAT_EQ(summary.frameHighest, 3.0f);
    EXPECT_FLOAT_EQ(summary.frameLowest, 1.0f);
    const FramePassTimes::PassMedian* shadow = findPass(summary, "Shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_FLOAT_EQ(shadow->ms, 1.0f);
}

TEST(FramePassTimesTest, AFrameWithMorePassesThanTheTableIsLeftOut) {
    FramePassTimes record;
    std::vector<std::string> names;
    for (uint32_t index = 0; index <= FramePassTimes::kPasses; ++index)
        names.push_back("P" + std::to_string(index));
    std::vector<Pass> passes;
    for (const std::string& name : names)
        passes.push_back(Pass{name.c_str(), 1.0f, true});
    record.add(field(), passes.data(), uint32_t(passes.size()));
    // The frame's sum would miss the pass past the table.
    record.add(field(), passes.data(), FramePassTimes::kPasses);
    const FramePassTimes::Summary summary = record.summarize();
    EXPECT_EQ(summary.leftOutMissing, 1u);
    EXPECT_EQ(summary.kept, 1u);
    EXPECT_FLOAT_EQ(summary.frameMedian, float(FramePassTimes::kPasses));
}

} // namespace
