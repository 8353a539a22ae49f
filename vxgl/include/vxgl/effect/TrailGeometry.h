// Trail vertices: the camera-facing ribbon (kind 4), the line (kind 5) and the blade ribbon
// (kind 6) built from an instance's sample ring, the tessellated quads of a chain (kind 9), the
// chain orientation routines, and the fast slerp used between chain frames.
//
// The builders write 32-byte vertices into the caller's array and answer how many they wrote
// (0: nothing to draw, or the array is too small). Reserving the vertices in the display list,
// selecting the shading and filling the attribute words are the vertex writer's business; a draw
// callback reserves the count a builder answers, then emits the vertices it wrote.
#pragma once

#include <cstdint>

namespace vxgl {

// Position, its fourth word, the colour word (0xAARRGGBB), the texture coordinates, and a word the
// attribute writers fill.
struct S_TRAIL_VERTEX {
    float x, y, z, w;
    uint32_t colour;
    float u, v;
    uint32_t extra;
};
static_assert(sizeof(S_TRAIL_VERTEX) == 32);

// What a trail is drawn against: the parent matrix (row vectors; null for none), the eye and the
// camera's right axis (world space), and the texture rectangle (left, top, right, bottom) the
// strip's pattern animator gives for this frame.
struct S_TRAIL_VIEW {
    const float* parent = nullptr;
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float cameraRight[3] = {1.0f, 0.0f, 0.0f};
    float textureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

// The opacity the owner carries in a parent matrix: element (1, 3) scaled by 2^112 (1 without a
// parent).
float trailOpacityFactor(const float* parent);

// Vertex counts: a ribbon or blade of n entries draws 2n + 2 vertices, a line n + 1.
inline constexpr uint32_t ribbonVertexCount(uint32_t entries) { return 2 * entries + 2; }
inline constexpr uint32_t lineVertexCount(uint32_t entries) { return entries + 1; }

// The ring of a ribbon (kind 4), a line (kind 5) or a blade (kind 6) as vertices, with the
// opacity factor a (vertex opacity = sample opacity x a, clamped). Nothing while the ring holds
// one sample (ribbon, blade) or none.
uint32_t ribbonStripVertices(uint8_t* element, const uint8_t* instance, const S_TRAIL_VIEW& view, float opacity,
                             S_TRAIL_VERTEX* out, uint32_t capacity);
uint32_t lineStripVertices(uint8_t* element, const uint8_t* instance, float opacity, S_TRAIL_VERTEX* out, uint32_t capacity);
uint32_t bladeStripVertices(uint8_t* element, const uint8_t* instance, const S_TRAIL_VIEW& view, float opacity,
                            S_TRAIL_VERTEX* out, uint32_t capacity);

// The texture coordinates of a strip vertex `age` seconds along a strip that spans `span` seconds,
// on the first (edge 0) or second edge, for strip options (bit 2 along v, bit 3 backwards).
void stripTexture(uint16_t options, const float rect[4], float age, float span, int edge, float* u, float* v);

// A chain quad: the segment's two ends with their side axes and half widths, the texture
// coordinate along at each end and the two across, the end colours, and the cuts along and across.
struct S_CHAIN_QUAD {
    float start[3], end[3];
    float startSide[3], endSide[3];
    float startHalfWidth, endHalfWidth;
    float startU, endU;
    float edgeV[2];
    uint32_t startColour, endColour;
    uint32_t cutsAlong = 1, cutsAcross = 1;
};
// The cuts of a quad that bends by `angle` radians with a subdivision count s: 1 below s = 2,
// else min(trunc(angle / pi x s) + 1, s).
uint32_t chainQuadCuts(float angle, uint32_t subdivisions);
// 4 (two triangles of a strip) when both cuts are 1, else 2 r (c + 2) - 2 with r the smaller and
// c the larger cut count.
uint32_t chainQuadVertexCount(uint32_t cutsAlong, uint32_t cutsAcross);
// The quad's vertices: r strip rows of c cells joined by repeated vertices, positions, texture
// coordinates and colours bilinear over the quad.
uint32_t chainQuadVertices(const S_CHAIN_QUAD& quad, S_TRAIL_VERTEX* out, uint32_t capacity);

// Chain orientation (instance positions at 128; the start side is written at 160 and the end side
// at 176 of the segment's first instance).
inline constexpr uint32_t kChainPosition = 128;
inline constexpr uint32_t kChainStartSide = 160;
inline constexpr uint32_t kChainEndSide = 176;
// The running state of the eye-facing mode along one chain.
struct S_CHAIN_FACING_STATE {
    float eye[3];
    float normal[3];
    float previousNormal[3];
    uint8_t* current = nullptr;
    uint8_t* next = nullptr;
    uint8_t* following = nullptr;
    bool started = false;
};
// Mode 0: normals facing the eye; the state moves one instance on (following becomes next).
void chainFrameFacingEye(S_CHAIN_FACING_STATE* state);
// Mode 1: the first orientation rows (a 4x4 matrix at `matrixAt` of each instance), normalised.
void chainFrameFromInstances(uint8_t* segmentStart, const uint8_t* segmentEnd, uint32_t matrixAt);
// Modes 2 and 3: both sides are the first three floats of the view data.
void chainFrameFromView(uint8_t* segmentStart, const float* view);

// The fast slerp between unit quaternions (x, y, z, w) used between chain frames.
void blendUnitQuaternions(float out[4], const float a[4], const float b[4], float t);

} // namespace vxgl
