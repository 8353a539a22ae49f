// UI scene files: the document element, commands, skipped elements, animation controllers and the
// frame-time clamp.
#include "UiSceneFixtures.h"
#include "ui/UIAnimCtrl.h"
#include "ui/UIDataBase.h"
#include "ui/UINode.h"
#include "ui/UIText.h"

namespace {

using uitest::UiSceneTest;

// The failed load leaves a null root, and the frame calls that follow must cope with it. A missing
// file is reported by the same false result.
TEST_F(UiSceneTest, AFileWhoseDocumentIsNotRootLeavesTheSceneEmpty) {
    writeText("Saves/ui/scene.xml", "<scene><node name='n'/></scene>");
    UIDataBase scene;
    EXPECT_FALSE(scene.load("Saves/ui/scene.xml"));
    EXPECT_EQ(scene.getRoot(), nullptr);
    EXPECT_EQ(scene.getNodeCount(), 0u);
    scene.update(0.1f);
    scene.handleInputs(0.1f);
    scene.render(0, 0);
    EXPECT_EQ(scene.findAnimCtrl("n"), nullptr);
    EXPECT_FALSE(scene.load("Saves/ui/missing.xml"));
}

TEST_F(UiSceneTest, CommandsAndUnknownElements) {
    // An unknown element is skipped together with its children, so "lost" is not created and root
    // ends with three children: shown, hidden and label. The commands themselves add no nodes.
    writeText("Saves/ui/scene.xml",
              "<root><node name='shown'/><node name='hidden'/><text name='label'/>"
              "<unknown><node name='lost'/></unknown>"
              "<command target_node='shown' set_visible='True'/>"
              "<command target_node='hidden' set_visible='true' set_pos='1,2,3'/>"
              "<command target_node='label' set_text='hello'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UINode* root = scene.getRoot();
    EXPECT_FALSE(UINode::findNode(root, "shown")->isVisible()) << "only exactly true shows";
    EXPECT_TRUE(UINode::findNode(root, "hidden")->isVisible());
    EXPECT_EQ(UINode::findNode(root, "hidden")->getPosition().getZ(), 3.0f);
    EXPECT_EQ(root->findText("label")->getString(), "hello");
    EXPECT_EQ(UINode::findNode(root, "lost"), nullptr);
    EXPECT_EQ(root->getChildCount(), 3);
}

// The duration covers the longest binding without the delay. The binding to the missing animation
// does not lengthen it, which leaves the 0.5 s of "fade".
TEST_F(UiSceneTest, AControllerEndsAfterItsDelayAndLongestBinding) {
    writeText("Saves/ui/scene.xml",
              "<root><node name='target'/><anim_ctrl name='ctrl' delay='0.5'>"
              "<bind_node node='target' anim='fade'/><bind_node node='target' anim='missing'/></anim_ctrl></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UIAnimCtrl* ctrl = scene.findAnimCtrl("ctrl");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_FLOAT_EQ(ctrl->getDuration(), 0.5f) << "the common animation lasts 0.5 s";
    EXPECT_EQ(ctrl->getBindings()[0].target, UINode::findNode(scene.getRoot(), "target"));
    // The time starts at minus the delay, -0.5. Seven steps of 0.125 s bring it to 0.375, and the
    // eighth reaches the duration of 0.5. These values are exact in binary floating point, so the
    // end falls on the eighth step without rounding doubt.
    ctrl->play();
    // 0.5 s of delay and 0.5 s of animation: playing after 0.875 s, ended at 1.0 s and rewound.
    for (int i = 0; i < 7; ++i)
        scene.update(0.125f);
    EXPECT_TRUE(ctrl->isPlaying());
    scene.update(0.125f);
    EXPECT_FALSE(ctrl->isPlaying());
    // Ending rewinds to minus the delay rather than to zero, so another play would wait through
    // the delay again.
    EXPECT_FLOAT_EQ(ctrl->getTime(), -0.5f);
    EXPECT_EQ(ctrl->getFinishCount(), 1);
}

TEST_F(UiSceneTest, ALongFrameAdvancesAnimationsByASixtiethOfASecond) {
    writeText("Saves/ui/scene.xml", "<root><node name='t'/><anim_ctrl name='c'><bind_node node='t' anim='fade'/>"
                                    "</anim_ctrl></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UIAnimCtrl* ctrl = scene.findAnimCtrl("c");
    ctrl->play();
    // A frame of 0.2 s is over the limit and counts as 1/60 s, while the next one of 0.16 s passes
    // unchanged. The limit thus lies between the two. The total of about 0.177 s is still below
    // the 0.5 s of "fade", so the controller has not ended and rewound.
    scene.update(0.2f);
    EXPECT_FLOAT_EQ(ctrl->getTime(), 1.0f / 60.0f);
    scene.update(0.16f);
    EXPECT_FLOAT_EQ(ctrl->getTime(), 1.0f / 60.0f + 0.16f);
}

} // namespace
