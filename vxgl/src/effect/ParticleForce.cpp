// Particle forces: the seventeen contributions and the checks of force records.
#include "vxgl/effect/ParticleForce.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "ParticleAccess.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/VectorSource.h"

namespace vxgl {
namespace {

namespace ew = effectwords;
namespace pa = particleaccess;

// Lengths and steps at or below this count as zero.
constexpr float kFrcNearZero = 1.1920929e-05f;

int32_t frcKindOf(const uint8_t* force) { return ew::load32(force + kForceKind); }
float frcParam(const uint8_t* force, uint32_t at) { return ew::loadFloat(force + at); }

float frcDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float frcLength3(const float* a) { return std::sqrt(frcDot3(a, a)); }
// out must not overlap a or b, as it is written while they are still being read.
void frcCross3(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    out[3] = 0.0f;
}

// Where a kind keeps its source (0: none).
uint32_t frcSourceOffset(int32_t kind) {
    // Kinds whose source starts at 32 keep their own coefficients at 16. No source can start at 0,
    // where the record itself begins, which leaves 0 free to mean none.
    switch (kind) {
    case FORCE_WIND:
    case FORCE_SOURCE_ACCELERATION:
    case FORCE_SOURCE_CHARGE:
    case FORCE_MAGNETIC:
    case FORCE_MAGNETIC_MASS:
    case FORCE_SOURCE:
    case FORCE_IMPLICIT_WIND:
        return 16;
    case FORCE_IMPLICIT_QUADRATIC_WIND:
    case FORCE_ANISOTROPIC_WIND:
        return 32;
    default:
        return 0;
    }
}

struct frcParticleState {
    float v[4];
    float m, c, q;
};

// Gathers velocity, mass, drag and charge for one particle. Mass falls back to 1 rather than 0
// because several kinds divide by terms built from it.
frcParticleState frcReadState(const uint8_t* node, const uint8_t* particle) {
    frcParticleState s;
    pa::readVector(node, particle, kFieldIdVelocity, s.v);
    s.m = pa::readScalar(node, particle, kFieldIdMass, 1.0f);
    s.c = pa::readScalar(node, particle, kFieldIdDrag, 0.0f);
    s.q = pa::readScalar(node, particle, kFieldIdCharge, 0.0f);
    return s;
}

// Only for kinds that have a source; for others the offset of 0 would read the record's own head
// as one.
void frcSourceOf(const uint8_t* force, const uint8_t* node, const uint8_t* particle, float out[4]) {
    evaluateVectorSource(force + frcSourceOffset(frcKindOf(force)), node, particle, out);
}

// The perpendicular part of the velocity turned about B and brought back to its length; the
// accumulator gets the difference (kinds 6 and 7).
void frcApplyMagnetic(const float* b, const frcParticleState& s, float dt, bool withMass, float* a) {
    // The negated comparison also returns for NaN, so a broken source adds nothing. Below, r takes
    // out the part of the velocity along b, leaving n across it.
    const float b2 = frcDot3(b, b);
    if (!(b2 > kFrcNearZero))
        return;
    const float r = frcDot3(s.v, b) / b2;
    float n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = s.v[i] - b[i] * r;
    float vxb[4];
    frcCross3(s.v, b, vxb);
    if (!withMass) {
        float e[4];
        for (int i = 0; i < 4; ++i)
            e[i] = dt * n[i];
        const float l = frcLength3(e);
        if (!(l > kFrcNearZero))
            return;
        float w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = e[i] + dt * s.q * vxb[i];
        // The added term is perpendicular to the vector being turned, so w is at least l long and
        // the division cannot meet zero. Scaling by k undoes that growth: the velocity turns
        // without gaining speed.
        const float k = l / frcLength3(w);
        for (int i = 0; i < 3; ++i)
            a[i] += w[i] * k - e[i];
        a[3] += w[3] * l - e[3];
        return;
    }
    const float l = frcLength3(n);
    if (!(l > kFrcNearZero))
        return;
    float w[4];
    // With n = (1, 0, 0), b = (0, 0, 1) and dt * q / m = 1, w is (1, -1, 0) and k about 0.707, so
    // the velocity changes by about (-0.293, -0.707, 0). Multiplying by m / dt turns that change
    // into a force.
    for (int i = 0; i < 4; ++i)
        w[i] = n[i] + (dt / s.m) * s.q * vxb[i];
    const float k = l / frcLength3(w);
    const float scale = s.m / dt;
    for (int i = 0; i < 3; ++i)
        a[i] += scale * (w[i] * k - n[i]);
    a[3] += scale * (w[3] * l - n[3]);
}

// Drag of each local axis against rel (the velocity or the wind relative to it), in the particle's
// orientation frame (kinds 14 and 16).
void frcApplyAnisotropic(const uint8_t* force, const uint8_t* node, const uint8_t* particle, const frcParticleState& s,
                      const float* rel, float sign, float dt, float* a) {
    // Together with the m / dt below, each axis gets k * c * m / (k * c * dt + m), the implicit
    // drag factor with the drag scaled by that axis's coefficient. With m, dt and c all 1 and k =
    // 1, half of the relative velocity is taken away in one step.
    const float big = s.m / (dt * s.c);
    const Matrix4 inverse = pa::readMatrix(node, particle, kFieldIdOrientationInverse);
    const Matrix4 orientation = pa::readMatrix(node, particle, kFieldIdOrientation);
    float l[3];
    for (int c = 0; c < 3; ++c)
        l[c] = rel[0] * inverse.at(0, c) + rel[1] * inverse.at(1, c) + rel[2] * inverse.at(2, c);
    for (int i = 0; i < 3; ++i) {
        const float k = frcParam(force, 16 + 4 * uint32_t(i));
        l[i] = l[i] * k / (k + big);
    }
    const float scale = s.m / dt;
    for (int c = 0; c < 3; ++c)
        a[c] += sign * scale * (l[0] * orientation.at(0, c) + l[1] * orientation.at(1, c) + l[2] * orientation.at(2, c));
    a[3] += sign * scale * rel[3];
}

inline void frcApplyOfKind(int32_t kind, const uint8_t* force, const uint8_t* node, const uint8_t* particle, float* a,
                        float dt) {
    // Contributions are added to the accumulator, never assigned, so the forces of a particle can
    // be applied one after another. For kinds without a source, src stays zero.
    const frcParticleState s = frcReadState(node, particle);
    float src[4] = {};
    if (frcSourceOffset(kind) != 0)
        frcSourceOf(force, node, particle, src);
    switch (kind) {
    case FORCE_GRAVITY:
        // The record holds an acceleration, so it is scaled by mass; the constant kind below adds
        // its four values unscaled.
        for (int i = 0; i < 4; ++i)
            a[i] += s.m * frcParam(force, 16 + 4 * uint32_t(i));
        break;
    case FORCE_CONSTANT:
        for (int i = 0; i < 4; ++i)
            a[i] += frcParam(force, 16 + 4 * uint32_t(i));
        break;
    case FORCE_LINEAR_DRAG:
        for (int i = 0; i < 4; ++i)
            a[i] -= s.c * s.v[i];
        break;
    case FORCE_WIND:
        for (int i = 0; i < 4; ++i)
            a[i] += s.c * (src[i] - s.v[i]);
        break;
    case FORCE_SOURCE_ACCELERATION:
        for (int i = 0; i < 4; ++i)
            a[i] += s.m * src[i];
        break;
    case FORCE_SOURCE_CHARGE:
        for (int i = 0; i < 4; ++i)
            a[i] += s.q * src[i];
        break;
    case FORCE_MAGNETIC:
    case FORCE_MAGNETIC_MASS:
        frcApplyMagnetic(src, s, dt, kind == FORCE_MAGNETIC_MASS, a);
        break;
    case FORCE_SOURCE:
        for (int i = 0; i < 4; ++i)
            a[i] += src[i];
        break;
    case FORCE_TURBULENCE: {
        const uint8_t* base = reinterpret_cast<const uint8_t*>(firstPoolBlock(node));
        const int32_t record = instanceRecordSize(node);
        // The index is the particle's distance from the first pool block in whole records: 192
        // bytes with records of 64 give 3. Permuting it gives neighbouring particles different
        // noise, and a record size of 0 falls back to index 0 instead of dividing.
        const int32_t distance = int32_t(uint32_t(uintptr_t(particle)) - uint32_t(uintptr_t(base)));
        const int32_t index = record > 0 ? distance / record : 0;
        const float t = pa::readScalar(node, particle, kFieldIdNoiseInput, 0.0f);
        const Vector4 n = fractalVectorNoise(t * frcParam(force, 20), int32_t(ew::loadU32(force + 16)), permute(index));
        const float amplitude = frcParam(force, 24);
        for (int i = 0; i < 4; ++i)
            a[i] += amplitude * n[i];
        break;
    }
    case FORCE_IMPLICIT_DRAG:
    case FORCE_IMPLICIT_WIND: {
        // This solves the drag for the velocity at the end of the step, so a large step cannot
        // reverse it. With c = 10, m = 1 and dt = 1 the plain formula would remove ten times the
        // velocity; here k is 10/11 and 1/11 of it remains.
        const float k = s.c * s.m / (s.c * dt + s.m);
        for (int i = 0; i < 4; ++i)
            a[i] += kind == FORCE_IMPLICIT_DRAG ? -k * s.v[i] : k * (src[i] - s.v[i]);
        break;
    }
    case FORCE_IMPLICIT_QUADRATIC_DRAG:
    case FORCE_IMPLICIT_QUADRATIC_WIND: {
        const float b = frcParam(force, 16);
        float rel[4];
        for (int i = 0; i < 4; ++i)
            rel[i] = kind == FORCE_IMPLICIT_QUADRATIC_DRAG ? s.v[i] : src[i] - s.v[i];
        // For a tiny dt the factor k approaches c * (1 + |rel| / b), so b is the speed at which
        // the quadratic part equals the linear one. With b = 2, |rel| = 6 and c = 1 that is 4. For
        // a large dt it approaches m / dt, which just cancels the relative velocity.
        const float r = (frcLength3(rel) + b) * s.c;
        const float k = r * s.m / (b * s.m + r * dt);
        const float sign = kind == FORCE_IMPLICIT_QUADRATIC_DRAG ? -1.0f : 1.0f;
        for (int i = 0; i < 4; ++i)
            a[i] += sign * k * rel[i];
        break;
    }
    case FORCE_ANISOTROPIC_DRAG:
        frcApplyAnisotropic(force, node, particle, s, s.v, -1.0f, dt, a);
        break;
    case FORCE_ANISOTROPIC_WIND: {
        float rel[4];
        for (int i = 0; i < 4; ++i)
            rel[i] = src[i] - s.v[i];
        frcApplyAnisotropic(force, node, particle, s, rel, 1.0f, dt, a);
        break;
    }
    case FORCE_EXPRESSION: {
        // The output area is read, not the reference the evaluation answers.
        float e[4] = {};
        // The cursor is a local copy, so evaluation advances it without touching the record.
        ExprCursor cursor = reinterpret_cast<const uint32_t*>(force + kForceExpression);
        evalVector(cursor, particle, e);
        for (int i = 0; i < 4; ++i)
            a[i] += e[i];
        break;
    }
    default:
        break;
    }
}

// Runs once per binding. The noise tables are filled here so that applying a force does not have
// to do it for every particle.
void frcInitByKind(uint8_t* force) {
    const int32_t kind = frcKindOf(force);
    if (frcSourceOffset(kind) != 0)
        bindVectorSource(force + frcSourceOffset(kind));
    else if (kind == FORCE_TURBULENCE)
        seedVectorNoiseTable(0);
    else if (kind == FORCE_EXPRESSION)
        seedValueNoiseTable(0);
}

// One row per kind: the kind is a constant inside each row's apply.
template <int32_t Kind>
void frcApplyKind(const uint8_t* force, const uint8_t* node, const uint8_t* particle, float* a, float dt) {
    frcApplyOfKind(Kind, force, node, particle, a, dt);
}

template <int32_t... Kinds>
constexpr auto frcMakeForceRows(std::integer_sequence<int32_t, Kinds...>) {
    // Row i gets the apply for kind i, so the kinds must run from 0 without gaps. All rows share
    // one init, which reads the kind from the record.
    return std::array<S_PARTICLE_FORCE_OPS, sizeof...(Kinds)>{S_PARTICLE_FORCE_OPS{frcInitByKind, frcApplyKind<Kinds>}...};
}

constexpr auto kFrcForceRows = frcMakeForceRows(std::make_integer_sequence<int32_t, kForceKinds>{});

} // namespace

// The kind is not range-checked here; verifyParticleForce refuses records whose kind has no row.
const S_PARTICLE_FORCE_OPS& particleForceOps(int32_t kind) { return kFrcForceRows[size_t(kind)]; }

// The stored row fixes which formula runs, while frcSourceOf reads the kind from the record again.
// After a change of kind the force must be bound again, or the two disagree.
void bindForce(uint8_t* force) {
    const S_PARTICLE_FORCE_OPS& row = particleForceOps(frcKindOf(force));
    row.init(force);
    storePointer(force + kForceOps, &row);
}

// A force that was never bound has no row and adds nothing.
void applyForce(const uint8_t* force, const uint8_t* node, const uint8_t* particle, float accumulator[4], float dt) {
    if (const auto* row = static_cast<const S_PARTICLE_FORCE_OPS*>(loadPointer(force + kForceOps)))
        row->apply(force, node, particle, accumulator, dt);
}

bool verifyParticleForce(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    // The 32 bytes cover the kind, the row pointer and the parameters from 16 on. Sources and
    // expressions can reach further and are checked separately below.
    if (at < 0 || at % 4 != 0 || at + 32 > int64_t(length))
        return fail("force outside the block");
    const uint8_t* force = block + at;
    const int32_t kind = frcKindOf(force);
    if (kind < 0 || kind >= kForceKinds)
        return fail("force kind " + std::to_string(kind) + " outside 0 to 16");
    if (const uint32_t source = frcSourceOffset(kind); source != 0) {
        std::string why;
        if (!verifyVectorSource(block, length, at + source, &why))
            return fail("force of kind " + std::to_string(kind) + ": " + why);
    }
    // The octave count sets the cost of the noise for each particle, and the cap is tested on the
    // unsigned value before it is used as a signed one.
    if (kind == FORCE_TURBULENCE && ew::loadU32(force + 16) > kMaxForceOctaves)
        return fail("turbulence of " + std::to_string(ew::loadU32(force + 16)) + " octaves");
    if (kind == FORCE_EXPRESSION) {
        // The expression has no stored length here, so it may run up to the end of the block.
        // recordBytes is used for this kind alone, as the size of the particle record the
        // expression reads from.
        S_EXPR_CHECK check;
        check.dataBegin = force + kForceExpression;
        check.dataEnd = block + length;
        check.blockSize = recordBytes;
        uint32_t words = 0;
        std::string why;
        if (!checkExpression(ExprKind::Vector, reinterpret_cast<const uint32_t*>(check.dataBegin), check, &words, &why))
            return fail("expression force: " + why);
    }
    return true;
}

} // namespace vxgl
