// The effect surfaces: which one the resolution mode picks, what their begin pushes and clears,
// a refused push, a target that cannot be made, and the composite over the screen.
#include "TestTextures.h"
#include <gtest/gtest.h>

#include "ambrix/model/AXEffectService.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "RecordedCommands.h"

#include <algorithm>

using namespace ambrix;

namespace {

// Runs the single and the half-size effect surface on a test device and reads the outcome from the
// current render target set, the recorded commands and the cached states. The fixture creates both
// surfaces and pushes a base set of the device's own colour and depth; after a begin and end pair
// the tests expect that base set to be current again. The resolution mode and the registered pair
// of surfaces are global and outlive a test, so teardown puts the mode back, and the test that
// registers its surfaces clears them before the fixture destroys them.
class EffectSurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why the
        // device is checked again there.
        ASSERT_NE(m_device.get(), nullptr);
        ASSERT_TRUE(m_full.create(m_device.get(), 64, 32, 12, 0, 0));
        ASSERT_TRUE(m_half.create(m_device.get(), 32, 16, 12, 108, 0, 0));
        // The frame's own set: the device's colour and depth surfaces, as a scene pass leaves them.
        vxgl::CDX11Surface* colours[1] = {m_device->getFrameColor()};
        ASSERT_TRUE(m_device->pushRenderTargets(colours, m_device->getFrameDepth(), 1, true, 0, 0, 1.0f, 0));
        // Kept as a pointer because the tests compare identity: after a balanced push and pop the
        // context must answer this very set.
        m_frame = m_device->getRenderTargetSet();
    }
    void TearDown() override {
        setEffectResolutionMode(EFFECT_FRAME_ALWAYS_SLOW);
        if (m_device.get() != nullptr)
            m_device->popRenderTargets(0);
    }

    testsupport::TestGraphicsDevice m_device;
    EffectSurface m_full;
    EffectHalfSurface m_half;
    const vxgl::S_RENDER_TARGET_SET* m_frame = nullptr;
};

TEST_F(EffectSurfaceTest, TheModeAndTheFrameTimePickTheSurface) {
    // Mode 0 keeps the full surface at either time. Mode 1 goes by the frame time: 0.04 s takes
    // the half surface, while 0.03448276 s, about 1/29 s, still takes the full one. Mode 2 takes
    // the half even at 0 s, and the unlisted value 7 falls back to the full surface.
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
    // The globals must not keep pointing at members of this fixture once it is destroyed. With
    // nothing registered the getter has to answer null.
    setEffectSurfaces(nullptr, nullptr);
    EXPECT_EQ(getEffectTargetInUse(0.04f), nullptr);
}

TEST_F(EffectSurfaceTest, TheHalfSurfaceActsOnlyWhileTheModeAsksForIt) {
    vxgl::CDX11SynergisticGraphicsContext& context = *m_device.get();
    // Recording starts here, so the base set pushed in SetUp is not in the counts below.
    const testsupport::RecordedCommands recorded(context);
    setEffectResolutionMode(EFFECT_FRAME_NEVER_SLOW);
    // True means that the caller may carry on, not that a target was pushed. The end call gets the
    // same frame time, and the unchanged set shows that it popped nothing.
    EXPECT_TRUE(m_half.begin(context, 0.04f)) << "mode 0: nothing to do";
    m_half.end(context, 0.04f);
    EXPECT_EQ(context.getRenderTargetSet(), m_frame);
    EXPECT_EQ(recorded.count("PUSH_RENDER_TARGETS"), 0);

    // The effects then draw through the single surface over the scene's depth, cleared black.
    ASSERT_TRUE(m_full.begin(context));
    const vxgl::S_RENDER_TARGET_SET* single = context.getRenderTargetSet();
    ASSERT_NE(single, m_frame);
    EXPECT_EQ(single->colors[0], m_full.target()->getSurface(0));
    // The single surface borrows the scene's depth, so only its colour target is new; the half
    // surface further down brings a depth of its own size.
    EXPECT_EQ(single->depth, m_device->getFrameDepth());
    const std::vector<std::vector<uint32_t>> pushes = recorded.operands("PUSH_RENDER_TARGETS");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0][1], 0xFF000000u) << "the clear colour";
    m_full.end(context);
    EXPECT_EQ(context.getRenderTargetSet(), m_frame);

    setEffectResolutionMode(EFFECT_FRAME_BY_TIME);
    ASSERT_TRUE(m_half.begin(context, 0.04f));
    EXPECT_EQ(context.getRenderTargetSet()->colors[0], m_half.colour()->getSurface(0));
    EXPECT_EQ(context.getRenderTargetSet()->depth, m_half.depth()->getSurface(0)) << "its own depth";
    m_half.end(context, 0.04f);
    EXPECT_EQ(context.getRenderTargetSet(), m_frame);

    // A surface that does not fit the scene's depth is refused, and the effects are skipped.
    EffectSurface small;
    ASSERT_TRUE(small.create(m_device.get(), 16, 16, 12, 0, 0));
    // No end follows a false begin, since the base set is still the current one.
    EXPECT_FALSE(small.begin(context));
    EXPECT_EQ(context.getRenderTargetSet(), m_frame);
}

TEST_F(EffectSurfaceTest, ASurfaceWithoutItsTargetsAnswersFalse) {
    vxgl::CDX11SynergisticGraphicsContext& context = *m_device.get();
    const testsupport::RecordedCommands recorded(context);
    EffectSurface single;
    EffectHalfSurface half;
    EXPECT_FALSE(single.create(nullptr, 64, 32, 12, 0, 0));
    EXPECT_FALSE(half.create(nullptr, 32, 16, 12, 108, 0, 0));
    EXPECT_EQ(half.colour(), nullptr);
    EXPECT_FALSE(single.begin(context)) << "nothing to push";
    // The mode has to ask for the half surface here. In mode 0 begin would answer true without
    // looking for its targets.
    setEffectResolutionMode(EFFECT_FRAME_ALWAYS_SLOW);
    EXPECT_FALSE(half.begin(context, 0.0f));
    EXPECT_EQ(recorded.count("PUSH_RENDER_TARGETS"), 0);
}

TEST_F(EffectSurfaceTest, CompositeAddsTheSurfaceOverTheScreenFromAndToTheResetStates) {
    vxgl::CDX11SynergisticGraphicsContext& context = *m_device.get();
    ASSERT_TRUE(m_device->setEventMarkersEnabled(true));
    // These three states are set to differ from the reset states expected at the end: blending
    // off, depth writes off and cull mode 3 instead of 1. Otherwise the final checks would pass
    // even if composite reset nothing.
    context.setBlendEnable(0, false);
    context.setDepthWriteEnable(false);
    context.setCullMode(3);
    const testsupport::RecordedCommands recorded(context);
    m_full.composite(context);
    EXPECT_EQ(recorded.eventTexts(), std::vector<std::string>{"composite surface"});
    const std::vector<std::string> names = recorded.names();
    // Gives the position of the first command of that name. A name that was not recorded gives
    // names.size(), so an absent PUSH_RENDER_STATE fails the comparison.
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("PUSH_RENDER_STATE"), at("2D_RECT")) << "the fill draws inside the saved states";
    const std::vector<std::vector<uint32_t>> blends = recorded.operands("BLEND_MODE");
    ASSERT_FALSE(blends.empty());
    // One matching blend word is enough, because composite finishes on a different one, the
    // 0x554400 checked in the cache below.
    EXPECT_TRUE(std::any_of(blends.begin(), blends.end(), [](const std::vector<uint32_t>& b) { return b.back() == 0x441100u; }))
        << "added over the screen";
    const std::vector<std::vector<uint32_t>> culls = recorded.operands("CULL_MODE");
    ASSERT_FALSE(culls.empty());
    EXPECT_LT(at("CULL_MODE"), at("2D_RECT")) << "the caller's cull mode is reset before the fill";
    // Behind it the reset states: blending on with alpha, depth writes on, no culling.
    EXPECT_TRUE(context.getRecordCache().blendEnable[0]);
    EXPECT_EQ(context.getRecordCache().blendWords[0], 0x554400u);
    EXPECT_TRUE(context.getRecordCache().depthWrite);
    EXPECT_EQ(context.getRecordCache().cullMode, 1u);
    // Direct3D 11 does not keep a texture bound as shader input and as render target at once, so
    // the surface has to leave its slot before a later begin draws into it.
    EXPECT_EQ(context.getRecordCache().views[4][0], nullptr) << "the surface is unbound again";
}

} // namespace
