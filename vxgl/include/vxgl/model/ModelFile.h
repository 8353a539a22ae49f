// The model file container (".g1m"): the 24-byte file header, the 12-byte chunk frame and the
// counts record at the front that sizes the model block before any other chunk is read.
//
// Tags and versions are four ASCII bytes compared as one little-endian word, so versions order by
// their last byte first ("2400" is newer than "1400" and older than "0500").
#pragma once

#include <cstdint>

namespace vxgl {

class IInputStream;

constexpr uint32_t modelFileWord(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

inline constexpr uint32_t kModelFileMagic = modelFileWord("_M1G");
// Accepted file versions: "3300" up to "7300".
inline constexpr uint32_t kModelFileOldestVersion = modelFileWord("3300");
inline constexpr uint32_t kModelFileNewestVersion = modelFileWord("7300");
inline constexpr uint32_t kModelFileHeaderBytes = 24;
inline constexpr uint32_t kModelChunkHeaderBytes = 12;

inline constexpr uint32_t kModelChunkCounts = modelFileWord("FM1G");
inline constexpr uint32_t kModelChunkGeometry = modelFileWord("GM1G");
inline constexpr uint32_t kModelChunkMatrices = modelFileWord("MM1G");
inline constexpr uint32_t kModelChunkSkeleton = modelFileWord("SM1G");
inline constexpr uint32_t kModelChunkCollision = modelFileWord("LLOC");
inline constexpr uint32_t kModelChunkExtra = modelFileWord("RTXE");
inline constexpr uint32_t kModelChunkCloth = modelFileWord("ONUN");
inline constexpr uint32_t kModelChunkClothS = modelFileWord("SNUN");
inline constexpr uint32_t kModelChunkClothV = modelFileWord("VNUN");
inline constexpr uint32_t kModelChunkHair = modelFileWord("RIAH");
inline constexpr uint32_t kModelChunkSoftBody = modelFileWord("TFOS");

// The counts record: 62 words, each the total number of elements of one kind in the file. w(n)
// is the word at byte offset n.
struct S_MODEL_COUNTS {
    static constexpr uint32_t kWordCount = 62;
    uint32_t words[kWordCount] = {};
    uint32_t w(uint32_t byteOffset) const { return words[byteOffset / 4]; }
};

// Bytes of the counts record a chunk version carries: "0200" 128, "1200" 132, "2200" 148,
// "3200" 192, any other 248.
uint32_t modelCountsRecordBytes(uint32_t chunkVersion);

// The tables' share of a model block from the counts record, in 64 bits. Files whose record asks
// for more than kModelBlockMaxBytes are refused.
uint64_t modelBlockSize(const S_MODEL_COUNTS& counts);
inline constexpr uint64_t kModelBlockMaxBytes = uint64_t(1) << 30;

// Reads a counts chunk (its 12-byte frame and record) at the stream's position into counts (the
// words the chunk's version lacks are 0). False when the tag is not "FM1G" or the read is short.
bool readModelCounts(IInputStream& stream, S_MODEL_COUNTS& counts);
// readModelCounts, then the block size; false as readModelCounts.
bool measureModelData(IInputStream& stream, uint64_t* size);
// Reads the file header, checks magic and version and skips to the first chunk; true on success.
// chunkCount (optional) receives the header's chunk count.
bool checkModelHeader(IInputStream& stream, uint32_t* chunkCount = nullptr);

} // namespace vxgl
