// Current-mode shortcuts: neutral answers without a manager, forwarding to the newest manager,
// the screen-position query's words and the on-screen test's edges; the item reward picks.
#include "core/gamemode/CurrentModeShortcuts.h"

#include <gtest/gtest.h>

#include "GameModeTestSupport.h"
#include "core/rules/RewardTable.h"

namespace {

// Answers the screen-position query of characters 3 and 4 with a position made of the character
// number, the joint and the offset words; other characters fail.
class PositionMode final : public GameModeBase {
public:
    // The mode type is fixed to the field map, so it must be registered and looked up under that
    // type.
    explicit PositionMode(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_FIELDMAP) {}
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override {
        // Returning false leaves any other query unanswered by this mode.
        if (cmd.getCode() != kEventCmdQueryCharaScreenPos)
            return false;
        // The copy lets the tests check how a shortcut laid out its words, not just what came
        // back.
        lastQuery = cmd;
        const int32_t chara = cmd.getInt(1);
        const bool known = chara == 3 || chara == 4;
        result.value = known ? 1 : 0;
        // An unknown character is still answered, but with value 0. The query functions must
        // therefore look at the value, not just at whether someone answered.
        result.answered = true;
        // The inputs can be read off the position: character 4 with an x offset word of 25 gives x
        // = 425, and the joint is y. The form without offset words has a different size and adds
        // 0.
        if (known)
            result.position = Vector3(float(chara * 100 + (cmd.size() == 7 ? cmd.getInt(3) : 0)),
                                      float(cmd.getInt(2)), 0.0f);
        return true;
    }
    EventCmdArgList lastQuery;
};

TEST(CurrentModeShortcutsNoManagerTest, EveryShortcutAnswersItsNeutralValue) {
    // The rest of the test needs the global manager to be absent, so this stops it early if one is
    // still around.
    ASSERT_EQ(getGameModeManager(), nullptr);
    const EventCmdArgList cmd({0x75000030});
    EXPECT_EQ(findCurrentMode(GAME_MODE_TYPE_TITLE), nullptr);
    EXPECT_FALSE(isEventRunning());
    EXPECT_FALSE(acceptEventCommand(cmd));
    EXPECT_EQ(isEventCommandWaitDone(cmd), 0);
    // An unanswered query keeps the result's defaults: value -1 and a position at zero.
    const EventQueryResult result = queryEventCommand(cmd);
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.value, -1);
    EXPECT_EQ(result.position.getX(), 0.0f);
    EXPECT_EQ(queryCharaScreenPosNoOffset(3, 1).getX(), 0.0f);
    // Starting an event without a manager has to do nothing, and in particular must not create a
    // manager.
    startEventById(1);
    startEventByName("EVENT_CE01_010");
    EXPECT_FALSE(isEventRunning());
    EXPECT_EQ(getGameModeManager(), nullptr);
}

class CurrentModeShortcutsTest : public modetest::GameModeTest {};

TEST_F(CurrentModeShortcutsTest, QueriesReachTheCurrentManagersModes) {
    registerGameModeCreator(GAME_MODE_TYPE_FIELDMAP,
                            [](GameModeManager& m, const GAMEMODE_CREATE_DATA&) -> IGameMode* {
                                return createGameObject<PositionMode>(&m);
                            });
    // A push is just a request; the mode is created by the registered function when the requests
    // are processed, so looking it up before that would find nothing.
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_FIELDMAP));
    manager->processRequests();
    auto* field = dynamic_cast<PositionMode*>(findCurrentMode(GAME_MODE_TYPE_FIELDMAP));
    ASSERT_NE(field, nullptr);

    // Offsets are sent in hundredths: 0.25 becomes 25 and -1.5 becomes -150. With the code,
    // character 4, joint 7 and the end word this makes seven words.
    const Vector3 at = queryCharaScreenPos(4, Vector3(0.25f, 0.0f, -1.5f), 7);
    EXPECT_EQ(field->lastQuery.size(), 7u);
    EXPECT_EQ(field->lastQuery.getInt(5), -150);
    EXPECT_EQ(field->lastQuery.getWord(6), ECT_END);
    EXPECT_EQ(at.getX(), 425.0f);
    EXPECT_EQ(at.getY(), 7.0f);
    // This variant still sends seven words, with zeros as the offset, unlike the on-screen test
    // further down.
    queryCharaScreenPosNoOffset(4, 2);
    EXPECT_EQ(field->lastQuery.size(), 7u);
    EXPECT_EQ(field->lastQuery.getInt(3), 0);
    // The first character whose query succeeds.
    EXPECT_EQ(queryFirstCharaScreenPos({9, 3, 4}, Vector3(0.0f, 0.0f, 0.0f), 0).getX(), 300.0f);
    // When no character in the list succeeds, the position is zero.
    EXPECT_EQ(queryFirstCharaScreenPos({9, 10}, Vector3(0.0f, 0.0f, 0.0f), 0).getX(), 0.0f);
    // Character 3 at x 300 lies on a 1280 x 720 screen; the query without an offset has 4 words.
    EXPECT_TRUE(isCharaOnScreen(3, 5));
    EXPECT_EQ(field->lastQuery.size(), 4u);
}

TEST_F(CurrentModeShortcutsTest, ABufferOfWordsRunsItsCommandsInOrder) {
    auto& first = spec("first");
    first.acceptCommands = true;
    manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, first));
    manager->processRequests();
    // Empties the log of what the push wrote, so the lines collected later come from the run
    // itself.
    take();
    // ECT_END closes a command: the first has one argument, 5, the second has none, and the third
    // is run although the buffer ends without an end word.
    runEventNow({0x75000001, 5, ECT_END, 0x75000002, ECT_END, 0x75000003}, 0.5f, true);
    std::vector<std::string> accepted;
    for (const std::string& line : take())
        if (line.find("acceptTimed") != std::string::npos)
            accepted.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(accepted, (std::vector<std::string>{std::to_string(0x75000001), std::to_string(0x75000002),
                                                  std::to_string(0x75000003)}));
}

TEST(CurrentModeShortcutsScreenTest, TheScreenEdgesCountAsOnScreen) {
    const struct {
        float x, y;
        bool on;
    } cases[] = {
        {0, 0, true}, {1280, 720, true}, {-0.5f, 10, false}, {1280.5f, 10, false}, {10, 720.5f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isPositionOnScreen(Vector3(c.x, c.y, 0.0f), 1280, 720), c.on) << c.x << "," << c.y;
}

TEST(RewardTableTest, KeysPickTheirOwnGivingRowOrNothing) {
    const struct {
        int32_t key, item, count;
    } giving[] = {{0, 2, 1},     {5, 28, 1},    {11, 3, 1},   {188, 252, 2},
                  {194, 64, 10}, {198, 54, 10}, {207, 245, 1}};
    for (const auto& g : giving) {
        // A row that gives something is picked under its own key, and adding it appends exactly
        // one entry with value 0 and flag 1.
        EXPECT_EQ(pickRewardRow(g.key), g.key);
        std::vector<RewardEntry> list;
        ASSERT_TRUE(addRewardToList(g.key, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].itemId, g.item);
        EXPECT_EQ(list[0].count, g.count);
        EXPECT_EQ(list[0].value, 0);
        EXPECT_EQ(list[0].flag, 1);
    }
    int32_t nothing = 0;
    // Rows that give nothing hold item -1; counting them catches an accidental change anywhere in
    // the table.
    for (int32_t key = 0; key < kRewardRowCount; ++key)
        if (getRewardRowItem(key) == -1)
            ++nothing;
    EXPECT_EQ(nothing, 71);
    // Keys of rows that give nothing, such as 6, and keys outside the table, -1 and 208, are
    // refused alike and leave the list empty.
    for (int32_t key : {6, 10, 154, -1, 208}) {
        EXPECT_EQ(pickRewardRow(key), -1) << key;
        std::vector<RewardEntry> list;
        EXPECT_FALSE(addRewardToList(key, list));
        EXPECT_TRUE(list.empty());
    }
    std::vector<RewardEntry> list;
    // appendReward does tell the two apart: it fails for key 208 outside the table, whereas
    // addRewardToList also refuses 6.
    EXPECT_TRUE(appendReward(6, list)); // a row that gives nothing still answers true
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(appendReward(208, list));
}

} // namespace
