// Skinned cloth: skinning of kinematic particles, pre-roll, suspension, sub-step counting,
// damping, the step limit, blend weights, constraints, particle frames, rest frame, bone output
// and refused records.
#include "vxgl/cloth/SkinnedClothObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"

namespace skinned_cloth_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

// Byte offsets of the tuning block inside the record.
constexpr uint32_t kParams = 48;
// These offsets count from the start of the record, so kStepRate is 48 + 56 = 104 and kIterations
// 48 + 78 = 126. The iteration count is a single byte and is written with setByte, the others with
// setFloat.
constexpr uint32_t kGravity = kParams + 0, kDamping = kParams + 12, kAcross = kParams + 16,
                   kChild = kParams + 20, kAzimuthLower = kParams + 28, kElevationLower = kParams + 40,
                   kElevationUpper = kParams + 44, kElevationGain = kParams + 48, kStepRate = kParams + 56,
                   kPrerollTime = kParams + 60, kPrerollStep = kParams + 64, kIterations = kParams + 78;

// Builds one skinning entry. The sign of a weight tells what its source indexes: a positive weight
// names a bone, a negative one another particle, and the size of the weight counts either way. The
// pairs must fit the source and weight arrays, as the loop has no check.
S_SKINNED_CLOTH_SKIN skin(uint32_t particle, std::initializer_list<std::pair<int32_t, float>> sources) {
    S_SKINNED_CLOTH_SKIN s{};
    s.particle = particle;
    for (const auto& [source, weight] : sources) {
        s.source[s.sourceCount] = source;
        s.weight[s.sourceCount] = weight;
        ++s.sourceCount;
    }
    return s;
}

// The fixture owns the model and the set. Tests that build several objects in a loop free both
// themselves and null the pointers, so that TearDown does not free them twice.
class SkinnedClothTest : public ::testing::Test {
protected:
    // A record of n particles driving bones 2, 3, ..., all in one range; no gravity, damping,
    // drag or constraint iterations unless a test sets them.
    ClothRecordSpec& record(uint32_t n) {
        // The eight bones map to themselves here; an entry of -1 would mark a bone the variant
        // lacks. Driven bones start at 2, so with the fixture's eight matrices n can be 6 at most.
        builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
        std::vector<int32_t> driven;
        for (uint32_t i = 0; i < n; ++i)
            driven.push_back(int32_t(2 + i));
        return builder.addSkinned(1, driven);
    }
    CSkinnedClothObject* make() {
        // A null result has two meanings: with set null the whole set failed, with set present
        // just this record gave no object. The model stays in the fixture in both cases and must
        // still be released.
        model = builder.build();
        instance.primary.modelData = model;
        instance.primary.boneMatrices = instanceBones;
        instance.primary.boneMatrixCount = 8;
        set = createClothObjectSet(&instance, &bones, &heap, 0, false, true);
        if (set == nullptr)
            return nullptr;
        return dynamic_cast<CSkinnedClothObject*>(set->getObject(kClothKindSkinned, 0));
    }
    void TearDown() override {
        // The set goes first because it was built on the model. The heap is checked last, when a
        // block still in use can only be a leak.
        destroyClothObjectSet(set);
        if (model != nullptr)
            model->release();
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

TEST_F(SkinnedClothTest, KinematicParticlesFollowTheirSources) {
    ClothRecordSpec& spec = record(3);
    spec.ranges.clear();
    // Particle 1 is half bone 5 and half particle 0, so it needs particle 0's place from the same
    // step. In the first pass bone 4 is (10, 20, 0) in root space and bone 5 (0, 0, 20), which
    // puts particle 1 at (5, 10, 10).
    spec.skins = {skin(0, {{4, 1.0f}}), skin(1, {{5, 0.5f}, {0, -0.5f}})};
    CSkinnedClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    bones.current[1] = clothtest::translation(0, 100, 0); // the root
    // The first pass serves the initial reset and the second is a plain step, so both paths must
    // skin. The new bone place in the second would expose a position left over from the first.
    for (const Vector3 bone : {Vector3(10, 120, 0), Vector3(-4, 90, 8)}) {
        bones.current[4] = clothtest::translation(bone[0], bone[1], bone[2]);
        bones.current[5] = clothtest::translation(0, 100, 20);
        cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
        const Vector4 p0 = cloth->getPositions()[0];
        EXPECT_EQ(p0, Vector4(bone[0], bone[1] - 100, bone[2], 1)) << "the bone's origin in root space";
        const Vector4 p1 = cloth->getPositions()[1];
        EXPECT_EQ(p1, Vector4(0.5f * p0[0], 0.5f * p0[1], 0.5f * (p0[2] + 20), 1)) << "half way to particle 0";
    }
}

TEST_F(SkinnedClothTest, PrerollRunsItsStepsAndOneMore) {
    struct Case {
        float time, step, scale;
        uint64_t subSteps;
    };
    const Case cases[] = {
        {0.5f, 0.1f, -1.0f, 6},  // five pre-roll steps and one of 1 / step rate
        {0.5f, 0.1f, 2.0f, 11},  // the requested scale doubles the time
        {0.0f, 0.1f, -1.0f, 1},  // no pre-roll
        {0.5f, 0.0f, -1.0f, 1},  // a step of 0 would never end: no pre-roll
        {0.5f, -0.1f, 2.0f, 1},
    };
    for (const Case& c : cases) {
        ClothModelBuilder fresh;
        // make() asks for record 0, so the builder is replaced: with the old one, the first case's
        // record would still be in that place.
        builder = std::move(fresh);
        ClothRecordSpec& spec = record(2);
        spec.setFloat(kPrerollTime, c.time);
        spec.setFloat(kPrerollStep, c.step);
        CSkinnedClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        // A scale of -1 stands for no explicit request; the new object waits for its first reset
        // anyway, and that runs the record's own pre-roll. With scale 2 the time is 1.0: ten steps
        // of 0.1 and one more.
        if (c.scale >= 0.0f)
            cloth->requestResetWithPreroll(c.scale);
        cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
        EXPECT_EQ(cloth->getSubStepCount(), c.subSteps) << c.time << " / " << c.step << " x " << c.scale;
        EXPECT_TRUE(cloth->isReadyToStep());
        EXPECT_EQ(cloth->getFlags() & CClothBaseObject::kResetWithPreroll, 0u);
        destroyClothObjectSet(set);
        set = nullptr;
        model->release();
        model = nullptr;
    }
}

TEST_F(SkinnedClothTest, SubStepsPerFrameAndTheRemainder) {
    struct Case {
        float dt;
        std::vector<uint64_t> subSteps; // per frame after the reset
        float remainderGrowth;          // per frame
    };
    // One sub-step lasts 1/60. Frames of 1/30 each add 1/60 to the remainder. At 1/120 half a
    // sub-step is enough to run one, which leaves -1/120; the next frame brings that to 0 and runs
    // none.
    const Case cases[] = {
        {1.0f / 30.0f, {1, 1, 1, 1}, 1.0f / 60.0f}, // never more than one; the rest piles up
        {1.0f / 120.0f, {1, 0, 1, 0}, 0.0f},
        {1.0f / 60.0f, {1, 1, 1, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        ClothModelBuilder fresh;
        builder = std::move(fresh);
        record(1);
        CSkinnedClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr); // the reset leaves no remainder
        EXPECT_NEAR(cloth->getStepRemainder(), 0.0f, 1e-6f);
        std::vector<uint64_t> perFrame;
        for (size_t frame = 0; frame < c.subSteps.size(); ++frame) {
            const uint64_t before = cloth->getSubStepCount();
            cloth->stepSkinnedCloth(c.dt, nullptr);
            perFrame.push_back(cloth->getSubStepCount() - before);
        }
        EXPECT_EQ(perFrame, c.subSteps) << c.dt;
        if (c.remainderGrowth > 0.0f) {
            EXPECT_NEAR(cloth->getStepRemainder(), 4.0f * c.remainderGrowth, 1e-5f);
        }
        destroyClothObjectSet(set);
        set = nullptr;
        model->release();
        model = nullptr;
    }
}

TEST_F(SkinnedClothTest, DampingAndTheStepLimitShapeTheDisplacement) {
    struct Case {
        float damping, gravity;
        bool limit;
        float maxStep; // as given to setMaxStepDistance (stored times 1000)
        float expectedX, expectedDy;
    };
    // The square of one sub-step of 1/60 turns an acceleration into a displacement. Gravity 1.0
    // acts as 980 units per second squared, which gives -980 / 3600, about -0.272, in one
    // sub-step.
    const float h2 = 1.0f / 3600.0f;
    const Case cases[] = {
        {0.0f, 0.0f, false, 0.0f, 5.0f, 0.0f},
        {1.0f, 1.0f, false, 0.0f, 0.0f, -980.0f * h2}, // no velocity kept: only h² a
        {0.0f, 0.0f, true, 0.003f, 3.0f, 0.0f},       // 5 limited to 3
        {0.0f, 0.0f, true, 0.0008f, 5.0f, 0.0f},      // a limit of 0.8 (not above 1) limits nothing
    };
    for (const Case& c : cases) {
        ClothModelBuilder fresh;
        builder = std::move(fresh);
        ClothRecordSpec& spec = record(1);
        spec.setFloat(kDamping, c.damping);
        spec.setFloat(kGravity, c.gravity);
        CSkinnedClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->setStepDistanceLimitEnabled(c.limit);
        cloth->setMaxStepDistance(c.maxStep);
        cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
        Vector4 start = cloth->getPositions()[0];
        // The velocity follows from the last two positions, so a previous position 5 behind means
        // 5 units per sub-step along x. It is planted after the first step, because that one is
        // spent on the reset.
        cloth->getPreviousPositions()[0] = Vector4(start[0] - 5.0f, start[1], start[2], 1.0f);
        cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
        const Vector4 end = cloth->getPositions()[0];
        EXPECT_NEAR(end[0] - start[0], c.expectedX, 1e-4f) << c.damping << " " << c.maxStep;
        EXPECT_NEAR(end[1] - start[1], c.expectedDy, 1e-5f);
        destroyClothObjectSet(set);
        set = nullptr;
        model->release();
        model = nullptr;
    }
}

TEST_F(SkinnedClothTest, BlendWeightsHoldFreeParticlesAndKeepPinnedOnes) {
    ClothRecordSpec& spec = record(2);
    spec.setFloat(kGravity, 1.0f);
    spec.particles[0].particleFlags = kSkinnedParticlePinned;
    spec.ranges = {1, 1};
    spec.skins = {skin(0, {{4, 1.0f}})};
    // Weight 0 for both: a free particle stays where the step started.
    spec.chunkData.assign(8 + 8, 0);
    // The weights are found by chunk id and not by order: another chunk comes first. They begin at
    // byte 8 and fill the rest of the 16 bytes, one float for each of the two particles, and zero
    // bytes read as 0.0.
    spec.chunks = {{0x11111111u, 0}, {kSkinnedClothBlendChunk, 8}};
    CSkinnedClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    ASSERT_NE(cloth->getBlendWeights(), nullptr);
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    // Taken after the reset, so the comparison covers one plain step. Moving bone 4 in between
    // shows that weight 0 does not hold back the pinned particle.
    const Vector4 free = cloth->getPositions()[1];
    bones.current[4] = clothtest::translation(3, 4, 5);
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    EXPECT_EQ(cloth->getPositions()[1], free) << "gravity blended away";
    EXPECT_EQ(cloth->getPositions()[0], Vector4(3, 4, 5, 1)) << "the pinned particle keeps its skinned place";
}

TEST_F(SkinnedClothTest, SuspendedObjectsOnlyFollowTheirRoot) {
    ClothRecordSpec& spec = record(2);
    spec.setFloat(kGravity, 1.0f);
    CSkinnedClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    cloth->setActive(false);
    const Vector4 before = cloth->getPositions()[1];
    const uint64_t steps = cloth->getSubStepCount();
    bones.current[1] = clothtest::translation(50, 0, 0);
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    EXPECT_EQ(cloth->getPositions()[1], before);
    EXPECT_EQ(cloth->getSubStepCount(), steps);
    // Positions are relative to the root, so unchanged positions under a new root matrix mean that
    // the suspended cloth is carried along rigidly.
    EXPECT_EQ(cloth->getRootMatrix().row(3), Vector4(50, 0, 0, 1));
}

TEST_F(SkinnedClothTest, AcrossChildAndAngleConstraints) {
    // Particle 0 pinned at the top with child 1 below; 2 and 3 free and coincident, joined across.
    ClothRecordSpec& spec = record(4);
    spec.rest = {Vector4(0, 0, 0, 1), Vector4(0, -10, 0, 1), Vector4(5, 0, 0, 1), Vector4(7, 0, 0, 1)};
    // The fields run next across, previous across, parent, child, across length, child length,
    // flags. The child length sits with the parent, 10 here, and the across length with the second
    // particle of a pair, which is why particle 3 holds the 2.
    spec.particles[0] = {-1, -1, -1, 1, 0.0f, 10.0f, kSkinnedParticlePinned, 0};
    spec.particles[1] = {-1, -1, 0, -1, 0.0f, 0.0f, 0, 0};
    spec.particles[2].acrossNext = 3; // the rest frame: down (0, -1, 0), across (1, 0, 0)
    spec.particles[3].acrossPrev = 2;
    spec.particles[3].acrossLength = 2.0f;
    spec.setFloat(kAcross, 1.0f);
    spec.setFloat(kChild, 1.0f);
    // Elevation held at its rest value with gain 1.
    spec.setFloat(kElevationLower, 0.0f);
    spec.setFloat(kElevationUpper, 0.0f);
    spec.setFloat(kElevationGain, 1.0f);
    spec.setFloat(kAzimuthLower, 0.0f);
    CSkinnedClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    Vector4* p = cloth->getPositions();
    // The distance is the square root of 36 + 64, already the child length of 10. The length
    // constraint has nothing to correct, so the way back to (0, -10, 0) must come from the angle
    // limit.
    p[1] = Vector4(6, -8, 0, 1); // swung out to the side and 10 away
    // A pair at distance 0 has no direction to push along. The solver falls back to x and gives
    // the whole correction to particle 2, from 5 to 7.
    p[3] = p[2];
    cloth->solveSkinnedConstraints();
    EXPECT_NEAR(p[1][0], 0.0f, 0.05f) << "the angle limit turns the child back under its parent";
    EXPECT_NEAR(p[1][1], -10.0f, 0.05f);
    EXPECT_EQ(p[0], Vector4(0, 0, 0, 1)) << "the pinned parent stays";
    EXPECT_EQ(p[2], Vector4(7, 0, 0, 1)) << "coincident across neighbours: the first moves by 2 along x";
    EXPECT_EQ(p[3], Vector4(5, 0, 0, 1));
}

TEST_F(SkinnedClothTest, FramesRestFrameAndBoneOutput) {
    // A 2 x 2 sheet: 0 1 on top, 2 3 below; rows across, children down.
    builder.addVariant({0, 1, 2, 3, 4, -1, 6, 7});
    // Particle 3 drives bone 4 of the second skeleton, because its bone index carries the
    // second-skeleton bit.
    ClothRecordSpec& spec = builder.addSkinned(1, {2, 3, 5, int32_t(4u | kClothSecondSkeletonBit)});
    spec.rest = {Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 1), Vector4(0, -1, 0, 1), Vector4(1, -1, 0, 1)};
    spec.particles[0] = {1, -1, -1, 2, 0.0f, 1.0f, 0, 0};
    spec.particles[1] = {-1, 0, -1, 3, 1.0f, 1.0f, 0, 0};
    spec.particles[2] = {3, -1, 0, -1, 0.0f, 0.0f, 0, 0};
    spec.particles[3] = {-1, 2, 1, -1, 1.0f, 0.0f, 0, 0};
    spec.ranges.clear();
    model = builder.build();
    ClothModelBuilder secondBuilder;
    secondBuilder.addVariant({0, 1, 2, 3, 4});
    CModelData* second = secondBuilder.build();
    Matrix4 secondBones[8]{};
    instance.primary = {0, model, instanceBones, 8};
    instance.secondary = {0, second, secondBones, 8};
    set = createClothObjectSet(&instance, &bones, &heap, 0, false, true);
    ASSERT_NE(set, nullptr);
    auto* cloth = dynamic_cast<CSkinnedClothObject*>(set->getObject(kClothKindSkinned, 0));
    ASSERT_NE(cloth, nullptr);

    // Across is the first row and down the second; the third is their cross product, (1, 0, 0) x
    // (0, -1, 0) = (0, 0, -1).
    const Matrix4& rest = cloth->getRestFrame();
    EXPECT_EQ(rest.row(0), Vector4(1, 0, 0, 0));
    EXPECT_EQ(rest.row(1), Vector4(0, -1, 0, 0));
    EXPECT_EQ(rest.row(2), Vector4(0, 0, -1, 0));

    EXPECT_TRUE(cloth->isSkippedInVariant(0)) << "the variant lacks bone 5";
    bones.current[1] = clothtest::translation(0, 100, 0);
    // A recognisable value in the place of the missing bone: if the write were not skipped,
    // particle 2 would overwrite it.
    instanceBones[5] = clothtest::translation(9, 9, 9);
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    cloth->writeSkinnedBones(&instance);
    // Particle 0: u = down (0, -1, 0), v = across (1, 0, 0): x = (0, -1, 0), n = (0, 0, -1), t = (1, 0, 0).
    const Matrix4& frame = cloth->getFrame(0);
    EXPECT_EQ(frame.row(0), Vector4(0, -1, 0, 0));
    EXPECT_EQ(frame.row(1), Vector4(0, 0, -1, 0));
    EXPECT_EQ(frame.row(2), Vector4(1, 0, 0, 0));
    EXPECT_EQ(instanceBones[2].row(3), Vector4(0, 100, 0, 1)) << "frame times the root matrix";
    EXPECT_EQ(instanceBones[3].row(3), Vector4(1, 100, 0, 1));
    EXPECT_EQ(instanceBones[5].row(3), Vector4(9, 9, 9, 1)) << "a bone the variant lacks is not written";
    EXPECT_EQ(secondBones[4].row(3), Vector4(1, 99, 0, 1)) << "bit 31: the secondary instance";
    EXPECT_EQ(secondBones[4].row(2), Vector4(1, 0, 0, 0));

    S_CLOTH_BONE_TRANSFORM records[8]{};
    // The map is the identity for bones 0 to 4, so particle 1, which drives bone 3, lands in
    // record 3 with the same translation as in instanceBones.
    const int16_t map[5] = {0, 1, 2, 3, 4};
    cloth->writeSkinnedBoneTransforms(records, 8, map, 5);
    EXPECT_FLOAT_EQ(records[3].translation[0], 1.0f);
    EXPECT_FLOAT_EQ(records[3].translation[1], 100.0f);
    EXPECT_FLOAT_EQ(records[3].scale[0], 1.0f);
    EXPECT_FLOAT_EQ(records[3].scale[2], 1.0f);
    // Rows (0,-1,0), (0,0,-1), (1,0,0): a turn of 120 degrees about (-1, 1, -1) / sqrt(3).
    const float q[4] = {records[3].rotation[0], records[3].rotation[1], records[3].rotation[2],
                        records[3].rotation[3]};
    // q and -q are the same turn, so signs are tested through products. Half of 120 degrees is 60:
    // w is its cosine, 0.5, and each axis part is its sine over the root of 3, also 0.5, which
    // makes the products 0.25 in size.
    EXPECT_NEAR(std::fabs(q[3]), 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(q[0]), 0.5f, 1e-5f);
    EXPECT_NEAR(q[0] * q[1], -0.25f, 1e-5f) << "x and y of opposite signs";
    EXPECT_NEAR(q[0] * q[2], 0.25f, 1e-5f);
    second->release();
}

TEST_F(SkinnedClothTest, CoincidentNeighboursKeepThePreviousFrame) {
    ClothRecordSpec& spec = record(2);
    spec.rest = {Vector4(0, 0, 0, 1), Vector4(0, -1, 0, 1)};
    spec.particles[0] = {-1, -1, -1, 1, 0.0f, 1.0f, kSkinnedParticlePinned, 0};
    spec.particles[1] = {-1, -1, 0, -1, 0.0f, 0.0f, kSkinnedParticlePinned, 0};
    spec.ranges.clear();
    CSkinnedClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    // The single neighbour of each particle now lies at distance 0, and normalising that direction
    // would put NaN into the frame.
    cloth->getPositions()[1] = cloth->getPositions()[0];
    cloth->computeParticleFrames();
    for (uint32_t i = 0; i < 2; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_TRUE(std::isfinite(cloth->getFrame(i).at(r, c)));
    EXPECT_EQ(cloth->getFrame(1).row(0), Vector4(1, 0, 0, 0)) << "the rotation stays as it was";
}

TEST_F(SkinnedClothTest, ChainDepthEndsOnAParentLoop) {
    ClothRecordSpec& spec = record(3);
    spec.particles[0].parent = 1;
    spec.particles[1].parent = 0;
    spec.particles[2].parent = 1;
    CSkinnedClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    // Particles 0 and 1 are each other's parent, so an unbounded walk to the top would not end.
    // Both walks give 3, the number of particles, whether they start inside the loop or outside it
    // at particle 2.
    EXPECT_EQ(cloth->chainDepth(2), 3u);
    EXPECT_EQ(cloth->chainDepth(0), 3u);
}

TEST_F(SkinnedClothTest, RecordsTheStepCannotUseMakeNoObject) {
    // Spoils a fresh two-particle record and tells whether it was refused. A refusal means that
    // the set exists and its object does not; a set that failed as a whole does not count as one.
    const auto refused = [&](auto&& spoil) {
        ClothModelBuilder fresh;
        builder = std::move(fresh);
        ClothRecordSpec& spec = record(2);
        spoil(spec);
        CSkinnedClothObject* cloth = make();
        const bool none = set != nullptr && cloth == nullptr;
        destroyClothObjectSet(set);
        set = nullptr;
        model->release();
        model = nullptr;
        return none;
    };
    EXPECT_TRUE(refused([](ClothRecordSpec& s) { s.setFloat(kStepRate, 0.0f); }));
    EXPECT_TRUE(refused([](ClothRecordSpec& s) {
        s.chunkData.assign(4, 0); // one float for two particles
        s.chunks = {{kSkinnedClothBlendChunk, 0}};
    }));
    EXPECT_TRUE(refused([](ClothRecordSpec& s) {
        s.chunkData.assign(8, 0);
        s.chunks = {{0x1234u, 12}}; // past the data
    }));
    // The negative weight makes source 5 a particle, and the record has just two.
    EXPECT_TRUE(refused([](ClothRecordSpec& s) { s.skins = {skin(0, {{5, -1.0f}})}; }));
    EXPECT_TRUE(refused([](ClothRecordSpec& s) {
        s.skins = {skin(0, {{0, 1.0f}})};
        s.skins[0].sourceCount = 5;
    }));
    // The counter-check: two floats for two particles are accepted, so the refusals above come
    // from what was spoiled and not from the basic record.
    EXPECT_FALSE(refused([](ClothRecordSpec& s) {
        s.chunkData.assign(8, 0);
        s.chunks = {{kSkinnedClothBlendChunk, 0}};
    })) << "a chunk that fits is taken";
}

TEST_F(SkinnedClothTest, WindDragsFreeParticlesUnlessReduced) {
    struct Case {
        float windReduction;
        bool pushed;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.5f, true}, Case{1.0f, false}}) {
        ClothModelBuilder fresh;
        builder = std::move(fresh);
        ClothRecordSpec& spec = record(1);
        spec.setFloat(kParams + 4, 0.5f); // total drag
        spec.setFloat(kParams + 8, 0.5f); // tangential drag (the normal is zero: all of it acts)
        spec.setFloat(kParams + 80, c.windReduction);
        CSkinnedClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->setWind(Vector3(600.0f, 0.0f, 0.0f));
        cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
        // The wind already blows during the reset step, so the distance is measured from the
        // position after it and covers one plain step. The test checks that the particle moves
        // downwind, not how far.
        const float x = cloth->getPositions()[0][0];
        cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
        const float moved = cloth->getPositions()[0][0] - x;
        if (c.pushed) {
            EXPECT_GT(moved, 0.0f) << c.windReduction;
        } else {
            EXPECT_NEAR(moved, 0.0f, 1e-6f);
        }
        destroyClothObjectSet(set);
        set = nullptr;
        model->release();
        model = nullptr;
    }
}

TEST_F(SkinnedClothTest, FreeParticlesStayOutOfColliders) {
    // A ball of radius 50 whose top is at y = -10; a particle just above it falls fast.
    builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
    const uint32_t group = builder.addColliderGroup(
        1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 1, clothtest::scaled(50, 50, 50, Vector3(0, -60, 0)))});
    ClothRecordSpec& spec = builder.addSkinned(1, {2}, {group});
    spec.rest = {Vector4(0, -9, 0, 1)};
    spec.setByte(kIterations, 1);
    model = builder.build();
    instance.primary = {0, model, instanceBones, 8};
    set = createClothObjectSet(&instance, &bones, &heap, 0, false, true);
    ASSERT_NE(set, nullptr);
    auto* cloth = dynamic_cast<CSkinnedClothObject*>(set->getObject(kClothKindSkinned, 0));
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->getColliderCount(), 1u);
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    Vector4& p = cloth->getPositions()[0];
    // A previous position 5 higher gives a fall of 5 per sub-step: from -9 the particle would
    // reach -14, which is 4 below the top of the ball.
    cloth->getPreviousPositions()[0] = Vector4(p[0], p[1] + 5.0f, p[2], 1.0f);
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    const float dx = p[0], dy = p[1] + 60.0f, dz = p[2];
    EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), 50.0f - 1e-3f) << "y " << p[1];
    EXPECT_LT(p[1], -9.0f) << "it did fall";
}

TEST_F(SkinnedClothTest, TheStepAfterAResetRequestClearsIt) {
    builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
    const uint32_t group = builder.addColliderGroup(
        1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 1, clothtest::scaled(50, 50, 50, Vector3(0, -60, 0)))});
    builder.addSkinned(1, {2}, {group}).rest = {Vector4(0, -9, 0, 1)};
    model = builder.build();
    instance.primary = {0, model, instanceBones, 8};
    set = createClothObjectSet(&instance, &bones, &heap, 0, false, true);
    ASSERT_NE(set, nullptr);
    auto* cloth = dynamic_cast<CSkinnedClothObject*>(set->getObject(kClothKindSkinned, 0));
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->getColliderCount(), 1u);
    EXPECT_FALSE(cloth->isReadyToStep()) << "a new object waits for its first reset";
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    EXPECT_TRUE(cloth->isReadyToStep());
    // A later request waits for the next step, which serves it and clears it.
    cloth->requestReset();
    EXPECT_FALSE(cloth->isReadyToStep());
    cloth->stepSkinnedCloth(1.0f / 60.0f, nullptr);
    EXPECT_TRUE(cloth->isReadyToStep());
}

TEST_F(SkinnedClothTest, DoubleBufferedObjectsSkinFromSnapshotsAndAlternateOutputs) {
    ClothRecordSpec& spec = record(2);
    spec.setFloat(kGravity, 1.0f);
    spec.ranges = {1, 1};
    spec.skins = {skin(0, {{4, 1.0f}})};
    model = builder.build();
    instance.primary = {0, model, instanceBones, 8};
    set = createClothObjectSet(&instance, &bones, &heap, 0, true, true);
    ASSERT_NE(set, nullptr);
    auto* cloth = dynamic_cast<CSkinnedClothObject*>(set->getObject(kClothKindSkinned, 0));
    ASSERT_NE(cloth, nullptr);
    ASSERT_TRUE(cloth->isDoubleBuffered());
    // The root comes from the bone source and bone 4 from the snapshot: 30 - 10 gives the y of 20
    // expected below.
    bones.current[1] = clothtest::translation(0, 10, 0);
    float freeY[2] = {};
    for (int frame = 0; frame < 2; ++frame) {
        // The snapshot carries the instance's bone matrices: the kinematic particle follows them.
        instanceBones[4] = clothtest::translation(float(frame), 30, 0);
        // The snapshot has to be published before the step that uses it, in each frame; otherwise
        // the second frame would not see bone 4 move from x = 0 to 1.
        cloth->publishSnapshot(&instance);
        set->stepAllWithSnapshots(0, 1.0f / 60.0f);
        // Index 0 is the newest result in both frames and index 1 the one before it, although the
        // buffers swap roles between steps.
        EXPECT_EQ(cloth->getOutputBuffer(0)[0], Vector4(float(frame), 20, 0, 1)) << frame;
        freeY[frame] = cloth->getOutputBuffer(0)[1][1];
    }
    EXPECT_EQ(cloth->getOutputBuffer(1)[0], Vector4(0, 20, 0, 1)) << "the other buffer holds the frame before";
    EXPECT_LT(freeY[1], freeY[0]) << "the free particle carries on from the last result";
}

} // namespace skinned_cloth_test
