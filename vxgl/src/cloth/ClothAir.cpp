// Particle normals and air forces of the cloth steps.
#include "vxgl/cloth/ClothAir.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ClothMath.h"
#include "vxgl/math/Noise.h"

namespace vxgl {

using namespace cloth_math;

// Computes the per-particle inputs and forces of the air model: surface normals from neighbour
// particles, then drag against a wind that gradient noise makes uneven. Normals must be up to date
// before either force path runs, because they split the air motion into a normal and a tangential
// part. computeAirAcceleration fills an acceleration array for a range of particles, while
// ClothVerletStep applies the same model to one particle and moves it at once. The Verlet class
// works out its wind values once in its constructor and reuses them in each advance call.
void computeParticleNormals(uint32_t first, uint32_t end, Vector4* normals, const Vector4* positions,
                            const void* records, uint32_t stride) {
    const auto* bytes = static_cast<const uint8_t*>(records);
    for (uint32_t i = first; i < end; ++i) {
        int32_t n[4];
        // Each record starts with four neighbour indices; memcpy reads them without asking for any
        // alignment of the records. A negative index stands for the particle itself, so an edge
        // particle still gets a difference vector.
        std::memcpy(n, bytes + size_t(i) * stride, sizeof n);
        auto at = [&](int32_t k) -> const Vector4& { return positions[k < 0 ? i : uint32_t(k)]; };
        const Vector4 c = cross3(sub4(at(n[3]), at(n[2])), sub4(at(n[1]), at(n[0])));
        const float cc = lengthSq3(c);
        // Nearly parallel or collapsed neighbour edges give a zero normal instead of a division by
        // almost zero. With a zero normal the drag code treats all air motion as tangential.
        if (cc > 1e-6f) {
            const float l = std::sqrt(cc);
            normals[i] = Vector4(c[0] / l, c[1] / l, c[2] / l, 0.0f);
        } else {
            normals[i] = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
}

void computeAirAcceleration(uint32_t first, uint32_t end, Vector4* out, const Vector4* positions,
                            const Vector4* velocities, const Vector4* normals, const ClothFrameMotion& motion,
                            const ClothAirParams& params, const IClothInfluenceSource& influence) {
    const Vector4 wind = motion.windVelocity;
    Vector4 windInNoise;
    Matrix4::transformVector4(&windInNoise, params.noiseSpace, wind);
    // Noise is sampled at the position minus wind times turbulence time, so the pattern drifts
    // with the wind.
    const Vector4 offset = scale4(windInNoise, -params.turbulenceTime);
    const float windSq = lengthSq3(wind);
    const bool turbulent = windSq > 1e-6f && params.turbulenceStrength > 0.0f;
    const float windLength = std::sqrt(windSq);
    const float frequency = params.turbulenceFrequency * 0.01f;
    for (uint32_t i = first; i < end; ++i) {
        Vector4 w = wind;
        const Vector4& normal = normals[i];
        if (turbulent) {
            Vector4 sample;
            Matrix4::transformVector4(&sample, params.noiseSpace, positions[i]);
            sample = scale4(add4(sample, offset), frequency);
            const float n = gradientNoise3(sample[0], sample[1], sample[2]);
            // Negative noise is weighted by at most 1, so it weakens the wind less than positive
            // noise strengthens it. With strength 3 and the normal along the wind, noise 0.5
            // scales the wind by 2.5, and noise -0.5 by 0.5.
            const float factor =
                n >= 0.0f ? params.turbulenceStrength : std::fmin(params.turbulenceStrength, 1.0f);
            w = scale4(w, 1.0f + dot3(normal, w) / windLength * n * factor);
        }
        const float k = influence.influence(i);
        Vector4 frame, pointVelocity;
        CClothBaseObject::frameAcceleration(motion, &frame, positions[i], velocities[i], &pointVelocity);
        const Vector4 relative = sub4(add4(pointVelocity, motion.velocity), w);
        const float along = dot3(relative, normal);
        const Vector4 normalPart(normal[0] * along, normal[1] * along, normal[2] * along, normal[3] * along);
        const Vector4 tangentPart = sub4(relative, normalPart);
        // The influence k scales the frame acceleration and both drags alike, so a particle with
        // influence 0 gets no acceleration here.
        out[i] = sub4(sub4(scale4(frame, k), scale4(normalPart, k * params.normalDrag)),
                      scale4(tangentPart, k * params.tangentialDrag));
    }
}

namespace {
// Displacements shorter than this are never limited.
constexpr float kVerletSmallestLimitedStep = 0.000011920929f;
} // namespace

ClothVerletStep::ClothVerletStep(const ClothFrameMotion& motion, const Matrix4& rootMatrix, const Params& params)
    : m_motion(motion), m_root(rootMatrix), m_params(params) {
    m_noiseOffset = scale4(transformDirection(motion.windVelocity, rootMatrix), -params.turbulenceTime);
    m_windSq = lengthSq3(motion.windVelocity);
    m_turbulent = m_windSq > 1e-6f && params.turbulenceStrength > 0.0f;
}

void ClothVerletStep::advance(Vector4* position, Vector4* previous, const Vector4& normal,
                              float accelerationScale) const {
    Vector4& p = *position;
    const Vector4 wind = m_motion.windVelocity;
    Vector4 w = wind;
    if (m_turbulent) {
        const float scale = m_params.turbulenceFrequency * 0.01f;
        const Vector4 q = transformPoint(Vector4(p[0], p[1], p[2], 1.0f), m_root);
        float n = gradientNoise3((q[0] + m_noiseOffset[0]) * scale, (q[1] + m_noiseOffset[1]) * scale,
                                 (q[2] + m_noiseOffset[2]) * scale);
        n *= n >= 0.0f ? m_params.turbulenceStrength : std::min(m_params.turbulenceStrength, 1.0f);
        w = scale4(wind, 1.0f + dot3(wind, normal) / std::sqrt(m_windSq) * n);
    }
    Vector4 d = sub4(p, *previous);
    if (m_params.limitSteps) {
        const float length = std::sqrt(lengthSq3(d));
        const float limit = m_params.stepLimit;
        // A limit of 1 or less switches the limiting off. With limit 2, a displacement of length 5
        // is scaled by 0.4 and keeps its direction.
        if (length > limit && length > kVerletSmallestLimitedStep && limit > 1.0f)
            d = scale4(d, limit / length);
    }
    Vector4 a, pointVelocity;
    CClothBaseObject::frameAcceleration(m_motion, &a, Vector4(p[0], p[1], p[2], 1.0f),
                                        Vector4(d[0], d[1], d[2], 0.0f), &pointVelocity);
    const Vector4 relative = sub4(add4(m_motion.velocity, pointVelocity), w);
    const Vector4 rn = scale4(normal, dot3(relative, normal));
    const Vector4 rt = sub4(relative, rn);
    for (int c = 0; c < 3; ++c)
        a[c] -= m_params.normalDrag * rn[c] + m_params.tangentialDrag * rt[c];
    if (accelerationScale != 1.0f)
        a = scale4(a, accelerationScale);
    const float keep = 1.0f - m_params.damping;
    // The displacement already holds velocity times step, so only the acceleration needs h
    // squared. With displacement 2, damping 0.1, h 0.5 and acceleration 4, the particle moves 1.8
    // + 1 = 2.8.
    const float h2 = m_params.h * m_params.h;
    *previous = p;
    for (int c = 0; c < 3; ++c)
        p[c] += d[c] * keep + h2 * a[c];
}

} // namespace vxgl
