// The draw callbacks of the trail kinds: the ribbon (kind 4), the line (kind 5), the blade
// (kind 6) and one segment of a chain (kind 9). The draw list calls them with the instance whose
// draw record it holds, the recording thread's vertex writer and the parent matrix (or null).
//
// Every callback sets the writer's transform to the parent matrix (identity without one), selects
// the shading of its draw record, sets the alpha reference (render flag bit 3: the complement of
// the instance's opacity, vertex opacities then relative to it), reserves one primitive, lets
// column 4 of the selected attribute row fill each vertex before it is emitted, and commits the
// primitive. A primitive the writer cannot take draws nothing and still counts as success; only a
// refused cap or chain piece answers false. The strip texture's rectangle is the one the strip
// animator gives for the instance's current pattern byte and its age.
//
// The ribbon's cap (strip option bit 0) is a camera-facing sprite drawn before the strip, the
// blade's an oriented sprite along the blade; a refused cap answers false.
#pragma once

#include <cstdint>

namespace vxgl {

class CEffectRenderer;
class CEffectVertexWriter;
struct S_CHAIN_QUAD;
struct S_EFFECT_DRAW_PAYLOAD;

// Strip callbacks: the element holds the ring settings and the texture animator, the instance its
// ring and its draw record here.
inline constexpr uint32_t kTrailDrawRecord = 32;
// A trail's drawable is its instance's draw record: the render state, then at 16 the draw callback
// and at 24 its context (the element), as the kind's reset bound them into the parameter block
// and the instance took them at its spawn. The display list draws drawables of this primitive
// class through that callback; the trail kinds give their render state this class when they bind
// their callback, whatever class the file stored (a trail's record is no sprite record).
inline constexpr int16_t kEffectTrailClass = 3;
inline constexpr uint32_t kTrailDrawCallback = 16;
inline constexpr uint32_t kTrailDrawContext = 24;
using TrailDrawCallback = bool (*)(uint8_t* context, uint8_t* instance, CEffectVertexWriter& writer, const float* parent);
// The display-list drawer of class 3: calls the drawable's callback with its context, the instance
// the drawable lies in, the renderer's vertex writer and no parent matrix. A drawable whose
// callback slot holds none of the ribbon, line, blade and chain callbacks draws nothing. A chain
// segment's drawable is its first instance's draw record, whose context word is the instance's
// owning element.
void drawTrailDrawable(CEffectRenderer& renderer, const void* drawable);
// The ribbon, line and blade strips drawn so far in the process with at least two samples (a
// trail that has grown); the run summary prints it.
uint64_t grownTrailStripsDrawn();
// The chain segments drawn so far in the process (each with its element and shape block); the run
// summary prints it.
uint64_t chainSegmentsDrawn();
bool drawRibbonStrip(uint8_t* element, uint8_t* instance, CEffectVertexWriter& writer, const float* parent);
bool drawLineStrip(uint8_t* element, uint8_t* instance, CEffectVertexWriter& writer, const float* parent);
bool drawBladeStrip(uint8_t* element, uint8_t* instance, CEffectVertexWriter& writer, const float* parent);

// Chain fields: the instance's owning element and shape block, the element's draw options, the
// reference length and the pattern animator, and what the shape block keeps for drawing.
inline constexpr uint32_t kChainSegmentNumber = 40;
inline constexpr uint32_t kChainInstanceCount = 42;
inline constexpr uint32_t kChainCutsAlong = 46;
inline constexpr uint32_t kChainCutsAcross = 47;
inline constexpr uint32_t kChainOwner = 56;
inline constexpr uint32_t kChainStartColour = 64;
inline constexpr uint32_t kChainEndColour = 68;
inline constexpr uint32_t kChainStartWidth = 72;
inline constexpr uint32_t kChainEndWidth = 76;
inline constexpr uint32_t kChainEndPosition = 144;
inline constexpr uint32_t kChainFacingFactors = 156;
inline constexpr uint32_t kChainStartU = 172;
inline constexpr uint32_t kChainEndU = 188;
inline constexpr uint32_t kChainOrientationMode = 192;
inline constexpr uint32_t kChainShapeBlock = 200;
inline constexpr uint32_t kChainDrawOptions = 576;
inline constexpr uint32_t kChainReferenceLength = 578;
inline constexpr uint32_t kChainTextureAnimator = 580;
inline constexpr uint32_t kShapeWidth = 52;
inline constexpr uint32_t kShapeColour = 64;
inline constexpr uint32_t kShapePattern = 132;
inline constexpr uint32_t kShapeAge = 140;
// A spline container's parameter block keeps its spline (S_CUBIC_SPLINE*) here.
inline constexpr uint32_t kSplineContainerSpline = 56;
inline constexpr uint16_t kChainAlongV = 0x1;
inline constexpr uint16_t kChainBackwards = 0x2;
inline constexpr uint16_t kChainRepeatByLength = 0x4;
inline constexpr uint16_t kChainPieces = 0x10;
// Render flag bit 1 of the shape's draw record: scale the end opacities by the facing factors.
inline constexpr uint8_t kRenderFlagFacingFactors = 0x02;

// One chain segment from its first instance. `context` is the drawable's context word (the owning
// element, which the instance also keeps at kChainOwner); the segment reads its element from the
// instance. With chain option bit 4 the segment is cut into pieces along the spline of the
// element's draw context, the spline container it is a child of (straight between the ends
// without one).
bool drawChainSegment(uint8_t* context, uint8_t* instance, CEffectVertexWriter& writer, const float* parent);
// One quad (a segment or a piece) with the shading already selected; false when the writer
// refused it.
bool drawChainQuad(CEffectVertexWriter& writer, const S_EFFECT_DRAW_PAYLOAD& payload, const S_CHAIN_QUAD& quad);

} // namespace vxgl
