// 10,000 particles stepped under gravity, implicit linear drag, turbulence and a vortex field:
// once through the physics motion operator (forces and a vector source read from effect records,
// particle fields through the element's attribute table), once as the same arithmetic in a bare
// C++ loop over plain structs. The pair's times give the record-driven operator's cost as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ParticleWriter.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/ParticleField.h"
#include "vxgl/effect/ParticleForce.h"
#include "vxgl/effect/VectorSource.h"

namespace {

using namespace vxgl;

constexpr int kParticles = 10000;
// One step is a sixtieth of a second, used for both the drag and the integration.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kGravity = -9.8f;
constexpr float kFrequency = 0.7f;
constexpr float kAmplitude = 1.5f;
constexpr uint32_t kOctaves = 2;
// Compared with a squared distance, so the core reaches 0.1 units from the axis.
constexpr float kVortexCore = 0.01f;
constexpr float kVortexStrength = 2.0f;

// The record the operator steps: its fields where the node's attribute table says.
struct alignas(16) ParticleRecord {
    uint8_t header[32];
    float velocity[4];
    float position[4];
    float mass, drag, noiseInput, pad;
};
static_assert(sizeof(ParticleRecord) == 80);

// The starting values both benchmarks share. The bare loop steps these structs directly, while the
// scene copies them into its records.
struct Start {
    float position[4];
    float velocity[4];
    float mass, drag, noiseInput;
};

// Particles lie on a circle of radius 3 about the y axis, at heights 0 to 4.9, with masses 1, 2
// and 3 in turn. All start well outside the vortex core.
Start startOf(int i) {
    const float a = float(i) * 0.0137f;
    return {{std::cos(a) * 3.0f, float(i % 50) * 0.1f, std::sin(a) * 3.0f, 1.0f},
            {0.5f, 2.0f, 0.0f, 0.0f},
            1.0f + float(i % 3),
            0.4f,
            float(i % 97) * 0.01f};
}

// Builds by hand the little the operator needs: a node with its attribute table, the particle
// records and an image holding the field and the motion record. The node keeps a raw pointer to
// the records, so that vector must not be resized, nor the scene copied, afterwards.
struct OperatorScene {
    OperatorScene() : node(kKindElementHeaderBytes + 16, 0), records(kParticles) {
        auto put = [](uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); };
        uint8_t* n = node.data();
        // Every slot starts at -1, because 0 would be a real offset into the record. The five
        // fields set below must agree with ParticleRecord's layout: 32, 48, 64, 68 and 72.
        for (int32_t a = 0; a < kElementAttributeCount; ++a)
            put(n + kElementAttributes + 4 * uint32_t(a), -1);
        put(n + kElementAttributes + 4 * kFieldIdVelocity, 32);
        put(n + kElementAttributes + 4 * kFieldIdSimulationPosition, 48);
        put(n + kElementAttributes + 4 * kFieldIdMass, 64);
        put(n + kElementAttributes + 4 * kFieldIdDrag, 68);
        put(n + kElementAttributes + 4 * kFieldIdNoiseInput, 72);
        // The offset is relative to its own position, so it lands on the end of the header, where
        // the next line stores the record size of 80.
        put(n + kElementParameters, int32_t(kKindElementHeaderBytes - kElementParameters));
        put(n + kKindElementHeaderBytes, int32_t(sizeof(ParticleRecord)));
        storePointer(n + kElementFirstBlock, records.data());
        for (int i = 0; i < kParticles; ++i) {
            const Start s = startOf(i);
            ParticleRecord& r = records[size_t(i)];
            std::memcpy(r.position, s.position, 16);
            std::memcpy(r.velocity, s.velocity, 16);
            r.mass = s.mass;
            r.drag = s.drag;
            r.noiseInput = s.noiseInput;
        }

        particlefile::FieldNodeDesc vortex;
        vortex.kind = FIELD_VORTEX;
        vortex.values = {0, 0, 0, 0, 0, 1, 0, 0, kVortexCore, kVortexStrength};
        // The field goes into the image first, since the swirl force refers to it by the offset
        // returned here.
        const size_t field = particlefile::addFieldNode(image, vortex);
        particlefile::MotionDesc physics;
        physics.kind = MOTION_PHYSICS;
        particlefile::ForceDesc gravity{FORCE_GRAVITY, {0, kGravity, 0, 0}, 1, {}, {}};
        particlefile::ForceDesc drag{FORCE_IMPLICIT_DRAG, {}, 1, {}, {}};
        particlefile::ForceDesc turbulence{FORCE_TURBULENCE, {kFrequency, kAmplitude}, kOctaves, {}, {}};
        particlefile::ForceDesc swirl{FORCE_SOURCE_ACCELERATION, {}, 1, {}, {}};
        swirl.source.kind = 0;
        swirl.source.fields = {field};
        physics.forces = {gravity, drag, turbulence, swirl};
        at = particlefile::addMotionOperator(image, physics);
        initMotionOperator(image.data() + at, nullptr);
    }
    std::vector<uint8_t> node;
    std::vector<ParticleRecord> records;
    std::vector<uint8_t> image;
    // Kept as an offset rather than a pointer, so it stays valid if the image's storage moves
    // while it grows.
    size_t at = 0;
};

void BM_Physics_Operator(benchmark::State& state) {
    OperatorScene scene;
    const uint8_t* op = scene.image.data() + scene.at;
    for (auto _ : state) {
        // Records are not reset between iterations: each one carries the motion on by another
        // step, as the bare loop does.
        for (ParticleRecord& r : scene.records)
            applyMotionOperator(op, scene.node.data(), reinterpret_cast<uint8_t*>(&r), kStep);
        benchmark::DoNotOptimize(scene.records.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Physics_Operator)->Unit(benchmark::kMicrosecond);

// The same four forces and the same integration, written out.
void BM_Physics_Cpp(benchmark::State& state) {
    std::vector<Start> particles(kParticles);
    for (int i = 0; i < kParticles; ++i)
        particles[size_t(i)] = startOf(i);
    seedVectorNoiseTable(0);
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) {
            Start& p = particles[size_t(i)];
            // The array gathers forces, not accelerations, so gravity is multiplied by the mass
            // that the step later divides out.
            float a[4] = {0.0f, p.mass * kGravity, 0.0f, 0.0f};
            // This factor makes the new velocity v * m / (m + drag * step), which slows a particle
            // but cannot reverse it. With mass 1, drag 0.4 and v = 2, drag alone leaves about
            // 1.987.
            const float k = p.drag * p.mass / (p.drag * kStep + p.mass);
            for (int c = 0; c < 4; ++c)
                a[c] -= k * p.velocity[c];
            const Vector4 n = fractalVectorNoise(p.noiseInput * kFrequency, int32_t(kOctaves), permute(i));
            for (int c = 0; c < 4; ++c)
                a[c] += kAmplitude * n[c];
            // Vortex about the y axis through the origin: (0, 1, 0) x d.
            const float cx = p.position[2], cz = -p.position[0];
            const float f = cx * cx + cz * cz;
            // The perpendicular vector has length r, so dividing by r squared gives an
            // acceleration of strength / r: 2/3 at radius 3. Inside the core the divisor stays at
            // 0.01, which avoids a division by zero on the axis and joins the outer branch without
            // a jump.
            const float s = f > kVortexCore ? kVortexStrength / f : kVortexStrength / kVortexCore;
            a[0] += p.mass * cx * s;
            a[2] += p.mass * cz * s;
            const float step = kStep / p.mass;
            for (int c = 0; c < 4; ++c) {
                // Velocity is updated first and the position moves with the new value. All forces
                // were taken from the old state above, so this loop has to stay last.
                p.velocity[c] += a[c] * step;
                p.position[c] += p.velocity[c] * kStep;
            }
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Physics_Cpp)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
