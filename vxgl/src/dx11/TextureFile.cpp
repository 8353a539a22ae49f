// The texture file reader: header checks, dropping of top mip levels, and the header and data
// passes over the texture records that fill a texture set and create its textures. Texture files
// come from outside: every table, attribute list and image is checked against what the stream
// really holds before it is used, and nothing larger than the data delivered is allocated ahead.
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/system/Refusal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vxgl {

namespace {

// The fixed header is five 32-bit words. Versions with attributes append two more, the flags and
// the attribute block size, which makes 28 bytes.
constexpr uint32_t kTextureFileFixedSize = 20;
constexpr uint32_t kTextureFileFixedSizeAttributes = 28;
constexpr uint32_t kTextureExtensionBytes = 12;
constexpr uint32_t kTextureRecordHeaderBytes = 8;
// Tables and images are read in pieces of at most this size, so a size that lies about the data
// behind it costs no more memory than the data really there.
constexpr uint64_t kTextureReadPiece = 1u << 20;
// Images up to this size go straight into their staging block.
constexpr uint64_t kTextureDirectReadLimit = 16u << 20;

S_ALLOC_TAG textureFileTag() { return {5, 0, nullptr}; }

// Assembling the word byte by byte gives the same value on any host byte order and puts no
// alignment demand on the pointer.
uint32_t readLittle32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A count of zero succeeds without touching the stream, so callers may pass a buffer with no
// storage for an empty block.
bool readTextureBytes(IInputStream& stream, void* buffer, uint64_t count) {
    return count == 0 || stream.read(buffer, 0, count) == count;
}

// Skipping in pieces means a short stream is noticed at the first piece that comes back
// incomplete. The stream is then left wherever it stopped, so callers give up on the load.
bool skipTextureBytes(IInputStream& stream, uint64_t count) {
    while (count > 0) {
        const uint64_t piece = std::min(count, kTextureReadPiece);
        if (stream.skip(piece) != piece)
            return false;
        count -= piece;
    }
    return true;
}

// Reads count bytes piece by piece into bytes; false (bytes holding what came) on a short read.
bool readGrowing(IInputStream& stream, uint64_t count, std::vector<uint8_t>& bytes) {
    bytes.clear();
    while (bytes.size() < count) {
        // The buffer grows by one piece ahead of the data: a claimed size of 3 GiB with 100 bytes
        // behind it fails after the first 1 MiB piece.
        const uint64_t piece = std::min(count - bytes.size(), kTextureReadPiece);
        const size_t at = bytes.size();
        bytes.resize(at + size_t(piece));
        if (stream.read(bytes.data(), at, piece) != piece)
            return false;
    }
    return true;
}

// word0 packs the kind in bits 0-3, mip count in 4-7, format code in 8-14, the log2 sizes in 16-27
// and the attribute count in 28-31. For example 0x00791A81 is kind 1, 8 mips, code 0x1A, 512 wide
// and 128 high. A log2 size is at most 15, so a dimension is at most 32768.
uint32_t log2Width(uint32_t word0) { return (word0 >> 16) & 0xF; }
uint32_t log2Height(uint32_t word0) { return (word0 >> 20) & 0xF; }
uint32_t log2Depth(uint32_t word0) { return (word0 >> 24) & 0xF; }
uint32_t mipCountOf(uint32_t word0) { return (word0 >> 4) & 0xF; }
uint32_t kindOf(uint32_t word0) { return word0 & 0xF; }
uint32_t codeOf(uint32_t word0) { return (word0 >> 8) & 0x7F; }

// The defaults stand for a record that carries no extension: no LOD bias, no sRGB, and an element
// count of zero.
struct S_TEXTURE_EXTENSION {
    uint32_t size = kTextureExtensionBytes;
    float lodBias = 0.0f;
    uint32_t flags = 0;
};

// The count sits in bits 4-15 of the flags, so it is at most 4095.
uint32_t elementCountOf(const S_TEXTURE_EXTENSION& extension) { return (extension.flags >> 4) & 0xFFF; }

// The sampler key a texture file names: address modes, filters, anisotropy, minimum LOD, the
// comparison field 3 with comparison off, and the LOD bias in the high half.
uint64_t makeTextureFileSamplerKey(uint32_t kind, uint32_t word1, const S_TEXTURE_EXTENSION& extension,
                                   uint32_t mipsLeft) {
    // The third address mode is taken from the file just for volumes and 2D arrays. Other kinds
    // get the fixed value 1, so stray bits in word1 cannot produce different keys for them.
    const uint32_t addressW = (kind == TEXTURE_KIND_VOLUME || kind == TEXTURE_KIND_2D_ARRAY) ? (word1 >> 8) & 3 : 1;
    uint32_t low = (word1 & 3) | ((word1 >> 4) & 3) << 2 | addressW << 4;
    low |= (extension.flags & 0xF) << 6;
    low |= ((word1 >> 12) & 3) << 10 | ((word1 >> 16) & 3) << 12;
    // The third two-bit filter field matters between mip levels, so it stays zero when one level
    // is left. The count is the one after dropping: a file with 3 levels that loses 2 gets the
    // same field as a file with one.
    if (mipsLeft > 1)
        low |= ((word1 >> 20) & 3) << 14;
    low |= ((word1 >> 24) & 7) << 16;
    low |= 3u << 20;
    // The float's bit pattern is copied, not its rounded value: a bias of 1.0 puts 0x3F800000 in
    // the high half, and 0.0 leaves it zero.
    uint32_t bias = 0;
    std::memcpy(&bias, &extension.lodBias, sizeof bias);
    return uint64_t(bias) << 32 | low;
}

} // namespace

// Four single values and one run of four are accepted, and values in the gaps between them are
// refused. Later code compares versions with >=, so a newly accepted value must keep the numeric
// order of features.
bool isTextureFileVersionAccepted(uint32_t version) {
    return version == 0x30303230 || version == 0x30303330 || version == 0x30303430 || version == 0x30303530 ||
           (version >= 0x30303630 && version <= 0x30303633);
}

// On success the stream stands headerSize bytes past where it began, which is where the callers
// start reading the offset table. The header is read in two steps because the version, found in
// the first 20 bytes, decides whether 8 more belong to it.
bool readTextureFileHeader(IInputStream& stream, S_TEXTURE_FILE_HEADER& header) {
    uint8_t bytes[kTextureFileFixedSizeAttributes] = {};
    if (!readTextureBytes(stream, bytes, kTextureFileFixedSize)) {
        noteRefusal("file shorter than its header");
        return false;
    }
    // Resetting first leaves flags and attributeBytes at their defaults for versions that do not
    // store them.
    header = S_TEXTURE_FILE_HEADER{};
    header.magic = readLittle32(bytes);
    header.version = readLittle32(bytes + 4);
    header.unused = readLittle32(bytes + 8);
    header.headerSize = readLittle32(bytes + 12);
    header.textureCount = readLittle32(bytes + 16);
    if (header.magic != kTextureFileMagic) {
        noteRefusal("bad magic");
        return false;
    }
    if (!isTextureFileVersionAccepted(header.version)) {
        noteRefusal("unknown version");
        return false;
    }
    uint32_t fixedSize = kTextureFileFixedSize;
    if (header.version >= kTextureFileVersionAttributes) {
        if (!readTextureBytes(stream, bytes + kTextureFileFixedSize, 8)) {
            noteRefusal("file shorter than its header");
            return false;
        }
        header.flags = readLittle32(bytes + 20);
        header.attributeBytes = readLittle32(bytes + 24);
        if (header.flags != 0 && header.flags != 10) {
            noteRefusal("unknown header flags");
            return false;
        }
        fixedSize = kTextureFileFixedSizeAttributes;
    }
    // The offset table cannot start inside the fixed header.
    if (header.headerSize < fixedSize || !skipTextureBytes(stream, header.headerSize - fixedSize)) {
        noteRefusal("header size outside the file");
        return false;
    }
    return true;
}

// Drops levels in two stages, first the requested number, then as many as bring the larger side
// down to 2^maxLog2, and rewrites word0 to match. A texture with at least one level keeps at least
// one. Example: 1024 x 256 with 11 mips, drop 2 and maxLog2 7 becomes 256 x 64 with 9 mips, then
// 128 x 32 with 8 mips, and 3 is returned.
uint32_t skipTextureMips(uint32_t& word0, uint32_t drop, uint32_t maxLog2) {
    uint32_t mips = mipCountOf(word0);
    uint32_t sizes[3] = {log2Width(word0), log2Height(word0), log2Depth(word0)};
    uint32_t dropped = 0;
    while (dropped < drop && mips >= 2) {
        // A size already at log2 0 is one texel and stays there while the other sides go on
        // shrinking, as in a normal mip chain.
        for (uint32_t& size : sizes)
            if (size != 0)
                --size;
        --mips;
        ++dropped;
    }
    // Depth takes no part in the limit, though it shrinks along with the other two sides.
    const uint32_t larger = std::max(sizes[0], sizes[1]);
    // The test for at least one mip keeps mips - 1 from wrapping when the file states a mip count
    // of zero, a value readTexture refuses before it gets here.
    if (maxLog2 < larger && mips >= 1) {
        const uint32_t more = std::min(mips - 1, larger - maxLog2);
        mips -= more;
        for (uint32_t& size : sizes)
            size = size > more ? size - more : 0;
        dropped += more;
    }
    // Kind, format code and attribute count stay; mip count and sizes change.
    word0 = (word0 & 0xF000FF0Fu) | mips << 4 | sizes[0] << 16 | sizes[1] << 20 | sizes[2] << 24;
    return dropped;
}

// Gives the size of one image: a single slice of one element at one level. Block example: 10 x 10
// at 4 bits per pixel is 3 x 3 blocks of 8 bytes, so the pitch is 24 and the size 72.
// Uncompressed, 10 texels at 32 bits make a pitch of 40.
uint64_t getTextureImageBytes(int32_t code, uint32_t width, uint32_t height, uint32_t* rowPitch) {
    const uint64_t bits = uint64_t(getFormatCodeBitsPerPixel(code));
    uint64_t pitch = 0;
    uint64_t rows = height;
    if (isBlockFormatCode(code)) {
        // A row of 4 x 4 blocks holds 16 texels per block.
        pitch = uint64_t(std::max(1u, (width + 3) / 4)) * bits * 2;
        // For block formats the pitch covers a row of blocks, so the row count is in blocks too.
        // Sides below 4 texels still take one whole block.
        rows = std::max(1u, (height + 3) / 4);
    } else {
        pitch = uint64_t(width) * bits / 8;
    }
    if (rowPitch != nullptr)
        *rowPitch = uint32_t(pitch);
    return pitch * rows;
}

// One load of a texture file into a texture set.
class CTextureFileReader {
public:
    // The reader keeps references and owns nothing, so the factory and the stream must outlive it.
    // The stream position is the shared state: each step must consume exactly its own bytes for
    // the next one to start in the right place.
    CTextureFileReader(CDX11TextureFactory& factory, IInputStream& stream) : m_factory(factory), m_stream(stream) {}

    // With attributesConsumed the caller has already taken the attribute block from the stream
    // (for a data pass: placed it behind the records).
    bool readRecords(const S_TEXTURE_FILE_HEADER& header, CDX11TexContextMaster& master, uint32_t passes,
                     const uint32_t* offsets, uint32_t drop, uint32_t maxLog2, bool attributesConsumed = false);

private:
    bool readTexture(S_TEXTURE_DATA& record, uint32_t word0, uint32_t word1, const S_TEXTURE_EXTENSION& extension,
                     uint32_t passes, uint32_t drop, uint32_t maxLog2);
    // Takes word0 as stored in the file, before any levels were dropped, because the dropped
    // images are still in the stream and must be measured to be skipped.
    bool readTextureData(S_TEXTURE_DATA& record, uint32_t fileWord0);
    bool readImage(void*& block, uint64_t bytes);
    bool createResource(S_TEXTURE_DATA& record, const platform::gpu::SubresourceData* data);
    bool createViews(S_TEXTURE_DATA& record);

    CDX11TextureFactory& m_factory;
    IInputStream& m_stream;
};

// Walks the records in file order. A headers-only pass fills the records and jumps over the pixel
// data using the offsets, a data-only pass relies on records filled earlier, and a combined pass
// does both for one record before moving to the next.
bool CTextureFileReader::readRecords(const S_TEXTURE_FILE_HEADER& header, CDX11TexContextMaster& master,
                                     uint32_t passes, const uint32_t* offsets, uint32_t drop, uint32_t maxLog2,
                                     bool attributesConsumed) {
    const uint64_t attributeBytes = header.version >= kTextureFileVersionAttributes ? header.attributeBytes : 0;
    bool attributesRead = false;
    if (attributeBytes != 0 && attributesConsumed) {
        attributesRead = (passes & kTexturePassData) != 0;
    } else if (attributeBytes != 0) {
        // The block goes straight into the set's trailing storage, so the caller must have checked
        // that attributeBytes fits there, as loadTextureFileData does.
        if ((passes & kTexturePassData) != 0) {
            if (!readTextureBytes(m_stream, master.getTrailingData(), attributeBytes))
                return false;
            attributesRead = true;
        } else if (!skipTextureBytes(m_stream, attributeBytes)) {
            return false;
        }
    }
    uint64_t attributePosition = 0;
    // Starting from zero lets a data pass count the set again after a header pass instead of
    // adding to the earlier count.
    master.m_loadedCount = 0;
    for (int32_t i = 0; i < master.getCount(); ++i) {
        uint8_t head[kTextureRecordHeaderBytes + kTextureExtensionBytes];
        if (!readTextureBytes(m_stream, head, kTextureRecordHeaderBytes))
            return false;
        const uint32_t word0 = readLittle32(head);
        const uint32_t word1 = readLittle32(head + 4);
        S_TEXTURE_EXTENSION extension;
        uint32_t headerBytes = kTextureRecordHeaderBytes;
        // The extension follows the 8 header bytes directly and is present when the top four bits
        // of word1 are not zero. Reading it moves the start of the pixel data, which is why
        // headerBytes grows with it.
        if ((word1 >> 28) != 0 && header.version >= kTextureFileVersionExtensions) {
            if (!readTextureBytes(m_stream, head + 8, kTextureExtensionBytes))
                return false;
            extension.size = readLittle32(head + 8);
            std::memcpy(&extension.lodBias, head + 12, sizeof(float));
            extension.flags = readLittle32(head + 16);
            headerBytes += kTextureExtensionBytes;
        }
        // Just the distance between neighbouring offsets is used: offsets 0 and 5000 with a
        // 20-byte header skip 4980 bytes. The last record has no successor to measure against, and
        // nothing is read after it, so its data is left in the stream.
        if (passes == kTexturePassHeaders && offsets != nullptr && i + 1 < master.getCount()) {
            // The record's bytes between its header and the next record.
            if (offsets[i + 1] < offsets[i] || offsets[i + 1] - offsets[i] < headerBytes ||
                !skipTextureBytes(m_stream, uint64_t(offsets[i + 1] - offsets[i]) - headerBytes))
                return false;
        }
        S_TEXTURE_DATA& record = master.getRecord(i);
        // The jump to the next record is done before this test, so in a header pass the records
        // behind an unhandled kind are still found. Its record is left as it was and is not
        // counted as loaded.
        if (kindOf(word0) > TEXTURE_KIND_CUBE_ARRAY)
            continue;
        if (!readTexture(record, word0, word1, extension, passes, drop, maxLog2))
            return false;
        const uint32_t attributeCount = word0 >> 28;
        if (attributesRead && attributeCount > 0) {
            uint8_t* storage = master.getTrailingData();
            // The list is not copied: the pointer refers to the set's own storage and is valid as
            // long as that set. Lists lie one after another in record order, so the position
            // carries over from one texture to the next.
            record.attributes = storage + attributePosition;
            for (uint32_t n = 0; n < attributeCount; ++n) {
                // attributePosition never passes attributeBytes, so these unsigned subtractions
                // cannot wrap. The four head bytes must be present before the length in them is
                // read.
                if (attributeBytes - attributePosition < 4)
                    return false;
                uint8_t* recordHead = storage + attributePosition;
                // The third byte counts 4-byte units: a value of 3 means 12 bytes of payload and a
                // step of 16 to the next attribute.
                const uint64_t length = uint64_t(recordHead[2]) * 4;
                if (attributeBytes - attributePosition - 4 < length)
                    return false;
                // The fourth byte is overwritten whatever the file held, so a list of three is
                // marked 0, 0, 1 and its end can be found without the count.
                recordHead[3] = n + 1 == attributeCount ? 1 : 0;
                attributePosition += 4 + length;
            }
        }
        ++master.m_loadedCount;
    }
    return true;
}

bool CTextureFileReader::readTexture(S_TEXTURE_DATA& record, uint32_t word0, uint32_t word1,
                                     const S_TEXTURE_EXTENSION& extension, uint32_t passes, uint32_t drop,
                                     uint32_t maxLog2) {
    const uint32_t kind = kindOf(word0);
    // The header part turns the file's words into a record that describes the texture after
    // dropping. The data part below works from that record, whether it was made just now or in an
    // earlier pass.
    if ((passes & kTexturePassHeaders) != 0) {
        if (mipCountOf(word0) == 0)
            return false;
        // A cube-map array of no cubes has no texture to make.
        if (kind == TEXTURE_KIND_CUBE_ARRAY && elementCountOf(extension) == 0)
            return false;
        uint32_t kept = word0;
        const uint32_t dropped = skipTextureMips(kept, drop, maxLog2);
        const uint32_t mips = mipCountOf(kept);
        const bool srgb = (extension.flags >> 24 & 1) != 0;
        record = S_TEXTURE_DATA{};
        record.width = uint16_t(1u << log2Width(kept));
        // Cube faces are square, so the file's height field is ignored for both cube kinds.
        // readTextureData does the same when it measures images.
        record.height = uint16_t(kind == TEXTURE_KIND_CUBE || kind == TEXTURE_KIND_CUBE_ARRAY ? record.width
                                                                                              : 1u << log2Height(kept));
        switch (kind) {
        case TEXTURE_KIND_VOLUME:
            // The depth field has three meanings: slices for a volume, elements or cubes for the
            // array kinds, and 1 for the rest.
            record.depth = uint16_t(1u << log2Depth(kept));
            break;
        case TEXTURE_KIND_2D_ARRAY:
        case TEXTURE_KIND_CUBE_ARRAY:
            record.depth = uint16_t(elementCountOf(extension));
            break;
        default:
            record.depth = 1;
        }
        record.description = packTextureDescription(codeOf(kept), kind, mips, srgb);
        record.samplerKey = makeTextureFileSamplerKey(kind, word1, extension, mips);
        // The number of dropped levels is kept in the record because a later data pass has no
        // other way to know how many images to skip. It is at most 14, since a file has at most 15
        // levels and one stays.
        record.reserved = uint8_t(dropped);
        record.reinterpretFormat = kNoFormatCode;
    }
    if ((passes & kTexturePassData) != 0)
        return readTextureData(record, word0);
    return true;
}

// May fail with block already set, when the allocation worked but the read came up short. The
// caller then has to free it.
bool CTextureFileReader::readImage(void*& block, uint64_t bytes) {
    IMemoryAllocator* staging = m_factory.stagingAllocator();
    if (bytes <= kTextureDirectReadLimit) {
        // At least one byte is requested, so an empty image does not depend on how the allocator
        // treats a size of zero.
        block = staging->allocate(std::max<uint64_t>(bytes, 1), textureFileTag());
        return block != nullptr && readTextureBytes(m_stream, block, bytes);
    }
    // A large image is collected first and gets its staging block once all its bytes have arrived.
    // The price is that two copies exist for a moment.
    std::vector<uint8_t> pieces;
    if (!readGrowing(m_stream, bytes, pieces))
        return false;
    block = staging->allocate(bytes, textureFileTag());
    if (block == nullptr)
        return false;
    std::memcpy(block, pieces.data(), size_t(bytes));
    return true;
}

bool CTextureFileReader::readTextureData(S_TEXTURE_DATA& record, uint32_t fileWord0) {
    const uint32_t kind = getTextureKind(record);
    const uint32_t dropped = record.reserved;
    // The record must describe the file's texture with its levels dropped (a header pass over a
    // different file leaves records that do not fit the data).
    uint32_t kept = fileWord0;
    // Dropping the recorded number of levels with no size limit gives the same word as the header
    // pass did with its own drop and limit, because both stages shrink the sizes alike. A file
    // with too few levels returns a smaller number and is refused.
    if (skipTextureMips(kept, dropped, 0x7FFFFFFF) != dropped || mipCountOf(kept) != getTextureMipCount(record) ||
        codeOf(kept) != record.getFormatCode() || kindOf(kept) != kind || (1u << log2Width(kept)) != record.width)
        return false;
    const int32_t code = int32_t(record.getFormatCode());
    const uint32_t mips = getTextureMipCount(record);
    if (mips == 0 || getFormatCodeBitsPerPixel(code) == 0)
        return false;
    const bool cube = kind == TEXTURE_KIND_CUBE || kind == TEXTURE_KIND_CUBE_ARRAY;
    // A cube map is one cube whatever its element count; a cube-map array of no cubes still
    // stores one in the data.
    uint64_t elements = 1;
    if (kind == TEXTURE_KIND_2D_ARRAY)
        elements = record.depth;
    else if (kind == TEXTURE_KIND_CUBE)
        elements = 6;
    else if (kind == TEXTURE_KIND_CUBE_ARRAY)
        elements = 6 * uint64_t(std::max<uint16_t>(record.depth, 1));
    // Reached by a 2D array whose extension is absent or states no elements.
    if (elements == 0)
        return false;
    const uint32_t fileWidth = log2Width(fileWord0);
    const uint32_t fileHeight = cube ? fileWidth : log2Height(fileWord0);
    const uint32_t fileDepth = kind == TEXTURE_KIND_VOLUME ? log2Depth(fileWord0) : 0;
    // Sizes come from the file's full dimensions, so the level passed in is a file level, not a
    // level of the reduced texture. Sides stop at 1: a width of 16 at level 6 shifts to 0 and is
    // raised to 1.
    auto levelBytes = [&](uint32_t level, uint32_t* rowPitch) {
        const uint32_t width = std::max(1u, (1u << fileWidth) >> level);
        const uint32_t height = std::max(1u, (1u << fileHeight) >> level);
        return getTextureImageBytes(code, width, height, rowPitch);
    };
    // The data is stored level by level, so the dropped ones form one run at the front. Dropping
    // one level of a 256 x 256 texture at 32 bits skips 262144 bytes.
    for (uint32_t level = 0; level < dropped; ++level) {
        const uint64_t depth = std::max(1u, (1u << fileDepth) >> level);
        if (!skipTextureBytes(m_stream, levelBytes(level, nullptr) * elements * depth))
            return false;
    }

    IMemoryAllocator* staging = m_factory.stagingAllocator();
    const uint64_t subresources = elements * mips;
    // The array must start zeroed: the cleanup loop walks all entries, and after an early failure
    // the ones not reached have to read as null.
    auto* data = static_cast<platform::gpu::SubresourceData*>(
        staging->allocateZero(subresources * sizeof(platform::gpu::SubresourceData), textureFileTag()));
    if (data == nullptr)
        return false;
    bool ok = true;
    // Levels from the largest down; within a level, element after element.
    for (uint32_t level = 0; level < mips && ok; ++level)
        for (uint64_t element = 0; element < elements && ok; ++element) {
            uint32_t rowPitch = 0;
            const uint32_t fileLevel = level + dropped;
            const uint64_t depth = kind == TEXTURE_KIND_VOLUME ? std::max(1u, (1u << fileDepth) >> fileLevel) : 1;
            const uint64_t imageBytes = levelBytes(fileLevel, &rowPitch);
            void* block = nullptr;
            ok = readImage(block, imageBytes * depth);
            // The file runs through elements within a level, while the device wants all levels of
            // one element together. With 6 faces and 3 mips, the second image in the file, face 1
            // at level 0, goes to entry 3.
            platform::gpu::SubresourceData& entry = data[element * mips + level];
            entry.pSysMem = block;
            entry.SysMemPitch = rowPitch;
            // A volume level is its depth slices one image after another.
            entry.SysMemSlicePitch = uint32_t(imageBytes);
            // The block is freed here and its entry cleared, so the cleanup loop below does not
            // free it a second time.
            if (!ok && block != nullptr) {
                staging->free(block);
                entry.pSysMem = nullptr;
            }
        }
    if (ok)
        ok = createResource(record, data);
    // Success and failure both pass through here, so the staging images never outlive this call.
    for (uint64_t i = 0; i < subresources; ++i)
        if (data[i].pSysMem != nullptr)
            staging->free(const_cast<void*>(data[i].pSysMem));
    staging->free(data);
    return ok;
}

// Makes an immutable texture, whose contents can be supplied only at creation, so data must
// already hold an entry for each element and level. Nothing is kept on failure: when the views
// cannot be made, the resource goes as well.
bool CTextureFileReader::createResource(S_TEXTURE_DATA& record, const platform::gpu::SubresourceData* data) {
    const uint32_t kind = getTextureKind(record);
    S_FORMAT_INFO info;
    m_factory.getFormatInfo(info, int32_t(record.getFormatCode()));
    if (kind == TEXTURE_KIND_VOLUME) {
        // Volumes are made by the device itself, not through the creation hook.
        platform::gpu::Texture3DDesc volume;
        volume.Width = record.width;
        volume.Height = record.height;
        volume.Depth = record.depth;
        volume.MipLevels = getTextureMipCount(record);
        volume.Format = info.resourceFormat;
        volume.Usage = platform::gpu::kUsageImmutable;
        volume.BindFlags = platform::gpu::kBindShaderResource;
        platform::gpu::Texture3D* made = nullptr;
        // The order matters: the format and the device are checked before the device is called.
        if (info.resourceFormat == platform::gpu::kFormatUnknown || m_factory.getTextureGpuDevice() == nullptr ||
            !platform::gpu::succeeded(m_factory.getTextureGpuDevice()->CreateTexture3D(&volume, data, &made)) ||
            made == nullptr)
            return false;
        record.resource = made;
        if (!createViews(record)) {
            releaseTextureData(record);
            return false;
        }
        return true;
    }
    platform::gpu::Texture2DDesc description;
    description.Width = record.width;
    description.Height = record.height;
    description.MipLevels = getTextureMipCount(record);
    description.Format = info.resourceFormat;
    description.Usage = platform::gpu::kUsageImmutable;
    description.BindFlags = platform::gpu::kBindShaderResource;
    switch (kind) {
    case TEXTURE_KIND_CUBE:
        description.ArraySize = 6;
        description.MiscFlags = platform::gpu::kMiscTextureCube;
        break;
    case TEXTURE_KIND_2D_ARRAY:
        description.ArraySize = record.depth;
        break;
    case TEXTURE_KIND_CUBE_ARRAY:
        // An array of n cubes has 6 * n slices, so 4 cubes make 24. Raising zero to one matches
        // the element count in readTextureData and the view in createViews, and the three must
        // stay in step or the data array no longer fits the description.
        description.ArraySize = 6u * std::max<uint16_t>(record.depth, 1);
        description.MiscFlags = platform::gpu::kMiscTextureCube;
        break;
    default:
        description.ArraySize = 1;
    }
    platform::gpu::Texture2D* texture = nullptr;
    if (m_factory.createTexture2DResource(&texture, description, data) < 0 || texture == nullptr)
        return false;
    record.resource = texture;
    if (!createViews(record)) {
        releaseTextureData(record);
        return false;
    }
    return true;
}

// Makes the linear view, the sRGB view or both over all kept levels. With dual views both are
// tried, otherwise just the one the record selects.
bool CTextureFileReader::createViews(S_TEXTURE_DATA& record) {
    S_FORMAT_INFO info;
    m_factory.getFormatInfo(info, int32_t(record.getFormatCode()));
    const uint32_t kind = getTextureKind(record);
    const uint32_t mips = getTextureMipCount(record);
    platform::gpu::ViewDesc view;
    view.MipLevels = mips;
    switch (kind) {
    case TEXTURE_KIND_CUBE:
        view.Dimension = platform::gpu::kViewTextureCube;
        view.ArraySize = 6;
        break;
    case TEXTURE_KIND_2D_ARRAY:
        view.Dimension = platform::gpu::kViewTexture2DArray;
        view.ArraySize = record.depth;
        break;
    case TEXTURE_KIND_CUBE_ARRAY:
        view.Dimension = platform::gpu::kViewTextureCubeArray;
        view.ArraySize = 6u * std::max<uint16_t>(record.depth, 1);
        break;
    case TEXTURE_KIND_VOLUME:
        view.Dimension = platform::gpu::kViewTexture3D;
        break;
    default:
        view.Dimension = platform::gpu::kViewTexture2D;
    }
    const bool srgb = (record.description & kTextureSrgbSelected) != 0;
    const bool dual = m_factory.hasDualViews();
    auto makeView = [&](uint32_t format, platform::gpu::View** out) {
        // An unknown format would silently take the resource's own: no such view exists.
        if (format == platform::gpu::kFormatUnknown)
            return false;
        view.Format = format;
        return platform::gpu::succeeded(
                   m_factory.getTextureGpuDevice()->CreateShaderResourceView(record.resource, &view, out)) &&
               *out != nullptr;
    };
    if ((dual || !srgb) && !makeView(info.shaderViewFormat, &record.linearView))
        return false;
    // A missing sRGB view is fatal just when the record selects sRGB. With dual views, a linear
    // texture whose format has no sRGB counterpart therefore still loads, with srgbView left
    // unset.
    if ((dual || srgb) && !makeView(info.shaderViewFormatSrgb, &record.srgbView) && srgb)
        return false;
    return true;
}

namespace {

// Reads the offset table piece by piece; false when the stream ends first.
bool readTextureOffsets(IInputStream& stream, uint32_t count, std::vector<uint32_t>& offsets) {
    std::vector<uint8_t> bytes;
    if (!readGrowing(stream, uint64_t(count) * 4, bytes))
        return false;
    // The count is known to be backed by data at this point, so the second allocation is bounded
    // by bytes that were really read.
    offsets.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        offsets[i] = readLittle32(bytes.data() + size_t(i) * 4);
    return true;
}

// Behind the records: the attribute block, then the offset table of a two-pass load.
uint64_t attributeStorageBytes(const S_TEXTURE_FILE_HEADER& header) {
    // Rounding up to 16 keeps the offset table behind the block at a multiple of 16: 20 bytes take
    // 32, and none take none. The sum is 64-bit, so a size near 4 GiB does not wrap.
    const uint64_t bytes = header.version >= kTextureFileVersionAttributes ? header.attributeBytes : 0;
    return (bytes + 15) & ~uint64_t(15);
}

} // namespace

// No levels are dropped: the limit is far above 15, the largest log2 size a record can state.
CDX11TexContext* CDX11TextureFactory::createTextureFromFile(IInputStream* stream) {
    return createTextureFromFileEx(stream, 0, 0x7FFFFFFF);
}

// Loads everything in one forward run over the stream: header, offset table, attribute block, then
// each record with its pixels. The stream is never moved back, so these steps must keep the file's
// order.
CDX11TexContext* CDX11TextureFactory::createTextureFromFileEx(IInputStream* stream, uint32_t drop, uint32_t maxLog2) {
    S_TEXTURE_FILE_HEADER header;
    if (stream == nullptr || !readTextureFileHeader(*stream, header))
        return nullptr;
    // The count is passed on as a signed 32-bit number, so larger values would turn negative.
    if (header.textureCount > 0x7FFFFFFF)
        return refused("texture count out of range");
    // The table is read rather than skipped: a count beyond the data fails before any allocation.
    std::vector<uint32_t> offsets;
    if (!readTextureOffsets(*stream, header.textureCount, offsets))
        return refused("texture count beyond the file (offset table cut short)");
    // So is the attribute block: its size must be there before a set is made to hold it.
    std::vector<uint8_t> attributes;
    if (header.version >= kTextureFileVersionAttributes && !readGrowing(*stream, header.attributeBytes, attributes))
        return refused("attribute block cut short");
    CDX11TexContextMaster* master = createTexContextMaster(int32_t(header.textureCount), attributeStorageBytes(header));
    if (master == nullptr)
        return nullptr;
    if (!attributes.empty())
        std::memcpy(master->getTrailingData(), attributes.data(), attributes.size());
    CDX11TexContext* context = createBoundTexContext(master, int32_t(header.textureCount));
    // Gives up the local reference, leaving the context to keep the set alive while the records
    // are read. If no context was made, the set goes here.
    master->release();
    if (context == nullptr)
        return nullptr;
    CTextureFileReader reader(*this, *stream);
    // The offsets are not passed on, since reading the pixels already brings the stream to the
    // next record.
    if (!reader.readRecords(header, *master, kTexturePassHeaders | kTexturePassData, nullptr, drop, maxLog2, true)) {
        context->release();
        return refused("a texture record is refused (its kind, format, size or pixel data)");
    }
    return context;
}

// First half of a two-pass load: the records are filled but no textures are made.
// loadTextureFileData later reads the same file again from its start to supply the pixels.
CDX11TexContext* CDX11TextureFactory::loadTextureFileHeaders(IInputStream* stream, uint32_t drop, uint32_t maxLog2) {
    S_TEXTURE_FILE_HEADER header;
    if (stream == nullptr || !readTextureFileHeader(*stream, header) || header.textureCount > 0x7FFFFFFF)
        return nullptr;
    std::vector<uint32_t> offsets;
    if (!readTextureOffsets(*stream, header.textureCount, offsets))
        return nullptr;
    // The attribute block must be there before a set is made with room for it.
    if (header.version >= kTextureFileVersionAttributes && !skipTextureBytes(*stream, header.attributeBytes))
        return nullptr;
    const uint64_t attributeStorage = attributeStorageBytes(header);
    // Room for the attributes is reserved now though they are skipped, because the data pass
    // writes them into this same set. The offset table is placed behind that room.
    CDX11TexContextMaster* master =
        createTexContextMaster(int32_t(header.textureCount), attributeStorage + uint64_t(header.textureCount) * 4);
    if (master == nullptr)
        return nullptr;
    if (!offsets.empty())
        std::memcpy(master->getTrailingData() + attributeStorage, offsets.data(), offsets.size() * 4);
    CDX11TexContext* context = createBoundTexContext(master, int32_t(header.textureCount));
    master->release();
    if (context == nullptr)
        return nullptr;
    CTextureFileReader reader(*this, *stream);
    // The attribute block is already behind the stream position, and without a data pass the
    // records get no attribute pointers yet.
    if (!reader.readRecords(header, *master, kTexturePassHeaders, offsets.data(), drop, maxLog2, true)) {
        context->release();
        return nullptr;
    }
    return context;
}

// Takes over the caller's reference: on success the same context is returned, on failure it is
// released, so the old pointer must not be used after a null result.
CDX11TexContext* CDX11TextureFactory::loadTextureFileData(CDX11TexContext* context, IInputStream* stream) {
    if (context == nullptr)
        return nullptr;
    CDX11TexContextMaster* master = context->getMaster();
    S_TEXTURE_FILE_HEADER header;
    std::vector<uint32_t> offsets;
    // Each condition relies on the ones before it: the header must be read before its count is
    // compared, and the trailing storage must be found large enough before readRecords writes the
    // attributes into it. The offsets themselves are not needed, but reading them moves the stream
    // on to the attribute block.
    bool ok = stream != nullptr && master != nullptr && readTextureFileHeader(*stream, header) &&
              uint64_t(header.textureCount) == uint64_t(master->getCount()) &&
              uint64_t(attributeStorageBytes(header)) + uint64_t(header.textureCount) * 4 <= master->getTrailingSize() &&
              readTextureOffsets(*stream, header.textureCount, offsets);
    if (ok) {
        CTextureFileReader reader(*this, *stream);
        // The drop and limit arguments have no effect in a data-only pass, where each record
        // supplies its own number of dropped levels.
        ok = reader.readRecords(header, *master, kTexturePassData, nullptr, 0, 0x7FFFFFFF);
    }
    if (!ok) {
        context->release();
        return nullptr;
    }
    return context;
}

} // namespace vxgl
