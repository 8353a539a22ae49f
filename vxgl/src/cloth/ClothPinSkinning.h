// Skinning of a sheet's pinned points through the bone palette of its record: one matrix per
// palette entry (the entry's inverse bind matrix, posed by its bone, brought into the root bone's
// space), then each pinned point by a blend of up to four of them. The cloth, Verlet cloth and
// Cloth2 sheets share it.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

struct S_MODEL_PALETTE;

// The inverse of the root bone's current matrix: from the snapshot's root, or from the bone
// source; it is kept in lastGood. A root without an inverse (a zero scale) answers lastGood, so
// the pinned points keep their last frame instead of collapsing to the origin.
Matrix4 clothPinRootInverse(const CClothBaseObject& object, const ClothPoseSnapshot* snapshot, Matrix4* lastGood);

// matrices[e] for every entry of the palette: inverse bind matrix of the entry's model bone (bit
// 31: the second model data; identity when the table lacks it) times the pose of its slot (the
// snapshot's bone, or the bone source) times rootInverse.
void clothPaletteMatrices(const CClothBaseObject& object, const S_MODEL_PALETTE& palette,
                          const ClothPoseSnapshot* snapshot, const Matrix4& rootInverse, Matrix4* matrices);

// The blend of a pin's palette matrices: its first slot alone below two bones, else the weighted
// sum entry by entry.
Matrix4 clothBlendPinMatrix(const S_CLOTH_PIN& pin, const Matrix4* matrices);

// Rest position (a row vector with its own w) times the pin's blend into positions[i]; when normals
// is given, the pin's rest normal through the blend's rotation part, made unit, w from the pin.
void clothSkinPins(const S_CLOTH_PIN* pins, uint32_t count, const Vector4* rest, const Matrix4* matrices,
                   Vector4* positions, Vector4* normals);

} // namespace vxgl
