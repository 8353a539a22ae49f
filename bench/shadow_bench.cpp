// One cascaded shadow frame over 2,000 caster boxes (feeding, gathering the receivers of two
// cascades, collecting the casters, fitting both cascades) against two peers that only carry each
// box's eight corners into light space: a bare loop over the engine's matrix, and glm.
// Testing 1,000 caster boxes on the light-space perspective mapper's warped path (each box clipped
// by the warp's clip volume) against its uniform path (each box's light-space AABB) as the peer.
#include "BenchAlignedHeap.h"
#include "vxgl/memory/FrameAllocator.h"
#include "vxgl/shadow/CascadeShadowMapper.h"
#include "vxgl/shadow/LSPShadowMapper.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kBoxes = 2000;
constexpr uint32_t kSeed = 0x5AD0F00D;

class BufferFrame final : public vxgl::IFrameAllocator {
public:
    void reset() { m_used = 0; }
    void* allocateFrameBlock(size_t bytes) override {
        if (m_used + bytes > m_bytes.size())
            return nullptr;
        void* block = m_bytes.data() + m_used;
        m_used += (bytes + 3) & ~size_t(3);
        return block;
    }

private:
    std::vector<uint8_t> m_bytes = std::vector<uint8_t>(1 << 20);
    size_t m_used = 0;
};

// Boxes scattered over a 200 x 200 ground in front of the camera.
const std::vector<vxgl::S_CASTER_BOUNDS>& boxes() {
    static const std::vector<vxgl::S_CASTER_BOUNDS> list = [] {
        std::mt19937 random(kSeed);
        std::uniform_real_distribution<float> place(-100.0f, 100.0f);
        std::uniform_real_distribution<float> size(0.5f, 4.0f);
        std::vector<vxgl::S_CASTER_BOUNDS> result;
        for (uint32_t i = 0; i < kBoxes; ++i) {
            const float x = place(random), z = place(random) + 100.0f, s = size(random);
            result.push_back({Vector4(x - s, 0.0f, z - s, 1.0f), Vector4(x + s, 2.0f * s, z + s, 1.0f), nullptr});
        }
        return result;
    }();
    return list;
}

vxgl::S_CAMERA camera() {
    vxgl::S_CAMERA c{};
    c.eye = Vector4(0.0f, 10.0f, -20.0f, 1.0f);
    c.target = Vector4(0.0f, 0.0f, 50.0f, 1.0f);
    c.up = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    c.nearPlane = 1.0f;
    c.farPlane = 200.0f;
    c.fov = 1.0471976f;
    c.aspect = 16.0f / 9.0f;
    return c;
}

const Vector4 kLight(0.3f, -1.0f, 0.2f, 0.0f);

void BM_CascadeFrame(benchmark::State& state) {
    static benchsupport::AlignedHeap heap;
    vxgl::CCascadeShadowMapper* mapper = vxgl::CCascadeShadowMapper::create(&heap);
    if (mapper == nullptr) {
        state.SkipWithError("no mapper");
        return;
    }
    mapper->setDefaultTargetSize(2048, 2048);
    const float splits[2] = {40.0f, 200.0f};
    mapper->setCascades(2, splits);
    vxgl::S_SHADOW_LIGHT light{};
    light.direction = kLight;
    const vxgl::S_CAMERA view = camera();
    BufferFrame frame;
    uint32_t hits = 0;
    for (auto _ : state) {
        frame.reset();
        mapper->beginCasterFrame(&frame, kBoxes, view, light);
        for (const vxgl::S_CASTER_BOUNDS& b : boxes())
            mapper->addCasterBox(b);
        mapper->gatherBounds();
        if (mapper->beginCascadeCollection(&frame, kBoxes))
            for (const vxgl::S_CASTER_BOUNDS& b : boxes())
                hits += mapper->collectCaster(b) != 0;
        mapper->computeMatrices();
        benchmark::DoNotOptimize(mapper->getCascadeMatrix(1));
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kBoxes);
    mapper->release();
}
BENCHMARK(BM_CascadeFrame);

// The peers: every box's eight corners into light space, nothing else.
void BM_BareCornerLoop(benchmark::State& state) {
    Matrix4 lightView;
    vxgl::viewFromDirection(&lightView, kLight, Vector4(0.0f, 1.0f, 0.0f, 0.0f), camera().eye);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const vxgl::S_CASTER_BOUNDS& b : boxes()) {
            Vector4 corners[8];
            vxgl::setAabbCorners(corners, b.min, b.max);
            for (const Vector4& c : corners)
                sum += vxgl::shadowAffine(c, lightView)[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_BareCornerLoop);

void BM_GlmCornerLoop(benchmark::State& state) {
    const Vector4 eye = camera().eye;
    const glm::vec3 from(eye[0], eye[1], eye[2]);
    const glm::mat4 lightView =
        glm::lookAtRH(from, from + glm::vec3(kLight[0], kLight[1], kLight[2]), glm::vec3(0.0f, 1.0f, 0.0f));
    for (auto _ : state) {
        float sum = 0.0f;
        for (const vxgl::S_CASTER_BOUNDS& b : boxes())
            for (uint32_t k = 0; k < 8; ++k) {
                const glm::vec4 c((k & 4) ? b.max[0] : b.min[0], (k & 2) ? b.max[1] : b.min[1],
                                  (k & 1) ? b.max[2] : b.min[2], 1.0f);
                sum += (lightView * c).z;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_GlmCornerLoop);

constexpr uint32_t kTestedBoxes = 1000;

// A prepared light-space perspective frame over the first boxes, then only the tester per box.
void testCasters(benchmark::State& state, const Vector4& direction, bool warped) {
    static benchsupport::AlignedHeap heap;
    auto* mapper = static_cast<vxgl::CLSPShadowMapper*>(
        vxgl::CLSPShadowMapper::create(&heap, vxgl::getShadowMapParameterDescription()));
    if (mapper == nullptr) {
        state.SkipWithError("no mapper");
        return;
    }
    vxgl::S_SHADOW_LIGHT light{};
    light.direction = direction;
    BufferFrame frame;
    mapper->beginCasterFrame(&frame, kTestedBoxes, camera(), light);
    for (uint32_t i = 0; i < kTestedBoxes; ++i)
        mapper->addCasterBox(boxes()[i]);
    mapper->gatherBounds();
    if (mapper->isWarped() != warped || !mapper->beginCascadeCollection(&frame, kTestedBoxes)) {
        state.SkipWithError("the frame did not take the path");
        mapper->release();
        return;
    }
    uint32_t hits = 0;
    for (auto _ : state)
        for (uint32_t i = 0; i < kTestedBoxes; ++i)
            hits += mapper->testCaster(boxes()[i]);
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kTestedBoxes);
    mapper->release();
}

void BM_LspWarpedClipTest(benchmark::State& state) {
    const float inv = 1.0f / std::sqrt(0.09f + 1.0f + 0.04f);
    testCasters(state, Vector4(0.3f * inv, -inv, 0.2f * inv, 0.0f), true);
}
BENCHMARK(BM_LspWarpedClipTest);

// The peer: the light along the view, so the same boxes take the uniform AABB test.
void BM_LspUniformAabbTest(benchmark::State& state) {
    const float inv = 1.0f / std::sqrt(100.0f + 4900.0f);
    testCasters(state, Vector4(0.0f, -10.0f * inv, 70.0f * inv, 0.0f), false);
}
BENCHMARK(BM_LspUniformAabbTest);

} // namespace

BENCHMARK_MAIN();
