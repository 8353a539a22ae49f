// Glyph caching and text drawing against plain peers; compare each pair as a ratio within one run:
// - filling a glyph cache with 1,000 glyphs of 16 x 16 packed texels (one update: map, pack,
//   decode, unmap), against writing the same palette texels into a plain 1024 x 1024 buffer;
// - a shadow, edge and main drawText of 200 glyphs through the font renderer, against recording
//   the same number of textured quads straight into the context. Each iteration is one whole
//   frame (begin, the draws, end and present) in both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "FontsetFileWriter.h"
#include "screenlayout/FontRenderer.h"
#include "screenlayout/Fontset.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

namespace {

constexpr uint32_t kGlyphs = 1000;
constexpr uint32_t kGlyphSize = 16;
constexpr uint32_t kTextureSize = 1024;
constexpr uint32_t kDrawnGlyphs = 200;

// A heap over the C library for the device, the cache, the writer and the renderer. Both
// allocation calls end in aligned_alloc, so one std::free serves them both.
class GlyphBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects, and one
    // more alignment unit is added. 20 bytes at alignment 16 become 32 + 16 = 48, and a request
    // for 0 bytes still gets 16. The alignment must not be zero, since it is the divisor.
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
    // A fixed answer of 1 TiB, not a measurement of what the system has left.
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
};

// One font whose every unit maps to one 16 x 16 packed glyph using all 16 palette values.
std::vector<uint8_t> benchFontset() {
    fontsetfile::Glyph glyph;
    glyph.width = glyph.height = kGlyphSize;
    glyph.top = kGlyphSize;
    glyph.advance = kGlyphSize;
    glyph.encoding = fontsetfile::kPacked;
    // Each step adds two texels, so 128 steps fill the 256 of the glyph. The byte is split high
    // half first: i = 3 gives 0x39, hence palette indices 3 and 9. Larger products wrap to 8 bits,
    // so i = 14 gives 0x0A, hence 0 and 10.
    for (uint32_t i = 0; i < kGlyphSize * kGlyphSize / 2; ++i) {
        const uint8_t pair = uint8_t(i * 0x13);
        glyph.pixels.push_back(pair >> 4);
        glyph.pixels.push_back(pair & 15);
    }
    fontsetfile::File file;
    file.fonts.push_back({{glyph}, {}, 0});
    fontsetfile::Palette palette;
    // The sixteen entries step evenly from 0xFF000000 to 0xFFFFFFFF; entry 5 is 0xFF555555.
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = 0xFF000000u | i * 0x111111u;
    file.palettes.push_back(palette);
    return fontsetfile::writeFontset(file);
}

// Everything the device benchmarks share. The constructor may stop early when there is no device,
// which leaves the later pointers null; ready() reports that, and the destructor tests each
// pointer before releasing it.
struct GlyphBenchScene {
    GlyphBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CFontset* fontset = nullptr;
    vxgl::CFontsetCacheMapper* cache = nullptr;
    vxgl::CFontsetWriter* writer = nullptr;
    vxgl::scl::prvt::CGlyphFontRenderer* renderer = nullptr;
    vxgl::CDX11Texture* ring[3] = {};
    std::vector<vxgl::S_SCL_FONT_RENDER_CMD> text;

    GlyphBenchScene() {
        // Set before the device is made. The draw benchmarks present once per iteration, so any
        // pacing would be timed along with the drawing.
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        // The null test comes first, so createDevice is not called on a missing device. Returning
        // here leaves renderer and ring null, which is what ready() looks at.
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0)))
            return;
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        const std::vector<uint8_t> bytes = benchFontset();
        fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
        cache = vxgl::CFontsetCacheMapper::create(fontset, 1024, &heap, 1);
        for (auto*& texture : ring)
            texture = device->createTexture(kTextureSize, kTextureSize, 1, 1, 1);
        cache->setTextures(ring[0], ring[1], ring[2]);
        writer = vxgl::CFontsetWriter::create(1024, &heap);
        renderer = vxgl::scl::prvt::createFontRenderer(device, writer, &heap);
        // The text is 200 consecutive units, 0x4E00 to 0x4EC7, one glyph command for each.
        for (uint32_t i = 0; i < kDrawnGlyphs; ++i)
            text.push_back({{vxgl::kFontCmdGlyph, 0x4E00u + i, 0, 0, 0}});
    }
    ~GlyphBenchScene() {
        // Objects go before the things they were created from: the renderer before the writer, the
        // cache before the font set, and the device after everything else, textures included.
        for (vxgl::CResource* resource : std::initializer_list<vxgl::CResource*>{renderer, writer, cache, fontset})
            if (resource != nullptr)
                resource->release();
        for (auto* texture : ring)
            if (texture != nullptr)
                texture->release();
        if (device != nullptr)
            device->release();
    }
    // These are set last in the constructor, so they are still null after an early return.
    bool ready() const { return renderer != nullptr && ring[2] != nullptr; }
};

// Built on first use and shared by the cache fill and both draw benchmarks, so device creation
// stays outside their timed loops. It is destroyed when the process exits.
GlyphBenchScene& scene() {
    static GlyphBenchScene instance;
    return instance;
}

void BM_GlyphCacheFill(benchmark::State& state) {
    GlyphBenchScene& s = scene();
    if (!s.ready()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        s.cache->beginUpdate();
        // Units 0x4E00 to 0x51E7 are requested inside a single update, and the same ones again in
        // each iteration.
        for (uint32_t i = 0; i < kGlyphs; ++i)
            benchmark::DoNotOptimize(s.cache->mapGlyph(char16_t(0x4E00 + i)));
        s.cache->endUpdate();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_GlyphCacheFill)->Unit(benchmark::kMicrosecond);

void BM_PlainTexelCopy(benchmark::State& state) {
    std::vector<uint32_t> texels(kTextureSize * kTextureSize);
    uint32_t palette[16];
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = 0xFF000000u | i * 0x111111u;
    // Two texels share a byte, so a glyph takes 128 bytes and a row 8. The bytes follow the same i
    // * 0x13 pattern as the font's glyph.
    std::vector<uint8_t> bitmap(kGlyphSize * kGlyphSize / 2);
    for (size_t i = 0; i < bitmap.size(); ++i)
        bitmap[i] = uint8_t(i * 0x13);
    // Cells are 17 texels wide, leaving a one-texel gap, so 1024 / 17 = 60 fit in a row. Glyph 61
    // lands at x = 17, y = 17. The 1,000 glyphs need 17 rows of cells, 289 texel rows, which fits
    // the buffer.
    const uint32_t perRow = kTextureSize / (kGlyphSize + 1);
    for (auto _ : state) {
        for (uint32_t g = 0; g < kGlyphs; ++g) {
            const uint32_t x = (g % perRow) * (kGlyphSize + 1), y = (g / perRow) * (kGlyphSize + 1);
            for (uint32_t row = 0; row < kGlyphSize; ++row) {
                uint32_t* out = texels.data() + (y + row) * kTextureSize + x;
                // Even columns take the high half of a byte and odd columns the low half: column 5
                // reads the low half of byte 2.
                const uint8_t* in = bitmap.data() + row * (kGlyphSize / 2);
                for (uint32_t column = 0; column < kGlyphSize; ++column)
                    out[column] = palette[(column & 1) == 0 ? in[column / 2] >> 4 : in[column / 2] & 0x0F];
            }
        }
        // Nothing reads the texels afterwards, so these two calls are what make the compiler treat
        // the stores as observed and keep them.
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_PlainTexelCopy)->Unit(benchmark::kMicrosecond);

vxgl::scl::prvt::S_FONT_RENDER_STYLE threePassStyle() {
    vxgl::scl::prvt::S_FONT_RENDER_STYLE style;
    style.shadow = style.edge = true;
    style.shadowOffsetX = style.shadowOffsetY = 2.0f;
    style.edgeWidth = 2;
    style.alignment = 0x00;
    return style;
}

void BM_DrawTextThreePasses(benchmark::State& state) {
    GlyphBenchScene& s = scene();
    if (!s.ready()) {
        state.SkipWithError("no device");
        return;
    }
    const vxgl::scl::prvt::S_FONT_RENDER_STYLE style = threePassStyle();
    // The glyphs are cached once before the timed loop, with the same style and commands as the
    // draw, so the iterations time drawing and not cache filling. cacheCommands belongs between
    // beginCache and endCache.
    s.renderer->beginCache(s.cache);
    s.renderer->cacheCommands(style, s.text.data(), uint32_t(s.text.size()));
    s.renderer->endCache();
    for (auto _ : state) {
        s.device->beginFrame();
        s.renderer->drawText(7, s.cache, style, s.text.data(), uint32_t(s.text.size()), 1 << 20, 1 << 20, 0, 0, 1.0f,
                             1.0f, 0, 1.0f);
        s.device->endFrame();
        s.device->present();
    }
    // Items are glyphs, not quads, here and in the direct benchmark, so the two rates can be
    // divided directly.
    state.SetItemsProcessed(state.iterations() * kDrawnGlyphs);
}
BENCHMARK(BM_DrawTextThreePasses)->Unit(benchmark::kMicrosecond);

// The same quads (one shadow, eight edge and one main per glyph) recorded directly.
void BM_DirectQuads(benchmark::State& state) {
    GlyphBenchScene& s = scene();
    if (!s.ready()) {
        state.SkipWithError("no device");
        return;
    }
    // Four u, v pairs in the order top left, top right, bottom left, bottom right, which is also
    // the corner order used below.
    const float uv[8] = {0, 0, 0.01f, 0, 0, 0.01f, 0.01f, 0.01f};
    const uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (auto _ : state) {
        s.device->beginFrame();
        s.device->setPixelTexture(0, &s.cache->getDrawTexture()->getData());
        // Ten passes over 200 glyphs record 2,000 quads a frame. Each pass sits one pixel lower:
        // glyph 2 in pass 3 spans (32, 3) to (48, 19).
        for (uint32_t pass = 0; pass < 10; ++pass) {
            for (uint32_t i = 0; i < kDrawnGlyphs; ++i) {
                const int32_t x = int32_t(i * kGlyphSize), y = int32_t(pass);
                const int32_t corners[8] = {x, y, x + 16, y, x, y + 16, x + 16, y + 16};
                s.device->drawTexturedQuad(corners, uv, colors, 0);
            }
        }
        s.device->endFrame();
        s.device->present();
    }
    state.SetItemsProcessed(state.iterations() * kDrawnGlyphs);
}
BENCHMARK(BM_DirectQuads)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
