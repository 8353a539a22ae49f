// Particle expressions evaluated by the interpreter against the same formulas written in C++, a
// million evaluations per iteration: a linear table over age, a fractal noise vector sum and a
// vector turned by a rotation matrix. The pairs' times give the interpreter's cost as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ParticleWriter.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/ParticleExpression.h"

namespace {

using namespace vxgl;

constexpr int kEvaluations = 1000000;

// Expressions read these fields by byte offset: age at 0 and position at 16. Moving a member means
// changing the u(0) and u(16) operands in the builders below.
struct alignas(16) Particle {
    float age;
    float pad[3];
    float position[4];
};

// Written in prefix order: the table, its input (the field at offset 0), the point count, then the
// points as x, y pairs. They must match xs and ys in tableInCpp, or the pair times different
// curves.
particlefile::ExprWords tableOverAge() {
    particlefile::ExprWords w;
    w.op(SCALAR_LINEAR_TABLE).op(SCALAR_FIELD).u(0).u(4);
    w.f(0.0f).f(0.0f).f(0.25f).f(1.0f).f(0.75f).f(1.0f).f(1.0f).f(0.0f);
    return w;
}

// Below the first x or from the last one on, the end value holds. For x = 0.875 the loop stops at
// i = 3 and gives 1 + (0 - 1) * 0.125 / 0.25 = 0.5.
float tableInCpp(float x) {
    static const float xs[4] = {0.0f, 0.25f, 0.75f, 1.0f}, ys[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    if (x < xs[0])
        return ys[0];
    for (int i = 1; i < 4; ++i)
        if (x < xs[i])
            return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    return ys[3];
}

// Each axis nests noise(add(field, axis * 3.7), 0.5, 3), with the outer operands following the
// inner expression. The offsets sample a different stretch of noise per axis, and the closing 0 is
// the fourth component.
particlefile::ExprWords noiseVector() {
    particlefile::ExprWords w;
    w.op(VECTOR_COMPOSE);
    for (int axis = 0; axis < 3; ++axis)
        w.op(SCALAR_NOISE_SIGNED).op(SCALAR_ADD_CONST).op(SCALAR_FIELD).u(0).f(float(axis) * 3.7f).f(0.5f).u(3);
    w.f(0.0f);
    return w;
}

particlefile::ExprWords rotation() {
    particlefile::ExprWords w;
    w.op(VECTOR_TRANSFORM).op(VECTOR_FIELD).u(16).op(MATRIX_ROTATION).op(VECTOR_CONST);
    // The axis constant's place is held here and filled once the angle's words have been written.
    size_t axis = w.hole();
    w.op(ANGLE_RADIANS).op(SCALAR_FIELD).u(0);
    w.placeConstant(axis, {0.0f, 1.0f, 0.0f, 0.0f});
    return w;
}

// Ages run from 0 to 1023/1024, so a pass covers the whole table without reaching its last point.
// The position (1, 0, 0, 1) makes a turn about y show up in z.
std::vector<Particle> particles() {
    std::vector<Particle> all(1024);
    for (size_t i = 0; i < all.size(); ++i) {
        all[i].age = float(i) / float(all.size());
        all[i].position[0] = 1.0f;
        all[i].position[3] = 1.0f;
    }
    return all;
}

template <typename Eval>
void run(benchmark::State& state, Eval eval) {
    const std::vector<Particle> all = particles();
    for (auto _ : state) {
        float sum = 0.0f;
        // The mask wraps the index, so the particle count must stay 1024: a million evaluations
        // make 976 full passes and 576 more.
        for (int i = 0; i < kEvaluations; ++i)
            sum += eval(all[size_t(i) & 1023]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

void BM_TableOverAge_Expression(benchmark::State& state) {
    const particlefile::ExprWords w = tableOverAge();
    run(state, [&w](const Particle& p) {
        // A new cursor for every evaluation, so each one starts at the expression's first word.
        ExprCursor c = w.words.data();
        return evalScalar(c, reinterpret_cast<const uint8_t*>(&p));
    });
}
BENCHMARK(BM_TableOverAge_Expression)->Unit(benchmark::kMillisecond);

void BM_TableOverAge_Cpp(benchmark::State& state) {
    run(state, [](const Particle& p) { return tableInCpp(p.age); });
}
BENCHMARK(BM_TableOverAge_Cpp)->Unit(benchmark::kMillisecond);

void BM_NoiseVector_Expression(benchmark::State& state) {
    const particlefile::ExprWords w = noiseVector();
    run(state, [&w](const Particle& p) {
        ExprCursor c = w.words.data();
        alignas(16) float out[4];
        return evalVector(c, reinterpret_cast<const uint8_t*>(&p), out)[1];
    });
}
BENCHMARK(BM_NoiseVector_Expression)->Unit(benchmark::kMillisecond);

void BM_NoiseVector_Cpp(benchmark::State& state) {
    run(state, [](const Particle& p) {
        float v[3];
        for (int axis = 0; axis < 3; ++axis)
            v[axis] = fractalSignedValueNoise(0.5f * (p.age + float(axis) * 3.7f), 3);
        return v[1];
    });
}
BENCHMARK(BM_NoiseVector_Cpp)->Unit(benchmark::kMillisecond);

void BM_MatrixRotation_Expression(benchmark::State& state) {
    const particlefile::ExprWords w = rotation();
    run(state, [&w](const Particle& p) {
        ExprCursor c = w.words.data();
        alignas(16) float out[4];
        return evalVector(c, reinterpret_cast<const uint8_t*>(&p), out)[2];
    });
}
BENCHMARK(BM_MatrixRotation_Expression)->Unit(benchmark::kMillisecond);

void BM_MatrixRotation_Cpp(benchmark::State& state) {
    run(state, [](const Particle& p) {
        // The same row-vector rotation about y, built and applied.
        float s = std::sin(p.age), c = std::cos(p.age);
        const float m[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
        // With position (1, 0, 0) only the first term counts, so the result is -sin(age), the
        // component the interpreted version also returns.
        const float* v = p.position;
        return v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2];
    });
}
BENCHMARK(BM_MatrixRotation_Cpp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
