// The built-in drawers of the effect display list for sprites (primitive classes 0, 1 and 2): the
// payload a drawing kind registers is its instance's draw record, which starts with the element's
// 16-byte render state and holds the sprite's colour word, its two sizes, its texture rectangle
// and its placement (a centre, a matrix, or two axes of its own). Each drawer writes one quad of
// four vertices through the renderer's vertex writer, filled by the selected attribute row, and
// commits one draw record.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectAttributeWriters.h"

namespace vxgl {

class CEffectRenderer;
class CEffectVertexWriter;

// A camera-facing sprite's payload (64 bytes).
struct S_EFFECT_SPRITE_RECORD {
    S_EFFECT_DRAW_PAYLOAD payload; // render state, colour word at 16, width at 20, height at 24
    float rect[4];                 // left, top, right, bottom
    float centre[4];
};
static_assert(sizeof(S_EFFECT_SPRITE_RECORD) == 64);

inline constexpr int32_t kEffectSpriteClass = 0;

// An oriented sprite's record (112 bytes): the payload (colour at 16, width at 20, height at 24),
// the texture rectangle, then the sprite's 4x4 world matrix: row 0 runs across, row 1 along, row 3
// is the centre.
struct S_EFFECT_ORIENTED_SPRITE_RECORD {
    S_EFFECT_DRAW_PAYLOAD payload;
    float rect[4];
    float matrix[16];
};
static_assert(sizeof(S_EFFECT_ORIENTED_SPRITE_RECORD) == 112);

inline constexpr int32_t kEffectOrientedSpriteClass = 1;

// One camera-facing quad around the centre: the camera's right and up axes (the writer's camera
// rows 0 and 1) scaled by half the width and half the height, in strip order top-left,
// bottom-left, top-right, bottom-right, texture coordinates from the rectangle. The alpha
// reference is the complement of the colour's opacity when render flag bit 3 is set. False when
// the writer refuses the quad (nothing is written then).
bool drawCameraFacingSprite(CEffectVertexWriter& writer, const S_EFFECT_SPRITE_RECORD& sprite);

// One quad in the sprite's own plane: the matrix's rows 0 and 1 scaled by half the width and by
// halfLength, around the matrix's centre, in the strip order and with the texture corners of the
// camera-facing sprite. False when the writer refuses the quad.
bool drawOrientedSprite(CEffectVertexWriter& writer, const S_EFFECT_ORIENTED_SPRITE_RECORD& sprite, float halfLength);

// A quad spanned by two axes of its own (112 bytes): the payload (colour at 16, width at 20,
// height at 24), the texture rectangle, then the axes block: x axis, y axis, normal axis and
// centre. This is the drawing payload of the axis-spanned kind's instances.
struct S_EFFECT_AXIS_SPRITE_RECORD {
    S_EFFECT_DRAW_PAYLOAD payload;
    float rect[4];
    S_EFFECT_QUAD_AXES axes;
};
static_assert(sizeof(S_EFFECT_AXIS_SPRITE_RECORD) == 112);

inline constexpr int32_t kEffectAxisSpriteClass = 2;

// One quad around the centre, spanned by the x axis scaled by half the width and the y axis
// scaled by half the height, in the strip order and with the texture corners of the
// camera-facing sprite; its attributes come from the row's quad-on-its-axes writer, which is
// handed the axes block. False when the writer refuses the quad.
bool drawAxisSprite(CEffectVertexWriter& writer, const S_EFFECT_AXIS_SPRITE_RECORD& sprite);

// The display-list drawer forms of the above (the drawable is the record): class 0 the
// camera-facing sprite, class 1 the oriented sprite (its half length half the height at 24),
// class 2 the quad on its own axes.
void drawSpriteDrawable(CEffectRenderer& renderer, const void* drawable);
void drawOrientedSpriteDrawable(CEffectRenderer& renderer, const void* drawable);
void drawAxisSpriteDrawable(CEffectRenderer& renderer, const void* drawable);

} // namespace vxgl
