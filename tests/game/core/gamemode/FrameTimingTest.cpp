// The frame-speed controller, the time effect and the time-scale channels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "HeapTestSupport.h"
#include "core/gamemode/FrameSpeedController.h"
#include "core/gamemode/TimeEffect.h"
#include "core/gamemode/TimeScaleController.h"

namespace {

// Checks three parts of frame timing on their own: the controller that limits or speeds up a
// frame's step, a single time curve, and the channels that run such curves from event commands.
// The step limit is compared as raw bits, so a one-bit rounding difference fails, while points
// along a curve get a small tolerance. Time moves only by the seconds passed in, so no test
// depends on a clock.
float bitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(FrameSpeedControllerTest, NormalFramesAreLimitedBitForBit) {
    EXPECT_EQ(std::bit_cast<uint32_t>(FrameSpeedController::kNormalMaxStep), 0x3D88882Fu);
    FrameSpeedController controller;
    // Before any beginFrame: the behaviour of a normal frame.
    float dt = 0.1f;
    EXPECT_TRUE(controller.apply(dt));
    EXPECT_EQ(std::bit_cast<uint32_t>(dt), 0x3D88882Fu);
    controller.beginFrame();
    // A step below the limit, one exactly on it, zero and a tiny one must all come out with the
    // same bits.
    const float cases[] = {0.05f, bitsToFloat(0x3D88882F), 0.0f, 1e-7f};
    for (float input : cases) {
        float value = input;
        controller.apply(value);
        EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(input));
    }
    // The smallest float above the limit already has to be cut back to it.
    dt = std::nextafter(bitsToFloat(0x3D88882F), 1.0f);
    controller.apply(dt);
    EXPECT_EQ(std::bit_cast<uint32_t>(dt), 0x3D88882Fu);
    EXPECT_EQ(controller.getRate(), 1.0f);
}

TEST(FrameSpeedControllerTest, FastFramesScaleWithoutLimitFromTheNextFrame) {
    FrameSpeedController controller;
    controller.beginFrame();
    // The switch only takes hold at the next beginFrame, so the step of a frame already begun
    // keeps its speed.
    controller.setFast(true);
    float dt = 0.05f;
    controller.apply(dt);
    EXPECT_EQ(dt, 0.05f); // this frame is still normal
    controller.beginFrame();
    // A negative maximum means no limit: 0.05 becomes 0.09 below, although a normal frame stops
    // near 0.067.
    EXPECT_EQ(controller.getMaxStep(), -1.0f);
    EXPECT_EQ(controller.getRate(), 1.8f);
    dt = 0.05f;
    EXPECT_TRUE(controller.apply(dt));
    EXPECT_EQ(dt, 0.05f * 1.8f);
    dt = 0.2f;
    controller.apply(dt);
    EXPECT_EQ(dt, 0.2f * 1.8f);
    controller.setFast(false);
    controller.beginFrame();
    dt = 0.2f;
    controller.apply(dt);
    EXPECT_EQ(dt, FrameSpeedController::kNormalMaxStep);
}

TEST(TimeEffectTest, CurveRunsThenGoesInactive) {
    TimeEffect idle;
    EXPECT_FALSE(idle.isActive());
    EXPECT_EQ(idle.getValue(), 1.0f);
    idle.update(1.0f);
    EXPECT_FALSE(idle.isActive());

    TimeEffect effect;
    effect.setData(0.5f, 1.0f, 2.0f, 0, false);
    EXPECT_TRUE(effect.isActive());
    EXPECT_EQ(effect.getValue(), 0.5f);
    effect.update(1.0f);
    // Halfway through the 2 seconds: 0.5 + 0.5 * 1/2 = 0.75.
    EXPECT_NEAR(effect.getValue(), 0.75f, 1e-6f);
    effect.update(1.0f);
    EXPECT_NEAR(effect.getValue(), 1.0f, 1e-6f);
    // Reaching the duration exactly leaves the effect active; it takes time beyond the end, here
    // 2.1 s against 2.0 s, to stop it.
    EXPECT_TRUE(effect.isActive());
    effect.update(0.1f);
    EXPECT_FALSE(effect.isActive());
}

TEST(TimeEffectTest, HoldKeepsTheStartValue) {
    TimeEffect effect(0.25f, 4.0f, 1.0f, 0, true);
    for (int i = 0; i < 5; ++i)
        effect.update(1.0f);
    EXPECT_TRUE(effect.isActive());
    EXPECT_EQ(effect.getValue(), 0.25f);
}

TEST(TimeScaleControllerTest, ChannelsDelaysAndCommands) {
    // Declared before the controller, so the heaps are destroyed after it.
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    TimeScaleController controller;
    ASSERT_TRUE(controller.isValid());
    EXPECT_EQ(controller.getScale(0), 1.0f);
    EXPECT_FALSE(controller.isActive(0));
    // Channels without an effect answer inactive, so a wait on one ends at once.
    for (int32_t channel : {-1, 3, 4, 99})
        EXPECT_FALSE(controller.isActive(channel)) << channel;
    EXPECT_EQ(controller.getScale(4), 1.0f);
    // A curve from 0.2 to 0.5 over 2 s: rising, then 1.0 once it has ended.
    EXPECT_TRUE(controller.acceptEventCommand(0.0f, EventCmdArgList({kEventCmdSetTimeEffect, 1, 20, 50, 200, 0, 0})));
    EXPECT_NEAR(controller.getScale(1), 0.2f, 1e-6f);
    controller.update(1, 1.0f);
    // The command counts in hundredths, so after 1 of 2 seconds the scale is 0.2 + 0.3 * 1/2.
    EXPECT_NEAR(controller.getScale(1), 0.35f, 1e-6f);
    controller.update(1, 1.0f);
    controller.update(1, 1.0f);
    EXPECT_EQ(controller.getScale(1), 1.0f);
    // A delayed change waits for the delay, counted by every update call whatever the channel.
    EXPECT_TRUE(controller.acceptEventCommand(0.0f, EventCmdArgList({kEventCmdSetTimeEffectDelay, 100})));
    controller.acceptEventCommand(0.0f, EventCmdArgList({kEventCmdSetTimeEffect, 2, 30, 30, 100, 0, 1}));
    EXPECT_FALSE(controller.isActive(2));
    // These two updates count 0.9 s of the 1 s delay; the 0.1 s on channel 0 completes it and
    // starts channel 2.
    controller.update(3, 0.5f);
    controller.update(4, 0.4f);
    EXPECT_FALSE(controller.isActive(2));
    controller.update(0, 0.1f);
    EXPECT_TRUE(controller.isActive(2));
    EXPECT_NEAR(controller.getScale(2), 0.3f, 1e-6f);
    EXPECT_FALSE(controller.acceptEventCommand(0.0f, EventCmdArgList({0x75000001u})));
}

} // namespace
