// Fuzzes the zlib block stream reader: the first byte picks the worker count, the second the block
// size and how the stream is consumed; the rest is the block stream. Lengths, damaged blocks and
// cut sources must never make the reader touch memory outside its buffers.
#include "ambrix/file/ZlibDecompressInputStream.h"

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/System.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kMaxWorkers = 4;
constexpr uint32_t kMaxBlock = 4096;
constexpr uint64_t kEngineBytes = 16u << 20;

// One engine system and one created reader per worker count, kept for the whole run: creating
// threads for every input would dominate the time.
vxgl::CZlibDecompressInputStream* readerFor(uint32_t workers) {
    static vxgl::CDX11System* system = [] {
        const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
        return vxgl::createSystem(std::malloc(kEngineBytes), kEngineBytes, &desc);
    }();
    static vxgl::CZlibDecompressInputStream readers[kMaxWorkers];
    if (system == nullptr)
        std::abort();
    vxgl::CZlibDecompressInputStream& reader = readers[workers - 1];
    if (!reader.isCreated()) {
        // Instrumented code needs more stack than the workers' default.
        vxgl::S_ZLIB_THREAD_PARAMS params;
        params.stackSize = 1u << 20;
        if (!reader.create(kMaxBlock, workers, nullptr, &params))
            std::abort();
    }
    return &reader;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint32_t workers = 1 + data[0] % kMaxWorkers;
    const uint32_t blockSize = 16u << (data[1] % 9); // 16 .. 4096
    const uint32_t mode = data[1] / 9;
    vxgl::CZlibDecompressInputStream* reader = readerFor(workers);
    vxgl::CByteArrayInputStream source;
    source.setBuffer(data, 2, size - 2);
    if (!reader->attach(&source, blockSize))
        return 0;
    std::vector<uint8_t> buffer(3 * kMaxBlock);
    uint64_t total = 0;
    for (uint32_t step = 0;; ++step) {
        // Reads and skips of assorted sizes, some across block boundaries.
        const uint64_t count = 1 + (uint64_t(mode + step) * 977) % buffer.size();
        const uint64_t moved =
            (mode + step) % 3 == 0 ? reader->skip(count) : reader->read(buffer.data(), 0, count);
        if (moved > count)
            std::abort();
        total += moved;
        if (moved == 0 && step > 64)
            break;
        if (total > 64u * 1024 * 1024)
            break;
    }
    reader->close();
    return 0;
}
