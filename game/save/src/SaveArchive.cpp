// Header stamp and top-level record chain checks of the save archive.
#include "save/SaveArchive.h"

#include <cstring>

#include "data/ByteBuffer.h"
#include "data/ByteOrder.h"

// Checks an archive before its records are used: isWellFormedArchive tests the version stamp, then
// walks the chain with scanRecord, each length giving the step to the next record. The stamp is
// big-endian, the lengths are little-endian.
uint32_t readArchiveVersion(const ByteBuffer& buffer) {
    if (buffer.data() == nullptr || buffer.size() < kSaveArchiveHeaderBytes)
        return 0;
    return readBigEndian32(buffer.data());
}

bool isAcceptedArchiveVersion(uint32_t version) {
    return version >= kSaveArchiveOldestVersion && version <= kSaveArchiveNewestVersion;
}

uint32_t readRecordLength(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void writeRecordLength(uint8_t* at, uint32_t length) {
    at[0] = uint8_t(length);
    at[1] = uint8_t(length >> 8);
    at[2] = uint8_t(length >> 16);
    at[3] = uint8_t(length >> 24);
}

// Needs at <= limit with a whole length field left; out is filled only for Record, and its name
// points into data.
RecordScan scanRecord(const uint8_t* data, uint32_t at, uint32_t limit, RecordHeader& out) {
    const uint32_t length = readRecordLength(data + at);
    if (length == 0)
        return RecordScan::End;
    // Comparing with limit - at, not at + length with limit, keeps a huge length from wrapping
    // around.
    if (length < kMinimumRecordLength || length > limit - at)
        return RecordScan::Malformed;
    const uint8_t* name = data + at + kRecordLengthBytes;
    const void* terminator = std::memchr(name, 0, length - kRecordLengthBytes);
    if (terminator == nullptr || terminator == name)
        return RecordScan::Malformed;
    out.length = length;
    out.name = reinterpret_cast<const char*>(name);
    // Offset from the start of data, not of the record: at 16, a four-byte length and "item" put
    // the terminator at 24 and the payload at 25.
    out.payload = uint32_t(static_cast<const uint8_t*>(terminator) - data) + 1;
    return RecordScan::Record;
}

bool isWellFormedArchive(const ByteBuffer& buffer) {
    if (!isAcceptedArchiveVersion(readArchiveVersion(buffer)))
        return false;
    const uint8_t* data = buffer.data();
    const uint32_t size = buffer.size();
    uint32_t at = kSaveArchiveHeaderBytes;
    // The subtraction can't wrap: the version check refuses buffers shorter than the header, and
    // scanRecord no length beyond size - at.
    while (size - at >= kRecordLengthBytes) {
        RecordHeader record;
        const RecordScan scan = scanRecord(data, at, size, record);
        if (scan != RecordScan::Record)
            return scan == RecordScan::End;
        at += record.length;
    }
    // Too short for another length: only padding may stand here.
    for (; at < size; ++at)
        if (data[at] != 0)
            return false;
    return true;
}
