// Effect group operations over engine effects of the effect file writer: the advance with start
// delays and disabled containers, the frame-time history of groups with graphics-processor
// elements, enabling, attaching, placing, parameters, the activity test and the triple product.
#include "ambrix/model/AXEffectGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectFileFixtures.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelAttachment.h"

namespace {

using namespace ambrix;

// Every effect data object and group that make creates is recorded in m_data and m_groups, so the
// tests hold plain pointers and never release anything themselves.
class EffectGroupTest : public ::testing::Test {
protected:
    void SetUp() override { m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16); }
    // Groups go before the data they were created from. Both loops run before the members are
    // destroyed, so the heap and its buffer still exist during the releases.
    void TearDown() override {
        for (vxgl::CEffectObject* group : m_groups)
            group->release();
        for (vxgl::CEffectData* data : m_data)
            data->release();
    }
    vxgl::CEffectObject* make(uint32_t containers) {
        // The containers get default clocks, which start at the first advance. A call such as
        // make(1) picks this overload because the vector constructor taking a size is explicit.
        return make(std::vector<effectfixture::ContainerClock>(containers));
    }

    // ASSERT macros return void and cannot be used in a function that returns a pointer, so a
    // failed read is reported with EXPECT and answered with null. Callers have to test the result
    // before using it.
    vxgl::CEffectObject* make(const std::vector<effectfixture::ContainerClock>& clocks) {
        vxgl::CEffectData* data = effectfixture::readEffectData(effectfixture::demoEffectFile(clocks), &m_heap);
        EXPECT_NE(data, nullptr);
        if (data == nullptr)
            return nullptr;
        // Recorded before the group is created, so the data is released in TearDown even when that
        // creation fails.
        m_data.push_back(data);
        vxgl::CEffectObject* group = vxgl::CEffectObject::createFromEffectData(data, &m_heap, nullptr);
        if (group != nullptr)
            m_groups.push_back(group);
        return group;
    }
    // The live particles of the container's effects: they grow only while the effects are stepped.
    static int32_t liveParticles(vxgl::CEffectObject* group, uint32_t container) {
        int32_t live = 0, capacity = 0;
        group->getContainer(container)->countInstances(&live, &capacity);
        return live;
    }

    // Four mebibytes that back m_heap. It is declared before the heap because members are
    // destroyed in reverse order, which keeps the buffer alive until the heap is gone.
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(size_t(1) << 22);
    vxgl::CMemoryAllocator m_heap;
    std::vector<vxgl::CEffectData*> m_data;
    std::vector<vxgl::CEffectObject*> m_groups;
};

// Container 0 waits half a second; container 1 starts at once; container 2 is disabled after it
// started: its time and its effects stay where they are.
TEST_F(EffectGroupTest, AdvanceStartsEachEnabledContainerAtItsDelayAndLeavesDisabledOnesAlone) {
    // The first value of a clock is the delay: container 0 has to wait until 0.5 s, the other two
    // use the defaults.
    vxgl::CEffectObject* group = make({{0.5f, -1.0f}, {}, {}});
    ASSERT_NE(group, nullptr);
    advanceEffectGroup(group, 0.25f);
    EXPECT_FALSE(group->getContainer(0)->isStarted()) << "before its delay";
    EXPECT_EQ(liveParticles(group, 0), 0) << "its effects wait";
    EXPECT_TRUE(group->getContainer(1)->isStarted());
    EXPECT_GT(liveParticles(group, 1), 0);
    ASSERT_TRUE(group->getContainer(2)->isStarted());
    // Taken after the container has really stepped its effects, so the later comparison shows that
    // they stand still and not merely that they never began.
    const int32_t stoppedWith = liveParticles(group, 2);
    group->getContainer(2)->setRunning(false);

    // 0.25 + 0.5 gives 0.75 without rounding in binary floating point, which is why the times can
    // be compared with EXPECT_EQ.
    advanceEffectGroup(group, 0.5f);
    EXPECT_TRUE(group->getContainer(0)->isStarted()) << "0.75 s reached the delay";
    EXPECT_EQ(group->getContainer(0)->getTime(), 0.75f);
    EXPECT_GT(liveParticles(group, 0), 0) << "the effects step from the frame the container started";
    EXPECT_EQ(group->getContainer(1)->getTime(), 0.75f);
    EXPECT_EQ(group->getContainer(2)->getTime(), 0.25f) << "a disabled container keeps its time";
    EXPECT_EQ(liveParticles(group, 2), stoppedWith) << "and its started effects are not stepped";
    advanceEffectGroup(nullptr, 1.0f); // nothing
}

// Only a group whose elements run on the graphics processor records its frame times, under its
// spin lock, for the display lists' passes.
TEST_F(EffectGroupTest, OnlyGroupsWithGraphicsProcessorElementsKeepAFrameTimeHistory) {
    vxgl::CEffectObject* plain = make(1);
    vxgl::CEffectObject* gpu = make(1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(gpu, nullptr);
    // The cast is unchecked and relies on the first effect of the demo file being a particle
    // effect.
    auto* particles = static_cast<vxgl::CParticleEffect*>(gpu->getContainer(0)->getEffect(0));
    uint8_t* node = vxgl::particleElement(particles->getSystem(), vxgl::ParticleList::Nodes, 0);
    ASSERT_NE(node, nullptr);
    // The flag is added to those the element already has. Only the element is given to the call,
    // so the group has to recompute its own flag before wantsFrameTimeHistory is asked.
    vxgl::setElementFlags(node, vxgl::elementFlags(node) | vxgl::kElementFlagGpu);
    gpu->recomputeGpuElementFlag();
    ASSERT_TRUE(wantsFrameTimeHistory(gpu));
    EXPECT_FALSE(wantsFrameTimeHistory(plain));
    EXPECT_FALSE(wantsFrameTimeHistory(nullptr));

    for (float dt : {0.25f, 0.5f}) {
        advanceEffectGroup(plain, dt);
        advanceEffectGroup(gpu, dt);
    }
    EXPECT_EQ(plain->getPendingCount(), 0u);
    // Each of the two advances left one pending step.
    ASSERT_EQ(gpu->getPendingCount(), 2u);
    // Steps have to be committed and then collected before they can be read. They come out in the
    // order of the advances, 0.25 first and 0.5 second.
    gpu->commitTimeSteps();
    gpu->collectTimeSteps();
    ASSERT_EQ(gpu->getCollectedCount(), 2u);
    EXPECT_EQ(gpu->getCollectedStep(0), 0.25f);
    EXPECT_EQ(gpu->getCollectedStep(1), 0.5f);
}

// It overrides nothing, because the test only compares its address with the parent the containers
// report.
class GroupTestAttachment : public vxgl::IModelAttachment {};

TEST_F(EffectGroupTest, EnablingAttachingPlacingAndParametersReachEveryContainer) {
    vxgl::CEffectObject* group = make(2);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(isEffectGroupActive(group));
    setEffectGroupEnabled(group, false);
    EXPECT_FALSE(isEffectGroupActive(group)) << "the first container is disabled";
    // Disabling has to reach two levels: the container stops running and its effect loses the
    // playing flag.
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_FALSE(group->getContainer(c)->isRunning()) << c;
        EXPECT_EQ(group->getContainer(c)->getEffect(0)->getFlags() & vxgl::kEffectFlagPlaying, 0u) << c;
    }
    setEffectGroupEnabled(group, true);
    EXPECT_TRUE(isEffectGroupActive(group));
    EXPECT_NE(group->getContainer(1)->getEffect(0)->getFlags() & vxgl::kEffectFlagPlaying, 0u);
    EXPECT_FALSE(isEffectGroupActive(nullptr));

    // The containers keep this local object's address, so they are detached before the test ends;
    // TearDown releases the groups after it is gone.
    GroupTestAttachment node;
    attachEffectGroup(group, &node, 3);
    Matrix4 placed;
    Matrix4::makeTranslation(&placed, Vector3(1.0f, 2.0f, 3.0f));
    setEffectGroupTransform(group, placed);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(group->getContainer(c)->getParent(), &node) << c;
        EXPECT_EQ(group->getContainer(c)->getParentIndexOffset(), 3) << c;
        EXPECT_EQ(group->getContainer(c)->matrix().translation()[2], 3.0f) << c;
    }
    detachEffectGroup(group);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(group->getContainer(c)->getParent(), nullptr) << c;
        EXPECT_EQ(group->getContainer(c)->getParentIndexOffset(), 0) << c;
    }

    // Parameter indices 0 to 11 name ids 4, 3, 5, ..., 14; the emitters keep each in its slot.
    setEffectGroupParameter(group, 0, 2.5f);
    setEffectGroupParameter(group, 11, 0.75f);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(effectfixture::emitterParameter(group, c, 0), 2.5f) << c;
        EXPECT_EQ(effectfixture::emitterParameter(group, c, 11), 0.75f) << c;
    }
    // Parameter 1 has not been written in this test, so it still has its initial value when index
    // 12, the first one past 0 to 11, is tried.
    const float before = effectfixture::emitterParameter(group, 0, 1);
    setEffectGroupParameter(group, 12, 9.0f); // past the table: nobody
    EXPECT_EQ(effectfixture::emitterParameter(group, 0, 1), before);
}

// The value is a · (b × c). For the third case b × c is (12, 0, -3), and its dot product with (2,
// 0, 0) is 24. Swapping two rows turns the sign, as in the second case, and the fourth gives 0
// because b is twice a.
TEST(EffectGroupMath, TripleProductIsTheDeterminantOfTheThreeRows) {
    const struct {
        Vector3 a, b, c;
        float expected;
    } cases[] = {
        {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), 1.0f},
        {Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), -1.0f},
        {Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(1, 1, 4), 24.0f},
        {Vector3(1, 2, 3), Vector3(2, 4, 6), Vector3(0, 0, 1), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(effectTripleProduct(c.a, c.b, c.c), c.expected);
}

} // namespace
