// The cloth collision pass against its floor. collideParticles moves 1,000 particles through 8
// swept shapes (two ellipsoids, two capped cylinders, two capsules, a plane and an inverted
// ellipsoid, each moving and turning over the step) with friction and write-back; the peer is a
// bare loop that only transforms every particle into every shape's static local space and tests
// whether it lies inside. Both copy the same inputs each iteration; the ratio of the two times is
// the price of sweeping and resolving contacts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "vxgl/cloth/ClothCollision.h"

namespace {

using namespace vxgl;

constexpr int kParticles = 1000;
constexpr int kShapes = 8;

Matrix4 placement(float scale, float angle, float x, float y, float z) {
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    return Matrix4(Vector4(c, 0, -s, 0), Vector4(0, scale, 0, 0), Vector4(s, 0, c, 0), Vector4(x, y, z, 1));
}

struct Scene {
    S_CLOTH_COLLIDER_DESC descs[kShapes]{};
    S_CLOTH_COLLIDER colliders[kShapes]{};
    std::vector<Vector4> previous, current;

    Scene() {
        const uint32_t types[kShapes] = {
            kClothShapeEllipsoid, kClothShapeEllipsoid, kClothShapeCylinder, kClothShapeCylinder,
            kClothShapeCapsule,   kClothShapeCapsule,   kClothShapePlane,    kClothShapeInvertedEllipsoid};
        for (int i = 0; i < kShapes; ++i) {
            const float x = float(i % 4) * 6.0f - 9.0f, z = float(i / 4) * 6.0f - 3.0f;
            const float scale = types[i] == kClothShapeInvertedEllipsoid ? 40.0f : 3.0f;
            S_CLOTH_COLLIDER_STATE state{};
            descs[i].type = types[i];
            descs[i].params[0] = 2.0f;
            descs[i].params[1] = 3.0f;
            state.shape = &descs[i];
            state.enabled = 1;
            state.stored = placement(scale, 0.0f, x, 0.0f, z);
            buildSkinnedCollider(&state, 2, 0.5f, 120.0f, Matrix4::identity(),
                                 placement(scale, 0.2f, x + 0.5f, 0.3f, z), &colliders[i], int32_t(types[i]));
            colliders[i].params[0] = 2.0f;
            colliders[i].params[1] = 3.0f;
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-12.0f, 12.0f), step(-0.3f, 0.3f);
        for (int i = 0; i < kParticles; ++i) {
            const Vector4 p(coordinate(random), coordinate(random) * 0.3f, coordinate(random), 1.0f);
            previous.push_back(p);
            current.push_back(Vector4(p[0] + step(random), p[1] + step(random), p[2] + step(random), 1.0f));
        }
    }
};

void BM_CollideParticles(benchmark::State& state) {
    const Scene scene;
    std::vector<S_CLOTH_CONTACT> contacts(kParticles);
    for (auto _ : state) {
        S_CLOTH_COLLIDER colliders[kShapes];
        std::copy(std::begin(scene.colliders), std::end(scene.colliders), colliders);
        std::vector<Vector4> previous = scene.previous, current = scene.current;
        collideParticles(0, kParticles, previous.data(), current.data(), kShapes, colliders, 0.5f,
                         contacts.data(), true, false, 0.0f);
        benchmark::DoNotOptimize(current.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles * kShapes);
}
BENCHMARK(BM_CollideParticles);

void BM_StaticContainmentFloor(benchmark::State& state) {
    const Scene scene;
    for (auto _ : state) {
        S_CLOTH_COLLIDER colliders[kShapes];
        std::copy(std::begin(scene.colliders), std::end(scene.colliders), colliders);
        std::vector<Vector4> previous = scene.previous, current = scene.current;
        int inside = 0;
        for (const S_CLOTH_COLLIDER& c : colliders) {
            const Matrix4& inverse = c.inverse[0];
            for (int i = 0; i < kParticles; ++i) {
                Vector4 p;
                Matrix4::transformVector4(&p, inverse, current[size_t(i)]);
                const float r = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
                inside += c.type == int32_t(kClothShapePlane) ? p[2] < 0.0f : r < 1.0f;
            }
        }
        benchmark::DoNotOptimize(inside);
        benchmark::DoNotOptimize(previous.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles * kShapes);
}
BENCHMARK(BM_StaticContainmentFloor);

} // namespace

BENCHMARK_MAIN();
