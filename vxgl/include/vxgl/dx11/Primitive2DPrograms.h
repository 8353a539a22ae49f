// The built-in programs and vertex layout of the 2D primitives: one vertex program that maps pixel
// coordinates through its "vxglViewport" constant, and the pixel programs by role (0 the vertex
// colour, 1 the texture's colour tinted by the vertex colour with the vertex alpha, 2 the same at
// twice the brightness, 3 texture times vertex colour (the copies), 4 the default textured one:
// twice texture times vertex colour, 6 slice 0 of an array texture). Roles 0-4 discard below the
// alpha test's "vATest". They are compiled programs (data/shaders); the textured roles read the
// texture and sampler at pixel slot 0.
#pragma once

#include "vxgl/dx11/VertexDeclaration.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace vxgl {

// One vertex of the 2D batch, 24 bytes.
struct S_PRIMITIVE_VERTEX {
    float x, y;
    uint32_t z; // passed through unchanged (a float's bits)
    uint32_t color; // RGBA8, red in bits 0-7
    float u, v;
};
static_assert(sizeof(S_PRIMITIVE_VERTEX) == 24);

inline constexpr int kPrimitivePixelPrograms = 7;
// Role of the array-copy pixel program (5 is the caller's custom one).
inline constexpr int kArrayCopyPixelProgram = 6;
// Name of the vertex program's pixel-to-clip constant, and the bytes the context writes to it.
inline constexpr const char* kPrimitiveViewportName = "vxglViewport";
inline constexpr uint32_t kPrimitiveViewportBytes = 16;
// Name of the pixel programs' alpha-test constant (one float), which the context writes into every
// pixel program that declares it; the array copy has no alpha test.
inline constexpr const char* kPrimitiveAlphaTestName = "vATest";
// The pixel slot the textured roles read their texture and sampler at.
inline constexpr uint32_t kPrimitiveTextureSlot = 0;
// Names of the compiled programs: the vertex program and the pixel program of each role (null for
// role 5, the caller's custom one).
inline constexpr const char* kPrimitiveVertexProgramName = "primitive2d_vertex";
inline constexpr const char* kPrimitivePixelProgramNames[] = {
    "primitive2d_colour",    "primitive2d_modulate", "primitive2d_modulate_double",
    "primitive2d_copy",      "primitive2d_textured", nullptr,
    "primitive2d_copy_array"};
static_assert(std::size(kPrimitivePixelProgramNames) == kPrimitivePixelPrograms);
// The twins of roles 0-4 without the alpha test, which the context draws with while the test lets
// every pixel pass (null for the roles that have none).
inline constexpr const char* kPrimitiveUntestedPixelProgramNames[] = {
    "primitive2d_colour_untested", "primitive2d_modulate_untested", "primitive2d_modulate_double_untested",
    "primitive2d_copy_untested",   "primitive2d_textured_untested", nullptr,
    nullptr};
static_assert(std::size(kPrimitiveUntestedPixelProgramNames) == kPrimitivePixelPrograms);
// The alpha mark: a pixel program that draws white over the pixels role 4 keeps under a white
// vertex colour (texture alpha twice over against "vATest"), reading the texture's first mip level
// alone. For stencil-only marks (colour writes off) drawn at the texture's size or magnified; set
// as the custom program.
inline constexpr const char* kPrimitiveAlphaMarkPixelProgramName = "primitive2d_alpha_mark";
// The alpha mark of a texture of four 16-bit float channels made for unordered access, which loads
// the four texels about each sample from its first level as a storage image and filters them as a
// linear, edge-clamped sampler does; set as the custom program where the alpha mark would be, over
// such a sampler alone.
inline constexpr const char* kPrimitiveHalfFloatAlphaMarkPixelProgramName = "primitive2d_alpha_mark_half_float";
// The texel copy: role 3's colours under a white vertex colour for a rectangle drawn at its
// texture's own size over the whole target, each pixel loading the texel under it (no sampler, no
// alpha test); set as the custom program.
inline constexpr const char* kPrimitiveTexelCopyPixelProgramName = "primitive2d_texel_copy";
// The texel copy of a packed 11-11-10 float texture made for unordered access, which loads the
// texel from it as a storage image; set as the custom program where the texel copy would be.
inline constexpr const char* kPrimitivePackedFloatTexelCopyPixelProgramName = "primitive2d_texel_copy_packed_float";
// The filtered copy of a depth: role 3's colours under a white vertex colour for a one-level
// texture read through the default linear, edge-clamped sampler, the filter done on loaded texels
// (no sampler, no alpha test), to the sampler's bits from a source of twice the target's size; set
// as the custom program.
inline constexpr const char* kPrimitiveDepthFilteredCopyPixelProgramName = "primitive2d_depth_filtered_copy";
// The level sum: five textures at pixel slots 0 to 4, each read through its own sampler, rounded to
// 8 bits and added, as five additive fills of role 3 under a white vertex colour leave them over a
// cleared 8-bit target (no alpha test); set as the custom program.
inline constexpr const char* kPrimitiveLevelSumPixelProgramName = "primitive2d_level_sum";
inline constexpr uint32_t kPrimitiveLevelSumTextures = 5;
// The reflection's reach mask of 16 x 16 screen tiles and the vertex program of its tile quads.
inline constexpr const char* kReachTilesPixelProgramName = "reflection_reach_tiles";
inline constexpr const char* kReachTileVertexProgramName = "reflection_reach_tile_vertex";
// The reflection merge's vertex program over the same tile quads, and the full-screen one it stands
// in for (the merge's pixel program reads what both hand on).
inline constexpr const char* kMergeTileVertexProgramName = "reflection_merge_tile_vertex";
inline constexpr const char* kMergeScreenVertexProgramName = "demo_merge_reflection_vertex";
// Whether a role's program reads the texture at kPrimitiveTextureSlot.
inline constexpr bool primitiveRoleReadsTexture(int role) {
    return role > 0 && role != 5;
}

// The compiled program's name of a pixel role; null for role 5 and any role out of range.
const char* primitivePixelProgramName(int role);
// The vertex program's container.
std::vector<uint8_t> buildPrimitiveVertexProgram();
// The pixel program of a role (0-4 or 6); empty for any other role.
std::vector<uint8_t> buildPrimitivePixelProgram(int role);
// The twin of a role's pixel program without the alpha test (roles 0-4); empty for any other role.
std::vector<uint8_t> buildPrimitiveUntestedPixelProgram(int role);
// The alpha mark's container.
std::vector<uint8_t> buildPrimitiveAlphaMarkPixelProgram();
// The half-float alpha mark's container.
std::vector<uint8_t> buildPrimitiveHalfFloatAlphaMarkPixelProgram();
// The texel copy's container.
std::vector<uint8_t> buildPrimitiveTexelCopyPixelProgram();
// The packed-float texel copy's container.
std::vector<uint8_t> buildPrimitivePackedFloatTexelCopyPixelProgram();
std::vector<uint8_t> buildPrimitiveDepthFilteredCopyPixelProgram();
// The level sum's container.
std::vector<uint8_t> buildPrimitiveLevelSumPixelProgram();
// The declaration of S_PRIMITIVE_VERTEX: position float3 (x, y, z), colour, texture coordinates.
inline constexpr uint32_t kPrimitiveElementCount = 3;
extern const S_VERTEX_ELEMENT kPrimitiveElements[kPrimitiveElementCount];

} // namespace vxgl
