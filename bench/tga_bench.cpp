// Decoding 1024 x 1024 TGA images with the layout library's reader against stb_image on the same
// bytes: plain 32-bit true colour, run-length 24-bit true colour and 8-bit colour-mapped. Both
// produce RGBA texels top row first; the reader writes into a caller's buffer as it would into a
// locked texture, stb allocates its output on every call. stb runs as its package builds it, with
// the C library's malloc: after the first call glibc serves the 4 MB output from the block the
// last call freed, already mapped, so stb pays no fresh pages (its plain image decodes at copying
// speed). Built into this program with its allocator hooks pointed at kept blocks, stb was faster
// on the run-length image (that build's code, not the memory) and slower on the plain one (where
// the block lay against the file's bytes), so the package's build is kept. The answers are
// compared before the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TgaWriter.h"
#include "screenlayout/TgaReader.h"
#include "stb_image.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace {

constexpr int kSide = 1024;

// A plain C-heap allocator for the reader's buffers.
class TgaBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return std::malloc(size); }
    void free(void* pointer) override { std::free(pointer); }
};

std::vector<uint8_t> makeImage(int kind) {
    tgawriter::TgaImage image;
    image.width = kSide;
    image.height = kSide;
    image.descriptor = 0x20;
    const int bytes = kind == 0 ? 4 : kind == 1 ? 3 : 1;
    image.imageType = kind == 0 ? 2 : kind == 1 ? 10 : 1;
    image.pixelDepth = uint8_t(bytes * 8);
    if (kind == 2) {
        image.colorMapEntryBits = 24;
        for (int i = 0; i < 256 * 3; ++i)
            image.colorMap.push_back(uint8_t(i * 7));
    }
    // Horizontal bands of flat colour broken by noise, so run-length packets are of both kinds.
    uint32_t state = 12345;
    image.pixels.reserve(size_t(kSide) * kSide * size_t(bytes));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            state = state * 1664525u + 1013904223u;
            const bool flat = ((x >> 4) + (y >> 3)) % 3 != 0;
            for (int b = 0; b < bytes; ++b)
                image.pixels.push_back(flat ? uint8_t(y + b * 50) : uint8_t(state >> (8 + b * 5)));
        }
    return tgawriter::writeTga(image);
}

const char* kKindNames[] = {"plain 32-bit", "run-length 24-bit", "colour-mapped 8-bit"};

void BM_TgaReader(benchmark::State& state) {
    const std::vector<uint8_t> file = makeImage(int(state.range(0)));
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    TgaBenchHeap heap;
    for (auto _ : state) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, file.size());
        vxgl::scl::prvt::CTgaReader reader;
        if (!reader.open(&stream, false, &heap) ||
            !reader.decodeOnce(texels.data(), texels.size(), kSide * 4, vxgl::scl::prvt::TGA_OUTPUT_RGBA))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texels.size()));
}

// The reader's texels of an image, empty when it fails.
std::vector<uint8_t> readerTexels(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    TgaBenchHeap heap;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    vxgl::scl::prvt::CTgaReader reader;
    if (!reader.open(&stream, false, &heap) ||
        !reader.decodeOnce(texels.data(), texels.size(), kSide * 4, vxgl::scl::prvt::TGA_OUTPUT_RGBA))
        return {};
    return texels;
}

void BM_StbImage(benchmark::State& state) {
    const std::vector<uint8_t> file = makeImage(int(state.range(0)));
    {
        int w = 0, h = 0, channels = 0;
        stbi_uc* texels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
        const std::vector<uint8_t> ours = readerTexels(file);
        const bool same = texels != nullptr && w == kSide && h == kSide && !ours.empty() &&
                          std::memcmp(texels, ours.data(), ours.size()) == 0;
        stbi_image_free(texels);
        if (!same) {
            state.SkipWithError("stb's texels differ from the reader's");
            return;
        }
    }
    for (auto _ : state) {
        int w = 0, h = 0, channels = 0;
        stbi_uc* texels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
        if (texels == nullptr)
            state.SkipWithError("stb failed");
        benchmark::DoNotOptimize(texels);
        stbi_image_free(texels);
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

} // namespace

BENCHMARK(BM_TgaReader)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
