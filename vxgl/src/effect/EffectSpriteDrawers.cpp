// The sprites of the effect display list: camera-facing, oriented and spanned by their own axes.
#include "vxgl/effect/EffectSpriteDrawers.h"

#include <cstring>

#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectVertexWriter.h"

namespace vxgl {

bool drawCameraFacingSprite(CEffectVertexWriter& writer, const S_EFFECT_SPRITE_RECORD& sprite) {
    const S_EFFECT_DRAW_PAYLOAD& payload = sprite.payload;
    writer.setIdentityTransform();
    selectShading(writer, payload);
    setAlphaReference(writer, uint8_t(~(payload.colour >> 24)),
                      (payload.renderFlags & kRenderFlagAlphaReference) != 0);
    const float* right = &writer.camera[0];
    const float* up = &writer.camera[4];
    const float hw = 0.5f * payload.size;
    float height;
    std::memcpy(&height, reinterpret_cast<const uint8_t*>(&payload) + 24, sizeof(height));
    const float hh = 0.5f * height;
    // Corner signs along right and up, in strip order, with their texture coordinates.
    const float corners[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    const float uv[4][2] = {{sprite.rect[0], sprite.rect[1]},
                            {sprite.rect[0], sprite.rect[3]},
                            {sprite.rect[2], sprite.rect[1]},
                            {sprite.rect[2], sprite.rect[3]}};
    S_EFFECT_VERTEX quad[4];
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i][0] * hw, sy = corners[i][1] * hh;
        quad[i].x = sprite.centre[0] + sx * right[0] + sy * up[0];
        quad[i].y = sprite.centre[1] + sx * right[1] + sy * up[1];
        quad[i].z = sprite.centre[2] + sx * right[2] + sy * up[2];
        quad[i].w = sprite.centre[3];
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

bool drawOrientedSprite(CEffectVertexWriter& writer, const S_EFFECT_ORIENTED_SPRITE_RECORD& sprite, float halfLength) {
    const S_EFFECT_DRAW_PAYLOAD& payload = sprite.payload;
    writer.setIdentityTransform();
    selectShading(writer, payload);
    setAlphaReference(writer, uint8_t(~(payload.colour >> 24)),
                      (payload.renderFlags & kRenderFlagAlphaReference) != 0);
    // Row 0 of the matrix runs across, row 1 along, row 3 is the centre.
    const float* m = sprite.matrix;
    const float* across = &m[0];
    const float* along = &m[4];
    const float hw = 0.5f * payload.size;
    // The corners and texture coordinates of the camera-facing sprite, in the sprite's own plane.
    const float corners[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    const float uv[4][2] = {{sprite.rect[0], sprite.rect[1]},
                            {sprite.rect[0], sprite.rect[3]},
                            {sprite.rect[2], sprite.rect[1]},
                            {sprite.rect[2], sprite.rect[3]}};
    S_EFFECT_VERTEX quad[4];
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i][0] * hw, sy = corners[i][1] * halfLength;
        quad[i].x = m[12] + sx * across[0] + sy * along[0];
        quad[i].y = m[13] + sx * across[1] + sy * along[1];
        quad[i].z = m[14] + sx * across[2] + sy * along[2];
        quad[i].w = 1.0f;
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

bool drawAxisSprite(CEffectVertexWriter& writer, const S_EFFECT_AXIS_SPRITE_RECORD& sprite) {
    const S_EFFECT_DRAW_PAYLOAD& payload = sprite.payload;
    writer.setIdentityTransform();
    selectShading(writer, payload);
    setAlphaReference(writer, uint8_t(~(payload.colour >> 24)),
                      (payload.renderFlags & kRenderFlagAlphaReference) != 0);
    const S_EFFECT_QUAD_AXES& axes = sprite.axes;
    const float hw = 0.5f * payload.size;
    float height;
    std::memcpy(&height, reinterpret_cast<const uint8_t*>(&payload) + 24, sizeof(height));
    const float hh = 0.5f * height;
    const float corners[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    const float uv[4][2] = {{sprite.rect[0], sprite.rect[1]},
                            {sprite.rect[0], sprite.rect[3]},
                            {sprite.rect[2], sprite.rect[1]},
                            {sprite.rect[2], sprite.rect[3]}};
    S_EFFECT_VERTEX quad[4];
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i][0] * hw, sy = corners[i][1] * hh;
        quad[i].x = axes.centre[0] + sx * axes.x[0] + sy * axes.y[0];
        quad[i].y = axes.centre[1] + sx * axes.x[1] + sy * axes.y[1];
        quad[i].z = axes.centre[2] + sx * axes.x[2] + sy * axes.y[2];
        quad[i].w = axes.centre[3];
        quad[i].c0 = payload.colour;
        quad[i].c1 = 0;
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
    }
    if (!writer.beginQuad())
        return false;
    if (writer.row != nullptr)
        writer.row->axes(writer, quad, payload, axes);
    for (const S_EFFECT_VERTEX& vertex : quad)
        writer.emitVertex(vertex);
    writer.commitPrimitive();
    return true;
}

void drawSpriteDrawable(CEffectRenderer& renderer, const void* drawable) {
    S_EFFECT_SPRITE_RECORD sprite;
    std::memcpy(&sprite, drawable, sizeof(sprite));
    drawCameraFacingSprite(renderer, sprite);
}

void drawOrientedSpriteDrawable(CEffectRenderer& renderer, const void* drawable) {
    S_EFFECT_ORIENTED_SPRITE_RECORD sprite;
    std::memcpy(&sprite, drawable, sizeof(sprite));
    float height;
    std::memcpy(&height, reinterpret_cast<const uint8_t*>(&sprite.payload) + 24, sizeof(height));
    drawOrientedSprite(renderer, sprite, 0.5f * height);
}

void drawAxisSpriteDrawable(CEffectRenderer& renderer, const void* drawable) {
    S_EFFECT_AXIS_SPRITE_RECORD sprite;
    std::memcpy(&sprite, drawable, sizeof(sprite));
    drawAxisSprite(renderer, sprite);
}

} // namespace vxgl
