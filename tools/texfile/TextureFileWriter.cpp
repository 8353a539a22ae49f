// Texture file writer and header printer.
#include "TextureFileWriter.h"

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureFormats.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace texfile {

namespace {

// Packs textures into a texture file and reads such files back to describe or measure them.
// writeTextureFile builds the attribute block and the records first, because the header and the
// offset table need their sizes, and then joins the parts. describeTextureFile finds records
// through the offset table, while textureFileStreamBytes steps from one to the next; both take the
// length of the texels from textureDataBytes. The bit positions packed by the writer are unpacked
// in recordTexture and in both readers, so they have to change together.
void putWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t getWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The bytes are the first ones of a texture file's magic: a file cut inside it.
bool isMagicPrefix(const uint8_t* bytes, size_t size) {
    // The magic is split low byte first, the order in which putWord writes it.
    const uint8_t magic[4] = {uint8_t(vxgl::kTextureFileMagic), uint8_t(vxgl::kTextureFileMagic >> 8),
                              uint8_t(vxgl::kTextureFileMagic >> 16), uint8_t(vxgl::kTextureFileMagic >> 24)};
    // With a size of 0 there is nothing to differ, so an empty input counts as a cut file, not as
    // a foreign one.
    return size < 4 && std::memcmp(bytes, magic, size) == 0;
}

// The texture a record's first word describes (its element count lies in the extension).
Texture recordTexture(uint32_t word0) {
    // Undoes the packing of the first word in writeTextureFile: 0x00880090 is kind 0 with 9
    // levels, code 0 and 256 x 256 texels. The attribute count in the top four bits is left out.
    Texture texture;
    texture.kind = word0 & 0xF;
    texture.mipCount = (word0 >> 4) & 0xF;
    texture.code = (word0 >> 8) & 0x7F;
    texture.log2Width = (word0 >> 16) & 0xF;
    texture.log2Height = (word0 >> 20) & 0xF;
    texture.log2Depth = (word0 >> 24) & 0xF;
    return texture;
}

// Rounds down: 256 and 300 both give 8, and 0 and 1 both give 0.
uint32_t log2Of(uint32_t value) {
    uint32_t log = 0;
    while ((1u << (log + 1)) <= value)
        ++log;
    return log;
}

} // namespace

// Adds up the levels, each being one image times its elements and depth slices. Kinds 1 and 4 have
// six faces per element and take their height from the width, so log2Height has no effect on them.
// Kind 4 counts at least one element, so 0 gives 6 images per level and 2 gives 12; kind 3 takes
// elementCount as it is.
uint64_t textureDataBytes(const Texture& texture) {
    const bool cube = texture.kind == 1 || texture.kind == 4;
    uint64_t elements = 1;
    if (texture.kind == 1)
        elements = 6;
    else if (texture.kind == 3)
        elements = texture.elementCount;
    else if (texture.kind == 4)
        elements = 6 * uint64_t(std::max(1u, texture.elementCount));
    uint64_t total = 0;
    for (uint32_t level = 0; level < texture.mipCount; ++level) {
        // A side that has shrunk to nothing stays at 1: an 8 x 2 texture has levels of 8 x 2, 4 x
        // 1, 2 x 1 and 1 x 1. Depth shrinks the same way, but only for kind 2.
        const uint32_t width = std::max(1u, (1u << texture.log2Width) >> level);
        const uint32_t height = std::max(1u, (1u << (cube ? texture.log2Width : texture.log2Height)) >> level);
        const uint64_t depth = texture.kind == 2 ? std::max(1u, (1u << texture.log2Depth) >> level) : 1;
        total += vxgl::getTextureImageBytes(int32_t(texture.code), width, height) * elements * depth;
    }
    return total;
}

// Gives the same bytes for the same texture size and seed. The term in i >> 8 keeps blocks of 256
// bytes from repeating: with seed 1, byte 0 is 17 and byte 256 is 24. Only the low eight bits of
// the seed matter.
std::vector<uint8_t> patternData(const Texture& texture, uint32_t seed) {
    std::vector<uint8_t> data(size_t(textureDataBytes(texture)));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t((i * 131 + seed * 17 + (i >> 8) * 7) & 0xFF);
    return data;
}

std::vector<uint8_t> writeTextureFile(const File& file) {
    const bool attributes = file.version >= kVersion0500;
    const bool extensions = file.version >= kVersion0600;
    const uint32_t fixedSize = attributes ? 28 : 20;
    std::vector<uint8_t> attributeBlock;
    for (const Texture& texture : file.textures)
        for (const Attribute& attribute : texture.attributes) {
            attributeBlock.push_back(uint8_t(attribute.id));
            attributeBlock.push_back(uint8_t(attribute.id >> 8));
            attributeBlock.push_back(uint8_t(attribute.words.size()));
            attributeBlock.push_back(0);
            for (uint32_t word : attribute.words)
                putWord(attributeBlock, word);
        }
    // Older versions have no header word for the block's size. Emptying it here also keeps it out
    // of the total and the offsets computed below.
    if (!attributes)
        attributeBlock.clear();

    std::vector<std::vector<uint8_t>> records;
    for (const Texture& texture : file.textures) {
        std::vector<uint8_t> record;
        const uint32_t attributeCount = attributes ? uint32_t(std::min<size_t>(texture.attributes.size(), 15)) : 0;
        // The masks keep a value that is too large from spilling into its neighbours; its upper
        // bits are lost instead.
        putWord(record, (texture.kind & 0xF) | (texture.mipCount & 0xF) << 4 | (texture.code & 0x7F) << 8 |
                            (texture.log2Width & 0xF) << 16 | (texture.log2Height & 0xF) << 20 |
                            (texture.log2Depth & 0xF) << 24 | attributeCount << 28);
        // The extension needs both the texture's wish and a version that knows it. The low 28 bits
        // are kept for the sampler word, so stray high bits in it cannot announce an extension
        // that is not there.
        const bool withExtension = extensions && texture.extension;
        putWord(record, (texture.samplerWord & 0x0FFFFFFF) | (withExtension ? 1u << 28 : 0));
        if (withExtension) {
            // The extension is three words, which takes the record's header from 8 to the 20 bytes
            // both readers step over.
            putWord(record, 12);
            uint32_t bias = 0;
            std::memcpy(&bias, &texture.lodBias, 4);
            putWord(record, bias);
            // The lowest level takes bits 0 to 3, the element count bits 4 to 15 and the sRGB mark
            // bit 24: 6 elements with sRGB and level 0 give 0x01000060.
            putWord(record, (texture.minLod & 0xF) | (texture.elementCount & 0xFFF) << 4 | (texture.srgb ? 1u << 24 : 0));
        }
        // The texels go in unchecked. textureFileStreamBytes steps by the size textureDataBytes
        // gives, so data of another length makes it look for the next record in the wrong place.
        record.insert(record.end(), texture.data.begin(), texture.data.end());
        records.push_back(std::move(record));
    }

    std::vector<uint8_t> out;
    // The stored header size includes the surplus bytes, so a reader that starts the offset table
    // there passes over them.
    const uint32_t headerSize = fixedSize + file.surplusHeaderBytes;
    putWord(out, vxgl::kTextureFileMagic);
    putWord(out, file.version);
    uint64_t total = headerSize + 4 * records.size() + attributeBlock.size();
    for (const auto& record : records)
        total += record.size();
    putWord(out, uint32_t(total));
    putWord(out, headerSize);
    putWord(out, uint32_t(records.size()));
    if (attributes) {
        putWord(out, file.flags);
        putWord(out, uint32_t(attributeBlock.size()));
    }
    // The surplus is zero-filled and has to come before the offset table.
    out.resize(out.size() + file.surplusHeaderBytes, 0);
    // Offsets count from the start of the offset table.
    uint32_t offset = uint32_t(4 * records.size() + attributeBlock.size());
    // With two records and no attributes the first offset is 8; if the first record has 72 bytes,
    // the second offset is 80. After a 28-byte header those records lie at bytes 36 and 108.
    for (const auto& record : records) {
        putWord(out, offset);
        offset += uint32_t(record.size());
    }
    out.insert(out.end(), attributeBlock.begin(), attributeBlock.end());
    for (const auto& record : records)
        out.insert(out.end(), record.begin(), record.end());
    return out;
}

Texture makeColourTexture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool mips) {
    Texture texture = makeRgbaTexture(rgba, width, height, mips);
    // The sRGB mark is stored in the extension, so it reaches the file only when an extension is
    // written, which takes a file of at least kVersion0600.
    texture.extension = true;
    texture.srgb = true;
    return texture;
}

Texture makeRgbaTexture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool mips) {
    // The file keeps each side as a power of two: any other size would be written as the next
    // smaller one over the whole texel array, so every row after the first would be sheared.
    const auto powerOfTwo = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
    // Zero sides are refused too. The product is formed in size_t, so it is not cut to 32 bits on
    // a 64-bit build.
    if (!powerOfTwo(width) || !powerOfTwo(height) || rgba.size() != size_t(width) * height * 4)
        throw std::invalid_argument("an RGBA texture needs power-of-two sides and width x height x 4 bytes, not " +
                                    std::to_string(width) + " x " + std::to_string(height) + " with " +
                                    std::to_string(rgba.size()) + " bytes");
    Texture texture;
    texture.code = 0;
    texture.log2Width = log2Of(width);
    texture.log2Height = log2Of(height);
    // The longer side sets the number of levels down to 1 x 1: 8 x 2 gives 3 + 1 = 4.
    texture.mipCount = mips ? std::max(texture.log2Width, texture.log2Height) + 1 : 1;
    texture.samplerWord = mips ? 0x00211111 : 0x00011111;
    texture.data = rgba;
    std::vector<uint8_t> level = rgba;
    uint32_t w = width, h = height;
    // Each level is made from the one before it, not from the full image, and appended right after
    // it, so data holds the levels from largest to smallest.
    for (uint32_t i = 1; i < texture.mipCount; ++i) {
        const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        std::vector<uint8_t> next(size_t(nw) * nh * 4);
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x)
                for (uint32_t c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx) {
                            // The clamp matters once a side is 1: both samples then fall on the
                            // same row or column, which counts twice, so the sum still holds four
                            // values.
                            const uint32_t sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
                            sum += level[(size_t(sy) * w + sx) * 4 + c];
                        }
                    // Adding 2 rounds to the nearest value: a sum of 3 gives 1, a sum of 1 gives
                    // 0.
                    next[(size_t(y) * nw + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
        texture.data.insert(texture.data.end(), next.begin(), next.end());
        level = std::move(next);
        w = nw;
        h = nh;
    }
    return texture;
}

// Text stays empty when the fixed 20 bytes are short or foreign. After later failures it still
// holds the summary and the lines made up to the fault, so a caller can show both.
bool describeTextureFile(const uint8_t* bytes, size_t size, std::string* text, std::string* problem) {
    text->clear();
    // The size is tested first because getWord reads four bytes without a check.
    if (size < 4 || getWord(bytes) != vxgl::kTextureFileMagic) {
        *problem = isMagicPrefix(bytes, size) ? "cut short: the file holds " + std::to_string(size) +
                                                    " bytes, inside its 20-byte header"
                                              : std::string("not a texture file");
        return false;
    }
    if (size < 20) {
        *problem = "cut short: the file holds " + std::to_string(size) + " bytes, inside its 20-byte header";
        return false;
    }
    std::ostringstream out;
    const uint32_t version = getWord(bytes + 4);
    const uint32_t headerSize = getWord(bytes + 12);
    const uint32_t count = getWord(bytes + 16);
    out << "version " << std::string(reinterpret_cast<const char*>(bytes + 4), 4) << ", header " << headerSize
        << " bytes, " << count << " textures";
    uint32_t attributeBytes = 0;
    // A file too short for this word leaves attributeBytes at 0; the header check below then
    // reports the cut.
    if (version >= kVersion0500 && size >= 28) {
        attributeBytes = getWord(bytes + 24);
        out << ", attribute block " << attributeBytes << " bytes";
    }
    out << "\n";
    // An empty problem means no fault so far. The record loop and the final answer test it, so
    // text left by the caller has to go.
    problem->clear();
    // Held in 64 bits so that the sums with counts and offsets from the file cannot wrap. The
    // checks that follow build on one another: the table's place is tested before its entries, and
    // those before the attribute block.
    const uint64_t table = headerSize;
    const uint64_t fixedSize = version >= kVersion0500 ? 28 : 20;
    // What the game's reader reads before the records: the header, the offset table and the
    // attribute block (a cut file is short of one of them).
    if (fixedSize > size)
        *problem = "cut short: the file holds " + std::to_string(size) + " bytes, inside its " +
                   std::to_string(fixedSize) + "-byte header";
    else if (headerSize < fixedSize)
        *problem = "the header gives its size as " + std::to_string(headerSize) + " bytes, less than its " +
                   std::to_string(fixedSize) + " fixed bytes";
    else if (table > size)
        *problem = "cut short: the header of " + std::to_string(headerSize) + " bytes runs past the end of the file";
    else if (table + 4 * uint64_t(count) > size)
        *problem = "cut short: the offset table of " + std::to_string(count) + " entries runs past the end of the file";
    else if (table + 4 * uint64_t(count) + attributeBytes > size)
        *problem = "cut short: the attribute block of " + std::to_string(attributeBytes) +
                   " bytes runs past the end of the file";
    for (uint32_t i = 0; i < count && problem->empty(); ++i) {
        // Offsets count from the table, not from the file's start, as writeTextureFile writes
        // them. The value is untrusted until the next test.
        const uint64_t at = table + getWord(bytes + table + 4 * uint64_t(i));
        const std::string name = "texture " + std::to_string(i);
        if (at + 8 > size) {
            *problem = "cut short: " + name + ": its record lies past the end of the file";
            break;
        }
        const uint32_t word0 = getWord(bytes + at);
        const uint32_t word1 = getWord(bytes + at + 4);
        // Below kVersion0600 the top four bits do not mean an extension, so the texels start after
        // 8 bytes whatever they hold.
        const bool extension = (word1 >> 28) != 0 && version >= kVersion0600;
        if (extension && at + 20 > size) {
            *problem = "cut short: " + name + ": its header extension runs past the end of the file";
            break;
        }
        // Written before the format and texel checks, so a texture that fails one of those is
        // still listed, while one with a cut header is not.
        out << name << ": kind " << (word0 & 0xF) << ", code " << ((word0 >> 8) & 0x7F) << ", "
            << (1u << ((word0 >> 16) & 0xF)) << "x" << (1u << ((word0 >> 20) & 0xF));
        if ((word0 & 0xF) == 2)
            out << "x" << (1u << ((word0 >> 24) & 0xF));
        out << ", " << ((word0 >> 4) & 0xF) << " mips, " << (word0 >> 28) << " attributes";
        Texture texture = recordTexture(word0);
        if (extension) {
            const uint32_t flags = getWord(bytes + at + 16);
            texture.elementCount = (flags >> 4) & 0xFFF;
            out << ", elements " << texture.elementCount << ((flags >> 24 & 1) ? ", sRGB" : "");
        }
        out << "\n";
        // The reader passes over records of kinds it does not know; the others carry their
        // levels right after the header.
        if (texture.kind > 4)
            continue;
        // A code without a known pixel size gives no length to check the texels against, so it is
        // reported first.
        if (vxgl::getFormatCodeBitsPerPixel(int32_t(texture.code)) == 0) {
            *problem = name + ": format code " + std::to_string(texture.code) + " is not one the game reads";
            break;
        }
        const uint64_t dataAt = at + (extension ? 20 : 8);
        const uint64_t dataBytes = textureDataBytes(texture);
        if (dataAt + dataBytes > size) {
            *problem = "cut short: " + name + ": its texels need " + std::to_string(dataBytes) + " bytes from byte " +
                       std::to_string(dataAt) + ", the file ends " + std::to_string(size - dataAt) + " bytes after it";
            break;
        }
    }
    *text = out.str();
    return problem->empty();
}

// Measures a texture file that has other data behind it, as in a terrain file: size is all that is
// left, and bytes after the last record are no error. consumed is set only on success.
bool textureFileStreamBytes(const uint8_t* bytes, size_t size, uint64_t* consumed, std::string* problem) {
    // Sorts out cut files before the magic test below, which would call a file of under four bytes
    // foreign. The prefix test covers 0 to 3 bytes, the other 4 to 19.
    if (isMagicPrefix(bytes, size) || (size >= 4 && getWord(bytes) == vxgl::kTextureFileMagic && size < 20)) {
        *problem = "cut short: " + std::to_string(size) + " bytes, inside its 20-byte header";
        return false;
    }
    if (size < 4 || getWord(bytes) != vxgl::kTextureFileMagic) {
        *problem = "not a texture file";
        return false;
    }
    const uint32_t version = getWord(bytes + 4);
    const uint64_t headerSize = getWord(bytes + 12);
    const uint32_t count = getWord(bytes + 16);
    const bool attributes = version >= kVersion0500;
    if (attributes && size < 28) {
        *problem = "cut short: its header runs past the end";
        return false;
    }
    // The first record follows the header, the offset table and the attribute block. With a
    // 28-byte header, one texture, no attributes, an extension and 64 bytes of texels, at starts
    // at 32 and ends at 32 + 20 + 64 = 116.
    uint64_t at = headerSize + 4 * uint64_t(count) + (attributes ? getWord(bytes + 24) : 0);
    if (at > size) {
        *problem = "cut short: its header, offset table or attribute block runs past the end";
        return false;
    }
    // Records follow one another as the reader takes them, whatever the offset table says.
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 8 > size) {
            *problem = "cut short: texture " + std::to_string(i) + ": its record runs past the end";
            return false;
        }
        const uint32_t word0 = getWord(bytes + at);
        const uint32_t word1 = getWord(bytes + at + 4);
        const bool extension = (word1 >> 28) != 0 && version >= kVersion0600;
        if (extension && at + 20 > size) {
            *problem = "cut short: texture " + std::to_string(i) + ": its header extension runs past the end";
            return false;
        }
        Texture texture = recordTexture(word0);
        // Without an extension there is no stored element count, so 0 stands in and
        // textureDataBytes settles what each kind makes of it.
        texture.elementCount = extension ? (getWord(bytes + at + 16) >> 4) & 0xFFF : 0;
        at += extension ? 20 : 8;
        // A record of an unknown kind counts as its header alone; the next one is expected right
        // behind it.
        if (texture.kind > 4)
            continue;
        const uint64_t data = textureDataBytes(texture);
        if (at + data > size) {
            *problem = "cut short: texture " + std::to_string(i) + ": its texels (" + std::to_string(data) +
                       " bytes) run past the end";
            return false;
        }
        at += data;
    }
    *consumed = at;
    return true;
}

} // namespace texfile
