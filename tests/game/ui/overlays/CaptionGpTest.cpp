// The screen caption over a small scene: what the two forms show after loading, switching at once
// and with the change animation in both directions, fading in and back out, and moving and hiding
// the caption as a whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../UiSceneFixtures.h"
#include "ui/overlays/CaptionGp.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UIImage.h"

namespace {

using uitest::UiSceneTest;

// An eighth of a second is exact in binary, so repeated frames add up without rounding drift.
constexpr float kCaptionFrame = 0.125f;

// Every test starts from files written anew by SetUp: a list of eight caption images and a scene
// with two image nodes under one top node. The captions built in the tests load that scene
// themselves, so SetUp has to run before any of them is constructed.
class CaptionGpTest : public UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // Eight captions of a list, each 200 wide and 10 + its index high.
        std::string list = "<root><image_list name='captions'>";
        // Rows start 20 apart and the tallest is 17, so no two images overlap. Index 5, for
        // example, becomes '0,100,200,15'. The common width of 200 is what the first test reads
        // back to see that a real image was picked.
        for (int i = 0; i < 8; ++i)
            list += "<image texture='ui/sys_white.g1t' uvwh='0," + std::to_string(i * 20) + ",200," +
                    std::to_string(10 + i) + "'/>";
        list += "</image_list></root>";
        writeText("Saves/ui/q27_caption/uis_captions.xml", list);
        // The change fades the first caption out and the second in.
        writeText(CaptionGp::kScenePath,
                  "<root><command load_style='Saves/ui/q27_caption/uis_captions.xml'/>"
                  "<node name='top'><image name='caption1' style='captions' image_no='-1'/>"
                  "<image name='caption2' style='captions' image_no='-1'/></node>"
                  "<anim_ctrl name='fade_in'><bind_node node='top' anim='fade'/></anim_ctrl>"
                  "<anim_ctrl name='caption_change'><bind_node node='caption1' anim='fade' reverse='true'/>"
                  "<bind_node node='caption2' anim='fade'/></anim_ctrl></root>");
    }
    // The caller picks the state to wait for by passing isChanging or isFading as a member
    // pointer. The 40 frames cap the wait at 5 seconds, so an animation that never ends fails the
    // checks after the call instead of hanging the test.
    static void runWhile(CaptionGp& caption, bool (CaptionGp::*playing)() const) {
        for (int i = 0; i < 40 && (caption.*playing)(); ++i)
            caption.update(kCaptionFrame);
    }
};

// The two constructors differ here: the wheel leaves the second caption at alpha 255 until
// setCaption runs, while the base, given image 3, already has it at 0.
TEST_F(CaptionGpTest, TheWheelShowsNoCaptionUntilSetAndTheBaseTakesTheChangePoseAtOnce) {
    CaptionWheel wheel(-1);
    ASSERT_NE(wheel.getCaption1(), nullptr);
    ASSERT_NE(wheel.getCaption2(), nullptr);
    EXPECT_EQ(wheel.getCurrentImage(), -1);
    EXPECT_EQ(wheel.getCaption1()->getImageIndex(), -1);
    EXPECT_EQ(wheel.getCaption2()->getAnimColor().a, 255) << "the wheel leaves the change pose alone";
    wheel.setCaption(5);
    EXPECT_EQ(wheel.getCurrentImage(), 5);
    EXPECT_EQ(wheel.getCaption1()->getImageIndex(), 5);
    EXPECT_FLOAT_EQ(wheel.getCaption1()->getWidth(), 200.0f);
    EXPECT_EQ(wheel.getCaption2()->getAnimColor().a, 0) << "setCaption puts the change at its start";

    CaptionGp base(3);
    EXPECT_EQ(base.getCaption1()->getImageIndex(), 3);
    EXPECT_EQ(base.getCaption2()->getAnimColor().a, 0) << "the change starts with the second caption clear";
    EXPECT_EQ(base.getCaption1()->getAnimColor().a, 255);
}

// The change animation has fixed roles, caption1 fading out and caption2 fading in. Forward
// therefore puts old image 2 on caption1 and new image 6 on caption2. In reverse the timeline runs
// backwards and caption1 fades in, so the new image has to go there instead.
TEST_F(CaptionGpTest, ChangingPutsOldAndNewOnTheCaptionsByDirectionAndEndsOnTheNew) {
    struct Case {
        bool reverse;
        int32_t caption1, caption2;
    };
    for (const Case& c : {Case{false, 2, 6}, Case{true, 6, 2}}) {
        SCOPED_TRACE(c.reverse ? "reverse" : "forward");
        // A new wheel for each direction keeps the end pose of the first pass out of the second.
        CaptionWheel wheel(2);
        wheel.changeCaption(6, c.reverse);
        EXPECT_EQ(wheel.getCaption1()->getImageIndex(), c.caption1);
        EXPECT_EQ(wheel.getCaption2()->getImageIndex(), c.caption2);
        // The current image is already the new one when the change starts, not when it ends.
        EXPECT_EQ(wheel.getCurrentImage(), 6);
        EXPECT_TRUE(wheel.isChanging());
        EXPECT_EQ(wheel.getCaptionChange()->isReverse(), c.reverse);
        runWhile(wheel, &CaptionGp::isChanging);
        EXPECT_FALSE(wheel.isChanging());
        // Whichever node holds the new caption is the one left showing.
        UIImage* shown = c.reverse ? wheel.getCaption1() : wheel.getCaption2();
        UIImage* hidden = c.reverse ? wheel.getCaption2() : wheel.getCaption1();
        EXPECT_EQ(shown->getImageIndex(), 6);
        EXPECT_EQ(shown->getAnimColor().a, 255);
        EXPECT_EQ(hidden->getAnimColor().a, 0);
    }
}

TEST_F(CaptionGpTest, FadeOutPlaysTheFadeInBackwards) {
    CaptionWheel wheel(1);
    // The fade is bound to the top node, so its alpha is read there and not on the two captions.
    UINode* top = UINode::findNode(wheel.getScene().getRoot(), CaptionGp::kTopNode);
    ASSERT_NE(top, nullptr);
    wheel.fadeIn();
    EXPECT_TRUE(wheel.isFading());
    EXPECT_FALSE(wheel.getFadeIn()->isReverse());
    wheel.update(kCaptionFrame);
    // Sampled after a single frame, because the run that follows takes the alpha to 255. A value
    // below 255 here shows that the fade is gradual.
    const uint8_t early = top->getAnimColor().a;
    runWhile(wheel, &CaptionGp::isFading);
    EXPECT_LT(early, 255);
    EXPECT_EQ(top->getAnimColor().a, 255);

    wheel.fadeOut();
    EXPECT_TRUE(wheel.isFading());
    // Fading out has no controller of its own: the fade_in controller is turned round, which takes
    // the top node from 255 back to 0.
    EXPECT_TRUE(wheel.getFadeIn()->isReverse());
    runWhile(wheel, &CaptionGp::isFading);
    EXPECT_FALSE(wheel.isFading());
    EXPECT_EQ(top->getAnimColor().a, 0);
}

TEST_F(CaptionGpTest, TheCaptionMovesAndHidesAsAWholeAndWithoutItsSceneDoesNothing) {
    CaptionWheel wheel(CaptionWheel::kExtrasCaption);
    UINode* top = UINode::findNode(wheel.getScene().getRoot(), CaptionGp::kTopNode);
    ASSERT_NE(top, nullptr);
    wheel.setPosition(CaptionWheel::kScreenX, CaptionWheel::kScreenY);
    EXPECT_FLOAT_EQ(top->getPosition().getX(), -150.0f);
    wheel.setVisible(false);
    EXPECT_FALSE(top->isVisible());
    wheel.setVisible(true);
    EXPECT_TRUE(top->isVisible());

    // The file has to go before the next wheel is constructed, since that is when the scene is
    // loaded.
    std::filesystem::remove(m_folder / CaptionGp::kScenePath);
    CaptionWheel missing(4);
    EXPECT_FALSE(missing.getScene().isLoaded());
    // Without a scene there are no nodes to write to, yet each of these calls must return
    // normally. The image number is still recorded, going from 4 to 2 to 3, while no fade or
    // change counts as running.
    missing.setCaption(2);
    missing.changeCaption(3, false);
    missing.fadeIn();
    missing.setPosition(1.0f, 2.0f);
    missing.update(kCaptionFrame);
    missing.draw();
    EXPECT_EQ(missing.getCurrentImage(), 3);
    EXPECT_FALSE(missing.isFading());
    EXPECT_FALSE(missing.isChanging());
}

// The application's caption object outlives the screen that handed it over until another takes
// its place or the application releases it; a second release finds nothing to delete.
TEST_F(CaptionGpTest, TheCaptionObjectIsDeletedWhenReplacedOrReleased) {
    // Counts destructions through a pointer to the test's local counter, so each instance must be
    // gone before that counter goes out of scope.
    struct CountedCaption : CaptionGp {
        explicit CountedCaption(int* deaths) : CaptionGp(-1, true), deaths(deaths) {}
        ~CountedCaption() override { ++*deaths; }
        int* deaths;
    };
    int deaths = 0;
    caption_object::hold(std::make_unique<CountedCaption>(&deaths));
    auto second = std::make_unique<CountedCaption>(&deaths);
    // The address is taken before the move, which leaves the unique_ptr empty.
    CaptionGp* const held = second.get();
    caption_object::hold(std::move(second));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(caption_object::get(), held);

    // Besides being checked, this empties the shared slot, so no caption is left pointing at the
    // local counter after the test.
    caption_object::release();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(caption_object::get(), nullptr);
    caption_object::release();
    EXPECT_EQ(deaths, 2);
}

} // namespace
