// The compressed formats: gamma code, token kinds, alphabet coding, and the decoder's refusal of
// streams whose sizes and parameters do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "../CodecTestSupport.h"
#include "data/codec/AlphabetCode.h"
#include "data/codec/TokenCompression.h"

using namespace codectest;

namespace {

struct GammaVector {
    Bytes symbols;
    // Shifts the symbol before coding: v = symbol + 1 - base, kept to eight bits. Base 1 codes the
    // symbol itself, base 0 the symbol plus one.
    int base;
    Bytes coded; // after the count word
};

// A nonzero v with k significant bits is written as k - 1 zero bits followed by those k bits,
// highest first, so 5 becomes 00101. Zero has no leading 1 bit and is written as eight zeros
// instead. A four-byte big-endian symbol count precedes the code.
TEST(GammaCode, WorkedVectors) {
    const GammaVector vectors[] = {
        {{0x01}, 1, {0xFF}},       // v = 1: one 1 bit, padded with 1 bits
        {{0x00}, 1, {0x00}},       // v = 0: eight 0 bits, no padding
        {{0x03}, 1, {0x7F}},       // v = 3: 0 1 1, then padding
        {{0xFF}, 0, {0x00}},       // base 0: 255 + 1 wraps to v = 0
        {{0x00}, 0, {0xFF}},       // base 0: v = 1
        {{0x80}, 1, {0x01, 0x01}}, // v = 128: seven zeros, then 1000 0000 (15 bits) and one pad bit
        {{1, 1, 2, 1}, 1, {0xD7}}, // 1 1 010 1, then padding 11
        {{}, 1, {}},
    };
    for (const GammaVector& v : vectors) {
        SCOPED_TRACE(testing::Message() << "first symbol " << (v.symbols.empty() ? -1 : v.symbols[0]));
        Bytes out(32);
        size_t length = 0;
        ASSERT_TRUE(gammaEncodeBytes(v.symbols.data(), uint32_t(v.symbols.size()), out.data(), out.size(), v.base, length));
        ASSERT_EQ(length, kGammaCountBytes + v.coded.size());
        EXPECT_EQ(readBigEndian32(out.data()), v.symbols.size());
        EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + long(length)), v.coded);
        // The predicted size includes the count word, so it can be compared with the encoder's
        // length as it stands.
        EXPECT_EQ(gammaCodedSize(v.symbols.data(), v.symbols.size(), v.base), length);

        // The spare byte keeps the buffer non-empty for the vector without symbols.
        Bytes decoded(v.symbols.size() + 1);
        uint32_t count = 0;
        ASSERT_TRUE(gammaDecodeBytes(out.data(), length, decoded.data(), decoded.size(), v.base, count));
        decoded.resize(count);
        EXPECT_EQ(decoded, v.symbols);
    }
}

TEST(GammaCode, EveryByteValueRoundTripsInPlaceForBothBases) {
    for (int base : {0, 1}) {
        // Either base codes each v from 0 to 255 once, which takes 3339 bits. That makes 418
        // bytes, or 422 with the count word, so the coded form is longer than the 256 symbols and
        // the buffer needs the extra room.
        Bytes buffer(1024, 0xEE);
        for (int i = 0; i < 256; ++i)
            buffer[size_t(i)] = uint8_t(i);
        size_t coded = 0;
        ASSERT_TRUE(gammaEncodeBytesInPlace(buffer.data(), 256, buffer.size(), base, coded));
        uint32_t count = 0;
        ASSERT_TRUE(gammaDecodeBytesInPlace(buffer.data(), coded, buffer.size(), base, count));
        ASSERT_EQ(count, 256u);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer[size_t(i)], i);
        // The rest of the coded block is cleared, so no coded bytes remain behind the symbols.
        for (size_t i = 256; i < coded; ++i)
            ASSERT_EQ(buffer[i], 0) << i;
    }
}

TEST(GammaCode, RejectsCountsAndCodesBeyondTheBlock) {
    // Four bytes for the count word and four for code bits; the cases below rewrite one or both
    // halves.
    Bytes block(8);
    uint32_t count = 0;
    Bytes out(64);
    // Count larger than the bits can hold (4 bytes of code hold at most 32 symbols).
    writeBigEndian32(block.data(), 33);
    std::memset(block.data() + 4, 0xFF, 4);
    EXPECT_FALSE(gammaDecodeBytes(block.data(), block.size(), out.data(), out.size(), 1, count));
    // Count beyond the output's capacity.
    writeBigEndian32(block.data(), 20);
    // The 32 one bits would supply 20 symbols, so the refusal comes from the output capacity of 19
    // alone.
    EXPECT_FALSE(gammaDecodeBytes(block.data(), block.size(), out.data(), 19, 1, count));
    // A code whose bits run past the block: all zero bits give one 8-bit symbol per byte.
    writeBigEndian32(block.data(), 5);
    std::memset(block.data() + 4, 0, 4);
    // Five symbols of eight zero bits need 40 bits, and the block holds 32.
    EXPECT_FALSE(gammaDecodeBytes(block.data(), block.size(), out.data(), out.size(), 1, count));
    // A long code cut off by the end: 0000 0001 needs seven more bits.
    writeBigEndian32(block.data(), 1);
    block.resize(5);
    block[4] = 0x01;
    EXPECT_FALSE(gammaDecodeBytes(block.data(), block.size(), out.data(), out.size(), 1, count));
    // Missing count word, and output that does not fit the encoder's capacity.
    EXPECT_FALSE(gammaDecodeBytes(block.data(), 3, out.data(), out.size(), 1, count));
    // With base 1 a zero symbol takes eight bits, so 16 of them need 16 bytes plus the count word.
    // The capacity of 19 is one byte short.
    const Bytes symbols(16, 0);
    size_t length = 0;
    EXPECT_FALSE(gammaEncodeBytes(symbols.data(), 16, out.data(), 19, 1, length));
}

TEST(AlphabetCode, ListsRarestFirstAndCodesPositions) {
    Bytes buffer = {7, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    size_t coded = 0;
    ASSERT_TRUE(compactAlphabet(buffer.data(), 3, buffer.size(), coded));
    // Three positions, two listed values and five fixed bytes: one for the number of values and
    // four for the number of positions.
    EXPECT_EQ(coded, 3u + 2 + 5);
    // 9 occurs once and 7 twice, so 9 is listed first. The input 7, 7, 9 then becomes the
    // positions 1, 1, 0 after the length word 0, 0, 0, 3.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), (Bytes{2, 9, 7, 0, 0, 0, 3, 1, 1, 0}));
    size_t decoded = 0;
    ASSERT_TRUE(expandAlphabet(buffer.data(), coded, decoded));
    EXPECT_EQ(decoded, 3u);
    // Expanding also clears what the longer coded form left behind the symbols, otherwise the tail
    // would still hold position bytes.
    EXPECT_EQ(buffer, (Bytes{7, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(AlphabetCode, AllValuesEmptyInputAndCapacity) {
    // The 300 extra bytes are room for the header: 512 positions, 256 listed values and five fixed
    // bytes make 773.
    Bytes all(256 * 2 + 300);
    for (size_t i = 0; i < 512; ++i)
        all[i] = uint8_t(i);
    const Bytes original = all;
    size_t coded = 0;
    ASSERT_TRUE(compactAlphabet(all.data(), 512, all.size(), coded));
    // The number of values has one byte, so 256 wraps to 0 and the decoder has to read 0 as 256.
    EXPECT_EQ(all[0], 0); // 256 values
    size_t decoded = 0;
    ASSERT_TRUE(expandAlphabet(all.data(), coded, decoded));
    EXPECT_EQ(all, original);

    Bytes empty(8, 0);
    ASSERT_TRUE(compactAlphabet(empty.data(), 0, empty.size(), coded));
    // A value count of 0 already means 256, so an empty list cannot be written. The result is one
    // byte longer than the five fixed ones.
    EXPECT_EQ(coded, 6u);
    ASSERT_TRUE(expandAlphabet(empty.data(), coded, decoded));
    EXPECT_EQ(decoded, 0u);
    EXPECT_EQ(empty, Bytes(8, 0));

    // The vector holds three bytes while the call claims a capacity of ten, so the size check has
    // to come before the first write.
    Bytes tight = {1, 2, 3};
    EXPECT_FALSE(compactAlphabet(tight.data(), 3, 10, coded)); // needs 3 + 3 + 5
    EXPECT_EQ(tight, (Bytes{1, 2, 3}));

    Bytes badPosition = {1, 5, 0, 0, 0, 1, 1}; // one value listed, position 1 used
    EXPECT_FALSE(expandAlphabet(badPosition.data(), badPosition.size(), decoded));
    Bytes shortForm = {1, 5, 0, 0, 0, 2, 0}; // says two positions, holds one
    EXPECT_FALSE(expandAlphabet(shortForm.data(), shortForm.size(), decoded));
}

// A refused stream gives an empty result, which is also what a valid empty stream gives, so
// callers have to look at ok as well as at the bytes.
Bytes decodeStream(const Bytes& stream, size_t capacity, bool& ok) {
    Bytes out(capacity);
    size_t decoded = 0;
    ok = decompressDataInto(stream.data(), stream.size(), out.data(), out.size(), decoded);
    out.resize(ok ? decoded : 0);
    return out;
}

TEST(TokenFormat, WorkedTokenVectors) {
    const Bytes twelve = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
    bool ok = false;
    // Two single literals, then kind 6 with n = 2 copying the next ten literal bytes.
    EXPECT_EQ(decodeStream(makeStream(12, {1, 1, 6, 2}, twelve), 64, ok), twelve);
    EXPECT_TRUE(ok);
    // After x y z, kind 3 with a = 2, n = 1 appends x y (two bytes from three back).
    EXPECT_EQ(decodeStream(makeStream(5, {1, 1, 1, 3, 2, 1}, {'x', 'y', 'z'}), 64, ok), (Bytes{'x', 'y', 'z', 'x', 'y'}));
    EXPECT_TRUE(ok);
    // After two bytes, kind 3 with a = 1, n = 3 would reach four bytes back.
    decodeStream(makeStream(6, {1, 1, 3, 1, 3}, {'x', 'y'}), 64, ok);
    // The distance is a + n = 4 while two bytes exist, so the copy would start before the output.
    EXPECT_FALSE(ok);

    struct Case {
        const char* name;
        Bytes control, literals, runs, expected;
    };
    // In the kind 2 case, distance 2 from the end of p, q gives p, and distance 1 then repeats
    // that p. With kind 3, a = 0 and n = 2 copy three bytes from two back, so the third byte is
    // one the copy itself has just written.
    const Case cases[] = {
        {"kind 2 repeats one byte from d back", {1, 1, 2, 2, 2, 1}, {'p', 'q'}, {}, {'p', 'q', 'p', 'p'}},
        {"kind 3 with a = 0 overlaps its source", {1, 1, 3, 0, 2}, {'z', 'y'}, {}, {'z', 'y', 'z', 'y', 'z'}},
        {"kind 4 takes its offset from the literal stream", {1, 1, 1, 4, 1}, {'a', 'b', 'c', 2}, {}, {'a', 'b', 'c', 'a', 'b'}},
        {"kind 5 offset h * 256 + l", {}, {}, {}, {}},
        {"kind 7 copies n + 14 literals", {7}, Bytes(15, 'L'), {1}, Bytes(15, 'L')},
        {"kinds 0 and 8..255 produce nothing", {0, 1, 8, 255}, {'k'}, {}, {'k'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes control = c.control, literals = c.literals, expected = c.expected;
        // The empty kind 5 entry is filled in here because its data is computed. Two kind 7 tokens
        // with run bytes 255 and 17 copy 269 and 31 literals, 300 in all; the distance is then 1 *
        // 256 + 32 + 2 = 290.
        if (control.empty() && expected.empty()) {
            // 300 literals, then kind 5 with h = 1, l = 0x20, n = 2: three bytes from 290 back.
            control = {7, 7, 5, 1, 2};
            literals = randomBytes(300, 5);
            expected = literals;
            for (int k = 0; k < 3; ++k)
                expected.push_back(expected[expected.size() - 290]);
            // Appended after expected was copied, since this byte is the low part of the offset
            // and not output. It has to come last because the 300 literals are taken from the same
            // stream before it.
            literals.push_back(0x20);
            const Bytes stream = makeStream(uint32_t(expected.size()), control, literals, {255, 17});
            EXPECT_EQ(decodeStream(stream, 1024, ok), expected);
            EXPECT_TRUE(ok);
            continue;
        }
        EXPECT_EQ(decodeStream(makeStream(uint32_t(expected.size()), control, literals, c.runs), 1024, ok), expected);
        EXPECT_TRUE(ok);
    }
}

TEST(TokenFormat, RejectsInconsistentStreams) {
    const Bytes good = makeStream(3, {1, 1, 1}, {'a', 'b', 'c'});
    // Overwrites one word in a copy of the good stream, so each such case differs from a valid
    // stream in one place.
    auto withWord = [&](size_t at, uint32_t value) {
        Bytes s = good;
        writeBigEndian32(s.data() + at, value);
        return s;
    };
    const size_t controlWord = 4;
    const size_t controlLength = readBigEndian32(good.data() + controlWord);
    // The stream is the decoded length, then three sections that each start with a four-byte
    // length. The control section begins at 8, and the literal length follows directly behind it.
    const size_t literalWord = 8 + controlLength;
    const size_t runWord = literalWord + 4 + 3;
    struct Case {
        const char* name;
        Bytes stream;
        size_t capacity;
    };
    const Case cases[] = {
        {"decoded length beyond capacity", good, 2},
        {"control block past the payload", withWord(controlWord, 1000), 64},
        {"literal stream past the payload", withWord(literalWord, 100), 64},
        {"long-run stream past the payload", withWord(runWord, 1), 64},
        {"stream cut inside a length word", Bytes(good.begin(), good.end() - 2), 64},
        {"symbol count beyond the control bits", withWord(8, 1000), 64},
        {"tokens produce more than the decoded length", withWord(0, 2), 64},
        {"tokens produce less than the decoded length", withWord(0, 4), 64},
        {"literal token past the literal stream", makeStream(4, {1, 1, 1, 1}, {'a', 'b', 'c'}), 64},
        {"kind 6 past the literal stream", makeStream(9, {6, 1}, Bytes(8, 'x')), 64},
        {"kind 7 without a long-run byte", makeStream(14, {7}, Bytes(14, 'x')), 64},
        {"kind 3 missing its length", makeStream(2, {1, 3}, {'a'}), 64},
        {"kind 4 missing its literal offset", makeStream(3, {1, 4, 1}, {'a'}), 64},
        {"kind 5 missing its low byte", makeStream(3, {1, 5, 0, 1}, {'a'}), 64},
        {"kind 2 with distance 0", makeStream(2, {1, 2, 0}, {'a'}), 64},
        {"copy before the start", makeStream(2, {1, 2, 2}, {'a'}), 64},
        {"empty stream", {}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that the check below proves the decoder reported the failure.
        bool ok = true;
        decodeStream(c.stream, c.capacity, ok);
        EXPECT_FALSE(ok);
        // The in-place form leaves the buffer as it was.
        Bytes buffer = c.stream;
        // Grows the buffer to at least the claimed capacity with a filler byte, so the comparison
        // also notices writes behind the stream.
        buffer.resize(std::max<size_t>(buffer.size(), c.capacity), 0xAB);
        const Bytes before = buffer;
        size_t decoded = 0;
        EXPECT_FALSE(decompressData(buffer.data(), c.stream.size(), c.capacity, decoded));
        EXPECT_EQ(buffer, before);
    }
}

// The token table read literally: every byte copied on its own, every parameter checked. The
// decoder's wide copies and literal runs must give the same bytes and the same refusals.
bool referenceDecode(const Bytes& stream, size_t capacity, Bytes& out) {
    size_t at = 0;
    // Reads one length word and steps over the body behind it. Sizes are compared with what is
    // left of the stream rather than added to the position, so a huge length cannot overflow the
    // check; at never passes the end, so the subtraction cannot wrap.
    auto section = [&](const uint8_t*& body, size_t& size) {
        if (stream.size() - at < 4)
            return false;
        size = readBigEndian32(stream.data() + at);
        at += 4;
        if (size > stream.size() - at)
            return false;
        body = stream.data() + at;
        at += size;
        return true;
    };
    if (stream.size() < 4)
        return false;
    const size_t total = readBigEndian32(stream.data());
    at = 4;
    const uint8_t *coded = nullptr, *lit = nullptr, *run = nullptr;
    size_t codedSize = 0, litSize = 0, runSize = 0;
    // The sections must be read in this order because each begins where the previous one ended.
    // The control section needs at least four bytes, as its symbol count is read next.
    if (!section(coded, codedSize) || !section(lit, litSize) || !section(run, runSize) || total > capacity ||
        codedSize < 4)
        return false;
    Bytes control(readBigEndian32(coded));
    uint32_t count = 0;
    if (!gammaDecodeBytes(coded, codedSize, control.data(), control.size(), 1, count))
        return false;
    // Read positions in the control, literal and long-run streams, which advance independently of
    // each other.
    size_t c = 0, l = 0, r = 0;
    out.clear();
    // Running out of bytes means two things: at the start of a token it ends the loop normally,
    // inside a token it makes the stream invalid.
    auto next = [](const uint8_t* s, size_t size, size_t& i, uint32_t& v) {
        if (i >= size)
            return false;
        v = s[i++];
        return true;
    };
    // out never grows beyond total, so the subtraction cannot wrap. A distance of 0 or one that
    // reaches before the first byte is refused.
    auto back = [&](size_t distance, size_t n) {
        if (distance == 0 || distance > out.size() || n > total - out.size())
            return false;
        // Copying byte by byte lets a copy read what it has just written: z, y with distance 2 and
        // length 3 appends z, y, z.
        for (size_t k = 0; k < n; ++k)
            out.push_back(out[out.size() - distance]);
        return true;
    };
    auto literals = [&](size_t n) {
        if (n > total - out.size() || n > litSize - l)
            return false;
        out.insert(out.end(), lit + l, lit + l + n);
        l += n;
        return true;
    };
    uint32_t kind = 0;
    while (next(control.data(), count, c, kind)) {
        uint32_t x = 0, y = 0, z = 0;
        bool ok = true;
        switch (kind) {
        case 1: ok = literals(1); break;
        case 2: ok = next(control.data(), count, c, x) && back(x, 1); break;
        // The stored offset leaves out the length part, so the distance is a + n for n + 1 bytes.
        // With a = 2 and n = 1 that is two bytes from three back; with a = 0 source and target
        // overlap by one byte.
        case 3: ok = next(control.data(), count, c, x) && next(control.data(), count, c, y) && back(x + y, y + 1); break;
        case 4: ok = next(control.data(), count, c, y) && next(lit, litSize, l, x) && back(x + y, y + 1); break;
        case 5:
            // The high byte and the length come from the control stream, the low byte from the
            // literal stream.
            ok = next(control.data(), count, c, x) && next(control.data(), count, c, y) && next(lit, litSize, l, z) &&
                 back(x * 256 + z + y, y + 1);
            break;
        case 6: ok = next(control.data(), count, c, x) && literals(x + 8); break;
        // The length byte is taken from the long-run stream and covers 14 to 269 literals.
        case 7: ok = next(run, runSize, r, x) && literals(x + 14); break;
        default: break;
        }
        if (!ok)
            return false;
    }
    // Output that is too long was already refused by the helpers, so this catches streams that end
    // too early.
    return out.size() == total;
}

TEST(TokenFormat, DecoderMatchesTheTokenTableOnRandomStreams) {
    // The fixed seed gives the same 400 streams on each run, so a failing round can be repeated.
    std::mt19937 random(77);
    auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Tokens of every kind, with short distances (overlapping copies among them), runs of single
        // literals and long runs, so that wide and byte-wise copies meet near the output's end.
        Bytes control, literals, runs;
        size_t produced = 0;
        const int tokens = 1 + int(pick(round % 4 == 0 ? 12 : 300));
        for (int t = 0; t < tokens; ++t) {
            // The first token is forced to kind 7, which produces at least 14 bytes, so later
            // copies have something to refer to. Kind 8 is among the picks and must produce
            // nothing.
            const uint32_t kind = produced < 2 ? 7 : 1 + pick(8);
            control.push_back(uint8_t(kind));
            const uint32_t reach = uint32_t(std::min<size_t>(produced, 600));
            switch (kind) {
            case 1: literals.push_back(uint8_t(random())); produced += 1; break;
            case 2: control.push_back(uint8_t(1 + pick(std::min<uint32_t>(reach, 7)))); produced += 1; break;
            case 3: case 4: {
                const uint32_t n = pick(std::min<uint32_t>(reach, 64));
                // Limiting a to reach - n keeps the distance a + n within the bytes already
                // produced, and the cap of 255 lets it fit one byte.
                const uint32_t a = pick(std::min<uint32_t>(reach - n, 255) + 1);
                if (kind == 3) {
                    control.push_back(uint8_t(a));
                    control.push_back(uint8_t(n));
                } else {
                    control.push_back(uint8_t(n));
                    literals.push_back(uint8_t(a));
                }
                produced += n + 1;
                break;
            }
            case 5: {
                const uint32_t n = pick(std::min<uint32_t>(reach, 40));
                // The offset can exceed a byte here and is split: 600 becomes high byte 2 and low
                // byte 88.
                const uint32_t a = pick(reach - n + 1);
                control.push_back(uint8_t(a / 256));
                control.push_back(uint8_t(n));
                literals.push_back(uint8_t(a % 256));
                produced += n + 1;
                break;
            }
            case 6: {
                // Gives 8 to 13 literals, just below the 14 where kind 7 starts.
                const uint32_t n = pick(6);
                control.push_back(uint8_t(n));
                for (uint32_t k = 0; k < n + 8; ++k)
                    literals.push_back(uint8_t(random()));
                produced += n + 8;
                break;
            }
            case 7: {
                const uint32_t n = pick(256);
                runs.push_back(uint8_t(n));
                for (uint32_t k = 0; k < n + 14; ++k)
                    literals.push_back(uint8_t(random()));
                produced += n + 14;
                break;
            }
            default: break;
            }
        }
        // Most streams are whole; some lose literals or control symbols at the end or claim
        // another length, and must then be refused alike.
        uint32_t decodedLength = uint32_t(produced);
        // Remainders 0 and 4 leave the stream as built. The others drop a literal, claim a length
        // one too large or one too small (adding uint32_t(-1) wraps to subtracting 1), or cut one
        // to three control symbols.
        switch (round % 5) {
        case 1: if (!literals.empty()) literals.pop_back(); break;
        case 2: decodedLength += round % 2 == 0 ? 1 : uint32_t(-1); break;
        case 3: control.resize(control.size() - std::min<size_t>(control.size(), 1 + pick(3))); break;
        default: break;
        }
        const Bytes stream = makeStream(decodedLength, control, literals, runs);
        Bytes expected;
        // The 64 spare bytes keep a claimed length of produced + 1 within capacity, so such a
        // stream is judged by its tokens and not by the capacity check.
        const bool expectedOk = referenceDecode(stream, produced + 64, expected);
        bool ok = false;
        const Bytes decoded = decodeStream(stream, produced + 64, ok);
        ASSERT_EQ(ok, expectedOk);
        if (ok) {
            ASSERT_EQ(decoded, expected);
        }
        // With the exact capacity, a wide copy must not spill into the guard bytes behind it.
        if (expectedOk) {
            Bytes guarded(expected.size() + 32, 0xAB);
            size_t length = 0;
            // The decoder is told the exact output size and not of the 32 bytes behind it, so a
            // copy that rounds its length up would show there.
            ASSERT_TRUE(decompressDataInto(stream.data(), stream.size(), guarded.data(), expected.size(), length));
            ASSERT_EQ(Bytes(guarded.begin(), guarded.begin() + long(length)), expected);
            ASSERT_EQ(Bytes(guarded.begin() + long(length), guarded.end()), Bytes(32, 0xAB));
        }
    }
}

TEST(TokenFormat, CompressorRoundTripsAndUsesEveryKind) {
    struct Input {
        const char* name;
        Bytes data;
    };
    Bytes mixed = xmlLikeText(6000, 1);
    const Bytes noise = randomBytes(3000, 2);
    // Text, noise and a run of zeros in one input give the encoder reason to use short copies,
    // long copies and long literal runs; the kind count at the end depends on this mix.
    mixed.insert(mixed.begin() + 2000, noise.begin(), noise.end());
    mixed.insert(mixed.end(), 500, 0);
    const Input inputs[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"zeros", Bytes(5000, 0)},
        {"noise", randomBytes(4000, 3)},
        {"text, noise and zeros", mixed},
    };
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        // The stream is decoded in place below, so the buffer has to hold the larger of the
        // compressed bound and the plain data.
        Bytes buffer(std::max(compressedBound(in.data.size()), in.data.size()) + 16, 0xCD);
        size_t encoded = 0;
        ASSERT_TRUE(compressData(in.data.data(), in.data.size(), buffer.data(), buffer.size(), encoded));
        EXPECT_LE(encoded, compressedBound(in.data.size()));
        size_t decoded = 0;
        ASSERT_TRUE(decompressData(buffer.data(), encoded, buffer.size(), decoded));
        ASSERT_EQ(decoded, in.data.size());
        EXPECT_TRUE(std::equal(in.data.begin(), in.data.end(), buffer.begin()));
        // The rest of the stream's extent is cleared.
        for (size_t i = decoded; i < encoded; ++i)
            ASSERT_EQ(buffer[i], 0) << i;
    }
    // Text compresses; incompressible noise grows by little.
    Bytes text = xmlLikeText(20000, 4);
    Bytes out(compressedBound(text.size()));
    size_t encoded = 0;
    ASSERT_TRUE(compressData(text.data(), text.size(), out.data(), out.size(), encoded));
    EXPECT_LT(encoded, text.size() / 2);

    // The control stream of the mixed input holds every token kind the encoder emits.
    Bytes control(compressedBound(mixed.size()));
    ASSERT_TRUE(compressData(mixed.data(), mixed.size(), out.data(), out.size(), encoded));
    uint32_t count = 0;
    // Skips the decoded length and the control length to reach the control block, which is gamma
    // coded and has to be decoded before its tokens can be read.
    ASSERT_TRUE(gammaDecodeBytes(out.data() + 8, readBigEndian32(out.data() + 4), control.data(), control.size(), 1, count));
    // Walk the tokens to count kinds (parameters skipped by kind).
    int seen[8] = {};
    for (uint32_t i = 0; i < count;) {
        const uint8_t kind = control[i++];
        // These two checks stop the test before an unexpected kind could index past the eight
        // counters.
        ASSERT_GE(kind, 1);
        ASSERT_LE(kind, 7);
        ++seen[kind];
        // Counts only parameters held in the control stream: one for kinds 2, 4 and 6, two for 3
        // and 5. Kind 7 has none because its length is in the long-run stream. A wrong count would
        // make the walk read a parameter as the next kind.
        i += kind == 2 || kind == 4 || kind == 6 ? 1 : (kind == 3 || kind == 5 ? 2 : 0);
    }
    for (int kind = 1; kind <= 7; ++kind)
        EXPECT_GT(seen[kind], 0) << "kind " << kind;
}

} // namespace
