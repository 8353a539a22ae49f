// Envelope, falloff and weight region kinds and their binding checks.
#include "vxgl/effect/ParticleCurves.h"

#include <cmath>
#include <cstring>

#include "vxgl/effect/ParticleExpression.h"

namespace vxgl {
namespace {

// Computes particle envelopes over time, falloffs over distance, and weight regions that turn a
// point into a weight, mostly by way of a falloff. Falloffs and regions are raw byte records that
// hold a row pointer at byte 8; binding checks the record and stores that pointer, and evaluation
// and region updates dispatch through it. Regions form trees whose composites combine their
// children. An update places a region from its owner's block, and evaluation reads the placed
// fields, so the order is bind, update whenever the block changes, then evaluate.
constexpr float kNothingLevel = 1.1920929e-3f;

float clamp01(float u) { return u <= 0.0f ? 0.0f : u >= 1.0f ? 1.0f : u; }
// Cubic 3u^2 - 2u^3, flat at both ends; callers pass u already within 0 to 1.
float smooth(float u) { return (3.0f - 2.0f * u) * u * u; }
// An implicit step towards the target: with k * t at or above zero it cannot overshoot, however
// long the step. From 10 towards 2 with k = 1 and t = 1 it gives 8 / 2 + 2 = 6.
float relax(float v, float target, float k, float t) { return (v - target) / (k * t + 1.0f) + target; }

// ---- envelopes ----

float rampOf(const float* p, bool smoothed, float x, float f) {
    float u = clamp01(p[0] + p[1] * x);
    return f * (p[4] + p[5] * (smoothed ? smooth(u) : u));
}

// Step 1 of the staged kinds: restarts v at the start value when the start lies in this step.
// Answers true when that start value is already the result; shortens dt to the time past it.
bool stageStart(float& v, float& dt, float x, float startTime, float startValue) {
    // x is the time at the end of the step. With x = 2, dt = 1 and a start at 1.5, s is 0.5, so v
    // restarts and dt becomes 0.5. With x = 1, s is -0.5 and the start value is the answer.
    float s = x - startTime;
    if (dt >= s) {
        v = startValue;
        if (s <= 0.0f)
            return true;
        dt = s;
    }
    return false;
}

// v is the value before the step, and only the relaxing kinds and the default use it. f multiplies
// the levels and targets but not v, so v must already be in scaled units.
float envelopeValue(const S_PARTICLE_ENVELOPE* e, float v, float x, float f, float dt) {
    const float* p = e->p;
    switch (e->kind) {
    case ENVELOPE_RAMP:
        return f * (p[2] + p[3] * clamp01(p[0] + p[1] * x));
    case ENVELOPE_SMOOTH_RAMP:
        return f * (p[2] + p[3] * smooth(clamp01(p[0] + p[1] * x)));
    case ENVELOPE_TWO_RAMPS:
        return f * (p[4] + p[5] * clamp01(p[0] + p[1] * x) + p[6] * clamp01(p[2] + p[3] * x));
    case ENVELOPE_RAMP_PLUS_SMOOTH:
        return f * (p[4] + p[5] * clamp01(p[0] + p[1] * x) + p[6] * smooth(clamp01(p[2] + p[3] * x)));
    case ENVELOPE_SMOOTH_PLUS_RAMP:
        return f * (p[4] + p[5] * smooth(clamp01(p[0] + p[1] * x)) + p[6] * clamp01(p[2] + p[3] * x));
    case ENVELOPE_TWO_SMOOTH_RAMPS:
        return f * (p[4] + p[5] * smooth(clamp01(p[0] + p[1] * x)) + p[6] * smooth(clamp01(p[2] + p[3] * x)));
    case ENVELOPE_RELAX:
        if (stageStart(v, dt, x, p[0], f * p[2]))
            return v;
        return relax(v, f * p[3], p[1], dt);
    case ENVELOPE_RAMP_THEN_RELAX:
    case ENVELOPE_SMOOTH_THEN_RELAX:
        // The ramp is taken at x, so it is the result until x reaches p[2]. In the step that
        // crosses p[2] it replaces v as the value to relax from; in later steps v carries the
        // state.
        if (stageStart(v, dt, x, p[2], rampOf(p, e->kind == ENVELOPE_SMOOTH_THEN_RELAX, x, f)))
            return v;
        return relax(v, f * p[6], p[3], dt);
    case ENVELOPE_RELAX_TWICE: {
        // Before p[0] the result is the start level p[4]; from there v heads for p[5] at rate
        // p[1], and after p[2] for p[6] at rate p[3].
        if (stageStart(v, dt, x, p[0], f * p[4]))
            return v;
        float s2 = x - p[2];
        if (dt >= s2) {
            v = relax(v, f * p[5], p[1], dt);
            if (s2 <= 0.0f)
                return v;
            dt = s2;
        }
        return relax(v, f * p[6], p[3], dt);
    }
    case ENVELOPE_RELAX_THEN_RAMP:
    case ENVELOPE_RELAX_THEN_SMOOTH: {
        if (stageStart(v, dt, x, p[0], f * p[4]))
            return v;
        // g at or below zero means the ramp has not begun, and v keeps relaxing towards p[5].
        // Beyond that v is ignored, and the ramp rises from p[5], the level the relaxing was
        // heading for.
        float g = p[2] + p[3] * x;
        if (g <= 0.0f)
            return relax(v, f * p[5], p[1], dt);
        float u = g < 1.0f ? g : 1.0f;
        return f * (p[5] + p[6] * (e->kind == ENVELOPE_RELAX_THEN_SMOOTH ? smooth(u) : u));
    }
    default:
        return v;
    }
}

float envelopeEvaluate(const S_PARTICLE_ENVELOPE* e, float v, float x, float dt) {
    return envelopeValue(e, v, x, 1.0f, dt);
}

float envelopeEvaluateScaled(const S_PARTICLE_ENVELOPE* e, float v, float x, float f, float dt) {
    return envelopeValue(e, v, x, f, dt);
}

// An envelope counts as active while it is still changing, or for good when its final level is
// above kNothingLevel.
bool envelopeActive(const S_PARTICLE_ENVELOPE* e, float x) {
    const float* p = e->p;
    switch (e->kind) {
    case ENVELOPE_RAMP:
    case ENVELOPE_SMOOTH_RAMP:
        return p[0] + p[1] * x < 1.0f || p[2] + p[3] > kNothingLevel;
    case ENVELOPE_RELAX:
        // Relaxing counts as settled 8 / p[1] after its start: with p[0] = 1 and p[1] = 4 that is
        // x = 3. From then on only the target level decides.
        return x < p[0] + 8.0f / p[1] || p[3] > kNothingLevel;
    case ENVELOPE_RAMP_THEN_RELAX:
    case ENVELOPE_RELAX_TWICE:
    case ENVELOPE_SMOOTH_THEN_RELAX:
        return x < p[2] + 8.0f / p[3] || p[6] > kNothingLevel;
    default:
        return p[2] + p[3] * x < 1.0f || p[4] + p[5] + p[6] > kNothingLevel;
    }
}

void envelopeBindNothing(S_PARTICLE_ENVELOPE*) {}

// One row serves all envelope kinds because its functions switch on the kind themselves.
constexpr S_ENVELOPE_OPS kEnvelopeRow = {envelopeEvaluate, envelopeEvaluateScaled, envelopeActive, envelopeBindNothing,
                                         envelopeBindNothing};

// ---- falloffs ----

struct S_FALLOFF_OPS {
    float (*evaluate)(const uint8_t* falloff, float d);
    void (*bind)(uint8_t* falloff);
    void (*unbind)(uint8_t* falloff);
};

// Copying the bytes avoids any demand on the record's alignment or declared type.
float f32(const uint8_t* record, uint32_t offset) {
    float v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

int32_t i32(const uint8_t* record, uint32_t offset) {
    int32_t v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

void setF32(uint8_t* record, uint32_t offset, float v) { std::memcpy(record + offset, &v, 4); }

// The pointer carries no type, so Row must match the kind of record: S_FALLOFF_OPS for a falloff,
// S_REGION_OPS for a region. With 8-byte pointers it fills bytes 8 to 15, right up to the fields
// that start at 16.
template <typename Row>
const Row* rowOf(const uint8_t* record) {
    const Row* row;
    std::memcpy(&row, record + 8, sizeof row);
    return row;
}

template <typename Row>
void setRow(uint8_t* record, const Row* row) {
    std::memcpy(record + 8, &row, sizeof row);
}

// Apart from expressions, the weight is 1 below p0 and then fades over the scale p1. With p0 = 2,
// p1 = 4 and d = 3, beyond is 1: linear gives 0.75, smooth 0.84375 and inverse 0.8.
float falloffWeight(const uint8_t* r, float d) {
    const float p0 = f32(r, 16), p1 = f32(r, 20);
    const int32_t kind = i32(r, 4);
    // Handled before the p0 test because an expression defines the weight at every distance. Its
    // block is the single float d, the same size that checkFalloff passes to the expression check.
    if (kind == FALLOFF_EXPRESSION) {
        float local[1] = {d};
        ExprCursor cursor = reinterpret_cast<const uint32_t*>(r + kFalloffExpressionOffset);
        return evalScalar(cursor, reinterpret_cast<const uint8_t*>(local));
    }
    if (d < p0)
        return 1.0f;
    float beyond = d - p0;
    switch (kind) {
    case FALLOFF_STEP:
        return 0.0f;
    case FALLOFF_LINEAR:
        // beyond is not negative here, so a p1 of zero fails the comparison and never reaches the
        // division.
        return beyond < p1 ? 1.0f - beyond / p1 : 0.0f;
    case FALLOFF_EXPONENTIAL:
        return std::exp(-beyond / p1);
    case FALLOFF_SMOOTH:
        return beyond < p1 ? smooth(1.0f - beyond / p1) : 0.0f;
    case FALLOFF_INVERSE:
        return p1 / (beyond + p1);
    default:
        return 0.0f;
    }
}

void falloffBindNothing(uint8_t*) {}

constexpr S_FALLOFF_OPS kFalloffRow = {falloffWeight, falloffBindNothing, falloffBindNothing};

bool inSpan(const S_PARTICLE_SPAN& span, const uint8_t* at, uint64_t bytes) {
    // Comparing with the bytes left, rather than adding bytes to the pointer, keeps a huge size
    // from wrapping round. The test against end comes first so that the difference cannot be
    // negative when it is cast to unsigned.
    return at >= span.begin && at <= span.end && bytes <= uint64_t(span.end - at);
}

bool checkFalloff(const uint8_t* falloff, const S_PARTICLE_SPAN& span, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr && error->empty())
            *error = message;
        return false;
    };
    // Covers the fixed fields that every kind has; only an expression has words beyond them, and
    // those are left to checkExpression.
    if (!inSpan(span, falloff, kFalloffExpressionOffset))
        return fail("falloff outside its data");
    const int32_t kind = i32(falloff, 4);
    if (kind < 0 || kind >= kFalloffKinds)
        return fail("falloff kind " + std::to_string(kind) + " outside its table");
    if (kind != FALLOFF_EXPRESSION)
        return true;
    S_EXPR_CHECK check;
    check.dataBegin = span.begin;
    check.dataEnd = span.end;
    check.blockSize = sizeof(float);
    return checkExpression(ExprKind::Scalar, reinterpret_cast<const uint32_t*>(falloff + kFalloffExpressionOffset),
                           check, nullptr, error);
}

// ---- weight regions ----

struct S_REGION_OPS {
    float (*evaluate)(const uint8_t* region, const Vector4& point);
    void (*update)(uint8_t* region, const uint8_t* block);
};

// Child entries start at byte 20, and each holds a signed offset counted from the entry itself,
// not from the region. Entry 1 sits at byte 24, so a value of 100 there means a child at region +
// 124.
uint8_t* childOf(const uint8_t* region, uint32_t i) {
    const uint8_t* entry = region + 20 + 4 * i;
    return const_cast<uint8_t*>(entry + i32(entry, 0));
}

uint32_t childCount(const uint8_t* region) { return uint32_t(i32(region, 16)); }

float childWeight(const uint8_t* region, uint32_t i, const Vector4& point) {
    return evaluateWeightRegion(childOf(region, i), point);
}

float compositeWeight(const uint8_t* r, const Vector4& point) {
    const uint32_t n = childCount(r);
    // Guards both the read of child 0 and the division by n below.
    if (n == 0)
        return 0.0f;
    float w = childWeight(r, 0, point);
    switch (i32(r, 4)) {
    case REGION_PRODUCT:
        // Once the product is zero, the remaining children are not evaluated.
        for (uint32_t i = 1; i < n && w != 0.0f; ++i)
            w *= childWeight(r, i, point);
        return w;
    case REGION_MAX:
        for (uint32_t i = 1; i < n; ++i) {
            float c = childWeight(r, i, point);
            // Magnitudes are compared but the sign is kept: children of 0.5 and -0.8 give -0.8
            // here, and 0.5 under REGION_MIN.
            if (std::fabs(c) > std::fabs(w))
                w = c;
        }
        return w;
    case REGION_MIN:
        // Zero has the smallest possible magnitude, so the search can stop there.
        for (uint32_t i = 1; i < n && w != 0.0f; ++i) {
            float c = childWeight(r, i, point);
            if (std::fabs(c) < std::fabs(w))
                w = c;
        }
        return w;
    default:
        // The average: 0.2, 0.4 and 0.9 give 1.5 / 3 = 0.5.
        for (uint32_t i = 1; i < n; ++i)
            w += childWeight(r, i, point);
        return w / float(n);
    }
}

void compositeUpdate(uint8_t* r, const uint8_t* block) {
    for (uint32_t i = 0; i < childCount(r); ++i)
        updateWeightRegion(childOf(r, i), block);
}

// Measures from the centre at byte 16 that spherePlace wrote, not from the local centre at byte
// 32.
float sphereWeight(const uint8_t* r, const Vector4& point) {
    float d[3] = {point[0] - f32(r, 16), point[1] - f32(r, 20), point[2] - f32(r, 24)};
    return evaluateFalloff(r + 64, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
}

void spherePlace(uint8_t* r, const uint8_t* block) {
    int32_t offset = i32(r, 48);
    // Starts from the local centre at byte 32 every time, so repeated updates do not accumulate.
    // An offset of zero or less means that no block point is added.
    for (uint32_t c = 0; c < 4; ++c)
        setF32(r, 16 + 4 * c, f32(r, 32 + 4 * c) + (offset > 0 && block != nullptr ? f32(block, uint32_t(offset) + 4 * c) : 0.0f));
}

float lineWeight(const uint8_t* r, const Vector4& point) {
    float d[3], a[3];
    for (uint32_t c = 0; c < 3; ++c) {
        d[c] = point[int(c)] - f32(r, 16 + 4 * c);
        a[c] = f32(r, 32 + 4 * c);
    }
    // The signed distance along the axis, which holds as a distance only for an axis of unit
    // length; nothing here normalises it.
    float along = d[0] * a[0] + d[1] * a[1] + d[2] * a[2];
    // A plane passes the signed distance on, so points behind it give negative values.
    if (i32(r, 4) == REGION_PLANE)
        return evaluateFalloff(r + 128, along);
    // For a cylinder the part along the axis is removed, leaving the distance to the axis line.
    // With axis (0, 1, 0) and d = (3, 7, 4), along is 7, q is (3, 0, 4) and the distance is 5.
    float q[3] = {d[0] - a[0] * along, d[1] - a[1] * along, d[2] - a[2] * along};
    return evaluateFalloff(r + 128, std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]));
}

// Cylinder and plane: the centre is the block's point through the local matrix (its row 3 when
// none), the axis the block's direction through the matrix's 3x3 (its row 1 when none).
void linePlace(uint8_t* r, const uint8_t* block) {
    // The local matrix fills bytes 48 to 111, row by row. The results go to bytes 16 to 47, so the
    // matrix survives and placing can be repeated.
    auto m = [r](uint32_t row, uint32_t col) { return f32(r, 48 + 16 * row + 4 * col); };
    int32_t pointOffset = i32(r, 112), directionOffset = i32(r, 116);
    for (uint32_t col = 0; col < 4; ++col) {
        float centre = m(3, col), axis = m(1, col);
        if (pointOffset > 0 && block != nullptr) {
            centre = 0.0f;
            for (uint32_t k = 0; k < 4; ++k)
                centre += f32(block, uint32_t(pointOffset) + 4 * k) * m(k, col);
        }
        if (directionOffset > 0 && block != nullptr) {
            const uint32_t d = uint32_t(directionOffset);
            // A direction takes no translation from row 3; its fourth component is copied through
            // unchanged.
            axis = col < 3 ? f32(block, d) * m(0, col) + f32(block, d + 4) * m(1, col) + f32(block, d + 8) * m(2, col)
                           : f32(block, d + 12);
        }
        setF32(r, 16 + 4 * col, centre);
        setF32(r, 32 + 4 * col, axis);
    }
}

// The point plays no part: scalarPlace has already worked out the weight during the update.
float scalarWeight(const uint8_t* r, const Vector4&) { return f32(r, 16); }

// The weight comes from the distance between the block's float at byte 16 and the region's value
// at byte 20. It goes through the falloff's row, so the falloff must be bound before the first
// update with a block. Without a block the previous weight stays.
void scalarPlace(uint8_t* r, const uint8_t* block) {
    if (block != nullptr)
        setF32(r, 16, evaluateFalloff(r + 32, std::fabs(f32(block, 16) - f32(r, 20))));
}

// Indexed by kind, so the row order must follow the kind values. Other code takes every kind up to
// REGION_AVERAGE to be a composite, which the first four rows have to match.
constexpr S_REGION_OPS kRegionRows[kRegionKinds] = {
    {compositeWeight, compositeUpdate}, {compositeWeight, compositeUpdate}, {compositeWeight, compositeUpdate},
    {compositeWeight, compositeUpdate}, {sphereWeight, spherePlace},         {lineWeight, linePlace},
    {lineWeight, linePlace},             {scalarWeight, scalarPlace},
};

// These offsets must agree with the ones written into sphereWeight, scalarPlace and lineWeight.
uint32_t falloffOffsetOf(int32_t kind) { return kind == REGION_SPHERE ? 64 : kind == REGION_SCALAR ? 32 : 128; }

// Walks a region tree without writing to it, proving that the fields and block reads used by the
// later walks lie within bounds. Expression words in falloffs are left to checkFalloff.
class RegionChecker {
public:
    RegionChecker(uint32_t blockSize, const S_PARTICLE_SPAN& span, std::string* error)
        : m_blockSize(blockSize), m_span(span), m_error(error) {}

    bool check(const uint8_t* r, int depth) {
        // Child offsets are signed and can lead back to an ancestor, so this limit is also what
        // ends the walk on a cycle.
        if (depth > kMaxRegionDepth)
            return fail("weight regions nested deeper than the limit (or in a cycle)");
        // Sixteen bytes cover the kind and the row pointer; the child count at byte 16 needs the
        // larger test below.
        if (!inSpan(m_span, r, 16))
            return fail("weight region outside its data");
        const int32_t kind = i32(r, 4);
        if (kind < 0 || kind >= kRegionKinds)
            return fail("weight region kind " + std::to_string(kind) + " outside its table");
        if (kind <= REGION_AVERAGE) {
            if (!inSpan(m_span, r, 20))
                return fail("weight region outside its data");
            const uint32_t n = childCount(r);
            // The size is computed in 64 bits: 0x40000000 children would need 2^32 bytes, which
            // would wrap to zero in 32 bits and pass.
            if (n == 0 || !inSpan(m_span, r + 20, 4 * uint64_t(n)))
                return fail("composite weight region with " + std::to_string(n) + " children outside its data");
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* entry = r + 20 + 4 * i;
                const uint8_t* child = entry + i32(entry, 0);
                if (!inSpan(m_span, child, 16) || !check(child, depth + 1))
                    return fail("weight region child " + std::to_string(i) + " outside its data");
            }
            return true;
        }
        const uint32_t falloffAt = falloffOffsetOf(kind);
        if (!inSpan(m_span, r, falloffAt + kFalloffExpressionOffset))
            return fail("weight region outside its data");
        if (kind == REGION_SPHERE && !blockVector(i32(r, 48)))
            return fail("sphere region reads outside its owner's block");
        if ((kind == REGION_CYLINDER || kind == REGION_PLANE) && (!blockVector(i32(r, 112)) || !blockVector(i32(r, 116))))
            return fail("region reads outside its owner's block");
        // The time is a four-byte float at byte 16, so the block must have at least 20 bytes.
        if (kind == REGION_SCALAR && m_blockSize < 20)
            return fail("scalar region needs its owner's time at byte 16");
        return true;
    }

private:
    bool blockVector(int32_t offset) const {
        // Offsets of zero or less pass because the place functions ignore them. A positive one
        // needs four whole floats: offset 32 requires a block of at least 48 bytes.
        return offset <= 0 || (offset % 4 == 0 && uint64_t(offset) + 16 <= m_blockSize);
    }
    // Keeps the first message. The innermost failure reports first, so the exact cause survives
    // the parents' more general messages.
    bool fail(const std::string& message) {
        if (m_error != nullptr && m_error->empty())
            *m_error = message;
        return false;
    }

    uint32_t m_blockSize;
    S_PARTICLE_SPAN m_span;
    std::string* m_error;
};

// The tree was checked: binds falloffs and stores every row pointer.
void bindChecked(uint8_t* r, const uint8_t* block, const S_PARTICLE_SPAN& span) {
    const int32_t kind = i32(r, 4);
    if (kind <= REGION_AVERAGE) {
        for (uint32_t i = 0; i < childCount(r); ++i)
            bindChecked(childOf(r, i), block, span);
    } else {
        uint8_t* falloff = r + falloffOffsetOf(kind);
        // Must come before the update, because a scalar region's update evaluates its falloff
        // through the row stored here.
        bindFalloff(falloff, span, nullptr);
        kRegionRows[kind].update(r, block);
    }
    // Overwrites whatever pointer the record's bytes arrived with.
    setRow(r, &kRegionRows[kind]);
}

} // namespace

// ---- envelopes ----

const S_ENVELOPE_OPS* envelopeOps(int32_t kind) { return kind >= 0 && kind < kEnvelopeKinds ? &kEnvelopeRow : nullptr; }

bool bindEnvelope(S_PARTICLE_ENVELOPE* envelope) {
    const S_ENVELOPE_OPS* ops = envelopeOps(envelope->kind);
    if (ops == nullptr)
        return false;
    // The flag makes a repeated bind do nothing but still answer true.
    if (envelope->bound == 0) {
        ops->bind(envelope);
        envelope->bound = 1;
    }
    return true;
}

void unbindEnvelope(S_PARTICLE_ENVELOPE* envelope) {
    const S_ENVELOPE_OPS* ops = envelopeOps(envelope->kind);
    if (ops != nullptr && envelope->bound != 0) {
        ops->unbind(envelope);
        envelope->bound = 0;
    }
}

// Goes straight to the shared row and does not look at the bound flag, unlike falloffs and
// regions, which dispatch through the pointer in their record.
float evaluateEnvelope(const S_PARTICLE_ENVELOPE* envelope, float v, float x, float dt) {
    return kEnvelopeRow.evaluate(envelope, v, x, dt);
}

float evaluateEnvelopeScaled(const S_PARTICLE_ENVELOPE* envelope, float v, float x, float factor, float dt) {
    return kEnvelopeRow.evaluateScaled(envelope, v, x, factor, dt);
}

bool isEnvelopeActive(const S_PARTICLE_ENVELOPE* envelope, float x) { return kEnvelopeRow.isActive(envelope, x); }

// ---- falloffs ----

bool bindFalloff(uint8_t* falloff, const S_PARTICLE_SPAN& span, std::string* error) {
    if (!checkFalloff(falloff, span, error))
        return false;
    // The row field arrives with the record's bytes: anything but this table's row (a value the
    // data carried) is bound afresh rather than trusted as a bound row.
    if (rowOf<S_FALLOFF_OPS>(falloff) != &kFalloffRow) {
        kFalloffRow.bind(falloff);
        setRow(falloff, &kFalloffRow);
    }
    return true;
}

void unbindFalloff(uint8_t* falloff) {
    // A null row marks an unbound falloff, so a second call does nothing.
    if (rowOf<S_FALLOFF_OPS>(falloff) != nullptr) {
        kFalloffRow.unbind(falloff);
        setRow<S_FALLOFF_OPS>(falloff, nullptr);
    }
}

// Requires a bound falloff, since the row is used without a null test.
float evaluateFalloff(const uint8_t* falloff, float distance) {
    return rowOf<S_FALLOFF_OPS>(falloff)->evaluate(falloff, distance);
}

// ---- weight regions ----

bool bindWeightRegion(uint8_t* region, const uint8_t* block, uint32_t blockSize, const S_PARTICLE_SPAN& span,
                      std::string* error) {
    // A null block counts as size zero, so scalar regions and any positive block offset are
    // refused.
    RegionChecker checker(block != nullptr ? blockSize : 0, span, error);
    if (!checker.check(region, 0))
        return false;
    // Every falloff of the tree is checked before anything is bound.
    auto checkFalloffs = [&](auto& self, const uint8_t* r) -> bool {
        const int32_t kind = i32(r, 4);
        if (kind > REGION_AVERAGE)
            return checkFalloff(r + falloffOffsetOf(kind), span, error);
        for (uint32_t i = 0; i < childCount(r); ++i)
            if (!self(self, childOf(r, i)))
                return false;
        return true;
    };
    if (!checkFalloffs(checkFalloffs, region))
        return false;
    bindChecked(region, block, span);
    return true;
}

// Runs the same checks as binding but writes nothing to the data, and reports the byte extent of
// each record, parents before their children. A child shared by two parents is reported twice. A
// false answer from the callback ends the walk and becomes the result.
bool checkWeightRegionRecords(const uint8_t* region, uint32_t blockSize, const S_PARTICLE_SPAN& span,
                              std::string* error, const std::function<bool(const uint8_t* begin, uint64_t bytes)>& record) {
    RegionChecker checker(blockSize, span, error);
    if (!checker.check(region, 0))
        return false;
    auto visit = [&](auto& self, const uint8_t* r) -> bool {
        const int32_t kind = i32(r, 4);
        if (kind <= REGION_AVERAGE) {
            // A composite with three children spans 20 + 12 = 32 bytes.
            if (!record(r, 20 + 4 * uint64_t(childCount(r))))
                return false;
            for (uint32_t i = 0; i < childCount(r); ++i)
                if (!self(self, childOf(r, i)))
                    return false;
            return true;
        }
        const uint8_t* falloff = r + falloffOffsetOf(kind);
        if (!checkFalloff(falloff, span, error))
            return false;
        uint64_t bytes = falloffOffsetOf(kind) + kFalloffExpressionOffset;
        if (i32(falloff, 4) == FALLOFF_EXPRESSION) {
            S_EXPR_CHECK check;
            check.dataBegin = span.begin;
            check.dataEnd = span.end;
            check.blockSize = sizeof(float);
            uint32_t words = 0;
            // Run again only to learn the word count; checkFalloff has already accepted this
            // expression, so the result is not needed.
            checkExpression(ExprKind::Scalar, reinterpret_cast<const uint32_t*>(falloff + kFalloffExpressionOffset), check,
                            &words, nullptr);
            bytes += 4 * uint64_t(words);
        }
        return record(r, bytes);
    };
    return visit(visit, region);
}

// Children are unbound before their parent's row is cleared. The null row test also ends the work
// early for a shared child that was already unbound through another parent.
void unbindWeightRegion(uint8_t* region) {
    const int32_t kind = i32(region, 4);
    if (kind < 0 || kind >= kRegionKinds || rowOf<S_REGION_OPS>(region) == nullptr)
        return;
    if (kind <= REGION_AVERAGE) {
        for (uint32_t i = 0; i < childCount(region); ++i)
            unbindWeightRegion(childOf(region, i));
    } else {
        // Updating without a block puts spheres, cylinders and planes back to their local
        // placement, so no block position lingers; a scalar region keeps its last weight.
        kRegionRows[kind].update(region, nullptr);
        unbindFalloff(region + falloffOffsetOf(kind));
    }
    setRow<S_REGION_OPS>(region, nullptr);
}

// Requires a bound region. Call it after the block changes, since evaluation uses only what the
// last update placed.
void updateWeightRegion(uint8_t* region, const uint8_t* block) { rowOf<S_REGION_OPS>(region)->update(region, block); }

// For a composite this recurses through childWeight, so the whole tree must be bound.
float evaluateWeightRegion(const uint8_t* region, const Vector4& point) {
    return rowOf<S_REGION_OPS>(region)->evaluate(region, point);
}

} // namespace vxgl
