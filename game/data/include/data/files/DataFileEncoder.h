// Our writer of encoded data files: compresses, scrambles and frames plain bytes exactly as
// decodeDataFile undoes it. The game never encodes data files; the tools and the tests do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/codec/DataFileCodec.h"
#include "data/files/EncodedDataFile.h"
#include "data/files/ByteBuffer.h"

inline constexpr uint32_t kDefaultEncoderKeyOffset = 0x6A3C5F10u;

struct DataFileEncodeOptions {
    // 0 no header (every byte permuted), 1 header, 2 header with the decoded size.
    int version = kEncodedVersionSized;
    // Added to the generator's multiplier for the keyed stages. Rounded down to a multiple of 4,
    // which keeps the multiplier 1 mod 4 and the generator's period full.
    uint32_t keyOffset = kDefaultEncoderKeyOffset;
    // The extra capacity the reader will pass. Files whose decoded size the reader must estimate
    // (no trusted size in the header) get zero padding until the estimate covers the decoded size.
    uint32_t readerExtraCapacity = kDefaultExtraCapacity;
};

// Encodes length bytes into out (its old contents discarded). False for a version other than 0,
// 1 or 2, an input or a file beyond the reader's capacity limit, or no memory.
bool encodeDataFile(const uint8_t* input, size_t length, const DataFileEncodeOptions& options, ByteBuffer& out);

// The framing half of encodeDataFile: scrambles an already compressed stream of streamLength
// bytes into a file whose header (version 2) records decodedLength. The stream is taken as it is,
// which lets tools and tests frame hand-made streams.
bool frameCompressedStream(const uint8_t* stream, size_t streamLength, size_t decodedLength,
                           const DataFileEncodeOptions& options, ByteBuffer& out);
