// The enemy brain: its sight and territory, the scripts its think states run, its timing and the
// points it offers the scripts. Scripts are recorded by a small script host instead of run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "field/FieldProbe.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataEnemy.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainEnemy.h"
#include "field/brain/FMScriptCall.h"
#include "platform/system/Crt.h"

namespace {

// Drives an enemy brain with a script host that notes each script's name in a shared list, so a
// test can compare which scripts ran and in what order. The fixture builds the enemy at 1000, 0,
// 2000 facing +z, and the tests move the player around it to change what it sees. Placement and
// definition are given in metres while positions and speeds come out in units a hundred times
// smaller. The recorder works through globals, so the fixture resets them before each of its tests
// and takes its host and character core away afterwards.
std::vector<std::string> g_enemyScriptRuns;
FMBrainEnemy* g_enemyUnderTest = nullptr;
int32_t g_stateAfterJoin = -1;

int32_t recordEnemyScript(const char* name) {
    g_enemyScriptRuns.push_back(name);
    // Only the join script can change the brain's state from here, and only when a test has chosen
    // a state of 0 or more. The -1 set before each test leaves the state alone.
    if (std::string(name) == FMBrainEnemy::kJoinScript && g_stateAfterJoin >= 0 && g_enemyUnderTest != nullptr)
        g_enemyUnderTest->setState(g_stateAfterJoin);
    return 0;
}
int32_t loadNothing(const char*) { return 0; }

// A character's script runs with its active-script flag raised, which is put back afterwards; without
// a script host nothing runs and the flag is left alone.
TEST(FieldScriptCall, AScriptRunsWithTheCharactersFlagRaisedAndPutBackAfter) {
    // The host's lambda captures nothing, so it can reach the flag and its own finding only
    // through statics.
    static bool* s_flag = nullptr;
    static bool s_seenRaised = false;
    bool flag = false;
    s_flag = &flag;
    setFieldScriptHost(FMScriptHost{nullptr, [](const char*) -> int32_t {
                                        s_seenRaised = *s_flag;
                                        return 0;
                                    }});
    EXPECT_EQ(runFieldScriptFor(flag, "ai_wait"), 0);
    EXPECT_TRUE(s_seenRaised);
    EXPECT_FALSE(flag);
    // The call must restore the earlier value and not just clear the flag, or a script started
    // inside another would end the outer one's mark.
    flag = true;
    EXPECT_EQ(runFieldScriptFor(flag, "ai_wait"), 0);
    EXPECT_TRUE(flag) << "a flag raised before stays raised";
    setFieldScriptHost(FMScriptHost{});
    flag = false;
    // Without this reset the true left by the earlier runs would hide whether a script ran now.
    s_seenRaised = false;
    EXPECT_EQ(runFieldScriptFor(flag, "ai_wait"), kScriptCallMissing);
    EXPECT_FALSE(s_seenRaised);
    EXPECT_FALSE(flag);
    // The static outlives the local flag, so it must not keep pointing at it.
    s_flag = nullptr;
}

class FMBrainEnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_enemyScriptRuns.clear();
        g_stateAfterJoin = -1;
        setFieldScriptHost(FMScriptHost{nullptr, &recordEnemyScript, &loadNothing});
        FMGlobal::setCharacterCore(&characters);
        characters.setPlayer(&player);
        // 10 and 20 metres are the 1000 and 2000 units at which makeBrain binds the enemy.
        placement.position = Vector3(10.0f, 0.0f, 20.0f); // metres
        placement.direction = 45.0f;
        placement.encountKey = 29;
        definition.walkSpeed = 1.5f;
        definition.chaseSpeed = 2.5f;
        definition.waitTime = 5.0f;
        definition.roamRadius = 4.0f;
        definition.territoryRadius = 30.0f;
        definition.sightDistance = 8.0f;
        definition.sightAngle = 180.0f;
        definition.sightScript = "ai_tracking";
        definition.roamScript = "ai_wait";
    }
    // Runs before the fixture's members are destroyed, so no global is left pointing at the
    // player, the core or the brain.
    void TearDown() override {
        g_enemyUnderTest = nullptr;
        characters.setPlayer(nullptr);
        FMGlobal::setCharacterCore(nullptr);
        setFieldScriptHost(FMScriptHost{});
    }
    // A bound brain at the placement, facing +z (yaw 0).
    FMBrainEnemy& makeBrain() {
        // A second call within a test destroys the earlier brain, so references from previous
        // calls end here and the global is pointed at the new one.
        brain = std::make_unique<FMBrainEnemy>(owner, &definition);
        brain->setEncountData(&placement);
        brain->bind(Vector3(1000.0f, 0.0f, 2000.0f), Vector3(0.0f), Vector3(1.0f), 0);
        g_enemyUnderTest = brain.get();
        return *brain;
    }

    FMCharacterCore characters;
    FMICharacter player{0, 0};
    FMICharacter owner{3, 106};
    FMEnemyPlacement placement;
    FMEnemyDefinition definition;
    // Declared last and so destroyed first, while the owner, placement and definition it was given
    // still exist.
    std::unique_ptr<FMBrainEnemy> brain;
};

TEST_F(FMBrainEnemyTest, SightNeedsDistanceAngleTerritoryAndNeverSeesItsOwnPlace) {
    struct Case {
        const char* name;
        Vector3 player;
        float sightAngle;
        float territory;
        bool inSight;
    };
    // The sight angle is the full width of the cone: 180 allows 90 degrees to either side, and 90
    // allows only 45. Distances are compared in units, so 8 m reaches 800 inclusive and 801 is
    // out. In the last case the player is 500 from the enemy's origin, past a territory of 4 m or
    // 400 units, and even a full circle of sight does not help.
    const Case cases[] = {
        {"ahead within reach", Vector3(1000.0f, 0.0f, 2700.0f), 180.0f, 30.0f, true},
        {"on the enemy's own place", Vector3(1000.0f, 300.0f, 2000.0f), 360.0f, 30.0f, false},
        {"ahead beyond the sight distance", Vector3(1000.0f, 0.0f, 2801.0f), 180.0f, 30.0f, false},
        {"at exactly the sight distance", Vector3(1000.0f, 0.0f, 2800.0f), 180.0f, 30.0f, true},
        {"behind with half a circle", Vector3(1000.0f, 0.0f, 1500.0f), 180.0f, 30.0f, false},
        {"behind with a full circle", Vector3(1000.0f, 0.0f, 1500.0f), 360.0f, 30.0f, true},
        {"to the side at 90 degrees with 180", Vector3(1500.0f, 0.0f, 2000.0f), 180.0f, 30.0f, true},
        {"to the side with 90", Vector3(1500.0f, 0.0f, 2000.0f), 90.0f, 30.0f, false},
        {"close but outside the territory", Vector3(1000.0f, 0.0f, 2500.0f), 360.0f, 4.0f, false},
    };
    for (const Case& c : cases) {
        definition.sightAngle = c.sightAngle;
        definition.territoryRadius = c.territory;
        FMBrainEnemy& b = makeBrain();
        EXPECT_EQ(b.isRangeIn(c.player), c.inSight) << c.name;
    }
}

TEST_F(FMBrainEnemyTest, TheSpeedFollowsTheSightAndTheWaitLiesBetweenHalfAndAll) {
    FMBrainEnemy& b = makeBrain();
    // 500 units straight ahead is inside the 800 of sight, so 2.5 m/s is answered as 250 units a
    // second. The second place is 1000 behind and fails on both distance and angle.
    player.setPosition(Vector3(1000.0f, 0.0f, 2500.0f));
    EXPECT_FLOAT_EQ(b.getMoveSpeed(), 250.0f) << "the chase speed while seen";
    player.setPosition(Vector3(1000.0f, 0.0f, 1000.0f));
    EXPECT_FLOAT_EQ(b.getMoveSpeed(), 150.0f) << "the walk speed once out of sight";
    // The starting values lie outside the possible waits on the wrong sides, so the first draw
    // replaces both.
    float low = 10.0f, high = 0.0f;
    for (int32_t i = 0; i < 400; ++i) {
        const float wait = b.getWaitTime();
        low = std::min(low, wait);
        high = std::max(high, wait);
    }
    EXPECT_GE(low, 2.5f);
    EXPECT_LE(high, 5.0001f);
    // Bounds alone would also accept a constant wait. Over 400 draws from 2.5 to 5 s, some must
    // fall in the lowest fifth, below 3, and some in the highest, above 4.5.
    EXPECT_LT(low, 3.0f);
    EXPECT_GT(high, 4.5f);
    EXPECT_EQ(b.getEncountGroup(), 29) << "the row of the placement's key";
    // Without a definition the brain still has to answer: no speed, no wait and no sight.
    FMBrainEnemy bare(owner, nullptr);
    EXPECT_EQ(bare.getMoveSpeed(), 0.0f);
    EXPECT_EQ(bare.getWaitTime(), 0.0f);
    EXPECT_FALSE(bare.isRangeIn(Vector3(0.0f, 0.0f, 10.0f)));
}

TEST_F(FMBrainEnemyTest, ThinkStatesRunTheirScriptsAndTheJoinEndsWhenItsScriptSaysSo) {
    FMBrainEnemy& b = makeBrain();
    EXPECT_EQ(b.getThinkState(), THINK_STATE_NORMAL);
    constexpr float dt = 1.0f / 60.0f;
    player.setPosition(Vector3(1000.0f, 0.0f, 1000.0f)); // out of sight
    b.update(dt);
    player.setPosition(Vector3(1000.0f, 0.0f, 2500.0f)); // in sight
    b.update(dt);
    // Holding makes the brain run its roam script although the player is still in sight, which
    // gives the second ai_wait in the expected list.
    b.setHold(true);
    b.update(dt);
    b.setHold(false);
    // The state is 2 before the join begins, so a single run of ai_move is enough to return the
    // think state to normal.
    b.setState(2);
    b.setThinkState(THINK_STATE_JOIN);
    b.update(dt);
    EXPECT_EQ(b.getThinkState(), THINK_STATE_NORMAL) << "one run of ai_move with the state already 2";
    b.setThinkState(THINK_STATE_BREAK_AWAY);
    b.update(dt);
    // A think state without a script runs nothing: the expected list ends with ai_break_out from
    // the step before.
    b.setThinkState(7);
    b.update(dt);
    const std::vector<std::string> expected = {"ai_wait", "ai_tracking", "ai_wait", "ai_move", "ai_break_out"};
    EXPECT_EQ(g_enemyScriptRuns, expected);

    // A fresh start waits up to 2.5 s before the first think step.
    b.reset();
    EXPECT_LE(b.getWaitTimer(), 2.5f);
    const float wait = b.getWaitTimer();
    g_enemyScriptRuns.clear();
    b.setThinkState(THINK_STATE_NORMAL);
    // The loop stops just short of the wait, so nothing may have run yet. Two more updates follow
    // because the summed float steps may not meet the timer's end on the first.
    for (float t = 0.0f; t + dt < wait; t += dt)
        b.update(dt);
    EXPECT_TRUE(g_enemyScriptRuns.empty());
    b.update(dt);
    b.update(dt);
    EXPECT_FALSE(g_enemyScriptRuns.empty());

    // A brain never bound runs nothing.
    FMBrainEnemy unbound(owner, &definition);
    g_enemyScriptRuns.clear();
    unbound.update(dt);
    EXPECT_TRUE(g_enemyScriptRuns.empty());
}

TEST_F(FMBrainEnemyTest, AMoverStepOfMoreThanAMetreInOneFrameIsDropped) {
    FMBrainEnemy& b = makeBrain();
    // The owner must hold this brain for movePosition to give it the mover that the updates below
    // advance.
    FieldProbe::setBrain(owner, &b);
    owner.setPosition(Vector3(1000.0f, 0.0f, 2000.0f));
    owner.movePosition(Vector3(1000.0f, 0.0f, 2600.0f), 1.0f); // 600 units a second
    b.update(0.1f); // 60 units
    EXPECT_NEAR(b.getPosition().getZ(), 2060.0f, 0.01f);
    EXPECT_NEAR(b.getMoveDelta().getZ(), 60.0f, 0.01f);
    // At 600 units a second, 0.2 s would be a step of 120, over the limit of 100. The whole step
    // is refused, not shortened: the position stays at 2060, the delta is 0 and the mover is gone.
    b.update(0.2f); // 120 units: broken
    EXPECT_NEAR(b.getPosition().getZ(), 2060.0f, 0.01f);
    EXPECT_EQ(b.getMoveDelta().getZ(), 0.0f);
    EXPECT_FALSE(b.isMoving());
    // The fixture's unique_ptr owns the brain, so the owner has to let go of it before the test
    // ends.
    FieldProbe::setBrain(owner, nullptr);
}

TEST_F(FMBrainEnemyTest, PointsStayInTheTerritoryAndMoveAwayFromThePlayer) {
    definition.roamRadius = 4.0f;
    definition.territoryRadius = 2.0f;
    FMBrainEnemy& b = makeBrain();
    for (int32_t i = 0; i < 50; ++i) {
        const Vector3 p = b.getRandomRangePosition();
        EXPECT_LE(std::fabs(p.getX() - 1000.0f), 400.0f);
        EXPECT_LE(std::fabs(p.getZ() - 2000.0f), 400.0f);
    }
    player.setPosition(Vector3(1000.0f, 0.0f, 1000.0f));
    // The player stands at z 1000 and the enemy at 2000, so away from the player is +z: 2000 plus
    // 3 m gives 2300.
    const Vector3 leave = b.getPositionToPlayerLeave(3.0f);
    EXPECT_NEAR(leave.getZ(), 2300.0f, 0.01f) << "three metres further along the line from the player";
    const Vector3 behind = b.getPositionToPlayerBehind();
    // Behind means on the player's far side from the enemy, between z 900 and 700. One unit of
    // slack at each end absorbs rounding.
    EXPECT_LE(behind.getZ(), 1000.0f - 99.0f);
    EXPECT_GE(behind.getZ(), 1000.0f - 301.0f) << "one to three metres past the player";
    const Vector3 origin = b.getOriginPosition();
    EXPECT_FLOAT_EQ(origin.getX(), 10.0f) << "as stored, in metres";
    EXPECT_FLOAT_EQ(b.getOriginRotation().getY(), 45.0f);
}

TEST_F(FMBrainEnemyTest, EachBrainDrawsItsOwnSequenceWhateverElseDrawsMeanwhile) {
    // Brains think on job workers in no fixed order; each draws from a generator of its own, set
    // from the run's seed and its placement, so its roaming points do not depend on the order in
    // which the brains ran nor on what the rest of the game drew from the shared generator.
    platform::lockSeed(7);
    // Each call builds a new brain, so its sequence starts from the beginning and two lists can be
    // compared point by point. The placement id is set first because it takes part in the seed.
    const auto roamPoints = [&](int32_t placementId, int32_t drawsBetween) {
        placement.placementId = placementId;
        FMBrainEnemy& b = makeBrain();
        std::vector<float> xs;
        for (int32_t i = 0; i < 5; ++i) {
            for (int32_t d = 0; d < drawsBetween; ++d)
                platform::rand();
            xs.push_back(b.getRandomRangePosition().getX());
        }
        return xs;
    };
    const std::vector<float> first = roamPoints(0, 0);
    EXPECT_EQ(roamPoints(0, 3), first) << "the shared generator's draws do not reach the brain";
    std::vector<float> onWorker;
    // Joining before the comparison makes the worker's list complete and keeps the two threads
    // from using the fixture at the same time.
    std::thread([&] { onWorker = roamPoints(0, 1); }).join();
    EXPECT_EQ(onWorker, first) << "nor does the thread it thinks on";
    EXPECT_NE(roamPoints(1, 0), first) << "another placement roams its own way";
    platform::lockSeed(8);
    EXPECT_NE(roamPoints(0, 0), first) << "another seed, other points";
    // The seed lock lies outside the fixture and would otherwise stay on for later tests in the
    // same run.
    platform::unlockSeed();
}

} // namespace
