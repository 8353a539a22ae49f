// The engine's math against named peers: the fast sine and cosine against the C library's
// sinf, cosf and sincosf; matrix multiply, general inverse and quaternion slerp against glm; the
// gradient noise against glm::perlin. Each benchmark runs over the same 1024 inputs. The fast
// sine and cosine are approximations, checked before the timing only to within 2e-3 of the
// library's (which is within an ulp or so), so their ratio is that of a less exact answer: each
// reports its largest error over the inputs beside its time (the "error" counter).
#include <benchmark/benchmark.h>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Noise.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/ScalarMath.h"

#include <glm/glm.hpp>
#include <glm/gtc/noise.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kInputs = 1024;

// Angles over a few turns either way, as game code passes them.
const std::vector<float>& angles() {
    static const std::vector<float> values = [] {
        std::vector<float> v(kInputs);
        for (int i = 0; i < kInputs; ++i)
            v[i] = -12.0f + 24.0f * float(i) / kInputs + 0.001f * float(i % 7);
        return v;
    }();
    return values;
}

// ---- sine and cosine ----

// The fast functions' documented accuracy against the library's over the inputs, checked before
// any timing.
bool trigonometryAgrees() {
    for (float a : angles()) {
        float s, c;
        sinCos(a, &s, &c);
        if (std::fabs(fastSin(a) - ::sinf(a)) > 2e-3f || std::fabs(fastCos(a) - ::cosf(a)) > 2e-3f ||
            s != fastSin(a) || c != fastCos(a))
            return false;
    }
    return true;
}

// The largest difference from the library's sine and cosine over the inputs.
double largestTrigonometryError() {
    double worst = 0;
    for (float a : angles())
        worst = std::max({worst, double(std::fabs(fastSin(a) - ::sinf(a))), double(std::fabs(fastCos(a) - ::cosf(a)))});
    return worst;
}

void BM_FastSin(benchmark::State& state) {
    if (!trigonometryAgrees()) {
        state.SkipWithError("the fast sine or cosine is off the library's");
        return;
    }
    const auto& in = angles();
    for (auto _ : state)
        for (float a : in)
            benchmark::DoNotOptimize(fastSin(a));
    state.SetItemsProcessed(state.iterations() * kInputs);
    state.counters["error"] = largestTrigonometryError();
}

void BM_LibSinf(benchmark::State& state) {
    const auto& in = angles();
    for (auto _ : state)
        for (float a : in)
            benchmark::DoNotOptimize(::sinf(a));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_FastCos(benchmark::State& state) {
    if (!trigonometryAgrees()) {
        state.SkipWithError("the fast sine or cosine is off the library's");
        return;
    }
    const auto& in = angles();
    for (auto _ : state)
        for (float a : in)
            benchmark::DoNotOptimize(fastCos(a));
    state.SetItemsProcessed(state.iterations() * kInputs);
    state.counters["error"] = largestTrigonometryError();
}

void BM_LibCosf(benchmark::State& state) {
    const auto& in = angles();
    for (auto _ : state)
        for (float a : in)
            benchmark::DoNotOptimize(::cosf(a));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_FastSinCos(benchmark::State& state) {
    if (!trigonometryAgrees()) {
        state.SkipWithError("the fast sine or cosine is off the library's");
        return;
    }
    const auto& in = angles();
    for (auto _ : state)
        for (float a : in) {
            float s, c;
            sinCos(a, &s, &c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
    state.counters["error"] = largestTrigonometryError();
}

void BM_LibSincosf(benchmark::State& state) {
    const auto& in = angles();
    for (auto _ : state)
        for (float a : in) {
            float s, c;
            ::sincosf(a, &s, &c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

// ---- matrices ----

struct MatrixInputs {
    std::vector<Matrix4> ours;
    std::vector<glm::mat4> peer;
};

// Invertible transforms: rotation, scale and translation, built once for both libraries with the
// same sixteen floats (glm keeps columns, so element (r, c) of ours is peer[r][c] of the transposed
// layout; the numbers are the same either way).
const MatrixInputs& matrices() {
    static const MatrixInputs inputs = [] {
        MatrixInputs m;
        for (int i = 0; i < kInputs; ++i) {
            Matrix4 rotation, scaled, full;
            Matrix4::setEulerAngles(&rotation, Vector3(0.01f * i, -0.02f * i, 0.015f * i));
            Matrix4::scale(&scaled, rotation, Vector3(1.0f + 0.001f * i, 2.0f, 0.5f));
            Matrix4::translate(&full, scaled, Vector3(float(i), -3.0f, 7.0f));
            full.at(0, 3) = 0.01f; // a little projection, so the general paths do real work
            m.ours.push_back(full);
            glm::mat4 g;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    g[r][c] = full.at(r, c);
            m.peer.push_back(g);
        }
        return m;
    }();
    return inputs;
}

void BM_Matrix4Multiply(benchmark::State& state) {
    const auto& in = matrices().ours;
    Matrix4 out;
    for (auto _ : state)
        for (int i = 0; i + 1 < kInputs; ++i) {
            Matrix4::multiply(&out, in[i], in[i + 1]);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * (kInputs - 1));
}

void BM_GlmMultiply(benchmark::State& state) {
    const auto& in = matrices().peer;
    for (auto _ : state)
        for (int i = 0; i + 1 < kInputs; ++i) {
            glm::mat4 out = in[i + 1] * in[i];
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * (kInputs - 1));
}

void BM_Matrix4Inverse(benchmark::State& state) {
    const auto& in = matrices().ours;
    Matrix4 out;
    for (auto _ : state)
        for (const Matrix4& m : in) {
            benchmark::DoNotOptimize(Matrix4::inverse(&out, m));
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_GlmInverse(benchmark::State& state) {
    const auto& in = matrices().peer;
    for (auto _ : state)
        for (const glm::mat4& m : in) {
            glm::mat4 out = glm::inverse(m);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

// ---- quaternion slerp ----

struct QuaternionInputs {
    std::vector<Quaternion> ours;
    std::vector<glm::quat> peer;
};

const QuaternionInputs& quaternions() {
    static const QuaternionInputs inputs = [] {
        QuaternionInputs q;
        for (int i = 0; i < kInputs; ++i) {
            Quaternion a;
            Quaternion::setEulerAngles(&a, Vector3(0.03f * i, 0.7f - 0.01f * i, 0.002f * i));
            Quaternion::normalize(&a, a);
            q.ours.push_back(a);
            q.peer.push_back(glm::quat(a.w(), a.x(), a.y(), a.z()));
        }
        return q;
    }();
    return inputs;
}

void BM_QuaternionSlerp(benchmark::State& state) {
    const auto& in = quaternions().ours;
    Quaternion out;
    for (auto _ : state)
        for (int i = 0; i + 1 < kInputs; ++i) {
            slerpQuaternion(&out, in[i], in[(i * 37 + 11) % kInputs], 0.3f);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * (kInputs - 1));
}

void BM_GlmSlerp(benchmark::State& state) {
    const auto& in = quaternions().peer;
    for (auto _ : state)
        for (int i = 0; i + 1 < kInputs; ++i) {
            glm::quat out = glm::slerp(in[i], in[(i * 37 + 11) % kInputs], 0.3f);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * (kInputs - 1));
}

// ---- noise ----

void BM_Noise3(benchmark::State& state) {
    const vxgl::NoisePermutation& table = vxgl::defaultNoisePermutation();
    const auto& in = angles();
    for (auto _ : state)
        for (int i = 0; i < kInputs; ++i)
            benchmark::DoNotOptimize(vxgl::noise3(table, in[i], 0.37f * in[i] + 1.3f, 2.1f - 0.5f * in[i]));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_GlmPerlin3(benchmark::State& state) {
    const auto& in = angles();
    for (auto _ : state)
        for (int i = 0; i < kInputs; ++i)
            benchmark::DoNotOptimize(glm::perlin(glm::vec3(in[i], 0.37f * in[i] + 1.3f, 2.1f - 0.5f * in[i])));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_Noise4(benchmark::State& state) {
    const vxgl::NoisePermutation& table = vxgl::defaultNoisePermutation();
    const auto& in = angles();
    for (auto _ : state)
        for (int i = 0; i < kInputs; ++i)
            benchmark::DoNotOptimize(
                vxgl::noise4(table, in[i], 0.37f * in[i] + 1.3f, 2.1f - 0.5f * in[i], 0.25f * in[i]));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_GlmPerlin4(benchmark::State& state) {
    const auto& in = angles();
    for (auto _ : state)
        for (int i = 0; i < kInputs; ++i)
            benchmark::DoNotOptimize(
                glm::perlin(glm::vec4(in[i], 0.37f * in[i] + 1.3f, 2.1f - 0.5f * in[i], 0.25f * in[i])));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

} // namespace

BENCHMARK(BM_FastSin);
BENCHMARK(BM_LibSinf);
BENCHMARK(BM_FastCos);
BENCHMARK(BM_LibCosf);
BENCHMARK(BM_FastSinCos);
BENCHMARK(BM_LibSincosf);
BENCHMARK(BM_Matrix4Multiply);
BENCHMARK(BM_GlmMultiply);
BENCHMARK(BM_Matrix4Inverse);
BENCHMARK(BM_GlmInverse);
BENCHMARK(BM_QuaternionSlerp);
BENCHMARK(BM_GlmSlerp);
BENCHMARK(BM_Noise3);
BENCHMARK(BM_GlmPerlin3);
BENCHMARK(BM_Noise4);
BENCHMARK(BM_GlmPerlin4);

BENCHMARK_MAIN();
