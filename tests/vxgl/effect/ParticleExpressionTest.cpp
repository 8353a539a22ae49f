// The expression interpreter over words built by the particle writer, one table per result kind,
// and the checker that runs once at binding.
#include "vxgl/effect/ParticleExpression.h"

#include "ParticleWriter.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/ParticleCurves.h"
#include "vxgl/effect/ParticleModule.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vxgl;
using particlefile::ExprWords;

// An input block of floats (a particle record in the interpreter's eyes).
struct Block {
    // Zero-filled so that a case sets just the slots it needs. An operand gives a byte offset, so
    // offset 16 is f[4]. The 16-byte alignment of the array keeps the vectors at offsets 16 and 32
    // aligned too.
    alignas(16) float f[32] = {};
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(f); }
};

// The bounds point straight into w.words, so w must outlive the returned check and must not grow
// before the check is used. The default block size is the 128 bytes of Block::f. No pointer or
// link offsets are filled in here; tests that need them add them to the returned value.
S_EXPR_CHECK checkOver(const ExprWords& w, uint32_t blockSize = sizeof(Block::f)) {
    S_EXPR_CHECK check;
    check.dataBegin = reinterpret_cast<const uint8_t*>(w.words.data());
    check.dataEnd = check.dataBegin + w.words.size() * 4;
    check.blockSize = blockSize;
    return check;
}

// Evaluates one scalar node, checks it first, and checks that the cursor ends behind it.
float scalarOf(const ExprWords& w, const Block& block, size_t words) {
    // The word count is compared twice, once as the checker counts it and once as the evaluator's
    // cursor moves, so the two cannot drift apart unnoticed. EXPECT is used because gtest's ASSERT
    // macros need a void function. Pass the length of the expression alone, without any constants
    // placed behind it.
    std::string error;
    uint32_t count = 0;
    EXPECT_TRUE(checkExpression(ExprKind::Scalar, w.words.data(), checkOver(w), &count, &error)) << error;
    EXPECT_EQ(count, words);
    ExprCursor cursor = w.words.data();
    // evalScalar takes the cursor by reference and moves it past the node, which is what the next
    // check measures.
    float value = evalScalar(cursor, block.bytes());
    EXPECT_EQ(size_t(cursor - w.words.data()), words);
    return value;
}

// x = field 0 of the block, then whatever the case appends.
struct ScalarCase {
    // Printed with each failure in the loop, since a table row has no line of its own in the
    // message.
    const char* name;
    std::function<void(ExprWords&)> build;
    // Written to f[0] before evaluation. A case that ignores it, such as "length", passes 0.
    float x;
    // NaN here means that the result must be NaN. Zero also fixes the sign of the result, so -0.0f
    // and 0.0f are different expectations.
    float expected;
};

// Two words, the opcode and byte offset 0, so it reads whatever f[0] holds at evaluation time.
void fieldX(ExprWords& w) { w.op(SCALAR_FIELD).u(0); }

// Builds a select whose segments give 100, 200 and so on, with -1 as the default, so the result
// tells which branch ran. The first key greater than x wins: with keys 1 and 2, x = 0.5 gives 100,
// x = 1 gives 200 and x = 2 gives -1. NaN is below no key and also ends at the default.
void select(ExprWords& w, bool byExpr, std::initializer_list<float> keys) {
    w.op(byExpr ? SCALAR_SELECT_BY_EXPR : SCALAR_SELECT);
    fieldX(w);
    w.u(uint32_t(keys.size()));
    // A length word counts the words behind it, not itself. For two plain keys each segment takes
    // 4 words (key, length, constant of 2) and the default takes 2, so this one closes at 10.
    size_t length = w.hole();
    float value = 100.0f;
    for (float key : keys) {
        if (byExpr)
            w.op(SCALAR_CONST).f(key);
        else
            w.f(key);
        // The segment's own length follows its key, which lets the evaluator step over a body it
        // does not choose. It covers the body alone, 2 words here.
        size_t m = w.hole();
        w.op(SCALAR_CONST).f(value);
        w.close(m);
        value += 100.0f;
    }
    w.op(SCALAR_CONST).f(-1.0f);
    // Closed after the default, because the outer length spans the segments and the default
    // together.
    w.close(length);
}

TEST(ParticleExpressionTest, ScalarOperations) {
    // NaN inputs pin down which way each comparison falls: a select ends at its default, a linear
    // table gives its last value, and the not-negative test runs its body.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Some rows worked through. The cubic at x = 3 lies in the segment starting at 2, so t = 1 and
    // 5 + 0*1 + 1*1 = 6. The polynomial's coefficients ascend: 1 + 2*2 + 3*4 = 17, and a count of
    // 0 still carries one coefficient. A zero divisor of either sign is replaced by the smallest
    // positive normal float, so 0 / -0 gives +0. In "call" the arguments 3 and 5 become the body's
    // block at offsets 0 and 4, so the subtraction gives 5 - 3 = 2.
    const std::vector<ScalarCase> cases = {
        {"select key 1 exclusive", [](ExprWords& w) { select(w, false, {1.0f, 2.0f}); }, 1.0f, 200.0f},
        {"select below first", [](ExprWords& w) { select(w, false, {1.0f, 2.0f}); }, 0.5f, 100.0f},
        {"select at last key", [](ExprWords& w) { select(w, false, {1.0f, 2.0f}); }, 2.0f, -1.0f},
        {"select NaN", [](ExprWords& w) { select(w, false, {1.0f, 2.0f}); }, nan, -1.0f},
        {"select by expr", [](ExprWords& w) { select(w, true, {1.0f, 2.0f}); }, 1.5f, 200.0f},
        {"linear below", [](ExprWords& w) { w.op(SCALAR_LINEAR_TABLE); fieldX(w); w.u(2).f(0).f(10).f(1).f(20); }, -5.0f, 10.0f},
        {"linear middle", [](ExprWords& w) { w.op(SCALAR_LINEAR_TABLE); fieldX(w); w.u(2).f(0).f(10).f(1).f(20); }, 0.5f, 15.0f},
        {"linear end", [](ExprWords& w) { w.op(SCALAR_LINEAR_TABLE); fieldX(w); w.u(2).f(0).f(10).f(1).f(20); }, 1.0f, 20.0f},
        {"linear NaN", [](ExprWords& w) { w.op(SCALAR_LINEAR_TABLE); fieldX(w); w.u(2).f(0).f(10).f(1).f(20); }, nan, 20.0f},
        // Segments [0, 2) and [2, 4): the second starts at 2, so x = 2 gives its c0.
        {"cubic local t", [](ExprWords& w) { w.op(SCALAR_CUBIC_SEGMENTS); fieldX(w); w.u(2).f(0).f(2).f(1).f(1).f(0).f(0).f(4).f(5).f(0).f(1).f(0).f(9); }, 2.0f, 5.0f},
        {"cubic quadratic", [](ExprWords& w) { w.op(SCALAR_CUBIC_SEGMENTS); fieldX(w); w.u(2).f(0).f(2).f(1).f(1).f(0).f(0).f(4).f(5).f(0).f(1).f(0).f(9); }, 3.0f, 6.0f},
        {"cubic before", [](ExprWords& w) { w.op(SCALAR_CUBIC_SEGMENTS); fieldX(w); w.u(2).f(0).f(2).f(1).f(1).f(0).f(0).f(4).f(5).f(0).f(1).f(0).f(9); }, -1.0f, 1.0f},
        {"cubic last", [](ExprWords& w) { w.op(SCALAR_CUBIC_SEGMENTS); fieldX(w); w.u(2).f(0).f(2).f(1).f(1).f(0).f(0).f(4).f(5).f(0).f(1).f(0).f(9); }, 4.0f, 9.0f},
        {"wrap -30", [](ExprWords& w) { w.op(SCALAR_WRAP_CONST); fieldX(w); w.f(360); }, -30.0f, 330.0f},
        {"wrap 725", [](ExprWords& w) { w.op(SCALAR_WRAP_CONST); fieldX(w); w.f(360); }, 725.0f, 5.0f},
        {"wrap period 0", [](ExprWords& w) { w.op(SCALAR_WRAP_CONST); fieldX(w); w.f(0); }, -7.0f, -7.0f},
        {"wrap far out", [](ExprWords& w) { w.op(SCALAR_WRAP_CONST); fieldX(w); w.f(360); }, 3.6e9f + 90.0f, std::fmod(3.6e9f + 90.0f, 360.0f)},
        {"wrap by abs", [](ExprWords& w) { w.op(SCALAR_WRAP); fieldX(w); w.op(SCALAR_CONST).f(-10); }, 25.0f, 5.0f},
        {"div by 0", [](ExprWords& w) { w.op(SCALAR_DIV).op(SCALAR_CONST).f(1); fieldX(w); }, 0.0f, 1.0f / 1.1754944e-38f},
        {"div by -0", [](ExprWords& w) { w.op(SCALAR_DIV).op(SCALAR_CONST).f(0); fieldX(w); }, -0.0f, 0.0f},
        {"sum n=1", [](ExprWords& w) { w.op(SCALAR_SUM).u(1); fieldX(w); }, 4.0f, 4.0f},
        {"product n=3", [](ExprWords& w) { w.op(SCALAR_PRODUCT).u(3); fieldX(w); fieldX(w); w.op(SCALAR_CONST).f(2); }, 3.0f, 18.0f},
        {"polynomial", [](ExprWords& w) { w.op(SCALAR_POLYNOMIAL).u(3); fieldX(w); w.f(1).f(2).f(3); }, 2.0f, 17.0f},
        {"polynomial n=0", [](ExprWords& w) { w.op(SCALAR_POLYNOMIAL).u(0); fieldX(w); w.f(7); }, 2.0f, 7.0f},
        {"if x=0 runs body", [](ExprWords& w) { w.op(SCALAR_IF_NOT_NEGATIVE); fieldX(w); size_t l = w.hole(); w.op(SCALAR_CONST).f(8); w.close(l); }, 0.0f, 8.0f},
        {"if x<0 gives 0", [](ExprWords& w) { w.op(SCALAR_IF_NOT_NEGATIVE); fieldX(w); size_t l = w.hole(); w.op(SCALAR_CONST).f(8); w.close(l); }, -1.0f, 0.0f},
        {"if NaN runs body", [](ExprWords& w) { w.op(SCALAR_IF_NOT_NEGATIVE); fieldX(w); size_t l = w.hole(); w.op(SCALAR_CONST).f(8); w.close(l); }, nan, 8.0f},
        {"max const", [](ExprWords& w) { w.op(SCALAR_MAX_CONST); fieldX(w); w.f(3); }, 1.0f, 3.0f},
        {"max NaN keeps x", [](ExprWords& w) { w.op(SCALAR_MAX_CONST); fieldX(w); w.f(3); }, nan, nan},
        {"min", [](ExprWords& w) { w.op(SCALAR_MIN); fieldX(w); w.op(SCALAR_CONST).f(3); }, 1.0f, 1.0f},
        {"min NaN second", [](ExprWords& w) { w.op(SCALAR_MIN).op(SCALAR_CONST).f(3); fieldX(w); }, nan, nan},
        {"with value", [](ExprWords& w) { w.op(SCALAR_WITH_VALUE); fieldX(w); w.op(SCALAR_MUL).op(SCALAR_FIELD).u(0).op(SCALAR_FIELD).u(0); }, 3.0f, 9.0f},
        {"call", [](ExprWords& w) { w.op(SCALAR_CALL).u(2); fieldX(w); w.op(SCALAR_CONST).f(5); w.op(SCALAR_SUB).op(SCALAR_FIELD).u(4).op(SCALAR_FIELD).u(0); }, 3.0f, 2.0f},
        {"field ratio", [](ExprWords& w) { w.op(SCALAR_FIELD_RATIO3).u(0).u(4).u(8); }, 6.0f, 6.0f * 2.0f / 4.0f},
        {"wave", [](ExprWords& w) { w.op(SCALAR_WAVE); fieldX(w); w.f(1).u(2).f(1).f(0); }, 0.5f, std::sin(0.5f) + 0.5f * std::sin(1.0f)},
        {"negate 0", [](ExprWords& w) { w.op(SCALAR_NEGATE); fieldX(w); }, 0.0f, -0.0f},
        {"length", [](ExprWords& w) { w.op(SCALAR_LENGTH).op(VECTOR_FIELD).u(16); }, 0.0f, 5.0f},
        {"distance sq", [](ExprWords& w) { w.op(SCALAR_DISTANCE_SQ).op(VECTOR_FIELD).u(16).op(VECTOR_FIELD).u(32); }, 0.0f, 9.0f + 16.0f + 1.0f},
    };
    for (const ScalarCase& c : cases) {
        ExprWords w;
        c.build(w);
        Block block;
        // Slots 0 to 2 also feed "field ratio", which reads offsets 0, 4 and 8: 6 * 2 / 4 = 3.
        block.f[0] = c.x;
        block.f[1] = 2.0f;
        block.f[2] = 4.0f;
        // The fourth component of 1 is there to be ignored: the length of (3, 4, 0, 1) must come
        // out as 5.
        block.f[4] = 3.0f; // vector at 16: (3, 4, 0, 1)
        block.f[5] = 4.0f;
        block.f[7] = 1.0f;
        block.f[8] = 0.0f; // vector at 32: (0, 0, 1, 0)
        block.f[10] = 1.0f;
        // Two copies back to back: one cursor evaluates both.
        size_t words = w.words.size();
        // The insert below reads from w and not from twice, because inserting a vector's own range
        // into itself is undefined.
        ExprWords twice = w;
        twice.words.insert(twice.words.end(), w.words.begin(), w.words.end());
        float value = scalarOf(w, block, words);
        ExprCursor cursor = twice.words.data();
        // The first copy alone is evaluated. With valid words following it, an evaluation that
        // reads too far shows up as a wrong cursor position and does not run off the buffer.
        evalScalar(cursor, block.bytes());
        EXPECT_EQ(size_t(cursor - twice.words.data()), words) << c.name;
        // NaN compares unequal to everything, itself included, so EXPECT_NEAR cannot be used for
        // it.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(value)) << c.name;
        } else {
            // The tolerance is mostly relative, since expected values run from 0 up to about
            // 8.5e37 for "div by 0". The small absolute part covers expected values at or near
            // zero.
            EXPECT_NEAR(value, c.expected, std::fabs(c.expected) * 2e-3f + 1e-5f) << c.name;
        }
        // True for -0.0f as well, as the two zeros compare equal. The sign bit is what separates
        // "negate 0" from "div by -0".
        if (c.expected == 0.0f) {
            EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.name;
        }
    }
}

TEST(ParticleExpressionTest, RandomAndNoiseUseTheSharedGenerator) {
    // The generator's state is shared, so the seed has to be set right before the evaluation that
    // draws from it. A draw in between would shift the sequence.
    setNoiseSeed(0);
    ExprWords w;
    // Centre 10 and spread 2: a draw of -1 gives 10 - 2 = 8.
    w.op(SCALAR_RANDOM).f(10.0f).f(2.0f);
    Block block;
    // The first step after seed 0 is 0.0, mapped to -1.
    EXPECT_FLOAT_EQ(scalarOf(w, block, 3), 8.0f);
    ExprWords noise;
    noise.op(SCALAR_NOISE);
    fieldX(noise);
    // The input is scaled before the lookup, 0.1 * 2 = 0.2, which is the argument given to
    // fractalValueNoise below. The 3 is passed on unchanged.
    noise.f(2.0f).u(3);
    block.f[0] = 0.1f;
    EXPECT_FLOAT_EQ(scalarOf(noise, block, 5), fractalValueNoise(0.2f, 3));
}

using Vec = std::array<float, 4>;

// Checks and evaluates a vector node and returns its value as a copy. The cursor's end is not
// tested, since constants placed by placeConstant are part of the same word vector.
Vec vectorOf(const ExprWords& w, const Block& block) {
    std::string error;
    EXPECT_TRUE(checkExpression(ExprKind::Vector, w.words.data(), checkOver(w), nullptr, &error)) << error;
    ExprCursor cursor = w.words.data();
    // Filled with -9, which no case expects, so a component that an operation leaves unwritten
    // does not pass by luck.
    alignas(16) float out[4] = {-9, -9, -9, -9};
    // The result must be read through the returned pointer. A node that only refers to storage,
    // such as VECTOR_FIELD, hands back that storage and leaves out untouched.
    const float* r = evalVector(cursor, block.bytes(), out);
    return {r[0], r[1], r[2], r[3]};
}

// The tolerance is absolute, unlike in the scalar table, as the values compared here are small.
void expectVec(const Vec& got, const Vec& want, const char* name) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 2e-3f) << name << " component " << i;
}

// Writes the opcode with one open operand word and remembers which four floats belong to it. The
// caller must run placeConstant over the list once the whole expression is written, and before
// checking or evaluating it; until then the operand is not filled in.
void vconst(ExprWords& w, std::vector<std::pair<size_t, std::vector<float>>>& pending, Vec v) {
    w.op(VECTOR_CONST);
    pending.push_back({w.hole(), {v[0], v[1], v[2], v[3]}});
}

TEST(ParticleExpressionTest, VectorOperations) {
    struct Case {
        const char* name;
        std::function<void(ExprWords&, std::vector<std::pair<size_t, std::vector<float>>>&)> build;
        Vec expected;
    };
    // ANGLE_CONST holds cosine then sine, so (0, 1) is a quarter turn, which takes +x to -z about
    // the y axis. About the point (1, 0, 0), the vector (2, 0, 0) has offset (1, 0, 0), turns to
    // (0, 0, -1) and lands on (1, 0, -1). The fourth component tells the operations apart:
    // rotation, projection and normalisation keep it, a cross product sets it to 0, while scaling
    // and weighted sums treat it like the others, as in 2 * 4 + -1 * 0 = 8.
    const std::vector<Case> cases = {
        {"cross", [](ExprWords& w, auto& p) { w.op(VECTOR_CROSS); vconst(w, p, {1, 0, 0, 7}); vconst(w, p, {0, 1, 0, 9}); }, {0, 0, 1, 0}},
        {"rotate", [](ExprWords& w, auto& p) { w.op(VECTOR_ROTATE); vconst(w, p, {1, 0, 0, 5}); vconst(w, p, {0, 1, 0, 0}); w.op(ANGLE_CONST).f(0).f(1); }, {0, 0, -1, 5}},
        {"rotate about point", [](ExprWords& w, auto& p) { w.op(VECTOR_ROTATE_ABOUT_POINT); vconst(w, p, {2, 0, 0, 5}); vconst(w, p, {0, 1, 0, 0}); vconst(w, p, {1, 0, 0, 0}); w.op(ANGLE_CONST).f(0).f(1); }, {1, 0, -1, 5}},
        {"spherical", [](ExprWords& w, auto&) { w.op(VECTOR_SPHERICAL).op(ANGLE_CONST).f(0).f(1).op(ANGLE_CONST).f(0).f(1).op(SCALAR_CONST).f(2).f(3); }, {2, 0, 0, 3}},
        {"spherical pole", [](ExprWords& w, auto&) { w.op(VECTOR_SPHERICAL).op(ANGLE_CONST).f(0).f(1).op(ANGLE_CONST).f(1).f(0).op(SCALAR_CONST).f(2).f(3); }, {0, 2, 0, 3}},
        {"cylindrical", [](ExprWords& w, auto&) { w.op(VECTOR_CYLINDRICAL).op(ANGLE_CONST).f(1).f(0).op(SCALAR_CONST).f(4).op(SCALAR_CONST).f(2).f(1); }, {0, 4, 2, 1}},
        {"plane at", [](ExprWords& w, auto& p) { w.op(VECTOR_PROJECT_ON_PLANE_AT); vconst(w, p, {3, 9, 4, 1}); vconst(w, p, {0, 1, 0, 0}); vconst(w, p, {0, 5, 0, 0}); }, {3, 5, 4, 1}},
        {"plane", [](ExprWords& w, auto& p) { w.op(VECTOR_PROJECT_ON_PLANE); vconst(w, p, {3, 9, 4, 1}); vconst(w, p, {0, 1, 0, 0}); }, {3, 0, 4, 1}},
        {"line", [](ExprWords& w, auto& p) { w.op(VECTOR_PROJECT_ON_LINE); vconst(w, p, {3, 9, 4, 1}); vconst(w, p, {0, 1, 0, 0}); vconst(w, p, {1, 1, 1, 0}); }, {1, 9, 1, 1}},
        {"normalize", [](ExprWords& w, auto& p) { w.op(VECTOR_NORMALIZE); vconst(w, p, {3, 0, 4, 7}); }, {0.6f, 0, 0.8f, 7}},
        {"weighted sum", [](ExprWords& w, auto& p) { w.op(VECTOR_WEIGHTED_SUM).u(2); vconst(w, p, {1, 2, 3, 4}); w.f(2); vconst(w, p, {1, 0, 0, 0}); w.f(-1); }, {1, 4, 6, 8}},
        {"scale by field", [](ExprWords& w, auto& p) { w.op(VECTOR_SCALE); vconst(w, p, {1, 2, 3, 4}); w.op(SCALAR_FIELD).u(0); }, {3, 6, 9, 12}},
        {"compose", [](ExprWords& w, auto&) { w.op(VECTOR_COMPOSE).op(SCALAR_FIELD).u(0).op(SCALAR_CONST).f(2).op(SCALAR_CONST).f(1).f(6); }, {3, 2, 1, 6}},
        {"field ref", [](ExprWords& w, auto&) { w.op(VECTOR_FIELD).u(16); }, {3, 4, 0, 1}},
        {"transform", [](ExprWords& w, auto& p) { w.op(VECTOR_TRANSFORM); vconst(w, p, {1, 0, 0, 1}); w.op(MATRIX_ROTATION); vconst(w, p, {0, 1, 0, 0}); w.op(ANGLE_CONST).f(0).f(1); }, {0, 0, -1, 1}},
        {"select", [](ExprWords& w, auto& p) { w.op(VECTOR_SELECT).op(SCALAR_FIELD).u(0).u(1); size_t l = w.hole(); w.f(5); size_t m = w.hole(); vconst(w, p, {1, 1, 1, 1}); w.close(m); vconst(w, p, {2, 2, 2, 2}); w.close(l); }, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        ExprWords w;
        std::vector<std::pair<size_t, std::vector<float>>> pending;
        c.build(w, pending);
        // Done after build, when the expression's length is final.
        for (auto& [at, values] : pending)
            w.placeConstant(at, values);
        Block block;
        // The scalar input of 3 drives "scale by field", "compose" and "select", where 3 < 5 picks
        // the first segment.
        block.f[0] = 3.0f;
        block.f[4] = 3.0f;
        block.f[5] = 4.0f;
        block.f[7] = 1.0f;
        expectVec(vectorOf(w, block), c.expected, c.name);
    }
}

// The registers keep their values from one evaluation to the next, so the steps below depend on
// their order: register 2 is stored first and read again as a matrix row later.
TEST(ParticleExpressionTest, RegistersAndMatrixRows) {
    Block block;
    block.f[4] = 1.5f;
    block.f[5] = 2.5f;
    block.f[6] = 3.5f;
    block.f[7] = 4.5f;
    // Store a copy of the field in register 2, then read it back in a later expression.
    ExprWords store;
    // The action runs before the scalar, whose constant 0 merely gives the expression a result.
    // VECTOR_COPY is needed because it writes its value into the destination it is given, here the
    // register, where a bare field would only return a pointer into the block.
    store.op(SCALAR_AFTER_ACTION).op(ACTION_STORE_VECTOR2).op(VECTOR_COPY).op(VECTOR_FIELD).u(16).op(SCALAR_CONST).f(0);
    scalarOf(store, block, store.words.size());
    ExprWords read;
    read.op(VECTOR_REGISTER0 + 2);
    expectVec(vectorOf(read, block), {1.5f, 2.5f, 3.5f, 4.5f}, "register 2");
    // A store whose operand only refers to storage leaves the register as it was.
    ExprWords bare;
    // Offset 32 holds zeros in this block, so a store that did take effect would turn register 2
    // into (0, 0, 0, 0).
    bare.op(SCALAR_AFTER_ACTION).op(ACTION_STORE_VECTOR2).op(VECTOR_FIELD).u(32).op(SCALAR_CONST).f(0);
    scalarOf(bare, block, bare.words.size());
    expectVec(vectorOf(read, block), {1.5f, 2.5f, 3.5f, 4.5f}, "register 2 after a bare store");

    // Rows built from copies; a bare field row leaves the output area's previous row.
    ExprWords rows;
    rows.op(MATRIX_ROWS);
    rows.op(VECTOR_COPY).op(VECTOR_FIELD).u(16);
    rows.op(VECTOR_FIELD).u(16);
    rows.op(VECTOR_COPY).op(VECTOR_REGISTER0 + 2);
    rows.op(VECTOR_COMPOSE).op(SCALAR_CONST).f(0).op(SCALAR_CONST).f(0).op(SCALAR_CONST).f(0).f(1);
    std::string error;
    ASSERT_TRUE(checkExpression(ExprKind::Matrix, rows.words.data(), checkOver(rows), nullptr, &error)) << error;
    alignas(16) float out[16];
    // The fill of 7 makes an untouched row visible: row 1 is a bare field, so out[4] to out[7]
    // must still be 7 afterwards.
    for (float& v : out)
        v = 7.0f;
    ExprCursor cursor = rows.words.data();
    const float* m = evalMatrix(cursor, block.bytes(), out);
    // The matrix is returned in the caller's buffer. Row r starts at out[4 * r], so out[10] is the
    // third component of row 2, read from register 2.
    EXPECT_EQ(m, out);
    EXPECT_EQ(out[1], 2.5f);
    EXPECT_EQ(out[4], 7.0f);
    EXPECT_EQ(out[7], 7.0f);
    EXPECT_EQ(out[10], 3.5f);
    EXPECT_EQ(out[15], 1.0f);
    // The expression has no placed constants, so its end is also the end of the word vector.
    EXPECT_EQ(cursor, rows.words.data() + rows.words.size());

    // Matrix register A holds a rotation; the row vector (1, 0, 0, 1) maps to (0, 0, -1, 1).
    ExprWords rotation;
    std::vector<std::pair<size_t, std::vector<float>>> pending;
    // Store and use sit in one expression: the action fills register A first, then the transform
    // reads it.
    rotation.op(VECTOR_AFTER_ACTION).op(ACTION_STORE_MATRIX_A).op(MATRIX_ROTATION);
    vconst(rotation, pending, {0, 1, 0, 0});
    rotation.op(ANGLE_CONST).f(0).f(1);
    rotation.op(VECTOR_TRANSFORM);
    vconst(rotation, pending, {1, 0, 0, 1});
    // Multiplying by the identity keeps the rotation as it is while still evaluating both operands
    // of the product.
    rotation.op(MATRIX_MUL).op(MATRIX_REGISTER_A).op(MATRIX_IDENTITY);
    for (auto& [at, values] : pending)
        rotation.placeConstant(at, values);
    expectVec(vectorOf(rotation, block), {0, 0, -1, 1}, "matrix register A");
    // An axis of length 2 is normalised before the rotation is built.
    ExprWords scaled;
    // The old entries refer to positions in the previous expression and would overwrite unrelated
    // words of this one.
    pending.clear();
    scaled.op(VECTOR_TRANSFORM);
    vconst(scaled, pending, {1, 0, 0, 1});
    // The inverse turns the other way, so (1, 0, 0) goes to +z where the plain rotation gave -z.
    // If the axis kept its length of 2, the result would not be a unit vector.
    scaled.op(MATRIX_INVERSE).op(MATRIX_ROTATION);
    vconst(scaled, pending, {0, 2, 0, 0});
    scaled.op(ANGLE_CONST).f(0).f(1);
    for (auto& [at, values] : pending)
        scaled.placeConstant(at, values);
    expectVec(vectorOf(scaled, block), {0, 0, 1, 1}, "inverse of a rotation about a long axis");
}

TEST(ParticleExpressionTest, GlueEvaluatesOneVectorOperandAndEnvelopesInPlace) {
    Block block;
    block.f[4] = 1.5f;
    block.f[5] = 2.5f;
    // Registers lie four floats apart, so this is component 1 of register 3. It is written
    // directly to make the first operand independent of any earlier store.
    expressionRegisters()[4 * 3 + 1] = 8.0f;
    ExprWords words;
    // Two vector operands of 1 and 3 words, then a scalar that must stay unread. The cursor is
    // therefore expected at 1 and then at 4.
    words.op(VECTOR_REGISTER0 + 3).op(VECTOR_COPY).op(VECTOR_FIELD).u(16).op(SCALAR_CONST).f(0);
    const uint32_t* cursor = words.words.data();
    alignas(16) float out[4] = {};
    evaluateVectorOperand(cursor, block.bytes(), out);
    EXPECT_EQ(cursor, words.words.data() + 1) << "a register operand is one word";
    EXPECT_EQ(out[1], 8.0f) << "the register's value is copied out";
    evaluateVectorOperand(cursor, block.bytes(), out);
    EXPECT_EQ(cursor, words.words.data() + 4);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], 2.5f);

    S_PARTICLE_ENVELOPE ramp{};
    ramp.kind = ENVELOPE_RAMP;
    ramp.p[0] = 0.0f;
    ramp.p[1] = 0.5f;
    ramp.p[2] = 1.0f;
    ramp.p[3] = -1.0f;
    // Binding comes before the first evaluation of the envelope.
    ASSERT_TRUE(bindEnvelope(&ramp));
    float value = 7.0f;
    evaluateEnvelopeInPlace(&ramp, value, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(value, evaluateEnvelope(&ramp, 7.0f, 1.0f, 0.0f));
    // Reset because the previous call replaced the value, and both forms must start from the same
    // 7.
    value = 7.0f;
    evaluateEnvelopeInPlaceScaled(&ramp, value, 1.0f, 3.0f, 0.0f);
    // The in-place forms are held against the returning forms rather than fixed numbers, so this
    // test covers their agreement and not the shape of the ramp.
    EXPECT_FLOAT_EQ(value, evaluateEnvelopeScaled(&ramp, 7.0f, 1.0f, 3.0f, 0.0f));
}

TEST(ParticleExpressionTest, AnglesAndReferences) {
    Block block;
    // Returns the cosine and sine that the interpreter gives for a constant angle. The checker is
    // called with neither a count nor an error string, both of which may be null.
    auto angleOf = [&block](float radians) {
        ExprWords w;
        w.op(ANGLE_RADIANS).op(SCALAR_CONST).f(radians);
        EXPECT_TRUE(checkExpression(ExprKind::Angle, w.words.data(), checkOver(w), nullptr, nullptr));
        ExprCursor cursor = w.words.data();
        float c = 0, s = 0;
        evalAngle(cursor, block.bytes(), &c, &s);
        return std::pair{c, s};
    };
    auto [c1, s1] = angleOf(7.0f);
    // One full turn less, about 0.717, must give the same pair as 7. The match between the two is
    // held to 1e-5, while std::sin is matched to 2e-3, which leaves room for an approximate sine.
    auto [c2, s2] = angleOf(7.0f - 6.2831855f);
    EXPECT_NEAR(c1, c2, 1e-5f);
    EXPECT_NEAR(s1, s2, 1e-5f);
    EXPECT_NEAR(s1, std::sin(7.0f), 2e-3f);

    ExprWords between;
    std::vector<std::pair<size_t, std::vector<float>>> pending;
    between.op(ANGLE_BETWEEN);
    // The lengths 2 and 3 must cancel out: perpendicular vectors give cosine 0 and sine 1 whatever
    // their size.
    vconst(between, pending, {2, 0, 0, 0});
    vconst(between, pending, {0, 0, 3, 0});
    for (auto& [at, values] : pending)
        between.placeConstant(at, values);
    ExprCursor cursor = between.words.data();
    float c = 0, s = 0;
    evalAngle(cursor, block.bytes(), &c, &s);
    EXPECT_NEAR(c, 0.0f, 1e-6f);
    EXPECT_NEAR(s, 1.0f, 1e-6f);

    // A self-relative link at byte 8 of the block leads to a block starting 16 bytes further on.
    int32_t link = 16;
    // The integer's bytes are copied into a float slot, since storing it through a cast pointer
    // would break the aliasing rules.
    std::memcpy(&block.f[2], &link, 4);
    block.f[6] = 42.0f; // byte 24 = 8 + 16
    ExprWords w;
    // Inside the link, offsets count from the inner block, so field 0 is byte 24 of the outer one.
    w.op(SCALAR_IN_RELATIVE).u(8).op(SCALAR_FIELD).u(0);
    S_EXPR_CHECK check = checkOver(w);
    // The checker accepts a link only at a listed offset, and byte 8 is where the link was just
    // written.
    const uint32_t links[1] = {8};
    check.relativeOffsets = links;
    check.relativeCount = 1;
    // The inner expression is checked against this size instead of the outer 128 bytes. Four bytes
    // leave room for exactly one scalar, at offset 0.
    check.nestedBlockSize = 4;
    std::string error;
    ASSERT_TRUE(checkExpression(ExprKind::Scalar, w.words.data(), check, nullptr, &error)) << error;
    cursor = w.words.data();
    EXPECT_EQ(evalScalar(cursor, block.bytes()), 42.0f);
    ExprWords ref;
    // The same link taken as a reference yields the address of byte 24 and does not read the 42
    // stored there.
    ref.op(REF_RELATIVE_ADDRESS).u(8);
    cursor = ref.words.data();
    EXPECT_EQ(evalReference(cursor, block.bytes()), block.bytes() + 24);
}

// An object whose second pointer-sized field is its operation table; entry 2 writes a vector.
struct alignas(16) Shape {
    const void* self = nullptr;
    const void* table = nullptr;
    // With 8-byte pointers this lies at offset 16, behind the two pointers, and the SCALAR_FIELD
    // operand in the pointer test relies on that. A new field above it would move it.
    float radius = 2.0f;
};

// Called through the operation table with the object's address, so its signature has to match the
// table's entry type. The opposite signs of the first two components show whether they arrive in
// order.
void shapePoint(const void* object, float* out) {
    const float r = static_cast<const Shape*>(object)->radius;
    out[0] = r;
    out[1] = -r;
    out[2] = 0.0f;
    out[3] = 1.0f;
}

TEST(ParticleExpressionTest, PlacedPointersLeadToObjectsAndBlocks) {
    // Only entry 2 is filled in, so the operation has to be taken from exactly that index.
    static void (*const kShapeOps[3])(const void*, float*) = {nullptr, nullptr, shapePoint};
    Shape shape;
    shape.table = kShapeOps;
    Block block;
    const void* pointer = &shape;
    // The pointer takes f[8] and f[9] where pointers are 8 bytes, and it refers to the local
    // shape, which must outlive the evaluations below.
    std::memcpy(&block.f[8], &pointer, sizeof pointer); // byte 32
    const uint32_t pointers[1] = {32};

    ExprWords object;
    object.op(VECTOR_FROM_OBJECT).op(REF_POINTER).u(32);
    S_EXPR_CHECK check = checkOver(object);
    // Offset 32 is declared as holding a real pointer; without this the checker refuses
    // REF_POINTER.
    check.pointerOffsets = pointers;
    check.pointerCount = 1;
    ASSERT_TRUE(checkExpression(ExprKind::Vector, object.words.data(), check, nullptr, nullptr));
    ExprCursor cursor = object.words.data();
    alignas(16) float out[4];
    const float* v = evalVector(cursor, block.bytes(), out);
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[1], -2.0f);

    // The radius read through the pointer, as the inner block's field 16.
    ExprWords inner;
    inner.op(SCALAR_IN_POINTER).u(32).op(SCALAR_FIELD).u(16);
    // Built anew because the data bounds belong to one expression's words. The pointer list is not
    // carried over and has to be set again.
    check = checkOver(inner);
    check.pointerOffsets = pointers;
    check.pointerCount = 1;
    // Field 16 has to fit in the object the pointer leads to, so the inner limit is the size of
    // Shape and not that of Block.
    check.nestedBlockSize = sizeof(Shape);
    ASSERT_TRUE(checkExpression(ExprKind::Scalar, inner.words.data(), check, nullptr, nullptr));
    cursor = inner.words.data();
    EXPECT_EQ(evalScalar(cursor, block.bytes()), 2.0f);
    // A pointer read inside the pointed-to block was not placed by the binder.
    ExprWords twice;
    twice.op(SCALAR_IN_POINTER).u(32).op(SCALAR_IN_POINTER).u(32).op(SCALAR_CONST).f(0);
    check = checkOver(twice);
    check.pointerOffsets = pointers;
    check.pointerCount = 1;
    check.nestedBlockSize = sizeof(Shape);
    EXPECT_FALSE(checkExpression(ExprKind::Scalar, twice.words.data(), check, nullptr, nullptr));
}

// Each bracket pair stands for a length word that the assembler works out, so comparing all words
// also compares the lengths with those written by hole and close.
TEST(ParticleExpressionTest, TextFormAssemblesTheSameWords) {
    ExprWords built;
    select(built, false, {1.0f, 2.0f});
    ExprWords text;
    std::string error;
    ASSERT_TRUE(particlefile::assembleExpression(
        "SCALAR_SELECT SCALAR_FIELD 0 2 [ 1.0 [ SCALAR_CONST 100.0 ] 2.0 [ SCALAR_CONST 200.0 ]\n"
        "  SCALAR_CONST -1.0 ]  # default\n",
        &text, &error))
        << error;
    EXPECT_EQ(text.words, built.words);

    // The output still holds the select from above, so the cross product comes out right only if
    // assembling replaces the old words. Constants in braces need no separate placing step by the
    // caller.
    ASSERT_TRUE(particlefile::assembleExpression("VECTOR_CROSS VECTOR_CONST { 1 0 0 7 } VECTOR_CONST { 0 1 0 9 }", &text,
                                                 &error))
        << error;
    Block block;
    expectVec(vectorOf(text, block), {0, 0, 1, 0}, "assembled cross");

    // In order: an unknown name, a number with trailing letters, an unclosed bracket, a closing
    // bracket without a partner, and a vector constant with two of its four components.
    for (const char* bad : {"SCALAR_NOPE 1", "SCALAR_CONST 1x", "[ SCALAR_CONST 1.0", "]", "VECTOR_CONST { 1 2 }"}) {
        // Cleared so that a message left by the previous input cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(particlefile::assembleExpression(bad, &text, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad << ": " << error;
    }
}

TEST(ParticleExpressionTest, CheckerRefusesWhatEvaluationWouldTrust) {
    struct Case {
        const char* name;
        std::function<void(ExprWords&)> build;
        ExprKind kind;
    };
    // Several rows are valid but for one detail. Field 128 starts just past the 128-byte block,
    // and a vector at 120 would reach byte 136. The call has ten constants, enough for nine
    // arguments and a body, so its count is what fails. Twice 0x80000000 wraps to 0 in 32 bits, so
    // a size computed that way would look harmless. In "segment length lies" the outer 6 is right,
    // but the segment claims 3 words and has 2. The forty negations are well formed and fail on
    // depth alone.
    const std::vector<Case> cases = {
        {"scalar opcode 48", [](ExprWords& w) { w.op(48); }, ExprKind::Scalar},
        {"negative opcode", [](ExprWords& w) { w.op(-1); }, ExprKind::Vector},
        {"action opcode 6", [](ExprWords& w) { w.op(SCALAR_AFTER_ACTION).op(6); }, ExprKind::Scalar},
        {"field outside block", [](ExprWords& w) { w.op(SCALAR_FIELD).u(128); }, ExprKind::Scalar},
        {"vector field straddles the end", [](ExprWords& w) { w.op(VECTOR_FIELD).u(120); }, ExprKind::Vector},
        {"misaligned field", [](ExprWords& w) { w.op(SCALAR_FIELD).u(2); }, ExprKind::Scalar},
        {"truncated", [](ExprWords& w) { w.op(SCALAR_ADD).op(SCALAR_CONST).f(1); }, ExprKind::Scalar},
        {"call of 9", [](ExprWords& w) { w.op(SCALAR_CALL).u(9); for (int i = 0; i < 10; ++i) w.op(SCALAR_CONST).f(0); }, ExprKind::Scalar},
        {"wave of 0", [](ExprWords& w) { w.op(SCALAR_WAVE).op(SCALAR_CONST).f(0).f(1).u(0).f(1).f(1); }, ExprKind::Scalar},
        {"wave of 33", [](ExprWords& w) { w.op(SCALAR_WAVE).op(SCALAR_CONST).f(0).f(1).u(33).f(1).f(1); }, ExprKind::Scalar},
        {"noise of 2^32-1", [](ExprWords& w) { w.op(SCALAR_NOISE).op(SCALAR_CONST).f(0).f(1).u(0xFFFFFFFFu); }, ExprKind::Scalar},
        {"huge count", [](ExprWords& w) { w.op(SCALAR_LINEAR_TABLE).op(SCALAR_CONST).f(0).u(0x80000000u).f(0).f(0); }, ExprKind::Scalar},
        {"segment length lies", [](ExprWords& w) { w.op(SCALAR_SELECT).op(SCALAR_CONST).f(0).u(1).u(6).f(1).u(3).op(SCALAR_CONST).f(1).op(SCALAR_CONST).f(2); }, ExprKind::Scalar},
        {"block length lies", [](ExprWords& w) { w.op(SCALAR_SELECT).op(SCALAR_CONST).f(0).u(0).u(1).op(SCALAR_CONST).f(2); }, ExprKind::Scalar},
        {"body length lies", [](ExprWords& w) { w.op(SCALAR_IF_NOT_NEGATIVE).op(SCALAR_CONST).f(0).u(1).op(SCALAR_CONST).f(2); }, ExprKind::Scalar},
        {"pointer not placed", [](ExprWords& w) { w.op(REF_POINTER).u(0); }, ExprKind::Reference},
        {"object from field address", [](ExprWords& w) { w.op(VECTOR_FROM_OBJECT).op(REF_FIELD_ADDRESS).u(0); }, ExprKind::Vector},
        {"link not verified", [](ExprWords& w) { w.op(MATRIX_IN_RELATIVE).u(0).op(MATRIX_IDENTITY); }, ExprKind::Matrix},
        {"constant past the data", [](ExprWords& w) { w.op(VECTOR_CONST).u(4); }, ExprKind::Vector},
        {"too deep", [](ExprWords& w) { for (int i = 0; i < 40; ++i) w.op(SCALAR_NEGATE); w.op(SCALAR_CONST).f(1); }, ExprKind::Scalar},
    };
    for (const Case& c : cases) {
        ExprWords w;
        c.build(w);
        std::string error;
        // These words are only checked and not evaluated, since the evaluator relies on what the
        // checker has established.
        EXPECT_FALSE(checkExpression(c.kind, w.words.data(), checkOver(w), nullptr, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A pointer the binder placed may be read.
    ExprWords w;
    // The counterpart of "pointer not placed": the same opcode passes once its offset is in the
    // list, which shows that the refusal depends on the list and not on the opcode.
    w.op(REF_POINTER).u(16);
    S_EXPR_CHECK check = checkOver(w);
    const uint32_t pointers[1] = {16};
    check.pointerOffsets = pointers;
    check.pointerCount = 1;
    EXPECT_TRUE(checkExpression(ExprKind::Reference, w.words.data(), check, nullptr, nullptr));
}

} // namespace
