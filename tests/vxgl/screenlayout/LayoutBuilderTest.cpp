// The layout builder: empty layouts with their arena and container resource, clones whose groups,
// sections and text boxes refer to their own panes, clones refused when the source names a pane
// it does not hold, the design size, and layout memory across release orders.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/LayoutBuilder.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"

using vxgl::scl::CAnimationSectionInfo;
using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;
using vxgl::scl::CPaneGroup;
using vxgl::scl::prvt::S_LAYOUT_BUILDER;

namespace {

// gtest builds this fixture anew for each test and calls TearDown before the members are
// destroyed, so the block count is compared while scope is still alive. A test therefore has to
// release each layout itself; an ASSERT that ends a test early skips those calls and shows up here
// as a second failure.
struct LayoutBuilderFixture : ::testing::Test {
    void SetUp() override {
        // Taken after the members are constructed, so blocks that scope already holds count as
        // part of the baseline and not as a leak.
        baseline = system.usedBlocks();
        builder.layoutAllocator = &system;
    }
    void TearDown() override { EXPECT_EQ(system.usedBlocks(), baseline) << "memory left behind"; }

    scltest::SystemTestAllocator system;
    scltest::ScopedLayoutResources scope{&system};
    int64_t baseline = 0;
    S_LAYOUT_BUILDER builder;
};

} // namespace

TEST_F(LayoutBuilderFixture, MadeLayoutsHaveTheirArenaAndContainers) {
    CLayout* made = builder.makeLayout(nullptr, 5000, false);
    ASSERT_NE(made, nullptr);
    // The layout object is counted in its own arena's size. 5000 is not a multiple of 16, and the
    // next one is 313 * 16 = 5008.
    EXPECT_EQ(made->getArenaDataSize(), CLayout::getObjectSize() + 5008)
        << "rounded to the arena's alignment";
    EXPECT_EQ(made->getFlags() & CLayout::kFlagGrowableContainers, 0u);
    made->release();

    CLayout* withArena = builder.makeLayoutWithArena(nullptr, 2, 3, 1, 1);
    ASSERT_NE(withArena, nullptr);
    // This variant takes no byte size: the expected arena is the builder's default, and its
    // containers are growable, unlike those of the layout above.
    EXPECT_EQ(withArena->getArenaDataSize(),
              CLayout::getObjectSize() + S_LAYOUT_BUILDER::kDefaultObjectBytes);
    EXPECT_NE(withArena->getFlags() & CLayout::kFlagGrowableContainers, 0u);
    EXPECT_EQ(withArena->getContainerResBytes(), S_LAYOUT_BUILDER::kDefaultContainerBytes);
    EXPECT_NE(withArena->getAllocatorRes(), nullptr);
    // A pane that comes back non-null shows that the arena and the container resource really serve
    // requests, beyond reporting the right sizes.
    EXPECT_NE(withArena->createPane("Root", CPaneBase::KIND_NULL, 0, 0, 0), nullptr);
    withArena->release();

    // layoutAllocator is left unset here, and the builder must answer with null.
    S_LAYOUT_BUILDER none;
    EXPECT_EQ(none.makeLayoutWithArena(nullptr, 1, 1, 1, 1), nullptr) << "no allocator";
}

TEST_F(LayoutBuilderFixture, ACloneRefersToItsOwnPanesGroupsAndSections) {
    CLayout* source = builder.makeLayoutWithArena(nullptr, 0, 4, 2, 1);
    CPaneBase* root = source->createPane("Root", CPaneBase::KIND_NULL, 100, 100, 2);
    // Panes are indexed in order of creation: Root is 0, Null_a is 1 and Txt is 2. The checks on
    // the copy rely on these indices.
    CPaneBase* a = source->createPane("Null_a", CPaneBase::KIND_NULL, 0, 0, 0);
    auto* text = vxgl::scl::CTextBoxPane::asTextBoxPane(
        source->createPane("Txt", CPaneBase::KIND_TEXT_BOX, 40, 10, 0));
    CPaneBase::attachTo(root, a, false);
    CPaneBase::attachTo(root, text, false);
    CPaneGroup* first = source->createPaneGroup("G_first", 1);
    CPaneGroup* second = source->createPaneGroup("G_second", 2);
    first->addPane(root);
    second->addPane(a);
    second->addPane(text);
    // The section refers to the second group only, so a clone that linked sections to the first
    // group it finds would fail the check at the end.
    CAnimationSectionInfo* section = source->addAnimationSection("Tag_in", 1);
    // Every value set here is distinctive: the section value is negative to show that the sign
    // survives, and the two bit sets differ so that mixing them up is noticed.
    section->setFrames(3, 40);
    section->setSectionValue(-2);
    section->setOptionBits(0x15);
    section->setTargetBits(0x0A);
    section->addGroup(second);

    CLayout* copy = builder.cloneLayout(source);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPaneCount(), 3u);
    // The source's arena size already includes one layout object, so the copy's comes to two
    // object sizes plus the default object bytes.
    EXPECT_EQ(copy->getArenaDataSize(), CLayout::getObjectSize() + source->getArenaDataSize());
    for (uint32_t i = 0; i < 3; ++i) {
        // Different addresses with equal names: the panes are new objects and keep their order.
        EXPECT_NE(copy->getPane(i), source->getPane(i));
        EXPECT_STREQ(copy->getPane(i)->getName(), source->getPane(i)->getName());
    }
    EXPECT_EQ(copy->getPane(1)->getParent(), copy->getPane(0));
    EXPECT_EQ(copy->getPane(2)->getParent(), copy->getPane(0));
    CPaneGroup* copiedSecond = copy->getPaneGroup(1);
    ASSERT_NE(copiedSecond, nullptr);
    EXPECT_STREQ(copiedSecond->getName(), "G_second");
    // The group must list the copy's panes 1 and 2 in the order they were added, not the source's
    // panes with the same names.
    EXPECT_EQ(copiedSecond->getPane(0), copy->getPane(1));
    EXPECT_EQ(copiedSecond->getPane(1), copy->getPane(2));
    const CAnimationSectionInfo* copiedSection = copy->getAnimationSection(0);
    ASSERT_NE(copiedSection, nullptr);
    EXPECT_EQ(copiedSection->getStartFrame(), 3);
    EXPECT_EQ(copiedSection->getEndFrame(), 40);
    EXPECT_EQ(copiedSection->getSectionValue(), -2);
    EXPECT_EQ(copiedSection->getOptionBits(), 0x15u);
    EXPECT_EQ(copiedSection->getTargetBits(), 0x0Au);
    ASSERT_EQ(copiedSection->getGroups().getCount(), 1u);
    EXPECT_EQ(copiedSection->getGroups()[0], copiedSecond);
    auto* copiedText = vxgl::scl::CTextBoxPane::asTextBoxPane(copy->getPane(2));
    EXPECT_FALSE(copiedText->isDirectText()) << "a text box without flag 19 keeps its default text area";
    copy->release();
    source->release();
}

TEST_F(LayoutBuilderFixture, AGroupNamingAPaneTheSourceDoesNotHoldFailsTheClone) {
    CLayout* source = builder.makeLayoutWithArena(nullptr, 0, 2, 1, 1);
    CLayout* other = builder.makeLayoutWithArena(nullptr, 0, 2, 1, 1);
    source->createPane("Root", CPaneBase::KIND_NULL, 0, 0, 0);
    CPaneBase* stranger = other->createPane("Stranger", CPaneBase::KIND_NULL, 0, 0, 0);
    // The group accepts a pane of another layout without complaint; the mismatch surfaces in
    // cloneLayout, which finds no pane of its own to put in that place.
    source->createPaneGroup("G", 1)->addPane(stranger);
    // A refused clone must also give back whatever it had allocated by then, which the block count
    // in TearDown verifies.
    EXPECT_EQ(builder.cloneLayout(source), nullptr);
    // With source released first, no live group ever names a pane of a released layout.
    source->release();
    other->release();
}

TEST_F(LayoutBuilderFixture, TheDesignSizeIsTheScreensUnlessATextBoxDrawsDirectly) {
    CLayout* layout = builder.makeLayoutWithArena(nullptr, 0, 2, 0, 0);
    CPaneBase* plain = layout->createPane("Txt_plain", CPaneBase::KIND_TEXT_BOX, 10, 10, 0);
    auto* direct = vxgl::scl::CTextBoxPane::asTextBoxPane(
        layout->createPane("Txt_direct", CPaneBase::KIND_TEXT_BOX, 10, 10, 0));
    // Direct text carries its own design size, here 1280 by 720, chosen to differ from the 1920 by
    // 1080 that the plain text box reports.
    ASSERT_TRUE(direct->switchToDirectText(1280, 720, true));
    int32_t size[2] = {};
    S_LAYOUT_BUILDER::getDesignSize(plain, size);
    EXPECT_EQ(size[0], 1920);
    EXPECT_EQ(size[1], 1080);
    S_LAYOUT_BUILDER::getDesignSize(direct, size);
    EXPECT_EQ(size[0], 1280);
    EXPECT_EQ(size[1], 720);

    CLayout* copy = builder.cloneLayout(layout);
    ASSERT_NE(copy, nullptr);
    auto* copiedDirect = vxgl::scl::CTextBoxPane::asTextBoxPane(copy->getPane(1));
    // The clone has to carry over the direct state as well as the size, since the size of a text
    // box that is not direct would be the screen's.
    ASSERT_TRUE(copiedDirect->isDirectText());
    S_LAYOUT_BUILDER::getDesignSize(copiedDirect, size);
    EXPECT_EQ(size[0], 1280);
    copy->release();
    layout->release();
}

TEST_F(LayoutBuilderFixture, LayoutMemoryOutlivesNothingInAnyReleaseOrder) {
    // Layout first, then a part record it made.
    CLayout* layout = builder.makeLayoutWithArena(nullptr, 0, 1, 0, 0);
    // releasePart is static and gets nothing but the record, so the record alone must lead back to
    // the memory it came from, even after its layout is released.
    vxgl::scl::prvt::S_PART_RECORD* part = layout->getObjectMemory().allocatePart();
    layout->release();
    vxgl::scl::prvt::S_SHARED_MEMORY_ALLOCATOR::releasePart(part);
    // Checked between the two orders too, so that a leak in the first is not blamed on the second.
    EXPECT_EQ(system.usedBlocks(), baseline);

    // Part first, then the layout.
    layout = builder.makeLayoutWithArena(nullptr, 0, 1, 0, 0);
    part = layout->getObjectMemory().allocatePart();
    vxgl::scl::prvt::S_SHARED_MEMORY_ALLOCATOR::releasePart(part);
    layout->release();
    EXPECT_EQ(system.usedBlocks(), baseline);

    // A curve of one layout kept by a pane of another, its layout released first.
    CLayout* owner = builder.makeLayoutWithArena(nullptr, 0, 1, 0, 0);
    CLayout* keeper = builder.makeLayoutWithArena(nullptr, 0, 1, 0, 0);
    CPaneBase* pane = keeper->createPane("Null_keep", CPaneBase::KIND_NULL, 0, 0, 0, 1);
    // The curve runs from 1 at frame 0 to 3 at frame 10, so frame 5 gives 1 + 2 * 0.5 = 2.
    vxgl::scl::CFunctionCurve* curve = scltest::makeLinearCurve(owner, {{0.0f, 1.0f}, {10.0f, 3.0f}});
    ASSERT_TRUE(pane->bindCurve(0, curve, false, 0));
    // The test gives up its own reference, which leaves the pane's binding to keep the curve alive
    // once owner is released.
    curve->release();
    CLayout* copy = builder.cloneLayout(keeper);
    owner->release();
    EXPECT_EQ(pane->getBoundCurve(0, 0)->evaluate(5.0), 2.0) << "the curve holds its arena";
    ASSERT_NE(copy, nullptr);
    // The clone's pane must evaluate the same curve, although it was bound through keeper and made
    // by owner.
    EXPECT_EQ(copy->getPane(0)->getBoundCurve(0, 0)->evaluate(5.0), 2.0);
    keeper->release();
    copy->release();
}
