// Pane clones and their pool, exact group look-up, and placing panes at screen positions.
#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PanePlacement.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

using ambrix::AXLayout;
using ambrix::AXLayoutSystem;

namespace {

// Caches a small layout by name before each test, so that the tests can load panes and groups
// known in advance. The expectations rest on its shape: Tpl_a heads a chain of single children,
// while Other has none.
class LayoutCloneListTest : public ::testing::Test {
protected:
    void SetUp() override {
        layoutfile::LayoutDescription layout;
        layout.panes = {{"Root_c", 0, false}, {"Tpl_a", 0, false}, {"Txt_a", 2, false}, {"Other", 0, false},
                        {"Deep_b", 0, false}, {"Deep_c", 1, false}};
        // Three levels under Tpl_a: Txt_a, then Deep_b, then Deep_c.
        layout.parents = {{"Txt_a", "Tpl_a"}, {"Deep_b", "Txt_a"}, {"Deep_c", "Deep_b"}};
        // A group is made for each animation that names panes.
        layout.animationTags = {{"Grp_a_long", 0, 3, {"Tpl_a", "Deep_b"}}, {"Grp_deep", 0, 3, {"Deep_b"}},
                                {"Grp_other", 0, 3, {"Other"}}};
        layoutfile::cacheLayoutDescription("00_clone_test", layout);
    }
    // The layout system is one shared instance, so destroying it makes the next test start with a
    // new one. The handles are locals of the test bodies and are gone by then.
    void TearDown() override { AXLayoutSystem::destroyInstance(); }
};

} // namespace

// clonePane copies the whole tree under the source, puts the prefix before the names and records
// the copies in the handle, where findClonedPane finds them by their new names. Tpl_a gives four
// copies: itself and the three panes below it.
TEST_F(LayoutCloneListTest, ClonesCopyEveryLevelUnderThePrefixAttachedToTheCopiedParentAndJoinTheirGroups) {
    AXLayout handle;
    handle.load("00_clone_test");
    ASSERT_TRUE(handle.isReady());
    vxgl::scl::CPaneBase* source = handle.findPane("Tpl_a");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(ambrix::countPanesInTree(source), 3) << "the pane itself is not counted";
    vxgl::scl::CPaneGroup* group = handle.findPaneGroup("Grp_a_long");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(handle.findPaneGroup("Grp_a"), nullptr) << "a shorter name is not the group";
    EXPECT_EQ(handle.findPaneGroup("Grp_a_long_x"), nullptr);
    EXPECT_EQ(handle.findPaneGroup(""), nullptr);
    vxgl::scl::CPaneGroup* deep = handle.findPaneGroup("Grp_deep");
    vxgl::scl::CPaneGroup* other = handle.findPaneGroup("Grp_other");
    ASSERT_TRUE(deep != nullptr && other != nullptr);
    // Place the middle pane off its parent's origin: the copy keeps that local placement.
    vxgl::scl::CPaneBase* middle = handle.findPane("Deep_b");
    // The position is read whole and written back, so the components not set here keep their
    // values. This has to come before clonePane, which copies the placement as it then stands.
    vxgl::scl::S_FLOAT_VECTOR4 placed = middle->getPosition();
    placed.x = 40.0f;
    placed.y = -12.0f;
    middle->setPosition(placed);

    vxgl::scl::CPaneGroup* groups[] = {group, deep, other};
    vxgl::scl::CPaneBase* clone = handle.clonePane("P_001_", source, groups, 3);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getParent(), nullptr) << "the copy's root hangs under no pane";
    const char* const names[] = {"P_001_Tpl_a", "P_001_Txt_a", "P_001_Deep_b", "P_001_Deep_c"};
    // No level has more than one child, so following child 0 visits all the copies; null after the
    // fourth shows that nothing more was attached.
    vxgl::scl::CPaneBase* level = clone;
    for (size_t i = 0; i < std::size(names); ++i) {
        ASSERT_NE(level, nullptr) << i;
        EXPECT_STREQ(level->getName(), names[i]);
        EXPECT_EQ(handle.findClonedPane(names[i]), level);
        if (i > 0) {
            EXPECT_STREQ(level->getParent()->getName(), names[i - 1]) << "attached to the copy of its parent";
        }
        level = level->getChildCount() > 0 ? level->getChild(0) : nullptr;
    }
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(handle.getClonedPaneCount(), 4u);
    vxgl::scl::CPaneBase* middleCopy = handle.findClonedPane("P_001_Deep_b");
    EXPECT_EQ(middleCopy->getPosition().x, 40.0f);
    EXPECT_EQ(middleCopy->getPosition().y, -12.0f);
    EXPECT_EQ(handle.findClonedPane("Deep_b"), nullptr) << "the source's own name is not a clone";

    // Group membership follows the source panes: the middle copy joins both of its groups.
    EXPECT_EQ(group->getPaneCount(), 4u);
    EXPECT_EQ(group->findPane("P_001_Tpl_a"), clone);
    EXPECT_EQ(group->findPane("P_001_Deep_b"), middleCopy);
    // Grp_a_long went from 2 panes to 4 with the copies of Tpl_a and Deep_b; Grp_deep names Deep_b
    // alone and goes from 1 to 2.
    EXPECT_EQ(deep->getPaneCount(), 2u);
    EXPECT_EQ(deep->findPane("P_001_Deep_b"), middleCopy);
    EXPECT_EQ(other->getPaneCount(), 1u) << "a group without a source pane is unchanged";

    // Panes of another layout are not cloned.
    AXLayout foreign;
    foreign.load("00_row_test");
    EXPECT_EQ(handle.clonePane("X_", foreign.findPane("Txt_row"), nullptr, 0), nullptr);
}

// The pool ties a copy to its source and knows whether it is in use. acquireClonedPane hands out a
// free copy of the given source, and returns null when there is none instead of making one.
TEST_F(LayoutCloneListTest, ThePoolLendsACopyOnlyOnceItIsReleasedAndANewLoadBringsANewPool) {
    AXLayout handle;
    handle.load("00_clone_test");
    vxgl::scl::CPaneBase* source = handle.findPane("Other");
    vxgl::scl::CPaneBase* leaf = handle.clonePane("Q_", source, nullptr, 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_STREQ(leaf->getName(), "Q_Other");
    EXPECT_EQ(handle.getClonedPaneCount(), 1u);

    EXPECT_EQ(handle.acquireClonedPane(source), nullptr) << "a fresh copy is in use";
    EXPECT_EQ(handle.acquireClonedPane(handle.findPane("Tpl_a")), nullptr) << "no record for that source";
    EXPECT_FALSE(handle.releaseClonedPane(source)) << "the source is not in the pool";
    EXPECT_FALSE(handle.releaseClonedPane(nullptr));
    ASSERT_TRUE(leaf->isVisible());
    EXPECT_TRUE(handle.releaseClonedPane(leaf));
    EXPECT_FALSE(leaf->isVisible()) << "a released copy is hidden";
    // The released copy comes back as the same pane and is in use again, so a second request finds
    // nothing free.
    EXPECT_EQ(handle.acquireClonedPane(source), leaf);
    EXPECT_EQ(handle.acquireClonedPane(source), nullptr);

    // After a release the handle has no pool; the next load makes one.
    handle.release();
    handle.release();
    EXPECT_EQ(handle.getBuffer(), nullptr);
    EXPECT_EQ(handle.getLayout(), nullptr);
    EXPECT_EQ(handle.getClonedPaneCount(), 0u);
    EXPECT_EQ(handle.acquireClonedPane(source), nullptr);
    EXPECT_FALSE(handle.releaseClonedPane(leaf));
    handle.load("00_clone_test");
    ASSERT_NE(handle.getBuffer(), nullptr);
    vxgl::scl::CPaneBase* again = handle.clonePane("R_", handle.findPane("Other"), nullptr, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(handle.releaseClonedPane(again));
    EXPECT_EQ(handle.acquireClonedPane(handle.findPane("Other")), again);
}

// The conversion measures from the middle of the window, flips y, scales by 1920 / 1280 = 1.5 and
// takes off the ancestors' offsets. For pixel (0, 0), x = (0 - 640) * 1.5 = -960 and y = (360 - 0)
// * 1.5 = 540.
TEST_F(LayoutCloneListTest, AWindowPixelBecomesLayoutUnitsFromTheMiddleWithYUpLessTheParentOffset) {
    AXLayout handle;
    handle.load("00_clone_test");
    vxgl::scl::CPaneBase* pane = handle.findPane("Other");
    vxgl::scl::CPaneBase* nested = handle.findPane("Deep_b");
    ASSERT_TRUE(pane != nullptr && nested != nullptr);
    // Deep_b hangs under Txt_a under Tpl_a under the root: offsets add up over every ancestor.
    struct Moved {
        const char* name;
        float x, y, z;
    };
    // The offsets expected below are the sums of these two: 100 - 30 = 70, 10 + 5 = 15 and 1 + 2 =
    // 3. The last conversion case relies on them too.
    for (const Moved& m : {Moved{"Tpl_a", 100.0f, 10.0f, 1.0f}, Moved{"Txt_a", -30.0f, 5.0f, 2.0f}}) {
        vxgl::scl::CPaneBase* ancestor = handle.findPane(m.name);
        vxgl::scl::S_FLOAT_VECTOR4 position = ancestor->getPosition();
        position.x = m.x;
        position.y = m.y;
        position.z = m.z;
        ancestor->setPosition(position);
    }
    const Vector3 offset = ambrix::getParentOffset(nested);
    EXPECT_EQ(offset.xConst(), 70.0f);
    EXPECT_EQ(offset.yConst(), 15.0f);
    EXPECT_EQ(offset.zConst(), 3.0f);
    EXPECT_EQ(ambrix::getParentOffset(handle.getPane(0)).xConst(), 0.0f) << "the root has no parent";

    // x and y are the window pixel; lx, ly and lz are the expected local position. The nested case
    // takes the window's middle, which is layout (0, 0), so what remains is the negated offset.
    struct Case {
        vxgl::scl::CPaneBase* pane;
        float x, y;
        float lx, ly, lz;
    };
    // The settings' default window is 1280 x 720; layouts are 1920 x 1080.
    const Case cases[] = {
        {pane, 640.0f, 360.0f, 0.0f, 0.0f, 0.0f},
        {pane, 0.0f, 0.0f, -960.0f, 540.0f, 0.0f},
        {pane, 1280.0f, 720.0f, 960.0f, -540.0f, 0.0f},
        {nested, 640.0f, 360.0f, -70.0f, -15.0f, -3.0f},
    };
    for (const Case& c : cases) {
        Vector3 position(c.x, c.y, 0.0f);
        // The vector is both input and output: it goes in as a pixel and comes back as the layout
        // position.
        ambrix::setPanePositionFromScreen(c.pane, position);
        EXPECT_NEAR(position.xConst(), c.lx, 1e-3f) << c.pane->getName() << " " << c.x;
        EXPECT_NEAR(position.yConst(), c.ly, 1e-3f) << c.y;
        EXPECT_NEAR(position.zConst(), c.lz, 1e-3f);
        EXPECT_NEAR(c.pane->getPosition().x, c.lx, 1e-3f) << "the converted position is set on the pane";
        EXPECT_NEAR(c.pane->getPosition().y, c.ly, 1e-3f);
    }
    Vector3 untouched(1.0f, 1.0f, 1.0f);
    // With no pane given, the vector keeps the values passed in.
    ambrix::setPanePositionFromScreen(nullptr, untouched);
    EXPECT_EQ(untouched.xConst(), 1.0f);
    EXPECT_EQ(ambrix::countPanesInTree(nullptr), 0);
}
