// The data-file encoder: each step is the inverse of one step of decodeDataFile, in reverse order.
#include "data/files/DataFileEncoder.h"

#include <algorithm>
#include <cstring>

#include "../codec/WorkBuffer.h"
#include "data/codec/BitPairPermutation.h"
#include "data/codec/ByteOrder.h"
#include "data/codec/CodecStages.h"
#include "data/codec/TokenCompression.h"

namespace {

// A headerless file must not start with the word 1 or 2, or readers would take it for a header;
// the encoder then moves on to another key. Each try has a 2^-31 chance of hitting such a word.
constexpr int kMaxKeyTries = 64;
// The 64 tries cover offsets 0, 4, 8 and so on up to 252 from the starting key. A step of 4 leaves
// the two lowest bits of the key unchanged.
constexpr uint32_t kKeyStep = 4;

// Gives the next multiple of 16, and leaves a multiple as it is: 33 becomes 48, 32 stays 32.
size_t roundUp16(size_t value) { return (value + 15) / 16 * 16; }

// Payload length: the compressed stream, terminator, zeros and trailer, with room for the
// decoder's clearing of 16 bytes from the terminator on, plus whatever padding the reader's
// capacity estimate needs.
bool choosePayloadLength(size_t compressed, size_t decoded, size_t header, const DataFileEncodeOptions& options,
                         size_t& payload) {
    payload = roundUp16(compressed + 1 + kEncodedTrailerBytes + 3);
    // Matches the test in getEncodedDecodeCapacity: a stored size below the minimum is ignored
    // there and the capacity is estimated from the file length, so such files need the padding
    // too.
    const bool sizeTrusted = options.version == kEncodedVersionSized && decoded >= kTrustedDecodedSizeMinimum;
    if (!sizeTrusted && decoded > options.readerExtraCapacity) {
        // Rounds up to the shortest file whose estimate covers the decoded size. If the factor
        // were 4, 1001 decoded bytes with 100 extra would need (901 + 3) / 4 = 226 bytes, and 226
        // * 4 + 100 = 1004 is enough.
        const size_t neededFile =
            (decoded - options.readerExtraCapacity + kDecodedSizeEstimateFactor - 1) / kDecodedSizeEstimateFactor;
        if (neededFile > header + payload)
            payload = roundUp16(neededFile - header);
    }
    const uint64_t capacityLimit = kMaxDecodeCapacity;
    return decoded <= capacityLimit && header + payload <= capacityLimit;
}

bool buildPayload(const uint8_t* compressed, size_t n, uint8_t* payload, size_t length, int version, uint32_t key) {
    // Every key try writes into the same memory, so the scrambled result of the previous try has
    // to be wiped first.
    std::memset(payload, 0, length);
    std::memcpy(payload, compressed, n);
    DataCodecContext context;
    context.multiplier = kCodecBaseMultiplier + key;
    // With a header only the front of the stream is permuted, at most kEncodedPermutedSpan bytes;
    // without one, all of it.
    const size_t innerSpan = version != kEncodedVersionNone ? std::min(n, kEncodedPermutedSpan) : n;
    if (!permuteBitPairs(context, payload, innerSpan, kDataFileInnerSeed, kInnerPermutationBlockBytes))
        return false;
    // The check words cover the permuted bytes before the XOR stage, so they must be taken between
    // these two steps.
    const CheckWords check = dataFileCheckWords(payload, n);
    applyXorStage(context, payload, n, kDataFileXorKey);
    payload[n] = kEncodedTerminator;
    const size_t trailer = length - kEncodedTrailerBytes;
    writeBigEndian32(payload + trailer, check.sum);
    writeBigEndian32(payload + trailer + 4, check.xorWord);
    writeBigEndian32(payload + trailer + 8, key);
    // The key lies in the trailer that is about to be masked. A reader has to unmask it before
    // knowing it, so this stage and the next use the base multiplier without the key.
    context.multiplier = kCodecBaseMultiplier;
    maskDataFileWords(context, payload, length);
    const size_t outerSpan = version != kEncodedVersionNone ? std::min(length, kEncodedPermutedSpan) : length;
    // The outer span is counted from the end of the payload, so it takes in the trailer even when
    // it is shorter than the payload.
    return permuteBitPairs(context, payload + length - outerSpan, outerSpan, kDataFileOuterSeed,
                           kOuterPermutationBlockBytes);
}

} // namespace

// Turns a compressed stream into a complete file by sizing the payload, building it with a key and
// adding the header. The stream must not lie in out, whose old block is freed by reserve. Refused
// options or sizes leave out as it was; later failures leave it empty.
bool frameCompressedStream(const uint8_t* stream, size_t streamLength, size_t decodedLength,
                           const DataFileEncodeOptions& options, ByteBuffer& out) {
    if (options.version < kEncodedVersionNone || options.version > kEncodedVersionSized)
        return false;
    const size_t header = options.version != kEncodedVersionNone ? kEncodedHeaderBytes : 0;
    size_t payloadLength = 0;
    if (!choosePayloadLength(streamLength, decodedLength, header, options, payloadLength))
        return false;
    const uint32_t fileLength = uint32_t(header + payloadLength);
    // reserve leaves the size at 0, so resize is needed to make the bytes part of the buffer.
    if (!out.reserve(fileLength) || !out.resize(fileLength, 0))
        return false;
    uint8_t* payload = out.data() + header;

    uint32_t key = options.keyOffset & kCodecKeyAlignmentMask;
    for (int attempt = 0;; ++attempt, key += kKeyStep) {
        if (!buildPayload(stream, streamLength, payload, payloadLength, options.version, key)) {
            out.release();
            return false;
        }
        // A file with a header begins with its version word whatever the payload holds, so the
        // first key is good enough.
        if (options.version != kEncodedVersionNone)
            break;
        const uint32_t first = readBigEndian32(payload);
        if (first != kEncodedVersionPlain && first != kEncodedVersionSized)
            break;
        // The try with attempt 63 is the last; if it also begins with a version word, nothing is
        // returned.
        if (attempt + 1 == kMaxKeyTries) {
            out.release();
            return false;
        }
    }
    if (header != 0) {
        writeBigEndian32(out.data(), uint32_t(options.version));
        // Only the sized version records the decoded length; the plain one stores 0 here.
        writeBigEndian32(out.data() + 4, options.version == kEncodedVersionSized ? uint32_t(decodedLength) : 0u);
    }
    return true;
}

// Compresses into scratch memory of the worst-case size, then frames the n bytes really used. The
// scratch block is freed on return, after out has its own copy.
bool encodeDataFile(const uint8_t* input, size_t length, const DataFileEncodeOptions& options, ByteBuffer& out) {
    if (length > kMaxDecodeCapacity)
        return false;
    WorkBuffer compressedMemory;
    const size_t bound = compressedBound(length);
    size_t n = 0;
    if (!compressedMemory.allocate(bound, vxgl::ALLOC_CATEGORY_OBJECT) ||
        !compressData(input, length, compressedMemory.data(), bound, n))
        return false;
    return frameCompressedStream(compressedMemory.data(), n, length, options, out);
}
