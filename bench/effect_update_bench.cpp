// The per-frame instance step against its peer in the same run: 10,000 kind-0 instances, each with
// a life limit and two timed-key tracks, stepped through the element's pool, against a bare
// struct-of-arrays loop doing the same arithmetic (age, life test, the two key sums). The pair's
// times give the cost of the in-place element layout as a ratio.
//
// And effect vertex writing against a copy of the same bytes in the same run: 10,000 camera-facing
// quads of four shading types (plain, frame, frame with the colour as a float, bent normals) go
// through the row selection, the attribute writers, the vertex writer's transform and its draw
// records, against a loop that copies the finished vertices and records from a prepared frame.
// The pair's times give the cost of the writers as a ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ParticleWriter.h"
#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectVertexWriter.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleModule.h"

namespace {

using namespace vxgl;

constexpr int32_t kInstances = 10000;
constexpr int32_t kRecordBytes = 128;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLife = 1.0e9f;
// Each track: two keys (time, value); the sum of the keys in [age, age + dt) goes to its float.
constexpr float kKeys[2][4] = {{0.5f, 1.0f, 1.5f, 2.0f}, {0.25f, 3.0f, 2.5f, 4.0f}};
constexpr int32_t kTrackOut[2] = {112, 116};

class BenchHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override { return std::calloc(1, size); }
    void free(void* p) override { std::free(p); }
};

std::vector<uint8_t> keyTrackBytes(int track) {
    std::vector<uint8_t> m(kModuleKeys + 16, 0);
    auto put = [&](uint32_t at, uint32_t v) { std::memcpy(m.data() + at, &v, 4); };
    put(0, uint32_t(m.size()));
    put(kModuleKind, 5);
    put(kModuleDestination, uint32_t(kTrackOut[track]));
    put(kModuleSource, 108);
    put(kModuleKeyCount, 2);
    std::memcpy(m.data() + kModuleKeys, kKeys[track], 16);
    return m;
}

// The body with one kind-0 element of 10,000 records, life limit on, two tracks in its first list.
class UpdateScene {
public:
    UpdateScene() {
        particlefile::ParticleElement node = particlefile::makeNode(0, kElementFlagUpdated);
        auto put = [&](uint32_t at, int32_t v) { std::memcpy(node.payload.data() + at - 8, &v, 4); };
        put(kElementPerBlock, kInstances);
        put(kindHeaderBytes(0), kRecordBytes);
        put(kLeafUpdateOptions, int32_t(kUpdateLifeLimit));
        auto append = [&](const std::vector<uint8_t>& bytes) {
            node.payload.resize((node.payload.size() + 7) & ~size_t(7), 0);
            const uint32_t at = uint32_t(node.payload.size() + 8);
            node.payload.insert(node.payload.end(), bytes.begin(), bytes.end());
            return at;
        };
        const uint32_t table = append(std::vector<uint8_t>(8, 0));
        const uint32_t first = append(keyTrackBytes(0));
        const uint32_t second = append(keyTrackBytes(1));
        put(kLeafTrackCount, 2);
        put(kLeafTrackTable, int32_t(table) - int32_t(kLeafTrackTable));
        put(table, int32_t(first) - int32_t(table));
        put(table + 4, int32_t(second) - int32_t(table + 4));
        particlefile::ParticleBlock block;
        block.nodes = {node};
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        m_storage.resize((bytes.size() + 7) / 8);
        std::memcpy(m_storage.data(), bytes.data(), bytes.size());
        m_ok = verifyParticleSystem(reinterpret_cast<uint8_t*>(m_storage.data()), bytes.size(), nullptr);
        element = particleElement(reinterpret_cast<S_PARTICLE_SYSTEM*>(m_storage.data()), ParticleList::Nodes, 0);
        storePointer(element + kElementPoolAllocator, &m_heap);
        for (int32_t i = 0; i < kInstances; ++i) {
            uint8_t* instance = allocateInstance(element);
            if (instance == nullptr) {
                m_ok = false;
                break;
            }
            std::memcpy(instance + 104, &kLife, 4);
        }
    }
    ~UpdateScene() { sharedElementOps().releaseResources(element, nullptr); }
    bool ok() const { return m_ok; }
    uint8_t* element = nullptr;

private:
    BenchHeap m_heap;
    std::vector<uint64_t> m_storage;
    bool m_ok = false;
};

void BM_InstanceStep(benchmark::State& state) {
    UpdateScene scene;
    if (!scene.ok()) {
        state.SkipWithError("the scene did not build");
        return;
    }
    for (auto _ : state) {
        updateElement(scene.element, kFrame, 0);
        benchmark::ClobberMemory();
    }
    if (countLiveInstances(scene.element) != kInstances)
        state.SkipWithError("instances died");
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}
BENCHMARK(BM_InstanceStep);

float sumKeys(const float keys[4], float from, float to) {
    float sum = 0.0f;
    for (int i = 0; i < 2; ++i) {
        if (keys[2 * i] >= to)
            break;
        if (keys[2 * i] >= from)
            sum += keys[2 * i + 1];
    }
    return sum;
}

void BM_BareStructOfArrays(benchmark::State& state) {
    std::vector<float> age(kInstances, 0.0f), life(kInstances, kLife), first(kInstances), second(kInstances);
    std::vector<uint8_t> alive(kInstances, 1);
    for (auto _ : state) {
        for (int32_t i = 0; i < kInstances; ++i) {
            if (alive[i] == 0)
                continue;
            const float a = age[i] + kFrame;
            age[i] = a;
            if (a * kLifeAgeFactor >= life[i]) {
                alive[i] = 0;
                continue;
            }
            first[i] = sumKeys(kKeys[0], a, a + kFrame);
            second[i] = sumKeys(kKeys[1], a, a + kFrame);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}
BENCHMARK(BM_BareStructOfArrays);

} // namespace

namespace {

using namespace vxgl;

constexpr uint32_t kQuads = 10000;
constexpr uint16_t kTypes[4] = {0, 23, 24, 17};

struct QuadFrame {
    QuadFrame() : vertices(4 * kQuads), records(kQuads) {
        list.records = records.data();
        list.capacity = kQuads;
    }
    void restart(CEffectVertexWriter& writer) {
        list.used = list.back = list.backSeparate = list.front = 0;
        writer.bindFrame(&list, vertices.data(), 4 * kQuads);
    }
    std::vector<S_EFFECT_VERTEX> vertices;
    std::vector<S_EFFECT_DRAW_RECORD> records;
    S_EFFECT_DRAW_RECORD_LIST list;
};

std::vector<S_EFFECT_DRAW_PAYLOAD> payloads() {
    std::vector<S_EFFECT_DRAW_PAYLOAD> out(kQuads);
    for (uint32_t i = 0; i < kQuads; ++i) {
        S_EFFECT_DRAW_PAYLOAD& p = out[i];
        std::memset(&p, 0, sizeof p);
        p.shadingType = kTypes[i % 4];
        p.ramp = uint8_t(i);
        p.renderFlags = (i & 8) != 0 ? kRenderFlagBiasedRamp : 0;
        p.colour = 0x80000000u | i;
        p.size = 1.0f + float(i % 7);
    }
    return out;
}

// One quad per payload, centred on a point along a line, through the writer of its row.
void writeQuads(CEffectVertexWriter& writer, QuadFrame& frame, const std::vector<S_EFFECT_DRAW_PAYLOAD>& list) {
    frame.restart(writer);
    static const float kCorners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (uint32_t i = 0; i < kQuads; ++i) {
        const S_EFFECT_DRAW_PAYLOAD& p = list[i];
        selectShading(writer, p);
        if (!writer.beginQuad())
            break;
        S_EFFECT_VERTEX quad[4];
        const float half = p.size * 0.5f;
        for (int c = 0; c < 4; ++c) {
            quad[c].x = float(i) * 0.01f + kCorners[c][0] * half;
            quad[c].y = kCorners[c][1] * half;
            quad[c].z = 10.0f;
            quad[c].w = 0.0f;
            quad[c].u = kCorners[c][0] > 0 ? 1.0f : 0.0f;
            quad[c].v = kCorners[c][1] > 0 ? 0.0f : 1.0f;
        }
        writer.row->quad(writer, quad, p);
        for (const S_EFFECT_VERTEX& v : quad)
            writer.emitVertex(v);
        writer.commitPrimitive();
    }
}

CEffectVertexWriter makeWriter() {
    CEffectVertexWriter writer;
    initWriterContext(writer);
    prepareCameraWords(writer);
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    writer.setTransform(view);
    return writer;
}

void BM_QuadsThroughAttributeWriters(benchmark::State& state) {
    const std::vector<S_EFFECT_DRAW_PAYLOAD> list = payloads();
    CEffectVertexWriter writer = makeWriter();
    QuadFrame frame;
    for (auto _ : state) {
        writeQuads(writer, frame, list);
        benchmark::DoNotOptimize(frame.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_QuadsThroughAttributeWriters);

void BM_CopyQuadBytes(benchmark::State& state) {
    const std::vector<S_EFFECT_DRAW_PAYLOAD> list = payloads();
    CEffectVertexWriter writer = makeWriter();
    QuadFrame source;
    writeQuads(writer, source, list);
    QuadFrame frame;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kQuads; ++i) {
            std::memcpy(&frame.vertices[4 * i], &source.vertices[4 * i], 4 * sizeof(S_EFFECT_VERTEX));
            std::memcpy(&frame.records[i], &source.records[i], sizeof(S_EFFECT_DRAW_RECORD));
        }
        benchmark::DoNotOptimize(frame.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_CopyQuadBytes);

} // namespace

BENCHMARK_MAIN();
