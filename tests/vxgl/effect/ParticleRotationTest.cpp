// Rotation operators and torque sources on one particle of a hand-made node layout.
#include "vxgl/effect/ParticleRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/effect/EffectElement.h"

namespace {

using namespace vxgl;

// Byte offsets into m_particle, chosen so that no two fields overlap: a matrix takes 64 bytes and
// a vector 16, so 32 + 64 = 96, 96 + 64 = 160 and so on, up to the parent pointer at 416, which
// ends at 424 inside the 448-byte buffer. They are all multiples of 16, which keeps the fields
// aligned with the buffer. A new field must fit the same chain.
constexpr int32_t kAOffset = 32, kInverseOffset = 96, kWorldOffset = 160, kSpawnOffset = 224,
                  kDirectionOffset = 288, kSpinOffset = 304, kMomentsOffset = 320, kPivotOffset = 336,
                  kParentRotationOffset = 352, kParentOffset = 416;

// A source record holds its value at +16; the test's source operations answer it.
void evaluateStored(uint8_t* source, uint8_t*, uint8_t*, float* out) { std::memcpy(out, source + 16, 16); }
// Just the second entry does anything here; the other three are empty, so the value a source
// yields depends on nothing but the 16 bytes the test stored. Those bytes must lie inside the
// record that holds the source.
const S_ROTATION_SOURCE_OPS kStoredSources = {[](uint8_t*) {}, evaluateStored, [](uint8_t*) {},
                                              [](uint8_t*, uint8_t*, uint8_t*, float*, float) {}};

// Operators find a particle's fields through the offset table in the node, not through fixed
// positions. A test therefore writes inputs into m_particle at the offsets above, runs an operator
// through apply() and reads the results back from the same buffer. SetUp rebuilds both buffers, so
// nothing carries over between tests, though it does between two apply() calls inside one test.
class ParticleRotationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(m_node, 0, sizeof m_node);
        // The zeros left by memset would be usable offsets, pointing at the particle's first byte.
        // Filling the table with -1 first keeps the ids that are not listed below from aliasing
        // real data.
        for (int32_t a = 0; a < kElementAttributeCount; ++a)
            setField(a, -1);
        // Pairs of attribute id and byte offset. The ids are what the operators look up, while the
        // offsets are this test's own choice, so the two columns can be changed independently.
        const std::pair<int32_t, int32_t> fields[] = {
            {7, kAOffset},        {8, kInverseOffset},    {5, kWorldOffset},
            {12, kSpawnOffset},   {10, kDirectionOffset}, {11, kSpinOffset},
            {16, kMomentsOffset}, {15, kPivotOffset},     {18, kParentRotationOffset},
            {27, kParentOffset}};
        for (auto [id, offset] : fields)
            setField(id, offset);
        std::memset(m_particle, 0, sizeof m_particle);
        // A zeroed matrix is singular and stays zero under any turn, so the orientation and its
        // inverse have to start as identities. The world and spawn matrices stay zero until a test
        // or an operator writes them.
        setMatrix(kAOffset, Matrix4::identity());
        setMatrix(kInverseOffset, Matrix4::identity());
        setRotationSourceOps(&kStoredSources);
    }
    // The source operations are set through a free function and so outlive the fixture. Clearing
    // them keeps later tests from running with this file's table.
    void TearDown() override { setRotationSourceOps(nullptr); }

    void setField(int32_t id, int32_t offset) { std::memcpy(m_node + kElementAttributes + 4 * id, &offset, 4); }
    void setMatrix(int32_t at, const Matrix4& m) { std::memcpy(m_particle + at, m.raw(), 64); }
    Matrix4 matrixAt(int32_t at) const {
        Matrix4 m;
        std::memcpy(m.raw(), m_particle + at, 64);
        return m;
    }
    // Copies as many floats as the list holds, so a shorter list would leave the rest of the field
    // as it was. vectorAt() reads four regardless.
    void setVector(int32_t at, std::initializer_list<float> v) { std::memcpy(m_particle + at, v.begin(), 4 * v.size()); }
    std::vector<float> vectorAt(int32_t at) const {
        std::vector<float> v(4);
        std::memcpy(v.data(), m_particle + at, 16);
        return v;
    }

    // An operator record of the kind with room for a source and nested records.
    std::vector<uint8_t> operatorRecord(int32_t kind) {
        // The zero fill matters: an operator nested at +16 then has kind 0, and a source value at
        // +48 reads as the zero vector until a test writes it.
        std::vector<uint8_t> record(128, 0);
        std::memcpy(record.data() + 4, &kind, 4);
        return record;
    }
    void apply(std::vector<uint8_t>& record, float dt) {
        // ASSERT_TRUE in a helper returns from the helper alone, so after a failed bind the
        // operator is not applied but the calling test carries on. Binding happens on each call,
        // which lets a test edit the record between two calls.
        ASSERT_TRUE(bindRotationOperator(record.data()));
        applyRotationOperator(record.data(), m_node, m_particle, dt);
    }

    alignas(8) uint8_t m_node[kKindElementHeaderBytes];
    alignas(16) uint8_t m_particle[448];
};

void expectMatrixNear(const Matrix4& got, const Matrix4& want, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.at(r, c), want.at(r, c), 1e-5f) << what << " (" << r << ", " << c << ")";
}

TEST(ParticleTurn, ZeroTurnsNothingAndAUnitStepTurnsFortyFiveDegrees) {
    Matrix4 a = Matrix4::identity();
    a.row(3) = Vector4(4, 5, 6, 1);
    const float zero[4] = {0, 0, 0, 0};
    turnOrientation(a, zero, 0.25f);
    // The expected matrix carries the translation as well, so the zero case also shows that row 3
    // is left alone.
    Matrix4 want = Matrix4::identity();
    want.row(3) = Vector4(4, 5, 6, 1);
    expectMatrixNear(a, want, "zero");
    const float w[4] = {0, 0, 2, 0};
    turnOrientation(a, w, 0.5f);
    // Row 0 of a turn about z is (cos, sin, 0, 0), so atan2 of its first two elements gives the
    // angle back. With w = 2 and dt = 0.5 the product is 1, and the turn is atan 1 = 0.785.
    const float angle = std::atan2(a.at(0, 1), a.at(0, 0));
    EXPECT_NEAR(angle, 0.78539816f, 1e-5f) << "atan 1, not 1 radian";
    EXPECT_EQ(a.at(3, 0), 4.0f) << "the translation row stays";
}

TEST_F(ParticleRotationTest, AlignAxisKeepsAnAlignedAxisAndFlipsTwoRowsForTheOpposite) {
    std::vector<uint8_t> record = operatorRecord(ROTATION_ALIGN_AXIS);
    // Byte 16 names the matrix row to be aligned and byte 18 the second row that is negated when
    // the direction is exactly opposite.
    record[16] = 0;
    record[18] = 2;
    // The length 3 is deliberate: a direction of any length other than zero should count by its
    // heading alone.
    setVector(kDirectionOffset, {3, 0, 0, 0});
    apply(record, 0.1f);
    expectMatrixNear(matrixAt(kAOffset), Matrix4::identity(), "aligned");

    setVector(kDirectionOffset, {-1, 0, 0, 0});
    apply(record, 0.1f);
    // For opposite vectors the cross product is zero and gives no turning axis. Negating two rows
    // is a half turn about the third, here y; negating one row would mirror the frame.
    Matrix4 flipped = Matrix4::identity();
    flipped.row(0) = Vector4(-1, 0, 0, 0);
    flipped.row(2) = Vector4(0, 0, -1, 0);
    expectMatrixNear(matrixAt(kAOffset), flipped, "opposite");

    // The flipped matrix from the step before is still in the particle, so the quarter turn needs
    // a fresh start.
    setMatrix(kAOffset, Matrix4::identity());
    setVector(kDirectionOffset, {0, 2, 0, 0});
    apply(record, 0.1f);
    const Matrix4 turned = matrixAt(kAOffset);
    EXPECT_NEAR(turned.at(0, 1), 1.0f, 1e-5f) << "row 0 now points along the direction";
    EXPECT_NEAR(turned.at(1, 0), -1.0f, 1e-5f) << "the frame turned with it";
}

TEST_F(ParticleRotationTest, TurnToSourceIgnoresTargetsWithinTwoDegrees) {
    std::vector<uint8_t> record = operatorRecord(ROTATION_TURN_TO_SOURCE);
    const float axis[3] = {1, 0, 0};
    std::memcpy(record.data() + 16, axis, 12);
    // 0.03 radians is 1.72 degrees, just inside the two-degree limit. The source sits at +32 of
    // the operator record and its value 16 bytes further on, at +48.
    const float nearTarget[4] = {std::cos(0.03f), std::sin(0.03f), 0, 0};
    std::memcpy(record.data() + 32 + 16, nearTarget, 16);
    apply(record, 0.1f);
    expectMatrixNear(matrixAt(kAOffset), Matrix4::identity(), "1.7 degrees off");
    // This target is about 0.57 degrees away from the exact opposite, where the turning axis is
    // poorly defined. It is expected to be ignored just like a target that is nearly aligned.
    const float opposite[4] = {-1, 0.01f, 0, 0};
    std::memcpy(record.data() + 32 + 16, opposite, 16);
    apply(record, 0.1f);
    expectMatrixNear(matrixAt(kAOffset), Matrix4::identity(), "near the opposite");
    // The matrix is still the identity after the two ignored targets, so the whole quarter turn
    // from x to z comes from this step. The length 5 must not affect it.
    const float target[4] = {0, 0, 5, 0};
    std::memcpy(record.data() + 32 + 16, target, 16);
    apply(record, 0.1f);
    EXPECT_NEAR(matrixAt(kAOffset).at(0, 2), 1.0f, 1e-5f) << "the local x axis now points at the target";
}

TEST_F(ParticleRotationTest, AZeroAxisTurnsNothing) {
    // The axis at +16 keeps its zeros from operatorRecord(). Normalizing it would divide zero by
    // zero, and the resulting NaN would spread through the matrix, hence the separate isnan check
    // that names the kind.
    for (int32_t kind : {ROTATION_TURN_AXIS_TO_SOURCE, ROTATION_TURN_TO_SOURCE}) {
        std::vector<uint8_t> record = operatorRecord(kind);
        const float target[4] = {0, 1, 0, 0};
        std::memcpy(record.data() + 32 + 16, target, 16);
        apply(record, 0.1f);
        expectMatrixNear(matrixAt(kAOffset), Matrix4::identity(), "zero axis");
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_FALSE(std::isnan(matrixAt(kAOffset).at(r, c))) << kind;
    }
}

TEST_F(ParticleRotationTest, TurnAxisToSourceTurnsTheWholeMatrix) {
    std::vector<uint8_t> record = operatorRecord(ROTATION_TURN_AXIS_TO_SOURCE);
    const float axis[3] = {0, 1, 0};
    std::memcpy(record.data() + 16, axis, 12);
    const float target[4] = {1, 0, 0, 0};
    std::memcpy(record.data() + 32 + 16, target, 16);
    Matrix4 a = Matrix4::identity();
    // The turn that takes y to x also takes this translation (0, 2, 0) to (2, 0, 0).
    // turnOrientation() differs here, since it leaves row 3 in place.
    a.row(3) = Vector4(0, 2, 0, 1);
    setMatrix(kAOffset, a);
    apply(record, 0.1f);
    const Matrix4 turned = matrixAt(kAOffset);
    EXPECT_NEAR(turned.at(1, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(turned.at(3, 0), 2.0f, 1e-5f) << "the translation row turns too";
}

TEST_F(ParticleRotationTest, DampingTorqueAddsMinusTheSpin) {
    std::vector<uint8_t> torque(64, 0);
    const int32_t kind = TORQUE_DAMPING;
    std::memcpy(torque.data() + 4, &kind, 4);
    // One factor for each of the four spin components. The 0.5 sets the last apart from the
    // others: spin (1, -2, 3, 4) gives (-1, 2, -3, -4 * 0.5 = -2).
    const float p[4] = {1, 1, 1, 0.5f};
    std::memcpy(torque.data() + 16, p, 16);
    setVector(kSpinOffset, {1, -2, 3, 4});
    ASSERT_TRUE(bindTorqueSource(torque.data()));
    float accumulator[4] = {0, 0, 0, 0};
    applyTorqueSource(torque.data(), m_node, m_particle, accumulator, 0.1f);
    EXPECT_FLOAT_EQ(accumulator[0], -1.0f);
    EXPECT_FLOAT_EQ(accumulator[1], 2.0f);
    EXPECT_FLOAT_EQ(accumulator[2], -3.0f);
    EXPECT_FLOAT_EQ(accumulator[3], -2.0f);
}

TEST_F(ParticleRotationTest, RigidBodyStepsKeepAFreeSpinAndTheInverse) {
    // Equal moments and no torque: the spin stays, the orientation turns by atan |w dt| and field
    // 8 follows as its inverse.
    for (int32_t kind : {ROTATION_RIGID_BODY, ROTATION_RIGID_BODY_GYRO}) {
        // Both kinds run on the same particle, so the orientation, its inverse and the spin must
        // be put back before the second pass.
        setMatrix(kAOffset, Matrix4::identity());
        setMatrix(kInverseOffset, Matrix4::identity());
        setVector(kMomentsOffset, {2, 2, 2, 0});
        setVector(kSpinOffset, {0, 0, 1, 0});
        std::vector<uint8_t> record = operatorRecord(kind);
        apply(record, 0.5f);
        const std::vector<float> w = vectorAt(kSpinOffset);
        EXPECT_NEAR(w[2], 1.0f, 1e-5f) << kind;
        EXPECT_NEAR(w[0], 0.0f, 1e-5f) << kind;
        const Matrix4 a = matrixAt(kAOffset);
        // The spin is 1 and dt is 0.5, so the angle is atan 0.5 = 0.4636 and not 0.5.
        EXPECT_NEAR(std::atan2(a.at(0, 1), a.at(0, 0)), std::atan(0.5f), 1e-5f) << kind;
        Matrix4 product;
        Matrix4::multiply(&product, a, matrixAt(kInverseOffset));
        expectMatrixNear(product, Matrix4::identity(), "A times field 8");
    }
}

TEST_F(ParticleRotationTest, TheFirstRigidBodyStepKeepsAFreeSpinOnUnequalMoments) {
    // Without torque the drive w (Omega I) vanishes whatever the moments, so the spin stays.
    setVector(kMomentsOffset, {1, 2, 3, 0});
    setVector(kSpinOffset, {1, 1, 0, 0});
    std::vector<uint8_t> record = operatorRecord(ROTATION_RIGID_BODY);
    apply(record, 0.1f);
    const std::vector<float> w = vectorAt(kSpinOffset);
    EXPECT_NEAR(w[0], 1.0f, 1e-5f);
    EXPECT_NEAR(w[1], 1.0f, 1e-5f);
    EXPECT_NEAR(w[2], 0.0f, 1e-5f);
}

TEST_F(ParticleRotationTest, RigidBodyTorqueChildrenSpinTheParticleUp) {
    // A constant torque (0, 0, 2) on moments 2 adds dt * 1 to the spin about z.
    std::vector<uint8_t> record(96, 0);
    const int32_t kind = ROTATION_RIGID_BODY, one = 1, torqueKind = TORQUE_CONSTANT;
    std::memcpy(record.data() + 4, &kind, 4);
    std::memcpy(record.data() + 16, &one, 4);
    // A child link is relative to its own position: the word at 20 holds 28, and 20 + 28 = 48 is
    // where the torque record starts. Its kind is then at 52 and its vector at 64, inside the 96
    // bytes. The word at 16 is the number of children.
    const int32_t link = 48 - 20;
    std::memcpy(record.data() + 20, &link, 4);
    std::memcpy(record.data() + 48 + 4, &torqueKind, 4);
    const float torque[4] = {0, 0, 2, 0};
    std::memcpy(record.data() + 48 + 16, torque, 16);
    setVector(kMomentsOffset, {2, 2, 2, 0});
    ASSERT_TRUE(bindRotationOperator(record.data()));
    applyRotationOperator(record.data(), m_node, m_particle, 0.25f);
    EXPECT_NEAR(vectorAt(kSpinOffset)[2], 0.25f, 1e-5f);
}

TEST_F(ParticleRotationTest, ParentKindsWithoutAParentUseTheIdentity) {
    std::vector<uint8_t> record = operatorRecord(ROTATION_THEN_SPAWN_PARENT);
    // The nested operator at +16 is kind 0.
    Matrix4 spawn = Matrix4::identity();
    spawn.row(3) = Vector4(1, 2, 3, 1);
    setMatrix(kSpawnOffset, spawn);
    storePointer(m_particle + kParentOffset, nullptr);
    apply(record, 0.1f);
    expectMatrixNear(matrixAt(kWorldOffset), spawn, "W = A x M x identity");

    std::vector<uint8_t> second = operatorRecord(ROTATION_THEN_PARENT_SECOND);
    // This field is still zero from SetUp, and multiplying by it would wipe out the result, so it
    // needs an explicit identity.
    setMatrix(kParentRotationOffset, Matrix4::identity());
    apply(second, 0.1f);
    expectMatrixNear(matrixAt(kWorldOffset), spawn, "no parent, identity rotation");
}

TEST_F(ParticleRotationTest, PivotOperatorsMoveTheWorldTranslation) {
    Matrix4 world = Matrix4::identity();
    // The pivot (1, 0, 0) is carried by the world rotation before it is added: one times row 0 is
    // (0, 1, 0), and the translation goes from (10, 0, 0) to (10, 1, 0). With an unturned pivot it
    // would be (11, 0, 0).
    world.row(0) = Vector4(0, 1, 0, 0);
    world.row(1) = Vector4(-1, 0, 0, 0);
    world.row(3) = Vector4(10, 0, 0, 1);
    setMatrix(kWorldOffset, world);
    setVector(kPivotOffset, {1, 0, 0, 0});
    std::vector<uint8_t> record = operatorRecord(ROTATION_THEN_PIVOT);
    apply(record, 0.1f);
    const std::vector<float> expected = {10, 1, 0, 1};
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(matrixAt(kWorldOffset).at(3, c), expected[size_t(c)]) << c;
}

TEST_F(ParticleRotationTest, UnknownKindsAreNotBound) {
    // The number of kinds is one past the last usable kind, the smallest value that must be
    // refused.
    std::vector<uint8_t> record = operatorRecord(kRotationOperatorKinds);
    EXPECT_FALSE(bindRotationOperator(record.data()));
    std::vector<uint8_t> nested = operatorRecord(ROTATION_THEN_COPY);
    const int32_t bad = -1;
    std::memcpy(nested.data() + 16 + 4, &bad, 4);
    // Binding the outer operator succeeds even though its nested one has a bad kind.
    // verifyRotationOperator() is stricter and refuses the same record, as the "nested kind -1"
    // case below shows.
    ASSERT_TRUE(bindRotationOperator(nested.data()));
    applyRotationOperator(nested.data(), m_node, m_particle, 0.1f);
    expectMatrixNear(matrixAt(kWorldOffset), Matrix4::identity(),
                     "the unbound nested operator does nothing; W = A");
    EXPECT_FALSE(bindTorqueSource(record.data()));
}

} // namespace

namespace {

using namespace vxgl;

TEST(RotationOperatorCheck, RefusesRecordsThatReachOutside) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<std::pair<uint32_t, int32_t>> words;
        std::vector<std::pair<uint32_t, uint8_t>> bytes;
        bool ok;
    };
    // Each case lists what differs from a zeroed 160-byte block, as an offset and a value. Link 44
    // at offset 20 leads to a child at 64, whose kind is at 68; link 4000 leads to 4020, outside
    // the block. The last case asks for particle offset 400, while the check is told the particle
    // has 256 bytes.
    const Case cases[] = {
        {"align with rows 0 and 2", ROTATION_ALIGN_AXIS, {}, {{16, 0}, {18, 2}}, true},
        {"axis index 4", ROTATION_ALIGN_AXIS, {}, {{17, 4}}, false},
        {"kind 19", 19, {}, {}, false},
        {"nested kind -1", ROTATION_THEN_COPY, {{20, -1}}, {}, false},
        {"nested none", ROTATION_THEN_COPY, {}, {}, true},
        {"rigid body child outside", ROTATION_RIGID_BODY, {{16, 1}, {20, 4000}}, {}, false},
        {"rigid body torque kind 12", ROTATION_RIGID_BODY, {{16, 1}, {20, 44}, {68, 12}}, {}, false},
        {"rigid body with a damping torque", ROTATION_RIGID_BODY, {{16, 1}, {20, 44}, {68, 2}}, {}, true},
        {"scaled torque field past the particle", ROTATION_RIGID_BODY, {{16, 1}, {20, 44}, {68, 10}, {80, 400}}, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(160, 0);
        std::memcpy(block.data() + 4, &c.kind, 4);
        for (auto [at, value] : c.words)
            std::memcpy(block.data() + at, &value, 4);
        for (auto [at, value] : c.bytes)
            block[at] = value;
        std::string error;
        EXPECT_EQ(verifyRotationOperator(block.data(), uint32_t(block.size()), 0, 256, &error), c.ok) << c.what << ": " << error;
    }
}

} // namespace
