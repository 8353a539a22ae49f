// Writing and reading flat data files. Every read is checked against the data read, since the
// files come from disk and may be damaged or stale.
#include "ambrix/file/FlatDataFile.h"

#include <cstring>

#include "FrameworkFileAccess.h"
#include "ambrix/file/CodePageConversion.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

namespace ambrix {

namespace {

// Stores plain values and length-prefixed strings one after another, in the machine's own byte
// order and without type marks, so a reader must ask for them in the order they were written.
// Writes collect in a buffer that is flushed to the device writer when it grows past a threshold
// and on close. Reading loads the whole file into one heap block and moves a position through it;
// the block goes back to the same heap on close. Failures on either side are kept in a flag, so a
// caller can process many values and check once.
vxgl::IMemoryAllocator* readHeap() { return getHeapByKind(HEAP_KIND_USER); }
// The largest file read: a quarter of the User heap (64 MiB) its bytes go into.
constexpr uint64_t kMaxReadFileBytes = 16ull << 20;

} // namespace

FlatDataFile::FlatDataFile() = default;

FlatDataFile::~FlatDataFile() { close(); }

// ---- writing ----

void FlatDataFile::initWriter() {
    // Closing comes before the writer is dropped, so bytes still waiting reach the file they were
    // meant for.
    close();
    m_writer.reset();
    m_writeFailed = false;
    m_readFailed = false;
    m_writeBuffer.clear();
    reserveWriteBuffer(kWriteBufferReserve);
}

int32_t FlatDataFile::openForWrite(const char* path) {
    if (!m_writer)
        m_writer = std::make_unique<fileaccess::DeviceFileWriter>();
    const int32_t result = m_writer->open(path);
    // Opening starts a new failure record, but bytes already in the buffer stay and go into this
    // file.
    m_writeFailed = result != 0;
    return result;
}

bool FlatDataFile::writeBytes(const void* data, uint64_t count) {
    if (count == 0)
        return true;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_writeBuffer.insert(m_writeBuffer.end(), bytes, bytes + count);
    if (m_writeBuffer.size() > kFlushThreshold)
        return flush();
    return true;
}

bool FlatDataFile::writeU8(uint8_t value) { return writeBytes(&value, sizeof(value)); }

bool FlatDataFile::writeBool(bool value) { return writeU8(value ? 1 : 0); }

bool FlatDataFile::writeU16(uint16_t value) { return writeBytes(&value, sizeof(value)); }

bool FlatDataFile::writeU32(uint32_t value) { return writeBytes(&value, sizeof(value)); }

bool FlatDataFile::writeF32(float value) { return writeBytes(&value, sizeof(value)); }

bool FlatDataFile::writeString(std::string_view text) {
    if (text.size() > UINT32_MAX) {
        m_writeFailed = true;
        return false;
    }
    // The layout is a 32-bit byte count and then the text without a terminator, so "abc" takes 7
    // bytes. The text is written even if the count's flush failed, and either failure gives false.
    const bool lengthWritten = writeU32(uint32_t(text.size()));
    return writeBytes(text.data(), text.size()) && lengthWritten;
}

bool FlatDataFile::flush() {
    if (m_writeBuffer.empty())
        return !m_writeFailed;
    if (!m_writer || !m_writer->isOpen() ||
        m_writer->write(m_writeBuffer.data(), 0, m_writeBuffer.size()) != m_writeBuffer.size())
        m_writeFailed = true;
    // The buffer is emptied on failure too; the lost bytes are remembered only through
    // m_writeFailed.
    m_writeBuffer.clear();
    return !m_writeFailed;
}

void FlatDataFile::reserveWriteBuffer(uint64_t bytes) { m_writeBuffer.reserve(size_t(bytes)); }

// ---- reading ----

bool FlatDataFile::openForRead(const char* path) {
    close();
    m_readFailed = false;
    m_readPosition = 0;
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!fileaccess::readWholeFile(path, readHeap(),
                                   vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__},
                                   kReadSpareBytes, &data, &size, kMaxReadFileBytes))
        return false;
    m_readData = data;
    m_readSize = size;
    return true;
}

uint64_t FlatDataFile::readBytes(void* destination, uint64_t count) {
    // The position never passes the size, so the subtraction cannot wrap, while position plus
    // count could. With 10 bytes loaded and the position at 8, a 4-byte read fails, zeroes the
    // destination and returns 8 unchanged.
    if (count > m_readSize - m_readPosition || m_readData == nullptr) {
        if (count != 0) {
            m_readFailed = true;
            std::memset(destination, 0, size_t(count));
        }
        return m_readPosition;
    }
    if (count != 0)
        std::memcpy(destination, m_readData + m_readPosition, size_t(count));
    m_readPosition += count;
    return m_readPosition;
}

template <class T>
T FlatDataFile::readValue() {
    // A failed read gives zero, which looks like a stored zero; only m_readFailed tells them
    // apart.
    T value{};
    readBytes(&value, sizeof(value));
    return value;
}

uint8_t FlatDataFile::readU8() { return readValue<uint8_t>(); }

bool FlatDataFile::readBool() { return readValue<uint8_t>() != 0; }

uint16_t FlatDataFile::readU16() { return readValue<uint16_t>(); }

uint32_t FlatDataFile::readU32() { return readValue<uint32_t>(); }

float FlatDataFile::readF32() { return readValue<float>(); }

bool FlatDataFile::readText(uint64_t start, int32_t length, std::string& text) {
    // The length comes from the file and is checked before any string memory is taken. On refusal
    // the position returns to start, in front of the length field.
    if (length < 0 || uint32_t(length) > kMaxStringLength || uint64_t(length) > m_readSize - m_readPosition) {
        m_readFailed = true;
        m_readPosition = start;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(m_readData) + m_readPosition, size_t(length));
    m_readPosition += uint64_t(length);
    return true;
}

std::string FlatDataFile::readString() {
    const uint64_t start = m_readPosition;
    std::string text;
    // Checked before readU32, whose zero on failure would otherwise pass for an empty string.
    const bool haveLength = m_readData != nullptr && m_readSize - m_readPosition >= sizeof(uint32_t);
    const int32_t length = int32_t(readU32());
    if (haveLength)
        readText(start, length, text);
    return text;
}

std::string FlatDataFile::readStringShiftJis() {
    std::string text;
    readStringShiftJisInto(text);
    return text;
}

bool FlatDataFile::readStringShiftJisInto(std::string& text) {
    const uint64_t start = m_readPosition;
    const bool haveLength = m_readData != nullptr && m_readSize - m_readPosition >= sizeof(uint32_t);
    const int32_t length = int32_t(readU32());
    if (!haveLength)
        return false;
    // Without text to read, the caller's string keeps what it held and only the four length bytes
    // are consumed.
    if (length <= 0)
        return true;
    std::string stored;
    if (!readText(start, length, stored))
        return false;
    // The caller's string is replaced only once the stored text has been read in full.
    text = shiftJisToUtf8(stored);
    return true;
}

// ---- both ----

bool FlatDataFile::close() {
    bool ok = true;
    if (m_writer) {
        ok = flush();
        // closeChecked stands first so that the file is closed even when the flush failed.
        ok = m_writer->closeChecked() && ok;
        if (!ok)
            m_writeFailed = true;
    } else if (!m_writeBuffer.empty()) {
        // Without a writer these bytes have nowhere to go, so flush reports the failure.
        ok = flush();
    }
    if (m_readData != nullptr) {
        freeMemory(m_readData, readHeap());
        m_readData = nullptr;
    }
    m_readSize = 0;
    m_readPosition = 0;
    return ok;
}

} // namespace ambrix
