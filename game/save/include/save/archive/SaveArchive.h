// The save archive's frame: the fixed sizes of the two archives, the 32-byte header with its
// version stamp, and the check of the top-level record chain that runs before any section of a
// read archive is applied.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

class ByteBuffer;

inline constexpr uint32_t kSaveArchiveHeaderBytes = 32;
// Fixed sizes of the stored archives.
inline constexpr uint32_t kGameArchiveBytes = 768000;
inline constexpr uint32_t kSystemArchiveBytes = 51200;
// The stamp every archive is written with, and the range a read archive may carry.
inline constexpr uint32_t kSaveArchiveVersion = 20150729;
inline constexpr uint32_t kSaveArchiveOldestVersion = 20130722;
inline constexpr uint32_t kSaveArchiveNewestVersion = 21000000;

// Record framing: a little-endian length counting the whole record, then the terminated name.
inline constexpr uint32_t kRecordLengthBytes = 4;
// Shortest well-formed record: the length, a one-byte name and its terminator.
inline constexpr uint32_t kMinimumRecordLength = kRecordLengthBytes + 2;

uint32_t readRecordLength(const uint8_t* at);
void writeRecordLength(uint8_t* at, uint32_t length);

enum class RecordScan {
    Record,    // a well-formed record
    End,       // a zero length: the records end here
    Malformed, // too short for its header, past the limit, or a name that is empty or unterminated
};
struct RecordHeader {
    uint32_t length = 0;
    const char* name = nullptr;
    // Offset of the first payload byte.
    uint32_t payload = 0;
};
// Looks at the record standing at offset at of data, whose enclosing record (or buffer) ends at
// limit; at + 4 must not exceed limit.
RecordScan scanRecord(const uint8_t* data, uint32_t at, uint32_t limit, RecordHeader& out);

// The header's stamp, read most significant byte first; 0 for a buffer shorter than the header.
uint32_t readArchiveVersion(const ByteBuffer& buffer);
bool isAcceptedArchiveVersion(uint32_t version);

// Empty when the buffer holds a whole header with an accepted stamp and, from offset 32, a chain
// of well-formed top-level records (each long enough for its header, inside the buffer, its name
// non-empty and terminated inside it) that ends at the buffer's end or at a zero length followed
// only by zero padding; otherwise what is wrong and where.
std::string describeArchiveFault(const ByteBuffer& buffer);
bool isWellFormedArchive(const ByteBuffer& buffer);

// For an archive read from a file of only `stored` bytes into a zeroed buffer: 0 when every
// top-level record lies within those bytes (the rest of the buffer was zero padding in the
// whole file too), otherwise the offset that the record cut by the file's end reaches.
uint32_t archiveRecordsCutAt(const ByteBuffer& buffer, uint32_t stored);
