// Field characters in a collision scene: standing, snapping and falling to the ground, walking on a
// map's floor mesh, the lift on slopes, sliding off enemies, recovery from a position that is not a
// number, the fell-out flag; the distance fade with its hysteresis; the short-way turn, the brain modes, the frame order and
// the bounded wait of finalize.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "field/FieldProbe.h"
#include "../FieldBrains.h"
#include "../FieldCollisionSupport.h"
#include "ambrix/core/Framework.h"
#include "camera/Movers.h"
#include "FieldCharacterFrame.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/data/FMDataEnemy.h"
#include "field/character/FMEnemy.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainEnemy.h"
#include "field/brain/FMBrainEvent.h"
#include "field/brain/FMScriptCall.h"
#include "platform/system/Crt.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

float horizontalSquared(const Vector3& v) { return v.getX() * v.getX() + v.getZ() * v.getZ(); }

// A brain in a jump: the character flies by its own fall velocity.
class JumpingBrain final : public FMBrainBase {
public:
    bool isInAir() const override { return true; }
};

// The player's rays also meet enemy bodies.
class RayToEnemiesCharacter final : public FMICharacter {
public:
    using FMICharacter::FMICharacter;
    bool castRay(const ambrix::AXCollisionRay& ray, ambrix::AXCollisionHit& hit) override {
        ambrix::AXCollisionScene* scene = getCollisionScene();
        if (scene == nullptr)
            return false;
        hit = scene->castRay(ray, 100000.0f, kCharacterRayMask | kEnemyBodyGroup);
        return hit.hit != 0;
    }
};

// One character with a bare model and a brain, standing in the world's collision scene.
class WalkingCharacterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_world.ready()); }
    void TearDown() override { m_character.reset(); }

    template <class Kind = FMICharacter> Kind& place(const Vector3& feet, float radius = 50.0f, float slope = 45.0f) {
        auto character = std::make_unique<Kind>(0, 0, 0, 0);
        Kind& made = *character;
        m_character = std::move(character);
        m_character->setModel(&m_model);
        FieldProbe::setBrain(*m_character, &m_brain);
        m_character->setPosition(feet);
        m_character->createCollisionBodyWith(radius, 180.0f, slope, kCharacterBodyGroup);
        m_world.scene->step();
        return made;
    }
    float feetY() const { return m_character->getStoredPosition().getY(); }

    fieldtest::FieldCollisionWorld m_world;
    Chara m_model{-1, 0};
    SteadyMoveBrain m_brain;
    std::unique_ptr<FMICharacter> m_character;
};

TEST_F(WalkingCharacterTest, AStillCharacterStandsAndOneAboveSnapsOrFallsAtTheFallRate) {
    m_world.addGround(0.0f);
    struct Case {
        float above;
        float after;  // feet height after one frame of 1/60 s (fall step 12.26)
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{10.0f, 0.0f}, Case{50.0f, 50.0f - 6.1291563f}}) {
        FMICharacter& character = place(Vector3(0.0f, c.above, 0.0f));
        ASSERT_NE(character.getCollisionBody(), nullptr);
        runCharacterFrame(character, kFrame);
        EXPECT_NEAR(feetY(), c.after, 1e-3f) << c.above;
        EXPECT_EQ(character.isGrounded(), c.after == 0.0f) << c.above;
        EXPECT_FALSE(character.isAirborne());
    }
    // Standing on the ground, frame after frame nothing moves it.
    FMICharacter& still = place(Vector3(20.0f, 0.0f, 30.0f));
    for (int i = 0; i < 30; ++i)
        runCharacterFrame(still, kFrame);
    EXPECT_NEAR(still.getPosition().getX(), 20.0f, 1e-3f);
    EXPECT_NEAR(still.getPosition().getZ(), 30.0f, 1e-3f);
    EXPECT_NEAR(still.getPosition().getY(), 0.0f, 1e-3f);
    EXPECT_TRUE(still.isGrounded());
    EXPECT_TRUE(still.isLanded());
}

// A map's floor is a flat collision mesh, the lowest thing in the scene: a character put above
// it lands, then walks at 400 units a second with its feet on it and grounded every frame.
TEST_F(WalkingCharacterTest, AWalkOnAFieldFloorMeshStaysOnTheFloor) {
    for (const float floorY : {0.0f, -100.0f, 37.5f, 250.3f}) {
        ambrix::AXCollisionBody* floor = m_world.addFloorMesh(floorY, 5000.0f);
        ASSERT_NE(floor, nullptr);
        FMICharacter& character = place(Vector3(0.0f, floorY + 100.0f, 0.0f), 20.0f);
        for (int i = 0; i < 30; ++i)
            runCharacterFrame(character, kFrame);
        ASSERT_TRUE(character.isGrounded()) << floorY;
        m_brain.move = Vector3(-400.0f * kFrame, 0.0f, 0.0f);
        int offFloor = 0;
        for (int i = 0; i < 120; ++i) {
            runCharacterFrame(character, kFrame);
            if (!character.isGrounded() || std::fabs(feetY() - floorY) > 1e-2f)
                ++offFloor;
        }
        EXPECT_EQ(offFloor, 0) << "frames off the floor at " << floorY;
        EXPECT_NEAR(character.getStoredPosition().getX(), -800.0f, 1.0f) << floorY;
        m_brain.move = Vector3(0.0f, 0.0f, 0.0f);
        m_character.reset();
        m_world.scene->removeObject(floor);
        m_world.scene->step();
    }
}

// Walking on the floor mesh goes the way the move points, along an axis or not: a step with two
// horizontal parts (a diagonal, or a stick a hair off an axis) is not stopped by the floor, also
// for a body whose slope angle is 0, where rounding once took such a step for a turn up a slope
// and dropped it.
TEST_F(WalkingCharacterTest, AWalkOnAFloorMeshGoesEveryWayAcrossIt) {
    ambrix::AXCollisionBody* floor = m_world.addFloorMesh(0.0f, 5000.0f);
    ASSERT_NE(floor, nullptr);
    const float step = 400.0f * kFrame;
    const float diagonal = step * std::sqrt(0.5f);
    const Vector3 moves[] = {Vector3(0.0f, 0.0f, -step), Vector3(diagonal, 0.0f, diagonal),
                             Vector3(-diagonal, 0.0f, diagonal), Vector3(0.05f, 0.0f, -step),
                             Vector3(-step * 0.6f, 0.0f, -step * 0.8f)};
    for (const float slope : {45.0f, 0.0f}) {
        for (const Vector3& move : moves) {
            SCOPED_TRACE(testing::Message() << "slope " << slope << ", move " << move.getX() << ", " << move.getZ());
            FMICharacter& character = place(Vector3(0.0f, 0.0f, 0.0f), 20.0f, slope);
            for (int i = 0; i < 5; ++i)
                runCharacterFrame(character, kFrame);
            m_brain.move = move;
            for (int i = 0; i < 60; ++i)
                runCharacterFrame(character, kFrame);
            m_brain.move = Vector3(0.0f, 0.0f, 0.0f);
            const Vector3 at = character.getStoredPosition();
            EXPECT_NEAR(at.getX(), move.getX() * 60.0f, 1.0f);
            EXPECT_NEAR(at.getZ(), move.getZ() * 60.0f, 1.0f);
            EXPECT_NEAR(at.getY(), 0.0f, 1e-2f);
            EXPECT_TRUE(character.isGrounded());
            m_character.reset();
        }
    }
    m_world.scene->removeObject(floor);
}

// An event's walk (a mover on the event brain) carries a character whose body collides: the body
// moves by the brain's step each frame, the position comes back from the body, and the walk ends
// on its target, on the floor. Once arrived, the character stays.
TEST_F(WalkingCharacterTest, AnEventWalkOfACollidingCharacterArrives) {
    ambrix::AXCollisionBody* floor = m_world.addFloorMesh(0.0f, 5000.0f);
    ASSERT_NE(floor, nullptr);
    FMICharacter& character = place(Vector3(0.0f, 0.0f, 0.0f), 20.0f);
    FMBrainEvent walker(&character, 0);
    FieldProbe::setBrain(character, &walker);
    walker.bind(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    for (int i = 0; i < 5; ++i)
        runCharacterFrame(character, kFrame);
    const Vector3 target(150.0f, 0.0f, -20.0f);
    walker.setMoveData(new MdNormal(walker.getPosition(), target, 150.0f, Vector3(0.0f, 0.0f, 0.0f)));
    int frames = 0;
    while (walker.isMoving() && frames < 600) {
        runCharacterFrame(character, kFrame);
        ++frames;
        if (frames == 30) {
            EXPECT_GT(character.getStoredPosition().getX(), 20.0f) << "half a second into the walk";
        }
    }
    EXPECT_FALSE(walker.isMoving()) << "the walk never arrived";
    EXPECT_LT(frames, 75) << "about a second at 150 units a second";
    for (int i = 0; i < 10; ++i)
        runCharacterFrame(character, kFrame);
    const Vector3 at = character.getStoredPosition();
    EXPECT_NEAR(at.getX(), target.getX(), 1.0f);
    EXPECT_NEAR(at.getZ(), target.getZ(), 1.0f);
    EXPECT_NEAR(at.getY(), 0.0f, 1e-2f);
    EXPECT_EQ(walker.getMoveDelta().getX(), 0.0f) << "no move after the walk";
    EXPECT_EQ(walker.getMoveDelta().getZ(), 0.0f);
    FieldProbe::setBrain(character, &m_brain);
    m_character.reset();
    m_world.scene->removeObject(floor);
}

// A walk that meets a standing character at a shallow angle slides along its body when the
// walker's slope angle allows that much of a turn; a slope angle of 0 allows no turn at all, so
// the walker stops against it (why the demo characters carry a slope angle of 45 degrees).
TEST_F(WalkingCharacterTest, AWalkAlongAStandingCharacterSlidesPastItUnlessTheSlopeAngleIsZero) {
    ambrix::AXCollisionBody* floor = m_world.addFloorMesh(0.0f, 5000.0f);
    ASSERT_NE(floor, nullptr);
    ambrix::AXCollisionBody* other =
        m_world.scene->createCharacterBody(Vector3(0.0f, 0.0f, -60.0f), 160.0f, 30.0f, 45.0f, kCharacterBodyGroup);
    ASSERT_NE(other, nullptr);
    m_world.scene->step();
    const float step = 400.0f * kFrame;
    const float angle = 10.0f * 0.017453292f; // 10 degrees into the other body
    for (const float slope : {45.0f, 0.0f}) {
        FMICharacter& character = place(Vector3(0.0f, 0.0f, 0.0f), 30.0f, slope);
        for (int i = 0; i < 5; ++i)
            runCharacterFrame(character, kFrame);
        m_brain.move = Vector3(-step * std::cos(angle), 0.0f, -step * std::sin(angle));
        for (int i = 0; i < 30; ++i)
            runCharacterFrame(character, kFrame);
        m_brain.move = Vector3(0.0f, 0.0f, 0.0f);
        const Vector3 at = character.getStoredPosition();
        if (slope > 0.0f)
            EXPECT_LT(at.getX(), -150.0f) << "slid past the standing body";
        else
            EXPECT_GT(at.getX(), -10.0f) << "a slope angle of 0 turns no step aside";
        EXPECT_GT(at.getZ(), -60.0f + 1.0f) << slope << ": never inside the standing body";
        m_character.reset();
    }
}

// An enemy on a map's floor mesh (a flat square at height 0), its capsule as wide and tall as
// the demo characters', with a walkable slope limit, after half a second in which its body has
// landed. (Its model keeps the placement's height until the brain first moves it: only a brain
// move reads the body back.)
class FloorEnemyTest : public ::testing::Test {
protected:
    // Declared first: the characters below are made with the field's brains.
    const fieldtest::FieldBrains m_brains;
    void SetUp() override {
        ASSERT_TRUE(m_world.ready());
        ASSERT_NE(m_world.addFloorMesh(0.0f, 5000.0f), nullptr);
        m_row.placementId = 5;
        m_row.position = Vector3(2.0f, 0.5f, -3.0f);  // metres, half a metre above the floor
    }
    void TearDown() override {
        if (m_enemy != nullptr)
            m_enemy->setModel(nullptr);
        m_enemy.reset();
        m_brain.reset();
        setFieldScriptHost(FMScriptHost{});
    }
    FMEnemy& place(const FMEnemyDefinition* definition = nullptr) {
        if (m_enemy != nullptr)
            m_enemy->setModel(nullptr);
        m_enemy.reset();
        m_enemy = std::make_unique<FMEnemy>(300, -1, 0, &m_row, 2, -1);
        if (definition != nullptr) {
            m_brain = std::make_unique<FMBrainEnemy>(*m_enemy, definition);
            m_brain->setEncountData(&m_row);
            FieldProbe::setBrain(*m_enemy, m_brain.get());
        }
        m_enemy->setThinkState(THINK_STATE_NORMAL);
        m_enemy->setModel(&m_model);
        m_enemy->setInView(true);
        m_enemy->setPosition(m_row.position * 100.0f);
        m_enemy->createCollisionBodyWith(30.0f, 160.0f, 45.0f, kEnemyBodyGroup);
        m_world.scene->step();
        frames(30);
        return *m_enemy;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            runCharacterFrame(*m_enemy, kFrame);
            m_world.scene->step();
        }
    }

    fieldtest::FieldCollisionWorld m_world;
    FMEnemyPlacement m_row;
    Chara m_model{-1, 0};
    std::unique_ptr<FMEnemy> m_enemy;
    std::unique_ptr<FMBrainEnemy> m_brain;
};

// A script's movePosition gives the brain a mover: the enemy's body follows it frame by frame over
// the floor, straight along an axis or obliquely, and the enemy arrives where it was sent, its feet
// on the floor although the point lies half a metre above it.
TEST_F(FloorEnemyTest, AnEnemySentToAPointArrivesOnTheFloor) {
    for (const Vector3& target : {Vector3(200.0f, 50.0f, 500.0f), Vector3(800.0f, 50.0f, -600.0f)}) {
        FMEnemy& enemy = place();
        ASSERT_TRUE(enemy.isGrounded());
        const Vector3 start = enemy.getPosition();
        enemy.movePosition(target, 2.0f);
        frames(60);
        const float halfway = std::sqrt(horizontalSquared(enemy.getPosition() - start) /
                                        horizontalSquared(target - start));
        EXPECT_NEAR(halfway, 0.5f, 0.05f) << "half the time, half the way to " << target.getZ();
        frames(90);
        const Vector3 feet = enemy.getPosition();
        EXPECT_NEAR(feet.getX(), target.getX(), 1.0f);
        EXPECT_NEAR(feet.getZ(), target.getZ(), 1.0f);
        EXPECT_NEAR(feet.getY(), 0.0f, 1e-2f);
        frames(30);
        EXPECT_EQ(enemy.getPosition().getX(), feet.getX()) << "the move has ended";
        EXPECT_EQ(enemy.getPosition().getZ(), feet.getZ()) << "the move has ended";
    }
}

FMICharacter* g_roamingEnemy = nullptr;
int32_t g_roamingScriptRuns = 0;

// The out-of-sight script's roaming, as the waiting enemy's script does it: when the enemy is not
// on its way, it is sent to the brain's next roaming point at the brain's speed.
int32_t roamToTheNextPoint(const char*) {
    if (g_roamingEnemy == nullptr)
        return 0;
    ++g_roamingScriptRuns;
    const FMBrainBase* brain = g_roamingEnemy->getBrain();
    if (brain->isMoving())
        return 0;
    const Vector3 here = g_roamingEnemy->getPosition();
    const Vector3 target = brain->getRandomRangePosition();
    const float dx = target.getX() - here.getX(), dz = target.getZ() - here.getZ();
    g_roamingEnemy->movePosition(target, std::sqrt(dx * dx + dz * dz) / brain->getMoveSpeed());
    return 0;
}
int32_t loadNoScript(const char*) { return 0; }

// Driven by its own brain and script, a roaming enemy wanders over the floor for ten seconds:
// it covers metres, leaves the spot it stood on, stays among its roaming points (4 m each way,
// inside its 5 m territory) and keeps to the floor. The roaming points lie at the placement's
// height, half a metre up, and the mover climbs towards them faster than the ground follow's fall
// on a short trip, so the feet may rise on the way, never above that height, never below the floor
// and only for moments. The brain's draws come from the run's seed, set here so that no earlier test's seed
// decides the walk; 1798960174 is a seed whose walk climbs.
TEST_F(FloorEnemyTest, ARoamingEnemyWandersOverTheFloorInsideItsTerritory) {
    for (const uint32_t seed : {7u, 1234u, 1798960174u}) {
        SCOPED_TRACE(seed);
        platform::srand(seed);
        FMEnemyDefinition definition;
        definition.walkSpeed = 1.5f;
        definition.roamRadius = 4.0f;
        definition.territoryRadius = 5.0f;
        definition.roamScript = "ai_wait";
        setFieldScriptHost(FMScriptHost{nullptr, &roamToTheNextPoint, &loadNoScript});
        g_roamingScriptRuns = 0;
        FMEnemy& enemy = place(&definition);
        g_roamingEnemy = &enemy;
        const Vector3 origin = m_row.position * 100.0f;
        Vector3 last = enemy.getPosition();
        float walked = 0.0f;
        float farthest = 0.0f;
        float widestAxis = 0.0f;  // the roaming points lie in a square of the roam radius
        float lowest = 0.0f;
        float highest = 0.0f;
        int offFloor = 0;
        for (int i = 0; i < 600; ++i) {
            frames(1);
            const Vector3 feet = enemy.getPosition();
            walked += std::sqrt(horizontalSquared(feet - last));
            farthest = std::max(farthest, std::sqrt(horizontalSquared(feet - origin)));
            widestAxis = std::max({widestAxis, std::fabs(feet.getX() - origin.getX()), std::fabs(feet.getZ() - origin.getZ())});
            lowest = std::min(lowest, feet.getY());
            highest = std::max(highest, feet.getY());
            offFloor += std::fabs(feet.getY()) > 1e-2f ? 1 : 0;
            last = feet;
        }
        g_roamingEnemy = nullptr;
        EXPECT_GT(g_roamingScriptRuns, 0);
        EXPECT_GT(walked, 500.0f) << "at 1.5 m/s with pauses only to pick the next point";
        EXPECT_GT(farthest, 100.0f);
        EXPECT_LE(widestAxis, 400.0f + 1.0f) << "within the roam radius on each axis, inside the territory";
        EXPECT_GE(lowest, -1e-2f) << "never through the floor";
        EXPECT_LE(highest, origin.getY() + 1e-2f) << "never above the roaming points";
        EXPECT_LT(offFloor, 60) << "back on the floor within moments of a climb";
    }
}

TEST_F(WalkingCharacterTest, OnSlopesTheFeetRiseByTheCapsuleLiftUpToTheLimit) {
    // Each character starts where its capsule touches the slope: r / cos a - r above the ground.
    struct Case {
        float degrees;
        float radius;
        float maxSlope;
        float after;  // feet above the ground below the centre after one frame; -1: a fall
    };
    for (const Case& c : {Case{30.0f, 50.0f, 45.0f, 7.7350269f},  // lifted by r (1 - cos a) / cos a
                          Case{60.0f, 20.0f, 70.0f, 10.0f},       // the lift of 20 is capped
                          Case{60.0f, 20.0f, 45.0f, -1.0f}}) {  // too steep: no lift, 20 above falls
        ambrix::AXCollisionBody* slope = m_world.addSlope(c.degrees);
        ASSERT_NE(slope, nullptr);
        const float angle = c.degrees * 0.017453292f;
        const float tangent = std::tan(angle);
        const float rest = c.radius / std::cos(angle) - c.radius;
        const float startY = 100.0f * tangent + rest + 0.01f;
        FMICharacter& character = place(Vector3(100.0f, startY, 0.0f), c.radius, c.maxSlope);
        runCharacterFrame(character, kFrame);
        const Vector3 feet = character.getStoredPosition();
        if (c.after < 0.0f)
            EXPECT_NEAR(startY - feet.getY(), 6.1291563f, 0.1f) << c.degrees << " " << c.maxSlope;
        else
            EXPECT_NEAR(feet.getY() - feet.getX() * tangent, c.after, 0.05f) << c.degrees << " " << c.maxSlope;
        m_character.reset();
        m_world.scene->removeObject(slope);
        m_world.scene->step();
    }
}

TEST_F(WalkingCharacterTest, ACharacterLandingOnAnEnemySlidesOffIt) {
    m_world.addGround(0.0f);
    ambrix::AXCollisionBody* enemy = m_world.scene->createCharacterBody(Vector3(0, 0, 0), 180.0f, 30.0f, 45.0f, kEnemyBodyGroup);
    ASSERT_NE(enemy, nullptr);
    m_world.scene->step();
    RayToEnemiesCharacter& character = place<RayToEnemiesCharacter>(Vector3(10.0f, 185.0f, 0.0f));
    runCharacterFrame(character, kFrame);
    EXPECT_FALSE(character.isGrounded()) << "nobody stands on an enemy";
    EXPECT_GT(character.getStoredPosition().getX(), 10.0f) << "pushed away from the enemy's centre";

    // The same fall onto the plain ground below the enemy's height stands.
    FMICharacter& plain = place(Vector3(300.0f, 5.0f, 0.0f));
    runCharacterFrame(plain, kFrame);
    EXPECT_TRUE(plain.isGrounded());
}

TEST_F(WalkingCharacterTest, ABodyThatStepsToNoNumberIsPutBackAtTheCharacter) {
    m_world.addGround(0.0f);
    FMICharacter& character = place(Vector3(40.0f, 0.0f, -20.0f));
    runCharacterFrame(character, kFrame);
    m_brain.move = Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    runCharacterFrame(character, kFrame);
    const Vector3 feet = character.getStoredPosition();
    EXPECT_FALSE(std::isnan(feet.getX()) || std::isnan(feet.getY()) || std::isnan(feet.getZ()));
    EXPECT_NEAR(feet.getX(), 40.0f, 1e-3f);
    EXPECT_NEAR(feet.getZ(), -20.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(character.getCollisionBody()->getPosition().getX()));
}

TEST_F(WalkingCharacterTest, ThreeSecondsWithoutGroundRaiseTheFellOutFlag) {
    FMICharacter& character = place(Vector3(0.0f, 500.0f, 0.0f));
    bool fellOut = false;
    for (int i = 0; i < 5; ++i)
        runCharacterFrame(character, 0.5f, &fellOut);
    EXPECT_TRUE(character.isAirborne());
    EXPECT_FALSE(fellOut) << "2.5 s";
    runCharacterFrame(character, 0.5f, &fellOut);
    EXPECT_TRUE(fellOut) << "3 s";
    // Without a flag to raise the time does not count.
    const float counted = character.getAirborneTime();
    runCharacterFrame(character, 0.5f);
    EXPECT_EQ(character.getAirborneTime(), counted);
}

TEST_F(WalkingCharacterTest, AJumpFollowsItsArcUnderGravity) {
    FMICharacter& character = place(Vector3(0.0f, 100.0f, 0.0f));
    JumpingBrain jump;
    FieldProbe::setBrain(character, &jump);
    character.setPosition(Vector3(0.0f, 100.0f, 0.0f));
    character.setFallVelocity(Vector3(0.0f, 2.0f, 0.0f));  // metres per second, upwards
    runCharacterFrame(character, 0.1f);
    // (2 - 7.3549875 x 0.1) x 0.1 metres, in field units.
    EXPECT_NEAR(character.getStoredPosition().getY(), 100.0f + 12.645012f, 1e-2f);
    EXPECT_NEAR(character.getFallVelocity().getY(), 2.0f - 1.4709975f, 1e-5f);
    runCharacterFrame(character, 0.1f);
    EXPECT_NEAR(character.getStoredPosition().getY(), 100.0f + 12.645012f - 2.0649625f, 1e-2f) << "past the top";
}

TEST_F(WalkingCharacterTest, GroundHeightsAndBlockedLines) {
    m_world.addGround(25.0f);
    // One of the field's walls across +z, 100 high.
    m_world.addBox(Vector3(0.0f, 50.0f, 300.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(500.0f, 50.0f, 10.0f),
                   kFieldCollisionMask);
    FMICharacter& character = place(Vector3(0.0f, 100.0f, 0.0f));
    EXPECT_NEAR(character.getGroundHeight(Vector3(50.0f, 30.0f, 0.0f), false), 25.0f, 1e-3f);
    EXPECT_NEAR(character.getGroundHeight(Vector3(50.0f, -100.0f, 0.0f), true), 25.0f, 1e-3f) << "from 1000 above";
    EXPECT_EQ(character.getGroundHeight(Vector3(50.0f, -100.0f, 0.0f), false), -100.0f) << "nothing below";
    EXPECT_EQ(character.getGroundHeight(Vector3(5000.0f, 30.0f, 0.0f), true), 30.0f) << "off the ground";
    character.setGroundedPosition(Vector3(50.0f, 500.0f, 50.0f));
    EXPECT_NEAR(character.getStoredPosition().getY(), 25.0f, 1e-3f);
    EXPECT_NEAR(character.getCollisionBody()->getPosition().getY() + character.getCollisionBody()->getOffset().getY(),
                25.0f, 1e-3f) << "the body moves with the character";

    EXPECT_TRUE(character.isLineBlocked(Vector3(0.0f, 0.0f, 600.0f), kFieldCollisionMask));
    EXPECT_FALSE(character.isLineBlocked(Vector3(250.0f, 0.0f, 0.0f), kFieldCollisionMask));
    EXPECT_FALSE(character.isLineBlocked(Vector3(0.0f, 0.0f, 600.0f), 4)) << "another mask";
    character.setCollisionEnabled(false);
    EXPECT_FALSE(character.getCollisionBody()->isEnabled());
    EXPECT_TRUE(character.isLineBlocked(Vector3(250.0f, 0.0f, 0.0f), kFieldCollisionMask))
        << "without collision every line counts as blocked";
    EXPECT_EQ(character.getGroundHeight(Vector3(50.0f, 30.0f, 0.0f), false), 30.0f);
    EXPECT_TRUE(character.isLanded());
}

TEST(FieldCharacterFadeTest, FarCharactersFadeOutAndComeBackInsideTheHysteresis) {
    FMICharacter character(5, 5);
    Chara model(-1, 0);
    FMBrainBase brain;
    character.setModel(&model);
    FieldProbe::setBrain(character, &brain);
    const float farSquared = 1000000.0f;
    const auto at = [&](float distance) {
        character.setPosition(Vector3(distance, 0.0f, 0.0f));
        character.updateVisibility(kFrame, Vector3(0.0f, 300.0f, 0.0f), farSquared);
    };
    at(500.0f);
    EXPECT_EQ(character.getFadeState(), FADE_STATE_SHOWN);
    EXPECT_TRUE(character.isInView());
    at(1000.0f);
    EXPECT_EQ(character.getFadeState(), FADE_STATE_SHOWN) << "within the far margin";
    at(1001.0f);
    EXPECT_EQ(character.getFadeState(), FADE_STATE_FAR_HIDDEN);
    EXPECT_TRUE(character.isInView()) << "still fading out";
    runCharacterFrame(character, 0.1f);
    EXPECT_NEAR(character.getFadeValue(), 0.5f, 1e-4f) << "0.2 s fade";
    EXPECT_NEAR(model.getColor()[3], 0.5f, 1e-4f);
    runCharacterFrame(character, 0.1f);
    EXPECT_FLOAT_EQ(character.getFadeValue(), 0.0f);
    at(960.0f);
    EXPECT_EQ(character.getFadeState(), FADE_STATE_FAR_HIDDEN) << "outside sqrt(910000)";
    EXPECT_FALSE(character.isInView());
    EXPECT_TRUE(model.m_viewExcluded);
    at(953.0f);
    EXPECT_EQ(character.getFadeState(), FADE_STATE_SHOWN);
    EXPECT_TRUE(character.isInView());
    EXPECT_FALSE(model.m_viewExcluded);

    // No far limit: nothing fades however far.
    FMICharacter unlimited(6, 6);
    unlimited.setPosition(Vector3(1.0e6f, 0.0f, 0.0f));
    unlimited.updateVisibility(kFrame, Vector3(0.0f, 0.0f, 0.0f), -1.0f);
    EXPECT_EQ(unlimited.getFadeState(), FADE_STATE_SHOWN);
    // Right at the camera: hidden at once as too near.
    FMICharacter near(7, 7);
    near.setPosition(Vector3(10.0f, 0.0f, 0.0f));
    near.updateVisibility(kFrame, Vector3(0.0f, 0.0f, 0.0f), farSquared);
    EXPECT_EQ(near.getFadeState(), FADE_STATE_NEAR_HIDDEN);
    EXPECT_FLOAT_EQ(near.getFadeValue(), 0.0f);
    near.setVisibilityFrozen(true);
    near.setPosition(Vector3(500.0f, 0.0f, 0.0f));
    near.updateVisibility(kFrame, Vector3(0.0f, 0.0f, 0.0f), farSquared);
    EXPECT_EQ(near.getFadeState(), FADE_STATE_NEAR_HIDDEN) << "frozen";
}

TEST(FieldCharacterTurnTest, RotationsTakeTheShortWay) {
    FMICharacter character(5, 5);
    FMBrainBase brain;
    FieldProbe::setBrain(character, &brain);
    character.setRotation(Vector3(0.0f, 3.0f, 0.0f));
    character.moveRotation(Vector3(0.0f, -3.0f, 0.0f), 1.0f);
    brain.getTimedRotation().update(0.5f);
    EXPECT_NEAR(character.getRotation().getY(), 3.0f + 0.1415927f, 1e-4f) << "half of a 0.283 turn";
    brain.getTimedRotation().update(0.5f);
    EXPECT_NEAR(character.getRotation().getY(), -3.0f + 6.2831853f, 1e-4f);
    // In degrees: from 170 to -170 degrees through 180.
    character.setRotation(Vector3(0.0f, 170.0f * kFieldDegToRad, 0.0f));
    character.moveRotationY(-170.0f, 1.0f);
    brain.getTimedRotation().update(1.0f);
    EXPECT_NEAR(character.getRotation().getY(), 190.0f * kFieldDegToRad, 1e-4f);
}

TEST(FieldCharacterBrainTest, BrainModesAreReplacedOnlyWhenTheyChangeOrAreForced) {
    const fieldtest::FieldBrains brains;
    FMICharacter character(5, 5);
    character.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(character.setBrainMode(BRAIN_MODE_NPC, false)) << "no brain yet: only a forced change makes one";
    EXPECT_EQ(character.getBrain(), nullptr);
    ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_NPC, true));
    FMBrainBase* npcBrain = character.getBrain();
    ASSERT_NE(npcBrain, nullptr);
    EXPECT_EQ(character.getBrainMode(), BRAIN_MODE_NPC);
    EXPECT_EQ(character.getDefaultBrainMode(), BRAIN_MODE_NPC);
    EXPECT_EQ(npcBrain->getPosition().getZ(), 3.0f) << "bound at the stored position";
    npcBrain->setCustomParam(7);

    EXPECT_FALSE(character.setBrainMode(BRAIN_MODE_NPC, false));
    EXPECT_EQ(character.getBrain(), npcBrain) << "the same mode keeps the brain";
    EXPECT_FALSE(character.setBrainMode(BRAIN_MODE_DEFAULT, false)) << "already the default";

    ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_EVENT, false));
    EXPECT_EQ(character.getBrainMode(), BRAIN_MODE_EVENT);
    EXPECT_EQ(character.getDefaultBrainMode(), BRAIN_MODE_NPC) << "the default survives";
    EXPECT_EQ(character.getBrain()->getCustomParam(), 7) << "and so does the custom parameter";

    // A brain that asks to be kept goes back to its default in place.
    FMBrainBase* eventBrain = character.getBrain();
    eventBrain->setKeepOnChange(true);
    ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_ENEMY, false));
    EXPECT_EQ(character.getBrain(), eventBrain);
    EXPECT_EQ(character.getBrainMode(), BRAIN_MODE_NPC);
    EXPECT_FALSE(eventBrain->takeKeepOnChange()) << "read once";

    ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_NPC, true));
    EXPECT_NE(character.getBrain(), nullptr);
    // Kind 4 does not exist, nor anything past 5: the request changes nothing.
    FMBrainBase* kept = character.getBrain();
    for (int32_t kind : {4, 9, -1}) {
        EXPECT_FALSE(character.setBrainMode(kind, true)) << kind;
        EXPECT_EQ(character.getBrain(), kept) << kind;
    }
}

TEST(FieldCharacterFrameOrderTest, AFrameNeedsAReadyModelAndTheQueuePlaysInTurn) {
    FMICharacter character(5, 5);
    FMBrainBase brain;
    FieldProbe::setBrain(character, &brain);
    EXPECT_FALSE(character.preUpdate(kFrame)) << "no model";
    EXPECT_FALSE(character.isUpdating());
    Chara model(-1, 0);
    vxgl::CMotionData data(0.5f, {});
    for (int32_t motion : {1, 2, 3}) {
        ambrix::MotionEntry entry;
        entry.id = motion;
        entry.motionData = &data;
        model.addMotion(entry);
    }
    character.setModel(&model);
    character.setInView(true);
    character.queueMotions({FMMotionRequest{1, -1, 0.0f, 0}, FMMotionRequest{2, -1, 0.0f, 0}, FMMotionRequest{3, -1, 0.0f, 1}});
    EXPECT_EQ(character.getMotionTag(), 1) << "the first plays at once";
    EXPECT_FALSE(character.setMotion(0, -1, 0.0f, true, false)) << "the queue is busy";
    // Each frame plays the next request once the motion before it has ended.
    runCharacterFrame(character, 0.6f);
    EXPECT_EQ(character.getMotionTag(), 1);
    runCharacterFrame(character, 0.6f);
    EXPECT_EQ(character.getMotionTag(), 2);
    runCharacterFrame(character, 0.6f);
    EXPECT_EQ(character.getMotionTag(), 3);
    EXPECT_FALSE(character.isMotionQueueBusy());
    EXPECT_TRUE(character.setMotion(0, -1, 0.0f, true, false));

    // Out of view, not the player and no event: the frame skips the update and the animation.
    character.setInView(false);
    EXPECT_TRUE(character.preUpdate(kFrame));
    EXPECT_FALSE(character.update(kFrame, nullptr));
}

} // namespace

namespace {

TEST(FieldCharacterFinalizeTest, TheWaitForAModelOnTheLoadingThreadEndsWhenItIsAttachedOrTheGameQuits) {
    using Clock = std::chrono::steady_clock;
    {
        FMICharacter character(5, 5);
        character.setAsyncLoading(true);
        std::thread loader([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            character.attachToScene(true);
        });
        character.finalize();
        loader.join();
        EXPECT_TRUE(character.isAttached());
    }
    ambrix::AXFramework framework;
    framework.requestQuit();
    FMICharacter never(6, 6);
    never.setAsyncLoading(true);
    const Clock::time_point start = Clock::now();
    never.finalize();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "a quitting game does not wait";
    EXPECT_FALSE(never.isAttached());
}

} // namespace
