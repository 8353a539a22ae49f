// The field-map mode while it lives: selection lists pause their input while the message log is
// open over the field.
#include "../core/GameModeTestSupport.h"
#include "field/FMCore.h"
#include "ui/SimpleMenuCtrl.h"

namespace {

constexpr int32_t kTopLayer = 2;

using FMCoreTest = modetest::GameModeTest;

TEST_F(FMCoreTest, ListsPauseWhileTheMessageLogIsOpenOverTheField) {
    EXPECT_FALSE(SimpleMenuCtrl::isInputPaused());
    {
        FMCore field(manager);
        EXPECT_FALSE(SimpleMenuCtrl::isInputPaused());
        manager->requestPush(1, data(GAME_MODE_TYPE_MESSAGE_LOG, spec("log below")));
        manager->processRequests();
        EXPECT_FALSE(SimpleMenuCtrl::isInputPaused()) << "only the top layer counts";
        manager->requestPush(kTopLayer, data(GAME_MODE_TYPE_MESSAGE_LOG, spec("log")));
        manager->processRequests();
        EXPECT_TRUE(SimpleMenuCtrl::isInputPaused());
    }
    EXPECT_FALSE(SimpleMenuCtrl::isInputPaused()) << "gone with the field";
}

} // namespace
