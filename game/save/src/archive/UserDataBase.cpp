// The archive cursor: element-reversed writes, record framing and the bounded record scan.
#include "save/archive/UserDataBase.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "data/files/ByteBuffer.h"
#include "data/codec/ByteOrder.h"
#include "save/archive/SaveArchive.h"

// The element reversal turns host values into the archive's most-significant-first order only on
// a little-endian host.
static_assert(std::endian::native == std::endian::little);


// The cursor is a buffer, a position in it and a stack with the start offsets of the open records.
// Attaching changes only the first two, so resetCursor has to run as well when an earlier pass
// left records open or a write failed.
void UserDataBase::attach(ByteBuffer* buffer, uint32_t position) {
    m_buffer = buffer;
    m_position = position;
}

uint32_t UserDataBase::attachAppend(ByteBuffer* buffer) {
    m_buffer = buffer;
    m_position = buffer != nullptr ? buffer->size() : 0;
    return m_position;
}

// The failure mark is sticky: writes only ever set it, and it is cleared here, so one check after
// a whole section covers all its writes.
void UserDataBase::resetCursor() {
    m_recordStarts.clear();
    m_writeFailed = false;
}

uint32_t UserDataBase::writeBytes(const void* source, uint32_t length, uint32_t elementSize) {
    // The sum is taken in 64 bits so that a large length can't wrap past the capacity check. A
    // write that doesn't fit stores nothing and leaves the position where it was.
    if (m_buffer == nullptr || m_buffer->data() == nullptr ||
        uint64_t(m_position) + length > m_buffer->capacity()) {
        m_writeFailed = true;
        return m_position;
    }
    const uint32_t end = m_position + length;
    m_buffer->resize(end, 0); // within the capacity: never reallocates
    if (length != 0) {
        uint8_t* target = m_buffer->data() + m_position;
        std::memmove(target, source, length);
        swapElementBytes(target, length, elementSize);
    }
    m_position = end;
    return m_position;
}

// The start is pushed even when the name is refused, so that the matching endRecord pops this
// record and not its parent.
uint32_t UserDataBase::beginRecord(const char* name) {
    m_recordStarts.push_back(m_position);
    if (name == nullptr || name[0] == 0) {
        m_writeFailed = true; // a record without a name could never be found again
        return m_position;
    }
    // The real length isn't known yet; these bytes hold its place until endRecord fills them in.
    static constexpr uint8_t kZeroLength[kRecordLengthBytes] = {};
    writeBytes(kZeroLength, kRecordLengthBytes, 1);
    writeBytes(name, uint32_t(std::strlen(name)) + 1, 1);
    return m_position;
}

// The length counts from the record's first byte, so it covers the length word, the name with its
// terminator and the payload, nested records included. A 4-byte field named "HP" gives 4 + 3 + 4 =
// 11. Records close in reverse order of opening.
uint32_t UserDataBase::endRecord() {
    if (m_recordStarts.empty())
        return 0;
    const uint32_t start = m_recordStarts.back();
    m_recordStarts.pop_back();
    if (m_position < start || uint64_t(start) + kRecordLengthBytes > m_buffer->size())
        return 0; // the record's own header never fitted; writeFailed tells
    const uint32_t length = m_position - start;
    writeRecordLength(m_buffer->data() + start, length);
    return length;
}

uint32_t UserDataBase::writeField(const char* name, const void* source, uint32_t length, uint32_t elementSize) {
    beginRecord(name);
    writeBytes(source, length, elementSize);
    return endRecord();
}

// The count is in bytes, not elements; elementSize only steers the byte swap. The count itself is
// swapped as one 4-byte element, unlike record lengths, which are stored least significant byte
// first.
uint32_t UserDataBase::writeBlob(const void* source, uint32_t count, uint32_t elementSize) {
    writeBytes(&count, sizeof count, sizeof count);
    return writeBytes(source, count, elementSize);
}

uint32_t UserDataBase::writeArray(const char* name, const void* source, uint32_t count, uint32_t elementSize) {
    beginRecord(name);
    writeBlob(source, count, elementSize);
    return endRecord();
}

uint32_t UserDataBase::storedLength(uint32_t start) const {
    return readRecordLength(m_buffer->data() + start);
}

// Reads stop at the end of the innermost open record, or of the whole buffer when none is open.
// Without a buffer the limit is 0, so reads get nothing.
uint32_t UserDataBase::readLimit() const {
    if (m_buffer == nullptr || m_buffer->data() == nullptr)
        return 0;
    if (m_recordStarts.empty())
        return m_buffer->size();
    // Entered records were checked to lie inside their parent, so this stays inside the buffer.
    const uint32_t start = m_recordStarts.back();
    return start + storedLength(start);
}

// The search runs forward from the position within the open record and steps over other records
// whole, so a record behind the cursor isn't found. A miss leaves the position alone; a hit opens
// the record and needs a closeRecord.
bool UserDataBase::findRecord(const char* name) {
    if (name == nullptr)
        return false;
    const uint32_t limit = readLimit();
    uint32_t at = m_position;
    // A zero length ends the records (the archive's padding); a malformed record ends them too.
    RecordHeader record;
    while (uint64_t(at) + kRecordLengthBytes <= limit &&
           scanRecord(m_buffer->data(), at, limit, record) == RecordScan::Record) {
        if (std::strcmp(record.name, name) == 0) {
            m_recordStarts.push_back(at);
            m_position = record.payload;
            return true;
        }
        at += record.length;
    }
    return false;
}

// A short read copies what is there and returns false: with 5 bytes left, asking for 8 fills 5,
// moves on by 5 and leaves the last 3 of dest as they were.
bool UserDataBase::readBytes(void* dest, uint32_t length, uint32_t elementSize) {
    const uint32_t limit = readLimit();
    const uint32_t available = limit > m_position ? limit - m_position : 0;
    const uint32_t count = std::min(length, available);
    if (count != 0) {
        std::memcpy(dest, m_buffer->data() + m_position, count);
        swapElementBytes(static_cast<uint8_t*>(dest), count, elementSize);
        m_position += count;
    }
    return count == length;
}

// The position moves to the record's end however much was read, so the next sibling can be
// searched for. The result tells whether the payload was consumed exactly.
bool UserDataBase::closeRecord() {
    if (m_recordStarts.empty())
        return false;
    // Taken before the pop, since afterwards readLimit would give the parent's end.
    const uint32_t end = readLimit();
    m_recordStarts.pop_back();
    const bool whole = m_position == end;
    m_position = end;
    return whole;
}

// The stored payload has to match the length exactly: a shorter one fails the read, a longer one
// fails the close. On failure dest may already hold data.
bool UserDataBase::readField(const char* name, void* dest, uint32_t length, uint32_t elementSize) {
    if (!findRecord(name))
        return false;
    const bool read = readBytes(dest, length, elementSize);
    const bool whole = closeRecord();
    return read && whole;
}

bool UserDataBase::readBlob(void* dest, uint32_t capacity, uint32_t elementSize, uint32_t* countOut) {
    uint32_t count = 0;
    if (!readBytes(&count, sizeof count, sizeof count) || count > kMaximumBlobCount)
        return false;
    // Set before the payload is read, so a cut payload still reports its stored count; readBitSet
    // relies on this.
    if (countOut != nullptr)
        *countOut = count;
    const uint32_t wanted = std::min(count, capacity);
    const bool read = readBytes(dest, wanted, elementSize);
    // The payload may differ in size from the destination. With a capacity of 8, a stored 12 reads
    // 8 and skips 4, and a stored 5 reads 5 and zeroes the last 3.
    if (count > capacity) {
        const uint32_t limit = readLimit();
        m_position = std::min<uint64_t>(uint64_t(m_position) + (count - capacity), limit);
    } else if (count < capacity) {
        std::memset(static_cast<uint8_t*>(dest) + count, 0, capacity - count);
    }
    return read;
}

// Unlike readField, this ignores whether the record was used up, so bytes behind the blob are
// accepted.
bool UserDataBase::readArray(const char* name, void* dest, uint32_t capacity, uint32_t elementSize,
                             uint32_t* countOut) {
    if (!findRecord(name))
        return false;
    const bool read = readBlob(dest, capacity, elementSize, countOut);
    closeRecord();
    return read;
}

uint32_t UserDataBase::getRecordLength() const {
    if (m_recordStarts.empty() || m_buffer == nullptr)
        return 0;
    return storedLength(m_recordStarts.back());
}

bool UserDataBase::readU8(uint8_t& value) {
    value = 0;
    return readBytes(&value, 1, 1);
}

// Works on a copy, so the caller's spare bits survive. For 10 flags, 2 bytes are stored and the
// last is masked with (1 << 2) - 1 = 3.
uint32_t UserDataBase::writeBitSet(const uint8_t* bits, uint32_t bitCount) {
    const uint32_t stored = (bitCount + 7) / 8;
    std::vector<uint8_t> bytes(bits, bits + stored);
    if (bitCount % 8 != 0)
        bytes.back() &= uint8_t((1u << (bitCount % 8)) - 1); // flags at K and above are 0
    return writeBlob(bytes.data(), stored, 1);
}

bool UserDataBase::readBitSet(uint8_t* bits, uint32_t bitCount, uint32_t storageBytes) {
    const uint32_t stored = (bitCount + 7) / 8;
    std::vector<uint8_t> bytes(stored, 0);
    uint32_t count = 0;
    // A payload cut short still counts as read, its missing flags staying 0. Only when no count
    // came through does this fail, with the caller's bits untouched.
    if (!readBlob(bytes.data(), stored, 1, &count) && count == 0)
        return false;
    // Clears the whole storage, which may be longer than the flags need but must hold at least
    // bitCount bits.
    std::memset(bits, 0, storageBytes);
    for (uint32_t i = 0; i < bitCount; ++i)
        if ((bytes[i >> 3] >> (i & 7) & 1) != 0)
            bits[i >> 3] = uint8_t(bits[i >> 3] | 1u << (i & 7));
    return true;
}

uint32_t UserDataBase::writeBitSetField(const char* name, const uint8_t* bits, uint32_t bitCount) {
    beginRecord(name);
    writeBitSet(bits, bitCount);
    return endRecord();
}

bool UserDataBase::readBitSetField(const char* name, uint8_t* bits, uint32_t bitCount, uint32_t storageBytes) {
    if (!findRecord(name))
        return false;
    const bool read = readBitSet(bits, bitCount, storageBytes);
    closeRecord();
    return read;
}
