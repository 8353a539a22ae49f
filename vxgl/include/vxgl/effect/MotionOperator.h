// Motion operators: how a kind element's particles move each frame. Physics integrates the forces
// of a list; other kinds follow a vector source or an expression as a velocity, or set the
// position by an expression; wrapping kinds run an inner operator and derive the world position
// through the spawn matrix or the parent locator, the velocity from the displacement, the inverse
// of the orientation, or also run a rotation operator. Kind 11 is never stored: binding with a
// post-motion hook selects it, so that the node's hook runs after every particle without a test.
//
// Record: +4 kind (0 to 10), +8 operation row, then by kind: a force count at +16 and one force
// link per force from +20 (0); a vector source at +16 (1); a vector expression at +28 (2, 4); an
// inner operator at +16 (5 to 8, 10); a rotation operator link at +16 and an inner operator at +32
// (9).
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

enum MotionKind : int32_t {
    MOTION_PHYSICS, MOTION_SOURCE_VELOCITY, MOTION_POSITION_EXPRESSION, MOTION_NONE, MOTION_VELOCITY_EXPRESSION,
    MOTION_SPAWN_TRANSFORM, MOTION_PARENT_TRANSFORM, MOTION_SPAWN_PARENT_TRANSFORM, MOTION_VELOCITY_FROM_DISPLACEMENT,
    MOTION_WITH_ROTATION, MOTION_ORIENTATION_INVERSE, MOTION_CHAIN,
};
// Kinds a record may hold; the table has one more row, the chain.
inline constexpr int32_t kMotionKinds = 11;
inline constexpr uint32_t kMotionKind = 4;
inline constexpr uint32_t kMotionOps = 8;
inline constexpr uint32_t kMotionForceCount = 16;
inline constexpr uint32_t kMotionForces = 20;
inline constexpr uint32_t kMotionSource = 16;
inline constexpr uint32_t kMotionExpression = 28;
inline constexpr uint32_t kMotionInner = 16;
inline constexpr uint32_t kMotionRotation = 16;
inline constexpr uint32_t kMotionRotationInner = 32;
// Operators nest at most this deep.
inline constexpr int32_t kMaxMotionDepth = 8;

// Node flag: the transform kinds derive the world sizes.
inline constexpr uint32_t kNodeFlagWorldSizes = 1u << 16;
// Particle fields the operators use beyond those of the forces and sources.
inline constexpr int32_t kFieldIdSpawnMatrix = 12;
inline constexpr int32_t kFieldIdWorldWidth = 33;
inline constexpr int32_t kFieldIdWorldHeight = 34;
inline constexpr int32_t kFieldIdBaseWidth = 61;
inline constexpr int32_t kFieldIdBaseHeight = 62;

using MotionHook = void (*)(uint8_t* node, uint8_t* particle, float dt);

struct S_MOTION_OPERATOR_OPS {
    void (*init)(uint8_t* op, void* arguments);
    void (*apply)(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt);
};

// Rows 0 to 11.
const S_MOTION_OPERATOR_OPS& motionOperatorOps(int32_t kind);
// The kind's init (forces, sources, inner operators bound; the noise tables the expressions read
// made), then the operation row of its own kind. The arguments are passed on, not read.
void initMotionOperator(uint8_t* op, void* arguments);
// The row of the chain when hasHook, otherwise of the operator's own kind.
void bindMotionOperator(uint8_t* op, bool hasHook);
// Through the bound row; an unbound operator does nothing.
void applyMotionOperator(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt);

// The node's post-motion hook (a runtime word of the element, cleared with the others).
void setMotionHook(uint8_t* node, MotionHook hook);
MotionHook motionHook(const uint8_t* node);

// What the operators need of the rotation operators and the collision shapes, filled in by that
// code: binding a rotation operator, applying it to a particle, checking its record; binding the
// row of a collision shape. Without them kind 9 only moves the particle, and a shape stays unbound.
struct S_MOTION_PEER_OPS {
    void (*bindRotationOperator)(uint8_t* rotation);
    void (*applyRotationOperator)(const uint8_t* rotation, uint8_t* node, uint8_t* particle, float dt);
    bool (*verifyRotationOperator)(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes,
                                   std::string* error);
    void (*bindCollisionShape)(uint8_t* shape);
};
// Null clears them.
void setMotionPeerOps(const S_MOTION_PEER_OPS* ops);
// Binds the row of the collision shape embedded at +16 of the record.
void bindNodeRecordOps(uint8_t* record);

// Checks the operator at block offset `at` for particles of recordBytes bytes: kinds 0 to 10,
// forces, sources and expressions, inner operators at most kMaxMotionDepth deep, the rotation
// operator of kind 9.
bool verifyMotionOperator(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes, std::string* error);

} // namespace vxgl
