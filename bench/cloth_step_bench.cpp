// One frame step of the two constraint-solving cloth classes against a bare Verlet loop over the
// same particles (damped position update under gravity, no constraints, no collision, no root
// motion). The ratio of each pair is the price of the root motion, air, solver passes and
// collision:
// - a 16 x 16 second-generation sheet, its top row pinned, 4 solver iterations and 6 colliders;
// - a 200-particle skinned skirt (20 around x 10 down, the top ring skinned to bones), 4 constraint
//   iterations and the same colliders.
// The root sways every frame so the inertial forces and the swept shapes do real work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/Cloth2Object.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/SkinnedClothObject.h"

namespace {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint32_t kSheet = 16;
constexpr uint32_t kAround = 20, kDown = 10;

// Six shapes in a row, stepping through three types by i % 3, so there are two of each. Their
// offsets along x run -40, -25, -10, 5, 20, 35, all at y = -60. Both cloths use this list, so
// their collision work starts from the same shapes.
std::vector<S_CLOTH_COLLIDER_DESC> sixShapes() {
    std::vector<S_CLOTH_COLLIDER_DESC> shapes;
    for (int i = 0; i < 6; ++i) {
        const uint32_t type = i % 3 == 0 ? kClothShapeEllipsoid : i % 3 == 1 ? kClothShapeCapsule : kClothShapeCylinder;
        shapes.push_back(ClothModelBuilder::shape(type, 1 + uint32_t(i % 2),
                                                  clothtest::scaled(8, 8, 8, Vector3(float(i) * 15.0f - 40.0f, -60.0f, 6.0f)),
                                                  1.0f, 1.0f));
    }
    return shapes;
}

// Holds one cloth setup from building to teardown. It owns model and set through raw pointers and
// passes out addresses of its own members, so it must stay where it was constructed: a copy would
// release the same pointers twice. The functions that fill it therefore take it by reference.
struct Scene {
    ClothModelBuilder builder;
    clothtest::TestBoneSource bones{4};
    clothtest::TestInstance instance;
    Matrix4 instanceBones[4]{};
    CModelData* model = nullptr;
    ClothObjectSet* set = nullptr;
    float time = 0.0f;

    // Call once, after the builder has its variant, colliders and cloth. The bone count of 4
    // matches bones, instanceBones and the four-entry variant, so change them together. set stays
    // null if no cloth could be made, which stepScene checks.
    void finish() {
        model = builder.build(4);
        instance.primary = {0, model, instanceBones, 4};
        set = createClothObjectSet(&instance, &bones, nullptr, 0, false, false);
    }
    ~Scene() {
        // The set goes before the model, because it was created from an instance that points at
        // that model.
        destroyClothObjectSet(set);
        if (model != nullptr)
            model->release();
    }
    void sway() {
        // Time advances by one fixed frame per call, not by the clock, so the motion is the same
        // on every machine. The turn swings by 0.3 radians and the shift by 20 units; together
        // they repeat about every 6.28 s, or 377 frames.
        time += kFrame;
        bones.current[1] = clothtest::rotationY(0.3f * std::sin(time * 3.0f), Vector3(20.0f * std::sin(time * 2.0f), 0, 0));
        bones.current[2] = bones.current[1];
    }
};

void cloth2Sheet(Scene& scene) {
    scene.builder.addVariant({0, 1, 2, 3});
    const uint32_t group = scene.builder.addColliderGroup(1, sixShapes());
    const int32_t palette = scene.builder.addPalette({{0, 1, 1}});
    ClothRecordSpec& spec = scene.builder.addCloth2(1, kSheet * kSheet, {group});
    // The settings block starts at byte 40 of the record, so the offsets below are written as 40
    // plus the place within the block.
    spec.setWord(16, uint32_t(palette));
    spec.setFloat(40 + 8, 1.0f);   // gravity
    spec.setFloat(40 + 12, 0.02f); // damping
    for (uint32_t off : {16u, 20u, 24u})
        spec.setFloat(40 + off, 0.8f);
    spec.setFloat(40 + 28, 0.3f);  // bending
    spec.setFloat(40 + 44, 0.5f);  // follow
    spec.setFloat(40 + 84, 1.0f);  // angular response
    spec.setByte(40 + 96, 4);      // iterations
    for (uint32_t r = 0; r < kSheet; ++r)
        for (uint32_t c = 0; c < kSheet; ++c) {
            const uint32_t i = r * kSheet + c;
            // rest and neighbours are written by index, so they must already hold kSheet * kSheet
            // entries, the count passed to addCloth2.
            spec.rest[i] = Vector4(5.0f * float(c) - 40.0f, -5.0f * float(r), 0.0f, 1.0f);
            // Indices are unsigned, so each edge is tested before subtracting; -1 marks a missing
            // neighbour. Point 0 gets -1, 1, -1, 16 and point 17 gets 16, 18, 1, 33.
            spec.neighbours[i] = {c > 0 ? int32_t(i - 1) : -1, c + 1 < kSheet ? int32_t(i + 1) : -1,
                                  r > 0 ? int32_t(i - kSheet) : -1, r + 1 < kSheet ? int32_t(i + kSheet) : -1, 5.0f,
                                  5.0f};
        }
    // One pin per column. The top row is row 0, so the pinned points are the first 16 of the
    // sheet.
    for (uint32_t c = 0; c < kSheet; ++c)
        spec.pins.push_back(S_CLOTH_PIN{{0, 0, 1, 0}, {1, 0, 0, 0}, 1, {0, 0, 0, 0}, {}});
    scene.finish();
}

void skinnedSkirt(Scene& scene) {
    scene.builder.addVariant({0, 1, 2, 3});
    const uint32_t group = scene.builder.addColliderGroup(1, sixShapes());
    std::vector<int32_t> driven(kAround * kDown, 3);
    ClothRecordSpec& spec = scene.builder.addSkinned(1, driven, {group});
    spec.setFloat(48 + 0, 1.0f);   // gravity
    spec.setFloat(48 + 4, 0.02f);  // total drag
    spec.setFloat(48 + 8, 0.01f);  // tangential drag
    spec.setFloat(48 + 12, 0.02f); // damping
    for (uint32_t off : {16u, 20u, 24u})
        spec.setFloat(48 + off, 0.8f);
    spec.setByte(48 + 76, 1); // rest bend
    spec.setByte(48 + 78, 4); // iterations
    const float tau = 6.2831855f;
    for (uint32_t r = 0; r < kDown; ++r)
        for (uint32_t a = 0; a < kAround; ++a) {
            const uint32_t i = r * kAround + a;
            // The skirt is a cone: the radius grows from 15 at the top ring to 33 at the tenth,
            // while y falls from 0 to -54.
            const float angle = tau * float(a) / float(kAround), radius = 15.0f + 2.0f * float(r);
            spec.rest[i] = Vector4(radius * std::cos(angle), -6.0f * float(r), radius * std::sin(angle), 1.0f);
            S_SKINNED_CLOTH_PARTICLE& p = spec.particles[i];
            // Rings are closed, so the last particle links back to the first. Adding kAround - 1
            // instead of subtracting 1 keeps the unsigned sum from wrapping: a = 0 gives 19.
            p.acrossNext = int32_t(r * kAround + (a + 1) % kAround);
            p.acrossPrev = int32_t(r * kAround + (a + kAround - 1) % kAround);
            p.parent = r > 0 ? int32_t(i - kAround) : -1;
            p.child = r + 1 < kDown ? int32_t(i + kAround) : -1;
            // This is the arc between neighbours, slightly longer than the straight line: about
            // 4.71 against 4.69 on the top ring.
            p.acrossLength = tau * radius / float(kAround);
            p.childLength = 6.0f;
            p.particleFlags = r == 0 ? kSkinnedParticlePinned : 0;
        }
    for (uint32_t a = 0; a < kAround; ++a)
        spec.skins.push_back(S_SKINNED_CLOTH_SKIN{a, 1, {2, 0, 0, 0}, {1.0f, 0, 0, 0}, {}});
    // First and last index of the particles below the pinned ring: 20 and 199.
    spec.ranges = {kAround, kAround * kDown - 1};
    scene.finish();
}

// Building the scene and the first step stay outside the timed loop. The sway is inside it, but it
// only writes two matrices.
void stepScene(benchmark::State& state, void (*make)(Scene&), uint32_t particles) {
    Scene scene;
    make(scene);
    if (scene.set == nullptr) {
        state.SkipWithError("no cloth set");
        return;
    }
    scene.set->stepAll(kFrame); // the reset
    for (auto _ : state) {
        // The bones move before the step, so each timed step has new root motion to respond to.
        scene.sway();
        scene.set->stepAll(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * particles);
}

// The floor: the same particles advanced by damped Verlet under gravity, nothing else.
void bareVerlet(benchmark::State& state, uint32_t particles) {
    std::vector<Vector4> current(particles), previous(particles);
    // Equal positions mean zero starting velocity.
    for (uint32_t i = 0; i < particles; ++i)
        previous[i] = current[i] = Vector4(float(i % 16), -float(i / 16), 0.0f, 1.0f);
    // Gravity adds -980 / 3600, about -0.272 units, per frame. With 2 % of the motion lost each
    // frame, the fall levels off near 0.272 / 0.02 = 13.6 units per frame, so the values stay
    // ordinary floats however long the loop runs.
    const float keep = 0.98f, h2 = kFrame * kFrame, g = -980.0f;
    for (auto _ : state) {
        for (uint32_t i = 0; i < particles; ++i) {
            Vector4& p = current[i];
            const Vector4 v(p[0] - previous[i][0], p[1] - previous[i][1], p[2] - previous[i][2], 0.0f);
            // The old position is saved after v is taken from it and before p moves; any other
            // order would lose the velocity.
            previous[i] = p;
            p[0] += v[0] * keep;
            p[1] += v[1] * keep + g * h2;
            p[2] += v[2] * keep;
        }
        benchmark::DoNotOptimize(current.data());
    }
    state.SetItemsProcessed(state.iterations() * particles);
}

void BM_Cloth2Sheet16x16(benchmark::State& state) {
    stepScene(state, cloth2Sheet, kSheet * kSheet);
}
BENCHMARK(BM_Cloth2Sheet16x16);

void BM_BareVerlet256(benchmark::State& state) {
    bareVerlet(state, kSheet * kSheet);
}
BENCHMARK(BM_BareVerlet256);

void BM_SkinnedSkirt200(benchmark::State& state) {
    stepScene(state, skinnedSkirt, kAround * kDown);
}
BENCHMARK(BM_SkinnedSkirt200);

void BM_BareVerlet200(benchmark::State& state) {
    bareVerlet(state, kAround * kDown);
}
BENCHMARK(BM_BareVerlet200);

} // namespace

BENCHMARK_MAIN();
