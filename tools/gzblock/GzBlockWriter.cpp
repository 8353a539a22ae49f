// Compressing blocks with zlib and framing them the way the block stream reader expects.
#include "GzBlockWriter.h"

#include "ambrix/file/ZlibDecompressInputStream.h"
#include "ambrix/resource/ContainerFiles.h"

#include <zlib.h>

namespace gzblock {

namespace {

// Compresses into out after its current end; false (out restored) when zlib fails or the block
// would not fit the reader's input buffer.
bool compressInto(std::vector<uint8_t>& out, const void* data, size_t size, uint64_t inputCapacity, int level) {
    // The old end is kept because both the rollback and the length word written last are counted
    // from it.
    const size_t start = out.size();
    // compressBound is zlib's worst case for one compress2 call, so the room cannot run short.
    // compressedSize goes in as that room and comes back as the bytes used, which is why the four
    // bytes in front are filled in only afterwards.
    uLongf compressedSize = compressBound(uLong(size));
    out.resize(start + 4 + compressedSize);
    const int result = compress2(out.data() + start + 4, &compressedSize, static_cast<const Bytef*>(data),
                                 uLong(size), level);
    // The reader's buffer holds the length word along with the block, so both count; a sum equal
    // to the capacity still fits.
    if (result != Z_OK || uint64_t(compressedSize) + 4 > inputCapacity) {
        out.resize(start);
        return false;
    }
    out.resize(start + 4 + compressedSize);
    const uint32_t length = uint32_t(compressedSize);
    // Lowest byte first on any host: a length of 0x1234 is written as 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        out[start + i] = uint8_t(length >> (8 * i));
    return true;
}

} // namespace

void appendLength(std::vector<uint8_t>& out, uint32_t length) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(length >> (8 * i)));
}

void appendTerminator(std::vector<uint8_t>& out) {
    appendLength(out, 0);
}

void appendRawBlock(std::vector<uint8_t>& out, const void* bytes, size_t size) {
    appendLength(out, uint32_t(size));
    const auto* begin = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), begin, begin + size);
}

namespace {

// One block into a reader whose input buffers are sized for blocks of up to readerMaxBlock bytes.
bool appendBlockFor(std::vector<uint8_t>& out, const void* data, size_t size, uint32_t readerMaxBlock, int level) {
    if (readerMaxBlock == 0 || readerMaxBlock > vxgl::CZlibDecompressInputStream::kMaxBlockSizeLimit)
        return false;
    const uint64_t capacity = vxgl::CZlibDecompressInputStream::inputBufferBytes(readerMaxBlock);
    // The second try starts from the same end, as a failed compressInto restores out. A caller
    // already asking for level 0 gets no second try, since it would give the same result.
    return compressInto(out, data, size, capacity, level) ||
           (level != Z_NO_COMPRESSION && compressInto(out, data, size, capacity, Z_NO_COMPRESSION));
}

// Blocks of blockSize bytes for a reader created for readerMaxBlock (at least blockSize).
bool writeStreamFor(std::vector<uint8_t>& out, const void* data, size_t size, uint32_t blockSize,
                    uint32_t readerMaxBlock, int level) {
    if (blockSize == 0 || blockSize > readerMaxBlock ||
        readerMaxBlock > vxgl::CZlibDecompressInputStream::kMaxBlockSizeLimit || (data == nullptr && size != 0))
        return false;
    const size_t start = out.size();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // With blocks of 20,480, an input of 50,000 bytes is cut into 20,480, 20,480 and 9,040.
    for (size_t offset = 0; offset < size; offset += blockSize) {
        const size_t piece = size - offset < blockSize ? size - offset : blockSize;
        if (!appendBlockFor(out, bytes + offset, piece, readerMaxBlock, level)) {
            // compressInto undoes only its own block, so the blocks written before it are dropped
            // here.
            out.resize(start);
            return false;
        }
    }
    appendTerminator(out);
    return true;
}

} // namespace

// Only the compressed length is limited here; keeping size within blockSize is up to the caller.
bool appendBlock(std::vector<uint8_t>& out, const void* data, size_t size, uint32_t blockSize, int level) {
    return appendBlockFor(out, data, size, blockSize, level);
}

bool writeBlockStream(std::vector<uint8_t>& out, const void* data, size_t size, uint32_t blockSize, int level) {
    return writeStreamFor(out, data, size, blockSize, blockSize, level);
}

bool writeUnpackableContainer(std::vector<uint8_t>& out, const void* image, size_t size, int level) {
    // A separate buffer keeps out untouched until success and lets the expansion be measured on
    // this stream alone, whatever out already holds.
    std::vector<uint8_t> packed;
    // Captures by reference, so the second call sees the repacked length.
    const auto fitsExpansion = [&] { return uint64_t(size) <= uint64_t(packed.size()) * ambrix::kUnpackExpansion; };
    if (!writeStreamFor(packed, image, size, ambrix::kUnpackBlockSize, ambrix::kUnpackMaxBlockSize, level))
        return false;
    if (!fitsExpansion()) {
        packed.clear();
        if (!writeStreamFor(packed, image, size, ambrix::kUnpackBlockSize, ambrix::kUnpackMaxBlockSize,
                            Z_NO_COMPRESSION) ||
            !fitsExpansion())
            return false;
    }
    out.insert(out.end(), packed.begin(), packed.end());
    return true;
}

} // namespace gzblock
