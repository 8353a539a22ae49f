// The data-file decoder: outer permutation, word stage, terminator, keyed XOR, check words,
// inner permutation, decompression.
#include "data/codec/DataFileCodec.h"

#include <algorithm>
#include <cstring>

#include "data/codec/BitPairPermutation.h"
#include "data/codec/ByteOrder.h"
#include "data/codec/CodecStages.h"
#include "data/codec/TokenCompression.h"

// Decodes a data file in its own buffer, with or without a version header. The header is cut off
// first; then each stage consumes what the one before it left, and the check words are compared
// before the inner permutation and decompression run. The trailer holds the offset for the
// multiplier, so the outer stages must run with the base multiplier before it can be read. Once
// the capacity check is passed, a failure zeroes the input bytes and puts the base multiplier
// back.
int getEncodedHeaderVersion(const uint8_t* buffer, size_t length) {
    if (buffer == nullptr || length < kEncodedHeaderBytes)
        return kEncodedVersionNone;
    const uint32_t version = readBigEndian32(buffer);
    return version == kEncodedVersionPlain || version == kEncodedVersionSized ? int(version) : kEncodedVersionNone;
}

// Moves the payload to the front but leaves old bytes behind it, so the caller must shorten its
// length by the header.
int removeEncodedHeader(uint8_t* buffer, size_t length) {
    const int version = getEncodedHeaderVersion(buffer, length);
    if (version != kEncodedVersionNone)
        std::memmove(buffer, buffer + kEncodedHeaderBytes, length - kEncodedHeaderBytes);
    return version;
}

// Must be asked before the header is removed. An answer of 0 stands for a missing header or one
// without a size.
uint32_t getEncodedDecodedSize(const uint8_t* buffer, size_t length) {
    return getEncodedHeaderVersion(buffer, length) == kEncodedVersionSized ? readBigEndian32(buffer + 4) : 0;
}

bool decodeDataFile(DataCodecContext& context, uint8_t* buffer, size_t length, size_t capacity,
                    size_t& decodedLength) {
    if (capacity < length) {
        std::memset(buffer, 0, capacity);
        return false;
    }
    const int version = removeEncodedHeader(buffer, length);
    const size_t payload = version != kEncodedVersionNone ? length - kEncodedHeaderBytes : length;
    context.multiplier = kCodecBaseMultiplier;
    auto fail = [&] {
        std::memset(buffer, 0, length);
        context.multiplier = kCodecBaseMultiplier;
        return false;
    };
    if (payload < kEncodedTrailerBytes + 1)
        return fail();

    // Outer permutation and word stage, with the base multiplier.
    const size_t outerSpan = version != kEncodedVersionNone ? std::min(payload, kEncodedPermutedSpan) : payload;
    if (!permuteBitPairs(context, buffer + payload - outerSpan, outerSpan, kDataFileOuterSeed,
                         kOuterPermutationBlockBytes))
        return fail();
    unmaskDataFileWords(context, buffer, payload);

    // The terminator is the last non-zero byte before the trailer.
    const size_t trailer = payload - kEncodedTrailerBytes;
    size_t end = trailer;
    // Data may itself end in zeros, because the terminator stands after them. If the trailer
    // starts at 32 and the last non-zero byte before it is at 20, end is 21 and n is 20.
    while (end > 0 && buffer[end - 1] == 0)
        --end;
    if (end == 0 || buffer[end - 1] != kEncodedTerminator)
        return fail();
    const size_t n = end - 1;

    const uint32_t storedSum = readBigEndian32(buffer + trailer);
    const uint32_t storedXor = readBigEndian32(buffer + trailer + 4);
    const uint32_t keyOffset = readBigEndian32(buffer + trailer + 8);
    // This multiplier stays in force for the XOR stage and the inner permutation.
    context.multiplier = kCodecBaseMultiplier + keyOffset;
    applyXorStage(context, buffer, n, kDataFileXorKey);
    buffer[n] = 0;
    const CheckWords check = dataFileCheckWords(buffer, n);
    if (check.sum != storedSum || check.xorWord != storedXor)
        return fail();
    // Terminator, padding and trailer are no longer needed.
    std::memset(buffer + n, 0, payload - n);

    const size_t innerSpan = version != kEncodedVersionNone ? std::min(n, kEncodedPermutedSpan) : n;
    if (!permuteBitPairs(context, buffer, innerSpan, kDataFileInnerSeed, kInnerPermutationBlockBytes))
        return fail();
    size_t decoded = 0;
    if (!decompressData(buffer, n, capacity, decoded))
        return fail();
    context.multiplier = kCodecBaseMultiplier;
    decodedLength = decoded;
    return true;
}
