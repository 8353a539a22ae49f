// nerith-decode: decodes an encoded data file for inspection, exactly as the game's reader does.
//   nerith-decode encoded-file [plain-file]
// Prints the header version, sizes and the decoder's capacity; writes the decoded bytes to
// plain-file when given, otherwise to standard output.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "data/files/ByteBuffer.h"
#include "data/codec/DataFileCodec.h"
#include "data/files/EncodedDataFile.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: nerith-decode encoded-file [plain-file]\n";
        return 2;
    }
    // Nothing decodes to more than the reader's capacity, so no larger file can be one it reads.
    std::vector<uint8_t> encoded;
    std::string error;
    if (!toolfiles::readInputFile(argv[1], kMaxDecodeCapacity, encoded, &error))
        return toolfiles::fail("nerith-decode", error);
    const int version = getEncodedHeaderVersion(encoded.data(), encoded.size());
    std::cerr << argv[1] << ": " << encoded.size() << " bytes, header version " << version;
    if (version == kEncodedVersionSized)
        std::cerr << ", decoded size " << getEncodedDecodedSize(encoded.data(), encoded.size());
    std::cerr << ", decode capacity " << getEncodedDecodeCapacity(encoded.data(), encoded.size(), kDefaultExtraCapacity)
              << "\n";
    ByteBuffer decoded;
    if (!decodeEncodedDataBytes(encoded.data(), encoded.size(), decoded)) {
        std::cerr << argv[1] << ": does not decode (damaged, not an encoded data file, or too large)\n";
        return 1;
    }
    std::cerr << "decoded " << decoded.size() << " bytes\n";
    if (argc == 3) {
        if (!toolfiles::writeOutputFile(argv[2], decoded.data(), decoded.size(), &error))
            return toolfiles::fail("nerith-decode", error);
        return 0;
    }
    std::fwrite(decoded.data(), 1, decoded.size(), stdout);
    return 0;
}
