// What the cloth steps share beside collision: the surface normals of a cloth sheet (for wind
// pressure, drag and the reset push-out) and the per-particle acceleration from the air and from
// the motion of the character's frame, with the wind made turbulent by gradient noise
// (gradientNoise3, math/Noise.h).
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// Fills normals[i] for i in [first, end). Each particle record starts with four int32 neighbour
// indices (left, right, up, down; negative: none, the particle stands in for itself); records are
// stride bytes apart. The normal is (down - up) x (right - left) made unit, or zero when that is
// (nearly) zero.
void computeParticleNormals(uint32_t first, uint32_t end, Vector4* normals, const Vector4* positions,
                            const void* records, uint32_t stride);

// How strongly the air and the frame act on a particle (the cloth object answers it).
class IClothInfluenceSource {
public:
    virtual ~IClothInfluenceSource() = default;
    virtual float influence(uint32_t particle) const = 0;
};

struct ClothAirParams {
    float normalDrag;
    float tangentialDrag;
    float turbulenceStrength;
    float turbulenceFrequency; // per cent
    Matrix4 noiseSpace;
    float turbulenceTime;
};

// Fills out[i] for i in [first, end) with the acceleration of particle i from the frame's motion
// and from the air moving relative to it.
void computeAirAcceleration(uint32_t first, uint32_t end, Vector4* out, const Vector4* positions,
                            const Vector4* velocities, const Vector4* normals, const ClothFrameMotion& motion,
                            const ClothAirParams& params, const IClothInfluenceSource& influence);

// One damped Verlet step of the free particles of a sheet: the last step's displacement (kept by
// 1 - damping, optionally limited in length) plus h² times the acceleration from the frame's
// motion and from the air, with the wind made turbulent by noise in the root's space.
class ClothVerletStep {
public:
    struct Params {
        float turbulenceStrength; // [0, 1]
        float turbulenceFrequency; // per cent
        float turbulenceTime;
        float normalDrag;
        float tangentialDrag;
        float damping; // [0, 1]
        float h;
        bool limitSteps;
        float stepLimit;
    };
    ClothVerletStep(const ClothFrameMotion& motion, const Matrix4& rootMatrix, const Params& params);
    // Moves position and previous (previous takes the old position); the acceleration is scaled by
    // accelerationScale.
    void advance(Vector4* position, Vector4* previous, const Vector4& normal, float accelerationScale = 1.0f) const;

private:
    const ClothFrameMotion& m_motion;
    const Matrix4& m_root;
    Params m_params;
    Vector4 m_noiseOffset;
    float m_windSq;
    bool m_turbulent;
};

} // namespace vxgl
