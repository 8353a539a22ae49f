// The instance set-up program on a hand-made node layout: both passes, placements, pairs, colour
// bytes, the parent reference and the scaled parameters with their pivot and area steps.
#include "vxgl/effect/InstanceSetupProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ParticleWriter.h"
#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/math/Random.h"

namespace {

using namespace vxgl;

// Byte offsets the tests assign to the fields, used both in the instance and, through stored(), in
// the node's stored block. The ranges must not overlap: a matrix takes 64 bytes, so kWorld runs
// from 32 to 96 where kPosition starts, and a vector takes 16. Field 4 is mapped to kRecord - 8 =
// 472. Both buffers hold 512 bytes, so a field added here has to end below that.
constexpr int32_t kColour = 24, kWorld = 32, kPosition = 96, kLocal = 112, kLocalPosition = 176, kLocalCopy = 192,
                  kSpawn = 208, kDirection = 272, kVelocity = 288, kPivot = 320, kArea = 336, kParentRotation = 352,
                  kParent = 416, kSize = 424, kRed = 440, kRecord = 480;

// Hooks with values that can be told apart in the results: scale s = 2, area factor c = 3,
// parameter role r gives 10 + r, and colour channel i gives 0.25 i, so blue (channel 2) is 0.5.
// The direction is the z axis and the velocity 5 along y. The lambdas ignore the generator
// pointer, which is why the tests can pass null for it.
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

// Builds a node and an instance as raw bytes. The node holds the attribute table, which maps a
// field id to its instance offset, the flags and a link to the stored values. The tests write a
// small program, run one or both passes on it and read the instance back at the offsets above.
class InstanceSetupProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(m_node, 0, sizeof m_node);
        // An offset of -1 marks a field the element lacks. Clearing the node to zero is not
        // enough, because offset 0 would count as a present field at the start of the instance.
        for (int32_t a = 0; a < kElementAttributeCount; ++a)
            setField(a, -1);
        // Pairs of field id and instance offset. Fields 33 and 34 are neighbouring sizes, and
        // fields 36 to 39 are the four colour floats four bytes apart, so the tests can read them
        // as one float array.
        const std::pair<int32_t, int32_t> fields[] = {
            {1, kColour},        {5, kWorld},       {6, kPosition},  {7, kLocal},   {9, kLocalPosition},
            {20, kLocalCopy},    {12, kSpawn},      {10, kDirection}, {11, kVelocity}, {15, kPivot},
            {16, kArea},         {18, kParentRotation}, {27, kParent}, {33, kSize},  {34, kSize + 4},
            {36, kRed},          {37, kRed + 4},    {38, kRed + 8},  {39, kRed + 12}, {4, kRecord - 8}};
        for (auto [id, offset] : fields)
            setField(id, offset);
        // The link is relative to its own position: the address of the link field plus this value
        // gives the stored block directly behind the header. The block thus starts at offset
        // kKindElementHeaderBytes, which is what stored() relies on.
        const int32_t link = int32_t(kKindElementHeaderBytes) - int32_t(kElementParameters);
        std::memcpy(m_node + kElementParameters, &link, 4);
        std::memset(m_instance, 0, sizeof m_instance);
    }
    // The hook table is shared by the whole process. Without this reset a table installed by one
    // test would still answer in the next, and the test that reads the spawner's own expressions
    // depends on no table being installed.
    void TearDown() override { setSetupGeneratorOps(nullptr); }

    void setField(int32_t id, int32_t offset) { std::memcpy(m_node + kElementAttributes + 4 * id, &offset, 4); }
    uint8_t* stored(int32_t offset) { return m_node + kKindElementHeaderBytes + offset; }
    void setFlags(uint32_t flags) { std::memcpy(m_node + kElementFlags, &flags, 4); }

    // Encodes a program as the set-up code reads it: a 32-bit step count, then four bytes for a
    // step, its 16-bit operation before its 16-bit operand. Step i thus has its operation at 4 +
    // 4i and its operand at 6 + 4i; two steps make 12 bytes, and an empty program is just the zero
    // count.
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
    // Runs the first pass on the fixture's node and instance. The instance is not cleared in
    // between, so a second call in the same test starts from what the first one wrote.
    void setup(const std::vector<uint8_t>& words, const Matrix4& spawn, const Vector4& position,
               uint8_t* parent = nullptr, uint8_t* generator = nullptr) {
        runSetupProgram(words.data(), m_node, m_instance, generator, spawn, position, parent);
    }
    std::vector<float> floats(int32_t at, int n) const {
        std::vector<float> v(static_cast<size_t>(n));
        std::memcpy(v.data(), m_instance + at, 4 * size_t(n));
        return v;
    }
    // Writes floats to a raw address, so it serves the instance, the stored block and a spawner
    // buffer alike. The caller has to make sure that four bytes per value fit there.
    void putFloats(uint8_t* at, std::initializer_list<float> v) { std::memcpy(at, v.begin(), 4 * v.size()); }

    // The node has 512 bytes behind its header for the stored values, the same size as the
    // instance, so an offset valid in one is valid in the other. The instance is aligned to 16
    // bytes.
    alignas(8) uint8_t m_node[kKindElementHeaderBytes + 512];
    alignas(16) uint8_t m_instance[512];
};

// Compares as many values as `want` lists, so `got` must be at least that long; further values in
// `got` go unchecked. The tolerance of 1e-5 absorbs the rounding of the rotation matrices.
void expectFloats(const std::vector<float>& got, std::initializer_list<float> want, const char* what) {
    size_t i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[i], w, 1e-5f) << what << " [" << i << "]";
        ++i;
    }
}

// The instance is filled with 0x5A rather than zero, so that a pass which clears or initialises a
// field without being told to would show up in the byte comparison.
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
    // The placement stands first in the list on purpose. Run strictly in list order, the finishing
    // pass would place from the zero L that set-up left behind; the expected (7, 8, 8) comes out
    // only if the copy into field 9 happens before the placement.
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
    // The spawn matrix carries a translation of its own, (4, 0, 0), that differs from the position
    // argument (1, 2, 3). The expected P shows that the argument decides and that the matrix
    // translation is not added to it.
    spawn.row(3) = Vector4(4, 0, 0, 1);
    for (int16_t variant : {0, 1, 5, 6, 7}) {
        // The local values a variant stores are the input of its finishing pass. Clearing the
        // instance keeps one variant from passing on the matrix or point left by the variant
        // before it.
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

// Covers both directions of the colour conversion, first through the two helper functions and then
// through the program: set-up turns the instance's packed bytes into floats, and the finishing
// pass turns the floats back into bytes.
TEST_F(InstanceSetupProgramTest, ColourBytesUnpackAndPackBack) {
    struct Case {
        uint32_t byte;
        float value;
    };
    // These values can be compared exactly because they are fractions over 4096, which a float
    // holds without rounding. Byte 128 becomes 2057 / 4096, about 0.50220 and a little above 128 /
    // 255 = 0.50196, and must still pack back to 128.
    for (const Case& c : {Case{255, 1.0f}, Case{128, 2057.0f / 4096.0f}, Case{0, 0.0f}}) {
        EXPECT_EQ(unpackColourByte(c.byte), c.value) << c.byte;
        EXPECT_EQ(packColourChannel(c.value), c.byte) << c.byte;
    }
    // Packing accepts values outside 0 to 1 and limits them to the ends of the byte range. NaN
    // needs a defined result too, since converting it straight to an integer is undefined in C++;
    // the expected byte is 0.
    EXPECT_EQ(packColourChannel(-0.5f), 0);
    EXPECT_EQ(packColourChannel(3.0f), 255);
    EXPECT_EQ(packColourChannel(std::nanf("")), 0);

    // Through the program: byte 2 is red, byte 3 alpha.
    const uint8_t packed[4] = {0, 0, 128, 255};
    // The packed colour is put into the instance and not into the stored block, because
    // SETUP_COLOUR_FROM_BYTES reads the colour field the instance already holds. The step operand
    // is the channel, so operand 0 fills field 36 and operand 3 fills field 39.
    std::memcpy(m_instance + kColour, packed, 4);
    const std::vector<uint8_t> words = program({{SETUP_COLOUR_FROM_BYTES, 0}, {SETUP_COLOUR_FROM_BYTES, 3}});
    setup(words, Matrix4::identity(), Vector4(0, 0, 0, 1));
    EXPECT_EQ(floats(kRed, 4)[0], 2057.0f / 4096.0f);
    EXPECT_EQ(floats(kRed, 4)[3], 1.0f);
    // New floats show that the finishing pass reads them and not the old bytes. Red 0.25 has to
    // become 64; since 0.25 x 255 is 63.75, cutting off the fraction of that product would give 63
    // instead.
    putFloats(m_instance + kRed, {0.25f, 0, 0, 0.0f});
    runFinishProgram(words.data(), m_node, m_instance);
    EXPECT_EQ(m_instance[kColour + 2], 64);
    EXPECT_EQ(m_instance[kColour + 3], 0);
}

TEST_F(InstanceSetupProgramTest, TheParentIsStoredAndCounted) {
    // Stands in for the parent as plain memory; the step needs its 32-bit reference count at
    // offset 8. Both runs fill the same instance with the same parent and each adds one, so the
    // count goes from 0 to 2.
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
    // The partner relation is not symmetric. Fields 7 and 19 name each other, but 8 names 7 while
    // 7 names 19, and 61 leads to 48, which itself leads to 33. A result of -1 means no partner,
    // and it is also the answer for ids outside the table such as 75 and -3.
    const std::pair<int32_t, int32_t> pairs[] = {{7, 19}, {8, 7},   {9, 20},  {13, 12}, {28, 43}, {41, 56},
                                                 {61, 48}, {62, 49}, {63, 68}, {67, 72}, {42, -1}, {19, 7},  {20, 9}, {56, 41}, {72, 67}, {48, 33}, {49, 34},
                                                 {75, -1}, {-3, -1}};
    for (auto [id, partner] : pairs)
        EXPECT_EQ(setupFieldPartner(id), partner) << id;
    // Invert 8 from 7 needs field 8: absent here, so nothing is written.
    Matrix4 local = Matrix4::identity();
    // Field 7 is a pure translation by (1, 2, 3), so its inverse is the translation by (-1, -2,
    // -3), found in row 3, which starts 48 bytes into the matrix.
    local.row(3) = Vector4(1, 2, 3, 1);
    std::memcpy(m_instance + kLocal, local.raw(), 64);
    setup(program({{SETUP_INVERT_PAIR, 8}, {SETUP_COPY_SCALAR_PAIR, 42}}), Matrix4::identity(), Vector4(0, 0, 0, 1));
    // Field 8 borrows the offset of field 5. That works here because the program has no placement
    // step that would write the world matrix to the same bytes.
    setField(8, kWorld);
    setup(program({{SETUP_INVERT_PAIR, 8}}), Matrix4::identity(), Vector4(0, 0, 0, 1));
    expectFloats(floats(kWorld + 48, 4), {-1, -2, -3, 1}, "the orthonormal inverse of field 7");
}

// Traces one step that handles sizes, pivot and area together, first scaled and then with the two
// flags that switch the scaling off. The step reads sizes, pivot and area from the stored block
// and writes the results to the instance.
TEST_F(InstanceSetupProgramTest, ScaledParametersWithPivotAndArea) {
    setSetupGeneratorOps(&kGenerator);
    // With s = 2 the sizes 1.5 and 4 become 3 and 8; the operand 2 is the number of sizes to
    // handle. The fourth components of pivot and area, 0.5 and 9, are chosen to show that they are
    // carried over without scaling.
    putFloats(stored(kSize), {1.5f, 4.0f});
    putFloats(stored(kPivot), {1, 0, 0, 0.5f});
    putFloats(stored(kArea), {1, 2, 3, 9});
    std::memcpy(m_instance + kWorld, Matrix4::identity().raw(), 64);
    setup(program({{SETUP_SCALED_PARAMETERS_PIVOT_AREA, 2}}), Matrix4::identity(), Vector4(0, 0, 0, 1));
    expectFloats(floats(kSize, 2), {3, 8}, "sizes times s = 2");
    expectFloats(floats(kPivot, 4), {2, 0, 0, 0.5f}, "pivot times s");
    // The scaled pivot is added to the translation row including its fourth component: (0, 0, 0,
    // 1) plus (2, 0, 0, 0.5) gives (2, 0, 0, 1.5).
    expectFloats(floats(kWorld + 48, 4), {2, 0, 0, 1.5f}, "W moved by the pivot");
    expectFloats(floats(kArea, 4), {12, 24, 36, 9}, "area s^2 c = 12");

    // Bit 17 leaves the parameters and the area unscaled; bit 18 the pivot.
    setFlags(kNodeFlagUnscaled | kNodeFlagUnscaledPivot);
    // The step moves the world matrix found in the instance, so it has to be set back first;
    // otherwise the second pivot would be added to the translation left by the first run. The
    // stored values need no reset, as the first run left them as they were.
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
    // The factor 2 makes visible which results pass through the full matrix. The direction (0, 0,
    // 1) turns to the x axis and grows to length 2, while a velocity sent through the same matrix
    // would come out as 10 along y and not 5.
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

// Encodes a constant expression as 32-bit words: the operation, then the bit pattern of the float.
// The bits are kept, not converted, because the evaluator reads the word back as a float.
std::vector<uint32_t> scalarConstant(float value) { return {uint32_t(SCALAR_CONST), std::bit_cast<uint32_t>(value)}; }
std::vector<uint32_t> vectorConstant(float x, float y, float z, float w) {
    return {uint32_t(VECTOR_CONST), 4, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y),
            std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(w)};
}

// With no generator hook installed, the spawner that spawns the instance answers through its own
// fields and expression parameters.
TEST_F(InstanceSetupProgramTest, TheSpawnersOwnExpressionsSupplyTheGeneratorValues) {
    // The numbers in front of the programs are byte offsets in the spawner where its expressions
    // are linked. The one at 68 returns register 0, which holds the spawn position, so its first
    // component gives 7. The one at 64 supplies the area factor 3, and no program is given for
    // green.
    particlefile::ParticleElement e = particlefile::makeSpawnerWith(
        0, 0, {}, {}, 0,
        {{92, vectorConstant(0.5f, 0, 0, 0)},
         {68, {uint32_t(VECTOR_REGISTER0)}},
         {56, vectorConstant(0, 0, 1, 0)},
         {60, scalarConstant(3.0f)},
         {64, vectorConstant(3.0f, 0, 0, 0)}});
    // Offsets such as kSpawnerVelocity count from the start of the element, eight bytes before its
    // payload. The buffer therefore keeps eight zero bytes in front, and the payload is copied
    // behind them.
    std::vector<uint8_t> spawner(8 + e.payload.size(), 0);
    std::memcpy(spawner.data() + 8, e.payload.data(), e.payload.size());
    // This float acts as the scale s of the run, so the size 1.5 becomes 3 and the area factor is
    // 2 x 2 x 3 = 12. The velocity written next is added on top of direction times speed: (0, 0,
    // 1) x 3 + (1, 0, 0) = (1, 0, 3).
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
    // Expected behaviour of one draw kind. `callback` says that the record takes the trail's
    // callback words and has a trail to restart, `rect` that the start cell's rectangle is
    // written, and `second` that a second animator keeps a start byte and a current byte.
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
    // The node is laid out as fields, a 320-byte parameter block and two animators of 96 bytes.
    // Four rectangles of 16 bytes use 64 of those 96, which leaves 32 for what stands before them.
    constexpr uint32_t kParameters = kKindFieldsEnd, kRecordBytes = 320, kAnimator = kParameters + kRecordBytes,
                       kSecond = kAnimator + 96;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alignas(8) uint8_t node[kSecond + 96] = {};
        uint8_t* parameters = node + kParameters;
        std::memcpy(node + kElementKind, &c.elementKind, 4);
        const int32_t link = int32_t(kParameters) - int32_t(kElementParameters);
        std::memcpy(node + kElementParameters, &link, 4);
        // The first word of the parameter block is the size of the instance record. The set-up
        // code uses it as the limit for what it may write, as the tests with short records show.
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
        // Like the parameter link, an animator link counts from its own position in the element,
        // so the offset of the link field is subtracted from the animator's offset.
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
        // The quad's extra word shares its place with the last callback word, since 48 + 12 = 60.
        // It has to be written after the callback words, or the quad would find 0x44 there instead
        // of 0x5151.
        if (c.elementKind == 0)
            std::memcpy(parameters + 60, &extra, 4);
        const uint8_t colour[4] = {200, 100, 100, 100};   // blue, green, red, alpha
        std::memcpy(parameters + fields.colour, colour, 4);

        alignas(16) uint8_t instance[kRecordBytes];
        // A fill of 0xEE makes untouched bytes recognisable, so the callback comparison below can
        // fail for the quad, whose record must not take those words.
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
        // 7 + 5 = 12, or 0x000C, in the low half, while the upper half 0xCDAB comes through
        // unchanged. The sum has to be formed in 16 bits so that it can't spill into the two bytes
        // above.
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
            // The start cell wraps round the cell count: 6 modulo 4 is 2. Limiting it to the last
            // cell would give 3. The rectangle checked below belongs to the same cell, so it must
            // be (2, 2, 3, 3).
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
        // Strip and blade keep their trail at different offsets and with different entry layouts,
        // so the head bytes and the age of the first ring entry are looked up by element kind.
        const uint32_t head = blade ? kBladeHead : kStripHead;
        const uint32_t firstAge = blade ? kBladeRing + kBladeEntryAge : kStripRing + kEntryAge;
        if (c.callback) {
            // Makes the trail look used: both head bytes are non-zero and the first entry has an
            // age of 0.3. A restart must bring the head bytes to 0 and that age to -1.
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
    // `recordBytes` is the size the node declares, not the size of the buffer. `head` and
    // `firstAge` locate the trail state to look at, and `reset` tells whether the step should have
    // touched it.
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
        // The age is written only where the declared record reaches that far. In the short case
        // the head byte still gets its 3, and keeping that 3 proves that the step tested the
        // declared 200 bytes and not just the head offset.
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

// Generator values of the draw-record tests: red factor 0.5, alpha 2, start cell 6, index offset 5.
const S_SETUP_GENERATOR_OPS kSetupDrawGenerator = {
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

// A kind element of `kind` with its parameter block of `recordBytes` stored values behind its
// fields and, when animatorAt is given, a four-cell pattern animator (cell i's rectangle (i, i,
// i + 1, i + 1)) linked from that element offset.
struct SetupDrawNode {
    static constexpr uint32_t kParameters = kKindFieldsEnd;
    // The buffer ends with 96 spare bytes behind the parameter block, used for the animator here
    // or for the mesh keys in the alternative test. The links are relative distances, so they
    // don't depend on where the vector puts its memory. With animatorAt = 0 no animator is built.
    SetupDrawNode(int32_t kind, uint32_t recordBytes, uint32_t animatorAt = 0)
        : bytes(kParameters + recordBytes + 96, 0) {
        std::memcpy(node() + kElementKind, &kind, 4);
        const int32_t link = int32_t(kParameters) - int32_t(kElementParameters);
        std::memcpy(node() + kElementParameters, &link, 4);
        std::memcpy(stored(), &recordBytes, 4);
        if (animatorAt != 0) {
            const uint32_t at = kParameters + recordBytes;
            const uint32_t cells = 4;
            std::memcpy(node() + at + kCellCount, &cells, 4);
            for (uint32_t i = 0; i < cells; ++i) {
                const float rect[4] = {float(i), float(i), float(i + 1), float(i + 1)};
                std::memcpy(node() + at + kCellRects + 16 * i, rect, 16);
            }
            const int32_t toAnimator = int32_t(at) - int32_t(animatorAt);
            std::memcpy(node() + animatorAt, &toAnimator, 4);
        }
    }
    uint8_t* node() { return bytes.data(); }
    uint8_t* stored() { return bytes.data() + kParameters; }
    // Runs a program of a single step through one of the two passes. Set-up gets a null generator,
    // so values come from the installed hooks or from the defaults; a test that needs a real
    // spawner has to call runSetupProgram itself.
    void run(int16_t op, int16_t operand, uint8_t* instance, bool finish = false) {
        std::vector<uint8_t> words(8);
        const uint32_t one = 1;
        const int16_t step[2] = {op, operand};
        std::memcpy(words.data(), &one, 4);
        std::memcpy(words.data() + 4, step, 4);
        if (finish)
            runFinishProgram(words.data(), node(), instance);
        else
            runSetupProgram(words.data(), node(), instance, nullptr, Matrix4::identity(), Vector4(0, 0, 0, 1), nullptr);
    }
    std::vector<uint8_t> bytes;
};

// The helpers from here on go through memcpy because the records are byte buffers. Reading them
// through a float or integer pointer would break the aliasing and alignment rules of C++.
float setupFloatIn(const uint8_t* at) {
    float f;
    std::memcpy(&f, at, 4);
    return f;
}
int32_t setupWordIn(const uint8_t* at) {
    int32_t w;
    std::memcpy(&w, at, 4);
    return w;
}
void setupPutFloat(uint8_t* at, float f) { std::memcpy(at, &f, 4); }

// The owner record a container instance starts with: size 224, state and count 1, the identity
// transform and inverse, no change.
void expectSetupFreshOwner(const uint8_t* owner) {
    EXPECT_EQ(setupWordIn(owner), 224);
    EXPECT_EQ(setupWordIn(owner + kOwnerState), 1) << "running";
    EXPECT_EQ(setupWordIn(owner + kOwnerCount), 1) << "the instance's own reference";
    // In a 4 x 4 matrix stored as 16 floats the diagonal has the indices 0, 5, 10 and 15, hence
    // the test for multiples of 5.
    for (uint32_t m : {kOwnerTransform, kOwnerInverse})
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(setupFloatIn(owner + m + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << m << " [" << i << "]";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(setupFloatIn(owner + kOwnerChange + 4 * i), 0.0f);
}

// After the finishing pass the owner follows the start transform: its transform is the start
// transform, its inverse undoes it, its change is zero.
void expectSetupOwnerFollows(const uint8_t* instance, uint32_t owner, uint32_t start) {
    EXPECT_EQ(std::memcmp(instance + owner + kOwnerTransform, instance + start, 64), 0);
    Matrix4 t, inverse, product;
    std::memcpy(t.raw(), instance + owner + kOwnerTransform, 64);
    std::memcpy(inverse.raw(), instance + owner + kOwnerInverse, 64);
    // The inverse is checked by its effect: the product with the transform must be the identity
    // within 1e-5. This holds for a scaled transform too, with no need to spell out the expected
    // inverse.
    Matrix4::multiply(&product, t, inverse);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.at(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(setupFloatIn(instance + owner + kOwnerChange + 4 * i), 0.0f);
}

// Unequal scales, 2 along x and 0.5 along y, call for a general inverse. One that merely
// transposes the upper part, as for a pure rotation, would leave 2 x 2 = 4 in the product checked
// above.
Matrix4 setupScaledMove() {
    Matrix4 m = Matrix4::identity();
    m.at(0, 0) = 2.0f;
    m.at(1, 1) = 0.5f;
    m.row(3) = Vector4(3, -4, 5, 1);
    return m;
}

// Draw kind 2 on a container: the stored slot count, each slot (v, v, 0) from its stored first
// value, as many slots as the record holds; the owner record starts as a matrix locator. The
// finishing pass puts each slot's second value back from its first and clears its carry, and the
// owner follows the start transform again; a singular start transform keeps the old inverse.
// Without replaced generator ops the spawner itself gives the start cell and the index offset: a
// base, plus a random value below a range when it has one.
TEST(InstanceSetupDrawRecord, TheSpawnerGivesTheStartCellAndTheIndexOffset) {
    setSetupGeneratorOps(nullptr);
    constexpr uint32_t kRecord = 320;
    SetupDrawNode n(0, kRecord, kLeafPatternAnimator);
    S_LEAF_DRAW_FIELDS fields;
    ASSERT_TRUE(leafDrawFields(0, &fields));
    const uint32_t fourth = 0xCDAB0007u;
    std::memcpy(n.stored() + 44, &fourth, 4);
    alignas(8) uint8_t spawner[kSpawnerBytes] = {};
    // Writes a value source as the spawner stores it: a signed 16-bit base followed by an unsigned
    // 16-bit range. The base has to be signed because an index offset can be negative, and a range
    // of 0 means the base alone.
    auto setPair = [&](uint32_t at, int16_t base, uint16_t range) {
        std::memcpy(spawner + at, &base, 2);
        std::memcpy(spawner + at + 2, &range, 2);
    };
    // Passes the spawner as the generator, which SetupDrawNode::run does not do. With no hooks
    // installed, this pointer is where the start cell and the index offset come from.
    auto spawn = [&](std::vector<uint8_t>& instance) {
        const uint32_t one = 1;
        const int16_t step[2] = {SETUP_DRAW_RECORD, 0};
        uint8_t words[8];
        std::memcpy(words, &one, 4);
        std::memcpy(words + 4, step, 4);
        runSetupProgram(words, n.node(), instance.data(), spawner, Matrix4::identity(), Vector4(0, 0, 0, 1), nullptr);
    };
    auto startOf = [&](const std::vector<uint8_t>& instance) {
        S_CELL_STATE state;
        std::memcpy(&state, instance.data() + fields.timeRecord, sizeof state);
        return state.start;
    };
    // Fixed values: no draw from the shared generator.
    setPair(kSpawnerStartCellBase, 1, 0);
    setPair(kSpawnerIndexBase, -2, 0);
    std::vector<uint8_t> instance(kRecord, 0);
    // Seeding lets the test see whether a random number was used. If set-up took none, the next
    // number of the shared generator is still the first one of a fresh generator with seed 9.
    setNoiseSeed(9);
    spawn(instance);
    EXPECT_EQ(nextRandom(), LcgRandom(9).next()) << "nothing drew";
    EXPECT_EQ(startOf(instance), 1u);
    float rect[4];
    std::memcpy(rect, instance.data() + fields.rect, 16);
    EXPECT_EQ(rect[0], 1.0f) << "the rectangle of cell 1";
    EXPECT_EQ(setupWordIn(instance.data() + 44), int32_t(0xCDAB0005u)) << "7 - 2 in the low half";
    // Ranges: every value lies in [base, base + range), and they vary.
    setPair(kSpawnerStartCellBase, 1, 3);
    setPair(kSpawnerIndexBase, 10, 4);
    std::vector<uint32_t> starts, indices;
    // The indices are the stored 7 plus 10 to 13, so 17 to 20; the start cells are 1 to 3 and
    // don't wrap, as there are four cells. The seed set above makes the 24 results the same in
    // each run, so the check that they vary can't fail by chance.
    for (int i = 0; i < 24; ++i) {
        spawn(instance);
        starts.push_back(startOf(instance));
        indices.push_back(uint32_t(setupWordIn(instance.data() + 44)) & 0xFFFFu);
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_GE(starts[i], 1u);
        EXPECT_LE(starts[i], 3u);
        EXPECT_GE(indices[i], 17u);
        EXPECT_LE(indices[i], 20u);
    }
    EXPECT_NE(std::count(starts.begin(), starts.end(), starts[0]), ptrdiff_t(starts.size()));
    EXPECT_NE(std::count(indices.begin(), indices.end(), indices[0]), ptrdiff_t(indices.size()));
}

// The mesh's draw record takes the alternative its selection mode draws: mode 1 walks its key
// list as weights from the last entry down, modes 3 and 5 take entry floor(n r) - 1 as a time
// offset (0 for floor(n r) = 0), other modes draw nothing.
TEST(InstanceSetupDrawRecord, TheMeshDrawsItsAlternative) {
    // A seed whose first draw lies in [low, high).
    auto seedDrawing = [](float low, float high) {
        for (uint32_t seed = 1;; ++seed) {
            setNoiseSeed(seed);
            const float r = randomUnit();
            if (r >= low && r < high) {
                setNoiseSeed(seed);
                return seed;
            }
        }
    };
    struct Case {
        const char* name;
        uint16_t mode;
        std::vector<float> keys;
        float low, high;
        bool integer;
        float expected;   // the index for mode 1, the offset for 3 and 5; NaN: nothing stored
    };
    const float none = std::nanf("");
    // In mode 1 with weights 0.5 and 0.5, a draw of 0.3 is below the last weight and gives index
    // 1, while 0.7 needs the sum 1.0 and gives index 0. If no sum exceeds the draw, the last index
    // remains. In mode 3 with four keys, a draw of 0.6 gives floor(2.4) = 2, so entry 1, which is
    // 20.
    const Case cases[] = {
        {"the last weight covers every draw", 1, {0.0f, 0.0f, 2.0f}, 0.0f, 1.0f, true, 2},
        {"the weights below it are passed", 1, {5.0f, 0.0f, 0.0f}, 0.0f, 1.0f, true, 0},
        {"no weight exceeds the draw", 1, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, true, 2},
        {"a low draw stops at the last half", 1, {0.5f, 0.5f}, 0.0f, 0.5f, true, 1},
        {"a high draw goes on to the first half", 1, {0.5f, 0.5f}, 0.5f, 0.99f, true, 0},
        {"mode 3, third quarter", 3, {10.0f, 20.0f, 30.0f, 40.0f}, 0.5f, 0.75f, false, 20.0f},
        {"mode 5, first quarter", 5, {10.0f, 20.0f, 30.0f, 40.0f}, 0.0f, 0.25f, false, 0.0f},
        {"mode 2 draws nothing", 2, {10.0f, 20.0f}, 0.0f, 1.0f, false, none},
    };
    constexpr uint32_t kRecord = 320;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDrawNode n(7, kRecord);
        std::memcpy(n.node() + kMeshSelectionMode, &c.mode, 2);
        const uint16_t count = uint16_t(c.keys.size());
        std::memcpy(n.node() + kMeshKeyCount, &count, 2);
        // The keys go into the spare bytes behind the parameter block, which is free because this
        // node has no animator. Four keys take 16 of the 96 bytes.
        const uint32_t keysAt = SetupDrawNode::kParameters + kRecord;
        std::memcpy(n.node() + keysAt, c.keys.data(), 4 * c.keys.size());
        const int32_t link = int32_t(keysAt) - int32_t(kMeshKeyTable);
        std::memcpy(n.node() + kMeshKeyTable, &link, 4);
        std::vector<uint8_t> instance(kRecord, 0xEE);
        const uint32_t seed = seedDrawing(c.low, c.high);
        n.run(SETUP_DRAW_RECORD, 6, instance.data());
        // NaN has to be tested with isnan, as it compares unequal to itself. For the mode that
        // draws nothing, both the untouched 0xEE bytes and the unused random number are checked.
        if (std::isnan(c.expected)) {
            EXPECT_EQ(setupWordIn(instance.data() + kMeshInstanceSelection), int32_t(0xEEEEEEEE));
            EXPECT_EQ(nextRandom(), LcgRandom(seed).next()) << "no draw";
        } else if (c.integer) {
            EXPECT_EQ(setupWordIn(instance.data() + kMeshInstanceSelection), int32_t(c.expected));
        } else {
            EXPECT_EQ(setupFloatIn(instance.data() + kMeshInstanceSelection), c.expected);
        }
    }
}

TEST(InstanceSetupDrawRecord, TheContainerTakesItsRateSlotsAndStartsItsOwnerRecord) {
    setSetupGeneratorOps(&kSetupDrawGenerator);
    // The stored count is 5, but the record ends after three slots: 332 + 3 x 12 = 368. The count
    // itself is copied as 5, so the limit applies to the slots written and not to the number kept.
    constexpr uint32_t kRecord = 368;  // room for three slots behind 332
    SetupDrawNode n(3, kRecord);
    const int32_t count = 5;
    std::memcpy(n.stored() + kContainerEmitterGroups, &count, 4);
    const float rates[3] = {2.5f, 4.0f, 6.0f};
    for (int i = 0; i < 3; ++i) {
        setupPutFloat(n.stored() + kRateSlotBase + kRateSlotStride * i, rates[i]);
        // The value 99 must not turn up in the instance. It tells a slot built from its stored
        // first value apart from one copied whole.
        setupPutFloat(n.stored() + kRateSlotBase + kRateSlotStride * i + 4, 99.0f);
    }
    // The 16 bytes behind the record act as a guard: a fourth slot would begin exactly at kRecord
    // and overwrite the first of them.
    alignas(16) uint8_t instance[kRecord + 16];
    std::memset(instance, 0xEE, sizeof instance);
    n.run(SETUP_DRAW_RECORD, 2, instance);
    EXPECT_EQ(setupWordIn(instance + kContainerEmitterGroups), 5);
    for (int i = 0; i < 3; ++i) {
        const uint8_t* slot = instance + kRateSlotBase + kRateSlotStride * i;
        EXPECT_EQ(setupFloatIn(slot), rates[i]) << i;
        EXPECT_EQ(setupFloatIn(slot + 4), rates[i]) << "the second value is the stored first one";
        EXPECT_EQ(setupFloatIn(slot + 8), 0.0f);
    }
    EXPECT_EQ(instance[kRecord], 0xEE) << "slots past the record are not written";
    expectSetupFreshOwner(instance + kContainerOwnerRecord);
    EXPECT_EQ(instance[kContainerStartTransform], 0xEE) << "the start transform is the placement's";

    const Matrix4 start = setupScaledMove();
    // The program has no placement step, so the start transform is put in by hand. The finishing
    // pass needs it as input for the owner's transform and inverse.
    std::memcpy(instance + kContainerStartTransform, start.raw(), 64);
    for (int i = 0; i < 3; ++i) {
        setupPutFloat(instance + kRateSlotBase + kRateSlotStride * i + 4, 0.25f);
        setupPutFloat(instance + kRateSlotBase + kRateSlotStride * i + 8, 0.75f);
    }
    // A non-zero change shows that the finishing pass clears it; otherwise the zero left by set-up
    // would satisfy the check.
    setupPutFloat(instance + kContainerOwnerRecord + kOwnerChange, 3.0f);
    n.run(SETUP_DRAW_RECORD, 2, instance, true);
    for (int i = 0; i < 3; ++i) {
        const uint8_t* slot = instance + kRateSlotBase + kRateSlotStride * i;
        EXPECT_EQ(setupFloatIn(slot + 4), rates[i]) << i;
        EXPECT_EQ(setupFloatIn(slot + 8), 0.0f);
    }
    expectSetupOwnerFollows(instance, kContainerOwnerRecord, kContainerStartTransform);

    std::vector<uint8_t> inverse(instance + kContainerOwnerRecord + kOwnerInverse,
                                 instance + kContainerOwnerRecord + kOwnerInverse + 64);
    // A matrix of zeros has no inverse. The finishing pass has to notice this and leave the 64
    // bytes of the previous inverse in place instead of writing the result of a division by zero.
    std::memset(instance + kContainerStartTransform, 0, 64);
    n.run(SETUP_DRAW_RECORD, 2, instance, true);
    EXPECT_EQ(std::memcmp(inverse.data(), instance + kContainerOwnerRecord + kOwnerInverse, 64), 0);
    setSetupGeneratorOps(nullptr);
}

// Draw kind 7 on a spline container: its single slot, owner record, header with the index offset,
// start cell without a rectangle, scaled colour and, only when it builds a spline, the spline
// pointer; the finishing pass restarts the cell and the slot and makes the owner follow again.
TEST(InstanceSetupDrawRecord, TheSplineContainerTakesItsSlotHeaderCellColourAndSpline) {
    setSetupGeneratorOps(&kSetupDrawGenerator);
    constexpr uint32_t kRecord = 384;
    // Both cases expect the same slot, header, cell and colour and differ in the pointer alone.
    // Without the kSplineBuild option its eight bytes must keep the fill, even though the stored
    // block holds a value there.
    for (const bool spline : {false, true}) {
        SCOPED_TRACE(spline ? "builds a spline" : "no spline");
        SetupDrawNode n(8, kRecord, kSplineContainerAnimator);
        n.node()[kSplineOptions] = spline ? kSplineBuild : 0;
        setupPutFloat(n.stored() + kSingleRateSlot, 3.0f);
        const uint32_t fourth = 0xCDAB0007u;
        std::memcpy(n.stored() + kParameterRenderState, "ABCDEFGHIJKL", 12);
        std::memcpy(n.stored() + kParameterExtraState, &fourth, 4);
        const uint8_t colour[4] = {200, 100, 100, 100};
        std::memcpy(n.stored() + kSplineColour, colour, 4);
        const uint64_t pointer = 0x1122334455667788u;
        std::memcpy(n.stored() + kSplineContainerSpline, &pointer, 8);

        alignas(16) uint8_t instance[kRecord];
        std::memset(instance, 0xEE, sizeof instance);
        n.run(SETUP_DRAW_RECORD, 7, instance);
        EXPECT_EQ(setupFloatIn(instance + kSingleRateSlot), 3.0f);
        EXPECT_EQ(setupFloatIn(instance + kSingleRateSlot + 4), 3.0f);
        // The single slot has four words where the container's slots have three: the stored value
        // twice, then two words that start at zero.
        EXPECT_EQ(setupWordIn(instance + kSingleRateSlot + 8), 0);
        EXPECT_EQ(setupWordIn(instance + kSingleRateSlot + 12), 0);
        expectSetupFreshOwner(instance + kSplineOwnerRecord);
        EXPECT_EQ(std::memcmp(instance + kParameterRenderState, "ABCDEFGHIJKL", 12), 0);
        EXPECT_EQ(uint32_t(setupWordIn(instance + kParameterExtraState)), 0xCDAB000Cu);
        S_CELL_STATE state;
        std::memcpy(&state, instance + kSplinePatternTime, sizeof state);
        EXPECT_EQ(state.start, 2u) << "start cell 6 of four cells";
        EXPECT_EQ(state.time, 0.0f);
        EXPECT_EQ(instance[kSplineColour + 2], 50) << "red x 0.5";
        EXPECT_EQ(instance[kSplineColour + 3], 200) << "alpha x 2";
        EXPECT_EQ(instance[kSplineColour + 0], 200);
        uint64_t gotPointer;
        std::memcpy(&gotPointer, instance + kSplineContainerSpline, 8);
        EXPECT_EQ(gotPointer, spline ? pointer : 0xEEEEEEEEEEEEEEEEu);

        const Matrix4 start = setupScaledMove();
        std::memcpy(instance + kSplineStartTransform, start.raw(), 64);
        // Moves the cell, its time and the slot on as frames would. The slot's first value stays
        // at 3, because the finishing pass takes the second one back from it.
        setupPutFloat(instance + kSplinePatternTime + 4, 3.5f);
        setupPutFloat(instance + kSplinePatternTime + 12, 0.75f);
        setupPutFloat(instance + kSingleRateSlot + 4, 0.5f);
        setupPutFloat(instance + kSingleRateSlot + 8, 0.5f);
        n.run(SETUP_DRAW_RECORD, 7, instance, true);
        std::memcpy(&state, instance + kSplinePatternTime, sizeof state);
        EXPECT_EQ(state.current, 2.0f) << "back to the start cell";
        EXPECT_EQ(state.time, 0.0f);
        EXPECT_EQ(setupFloatIn(instance + kSingleRateSlot + 4), 3.0f);
        EXPECT_EQ(setupFloatIn(instance + kSingleRateSlot + 8), 0.0f);
        expectSetupOwnerFollows(instance, kSplineOwnerRecord, kSplineStartTransform);
    }
    setSetupGeneratorOps(nullptr);
}

// Draw kind 8 on a chain: header, the draw callback and its context, scaled colour and width;
// scaled entry 11 and reset entry 11 give the instance the spline-container instance that drives
// the chain's parent, so that its segments have a shape to draw with.
TEST(InstanceSetupDrawRecord, TheChainTakesItsHeaderColourWidthAndItsDrivingInstance) {
    setSetupGeneratorOps(&kSetupDrawGenerator);
    constexpr uint32_t kRecord = 224;
    SetupDrawNode n(9, kRecord);
    std::memcpy(n.stored() + kParameterRenderState, "ABCDEFGHIJKL", 12);
    const uint32_t fourth = 0x00000010u;
    std::memcpy(n.stored() + kParameterExtraState, &fourth, 4);
    std::memcpy(n.stored() + 48, "callbackcontext!", 16);
    const uint8_t colour[4] = {10, 20, 30, 40};
    std::memcpy(n.stored() + kChainStartColour, colour, 4);
    setupPutFloat(n.stored() + kChainStartWidth, 1.5f);
    alignas(16) uint8_t instance[kRecord];
    std::memset(instance, 0xEE, sizeof instance);
    n.run(SETUP_DRAW_RECORD, 8, instance);
    EXPECT_EQ(std::memcmp(instance + kParameterRenderState, "ABCDEFGHIJKL", 12), 0);
    // 0x10 + 5 = 0x15, the index offset added to the low half just as for the leaf kinds.
    EXPECT_EQ(setupWordIn(instance + kParameterExtraState), 0x15);
    EXPECT_EQ(std::memcmp(instance + 48, "callbackcontext!", 16), 0);
    // The colour bytes run blue, green, red, alpha, so red is 30 x 0.5 = 15 and alpha 40 x 2 = 80.
    EXPECT_EQ(instance[kChainStartColour + 2], 15) << "red x 0.5";
    EXPECT_EQ(instance[kChainStartColour + 3], 80) << "alpha x 2";
    EXPECT_EQ(setupFloatIn(instance + kChainStartWidth), 1.5f);
    EXPECT_EQ(instance[kChainEndColour], 0xEE) << "the segment's end is the chain build's";

    // The driving instance matters here as an address; the test compares the pointer and gives the
    // eight bytes behind it no content.
    alignas(8) uint8_t driving[8];
    storePointer(n.node() + kChildCurrentParent, driving);
    n.run(SETUP_SCALED_PARAMETERS, 11, instance);
    EXPECT_EQ(loadPointer(instance + kChainShapeBlock), driving);
    // The second step runs on the same instance with a null parent. Finding null afterwards shows
    // that the reset entry writes the pointer again even when there is no parent, so that no old
    // address stays behind.
    storePointer(n.node() + kChildCurrentParent, nullptr);
    n.run(SETUP_RESET_STATE, 11, instance);
    EXPECT_EQ(loadPointer(instance + kChainShapeBlock), nullptr);
    setSetupGeneratorOps(nullptr);
}

// Draw kind 11 on a box decal: the decal record's words as stored, the start cell with its
// rectangle and the box size; the colour floats are copied, not scaled, and what the placement
// writes (the world matrix) is left alone.
TEST(InstanceSetupDrawRecord, TheDecalTakesItsRecordWordsCellRectangleAndBox) {
    setSetupGeneratorOps(&kSetupDrawGenerator);
    constexpr uint32_t kRecord = 192;
    SetupDrawNode n(12, kRecord, kLeafPatternAnimator);
    // Each byte from 32 to 79 holds its own offset, so a word copied to a wrong place or left out
    // shows up in the comparison of the 48 bytes.
    for (uint32_t at = 32; at < 80; ++at)
        n.stored()[at] = uint8_t(at);
    alignas(16) uint8_t instance[kRecord];
    std::memset(instance, 0xEE, sizeof instance);
    n.run(SETUP_DRAW_RECORD, 11, instance);
    EXPECT_EQ(std::memcmp(instance + 32, n.stored() + 32, 48), 0) << "words, texture words, colour and box";
    const uint32_t rect = 32 + kDecalRectOffset;
    EXPECT_EQ(setupFloatIn(instance + rect), 2.0f) << "the rectangle of start cell 2";
    EXPECT_EQ(setupFloatIn(instance + rect + 12), 3.0f);
    S_CELL_STATE state;
    // The decal keeps its cell state in the last 16 bytes of the record, from 176 to 192. That is
    // why the short-record case below declares 184 bytes, which cuts the state in half.
    std::memcpy(&state, instance + 176, sizeof state);
    EXPECT_EQ(state.start, 2u);
    EXPECT_EQ(state.time, 0.0f);
    EXPECT_EQ(instance[32 + kDecalMatrixOffset], 0xEE);
    setSetupGeneratorOps(nullptr);
}

// The four kinds fill only their own element kind's record, and only when the record holds it;
// a record too small for the chain's shape pointer keeps what it had.
TEST(InstanceSetupDrawRecord, ADrawKindOnAnotherElementKindOrAShortRecordWritesNothing) {
    struct Case {
        const char* name;
        int32_t elementKind;
        uint32_t recordBytes;
        int16_t op, operand;
    };
    // Two ways to be refused: a draw kind that doesn't belong to the element kind, with 400 bytes
    // so that size can't be the reason, and a matching kind whose record is too short. The spline
    // container with 376 bytes is 8 short of the 384 used above.
    const Case cases[] = {
        {"container kind on a quad", 0, 400, SETUP_DRAW_RECORD, 2},
        {"spline container kind on a container", 3, 400, SETUP_DRAW_RECORD, 7},
        {"spline container kind on a short record", 8, 376, SETUP_DRAW_RECORD, 7},
        {"chain kind on a line strip", 5, 400, SETUP_DRAW_RECORD, 8},
        {"chain kind on a short record", 9, 72, SETUP_DRAW_RECORD, 8},
        {"decal kind on a mesh", 7, 400, SETUP_DRAW_RECORD, 11},
        {"decal kind on a short record", 12, 184, SETUP_DRAW_RECORD, 11},
        {"driving instance on a strip", 4, 400, SETUP_SCALED_PARAMETERS, 11},
        {"driving instance on a short chain record", 9, 200, SETUP_RESET_STATE, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDrawNode n(c.elementKind, c.recordBytes);
        // The stored values are 0x33, so a copied byte would differ from the 0xEE fill of the
        // instance. The first four bytes are left out because they hold the record size.
        std::memset(n.stored() + 4, 0x33, c.recordBytes - 4);
        // The node's own address serves as a non-null parent, so a pointer stored by mistake would
        // change the instance.
        storePointer(n.node() + kChildCurrentParent, n.node());
        // 416 bytes exceed the largest declared record of 400, so writes past a record are noticed
        // as well. Both passes run before the count, and not a single byte may have changed.
        std::vector<uint8_t> instance(416, 0xEE);
        n.run(c.op, c.operand, instance.data());
        n.run(c.op, c.operand, instance.data(), true);
        EXPECT_EQ(std::count(instance.begin(), instance.end(), 0xEE), 416);
    }
}

// The element checks refuse a draw-record step whose stored values lie past the body, and take it
// once the parameter block holds them.
TEST(InstanceSetupDrawRecord, TheElementChecksWantTheStoredDrawRecordInTheBody) {
    // The same element is checked twice, without and with 16 bytes behind the fixed block for the
    // box size. Nothing else differs, so the change from refused to accepted comes from the room
    // for the stored values.
    for (const bool room : {false, true}) {
        // A decal element alone; its 64-byte fixed block ends the element, and the draw record
        // reads the box size behind it.
        const uint32_t extra = room ? 16 : 0;
        particlefile::ParticleElement e =
            particlefile::makeNode(12, 0, kindHeaderBytes(12) + kindParameterBytes(12) + extra);
        // The record size in the first word of the parameter block is a full 192 in both cases, so
        // the refusal can't come from a short record. Payload offsets are eight less than element
        // offsets, here and below.
        const int32_t record = 192;
        std::memcpy(e.payload.data() + kindHeaderBytes(12) - 8, &record, 4);
        // The action list lies in kind fields the decal does not use, so the block stays last.
        constexpr uint32_t kListAt = 552;
        std::vector<uint8_t> list = {1, 0, 0, 0, 0, 0, 0, 0};
        // In an element's action list the operation is written one higher than its SETUP_ value,
        // unlike the programs passed straight to runSetupProgram in the tests above.
        const int16_t step[2] = {SETUP_DRAW_RECORD + 1, 11};
        std::memcpy(list.data() + 4, step, 4);
        std::memcpy(e.payload.data() + kListAt - 8, list.data(), 8);
        const int32_t link = int32_t(kListAt) - int32_t(kElementActions);
        std::memcpy(e.payload.data() + kElementActions - 8, &link, 4);
        particlefile::ParticleBlock block;
        block.nodes = {e};
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        std::string error;
        EXPECT_EQ(verifyParticleSystem(bytes.data(), bytes.size(), &error), room) << error;
    }
}

} // namespace
