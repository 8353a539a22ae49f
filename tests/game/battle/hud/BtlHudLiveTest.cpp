// The battle's commentary window fitted to its line: with the layout system drawing on a graphics
// device, the text box's render targets follow the size the window gives it, so the line is drawn
// at the size it shows rather than at the layout's box size and squeezed into the fitted one.
#include <gtest/gtest.h>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudLive.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/TextBoxPane.h"
#include "vxgl/dx11/Texture.h"

namespace {

class BtlHudLiveWindowTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        layoutfile::LayoutDescription window;
        window.panes = {{"Root_btl_live", 0, false},
                        {"btl_live_txt_base", 1, false, 900, 300},
                        {"Txt_live_com", 2, false, 800, 200}};
        btlhudtest::addLayout(BtlHudLive::kLayout, window);
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &gpuAllocator);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        shader = vxgl::scl::CLayoutShader::create(&gpuAllocator);
        ASSERT_TRUE(shader->initialize(device, nullptr, nullptr));
        ASSERT_TRUE(ambrix::AXLayoutSystem::getInstance()->setupDrawing(device, shader));
        makeBattle();
        battle->getHudMgr()->load();
        live = static_cast<BtlHudLive*>(battle->getHudMgr()->getPart(BTL_HUD_LIVE));
        ASSERT_NE(live, nullptr);
    }
    void TearDown() override {
        destroyGameObject(battle);
        battle = nullptr;
        ambrix::AXLayoutSystem::destroyInstance();
        if (shader != nullptr)
            shader->release();
        if (device != nullptr)
            device->release();
        platform::gpu::resetDisplayControls();
        BattleTest::TearDown();
    }

    dx11test::CountingAllocator gpuAllocator;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::scl::CLayoutShader* shader = nullptr;
    BtlHudLive* live = nullptr;
};

TEST_F(BtlHudLiveWindowTest, AFittedLineIsDrawnAtTheTextBoxsNewSize) {
    ambrix::AXLayout* layout = battle->getHudMgr()->getLayout(BtlHudLive::kLayout);
    ASSERT_NE(layout, nullptr);
    vxgl::scl::CTextBoxPane* text = vxgl::scl::CTextBoxPane::asTextBoxPane(layout->findPane("Txt_live_com"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getTextTexture(), nullptr);
    ASSERT_EQ(text->getTextTexture()->getWidth(), 800);
    live->fitWindow();
    EXPECT_NE(text->getSize()[0], 800) << "the window fits a one-column line";
    ASSERT_NE(text->getTextTexture(), nullptr);
    EXPECT_EQ(text->getTextTexture()->getWidth(), uint32_t(text->getSize()[0]));
    EXPECT_EQ(text->getTextTexture()->getHeight(), uint32_t(text->getSize()[1]));
}

} // namespace
