// Rotation operators and torque sources: how a particle that carries an orientation turns each
// step. An operator is a rigid-body integrator driven by torques, an angular velocity from a
// vector source or an expression, an alignment of one of the particle's axes with its direction of
// travel or a target, or a composition of the orientation with the spawn matrix, the parent and a
// pivot. Both are typed records in the effect data; each kind has a row of two operations, bind
// and apply, and binding stores the row at +8 of the record.
//
// Operator record: +4 kind (0 to 18), +8 row; then by kind a nested operator at +16 (8 to 12 and
// 16 to 18); a child count at +16 and self-relative torque source offsets from +20 (1 and 13); a
// field byte offset at +16 and a vector source at +32 (2 and 14); a local axis at +16 and a vector
// source at +32 (3 and 15); an expression at +28 (4 and 5); axis index bytes at +16, +17, +18 (6
// and 7).
//
// Torque source record: +4 kind (0 to 11), +8 row; p0 to p3 at +16 (0, 1, 2, 4 and the lever arm
// of 5, 9, 11); a vector source at +32 (3 to 6 and 11); noise octaves, frequency and amplitude at
// +16, +20, +24 (7); an expression at +28 (8); a child count at +32 and self-relative force offsets
// from +36 (9); a field byte offset at +16 and a nested torque source at +32 (10).
//
// Particle fields (ids of the node's field table): 3 the noise input, 5 world matrix W, 7 the
// orientation A (its first three rows are the particle's axes), 8 the inverse of A, 10 direction
// of travel, 11 angular velocity w, 12 spawn matrix M, 15 pivot, 16 principal moments of inertia,
// 18 parent rotation, 27 the parent locator.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Matrix4.h"

namespace vxgl {

enum RotationOperatorKind : int32_t {
    ROTATION_NONE,
    ROTATION_RIGID_BODY,
    ROTATION_SOURCE_SPIN_BY_STEP,
    ROTATION_TURN_AXIS_TO_SOURCE,
    ROTATION_SPIN_EXPRESSION,
    ROTATION_MATRIX_EXPRESSION,
    ROTATION_ALIGN_AXIS,
    ROTATION_FRAME_FROM_DIRECTION,
    ROTATION_THEN_SPAWN,
    ROTATION_THEN_PARENT,
    ROTATION_THEN_SPAWN_PARENT,
    ROTATION_ABOUT_PIVOT,
    ROTATION_THEN_PIVOT,
    ROTATION_RIGID_BODY_GYRO,
    ROTATION_SOURCE_SPIN,
    ROTATION_TURN_TO_SOURCE,
    ROTATION_THEN_COPY,
    ROTATION_THEN_PARENT_ROTATION,
    ROTATION_THEN_PARENT_SECOND,
};
inline constexpr int32_t kRotationOperatorKinds = 19;

enum TorqueSourceKind : int32_t {
    TORQUE_CONSTANT,
    TORQUE_CONSTANT_LOCAL,
    TORQUE_DAMPING,
    TORQUE_SOURCE,
    TORQUE_SPRING,
    TORQUE_CROSS_CONSTANT,
    TORQUE_SOURCE_LOCAL,
    TORQUE_NOISE,
    TORQUE_EXPRESSION,
    TORQUE_LEVER_FORCES,
    TORQUE_SCALED,
    TORQUE_LEVER_SOURCE,
};
inline constexpr int32_t kTorqueSourceKinds = 12;

struct S_ROTATION_OPERATOR_ROW {
    void (*bind)(uint8_t* record);
    void (*apply)(uint8_t* record, uint8_t* node, uint8_t* particle, float dt);
};

struct S_TORQUE_SOURCE_ROW {
    void (*bind)(uint8_t* record);
    // Adds the torque to the four-float accumulator; the rigid-body steps pass dt as argument.
    void (*apply)(uint8_t* record, uint8_t* node, uint8_t* particle, float* accumulator, float argument);
};

// The vector sources and forces the operators and torque sources embed: the particle physics
// code's by default; a test may put others in and null puts the defaults back.
struct S_ROTATION_SOURCE_OPS {
    void (*bindVectorSource)(uint8_t* source);
    void (*evaluateVectorSource)(uint8_t* source, uint8_t* node, uint8_t* particle, float* out);
    void (*bindForce)(uint8_t* force);
    void (*applyForce)(uint8_t* force, uint8_t* node, uint8_t* particle, float* accumulator, float argument);
};
void setRotationSourceOps(const S_ROTATION_SOURCE_OPS* ops);

const S_ROTATION_OPERATOR_ROW* rotationOperatorRow(int32_t kind);
const S_TORQUE_SOURCE_ROW* torqueSourceRow(int32_t kind);

// Binds the record (children, sources, nested records, noise tables) and stores its row; false,
// and nothing stored, for an unknown kind. A nested record of unknown kind stays unbound and does
// nothing when applied.
bool bindRotationOperator(uint8_t* record);
bool bindTorqueSource(uint8_t* record);
// Applies a bound operator to one particle of the node; an unbound record does nothing.
void applyRotationOperator(uint8_t* record, uint8_t* node, uint8_t* particle, float dt);
void applyTorqueSource(uint8_t* record, uint8_t* node, uint8_t* particle, float* accumulator, float argument);

// Checks the operator at block offset `at` for particles of recordBytes bytes: kinds, nested
// operators and torque sources at most 8 deep, children inside the block, field offsets inside the
// particle, axis indices 0 to 3, vector sources, forces and expressions.
bool verifyRotationOperator(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes,
                            std::string* error);
// Gives the motion operators the rotation operators and the collision shapes.
void installRotationPeers();

// Turns the three axis rows of a by the angular velocity w over dt: about w's axis by atan |w dt|
// (close to |w dt| for small steps); nothing when w dt is 0.
void turnOrientation(Matrix4& a, const float* w, float dt);

} // namespace vxgl
