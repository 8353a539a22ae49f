// The effect vertex writer: reserving, emitting and committing primitives into a frame's vertex
// area and record list, and the constant writers as the disassembler reads them.
#include "DisplayListText.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/effect/EffectVertexWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vxgl::CEffectVertexWriter;
using vxgl::S_EFFECT_DRAW_RECORD;
using vxgl::S_EFFECT_VERTEX;

// Display-list constant writers: each writes a compute-constant command of count words at the
// cursor and moves it on.
void writeConstantWords(uint32_t*& cursor, uint32_t slot, const void* words, uint32_t count) {
    // The upper half of the header word holds the payload length without the two leading words, so
    // a count of 1 gives 0x1003D. Nothing checks for space: the caller must have 2 + count words
    // free at the cursor.
    cursor[0] = (count << 16) | vxgl::DLCMD_CONSTANTS_CS;
    cursor[1] = slot;
    std::memcpy(cursor + 2, words, count * 4);
    cursor += 2 + count;
}
void writeEffectConstant1(uint32_t*& cursor, uint32_t slot, uint32_t value) {
    writeConstantWords(cursor, slot, &value, 1);
}
void writeEffectConstant4(uint32_t*& cursor, uint32_t slot, const void* words) {
    writeConstantWords(cursor, slot, words, 4);
}
void writeEffectConstant16(uint32_t*& cursor, uint32_t slot, const void* words) {
    writeConstantWords(cursor, slot, words, 16);
}

// A writer bound to vertex and record storage that lives as long as it does. The list and the
// writer hold pointers into this object and its vectors, so a frame must not be copied and its
// vectors must not be resized.
struct Frame {
    explicit Frame(uint32_t vertexCapacity, uint32_t recordCapacity)
        : vertices(vertexCapacity), records(recordCapacity) {
        list.records = records.data();
        list.capacity = recordCapacity;
        writer.bindFrame(&list, vertices.data(), vertexCapacity);
    }
    std::vector<S_EFFECT_VERTEX> vertices;
    std::vector<S_EFFECT_DRAW_RECORD> records;
    vxgl::S_EFFECT_DRAW_RECORD_LIST list;
    CEffectVertexWriter writer;
};

// The words behind the position get fixed non-zero values, so a word that is dropped or changed on
// the way shows up in a comparison.
S_EFFECT_VERTEX vertexAt(float x, float y, float z) {
    S_EFFECT_VERTEX v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = 9.0f;
    v.c0 = 0x11223344;
    v.c1 = 0x55667788;
    v.u = 0.25f;
    v.v = 0.75f;
    return v;
}

// Front records fill upwards from index 0 and back records downwards from the capacity. The cases
// share one frame, so each expected count includes the cases before it: the third back record
// lands at 8 - 3 = 5.
TEST(EffectVertexWriterTest, ACommitPlacesOneRecordAtTheFrontOrAtTheBack) {
    Frame frame(100, 8);
    CEffectVertexWriter& writer = frame.writer;
    struct Case {
        uint32_t mode;
        uint16_t program;
        uint32_t index;
        uint32_t back;
        uint32_t separate;
        uint32_t front;
    } cases[] = {
        {0, 3, 0, 0, 0, 1},  // front from the start
        {6, 53, 7, 1, 1, 1}, // back from the end, counted apart
        {6, 58, 6, 2, 1, 1}, // back, not counted apart
        {6, 85, 5, 3, 2, 1}, // 84-87 counted apart too
        {2, 52, 1, 3, 2, 2}, // counted apart only at the back
    };
    for (const Case& c : cases) {
        // Mode and program decide which end the record goes to, so they have to be set before the
        // commit.
        writer.state().mode = c.mode;
        writer.state().program = c.program;
        ASSERT_TRUE(writer.beginQuad());
        writer.commitPrimitive();
        EXPECT_EQ(frame.records[c.index].program, c.program) << c.program;
        EXPECT_EQ(frame.list.back, c.back) << c.program;
        EXPECT_EQ(frame.list.backSeparate, c.separate) << c.program;
        EXPECT_EQ(frame.list.front, c.front) << c.program;
    }
    // Both ends draw on the same eight places: 2 at the front and 3 at the back.
    EXPECT_EQ(frame.list.used, 5u);
}

TEST(EffectVertexWriterTest, AFullVertexAreaCountsTheOverflowAndSmallerPrimitivesStillFit) {
    Frame frame(100, 8);
    CEffectVertexWriter& writer = frame.writer;
    ASSERT_TRUE(writer.beginPrimitive(98));
    writer.commitPrimitive();
    // 98 + 4 exceeds 100, so the quad is refused whole. The overflow grows by all 4 vertices, not
    // by the 2 that were lacking, and the used count stays at 98.
    EXPECT_FALSE(writer.beginQuad());
    EXPECT_EQ(writer.getOverflow(), 4u);
    EXPECT_EQ(writer.getUsed(), 98u);
    // The refusal did not close the area: 98 + 2 = 100 fits exactly.
    ASSERT_TRUE(writer.beginPrimitive(2));
    EXPECT_EQ(writer.state().start, 98u);
    EXPECT_EQ(writer.getUsed(), 100u);

    // More vertices than a record can count are refused and counted, the area is untouched.
    Frame large(10000, 8);
    // The area has room for 10000, so the record is the limit here. Its count field has 12 bits,
    // in which 4096 would be stored as 0, and 4095 is the largest count that fits.
    EXPECT_FALSE(large.writer.beginPrimitive(4096));
    EXPECT_EQ(large.writer.getOverflow(), 4096u);
    EXPECT_EQ(large.writer.getUsed(), 0u);
    EXPECT_TRUE(large.writer.beginPrimitive(4095));
}

// A missing record place is found when the primitive begins, before vertices are reserved. The
// used count therefore stays at the first quad's 4, and the overflow, which counts vertices that
// found no room, stays at 0.
TEST(EffectVertexWriterTest, AFullRecordListRefusesWithoutTouchingTheCounts) {
    Frame frame(100, 1);
    ASSERT_TRUE(frame.writer.beginQuad());
    frame.writer.commitPrimitive();
    EXPECT_FALSE(frame.writer.beginQuad());
    EXPECT_EQ(frame.writer.getUsed(), 4u);
    EXPECT_EQ(frame.writer.getOverflow(), 0u);

    // A writer without a frame refuses to begin a primitive, so callers can rely on the return
    // value alone.
    CEffectVertexWriter unbound;
    EXPECT_FALSE(unbound.beginQuad()) << "no frame bound";
}

TEST(EffectVertexWriterTest, EmittedVerticesAreTransformedAndStopAtTheReservedCount) {
    Frame frame(8, 4);
    CEffectVertexWriter& writer = frame.writer;
    ASSERT_TRUE(writer.beginPrimitive(2));
    const S_EFFECT_VERTEX in = vertexAt(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(writer.emitVertex(in));
    EXPECT_EQ(std::memcmp(&frame.vertices[0], &in, sizeof in), 0) << "the identity copies all eight words";

    // Row vectors: a translation in row 3 and a scale of 2 on x.
    const float matrix[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // The transform can change in the middle of a primitive and applies from the next vertex on.
    // Here x becomes 1 * 2 + 10 = 12, y becomes 2 + 20 = 22 and z becomes 3 + 30 = 33.
    writer.setTransform(matrix);
    ASSERT_TRUE(writer.emitVertex(in));
    EXPECT_FLOAT_EQ(frame.vertices[1].x, 12.0f);
    EXPECT_FLOAT_EQ(frame.vertices[1].y, 22.0f);
    EXPECT_FLOAT_EQ(frame.vertices[1].z, 33.0f);
    EXPECT_EQ(frame.vertices[1].w, 9.0f) << "the fourth word is not transformed";
    EXPECT_EQ(frame.vertices[1].c1, in.c1);

    // A third vertex would land in the next primitive's place.
    S_EFFECT_VERTEX guard = vertexAt(-1, -1, -1);
    // Index 2 is the first place behind the two reserved vertices. The refused emit must leave
    // this marker as it is.
    frame.vertices[2] = guard;
    EXPECT_FALSE(writer.emitVertex(in));
    EXPECT_EQ(std::memcmp(&frame.vertices[2], &guard, sizeof guard), 0);

    // Not emitting all vertices still commits, and the next primitive starts after the reserve.
    writer.setIdentityTransform();
    // Resetting the transform first matters for the next primitive, because the matrix stays in
    // force across commits. With it still set, x would be 12 and not 1 below.
    writer.commitPrimitive();
    ASSERT_TRUE(writer.beginPrimitive(3));
    ASSERT_TRUE(writer.emitVertex(in));
    EXPECT_EQ(frame.vertices[2].x, 1.0f);
    writer.commitPrimitive();
    // Two of the three reserved vertices were never emitted, yet the commit ends the reservation
    // and they cannot be supplied later.
    EXPECT_FALSE(writer.emitVertex(in)) << "nothing reserved after a commit";
}

// Topology, mode, count and the two extra fields share one 32-bit word of 3, 3, 2, 12 and 12 bits.
// Several inputs are too wide on purpose, to show that excess bits are cut off and do not spill
// into the neighbouring field.
TEST(EffectVertexWriterTest, RecordsPackEveryFieldToItsWidth) {
    vxgl::S_EFFECT_PRIMITIVE_STATE state;
    state.topology = 0xF;
    state.mode = 6;
    state.extraA = 0x7;
    state.extraB = 0x1ABC;
    state.count = 0x1234;
    state.start = 77;
    state.program = 53;
    state.alphaReference = 0x40;
    state.flags = 1;
    state.material = 0x1122334455667788ull;
    S_EFFECT_DRAW_RECORD record{};
    record.extra = 0xDEADBEEFull;
    CEffectVertexWriter::packDrawRecord(&record, state);
    // 0xF is cut to 7, 0x7 to 3, 0x1ABC to 0xABC and 0x1234 to 0x234, which together give
    // 0x234ABCF7.
    EXPECT_EQ(record.packed, 7u | 6u << 3 | 3u << 6 | 0xABCu << 8 | 0x234u << 20);
    EXPECT_EQ(record.start, 77u);
    EXPECT_EQ(record.material, 0x1122334455667788ull);
    EXPECT_EQ(record.extra, 0xDEADBEEFull) << "bytes 16-23 belong to others";
    EXPECT_EQ(record.program, 53);
    EXPECT_EQ(record.alphaReference, 0x40);
    EXPECT_EQ(record.flags, 1);

    // Group counts round up: 100 items in groups of 64 need 2 groups, while exactly 64 need just
    // 1.
    EXPECT_EQ(CEffectVertexWriter::groupCount(100, 64), 2u);
    EXPECT_EQ(CEffectVertexWriter::groupCount(64, 64), 1u);
}

TEST(EffectVertexWriterTest, StripsTakeTheListsDefaultWordAndCommitsCanClearIt) {
    Frame frame(16, 4);
    // Beginning the strip copies this word into the two-bit field at bit 6 of the record, so the
    // low byte becomes 4 + 2 * 64 = 0x84.
    frame.list.defaultWord = 2;
    ASSERT_TRUE(frame.writer.beginStripWithDefault(5));
    frame.writer.commitPrimitiveClearA();
    EXPECT_EQ(frame.records[0].packed & 0xFF, 4u | 2u << 6);
    EXPECT_EQ(frame.records[0].packed >> 20, 5u);
    // The field is cleared after the record is packed: the record keeps the 2, and the next
    // primitive starts with 0.
    EXPECT_EQ(frame.writer.state().extraA, 0u);

    // The saved material takes effect through the enable switch, which copies it into the state.
    // Switching off puts 0 there.
    frame.writer.setSavedMaterial(0xABCD);
    frame.writer.setMaterialEnabled(true);
    EXPECT_EQ(frame.writer.state().material, 0xABCDu);
    frame.writer.setMaterialEnabled(false);
    EXPECT_EQ(frame.writer.state().material, 0u);
}

TEST(EffectVertexWriterTest, ConstantWritersRecordComputeConstantCommands) {
    std::vector<uint32_t> words(64, 0);
    uint32_t* cursor = words.data();
    const float four[4] = {1, 2, 3, 4};
    const float vectors[6] = {1, 2, 3, 4, 5, 6};
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    writeEffectConstant1(cursor, 5, 0x1234);
    writeEffectConstant4(cursor, 6, four);
    writeEffectConstant16(cursor, 7, matrix);
    vxgl::writeEffectVectorArray(cursor, 8, 3, 2, vectors);
    // Each command moves the cursor by its own length: 2 + 1, 2 + 4 and 2 + 16 words, then 9 for
    // the array of six floats. The commands therefore start at words 0, 3, 9 and 27, the indices
    // checked below.
    EXPECT_EQ(cursor - words.data(), 3 + 6 + 18 + 9);
    EXPECT_EQ(words[0], 0x1003Du);
    EXPECT_EQ(words[3], 0x4003Du);
    EXPECT_EQ(words[9], 0x10003Du);
    EXPECT_EQ(words[27], 0xC0043u);
    // The arguments 3 and 2 share one word, the first in the low half and the second in the high
    // half.
    EXPECT_EQ(words[29], 3u | 2u << 16);
    const std::string text = testsupport::disassembleDisplayList(words.data(), cursor);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    EXPECT_NE(text.find("CONSTANTS_CS"), std::string::npos);
    EXPECT_NE(text.find("CONSTANT_ARRAY_CS"), std::string::npos);

    uint16_t flags16 = 0x00F0;
    // Setting adds the mask bits to those present, 0x00F0 | 0x0101 = 0x01F1. Clearing removes just
    // the bits of the mask and leaves 0x0101.
    vxgl::setFlagMask<uint16_t>(flags16, 0x0101, true);
    EXPECT_EQ(flags16, 0x01F1);
    vxgl::setFlagMask<uint16_t>(flags16, 0x00F0, false);
    EXPECT_EQ(flags16, 0x0101);
    // One common bit is enough for a match: 0x10 meets 0x30 although 0x20 is not set. With no bit
    // in common the answer is false.
    EXPECT_TRUE(vxgl::testFlagMask<uint32_t>(0x10, 0x30));
    EXPECT_FALSE(vxgl::testFlagMask<uint32_t>(0x10, 0x20));
}

} // namespace
