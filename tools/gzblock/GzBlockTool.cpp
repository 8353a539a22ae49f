// nerith-gzblock: writes a zlib block stream from a file, or with -d inflates one with the game's
// own reader (a check that a written stream reads back).
#include "GzBlockWriter.h"

#include "ambrix/file/ZlibDecompressInputStream.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/System.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Engine memory for the reader's workers and their threads.
constexpr uint64_t kEngineBlockBytes = 8u << 20;
constexpr size_t kReadChunk = 1u << 16;

int usage() {
    std::fprintf(stderr,
                 "usage: nerith-gzblock [-b block-size] [-l level] <input> <output>\n"
                 "       nerith-gzblock -d [-b block-size] [-w workers] <input> <output>\n"
                 "Writes <input> as a zlib block stream (block size %u, level %d by default);\n"
                 "-d inflates a block stream instead.\n",
                 unsigned(gzblock::kDefaultBlockSize), gzblock::kDefaultLevel);
    return 2;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool parseNumber(const char* text, long minimum, long maximum, long* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    *value = parsed;
    return true;
}

int inflateStream(const std::vector<uint8_t>& input, uint32_t blockSize, uint32_t workers, const char* outputPath) {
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
        if (!stream.create(blockSize, workers) || !stream.attach(&source, blockSize)) {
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
            if (source.getPosition() != source.getLength()) {
                std::fprintf(stderr, "nerith-gzblock: stream ended early at input byte %llu of %llu\n",
                             static_cast<unsigned long long>(source.getPosition()),
                             static_cast<unsigned long long>(source.getLength()));
                status = 1;
            }
        }
    }
    system->release();
    if (status == 0 && !writeFile(outputPath, output)) {
        std::fprintf(stderr, "nerith-gzblock: cannot write %s\n", outputPath);
        status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    bool decode = false;
    long blockSize = gzblock::kDefaultBlockSize;
    long level = gzblock::kDefaultLevel;
    long workers = 1;
    int index = 1;
    for (; index < argc && argv[index][0] == '-'; ++index) {
        const std::string option = argv[index];
        if (option == "-d") {
            decode = true;
        } else if ((option == "-b" || option == "-l" || option == "-w") && index + 1 < argc) {
            const char* value = argv[++index];
            const bool ok =
                option == "-b" ? parseNumber(value, 1, vxgl::CZlibDecompressInputStream::kMaxBlockSizeLimit, &blockSize)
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
    std::vector<uint8_t> input;
    if (!readFile(argv[index], input)) {
        std::fprintf(stderr, "nerith-gzblock: cannot read %s\n", argv[index]);
        return 1;
    }
    if (decode)
        return inflateStream(input, uint32_t(blockSize), uint32_t(workers), argv[index + 1]);

    std::vector<uint8_t> output;
    if (!gzblock::writeBlockStream(output, input.data(), input.size(), uint32_t(blockSize), int(level))) {
        std::fprintf(stderr, "nerith-gzblock: compression failed\n");
        return 1;
    }
    if (!writeFile(argv[index + 1], output)) {
        std::fprintf(stderr, "nerith-gzblock: cannot write %s\n", argv[index + 1]);
        return 1;
    }
    return 0;
}
