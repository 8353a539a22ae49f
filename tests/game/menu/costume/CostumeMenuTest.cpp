// The costume screen through the game-mode manager on scripted presses, over the demo set's
// costume layouts and without a field or dressing-room files: the opening, the character and
// costume lists, commits, the model variant, new marks, the scroll top on entering a list, the
// close question and the end of the mode.
#include <gtest/gtest.h>

#include <vector>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "../../ui/UiLayoutFixtures.h"
#include "DemoTables.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeType.h"
#include "data/screens/CostumeChangeController.h"
#include "data/text/PadConStrID.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "menu/costume/list/CostumeListWindow.h"
#include "menu/costume/menu/CostumeChangeMenu.h"
#include "menu/costume/mode/GameModeCostume.h"
#include "menu/costume/preview/CostumePreview.h"
#include "menu/costume/tables/CostumeData.h"
#include "save/sections/UserDataCostume.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "vxgl/shader/ShaderStateManager.h"

using namespace modetest;

namespace costume_menu_test {

constexpr float kDt = 1.0f / 60.0f;
using Menu = CostumeChangeMenu;

class CostumeMenuTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName, nullptr);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        uitest::addDialogLayout();
        for (const auto& [name, description] : demodata::costumeLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        costume::installCostumeServices();
        UserDataCostume::reset();
        costume::loadSelection();
        costume::storeSelection();
        startInput();
        installCostumeMode(true);
    }
    void TearDown() override {
        if (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            manager->processRequests();
        }
        installCostumeMode(false);
        costume::removeCostumeServices();
        UserDataCostume::reset();
        // The preview's characters of the resident lists stay in the registry after the screen,
        // and the character table it read was made on first use.
        finalCharaRegistry();
        CharaDataTable::destroy();
        // The preview's frames made the process's shader state manager on this test's device.
        if (vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::getInstance())
            states->release();
        SmallModeTest::TearDown();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
    }

    // The save point's costume action asks for type 28 with its argument 1.
    void open() {
        GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_COSTUME);
        request.m_menuArg = 1;
        manager->requestPush(0, request);
        manager->processRequests();
        m_mode = top<GameModeCostume>(0);
        ASSERT_NE(m_mode, nullptr);
        m_menu = dynamic_cast<Menu*>(m_mode->getCore()->getMenu());
        ASSERT_NE(m_menu, nullptr);
        for (int i = 0; i < 120 && m_menu->getMode() != Menu::kModeCharacters; ++i)
            frame(kDt);
        ASSERT_EQ(m_menu->getMode(), Menu::kModeCharacters);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame(kDt);
    }
    void press(std::initializer_list<const char*> keys) {
        holdKeys(keys);
        frame(kDt);
        holdKeys({});
        frames(20);
    }
    void press(const char* key) { press({key}); }
    int32_t cursor() const { return m_menu->getCursor()->getRow(); }

    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    GameModeCostume* m_mode = nullptr;
    Menu* m_menu = nullptr;
};

TEST_F(CostumeMenuTest, CharacterThenCostumeListsCommitTheSelectionAndClearNewMarks) {
    open();
    EXPECT_TRUE(m_menu->isCharacterList());
    EXPECT_EQ(m_menu->getCurrentRows().size(), 15u);
    EXPECT_EQ(m_menu->getPreview()->getCharacterIndex(), 0) << "the first character is shown at set-up";
    EXPECT_EQ(m_menu->getPreview()->getCostumeIndex(), costume::getSelection(0));

    // A move alone changes neither the character nor the preview.
    press("DOWN_ARROW");
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(m_menu->getPreview()->getCharacterIndex(), 0);
    press("UP_ARROW");

    // Character 0: sixteen costumes in table order, the cursor on the selected one (its default 0).
    press("ENTER");
    ASSERT_EQ(m_menu->getMode(), Menu::kModeCostumes);
    ASSERT_EQ(m_menu->getCostumeOrder().size(), 16u);
    EXPECT_EQ(m_menu->getCostumeOrder().back(), 117);
    EXPECT_EQ(m_menu->getCostumeCursor(), 0);
    EXPECT_EQ(cursor(), 0);
    EXPECT_TRUE(costume::isCostumeNew(0));

    // Leaving a row clears its new mark; the row now under the cursor keeps its own.
    press("DOWN_ARROW");
    EXPECT_FALSE(costume::isCostumeNew(0));
    EXPECT_FALSE(m_menu->getCostumeEntry(0).isNew);
    EXPECT_TRUE(costume::isCostumeNew(1));
    EXPECT_EQ(costume::getSelection(0), 0) << "a move commits nothing";

    // Deciding commits at once and shows the costume with its reaction.
    press("ENTER");
    EXPECT_EQ(costume::getSelection(0), 1);
    EXPECT_TRUE(costume::isCharaSelectionChanged(0));
    EXPECT_EQ(m_menu->getPreview()->getCostumeIndex(), 1);
    EXPECT_EQ(m_menu->getMode(), Menu::kModeCostumes);

    // SQUARE switches the variant without moving the cursor, though DOWN is held with it.
    press({"SPACE", "DOWN_ARROW"});
    EXPECT_EQ(m_menu->getModelVariant(), 1);
    EXPECT_EQ(m_menu->getPreview()->getModelVariant(), 1);
    EXPECT_EQ(cursor(), 1);
    press("SPACE");
    EXPECT_EQ(m_menu->getModelVariant(), 0);
    press("SPACE");

    // Deciding the selected costume again keeps the variant and the preview's costume.
    press("ENTER");
    EXPECT_EQ(m_menu->getModelVariant(), 1);
    EXPECT_EQ(costume::getSelection(0), 1);
    // A new costume resets the variant.
    press("DOWN_ARROW");
    press("ENTER");
    EXPECT_EQ(m_menu->getModelVariant(), 0);
    EXPECT_EQ(costume::getSelection(0), 2);

    // Cancel leaves the row under the cursor: its mark goes, and the character list comes back.
    EXPECT_TRUE(costume::isCostumeNew(2));
    press("ESC");
    EXPECT_FALSE(costume::isCostumeNew(2));
    EXPECT_EQ(m_menu->getMode(), Menu::kModeCharacters);
    EXPECT_EQ(cursor(), 0) << "the character list comes back where it was";
    EXPECT_TRUE(m_menu->getCharacterEntry(0).isNew) << "costumes 3.. of character 0 are still new";
}

TEST_F(CostumeMenuTest, EnteringAListPutsTheCursorOnTheLastVisibleRowAtMost) {
    open();
    for (int i = 0; i < 9; ++i)
        press("DOWN_ARROW");
    ASSERT_EQ(cursor(), 9);
    press("ENTER");  // character 9
    EXPECT_EQ(m_menu->getPreview()->getCharacterIndex(), 9);
    EXPECT_EQ(m_menu->getCostumeCursor(), 0) << "its default costume is its first";
    EXPECT_EQ(m_menu->getListWindow()->getTop(), 0);
    press("ESC");
    EXPECT_EQ(cursor(), 9);
    EXPECT_EQ(m_menu->getCursor()->getScrollTop(), 2) << "p - 7 with p = 9";
    EXPECT_EQ(m_menu->getListWindow()->getTop(), 2);
}

TEST_F(CostumeMenuTest, TheCloseQuestionStartsOnStayAndOnlyItsFirstItemCloses) {
    open();
    press("ESC");
    ASSERT_EQ(m_menu->getMode(), Menu::kModeQuestion);
    CommonDialogWindow* dialog = m_menu->getDialog();
    EXPECT_EQ(dialog->getCursor(), 1);
    press("ENTER");  // the second item: stay
    EXPECT_EQ(m_menu->getMode(), Menu::kModeCharacters);
    press("ESC");
    press("ESC");  // cancelling the question stays as well
    EXPECT_EQ(m_menu->getMode(), Menu::kModeCharacters);

    press("ESC");
    press("UP_ARROW");
    ASSERT_EQ(dialog->getCursor(), 0);
    press("ENTER");
    // The window's close animations end the menu; the mode applies the costumes and pops itself.
    for (int i = 0; i < 240 && manager->getTopMode(0) != nullptr; ++i)
        frame(kDt);
    EXPECT_EQ(manager->getTopMode(0), nullptr);
    EXPECT_EQ(costume::getPlayerState().charaId, -1) << "no field player was stored";
}

} // namespace costume_menu_test
