// The costume mode (type 28) through the game-mode manager over a scripted menu: the field is
// prepared on start, the finish step runs once on the frame the menu finishes, the mode pops
// layer 0, and the render order is the menu's first call, then its dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../core/GameModeTestSupport.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeType.h"
#include "data/screens/CostumeChangeController.h"
#include "menu/costume/mode/GameModeCostume.h"

using namespace modetest;

namespace costume_mode_test {

// One log shared by the menu and the services, so that the order of calls across both objects can
// be compared. SetUp empties it for each test.
std::vector<std::string> g_calls;

struct ScriptedMenu final : CostumeCtrlMenu {
    int updatesLeft = 3;
    void start() override { g_calls.push_back("menu start"); }
    // Updates are counted down but not logged, so a frame's log holds only draw and service calls.
    // With the default of 3 the menu is finished after its third update.
    void update(float) override { --updatesLeft; }
    void drawBefore() override { g_calls.push_back("list and preview"); }
    void drawAfter() override { g_calls.push_back("dialog"); }
    bool isFinished() const override { return updatesLeft <= 0; }
};

struct ScriptedServices final : CostumeChangeServices {
    void* openedFor = nullptr;
    CostumeCtrlMenu* createMenu(void* mode) override {
        openedFor = mode;
        return new ScriptedMenu();
    }
    // Pairs with the new in createMenu: the menu is freed through the services that made it.
    void destroyMenu(CostumeCtrlMenu* menu) override { delete menu; }
    void saveCostumePlayerState() override { g_calls.push_back("save player"); }
    void clearFieldCharas() override { g_calls.push_back("clear field"); }
    int32_t getSlotChara(int32_t slot) override { return slot; }
    // One changed slot whose character exists is enough for the mode to ask for a rebuild;
    // getSlotChara gives slot 2 the character 2.
    bool isCostumeChanged(int32_t slot) override { return slot == 2; }
    void rebuildFieldCharas(const std::vector<CostumeChangeEntry>&) override { g_calls.push_back("rebuild"); }
    bool restorePlayer() override {
        g_calls.push_back("restore");
        return true;
    }
    void updateFieldWorld(float) override { g_calls.push_back("world"); }
};

class CostumeModeTest : public GameModeTest {
protected:
    void SetUp() override {
        GameModeTest::SetUp();
        g_calls.clear();
        installCostumeMode(true);
        setCostumeChangeServices(&services);
    }
    void TearDown() override {
        installCostumeMode(false);
        GameModeTest::TearDown();
    }
    // The update comes before the render, so a menu that finishes in a frame has done so before
    // that frame's render call.
    void frame() {
        manager->animate(kDt);
        manager->update(kDt);
        manager->render();
    }
    int count(const char* call) const { return int(std::count(g_calls.begin(), g_calls.end(), call)); }

    static constexpr float kDt = 1.0f / 60.0f;
    ScriptedServices services;
};

TEST_F(CostumeModeTest, TheMenuRunsThenTheFieldIsRebuiltOnceAndTheModePopsItself) {
    // The save point's request: type 28 with its argument; the flag it makes is not read.
    GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_COSTUME);
    request.m_menuArg = 1;
    manager->requestPush(0, request);
    // requestPush only queues the request; the mode and its menu are made here.
    manager->processRequests();
    auto* mode = dynamic_cast<GameModeCostume*>(manager->getTopMode(0));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(services.openedFor, static_cast<void*>(mode)) << "the menu is made for this mode";
    // The player's state is saved before the field is cleared, and the menu starts only after
    // both.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"save player", "clear field", "menu start"}));

    // Drops the start-up calls so that the first frame's log can be compared as a whole.
    g_calls.clear();
    frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"list and preview", "dialog"})) << "the dialog draws last";
    frame();
    frame();  // the menu finishes in this update
    EXPECT_EQ(count("rebuild"), 1);
    EXPECT_EQ(count("restore"), 1);
    EXPECT_EQ(count("world"), 1);
    // The test does not call processRequests again: the pop the mode asked for is carried out
    // within the frame itself.
    EXPECT_EQ(manager->getTopMode(0), nullptr) << "layer 0 was popped";
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(count("rebuild"), 1) << "the finish step ran once";
}

TEST_F(CostumeModeTest, NoChangedOrExistingCharacterSkipsTheRebuildButNotThePlayer) {
    // Overrides neither getSlotChara nor isCostumeChanged, so the base class answers for the
    // slots, and by those answers no rebuild is due.
    struct Unchanged final : CostumeChangeServices {
        CostumeCtrlMenu* createMenu(void*) override {
            auto* menu = new ScriptedMenu();
            // A single update finishes this menu, so one frame() reaches the finish step.
            menu->updatesLeft = 1;
            return menu;
        }
        void destroyMenu(CostumeCtrlMenu* menu) override { delete menu; }
        void rebuildFieldCharas(const std::vector<CostumeChangeEntry>&) override { g_calls.push_back("rebuild"); }
        bool restorePlayer() override {
            g_calls.push_back("restore");
            return false;
        }
    } unchanged;
    // Has to be in place before the push, since the mode gets its menu from the current services.
    setCostumeChangeServices(&unchanged);
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_COSTUME));
    manager->processRequests();
    frame();
    EXPECT_EQ(count("rebuild"), 0);
    EXPECT_EQ(count("restore"), 1);
    // The mode pops itself even though restorePlayer returned false.
    EXPECT_EQ(manager->getTopMode(0), nullptr);
    // The local services end with this test body, so the fixture's are put back before TearDown
    // runs.
    setCostumeChangeServices(&services);
}

} // namespace costume_mode_test
