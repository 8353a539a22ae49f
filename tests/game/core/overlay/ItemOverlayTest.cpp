// The item window overlay: each window answers only the commands with its own index, places its
// scene, shows an item's picture for items 0 to 264 only, and draws while visible; the overlay
// draws above the lower-priority overlays.
#include "core/overlay/MessageItemGpGameMode.h"

#include <string>
#include <vector>

#include "../SmallModeTestSupport.h"
#include "MenuDataTables.h"
#include "core/overlay/PeripheralModeCreators.h"
#include "data/items/ItemStatusData.h"
#include "ui/nodes/UIImage.h"

namespace {

using modetest::SmallModeTest;

class ItemOverlayTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        registerPeripheralModeCreators();
        // The item table the game loads: item n's "image_no" is n + 1000, for all 265 items.
        std::vector<ItemTableRow> rows(MessageItemGp::kItemCount);
        for (size_t n = 0; n < rows.size(); ++n)
            rows[n].image = int(n) + 1000;
        const std::string items = itemTableXml(rows).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(items.data(), items.size()));
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_MESSAGE_ITEM_GP));
        manager->processRequests();
        mode = top<MessageItemGpGameMode>(0);
        ASSERT_NE(mode, nullptr);
        // The scene files are not part of this fixture; give each window a root and its picture.
        for (int32_t i = 0; i < 2; ++i) {
            UIDataBase& scene = mode->getWindow(i).getScene();
            scene.reset(true);
            images[i] = static_cast<UIImage*>(scene.createNodeOfKind(UI_NODE_KIND_IMAGE));
            images[i]->setName("item_image");
            // -1 marks a picture no command has chosen yet.
            images[i]->setImageIndex(-1, false);
            images[i]->attachTo(scene.getRoot(), true);
        }
    }
    void TearDown() override {
        ItemStatusData::releaseInstance();
        SmallModeTest::TearDown();
    }
    bool run(std::vector<uint32_t> words) {
        const bool taken = manager->offerEventCommandTimed(0.0f, EventCmdArgList(std::move(words)));
        frame(1.0f / 60.0f);
        return taken;
    }

    MessageItemGpGameMode* mode = nullptr;
    UIImage* images[2] = {};
};

TEST_F(ItemOverlayTest, EachWindowTakesOnlyItsOwnCommands) {
    EXPECT_FALSE(mode->getWindow(0).isVisible());
    EXPECT_FALSE(mode->getWindow(1).isVisible());
    EXPECT_TRUE(run({kEventCmdItemWindowVisible, 1, 1}));
    EXPECT_FALSE(mode->getWindow(0).isVisible());
    EXPECT_TRUE(mode->getWindow(1).isVisible());
    EXPECT_TRUE(run({kEventCmdItemWindowPosition, 1, 150, uint32_t(-250), 0}));
    EXPECT_EQ(mode->getWindow(1).getScene().getRoot()->getPosition().getX(), 1.5f);
    EXPECT_EQ(mode->getWindow(1).getScene().getRoot()->getPosition().getY(), -2.5f);
    // Positions need all three words; a missing flag hides.
    EXPECT_TRUE(run({kEventCmdItemWindowPosition, 1, 150}));
    EXPECT_EQ(mode->getWindow(1).getScene().getRoot()->getPosition().getX(), 0.0f);
    EXPECT_TRUE(run({kEventCmdItemWindowVisible, 0, 1}));
    EXPECT_TRUE(run({kEventCmdItemWindowVisible, 1}));
    EXPECT_FALSE(mode->getWindow(1).isVisible());
    EXPECT_TRUE(mode->getWindow(0).isVisible());
    // Index 2 and other command words are nobody's here.
    EXPECT_FALSE(run({kEventCmdItemWindowVisible, 2, 1}));
    EXPECT_FALSE(run({0x75400004, 0, 1}));
    EXPECT_FALSE(run({kEventCmdItemWindowVisible}));
}

TEST_F(ItemOverlayTest, ItemPicturesForTheFirstCategoryOnly) {
    EXPECT_TRUE(run({kEventCmdItemWindowItem, 0, 12, 0}));
    EXPECT_EQ(images[0]->getImageIndex(), 1012);
    EXPECT_EQ(images[1]->getImageIndex(), -1);
    EXPECT_TRUE(run({kEventCmdItemWindowItem, 0, 12, 1}));
    EXPECT_TRUE(run({kEventCmdItemWindowItem, 0, 265}));
    EXPECT_TRUE(run({kEventCmdItemWindowItem, 0}));
    // A category whose product with 384 passes the 32-bit range (11,184,811 x 384 = 2^32 + 128)
    // names no item either, not item 128.
    EXPECT_TRUE(run({kEventCmdItemWindowItem, 0, 0, 11184811}));
    EXPECT_EQ(images[0]->getImageIndex(), 1012);
    EXPECT_TRUE(run({kEventCmdItemWindowItem, 0, 264}));
    EXPECT_EQ(images[0]->getImageIndex(), 1264);
}

TEST_F(ItemOverlayTest, VisibleWindowsDrawAboveLowerOverlays) {
    EXPECT_EQ(mode->getRenderPriority(), 1000);
    run({kEventCmdItemWindowVisible, 0, 1});
    const uint32_t drawn0 = mode->getWindow(0).getScene().getRenderCount();
    const uint32_t drawn1 = mode->getWindow(1).getScene().getRenderCount();
    frame(1.0f / 60.0f);
    EXPECT_EQ(mode->getWindow(0).getScene().getRenderCount(), drawn0 + 1);
    EXPECT_EQ(mode->getWindow(1).getScene().getRenderCount(), drawn1);
}

} // namespace
