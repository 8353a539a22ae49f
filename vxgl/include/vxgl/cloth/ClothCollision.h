// Particles against the collision shapes of a model: ellipsoids, capped cylinders, planes,
// inverted (containing) ellipsoids and capsules, each carried by a bone. A shape is tested in its
// own local space, where its placement maps the unit shape into the simulation space. Each step a
// shape is swept from its previous placement to its current one in sub-steps, and a particle's
// path from its previous to its current position is tested against that motion, so fast particles
// and fast shapes do not pass through each other.
//
// Two passes: collideParticles (with friction, while simulating) and pushParticlesOut (a plain
// push-out along the particle normals, when a cloth is reset). Everything here is a pure function
// of its arguments; the swept colliders and contacts of a step live in the cloth work arena.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// The swept shape of one step (496 bytes).
struct S_CLOTH_COLLIDER {
    int32_t subStepsLeft;
    int32_t slot; // the slot holding the current placement; the other holds the one a sub-step before
    int32_t type;
    float rate; // sub-steps / step time; negative for a disabled shape, which both passes skip
    Matrix4 placement[2];
    Matrix4 inverse[2];
    Matrix4 normalMatrix; // carries local normals to simulation space
    Matrix4 target;       // the placement at the end of the step
    Matrix4 rotationDelta;
    Vector4 translationDelta;
    float params[4];
};
static_assert(sizeof(S_CLOTH_COLLIDER) == 496);

// One particle's contact state during one pass.
struct S_CLOTH_CONTACT {
    Vector4 resolved;     // where the particle ends; w 1 once a shape has hit it
    Vector4 normal;       // outward normal of the last contact; w its entry fraction
    Vector4 displacement; // the particle's motion over the step after the contact
};
static_assert(sizeof(S_CLOTH_CONTACT) == 48);

// Sub-steps a, fraction b = 1 / a, rate; P the object (root inverse) matrix, Q the shape's
// placement in model space, K a correction of the previous placement.
void buildCollider(S_CLOTH_COLLIDER_STATE* state, uint32_t a, float b, float rate,
                   const Matrix4& objectMatrix, const Matrix4& shapePlacement, S_CLOTH_COLLIDER* out,
                   int32_t type, const Matrix4& correction, const float* params);
void buildSkinnedCollider(S_CLOTH_COLLIDER_STATE* state, uint32_t a, float b, float rate,
                          const Matrix4& objectMatrix, const Matrix4& shapePlacement, S_CLOTH_COLLIDER* out,
                          int32_t type);
void advanceCollider(S_CLOTH_COLLIDER* collider);
void rebindCollider(S_CLOTH_COLLIDER_STATE* state, const S_CLOTH_COLLIDER_DESC* shape);

void collideParticles(uint32_t first, uint32_t end, Vector4* previous, Vector4* current,
                      uint32_t colliderCount, S_CLOTH_COLLIDER* colliders, float slideFactor,
                      S_CLOTH_CONTACT* contacts, bool advance, bool keepPrevious, float motionWeight);
void pushParticlesOut(uint32_t first, uint32_t end, Vector4* positions, const Vector4* directions,
                      uint32_t colliderCount, S_CLOTH_COLLIDER* colliders);

bool collideEllipsoid(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                      const S_CLOTH_COLLIDER& collider);
bool collideCylinder(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                     const S_CLOTH_COLLIDER& collider);
bool collidePlane(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                  const S_CLOTH_COLLIDER& collider);
bool collideInvertedEllipsoid(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current,
                              float slide, const S_CLOTH_COLLIDER& collider);
bool collideCapsule(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                    const S_CLOTH_COLLIDER& collider, float motionWeight);

void pushOutOfEllipsoid(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider);
void pushOutOfCylinder(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider);
void pushOutOfPlane(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider);
void pushIntoEllipsoid(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider);

// Squared distance from a local point to the capsule's axis segment (0, -h, 0)..(0, h, 0).
float capsuleSegmentDistanceSq(const Vector4& p, float halfLength);
// The most outward steps capsuleEscape takes before it gives up on a point.
inline constexpr int kCapsuleEscapeMaxSteps = 64;

} // namespace vxgl
