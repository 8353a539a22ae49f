// The loading icon: its layout loaded and looped by the first update, tried again while it is not
// there, the picture drawn only in mode 0, the mode put back by hiding; and the icon on the
// framework's loading-screen thread against the game thread setting its mode and running frames
// (run the tests under ThreadSanitizer, -DNERITH_TSAN=ON, to check the hand-over).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "FrameworkTestSupport.h"
#include "InputTestSupport.h"
#include "LayoutFromDescription.h"
#include "TestTextures.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "screenlayout/AnimatorBase.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "ui/widgets/ButtonHelp.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

struct PictureCalls {
    std::atomic<int> updates{0};
    std::atomic<int> shows{0};
    std::atomic<int> renders{0};
};

class CountingPicture final : public NowLoadingPicture {
public:
    explicit CountingPicture(PictureCalls* calls) : m_calls(calls) {}
    void update(float) override { m_calls->updates.fetch_add(1); }
    void show() override { m_calls->shows.fetch_add(1); }
    void render() override { m_calls->renders.fetch_add(1); }

private:
    PictureCalls* m_calls;
};

void cacheShortLoadingLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_short_loading", 0, false}, {"Pic_short_loading", 1, false}};
    d.animationTags = {{NowLoadingIcon::kAnimatorName, 0, 30, {"Pic_short_loading"}}};
    ASSERT_TRUE(layoutfile::cacheLayoutDescription(NowLoadingIcon::kLayoutName, d));
}

class NowLoadingIconTest : public inputtest::InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        NowLoadingIcon::setMode(NowLoadingIcon::kModeWithPicture);
        ambrix::AXLayoutSystem::getInstance()->initialize(nullptr, "ROOT:/layout/",
                                                          ambrix::AXLayoutSystem::kCommonSheetName,
                                                          ambrix::AXLayoutSystem::kFontSetName);
    }
    void TearDown() override {
        m_icon.reset();
        NowLoadingIcon::setMode(NowLoadingIcon::kModeWithPicture);
        ambrix::AXLayoutSystem::destroyInstance();
        InputLayerTest::TearDown();
    }
    NowLoadingIcon& make() {
        m_icon = std::make_unique<NowLoadingIcon>(std::make_unique<CountingPicture>(&m_calls));
        return *m_icon;
    }
    PictureCalls m_calls;
    std::unique_ptr<NowLoadingIcon> m_icon;
};

TEST_F(NowLoadingIconTest, TheFirstUpdateLoadsTheLayoutAndStartsItsLoopAndLaterOnesAdvanceIt) {
    cacheShortLoadingLayout();
    NowLoadingIcon& icon = make();
    EXPECT_EQ(icon.getLayout(), nullptr);
    icon.update(0.02f);
    ambrix::AXLayout* layout = icon.getLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isReady());
    ASSERT_NE(icon.getAnimator(), nullptr);
    EXPECT_TRUE(icon.getAnimator()->testFlag(vxgl::scl::CAnimatorBase::kFlagPlayingLoop));
    const float frame = icon.getAnimator()->getCurrentFrame();
    for (int i = 0; i < 3; ++i)
        icon.update(0.1f);
    EXPECT_EQ(icon.getLayout(), layout) << "loaded once";
    EXPECT_NE(icon.getAnimator()->getCurrentFrame(), frame);
    EXPECT_TRUE(icon.getAnimator()->isPlaying());
    EXPECT_EQ(m_calls.updates.load(), 4);
}

TEST_F(NowLoadingIconTest, EveryUpdateWithTheLayoutTakesTheButtonHelpBarAwayAtOnce) {
    ButtonHelp bar;
    ButtonHelp::Captions captions;
    captions.latest[1] = "Decide";
    bar.update(0.02f, captions);
    bar.update(0.02f, captions);
    ASSERT_TRUE(bar.isShown());
    NowLoadingIcon& icon = make();
    icon.update(0.02f);
    EXPECT_TRUE(bar.isShown()) << "no layout yet: nothing more happens on that update";
    cacheShortLoadingLayout();
    icon.update(0.02f);
    EXPECT_FALSE(bar.isShown());
    bar.update(0.02f, captions);
    ASSERT_TRUE(bar.isShown()) << "the same stable line shows the bar again";
    icon.update(0.02f);
    EXPECT_FALSE(bar.isShown());
}

// The game thread's last pass may leave any states behind; the icon draws blended with no depth or
// alpha test, in either mode.
TEST_F(NowLoadingIconTest, RenderingMakesTheStatesReadyForTheIcon) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    NowLoadingIcon& icon = make();
    for (int32_t mode : {NowLoadingIcon::kModeWithPicture, NowLoadingIcon::kModeIconOnly}) {
        SCOPED_TRACE(mode);
        NowLoadingIcon::setMode(mode);
        device->setBlendEnable(0, false);
        device->setBlendMode(0x1100);
        device->setDepthTestEnable(true);
        device->setDepthWriteEnable(true);
        device->setAlphaTestEnable(true);
        device->setRenderState25(true);
        icon.render(nullptr);
        const auto& states = device->getRecordCache();
        EXPECT_TRUE(states.blendEnable[0]);
        EXPECT_EQ(states.blendWords[0], NowLoadingIcon::kBlendWord);
        EXPECT_FALSE(states.depthTest);
        EXPECT_FALSE(states.depthWrite);
        EXPECT_FALSE(states.alphaTest);
        EXPECT_FALSE(states.stencil) << "the other states are back at their defaults";
    }
    // The first render set the layout drawing up on this device, which goes before the fixture.
    ambrix::AXLayoutSystem::getInstance()->detachFromDevice();
}

TEST_F(NowLoadingIconTest, ALayoutNotThereYetIsTriedAgainAtTheNextUpdate) {
    NowLoadingIcon& icon = make();
    icon.update(0.02f);
    EXPECT_EQ(icon.getLayout(), nullptr);
    EXPECT_EQ(icon.getAnimator(), nullptr);
    icon.render(nullptr);
    cacheShortLoadingLayout();
    icon.update(0.02f);
    ASSERT_NE(icon.getLayout(), nullptr);
    EXPECT_TRUE(icon.getAnimator()->isPlaying());
}

TEST_F(NowLoadingIconTest, ThePictureDrawsOnlyInModeZeroAndHidingPutsTheModeBack) {
    NowLoadingIcon& icon = make();
    NowLoadingIcon::setMode(NowLoadingIcon::kModeIconOnly);
    icon.onStart();
    EXPECT_EQ(m_calls.shows.load(), 1);
    icon.render(nullptr);
    EXPECT_EQ(m_calls.renders.load(), 0);
    icon.onStop();
    EXPECT_EQ(NowLoadingIcon::getMode(), NowLoadingIcon::kModeWithPicture);
    icon.render(nullptr);
    EXPECT_EQ(m_calls.renders.load(), 1);

    NowLoadingIcon bare(nullptr);
    bare.update(0.02f);
    bare.onStart();
    EXPECT_EQ(bare.render(nullptr), 0);
}

class NowLoadingIconThreadTest : public frameworktest::FrameworkFixture {
protected:
    // Waits (1 ms steps) until done holds; the bound only keeps a broken build from hanging.
    template <class Done>
    static bool waitUntil(Done done) {
        for (int tries = 0; tries < 200000; ++tries) {
            if (done())
                return true;
            platform::Sleep(1);
        }
        return done();
    }
    frameworktest::RecordingApp app{&log};
};

// The game thread sets mode 1 before every stall, as the battle and save screens do; the loading
// thread draws the icon through the stall and the next frame stops it, which puts mode 0 back.
TEST_F(NowLoadingIconThreadTest, TheModeHandsOverBetweenTheGameThreadAndTheLoadingThread) {
    prepare(app);
    ASSERT_EQ(app.initializeFramework(), 0);
    subsystems.quietFrames = true;
    app.quietFrames = true;
    subsystems.device->quiet = true;
    app.doFrame();
    PictureCalls calls;
    auto* icon = new NowLoadingIcon(std::make_unique<CountingPicture>(&calls));
    app.startNowLoading(icon);
    ASSERT_TRUE(waitUntil([&] {
        clock.advanceSeconds(0.001);
        return icon->getElapsed() > 0.0f;
    }));
    app.doFrame();
    constexpr int kStalls = 10;
    for (int stall = 0; stall < kStalls; ++stall) {
        NowLoadingIcon::setMode(NowLoadingIcon::kModeIconOnly);
        const int drawn = subsystems.device->loadingFrames.load();
        clock.advanceSeconds(2.0);
        ASSERT_TRUE(waitUntil([&] { return subsystems.device->loadingFrames.load() > drawn + 1; }));
        app.doFrame();
        ASSERT_TRUE(waitUntil([&] { return !icon->isActive(); }));
        EXPECT_EQ(NowLoadingIcon::getMode(), NowLoadingIcon::kModeWithPicture) << "stall " << stall;
    }
    EXPECT_EQ(calls.shows.load(), kStalls);
    EXPECT_GE(calls.updates.load(), 2 * kStalls);
    EXPECT_EQ(calls.renders.load(), 0) << "every stall ran in mode 1";
    app.finalizeFramework(); // stops the thread and deletes the icon
    NowLoadingIcon::setMode(NowLoadingIcon::kModeWithPicture);
    ambrix::AXLayoutSystem::destroyInstance();
}

} // namespace
