// Pane groups: panes held once, fixed-storage names, moving and showing together, and copying
// animation bindings between groups.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;
using vxgl::scl::CPaneGroup;

namespace {

// b hangs under a and a under the root, while loose has no parent. The group tests depend on that
// difference.
struct GroupFixture : ::testing::Test {
    void SetUp() override {
        // The last argument is the number of groups the layout can hold, which the final test
        // fills up.
        layout = scltest::makeTestLayout(heap.get(), false, 8, 4);
        ASSERT_NE(layout, nullptr);
        root = layout->createPane("Root_g", CPaneBase::KIND_NULL, 0, 0, 4, 4);
        a = layout->createPane("Null_a", CPaneBase::KIND_NULL, 0, 0, 1, 4);
        b = layout->createPane("Null_b", CPaneBase::KIND_NULL, 0, 0, 0, 4);
        loose = layout->createPane("Null_loose", CPaneBase::KIND_NULL, 0, 0, 0, 4);
        CPaneBase::attachTo(root, a, false);
        CPaneBase::attachTo(a, b, false);
    }
    void TearDown() override { layout->release(); }

    scltest::TestHeap heap{4u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
    CLayout* layout = nullptr;
    CPaneBase *root = nullptr, *a = nullptr, *b = nullptr, *loose = nullptr;
};

vxgl::scl::S_FLOAT_VECTOR4 groupVector(float x, float y) {
    vxgl::scl::S_FLOAT_VECTOR4 v;
    v.x = x;
    v.y = y;
    return v;
}

} // namespace

TEST_F(GroupFixture, APaneIsHeldOnceAndNamesFitIn31Characters) {
    CPaneGroup* group = layout->createPaneGroup("G_ab", 3);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getIndex(), 0);
    const int32_t before = a->getRefCount();
    group->addPane(a);
    group->addPane(a);
    EXPECT_EQ(group->getPaneCount(), 1u);
    // The second add of the same pane is ignored and takes no further reference, so one removal is
    // enough to balance it.
    EXPECT_EQ(a->getRefCount(), before + 1);
    // These 26 letters and 5 digits make 31 characters, which with the terminator fill 32 bytes.
    group->setName("abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_STREQ(group->getName(), "abcdefghijklmnopqrstuvwxyz01234");
    // One more character is refused outright: the old name stays whole instead of being replaced
    // by a cut one.
    group->setName("abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_STREQ(group->getName(), "abcdefghijklmnopqrstuvwxyz01234") << "32 characters are refused";
    // The lookup goes by the current name, so the group is found after the rename, and only by a
    // full match.
    EXPECT_EQ(layout->findPaneGroup("abcdefghijklmnopqrstuvwxyz01234"), group);
    EXPECT_EQ(layout->findPaneGroup("abcdefghijklmnopqrstuvwxyz0123"), nullptr) << "a prefix finds nothing";
    EXPECT_EQ(group->findPane("Null_a"), a);
    EXPECT_EQ(group->findPane("Null_"), nullptr);
}

TEST_F(GroupFixture, SetPositionMovesByTheDifferenceAndSetVisibleSparesChildPanes) {
    CPaneGroup* group = layout->createPaneGroup("G_move", 3);
    group->addPane(b);
    group->addPane(loose);
    loose->setPosition(groupVector(5.0f, 5.0f));
    // The group starts at the origin, so this adds a difference of (10, 0). With false, panes that
    // have a parent are passed over, since such a pane already follows its parent.
    group->setPosition(groupVector(10.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(loose->getPosition().x, 15.0f);
    EXPECT_FLOAT_EQ(b->getPosition().x, 0.0f) << "b has a parent";
    // The difference is now (2, -1), measured from the group's last position. b gets only this
    // step and ends at 2, not 12, because the earlier move is not made up for.
    group->setPosition(groupVector(12.0f, -1.0f), true);
    EXPECT_FLOAT_EQ(loose->getPosition().x, 17.0f);
    EXPECT_FLOAT_EQ(loose->getPosition().y, 4.0f);
    EXPECT_FLOAT_EQ(b->getPosition().x, 2.0f);
    // The flag is cleared first, so that it can only be set again by a write from the group.
    loose->setFlag(CPaneBase::kFlagTranslationChanged, false);
    group->setPosition(groupVector(12.0f, -1.0f), true);
    EXPECT_FALSE(loose->testFlag(CPaneBase::kFlagTranslationChanged)) << "the same position moves nothing";
    // The second argument again spares panes with a parent, so b stays visible.
    group->setVisible(false, false);
    EXPECT_FALSE(loose->isVisible());
    EXPECT_TRUE(b->isVisible());
}

TEST_F(GroupFixture, CopyingBindingsReportsDifferentPaneCounts) {
    CPaneGroup* from = layout->createPaneGroup("G_from", 2);
    CPaneGroup* to = layout->createPaneGroup("G_to", 2);
    from->addPane(a);
    from->addPane(b);
    // Panes are paired by their place in the groups, so a pairs with loose, and b has no partner
    // yet.
    to->addPane(loose);
    vxgl::scl::CFunctionCurve* curve = scltest::makeLinearCurve(layout, {{0.0f, 3.0f}});
    a->bindCurve(0, curve, false, 0);
    // The binding on a keeps the curve alive after the test gives up its reference.
    curve->release();
    // A false result does not mean that nothing happened: the pairs both groups have are still
    // copied.
    EXPECT_FALSE(to->copyAnimationBindings(from, false, false)) << "pane counts differ";
    ASSERT_NE(loose->getBoundCurve(0, 0), nullptr) << "the common pane was copied";
    EXPECT_NE(loose->getBoundCurve(0, 0), a->getBoundCurve(0, 0)) << "cloned, not shared";
    to->addPane(root);
    // The pane counts match now, but loose already has a curve that may not be replaced, and b has
    // none to give to the root.
    EXPECT_FALSE(to->copyAnimationBindings(from, false, false)) << "nothing new to copy";
    EXPECT_TRUE(to->copyAnimationBindings(from, true, true));
    // With both arguments true the earlier clone is replaced by the source's own curve object.
    EXPECT_EQ(loose->getBoundCurve(0, 0), a->getBoundCurve(0, 0));
}

TEST_F(GroupFixture, AFullGroupListRefusesNewGroups) {
    // This fills the four group places the fixture asked for. The next request returns null and
    // leaves the count at 4.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(layout->createPaneGroup(("G_" + std::to_string(i)).c_str(), 1), nullptr);
    EXPECT_EQ(layout->createPaneGroup("G_more", 1), nullptr);
    EXPECT_EQ(layout->getPaneGroupCount(), 4u);
}
