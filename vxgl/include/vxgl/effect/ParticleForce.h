// Particle forces: each adds its contribution for one particle to a four-float accumulator that the
// physics motion operator turns into a velocity change (divided by the particle's mass). Constant
// forces, drag against the particle's velocity or a wind from a vector source, forces from a
// source, magnetic forces that turn the velocity about a source's field, turbulence and an
// expression. The implicit drag kinds scale their strength so that one step never reverses the
// velocity, whatever the time step.
//
// Record: +4 kind (0 to 16), +8 operation row (bound by the physics operator), then by kind: a
// vector at +16 (0, 1); a vector source at +16 (3-8, 11) or +32 (13, 16); octaves, frequency and
// amplitude at +16/+20/+24 (9); a base speed at +16 (12, 13); axis coefficients at +16/+20/+24 (14,
// 16); a vector expression at +28 (15).
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

enum ForceKind : int32_t {
    FORCE_GRAVITY, FORCE_CONSTANT, FORCE_LINEAR_DRAG, FORCE_WIND, FORCE_SOURCE_ACCELERATION, FORCE_SOURCE_CHARGE,
    FORCE_MAGNETIC, FORCE_MAGNETIC_MASS, FORCE_SOURCE, FORCE_TURBULENCE, FORCE_IMPLICIT_DRAG, FORCE_IMPLICIT_WIND,
    FORCE_IMPLICIT_QUADRATIC_DRAG, FORCE_IMPLICIT_QUADRATIC_WIND, FORCE_ANISOTROPIC_DRAG, FORCE_EXPRESSION,
    FORCE_ANISOTROPIC_WIND,
};
inline constexpr int32_t kForceKinds = 17;
inline constexpr uint32_t kForceKind = 4;
inline constexpr uint32_t kForceOps = 8;
inline constexpr uint32_t kForceParameters = 16;
inline constexpr uint32_t kForceExpression = 28;
// Turbulence takes at most this many octaves.
inline constexpr uint32_t kMaxForceOctaves = 32;

// Particle fields the forces read.
inline constexpr int32_t kFieldIdNoiseInput = 3;
inline constexpr int32_t kFieldIdOrientation = 7;
inline constexpr int32_t kFieldIdOrientationInverse = 8;
inline constexpr int32_t kFieldIdVelocity = 10;
inline constexpr int32_t kFieldIdMass = 28;
inline constexpr int32_t kFieldIdDrag = 29;
inline constexpr int32_t kFieldIdCharge = 30;

struct S_PARTICLE_FORCE_OPS {
    void (*init)(uint8_t* force);
    void (*apply)(const uint8_t* force, const uint8_t* node, const uint8_t* particle, float accumulator[4], float dt);
};

const S_PARTICLE_FORCE_OPS& particleForceOps(int32_t kind);
// The kind's init (its source bound, the noise tables it reads made), then its row stored at +8.
void bindForce(uint8_t* force);
// Through the bound row; an unbound force adds nothing.
void applyForce(const uint8_t* force, const uint8_t* node, const uint8_t* particle, float accumulator[4], float dt);

// Checks the force at block offset `at` for particles of recordBytes bytes: a kind of the table,
// its source, octaves in range and an expression over the particle record.
bool verifyParticleForce(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes, std::string* error);

} // namespace vxgl
