// The costume change controller: the field prepared on start, the apply step's entry list, the
// order of its calls, and nothing running twice after the frame it finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/screens/CostumeChangeController.h"

namespace {

// Runs the controller against a menu and services that write their calls to one shared list, so
// the order between the two can be checked as well. The controller gets its menu from the
// services, updates it until it reports finished, and in that same update goes through loading,
// rebuild, player restore and world update. The fixture clears the list and installs the services
// before a controller is made, and removes them afterwards.
std::vector<std::string> g_calls;

struct ScriptedMenu final : CostumeCtrlMenu {
    // Two updates give one frame on which the menu is still open: the first leaves 1, the second
    // leaves 0 and finishes it.
    int updatesLeft = 2;
    void start() override { g_calls.push_back("menu start"); }
    void update(float) override {
        --updatesLeft;
        g_calls.push_back("menu update");
    }
    void drawBefore() override { g_calls.push_back("menu drawBefore"); }
    bool isFinished() const override { return updatesLeft <= 0; }
};

struct RecordingServices final : CostumeChangeServices {
    std::vector<int32_t> changed;   // slots whose costume changed
    std::vector<int32_t> existing;  // characters in the character database
    bool player = true;
    std::vector<CostumeChangeEntry> rebuilt;

    // The menu is made here and deleted in destroyMenu, so it is freed when the controller hands
    // it back.
    CostumeCtrlMenu* createMenu(void*) override { return new ScriptedMenu(); }
    void destroyMenu(CostumeCtrlMenu* menu) override {
        g_calls.push_back("menu destroy");
        delete menu;
    }
    void saveCostumePlayerState() override { g_calls.push_back("save player"); }
    void clearFieldCharas() override { g_calls.push_back("clear field"); }
    void showLoading() override { g_calls.push_back("loading"); }
    // Slots 0 to 2 hold characters 100 to 102; any other slot answers -1 for no character.
    int32_t getSlotChara(int32_t slot) override { return slot < 3 ? 100 + slot : -1; }
    bool isCostumeChanged(int32_t slot) override {
        return std::find(changed.begin(), changed.end(), slot) != changed.end();
    }
    bool existsChara(int32_t chara) override {
        return std::find(existing.begin(), existing.end(), chara) != existing.end();
    }
    void rebuildFieldCharas(const std::vector<CostumeChangeEntry>& entries) override {
        g_calls.push_back("rebuild");
        rebuilt = entries;
    }
    bool restorePlayer() override {
        g_calls.push_back(player ? "restore" : "no player");
        return player;
    }
    void updateFieldWorld(float) override { g_calls.push_back("world update"); }
};

class CostumeChangeControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        setCostumeChangeServices(&services);
    }
    // services is a member of the fixture, so the installed pointer has to go before the object
    // does.
    void TearDown() override { setCostumeChangeServices(nullptr); }
    RecordingServices services;
};

} // namespace

TEST_F(CostumeChangeControllerTest, StartPreparesTheFieldThenFinishesOnTheApplyFrameOnly) {
    CostumeChangeController controller(nullptr);
    controller.start();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"save player", "clear field", "menu start"}));
    // Set after start: the slots are looked at once the menu has finished, not when the controller
    // starts.
    services.changed = {1, 7};
    services.existing = {100, 102};
    g_calls.clear();
    EXPECT_FALSE(controller.update(0.1f));
    EXPECT_FALSE(controller.isFinished());
    EXPECT_TRUE(controller.update(0.1f));
    EXPECT_TRUE(controller.isFinished());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"menu update", "menu update", "loading", "menu destroy", "rebuild",
                                                 "restore", "world update"}));
    // Slot 0 unchanged and known, 1 changed, 2 unchanged and known, 7 changed without character.
    ASSERT_EQ(services.rebuilt.size(), 4u);
    EXPECT_EQ(services.rebuilt[0].chara, 100);
    EXPECT_FALSE(services.rebuilt[0].changed);
    EXPECT_EQ(services.rebuilt[1].chara, 101);
    EXPECT_TRUE(services.rebuilt[1].changed);
    // Slots 3 to 6 are neither changed nor known and get no entry, which puts slot 7 at index 3. A
    // changed slot is listed even without a character.
    EXPECT_EQ(services.rebuilt[3].chara, -1);
    EXPECT_TRUE(services.rebuilt[3].changed);
    g_calls.clear();
    // update answers true on the finishing frame alone, while isFinished stays true. The menu is
    // already destroyed, so none of the later calls may reach it.
    EXPECT_FALSE(controller.update(0.1f));
    controller.animate(0.1f);
    controller.drawBefore();
    controller.drawAfter();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CostumeChangeControllerTest, NothingChangedAndNoPlayerStillFinishes) {
    services.player = false;
    CostumeChangeController controller(nullptr);
    controller.start();
    controller.update(0.1f);
    controller.update(0.1f);
    EXPECT_TRUE(controller.isFinished());
    EXPECT_TRUE(services.rebuilt.empty());
    // An empty rebuilt list could also come from a call with no entries; the count shows that the
    // call was skipped altogether.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "rebuild"), 0);
    // A failed restore doesn't end the step early: the world update still follows.
    EXPECT_EQ(g_calls.back(), "world update");
}
