// The TGA reader: pixel orders, output formats, every kind against stb_image, run-length packets,
// and what it refuses or bounds in damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../EngineSystemSupport.h"
#include "TgaWriter.h"
#include "screenlayout/TgaReader.h"
#include "stb_image.h"
#include "vxgl/file/ByteArrayInputStream.h"

using vxgl::scl::prvt::CTgaReader;
using vxgl::scl::prvt::CTgaPixelSource;

namespace {

using Bytes = std::vector<uint8_t>;

// A stream over a file's bytes that records whether it was closed.
class TgaTestStream final : public vxgl::CByteArrayInputStream {
public:
    // The stream keeps its own copy and points the base class at that copy, not at the argument,
    // so a temporary such as the result of writeTga can be passed directly.
    explicit TgaTestStream(const Bytes& bytes) : m_bytes(bytes) { setBuffer(m_bytes.data(), 0, m_bytes.size()); }
    // Only records the call. The base class is not told, so the test can tell a reader that closes
    // its stream from one that leaves it open.
    void close() override { closed = true; }
    bool closed = false;

private:
    Bytes m_bytes;
};

struct TgaDecodeResult {
    bool ok = false;
    Bytes texels;
};

class TgaReaderTest : public ::testing::Test {
protected:
    enginetest::TestHeap heap{false, 8u << 20};

    // Opens and decodes a file with a fresh reader, since a reader decodes only once. A file
    // refused by open gives ok false and no texels; one refused later gives ok false with the
    // buffer at its full size.
    TgaDecodeResult decode(const Bytes& file, int32_t format = vxgl::scl::prvt::TGA_OUTPUT_BGRA) {
        TgaTestStream stream(file);
        CTgaReader reader;
        TgaDecodeResult result;
        if (!reader.open(&stream, false, &heap))
            return result;
        // The filler 0xCD makes pixels the decoder did not write stand out from zeros it wrote on
        // purpose. Rows are packed, four bytes a pixel, for every output format.
        result.texels.assign(size_t(reader.getWidth()) * reader.getHeight() * 4, 0xCD);
        result.ok = reader.decodeOnce(result.texels.data(), result.texels.size(), reader.getWidth() * 4, format);
        // Checked after failed decodes too, so a refusal in the middle must return its memory just
        // as a finished decode does.
        EXPECT_EQ(heap.getUsedBlockCount(), 0) << "the pixel source gave its memory back";
        return result;
    }
};

// Four distinct 32-bit file pixels.
const Bytes kFourPixels = {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34};

// Cuts the four bytes of one destination pixel out of packed rows: index 2 gives bytes 8 to 11.
Bytes pixel(const Bytes& texels, int index) { return Bytes(texels.begin() + index * 4, texels.begin() + index * 4 + 4); }

tgawriter::TgaImage image2x2(uint8_t descriptor) {
    tgawriter::TgaImage image;
    image.width = 2;
    image.height = 2;
    image.imageType = 2;
    image.pixelDepth = 32;
    image.descriptor = descriptor;
    image.pixels = kFourPixels;
    return image;
}

// A picture with flat runs and noise, top row first, of `bytes` bytes a pixel.
Bytes testPicture(int width, int height, int bytes, uint32_t seed) {
    Bytes out;
    // The sequence depends on the seed alone, so each run decodes the same picture. Unsigned
    // arithmetic wraps at 32 bits, which the generator relies on.
    uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Advances for flat pixels as well, so the noise at a position does not depend on how
            // many flat pixels came before it.
            state = state * 1664525u + 1013904223u;
            // Groups of four pixels are flat in every third group, shifted by one group a row. In
            // row 0, x 0 to 3 are flat, 4 to 11 are noise and 12 to 15 are flat again, which gives
            // run-length coding both repeats and raw stretches.
            const bool flat = (x / 4 + y) % 3 == 0;
            for (int b = 0; b < bytes; ++b)
                out.push_back(flat ? uint8_t(40 * b + y) : uint8_t(state >> (8 + 3 * b)));
        }
    return out;
}

} // namespace

TEST_F(TgaReaderTest, EachPixelOrderLandsTheFilesFirstPixelInItsCorner) {
    // Destination indices: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    struct Case {
        // Bit 0x10 stores each row right to left and bit 0x20 stores the top row first.
        uint8_t descriptor;
        // Indexed by destination position, the value being the file pixel expected there. For
        // 0x10, {3, 2, 1, 0} puts file pixel 0 at position 3, bottom-right.
        int fileIndexAt[4];
    };
    const Case cases[] = {
        {0x00, {2, 3, 0, 1}},  // bottom-up, left to right: the first file pixel bottom-left
        {0x10, {3, 2, 1, 0}},
        {0x20, {0, 1, 2, 3}},  // top-down keeps the file order
        {0x30, {1, 0, 3, 2}},  // rows mirrored as well
    };
    for (const Case& c : cases) {
        const TgaDecodeResult result = decode(tgawriter::writeTga(image2x2(c.descriptor)));
        ASSERT_TRUE(result.ok) << int(c.descriptor);
        for (int at = 0; at < 4; ++at)
            EXPECT_EQ(pixel(result.texels, at), pixel(kFourPixels, c.fileIndexAt[at]))
                << "descriptor " << int(c.descriptor) << " position " << at;
    }
}

TEST_F(TgaReaderTest, OutputFormatsOrderTheBytesAndUnknownFormatsAreRefused) {
    tgawriter::TgaImage image;
    image.width = 1;
    image.height = 1;
    image.pixelDepth = 24;
    image.pixels = {1, 2, 3};  // blue, green, red
    const Bytes file = tgawriter::writeTga(image);
    // Format 0 keeps the file's blue, green, red order, 1 puts red first and 2 puts alpha first.
    // The 24-bit file has no alpha, so 255 is filled in.
    EXPECT_EQ(decode(file, 0).texels, (Bytes{1, 2, 3, 255}));
    EXPECT_EQ(decode(file, 1).texels, (Bytes{3, 2, 1, 255}));
    EXPECT_EQ(decode(file, 2).texels, (Bytes{255, 3, 2, 1}));
    EXPECT_FALSE(decode(file, 3).ok);
    EXPECT_FALSE(decode(file, -1).ok);
    EXPECT_EQ(vxgl::scl::prvt::bytesPerOutputPixel(3), 0);

    // 32-bit rows go four pixels at a time and then one by one: five pixels take both ways, in
    // each output format, left to right and mirrored.
    for (const uint8_t descriptor : {uint8_t(0x20), uint8_t(0x30)}) {
        tgawriter::TgaImage wide;
        wide.width = 5;
        wide.height = 1;
        wide.pixelDepth = 32;
        wide.descriptor = descriptor;
        // The tens digit names the pixel and the units digit the channel: pixel 2 is 21, 22, 23,
        // 24. A wrong byte in a failure message tells where it came from.
        for (uint8_t i = 0; i < 20; ++i)
            wide.pixels.push_back(uint8_t(10 * (i / 4) + i % 4 + 1)); // blue, green, red, alpha
        const Bytes wideFile = tgawriter::writeTga(wide);
        for (int32_t format = 0; format <= 2; ++format) {
            const TgaDecodeResult result = decode(wideFile, format);
            ASSERT_TRUE(result.ok);
            for (int at = 0; at < 5; ++at) {
                // With one row only the horizontal mirroring shows: under 0x30, destination pixel
                // 0 takes file pixel 4. Mirroring also moves the pixel left over after the group
                // of four to the other end of the row.
                const int from = descriptor == 0x30 ? 4 - at : at;
                const uint8_t b = wide.pixels[size_t(4 * from)], g = wide.pixels[size_t(4 * from + 1)],
                              r = wide.pixels[size_t(4 * from + 2)], a = wide.pixels[size_t(4 * from + 3)];
                const Bytes expected = format == 0 ? Bytes{b, g, r, a} : format == 1 ? Bytes{r, g, b, a}
                                                                                     : Bytes{a, r, g, b};
                EXPECT_EQ(pixel(result.texels, at), expected)
                    << "format " << format << " descriptor " << int(descriptor) << " pixel " << at;
            }
        }
    }
}

TEST_F(TgaReaderTest, EveryKindDecodesAsStbImageReadsIt) {
    // 37 is 9 x 4 + 1, so each row also leaves one pixel after its groups of four. The whole image
    // has 407 pixels.
    constexpr int kWidth = 37, kHeight = 11;  // rows longer than one packet's 128 pixels overall
    struct Case {
        const char* name;
        // The kind without the run-length bit: 1 mapped, 2 true colour, 3 grey. The entry size
        // counts only for mapped images and is 0 for the others.
        uint8_t kind;
        uint8_t depth;
        uint8_t entryBits;
    };
    const Case cases[] = {
        {"true colour 32", 2, 32, 0}, {"true colour 24", 2, 24, 0},         {"grey 8", 3, 8, 0},
        {"mapped 8 into 24", 1, 8, 24}, {"mapped 8 into 32", 1, 8, 32},
    };
    for (const Case& c : cases)
        for (const bool runLength : {false, true})
            for (const uint8_t descriptor : {uint8_t(0x00), uint8_t(0x20)}) {
                tgawriter::TgaImage image;
                image.width = kWidth;
                image.height = kHeight;
                // Bit 8 turns a kind into its run-length form: 2 becomes 10, 3 becomes 11 and 1
                // becomes 9.
                image.imageType = uint8_t(c.kind | (runLength ? 8 : 0));
                image.pixelDepth = c.depth;
                image.descriptor = descriptor;
                image.colorMapEntryBits = c.entryBits;
                // The map is a picture 200 pixels wide and one high, so each pixel of it serves as
                // one map entry.
                if (c.kind == 1)
                    image.colorMap = testPicture(200, 1, c.entryBits / 8, 7);
                Bytes picture = testPicture(kWidth, kHeight, c.depth / 8, 99);
                // Picture bytes run up to 255 but the map has 200 entries, so they are folded into
                // range (255 becomes 55). Indices past the map would compare two readers' handling
                // of bad input, and a separate test covers them.
                if (c.kind == 1)
                    for (uint8_t& index : picture)
                        index = uint8_t(index % 200);
                // The picture has its top row first, and the file order depends on the descriptor.
                // Both descriptors must therefore decode to the same upright image.
                image.pixels = tgawriter::toFileOrder(picture, kWidth, kHeight, c.depth / 8, descriptor);
                const Bytes file = tgawriter::writeTga(image);
                // stb_image returns red, green, blue, alpha, so the reader is asked for the same
                // order and the buffers can be compared whole.
                const TgaDecodeResult ours = decode(file, vxgl::scl::prvt::TGA_OUTPUT_RGBA);
                ASSERT_TRUE(ours.ok) << c.name;

                int w = 0, h = 0, channels = 0;
                // The last argument asks for four channels whatever the file holds, so grey and
                // 24-bit images come back expanded with an alpha of 255.
                stbi_uc* reference =
                    stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
                ASSERT_NE(reference, nullptr) << c.name << ": " << stbi_failure_reason();
                // Copied before the comparison so that the library's buffer can be freed first,
                // whatever the comparison finds.
                const Bytes expected(reference, reference + size_t(w) * size_t(h) * 4);
                stbi_image_free(reference);
                EXPECT_EQ(ours.texels, expected)
                    << c.name << (runLength ? " run-length" : "") << " descriptor " << int(descriptor);
            }
}

TEST_F(TgaReaderTest, SixteenBitGreyTakesAlphaAndSixteenBitIndicesReachPastTwoHundredFiftyFive) {
    tgawriter::TgaImage grey;
    grey.width = 2;
    grey.height = 1;
    grey.imageType = 3;
    grey.pixelDepth = 16;
    grey.descriptor = 0x20;
    // Pairs of grey and alpha: {50, 128} becomes 50 in all three colour bytes with alpha 128.
    grey.pixels = {50, 128, 60, 7};
    EXPECT_EQ(decode(tgawriter::writeTga(grey)).texels, (Bytes{50, 50, 50, 128, 60, 60, 60, 7}));

    tgawriter::TgaImage mapped;
    mapped.width = 2;
    mapped.height = 1;
    mapped.imageType = 1;
    // Indices are stored low byte first, so the bytes {43, 1} mean 43 + 256 = 299.
    mapped.pixelDepth = 16;
    mapped.descriptor = 0x20;
    mapped.colorMapEntryBits = 32;
    // All entries are zero except the last, written next at byte 1196. An index cut to its low
    // byte would reach entry 43 and show zeros where 9, 8, 7, 6 are expected.
    mapped.colorMap.assign(300 * 4, 0);
    std::memcpy(&mapped.colorMap[299 * 4], "\x09\x08\x07\x06", 4);
    // Index 299, then index 300: one past the map, which reads as transparent black.
    mapped.pixels = {43, 1, 44, 1};
    EXPECT_EQ(decode(tgawriter::writeTga(mapped)).texels, (Bytes{9, 8, 7, 6, 0, 0, 0, 0}));
}

TEST_F(TgaReaderTest, RunLengthPacketsRepeatOrCopyAndAreCutAtTheImagesEnd) {
    // The image is given no pixels, so the writer supplies the header and the packets follow
    // exactly as the test spells them, including broken ones the writer would have no reason to
    // produce.
    auto runLengthFile = [](const Bytes& packets) {
        tgawriter::TgaImage image;
        image.width = 2;
        image.height = 2;
        image.imageType = 11;
        image.pixelDepth = 8;
        image.descriptor = 0x20;
        Bytes file = tgawriter::writeTga(image);
        file.insert(file.end(), packets.begin(), packets.end());
        return file;
    };
    // A grey pixel has the same value in its three colour bytes, so the first byte of every four
    // is enough.
    auto greys = [](const Bytes& texels) {
        Bytes out;
        for (size_t i = 0; i < texels.size(); i += 4)
            out.push_back(texels[i]);
        return out;
    };
    struct Case {
        const char* name;
        // The top bit of a packet's first byte marks a repeat, and the low seven bits plus one are
        // the count: 0x83 repeats 3 + 1 = 4 times, 0xFF repeats 128 times, and 0x7F announces 128
        // raw pixels.
        Bytes packets;
        Bytes greys;
    };
    const Case cases[] = {
        {"0x83: one pixel four times", {0x83, 9}, {9, 9, 9, 9}},
        {"0x03: four pixels as they stand", {0x03, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"a repeat of 128 is cut at the last pixel", {0x81, 5, 0xFF, 6}, {5, 5, 6, 6}},
        {"a raw packet past the data's end", {0x7F, 1, 2}, {1, 2, 0, 0}},
        {"no packets at all", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Data that ends early is no failure: decoding still reports success, and the pixels it
        // could not read come out as 0.
        const TgaDecodeResult result = decode(runLengthFile(c.packets));
        ASSERT_TRUE(result.ok) << c.name;
        EXPECT_EQ(greys(result.texels), c.greys) << c.name;
    }
    // More data than the header's payload allows (1.3 x 4 bytes) is refused, not read.
    EXPECT_FALSE(decode(runLengthFile(Bytes(64, 0x00))).ok);
}

TEST_F(TgaReaderTest, HeadersAndLayoutsThatCannotBeReadAreRefused) {
    // Builds a file around the given header fields. The pixels get four bytes each whatever the
    // depth says, so that a refusal comes from the header and not from missing data.
    auto withHeader = [](uint16_t width, uint16_t height, uint8_t type, uint8_t depth, uint8_t entryBits = 0) {
        tgawriter::TgaImage image;
        image.width = width;
        image.height = height;
        image.imageType = type;
        image.pixelDepth = depth;
        image.colorMapEntryBits = entryBits;
        if (entryBits != 0)
            image.colorMap.assign(4 * (entryBits / 8), 0);
        image.pixels.assign(size_t(width) * height * 4, 1);
        return tgawriter::writeTga(image);
    };
    // Only opens, and passes no heap. The accepted 4 x 4 file below shows that reading the header
    // needs none.
    auto opens = [](const Bytes& file) {
        TgaTestStream stream(file);
        CTgaReader reader;
        return reader.open(&stream, false, nullptr);
    };
    EXPECT_FALSE(opens(withHeader(0, 4, 2, 32))) << "width 0";
    EXPECT_FALSE(opens(withHeader(0x8004, 4, 2, 32))) << "width with bit 15 set";
    EXPECT_FALSE(opens(withHeader(4, uint16_t(vxgl::scl::prvt::kTgaMaxSide + 1), 2, 32))) << "taller than the device's largest texture";
    // A TGA header has 18 bytes, so this is one short.
    EXPECT_FALSE(opens(Bytes(17, 0))) << "short header";
    // The counterpart to the refusals above: ordinary values through the same helper do open,
    // which pins each refusal to the field that was changed.
    EXPECT_TRUE(opens(withHeader(4, 4, 2, 32)));

    struct Layout {
        const char* name;
        uint8_t type, depth, entryBits;
    };
    const Layout refused[] = {
        {"16-bit true colour", 2, 16, 0}, {"24-bit grey", 3, 24, 0},   {"4-bit depth", 2, 4, 0},
        {"16-bit map entries", 1, 8, 16}, {"24-bit indices", 1, 24, 24}, {"image type 0", 0, 32, 0},
        {"image type 32", 32, 32, 0},
    };
    // These sizes are all in range, so what is tested is the combination of type, depth and map
    // entry size. The helper reports a refusal by open and one by decodeOnce alike, and this test
    // does not fix which of them refuses.
    for (const Layout& l : refused) {
        const TgaDecodeResult result = decode(withHeader(4, 4, l.type, l.depth, l.entryBits));
        EXPECT_FALSE(result.ok) << l.name;
    }
}

TEST_F(TgaReaderTest, PayloadSizesByTypeAndDecodingOnlyOnce) {
    struct Case {
        uint8_t type;
        // Mapped types count the map as well: 4 entries x 3 bytes = 12, plus 3 x 2 pixels = 6.
        // Run-length types answer the unpacked size, so 10 matches 2 and 9 matches 1. Unknown
        // types answer 0.
        uint64_t payload;
    };
    // 3 x 2 pixels of 8 bits; a map of 4 entries of 24 bits for the mapped types.
    const Case cases[] = {{1, 12 + 6}, {9, 12 + 6}, {2, 6}, {3, 6}, {10, 6}, {11, 6}, {0, 0}, {32, 0}};
    for (const Case& c : cases) {
        tgawriter::TgaImage image;
        image.width = 3;
        image.height = 2;
        image.imageType = c.type;
        image.pixelDepth = 8;
        image.colorMapEntryBits = 24;
        // Every case gets a map, even those that do not use it, so the 6 bytes expected for type 2
        // also show that an unused map is not counted.
        image.colorMap.assign(12, 0);
        TgaTestStream stream(tgawriter::writeTga(image));
        CTgaReader reader;
        // Opening succeeds for types 0 and 32 as well; decoding is where such files fail, so an
        // open reader does not promise a readable image.
        ASSERT_TRUE(reader.open(&stream, false, &heap));
        EXPECT_EQ(reader.getPayloadSize(), c.payload) << int(c.type);
    }
    CTgaReader closed;
    EXPECT_EQ(closed.getPayloadSize(), 0u);

    TgaTestStream stream(tgawriter::writeTga(image2x2(0)));
    CTgaReader reader;
    // The second argument hands the stream to the reader; the decode helper passes false and keeps
    // it.
    ASSERT_TRUE(reader.open(&stream, true, &heap));
    Bytes texels(16);
    EXPECT_TRUE(reader.decodeOnce(texels.data(), texels.size(), 8, 0));
    EXPECT_TRUE(stream.closed) << "a reader that owns its stream closes it after decoding";
    EXPECT_FALSE(reader.decodeOnce(texels.data(), texels.size(), 8, 0));
}

TEST_F(TgaReaderTest, RowsMustFitTheDestinationAndTheIdentificationFieldIsSkipped) {
    const Bytes file = tgawriter::writeTga(image2x2(0x20));
    struct Case {
        const char* name;
        uint64_t length;
        int32_t pitch;
        bool ok;
    };
    // The last row needs room for its pixels but not for its padding. Two rows of 8 bytes at a
    // pitch of 16 need 16 + 8 = 24 bytes, so 24 is enough and 16 is not.
    const Case cases[] = {
        {"exact", 16, 8, true},
        {"padded rows", 24, 16, true},
        {"padded rows without room for the last", 16, 16, false},
        {"short destination", 15, 8, false},
        {"pitch shorter than a row", 16, 4, false},
    };
    for (const Case& c : cases) {
        TgaTestStream stream(file);
        CTgaReader reader;
        ASSERT_TRUE(reader.open(&stream, false, &heap));
        // Eight guard bytes follow the length the reader is told about, and the first of them is
        // checked after each decode, refused ones included.
        Bytes texels(c.length + 8, 0xEE);
        EXPECT_EQ(reader.decode(texels.data(), c.length, c.pitch, 0), c.ok) << c.name;
        EXPECT_EQ(texels[c.length], 0xEE) << c.name << ": nothing written past the destination";
    }

    tgawriter::TgaImage named = image2x2(0x20);
    // This text lies between the header and the pixels. If its length were ignored, the letters
    // would be decoded as the first pixels.
    named.identification = "made by the test";
    EXPECT_EQ(decode(tgawriter::writeTga(named)).texels, kFourPixels);
}

TEST_F(TgaReaderTest, ThePixelSourceDeliversEveryPixelThenStops) {
    // 300 grey pixels take more than one 1,024-byte window at two bytes a pixel.
    Bytes pixels;
    // Multiplying by 7 makes neighbouring bytes differ until the value wraps at 256, so a pixel
    // read one byte off does not match.
    for (int i = 0; i < 600; ++i)
        pixels.push_back(uint8_t(i * 7));
    TgaTestStream stream(pixels);
    CTgaPixelSource source;
    // 600 bytes for 300 pixels of two bytes each: the data ends exactly with the last pixel.
    ASSERT_TRUE(source.begin(&heap, &stream, 3, 600, false, 300, 2, 0, 0));
    uint8_t r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(source.readPixel(r, g, b, a)) << i;
        EXPECT_EQ(r, pixels[size_t(i) * 2]) << i;
        EXPECT_EQ(a, pixels[size_t(i) * 2 + 1]) << i;
    }
    // A marker value, so that a write by the refused call would show in r.
    r = 77;
    EXPECT_FALSE(source.readPixel(r, g, b, a));
    EXPECT_EQ(r, 77) << "nothing written after the last pixel";
    source.end();
}
