// Writer of zlib block streams: data cut into blocks of a fixed size, each compressed as its own
// zlib stream behind a 32-bit little-endian length, ended by a length of 0. The pieces are offered
// one by one too, so test fixtures can put damaged blocks and cut lengths where they need them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gzblock {

inline constexpr int kDefaultLevel = 6;
// The block size of the game's compressed container files.
inline constexpr uint32_t kDefaultBlockSize = 20480;

void appendLength(std::vector<uint8_t>& out, uint32_t length);
void appendTerminator(std::vector<uint8_t>& out);
// A length word and the bytes as they are, whether or not they form a zlib stream.
void appendRawBlock(std::vector<uint8_t>& out, const void* bytes, size_t size);
// One compressed block. When its compressed length plus the length word would not fit a reader
// created for blocks of blockSize, the block is stored uncompressed inside the zlib stream
// instead; false when even that does not fit or zlib fails (out is unchanged then).
bool appendBlock(std::vector<uint8_t>& out, const void* data, size_t size, uint32_t blockSize,
                 int level = kDefaultLevel);
// The whole stream: blocks of blockSize bytes (the last one shorter) and the terminator. An empty
// input gives only the terminator. False (out unchanged) when blockSize is 0 or above what the
// reader accepts, or a block cannot be written.
bool writeBlockStream(std::vector<uint8_t>& out, const void* data, size_t size, uint32_t blockSize,
                      int level = kDefaultLevel);
// A container image packed the way the framework unpacks a compressed container held in memory
// (ambrix::unpackContainer): blocks no larger than the block size that reader attaches with, whose
// compressed form fits the input of the blocks it is created for, and stored instead of compressed
// when the image would inflate to more than the reader's expansion limit over the packed length
// (a table of mostly zeros compresses far beyond it). False (out unchanged) when the image cannot
// be packed so that the reader takes it whole.
bool writeUnpackableContainer(std::vector<uint8_t>& out, const void* image, size_t size, int level = kDefaultLevel);

} // namespace gzblock
