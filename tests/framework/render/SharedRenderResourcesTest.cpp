// The shared shadow resources on a graphics device: the cascade rule that turns an environment's
// shadow block into splits and biases, the erase range handed to the shader state manager, the
// eight targets lent to the cascade mapper (and what a failed creation leaves), the instance's
// life through the framework's start-up and shut-down hooks, and the shadow pass's states.
#include "ResourceTestSupport.h"

#include "ambrix/core/Subsystems.h"
#include "ambrix/env/EnvData.h"
#include "ambrix/render/SharedRenderResources.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ambrix;

namespace {

// Fixture that gives each test its own graphics device and ends the shared instance afterwards.
// There is one instance per process, so a test that left it alive would make the next
// createSharedRenderResources return false.
class SharedRenderResourcesTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        // A fatal failure in SetUp skips the test body, but GoogleTest still runs TearDown, which
        // is why TearDown checks m_device before releasing it.
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    }
    void TearDown() override {
        // The shared targets are made while this device is current, so they are ended before it is
        // released. The framework hooks test has already ended the instance by now, so the call
        // must also cope with there being none.
        destroySharedRenderResources();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }
    // Creates and initializes the one instance and hands out a reference that is good until
    // TearDown ends it. The checks are EXPECT ones because GoogleTest's ASSERT macros need a
    // function returning void.
    SharedRenderResources& made() {
        EXPECT_TRUE(createSharedRenderResources());
        SharedRenderResources* shared = getSharedRenderResources();
        EXPECT_NE(shared, nullptr);
        EXPECT_TRUE(shared->initialize());
        return *shared;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

// The cascade rule picks from four candidates: the three starts, then the erase end. Candidate n
// gets slope bias n and accessory bias 10n, so a cascade showing 3 and 30 took its biases from the
// third start.
EnvShadowMap shadowBlock(float start1, float start2, float start3, float eraseEnd) {
    EnvShadowMap block;
    block.cascadeStart = start1;
    block.cascade2Start = start2;
    block.cascade3Start = start3;
    block.eraseFarStart = 5.0f;
    block.eraseFarEnd = eraseEnd;
    // Each candidate's biases tell which candidate a cascade came from.
    block.slopeBias = 1.0f;
    block.biasForShadowBiasAccessory = 10.0f;
    block.cascade1SlopeBias = 2.0f;
    block.biasForCascade1BiasAccessory = 20.0f;
    block.cascade2SlopeBias = 3.0f;
    block.biasForCascade2BiasAccessory = 30.0f;
    block.cascade3SlopeBias = 4.0f;
    block.biasForCascade3BiasAccessory = 40.0f;
    return block;
}

// The expected rule: a candidate becomes a cascade only when it lies beyond the last one taken,
// and its split is twice its value. Starts 10, 10, 30 with end 40 drop the second 10 and give 20,
// 60, 80, with biases from candidates 1, 3 and 4.
TEST_F(SharedRenderResourcesTest, CascadeStartsGiveSplitsAndTheCandidatesBiases) {
    struct Case {
        float starts[3];
        float eraseEnd;
        bool twoCascades;
        // The length of this list is also the expected cascade count. With two cascades at most,
        // the first split comes from the second start but keeps candidate 1's biases: 2 x 20 = 40
        // with slope bias 1. An end of 15 does not lie beyond 20, so no second cascade follows.
        std::vector<float> splits;
        // 1-based candidate each cascade's biases come from.
        std::vector<int> candidates;
    };
    const Case cases[] = {
        {{10, 10, 30}, 40, false, {20, 60, 80}, {1, 3, 4}},
        {{10, 20, 30}, 40, false, {20, 40, 60, 80}, {1, 2, 3, 4}},
        // Nothing beyond the first: one cascade.
        {{50, 10, 10}, 20, false, {100}, {1}},
        // Two cascades at most: the second start, then the erase end when it lies beyond.
        {{10, 20, 30}, 40, true, {40, 80}, {1, 4}},
        {{10, 20, 30}, 15, true, {40}, {1}},
    };
    SharedRenderResources& shared = made();
    // All cases run on the same instance, so each must also clear what the one before left. The
    // single-cascade case follows one with four and would show stale biases in slots 1 to 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.starts[0] << "," << c.starts[1] << "," << c.starts[2] << " end "
                                        << c.eraseEnd << (c.twoCascades ? " two" : ""));
        shared.applyShadowParameters(shadowBlock(c.starts[0], c.starts[1], c.starts[2], c.eraseEnd), c.twoCascades);
        // A wrong count ends the test here, before the loop below compares slots against a list of
        // another length.
        ASSERT_EQ(shared.getCascadeCount(), c.splits.size());
        const vxgl::CCascadeLSPShadowMapper* mapper = shared.getFirst();
        EXPECT_EQ(mapper->getCascadeCount(), c.splits.size());
        for (size_t i = 0; i < 4; ++i) {
            // The mapper repeats the last split up to four.
            const float split = c.splits[std::min(i, c.splits.size() - 1)];
            EXPECT_EQ(mapper->getPublication().splitDistances[i], split) << i;
            // Splits and biases fill the unused slots differently: for 20, 60, 80 the fourth split
            // repeats 80, while the fourth biases must be 0. Testing used first also keeps
            // candidates from being read past its end.
            const bool used = i < c.splits.size();
            EXPECT_EQ(shared.getSlopeBias(uint32_t(i)), used ? float(c.candidates[i]) : 0.0f) << i;
            EXPECT_EQ(shared.getAccessoryBias(uint32_t(i)), used ? 10.0f * float(c.candidates[i]) : 0.0f) << i;
        }
    }
}

TEST_F(SharedRenderResourcesTest, SamplingValuesAndTheEraseRangeRefreshOnlyOnAChange) {
    SharedRenderResources& shared = made();
    EnvData environment;
    environment.shadowMap = shadowBlock(10, 20, 30, 40);
    environment.shadowMap.lightSize = 3.0f;
    environment.shadowMap.maxSampleRadius = -2.0f;
    // The fraction is cut off, not rounded: 7.9 gives 7 samples, where rounding would give 8.
    environment.shadowMap.sampleNum = 7.9f;
    shared.setEnvironment(&environment);
    // The settings are held as a pointer into the environment, not as a copy. That is what lets
    // the test edit the block in place further down and have reapplyShadowParameters pick up the
    // new value.
    EXPECT_EQ(shared.getShadowSettings(), &environment.shadowMap);
    const vxgl::CCascadeLSPShadowMapper* mapper = shared.getFirst();
    EXPECT_EQ(mapper->getLightSize(), 3.0f);
    EXPECT_EQ(mapper->getMaxSampleRadius(), 0.0f) << "a negative radius becomes 0";
    EXPECT_EQ(mapper->getSampleCount(), 7);

    vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::getInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getShadowEraseStart(), 5.0f);
    EXPECT_EQ(manager->getShadowEraseEnd(), 40.0f);
    // Setting the environment may already have refreshed the range, so the checks compare with
    // this reading instead of a fixed number.
    const uint32_t refreshes = manager->getShadowEraseRefreshes();
    shared.reapplyShadowParameters(false);
    EXPECT_EQ(manager->getShadowEraseRefreshes(), refreshes) << "the same range does not refresh";
    // Only the end moves, from 40 to 41 with the start still 5, so a change in one of the two
    // values has to be enough for a refresh.
    environment.shadowMap.eraseFarEnd = 41.0f;
    shared.reapplyShadowParameters(false);
    EXPECT_EQ(manager->getShadowEraseRefreshes(), refreshes + 1);
}

TEST_F(SharedRenderResourcesTest, TargetsAreLentToTheMapperUntilReleased) {
    SharedRenderResources& shared = made();
    ASSERT_TRUE(shared.createTargets(0));
    const vxgl::CCascadeLSPShadowMapper* mapper = shared.getFirst();
    for (uint32_t i = 0; i < SharedRenderResources::kCascades; ++i) {
        vxgl::CDX11Texture* depth = getSharedShadowDepthTarget(i);
        vxgl::CDX11Texture* colour = getSharedShadowColourTarget(i);
        ASSERT_NE(depth, nullptr);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(depth->getWidth(), 2048u);
        EXPECT_EQ(depth->getHeight(), 2048u);
        EXPECT_EQ(depth->getData().getFormatCode(), 2u);
        EXPECT_EQ(colour->getData().getFormatCode(), 78u);
        // The lighting programs load the cascades' texels as storage images.
        EXPECT_NE(depth->getData().unorderedView, nullptr) << "cascade " << i << " made for unordered access";
        EXPECT_EQ(colour->getData().unorderedView, nullptr) << "companion " << i;
        // Pointer equality shows that the mapper uses the very textures handed out by the global
        // getters, with no second set of its own.
        EXPECT_EQ(mapper->getTarget(i), depth);
        EXPECT_EQ(mapper->getCompanion(i), colour);
    }
    // Releasing has to clear both sides. A mapper still pointing at a released texture would use
    // it after its end.
    shared.releaseTargets();
    for (uint32_t i = 0; i < SharedRenderResources::kCascades; ++i) {
        EXPECT_EQ(getSharedShadowDepthTarget(i), nullptr);
        EXPECT_EQ(mapper->getTarget(i), nullptr) << "detached";
    }
}

TEST_F(SharedRenderResourcesTest, AFailedTargetLeavesTheMapperWithoutTargets) {
    SharedRenderResources& shared = made();
    // The third cascade's target cannot be made.
    const uint32_t widths[4] = {64, 64, 0, 64};
    const uint32_t heights[4] = {64, 64, 0, 64};
    // Creation stops being usable at the zero-sized third target, yet the first one made stays
    // with the shared resources. The mapper gets none at all, so it never works with a partial
    // set.
    EXPECT_FALSE(shared.createTargets(widths, heights, SharedRenderResources::kDepthFormat,
                                      SharedRenderResources::kColourFormat));
    EXPECT_NE(getSharedShadowDepthTarget(0), nullptr);
    EXPECT_EQ(getSharedShadowDepthTarget(2), nullptr);
    for (uint32_t i = 0; i < SharedRenderResources::kCascades; ++i)
        EXPECT_EQ(shared.getFirst()->getTarget(i), nullptr) << i;
    // The targets left by the failed call are dropped explicitly, so the next creation starts with
    // none.
    shared.releaseTargets();
    EXPECT_EQ(getSharedShadowDepthTarget(0), nullptr);

    // A colour format past the codes skips the colour set: the depth targets go alone.
    const uint32_t sizes[4] = {64, 64, 64, 64};
    EXPECT_TRUE(shared.createTargets(sizes, sizes, SharedRenderResources::kDepthFormat, 113));
    EXPECT_EQ(getSharedShadowColourTarget(0), nullptr);
    // The last of the four is checked, so lending has to reach the whole depth set even though no
    // colour targets go with it.
    EXPECT_EQ(shared.getFirst()->getTarget(3), getSharedShadowDepthTarget(3));
}

TEST_F(SharedRenderResourcesTest, TheFrameworkHooksMakeAndEndTheOneInstance) {
    // Here the start-up hook has to make the instance, so the test does not call made(), and it
    // first checks that no earlier test left one.
    EXPECT_EQ(getSharedRenderResources(), nullptr);
    AXSubsystems hooks;
    hooks.startSharedRenderResources();
    SharedRenderResources* shared = getSharedRenderResources();
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(createSharedRenderResources()) << "one instance";
    ASSERT_NE(shared->getFirst(), nullptr);
    ASSERT_NE(shared->getSecond(), nullptr);
    EXPECT_EQ(shared->getSecond()->getMapperKind(), 0);
    EXPECT_EQ(shared->getFirst()->getTarget(0), getSharedShadowDepthTarget(0));
    // The equality above would also hold for two null pointers; this check rules that out.
    EXPECT_NE(getSharedShadowDepthTarget(0), nullptr);
    hooks.endSharedRenderResources();
    EXPECT_EQ(getSharedRenderResources(), nullptr);
    EXPECT_EQ(getSharedShadowDepthTarget(0), nullptr);
    EXPECT_EQ(getSharedShadowColourTarget(3), nullptr);
}

TEST_F(SharedRenderResourcesTest, TheShadowPassStates) {
    SharedRenderResources& shared = made();
    // Cull mode and blend words start from values other than the expected 2 and 0x554400, so the
    // checks fail if the pass leaves them untouched.
    m_device->setCullMode(1);
    m_device->setBlendMode(0x111100u);
    shared.setShadowPassStates(0, m_device);
    // A reference into the device's cached state, read after the call, so the values are those the
    // pass left behind.
    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.cullMode, 2u);
    EXPECT_EQ(cache.blendWords[0], 0x554400u);
    EXPECT_TRUE(cache.depthWrite);
    EXPECT_TRUE(cache.depthTest);
    EXPECT_EQ(cache.depthFunc, 3u);
    EXPECT_EQ(cache.alphaFunc, 4u);
    EXPECT_FALSE(cache.blendEnable[0]);
}

} // namespace
