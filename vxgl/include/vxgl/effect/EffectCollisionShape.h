// The collision shape of an effect node whose instances collide: a box, a sphere, one of two axial
// shapes or a bare value, as a typed record in the effect data. Each kind has a row of five
// operations, which binding stores in the record: the parameter count and values, the placement
// as a matrix, a new placement from a matrix, and a collision body made through the effect
// collision system for a new instance.
//
// Record (offsets from its start; from +16 on the shape body the collision system copies):
//   +0 u32 record size, +4 i32 kind, +8 the kind's row (null until bound)
//   box:    +16 position, +32 three axis rows, +80 half extents x, y, z, +92 0
//   sphere: +16 position, +32 radius
//   axial:  +16 position, +32 axis, +48 radius, +52 length
//   value:  +16 one float
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"

namespace vxgl {

class CCollisionObject;

enum EffectShapeKind : int32_t {
    EFFECT_SHAPE_BOX = 0,
    EFFECT_SHAPE_SPHERE = 1,
    EFFECT_SHAPE_CYLINDER = 2,
    EFFECT_SHAPE_CAPSULE = 3,
    EFFECT_SHAPE_VALUE = 4,
};
inline constexpr int32_t kEffectShapeKinds = 5;
inline constexpr uint32_t kEffectShapeKind = 4;
inline constexpr uint32_t kEffectShapeRow = 8;
inline constexpr uint32_t kEffectShapeBody = 16;
// The identifier the set-up program passes to registerBody.
inline constexpr int32_t kEffectShapeSetupId = 255;

struct S_EFFECT_SHAPE_OPS {
    int32_t (*getParameterCount)(const uint8_t* shape);
    float (*getParameter)(const uint8_t* shape, int32_t index);
    void (*getMatrix)(const uint8_t* shape, Matrix4* out);
    void (*setFromMatrix)(uint8_t* shape, const Matrix4& m);
    // A collision object of the shape through the process-wide effect collision system (null for
    // the value kind or without a system).
    CCollisionObject* (*registerBody)(const uint8_t* shape, int32_t id);
};

// Record bytes of a kind (96, 40, 56, 56, 24), 0 for an unknown kind.
uint32_t effectShapeRecordSize(int32_t kind);
// The row of a kind, null for an unknown kind.
const S_EFFECT_SHAPE_OPS* effectShapeOps(int32_t kind);
// Stores the kind's row in the record; false (and nothing stored) for an unknown kind.
bool bindShape(uint8_t* record);
// Writes a shape record of the kind as made in memory rather than loaded: the record size and kind,
// zero position, identity axis rows and half extents 5 (box), radius 10 (sphere), up axis, radius 5
// and length 10 (axial shapes), 10 (value); the row stays null, so the bytes may go into effect
// data. record holds effectShapeRecordSize(kind) bytes; false and nothing written for an unknown kind.
bool writeDefaultShape(uint8_t* record, int32_t kind);
// writeDefaultShape, then bindShape.
bool initShape(uint8_t* record, int32_t kind);
void unbindShape(uint8_t* record);
// The row stored in the record, or null.
const S_EFFECT_SHAPE_OPS* boundCollisionShapeOps(const uint8_t* record);

} // namespace vxgl
