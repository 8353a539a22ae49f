// The effect batch builder: billboard geometry and entries, the quad diagonal, cell cross-fades,
// group alpha, the vertex budget and entry array limits, back entries and instance records.
#include "vxgl/effect/EffectBatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace batchtest {

// A batch target with its own vertex memory and entry array.
struct Target {
    // The target keeps raw pointers into this object's own vectors and camera, so a Target must
    // stay where it was built: a copy would still point at the original's storage. Memory is
    // reckoned in 32-byte slots, one per vertex, so Target(16, 4) has room for four quads and four
    // entries.
    Target(uint32_t vertices, uint32_t entries) : memory(vertices * 32u), records(entries) {
        // An empty vector may return a non-null data(), so the case without vertex memory sets the
        // null pointer itself.
        target.vertexMemory = vertices > 0 ? memory.data() : nullptr;
        target.vertexBytes = uint32_t(memory.size());
        target.entries.records = records.data();
        target.entries.capacity = entries;
        // With an identity billboard matrix the expected corners are simply the centre plus or
        // minus half the width and height.
        camera.billboard = Matrix4::identity();
        camera.view = Vector4(0.0f, 0.0f, -1.0f, 0.0f);
        target.camera = &camera;
    }
    // The index runs over the whole batch, not one primitive: with four vertices to a quad, the
    // second quad starts at 4 and the third at 8.
    const vxgl::S_EFFECT_VERTEX& vertex(uint32_t i) const {
        return reinterpret_cast<const vxgl::S_EFFECT_VERTEX*>(memory.data())[i];
    }
    // Alpha is the top byte of c0; red sits in the lowest byte, then green, then blue.
    uint8_t alphaOf(uint32_t i) const { return uint8_t(vertex(i).c0 >> 24); }
    // Items are numbered from 100 in list order, and that number comes back as the entry's
    // material. The item array lives only for this call, so the checks read just the target and
    // the builder.
    void build(vxgl::CEffectBatchBuilder& builder, const std::vector<const vxgl::S_EFFECT_PRIMITIVE_BASE*>& list) {
        std::vector<vxgl::S_EFFECT_PRIMITIVE_ITEM> items;
        for (size_t i = 0; i < list.size(); ++i)
            items.push_back({list[i], 100 + i});
        builder.build(items.data(), uint32_t(items.size()), target, 1000);
    }
    std::vector<uint8_t> memory;
    std::vector<vxgl::S_EFFECT_DRAW_RECORD> records;
    vxgl::S_EFFECT_CAMERA_BLOCK camera;
    vxgl::S_EFFECT_BATCH_TARGET target;
};

// The sizes put the corners at x ± 1 and y ± 2 around the centre. Program 80 gives program id 10,
// and the four colour bytes all differ, so a swapped channel shows up.
vxgl::S_EFFECT_PRIMITIVE billboard(float x, float y, float z) {
    vxgl::S_EFFECT_PRIMITIVE p;
    p.kind = vxgl::EFFECT_PRIMITIVE_BILLBOARD;
    p.centre = Vector4(x, y, z, 1.0f);
    p.width = 2.0f;
    p.height = 4.0f;
    p.red = 10, p.green = 20, p.blue = 30, p.alpha = 200;
    p.program = 80;
    return p;
}

// Each input field has its own value so that a misplaced one is caught: centre (1, 2, 3) gives x
// of 0 and 2 and y of 4 and 0.
TEST(EffectBatchTest, BillboardFacesTheCameraAndFilesOneEntry) {
    Target t(16, 4);
    vxgl::CEffectBatchBuilder builder;
    vxgl::S_EFFECT_PRIMITIVE p = billboard(1.0f, 2.0f, 3.0f);
    p.texture = 0x123;
    p.pass = 2;
    p.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_ENTRY_BIT;
    p.uMin = 0.25f, p.vMin = 0.5f, p.uMax = 0.75f, p.vMax = 1.0f;
    t.build(builder, {&p});
    // Corners come in zigzag order: top left, bottom left, top right, bottom right. v grows
    // downwards, so the top corners take vMin.
    const float expected[4][6] = {{0, 4, 3, 1, 0.25f, 0.5f}, {0, 0, 3, 1, 0.25f, 1.0f}, {2, 4, 3, 1, 0.75f, 0.5f},
                                  {2, 0, 3, 1, 0.75f, 1.0f}};
    for (uint32_t i = 0; i < 4; ++i) {
        const vxgl::S_EFFECT_VERTEX& v = t.vertex(i);
        EXPECT_EQ(v.x, expected[i][0]) << i;
        EXPECT_EQ(v.y, expected[i][1]) << i;
        EXPECT_EQ(v.z, expected[i][2]) << i;
        EXPECT_EQ(v.w, expected[i][3]) << i;
        EXPECT_EQ(v.u, expected[i][4]) << i;
        EXPECT_EQ(v.v, expected[i][5]) << i;
        EXPECT_EQ(v.c0, 10u | 20u << 8 | 30u << 16 | 200u << 24);
    }
    ASSERT_EQ(t.target.entries.used, 1u);
    EXPECT_EQ(t.target.entries.front, 1u);
    const vxgl::S_EFFECT_DRAW_RECORD& e = t.records[0];
    // Bits 0-2 hold the entry type, bits 3-5 the pass, the texture starts at bit 8 and the vertex
    // count at bit 20. Here that makes 0x412314.
    EXPECT_EQ(e.packed, 4u | 2u << 3 | 0x123u << 8 | 4u << 20);
    EXPECT_EQ(e.start, 0u);
    EXPECT_EQ(e.material, 100u);
    EXPECT_EQ(e.program, 10) << "program id: low byte of the program - 70";
    EXPECT_EQ(e.flags, 1);
    // The reference stays 0 for this record; the strip test below sets FLAG_OPAQUE_ALPHA and gets
    // a reference derived from alpha.
    EXPECT_EQ(e.alphaReference, 0);
    EXPECT_EQ(t.target.requested, 4u);
}

// When the order is swapped, the two vertices of the left column change places. In a zigzag strip
// the second and third vertices form the shared edge, so this turns the diagonal from bottom left
// - top right to top left - bottom right.
TEST(EffectBatchTest, DiagonalFollowsTheView) {
    struct Case {
        uint16_t program;
        Vector4 view;
        bool swapped;
    };
    // The view alone does not decide: (1, 1) swaps the order for program 17 but not for program
    // 16.
    for (const Case& c : {Case{17, Vector4(1, 1, 0, 0), true}, Case{17, Vector4(1, -1, 0, 0), false},
                          Case{41, Vector4(0, 1, 0, 0), true}, Case{16, Vector4(1, 1, 0, 0), false}}) {
        SCOPED_TRACE(c.program);
        Target t(8, 2);
        // The target points at this camera, so a change made after construction still reaches the
        // builder, provided it comes before build.
        t.camera.view = c.view;
        vxgl::CEffectBatchBuilder builder;
        vxgl::S_EFFECT_PRIMITIVE p = billboard(0, 0, 0);
        p.program = c.program;
        t.build(builder, {&p});
        // P0 = (-1, 2), P1 = (-1, -2): swapped order writes P1 first.
        EXPECT_EQ(t.vertex(0).y, c.swapped ? -2.0f : 2.0f);
        EXPECT_EQ(t.vertex(1).y, c.swapped ? 2.0f : -2.0f);
        // The third vertex is in the right column in either order, so its x is 1 whether or not
        // the quad is swapped.
        EXPECT_EQ(t.vertex(2).x, 1.0f);
    }
}

TEST(EffectBatchTest, CrossFadeWeighsTwoCells) {
    // Fraction 0 with a base draw, fading alpha: base (rgb 0), first at full weight, second at 0.
    {
        Target t(16, 4);
        vxgl::CEffectBatchBuilder builder;
        vxgl::S_EFFECT_PRIMITIVE p = billboard(0, 0, 0);
        // The base flag adds a draw ahead of the two cells, making three quads: vertices 0-3 are
        // the base, 4-7 the first cell and 8-11 the second.
        p.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_BASE;
        p.cell = 3.0f;
        t.build(builder, {&p});
        ASSERT_EQ(t.target.entries.used, 3u);
        EXPECT_EQ(t.vertex(0).c0 & 0xFFFFFFu, 0u) << "base draw without colour";
        // Full weight is 255 with a shift by 8, not a division by 255, so 200 comes out as 199.
        EXPECT_EQ(t.alphaOf(4), (200u * 255u) >> 8);
        EXPECT_EQ(t.alphaOf(8), 0u) << "second cell weight 0";
        // The base keeps the record's own pass 0, while both cell draws are filed under pass 1.
        EXPECT_EQ((t.records[0].packed >> 3) & 7, 0u);
        EXPECT_EQ((t.records[1].packed >> 3) & 7, 1u);
        EXPECT_EQ((t.records[2].packed >> 3) & 7, 1u);
    }
    // Fading colour at fraction 0.5: weights 128 and 127 on red, green and blue; the first draw
    // keeps its pass.
    {
        Target t(16, 4);
        vxgl::CEffectBatchBuilder builder;
        vxgl::S_EFFECT_PRIMITIVE p = billboard(0, 0, 0);
        p.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_COLOUR;
        p.cell = 1.5f;
        t.build(builder, {&p});
        ASSERT_EQ(t.target.entries.used, 2u);
        // Red, green and blue 10, 20, 30 become 5, 10, 15 here and 4, 9, 14 in the second draw.
        // Each product is truncated on its own, so the two draws add up to one less than the
        // source colour. Alpha stays 200 in both.
        EXPECT_EQ(t.vertex(0).c0, (10u * 128 >> 8) | (20u * 128 >> 8) << 8 | (30u * 128 >> 8) << 16 | 200u << 24);
        EXPECT_EQ(t.vertex(4).c0, (10u * 127 >> 8) | (20u * 127 >> 8) << 8 | (30u * 127 >> 8) << 16 | 200u << 24);
        EXPECT_EQ((t.records[0].packed >> 3) & 7, 0u);
        EXPECT_EQ((t.records[1].packed >> 3) & 7, 1u);
    }
    // With cross-fading off the record is drawn once.
    {
        Target t(16, 4);
        vxgl::CEffectBatchBuilder builder;
        // Both fade flags are set below, yet the switch overrides them: one quad, with its colour
        // unscaled.
        builder.setCrossFading(false);
        vxgl::S_EFFECT_PRIMITIVE p = billboard(0, 0, 0);
        p.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_COLOUR | vxgl::S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_BASE;
        p.cell = 1.5f;
        t.build(builder, {&p});
        EXPECT_EQ(t.target.entries.used, 1u);
        EXPECT_EQ(t.vertex(0).c0, 10u | 20u << 8 | 30u << 16 | 200u << 24);
    }
}

// The next cell lies one cell width to the right. If its right edge would pass the limit, it
// starts again at u = 0 one cell height lower, and below the last row it returns to v = 0. For the
// third case 0.801 + 0.201 = 1.002, just over the limit; the second case reaches 1.0 and stays in
// its row.
TEST(EffectBatchTest, NextCellStaysInItsRowUpToTheWrapLimit) {
    struct Case {
        float rect[4];
        float next[4];
    };
    const Case cases[] = {
        {{0.25f, 0.0f, 0.5f, 0.25f}, {0.5f, 0.0f, 0.75f, 0.25f}},
        {{0.5f, 0.0f, 0.75f, 0.25f}, {0.75f, 0.0f, 1.0f, 0.25f}},        // ends exactly at 1.0
        {{0.6f, 0.0f, 0.801f, 0.25f}, {0.0f, 0.25f, 0.201f, 0.5f}},      // beyond 1.0011921
        {{0.5f, 0.75f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.25f}},          // last row: back to the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect[0]);
        Target t(16, 4);
        vxgl::CEffectBatchBuilder builder;
        vxgl::S_EFFECT_PRIMITIVE p = billboard(0, 0, 0);
        // The colour fade without a base gives two draws, so the second cell's quad starts at
        // vertex 4. Its vertices 4 and 7 are opposite corners and fix the whole rectangle.
        p.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_COLOUR;
        p.uMin = c.rect[0], p.vMin = c.rect[1], p.uMax = c.rect[2], p.vMax = c.rect[3];
        t.build(builder, {&p});
        ASSERT_EQ(t.target.entries.used, 2u);
        // Second draw's vertices: (uMin, vMin), (uMin, vMax), (uMax, vMin), ...
        EXPECT_NEAR(t.vertex(4).u, c.next[0], 1e-6f);
        EXPECT_NEAR(t.vertex(4).v, c.next[1], 1e-6f);
        EXPECT_NEAR(t.vertex(7).u, c.next[2], 1e-6f);
        EXPECT_NEAR(t.vertex(7).v, c.next[3], 1e-6f);
    }
}

TEST(EffectBatchTest, GroupCarriesItsTransformAndAlpha) {
    // A group alpha of 0 still files its entry and writes its vertices; the quad is merely
    // transparent.
    for (float alpha : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(alpha);
        Target t(8, 2);
        vxgl::CEffectBatchBuilder builder;
        vxgl::S_EFFECT_PRIMITIVE child = billboard(0, 0, 0);
        Matrix4 parent;
        Matrix4::makeTranslation(&parent, Vector3(5.0f, 0.0f, 0.0f));
        // The group alpha travels inside the parent matrix, so it is stored after the translation
        // has filled that matrix.
        vxgl::setGroupAlpha(parent, alpha);
        vxgl::S_EFFECT_GROUP_RECORD group{};
        group.kind = vxgl::EFFECT_PRIMITIVE_GROUP;
        group.child = &child;
        group.parent = &parent;
        t.build(builder, {&group});
        ASSERT_EQ(t.target.entries.used, 1u);
        // The child's left edge at -1 is moved by the parent's 5.
        EXPECT_NEAR(t.vertex(0).x, 4.0f, 1e-5f);
        EXPECT_EQ(t.alphaOf(0), uint8_t(200.0f * alpha));
        EXPECT_EQ(child.alpha, 200) << "the child record is left as it was";
    }
}

// Only positions pass through the strip's matrix: y moves from 0 to 7, while texture coordinates
// and alpha arrive as given.
TEST(EffectBatchTest, StripsTransformTheirVertices) {
    Target t(8, 2);
    vxgl::CEffectBatchBuilder builder;
    const vxgl::S_EFFECT_STRIP_VERTEX vertices[3] = {{1, 0, 0, {1, 2, 3, 40}, 0.1f, 0.2f, {}},
                                                     {2, 0, 0, {1, 2, 3, 50}, 0.3f, 0.4f, {}},
                                                     {3, 0, 0, {1, 2, 3, 60}, 0.5f, 0.6f, {}}};
    vxgl::S_EFFECT_PRIMITIVE strip;
    strip.kind = vxgl::EFFECT_PRIMITIVE_LINE_STRIP;
    strip.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_OPAQUE_ALPHA;
    strip.vertexCount = 3;
    strip.vertices = vertices;
    Matrix4::makeTranslation(&strip.matrix, Vector3(0.0f, 7.0f, 0.0f));
    t.build(builder, {&strip});
    ASSERT_EQ(t.target.entries.used, 1u);
    EXPECT_EQ(t.records[0].packed & 7, 1u) << "line strips are entry type 1";
    EXPECT_EQ(t.records[0].packed >> 20, 3u);
    // 40 is the first vertex's alpha, which gives a reference of 215.
    EXPECT_EQ(t.records[0].alphaReference, 255 - 40);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.vertex(i).x, float(i + 1));
        EXPECT_EQ(t.vertex(i).y, 7.0f);
        EXPECT_EQ(t.vertex(i).u, vertices[i].u);
        EXPECT_EQ(t.alphaOf(i), vertices[i].colour[3]) << "the direct form keeps the vertex alpha";
    }
}

// Three limits are told apart by their counters: requested counts vertices asked for, used those
// granted, and overflow those refused for lack of room.
TEST(EffectBatchTest, BudgetOverflowIsCountedAndFullEntriesSkipSilently) {
    vxgl::S_EFFECT_PRIMITIVE quad = billboard(0, 0, 0);
    vxgl::S_EFFECT_PRIMITIVE instance;
    instance.kind = vxgl::EFFECT_PRIMITIVE_INSTANCE;
    {
        // Six vertices: a quad, an overflowing quad, then an instance that still fits.
        Target t(6, 8);
        // The first quad takes 4 of the 6 vertices. The second needs 4 with 2 left, so it adds 4
        // to the overflow and uses nothing. The instance needs 2 and fills the rest: used 6,
        // requested 4 + 4 + 2 = 10.
        vxgl::CEffectBatchBuilder builder;
        t.build(builder, {&quad, &quad, &instance});
        EXPECT_EQ(t.target.entries.used, 2u);
        EXPECT_EQ(builder.getUsed(), 6u);
        EXPECT_EQ(builder.getOverflow(), 4u);
        EXPECT_EQ(t.target.requested, 10u);
    }
    {
        // Without vertex memory every writer fails after counting its vertices.
        Target t(0, 8);
        vxgl::CEffectBatchBuilder builder;
        t.build(builder, {&quad, &instance});
        EXPECT_EQ(t.target.entries.used, 0u);
        EXPECT_EQ(t.target.requested, 6u);
    }
    {
        // A full entry array skips without counting an overflow.
        Target t(16, 1);
        vxgl::CEffectBatchBuilder builder;
        vxgl::S_EFFECT_PRIMITIVE_ITEM items[2] = {{&quad, 1}, {&quad, 2}};
        builder.build(items, 2, t.target, 1000);
        EXPECT_EQ(t.target.entries.used, 1u);
        EXPECT_EQ(builder.getOverflow(), 0u);
        // The skipped quad is missing from requested too, so the entry array must be checked
        // before any vertices are counted.
        EXPECT_EQ(t.target.requested, 4u);
    }
}

// Front entries fill the array from index 0 upwards and pass 6 entries from the last index
// downwards, so both share one capacity. With six records the first back entry lands at 5 and the
// next at 4.
TEST(EffectBatchTest, PassSixEntriesGoToTheBack) {
    Target t(32, 6);
    vxgl::CEffectBatchBuilder builder;
    vxgl::S_EFFECT_PRIMITIVE front = billboard(0, 0, 0);
    vxgl::S_EFFECT_PRIMITIVE separate = billboard(0, 0, 0);
    separate.pass = 6;
    separate.program = 70 + 52;
    // Copied after the pass is set, so both go to the back; only the program differs. Program id
    // 52 is counted in backSeparate, 10 is not.
    vxgl::S_EFFECT_PRIMITIVE back = separate;
    back.program = 70 + 10;
    t.build(builder, {&front, &separate, &back});
    EXPECT_EQ(t.target.entries.front, 1u);
    EXPECT_EQ(t.target.entries.back, 2u);
    EXPECT_EQ(t.target.entries.backSeparate, 1u);
    EXPECT_EQ(t.target.entries.used, 3u);
    EXPECT_EQ(t.records[5].program, 52);
    // Vertices are still handed out in list order: the front quad has 0-3, this one 4-7 and the
    // last one starts at 8.
    EXPECT_EQ(t.records[5].start, 4u);
    EXPECT_EQ(t.records[4].program, 10);
    EXPECT_EQ(t.records[4].start, 8u);
}

// An instance fills two 32-byte slots: three rows of four floats in bytes 0-47, eight single bytes
// in 48-55 and a rectangle of four 16-bit numbers in 56-63.
TEST(EffectBatchTest, InstanceRecordLayout) {
    struct Case {
        uint16_t program;
        uint8_t extra0;  // byte 49: halved for the listed programs (low 13 bits), plus 128
        uint8_t bit12;   // byte 55
    };
    // Bit 12 lies within the 13 bits compared, so 0x1000 | 146 does not match the listed 146: its
    // extra byte is 100 + 128 = 228 instead of 50 + 128 = 178, and byte 55 becomes 1.
    for (const Case& c : {Case{146, 50 + 128, 0}, Case{0x1000 | 146, 100 + 128, 1}, Case{145, 100 + 128, 0}}) {
        SCOPED_TRACE(c.program);
        Target t(8, 2);
        vxgl::CEffectBatchBuilder builder;
        vxgl::S_EFFECT_PRIMITIVE p;
        p.kind = vxgl::EFFECT_PRIMITIVE_INSTANCE;
        p.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_INSTANCE;
        p.program = c.program;
        p.pass = 3;
        p.texture = 0x45;
        p.width = 2.0f, p.height = 3.0f, p.third = 4.0f;
        Matrix4::makeTranslation(&p.matrix, Vector3(7.0f, 8.0f, 9.0f));
        p.red = 1, p.green = 2, p.blue = 3, p.alpha = 4;
        p.extra[0] = 100, p.extra[1] = 11;
        p.extra3 = 12;
        p.uMin = 0.25f, p.vMin = 0.5f, p.uMax = 0.75f, p.vMax = 1.0f;
        int user = 0;
        p.user = &user;
        // A quad goes first so that the instance starts at slot 4, and a start wrongly left at 0
        // would be noticed.
        vxgl::S_EFFECT_PRIMITIVE first = billboard(0, 0, 0);
        t.build(builder, {&first, &p});
        ASSERT_EQ(t.target.entries.used, 2u);
        const uint8_t* slot = t.memory.data() + 4 * 32;
        float rows[12];
        std::memcpy(rows, slot, sizeof(rows));
        // The sizes 2, 3, 4 scale the diagonal and the translation 7, 8, 9 ends each row.
        const float expected[12] = {2, 0, 0, 7, 0, 3, 0, 8, 0, 0, 4, 9};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(rows[i], expected[i]) << i;
        // Colour is stored in the order blue, green, red, alpha at the even bytes, with the extra
        // values between them.
        const uint8_t bytes[8] = {3, c.extra0, 2, 11, 1, 12, 4, c.bit12};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(slot[48 + i], bytes[i]) << "byte " << 48 + i;
        uint16_t rect[4];
        std::memcpy(rect, slot + 56, 8);
        // The rectangle is an origin and a size in units of 1/4096, not two corners: 0.25 gives
        // 1024, and the width 0.75 - 0.25 = 0.5 gives 2048, where uMax itself would give 3072.
        EXPECT_EQ(rect[0], 1024);
        EXPECT_EQ(rect[1], 2048);
        EXPECT_EQ(rect[2], 2048);
        EXPECT_EQ(rect[3], 2048);
        uint64_t word;
        // Instance entries use their first eight bytes as one 64-bit word with its own layout: the
        // texture starts at bit 6 and the start slot at bit 18, unlike the packed field of a
        // billboard.
        std::memcpy(&word, &t.records[1], 8);
        EXPECT_EQ(word & 7, 3u);
        EXPECT_EQ((word >> 3) & 1, 0u);
        EXPECT_EQ((word >> 4) & 3, uint64_t((c.program >> 8) & 3));
        EXPECT_EQ((word >> 6) & 0xFFF, 0x45u);
        EXPECT_EQ(word >> 18, 4u) << "first 32-byte slot";
        void* stored;
        // The user pointer is kept as raw bytes in the entry, so it is copied out and only its
        // address is compared.
        std::memcpy(&stored, &t.records[1].extra, sizeof(stored));
        EXPECT_EQ(stored, &user);
    }
}

} // namespace batchtest
