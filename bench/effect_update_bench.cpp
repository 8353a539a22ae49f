// Effect vertex writing against a copy of the same bytes in the same run: 10,000 camera-facing
// quads of four shading types (plain, frame, frame with the colour as a float, bent normals) go
// through the row selection, the attribute writers, the vertex writer's transform and its draw
// records, against a loop that copies the finished vertices and records from a prepared frame.
// The pair's times give the cost of the writers as a ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectVertexWriter.h"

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
