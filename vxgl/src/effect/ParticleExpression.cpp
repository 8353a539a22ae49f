// The particle expression interpreter and its checker.
#include "vxgl/effect/ParticleExpression.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "vxgl/effect/EffectNoise.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {
namespace {

// Stands in for a zero divisor in SCALAR_DIV.
constexpr float kSmallestNormal = 1.1754944e-38f;
// Bounds on the squared length of a rotation axis. Inside them rotationMatrix takes the axis as
// unit length and skips the division and square root.
constexpr float kUnitAxisLow = 0.99998808f;
constexpr float kUnitAxisHigh = 1.0000119f;
// Beyond this many periods a wrap takes the exact remainder instead of adding one period at a time.
constexpr float kWrapLoopPeriods = 64.0f;
// Twelve slots of four floats. Slots 0 to 3 are stored one vector at a time, slots 4 to 7 hold
// matrix A (floats 16 to 31) and slots 8 to 11 hold matrix B (floats 32 to 47). A vector register
// opcode can therefore read a single matrix row: register 4 is row 0 of A.
constexpr int kRegisterSlots = 12;

// Zeroed once when a thread first uses it, and not cleared between expressions, so a stored value
// stays visible to later evaluations on the same thread until another store replaces it.
alignas(16) thread_local float t_registers[kRegisterSlots * 4] = {};

inline uint32_t word(ExprCursor& c) { return *c++; }
inline float literal(ExprCursor& c) { return std::bit_cast<float>(*c++); }

// Copies the bytes rather than casting the address, so the read does not depend on the block's
// declared type or on its alignment. The block may also be a small local array built by
// SCALAR_CALL or SCALAR_WITH_VALUE.
inline float fieldAt(const uint8_t* block, uint32_t o) {
    float f;
    std::memcpy(&f, block + o, sizeof f);
    return f;
}

inline const uint8_t* pointerAt(const uint8_t* block, uint32_t o) {
    const uint8_t* p;
    std::memcpy(&p, block + o, sizeof p);
    return p;
}

// The stored signed distance counts from the field itself, not from the start of the block. A
// field at offset 16 holding 48 leads to block + 64, and a negative value leads backwards.
inline const uint8_t* linkAt(const uint8_t* block, uint32_t o) {
    int32_t value;
    std::memcpy(&value, block + o, sizeof value);
    return block + o + value;
}

inline float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The evaluators may return the very buffer they were given, so source and destination can be the
// same address. memcpy does not permit overlapping ranges, hence the test.
inline void copy4(float* out, const float* v) {
    if (out != v)
        std::memcpy(out, v, 4 * sizeof(float));
}

inline void copy16(float* out, const float* m) {
    if (out != m)
        std::memcpy(out, m, 16 * sizeof(float));
}

// Brings x into [0, p). A period that is zero, negative or NaN returns x unchanged, which also
// keeps the loops below from running forever.
float wrap(float x, float p) {
    if (!(p > 0.0f))
        return x;
    // An infinite x takes this branch too, where fmod turns it into NaN. With p = 1 and x =
    // -65.25, fmod gives -0.25 and adding one period gives 0.75.
    if (std::fabs(x) > p * kWrapLoopPeriods) {
        x = std::fmod(x, p);
        if (x < 0.0f)
            x += p;
        // Adding p to a tiny negative remainder can round to exactly p, which lies outside the
        // half-open range, so that case becomes 0.
        return x >= p ? 0.0f : x;
    }
    while (x < 0.0f)
        x += p;
    while (x >= p)
        x -= p;
    return x;
}

// Walks a selection block (already skipped by the main cursor) and answers a local cursor on the
// chosen node: the first segment whose key is greater than x, else the default.
template <typename KeyFn>
ExprCursor selectNode(ExprCursor body, uint32_t count, float x, KeyFn key) {
    // The segments are searched in stored order, so keys must ascend for each one to cover the
    // range up to its key. With keys 0.25 and 0.5, x = 0.25 fails the first strict comparison and
    // takes the second segment. A NaN x matches no key and takes the default.
    for (uint32_t i = 0; i < count; ++i) {
        float k = key(body);
        uint32_t length = word(body);
        if (k > x)
            return body;
        // The stored length jumps over the segment's node without evaluating it, so random draws
        // and register stores inside a rejected branch do not happen.
        body += length;
    }
    return body;
}

// Reads e, count and length, moves the main cursor past the block and answers the chosen node.
ExprCursor selection(ExprCursor& cursor, const uint8_t* block, bool keysAreNodes) {
    float x = evalScalar(cursor, block);
    uint32_t count = word(cursor);
    uint32_t length = word(cursor);
    ExprCursor body = cursor;
    // Advancing by the total length here leaves the main cursor at the next sibling whichever
    // branch is picked. The caller evaluates the returned cursor separately and drops it
    // afterwards.
    cursor += length;
    // Key nodes are evaluated one by one as the search reaches them, so those after the matching
    // segment are never run.
    if (keysAreNodes)
        return selectNode(body, count, x, [block](ExprCursor& c) { return evalScalar(c, block); });
    return selectNode(body, count, x, [](ExprCursor& c) { return literal(c); });
}

// Rotation of v about the axis n by (c, s), written into out (w kept).
void rotateAbout(float* out, const float* v, const float* n, float c, float s) {
    // Rodrigues' formula, with n taken as unit length; unlike rotationMatrix, nothing here
    // normalises it. Turning (1,0,0) by a quarter turn about (0,0,1) gives h = 0, x = 0 and y = 1,
    // so the result is (0,1,0). The locals let out and v be the same array.
    float h = dot3(n, v) * (1.0f - c);
    float x = n[0] * h + v[0] * c + (v[2] * n[1] - n[2] * v[1]) * s;
    float y = n[1] * h + v[1] * c + (n[2] * v[0] - v[2] * n[0]) * s;
    float z = n[2] * h + v[2] * c + (n[0] * v[1] - v[0] * n[1]) * s;
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = v[3];
}

// The axis-angle rotation of row vectors.
void rotationMatrix(float* out, const float* axis, float c, float s) {
    float x = axis[0], y = axis[1], z = axis[2];
    float lengthSq = x * x + y * y + z * z;
    float productScale = 1.0f, sineScale = 1.0f;
    // Terms with two axis factors need dividing by the squared length, and sine terms with one
    // factor by the length. For the axis (0,2,0), lengthSq is 4 and the scales are 0.25 and 0.5,
    // giving the same matrix as (0,1,0).
    if (lengthSq < kUnitAxisLow || lengthSq > kUnitAxisHigh) {
        productScale = 1.0f / lengthSq;
        sineScale = 1.0f / std::sqrt(lengthSq);
    }
    float t = (1.0f - c) * productScale;
    float xs = x * s * sineScale, ys = y * s * sineScale, zs = z * s * sineScale;
    const float m[16] = {
        x * x * t + c, x * y * t + zs, x * z * t - ys, 0.0f, //
        x * y * t - zs, y * y * t + c, y * z * t + xs, 0.0f, //
        x * z * t + ys, y * z * t - xs, z * z * t + c, 0.0f, //
        0.0f, 0.0f, 0.0f, 1.0f,
    };
    std::memcpy(out, m, sizeof m);
}

// Row-major product. With row vectors, v * (a * b) applies a first and then b. The sum is built in
// a local array because callers pass an out that may also be a or b.
void multiply(float* out, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

// Gives the calling thread's own array of 48 floats; another thread calling this gets different
// storage.
float* expressionRegisters() { return t_registers; }

// Expressions are stored in prefix order: an opcode word, then its operands. Evaluating a node
// leaves the shared cursor just behind it, which is how a parent finds its next operand, so each
// case must consume exactly the words that ExpressionChecker::scalar accepts for it. Bounds and
// operand counts are validated there, not here.
float evalScalar(ExprCursor& cursor, const uint8_t* block) {
    const int32_t op = int32_t(word(cursor));
    switch (op) {
    case SCALAR_CONST:
        return literal(cursor);
    case SCALAR_FIELD:
        return fieldAt(block, word(cursor));
    // Literal a is the centre and b scales the draw. The draw is made on each evaluation, so
    // repeated evaluations of one expression can differ.
    case SCALAR_RANDOM: {
        float a = literal(cursor);
        float b = literal(cursor);
        return a + b * randomSigned();
    }
    case SCALAR_NOISE:
    case SCALAR_NOISE_SIGNED: {
        float x = evalScalar(cursor, block);
        float s = literal(cursor);
        int32_t octaves = int32_t(word(cursor));
        return op == SCALAR_NOISE ? fractalValueNoise(s * x, octaves) : fractalSignedValueNoise(s * x, octaves);
    }
    // The computed value becomes a one-float block for the second node, which reads it with
    // SCALAR_FIELD at offset 0. Fields of the surrounding block cannot be reached from inside that
    // node.
    case SCALAR_WITH_VALUE: {
        float local[1] = {evalScalar(cursor, block)};
        return evalScalar(cursor, reinterpret_cast<const uint8_t*>(local));
    }
    // Arguments are evaluated against the caller's block and then form the block of the called
    // body, so argument i is the field at offset 4 * i.
    case SCALAR_CALL: {
        uint32_t n = word(cursor);
        float local[kMaxCallArguments] = {};
        for (uint32_t i = 0; i < n; ++i) {
            // The value is computed even when it has no slot, because the cursor has to move past
            // every argument to reach the body.
            float value = evalScalar(cursor, block);
            if (i < kMaxCallArguments)
                local[i] = value;
        }
        return evalScalar(cursor, reinterpret_cast<const uint8_t*>(local));
    }
    case SCALAR_NEGATE:
        return -evalScalar(cursor, block);
    // The computed period loses its sign here, so -2 wraps like 2. SCALAR_WRAP_CONST passes its
    // literal as it is, and a negative one leaves x unwrapped.
    case SCALAR_WRAP: {
        float x = evalScalar(cursor, block);
        return wrap(x, std::fabs(evalScalar(cursor, block)));
    }
    case SCALAR_WRAP_CONST: {
        float x = evalScalar(cursor, block);
        return wrap(x, literal(cursor));
    }
    case SCALAR_ADD: {
        // The first operand gets its own statement because both reads move the same cursor, and
        // C++ does not fix the order in which the two sides of an operator are evaluated. Folding
        // them into one expression could swap the operands. The other binary cases follow the same
        // pattern.
        float x = evalScalar(cursor, block);
        return x + evalScalar(cursor, block);
    }
    case SCALAR_ADD_CONST: {
        float x = evalScalar(cursor, block);
        return x + literal(cursor);
    }
    case SCALAR_SUB: {
        float x = evalScalar(cursor, block);
        return x - evalScalar(cursor, block);
    }
    case SCALAR_MUL: {
        float x = evalScalar(cursor, block);
        return x * evalScalar(cursor, block);
    }
    case SCALAR_MUL_CONST: {
        float x = evalScalar(cursor, block);
        return x * literal(cursor);
    }
    case SCALAR_DIV: {
        float x = evalScalar(cursor, block);
        float d = evalScalar(cursor, block);
        // A zero divisor becomes the smallest normal float: 1 / 0 gives about 8.5e37 and 0 / 0
        // gives 0. Numerators of magnitude 4 and above still overflow to infinity. Negative zero
        // also compares equal to 0, so the sign of the result comes from x alone.
        return x / (d == 0.0f ? kSmallestNormal : d);
    }
    case SCALAR_SUM:
    case SCALAR_PRODUCT: {
        uint32_t n = word(cursor);
        // The first term is read before the loop, so a count of 0 behaves like 1. The checker
        // walks the same number of nodes.
        float r = evalScalar(cursor, block);
        for (uint32_t k = 1; k < n; ++k) {
            float e = evalScalar(cursor, block);
            r = op == SCALAR_SUM ? r + e : r * e;
        }
        return r;
    }
    case SCALAR_SQUARE: {
        float x = evalScalar(cursor, block);
        return x * x;
    }
    case SCALAR_CUBE: {
        float x = evalScalar(cursor, block);
        return x * x * x;
    }
    // Coefficients come in ascending order of power, constant term first. With x = 2 and
    // coefficients 1, 4, 5 the result is 1 + 4 * 2 + 5 * 4 = 29. A count of 0 still reads one
    // coefficient.
    case SCALAR_POLYNOMIAL: {
        uint32_t n = word(cursor);
        float x = evalScalar(cursor, block);
        float r = literal(cursor);
        float power = 1.0f;
        for (uint32_t k = 1; k < n; ++k) {
            power *= x;
            r += literal(cursor) * power;
        }
        return r;
    }
    case SCALAR_SQRT:
        return std::sqrt(evalScalar(cursor, block));
    case SCALAR_SIN:
        return fastSin(evalScalar(cursor, block));
    case SCALAR_COS:
        return fastCos(evalScalar(cursor, block));
    case SCALAR_TAN:
        return std::tan(evalScalar(cursor, block));
    case SCALAR_EXP:
        return std::exp(evalScalar(cursor, block));
    case SCALAR_LOG:
        return std::log(evalScalar(cursor, block));
    case SCALAR_IF_NOT_NEGATIVE: {
        float x = evalScalar(cursor, block);
        uint32_t length = word(cursor);
        ExprCursor body = cursor;
        // The main cursor skips the body before the test, so it ends at the same place whether or
        // not the body runs. Zero, negative zero and NaN are not below 0 and do evaluate the body.
        cursor += length;
        return x < 0.0f ? 0.0f : evalScalar(body, block);
    }
    case SCALAR_SELECT:
    case SCALAR_SELECT_BY_EXPR: {
        ExprCursor chosen = selection(cursor, block, op == SCALAR_SELECT_BY_EXPR);
        return evalScalar(chosen, block);
    }
    // Piecewise linear lookup over n pairs (x, y) with ascending x, clamped to the first and last
    // y. With points (0,10) and (2,20), x = 0.5 gives 10 + 10 * 0.5 / 2 = 12.5. At least one point
    // is required, which the checker enforces.
    case SCALAR_LINEAR_TABLE: {
        float x = evalScalar(cursor, block);
        uint32_t n = word(cursor);
        ExprCursor points = cursor;
        // Widened to 64 bits because 2 * n would wrap in 32 bits for a large count.
        cursor += 2 * uint64_t(n);
        auto px = [points](uint32_t i) { return std::bit_cast<float>(points[2 * i]); };
        auto py = [points](uint32_t i) { return std::bit_cast<float>(points[2 * i + 1]); };
        if (x < px(0))
            return py(0);
        // Getting as far as point i means x was not below point i - 1, so the divisor is positive
        // when a segment matches, even if two points share an x. A shared x acts as a step.
        for (uint32_t i = 1; i < n; ++i)
            if (x < px(i))
                return py(i - 1) + (py(i) - py(i - 1)) * (x - px(i - 1)) / (px(i) - px(i - 1));
        return py(n - 1);
    }
    // Layout after x and n: the start of the first segment, n groups of {end, c0, c1, c2, c3},
    // then the value used from the last end onwards. Before the start the result is c0 of the
    // first group.
    case SCALAR_CUBIC_SEGMENTS: {
        float x = evalScalar(cursor, block);
        uint32_t n = word(cursor);
        float start = literal(cursor);
        ExprCursor segments = cursor;
        cursor += 5 * uint64_t(n);
        float last = literal(cursor);
        auto at = [segments](uint32_t i, int k) { return std::bit_cast<float>(segments[5 * i + k]); };
        if (x < start)
            return at(0, 1);
        for (uint32_t i = 0; i < n; ++i) {
            float end = at(i, 0);
            if (x < end) {
                // Each cubic is evaluated in the distance from its own segment's start, which is
                // the previous segment's end, so at t = 0 it yields c0.
                float t = x - start;
                return at(i, 1) + t * (at(i, 2) + t * (at(i, 3) + t * at(i, 4)));
            }
            start = end;
        }
        return last;
    }
    // The field offsets are stored numerators first, then denominators: two over one here, three
    // over two and four over three in the next two cases.
    case SCALAR_FIELD_RATIO3: {
        float f[3];
        for (float& v : f)
            v = fieldAt(block, word(cursor));
        return f[0] * f[1] / f[2];
    }
    case SCALAR_FIELD_RATIO5: {
        float f[5];
        for (float& v : f)
            v = fieldAt(block, word(cursor));
        return f[0] * f[1] * f[2] / (f[3] * f[4]);
    }
    case SCALAR_FIELD_RATIO7: {
        float f[7];
        for (float& v : f)
            v = fieldAt(block, word(cursor));
        return f[0] * f[1] * f[2] * f[3] / (f[4] * f[5] * f[6]);
    }
    case SCALAR_MAX: {
        float x = evalScalar(cursor, block);
        float y = evalScalar(cursor, block);
        // A comparison with NaN is false, so a NaN operand makes this return x, while SCALAR_MIN
        // then returns y. Changing the comparison direction would change which operand survives.
        return y > x ? y : x;
    }
    case SCALAR_MAX_CONST: {
        float x = evalScalar(cursor, block);
        float c = literal(cursor);
        return c > x ? c : x;
    }
    case SCALAR_MIN: {
        float x = evalScalar(cursor, block);
        float y = evalScalar(cursor, block);
        return y > x ? x : y;
    }
    case SCALAR_MIN_CONST: {
        float x = evalScalar(cursor, block);
        float c = literal(cursor);
        return c > x ? x : c;
    }
    // The length covers x, y and z; w is ignored, as it is for the dot product and the distances
    // below.
    case SCALAR_LENGTH:
    case SCALAR_LENGTH_SQ: {
        alignas(16) float buffer[4];
        const float* v = evalVector(cursor, block, buffer);
        float sq = dot3(v, v);
        return op == SCALAR_LENGTH ? std::sqrt(sq) : sq;
    }
    case SCALAR_DOT:
    case SCALAR_DISTANCE:
    case SCALAR_DISTANCE_SQ: {
        alignas(16) float a[4], b[4];
        const float* v = evalVector(cursor, block, a);
        const float* u = evalVector(cursor, block, b);
        if (op == SCALAR_DOT)
            return dot3(v, u);
        float d[3] = {v[0] - u[0], v[1] - u[1], v[2] - u[2]};
        float sq = dot3(d, d);
        return op == SCALAR_DISTANCE ? std::sqrt(sq) : sq;
    }
    // The action runs first so that the value node can read the registers it has just filled. The
    // stored registers outlast this expression.
    case SCALAR_AFTER_ACTION:
        runAction(cursor, block);
        return evalScalar(cursor, block);
    // The offset is looked up in the current block, and the node that follows in the same word
    // stream is then evaluated with the linked block as its input.
    case SCALAR_IN_RELATIVE: {
        uint32_t o = word(cursor);
        return evalScalar(cursor, linkAt(block, o));
    }
    case SCALAR_WAVE: {
        float x = evalScalar(cursor, block);
        float f = literal(cursor);
        uint32_t n = word(cursor);
        float a = literal(cursor);
        float b = literal(cursor);
        float s = 0.0f, c = 0.0f;
        sinCos(f * x, &s, &c);
        float sum = a * s + b * c;
        float amplitude = 1.0f;
        // Each pass doubles the angle with the double-angle identities and halves the amplitude,
        // avoiding further sinCos calls. With a = 1, b = 0, n = 2 and f * x of 30 degrees, the sum
        // is 0.5 + 0.5 * 0.866 = 0.933.
        for (uint32_t k = 1; k < n; ++k) {
            // The new sine needs the old cosine, so it is computed before c is overwritten.
            float s2 = 2.0f * s * c;
            c = 2.0f * c * c - 1.0f;
            s = s2;
            amplitude *= 0.5f;
            sum += amplitude * (a * s + b * c);
        }
        return sum;
    }
    case SCALAR_IN_POINTER: {
        uint32_t o = word(cursor);
        return evalScalar(cursor, pointerAt(block, o));
    }
    default:
        return 0.0f;
    }
}

// The result may sit in out, in the input block, in a register or in the expression's constant
// data, so callers must read through the returned pointer rather than assume out was filled. A
// pointer to a register shows later stores, which is why several cases copy an operand before
// evaluating the next one.
const float* evalVector(ExprCursor& cursor, const uint8_t* block, float* out) {
    const int32_t op = int32_t(word(cursor));
    alignas(16) float t0[4], t1[4], t2[4];
    // Registers are returned in place without a copy, and no operand words follow the opcode.
    if (op >= VECTOR_REGISTER0 && op <= VECTOR_REGISTER11)
        return t_registers + 4 * (op - VECTOR_REGISTER0);
    switch (op) {
    // Forces the value into out, turning a pointer to a field, constant or register into a copy
    // held by the caller.
    case VECTOR_COPY:
        copy4(out, evalVector(cursor, block, out));
        return out;
    case VECTOR_CONST: {
        // The constant's byte offset counts from the word holding that offset, so the address has
        // to be taken before word() advances the cursor.
        const uint8_t* at = reinterpret_cast<const uint8_t*>(cursor);
        return reinterpret_cast<const float*>(at + word(cursor));
    }
    case VECTOR_FIELD:
        return reinterpret_cast<const float*>(block + word(cursor));
    case VECTOR_NORMALIZE: {
        const float* v = evalVector(cursor, block, out);
        float k = 1.0f / std::sqrt(dot3(v, v));
        float w = v[3];
        out[0] = v[0] * k;
        out[1] = v[1] * k;
        out[2] = v[2] * k;
        out[3] = w;
        return out;
    }
    case VECTOR_ADD:
    case VECTOR_SUB:
    case VECTOR_MUL: {
        const float* v = evalVector(cursor, block, out);
        const float* u = evalVector(cursor, block, t0);
        for (int i = 0; i < 4; ++i)
            out[i] = op == VECTOR_ADD ? v[i] + u[i] : op == VECTOR_SUB ? v[i] - u[i] : v[i] * u[i];
        return out;
    }
    // Adds n pairs of vector and weight, where a count of 0 still processes one pair. The total
    // gathers in a local array, so operands that read the storage behind out see its old contents
    // until the end.
    case VECTOR_WEIGHTED_SUM:
    case VECTOR_WEIGHTED_SUM_BY_EXPR: {
        uint32_t n = word(cursor);
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (uint32_t k = 0; k < (n == 0 ? 1u : n); ++k) {
            const float* v = evalVector(cursor, block, t0);
            // Copied before the weight is evaluated, because a weight expression can contain an
            // action that overwrites the register v points to.
            copy4(t1, v);
            float weight = op == VECTOR_WEIGHTED_SUM ? literal(cursor) : evalScalar(cursor, block);
            for (int i = 0; i < 4; ++i)
                sum[i] += weight * t1[i];
        }
        copy4(out, sum);
        return out;
    }
    case VECTOR_SCALE:
    case VECTOR_SCALE_CONST: {
        const float* v = evalVector(cursor, block, out);
        copy4(t0, v);
        float k = op == VECTOR_SCALE ? evalScalar(cursor, block) : literal(cursor);
        for (int i = 0; i < 4; ++i)
            out[i] = k * t0[i];
        return out;
    }
    // Computes v x u with w set to 0; (1,0,0) and (0,1,0) give (0,0,1). The locals matter because
    // out can be a register that is also an operand.
    case VECTOR_CROSS: {
        const float* v = evalVector(cursor, block, t0);
        const float* u = evalVector(cursor, block, t1);
        float x = v[1] * u[2] - u[1] * v[2];
        float y = u[0] * v[2] - v[0] * u[2];
        float z = u[1] * v[0] - v[1] * u[0];
        out[0] = x;
        out[1] = y;
        out[2] = z;
        out[3] = 0.0f;
        return out;
    }
    // Multiplies the row vector by the matrix, so translation sits in the fourth row and is scaled
    // by the vector's w: a point with w = 1 moves, a direction with w = 0 does not.
    case VECTOR_TRANSFORM: {
        const float* v = evalVector(cursor, block, t0);
        copy4(t1, v);
        alignas(16) float mb[16];
        const float* m = evalMatrix(cursor, block, mb);
        for (int j = 0; j < 4; ++j)
            out[j] = t1[0] * m[j] + t1[1] * m[4 + j] + t1[2] * m[8 + j] + t1[3] * m[12 + j];
        return out;
    }
    // The second operand is used as a unit vector without normalising. For v = (3,4,0) and u =
    // (0,1,0), d is 4, so the axis form gives (0,4,0) and the plane form gives (3,0,0). w comes
    // from v.
    case VECTOR_PROJECT_ON_AXIS:
    case VECTOR_PROJECT_ON_PLANE: {
        const float* v = evalVector(cursor, block, t0);
        copy4(t1, v);
        const float* u = evalVector(cursor, block, t2);
        float d = dot3(t1, u);
        for (int i = 0; i < 3; ++i)
            out[i] = op == VECTOR_PROJECT_ON_AXIS ? u[i] * d : t1[i] - u[i] * d;
        out[3] = t1[3];
        return out;
    }
    // The same two projections relative to a point. With v = (3,4,0), u = (0,1,0) and the point
    // (0,1,0), r is (3,3,0) and d is 3, giving (0,4,0) on the line and (3,1,0) on the plane.
    case VECTOR_PROJECT_ON_LINE:
    case VECTOR_PROJECT_ON_PLANE_AT: {
        copy4(t1, evalVector(cursor, block, t0));
        alignas(16) float ub[4], pb[4];
        copy4(ub, evalVector(cursor, block, t0));
        copy4(pb, evalVector(cursor, block, t2));
        float r[3] = {t1[0] - pb[0], t1[1] - pb[1], t1[2] - pb[2]};
        float d = dot3(r, ub);
        for (int i = 0; i < 3; ++i)
            out[i] = op == VECTOR_PROJECT_ON_LINE ? pb[i] + ub[i] * d : pb[i] + r[i] - ub[i] * d;
        out[3] = t1[3];
        return out;
    }
    case VECTOR_ROTATE:
    case VECTOR_ROTATE_ABOUT_POINT: {
        copy4(t1, evalVector(cursor, block, t0));
        alignas(16) float axis[4], point[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        copy4(axis, evalVector(cursor, block, t0));
        // The plain rotation has no point operand in its words, so the point stays at the origin
        // and the shifts below change nothing.
        if (op == VECTOR_ROTATE_ABOUT_POINT)
            copy4(point, evalVector(cursor, block, t2));
        float c = 0.0f, s = 0.0f;
        evalAngle(cursor, block, &c, &s);
        for (int i = 0; i < 3; ++i)
            t1[i] -= point[i];
        rotateAbout(out, t1, axis, c, s);
        for (int i = 0; i < 3; ++i)
            out[i] += point[i];
        return out;
    }
    // The three components are computed before out is written, since a later one may read a
    // register that out refers to.
    case VECTOR_COMPOSE: {
        float x = evalScalar(cursor, block);
        float y = evalScalar(cursor, block);
        float z = evalScalar(cursor, block);
        out[0] = x;
        out[1] = y;
        out[2] = z;
        out[3] = literal(cursor);
        return out;
    }
    // The first angle turns about the y axis starting from +z towards +x, and the second tilts
    // away from +y. A first angle of 0, a second of 90 degrees and radius 2 give (0,0,2). The
    // literal at the end is w.
    case VECTOR_SPHERICAL: {
        float ca = 0.0f, sa = 0.0f, cp = 0.0f, sp = 0.0f;
        evalAngle(cursor, block, &ca, &sa);
        evalAngle(cursor, block, &cp, &sp);
        float r = evalScalar(cursor, block);
        out[0] = r * sa * sp;
        out[1] = r * cp;
        out[2] = r * ca * sp;
        out[3] = literal(cursor);
        return out;
    }
    // Operand order is angle, height, radius and a literal w. An angle of 90 degrees, height 5 and
    // radius 2 give (2,5,0).
    case VECTOR_CYLINDRICAL: {
        float ca = 0.0f, sa = 0.0f;
        evalAngle(cursor, block, &ca, &sa);
        float h = evalScalar(cursor, block);
        float r = evalScalar(cursor, block);
        out[0] = r * sa;
        out[1] = h;
        out[2] = r * ca;
        out[3] = literal(cursor);
        return out;
    }
    case VECTOR_SELECT:
    case VECTOR_SELECT_BY_EXPR: {
        ExprCursor chosen = selection(cursor, block, op == VECTOR_SELECT_BY_EXPR);
        return evalVector(chosen, block, out);
    }
    case VECTOR_AFTER_ACTION:
        runAction(cursor, block);
        return evalVector(cursor, block, out);
    case VECTOR_IN_RELATIVE: {
        uint32_t o = word(cursor);
        return evalVector(cursor, linkAt(block, o), out);
    }
    case VECTOR_FROM_OBJECT: {
        using VectorOfObject = void (*)(const void* object, float* out);
        // The object's second pointer-sized field leads to a table of function addresses, and its
        // third entry is called to fill out. The checker accepts just a directly placed pointer as
        // the operand here, so the other reference forms do not reach this call in a checked
        // expression.
        const uint8_t* object = static_cast<const uint8_t*>(evalReference(cursor, block));
        const uintptr_t* table = reinterpret_cast<const uintptr_t*>(pointerAt(object, sizeof(void*)));
        reinterpret_cast<VectorOfObject>(table[2])(object, out);
        return out;
    }
    case VECTOR_IN_POINTER: {
        uint32_t o = word(cursor);
        return evalVector(cursor, pointerAt(block, o), out);
    }
    default:
        return out;
    }
}

// Follows the same contract as evalVector: the result may be in out or refer to a field, a
// constant or a register. Matrices are sixteen floats, row by row, for use with row vectors.
const float* evalMatrix(ExprCursor& cursor, const uint8_t* block, float* out) {
    const int32_t op = int32_t(word(cursor));
    alignas(16) float m0[16], v0[4];
    switch (op) {
    case MATRIX_COPY:
        copy16(out, evalMatrix(cursor, block, out));
        return out;
    case MATRIX_CONST: {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(cursor);
        return reinterpret_cast<const float*>(at + word(cursor));
    }
    case MATRIX_FIELD:
        return reinterpret_cast<const float*>(block + word(cursor));
    case MATRIX_IDENTITY:
        copy16(out, kIdentity);
        return out;
    case MATRIX_MUL: {
        const float* a = evalMatrix(cursor, block, out);
        const float* b = evalMatrix(cursor, block, m0);
        multiply(out, a, b);
        return out;
    }
    // Multiplies column j by v[j], including the fourth column, so a v with w = 1 leaves that
    // column alone. For row vectors this is a scale applied after the matrix.
    case MATRIX_SCALE_COLUMNS: {
        const float* a = evalMatrix(cursor, block, out);
        copy16(m0, a);
        const float* v = evalVector(cursor, block, v0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                out[i * 4 + j] = m0[i * 4 + j] * v[j];
        return out;
    }
    // The rotate form reads a matrix operand first and applies the rotation after it. The rotation
    // form has no such operand and writes the bare rotation.
    case MATRIX_ROTATE:
    case MATRIX_ROTATION: {
        const float* a = op == MATRIX_ROTATE ? evalMatrix(cursor, block, out) : nullptr;
        if (a != nullptr)
            copy16(m0, a);
        copy4(v0, evalVector(cursor, block, v0));
        float c = 0.0f, s = 0.0f;
        evalAngle(cursor, block, &c, &s);
        if (op == MATRIX_ROTATION) {
            rotationMatrix(out, v0, c, s);
        } else {
            alignas(16) float r[16];
            rotationMatrix(r, v0, c, s);
            multiply(out, m0, r);
        }
        return out;
    }
    // Equals the matrix followed by a translation by v. When the fourth column is (0,0,0,1) just
    // the last row changes: (1,2,3,1) with v = (10,0,0) becomes (11,2,3,1).
    case MATRIX_TRANSLATE: {
        copy16(m0, evalMatrix(cursor, block, out));
        const float* v = evalVector(cursor, block, v0);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 3; ++j)
                out[i * 4 + j] = m0[i * 4 + j] + m0[i * 4 + 3] * v[j];
            out[i * 4 + 3] = m0[i * 4 + 3];
        }
        return out;
    }
    case MATRIX_SCALING: {
        const float* v = evalVector(cursor, block, v0);
        // Read out before the identity is written, because v may point at a register row inside
        // the matrix that out refers to.
        float x = v[0], y = v[1], z = v[2];
        copy16(out, kIdentity);
        out[0] = x;
        out[5] = y;
        out[10] = z;
        return out;
    }
    case MATRIX_INVERSE: {
        copy16(m0, evalMatrix(cursor, block, out));
        Matrix4 source, result;
        std::memcpy(&source, m0, sizeof m0);
        // The result starts as a copy of the source, so an element that invertAffine does not
        // write keeps its source value.
        result = source;
        Matrix4::invertAffine(&result, source);
        std::memcpy(out, &result, sizeof m0);
        return out;
    }
    case MATRIX_TRANSPOSE: {
        // Transposing needs a separate source, since writing one element in place would destroy
        // its mirror before it is read.
        copy16(m0, evalMatrix(cursor, block, out));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                out[i * 4 + j] = m0[j * 4 + i];
        return out;
    }
    case MATRIX_ROWS:
        for (int row = 0; row < 4; ++row)
            evalVector(cursor, block, out + 4 * row);
        return out;
    case MATRIX_SELECT:
    case MATRIX_SELECT_BY_EXPR: {
        ExprCursor chosen = selection(cursor, block, op == MATRIX_SELECT_BY_EXPR);
        return evalMatrix(chosen, block, out);
    }
    case MATRIX_REGISTER_A:
        return t_registers + 16;
    case MATRIX_REGISTER_B:
        return t_registers + 32;
    case MATRIX_AFTER_ACTION:
        runAction(cursor, block);
        return evalMatrix(cursor, block, out);
    case MATRIX_IN_RELATIVE: {
        uint32_t o = word(cursor);
        return evalMatrix(cursor, linkAt(block, o), out);
    }
    case MATRIX_IN_POINTER: {
        uint32_t o = word(cursor);
        return evalMatrix(cursor, pointerAt(block, o), out);
    }
    default:
        return out;
    }
}

// Produces an angle as a cosine and sine pair, so angles already stored or derived in that form
// need no trigonometric call. The cosine pointer comes first here, whereas sinCos takes the sine
// first.
void evalAngle(ExprCursor& cursor, const uint8_t* block, float* cosOut, float* sinOut) {
    const int32_t op = int32_t(word(cursor));
    switch (op) {
    case ANGLE_CONST:
        *cosOut = literal(cursor);
        *sinOut = literal(cursor);
        return;
    case ANGLE_RADIANS: {
        float x = evalScalar(cursor, block);
        // Reduces the argument once it exceeds a full turn in either direction, keeping its sign:
        // 7.0 becomes about 0.717.
        if (std::fabs(x) > kTwoPi)
            x = std::fmod(x, kTwoPi);
        sinCos(x, sinOut, cosOut);
        return;
    }
    // The cosine is the dot product over the product of both lengths; the unit form leaves out the
    // division and so needs unit vectors. The sine is the non-negative root, so the angle lies
    // between 0 and 180 degrees. For (1,0,0) and (1,1,0) both values are 0.707.
    case ANGLE_BETWEEN:
    case ANGLE_BETWEEN_UNIT: {
        alignas(16) float a[4], b[4];
        copy4(a, evalVector(cursor, block, a));
        const float* u = evalVector(cursor, block, b);
        float c = dot3(a, u);
        if (op == ANGLE_BETWEEN)
            c /= std::sqrt(dot3(a, a) * dot3(u, u));
        *cosOut = c;
        *sinOut = std::sqrt(1.0f - c * c);
        return;
    }
    default:
        *cosOut = 1.0f;
        *sinOut = 0.0f;
        return;
    }
}

// Passes register storage down as the out buffer, so an operand that reads registers can overlap
// the destination. The slot is computed as 4 * op, which relies on ACTION_STORE_VECTOR0 being 0.
void runAction(ExprCursor& cursor, const uint8_t* block) {
    const int32_t op = int32_t(word(cursor));
    if (op >= ACTION_STORE_VECTOR0 && op <= ACTION_STORE_VECTOR3)
        evalVector(cursor, block, t_registers + 4 * op);
    else if (op == ACTION_STORE_MATRIX_A)
        evalMatrix(cursor, block, t_registers + 16);
    else if (op == ACTION_STORE_MATRIX_B)
        evalMatrix(cursor, block, t_registers + 32);
}

const void* evalReference(ExprCursor& cursor, const uint8_t* block) {
    const int32_t op = int32_t(word(cursor));
    switch (op) {
    case REF_POINTER:
        return pointerAt(block, word(cursor));
    // Forms an address inside the current block without reading it, whereas REF_POINTER reads the
    // pointer stored there.
    case REF_FIELD_ADDRESS:
        return block + word(cursor);
    case REF_IN_RELATIVE: {
        uint32_t o = word(cursor);
        return evalReference(cursor, linkAt(block, o));
    }
    case REF_IN_POINTER: {
        uint32_t o = word(cursor);
        return evalReference(cursor, pointerAt(block, o));
    }
    case REF_RELATIVE_ADDRESS:
        return linkAt(block, word(cursor));
    default:
        return nullptr;
    }
}

} // namespace vxgl

namespace vxgl {
namespace {

// One pass over a node's words with every count, length, offset and nesting level checked.
class ExpressionChecker {
public:
    ExpressionChecker(const S_EXPR_CHECK& check, std::string* error) : m_check(check), m_error(error) {}

    // Checks one node of the given kind and advances c past it, mirroring the evaluators without
    // computing values. blockSize is the size of the input block the node will see, and outer
    // tells whether that is the expression's own block. The root has depth 0, and a node at
    // exactly the limit is still accepted.
    bool node(ExprKind kind, ExprCursor& c, int depth, uint32_t blockSize, bool outer) {
        if (depth > kMaxExpressionDepth)
            return fail("nesting deeper than the limit");
        uint32_t op = 0;
        if (!take(c, &op))
            return false;
        switch (kind) {
        case ExprKind::Scalar:
            return scalar(int32_t(op), c, depth + 1, blockSize, outer);
        case ExprKind::Vector:
            return vector(int32_t(op), c, depth + 1, blockSize, outer);
        case ExprKind::Matrix:
            return matrix(int32_t(op), c, depth + 1, blockSize, outer);
        case ExprKind::Angle:
            return angle(int32_t(op), c, depth + 1, blockSize, outer);
        case ExprKind::Action:
            // The signed view also rejects opcode words with the top bit set. After this test op
            // is known to lie in the table, so the unsigned comparison below is enough to separate
            // vector from matrix stores.
            if (int32_t(op) < 0 || int32_t(op) >= kActionOpCount)
                return fail("action opcode " + std::to_string(int32_t(op)) + " outside its table");
            return node(op <= ACTION_STORE_VECTOR3 ? ExprKind::Vector : ExprKind::Matrix, c, depth + 1, blockSize,
                        outer);
        case ExprKind::Reference:
            return reference(int32_t(op), c, depth + 1, blockSize, outer);
        }
        return fail("unknown result kind");
    }

private:
    // Keeps the first message: a string that already has text is left as it is, so an outer check
    // failing afterwards does not replace the innermost cause. The constant false result lets
    // callers return it directly.
    bool fail(const std::string& message) {
        if (m_error != nullptr && m_error->empty())
            *m_error = message;
        return false;
    }

    bool take(ExprCursor& c, uint32_t* value) {
        if (!has(c, 1))
            return fail("expression runs past its data");
        *value = *c++;
        return true;
    }

    // Compares word counts instead of forming an end pointer, so a huge count cannot overflow the
    // address. Leftover bytes that make no full word do not count: 10 bytes hold 2 words.
    bool has(ExprCursor c, uint64_t words) const {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(c);
        return at >= m_check.dataBegin && at <= m_check.dataEnd &&
               words <= uint64_t(m_check.dataEnd - at) / sizeof(uint32_t);
    }

    bool skip(ExprCursor& c, uint64_t words) {
        if (!has(c, words))
            return fail("expression runs past its data");
        c += words;
        return true;
    }

    bool field(ExprCursor& c, uint32_t blockSize, uint32_t width) {
        uint32_t o = 0;
        if (!take(c, &o))
            return false;
        // The sum is taken in 64 bits so that a large offset cannot wrap. In a 24-byte block a
        // 16-byte vector fits at offset 8 but not at 12.
        if (o % 4 != 0 || uint64_t(o) + width > blockSize)
            return fail("field offset " + std::to_string(o) + " outside the input block");
        return true;
    }

    static bool listed(const uint32_t* list, uint32_t count, uint32_t o) {
        for (uint32_t i = 0; i < count; ++i)
            if (list[i] == o)
                return true;
        return false;
    }

    // A pointer or link read: allowed only in the expression's own block at an offset the owner named.
    bool linkField(ExprCursor& c, bool outer, bool pointer) {
        uint32_t o = 0;
        if (!take(c, &o))
            return false;
        bool ok = outer && (pointer ? listed(m_check.pointerOffsets, m_check.pointerCount, o)
                                    : listed(m_check.relativeOffsets, m_check.relativeCount, o));
        if (!ok)
            return fail(std::string(pointer ? "pointer" : "link") + " read at offset " + std::to_string(o) +
                        " where the binder placed none");
        return true;
    }

    bool constant(ExprCursor& c, uint32_t floats) {
        // Taken before the read, since the offset is relative to its own word, just as the
        // evaluators resolve it.
        const uint8_t* at = reinterpret_cast<const uint8_t*>(c);
        uint32_t offset = 0;
        if (!take(c, &offset))
            return false;
        // The offset is compared with the remaining bytes first, so the subtraction that follows
        // cannot go below zero.
        if (offset % 4 != 0 || offset > uint64_t(m_check.dataEnd - at) ||
            uint64_t(m_check.dataEnd - at) - offset < floats * sizeof(float))
            return fail("constant outside the expression data");
        return true;
    }

    // e, count n, length L, then L words: n segments {key, length m, node of m words} and a default.
    bool selection(ExprKind kind, ExprCursor& c, int depth, uint32_t blockSize, bool outer, bool keyNodes) {
        uint32_t count = 0, length = 0;
        if (!node(ExprKind::Scalar, c, depth, blockSize, outer) || !take(c, &count) || !take(c, &length))
            return false;
        ExprCursor body = c;
        // Moves c to the claimed end while body walks the real contents, and the two must meet at
        // the close. For one literal key with two-word constant nodes the length is 1 + 1 + 2 + 2
        // = 6.
        if (!skip(c, length))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (keyNodes ? !node(ExprKind::Scalar, body, depth, blockSize, outer) : !skip(body, 1))
                return false;
            uint32_t m = 0;
            if (!take(body, &m))
                return false;
            ExprCursor start = body;
            if (!node(kind, body, depth, blockSize, outer))
                return false;
            // The evaluator jumps over rejected segments by this stored length, so a mismatch
            // would land it in the middle of a node. Every branch is walked here because the one
            // chosen depends on run-time input.
            if (uint64_t(body - start) != m)
                return fail("selection segment length does not match its node");
            // The nodes are bounded by the end of the data rather than by this block, so a segment
            // could otherwise continue into the words of the next sibling.
            if (body > c)
                return fail("selection runs past its stored length");
        }
        if (!node(kind, body, depth, blockSize, outer))
            return false;
        if (body != c)
            return fail("selection length does not match its segments");
        return true;
    }

    bool nodes(ExprKind kind, ExprCursor& c, int depth, uint32_t blockSize, bool outer, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            if (!node(kind, c, depth, blockSize, outer))
                return false;
        return true;
    }

    bool scalar(int32_t op, ExprCursor& c, int depth, uint32_t size, bool outer) {
        const ExprKind S = ExprKind::Scalar, V = ExprKind::Vector;
        uint32_t n = 0;
        switch (op) {
        case SCALAR_CONST:
            return skip(c, 1);
        case SCALAR_FIELD:
            return field(c, size, 4);
        case SCALAR_RANDOM:
            return skip(c, 2);
        case SCALAR_NOISE:
        case SCALAR_NOISE_SIGNED:
            if (!node(S, c, depth, size, outer) || !skip(c, 1) || !take(c, &n))
                return false;
            if (n > kMaxExpressionOctaves)
                return fail("noise of " + std::to_string(n) + " octaves");
            return true;
        case SCALAR_WITH_VALUE:
            // The second node sees a block of a single float, where offset 0 is the one field that
            // fits, and pointer and link reads are refused inside it.
            return node(S, c, depth, size, outer) && node(S, c, depth, sizeof(float), false);
        case SCALAR_CALL:
            if (!take(c, &n))
                return false;
            if (n > kMaxCallArguments)
                return fail("call with " + std::to_string(n) + " arguments (at most 8)");
            // The body's block is as large as the arguments passed: three arguments make 12 bytes,
            // so offsets 0, 4 and 8 are valid.
            return nodes(S, c, depth, size, outer, n) && node(S, c, depth, n * uint32_t(sizeof(float)), false);
        case SCALAR_NEGATE:
        case SCALAR_SQUARE:
        case SCALAR_CUBE:
        case SCALAR_SQRT:
        case SCALAR_SIN:
        case SCALAR_COS:
        case SCALAR_TAN:
        case SCALAR_EXP:
        case SCALAR_LOG:
            return node(S, c, depth, size, outer);
        case SCALAR_WRAP:
        case SCALAR_ADD:
        case SCALAR_SUB:
        case SCALAR_MUL:
        case SCALAR_DIV:
        case SCALAR_MAX:
        case SCALAR_MIN:
            return nodes(S, c, depth, size, outer, 2);
        case SCALAR_WRAP_CONST:
        case SCALAR_ADD_CONST:
        case SCALAR_MUL_CONST:
        case SCALAR_MAX_CONST:
        case SCALAR_MIN_CONST:
            return node(S, c, depth, size, outer) && skip(c, 1);
        case SCALAR_SUM:
        case SCALAR_PRODUCT:
            return take(c, &n) && nodes(S, c, depth, size, outer, n == 0 ? 1 : n);
        case SCALAR_POLYNOMIAL:
            return take(c, &n) && node(S, c, depth, size, outer) && skip(c, n == 0 ? 1 : n);
        case SCALAR_IF_NOT_NEGATIVE: {
            if (!node(S, c, depth, size, outer) || !take(c, &n))
                return false;
            ExprCursor start = c;
            if (!node(S, c, depth, size, outer))
                return false;
            // The evaluator skips the body by this length even when it also evaluates it, so it
            // must equal the node's real size.
            if (uint64_t(c - start) != n)
                return fail("conditional body length does not match its node");
            return true;
        }
        case SCALAR_SELECT:
        case SCALAR_SELECT_BY_EXPR:
            return selection(S, c, depth, size, outer, op == SCALAR_SELECT_BY_EXPR);
        case SCALAR_LINEAR_TABLE:
            if (!node(S, c, depth, size, outer) || !take(c, &n))
                return false;
            if (n == 0)
                return fail("linear table without points");
            return skip(c, 2 * uint64_t(n));
        case SCALAR_CUBIC_SEGMENTS:
            if (!node(S, c, depth, size, outer) || !take(c, &n))
                return false;
            if (n == 0)
                return fail("cubic table without segments");
            // Five words per segment, plus the start value in front and the final value behind.
            return skip(c, 5 * uint64_t(n) + 2);
        case SCALAR_FIELD_RATIO3:
        case SCALAR_FIELD_RATIO5:
        case SCALAR_FIELD_RATIO7:
            // Gives 3, 5 and 7 fields, which relies on the three ratio opcodes having consecutive
            // values.
            for (int i = 0; i < 3 + 2 * (op - SCALAR_FIELD_RATIO3); ++i)
                if (!field(c, size, 4))
                    return false;
            return true;
        case SCALAR_LENGTH:
        case SCALAR_LENGTH_SQ:
            return node(V, c, depth, size, outer);
        case SCALAR_DOT:
        case SCALAR_DISTANCE:
        case SCALAR_DISTANCE_SQ:
            return nodes(V, c, depth, size, outer, 2);
        case SCALAR_AFTER_ACTION:
            return node(ExprKind::Action, c, depth, size, outer) && node(S, c, depth, size, outer);
        case SCALAR_IN_RELATIVE:
        case SCALAR_IN_POINTER:
            // The rest of the node is checked against the nested block size with outer off, so a
            // linked block cannot lead on to a further one.
            return linkField(c, outer, op == SCALAR_IN_POINTER) && node(S, c, depth, m_check.nestedBlockSize, false);
        case SCALAR_WAVE:
            if (!node(S, c, depth, size, outer) || !skip(c, 1) || !take(c, &n))
                return false;
            if (n == 0 || n > kMaxExpressionOctaves)
                return fail("wave of " + std::to_string(n) + " octaves");
            return skip(c, 2);
        default:
            return fail("scalar opcode " + std::to_string(op) + " outside its table");
        }
    }

    bool vector(int32_t op, ExprCursor& c, int depth, uint32_t size, bool outer) {
        const ExprKind S = ExprKind::Scalar, V = ExprKind::Vector, A = ExprKind::Angle;
        uint32_t n = 0;
        if (op >= VECTOR_REGISTER0 && op <= VECTOR_REGISTER11)
            return true;
        switch (op) {
        case VECTOR_COPY:
        case VECTOR_NORMALIZE:
            return node(V, c, depth, size, outer);
        case VECTOR_CONST:
            return constant(c, 4);
        case VECTOR_FIELD:
            return field(c, size, 16);
        case VECTOR_ADD:
        case VECTOR_SUB:
        case VECTOR_CROSS:
        case VECTOR_PROJECT_ON_AXIS:
        case VECTOR_PROJECT_ON_PLANE:
        case VECTOR_MUL:
            return nodes(V, c, depth, size, outer, 2);
        case VECTOR_PROJECT_ON_LINE:
        case VECTOR_PROJECT_ON_PLANE_AT:
            return nodes(V, c, depth, size, outer, 3);
        case VECTOR_WEIGHTED_SUM:
        case VECTOR_WEIGHTED_SUM_BY_EXPR:
            if (!take(c, &n))
                return false;
            // Treats a count of 0 as one pair, matching the loop in evalVector, so that both
            // consume the same words.
            for (uint32_t k = 0; k < (n == 0 ? 1u : n); ++k) {
                if (!node(V, c, depth, size, outer))
                    return false;
                if (op == VECTOR_WEIGHTED_SUM ? !skip(c, 1) : !node(S, c, depth, size, outer))
                    return false;
            }
            return true;
        case VECTOR_SCALE:
            return node(V, c, depth, size, outer) && node(S, c, depth, size, outer);
        case VECTOR_SCALE_CONST:
            return node(V, c, depth, size, outer) && skip(c, 1);
        case VECTOR_TRANSFORM:
            return node(V, c, depth, size, outer) && node(ExprKind::Matrix, c, depth, size, outer);
        case VECTOR_ROTATE:
            return nodes(V, c, depth, size, outer, 2) && node(A, c, depth, size, outer);
        case VECTOR_ROTATE_ABOUT_POINT:
            return nodes(V, c, depth, size, outer, 3) && node(A, c, depth, size, outer);
        case VECTOR_COMPOSE:
            return nodes(S, c, depth, size, outer, 3) && skip(c, 1);
        case VECTOR_SPHERICAL:
            return nodes(A, c, depth, size, outer, 2) && node(S, c, depth, size, outer) && skip(c, 1);
        case VECTOR_CYLINDRICAL:
            return node(A, c, depth, size, outer) && nodes(S, c, depth, size, outer, 2) && skip(c, 1);
        case VECTOR_SELECT:
        case VECTOR_SELECT_BY_EXPR:
            return selection(V, c, depth, size, outer, op == VECTOR_SELECT_BY_EXPR);
        case VECTOR_AFTER_ACTION:
            return node(ExprKind::Action, c, depth, size, outer) && node(V, c, depth, size, outer);
        case VECTOR_IN_RELATIVE:
        case VECTOR_IN_POINTER:
            return linkField(c, outer, op == VECTOR_IN_POINTER) && node(V, c, depth, m_check.nestedBlockSize, false);
        case VECTOR_FROM_OBJECT: {
            // Only an object pointer the binder placed names an operation table.
            uint32_t ref = 0;
            // Reads the reference opcode by hand instead of calling node(), because just one of
            // the reference forms is acceptable here.
            if (!take(c, &ref))
                return false;
            if (int32_t(ref) != REF_POINTER)
                return fail("vector from an object not named by a placed pointer");
            return linkField(c, outer, true);
        }
        default:
            return fail("vector opcode " + std::to_string(op) + " outside its table");
        }
    }

    bool matrix(int32_t op, ExprCursor& c, int depth, uint32_t size, bool outer) {
        const ExprKind V = ExprKind::Vector, M = ExprKind::Matrix;
        switch (op) {
        case MATRIX_COPY:
        case MATRIX_INVERSE:
        case MATRIX_TRANSPOSE:
            return node(M, c, depth, size, outer);
        case MATRIX_CONST:
            return constant(c, 16);
        case MATRIX_FIELD:
            return field(c, size, 64);
        case MATRIX_IDENTITY:
        case MATRIX_REGISTER_A:
        case MATRIX_REGISTER_B:
            return true;
        case MATRIX_MUL:
            return nodes(M, c, depth, size, outer, 2);
        case MATRIX_SCALE_COLUMNS:
        case MATRIX_TRANSLATE:
            return node(M, c, depth, size, outer) && node(V, c, depth, size, outer);
        case MATRIX_ROTATE:
            return node(M, c, depth, size, outer) && node(V, c, depth, size, outer) &&
                   node(ExprKind::Angle, c, depth, size, outer);
        case MATRIX_SCALING:
            return node(V, c, depth, size, outer);
        case MATRIX_ROTATION:
            return node(V, c, depth, size, outer) && node(ExprKind::Angle, c, depth, size, outer);
        case MATRIX_ROWS:
            return nodes(V, c, depth, size, outer, 4);
        case MATRIX_SELECT:
        case MATRIX_SELECT_BY_EXPR:
            return selection(M, c, depth, size, outer, op == MATRIX_SELECT_BY_EXPR);
        case MATRIX_AFTER_ACTION:
            return node(ExprKind::Action, c, depth, size, outer) && node(M, c, depth, size, outer);
        case MATRIX_IN_RELATIVE:
        case MATRIX_IN_POINTER:
            return linkField(c, outer, op == MATRIX_IN_POINTER) && node(M, c, depth, m_check.nestedBlockSize, false);
        default:
            return fail("matrix opcode " + std::to_string(op) + " outside its table");
        }
    }

    bool angle(int32_t op, ExprCursor& c, int depth, uint32_t size, bool outer) {
        switch (op) {
        case ANGLE_CONST:
            return skip(c, 2);
        case ANGLE_RADIANS:
            return node(ExprKind::Scalar, c, depth, size, outer);
        case ANGLE_BETWEEN:
        case ANGLE_BETWEEN_UNIT:
            return nodes(ExprKind::Vector, c, depth, size, outer, 2);
        default:
            return fail("angle opcode " + std::to_string(op) + " outside its table");
        }
    }

    bool reference(int32_t op, ExprCursor& c, int depth, uint32_t size, bool outer) {
        switch (op) {
        case REF_POINTER:
            return linkField(c, outer, true);
        case REF_FIELD_ADDRESS:
            // A width of 0 is enough because only the address is formed; no bytes are read through
            // it here.
            return field(c, size, 0);
        case REF_RELATIVE_ADDRESS:
            return linkField(c, outer, false);
        case REF_IN_RELATIVE:
        case REF_IN_POINTER:
            return linkField(c, outer, op == REF_IN_POINTER) &&
                   node(ExprKind::Reference, c, depth, m_check.nestedBlockSize, false);
        default:
            return fail("reference opcode " + std::to_string(op) + " outside its table");
        }
    }

    // Held by reference, so the description must outlive the checker; checkExpression keeps both
    // alive for the single call.
    const S_EXPR_CHECK& m_check;
    std::string* m_error;
};

} // namespace

// Checks one expression starting at words and reports its length in words. Words behind the root
// node are not an error, so a caller can use the count to find where the expression ends. On
// failure wordCount is left untouched, and both output pointers may be null.
bool checkExpression(ExprKind kind, const uint32_t* words, const S_EXPR_CHECK& check, uint32_t* wordCount,
                     std::string* error) {
    ExpressionChecker checker(check, error);
    ExprCursor cursor = words;
    if (!checker.node(kind, cursor, 0, check.blockSize, true))
        return false;
    if (wordCount != nullptr)
        *wordCount = uint32_t(cursor - words);
    return true;
}

} // namespace vxgl
