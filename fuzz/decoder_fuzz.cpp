// libFuzzer target for the readers of encoded data. The first byte picks the entry point, so the
// fuzzer reaches the decompressor and the alphabet/gamma decoders directly as well as through the
// check words of the scrambled forms:
//   0 a whole encoded data file, as readEncodedDataFile decodes it
//   1 a bare compressed stream (token decoder)
//   2 a system data buffer to restore
//   3 a gamma block (base 1) followed by an alphabet form
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/codec/AlphabetCode.h"
#include "data/codec/ByteOrder.h"
#include "data/codec/DataFileCodec.h"
#include "data/files/EncodedDataFile.h"
#include "data/codec/GammaCode.h"
#include "data/codec/SystemDataScrambler.h"
#include "data/codec/TokenCompression.h"

namespace {

// Keeps each run small: capacities asked for by a header beyond this are skipped.
constexpr uint32_t kMaxFuzzCapacity = 4u << 20;
constexpr uint32_t kFuzzExtraCapacity = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 4;
    const uint8_t* input = data + 1;
    const size_t length = size - 1;
    switch (mode) {
    case 0: {
        if (getEncodedDecodeCapacity(input, uint32_t(length), kFuzzExtraCapacity) > kMaxFuzzCapacity)
            return 0;
        ByteBuffer decoded;
        decodeEncodedDataBytes(input, uint32_t(length), decoded, kFuzzExtraCapacity);
        break;
    }
    case 1: {
        std::vector<uint8_t> buffer(length + 65536);
        std::memcpy(buffer.data(), input, length);
        size_t decoded = 0;
        decompressData(buffer.data(), length, buffer.size(), decoded);
        break;
    }
    case 2: {
        std::vector<uint8_t> buffer(kSystemDataBytes, 0);
        std::memcpy(buffer.data(), input, length < buffer.size() ? length : buffer.size());
        DataCodecContext context;
        initDataCodec(context);
        size_t restored = 0;
        scrambleSystemData(context, buffer.data(), buffer.size(), &restored, kScrambleDirectionRestore);
        break;
    }
    default: {
        std::vector<uint8_t> buffer(length + 65536);
        std::memcpy(buffer.data(), input, length);
        uint32_t symbols = 0;
        size_t expanded = 0;
        if (gammaDecodeBytesInPlace(buffer.data(), length, buffer.size(), 1, symbols))
            expandAlphabet(buffer.data(), symbols, expanded);
        break;
    }
    }
    return 0;
}
