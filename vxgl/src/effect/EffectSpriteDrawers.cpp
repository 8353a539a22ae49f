// The sprites of the effect display list: camera-facing, oriented and spanned by their own axes.
#include "vxgl/effect/EffectSpriteDrawers.h"

#include <cstring>

#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectVertexWriter.h"

namespace vxgl {

namespace {

// The height word at byte 24 of the payload (past the fields the payload names).
float payloadHeight(const S_EFFECT_DRAW_PAYLOAD& payload) {
    float height;
    std::memcpy(&height, reinterpret_cast<const uint8_t*>(&payload) + 24, sizeof(height));
    return height;
}

// The render state every sprite sets before its quad: no transform, the payload's shading, and
// the alpha reference as the complement of the colour's opacity when the payload asks for it.
void beginSprite(CEffectVertexWriter& writer, const S_EFFECT_DRAW_PAYLOAD& payload) {
    writer.setIdentityTransform();
    selectShading(writer, payload);
    setAlphaReference(writer, uint8_t(~(payload.colour >> 24)),
                      (payload.renderFlags & kRenderFlagAlphaReference) != 0);
}

// A quad around centre spanned by axis a scaled by ha and axis b scaled by hb, in strip order
// top-left, bottom-left, top-right, bottom-right, texture coordinates from the rectangle.
void buildSpriteQuad(S_EFFECT_VERTEX (&quad)[4], const float* centre, float w, const float* a, float ha,
                     const float* b, float hb, const float (&rect)[4], uint32_t colour) {
    // Corner signs along a and b, in strip order, with their texture coordinates.
    const float corners[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    const float uv[4][2] = {{rect[0], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[1]}, {rect[2], rect[3]}};
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i][0] * ha, sy = corners[i][1] * hb;
        quad[i].x = centre[0] + sx * a[0] + sy * b[0];
        quad[i].y = centre[1] + sx * a[1] + sy * b[1];
        quad[i].z = centre[2] + sx * a[2] + sy * b[2];
        quad[i].w = w;
        quad[i].c0 = colour;
        quad[i].c1 = 0;
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
    }
}

// Hands the quad to the writer: the selected row fills its attributes (on the quad's own axes
// when it has them), then its four vertices and one draw record. False when the writer refuses it.
bool emitSpriteQuad(CEffectVertexWriter& writer, S_EFFECT_VERTEX (&quad)[4],
                    const S_EFFECT_DRAW_PAYLOAD& payload, const S_EFFECT_QUAD_AXES* axes) {
    if (!writer.beginQuad())
        return false;
    if (writer.row != nullptr) {
        if (axes != nullptr)
            writer.row->axes(writer, quad, payload, *axes);
        else
            writer.row->quad(writer, quad, payload);
    }
    for (const S_EFFECT_VERTEX& vertex : quad)
        writer.emitVertex(vertex);
    writer.commitPrimitive();
    return true;
}

} // namespace

bool drawCameraFacingSprite(CEffectVertexWriter& writer, const S_EFFECT_SPRITE_RECORD& sprite) {
    const S_EFFECT_DRAW_PAYLOAD& payload = sprite.payload;
    beginSprite(writer, payload);
    // Along the camera's right and up rows.
    S_EFFECT_VERTEX quad[4];
    buildSpriteQuad(quad, sprite.centre, sprite.centre[3], &writer.camera[0], 0.5f * payload.size,
                    &writer.camera[4], 0.5f * payloadHeight(payload), sprite.rect, payload.colour);
    return emitSpriteQuad(writer, quad, payload, nullptr);
}

bool drawOrientedSprite(CEffectVertexWriter& writer, const S_EFFECT_ORIENTED_SPRITE_RECORD& sprite, float halfLength) {
    const S_EFFECT_DRAW_PAYLOAD& payload = sprite.payload;
    beginSprite(writer, payload);
    // Row 0 of the matrix runs across, row 1 along, row 3 is the centre.
    const float* m = sprite.matrix;
    S_EFFECT_VERTEX quad[4];
    buildSpriteQuad(quad, &m[12], 1.0f, &m[0], 0.5f * payload.size, &m[4], halfLength, sprite.rect,
                    payload.colour);
    return emitSpriteQuad(writer, quad, payload, nullptr);
}

bool drawAxisSprite(CEffectVertexWriter& writer, const S_EFFECT_AXIS_SPRITE_RECORD& sprite) {
    const S_EFFECT_DRAW_PAYLOAD& payload = sprite.payload;
    beginSprite(writer, payload);
    const S_EFFECT_QUAD_AXES& axes = sprite.axes;
    S_EFFECT_VERTEX quad[4];
    buildSpriteQuad(quad, axes.centre, axes.centre[3], axes.x, 0.5f * payload.size, axes.y,
                    0.5f * payloadHeight(payload), sprite.rect, payload.colour);
    return emitSpriteQuad(writer, quad, payload, &axes);
}

void drawSpriteDrawable(CEffectRenderer& renderer, const void* drawable) {
    S_EFFECT_SPRITE_RECORD sprite;
    std::memcpy(&sprite, drawable, sizeof(sprite));
    drawCameraFacingSprite(renderer, sprite);
}

void drawOrientedSpriteDrawable(CEffectRenderer& renderer, const void* drawable) {
    S_EFFECT_ORIENTED_SPRITE_RECORD sprite;
    std::memcpy(&sprite, drawable, sizeof(sprite));
    drawOrientedSprite(renderer, sprite, 0.5f * payloadHeight(sprite.payload));
}

void drawAxisSpriteDrawable(CEffectRenderer& renderer, const void* drawable) {
    S_EFFECT_AXIS_SPRITE_RECORD sprite;
    std::memcpy(&sprite, drawable, sizeof(sprite));
    drawAxisSprite(renderer, sprite);
}

} // namespace vxgl
