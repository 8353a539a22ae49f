// The vertex attribute writers of effect drawing: per shading type (0 to 60) one row of five
// writers, one per vertex form, that fill the packed attribute words of the vertices a drawing
// routine emits (colour, opacity ramp, packed normals and frames, the colour as a float, half
// sizes, texture-page shifts), and the program table that maps a shading type to the shader
// program stored in each draw record.
//
// Packing a unit vector into a word: each component v becomes clamp((1 + v) x 127.5, 0, 255)
// truncated, x in byte 2, y in byte 1, z in byte 0 (the word reads like a colour word with x as
// red). The camera words are packed once per frame by prepareCameraWords.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectVertexWriter.h"

namespace vxgl {

// The draw payload of an instance as the writers read it; it starts with the element's 16-byte
// render state.
struct S_EFFECT_DRAW_PAYLOAD {
    uint16_t primitiveClass;
    // Bit 3: alpha reference from the opacity; bit 5: the ramp byte is stored biased by 128;
    // bit 7: flush the shader before the record.
    uint8_t renderFlags;
    uint8_t reserved3[5];
    uint16_t recordMode;
    uint16_t shadingType;
    uint16_t extraStateB;
    uint8_t ramp;
    uint8_t texturePage;
    // 0xAARRGGBB.
    uint32_t colour;
    float size;
    uint32_t reserved24;
    float extra;
};
static_assert(sizeof(S_EFFECT_DRAW_PAYLOAD) == 32);

inline constexpr uint8_t kRenderFlagAlphaReference = 0x08;
inline constexpr uint8_t kRenderFlagBiasedRamp = 0x20;
inline constexpr uint8_t kRenderFlagFlush = 0x80;

// The axes of a quad on its own two axes: x axis, y axis, normal axis and centre, four floats each.
struct S_EFFECT_QUAD_AXES {
    float x[4];
    float y[4];
    float normal[4];
    float centre[4];
};

using EffectQuadWriter = void (*)(CEffectVertexWriter& context, S_EFFECT_VERTEX* quad,
                                  const S_EFFECT_DRAW_PAYLOAD& payload);
using EffectRotatedQuadWriter = void (*)(CEffectVertexWriter& context, S_EFFECT_VERTEX* quad,
                                         const S_EFFECT_DRAW_PAYLOAD& payload, float cosine, float sine);
using EffectAxisQuadWriter = void (*)(CEffectVertexWriter& context, S_EFFECT_VERTEX* quad,
                                      const S_EFFECT_DRAW_PAYLOAD& payload, const S_EFFECT_QUAD_AXES& axes);
using EffectDirectionWriter = void (*)(CEffectVertexWriter& context, S_EFFECT_VERTEX* vertex, uint32_t colour,
                                       const float direction[4]);
using EffectSingleWriter = void (*)(CEffectVertexWriter& context, S_EFFECT_VERTEX* vertex, uint32_t colour,
                                    const S_EFFECT_DRAW_PAYLOAD& payload);

// One row: camera-facing quad, rotated camera-facing quad, quad on its own axes, vertex with a
// direction (no drawing routine uses it), single vertex of strips, lines and chains. An empty
// entry of the design is a writer that leaves the vertices alone, so every entry can be called.
struct S_EFFECT_ATTRIBUTE_ROW {
    EffectQuadWriter quad;
    EffectRotatedQuadWriter rotated;
    EffectAxisQuadWriter axes;
    EffectDirectionWriter direction;
    EffectSingleWriter single;
};

inline constexpr uint32_t kEffectShadingTypes = 61;
extern const S_EFFECT_ATTRIBUTE_ROW S_EFFECT_ATTRIBUTE_WRITERS[kEffectShadingTypes];
// The low 16 bits are the program number of the row's draw records.
extern const uint32_t S_EFFECT_PROGRAM_IDS[kEffectShadingTypes];

// Clears the row and installs the two tables.
void initWriterContext(CEffectVertexWriter& context);
// Selects the payload's row and takes its program, record mode and extra state B into the writer;
// flush flag from render flag bit 7. A shading type past the table selects a row that writes
// nothing, program 0, and answers false.
bool selectShading(CEffectVertexWriter& context, const S_EFFECT_DRAW_PAYLOAD& payload);
// The same by row number alone.
bool setShadingRow(CEffectVertexWriter& context, uint32_t shadingType);
void setRecordMode(CEffectVertexWriter& context, uint32_t mode);
void setExtraStateB(CEffectVertexWriter& context, uint32_t extraB);
void setFlushFlag(CEffectVertexWriter& context, bool on);
// The alpha reference byte: value when on, else 0.
void setAlphaReference(CEffectVertexWriter& context, uint8_t value, bool on);
// Packs the camera words from the camera matrix (rows right, up, forward, eye).
void prepareCameraWords(CEffectVertexWriter& context);

// The ramp byte less 128 (modulo 256) when render flag bit 5 is set.
uint8_t rampPrime(const S_EFFECT_DRAW_PAYLOAD& payload);
// (render flag bit 5) x 128 + ramp / 2.
uint8_t rampHalf(const S_EFFECT_DRAW_PAYLOAD& payload);

// Stores the colour word B, G, R, A.
void packColour(uint8_t out[4], uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
// Each of x, y, z, w clamped to 0..255 and truncated: x as red, y green, z blue, w alpha.
void packColourFromFloats(uint8_t out[4], const float vector[4]);

} // namespace vxgl
