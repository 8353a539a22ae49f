// One character command from the script to the screen: the variable rewrite gives the move its
// character, the executors of two characters are offered it and the addressed one takes it, the
// start builds an event mover toward the position target, the character's update walks it, and
// the wait holds the script until the move has stopped. Also the look target of a character that
// would be itself.
#include "camera/CharaCameraServices.h"

#include <gtest/gtest.h>

#include <vector>

#include "camera/PositionTarget.h"
#include "event/VariIndexTable.h"
#include "event/chara/EventExecChara.h"

namespace {

std::vector<Chara*> g_roadCharas;

// The current modes' executors answer queries for their characters.
bool answerRoadQuery(const EventCmdArgList& query, EventQueryResult& result) {
    for (Chara* chara : g_roadCharas)
        if (chara->getEventExec()->queryCommand(query, result))
            return true;
    return false;
}

class CharaMoveRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (Chara* chara : {&walker, &other}) {
            chara->createEventExecs();
            g_roadCharas.push_back(chara);
        }
        setEventQueryRunner(&answerRoadQuery);
        installCharaCameraServices();
    }
    void TearDown() override {
        EventExecChara::setCharaFinder(nullptr);
        EventExecChara::setNodeEffectHostSource(nullptr);
        Chara::setMoveBuilder(nullptr);
        Chara::setLookTargetResolver(nullptr);
        Chara::setBattleYawSource(nullptr);
        EventExecChara::setTargetReaders({});
        setEventQueryRunner(nullptr);
        g_roadCharas.clear();
    }
    // Offered to every character's executor in turn, as the game-mode manager does; true when
    // one took it.
    bool offer(const EventCmdArgList& cmd, float dt) {
        for (Chara* chara : g_roadCharas)
            if (chara->getEventExec()->pushCommand(dt, cmd))
                return true;
        return false;
    }
    void frame(float dt) {
        for (Chara* chara : g_roadCharas) {
            chara->update(dt);
            chara->getEventExec()->processQueue(dt);
        }
    }

    Chara other{21, -1};
    Chara walker{20, -1};
};

TEST_F(CharaMoveRoadTest, AMoveWithWaitWalksToItsTargetAndHoldsTheScriptUntilItStops) {
    VariIndexTable table;
    EventCmdArgList binding({VariIndexTable::kIndexSetting, 0, 20});
    table.rewrite(binding);
    // ECT_CHARA_MOVE_SET_WAIT on 682 (variable 10027): to the world point (500, 0, 0), turning
    // with the path, a straight move at 250 units a second.
    EventCmdArgList move({0x73000014u, 682, 0, 0, 0, 500, 0, 0, 1, 0, 250, 0, 0, 0});
    ASSERT_TRUE(table.rewrite(move));
    ASSERT_EQ(move.getInt(1), 20);

    const EventCmdArgList wait({0x70000003u, 20});
    EXPECT_FALSE(other.getEventExec()->isMyCommand(move));
    ASSERT_TRUE(offer(move, 0.0f));
    ASSERT_NE(walker.getMover(), nullptr);
    EXPECT_EQ(other.getMover(), nullptr);
    EXPECT_TRUE(walker.isMoving());
    EXPECT_FALSE(walker.getEventExec()->isWaitDone(wait));

    frame(1.0f);
    EXPECT_NEAR(walker.getPosition().getX(), 250.0f, 1e-2f);
    EXPECT_FALSE(walker.getEventExec()->isWaitDone(wait)) << "the move holds the script";
    for (int i = 0; i < 3; ++i)
        frame(1.0f);
    EXPECT_NEAR(walker.getPosition().getX(), 500.0f, 1e-2f);
    EXPECT_FALSE(walker.isMoving());
    EXPECT_TRUE(walker.getEventExec()->isWaitDone(wait));
    EXPECT_NEAR(walker.getRotation().getY(), 1.5707964f, 1e-3f) << "turned to the path (+x)";

    // A pre-wait on a new move ends once the time left is down to it.
    walker.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(offer(EventCmdArgList({0x73000012u, 20, 0, 0, 0, 0, 0, 1000, 0, 0, 500, 0, 0, 0}), 0.0f));
    ASSERT_TRUE(offer(EventCmdArgList({0x73000015u, 20, 50}), 0.0f));
    frame(1.0f);
    EXPECT_FALSE(walker.getEventExec()->isWaitDone(wait)) << "a second left";
    frame(0.6f);
    EXPECT_TRUE(walker.getEventExec()->isWaitDone(wait)) << "within the half second";
    EXPECT_TRUE(walker.isMoving());
}

TEST_F(CharaMoveRoadTest, ACharacterDoesNotFollowItselfWithItsLook) {
    walker.setLookFollowTarget(OBJ_TYPE_CHARA, 20, 0, Vector3(0.0f, 0.0f, 0.0f), 10.0f, 0.5f, 100.0f);
    EXPECT_FALSE(walker.isLookFollowing());
    walker.setLookFollowTarget(OBJ_TYPE_CHARA, 21, 0, Vector3(0.0f, 0.0f, 0.0f), 10.0f, 0.5f, 100.0f);
    EXPECT_TRUE(walker.isLookFollowing());
}

// The attachment commands find the other character among the game modes' event characters, not
// only among the registry's resident ones.
TEST_F(CharaMoveRoadTest, AttachmentCommandsFindAnyEventCharacterOfTheModes) {
    other.setVisible(false);
    // ECT_CHARA_NODECHARA_ADD on 20: character 21 at (2, 0, 0), unturned, unscaled.
    ASSERT_TRUE(offer(EventCmdArgList({0x73000043u, 20, 0, 21, 2, 0, 0, 0, 0, 0, 100, 100, 100}), 0.0f));
    EXPECT_TRUE(other.isShown());
    EXPECT_FLOAT_EQ(other.getPosition().getX(), 2.0f);
    // A character no mode answers for is not found: nothing happens.
    EXPECT_TRUE(offer(EventCmdArgList({0x73000043u, 20, 0, 99, 5, 0, 0, 0, 0, 0, 100, 100, 100}), 0.0f));
    EXPECT_FLOAT_EQ(other.getPosition().getX(), 2.0f);
}

} // namespace
