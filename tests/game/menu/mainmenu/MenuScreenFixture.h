// A main menu over the demo set's layouts and sheets, the demo party tables and scripted input,
// for the tests of the menu's screens: the top menu's items are released by data, the menu opens
// as the field opens it, and keys are pressed for one frame at a time. Lists and sheet pictures
// need the layout library's drawing, so the tests of single windows make a graphics device too
// (MenuScreenTest); the tests that run the whole menu make none (MenuFlowTest): a device the whole
// menu has drawn with stays alive past the test's release, and the next test's device inherits it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MenuSheetFiles.h"
#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "PackArchiveTestSupport.h"
#include "SpriteSheetWriter.h"
#include "TableFiles.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "data/files/DataFileSystem.h"
#include "data/story/EventExecutedQuery.h"
#include "data/screens/LayoutList.h"
#include "data/items/FragmentData.h"
#include "data/battle/PartyData.h"
#include "data/battle/SkillData.h"
#include "core/dialog/SystemMessage.h"
#include "menu/GrowthSkillXml.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuStateManager.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace menuscreen {

// Builds a whole menu environment in a temporary folder and takes it down again for each test.
// SetUp writes the party tables there, points the ROOT alias at the folder, loads the data and
// puts the layout descriptions into the cache by name. A test then releases the menu's items,
// joins members, opens the menu and presses keys, and reads the result from panes and animators
// through the helpers. Much of the state is global, so it is reset on both ends. A graphics device
// is made only when the constructor asks for one.
class MenuScreenTest : public modetest::SmallModeTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    // Cuts each 16-bit character down to one byte, so it suits plain ASCII text only. A null pane
    // and a pane without text both give an empty string.
    static std::string textOf(const vxgl::scl::CPaneBase* pane) {
        std::string out;
        for (const char16_t* text = pane != nullptr ? pane->getText() : nullptr; text != nullptr && *text != 0; ++text)
            out.push_back(char(*text));
        return out;
    }

    static std::string textOf(const ambrix::AXLayout* layout, const char* pane) {
        return textOf(layout != nullptr ? layout->findPane(pane) : nullptr);
    }

    // Fails the test when the pane is missing, so that expecting "not visible" cannot pass because
    // of a mistyped name.
    static bool visible(const ambrix::AXLayout* layout, const char* pane) {
        const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
        EXPECT_NE(p, nullptr) << pane;
        return p != nullptr && p->isVisible();
    }

    // Only looks the animation up and does not create it: one that was never made counts as not
    // playing, and no failure is reported.
    static bool playing(const ambrix::AXLayout* layout, const char* animation) {
        const vxgl::scl::CAnimatorBase* a = layout != nullptr ? layout->findAnimator(animation) : nullptr;
        return a != nullptr && a->isPlaying();
    }

    // Whether the pane's first texture stage shows the layout's picture of that name.
    static bool showsTexture(const ambrix::AXLayout* layout, const char* pane, const std::string& texture) {
        const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
        const vxgl::scl::S_TEXTURE_STAGE* stage = p != nullptr ? p->getTextureStage(0, 0) : nullptr;
        const auto* wanted = layout != nullptr ? layout->findTexture(texture.c_str()) : nullptr;
        // Compares texture handles, not names. The wanted texture must exist, so a pane with no
        // texture and a layout without the picture do not match as two nulls.
        return wanted != nullptr && stage != nullptr && stage->property != nullptr &&
               stage->property->getTextureHandle() == wanted;
    }

    // Puts the values into the markup as they are, so they must hold no quotes or angle brackets.
    static std::string condition(const std::string& tag, const std::string& event = "") {
        return "<cond tag=\"" + tag + "\" ev_begin=\"" + event + "\"/>";
    }

    // An empty list still gives a complete document with an empty root, so a test can parse a list
    // that releases nothing.
    static std::string conditions(const std::vector<std::string>& list) {
        std::string text = "<root>";
        for (const std::string& c : list)
            text += c;
        return text + "</root>";
    }

    void SetUp() override {
        SmallModeTest::SetUp();
        platform::gpu::resetDisplayControls();
        // Set after the reset, which would otherwise undo it.
        platform::gpu::displayControls().noPacing = true;
        if (m_withDevice) {
            m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
            ASSERT_NE(m_device, nullptr);
            ASSERT_TRUE(
                m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        }
        // Questions about past events are answered from the event save section, so a test can
        // change them there.
        setEventExecutedQuery(&UserDataEvent::isExecuted);
        m_folder = packtest::makeTempFolder();
        // The table has to exist before the alias is registered, and the alias before the layout
        // system is given its "ROOT:/layout/" path.
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(packtest::drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName,
                            ambrix::AXLayoutSystem::kFontSetName);
        if (m_device != nullptr) {
            ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        }
        // The tables are written into the temporary folder first and then read back by loadAll
        // through the file access installed above.
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoPartyTables(sink));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        // The layouts come from descriptions in memory, so no layout files have to be written. A
        // description that cannot be cached ends SetUp here, and the message names it.
        for (const auto* list : {&demodata::mainMenuLayoutDescriptions(), &demodata::supportEquipLayoutDescriptions(),
                                  &demodata::growthLayoutDescriptions()})
            for (const auto& [name, description] : *list)
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        UserDataParty::reset();
        UserDataEvent::reset();
        MenuReleaseConditions::getInstance()->clear();
        MainMenuRunLog::reset();
        mainmenu::forgetMissingNames();
        startInput();
        installMainMenuMode(true);
        clearMenuSeenFlag();
    }
    // Also runs when SetUp stopped at a failed ASSERT, so it has to cope with parts that were
    // never made, such as a null device. The modes go first, while the data and layouts they use
    // are still there; the file access goes after the tables, and the device after the base
    // fixture's own teardown.
    void TearDown() override {
        while (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            manager->processRequests();
        }
        installMainMenuMode(false);
        clearMenuSeenFlag();
        MenuReleaseConditions::release();
        UserDataParty::reset();
        UserDataEvent::reset();
        MainMenuRunLog::reset();
        PartyData::releaseInstance();
        SkillData::releaseInstance();
        FragmentData::releaseInstance();
        LayoutList::releaseInstance();
        GrowthSkillXml::release();
        SystemMessage::releaseInstance();
        uninstallDataFileSystemAccess();
        ambrix::destroyPathAliasTable();
        setEventExecutedQuery(nullptr);
        SmallModeTest::TearDown();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        std::error_code ignored;
        // The error code version does not throw, so a file that cannot be removed does not fail
        // the test.
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The sheet file in the layout folder's "External" folder.
    void writeSheet(const std::string& name, const std::vector<std::string>& textures) {
        menutest::writeSheetFile(m_folder, name, textures);
    }
    // Releases the top menu's items and the status selector's entries by their tags.
    static void release(const std::vector<std::string>& topItems, const std::vector<std::string>& statusItems) {
        // Turns short names into full tags: "ITEM" becomes MAIN_MENU_TOP_SELECT_ITEMS_ITEM. Call
        // it before opening the menu. A failed parse ends only this function, not the calling
        // test.
        std::vector<std::string> top, status;
        for (const std::string& item : topItems)
            top.push_back(condition("MAIN_MENU_TOP_SELECT_ITEMS_" + item));
        for (const std::string& item : statusItems)
            status.push_back(condition("MAIN_MENU_STATUS_SELECT_ITEMS_" + item));
        ASSERT_TRUE(MenuReleaseConditions::getInstance()->parse(MenuReleaseConditions::List::Top, conditions(top)));
        ASSERT_TRUE(
            MenuReleaseConditions::getInstance()->parse(MenuReleaseConditions::List::Status, conditions(status)));
    }
    // Every slot must be one the party has, since the member is used without a check. SetUp's
    // reset leaves the earlier test's members out.
    static void joinMembers(const std::vector<int32_t>& slots) {
        for (int32_t slot : slots)
            UserDataParty::getMember(slot)->activate();
    }

    // Keeps the menu in m_menu for the other helpers. The pointer is not cleared when the menu
    // closes, so topState() and windows() must not be used after that.
    MainMenu* openMenu() {
        GAMEMODE_CREATE_DATA data;
        data.m_type = GAME_MODE_TYPE_MENU;
        data.m_menuArg = MainMenu::kTopPage;
        manager->requestPush(0, data);
        manager->processRequests();
        m_menu = top<MainMenu>(0);
        return m_menu;
    }
    MainMenuStateBase* topState() const {
        return m_menu != nullptr ? m_menu->getStateManager()->getTop() : nullptr;
    }
    // Unlike topState(), does not check for a menu: call it only after openMenu() has given one.
    MainMenuWindowRegistry& windows() const { return *m_menu->getWindowRegistry(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            frame(kDt);
    }
    // Holds the key for one frame, then lets it go for one.
    void press(const char* key) {
        // The second frame, with no key held, lets a following press of the same key count as a
        // new one; two presses in a row would otherwise look like one long hold.
        holdKeys({key});
        steps(1);
        holdKeys({});
        steps(1);
    }
    // Opens the menu, waits for the top list and decides the item at that row.
    template <class State> State* openScreen(int32_t row) {
        if (openMenu() == nullptr)
            return nullptr;
        // One second at 60 frames, for the top list to open and take input. Row 2 then means two
        // presses down before the decision.
        steps(60);
        for (int32_t i = 0; i < row; ++i)
            press("DOWN_ARROW");
        press("ENTER");
        // Null when the item led to another state than the one asked for, or when the menu did not
        // open.
        return dynamic_cast<State*>(topState());
    }
    int runUntilClosed(int limit = 300) {
        for (int i = 1; i <= limit; ++i) {
            steps(1);
            if (manager->findMode(GAME_MODE_TYPE_MENU, 0) == nullptr)
                return i;
        }
        return -1;
    }

    explicit MenuScreenTest(bool withDevice = true) : m_withDevice(withDevice) {}

    bool m_withDevice;
    // Handed to the device by address, so it must live until TearDown has released the device.
    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::filesystem::path m_folder;
    MainMenu* m_menu = nullptr;
};

// Passes false, so SetUp makes no device and skips the layout system's drawing setup; tables,
// layouts and input are the same as in the base.
class MenuFlowTest : public MenuScreenTest {
protected:
    MenuFlowTest() : MenuScreenTest(false) {}
};

} // namespace menuscreen
