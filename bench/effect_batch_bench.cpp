// 10,000 cross-faded billboards through the effect batch builder against writing the same
// vertices (two quads per billboard: this cell and the next) in a bare loop. The ratio is the
// cost of the builder's records, entries and cell logic over the vertex writes themselves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/effect/EffectBatch.h"

namespace {

constexpr uint32_t kBillboards = 10000;

// Places the billboards on a 100 x 100 grid at depth 5 with identical texture cells. Builder and
// bare loop both start from these records, so they handle the same input.
std::vector<vxgl::S_EFFECT_PRIMITIVE> makeBillboards() {
    std::vector<vxgl::S_EFFECT_PRIMITIVE> records(kBillboards);
    for (uint32_t i = 0; i < kBillboards; ++i) {
        vxgl::S_EFFECT_PRIMITIVE& p = records[i];
        p.kind = vxgl::EFFECT_PRIMITIVE_BILLBOARD;
        p.flags = vxgl::S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_COLOUR;
        p.centre = Vector4(float(i % 100), float(i / 100), 5.0f, 1.0f);
        // The whole part selects one of sixteen cells and the fraction is how far the fade to the
        // next has gone. It is 0.25 for all records, so none of them has a next cell of zero
        // weight.
        p.cell = float(i % 16) + 0.25f;
        p.uMin = 0.25f, p.uMax = 0.5f, p.vMin = 0.0f, p.vMax = 0.25f;
        p.program = 80;
    }
    return records;
}

void BM_BatchBuilder(benchmark::State& state) {
    const auto records = makeBillboards();
    // The items point into the records vector, which must therefore not be resized or destroyed
    // while the builder uses them.
    std::vector<vxgl::S_EFFECT_PRIMITIVE_ITEM> items(kBillboards);
    for (uint32_t i = 0; i < kBillboards; ++i)
        items[i] = {&records[i], i};
    // Room for two quads of four 32-byte vertices per billboard, 256 bytes each and 2,560,000 in
    // all. The entries below allow two draw records per billboard.
    std::vector<uint8_t> memory(kBillboards * 8 * 32);
    std::vector<vxgl::S_EFFECT_DRAW_RECORD> entries(kBillboards * 2);
    vxgl::S_EFFECT_CAMERA_BLOCK camera;
    vxgl::S_EFFECT_BATCH_TARGET target;
    target.vertexMemory = memory.data();
    target.vertexBytes = uint32_t(memory.size());
    target.entries.records = entries.data();
    target.entries.capacity = uint32_t(entries.size());
    target.camera = &camera;
    vxgl::CEffectBatchBuilder builder;
    for (auto _ : state) {
        builder.build(items.data(), kBillboards, target, uint32_t(entries.size()));
        benchmark::DoNotOptimize(memory.data());
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}
BENCHMARK(BM_BatchBuilder);

// The peer: the same two weighted quads per billboard written straight into vertex memory.
void BM_BareVertexLoop(benchmark::State& state) {
    const auto records = makeBillboards();
    std::vector<vxgl::S_EFFECT_VERTEX> vertices(kBillboards * 8);
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    for (auto _ : state) {
        // The pointer starts at the front again in each iteration and advances eight vertices per
        // billboard, which fills the vector exactly; more quads per billboard would run past its
        // end.
        vxgl::S_EFFECT_VERTEX* out = vertices.data();
        for (const vxgl::S_EFFECT_PRIMITIVE& p : records) {
            // The fraction of the cell becomes the weight of the next cell, out of 255. For 3.25
            // it is 63.75, truncated to 63, which leaves 192 for the current cell.
            const uint32_t next = uint32_t((p.cell - std::floor(p.cell)) * 255.0f);
            for (uint32_t draw = 0; draw < 2; ++draw) {
                const uint32_t weight = draw == 0 ? 255 - next : next;
                // Packs red in the lowest byte, then green, blue and alpha. The colour channels
                // are scaled by the weight and alpha is not. A red of 255 gives 191 at weight 192
                // and 62 at weight 63, so the two quads add up to 253 rather than 255 through
                // truncation.
                const uint32_t colour = (p.red * weight >> 8) | (p.green * weight >> 8) << 8 |
                                        (p.blue * weight >> 8) << 16 | uint32_t(p.alpha) << 24;
                // The second quad uses the cell to the right, one cell width further on. With uMin
                // 0.25 and uMax 0.5 the first spans 0.25 to 0.5 and the second 0.5 to 0.75.
                const float u0 = draw == 0 ? p.uMin : p.uMax;
                const float u1 = draw == 0 ? p.uMax : 2 * p.uMax - p.uMin;
                const float hw = p.width * 0.5f, hh = p.height * 0.5f;
                // The corners go top left, bottom left, top right, bottom right, and the texture
                // coordinates below follow the same order, so a change to one needs the same
                // change in the other.
                const float sx[4] = {-hw, -hw, hw, hw}, sy[4] = {hh, -hh, hh, -hh};
                const float us[4] = {u0, u0, u1, u1}, vs[4] = {p.vMin, p.vMax, p.vMin, p.vMax};
                for (int k = 0; k < 4; ++k) {
                    *out++ = vxgl::S_EFFECT_VERTEX{p.centre[0] + sx[k] * right[0] + sy[k] * up[0],
                                                   p.centre[1] + sx[k] * right[1] + sy[k] * up[1],
                                                   p.centre[2] + sx[k] * right[2] + sy[k] * up[2],
                                                   1.0f, colour, 0, us[k], vs[k]};
                }
            }
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}
BENCHMARK(BM_BareVertexLoop);

} // namespace

BENCHMARK_MAIN();
