// Draw callbacks of the ribbon, line, blade and chain kinds: the ring or segment turned into
// vertices, the vertices through the selected attribute row and the vertex writer.
#include "vxgl/effect/TrailDraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/CubicSpline.h"
#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectSpriteDrawers.h"
#include "vxgl/effect/EffectVertexWriter.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/TrailGeometry.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {
namespace {

using effectwords::loadFloat;
using effectwords::loadU32;

// Vertices are built here before they are emitted: one primitive at most, per recording thread.
// Kept on the heap: a thread's static block stays small (some threads run on small stacks).
S_EFFECT_VERTEX* stagingVertices() {
    thread_local std::vector<S_EFFECT_VERTEX> vertices;
    if (vertices.empty())
        vertices.resize(kMaxPrimitiveVertices);
    return vertices.data();
}

uint32_t cellIndex(float v) { return v > 0.0f && v < 4294967040.0f ? uint32_t(v) : 0u; }

S_EFFECT_DRAW_PAYLOAD drawRecordOf(const uint8_t* at) {
    S_EFFECT_DRAW_PAYLOAD payload;
    std::memcpy(&payload, at, sizeof payload);
    return payload;
}

// Transform, shading and alpha reference; answers the factor vertex opacities are scaled by.
float beginTrailDraw(CEffectVertexWriter& writer, const S_EFFECT_DRAW_PAYLOAD& payload, const float* parent,
                     uint32_t instanceColour) {
    float factor = trailOpacityFactor(parent);
    if (parent != nullptr)
        writer.setTransform(parent);
    else
        writer.setIdentityTransform();
    selectShading(writer, payload);
    const bool reference = (payload.renderFlags & kRenderFlagAlphaReference) != 0;
    const uint32_t opacity = instanceColour >> 24;
    const uint8_t scaled = uint8_t(std::clamp(truncToInt32(float(opacity) * factor), 0, 255));
    setAlphaReference(writer, uint8_t(~scaled), reference);
    if (reference)
        // Relative to the instance's opacity; a transparent instance leaves every visible vertex opaque.
        factor = opacity != 0 ? 255.0f / float(opacity) : 255.0f;
    return factor;
}

// The rectangle (left, top, right, bottom) a texture animator gives for a cell and a time; the
// whole texture without an animator.
void animatorRect(const uint8_t* animator, uint32_t cell, float time, float rect[4]) {
    rect[0] = rect[1] = 0.0f;
    rect[2] = rect[3] = 1.0f;
    if (animator != nullptr)
        cellAnimationOps(effectwords::load32(animator + kCellMode)).getCellRect(animator, rect, cell, time);
}

// Reserves n vertices of the topology, fills each through column 4 and emits it.
bool emitPrimitive(CEffectVertexWriter& writer, const S_EFFECT_DRAW_PAYLOAD& payload, S_EFFECT_VERTEX* vertices,
                   uint32_t n, uint32_t topology) {
    if (n == 0 || !writer.beginPrimitive(n, topology))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        if (writer.row != nullptr)
            writer.row->single(writer, &vertices[i], vertices[i].c0, payload);
        writer.emitVertex(vertices[i]);
    }
    writer.commitPrimitive();
    return true;
}

void scaleOpacity(uint32_t* colour, float factor);

// Where a trail instance keeps the strip texture's current pattern byte and its age.
struct TrailPattern {
    uint32_t cellByte, age;
};
constexpr TrailPattern kRibbonPattern = {83, 108};
constexpr TrailPattern kBladePattern = {131, 172};
// The ribbon's cap sprite: the pattern time record's current pattern and the age.
constexpr uint32_t kRibbonCapPattern = 100;
constexpr uint32_t kRibbonCapAge = 108;
constexpr uint32_t kCapAnimator = 512;

S_TRAIL_VIEW stripView(uint8_t* element, const uint8_t* instance, const TrailPattern& pattern,
                       const CEffectVertexWriter& writer, const float* parent) {
    S_TRAIL_VIEW view;
    view.parent = parent;
    std::memcpy(view.eye, writer.camera + 12, sizeof view.eye);
    std::memcpy(view.cameraRight, writer.camera, sizeof view.cameraRight);
    animatorRect(resolveLink(element, kStripTextureAnimator), instance[pattern.cellByte],
                 loadFloat(instance + pattern.age), view.textureRect);
    return view;
}

// The camera-facing sprite at the ribbon's head: the draw record as a class-0 sprite of the
// instance's colour (opacity scaled by the factor), twice the width across, the cap animator's
// rectangle, centred on the current position (placed by the parent matrix when there is one).
S_EFFECT_SPRITE_RECORD ribbonCapSprite(uint8_t* element, const uint8_t* instance, const float* parent, float factor) {
    S_EFFECT_SPRITE_RECORD sprite;
    std::memcpy(&sprite.payload, instance + kTrailDrawRecord, sizeof sprite.payload);
    sprite.payload.primitiveClass = 0;
    const uint32_t recordBytes = sizeof(S_EFFECT_SPRITE_RECORD);
    std::memcpy(reinterpret_cast<uint8_t*>(&sprite.payload) + 4, &recordBytes, 4);
    uint32_t colour = loadU32(instance + kStripColour);
    scaleOpacity(&colour, factor);
    sprite.payload.colour = colour;
    const float size = 2.0f * loadFloat(instance + kStripWidth);
    std::memcpy(reinterpret_cast<uint8_t*>(&sprite.payload) + 20, &size, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&sprite.payload) + 24, &size, 4);
    animatorRect(resolveLink(element, kCapAnimator), cellIndex(loadFloat(instance + kRibbonCapPattern)),
                 loadFloat(instance + kRibbonCapAge), sprite.rect);
    float p[4];
    std::memcpy(p, instance + kStripCurrent, 12);
    p[3] = 1.0f;
    if (parent == nullptr) {
        std::memcpy(sprite.centre, p, sizeof p);
    } else {
        for (int c = 0; c < 3; ++c)
            sprite.centre[c] = p[0] * parent[c] + p[1] * parent[4 + c] + p[2] * parent[8 + c] + parent[12 + c];
        sprite.centre[3] = 1.0f;
    }
    return sprite;
}

// The blade's cap time record (current pattern and age) and the float its first size comes from.
constexpr uint32_t kBladeCapPattern = 164;
constexpr uint32_t kBladeCapAge = 172;
constexpr uint32_t kBladeCapWidth = 144;

// The oriented sprite at the blade's head: a class-1 record of the instance's colour (opacity
// scaled by the factor), the instance float at 144 across and the blade length along, the cap
// animator's rectangle, and the instance's matrix (times the parent) moved half the blade along
// its second row, so that the sprite spans the blade from base to tip.
S_EFFECT_ORIENTED_SPRITE_RECORD bladeCapSprite(uint8_t* element, const uint8_t* instance, const float* parent,
                                               float factor) {
    S_EFFECT_ORIENTED_SPRITE_RECORD sprite{};
    std::memcpy(&sprite.payload, instance + kTrailDrawRecord, sizeof sprite.payload);
    const uint32_t firstWord = 0x00010001u;
    const uint32_t recordBytes = sizeof(S_EFFECT_ORIENTED_SPRITE_RECORD);
    std::memcpy(reinterpret_cast<uint8_t*>(&sprite.payload), &firstWord, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&sprite.payload) + 4, &recordBytes, 4);
    uint32_t colour = loadU32(instance + kBladeColour);
    scaleOpacity(&colour, factor);
    sprite.payload.colour = colour;
    const float width = loadFloat(instance + kBladeCapWidth);
    const float length = loadFloat(instance + kBladeLength);
    std::memcpy(reinterpret_cast<uint8_t*>(&sprite.payload) + 20, &width, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&sprite.payload) + 24, &length, 4);
    animatorRect(resolveLink(element, kCapAnimator), cellIndex(loadFloat(instance + kBladeCapPattern)),
                 loadFloat(instance + kBladeCapAge), sprite.rect);
    float m[16];
    std::memcpy(m, instance + kBladeMatrix, sizeof m);
    if (parent == nullptr) {
        std::memcpy(sprite.matrix, m, sizeof m);
    } else {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += m[4 * r + k] * parent[4 * k + c];
                sprite.matrix[4 * r + c] = sum;
            }
    }
    for (int c = 0; c < 3; ++c)
        sprite.matrix[12 + c] += 0.5f * length * sprite.matrix[4 + c];
    return sprite;
}

uint32_t scaleColour(uint32_t colour, uint32_t by, float opacityFactor) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((colour >> shift) & 0xFF) * ((by >> shift) & 0xFF) / 255) << shift;
    const float alpha = float(((colour >> 24) * (by >> 24)) / 255) * opacityFactor;
    return out | (uint32_t(std::clamp(truncToInt32(alpha), 0, 255)) << 24);
}

uint32_t lerpColour(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = float((a >> shift) & 0xFF), y = float((b >> shift) & 0xFF);
        out |= uint32_t(std::clamp(truncToInt32(x + (y - x) * t + 0.5f), 0, 255)) << shift;
    }
    return out;
}

float angleBetween(const float a[3], const float b[3]) {
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la <= 0.0f || lb <= 0.0f)
        return 0.0f;
    const float c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

void scaleOpacity(uint32_t* colour, float factor) {
    const float alpha = float(*colour >> 24) * factor;
    *colour = (*colour & 0x00FFFFFFu) | (uint32_t(std::clamp(truncToInt32(alpha), 0, 255)) << 24);
}

// Strips drawn with at least two samples (a trail that has grown), over the process.
std::atomic<uint64_t> g_grownStrips{0};

void countGrownStrip(uint32_t vertices) {
    if (vertices >= 4)
        g_grownStrips.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

uint64_t grownTrailStripsDrawn() { return g_grownStrips.load(std::memory_order_relaxed); }

namespace {
// Chain segments that reached their quads, over the process.
std::atomic<uint64_t> g_chainSegments{0};
} // namespace

uint64_t chainSegmentsDrawn() { return g_chainSegments.load(std::memory_order_relaxed); }

bool drawRibbonStrip(uint8_t* element, uint8_t* instance, CEffectVertexWriter& writer, const float* parent) {
    const S_EFFECT_DRAW_PAYLOAD payload = drawRecordOf(instance + kTrailDrawRecord);
    float a = beginTrailDraw(writer, payload, parent, loadU32(instance + kStripColour));
    uint16_t options;
    std::memcpy(&options, element + kStripOptions, 2);
    if ((options & kStripCap) != 0) {
        if (!drawCameraFacingSprite(writer, ribbonCapSprite(element, instance, parent, a)))
            return false;
        // The sprite drawer set its own transform and shading: the strip's come back.
        a = beginTrailDraw(writer, payload, parent, loadU32(instance + kStripColour));
    }
    S_EFFECT_VERTEX* vertices = stagingVertices();
    const uint32_t n = ribbonStripVertices(element, instance, stripView(element, instance, kRibbonPattern, writer, parent),
                                           a, vertices, kMaxPrimitiveVertices);
    countGrownStrip(n);
    emitPrimitive(writer, payload, vertices, n, kTopologyStrip);
    return true;
}

bool drawLineStrip(uint8_t* element, uint8_t* instance, CEffectVertexWriter& writer, const float* parent) {
    const S_EFFECT_DRAW_PAYLOAD payload = drawRecordOf(instance + kTrailDrawRecord);
    const float a = beginTrailDraw(writer, payload, parent, loadU32(instance + kStripColour));
    S_EFFECT_VERTEX* vertices = stagingVertices();
    const uint32_t n = lineStripVertices(element, instance, a, vertices, kMaxPrimitiveVertices);
    countGrownStrip(n);
    // Lines carry no material.
    writer.setMaterialEnabled(false);
    emitPrimitive(writer, payload, vertices, n, kTopologyList);
    writer.setMaterialEnabled(true);
    return true;
}

bool drawBladeStrip(uint8_t* element, uint8_t* instance, CEffectVertexWriter& writer, const float* parent) {
    const S_EFFECT_DRAW_PAYLOAD payload = drawRecordOf(instance + kTrailDrawRecord);
    float a = beginTrailDraw(writer, payload, parent, loadU32(instance + kBladeColour));
    uint16_t options;
    std::memcpy(&options, element + kStripOptions, 2);
    if ((options & kStripCap) != 0) {
        if (!drawOrientedSprite(writer, bladeCapSprite(element, instance, parent, a),
                                0.5f * loadFloat(instance + kBladeLength)))
            return false;
        a = beginTrailDraw(writer, payload, parent, loadU32(instance + kBladeColour));
    }
    S_EFFECT_VERTEX* vertices = stagingVertices();
    const uint32_t n = bladeStripVertices(element, instance, stripView(element, instance, kBladePattern, writer, parent), a, vertices,
                                          kMaxPrimitiveVertices);
    countGrownStrip(n);
    emitPrimitive(writer, payload, vertices, n, kTopologyStrip);
    return true;
}

void drawTrailDrawable(CEffectRenderer& renderer, const void* drawable) {
    auto* payload = static_cast<uint8_t*>(const_cast<void*>(drawable));
    TrailDrawCallback callback;
    uint8_t* context;
    std::memcpy(&callback, payload + kTrailDrawCallback, sizeof callback);
    std::memcpy(&context, payload + kTrailDrawContext, sizeof context);
    // The class comes from the file's render state: only the callbacks the trail kinds bind are
    // called, so that another kind's record marked with this class (its colour and sizes where the
    // callback would be) draws nothing instead of jumping through its data.
    if (callback != &drawRibbonStrip && callback != &drawLineStrip && callback != &drawBladeStrip &&
        callback != &drawChainSegment)
        return;
    callback(context, payload - kTrailDrawRecord, renderer, nullptr);
}

bool drawChainQuad(CEffectVertexWriter& writer, const S_EFFECT_DRAW_PAYLOAD& payload, const S_CHAIN_QUAD& quad) {
    S_EFFECT_VERTEX* vertices = stagingVertices();
    const uint32_t count = chainQuadVertexCount(std::max(quad.cutsAlong, 1u), std::max(quad.cutsAcross, 1u));
    // A quad cut finer than a record can count is refused by the writer (and counted as overflow).
    if (count > kMaxPrimitiveVertices)
        return writer.beginPrimitive(count, kTopologyStrip);
    const uint32_t n = chainQuadVertices(quad, vertices, kMaxPrimitiveVertices);
    return emitPrimitive(writer, payload, vertices, n, kTopologyStrip);
}

bool drawChainSegment(uint8_t* context, uint8_t* instance, CEffectVertexWriter& writer, const float* parent) {
    uint8_t* element = nullptr;
    uint8_t* shape = nullptr;
    std::memcpy(&element, instance + kChainOwner, sizeof element);
    std::memcpy(&shape, instance + kChainShapeBlock, sizeof shape);
    if (element == nullptr || shape == nullptr)
        return true;
    g_chainSegments.fetch_add(1, std::memory_order_relaxed);
    const S_EFFECT_DRAW_PAYLOAD payload = drawRecordOf(shape + kParameterRenderState);
    const float a = beginTrailDraw(writer, payload, parent, loadU32(instance + kChainStartColour));

    uint16_t options, referenceLength, instanceCount, segment;
    std::memcpy(&options, element + kChainDrawOptions, 2);
    std::memcpy(&referenceLength, element + kChainReferenceLength, 2);
    std::memcpy(&instanceCount, instance + kChainInstanceCount, 2);
    std::memcpy(&segment, instance + kChainSegmentNumber, 2);

    float rect[4];
    animatorRect(resolveLink(element, kChainTextureAnimator), cellIndex(loadFloat(shape + kShapePattern)),
                 loadFloat(shape + kShapeAge), rect);
    const bool alongV = (options & kChainAlongV) != 0;
    const float first = alongV ? rect[1] : rect[0];
    float extent = (alongV ? rect[3] : rect[2]) - first;
    if ((options & kChainRepeatByLength) != 0 && referenceLength != 0)
        extent *= float(instanceCount) / float(referenceLength);
    auto along = [&](float u) {
        return (options & kChainBackwards) != 0 ? first + extent - u * extent : first + u * extent;
    };

    S_CHAIN_QUAD quad{};
    std::memcpy(quad.start, instance + kChainPosition, 12);
    std::memcpy(quad.end, instance + kChainEndPosition, 12);
    std::memcpy(quad.startSide, instance + kChainStartSide, 12);
    std::memcpy(quad.endSide, instance + kChainEndSide, 12);
    const float halfWidth = loadFloat(shape + kShapeWidth) * 0.5f;
    quad.startHalfWidth = halfWidth * loadFloat(instance + kChainStartWidth);
    quad.endHalfWidth = halfWidth * loadFloat(instance + kChainEndWidth);
    quad.startU = along(loadFloat(instance + kChainStartU));
    quad.endU = along(loadFloat(instance + kChainEndU));
    quad.edgeV[0] = alongV ? rect[0] : rect[1];
    quad.edgeV[1] = alongV ? rect[2] : rect[3];
    const uint32_t shapeColour = loadU32(shape + kShapeColour);
    quad.startColour = scaleColour(loadU32(instance + kChainStartColour), shapeColour, a);
    quad.endColour = scaleColour(loadU32(instance + kChainEndColour), shapeColour, a);
    const uint32_t factors = loadU32(instance + kChainFacingFactors);
    const bool facing = (payload.renderFlags & kRenderFlagFacingFactors) != 0;
    if (facing)
        effectwords::store32(instance + kChainFacingFactors, 1);
    // Both cut counts follow how far the end edges turn against each other.
    const float bend = angleBetween(quad.startSide, quad.endSide);
    quad.cutsAlong = chainQuadCuts(bend, instance[kChainCutsAlong]);
    quad.cutsAcross = chainQuadCuts(bend, instance[kChainCutsAcross]);

    // The along coordinate is built on u; with the texture along v the two are exchanged afterwards.
    auto draw = [&](const S_CHAIN_QUAD& q, float startFactor, float endFactor) {
        S_CHAIN_QUAD shaded = q;
        if (facing) {
            scaleOpacity(&shaded.startColour, startFactor);
            scaleOpacity(&shaded.endColour, endFactor);
        }
        if (!alongV)
            return drawChainQuad(writer, payload, shaded);
        S_EFFECT_VERTEX* vertices = stagingVertices();
        const uint32_t count = chainQuadVertexCount(std::max(shaded.cutsAlong, 1u), std::max(shaded.cutsAcross, 1u));
        if (count > kMaxPrimitiveVertices)
            return writer.beginPrimitive(count, kTopologyStrip);
        const uint32_t n = chainQuadVertices(shaded, vertices, kMaxPrimitiveVertices);
        for (uint32_t i = 0; i < n; ++i)
            std::swap(vertices[i].u, vertices[i].v);
        return emitPrimitive(writer, payload, vertices, n, kTopologyStrip);
    };
    const float startFactor = float(factors & 0xFFFF) / 65535.0f;
    const float endFactor = float(factors >> 16) / 65535.0f;
    if ((options & kChainPieces) == 0) {
        draw(quad, startFactor, endFactor);
        return true;
    }

    const uint32_t pieces = options >> 8;
    // The spline comes from the element's draw context: the spline container the chain is a child
    // of (null otherwise).
    const S_CUBIC_SPLINE* spline = nullptr;
    if (uint8_t* container = static_cast<uint8_t*>(loadPointer(element + kChainContext)); container != nullptr)
        if (const uint8_t* parameters = elementParameters(container); parameters != nullptr)
            std::memcpy(&spline, parameters + kSplineContainerSpline, sizeof spline);
    const bool onSpline = spline != nullptr && spline->count >= 2 && uint32_t(segment) + 1 < spline->count;
    int32_t mode;
    std::memcpy(&mode, instance + kChainOrientationMode, 4);
    auto pointAt = [&](float t, float out[3]) {
        if (onSpline) {
            Vector4 p;
            evaluateSplineSegment(spline, &p, segment, t);
            out[0] = p.x();
            out[1] = p.y();
            out[2] = p.z();
            return;
        }
        for (int i = 0; i < 3; ++i)
            out[i] = quad.start[i] + (quad.end[i] - quad.start[i]) * t;
    };
    auto sideAt = [&](float t, float out[3]) {
        const float a4[4] = {quad.startSide[0], quad.startSide[1], quad.startSide[2], 0.0f};
        const float b4[4] = {quad.endSide[0], quad.endSide[1], quad.endSide[2], 0.0f};
        float q[4];
        if (mode < 2)
            blendUnitQuaternions(q, a4, b4, t);
        else
            for (int i = 0; i < 4; ++i)
                q[i] = a4[i] + (b4[i] - a4[i]) * t;
        std::memcpy(out, q, 12);
    };
    for (uint32_t i = 0; i < pieces; ++i) {
        const float t0 = float(i) / float(pieces), t1 = float(i + 1) / float(pieces);
        S_CHAIN_QUAD piece = quad;
        pointAt(t0, piece.start);
        pointAt(t1, piece.end);
        sideAt(t0, piece.startSide);
        sideAt(t1, piece.endSide);
        piece.startHalfWidth = quad.startHalfWidth + (quad.endHalfWidth - quad.startHalfWidth) * t0;
        piece.endHalfWidth = quad.startHalfWidth + (quad.endHalfWidth - quad.startHalfWidth) * t1;
        piece.startU = quad.startU + (quad.endU - quad.startU) * t0;
        piece.endU = quad.startU + (quad.endU - quad.startU) * t1;
        piece.startColour = lerpColour(quad.startColour, quad.endColour, t0);
        piece.endColour = lerpColour(quad.startColour, quad.endColour, t1);
        // A piece is cut by how much it bends itself, not by the bend of the whole segment.
        const float pieceBend = angleBetween(piece.startSide, piece.endSide);
        piece.cutsAlong = chainQuadCuts(pieceBend, instance[kChainCutsAlong]);
        piece.cutsAcross = chainQuadCuts(pieceBend, instance[kChainCutsAcross]);
        if (!draw(piece, startFactor + (endFactor - startFactor) * t0, startFactor + (endFactor - startFactor) * t1))
            return false;
    }
    return true;
}

} // namespace vxgl
