// The instance set-up program on a hand-made node layout: both passes, placements, pairs, colour
// bytes, the parent reference and the scaled parameters with their pivot and area steps.
#include "vxgl/effect/InstanceSetupProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/effect/EffectElement.h"

namespace {

using namespace vxgl;

constexpr int32_t kColour = 24, kWorld = 32, kPosition = 96, kLocal = 112, kLocalPosition = 176, kLocalCopy = 192,
                  kSpawn = 208, kDirection = 272, kVelocity = 288, kPivot = 320, kArea = 336, kParentRotation = 352,
                  kParent = 416, kSize = 424, kRed = 440, kRecord = 480;

const S_SETUP_GENERATOR_OPS kGenerator = {
    [](const uint8_t*) { return 2.0f; },
    [](const uint8_t*) { return 3.0f; },
    [](const uint8_t*, int32_t role) { return 10.0f + float(role); },
    [](const uint8_t*, int32_t channel) { return 0.25f * float(channel); },
    [](const uint8_t*) { return Vector4(0, 0, 1, 0); },
    [](const uint8_t*) { return Vector4(0, 5, 0, 0); },
    [](const uint8_t*) { return Matrix4::identity(); },
};

class InstanceSetupProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(m_node, 0, sizeof m_node);
        for (int32_t a = 0; a < kElementAttributeCount; ++a)
            setField(a, -1);
        const std::pair<int32_t, int32_t> fields[] = {
            {1, kColour},        {5, kWorld},       {6, kPosition},  {7, kLocal},   {9, kLocalPosition},
            {20, kLocalCopy},    {12, kSpawn},      {10, kDirection}, {11, kVelocity}, {15, kPivot},
            {16, kArea},         {18, kParentRotation}, {27, kParent}, {33, kSize},  {34, kSize + 4},
            {36, kRed},          {37, kRed + 4},    {38, kRed + 8},  {39, kRed + 12}, {4, kRecord - 8}};
        for (auto [id, offset] : fields)
            setField(id, offset);
        const int32_t link = int32_t(kKindElementHeaderBytes) - int32_t(kElementParameters);
        std::memcpy(m_node + kElementParameters, &link, 4);
        std::memset(m_instance, 0, sizeof m_instance);
    }
    void TearDown() override { setSetupGeneratorOps(nullptr); }

    void setField(int32_t id, int32_t offset) { std::memcpy(m_node + kElementAttributes + 4 * id, &offset, 4); }
    uint8_t* stored(int32_t offset) { return m_node + kKindElementHeaderBytes + offset; }
    void setFlags(uint32_t flags) { std::memcpy(m_node + kElementFlags, &flags, 4); }

    std::vector<uint8_t> program(std::initializer_list<std::pair<int16_t, int16_t>> steps) {
        std::vector<uint8_t> words(4 + 4 * steps.size());
        const uint32_t count = uint32_t(steps.size());
        std::memcpy(words.data(), &count, 4);
        size_t i = 0;
        for (auto [op, operand] : steps) {
            std::memcpy(words.data() + 4 + 4 * i, &op, 2);
            std::memcpy(words.data() + 6 + 4 * i, &operand, 2);
            ++i;
        }
        return words;
    }
    void setup(const std::vector<uint8_t>& words, const Matrix4& spawn, const Vector4& position,
               uint8_t* parent = nullptr) {
        runSetupProgram(words.data(), m_node, m_instance, nullptr, spawn, position, parent);
    }
    std::vector<float> floats(int32_t at, int n) const {
        std::vector<float> v(static_cast<size_t>(n));
        std::memcpy(v.data(), m_instance + at, 4 * size_t(n));
        return v;
    }
    void putFloats(uint8_t* at, std::initializer_list<float> v) { std::memcpy(at, v.begin(), 4 * v.size()); }

    alignas(8) uint8_t m_node[kKindElementHeaderBytes + 512];
    alignas(16) uint8_t m_instance[512];
};

void expectFloats(const std::vector<float>& got, std::initializer_list<float> want, const char* what) {
    size_t i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[i], w, 1e-5f) << what << " [" << i << "]";
        ++i;
    }
}

TEST_F(InstanceSetupProgramTest, AnEmptyProgramLeavesTheInstanceAlone) {
    std::memset(m_instance, 0x5A, sizeof m_instance);
    const std::vector<uint8_t> before(m_instance, m_instance + sizeof m_instance);
    const std::vector<uint8_t> empty = program({});
    setup(empty, Matrix4::identity(), Vector4(1, 2, 3, 1));
    runFinishProgram(empty.data(), m_node, m_instance);
    EXPECT_EQ(std::memcmp(before.data(), m_instance, sizeof m_instance), 0);
}

TEST_F(InstanceSetupProgramTest, TheFinishingPassCopiesThePartnerBeforeItPlaces) {
    Matrix4 spawn;
    Matrix4::rotationAxis(&spawn, Vector3(0, 1, 0), 1.5707964f);
    const std::vector<uint8_t> words = program({{SETUP_PLACEMENT, 5}, {SETUP_COPY_VECTOR_PAIR, 9}});
    setup(words, spawn, Vector4(7, 8, 9, 1));
    expectFloats(floats(kPosition, 4), {7, 8, 9, 1}, "P without a parent");
    // The set-up copied field 20 (zero) over L; give 20 a local point and finish.
    putFloats(m_instance + kLocalCopy, {1, 0, 0, 1});
    runFinishProgram(words.data(), m_node, m_instance);
    expectFloats(floats(kLocalPosition, 4), {1, 0, 0, 1}, "L from its partner");
    // M is the spawn rotation with the spawn position as translation: (1, 0, 0) turns to (0, 0, -1).
    expectFloats(floats(kPosition, 4), {7, 8, 8, 1}, "P = L x M");
}

TEST_F(InstanceSetupProgramTest, PlacementsWithoutAParentKeepTheSpawnPosition) {
    Matrix4 spawn;
    Matrix4::rotationAxis(&spawn, Vector3(0, 0, 1), 0.7f);
    spawn.row(3) = Vector4(4, 0, 0, 1);
    for (int16_t variant : {0, 1, 5, 6, 7}) {
        std::memset(m_instance, 0, sizeof m_instance);
        const std::vector<uint8_t> words = program({{SETUP_PLACEMENT, variant}});
        setup(words, spawn, Vector4(1, 2, 3, 1));
        expectFloats(floats(kPosition, 4), {1, 2, 3, 1}, "P");
        // Finishing from the stored local values gives the same world position back.
        putFloats(m_instance + kPosition, {0, 0, 0, 0});
        runFinishProgram(words.data(), m_node, m_instance);
        if (variant >= 5)
            expectFloats(floats(kPosition, 4), {1, 2, 3, 1}, "finished P");
    }
}

TEST_F(InstanceSetupProgramTest, ColourBytesUnpackAndPackBack) {
    struct Case {
        uint32_t byte;
        float value;
    };
    for (const Case& c : {Case{255, 1.0f}, Case{128, 2057.0f / 4096.0f}, Case{0, 0.0f}}) {
        EXPECT_EQ(unpackColourByte(c.byte), c.value) << c.byte;
        EXPECT_EQ(packColourChannel(c.value), c.byte) << c.byte;
    }
    EXPECT_EQ(packColourChannel(-0.5f), 0);
    EXPECT_EQ(packColourChannel(3.0f), 255);
    EXPECT_EQ(packColourChannel(std::nanf("")), 0);

    // Through the program: byte 2 is red, byte 3 alpha.
    const uint8_t packed[4] = {0, 0, 128, 255};
    std::memcpy(m_instance + kColour, packed, 4);
    const std::vector<uint8_t> words = program({{SETUP_COLOUR_FROM_BYTES, 0}, {SETUP_COLOUR_FROM_BYTES, 3}});
    setup(words, Matrix4::identity(), Vector4(0, 0, 0, 1));
    EXPECT_EQ(floats(kRed, 4)[0], 2057.0f / 4096.0f);
    EXPECT_EQ(floats(kRed, 4)[3], 1.0f);
    putFloats(m_instance + kRed, {0.25f, 0, 0, 0.0f});
    runFinishProgram(words.data(), m_node, m_instance);
    EXPECT_EQ(m_instance[kColour + 2], 64);
    EXPECT_EQ(m_instance[kColour + 3], 0);
}

TEST_F(InstanceSetupProgramTest, TheParentIsStoredAndCounted) {
    alignas(8) uint8_t locator[64] = {};
    const std::vector<uint8_t> words = program({{SETUP_PARENT, 0}});
    setup(words, Matrix4::identity(), Vector4(0, 0, 0, 1), locator);
    setup(words, Matrix4::identity(), Vector4(0, 0, 0, 1), locator);
    int32_t count;
    std::memcpy(&count, locator + 8, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(loadPointer(m_instance + kParent), locator);
    // Without a parent the reference is null and nothing is counted.
    setup(words, Matrix4::identity(), Vector4(0, 0, 0, 1), nullptr);
    EXPECT_EQ(loadPointer(m_instance + kParent), nullptr);
}

TEST_F(InstanceSetupProgramTest, PairsFollowTheConstantTable) {
    const std::pair<int32_t, int32_t> pairs[] = {{7, 19}, {8, 7},   {9, 20},  {13, 12}, {28, 43}, {41, 56},
                                                 {61, 48}, {62, 49}, {63, 68}, {67, 72}, {42, -1}, {19, 7},  {20, 9}, {56, 41}, {72, 67}, {48, 33}, {49, 34},
                                                 {75, -1}, {-3, -1}};
    for (auto [id, partner] : pairs)
        EXPECT_EQ(setupFieldPartner(id), partner) << id;
    // Invert 8 from 7 needs field 8: absent here, so nothing is written.
    Matrix4 local = Matrix4::identity();
    local.row(3) = Vector4(1, 2, 3, 1);
    std::memcpy(m_instance + kLocal, local.raw(), 64);
    setup(program({{SETUP_INVERT_PAIR, 8}, {SETUP_COPY_SCALAR_PAIR, 42}}), Matrix4::identity(), Vector4(0, 0, 0, 1));
    setField(8, kWorld);
    setup(program({{SETUP_INVERT_PAIR, 8}}), Matrix4::identity(), Vector4(0, 0, 0, 1));
    expectFloats(floats(kWorld + 48, 4), {-1, -2, -3, 1}, "the orthonormal inverse of field 7");
}

TEST_F(InstanceSetupProgramTest, ScaledParametersWithPivotAndArea) {
    setSetupGeneratorOps(&kGenerator);
    putFloats(stored(kSize), {1.5f, 4.0f});
    putFloats(stored(kPivot), {1, 0, 0, 0.5f});
    putFloats(stored(kArea), {1, 2, 3, 9});
    std::memcpy(m_instance + kWorld, Matrix4::identity().raw(), 64);
    setup(program({{SETUP_SCALED_PARAMETERS_PIVOT_AREA, 2}}), Matrix4::identity(), Vector4(0, 0, 0, 1));
    expectFloats(floats(kSize, 2), {3, 8}, "sizes times s = 2");
    expectFloats(floats(kPivot, 4), {2, 0, 0, 0.5f}, "pivot times s");
    expectFloats(floats(kWorld + 48, 4), {2, 0, 0, 1.5f}, "W moved by the pivot");
    expectFloats(floats(kArea, 4), {12, 24, 36, 9}, "area s^2 c = 12");

    // Bit 17 leaves the parameters and the area unscaled; bit 18 the pivot.
    setFlags(kNodeFlagUnscaled | kNodeFlagUnscaledPivot);
    std::memcpy(m_instance + kWorld, Matrix4::identity().raw(), 64);
    setup(program({{SETUP_SCALED_PARAMETERS_PIVOT_AREA, 1}}), Matrix4::identity(), Vector4(0, 0, 0, 1));
    expectFloats(floats(kSize, 1), {1.5f}, "unscaled size");
    expectFloats(floats(kPivot, 4), {1, 0, 0, 0.5f}, "unscaled pivot");
    expectFloats(floats(kArea, 4), {3, 6, 9, 9}, "area c = 3");
}

TEST_F(InstanceSetupProgramTest, GeneratorValuesAndSpawnRotations) {
    setSetupGeneratorOps(&kGenerator);
    Matrix4 spawn;
    Matrix4::rotationAxis(&spawn, Vector3(0, 1, 0), 1.5707964f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            spawn.at(r, c) *= 2.0f;
    setup(program({{SETUP_DIRECTION, 2}, {SETUP_VELOCITY, 2}, {SETUP_EXPRESSION_FIELD, 0}, {SETUP_COLOUR_EXPRESSIONS, 2},
                   {SETUP_PARENT_ROTATION, 1}, {SETUP_EXPRESSION_FIELD, 9}}),
          spawn, Vector4(0, 0, 0, 1));
    expectFloats(floats(kDirection, 4), {2, 0, 0, 0}, "(0, 0, 1) through the scaled spawn rotation");
    expectFloats(floats(kVelocity, 4), {0, 5, 0, 0}, "the generator's velocity alone");
    expectFloats(floats(kRecord - 8, 1), {10}, "parameter role 0 into field 4");
    expectFloats(floats(kRed + 8, 1), {0.5f}, "blue from its expression");
    // Field 18: the transpose of the normalised spawn rotation.
    const std::vector<float> rotation = floats(kParentRotation, 16);
    EXPECT_NEAR(rotation[2], 1.0f, 1e-5f);
    EXPECT_NEAR(rotation[8], -1.0f, 1e-5f);
    EXPECT_EQ(rotation[15], 1.0f);
}

} // namespace
