// Camera-facing sprites of the effect display list.
#include "vxgl/effect/EffectSpriteDrawers.h"

#include <cstring>

#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectVertexWriter.h"

namespace vxgl {

namespace {

// Writes the quad around centre spanned by the two half axes: strip order top-left, bottom-left,
// top-right, bottom-right, texture coordinates from the rectangle.
bool writeSpriteQuad(CEffectVertexWriter& writer, const S_EFFECT_DRAW_PAYLOAD& payload, const float rect[4],
                     const float centre[4], const float across[3], const float along[3]) {
    writer.setIdentityTransform();
    selectShading(writer, payload);
    setAlphaReference(writer, uint8_t(~(payload.colour >> 24)),
                      (payload.renderFlags & kRenderFlagAlphaReference) != 0);
    const float corners[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    const float uv[4][2] = {{rect[0], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[1]}, {rect[2], rect[3]}};
    S_EFFECT_VERTEX quad[4];
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i][0], sy = corners[i][1];
        quad[i].x = centre[0] + sx * across[0] + sy * along[0];
        quad[i].y = centre[1] + sx * across[1] + sy * along[1];
        quad[i].z = centre[2] + sx * across[2] + sy * along[2];
        quad[i].w = centre[3];
        quad[i].c0 = payload.colour;
        quad[i].c1 = 0;
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
    }
    if (!writer.beginQuad())
        return false;
    if (writer.row != nullptr)
        writer.row->quad(writer, quad, payload);
    for (const S_EFFECT_VERTEX& vertex : quad)
        writer.emitVertex(vertex);
    writer.commitPrimitive();
    return true;
}

} // namespace

bool drawCameraFacingSprite(CEffectVertexWriter& writer, const S_EFFECT_SPRITE_RECORD& sprite) {
    const S_EFFECT_DRAW_PAYLOAD& payload = sprite.payload;
    const float* right = &writer.camera[0];
    const float* up = &writer.camera[4];
    const float hw = 0.5f * payload.size;
    float height;
    std::memcpy(&height, reinterpret_cast<const uint8_t*>(&payload) + 24, sizeof(height));
    const float hh = 0.5f * height;
    const float across[3] = {right[0] * hw, right[1] * hw, right[2] * hw};
    const float along[3] = {up[0] * hh, up[1] * hh, up[2] * hh};
    return writeSpriteQuad(writer, payload, sprite.rect, sprite.centre, across, along);
}

bool drawOrientedSprite(CEffectVertexWriter& writer, const S_EFFECT_ORIENTED_SPRITE_RECORD& sprite, float halfLength) {
    const float* m = sprite.matrix;
    const float hw = 0.5f * sprite.payload.size;
    const float across[3] = {m[0] * hw, m[1] * hw, m[2] * hw};
    const float along[3] = {m[4] * halfLength, m[5] * halfLength, m[6] * halfLength};
    const float centre[4] = {m[12], m[13], m[14], 1.0f};
    return writeSpriteQuad(writer, sprite.payload, sprite.rect, centre, across, along);
}

void drawSpriteDrawable(CEffectRenderer& renderer, const void* drawable) {
    S_EFFECT_SPRITE_RECORD sprite;
    std::memcpy(&sprite, drawable, sizeof(sprite));
    drawCameraFacingSprite(renderer, sprite);
}

} // namespace vxgl
