// Header stamp and top-level record chain checks of the save archive.
#include "save/archive/SaveArchive.h"

#include <cstdio>
#include <cstring>

#include "data/files/ByteBuffer.h"
#include "data/codec/ByteOrder.h"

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

RecordScan scanRecord(const uint8_t* data, uint32_t at, uint32_t limit, RecordHeader& out) {
    const uint32_t length = readRecordLength(data + at);
    if (length == 0)
        return RecordScan::End;
    if (length < kMinimumRecordLength || length > limit - at)
        return RecordScan::Malformed;
    const uint8_t* name = data + at + kRecordLengthBytes;
    const void* terminator = std::memchr(name, 0, length - kRecordLengthBytes);
    if (terminator == nullptr || terminator == name)
        return RecordScan::Malformed;
    out.length = length;
    out.name = reinterpret_cast<const char*>(name);
    out.payload = uint32_t(static_cast<const uint8_t*>(terminator) - data) + 1;
    return RecordScan::Record;
}

std::string describeArchiveFault(const ByteBuffer& buffer) {
    char text[160];
    const uint32_t version = readArchiveVersion(buffer);
    if (!isAcceptedArchiveVersion(version)) {
        std::snprintf(text, sizeof text, "version stamp %u is outside %u to %u", version, kSaveArchiveOldestVersion,
                      kSaveArchiveNewestVersion);
        return text;
    }
    const uint8_t* data = buffer.data();
    const uint32_t size = buffer.size();
    uint32_t at = kSaveArchiveHeaderBytes;
    while (size - at >= kRecordLengthBytes) {
        RecordHeader record;
        const RecordScan scan = scanRecord(data, at, size, record);
        if (scan == RecordScan::End)
            break;
        if (scan == RecordScan::Malformed) {
            std::snprintf(text, sizeof text, "the record at offset %u is malformed (length %u of %u bytes left)", at,
                          readRecordLength(data + at), size - at);
            return text;
        }
        at += record.length;
    }
    // The writer pads the archive with zero bytes after its last record, so anything else past the
    // end of the chain means a length sent the scan off its records (a changed length that lands
    // on zeros inside a record would otherwise end the chain early and drop every later section).
    const uint32_t end = at;
    for (; at < size; ++at)
        if (data[at] != 0) {
            std::snprintf(text, sizeof text, "the records end at offset %u but data follows at offset %u", end, at);
            return text;
        }
    return {};
}

bool isWellFormedArchive(const ByteBuffer& buffer) { return describeArchiveFault(buffer).empty(); }

uint32_t archiveRecordsCutAt(const ByteBuffer& buffer, uint32_t stored) {
    const uint8_t* data = buffer.data();
    const uint32_t size = buffer.size();
    if (data == nullptr || stored >= size)
        return 0;
    // The header itself cut: nothing of the chain can be judged, the header check refuses it.
    if (stored < kSaveArchiveHeaderBytes)
        return 0;
    uint32_t at = kSaveArchiveHeaderBytes;
    while (at < stored && size - at >= kRecordLengthBytes) {
        if (stored - at < kRecordLengthBytes)
            return at + kRecordLengthBytes; // the length word itself was cut
        RecordHeader record;
        const RecordScan scan = scanRecord(data, at, size, record);
        if (scan != RecordScan::Record)
            return 0; // the chain ends here, or the chain check names what is wrong
        if (record.length > stored - at)
            return at + record.length;
        at += record.length;
    }
    return 0;
}
