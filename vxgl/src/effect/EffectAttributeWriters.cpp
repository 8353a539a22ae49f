// The effect vertex attribute writers and their tables.
//
// Each recipe (named by a letter in the row table at the end) decides what goes into W, C0, C1
// and the texture coordinates; the column decides where the frame vectors come from: the camera
// words (camera-facing quads and single vertices), the camera axes turned by the sprite's angle
// (rotated quads) or the quad's own axes (axis quads).
#include "vxgl/effect/EffectAttributeWriters.h"

#include <cmath>
#include <cstring>

namespace vxgl {

namespace {

struct V3 {
    float x, y, z;
};

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(float s, V3 v) {
    return {s * v.x, s * v.y, s * v.z};
}
float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 normalise(V3 v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0.0f ? (1.0f / length) * v : V3{0.0f, 0.0f, 0.0f};
}
V3 load3(const float* f) {
    return {f[0], f[1], f[2]};
}
V3 cameraRow(const CEffectVertexWriter& context, int r) {
    return load3(context.camera + 4 * r);
}

uint32_t packComponent(float scaled) {
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}
uint32_t pack(V3 v) {
    return packComponent((1.0f + v.x) * 127.5f) << 16 | packComponent((1.0f + v.y) * 127.5f) << 8 |
           packComponent((1.0f + v.z) * 127.5f);
}
uint32_t packNegated(V3 v) {
    return packComponent((1.0f - v.x) * 127.5f) << 16 | packComponent((1.0f - v.y) * 127.5f) << 8 |
           packComponent((1.0f - v.z) * 127.5f);
}
V3 reflect(V3 forward, V3 n) {
    return forward - (2.0f * dot(n, forward)) * n;
}

constexpr uint32_t kLow24 = 0xFFFFFF;
constexpr float kCornerAxis = 0.7071068f;
constexpr float kCornerLift = 0.6f;
// Corner signs along (x, y) of the four bent corner normals, in vertex order.
constexpr float kCornerSigns[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
// Byte 3 of the column-3 words.
constexpr uint32_t kDirectionByte3 = 16;

uint32_t alphaOf(uint32_t colour) {
    return colour >> 24;
}
float colourAsFloat(uint32_t colour) {
    return float(colour & kLow24);
}
// The opacity raised as the surface turns edge-on: min(255, A / |cos|).
uint32_t edgeAlpha(uint32_t alpha, float cosine) {
    if (alpha == 0)
        return 0;
    const float raised = float(alpha) / std::fabs(cosine);
    return raised < 255.0f ? uint32_t(raised) : 255u;
}
uint8_t rampX(const S_EFFECT_DRAW_PAYLOAD& payload) {
    const uint32_t type = payload.shadingType;
    const uint32_t base = (type == 49 || type == 56 || type == 57) ? payload.ramp : payload.ramp / 2u;
    return uint8_t(base - ((payload.renderFlags & kRenderFlagBiasedRamp) != 0 ? 128u : 0u));
}
uint32_t byte3(uint32_t value) {
    return (value & 0xFF) << 24;
}

enum Recipe { RA, RB, RC, RD, RE, RF, RG, RH, RI, RJ, RK, RL, RM, RN, RO, RP, RQ, RR, RS, RT, RW };
enum Column { COL_FACING = 0, COL_ROTATED = 1, COL_AXES = 2 };

constexpr bool usesBent(Recipe r) {
    return r == RD || r == RF || r == RL || r == RM || r == RR || r == RW;
}

// What the column gives a quad recipe.
struct QuadFrame {
    uint32_t xLow = 0;      // R, the rotated right axis, or the packed x axis
    uint32_t negYLow = 0;   // Dn, the rotated down axis, or the negated packed y axis
    uint32_t normalLow = 0; // F, or the facing-packed normal axis
    uint32_t rightLow = 0;  // R, the rotated right axis, or the facing-packed x axis
    uint32_t bent[4] = {};
    uint32_t bentByte3[4] = {};
    uint32_t reflected[4] = {};
    uint32_t back[4] = {};
    float pageSize = 0.0f;
    V3 facingNormal{0, 0, 0};
};

template <Recipe R>
void facingFrame(const CEffectVertexWriter& context, const S_EFFECT_DRAW_PAYLOAD& payload, QuadFrame& f) {
    f.xLow = context.wordR & kLow24;
    f.negYLow = context.wordDn & kLow24;
    f.normalLow = context.wordF & kLow24;
    f.rightLow = context.wordR & kLow24;
    for (int i = 0; i < 4; ++i) {
        f.bent[i] = context.wordN[i] & kLow24;
        f.reflected[i] = context.wordM[i] & kLow24;
    }
    f.pageSize = std::ceil(payload.size * 0.5f);
}

template <Recipe R>
void rotatedFrame(const CEffectVertexWriter& context, const S_EFFECT_DRAW_PAYLOAD& payload, float c, float s,
                  QuadFrame& f) {
    facingFrame<R>(context, payload, f);
    const V3 right = cameraRow(context, 0);
    const V3 up = cameraRow(context, 1);
    const V3 forward = cameraRow(context, 2);
    f.xLow = pack(c * right + s * up);
    f.negYLow = packNegated((-s) * right + c * up);
    f.rightLow = f.xLow;
    if constexpr (R == RD || R == RF) {
        for (int i = 0; i < 4; ++i) {
            const float x = kCornerSigns[i][0] * kCornerAxis;
            const float y = kCornerSigns[i][1] * kCornerAxis;
            const V3 n = (x * c - y * s) * right + (x * s + y * c) * up + kCornerLift * forward;
            f.bent[i] = pack(n);
        }
    }
}

template <Recipe R>
void axesFrame(const CEffectVertexWriter& context, const S_EFFECT_DRAW_PAYLOAD& payload,
               const S_EFFECT_QUAD_AXES& axes, QuadFrame& f) {
    const V3 eye = cameraRow(context, 3);
    const V3 forward = cameraRow(context, 2);
    const V3 centre = load3(axes.centre);
    const V3 toEye = eye - centre;
    const V3 rawX = load3(axes.x);
    const V3 rawY = load3(axes.y);
    const V3 rawN = load3(axes.normal);
    const V3 xn = normalise(rawX);
    const V3 yn = normalise(rawY);
    V3 fn = normalise(rawN);
    const float facing = dot(fn, toEye) >= 0.0f ? 1.0f : -1.0f;
    fn = facing * fn;
    const V3 xFacing = dot(xn, toEye) >= 0.0f ? xn : (-1.0f) * xn;
    f.xLow = pack(xn);
    f.negYLow = packNegated(yn);
    f.normalLow = pack(fn);
    f.rightLow = pack(xFacing);
    f.facingNormal = fn;
    f.pageSize = std::ceil(payload.extra);
    if constexpr (usesBent(R)) {
        // The fourth components follow the same sums as the axes they belong to.
        const float lx = std::sqrt(dot(rawX, rawX)), ly = std::sqrt(dot(rawY, rawY)), ln = std::sqrt(dot(rawN, rawN));
        const float xw = lx > 0.0f ? axes.x[3] / lx : 0.0f;
        const float yw = ly > 0.0f ? axes.y[3] / ly : 0.0f;
        const float nw = ln > 0.0f ? facing * axes.normal[3] / ln : 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float sx = kCornerSigns[i][0] * kCornerAxis;
            const float sy = kCornerSigns[i][1] * kCornerAxis;
            const V3 n = sx * xn + sy * yn + kCornerLift * fn;
            f.bent[i] = pack(n);
            f.bentByte3[i] = uint32_t(int32_t(127.5f * (sx * xw + sy * yw + kCornerLift * nw)));
            f.reflected[i] = pack(reflect(forward, n));
            f.back[i] = pack(sx * xn + sy * yn + (-kCornerLift) * fn);
        }
    }
}

template <Recipe R, Column C>
void fillQuad([[maybe_unused]] const CEffectVertexWriter& context, S_EFFECT_VERTEX* quad,
              const S_EFFECT_DRAW_PAYLOAD& payload, const QuadFrame& f,
              [[maybe_unused]] const S_EFFECT_QUAD_AXES* axes) {
    const uint32_t colour = payload.colour;
    const uint32_t alpha = byte3(alphaOf(colour));
    const uint32_t prime = byte3(rampPrime(payload));
    const float rgb = colourAsFloat(colour);
    uint32_t c0 = colour;
    if constexpr (R == RC) {
        const float cosine = axes != nullptr ? dot(normalise(load3(axes->normal)), cameraRow(context, 2)) : 1.0f;
        c0 = (colour & kLow24) | byte3(edgeAlpha(alphaOf(colour), cosine));
    }
    for (int i = 0; i < 4; ++i) {
        S_EFFECT_VERTEX& v = quad[i];
        if constexpr (R == RE || R == RF || R == RJ)
            v.w = payload.size * 0.5f;
        if constexpr (R == RH || R == RI || R == RK || R == RL || R == RM || R == RN || R == RO || R == RT ||
                      R == RW)
            v.w = rgb;
        if constexpr (R == RP || R == RQ || R == RR)
            v.w = payload.extra;
        if constexpr (R == RS)
            v.w = float(f.normalLow);

        if constexpr (R == RA || R == RB || R == RC || R == RD || R == RE || R == RF || R == RP || R == RQ ||
                      R == RR)
            v.c0 = c0;
        if constexpr (R == RG || R == RH || R == RI || R == RJ || R == RK || R == RS || R == RT)
            v.c0 = alpha | f.xLow;
        if constexpr (R == RL || R == RM || R == RW)
            v.c0 = alpha | f.bent[i];
        if constexpr (R == RN || R == RO)
            v.c0 = alpha | f.normalLow;

        if constexpr (R == RA || R == RC || R == RE)
            v.c1 = prime;
        if constexpr (R == RB || R == RQ)
            v.c1 = prime | f.normalLow;
        if constexpr (R == RD || R == RF || R == RR)
            v.c1 = byte3(rampPrime(payload) + f.bentByte3[i]) | f.bent[i];
        if constexpr (R == RG || R == RJ || R == RI || R == RS)
            v.c1 = byte3(rampHalf(payload)) | f.negYLow;
        if constexpr (R == RH || R == RK || R == RT)
            v.c1 = byte3(rampX(payload)) | f.negYLow;
        if constexpr (R == RL || R == RM)
            v.c1 = prime | f.reflected[i];
        if constexpr (R == RN || R == RO)
            v.c1 = prime | f.rightLow;
        if constexpr (R == RP)
            v.c1 = byte3(payload.texturePage) | uint32_t(rampPrime(payload)) * 0x010101u;
        if constexpr (R == RW)
            v.c1 = prime | f.back[i];

        if constexpr (R == RI)
            v.u = v.u * 0.5f + float(payload.texturePage);
        if constexpr (R == RK || R == RM)
            v.u = v.u * 0.5f + std::ceil(payload.size * 0.5f);
        if constexpr (R == RO)
            v.u = v.u * 0.5f + f.pageSize;
        if constexpr (R == RS || R == RT || R == RW)
            v.u = v.u * 0.5f + std::ceil(payload.extra);
        if constexpr (R == RT) {
            const V3 toEye = normalise(cameraRow(context, 3) - V3{v.x, v.y, v.z});
            v.v = v.v * 0.5f + std::ceil(std::fabs(dot(toEye, f.facingNormal)));
        }
    }
}

template <Recipe R>
void quadWriter(CEffectVertexWriter& context, S_EFFECT_VERTEX* quad, const S_EFFECT_DRAW_PAYLOAD& payload) {
    QuadFrame f;
    facingFrame<R>(context, payload, f);
    fillQuad<R, COL_FACING>(context, quad, payload, f, nullptr);
}

template <Recipe R>
void rotatedWriter(CEffectVertexWriter& context, S_EFFECT_VERTEX* quad, const S_EFFECT_DRAW_PAYLOAD& payload,
                   float c, float s) {
    QuadFrame f;
    rotatedFrame<R>(context, payload, c, s, f);
    fillQuad<R, COL_ROTATED>(context, quad, payload, f, nullptr);
}

template <Recipe R>
void axesWriter(CEffectVertexWriter& context, S_EFFECT_VERTEX* quad, const S_EFFECT_DRAW_PAYLOAD& payload,
                const S_EFFECT_QUAD_AXES& axes) {
    QuadFrame f;
    axesFrame<R>(context, payload, axes, f);
    fillQuad<R, COL_AXES>(context, quad, payload, f, &axes);
}

// Column 3 has no payload: the ramp is 0 in the plain form.
template <Recipe R>
void directionWriter(CEffectVertexWriter& context, S_EFFECT_VERTEX* vertex, uint32_t colour,
                     const float direction[4]) {
    const V3 forward = cameraRow(context, 2);
    const V3 d = normalise(load3(direction));
    if constexpr (R == RA) {
        vertex->c0 = colour;
        vertex->c1 = 0;
    } else if constexpr (R == RB) {
        vertex->c0 = colour;
        vertex->c1 = byte3(kDirectionByte3) | pack(dot(d, forward) >= 0.0f ? d : (-1.0f) * d);
    } else if constexpr (R == RC) {
        vertex->c0 = (colour & kLow24) | byte3(edgeAlpha(alphaOf(colour), dot(d, forward)));
        vertex->c1 = byte3(kDirectionByte3);
    }
}

template <Recipe R>
void singleWriter([[maybe_unused]] CEffectVertexWriter& context, S_EFFECT_VERTEX* vertex, uint32_t colour,
                  const S_EFFECT_DRAW_PAYLOAD& payload) {
    if constexpr (R == RA) {
        vertex->c0 = colour;
        vertex->c1 = byte3(rampPrime(payload));
    } else if constexpr (R == RG || R == RH) {
        vertex->c0 = byte3(alphaOf(colour)) | (context.wordR & kLow24);
        vertex->c1 = byte3(R == RG ? rampHalf(payload) : rampX(payload)) | (context.wordDn & kLow24);
        if constexpr (R == RH)
            vertex->w = colourAsFloat(colour);
    }
}

void noQuad(CEffectVertexWriter&, S_EFFECT_VERTEX*, const S_EFFECT_DRAW_PAYLOAD&) {}
void noRotated(CEffectVertexWriter&, S_EFFECT_VERTEX*, const S_EFFECT_DRAW_PAYLOAD&, float, float) {}
void noAxes(CEffectVertexWriter&, S_EFFECT_VERTEX*, const S_EFFECT_DRAW_PAYLOAD&, const S_EFFECT_QUAD_AXES&) {}
void noDirection(CEffectVertexWriter&, S_EFFECT_VERTEX*, uint32_t, const float*) {}
void noSingle(CEffectVertexWriter&, S_EFFECT_VERTEX*, uint32_t, const S_EFFECT_DRAW_PAYLOAD&) {}

constexpr S_EFFECT_ATTRIBUTE_ROW kNoRow = {noQuad, noRotated, noAxes, noDirection, noSingle};

// Rows by the recipes of their five columns; X marks an empty column.
constexpr S_EFFECT_ATTRIBUTE_ROW rowAAAAA = {quadWriter<RA>, rotatedWriter<RA>, axesWriter<RA>, directionWriter<RA>,
                                             singleWriter<RA>};
constexpr S_EFFECT_ATTRIBUTE_ROW rowAACCA = {quadWriter<RA>, rotatedWriter<RA>, axesWriter<RC>, directionWriter<RC>,
                                             singleWriter<RA>};
constexpr S_EFFECT_ATTRIBUTE_ROW rowBBBBA = {quadWriter<RB>, rotatedWriter<RB>, axesWriter<RB>, directionWriter<RB>,
                                             singleWriter<RA>};
constexpr S_EFFECT_ATTRIBUTE_ROW rowPXXXX = {quadWriter<RP>, noRotated, noAxes, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowDDDBA = {quadWriter<RD>, rotatedWriter<RD>, axesWriter<RD>, directionWriter<RB>,
                                             singleWriter<RA>};
constexpr S_EFFECT_ATTRIBUTE_ROW rowEEXXX = {quadWriter<RE>, rotatedWriter<RE>, noAxes, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowFFXXX = {quadWriter<RF>, rotatedWriter<RF>, noAxes, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowGGGXG = {quadWriter<RG>, rotatedWriter<RG>, axesWriter<RG>, noDirection,
                                             singleWriter<RG>};
constexpr S_EFFECT_ATTRIBUTE_ROW rowHHHXH = {quadWriter<RH>, rotatedWriter<RH>, axesWriter<RH>, noDirection,
                                             singleWriter<RH>};
constexpr S_EFFECT_ATTRIBUTE_ROW rowIIIXX = {quadWriter<RI>, rotatedWriter<RI>, axesWriter<RI>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowXXQXX = {noQuad, noRotated, axesWriter<RQ>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowXXRXX = {noQuad, noRotated, axesWriter<RR>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowLLLXX = {quadWriter<RL>, rotatedWriter<RL>, axesWriter<RL>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowMMXXX = {quadWriter<RM>, rotatedWriter<RM>, noAxes, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowXXWXX = {noQuad, noRotated, axesWriter<RW>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowNNNXX = {quadWriter<RN>, rotatedWriter<RN>, axesWriter<RN>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowOOXXX = {quadWriter<RO>, rotatedWriter<RO>, noAxes, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowXXOXX = {noQuad, noRotated, axesWriter<RO>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowJJXXX = {quadWriter<RJ>, rotatedWriter<RJ>, noAxes, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowKKXXX = {quadWriter<RK>, rotatedWriter<RK>, noAxes, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowXXSXX = {noQuad, noRotated, axesWriter<RS>, noDirection, noSingle};
constexpr S_EFFECT_ATTRIBUTE_ROW rowXXTXX = {noQuad, noRotated, axesWriter<RT>, noDirection, noSingle};

} // namespace

const S_EFFECT_ATTRIBUTE_ROW S_EFFECT_ATTRIBUTE_WRITERS[kEffectShadingTypes] = {
    rowAAAAA, rowAAAAA, rowBBBBA, rowAACCA, rowAAAAA, rowBBBBA, rowAAAAA, rowAAAAA, rowAAAAA, // 0-8
    rowPXXXX, rowPXXXX, rowPXXXX, rowPXXXX, rowPXXXX, rowPXXXX, rowPXXXX, rowPXXXX,           // 9-16
    rowDDDBA, rowDDDBA,                                                                       // 17, 18
    rowEEXXX, rowFFXXX, rowFFXXX, rowEEXXX,                                                   // 19-22
    rowGGGXG, rowHHHXH, rowIIIXX,                                                             // 23-25
    rowXXQXX, rowXXQXX, rowXXQXX, rowXXQXX, rowXXQXX, rowXXQXX,                               // 26-31
    rowXXRXX, rowXXRXX, rowEEXXX, rowXXQXX,                                                   // 32-35
    rowLLLXX, rowLLLXX, rowMMXXX, rowMMXXX, rowXXWXX, rowXXWXX,                               // 36-41
    rowNNNXX, rowNNNXX, rowOOXXX, rowOOXXX, rowXXOXX, rowXXOXX,                               // 42-47
    rowHHHXH, rowHHHXH, rowJJXXX, rowKKXXX, rowKKXXX, rowXXSXX,                               // 48-53
    rowXXTXX, rowXXTXX, rowKKXXX, rowXXTXX, rowGGGXG, rowJJXXX, rowXXSXX,                     // 54-60
};

const uint32_t S_EFFECT_PROGRAM_IDS[kEffectShadingTypes] = {
    0,  2,  4,  0,  3,  5,  6,  7,  8,                  // 0-8
    9,  10, 11, 12, 13, 14, 15, 16,                     // 9-16
    4,  5,                                              // 17, 18
    17, 19, 20, 21,                                     // 19-22
    29, 30, 33,                                         // 23-25
    22, 24, 25, 26, 27, 28,                             // 26-31
    24, 25, 18, 23,                                     // 32-35
    46, 47, 48, 49, 50, 51,                             // 36-41
    52, 53, 54, 55, 56, 57,                             // 42-47
    31, 34, 35, 36, 37, 38,                             // 48-53
    39, 40, 41, 42, 43, 44, 45,                         // 54-60
};

void initWriterContext(CEffectVertexWriter& context) {
    context.row = nullptr;
    context.writerTable = S_EFFECT_ATTRIBUTE_WRITERS;
    context.programTable = S_EFFECT_PROGRAM_IDS;
}

bool setShadingRow(CEffectVertexWriter& context, uint32_t shadingType) {
    if (shadingType >= kEffectShadingTypes || context.writerTable == nullptr || context.programTable == nullptr) {
        context.row = &kNoRow;
        context.state().program = 0;
        return false;
    }
    context.row = &context.writerTable[shadingType];
    context.state().program = uint16_t(context.programTable[shadingType] & 0xFFFF);
    return true;
}

bool selectShading(CEffectVertexWriter& context, const S_EFFECT_DRAW_PAYLOAD& payload) {
    const bool known = setShadingRow(context, payload.shadingType);
    setRecordMode(context, payload.recordMode);
    setExtraStateB(context, payload.extraStateB);
    setFlushFlag(context, (payload.renderFlags & kRenderFlagFlush) != 0);
    return known;
}

void setRecordMode(CEffectVertexWriter& context, uint32_t mode) {
    context.state().mode = mode;
}

void setExtraStateB(CEffectVertexWriter& context, uint32_t extraB) {
    context.state().extraB = extraB;
}

void setFlushFlag(CEffectVertexWriter& context, bool on) {
    setFlagMask<uint8_t>(context.state().flags, kDrawRecordFlush, on);
}

void setAlphaReference(CEffectVertexWriter& context, uint8_t value, bool on) {
    context.state().alphaReference = on ? value : 0;
}

void prepareCameraWords(CEffectVertexWriter& context) {
    const V3 right = cameraRow(context, 0);
    const V3 up = cameraRow(context, 1);
    const V3 forward = cameraRow(context, 2);
    context.wordF = pack(forward);
    context.wordR = pack(right);
    context.wordR2 = context.wordR;
    context.wordDn = packNegated(up);
    for (int i = 0; i < 4; ++i) {
        const float x = kCornerSigns[i][0] * kCornerAxis;
        const float y = kCornerSigns[i][1] * kCornerAxis;
        const V3 n = x * right + y * up + kCornerLift * forward;
        context.wordN[i] = pack(n) | byte3(127);
        context.wordM[i] = pack(reflect(forward, n));
    }
}

uint8_t rampPrime(const S_EFFECT_DRAW_PAYLOAD& payload) {
    return uint8_t(payload.ramp - ((payload.renderFlags & kRenderFlagBiasedRamp) != 0 ? 128u : 0u));
}

uint8_t rampHalf(const S_EFFECT_DRAW_PAYLOAD& payload) {
    return uint8_t(((payload.renderFlags & kRenderFlagBiasedRamp) != 0 ? 128u : 0u) + payload.ramp / 2u);
}

void packColour(uint8_t out[4], uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    out[0] = blue;
    out[1] = green;
    out[2] = red;
    out[3] = alpha;
}

void packColourFromFloats(uint8_t out[4], const float vector[4]) {
    auto channel = [](float v) -> uint8_t {
        if (!(v > 0.0f))
            return 0;
        return v >= 255.0f ? 255 : uint8_t(v);
    };
    out[2] = channel(vector[0]);
    out[1] = channel(vector[1]);
    out[0] = channel(vector[2]);
    out[3] = channel(vector[3]);
}

} // namespace vxgl
