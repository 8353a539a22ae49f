// Token compression: the scoring encoder and the bounds-checked decoder.
#include "data/codec/TokenCompression.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "GammaBitReader.h"
#include "WorkBuffer.h"
#include "data/codec/ByteOrder.h"
#include "data/codec/GammaCode.h"

namespace {

enum TokenKind : uint8_t {
    kTokenLiteral = 1,
    kTokenShortCopy = 2,
    kTokenNearCopy = 3,
    kTokenMidCopy = 4,
    kTokenFarCopy = 5,
    kTokenShortRun = 6,
    kTokenLongRun = 7,
};

constexpr int kControlBase = 1;
constexpr uint32_t kNearOffsetMax = 255;  // kinds 3 and 4 carry the offset in one byte
constexpr int kNearOffsetMaxCodeBits = 9; // kind 3 when the offset's code is this short
constexpr int kLiteralScore = -1;

// Bits of the gamma code of a control value, as the encoder's scores count them.
inline int codeLength(uint32_t v) { return v == 0 ? 9 : 2 * std::bit_width(v) - 1; }

struct Token {
    uint8_t kind = kTokenLiteral;
    uint32_t length = 1;
    uint32_t distance = 0;
};

class StreamWriter {
public:
    StreamWriter(uint8_t* data) : m_data(data) {}
    void put(uint8_t byte) { m_data[m_size++] = byte; }
    size_t size() const { return m_size; }
    const uint8_t* data() const { return m_data; }

private:
    uint8_t* m_data;
    size_t m_size = 0;
};

} // namespace

size_t compressedBound(size_t length) {
    // Worst case: every byte a literal (a control bit plus the byte) or a short copy (two control
    // bytes of at most 8 bits together); matches never cost more than their length in bits.
    return kCompressedHeaderBytes + length + length / 8 + 16;
}

bool compressData(const uint8_t* input, size_t length, uint8_t* output, size_t outputCapacity,
                  size_t& encodedLength) {
    if (length > UINT32_MAX)
        return false;
    const size_t n = length;
    // Previous position of the same byte value, -1 when none.
    WorkBuffer chainMemory;
    WorkBuffer controlMemory;
    WorkBuffer literalMemory;
    WorkBuffer runMemory;
    WorkBuffer candidateMemory;
    if (!chainMemory.allocate(n * sizeof(int32_t), vxgl::ALLOC_CATEGORY_OBJECT) ||
        !controlMemory.allocate(2 * n + 16, vxgl::ALLOC_CATEGORY_OBJECT) ||
        !literalMemory.allocate(n, vxgl::ALLOC_CATEGORY_OBJECT) ||
        !runMemory.allocate(n / kLongLiteralRunMin + 1, vxgl::ALLOC_CATEGORY_OBJECT) ||
        !candidateMemory.allocate(kMaxMatchDistance * sizeof(uint32_t), vxgl::ALLOC_CATEGORY_OBJECT))
        return false;
    int32_t* chain = chainMemory.as<int32_t>();
    uint32_t* candidates = candidateMemory.as<uint32_t>();
    {
        int32_t last[256];
        std::fill(last, last + 256, -1);
        for (size_t i = 0; i < n; ++i) {
            chain[i] = last[input[i]];
            last[input[i]] = int32_t(i);
        }
    }
    StreamWriter control(controlMemory.data());
    StreamWriter literals(literalMemory.data());
    StreamWriter runs(runMemory.data());
    uint32_t pendingLiterals = 0;

    auto closeRun = [&](bool inputEnded) {
        if (pendingLiterals >= kLongLiteralRunMin && !inputEnded) {
            control.put(kTokenLongRun);
            runs.put(uint8_t(pendingLiterals - kLongLiteralRunBias));
        } else if (pendingLiterals >= kShortLiteralRunMin && !inputEnded) {
            control.put(kTokenShortRun);
            control.put(uint8_t(pendingLiterals - kShortLiteralRunBias));
        } else {
            for (uint32_t k = 0; k < pendingLiterals; ++k)
                control.put(kTokenLiteral);
        }
        pendingLiterals = 0;
    };

    for (size_t i = 0; i < n;) {
        // Candidates nearest first; they are scored farthest first, so that among equal scores
        // the larger distance wins.
        size_t candidateCount = 0;
        for (int32_t j = chain[i]; j >= 0 && i - size_t(j) <= kMaxMatchDistance; j = chain[j])
            candidates[candidateCount++] = uint32_t(i - size_t(j));
        Token best;
        int bestScore = kLiteralScore;
        uint32_t limit = kMaxMatchDistance;
        for (size_t c = candidateCount; c-- > 0;) {
            const uint32_t d = candidates[c];
            if (d > limit)
                continue;
            if (d <= kShortCopyMaxDistance) {
                const int score = 5 - codeLength(d);
                if (score > bestScore) {
                    bestScore = score;
                    best = {kTokenShortCopy, 1, d};
                }
            }
            if (d < 2)
                continue;
            const uint32_t maxLength = uint32_t(std::min<size_t>({kMaxMatchLength, d - 1, n - i}));
            uint32_t len = 0;
            while (len < maxLength && input[i + len] == input[i + len - d])
                ++len;
            if (len < 2)
                continue;
            const uint32_t a = d - len + 1;
            int score;
            uint8_t kind;
            if (a <= kNearOffsetMax && codeLength(a) <= kNearOffsetMaxCodeBits) {
                kind = kTokenNearCopy;
                score = int(8 * len) - codeLength(a) - codeLength(len - 1) - 3;
            } else if (a <= kNearOffsetMax) {
                kind = kTokenMidCopy;
                score = int(8 * len) - codeLength(len - 1) - 13;
            } else if (len >= 3) {
                kind = kTokenFarCopy;
                score = int(8 * len) - codeLength(a / 256) - codeLength(len - 1) - 13;
            } else {
                kind = 0;
                score = kLiteralScore;
            }
            if (kind != 0 && score > bestScore) {
                bestScore = score;
                best = {kind, len, d};
            }
            limit = d - len;
        }

        if (best.kind == kTokenLiteral) {
            literals.put(input[i]);
            if (++pendingLiterals == kLongLiteralRunMax)
                closeRun(false);
            i += 1;
            continue;
        }
        closeRun(false);
        control.put(best.kind);
        const uint32_t a = best.distance - best.length + 1;
        switch (best.kind) {
        case kTokenShortCopy:
            control.put(uint8_t(best.distance));
            break;
        case kTokenNearCopy:
            control.put(uint8_t(a));
            control.put(uint8_t(best.length - 1));
            break;
        case kTokenMidCopy:
            control.put(uint8_t(best.length - 1));
            literals.put(uint8_t(a));
            break;
        default: // kTokenFarCopy
            control.put(uint8_t(a / 256));
            control.put(uint8_t(best.length - 1));
            literals.put(uint8_t(a % 256));
            break;
        }
        i += best.length;
    }
    closeRun(true);

    // Decoded length, control block, literal stream, long-run stream.
    const size_t controlCoded = gammaCodedSize(control.data(), control.size(), kControlBase);
    const size_t total = 4 * kCompressedLengthWordBytes + controlCoded + literals.size() + runs.size();
    if (total > outputCapacity || control.size() > UINT32_MAX)
        return false;
    uint8_t* p = output;
    writeBigEndian32(p, uint32_t(n));
    writeBigEndian32(p + 4, uint32_t(controlCoded));
    p += 8;
    size_t coded = 0;
    if (!gammaEncodeBytes(control.data(), uint32_t(control.size()), p, controlCoded, kControlBase, coded))
        return false;
    p += coded;
    writeBigEndian32(p, uint32_t(literals.size()));
    std::memcpy(p + 4, literals.data(), literals.size());
    p += 4 + literals.size();
    writeBigEndian32(p, uint32_t(runs.size()));
    std::memcpy(p + 4, runs.data(), runs.size());
    p += 4 + runs.size();
    encodedLength = size_t(p - output);
    return true;
}

namespace {

struct StreamLayout {
    uint32_t decodedLength;
    const uint8_t* control;
    size_t controlLength;
    const uint8_t* literals;
    size_t literalLength;
    const uint8_t* runs;
    size_t runLength;
    size_t extent;
};

// Reads one length word at pos and checks that its body fits before length.
bool readSection(const uint8_t* stream, size_t length, size_t& pos, const uint8_t*& body, size_t& bodyLength) {
    if (length - pos < kCompressedLengthWordBytes)
        return false;
    const size_t size = readBigEndian32(stream + pos);
    pos += kCompressedLengthWordBytes;
    if (size > length - pos)
        return false;
    body = stream + pos;
    bodyLength = size;
    pos += size;
    return true;
}

bool parseLayout(const uint8_t* stream, size_t length, StreamLayout& layout) {
    if (length < kCompressedLengthWordBytes)
        return false;
    layout.decodedLength = readBigEndian32(stream);
    size_t pos = kCompressedLengthWordBytes;
    if (!readSection(stream, length, pos, layout.control, layout.controlLength) ||
        !readSection(stream, length, pos, layout.literals, layout.literalLength) ||
        !readSection(stream, length, pos, layout.runs, layout.runLength))
        return false;
    layout.extent = pos;
    return true;
}

// Bytes a wide copy may write past the bytes it was asked for, and read past its source; the
// decoder takes its wide paths only where that much room is left on both sides. Literal runs are
// copied in 64-byte chunks, so that most runs take one chunk and no branch on their length.
constexpr size_t kLiteralChunk = 64;
constexpr size_t kCopySlack = kLiteralChunk;
// The most one token writes: a long literal run of 255 + 14 bytes.
constexpr size_t kMaxTokenOutput = 255 + kLongLiteralRunBias;

inline void copy16(uint8_t* dst, const uint8_t* src) {
    uint8_t chunk[16];
    std::memcpy(chunk, src, 16);
    std::memcpy(dst, chunk, 16);
}

inline void copy64(uint8_t* dst, const uint8_t* src) {
    copy16(dst, src);
    copy16(dst + 16, src + 16);
    copy16(dst + 32, src + 32);
    copy16(dst + 48, src + 48);
}

inline void copy8(uint8_t* dst, const uint8_t* src) {
    uint64_t chunk;
    std::memcpy(&chunk, src, 8);
    std::memcpy(dst, &chunk, 8);
}

// The token walk over checked streams. Every parameter and copy is checked before it is used; the
// wide copies only run where the output and the literal stream have kCopySlack bytes to spare, so
// they may over-write bytes that later tokens write again, and over-read bytes of the stream.
// Positions live in locals: the output's byte stores could alias members, and would make the
// compiler reload them after every store.
bool decodeTokens(const StreamLayout& layout, const uint8_t* streamEnd, uint8_t* out, uint32_t symbolCount) {
    GammaBitReader control(layout.control + kGammaCountBytes, layout.controlLength - kGammaCountBytes, symbolCount);
    const uint8_t* const literals = layout.literals;
    const size_t literalLength = layout.literalLength;
    const size_t literalReadable = size_t(streamEnd - literals); // stream bytes from the literals on
    const uint8_t* const runs = layout.runs;
    const size_t runLength = layout.runLength;
    const size_t total = layout.decodedLength;
    size_t literal = 0;
    size_t run = 0;
    size_t pos = 0;

    auto nextLiteral = [&](uint32_t& value) {
        if (literal >= literalLength)
            return false;
        value = literals[literal++];
        return true;
    };
    auto copyBack = [&](size_t distance, size_t count, bool wide) {
        if (distance == 0 || distance > pos || count > total - pos)
            return false;
        uint8_t* dst = out + pos;
        const uint8_t* src = dst - distance;
        pos += count;
        // Chunks no longer than the distance read only bytes already final, so the wide forms
        // give what the byte-by-byte copy gives.
        // Most copies are short: the first two chunks go unconditionally.
        if (wide && distance >= 16) {
            copy16(dst, src);
            copy16(dst + 16, src + 16);
            for (size_t k = 32; k < count; k += 16)
                copy16(dst + k, src + k);
        } else if (wide && distance >= 8) {
            copy8(dst, src);
            copy8(dst + 8, src + 8);
            for (size_t k = 16; k < count; k += 8)
                copy8(dst + k, src + k);
        } else {
            for (size_t k = 0; k < count; ++k)
                dst[k] = src[k];
        }
        return true;
    };
    auto copyLiterals = [&](size_t count, bool wide) {
        if (count > total - pos || count > literalLength - literal)
            return false;
        uint8_t* dst = out + pos;
        const uint8_t* src = literals + literal;
        // The room test does not depend on count, so it is as predictable as the wide one.
        if (wide && literalReadable - literal >= kMaxTokenOutput + kCopySlack) {
            size_t k = 0;
            do {
                copy64(dst + k, src + k);
                k += kLiteralChunk;
            } while (k < count);
        } else {
            std::memcpy(dst, src, count);
        }
        pos += count;
        literal += count;
        return true;
    };

    // One token; fast is std::true_type where fastReady holds, so its codes need no checks. Answers
    // 1 to go on, 0 at the end of the control symbols, -1 for a stream that does not hold together.
    auto decodeToken = [&](auto fast) -> int {
        constexpr bool kChecked = !decltype(fast)::value;
        auto code = [&](uint32_t& value) { return control.template next<kChecked>(value); };
        // Three codes at most per token: one refill covers them.
        control.refill();
        uint32_t kind = 0;
        if (!code(kind))
            return 0;
        uint32_t x = 0, y = 0;
        bool ok = true;
        // Room for a wide copy of the longest token.
        const bool wide = total - pos >= kMaxTokenOutput + kCopySlack;
        switch (kind) {
        case kTokenLiteral: {
            // Literal tokens come in runs of up to eight (longer runs are kinds 6 and 7); each is
            // the single code bit 1, so the run ahead is the count of leading 1 bits, taken at once.
            const uint32_t more = control.takeOnes(7);
            const size_t count = size_t(more) + 1;
            if (count > total - pos || count > literalLength - literal)
                return -1;
            if (wide && literalReadable - literal >= 8)
                copy8(out + pos, literals + literal);
            else
                std::memcpy(out + pos, literals + literal, count);
            pos += count;
            literal += count;
            break;
        }
        case kTokenShortCopy:
            if (!code(x) || x == 0 || x > pos || pos >= total)
                return -1;
            out[pos] = out[pos - x];
            ++pos;
            break;
        case kTokenNearCopy:
            ok = code(x) && code(y) && copyBack(size_t(x) + y, size_t(y) + 1, wide);
            break;
        case kTokenMidCopy:
            ok = code(y) && nextLiteral(x) && copyBack(size_t(x) + y, size_t(y) + 1, wide);
            break;
        case kTokenFarCopy: {
            uint32_t low = 0;
            ok = code(x) && code(y) && nextLiteral(low) && copyBack(size_t(x) * 256 + low + y, size_t(y) + 1, wide);
            break;
        }
        case kTokenShortRun:
            ok = code(x) && copyLiterals(size_t(x) + kShortLiteralRunBias, wide);
            break;
        case kTokenLongRun:
            ok = run < runLength && copyLiterals(size_t(runs[run++]) + kLongLiteralRunBias, wide);
            break;
        default:
            break;
        }
        return ok ? 1 : -1;
    };

    for (;;) {
        const int step = control.fastReady() ? decodeToken(std::true_type{}) : decodeToken(std::false_type{});
        if (step < 0)
            return false;
        if (step == 0)
            break;
    }
    return !control.broken() && pos == total;
}

} // namespace

bool decompressDataInto(const uint8_t* stream, size_t length, uint8_t* out, size_t outCapacity,
                        size_t& decodedLength, size_t* extentOut) {
    StreamLayout layout;
    if (!parseLayout(stream, length, layout) || layout.decodedLength > outCapacity)
        return false;
    if (layout.controlLength < kGammaCountBytes)
        return false;
    // Every symbol takes at least one bit.
    const size_t symbolCount = readBigEndian32(layout.control);
    if (symbolCount > (layout.controlLength - kGammaCountBytes) * 8)
        return false;
    // The control symbols are decoded as the tokens consume them.
    if (!decodeTokens(layout, stream + length, out, uint32_t(symbolCount)))
        return false;
    decodedLength = layout.decodedLength;
    if (extentOut != nullptr)
        *extentOut = layout.extent;
    return true;
}

bool decompressData(uint8_t* buffer, size_t length, size_t capacity, size_t& decodedLength) {
    if (length > capacity || length < kCompressedLengthWordBytes)
        return false;
    const size_t total = readBigEndian32(buffer);
    if (total > capacity)
        return false;
    WorkBuffer output;
    if (!output.allocate(total, vxgl::ALLOC_CATEGORY_OBJECT))
        return false;
    size_t decoded = 0;
    size_t extent = 0;
    if (!decompressDataInto(buffer, length, output.data(), total, decoded, &extent))
        return false;
    std::memset(buffer, 0, extent);
    std::memcpy(buffer, output.data(), decoded);
    decodedLength = decoded;
    return true;
}
