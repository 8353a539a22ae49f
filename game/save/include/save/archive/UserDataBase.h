// The save archive's cursor and the base of every save section. An archive is a 32-byte header
// and a sequence of named records: a little-endian 32-bit total length, a terminated ASCII name
// and a payload, which may hold further records. Values are written element by element with the
// bytes of each element reversed (so 2- and 4-byte numbers appear most significant byte first); a
// blob is a 4-byte byte count followed by the bytes. The manager opens each section's record and
// calls write or read; the section writes and reads its field records through the operations here.
//
// Reading is bounded everywhere: a record is entered only when its length covers its header and
// lies inside the enclosing record (or the buffer), and its name is terminated inside it; no read
// leaves the innermost open record. Writing never grows the buffer past its reserved capacity:
// such a write is refused and remembered (writeFailed), so the archive can be reported as failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteBuffer;

class UserDataBase {
public:
    // readBlob refuses counts above this.
    static constexpr uint32_t kMaximumBlobCount = 0xFFFFF;

    UserDataBase() = default;
    virtual ~UserDataBase() = default;
    UserDataBase(const UserDataBase&) = delete;
    UserDataBase& operator=(const UserDataBase&) = delete;

    // The section's record name; null in the base.
    virtual const char* getRecordName() const { return nullptr; }
    // Appends the section's field records at the cursor.
    virtual void write() {}
    // Reads the section's field records from its entered record; true on success.
    virtual bool read() { return false; }

    // ---- attaching ----
    void attach(ByteBuffer* buffer, uint32_t position);
    // Attaches at the end of the buffer's used bytes; answers that position.
    uint32_t attachAppend(ByteBuffer* buffer);
    // Forgets the open records and any write failure (the manager does this before each use).
    void resetCursor();

    // ---- writing (answers the new position, or the record length for endRecord) ----
    uint32_t writeBytes(const void* source, uint32_t length, uint32_t elementSize);
    uint32_t beginRecord(const char* name);
    uint32_t endRecord();
    uint32_t writeField(const char* name, const void* source, uint32_t length, uint32_t elementSize);
    uint32_t writeBlob(const void* source, uint32_t count, uint32_t elementSize);
    uint32_t writeArray(const char* name, const void* source, uint32_t count, uint32_t elementSize);
    // True once a write did not fit the buffer's capacity (or had no buffer); nothing of that
    // write was stored.
    bool writeFailed() const { return m_writeFailed; }

    // ---- reading ----
    // Looks forward from the cursor, at the current level, for a record called name and enters it
    // (the cursor then stands on its first payload byte). False, with the cursor unchanged, when it
    // is not found before the end of the enclosing record, a zero length, an empty name or a
    // malformed record.
    bool findRecord(const char* name);
    // Copies at most what is left of the innermost open record; true when all length bytes were
    // there. Bytes of dest beyond those copied are left unchanged.
    bool readBytes(void* dest, uint32_t length, uint32_t elementSize);
    // Leaves the innermost record, skipping what was not read; true when all of it was read.
    bool closeRecord();
    // True only when the record exists and held exactly length bytes.
    bool readField(const char* name, void* dest, uint32_t length, uint32_t elementSize);
    // Reads a count K and then min(K, capacity) bytes; the rest of the blob is skipped, or the rest
    // of dest zeroed. False for a count above kMaximumBlobCount (nothing more is read).
    bool readBlob(void* dest, uint32_t capacity, uint32_t elementSize, uint32_t* countOut);
    bool readArray(const char* name, void* dest, uint32_t capacity, uint32_t elementSize, uint32_t* countOut);
    // The stored length of the innermost open record; 0 when none is open.
    uint32_t getRecordLength() const;

    // ---- small helpers the sections share ----
    uint32_t writeU8(uint8_t value) { return writeBytes(&value, 1, 1); }
    // A byte the record does not hold reads as 0.
    bool readU8(uint8_t& value);
    // A bit set of bitCount flags (bytes in SaveBitSet form) as a blob of ceil(bitCount / 8)
    // bytes.
    uint32_t writeBitSet(const uint8_t* bits, uint32_t bitCount);
    // Reads the blob into a zeroed buffer of ceil(bitCount / 8) bytes, clears all storageBytes
    // of bits and sets every stored flag below bitCount. False (bits unchanged) when no blob
    // could be read.
    bool readBitSet(uint8_t* bits, uint32_t bitCount, uint32_t storageBytes);
    uint32_t writeBitSetField(const char* name, const uint8_t* bits, uint32_t bitCount);
    // A missing field leaves the bits unchanged.
    bool readBitSetField(const char* name, uint8_t* bits, uint32_t bitCount, uint32_t storageBytes);
    template <class BitSet>
    uint32_t writeBitSetField(const char* name, const BitSet& bits) {
        return writeBitSetField(name, bits.bytes(), BitSet::kBits);
    }
    template <class BitSet>
    bool readBitSetField(const char* name, BitSet& bits) {
        return readBitSetField(name, bits.bytes(), BitSet::kBits, BitSet::kStorageBytes);
    }

    uint32_t position() const { return m_position; }
    size_t openRecordCount() const { return m_recordStarts.size(); }

private:
    // Where reading at the current level must stop: the end of the innermost open record, or of
    // the buffer's used bytes.
    uint32_t readLimit() const;
    uint32_t storedLength(uint32_t start) const;

    ByteBuffer* m_buffer = nullptr;
    uint32_t m_position = 0;
    std::vector<uint32_t> m_recordStarts;
    bool m_writeFailed = false;
};
