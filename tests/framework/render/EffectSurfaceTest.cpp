// The effect surfaces: which one the resolution mode picks, what their begin pushes and clears,
// a refused push, a target that cannot be made, and the composite over the screen.
#include "TestTextures.h"
#include <gtest/gtest.h>

#include "ambrix/model/AXEffectService.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/graphics/PassContext.h"

using namespace ambrix;

namespace {

class EffectSurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_device.get(), nullptr);
        ASSERT_TRUE(m_full.create(m_device.get(), 64, 32, 12, 0, 0));
        ASSERT_TRUE(m_half.create(m_device.get(), 32, 16, 12, 108, 0, 0));
    }
    void TearDown() override { setEffectResolutionMode(EFFECT_FRAME_ALWAYS_SLOW); }

    testsupport::TestGraphicsDevice m_device;
    EffectSurface m_full;
    EffectHalfSurface m_half;
    vxgl::CDX11PassContext m_context;
};

TEST_F(EffectSurfaceTest, TheModeAndTheFrameTimePickTheSurface) {
    const struct {
        int32_t mode;
        float seconds;
        bool half;
    } cases[] = {{0, 0.04f, false}, {0, 1.0f, false}, {1, 0.04f, true}, {1, 0.03448276f, false},
                 {2, 0.0f, true},   {7, 1.0f, false}};
    setEffectSurfaces(&m_full, &m_half);
    for (const auto& c : cases) {
        setEffectResolutionMode(c.mode);
        EXPECT_EQ(usesHalfEffectSurface(c.seconds), c.half) << c.mode << " " << c.seconds;
        EXPECT_EQ(getEffectTargetInUse(c.seconds), c.half ? m_half.colour() : m_full.target()) << c.mode;
    }
    setEffectSurfaces(nullptr, nullptr);
    EXPECT_EQ(getEffectTargetInUse(0.04f), nullptr);
}

TEST_F(EffectSurfaceTest, TheHalfSurfaceActsOnlyWhileTheModeAsksForIt) {
    setEffectResolutionMode(EFFECT_FRAME_NEVER_SLOW);
    EXPECT_TRUE(m_half.begin(m_context, 0.04f)) << "mode 0: nothing to do";
    m_half.end(m_context, 0.04f);
    EXPECT_TRUE(m_context.getTargetStack().empty());
    EXPECT_TRUE(m_context.getPushHistory().empty());

    // The effects then draw through the single surface over the context's depth.
    ASSERT_TRUE(m_full.begin(m_context));
    ASSERT_EQ(m_context.getTargetStack().size(), 1u);
    const vxgl::CDX11PassContext::TargetSet& single = m_context.getTargetStack().back();
    EXPECT_EQ(single.colors[0], m_full.target());
    EXPECT_EQ(single.depth, m_context.getDepthTarget());
    EXPECT_EQ(single.clearFlags, 15u);
    EXPECT_EQ(single.clearColor, 0xFF000000u);
    m_full.end(m_context);
    EXPECT_TRUE(m_context.getTargetStack().empty());

    setEffectResolutionMode(EFFECT_FRAME_BY_TIME);
    ASSERT_TRUE(m_half.begin(m_context, 0.04f));
    ASSERT_EQ(m_context.getTargetStack().size(), 1u);
    EXPECT_EQ(m_context.getTargetStack().back().colors[0], m_half.colour());
    EXPECT_EQ(m_context.getTargetStack().back().depth, m_half.depth()) << "its own depth";
    m_half.end(m_context, 0.04f);
    EXPECT_TRUE(m_context.getTargetStack().empty());

    m_context.refuseNextPushes(2);
    EXPECT_FALSE(m_half.begin(m_context, 0.04f)) << "a refused push skips the effects";
    EXPECT_FALSE(m_full.begin(m_context));
}

TEST_F(EffectSurfaceTest, ASurfaceWithoutItsTargetsAnswersFalse) {
    EffectSurface single;
    EffectHalfSurface half;
    EXPECT_FALSE(single.create(nullptr, 64, 32, 12, 0, 0));
    EXPECT_FALSE(half.create(nullptr, 32, 16, 12, 108, 0, 0));
    EXPECT_EQ(half.colour(), nullptr);
    EXPECT_FALSE(single.begin(m_context)) << "nothing to push";
    setEffectResolutionMode(EFFECT_FRAME_ALWAYS_SLOW);
    EXPECT_FALSE(half.begin(m_context, 0.0f));
    EXPECT_TRUE(m_context.getPushHistory().empty());
}

TEST_F(EffectSurfaceTest, CompositeAddsTheSurfaceOverTheScreenAndRestoresBlending) {
    m_context.setBlendEnable(0, false);
    m_full.composite(m_context);
    EXPECT_EQ(m_context.getLastRect().texture, m_full.target());
    EXPECT_EQ(m_context.getLastRect().color, 0xFFFFFFFFu);
    EXPECT_EQ(m_context.getBlendMode(), 0x441100u);
    EXPECT_FALSE(m_context.getBlendEnable()) << "blending of target 0 as it was";
    EXPECT_FALSE(m_context.getDepthWrite());
    EXPECT_EQ(m_context.getOpenEvents(), 0);
}

} // namespace
