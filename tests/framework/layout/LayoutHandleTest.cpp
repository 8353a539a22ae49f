// Layout handles and the layout system: loading by name, animators found by name, draw lists,
// release; and the pane text setters with their inline tags.
#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"

using ambrix::AXLayout;
using ambrix::AXLayoutSystem;

namespace {

class LayoutHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        layoutfile::LayoutDescription definition;
        definition.panes = {{"Root_t", 0, false}, {"Txt_t", 2, false}};
        definition.animationTags = {{"Tag_t_in", 0, 3, {"Txt_t"}}, {"Tag_t_out", 0, 3, {}}};
        layoutfile::cacheLayoutDescription("00_handle_test", definition);
    }
    void TearDown() override { AXLayoutSystem::destroyInstance(); }
};

} // namespace

TEST_F(LayoutHandleTest, NewOrUnknownHandleIsNotReadyAndDoesNothing) {
    AXLayout handle;
    EXPECT_FALSE(handle.isReady());
    EXPECT_FALSE(handle.draw());
    handle.load("00_missing");
    EXPECT_FALSE(handle.isReady());
    EXPECT_EQ(handle.findPane("Txt_t"), nullptr);
    EXPECT_EQ(handle.createAnimator("Tag_t_in"), nullptr);
    handle.load3D("00_missing");
    EXPECT_EQ(handle.getDrawList(), 3);
}

TEST_F(LayoutHandleTest, AnimatorsAreFoundOnlyOnceCreated) {
    AXLayout handle;
    handle.load("00_handle_test");
    ASSERT_TRUE(handle.isReady());
    EXPECT_EQ(handle.findAnimator("Tag_t_in"), nullptr);
    vxgl::scl::CAnimatorBase* in = handle.createAnimator("Tag_t_in");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(handle.findAnimator("Tag_t_in"), in);
    EXPECT_EQ(handle.getAnimator("Tag_t_out"), nullptr);
    in->play(0, true);
    for (int i = 0; i < 4; ++i)
        handle.update(1.0f / 60.0f);
    EXPECT_TRUE(in->isFinished());
}

TEST_F(LayoutHandleTest, DescriptionsBuildPaneTreesGroupsAndSections) {
    AXLayout handle;
    handle.load("00_handle_test");
    vxgl::scl::CLayout* layout = handle.getLayout();
    ASSERT_NE(layout, nullptr);
    vxgl::scl::CPaneBase* root = handle.getPane(0);
    vxgl::scl::CPaneBase* text = handle.findPane("Txt_t");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getParent(), root);
    EXPECT_EQ(text->getLayout(), layout);
    EXPECT_EQ(layout->getAnimationSectionCount(), 2u);
    vxgl::scl::CPaneGroup* group = layout->findPaneGroup("Tag_t_in");
    ASSERT_NE(group, nullptr) << "an animation that names panes drives them through a group";
    EXPECT_EQ(group->findPane("Txt_t"), text);
    EXPECT_EQ(layout->findPaneGroup("Tag_t_out"), nullptr);
    text->setVisible(false);
    vxgl::scl::showAnimatorPanes(handle.createAnimator("Tag_t_in"));
    EXPECT_TRUE(text->isVisible());
    // The handle's update places the panes: a moved pane's world position follows.
    vxgl::scl::S_FLOAT_VECTOR4 moved;
    moved.x = 12.0f;
    text->setPosition(moved);
    handle.update(0.0f);
    EXPECT_FLOAT_EQ(text->getWorldMatrix()->at(3, 0), 12.0f);
}

TEST_F(LayoutHandleTest, DisabledHandleNeitherUpdatesNorDraws) {
    AXLayout handle;
    handle.load("00_handle_test");
    vxgl::scl::CAnimatorBase* in = handle.createAnimator("Tag_t_in");
    in->play(0, true);
    handle.setEnabled(false);
    handle.update(1.0f);
    EXPECT_FALSE(handle.draw());
    EXPECT_FLOAT_EQ(in->getCurrentFrame(), 0.0f);
}

TEST_F(LayoutHandleTest, DrawListsAreRenderedOnceAndReleaseLeavesThem) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    AXLayout shown;
    AXLayout dropped;
    shown.load("00_handle_test");
    dropped.load("00_handle_test");
    EXPECT_TRUE(shown.draw());
    dropped.setDrawList(2);
    EXPECT_TRUE(dropped.draw());
    dropped.release();
    dropped.release();
    EXPECT_EQ(system->getDrawListSize(2), 0u);
    EXPECT_EQ(system->getPendingReleaseCount(), 1u);
    system->render(0);
    EXPECT_EQ(shown.getDrawCount(), 1u);
    EXPECT_EQ(system->getDrawListSize(0), 0u);
    system->render(0);
    EXPECT_EQ(shown.getDrawCount(), 1u);
    system->update(0.0f);
    EXPECT_EQ(system->getPendingReleaseCount(), 0u);
    EXPECT_EQ(dropped.getLayout(), nullptr);
}

TEST(PaneText, TagsAreRewrittenInOrder) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<CR>b", "a\nb"},
        {"<RG>", "R"},
        {"<CL05>red<CLNR>", "^01~05~red^02"},
        {"x<IM03>y<IM03>", "x^B1~03~y^B1~03~"},
        {"<IM31>", "<IM31>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        ambrix::convertTextTags(c.in, out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST_F(LayoutHandleTest, PaneTextSettersReachTheTextBox) {
    AXLayout handle;
    handle.load("00_handle_test");
    vxgl::scl::CPaneBase* pane = handle.findPane("Txt_t");
    ASSERT_NE(vxgl::scl::asTextBoxPane(pane), nullptr);
    ambrix::setPaneText(pane, "\xE3\x81\x82<CR>b");
    EXPECT_EQ(std::u16string(pane->getText()), u"\u3042\nb");
    ambrix::setPaneNumber(pane, 7, true);
    EXPECT_EQ(std::u16string(pane->getText()), u"+7");
    ambrix::setPaneNumber(nullptr, 7);
    EXPECT_EQ(ambrix::utf8ToUtf16("ab\xE3\x81\x82", nullptr), 3);
}

TEST_F(LayoutHandleTest, AHandleOutlivingTheLayoutSystemReleasesItsLayoutItself) {
    AXLayout handle;
    handle.load("00_handle_test");
    ASSERT_TRUE(handle.isReady());
    AXLayoutSystem::destroyInstance();
    handle.release();
    EXPECT_EQ(handle.getLayout(), nullptr);
    EXPECT_EQ(AXLayoutSystem::findInstance(), nullptr) << "releasing does not bring the system back";
}
