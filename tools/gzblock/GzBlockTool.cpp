// nerith-gzblock: writes a zlib block stream from a file, or with -d inflates one with the game's
// own reader (a check that a written stream reads back). -d checks every block by the reader's
// rules first and fails, writing nothing, when a block does not fit, does not inflate or the
// terminator is missing; its defaults are the game's (blocks of 20,480 bytes, a reader made for
// blocks of up to 32,768).
#include "GzBlockWriter.h"
#include "ToolFiles.h"

#include "ambrix/file/ZlibDecompressInputStream.h"
#include "ambrix/file/ZlibInflateWorker.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/System.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Engine memory for the reader's workers and their threads.
constexpr uint64_t kEngineBlockBytes = 8u << 20;
constexpr size_t kReadChunk = 1u << 16;
// The reader the game's resource loader makes: blocks of up to this many bytes.
constexpr uint32_t kGameMaxBlockSize = 0x8000;

int usage() {
    std::fprintf(stderr,
                 "usage: nerith-gzblock [-b block-size] [-l level] <input> <output>\n"
                 "       nerith-gzblock -d [-b block-size] [-m max-block-size] [-w workers] <input> <output>\n"
                 "Writes <input> as a zlib block stream (block size %u, level %d by default);\n"
                 "-d inflates a block stream instead, with a reader made for blocks of up to\n"
                 "max-block-size bytes (%u by default, as the game does).\n",
                 unsigned(gzblock::kDefaultBlockSize), gzblock::kDefaultLevel, unsigned(kGameMaxBlockSize));
    return 2;
}

uint32_t wordAt(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks the blocks as the game's reader takes them: each length word and its block must fit the
// reader's input buffer, each block must inflate as one zlib stream to at most blockSize bytes,
// and a length of 0 must end the stream. Answers the inflated size, or -1 with a message.
int64_t checkBlocks(const std::vector<uint8_t>& input, uint32_t blockSize, uint32_t maxBlockSize) {
    const uint64_t inputCapacity = vxgl::CZlibDecompressInputStream::inputBufferBytes(maxBlockSize);
    std::vector<uint8_t> output(blockSize);
    std::vector<uint8_t> scratch(vxgl::kZlibArenaBytes);
    uint64_t at = 0;
    int64_t total = 0;
    for (uint64_t block = 0;; ++block) {
        if (input.size() - at < vxgl::CZlibDecompressInputStream::kLengthBytes) {
            std::fprintf(stderr, "nerith-gzblock: the stream ends after %llu blocks without its terminator\n",
                         static_cast<unsigned long long>(block));
            return -1;
        }
        const uint32_t length = wordAt(input.data() + at);
        at += vxgl::CZlibDecompressInputStream::kLengthBytes;
        if (length == 0)
            return total;
        if (uint64_t(length) + vxgl::CZlibDecompressInputStream::kLengthBytes > inputCapacity) {
            std::fprintf(stderr,
                         "nerith-gzblock: block %llu holds %u bytes, more than a reader for blocks of %u takes\n",
                         static_cast<unsigned long long>(block), length, maxBlockSize);
            return -1;
        }
        if (input.size() - at < length) {
            std::fprintf(stderr, "nerith-gzblock: block %llu is cut short (%llu of its %u bytes)\n",
                         static_cast<unsigned long long>(block), static_cast<unsigned long long>(input.size() - at),
                         length);
            return -1;
        }
        const int64_t inflated = vxgl::inflateZlibBlock(input.data() + at, length, output.data(), blockSize,
                                                        scratch.data(), uint32_t(scratch.size()));
        if (inflated < 0) {
            std::fprintf(stderr,
                         "nerith-gzblock: block %llu at byte %llu does not inflate to at most %u bytes\n",
                         static_cast<unsigned long long>(block),
                         static_cast<unsigned long long>(at - vxgl::CZlibDecompressInputStream::kLengthBytes),
                         blockSize);
            return -1;
        }
        total += inflated;
        at += length;
    }
}

bool parseNumber(const char* text, long minimum, long maximum, long* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    *value = parsed;
    return true;
}

int inflateStream(const std::vector<uint8_t>& input, uint32_t blockSize, uint32_t maxBlockSize, uint32_t workers,
                  const char* outputPath) {
    if (blockSize > maxBlockSize) {
        std::fprintf(stderr, "nerith-gzblock: the block size %u is above the reader's %u\n", blockSize, maxBlockSize);
        return 2;
    }
    const int64_t expected = checkBlocks(input, blockSize, maxBlockSize);
    if (expected < 0)
        return 1;
    std::vector<uint8_t> engineBlock(kEngineBlockBytes);
    const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
    vxgl::CDX11System* system = vxgl::createSystem(engineBlock.data(), engineBlock.size(), &desc);
    if (system == nullptr) {
        std::fprintf(stderr, "nerith-gzblock: cannot create the engine system\n");
        return 1;
    }
    int status = 0;
    std::vector<uint8_t> output;
    {
        vxgl::CByteArrayInputStream source;
        source.setBuffer(input.data(), 0, input.size());
        vxgl::CZlibDecompressInputStream stream;
        if (!stream.create(maxBlockSize, workers) || !stream.attach(&source, blockSize)) {
            std::fprintf(stderr, "nerith-gzblock: not a block stream (or no memory for it)\n");
            status = 1;
        } else {
            std::vector<uint8_t> chunk(kReadChunk);
            for (;;) {
                const uint64_t got = stream.read(chunk.data(), 0, chunk.size());
                output.insert(output.end(), chunk.begin(), chunk.begin() + ptrdiff_t(got));
                if (got < chunk.size())
                    break;
            }
            if (int64_t(output.size()) != expected) {
                std::fprintf(stderr, "nerith-gzblock: the reader gave %llu bytes, the blocks hold %lld\n",
                             static_cast<unsigned long long>(output.size()), static_cast<long long>(expected));
                status = 1;
            }
        }
    }
    system->release();
    std::string error;
    if (status == 0 && !toolfiles::writeOutputFile(outputPath, output, &error))
        status = toolfiles::fail("nerith-gzblock", error);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    bool decode = false;
    long blockSize = gzblock::kDefaultBlockSize;
    long level = gzblock::kDefaultLevel;
    long workers = 1;
    long maxBlockSize = kGameMaxBlockSize;
    int index = 1;
    for (; index < argc && argv[index][0] == '-'; ++index) {
        const std::string option = argv[index];
        if (option == "-d") {
            decode = true;
        } else if ((option == "-b" || option == "-l" || option == "-w" || option == "-m") && index + 1 < argc) {
            const char* value = argv[++index];
            constexpr long kLimit = vxgl::CZlibDecompressInputStream::kMaxBlockSizeLimit;
            const bool ok = option == "-b"   ? parseNumber(value, 1, kLimit, &blockSize)
                            : option == "-m" ? parseNumber(value, 1, kLimit, &maxBlockSize)
                            : option == "-l" ? parseNumber(value, 0, 9, &level)
                                             : parseNumber(value, 1, vxgl::CZlibDecompressInputStream::kMaxWorkerCount, &workers);
            if (!ok)
                return usage();
        } else {
            return usage();
        }
    }
    if (argc - index != 2)
        return usage();
    // The input and what it becomes are held in memory whole; inputs are taken up to 4 GiB.
    std::vector<uint8_t> input;
    std::string error;
    if (!toolfiles::readInputFile(argv[index], UINT32_MAX, input, &error))
        return toolfiles::fail("nerith-gzblock", error);
    if (decode)
        return inflateStream(input, uint32_t(blockSize), uint32_t(maxBlockSize), uint32_t(workers), argv[index + 1]);

    std::vector<uint8_t> output;
    if (!gzblock::writeBlockStream(output, input.data(), input.size(), uint32_t(blockSize), int(level))) {
        std::fprintf(stderr, "nerith-gzblock: compression failed\n");
        return 1;
    }
    if (!toolfiles::writeOutputFile(argv[index + 1], output, &error))
        return toolfiles::fail("nerith-gzblock", error);
    return 0;
}
