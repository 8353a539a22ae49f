// Encoded data files end to end: our encoder's files decode to the bytes they were made from for
// every header version and size, the capacity rules, and the failures of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "../CodecTestSupport.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/EncodedDataFile.h"
#include "data/codec/BitPairPermutation.h"
#include "data/codec/CodecStages.h"
#include "data/codec/SystemDataScrambler.h"
#include "data/codec/TokenCompression.h"

using namespace codectest;

namespace {

ByteBuffer encode(const Bytes& data, int version, uint32_t key = kDefaultEncoderKeyOffset) {
    ByteBuffer file;
    DataFileEncodeOptions options;
    options.version = version;
    options.keyOffset = key;
    EXPECT_TRUE(encodeDataFile(data.data(), data.size(), options, file));
    return file;
}

TEST(DataFileRoundTrip, EverySizeAndHeaderVersion) {
    const size_t sizes[] = {0, 1, 1023, 1024, 1025, 2047, 2048, 2049, 300 * 1024};
    for (int version : {0, 1, 2}) {
        for (size_t size : sizes) {
            // Noise keeps the compressed stream close to the input's size, so the permuted spans'
            // 2,048-byte edges are crossed; the large size is table-like text.
            const Bytes data = size > 4096 ? xmlLikeText(size, uint32_t(version)) : randomBytes(size, uint32_t(size));
            SCOPED_TRACE(testing::Message() << "version " << version << ", " << size << " bytes");
            ByteBuffer file = encode(data, version);
            EXPECT_EQ(getEncodedHeaderVersion(file.data(), file.size()), version);
            ByteBuffer decoded;
            ASSERT_TRUE(decodeEncodedDataBytes(file.data(), file.size(), decoded));
            EXPECT_EQ(toBytes(decoded), data);
            EXPECT_EQ(decoded.capacity(), getEncodedDecodeCapacity(file.data(), file.size(), kDefaultExtraCapacity));
        }
    }
}

TEST(DataFileRoundTrip, HeaderFieldsAndKeys) {
    const Bytes data = xmlLikeText(5000, 3);
    ByteBuffer v2 = encode(data, 2);
    EXPECT_EQ(readBigEndian32(v2.data()), 2u);
    EXPECT_EQ(getEncodedDecodedSize(v2.data(), v2.size()), 5000u);
    ByteBuffer v1 = encode(data, 1);
    EXPECT_EQ(getEncodedDecodedSize(v1.data(), v1.size()), 0u);

    // Different keys give different files that both decode.
    ByteBuffer other = encode(data, 2, 0x1000);
    EXPECT_NE(toBytes(other), toBytes(v2));
    ByteBuffer decoded;
    ASSERT_TRUE(decodeEncodedDataBytes(other.data(), other.size(), decoded));
    EXPECT_EQ(toBytes(decoded), data);

    // The decoder puts the base multiplier back.
    DataCodecContext context{123, 0};
    Bytes buffer(getEncodedDecodeCapacity(v1.data(), v1.size(), kDefaultExtraCapacity));
    std::memcpy(buffer.data(), v1.data(), v1.size());
    size_t length = 0;
    ASSERT_TRUE(decodeDataFile(context, buffer.data(), v1.size(), buffer.size(), length));
    EXPECT_EQ(context.multiplier, kCodecBaseMultiplier);
    EXPECT_EQ(length, data.size());

    DataFileEncodeOptions bad;
    bad.version = 3;
    EXPECT_FALSE(encodeDataFile(data.data(), data.size(), bad, decoded));
}

TEST(DataFileRoundTrip, HighlyCompressibleFilesStayReadableWithoutATrustedSize) {
    // Zeros compress far beyond the reader's 8x estimate; the encoder pads the file until the
    // estimate covers the decoded size. A small extra capacity keeps the input small.
    constexpr uint32_t kExtra = 4096;
    const Bytes zeros(64 << 10, 0);
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        ByteBuffer file;
        DataFileEncodeOptions options;
        options.version = version;
        options.readerExtraCapacity = kExtra;
        ASSERT_TRUE(encodeDataFile(zeros.data(), zeros.size(), options, file));
        if (version == 2) {
            // A trusted size in the header needs no padding.
            EXPECT_LT(kExtra + 8ull * file.size(), zeros.size());
        } else {
            EXPECT_GE(kExtra + 8ull * file.size(), zeros.size());
        }
        ByteBuffer decoded;
        ASSERT_TRUE(decodeEncodedDataBytes(file.data(), file.size(), decoded, kExtra));
        EXPECT_EQ(decoded.size(), zeros.size());
        EXPECT_EQ(trimmedLength(decoded.data(), decoded.size()), 0u);
    }
}

TEST(DecodeCapacity, TrustedAndEstimatedSizes) {
    Bytes file(3000, 0x55);
    writeBigEndian32(file.data(), 2);
    writeBigEndian32(file.data() + 4, 500); // below 1,024: not trusted
    EXPECT_EQ(getEncodedDecodeCapacity(file.data(), 3000, kDefaultExtraCapacity), (262144u + 8 * 3000 + 15) / 16 * 16);
    writeBigEndian32(file.data() + 4, 5000);
    EXPECT_EQ(getEncodedDecodeCapacity(file.data(), 3000, kDefaultExtraCapacity), 5008u);
    writeBigEndian32(file.data() + 4, 1000);
    writeBigEndian32(file.data(), 1); // version 1: the size word is not read
    EXPECT_EQ(getEncodedDecodeCapacity(file.data(), 3000, 0), 24000u);
    writeBigEndian32(file.data(), 7); // no header
    EXPECT_EQ(getEncodedDecodeCapacity(file.data(), 3000, 16), 24016u);
    // A trusted size below the file's own size: the file's size wins.
    writeBigEndian32(file.data(), 2);
    writeBigEndian32(file.data() + 4, 1024);
    EXPECT_EQ(getEncodedDecodeCapacity(file.data(), 3000, 0), 3008u);
    // A size from the file beyond any table is refused before anything is allocated.
    writeBigEndian32(file.data() + 4, 0xFFFFFFF0u);
    EXPECT_EQ(getEncodedDecodeCapacity(file.data(), 3000, 0), 0u);
    ByteBuffer decoded;
    EXPECT_FALSE(decodeEncodedDataBytes(file.data(), 3000, decoded));
    EXPECT_EQ(decoded.size(), 0u);
}

// Decodes file in place and reports the buffer afterwards.
bool decodeInPlace(const ByteBuffer& file, Bytes& buffer, size_t capacity) {
    buffer.assign(capacity, 0);
    std::memcpy(buffer.data(), file.data(), file.size());
    DataCodecContext context;
    initDataCodec(context);
    size_t length = 0;
    return decodeDataFile(context, buffer.data(), file.size(), capacity, length);
}

TEST(DataFileFailures, DamagedFilesFailAndLeaveNothingReadable) {
    const Bytes data = xmlLikeText(6000, 9);
    struct Case {
        const char* name;
        std::function<void(uint8_t* payload, size_t length)> edit;
    };
    const Case cases[] = {
        {"one bit of the check word", [](uint8_t* p, size_t l) { p[l - 8 + 2] ^= 0x10; }},
        {"one bit of the check sum", [](uint8_t* p, size_t l) { p[l - 12] ^= 0x01; }},
        {"a bit of the stream", [](uint8_t* p, size_t) { p[5] ^= 0x04; }},
        {"another key", [](uint8_t* p, size_t l) { p[l - 1] ^= 0x04; }},
        {"terminator replaced",
         [](uint8_t* p, size_t l) {
             size_t end = l - 12;
             while (p[end - 1] == 0)
                 --end;
             p[end - 1] = 0x7F;
         }},
        {"nothing before the trailer", [](uint8_t* p, size_t l) { std::memset(p, 0, l - 12); }},
    };
    for (int version : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", version " << version);
            ByteBuffer file = encode(data, version);
            editPayload(file, c.edit);
            Bytes buffer;
            const size_t capacity = getEncodedDecodeCapacity(file.data(), file.size(), kDefaultExtraCapacity);
            EXPECT_FALSE(decodeInPlace(file, buffer, capacity));
            EXPECT_EQ(trimmedLength(buffer.data(), buffer.size()), 0u);
            ByteBuffer decoded;
            EXPECT_FALSE(decodeEncodedDataBytes(file.data(), file.size(), decoded));
            EXPECT_EQ(decoded.size(), 0u);
        }
    }
}

TEST(DataFileFailures, ShortFilesAndMalformedStreamsBehindValidScrambling) {
    Bytes buffer;
    ByteBuffer tiny;
    tiny.resize(12, 0xFF);
    EXPECT_FALSE(decodeInPlace(tiny, buffer, 1024)); // shorter than trailer + terminator
    EXPECT_EQ(trimmedLength(buffer.data(), buffer.size()), 0u);
    ByteBuffer headerOnly;
    headerOnly.resize(16, 0);
    headerOnly.data()[3] = 1;
    EXPECT_FALSE(decodeInPlace(headerOnly, buffer, 1024));

    // Streams that pass every check word but not the decompressor.
    struct Case {
        const char* name;
        Bytes stream;
    };
    Bytes past = makeStream(3, {1, 1, 1}, {'a', 'b', 'c'});
    writeBigEndian32(past.data() + 8 + readBigEndian32(past.data() + 4), 1000);
    const Case cases[] = {
        {"literal length past the payload", past},
        {"copy from before the output", makeStream(4, {1, 3, 1, 2}, {'a'})},
        {"decoded length beyond the capacity", makeStream(300000, {1}, {'a'})},
        {"overrun of the decoded length", makeStream(1, {1, 1}, {'a', 'b'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer file;
        DataFileEncodeOptions options;
        options.version = 1;
        ASSERT_TRUE(frameCompressedStream(c.stream.data(), c.stream.size(), 3, options, file));
        EXPECT_FALSE(decodeInPlace(file, buffer, 4096));
        EXPECT_EQ(trimmedLength(buffer.data(), buffer.size()), 0u);
    }
    // Control: a well-formed hand-made stream decodes through the same framing.
    const Bytes good = makeStream(3, {1, 1, 1}, {'a', 'b', 'c'});
    ByteBuffer file;
    ASSERT_TRUE(frameCompressedStream(good.data(), good.size(), 3, DataFileEncodeOptions{}, file));
    ByteBuffer decoded;
    ASSERT_TRUE(decodeEncodedDataBytes(file.data(), file.size(), decoded));
    EXPECT_EQ(toBytes(decoded), (Bytes{'a', 'b', 'c'}));
    // A capacity below the file's own length is refused.
    EXPECT_FALSE(decodeInPlace(file, buffer, file.size() - 1));
}

// Undoes a file's stages one by one as the format lays them out, with the primitives alone: a
// file with a header is permuted over the last 2,048 bytes of its body (outer) and the first
// 2,048 bytes of its stream (inner), a file without one over every byte. A round trip through
// our own encoder and decoder cannot show a span both of them got wrong; this can.
TEST(DataFileFormat, PermutedSpansFollowTheHeader) {
    // Noise barely compresses, so the stream and the body are both well beyond 2 x 2,048 bytes.
    const Bytes data = randomBytes(9000, 41);
    Bytes stream(compressedBound(data.size()));
    size_t streamLength = 0;
    ASSERT_TRUE(compressData(data.data(), data.size(), stream.data(), stream.size(), streamLength));
    stream.resize(streamLength);
    ASSERT_GT(streamLength, 2 * kEncodedPermutedSpan);
    constexpr uint32_t kKey = 0x2468ACE0u;
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const ByteBuffer file = encode(data, version, kKey);
        const size_t header = version != 0 ? kEncodedHeaderBytes : 0;
        Bytes body(file.data() + header, file.data() + file.size());
        const size_t length = body.size();

        DataCodecContext context;
        initDataCodec(context);
        const size_t outer = version != 0 ? kEncodedPermutedSpan : length;
        ASSERT_TRUE(permuteBitPairs(context, body.data() + length - outer, outer, kDataFileOuterSeed,
                                    kOuterPermutationBlockBytes));
        unmaskDataFileWords(context, body.data(), length);
        // With the outer stages undone over the right span the trailer is readable.
        EXPECT_EQ(readBigEndian32(body.data() + length - 4), kKey);
        size_t end = length - kEncodedTrailerBytes;
        while (end > 0 && body[end - 1] == 0)
            --end;
        ASSERT_EQ(end - 1, streamLength);
        EXPECT_EQ(body[streamLength], kEncodedTerminator);

        context.multiplier = kCodecBaseMultiplier + kKey;
        applyXorStage(context, body.data(), streamLength, kDataFileXorKey);
        const size_t inner = version != 0 ? kEncodedPermutedSpan : streamLength;
        ASSERT_TRUE(permuteBitPairs(context, body.data(), inner, kDataFileInnerSeed, kInnerPermutationBlockBytes));
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), body.begin()));
    }
}

TEST(DataFileHeader, VersionDetectionAndRemoval) {
    Bytes b(20, 0);
    for (uint32_t word : {0u, 1u, 2u, 3u, 0x01000000u}) {
        writeBigEndian32(b.data(), word);
        EXPECT_EQ(getEncodedHeaderVersion(b.data(), b.size()), word == 1 || word == 2 ? int(word) : 0);
    }
    writeBigEndian32(b.data(), 2);
    EXPECT_EQ(getEncodedHeaderVersion(b.data(), 15), 0); // no room for a header
    b[16] = 0xAB;
    b[19] = 0xCD;
    EXPECT_EQ(removeEncodedHeader(b.data(), b.size()), 2);
    EXPECT_EQ(b[0], 0xAB);
    EXPECT_EQ(b[3], 0xCD);
}

} // namespace

namespace {

// Files written earlier must stay readable. This file was produced once by our encoder (header
// version 1, key offset 0x100); any change to a codec constant, a stage or the compressor's token
// choices shows up here, where a round trip through a changed encoder and decoder would not.
TEST(DataFileFormat, APreviouslyWrittenFileStillDecodesAndIsStillProduced) {
    const Bytes written = {
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x78, 0xF3, 0xE8, 0xCE, 0xFF, 0xEC, 0xBD, 0xC8,
        0x21, 0x98, 0x27, 0xB1, 0xD4, 0xDC, 0xA8, 0x89, 0x82, 0x88, 0x5A, 0x42,
        0xAE, 0x6E, 0x16, 0x8B, 0x04, 0x56, 0x50, 0x4F, 0x1F, 0x70, 0x8B, 0x63,
        0xEA, 0x8F, 0xC0, 0x84, 0x8F, 0x10, 0x4D, 0x36, 0xC6, 0x29, 0x89, 0x3F,
        0x25, 0xEC, 0x1D, 0x0D, 0xAF, 0x00, 0x14, 0x01, 0x40, 0x86, 0x2C, 0x0B,
        0x84, 0x52, 0x80, 0x64, 0x91, 0x16, 0xA4, 0x1F,
    };
    const std::string text = "<t a=\"1\" b=\"1\"/>\n";
    const Bytes plain(text.begin(), text.end());
    ByteBuffer decoded;
    ASSERT_TRUE(decodeEncodedDataBytes(written.data(), uint32_t(written.size()), decoded));
    EXPECT_EQ(toBytes(decoded), plain);
    EXPECT_EQ(toBytes(encode(plain, 1, 0x100)), written);
}

} // namespace
