// The pocket money overlay: hidden until its command shows it, the value clamped to 0..999999 and
// rewritten only when the money changes.
#include "core/overlay/MoneyGpGameMode.h"

#include "../SmallModeTestSupport.h"
#include "core/overlay/PeripheralModeCreators.h"
#include "save/sections/UserDataMoney.h"
#include "ui/text/UIText.h"

namespace {

using modetest::SmallModeTest;

class MoneyOverlayTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        registerPeripheralModeCreators();
        UserDataMoney::reset();
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_MONEY_GP));
        manager->processRequests();
        mode = top<MoneyGpGameMode>(0);
        ASSERT_NE(mode, nullptr);
        // The scene file is not part of this fixture: give the window a root with its value text,
        // hidden as a loaded scene starts.
        UIDataBase& scene = mode->getWindow().getScene();
        scene.reset(true);
        text = static_cast<UIText*>(scene.createNodeOfKind(UI_NODE_KIND_TEXT));
        text->setName("PocketMoneyValueText");
        text->attachTo(scene.getRoot(), true);
        mode->getWindow().setVisible(false);
    }
    void TearDown() override {
        UserDataMoney::reset();
        SmallModeTest::TearDown();
    }
    MoneyGpGameMode* mode = nullptr;
    UIText* text = nullptr;
};

TEST_F(MoneyOverlayTest, ShownByItsCommandAndClampedAndRewrittenOnlyOnChange) {
    EXPECT_EQ(mode->getRenderPriority(), 200);
    EXPECT_FALSE(mode->getWindow().isVisible());
    frame(1.0f / 60.0f);
    EXPECT_EQ(mode->getWindow().getScene().getRenderCount(), 0u);
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMoneyWindowVisible, 1})));
    frame(1.0f / 60.0f);
    EXPECT_TRUE(mode->getWindow().isVisible());
    EXPECT_EQ(text->getString(), std::to_string(UserDataMoney::getMoney()));
    EXPECT_EQ(mode->getWindow().getScene().getRenderCount(), 1u);

    UserDataMoney::setMoney(UserDataMoney::getMaxMoney());
    frame(1.0f / 60.0f);
    EXPECT_EQ(text->getString(), "999999");
    const uint32_t writes = mode->getWindow().getTextWrites();
    frame(1.0f / 60.0f);
    frame(1.0f / 60.0f);
    EXPECT_EQ(mode->getWindow().getTextWrites(), writes);

    // A missing flag hides.
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMoneyWindowVisible})));
    frame(1.0f / 60.0f);
    EXPECT_FALSE(mode->getWindow().isVisible());
    EXPECT_FALSE(
        manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMoneyWindowVisible + 1, 1})));
}

} // namespace
