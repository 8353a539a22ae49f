// nerith-encode: turns a plain file (an XML table) into the encoded data file the game reads.
//   nerith-encode [--header 0|1|2] [--key N] plain-file encoded-file
// --header picks the header version (default 2, which records the decoded size); --key the key
// offset (decimal or 0x hex, rounded down to a multiple of 4).
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "data/files/ByteBuffer.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/EncodedDataFile.h"

namespace {

int usage() {
    std::cerr << "usage: nerith-encode [--header 0|1|2] [--key N] plain-file encoded-file\n";
    return 2;
}

bool parseNumber(const char* text, unsigned long long max, unsigned long long& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 0);
    return end != text && *end == '\0' && value <= max;
}

} // namespace

int main(int argc, char** argv) {
    DataFileEncodeOptions options;
    std::string paths[2];
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        unsigned long long value = 0;
        if (std::strcmp(argv[i], "--header") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], 2, value))
                return usage();
            options.version = int(value);
        } else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], UINT32_MAX, value))
                return usage();
            options.keyOffset = uint32_t(value);
        } else if (pathCount < 2 && argv[i][0] != '-') {
            paths[pathCount++] = argv[i];
        } else {
            return usage();
        }
    }
    if (pathCount != 2)
        return usage();

    // The reader decodes into at most its capacity, so a larger plain file could never be read back.
    std::vector<uint8_t> plain;
    std::string error;
    if (!toolfiles::readInputFile(paths[0], kMaxDecodeCapacity, plain, &error))
        return toolfiles::fail("nerith-encode", error);
    ByteBuffer encoded;
    if (!encodeDataFile(plain.data(), plain.size(), options, encoded)) {
        std::cerr << paths[0] << ": cannot encode (" << plain.size() << " bytes is beyond the reader's limit, or out of memory)\n";
        return 1;
    }
    if (!toolfiles::writeOutputFile(paths[1], encoded.data(), encoded.size(), &error))
        return toolfiles::fail("nerith-encode", error);
    std::cout << paths[1] << ": " << plain.size() << " -> " << encoded.size() << " bytes, header " << options.version
              << "\n";
    return 0;
}
