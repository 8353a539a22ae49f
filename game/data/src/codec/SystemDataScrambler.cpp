// Scrambling and restoring the system data.
#include "data/codec/SystemDataScrambler.h"

#include <algorithm>
#include <cstring>

#include "WorkBuffer.h"
#include "data/codec/AlphabetCode.h"
#include "data/codec/BitPairPermutation.h"
#include "data/codec/ByteOrder.h"
#include "data/codec/CodecStages.h"
#include "data/codec/GammaCode.h"
#include "platform/system/Clock.h"

namespace {

// Turns system data into a keyed, checked form within the same buffer, and restores it. Scrambling
// trims trailing zeros, applies the alphabet and gamma codes, pads to 16 bytes, XORs, adds a
// trailer, masks the words and permutes the last block. Restoring runs these steps backwards. The
// trailer carries the key, so the word mask and permutation use the base multiplier and just the
// XOR stage uses the keyed one. A failed scramble leaves the buffer alone, whereas a failed
// restore zeroes the coded data.
constexpr int kGammaBase = 0;
constexpr uint8_t kTerminator = 0xFF;
// The alphabet header at its largest: the count byte, 256 table values and the length word.
constexpr size_t kAlphabetMaxOverhead = 1 + 256 + kAlphabetCountBytes;
// Worst-case gamma growth: 15 bits per byte, plus the count word and padding.
size_t gammaWorstCase(size_t count) { return kGammaCountBytes + (count * 15 + 7) / 8; }
// 33 becomes 48, while 32 and 0 stay as they are.
size_t roundUpTo16(size_t value) { return (value + 15) / 16 * 16; }

// Takes the low 32 bits of the performance counter, or the clock if the counter fails. Restoring
// needs no clock, as the key is stored with the data.
uint32_t tickKey() {
    int64_t ticks = 0;
    if (platform::QueryPerformanceCounter(&ticks))
        return uint32_t(ticks);
    return uint32_t(platform::clock());
}

bool scramble(DataCodecContext& context, uint8_t* buffer, size_t length, size_t* lengthOut) {
    // The key is masked before use and stored in that form, so that restore arrives at the same
    // multiplier.
    const uint32_t key = tickKey() & kCodecKeyAlignmentMask;
    context.multiplier = kCodecBaseMultiplier + key;
    // The zeros cut off here need no record: after a restore, the bytes behind the decoded data
    // are zero again.
    const size_t used = trimmedLength(buffer, length);
    // Work on a copy, so a form that does not fit leaves the caller's data as it was.
    const size_t alphabetCapacity = used + kAlphabetMaxOverhead;
    // Room for the larger of the two coded forms, the trailer, and up to 15 bytes of padding.
    const size_t workSize = std::max(alphabetCapacity, gammaWorstCase(alphabetCapacity)) + kSystemDataTrailerBytes + 16;
    WorkBuffer work;
    if (!work.allocate(workSize, vxgl::ALLOC_CATEGORY_RAW)) {
        context.multiplier = kCodecBaseMultiplier;
        return false;
    }
    uint8_t* coded = work.data();
    std::memset(coded, 0, workSize);
    std::memcpy(coded, buffer, used);
    size_t symbols = 0;
    size_t gammaLength = 0;
    if (!compactAlphabet(coded, used, workSize, symbols) ||
        !gammaEncodeBytesInPlace(coded, uint32_t(symbols), workSize, kGammaBase, gammaLength)) {
        context.multiplier = kCodecBaseMultiplier;
        return false;
    }
    const size_t n = roundUpTo16(gammaLength);
    const size_t total = n + kSystemDataTrailerBytes;
    // The coded form can be longer than the data, and it must fit the caller's buffer.
    if (total > length) {
        context.multiplier = kCodecBaseMultiplier;
        return false;
    }
    // The coders leave their input behind the coded bytes; the padding must be zero.
    std::memset(coded + gammaLength, 0, workSize - gammaLength);

    // The check words cover the bytes before the XOR, padding included, so restore compares them
    // after undoing it.
    const CheckWords check = systemDataCheckWords(coded, n);
    applyXorStage(context, coded, n, kSystemDataXorKey);
    coded[n] = kTerminator;
    // The trailer begins with the terminator at n and ends with the XOR word, the sum and the key.
    // The bytes between are zero until masked.
    writeBigEndian32(coded + total - 12, check.xorWord);
    writeBigEndian32(coded + total - 8, check.sum);
    writeBigEndian32(coded + total - 4, key);
    // The word mask covers the key too, so it must not depend on it.
    context.multiplier = kCodecBaseMultiplier;
    maskSystemDataWords(context, coded, total);
    const size_t span = std::min<size_t>(total, kSystemDataBlockBytes);
    if (!permuteBitPairs(context, coded + total - span, span, kSystemDataPermutationSeed, kSystemDataBlockBytes))
        return false; // the buffer is still untouched

    std::memcpy(buffer, coded, total);
    // Restore finds the end of the coded form by its last non-zero byte, so nothing old may remain
    // behind it.
    std::memset(buffer + total, 0, length - total);
    if (lengthOut != nullptr)
        *lengthOut = total;
    return true;
}

// Works directly in the caller's buffer. If problem is given, it receives a string literal, which
// the caller must not free.
bool restore(DataCodecContext& context, uint8_t* buffer, size_t length, size_t* lengthOut, const char** problem) {
    const size_t trimmed = trimmedLength(buffer, length);
    // The coded form may itself end in zeros, which trimming removes as well. Its size is a
    // multiple of 16, so a trimmed length of 93 is taken back to 96.
    const size_t total = roundUpTo16(trimmed);
    context.multiplier = kCodecBaseMultiplier;
    auto fail = [&](size_t zeroed, const char* why) {
        // The rounded size can exceed the buffer: with length 94 and a total of 96, 94 bytes are
        // cleared.
        std::memset(buffer, 0, std::min(zeroed, length));
        context.multiplier = kCodecBaseMultiplier;
        if (problem != nullptr)
            *problem = why;
        return false;
    };
    if (problem != nullptr)
        *problem = "";
    if (trimmed == 0)
        return fail(total, "it holds only zero bytes");
    // The smallest coded form is one 16-byte block of gamma code and the trailer block.
    if (total > length || total < 2 * kSystemDataTrailerBytes)
        return fail(total, "its coded data is shorter than the smallest coded form");
    const size_t span = std::min<size_t>(total, kSystemDataBlockBytes);
    // The permutation is its own inverse, so this is the same call as in scramble, made before the
    // unmasking because scramble made it last.
    if (!permuteBitPairs(context, buffer + total - span, span, kSystemDataPermutationSeed, kSystemDataBlockBytes))
        return fail(total, "no work memory could be had to restore it");
    unmaskSystemDataWords(context, buffer, total);
    const size_t n = total - kSystemDataTrailerBytes;
    if (buffer[n] != kTerminator)
        return fail(total, "its coded data has no end marker where its last non-zero byte puts it");
    const uint32_t storedXor = readBigEndian32(buffer + total - 12);
    const uint32_t storedSum = readBigEndian32(buffer + total - 8);
    // The key is readable once the words are unmasked, and it must be set before the XOR stage.
    context.multiplier = kCodecBaseMultiplier + readBigEndian32(buffer + total - 4);
    applyXorStage(context, buffer, n, kSystemDataXorKey);
    buffer[n] = 0;
    const CheckWords check = systemDataCheckWords(buffer, n);
    if (check.sum != storedSum || check.xorWord != storedXor)
        return fail(total, "its check words do not match its contents");
    std::memset(buffer + n, 0, kSystemDataTrailerBytes);
    uint32_t symbols = 0;
    size_t decoded = 0;
    // n includes the zero padding, which the gamma decoder leaves unread because the count word
    // says how many symbols there are. Decoding may use the whole buffer, as the symbols can
    // outnumber the coded bytes.
    if (!gammaDecodeBytesInPlace(buffer, n, length, kGammaBase, symbols) ||
        !expandAlphabet(buffer, symbols, decoded))
        return fail(total, "its coded data does not decode");
    context.multiplier = kCodecBaseMultiplier;
    if (lengthOut != nullptr)
        *lengthOut = decoded;
    return true;
}

} // namespace

// Answers 0 for a buffer of zeros only.
size_t trimmedLength(const uint8_t* buffer, size_t length) {
    while (length > 0 && buffer[length - 1] == 0)
        --length;
    return length;
}

// An unknown direction answers false and touches neither the buffer nor the context.
bool scrambleSystemData(DataCodecContext& context, uint8_t* buffer, size_t length, size_t* lengthOut,
                        int direction) {
    if (direction == kScrambleDirectionScramble)
        return scramble(context, buffer, length, lengthOut);
    if (direction == kScrambleDirectionRestore)
        return restore(context, buffer, length, lengthOut, nullptr);
    return false;
}

bool restoreSystemData(DataCodecContext& context, uint8_t* buffer, size_t length, size_t* lengthOut,
                       const char** problem) {
    return restore(context, buffer, length, lengthOut, problem);
}
