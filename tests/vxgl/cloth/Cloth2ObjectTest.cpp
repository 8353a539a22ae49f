// Second-generation cloth: rest angles, the arena need, skinned rows, the fixed tick with root
// following, warm-up, solver and collision passes, the step limit, overspeed carry, and the
// constraint solver's distance, shear, rest-direction and bending corrections.
#include "vxgl/cloth/Cloth2Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothConstraints.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothWorkArena.h"

namespace cloth2_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

// Byte offsets of the tuning block inside the record.
constexpr uint32_t kParams = 40;
// The fields differ in size. The overspeed and step limit switches are neighbouring single bytes,
// as is the iteration count, so they are written with setByte(); a float written at the first
// switch would run over the second and into the linear limit behind them.
constexpr uint32_t kGravity = kParams + 8, kDamping = kParams + 12, kHorizontal = kParams + 16,
                   kVertical = kParams + 20, kShear = kParams + 24, kBending = kParams + 28,
                   kWarmUp = kParams + 36, kFollow = kParams + 44, kOverspeed = kParams + 50,
                   kOwnStepLimit = kParams + 51, kOverspeedLinear = kParams + 52,
                   kOverspeedAngular = kParams + 56, kOverspeedLinearMagnitude = kParams + 72,
                   kAngularResponse = kParams + 84, kIterations = kParams + 96;

// Uses x, y and z and leaves w out.
float distance(const Vector4& a, const Vector4& b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Owns everything a cloth needs: a builder that collects records, the model built from them, and
// the object set made from that model. A test fills the builder through grid(), calls make() once,
// and calls drop() before it builds another cloth. The counting heap shows at the end whether all
// blocks came back.
class Cloth2Test : public ::testing::Test {
protected:
    // A grid of columns x rows particles, spacing 10, row 0 at y = 0 and rows going down; the first
    // pinnedRows rows are skinned to bone 1 (the root) through a one-entry palette.
    ClothRecordSpec& grid(uint32_t columns, uint32_t rows, uint32_t pinnedRows = 1) {
        // Word 16 ties the record to the palette, and the rest positions double as the skinned
        // positions, since bone 1 is also the root. Without any pins every particle is free, so
        // tests that want that also clear spec.pins.
        builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
        const int32_t palette = builder.addPalette({{0, 1, 1}});
        ClothRecordSpec& spec = builder.addCloth2(1, columns * rows);
        spec.setWord(16, uint32_t(palette));
        spec.setFloat(kAngularResponse, 1.0f);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                // Particles are numbered row by row, so in a 2 x 3 grid particle 5 is the lower
                // right one. Neighbours are stored as left, right, up and down with -1 for none,
                // followed by the two rest lengths.
                const uint32_t i = r * columns + c;
                spec.rest[i] = Vector4(10.0f * float(c), -10.0f * float(r), 0.0f, 1.0f);
                spec.neighbours[i] = {c > 0 ? int32_t(i - 1) : -1, c + 1 < columns ? int32_t(i + 1) : -1,
                                      r > 0 ? int32_t(i - columns) : -1, r + 1 < rows ? int32_t(i + columns) : -1,
                                      10.0f, 10.0f};
            }
        for (uint32_t i = 0; i < columns * pinnedRows; ++i)
            spec.pins.push_back(S_CLOTH_PIN{{0, 0, 1, 0}, {1, 0, 0, 0}, 1, {0, 0, 0, 0}, {}});
        return spec;
    }
    // Builds the model and its object set and returns the first cloth of the second kind. Null
    // means that the set could not be made or holds no such object, so tests check it before use.
    // The fixture keeps ownership of both.
    CCloth2Object* make() {
        model = builder.build();
        instance.primary = {0, model, instanceBones, 8};
        set = createClothObjectSet(&instance, &bones, &heap, 0, false, true);
        if (set == nullptr)
            return nullptr;
        return dynamic_cast<CCloth2Object*>(set->getObject(kClothKindCloth2, 0));
    }
    void drop() {
        // The cloth set goes before the model it was created from. The builder and bones are then
        // replaced, so the next case starts without old records or root motion; any record
        // reference from grid() ends here.
        destroyClothObjectSet(set);
        set = nullptr;
        if (model != nullptr)
            model->release();
        model = nullptr;
        ClothModelBuilder fresh;
        builder = std::move(fresh);
        bones = clothtest::TestBoneSource();
    }
    void TearDown() override {
        // A test may have dropped its cloth already, so drop() has to cope with a null set and
        // model. The block count is read after it, when nothing may be left.
        drop();
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }

    ClothModelBuilder builder;
    clothtest::CountingAllocator heap;
    clothtest::TestBoneSource bones;
    clothtest::TestInstance instance;
    Matrix4 instanceBones[8]{};
    CModelData* model = nullptr;
    ClothObjectSet* set = nullptr;
};

TEST_F(Cloth2Test, RestAnglesOfAGrid) {
    // 2 x 2: 0 1 / 2 3, with particle 3 lifted out of the plane.
    ClothRecordSpec& spec = grid(2, 2, 0);
    spec.rest[3] = Vector4(10, -10, 5, 1);
    spec.pins.clear();
    CCloth2Object* cloth = make();
    ASSERT_NE(cloth, nullptr);
    const float* angles = cloth->getRestAngles();
    EXPECT_EQ(angles[0], kClothPi) << "no up(R)";
    EXPECT_EQ(angles[1], kClothPi) << "no left(D)";
    EXPECT_NEAR(angles[2], dihedralAngle(Vector4(0, -10, 0, 1), Vector4(10, 0, 0, 1), Vector4(0, 0, 0, 1),
                                         Vector4(10, -10, 5, 1)),
                1e-6f)
        << "the diagonal needs only right(D)";
    // Lifting particle 3 by 5 tilts its triangle by about 35 degrees over the diagonal, leaving
    // some 2.53 radians, well clear of the flat 3.14.
    EXPECT_LT(angles[2], 3.0f);
    for (uint32_t j : {1u, 2u, 3u})
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(angles[3 * j + k], kClothPi) << "particle " << j << " lacks a right or down neighbour";
    drop();

    ClothRecordSpec& flat = grid(3, 3, 0);
    flat.pins.clear();
    cloth = make();
    ASSERT_NE(cloth, nullptr);
    for (uint32_t k = 0; k < 3 * 9; ++k)
        EXPECT_NEAR(cloth->getRestAngles()[k], kClothPi, 1e-6f) << k;
}

// The scratch need is the maximum of two uses that do not overlap, skinning and the tick, and not
// their sum. Each half of the test makes a different one the larger.
TEST_F(Cloth2Test, ArenaNeedIsTheLargerStepNeed) {
    // Many palette entries and no colliders: the skinning's need.
    builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
    std::vector<std::array<int32_t, 3>> entries(40, {0, 1, 1});
    const int32_t palette = builder.addPalette(entries);
    ClothRecordSpec& spec = builder.addCloth2(1, 2);
    spec.setWord(16, uint32_t(palette));
    CCloth2Object* cloth = make();
    ASSERT_NE(cloth, nullptr);
    // Skinning takes one 16-byte vector for each of the 2 particles and one 64-byte matrix for
    // each of the 40 palette entries.
    EXPECT_EQ(cloth->arenaNeed(), clothArenaPushBytes(2 * 16) + clothArenaPushBytes(40 * 64));
    drop();

    // Colliders and no palette: the tick's need.
    const uint32_t group = builder.addColliderGroup(1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 1),
                                                        ClothModelBuilder::shape(kClothShapeEllipsoid, 2)});
    builder.addCloth2(1, 3, {group});
    cloth = make();
    ASSERT_NE(cloth, nullptr);
    ASSERT_GE(cloth->getColliderCapacity(), 2u);
    // The tick takes 16 and 48 bytes for each of the 3 particles and 496 for each collider.
    // Colliders count by capacity and not by the number in use, so the need does not change as
    // they come and go.
    EXPECT_EQ(cloth->arenaNeed(), clothArenaPushBytes(3 * 16) + clothArenaPushBytes(3 * 48) +
                                      clothArenaPushBytes(cloth->getColliderCapacity() * 496));
}

TEST_F(Cloth2Test, FullyPinnedClothOnlyFollowsItsSkin) {
    ClothRecordSpec& spec = grid(2, 2, 2);
    spec.setFloat(kGravity, 1.0f);
    spec.setByte(kIterations, 2);
    CCloth2Object* cloth = make();
    ASSERT_NE(cloth, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        bones.current[1] = clothtest::translation(float(frame), 0, 0);
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        // Bone 1 is both the skin bone and the root, so its movement cancels in root space. With
        // all particles pinned, neither gravity nor the two solver passes may shift them, and the
        // comparison can be exact.
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(cloth->getPositions()[i], spec.rest[i]) << "skinned to the root: its rest place in root space";
    }
}

TEST_F(Cloth2Test, ZeroTimeOnlyTracksTheRoot) {
    grid(2, 3).setFloat(kGravity, 1.0f);
    CCloth2Object* cloth = make();
    ASSERT_NE(cloth, nullptr);
    // Serves the first reset, so that the zero step meets a settled cloth.
    cloth->stepCloth2(1.0f / 60.0f, nullptr);
    std::vector<Vector4> before(cloth->getPositions(), cloth->getPositions() + 6);
    const uint64_t ticks = cloth->getTickCount();
    bones.current[1] = clothtest::translation(0, 0, 30);
    // No time means no tick and no particle change, yet the root matrix is still brought up to
    // date.
    cloth->stepCloth2(0.0f, nullptr);
    EXPECT_EQ(std::vector<Vector4>(cloth->getPositions(), cloth->getPositions() + 6), before);
    EXPECT_EQ(cloth->getTickCount(), ticks);
    EXPECT_EQ(cloth->getRootMatrix().row(3), Vector4(0, 0, 30, 1));
}

TEST_F(Cloth2Test, FollowFactorAndOverspeedCarry) {
    struct Case {
        float follow;
        bool overspeed;
        float expectedDx; // root-space change of a free particle when the root moves by +4 in x
    };
    // The free particle lags by the part that is not followed: -(1 - follow) x 4, so 0, -4 and -2.
    // The last case follows nothing, but the jump exceeds the overspeed limit of 100 and a carry
    // magnitude of 0 removes the whole motion.
    const Case cases[] = {{1.0f, false, 0.0f}, {0.0f, false, -4.0f}, {0.5f, false, -2.0f}, {0.0f, true, 0.0f}};
    for (const Case& c : cases) {
        ClothRecordSpec& spec = grid(1, 2);
        spec.setFloat(kFollow, c.follow);
        spec.setByte(kOverspeed, c.overspeed ? 1 : 0);
        spec.setFloat(kOverspeedLinear, 100.0f);
        spec.setFloat(kOverspeedAngular, 1000.0f);
        spec.setFloat(kOverspeedLinearMagnitude, 0.0f);
        CCloth2Object* cloth = make();
        ASSERT_NE(cloth, nullptr);
        // Switched off so that the sudden jump is judged by the follow factor and the overspeed
        // carry alone.
        cloth->setOwnTeleportLimitsEnabled(false);
        // Two steps before the jump: the first does the reset, the second runs from that state
        // with the root at rest.
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        const Vector4 before = cloth->getPositions()[1];
        // Velocity is not stored; it is the distance between the current and the previous
        // position, per tick. The vertical part must survive the root's sideways jump.
        const Vector4 velocity = [&] {
            Vector4 v = cloth->getPositions()[1];
            for (int k = 0; k < 3; ++k)
                v[k] -= cloth->getPreviousPositions()[1][k];
            return v;
        }();
        bones.current[1] = clothtest::translation(4, 0, 0);
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        const Vector4 after = cloth->getPositions()[1];
        EXPECT_NEAR(after[0] - before[0], c.expectedDx, 1e-4f) << c.follow << " carry " << c.overspeed;
        EXPECT_NEAR(after[1] - before[1], velocity[1], 1e-4f) << "no gravity, no damping: the velocity is kept";
        drop();
    }
}

// An overspeed carry scales the acceleration to its magnitude; the softening after it divides by
// the measure of the teleport test, taken before the carry.
TEST_F(Cloth2Test, SofteningAfterACarryMeasuresTheUncarriedAcceleration) {
    constexpr uint32_t kOwnTeleport = kParams + 48, kOwnInertia = kParams + 49;
    ClothRecordSpec& spec = grid(1, 2);
    spec.setByte(kOwnTeleport, 0);
    spec.setByte(kOwnInertia, 1);
    spec.setByte(kOverspeed, 1);
    spec.setFloat(kOverspeedLinear, 100.0f);
    spec.setFloat(kOverspeedAngular, 1000.0f);
    spec.setFloat(kOverspeedLinearMagnitude, 50.0f);
    CCloth2Object* cloth = make();
    ASSERT_NE(cloth, nullptr);
    constexpr float dt = 1.0f / 60.0f;
    // A root that jumps by 4 from rest: the raw acceleration is 4 x 60^2 = 14,400, the inertia
    // limit the same, so the softening halves the carried 50.
    cloth->setInertiaLimits(14400.0f, 1.0e6f);
    ClothFrameMotion motion{};
    bool rebased = false;
    // The first two calls see an unmoved root, which gives the history a velocity of zero. Only
    // then does the jump count as the full 4 in a single tick.
    ASSERT_TRUE(cloth->evaluateCloth2RootMotion(&motion, dt, 1.0f / dt, nullptr, &rebased));
    ASSERT_TRUE(cloth->evaluateCloth2RootMotion(&motion, dt, 1.0f / dt, nullptr, &rebased));
    bones.current[1] = clothtest::translation(4, 0, 0);
    ASSERT_TRUE(cloth->evaluateCloth2RootMotion(&motion, dt, 1.0f / dt, nullptr, &rebased));
    EXPECT_TRUE(rebased) << "carried";
    EXPECT_NEAR(motion.linearAcceleration[0], 25.0f, 0.01f);
}

TEST_F(Cloth2Test, WarmUpTicks) {
    struct Case {
        float warmUp;
        uint64_t ticks;
    };
    // 0.5 is reached after 30 ticks; sixty single-precision ticks stay just below 1.0.
    for (const Case& c : {Case{0.5f, 31}, Case{1.0f, 62}, Case{0.0f, 1}, Case{-1.0f, 1}}) {
        grid(2, 2).setFloat(kWarmUp, c.warmUp);
        CCloth2Object* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        EXPECT_EQ(cloth->getTickCount(), c.ticks) << c.warmUp;
        EXPECT_TRUE(cloth->isReadyToStep());
        drop();
    }
}

// Runs a first step to get past the reset, then counts the passes of a second one by difference,
// because the counters keep running. The ball sits 500 units away, so its passes are counted
// without changing the movement.
TEST_F(Cloth2Test, IterationsDecideSolverAndCollisionPasses) {
    struct Case {
        uint8_t iterations;
        bool colliders;
        uint64_t solver, collision, advancing;
    };
    const Case cases[] = {
        {0, true, 0, 0, 0},   // integrates only
        {1, true, 1, 1, 1},   // shapes built with one sub-step, advanced once
        {3, true, 3, 3, 2},   // two sub-steps: passes 0 and 1 advance, pass 2 does not
        {3, false, 3, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> groups;
        if (c.colliders)
            groups.push_back(builder.addColliderGroup(
                1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 1, clothtest::scaled(1, 1, 1, Vector3(500, 0, 0)))}));
        ClothRecordSpec& spec = grid(2, 3);
        spec.groups = groups;
        spec.setByte(kIterations, c.iterations);
        spec.setFloat(kGravity, 1.0f);
        CCloth2Object* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        const uint64_t solver = cloth->getSolverPassCount(), collision = cloth->getCollisionPassCount(),
                       advancing = cloth->getAdvancingCollisionPassCount();
        const float y = cloth->getPositions()[5][1];
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        EXPECT_EQ(cloth->getSolverPassCount() - solver, c.solver) << int(c.iterations);
        EXPECT_EQ(cloth->getCollisionPassCount() - collision, c.collision);
        EXPECT_EQ(cloth->getAdvancingCollisionPassCount() - advancing, c.advancing);
        if (c.iterations == 0) {
            EXPECT_LT(cloth->getPositions()[5][1], y) << "it still integrates";
        }
        drop();
    }
}

// A limit of 0.003 cuts a 5-unit step to 3 units, so one thousandth stands for one unit here. The
// limit of 0.0008 would mean 0.8 units but is too small to count, and the particle keeps its full
// 5.
TEST_F(Cloth2Test, TheStepLimitSlowsAParticleToExactlyTheLimit) {
    for (const float limit : {0.003f, 0.0008f}) {
        ClothRecordSpec& spec = grid(1, 2);
        spec.setByte(kOwnStepLimit, 1);
        spec.setFloat(kFollow, 1.0f);
        CCloth2Object* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->setMaxStepDistance(limit);
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        const Vector4 start = cloth->getPositions()[1];
        // Sets the speed by hand: a previous position 5 units behind is a velocity of 5 along x in
        // the next tick.
        cloth->getPreviousPositions()[1] = Vector4(start[0] - 5.0f, start[1], start[2], 1.0f);
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
        EXPECT_NEAR(cloth->getPositions()[1][0] - start[0], limit > 0.001f ? 3.0f : 5.0f, 1e-4f) << limit;
        drop();
    }
}

// The ready flag is the inverse of a pending reset. A new cloth starts with one pending and
// requestReset() raises another; in both cases the next step clears it. The ball's top reaches y =
// -10, the height of the free row, so the reset runs with a collider close by.
TEST_F(Cloth2Test, TheStepAfterAResetRequestClearsIt) {
    const uint32_t group = builder.addColliderGroup(
        1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 1, clothtest::scaled(50, 50, 50, Vector3(0, -60, 0)))});
    grid(2, 2).groups = {group};
    CCloth2Object* cloth = make();
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->getColliderCount(), 1u);
    EXPECT_FALSE(cloth->isReadyToStep()) << "a new sheet waits for its first reset";
    cloth->stepCloth2(1.0f / 60.0f, nullptr);
    EXPECT_TRUE(cloth->isReadyToStep());
    // A later request waits for the next step, which serves it and clears it.
    cloth->requestReset();
    EXPECT_FALSE(cloth->isReadyToStep());
    cloth->stepCloth2(1.0f / 60.0f, nullptr);
    EXPECT_TRUE(cloth->isReadyToStep());
}

TEST_F(Cloth2Test, WindAndCollision) {
    // A free particle under a pinned one, pushed by the wind drag along x; a ball of radius 50
    // whose near side is at x = 5 stops it.
    const uint32_t group = builder.addColliderGroup(
        1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 1, clothtest::scaled(50, 50, 50, Vector3(55, -10, 0)))});
    ClothRecordSpec& spec = grid(1, 2);
    spec.groups = {group};
    spec.setFloat(kParams + 32, 1.0f); // wind drag
    spec.setFloat(kFollow, 1.0f);
    // One iteration is needed, since a cloth with none runs no collision pass and would go
    // straight through the ball.
    spec.setByte(kIterations, 1);
    CCloth2Object* cloth = make();
    ASSERT_NE(cloth, nullptr);
    // Divided by 60 squared, 36,000 gives the 10 units. The particle starts at x = 0, so its first
    // push alone would carry it past the ball's near side at 5.
    cloth->setWind(Vector3(36000.0f, 0.0f, 0.0f)); // 10 units per tick
    cloth->stepCloth2(1.0f / 60.0f, nullptr);
    for (int frame = 0; frame < 4; ++frame)
        cloth->stepCloth2(1.0f / 60.0f, nullptr);
    const Vector4 p = cloth->getPositions()[1];
    const float dx = p[0] - 55.0f, dy = p[1] + 10.0f, dz = p[2];
    EXPECT_GT(p[0], 1.0f) << "the wind pushed it";
    EXPECT_LT(p[0], 5.01f) << "not through the ball";
    // The x test alone could miss a particle that slid into the ball from above or below, so the
    // distance to the centre (55, -10, 0) is checked as well.
    EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), 50.0f - 1e-3f) << "x " << p[0];
}

// ---- the solver, one pass at a time ----

class Cloth2SolverTest : public Cloth2Test {
protected:
    // A record with the stiffnesses and positions set by hand; no step runs.
    CCloth2Object* solverCloth(ClothRecordSpec& spec, float kh, float kv, float ks, float kb) {
        spec.setFloat(kHorizontal, kh);
        spec.setFloat(kVertical, kv);
        spec.setFloat(kShear, ks);
        spec.setFloat(kBending, kb);
        return make();
    }
};

TEST_F(Cloth2SolverTest, HorizontalPairsMeetAtTheirRestDistance) {
    ClothRecordSpec& spec = grid(2, 1, 0);
    spec.pins.clear();
    CCloth2Object* cloth = solverCloth(spec, 1.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(cloth, nullptr);
    Vector4* p = cloth->getPositions();
    // The pair is 20 apart with a rest length of 10, so the excess r is 10 and each end takes 5.
    p[0] = Vector4(0, 0, 0, 1);
    p[1] = Vector4(20, 0, 0, 1);
    cloth->solveCloth2Constraints(false);
    EXPECT_EQ(p[0], Vector4(5, 0, 0, 1)) << "each moves r / 2";
    EXPECT_EQ(p[1], Vector4(15, 0, 0, 1));
    // Coincident particles give no direction to push along, so a fixed one, x, is used, and one
    // end takes the whole rest length.
    p[0] = p[1];
    cloth->solveCloth2Constraints(false);
    EXPECT_EQ(p[1], Vector4(25, 0, 0, 1)) << "coincident: the right one (named first) moves by r along x";
    EXPECT_EQ(p[0], Vector4(15, 0, 0, 1));
}

TEST_F(Cloth2SolverTest, AFreeParticleUnderAPinnedOneMovesAlone) {
    CCloth2Object* cloth = solverCloth(grid(1, 2), 0.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_NE(cloth, nullptr);
    Vector4* p = cloth->getPositions();
    p[1] = Vector4(0, -30, 0, 1);
    // The pinned end cannot give way, so the free one takes the full excess of 20, from y = -30 to
    // -10, instead of half.
    cloth->solveCloth2Constraints(false);
    EXPECT_EQ(p[0], Vector4(0, 0, 0, 1));
    EXPECT_NEAR(p[1][1], -10.0f, 1e-5f);
    EXPECT_NEAR(p[1][0], 0.0f, 1e-5f);
}

TEST_F(Cloth2SolverTest, StiffnessLimits) {
    // One pass on two free particles 25 apart (rest 10): across for the horizontal stiffness, one
    // above the other (with contacts, so both move) for the vertical one.
    struct Case {
        float stiffness;
        float moved; // how far the second particle moves towards the first
    };
    // The excess is 15, so full stiffness moves each end by 7.5 and a stiffness of 0.5 by 3.75.
    // Values are held between 0 and 1: 2 acts like 1, and -1 like 0.
    const Case cases[] = {{2.0f, 7.5f}, {1.0f, 7.5f}, {0.5f, 3.75f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        for (const bool horizontal : {true, false}) {
            ClothRecordSpec& spec = horizontal ? grid(2, 1, 0) : grid(1, 2, 0);
            spec.pins.clear();
            CCloth2Object* cloth = horizontal ? solverCloth(spec, c.stiffness, 0.0f, 0.0f, 0.0f)
                                              : solverCloth(spec, 0.0f, c.stiffness, 0.0f, 0.0f);
            ASSERT_NE(cloth, nullptr);
            Vector4* p = cloth->getPositions();
            p[0] = Vector4(0, 0, 0, 1);
            p[1] = horizontal ? Vector4(25, 0, 0, 1) : Vector4(0, -25, 0, 1);
            cloth->solveCloth2Constraints(true);
            const int axis = horizontal ? 0 : 1;
            const float sign = horizontal ? 1.0f : -1.0f;
            EXPECT_NEAR(p[1][axis], sign * (25.0f - c.moved), 1e-4f) << c.stiffness << (horizontal ? " across" : " down");
            EXPECT_NEAR(p[0][axis], sign * c.moved, 1e-4f) << "the other one moves as much";
            drop();
        }
    }
    // A vertical stiffness of 0 still separates coincident particles.
    ClothRecordSpec& spec = grid(1, 2, 0);
    spec.pins.clear();
    CCloth2Object* cloth = solverCloth(spec, 0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(cloth, nullptr);
    cloth->getPositions()[1] = cloth->getPositions()[0];
    cloth->solveCloth2Constraints(false);
    // Separated by the rest length of 10 along x, though the pair is a vertical one. The fallback
    // does not scale with the stiffness.
    EXPECT_EQ(cloth->getPositions()[1], Vector4(10, 0, 0, 1));
}

TEST_F(Cloth2SolverTest, ShearMovesOnlyTheDiagonalAndZeroDisablesIt) {
    for (const float ks : {1.0f, 0.0f}) {
        ClothRecordSpec& spec = grid(2, 2);
        CCloth2Object* cloth = solverCloth(spec, 0.0f, 0.0f, ks, 0.0f);
        ASSERT_NE(cloth, nullptr);
        Vector4* p = cloth->getPositions();
        // Particle 3 is pulled out along its diagonal to particle 0, which is pinned and so takes
        // no share. The rest diagonal is the square root of 200, about 14.14; with the shear off,
        // the pulled length of about 42.43 remains.
        p[3] = Vector4(30, -30, 0, 1);
        cloth->solveCloth2Constraints(true);
        const float diagonal = distance(p[3], p[0]);
        EXPECT_NEAR(diagonal, ks > 0.0f ? std::sqrt(200.0f) : std::sqrt(1800.0f), 1e-3f) << ks;
        EXPECT_EQ(p[0], Vector4(0, 0, 0, 1));
        drop();
    }
}

TEST_F(Cloth2SolverTest, FlatSheetsFeelNoBendingAndAFoldOpens) {
    ClothRecordSpec& spec = grid(3, 3, 0);
    spec.pins.clear();
    CCloth2Object* cloth = solverCloth(spec, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(cloth, nullptr);
    Vector4* p = cloth->getPositions();
    const std::vector<Vector4> flat(p, p + 9);
    // In a flat sheet each angle already equals its rest angle, so the correction must be exactly
    // zero and leave the positions unchanged.
    cloth->solveCloth2Constraints(false);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(p[i], flat[i]) << i;
    // Fold the last column up towards the viewer.
    for (uint32_t i : {2u, 5u, 8u})
        p[i] = Vector4(12, p[i][1], 8, 1);
    // The hinge is the edge between particles 4 and 1, with 5 on the folded side and 0 on the flat
    // one. Flat is pi and a fold is less, so an opening fold shows as a growing angle.
    const float folded = dihedralAngle(p[4], p[1], p[5], p[0]);
    cloth->solveCloth2Constraints(false);
    EXPECT_GT(dihedralAngle(p[4], p[1], p[5], p[0]), folded + 0.05f) << "the fold opens";
}

} // namespace cloth2_test
