// Animation sections: where their memory comes from and goes back to, the fixed block of group
// references and name, and the group references they hold.
#include <gtest/gtest.h>

#include <string>

#include "LayoutTestSupport.h"
#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/PaneGroup.h"

using vxgl::scl::CAnimationSectionInfo;
using vxgl::scl::CLayout;
using vxgl::scl::CPaneGroup;

namespace {

struct AnimationSectionFixture : ::testing::Test {
    void SetUp() override {
        baseline = system.usedBlocks();
        layout = scltest::makeTestLayout(&system, false, 4, 4, 4, 4, 4096);
        ASSERT_NE(layout, nullptr);
        containers = vxgl::scl::prvt::sclCreateAllocatorRes(&system, &system);
    }
    void TearDown() override {
        vxgl::scl::prvt::sclReleaseRes(containers);
        layout->release();
        EXPECT_EQ(system.usedBlocks(), baseline) << "everything went back";
    }

    scltest::SystemTestAllocator system;
    scltest::ScopedLayoutResources scope{&system};
    int64_t baseline = 0;
    CLayout* layout = nullptr;
    vxgl::scl::prvt::CMemoryAllocatorRes* containers = nullptr;
};

} // namespace

TEST_F(AnimationSectionFixture, AFixedSectionTakesOneBlockForItsGroupsAndName) {
    CAnimationSectionInfo* section = CAnimationSectionInfo::create(&layout->getObjectMemory(), layout, false);
    ASSERT_NE(section, nullptr);
    EXPECT_NE(section->getFlags() & CAnimationSectionInfo::kFlagInArena, 0u);
    EXPECT_EQ(section->getFlags() & CAnimationSectionInfo::kFlagGrowable, 0u);
    EXPECT_EQ(section->getOptionBits(), 0x7Fu);
    EXPECT_EQ(section->getTargetBits(), 0x7Fu);
    EXPECT_EQ(section->getSectionValue(), 1);
    const int64_t before = system.usedBlocks();
    ASSERT_TRUE(section->reserve(containers, 3));
    EXPECT_EQ(system.usedBlocks(), before + 1);
    EXPECT_EQ(system.getBlockSize(section->getGroups().data()), 3 * sizeof(CPaneGroup*) + 40);
    EXPECT_EQ(section->getGroups().getCapacity(), 3u);
    const std::string longest(39, 'n');
    section->setName(longest.c_str());
    EXPECT_EQ(section->getName(), longest);
    section->setName((longest + "n").c_str());
    EXPECT_EQ(section->getName(), longest) << "a name without room for its terminator is refused";
    section->release();
    EXPECT_EQ(system.usedBlocks(), before) << "the block went with the section";
}

TEST_F(AnimationSectionFixture, ReleasingASectionDropsOneReferencePerGroup) {
    CPaneGroup* a = layout->createPaneGroup("G_a", 0);
    CPaneGroup* b = layout->createPaneGroup("G_b", 0);
    const int32_t countA = a->getRefCount();
    const int32_t countB = b->getRefCount();
    CAnimationSectionInfo* section = CAnimationSectionInfo::create(&layout->getObjectMemory(), layout, true);
    ASSERT_TRUE(section->reserve(containers, 2));
    section->addGroup(a);
    section->addGroup(b);
    EXPECT_EQ(a->getRefCount(), countA + 1);
    section->release();
    EXPECT_EQ(a->getRefCount(), countA);
    EXPECT_EQ(b->getRefCount(), countB);
}

TEST_F(AnimationSectionFixture, ASectionMadeAfterTheArenaRanOutFreesItself) {
    vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER filler;
    void* spent = layout->getObjectMemory().allocate(1u << 20, &filler);
    ASSERT_FALSE(filler.isArena());
    const int64_t before = system.usedBlocks();
    CAnimationSectionInfo* section = CAnimationSectionInfo::create(&layout->getObjectMemory(), layout, false);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getFlags() & CAnimationSectionInfo::kFlagInArena, 0u);
    EXPECT_EQ(system.usedBlocks(), before + 1);
    const uint32_t backReferences = layout->getCircularRefCount();
    section->release();
    EXPECT_EQ(system.usedBlocks(), before);
    EXPECT_EQ(layout->getCircularRefCount(), backReferences - 1) << "the layout back reference was dropped";
    filler.giveBack(spent);
}
