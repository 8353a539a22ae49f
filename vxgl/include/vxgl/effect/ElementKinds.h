// The rows of the element operation table for the drawing kinds 0, 1, 2, 4, 5, 6, 7 and 9, the box
// decal kind 12 and the container kinds 3 and 8: the operations the leaf kinds share (reset, instance walk, orphans,
// pools, collision registration, clocks), each kind's parameter message, its view test and the
// depth key it submits its visible instances with, the container trees that spawn and end their
// children, the mesh selection of kind 7, the chain building of kind 9 and the spline that kind 8
// lays through its children.
//
// The view every cullAndSubmit receives is the effect camera (CEffectCameraVXGL): its projection
// is divided by the far distance, so an in-view clip w lies between near / far and 1 and the depth
// keys handed to the draw list are such normalised depths.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectElement.h"

namespace vxgl {

class CEffectCameraVXGL;

// Leaf element fields behind those of InstanceUpdate.h.
inline constexpr uint32_t kLeafCollisionShape = 544;
inline constexpr uint32_t kLeafCollisionGroup = 548;
// Container fields.
inline constexpr uint32_t kContainerCollisionShape = 568;
inline constexpr uint32_t kContainerCollisionGroup = 572;
inline constexpr uint32_t kSplineOptions = 576;
inline constexpr uint32_t kSplineCapacity = 578;
inline constexpr uint8_t kSplineBuild = 0x10;
// Mesh kind 7 fields.
inline constexpr uint32_t kMeshBoxScale = 560;
inline constexpr uint32_t kMeshSelectionMode = 576;
inline constexpr uint32_t kMeshKeyCount = 578;
inline constexpr uint32_t kMeshKeyTable = 580;
inline constexpr uint32_t kMeshIndexTable = 584;
inline constexpr uint32_t kMeshContainer = 592;
inline constexpr uint32_t kMeshInstanceSelected = 144;
inline constexpr uint32_t kMeshInstanceSelection = 156;
// Chain kind 9: the draw callback context (the spline container it belongs to).
inline constexpr uint32_t kChainContext = 560;
inline constexpr uint16_t kChainTextureByLength = 0x8;
// Kind 8 writes the parent instance driving its emitters into every child here.
inline constexpr uint32_t kChildCurrentParent = 568;

// Message 7 of the containers: a message for the elements the container owns (the 64-bit message
// value is the address of this record).
struct S_NESTED_EFFECT_MESSAGE {
    uint32_t code;
    void* value;
};

// Update option bits beyond those of InstanceUpdate.h.
inline constexpr uint32_t kUpdateKillCulled = 0x8;
inline constexpr uint32_t kUpdateOwnerCheck = 0x10;
inline constexpr uint32_t kUpdateKeepAlive = 0x20;

// Owner records inside container instances: state (1 running, 2 ended) and the count of child
// instances that refer to it.
inline constexpr uint32_t kOwnerState = 4;
inline constexpr uint32_t kOwnerCount = 8;
inline constexpr uint32_t kContainerOwnerRecord = 96;
inline constexpr uint32_t kSplineOwnerRecord = 144;
// The start transform of a container instance (kind 3 at 32, kind 8 at 64); its owner record is
// laid out as a matrix locator whose transform, inverse and change follow that transform.
inline constexpr uint32_t kContainerStartTransform = 32;
inline constexpr uint32_t kSplineStartTransform = 64;
inline constexpr uint32_t kOwnerTransform = 16;
inline constexpr uint32_t kOwnerInverse = 80;
inline constexpr uint32_t kOwnerChange = 144;
// Kind 3 instance: the number of rate slots its emitters use (the slots follow at kRateSlotBase).
inline constexpr uint32_t kContainerEmitterGroups = 328;
// Kind 8 instance: the pattern time record its animator advances; its colour word (as in its
// parameter block).
inline constexpr uint32_t kSplinePatternTime = 128;
inline constexpr uint32_t kSplineColour = 48;
inline constexpr int16_t kOwnerRunning = 1;
inline constexpr int16_t kOwnerEnded = 2;

// Below this the effect's opacity, or an emitter's remaining output, counts as nothing.
inline constexpr float kEffectNothingLevel = 0.0011920929f;
// Depth keys stay below the far end of the draw list's range.
inline constexpr float kDepthKeyCeiling = 0.9999881f;
inline constexpr float kStripDepthCeiling = 0.9988079f;
inline constexpr float kStripNearFactor = 1.0000119f;

// What the view tests read of the effect camera.
struct S_EFFECT_VIEW_TERMS {
    const float* viewProjection = nullptr; // row vectors: clip = (x, y, z, w) x M
    float nearPlane = 1.0f;
    float farPlane = 1.0f;
    float p00 = 1.0f, p11 = 1.0f, p22 = 0.0f, p23 = 0.0f;
    const float* eye = nullptr;
};
S_EFFECT_VIEW_TERMS effectViewTerms(const CEffectCameraVXGL& view);

// Camera-facing quads (kinds 0 and 1): the position's clip point with horizontal and vertical
// margins of half the projected size. Kind 0 passes (width, height), kind 1 (r, r) with r the sum
// of its two sizes. The key is |clip w|.
bool viewTestQuad(const S_EFFECT_VIEW_TERMS& view, const float position[4], float width, float height, float* key);
// A box given by its centre and half axes (world space, each transformed with its fourth
// component): kinds 2, 7 and 9. The key is min(|w| + hw, kDepthKeyCeiling); clipW, when given,
// receives the centre's clip w.
bool viewTestBox(const S_EFFECT_VIEW_TERMS& view, const float centre[4], const float (*halfAxes)[4], int32_t axes,
                 float* key, float* clipW = nullptr);
// The newest segment of a strip (kinds 4 and 5): from the current position to a history point,
// lengthened by extra. The key lies between (near / far) x kStripNearFactor and kStripDepthCeiling.
bool viewTestStrip(const S_EFFECT_VIEW_TERMS& view, const float current[4], const float history[3], float extra,
                   float* key);

// Kind 12's box test: the box of full extents `size` placed by the world matrix (4x4, row vectors)
// against the clip volume. A box of size 0 is visible only when its centre lies strictly inside.
bool decalBoxInView(const S_EFFECT_VIEW_TERMS& view, const float world[16], const float size[3]);
// Visible box decals handed to a draw list so far in the process, and how many of them the list
// held (a list without decal room refuses them); the run summary prints both.
uint64_t boxDecalsSubmitted();
uint64_t boxDecalsHeld();
// Splines the spline containers built through two or more of their children's instances so far in
// the process; the run summary prints it.
uint64_t splineContainerSplinesBuilt();

// The draw list every cullAndSubmit receives is the display list's registration interface
// (IEffectEngine); a null list takes nothing.
void submitEffectDrawable(void* drawList, void* drawable, float key);

// The rows built here (null for the kinds that are not).
const S_EFFECT_ELEMENT_OPS* builtElementOps(int32_t kind);
// Registers every row built here with the operation table.
void installEffectElementKinds();

// The shared leaf row (kind 0's), for the kinds that take most of their operations from it.
const S_EFFECT_ELEMENT_OPS& leafElementOps();

// Kind 7's slot selection for one instance: slot and lod carry over from the previous instance.
// distance is the view distance (clip w x far). Exposed for the selection tests.
void selectMeshSlot(uint8_t* element, uint8_t* instance, float distance, int32_t* slot, int32_t* lod);

// The spline buffer a kind 8 element keeps in its parameter block (null without one).
struct S_CUBIC_SPLINE;
S_CUBIC_SPLINE* splineContainerSpline(uint8_t* element);

} // namespace vxgl
