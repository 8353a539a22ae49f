// The effect vertex attribute writers: the camera words, the ramp forms, the recipes that pack
// frames and normals, the page shifts, the row selection and the rows' program numbers.
#include "vxgl/effect/EffectAttributeWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

namespace {

using vxgl::CEffectVertexWriter;
using vxgl::S_EFFECT_DRAW_PAYLOAD;
using vxgl::S_EFFECT_VERTEX;

using Bytes = std::array<uint32_t, 3>;
// (x, y, z) as packed into bytes 2, 1, 0.
Bytes xyz(uint32_t word) {
    return {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
}

struct Quad {
    Quad() {
        for (S_EFFECT_VERTEX& v : vertices) {
            std::memset(&v, 0, sizeof v);
            v.w = -7.0f;
            v.c0 = 0xAAAAAAAA;
            v.c1 = 0xBBBBBBBB;
            v.u = 1.0f;
            v.v = 1.0f;
        }
    }
    S_EFFECT_VERTEX vertices[4];
};

class EffectAttributeWritersTest : public testing::Test {
protected:
    void SetUp() override {
        vxgl::initWriterContext(m_context);
        vxgl::prepareCameraWords(m_context); // identity camera
    }
    static S_EFFECT_DRAW_PAYLOAD payload(uint16_t type, uint8_t ramp = 0, uint8_t flags = 0) {
        S_EFFECT_DRAW_PAYLOAD p{};
        p.shadingType = type;
        p.ramp = ramp;
        p.renderFlags = flags;
        p.colour = 0x80102030;
        p.size = 3.0f;
        p.extra = 2.2f;
        return p;
    }
    const vxgl::S_EFFECT_ATTRIBUTE_ROW& row(uint16_t type) { return vxgl::S_EFFECT_ATTRIBUTE_WRITERS[type]; }
    // A quad on its own axes, centred five units ahead of the eye; the normal as given.
    static vxgl::S_EFFECT_QUAD_AXES axes(float nx, float ny, float nz) {
        return {{1, 0, 0, 0}, {0, 1, 0, 0}, {nx, ny, nz, 0}, {0, 0, 5, 1}};
    }

    CEffectVertexWriter m_context;
};

TEST_F(EffectAttributeWritersTest, AnIdentityCameraPacksItsAxesAndBentCornerNormals) {
    EXPECT_EQ(xyz(m_context.wordR), (Bytes{255, 127, 127}));
    EXPECT_EQ(xyz(m_context.wordF), (Bytes{127, 127, 255}));
    EXPECT_EQ(xyz(m_context.wordDn), (Bytes{127, 0, 127})) << "the up axis negated";
    EXPECT_EQ(m_context.wordR2, m_context.wordR);
    // (1 - 0.7071068) x 127.5 = 37.3 and (1 + 0.6) x 127.5 = 204.
    EXPECT_EQ(xyz(m_context.wordN[0]), (Bytes{37, 217, 204}));
    EXPECT_EQ(xyz(m_context.wordN[3]), (Bytes{217, 37, 204}));
    EXPECT_EQ(m_context.wordN[0] >> 24, 127u);
    // forward - 2 (n . forward) n = (0.8485, -0.8485, 0.28).
    EXPECT_EQ(xyz(m_context.wordM[0]), (Bytes{235, 19, 163}));
    EXPECT_EQ(m_context.wordM[0] >> 24, 0u);

    // A camera turned half-way round Y looks down -Z: its forward axis packs low in z.
    const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 4, 5, 6, 1};
    std::memcpy(m_context.camera, turned, sizeof turned);
    vxgl::prepareCameraWords(m_context);
    EXPECT_EQ(xyz(m_context.wordF), (Bytes{127, 127, 0}));
    EXPECT_EQ(xyz(m_context.wordR), (Bytes{0, 127, 127}));
}

TEST_F(EffectAttributeWritersTest, OpacityRampByteThreeFollowsTheRowsRampForm) {
    struct Case {
        uint16_t type;
        uint8_t ramp;
        uint8_t flags;
        uint32_t byte3;
    } cases[] = {
        {0, 200, 0x20, 72},  // plain: ramp - 128
        {0, 200, 0x00, 200}, // plain, unbiased
        {23, 200, 0x20, 228}, // frame: 128 + ramp / 2
        {23, 201, 0x00, 100},
        {24, 200, 0x20, 228}, // ramp / 2 - 128, modulo 256
        {49, 200, 0x20, 72},  // 49, 56 and 57 take the whole ramp
        {49, 200, 0x00, 200},
    };
    for (const Case& c : cases) {
        Quad quad;
        row(c.type).quad(m_context, quad.vertices, payload(c.type, c.ramp, c.flags));
        EXPECT_EQ(quad.vertices[0].c1 >> 24, c.byte3) << "type " << c.type;
        EXPECT_EQ(quad.vertices[3].c1 >> 24, c.byte3) << "type " << c.type;
    }
    EXPECT_EQ(vxgl::rampPrime(payload(0, 5, 0x20)), 133) << "wraps below zero";
    EXPECT_EQ(vxgl::rampHalf(payload(0, 255, 0x20)), 255);
}

TEST_F(EffectAttributeWritersTest, EdgeAlphaRaisesOpacityAsTheQuadTurnsEdgeOn) {
    struct Case {
        float nx, nz;
        uint32_t alpha;
        uint32_t opacity;
    } cases[] = {
        {0.0f, 1.0f, 100, 100},          // face on
        {0.8660254f, 0.5f, 100, 200},    // cos 0.5
        {1.0f, 0.0f, 100, 255},          // edge on
        {0.9999f, 0.0141f, 100, 255},    // |cos| below A / 255
        {1.0f, 0.0f, 0, 0},              // transparent stays so
    };
    for (const Case& c : cases) {
        Quad quad;
        S_EFFECT_DRAW_PAYLOAD p = payload(3);
        p.colour = c.alpha << 24 | 0x102030;
        row(3).axes(m_context, quad.vertices, p, axes(c.nx, 0.0f, c.nz));
        EXPECT_EQ(quad.vertices[2].c0 >> 24, c.opacity) << c.nx;
        EXPECT_EQ(quad.vertices[2].c0 & 0xFFFFFF, 0x102030u);
    }
    // The camera-facing forms of the same row are plain.
    Quad quad;
    row(3).quad(m_context, quad.vertices, payload(3));
    EXPECT_EQ(quad.vertices[0].c0, 0x80102030u);
}

TEST_F(EffectAttributeWritersTest, EmptyColumnsLeaveTheDrawingRoutinesWords) {
    const struct {
        uint16_t type;
        int column;
    } cases[] = {{9, 1}, {9, 2}, {26, 0}, {19, 2}, {53, 4}, {60, 0}};
    for (const auto& c : cases) {
        Quad quad;
        const Quad before = quad;
        const S_EFFECT_DRAW_PAYLOAD p = payload(c.type, 200);
        const float direction[4] = {0, 0, 1, 0};
        switch (c.column) {
        case 0:
            row(c.type).quad(m_context, quad.vertices, p);
            break;
        case 1:
            row(c.type).rotated(m_context, quad.vertices, p, 1.0f, 0.0f);
            break;
        case 2:
            row(c.type).axes(m_context, quad.vertices, p, axes(0, 0, 1));
            break;
        case 3:
            row(c.type).direction(m_context, quad.vertices, p.colour, direction);
            break;
        default:
            row(c.type).single(m_context, quad.vertices, p.colour, p);
            break;
        }
        EXPECT_EQ(std::memcmp(&quad, &before, sizeof quad), 0) << "type " << c.type << " column " << c.column;
    }
}

TEST_F(EffectAttributeWritersTest, FrameRecipesPackOpacityWithTheCameraFrame) {
    Quad quad;
    row(23).quad(m_context, quad.vertices, payload(23, 64));
    EXPECT_EQ(quad.vertices[1].c0, 0x80000000u | (m_context.wordR & 0xFFFFFF));
    EXPECT_EQ(quad.vertices[1].c1, (32u << 24) | (m_context.wordDn & 0xFFFFFF));
    EXPECT_EQ(quad.vertices[1].w, -7.0f) << "recipe g leaves W";

    // h adds the colour as a float; its single-vertex form reads the colour it is given.
    S_EFFECT_VERTEX single{};
    row(24).single(m_context, &single, 0x40FFFFFF, payload(24, 64));
    EXPECT_EQ(single.w, float(0xFFFFFF));
    EXPECT_EQ(single.c0 >> 24, 0x40u);

    // A sprite turned a quarter: its frame's right axis is the camera's up.
    Quad turned;
    row(23).rotated(m_context, turned.vertices, payload(23), 0.0f, 1.0f);
    EXPECT_EQ(xyz(turned.vertices[0].c0), (Bytes{127, 255, 127}));
    EXPECT_EQ(xyz(turned.vertices[0].c1), (Bytes{255, 127, 127})) << "down of the turned frame is +x";
}

TEST_F(EffectAttributeWritersTest, AxisQuadsFaceTheEye) {
    // The normal given points away from the eye: the facing forms turn it round.
    Quad quad;
    row(2).axes(m_context, quad.vertices, payload(2), axes(0, 0, 1));
    EXPECT_EQ(xyz(quad.vertices[0].c1), (Bytes{127, 127, 0}));

    Quad bent;
    row(17).axes(m_context, bent.vertices, payload(17), axes(0, 0, 1));
    // Corner 0: -0.707 x + 0.707 y - 0.6 z; in single precision 1 - 0.6 lies just below 0.4, so z
    // packs to 50.
    EXPECT_EQ(xyz(bent.vertices[0].c1), (Bytes{37, 217, 50}));
    EXPECT_EQ(xyz(bent.vertices[3].c1), (Bytes{217, 37, 50}));

    // The two-sided form keeps the back normal in C1.
    Quad twoSided;
    row(40).axes(m_context, twoSided.vertices, payload(40), axes(0, 0, -1));
    EXPECT_EQ(xyz(twoSided.vertices[0].c0), (Bytes{37, 217, 50}));
    EXPECT_EQ(xyz(twoSided.vertices[0].c1), (Bytes{37, 217, 204}));
}

TEST_F(EffectAttributeWritersTest, PageShiftsMoveUByTheRowsSource) {
    const struct {
        uint16_t type;
        int column;
        float u;
    } cases[] = {
        {25, 0, 0.5f + 3.0f}, // the texture page byte
        {51, 0, 0.5f + 2.0f}, // ceil(size / 2)
        {38, 1, 0.5f + 2.0f},
        {53, 2, 0.5f + 3.0f}, // ceil of the extra float
        {0, 0, 1.0f},         // no shift
    };
    for (const auto& c : cases) {
        Quad quad;
        S_EFFECT_DRAW_PAYLOAD p = payload(c.type);
        p.texturePage = 3;
        if (c.column == 0)
            row(c.type).quad(m_context, quad.vertices, p);
        else if (c.column == 1)
            row(c.type).rotated(m_context, quad.vertices, p, 1.0f, 0.0f);
        else
            row(c.type).axes(m_context, quad.vertices, p, axes(0, 0, -1));
        EXPECT_FLOAT_EQ(quad.vertices[0].u, c.u) << "type " << c.type;
    }
    Quad extra;
    S_EFFECT_DRAW_PAYLOAD p = payload(9, 200, 0x20);
    p.texturePage = 5;
    row(9).quad(m_context, extra.vertices, p);
    EXPECT_EQ(extra.vertices[0].c1, 0x05484848u) << "page byte over three ramp bytes";
    EXPECT_FLOAT_EQ(extra.vertices[0].w, 2.2f);
}

TEST_F(EffectAttributeWritersTest, SelectionTakesTheRowsProgramAndThePayloadsRecordFields) {
    S_EFFECT_DRAW_PAYLOAD p = payload(43, 0, 0x80);
    p.recordMode = 6;
    p.extraStateB = 0x123;
    ASSERT_TRUE(vxgl::selectShading(m_context, p));
    EXPECT_EQ(m_context.row, &vxgl::S_EFFECT_ATTRIBUTE_WRITERS[43]);
    EXPECT_EQ(m_context.state().program, 53);
    EXPECT_EQ(m_context.state().mode, 6u);
    EXPECT_EQ(m_context.state().extraB, 0x123u);
    EXPECT_EQ(m_context.state().flags & vxgl::kDrawRecordFlush, vxgl::kDrawRecordFlush);
    p.renderFlags = 0;
    vxgl::selectShading(m_context, p);
    EXPECT_EQ(m_context.state().flags & vxgl::kDrawRecordFlush, 0);

    // A shading type from outside the table draws nothing and uses program 0.
    p.shadingType = 61;
    EXPECT_FALSE(vxgl::selectShading(m_context, p));
    Quad quad;
    const Quad before = quad;
    m_context.row->quad(m_context, quad.vertices, p);
    EXPECT_EQ(std::memcmp(&quad, &before, sizeof quad), 0);
    EXPECT_EQ(m_context.state().program, 0);

    // Program numbers of a few rows: the numbers 52-57 belong to the forward frames alone.
    const std::pair<uint16_t, uint32_t> programs[] = {{1, 2}, {4, 3}, {22, 21}, {34, 18}, {35, 23}, {49, 34},
                                                      {58, 43}, {60, 45}};
    for (const auto& [type, program] : programs)
        EXPECT_EQ(vxgl::S_EFFECT_PROGRAM_IDS[type], program) << type;
    for (uint32_t type = 0; type < vxgl::kEffectShadingTypes; ++type)
        EXPECT_EQ(vxgl::isSeparateBackProgram(vxgl::S_EFFECT_PROGRAM_IDS[type]), type >= 42 && type <= 47) << type;

    vxgl::setAlphaReference(m_context, 0x7F, true);
    EXPECT_EQ(m_context.state().alphaReference, 0x7F);
    vxgl::setAlphaReference(m_context, 0x7F, false);
    EXPECT_EQ(m_context.state().alphaReference, 0);
}

TEST_F(EffectAttributeWritersTest, ColoursPackAsBlueGreenRedAlpha) {
    uint8_t out[4];
    vxgl::packColour(out, 1, 2, 3, 4);
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint8_t, 4>{3, 2, 1, 4}));
    const float v[4] = {300.0f, -5.0f, 12.9f, 255.0f};
    vxgl::packColourFromFloats(out, v);
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint8_t, 4>{12, 0, 255, 255}));
}

} // namespace
