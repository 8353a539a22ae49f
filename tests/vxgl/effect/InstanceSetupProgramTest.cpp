// The instance set-up program on a hand-made node layout: both passes, placements, pairs, colour
// bytes, the parent reference and the scaled parameters with their pivot and area steps.
#include "vxgl/effect/InstanceSetupProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <cstring>
#include <vector>

#include "ParticleWriter.h"
#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/TrailHistory.h"

namespace {

using namespace vxgl;

constexpr int32_t kColour = 24, kWorld = 32, kPosition = 96, kLocal = 112, kLocalPosition = 176, kLocalCopy = 192,
                  kSpawn = 208, kDirection = 272, kVelocity = 288, kPivot = 320, kArea = 336, kParentRotation = 352,
                  kParent = 416, kSize = 424, kRed = 440, kRecord = 480;

const S_SETUP_GENERATOR_OPS kGenerator = {
    [](uint8_t*) { return 2.0f; },
    [](uint8_t*, const Vector4&) { return 3.0f; },
    [](uint8_t*, int32_t role, const Vector4&) { return 10.0f + float(role); },
    [](uint8_t*, int32_t channel, const Vector4&) { return 0.25f * float(channel); },
    [](uint8_t*, const Vector4&) { return Vector4(0, 0, 1, 0); },
    [](uint8_t*, const Vector4&) { return Vector4(0, 5, 0, 0); },
    [](uint8_t*) { return Matrix4::identity(); },
    [](uint8_t*) { return 0u; },
    [](uint8_t*) { return 0; },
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
               uint8_t* parent = nullptr, uint8_t* generator = nullptr) {
        runSetupProgram(words.data(), m_node, m_instance, generator, spawn, position, parent);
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

std::vector<uint32_t> scalarConstant(float value) { return {uint32_t(SCALAR_CONST), std::bit_cast<uint32_t>(value)}; }
std::vector<uint32_t> vectorConstant(float x, float y, float z, float w) {
    return {uint32_t(VECTOR_CONST), 4, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y),
            std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(w)};
}

// With no generator hook installed, the spawner that spawns the instance answers through its own
// fields and expression parameters.
TEST_F(InstanceSetupProgramTest, TheSpawnersOwnExpressionsSupplyTheGeneratorValues) {
    particlefile::ParticleElement e = particlefile::makeSpawnerWith(
        0, 0, {}, {}, 0,
        {{92, vectorConstant(0.5f, 0, 0, 0)},
         {68, {uint32_t(VECTOR_REGISTER0)}},
         {56, vectorConstant(0, 0, 1, 0)},
         {60, scalarConstant(3.0f)},
         {64, vectorConstant(3.0f, 0, 0, 0)}});
    std::vector<uint8_t> spawner(8 + e.payload.size(), 0);
    std::memcpy(spawner.data() + 8, e.payload.data(), e.payload.size());
    putFloats(spawner.data() + kSpawnerRunDone, {2.0f});
    putFloats(spawner.data() + kSpawnerVelocity, {1, 0, 0, 0});
    putFloats(stored(kSize), {1.5f});
    putFloats(stored(kArea), {1, 2, 3, 9});
    setup(program({{SETUP_COLOUR_EXPRESSIONS, 0},
                   {SETUP_COLOUR_EXPRESSIONS, 1},
                   {SETUP_EXPRESSION_FIELD, 0},
                   {SETUP_DIRECTION, 1},
                   {SETUP_VELOCITY, 2},
                   {SETUP_SCALED_PARAMETERS_AREA, 1}}),
          Matrix4::identity(), Vector4(7, 8, 9, 1), nullptr, spawner.data());
    expectFloats(floats(kRed, 2), {0.5f, 1.0f}, "red from the program at 92; green has none and keeps 1");
    expectFloats(floats(kRecord - 8, 1), {7}, "parameter 4 sees the spawn position");
    expectFloats(floats(kDirection, 4), {0, 0, 1, 0}, "the vector at 56");
    expectFloats(floats(kVelocity, 4), {1, 0, 3, 0}, "the vector at 56 times the scalar at 60, plus the run's velocity");
    expectFloats(floats(kSize, 1), {3}, "the run's scale at 124");
    expectFloats(floats(kArea, 4), {12, 24, 36, 9}, "area s^2 x parameter 28");
}

// Draw records of the quad, the two strips and the blade on a real kind-element layout: the
// header with the index offset, the callback words of the trails, the start cell with or without
// its rectangle, the second animator's frame bytes and the colour factors; then the finishing pass
// restarts what the frames moved on.
TEST(InstanceSetupDrawRecord, EachDrawKindFillsItsRecordAndTheFinishingPassRestartsIt) {
    static const S_SETUP_GENERATOR_OPS kCells = {
        [](uint8_t*) { return 1.0f; },
        [](uint8_t*, const Vector4&) { return 0.0f; },
        [](uint8_t*, int32_t, const Vector4&) { return 0.0f; },
        [](uint8_t*, int32_t channel, const Vector4&) { return channel == 0 ? 0.5f : channel == 3 ? 2.0f : 1.0f; },
        [](uint8_t*, const Vector4&) { return Vector4(0, 0, 0, 0); },
        [](uint8_t*, const Vector4&) { return Vector4(0, 0, 0, 0); },
        [](uint8_t*) { return Matrix4::identity(); },
        [](uint8_t*) { return 6u; },
        [](uint8_t*) { return 5; },
    };
    setSetupGeneratorOps(&kCells);
    struct Case {
        const char* name;
        int32_t elementKind, drawKind;
        bool callback, rect, second;
    };
    const Case cases[] = {
        {"quad", 0, 0, false, true, false},
        {"textured strip", 4, 3, true, false, true},
        {"plain strip", 5, 4, true, false, false},
        {"blade", 6, 5, true, false, true},
    };
    constexpr uint32_t kParameters = kKindFieldsEnd, kRecordBytes = 320, kAnimator = kParameters + kRecordBytes,
                       kSecond = kAnimator + 96;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alignas(8) uint8_t node[kSecond + 96] = {};
        uint8_t* parameters = node + kParameters;
        std::memcpy(node + kElementKind, &c.elementKind, 4);
        const int32_t link = int32_t(kParameters) - int32_t(kElementParameters);
        std::memcpy(node + kElementParameters, &link, 4);
        std::memcpy(parameters, &kRecordBytes, 4);
        // Two cell animations of mode 0 with four cells each; cell i's rectangle is (i, i, i + 1, i + 1).
        for (uint32_t at : {kAnimator, kSecond}) {
            const uint32_t cells = 4;
            std::memcpy(node + at + kCellCount, &cells, 4);
            for (uint32_t i = 0; i < cells; ++i) {
                const float rect[4] = {float(i), float(i), float(i + 1), float(i + 1)};
                std::memcpy(node + at + kCellRects + 16 * i, rect, 16);
            }
        }
        const int32_t toAnimator = int32_t(kAnimator - kLeafPatternAnimator), toSecond = int32_t(kSecond - kLeafSecondAnimator);
        std::memcpy(node + kLeafPatternAnimator, &toAnimator, 4);
        std::memcpy(node + kLeafSecondAnimator, &toSecond, 4);
        S_LEAF_DRAW_FIELDS fields;
        ASSERT_TRUE(leafDrawFields(c.elementKind, &fields));
        // Stored header: class 0 for the quad (its extra word is copied), the trail class otherwise;
        // index 7 in the low half of the fourth word, two bytes above it.
        const int16_t cls = c.elementKind == 0 ? 0 : 3;
        std::memcpy(parameters + 32, &cls, 2);
        const uint32_t fourth = 0xCDAB0007u, callbackWords[4] = {0x11, 0x22, 0x33, 0x44}, extra = 0x5151;
        std::memcpy(parameters + 44, &fourth, 4);
        std::memcpy(parameters + 48, callbackWords, 16);
        if (c.elementKind == 0)
            std::memcpy(parameters + 60, &extra, 4);
        const uint8_t colour[4] = {200, 100, 100, 100};   // blue, green, red, alpha
        std::memcpy(parameters + fields.colour, colour, 4);

        alignas(16) uint8_t instance[kRecordBytes];
        std::memset(instance, 0xEE, sizeof instance);
        const int16_t step[2] = {SETUP_DRAW_RECORD, int16_t(c.drawKind)};
        std::vector<uint8_t> words(8);
        const uint32_t one = 1;
        std::memcpy(words.data(), &one, 4);
        std::memcpy(words.data() + 4, step, 4);
        runSetupProgram(words.data(), node, instance, nullptr, Matrix4::identity(), Vector4(0, 0, 0, 1), nullptr);

        EXPECT_EQ(std::memcmp(instance + 32, parameters + 32, 12), 0) << "three header words as stored";
        uint32_t gotFourth;
        std::memcpy(&gotFourth, instance + 44, 4);
        EXPECT_EQ(gotFourth, 0xCDAB000Cu) << "the index offset 5 added to the low half";
        EXPECT_EQ(std::memcmp(instance + 48, callbackWords, 16) == 0, c.callback) << "the callback words";
        EXPECT_EQ(instance[fields.colour + 2], 50) << "red x 0.5";
        EXPECT_EQ(instance[fields.colour + 1], 100);
        EXPECT_EQ(instance[fields.colour + 0], 200);
        EXPECT_EQ(instance[fields.colour + 3], 200) << "alpha x 2";
        if (c.elementKind == 0) {
            uint32_t gotExtra;
            std::memcpy(&gotExtra, instance + 60, 4);
            EXPECT_EQ(gotExtra, extra);
        }
        if (c.drawKind != 4) {
            S_CELL_STATE state;
            std::memcpy(&state, instance + fields.timeRecord, sizeof state);
            EXPECT_EQ(state.start, 2u) << "start cell 6 of four cells";
            EXPECT_EQ(state.current, 2.0f);
            EXPECT_EQ(state.time, 0.0f);
        }
        if (c.rect) {
            float rect[4];
            std::memcpy(rect, instance + fields.rect, 16);
            EXPECT_EQ(rect[0], 2.0f);
            EXPECT_EQ(rect[3], 3.0f);
        }
        if (c.second) {
            EXPECT_EQ(instance[fields.secondStart], 2);
            EXPECT_EQ(instance[fields.secondCurrent], 2);
        }

        // Frames move the animation and the trail on; the finishing pass takes them back.
        if (fields.timeRecord >= 0) {
            const float moved[2] = {3.5f, 0.75f};
            std::memcpy(instance + fields.timeRecord + 4, &moved[0], 4);
            std::memcpy(instance + fields.timeRecord + 12, &moved[1], 4);
        }
        if (c.rect)
            std::memset(instance + fields.rect, 0, 16);
        if (c.second)
            instance[fields.secondCurrent] = 9;
        const bool blade = c.elementKind == 6;
        const uint32_t head = blade ? kBladeHead : kStripHead;
        const uint32_t firstAge = blade ? kBladeRing + kBladeEntryAge : kStripRing + kEntryAge;
        if (c.callback) {
            instance[head] = 4;
            instance[head + 1] = 1;
            const float age = 0.3f;
            std::memcpy(instance + firstAge, &age, 4);
        }
        runFinishProgram(words.data(), node, instance);
        if (c.drawKind != 4) {
            S_CELL_STATE state;
            std::memcpy(&state, instance + fields.timeRecord, sizeof state);
            EXPECT_EQ(state.current, 2.0f) << "back to the start cell";
            EXPECT_EQ(state.time, 0.0f);
        }
        if (c.rect) {
            float rect[4];
            std::memcpy(rect, instance + fields.rect, 16);
            EXPECT_EQ(rect[0], 2.0f) << "the rectangle rewritten";
        }
        if (c.second) {
            EXPECT_EQ(instance[fields.secondCurrent], 2) << "the frame copied from its start byte";
        }
        if (c.callback) {
            EXPECT_EQ(instance[head], 0);
            EXPECT_EQ(instance[head + 1], 0);
            float age;
            std::memcpy(&age, instance + firstAge, 4);
            EXPECT_EQ(age, -1.0f) << "the trail starts again";
        }
    }
    setSetupGeneratorOps(nullptr);
}

// The resets list and scaled entries 9 and 10 start the strip's or the blade's trail again; a
// record too small for the ring is left alone.
TEST(InstanceSetupDrawRecord, ResetsStartTheTrailAgainOnlyWhereTheRecordHoldsIt) {
    struct Case {
        const char* name;
        int16_t op, operand;
        uint32_t recordBytes, head, firstAge;
        bool reset;
    };
    const Case cases[] = {
        {"reset 9, strip", SETUP_RESET_STATE, 9, 320, kStripHead, kStripRing + kEntryAge, true},
        {"reset 10, blade", SETUP_RESET_STATE, 10, 320, kBladeHead, kBladeRing + kBladeEntryAge, true},
        {"scaled entry 9", SETUP_SCALED_PARAMETERS, 9, 320, kStripHead, kStripRing + kEntryAge, true},
        {"scaled entry 10 on a short record", SETUP_SCALED_PARAMETERS, 10, 200, kBladeHead, kBladeRing + kBladeEntryAge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alignas(8) uint8_t node[kKindFieldsEnd + 8] = {};
        const int32_t link = int32_t(kKindFieldsEnd) - int32_t(kElementParameters);
        std::memcpy(node + kElementParameters, &link, 4);
        std::memcpy(node + kKindFieldsEnd, &c.recordBytes, 4);
        alignas(16) uint8_t instance[320] = {};
        instance[c.head] = 3;
        const float age = 0.5f;
        if (c.firstAge + 4 <= c.recordBytes)
            std::memcpy(instance + c.firstAge, &age, 4);
        std::vector<uint8_t> words(8);
        const uint32_t one = 1;
        const int16_t step[2] = {c.op, c.operand};
        std::memcpy(words.data(), &one, 4);
        std::memcpy(words.data() + 4, step, 4);
        runSetupProgram(words.data(), node, instance, nullptr, Matrix4::identity(), Vector4(0, 0, 0, 1), nullptr);
        EXPECT_EQ(instance[c.head], c.reset ? 0 : 3);
    }
}

} // namespace
