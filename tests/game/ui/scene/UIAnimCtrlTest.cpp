// Animation controllers stepped frame by frame: where the timeline ends with delays and reverse
// play, what the bindings write into their targets, the start and end visibility (a binding
// against the controller's direction swaps them), exclusive play finishing other controllers of
// the same node, and replaying a playing controller.
#include <gtest/gtest.h>

#include <string>

#include "../UiSceneFixtures.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIAnimSet.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UITraverser.h"

namespace {

using uitest::UiSceneTest;

// Frames of 1/8 s: exact in binary, so the ends fall on known frames.
constexpr float kCtrlFrame = 0.125f;

// The tests share one path: SetUp writes the animations, load writes and loads a scene around the
// given controllers, and the scene's update then steps whatever is playing. Expected values come
// from counting frames, so an added or dropped update shifts the numbers that follow it.
class UIAnimCtrlTest : public UiSceneTest {
protected:
    // The third animation, "frames", holds attributes that make sense for images. Its image number
    // is interpolated as 'constant', so it reaches 3 only at the key at 1 s, and it has no curve
    // for scale_width, which lets a test check that a missing attribute is left alone.
    void SetUp() override {
        UiSceneTest::SetUp();
        // "slide" moves x from 0 to 100 over 1 s; "glow" takes alpha from 0 to 255 over 0.5 s.
        writeText("Saves/ui/uia_ctrl.xml",
                  "<root><anim name='slide'><curve attr='pos'><key time='0' value='0,0,0'/>"
                  "<key time='1' value='100,0,0'/></curve></anim>"
                  "<anim name='glow'><curve attr='color'><key time='0' value='255,255,255,0'/>"
                  "<key time='0.5' value='255,255,255,255'/></curve></anim>"
                  "<anim name='frames'><curve attr='image_no' interpolate='constant'><key time='0' value='0'/>"
                  "<key time='1' value='3'/></curve><curve attr='width'><key time='1' value='64'/></curve>"
                  "<curve attr='scale_tex_width'><key time='1' value='0.5'/></curve></anim></root>");
    }
    // A scene with the nodes "a" and "b" and the given controllers after them.
    UIDataBase& load(const std::string& controllers) {
        // Node "a" is a plain node and "b" an image, a difference the image attribute test relies
        // on.
        writeText("Saves/ui/ctrl_scene.xml", "<root><command load_anim='Saves/ui/uia_ctrl.xml'/>"
                                             "<node name='a'/><image name='b'/>" +
                                                 controllers + "</root>");
        // EXPECT rather than ASSERT, because the fatal gtest checks can only be used in functions
        // returning void.
        EXPECT_TRUE(m_scene.load("Saves/ui/ctrl_scene.xml"));
        return m_scene;
    }
    UINode* node(const char* name) { return UINode::findNode(m_scene.getRoot(), name); }
    // The pointer belongs to the scene as last loaded, so tests look controllers up again after
    // each load.
    UIAnimCtrl* ctrl(const char* name) { return m_scene.findAnimCtrl(name); }
    // Updates until the controller stops (at most limit frames); answers the frames run.
    int runUntilStopped(UIAnimCtrl* controller, int limit = 100) {
        // Only frames run in this call are counted, so callers add any they stepped before. A
        // controller that never stops, such as a looping one, comes back with the limit, which
        // shows up as a wrong count.
        int frames = 0;
        while (controller->isPlaying() && frames < limit) {
            m_scene.update(kCtrlFrame);
            ++frames;
        }
        return frames;
    }
    UIDataBase m_scene;
};

// The delay is held as negative time: the controller starts at -0.5 and the animation begins at 0.
// Eight frames bring it to 0.5, giving x = 50, and four more reach the end at 1.0.
TEST_F(UIAnimCtrlTest, ADelayedForwardTimelineEndsAfterDelayAndDurationAndRewinds) {
    load("<anim_ctrl name='c' delay='0.5'><bind_node node='a' anim='slide'/></anim_ctrl>");
    UIAnimCtrl* c = ctrl("c");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->getTime(), -0.5f) << "rewound at load";
    EXPECT_FALSE(c->isPlaying());
    c->play();
    m_scene.update(kCtrlFrame);
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 0.0f) << "inside the delay the first pose shows";
    for (int i = 0; i < 7; ++i)
        m_scene.update(kCtrlFrame);
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 50.0f) << "1.0 s after play: half-way";
    // 1.5 s after play the end is reached: 12 frames in all.
    EXPECT_EQ(runUntilStopped(c), 4);
    // Stopping rewinds the time but does not write the rewound pose, so the time and the node's
    // offset disagree from here on.
    EXPECT_FLOAT_EQ(c->getTime(), -0.5f);
    EXPECT_EQ(c->getFinishCount(), 1);
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 100.0f) << "the end pose stays after the stop";
}

// In reverse the delay comes last: the time falls from the duration, 1.0, through 0 and on to
// -0.25. Below 0 the pose stays on the first key, hence x = 0 at the end.
TEST_F(UIAnimCtrlTest, AReverseTimelineStartsAtItsDurationAndEndsAtMinusDelay) {
    load("<anim_ctrl name='c' reverse='true' delay='0.25'><bind_node node='a' anim='slide'/></anim_ctrl>");
    UIAnimCtrl* c = ctrl("c");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->getTime(), 1.0f);
    c->play();
    m_scene.update(kCtrlFrame);
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 87.5f);
    // From 1.0 down to -0.25: ten frames.
    EXPECT_EQ(runUntilStopped(c) + 1, 10);
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 0.0f);
    EXPECT_FLOAT_EQ(c->getTime(), 1.0f) << "rewound to the reverse start";

    // setPlayMode turns the direction and rewinds.
    c->setPlayMode(false);
    // Forward play starts at minus the delay, so the rewind lands on -0.25 and not on 0.
    EXPECT_FLOAT_EQ(c->getTime(), -0.25f);
}

// Speed shortens only the animation, not the binding's delay: 1 s / 2 + 0.5 s = 1.0 s. The third
// binding names an animation that does not exist. It still counts as a binding, but has no
// duration and must not disturb the pose the first one gives the same node.
TEST_F(UIAnimCtrlTest, BindingsScaleTheirTimeAndDelayAndAReversedBindingRunsBackwards) {
    load("<anim_ctrl name='c'><bind_node node='a' anim='slide' speed='2' delay='0.5'/>"
         "<bind_node node='b' anim='slide' reverse='true'/><bind_node node='a' anim='missing'/></anim_ctrl>");
    UIAnimCtrl* c = ctrl("c");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->getBindingCount(), 3u);
    EXPECT_FLOAT_EQ(c->getBinding(0)->getDuration(), 1.0f) << "1 s at speed 2, plus the delay";
    EXPECT_FLOAT_EQ(c->getBinding(2)->getDuration(), 0.0f) << "no animation: no time";
    // The bindings run side by side, so their durations are not added up: two of 1.0 s still make
    // 1.0 s.
    EXPECT_FLOAT_EQ(c->getDuration(), 1.0f);
    c->play();
    for (int i = 0; i < 6; ++i)
        m_scene.update(kCtrlFrame);
    // Controller time 0.75: the first binding is at (0.75 - 0.5) x 2 = 0.5 s, the reversed one at 0.25 s.
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 50.0f);
    // The reversed binding reads its animation from the end: 1.0 - 0.75 = 0.25 s, which is x = 25.
    EXPECT_FLOAT_EQ(node("b")->getAnimOffset().getX(), 25.0f);
}

// The same animation is bound to an image and to a plain node. The plain node has nowhere to put
// these attributes, and the run must still get through to the end.
TEST_F(UIAnimCtrlTest, ImageAttributesReachImageNodesOnly) {
    load("<anim_ctrl name='c'><bind_node node='b' anim='frames'/><bind_node node='a' anim='frames'/></anim_ctrl>");
    UIAnimCtrl* c = ctrl("c");
    c->play();
    // The image number turns to 3 only at 1 s exactly, so the check below also needs the final
    // pose to be written before the controller stops.
    runUntilStopped(c);
    UIImage* image = node("b")->asImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getImageIndex(), 3);
    EXPECT_FLOAT_EQ(image->getWidth(), 64.0f);
    EXPECT_FLOAT_EQ(image->getScaleTexWidth(), 0.5f);
    EXPECT_FLOAT_EQ(image->getScaleWidth(), 1.0f) << "attributes the animation lacks stay";
}

// Each case gives the visibility expected right after play and after the stop. In the third, the
// binding runs against its controller: its end word, hide, is used at the start and swapped to
// show, and its start word, show, becomes hide at the end. The fourth gets the same opposition
// from a reversed controller and a forward binding.
TEST_F(UIAnimCtrlTest, StartAndEndVisibilityFollowTheDirectionOfEachBinding) {
    struct Case {
        const char* controller;
        bool visibleAfterPlay;
        bool visibleAtEnd;
    };
    const Case cases[] = {
        // The controller's own words for a binding that says nothing.
        {"<anim_ctrl name='c' start_visible='true' end_visible='false'><bind_node node='a' anim='glow'/></anim_ctrl>",
         true, false},
        // A binding's word wins over the controller's.
        {"<anim_ctrl name='c' start_visible='true' end_visible='false'>"
         "<bind_node node='a' anim='glow' end_visible='keep'/></anim_ctrl>",
         true, true},
        // Against the controller's direction: the binding's end word applies at the start, show
        // and hide swapped (and the start word at the end).
        {"<anim_ctrl name='c'><bind_node node='a' anim='glow' reverse='true' start_visible='true'"
         " end_visible='false'/></anim_ctrl>",
         true, false},
        {"<anim_ctrl name='c' reverse='true'><bind_node node='a' anim='glow' start_visible='false'"
         " end_visible='true'/></anim_ctrl>",
         false, true},
    };
    for (const Case& c : cases) {
        // The cases reuse one scene object, so the controller and the node are fetched anew after
        // this load.
        load(c.controller);
        UIAnimCtrl* controller = ctrl("c");
        ASSERT_NE(controller, nullptr) << c.controller;
        // Hiding the node first means that a visible node after play was made so by the start word
        // and was not simply left that way.
        node("a")->setVisible(false);
        controller->play();
        EXPECT_EQ(node("a")->isVisible(), c.visibleAfterPlay) << c.controller;
        // A hidden node is not animated by the scene: the controller itself is, so step it.
        for (int i = 0; i < 100 && controller->isPlaying(); ++i)
            m_scene.update(kCtrlFrame);
        EXPECT_FALSE(controller->isPlaying()) << c.controller;
        EXPECT_EQ(node("a")->isVisible(), c.visibleAtEnd) << c.controller;
    }
}

// Finishing takes place inside play itself, with no update in between, and means jumping to the
// end: end pose, end visibility and a counted finish. Three frames put the others at 0.375 s, so
// none has ended by itself beforehand.
TEST_F(UIAnimCtrlTest, ExclusivePlayFinishesOtherControllersOfTheSameNode) {
    load("<anim_ctrl name='other' end_visible='false'><bind_node node='a' anim='slide'/></anim_ctrl>"
         "<anim_ctrl name='looping' loop='true'><bind_node node='a' anim='glow'/></anim_ctrl>"
         "<anim_ctrl name='elsewhere'><bind_node node='b' anim='slide'/></anim_ctrl>"
         "<anim_ctrl name='mine' exclusive_play='true'><bind_node node='a' anim='glow'/></anim_ctrl>");
    UIAnimCtrl* other = ctrl("other");
    UIAnimCtrl* looping = ctrl("looping");
    UIAnimCtrl* elsewhere = ctrl("elsewhere");
    other->play();
    looping->play();
    elsewhere->play();
    for (int i = 0; i < 3; ++i)
        m_scene.update(kCtrlFrame);
    ASSERT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 37.5f);

    // "mine" says nothing about visibility, so the node stays hidden by the finished controller's
    // end word.
    ctrl("mine")->play();
    EXPECT_FALSE(other->isPlaying());
    EXPECT_EQ(other->getFinishCount(), 1);
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 100.0f) << "the finished controller's end pose";
    EXPECT_FALSE(node("a")->isVisible()) << "and its end visibility";
    EXPECT_TRUE(looping->isPlaying()) << "a looping controller rewinds and goes on";
    EXPECT_FLOAT_EQ(looping->getTime(), 0.0f);
    // "glow" lasts 0.5 s and only 0.375 s have passed, so this finish comes from the exclusive
    // play and not from the loop's own end.
    EXPECT_EQ(looping->getFinishCount(), 1);
    EXPECT_TRUE(elsewhere->isPlaying()) << "another node's controller is left alone";
    EXPECT_FLOAT_EQ(elsewhere->getTime(), 3 * kCtrlFrame);
}

// Playing a controller that is already playing does not restart it: only the count goes back to 0.
TEST_F(UIAnimCtrlTest, ReplayingKeepsTheTimeAndResetsTheFinishCount) {
    load("<anim_ctrl name='c' loop='true' play='true'><bind_node node='a' anim='glow'/></anim_ctrl>");
    UIAnimCtrl* c = ctrl("c");
    ASSERT_TRUE(c->isPlaying()) << "play='true' starts it at load";
    for (int i = 0; i < 6; ++i)
        m_scene.update(kCtrlFrame);
    EXPECT_EQ(c->getFinishCount(), 1) << "0.5 s reached once, then rewound";
    // The fourth frame reaches 0.5 and rewinds to 0, and the last two bring the time to 0.25.
    EXPECT_FLOAT_EQ(c->getTime(), 0.25f);
    c->play();
    EXPECT_FLOAT_EQ(c->getTime(), 0.25f);
    EXPECT_EQ(c->getFinishCount(), 0);
    // play with applyNow shows the current pose at once; stop rewinds.
    c->play(true);
    // Half-way through "glow" the alpha is 127.5, which is stored as 128.
    EXPECT_EQ(node("a")->getAnimColor().a, 128);
    c->stop();
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FLOAT_EQ(c->getTime(), 0.0f);
}

// A binding names its target, and the copied tree has a second node of the same name. The copy's
// controller has to drive the copy's own label, or playing it would move the original row.
TEST_F(UIAnimCtrlTest, ClonedControllersBindTheClonedTargets) {
    load("<node name='row'><node name='label'/><anim_ctrl name='c' speed='2' start_visible='false'>"
         "<bind_node node='label' anim='slide' delay='0.25'/></anim_ctrl></node>");
    UINode* copy = m_scene.cloneTree(node("row"), m_scene.getRoot());
    ASSERT_NE(copy, nullptr);
    // The search starts at the copy, because the original row holds a controller with the same
    // name.
    UIAnimCtrl* cloned = UINode::findNode(copy, "c")->asAnimCtrl();
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->getBindingCount(), 1u);
    EXPECT_EQ(cloned->getBinding(0)->getTarget(), UINode::findNode(copy, "label"));
    EXPECT_FLOAT_EQ(cloned->getBinding(0)->delay, 0.25f);
    EXPECT_FLOAT_EQ(cloned->getSpeed(), 2.0f);
    EXPECT_EQ(cloned->getStartVisible(), UI_ANIM_VIS_HIDE);
}

TEST_F(UIAnimCtrlTest, PlayingByNameShowsTheFirstPoseAtOnce) {
    load("<anim_ctrl name='on_select'><bind_node node='a' anim='slide'/></anim_ctrl>"
         "<anim_ctrl name='later'><bind_node node='b' anim='slide'/></anim_ctrl>");
    // An offset of 70 differs from the 0 that "slide" starts with, so a pose that was applied can
    // be told from one that was not.
    node("a")->setAnimOffset(Vector3(70.0f, 0.0f, 0.0f));
    node("b")->setAnimOffset(Vector3(70.0f, 0.0f, 0.0f));
    // Playing by name writes the pose straight away, where a plain play leaves the old one until
    // the next update.
    playAnimByName(m_scene.getRoot(), "on_select");
    EXPECT_TRUE(ctrl("on_select")->isPlaying());
    EXPECT_FLOAT_EQ(node("a")->getAnimOffset().getX(), 0.0f) << "the pose at the start, before any update";
    ctrl("later")->play();
    EXPECT_FLOAT_EQ(node("b")->getAnimOffset().getX(), 70.0f) << "a plain play waits for its first update";
}

// Model and node bindings are mixed so that grouping them by type would give another order: model,
// model, node. The note element takes no index, so four children make bindings 0 to 2.
TEST_F(UIAnimCtrlTest, BindingsKeepTheOrderOfTheFileAndOtherChildrenAreNotBindings) {
    load("<anim_ctrl name='c'><bind_model model='a'/><note/><bind_node node='a' anim='slide'/>"
         "<bind_model model='b' motion_no='2'/></anim_ctrl>");
    UIAnimCtrl* c = ctrl("c");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->getBindingCount(), 3u);
    EXPECT_NE(c->getBinding(0)->asModelBind(), nullptr);
    EXPECT_NE(c->getBinding(1)->asNodeBind(), nullptr);
    EXPECT_NE(c->getBinding(2)->asModelBind(), nullptr);
    EXPECT_EQ(c->getBinding(1)->getTarget(), node("a"));
}

} // namespace
