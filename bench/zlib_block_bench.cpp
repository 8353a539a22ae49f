// The zlib block stream reader (one worker, and two to four read-ahead workers) against plain
// single-threaded zlib inflate of the same blocks into the same kind of buffer, and against the
// same loop with libdeflate, the inflater the stream's workers use.
#include "ambrix/file/ZlibDecompressInputStream.h"

#include "GzBlockWriter.h"

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/System.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The plain loops size their block buffer from this too, so it must match what writeBlockStream is
// given. The payload is 409.6 times this size, not a whole number of blocks.
constexpr uint32_t kBlockSize = 20480;
constexpr size_t kPayloadBytes = 8u << 20;
// 3.2 times the block size, so chunk and block boundaries rarely line up and copies have to be
// split.
constexpr size_t kReadChunk = 64u << 10;

// Text-like data: words from a small vocabulary, so blocks compress about as well as game data.
const std::vector<uint8_t>& payload() {
    static const std::vector<uint8_t> bytes = [] {
        static const char* const words[] = {"field ", "map ", "event ", "0.25 ", "model ", "<node> ", "sound ",
                                            "battle ", "1024 ", "path ", "\n", "effect "};
        std::vector<uint8_t> out;
        // A fixed seed gives the same payload on each run, which keeps timings comparable.
        uint32_t x = 12345;
        while (out.size() < kPayloadBytes) {
            // Unsigned arithmetic wraps at 32 bits. The low bits of such a generator repeat
            // quickly, so the word is picked from bit 16 up and the letter from bit 8 up.
            x = x * 1103515245u + 12345u;
            for (const char* w = words[(x >> 16) % 12]; *w != 0; ++w)
                out.push_back(uint8_t(*w));
            out.push_back(uint8_t('a' + (x >> 8) % 26));
        }
        // The last word can run past the target; trimming to the exact size lets the readers
        // compare their totals with kPayloadBytes.
        out.resize(kPayloadBytes);
        return out;
    }();
    return bytes;
}

const std::vector<uint8_t>& stream() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        gzblock::writeBlockStream(out, payload().data(), payload().size(), kBlockSize);
        return out;
    }();
    return bytes;
}

void BM_BlockStream(benchmark::State& state) {
    const auto& input = stream();
    vxgl::CZlibDecompressInputStream reader;
    // Creation happens before the timed loop; each pass then only attaches, reads to the end and
    // closes the same reader.
    if (!reader.create(kBlockSize, uint32_t(state.range(0)))) {
        state.SkipWithError("create failed");
        return;
    }
    std::vector<uint8_t> chunk(kReadChunk);
    for (auto _ : state) {
        vxgl::CByteArrayInputStream source;
        source.setBuffer(input.data(), 0, input.size());
        reader.attach(&source, kBlockSize);
        uint64_t total = 0;
        // A read may return less than a full chunk, so the counts are summed and only zero ends
        // the stream.
        for (uint64_t got; (got = reader.read(chunk.data(), 0, chunk.size())) != 0;)
            total += got;
        benchmark::DoNotOptimize(chunk.data());
        if (total != kPayloadBytes)
            state.SkipWithError("short stream");
        // The reader outlives source and was attached to it by pointer, so it is closed while
        // source still exists.
        reader.close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadBytes));
}
// Wall time is used because the default CPU time covers the calling thread and would leave out
// work done on the workers.
BENCHMARK(BM_BlockStream)->ArgName("workers")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->UseRealTime();

// The peer: each block inflated on the calling thread with zlib's uncompress, then copied out
// in the same read chunks the stream's caller uses.
void BM_PlainInflate(benchmark::State& state) {
    const auto& input = stream();
    std::vector<uint8_t> block(kBlockSize);
    std::vector<uint8_t> chunk(kReadChunk);
    for (auto _ : state) {
        uint64_t total = 0;
        size_t at = 0;
        size_t filled = 0;
        for (;;) {
            // Each block starts with its compressed length, low byte first: bytes 34 12 00 00
            // (hex) give 0x1234, or 4660. A length of zero ends the stream.
            const uint32_t length = uint32_t(input[at]) | uint32_t(input[at + 1]) << 8 |
                                    uint32_t(input[at + 2]) << 16 | uint32_t(input[at + 3]) << 24;
            at += 4;
            if (length == 0)
                break;
            // uncompress reads this as the room available and overwrites it with the bytes
            // produced, so it is set again for each block.
            uLongf size = kBlockSize;
            if (uncompress(block.data(), &size, input.data() + at, length) != Z_OK) {
                state.SkipWithError("inflate failed");
                break;
            }
            at += length;
            // The chunk is filled as a ring. After three full blocks filled is 61440, so the
            // fourth copies 4096 bytes, wraps to 0 and copies the other 16384. Since filled stays
            // below the chunk size, each piece is at least one byte.
            for (size_t done = 0; done < size;) {
                const size_t piece = std::min(size - done, chunk.size() - filled);
                std::memcpy(chunk.data() + filled, block.data() + done, piece);
                done += piece;
                filled = (filled + piece) % chunk.size();
            }
            total += size;
        }
        benchmark::DoNotOptimize(chunk.data());
        if (total != kPayloadBytes)
            state.SkipWithError("short stream");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadBytes));
}
BENCHMARK(BM_PlainInflate)->UseRealTime();

// The second peer: the same loop with libdeflate's whole-buffer zlib decompression.
void BM_PlainLibdeflate(benchmark::State& state) {
    const auto& input = stream();
    std::vector<uint8_t> block(kBlockSize);
    std::vector<uint8_t> chunk(kReadChunk);
    // One decompressor serves all passes, so its allocation stays out of the timing.
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        uint64_t total = 0;
        size_t at = 0;
        size_t filled = 0;
        for (;;) {
            const uint32_t length = uint32_t(input[at]) | uint32_t(input[at + 1]) << 8 |
                                    uint32_t(input[at + 2]) << 16 | uint32_t(input[at + 3]) << 24;
            at += 4;
            if (length == 0)
                break;
            size_t size = 0;
            // The room is passed separately and size is only an output. Because size is not null,
            // a block shorter than kBlockSize still counts as success.
            if (libdeflate_zlib_decompress(inflater, input.data() + at, length, block.data(), kBlockSize, &size) !=
                LIBDEFLATE_SUCCESS) {
                state.SkipWithError("inflate failed");
                break;
            }
            at += length;
            for (size_t done = 0; done < size;) {
                const size_t piece = std::min(size - done, chunk.size() - filled);
                std::memcpy(chunk.data() + filled, block.data() + done, piece);
                done += piece;
                filled = (filled + piece) % chunk.size();
            }
            total += size;
        }
        benchmark::DoNotOptimize(chunk.data());
        if (total != kPayloadBytes)
            state.SkipWithError("short stream");
    }
    libdeflate_free_decompressor(inflater);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadBytes));
}
BENCHMARK(BM_PlainLibdeflate)->UseRealTime();

} // namespace

// Replaces BENCHMARK_MAIN so that the engine system is up before any benchmark creates the reader,
// and is released after the last one ends.
int main(int argc, char** argv) {
    // The reader's workers are engine threads: the engine system must exist.
    constexpr uint64_t kEngineBytes = 8u << 20;
    void* block = std::malloc(kEngineBytes);
    const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
    vxgl::CDX11System* system = vxgl::createSystem(block, kEngineBytes, &desc);
    if (system == nullptr)
        return 1;
    // Builds the payload and its compressed stream up front, before any benchmark starts.
    stream();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The system was given this block at creation, so it is released before the memory is freed.
    system->release();
    std::free(block);
    return 0;
}
