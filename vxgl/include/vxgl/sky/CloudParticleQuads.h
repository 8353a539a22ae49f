// The quad of one cloud puff: the flat square of the simulation lifted onto a dome over the eye, so
// that near puffs hang high overhead and far ones sink to the horizon ring at 0.9 x the view range;
// scaled about its centre, dropped when it lies wholly outside the view, faded per corner with the
// distance, and given a normal, a tangent, a packed word (corner codes, thickness code, corner
// alpha) and its atlas cell's texture rectangle. The cloud display list writes the quads straight
// into its mapped vertex buffer.
#pragma once

#include <cstdint>

#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CCloudParticleTexture;
struct S_CLOUD_PARTICLE;
struct S_CLOUD_PARTICLE_FIELD;

// The vertex the particle shader reads, 48 bytes.
struct S_CLOUD_PARTICLE_VERTEX {
    float position[3];
    float normal[3];
    float tangent[3];
    // Byte 0 corner code u, byte 1 corner code v, byte 2 thickness code, byte 3 corner alpha.
    uint32_t packed;
    float texCoord[2];
};
static_assert(sizeof(S_CLOUD_PARTICLE_VERTEX) == 48);

inline constexpr uint32_t kCloudParticleVertexElementCount = 5;
inline constexpr S_VERTEX_ELEMENT kCloudParticleVertexElements[kCloudParticleVertexElementCount] = {
    {0, 0, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_POSITION, 0},
    {0, 12, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_NORMAL, 0},
    {0, 24, VERTEX_TYPE_FLOAT3, 0, VERTEX_USAGE_TANGENT, 0},
    {0, 36, VERTEX_TYPE_UBYTE4N, 0, VERTEX_USAGE_COLOR, 0},
    {0, 40, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_TEXCOORD, 0},
};

// Scales below this are raised to it, so a quad never collapses to a point.
inline constexpr float kCloudQuadMinScale = 2.384185791015625e-5f;

// Corners 0 to 3 relative to the eye on the ground plane (x, z): the puff's position in the world
// minus the eye, plus its corner offsets.
void buildFlatCorners(const S_CLOUD_PARTICLE& particle, const S_CLOUD_PARTICLE_FIELD& field,
                      const Vector4& eye, float flat[4][2]);
// The world corners (w = the eye's w): the flat corners lifted onto the dome and scaled about
// their mean by the field's scale.
void buildCorners(const S_CLOUD_PARTICLE& particle, const S_CLOUD_PARTICLE_FIELD& field, const Vector4& eye,
                  Vector4 corners[4]);
// False when all four corners lie beyond one and the same clip plane.
bool isQuadVisible(const Matrix4& viewProjection, const Vector4 corners[4]);
// The corner alpha bytes from the flat corners' distances: the puff's alpha up to 0.75 x the view
// range, falling to 0 at 0.9 x. Answers their sum.
uint32_t cornerFades(const float flat[4][2], float viewRange, float alpha, uint8_t bytes[4]);
// ln(k + 1) / ln 32 x 255 with k the thickness scaled by the altitude, clamped to [0, 31]; 254 at
// most, as the divisor is a little above ln 32.
uint8_t cloudThicknessCode(float thickness, float altitude);

// Writes the puff's four vertices; false when it wrote nothing (no output, alpha 0, culled, every
// corner faded out, or a cell the atlas does not have). facing: the normal points at the eye
// instead of away from the dome.
bool buildQuad(const S_CLOUD_PARTICLE& particle, S_CLOUD_PARTICLE_VERTEX* out, const Matrix4& viewProjection,
               const Vector4& eye, const S_CLOUD_PARTICLE_FIELD& field, const CCloudParticleTexture& atlas,
               float thickness, bool facing);

} // namespace vxgl
