// The field rebuild after the costume screen, over fake character lists and a fake field: which
// characters are taken out and reloaded, when the player is made again, and that nothing of the
// field is touched without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "menu/costume/mode/CostumeFieldRebuild.h"
#include "menu/costume/mode/CostumeFieldServices.h"

namespace costume_rebuild_test {

std::vector<std::string> g_calls;

struct FakeLists final : CostumeCharaLists {
    std::map<int32_t, int32_t> kind;      // list a character belongs to by the rules
    std::map<int32_t, int32_t> heldIn;    // list that holds it now
    std::map<int32_t, int32_t> shown;     // model it was built with
    std::map<int32_t, int32_t> selected;  // normal model of its selected costume

    static int32_t lookup(const std::map<int32_t, int32_t>& table, int32_t id) {
        const auto found = table.find(id);
        return found != table.end() ? found->second : -1;
    }
    int32_t listOf(int32_t id) override { return lookup(kind, id); }
    int32_t findList(int32_t id) override { return lookup(heldIn, id); }
    int32_t currentModel(int32_t id) override { return lookup(shown, id); }
    int32_t selectedModel(int32_t id) override { return lookup(selected, id); }
    void empty(int32_t list) override { g_calls.push_back("empty " + std::to_string(list)); }
    void remove(int32_t list, int32_t id) override {
        g_calls.push_back("remove " + std::to_string(list) + " " + std::to_string(id));
        heldIn.erase(id);
    }
    void setActive(int32_t list, bool defer) override {
        g_calls.push_back("active " + std::to_string(list) + (defer ? " defer" : " now"));
    }
};

struct FakeField final : CostumeFieldServices {
    bool core = true;
    costume::CostumePlayerState made;
    bool hasCharacterCore() override { return core; }
    void destroyPlayer() override { g_calls.push_back("destroy player"); }
    void recreatePlayer(const costume::CostumePlayerState& state) override {
        g_calls.push_back("create player " + std::to_string(state.charaId));
        made = state;
    }
    void createNpcs() override { g_calls.push_back("create npcs"); }
};

struct LoadingServices final : CostumeChangeServices {
    void showLoading() override { g_calls.push_back("loading"); }
};

class CostumeFieldRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        setCostumeFieldServices(&field);
        setCostumeChangeServices(&loading);
        // 0 the player (list 0), 21 and 26 classmates (list 2), 11 a party member (list 1).
        lists.kind = {{0, 0}, {21, 2}, {26, 2}, {11, 1}};
        lists.heldIn = lists.kind;
        lists.shown = {{21, 24}, {26, 34}};
        lists.selected = {{21, 24}, {26, 36}};
        player.charaId = 0;
        player.position = Vector3(1.0f, 2.0f, 3.0f);
        player.rotation = Vector3(0.0f, 1.5f, 0.0f);
        player.motionTag = 7;
        player.motionNumber = 2;
        player.motionSpeed = 0.75f;
    }
    void TearDown() override {
        setCostumeFieldServices(nullptr);
        setCostumeChangeServices(nullptr);
    }

    FakeLists lists;
    FakeField field;
    LoadingServices loading;
    costume::CostumePlayerState player;
};

TEST_F(CostumeFieldRebuildTest, ThePlayerAndClassmatesInAnotherModelAreRebuiltTheRestIsLeft) {
    std::vector<CostumeChangeEntry> records = {{0, true, false}, {21, true, false}, {26, true, false},
                                               {11, true, false}, {99, false, false}};
    applyCostumeChanges(records, player, lists);
    const std::vector<std::string> expected = {
        "loading",
        "destroy player",
        "remove 0 0",
        "remove 2 26",  // 21 already shows its selected costume's model
        "active 0 now",
        "active 2 now",
        "create player 0",
        "create npcs",
    };
    EXPECT_EQ(g_calls, expected) << "the party member in list 1 is handled without its list being emptied";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(records[i].handled) << i;
    EXPECT_FALSE(records[4].handled) << "a character of no list";
    EXPECT_EQ(field.made.position.getZ(), 3.0f);
    EXPECT_EQ(field.made.rotation.getY(), 1.5f);
    EXPECT_EQ(field.made.motionTag, 7);
    EXPECT_EQ(field.made.motionNumber, 2);
    EXPECT_EQ(field.made.motionSpeed, 0.75f);
}

TEST_F(CostumeFieldRebuildTest, ThePlayerIsMadeAgainOnlyWhenItsCharacterIsARecord) {
    std::vector<CostumeChangeEntry> records = {{26, true, false}};
    applyCostumeChanges(records, player, lists);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "destroy player"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "create player 0"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "create npcs"), 1);
    // An unchanged record of the player still rebuilds it (its id is among the records).
    g_calls.clear();
    records = {{0, false, false}};
    applyCostumeChanges(records, player, lists);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "create player 0"), 1);
}

TEST_F(CostumeFieldRebuildTest, WithoutAFieldOnlyTheUnhandledListsAreReloaded) {
    field.core = false;
    std::vector<CostumeChangeEntry> records = {{0, true, false}, {21, false, false}, {11, true, false},
                                               {-1, true, false}};
    applyCostumeChanges(records, player, lists);
    // No field: nothing is handled, so each list that holds a changed character is emptied and
    // reloaded (list 0 at once, the others deferred to the next build).
    const std::vector<std::string> expected = {"loading", "empty 0", "active 0 now", "empty 1", "active 1 defer"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(CostumeFieldRebuildTest, OnlyTheFirstFifteenRecordsAreRead) {
    std::vector<CostumeChangeEntry> records(15, CostumeChangeEntry{99, false, false});
    records.push_back(CostumeChangeEntry{0, true, false});
    rebuildFieldCharacters(records, player, lists);
    EXPECT_FALSE(records[15].handled);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "destroy player"), 0);
}

} // namespace costume_rebuild_test
