// The value mover's frame step over 10,000 movers against a bare lerp loop over the same values,
// and the camera's projection of 200 points to the screen against glm's project with the same
// view and projection. The mover step also clears its curve and answers its state; the camera's
// projection rebuilds its view and projection matrices on every call, as its callers rely on.
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "camera/Camera.h"
#include "camera/UtilMove.h"
#include "vxgl/math/ScalarMath.h"

namespace {

constexpr int kMovers = 10000;
constexpr int kPoints = 200;
constexpr float kFrameTime = 1.0f / 60.0f;
// Long enough that no mover arrives while the benchmark runs.
constexpr float kLongMove = 1.0e7f;

void BM_UtilMoveUpdate(benchmark::State& state) {
    std::vector<UtilMove<float>> movers(kMovers);
    for (int i = 0; i < kMovers; ++i)
        movers[i].start(float(i), float(i) + 100.0f, kLongMove);
    for (auto _ : state) {
        for (UtilMove<float>& mover : movers)
            benchmark::DoNotOptimize(mover.update(kFrameTime));
        benchmark::DoNotOptimize(movers.data());
    }
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_UtilMoveUpdate);

void BM_BareLerp(benchmark::State& state) {
    std::vector<float> start(kMovers), target(kMovers), value(kMovers), elapsed(kMovers, 0.0f);
    for (int i = 0; i < kMovers; ++i) {
        start[i] = float(i);
        target[i] = float(i) + 100.0f;
    }
    for (auto _ : state) {
        for (int i = 0; i < kMovers; ++i) {
            elapsed[i] += kFrameTime;
            value[i] = start[i] + (target[i] - start[i]) * (elapsed[i] / kLongMove);
        }
        benchmark::DoNotOptimize(value.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_BareLerp);

std::vector<Vector3> points() {
    std::vector<Vector3> result;
    for (int i = 0; i < kPoints; ++i)
        result.emplace_back(float(i % 20) * 60.0f, float(i / 20) * 70.0f, float(i % 7) * 40.0f);
    return result;
}

void BM_CameraProjectToScreen(benchmark::State& state) {
    Camera camera;
    camera.setBattleScreenView();
    const std::vector<Vector3> input = points();
    for (auto _ : state) {
        for (const Vector3& p : input) {
            float depth;
            benchmark::DoNotOptimize(camera.projectToScreen(p, &depth));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CameraProjectToScreen);

void BM_GlmProject(benchmark::State& state) {
    const float width = 1280.0f;
    const float height = 720.0f;
    const float d = height * 0.5f / std::tan(degToRad(22.5f));
    const glm::mat4 view =
        glm::lookAtRH(glm::vec3(width * 0.5f, height * 0.5f, -d),
                      glm::vec3(width * 0.5f, height * 0.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = glm::perspectiveRH_ZO(degToRad(45.0f), width / height, 10.0f, 100000.0f);
    const glm::vec4 viewport(0.0f, 0.0f, width, height);
    std::vector<glm::vec3> input;
    for (const Vector3& p : points())
        input.emplace_back(p[0], p[1], p[2]);
    for (auto _ : state) {
        for (const glm::vec3& p : input)
            benchmark::DoNotOptimize(glm::projectZO(p, view, projection, viewport));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GlmProject);

} // namespace

BENCHMARK_MAIN();
