// Camera-facing sprites of the effect display list: the quad spans the camera's right and up axes
// around the centre with the rectangle's texture coordinates, the record takes the shading's
// program and the alpha reference, a full writer refuses the sprite, and class 0 draws through the
// built-in drawer.
#include "vxgl/effect/EffectSpriteDrawers.h"

#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectVertexWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace spritetest {

using vxgl::S_EFFECT_SPRITE_RECORD;
using vxgl::S_EFFECT_VERTEX;

struct SpriteFrame {
    SpriteFrame(uint32_t vertexCapacity, uint32_t recordCapacity)
        : vertices(vertexCapacity), records(recordCapacity) {
        list.records = records.data();
        list.capacity = recordCapacity;
        vxgl::initWriterContext(writer);
        writer.bindFrame(&list, vertices.data(), vertexCapacity);
        // A camera turned a quarter about y: right along -z, up along y, forward along x.
        const float camera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1};
        std::memcpy(writer.camera, camera, sizeof(camera));
    }
    std::vector<S_EFFECT_VERTEX> vertices;
    std::vector<vxgl::S_EFFECT_DRAW_RECORD> records;
    vxgl::S_EFFECT_DRAW_RECORD_LIST list;
    vxgl::CEffectVertexWriter writer;
};

S_EFFECT_SPRITE_RECORD makeSprite(uint16_t shadingType, uint8_t renderFlags, uint32_t colour) {
    S_EFFECT_SPRITE_RECORD record{};
    record.payload.primitiveClass = vxgl::kEffectSpriteClass;
    record.payload.renderFlags = renderFlags;
    record.payload.shadingType = shadingType;
    record.payload.colour = colour;
    record.payload.size = 4.0f; // width
    const float height = 2.0f;
    std::memcpy(reinterpret_cast<uint8_t*>(&record.payload) + 24, &height, sizeof(height));
    const float rect[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float centre[4] = {10.0f, 20.0f, 30.0f, 1.0f};
    std::memcpy(record.rect, rect, sizeof(rect));
    std::memcpy(record.centre, centre, sizeof(centre));
    return record;
}

TEST(EffectSpriteDrawers, AQuadFacesTheCameraAroundTheCentre) {
    SpriteFrame frame(16, 4);
    ASSERT_TRUE(vxgl::drawCameraFacingSprite(frame.writer, makeSprite(0, 0, 0x80402010u)));
    // Strip order: -right +up, -right -up, +right +up, +right -up; right is -z, up is y.
    const float expected[4][5] = {{10, 21, 32, 0.25f, 0.5f},
                                  {10, 19, 32, 0.25f, 1.0f},
                                  {10, 21, 28, 0.75f, 0.5f},
                                  {10, 19, 28, 0.75f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        const S_EFFECT_VERTEX& v = frame.vertices[i];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v.z, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.u, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i][4]) << i;
        EXPECT_EQ(v.c0, 0x80402010u) << "the plain recipe keeps the colour word";
    }
    ASSERT_EQ(frame.list.front, 1u);
    const vxgl::S_EFFECT_DRAW_RECORD& record = frame.records[0];
    EXPECT_EQ(record.packed & 7, vxgl::kTopologyStrip);
    EXPECT_EQ(record.packed >> 20, 4u);
    EXPECT_EQ(record.start, 0u);
    EXPECT_EQ(record.alphaReference, 0) << "no reference without render flag bit 3";
}

TEST(EffectSpriteDrawers, TheRecordTakesTheShadingsProgramAndTheAlphaReference) {
    SpriteFrame frame(16, 4);
    ASSERT_TRUE(vxgl::drawCameraFacingSprite(frame.writer,
                                             makeSprite(1, vxgl::kRenderFlagAlphaReference, 0x30FFFFFFu)));
    EXPECT_EQ(frame.records[0].program, vxgl::S_EFFECT_PROGRAM_IDS[1] & 0xFFFF);
    EXPECT_EQ(frame.records[0].alphaReference, uint8_t(~0x30u));
}

TEST(EffectSpriteDrawers, AFullWriterRefusesTheSprite) {
    SpriteFrame frame(3, 4);
    EXPECT_FALSE(vxgl::drawCameraFacingSprite(frame.writer, makeSprite(0, 0, 0xFFFFFFFFu)));
    EXPECT_EQ(frame.list.used, 0u);
    EXPECT_EQ(frame.writer.getOverflow(), 4u);
}

TEST(EffectSpriteDrawers, ClassZeroDrawsThroughTheBuiltInDrawer) {
    EXPECT_EQ(vxgl::getEffectDrawableDrawer(vxgl::kEffectSpriteClass), &vxgl::drawSpriteDrawable);
}

// A 112-byte record of class 1 or 2: width 4 and height 2, rows (or axes) across x and along y,
// the third row the normal, centred at (10, 20, 30).
template <typename Record>
Record placedRecord(int16_t primitiveClass, uint16_t shadingType, uint32_t colour, const float normal[4]) {
    Record record{};
    record.payload.primitiveClass = uint16_t(primitiveClass);
    record.payload.shadingType = shadingType;
    record.payload.colour = colour;
    record.payload.size = 4.0f;
    const float height = 2.0f;
    std::memcpy(reinterpret_cast<uint8_t*>(&record.payload) + 24, &height, sizeof(height));
    const float rect[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(record.rect, rect, sizeof(rect));
    const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, normal[0], normal[1], normal[2], normal[3], 10, 20, 30, 1};
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + 48, rows, sizeof(rows));
    return record;
}

TEST(EffectSpriteDrawers, ClassesOneAndTwoDrawQuadsInTheirOwnPlanes) {
    // The test camera looks along x; a normal of (0.6, 0.8, 0) meets it at a cosine of 0.6.
    const float normal[4] = {0.6f, 0.8f, 0.0f, 0.0f};
    const auto oriented = placedRecord<vxgl::S_EFFECT_ORIENTED_SPRITE_RECORD>(vxgl::kEffectOrientedSpriteClass, 3,
                                                                            0x30102030u, normal);
    const auto spanned = placedRecord<vxgl::S_EFFECT_AXIS_SPRITE_RECORD>(vxgl::kEffectAxisSpriteClass, 3,
                                                                       0x30102030u, normal);
    struct Case {
        const char* name;
        int32_t primitiveClass;
        const void* drawable;
        // Shading type 3 keeps the colour on a camera-facing quad (column 0) and raises the
        // opacity by the edge-on factor on a quad on its own axes (column 2): 0x30 / 0.6 = 0x50.
        uint32_t colour;
    };
    const Case cases[] = {
        {"class 1, oriented", vxgl::kEffectOrientedSpriteClass, &oriented, 0x30102030u},
        {"class 2, on its own axes", vxgl::kEffectAxisSpriteClass, &spanned, 0x50102030u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vxgl::EffectDrawableDrawer drawer = vxgl::getEffectDrawableDrawer(c.primitiveClass);
        ASSERT_NE(drawer, nullptr);
        std::vector<S_EFFECT_VERTEX> vertices(8);
        std::vector<vxgl::S_EFFECT_DRAW_RECORD> records(2);
        vxgl::S_EFFECT_DRAW_RECORD_LIST list;
        list.records = records.data();
        list.capacity = 2;
        vxgl::CEffectRenderer renderer;
        vxgl::initWriterContext(renderer);
        renderer.bindFrame(&list, vertices.data(), 8);
        const float camera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1};
        std::memcpy(renderer.camera, camera, sizeof(camera));
        drawer(renderer, c.drawable);
        ASSERT_EQ(list.front, 1u);
        EXPECT_EQ(records[0].packed >> 20, 4u);
        EXPECT_EQ(records[0].program, vxgl::S_EFFECT_PROGRAM_IDS[3] & 0xFFFF);
        // Strip order -x +y, -x -y, +x +y, +x -y: half the width across, half the height along.
        const float expected[4][4] = {{8, 21, 0.25f, 0.5f}, {8, 19, 0.25f, 1.0f}, {12, 21, 0.75f, 0.5f}, {12, 19, 0.75f, 1.0f}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(vertices[i].x, expected[i][0]) << i;
            EXPECT_FLOAT_EQ(vertices[i].y, expected[i][1]) << i;
            EXPECT_FLOAT_EQ(vertices[i].z, 30.0f) << i;
            EXPECT_FLOAT_EQ(vertices[i].u, expected[i][2]) << i;
            EXPECT_FLOAT_EQ(vertices[i].v, expected[i][3]) << i;
            EXPECT_EQ(vertices[i].c0, c.colour) << i;
        }
    }
    // A full writer refuses the quad on its own axes.
    SpriteFrame full(3, 4);
    EXPECT_FALSE(vxgl::drawAxisSprite(full.writer, spanned));
    EXPECT_EQ(full.list.used, 0u);
}

} // namespace spritetest
