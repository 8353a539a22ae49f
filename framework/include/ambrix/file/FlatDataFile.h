// Flat data files: values written one after another in the machine's byte order (little-endian)
// with no header and no gaps, read back in the same order. Texts are a 32-bit length followed by
// that many bytes. One object serves either for writing or for reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

namespace fileaccess {
class DeviceFileWriter;
}

class FlatDataFile {
public:
    static constexpr uint64_t kWriteBufferReserve = 0x40000;
    // Buffered bytes beyond this are written out at once.
    static constexpr uint64_t kFlushThreshold = 0x20000;
    // Zeroed bytes kept after the data read, which are not part of the file.
    static constexpr uint64_t kReadSpareBytes = 10;
    // Texts are read into a buffer of this many bytes with room for the terminator.
    static constexpr uint32_t kStringBufferSize = 4096;
    static constexpr uint32_t kMaxStringLength = kStringBufferSize - 1;

    FlatDataFile();
    ~FlatDataFile();
    FlatDataFile(const FlatDataFile&) = delete;
    FlatDataFile& operator=(const FlatDataFile&) = delete;

    // ---- writing ----
    // Forgets any open file and read data and reserves the write buffer.
    void initWriter();
    // Opens (creating or emptying) the file on the engine file device; answers the device's result.
    int32_t openForWrite(const char* path);
    // Appends bytes, writing the buffer out once it holds more than kFlushThreshold bytes; false
    // when that write failed.
    bool writeBytes(const void* data, uint64_t count);
    bool writeU8(uint8_t value);
    bool writeBool(bool value);
    bool writeU16(uint16_t value);
    bool writeU32(uint32_t value);
    bool writeF32(float value);
    // The 32-bit length, then the characters without a terminator.
    bool writeString(std::string_view text);
    // Writes the buffered bytes out whole; false when that failed or no file is open for them.
    bool flush();
    void reserveWriteBuffer(uint64_t bytes);
    // True once an open or a write of this writer failed.
    bool hasWriteError() const { return m_writeFailed; }

    // ---- reading ----
    // Reads the file whole (pack archives first, then the disk); false when it cannot be read.
    // The object then holds no data and every read is refused.
    bool openForRead(const char* path);
    // Copies count bytes at the read position and advances; answers the new position. A read
    // beyond the data copies nothing (the destination is zeroed), leaves the position and marks
    // the reader failed.
    uint64_t readBytes(void* destination, uint64_t count);
    uint8_t readU8();
    bool readBool();
    uint16_t readU16();
    uint32_t readU32();
    float readF32();
    // A text of up to kMaxStringLength bytes. A longer length or one beyond the data answers the
    // empty string, consumes nothing and marks the reader failed.
    std::string readString();
    // As readString, converted from Shift-JIS to UTF-8; a stored length of 0 or less answers the
    // empty string (consuming the length).
    std::string readStringShiftJis();
    // For a stored length above 0 stores the converted text in text; otherwise leaves text as it
    // was. False when the text was refused.
    bool readStringShiftJisInto(std::string& text);
    uint64_t getReadPosition() const { return m_readPosition; }
    uint64_t getReadSize() const { return m_readSize; }
    // True once a read was refused.
    bool hasReadError() const { return m_readFailed; }

    // ---- both ----
    // Flushes, closes the file and frees the read data; false when the flush or the close failed.
    bool close();

private:
    template <class T>
    T readValue();
    // The stored text after its length has been read; false (position restored to start) when refused.
    bool readText(uint64_t start, int32_t length, std::string& text);

    std::unique_ptr<fileaccess::DeviceFileWriter> m_writer;
    uint64_t m_readPosition = 0;
    uint8_t* m_readData = nullptr;
    uint64_t m_readSize = 0;
    std::vector<uint8_t> m_writeBuffer;
    bool m_writeFailed = false;
    bool m_readFailed = false;
};

} // namespace ambrix
