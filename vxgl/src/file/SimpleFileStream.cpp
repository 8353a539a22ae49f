// File streams over the engine file device reached through the engine system.
#include "vxgl/file/SimpleFileStream.h"

#include "FileDeviceAccess.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Blocking byte streams over a device handle, with false passed for noWait throughout. Opening
// closes the earlier file first, so a failed open leaves the stream closed rather than on its old
// file. The transfer calls return byte counts and fold device errors into 0, so a caller cannot
// tell an error from the end of the data.
bool CSimpleFileInputStream::open(const char* path, uint32_t flags, int32_t priority, uint32_t word) {
    close();
    CFileDevice* files = systemFileDevice();
    uint64_t handle = 0;
    if (files == nullptr || files->open(path, flags | kOpenRead, priority, &handle, word, false) != kFileOk)
        return false;
    m_handle = handle;
    return true;
}

// Reads a range of a file the caller already has open. source is a raw device handle that the
// stream does not store, so close releases only the new handle.
bool CSimpleFileInputStream::openSubRange(uint64_t source, uint64_t offset, uint64_t length, uint32_t flags,
                                          int32_t priority) {
    close();
    CFileDevice* files = systemFileDevice();
    uint64_t handle = 0;
    if (files == nullptr || files->openSubRange(source, offset, length, flags | kOpenRead, priority, &handle) != kFileOk)
        return false;
    m_handle = handle;
    return true;
}

// Unlike CNormalFile::close, this forgets the handle whatever the device reports, so a failed
// close cannot be repeated. A second call returns at once.
void CSimpleFileInputStream::close() {
    if (m_handle == 0)
        return;
    if (CFileDevice* files = systemFileDevice())
        files->close(&m_handle, false);
    m_handle = 0;
}

// Measures the move by the positions before and after the seek instead of trusting count. Starting
// at 100 with a request for 80, a device that ends at 150 gives 50. The after < before test keeps
// the unsigned subtraction from wrapping to a huge count.
uint64_t CSimpleFileInputStream::skip(uint64_t count) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr || m_handle == 0)
        return 0;
    const uint64_t before = files->getPosition(m_handle);
    uint64_t after = 0;
    // A count beyond the signed range skips to the end anyway.
    const int64_t distance = count > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(count);
    if (files->seek(m_handle, distance, kSeekCurrent, &after, false) != kFileOk || after < before)
        return 0;
    return after - before;
}

int32_t CSimpleFileInputStream::readByte(uint8_t* byte) {
    return read(byte, 0, 1) == 1 ? 1 : 0;
}

// offset counts bytes into the caller's buffer, not into the file, so the buffer needs room for
// offset + count bytes. If the device reports an error, bytes it had already counted are not
// reported.
uint64_t CSimpleFileInputStream::read(void* buffer, uint64_t offset, uint64_t count) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr || m_handle == 0 || buffer == nullptr)
        return 0;
    uint64_t counted = 0;
    if (files->read(m_handle, static_cast<uint8_t*>(buffer) + offset, count, &counted, false) != kFileOk)
        return 0;
    return counted;
}

uint64_t CSimpleFileInputStream::getPosition() {
    CFileDevice* files = systemFileDevice();
    return files != nullptr ? files->getPosition(m_handle) : 0;
}

uint64_t CSimpleFileInputStream::getSize() {
    CFileDevice* files = systemFileDevice();
    return files != nullptr ? files->getSize(m_handle) : 0;
}

uint64_t CSimpleFileInputStream::seekTo(uint64_t position) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr || m_handle == 0)
        return 0;
    const uint64_t before = files->getPosition(m_handle);
    if (before == position)
        return position;
    uint64_t after = 0;
    // The seek offset is signed, so larger positions are clamped; a plain cast would make them
    // negative.
    const int64_t target = position > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(position);
    if (files->seek(m_handle, target, kSeekStart, &after, false) != kFileOk)
        return 0;
    return after - before;
}

// Write and create are added to whatever flags the caller gives.
bool CSimpleFileOutputStream::open(const char* path, uint32_t flags, int32_t priority, uint32_t word) {
    close();
    CFileDevice* files = systemFileDevice();
    uint64_t handle = 0;
    if (files == nullptr ||
        files->open(path, flags | kOpenWrite | kOpenCreate, priority, &handle, word, false) != kFileOk)
        return false;
    m_handle = handle;
    return true;
}

void CSimpleFileOutputStream::close() {
    if (m_handle == 0)
        return;
    if (CFileDevice* files = systemFileDevice())
        files->close(&m_handle, false);
    m_handle = 0;
}

int32_t CSimpleFileOutputStream::writeByte(uint8_t byte) {
    return write(&byte, 0, 1) == 1 ? 1 : 0;
}

// As in read, offset applies to the buffer. A failed write returns 0 even if the device counted
// some bytes, so 0 does not prove that the file is unchanged.
uint64_t CSimpleFileOutputStream::write(const void* buffer, uint64_t offset, uint64_t count) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr || m_handle == 0 || buffer == nullptr)
        return 0;
    uint64_t counted = 0;
    if (files->write(m_handle, static_cast<const uint8_t*>(buffer) + offset, count, &counted, false) != kFileOk) {
        // The stream stays usable for the next write.
        files->clearError(m_handle);
        return 0;
    }
    return counted;
}

} // namespace vxgl
