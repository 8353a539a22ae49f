// The compute passes of kind elements simulated on the GPU (flag 0x200) and the rows of the two
// kinds that exist only on the GPU (10 and 11).
//
// Each frame the particle effect asks every GPU element for its passes: kinds 0 to 9 and 12
// initialise their buffer (pass 0), emit from their source (1), update (2 to 4) and collide with
// the scene depth (5); kinds 10 and 11 follow a main element and initialise (6), emit from the main
// element's particles (7), update (8) and write their light attributes (the draw operation).
// Recording writes the program, the constants the program declares, the buffer bindings and the
// dispatch into the display list; preparing makes the same decision and the same state changes
// (initialisation flag, ring start, emission amount, random draws) without recording. Constants
// whose name ends in Address are byte offsets inside the effect body, which the programs read in
// place. Every link followed here is checked to lie inside the effect body.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectElement.h"

namespace vxgl {

// The emission source record (element word 480 links to it): its link to the source element.
inline constexpr uint32_t kEmissionSourceElement = 128;
// A source element of this kind is a screen source: it emits from a picture of the screen.
inline constexpr int32_t kScreenSourceKind = 11;
// Screen source fields: two pointers that must both be set, the colour and depth textures
// (CDX11TextureBase), the view object whose view-projection lies at kScreenViewViewProjection, the
// depth format.
inline constexpr uint32_t kScreenSourceReadyA = 80;
inline constexpr uint32_t kScreenSourceReadyB = 88;
inline constexpr uint32_t kScreenSourceColour = 208;
inline constexpr uint32_t kScreenSourceDepth = 216;
inline constexpr uint32_t kScreenSourceView = 224;
inline constexpr uint32_t kScreenSourceDepthFormat = 232;
inline constexpr uint32_t kScreenSourceBytes = 236;
inline constexpr uint32_t kScreenViewViewProjection = 240;

// Fields of kinds 10 and 11: the owner-reference adjustment (threshold, shift), the parent-motion
// record, the main element, the track list, the emission probability, the occlusion rate and the
// two scatter attributes.
inline constexpr uint32_t kLinkedOwnerThreshold = 336;
inline constexpr uint32_t kLinkedOwnerShift = 340;
inline constexpr uint32_t kLinkedParentMotion = 504;
inline constexpr uint32_t kLinkedMainElement = 512;
inline constexpr uint32_t kLinkedTrackCount = 516;
inline constexpr uint32_t kLinkedTrackTable = 520;
inline constexpr uint32_t kLinkedProbability = 536;
inline constexpr uint32_t kLinkedOcclusionRate = 540;
inline constexpr uint32_t kLinkedScatter = 544;
// Parent-motion record: the sub-distance, then the parent-to-world, world-to-parent and velocity
// matrices.
inline constexpr uint32_t kParentMotionSubDistance = 12;
inline constexpr uint32_t kParentMotionToWorld = 16;
inline constexpr uint32_t kParentMotionFromWorld = 80;
inline constexpr uint32_t kParentMotionVelocity = 144;
inline constexpr uint32_t kParentMotionBytes = 208;

// The passes of kinds 0 to 9 and 12 (0 to 5) and of kinds 10 and 11 (6 to 8).
inline constexpr int32_t kGpuPassInitialise = 0;
inline constexpr int32_t kGpuPassEmit = 1;
inline constexpr int32_t kGpuPassDepthCollision = 5;
inline constexpr int32_t kGpuPassLinkedInitialise = 6;
inline constexpr int32_t kGpuPassLinkedEmit = 7;
inline constexpr int32_t kGpuPassLinkedUpdate = 8;

// Operation 25: records the pass into the display list (a CDX11SynergisticGraphicsContext).
// True when it was recorded; true at once, with nothing recorded, for an element without a shader
// manager; false for a pass that does not apply or whose condition fails. A capacity of 0 never
// emits, and an emission amount is clamped to the capacity. Whatever ran, a compute program left
// set on the list is unbound at the end.
bool recordElementGpuPass(uint8_t* element, void* displayList, float dt, int32_t pass);
// Operation 26: the same decision and state changes as recordElementGpuPass, nothing recorded.
bool prepareElementGpuPass(uint8_t* element, void* displayList, int32_t pass);
// False unless the element is on the GPU; then whether its collision shape (operation 13) exists.
bool queryGpuCollision(uint8_t* element);
// Depth-collision passes recorded into display lists by this process.
uint64_t depthCollisionPassesRecorded();
// Operation 29 of kinds 10 and 11: the light-attribute pass. attributes: null, or two words (the
// extra-attribute flags and the attribute type).
void drawLinkedGpuAttributes(uint8_t* element, void* displayList, int32_t startIndex, void* attributes);

// Whether the element's emission source is a screen source (its amounts are float probabilities).
bool hasScreenSource(uint8_t* element);

// The depth-reconstruction values a screen source answers ("vDDot", "vDPort"), registered by the
// particle code that owns screen sources; without them both are zero.
struct S_SCREEN_SOURCE_DEPTH_OPS {
    void (*depthDot)(const uint8_t* source, float out[4]);
    void (*depthPort)(const uint8_t* source, float out[4]);
};

// The row of kind 10 or 11 (null for other kinds).
const S_EFFECT_ELEMENT_OPS* linkedGpuElementOps(int32_t kind);

} // namespace vxgl
