// Whole-file reads through the framework's buffered stream (pack archives first, then the disk),
// and the checked device writer.
#include "FrameworkFileAccess.h"

#include <cstring>
#include <string>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/memory/Memory.h"
#include "platform/system/Debug.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace ambrix::fileaccess {

namespace {

// Reads a file whole into one heap block, or writes one through the engine's file device with each
// transfer's outcome recorded. The reader sets its outputs only on full success, so a caller has a
// block to free only when it gets true. The writer keeps the first failure until the next open, so
// checking closeChecked at the end covers all writes before it.
constexpr uint32_t kReadOpenFlags = 0;
constexpr int32_t kReadPriority = 2;

vxgl::CFileDevice* fileDevice() {
    vxgl::CDX11System* system = vxgl::getSystem();
    return system != nullptr ? system->getFileDevice() : nullptr;
}

} // namespace

bool readWholeFile(const char* path, vxgl::IMemoryAllocator* heap, const vxgl::S_ALLOC_TAG& tag,
                   uint64_t spare, uint8_t** data, uint64_t* size, uint64_t maxSize, uint64_t* refusedSize) {
    *data = nullptr;
    *size = 0;
    if (refusedSize != nullptr)
        *refusedSize = 0;
    if (path == nullptr || heap == nullptr)
        return false;
    AXBufferedFileInputStreamMemory stream;
    // The limit has to be in place before open, which is where an oversized file is refused.
    stream.setSizeLimit(maxSize);
    if (!stream.open(path, kReadOpenFlags, kReadPriority, nullptr)) {
        if (stream.getRefusedSize() != 0) {
            if (refusedSize != nullptr)
                *refusedSize = stream.getRefusedSize();
            return false;
        }
        // An empty file opens without data and still counts as found; a file with bytes that
        // could not be taken (no room, a short read) does not.
        vxgl::CFileDevice* device = fileDevice();
        vxgl::S_FILE_INFO info;
        if (!stream.isOpened() || device == nullptr || device->getStatus(path, &info) != vxgl::kFileOk ||
            info.size != 0)
            return false;
    }
    const uint64_t fileSize = stream.getSize();
    uint64_t blockSize = fileSize + spare;
    // An unsigned sum smaller than one of its parts has wrapped around.
    if (blockSize < fileSize)
        return false;
    // An empty file with no spare bytes still gets a one-byte block, so success never comes with
    // null data.
    if (blockSize == 0)
        blockSize = 1;
    auto* block = static_cast<uint8_t*>(allocateMemory(blockSize, heap, tag));
    if (block == nullptr) {
        platform::noticeUser(std::string("the file ") + path + " (" + std::to_string(fileSize) +
                             " bytes) does not fit into the heap it is read into; it was not read");
        return false;
    }
    if (fileSize != 0 && stream.read(block, 0, fileSize) != fileSize) {
        freeMemory(block, heap);
        return false;
    }
    stream.close();
    // The spare bytes can serve as a terminator: 5 file bytes with 1 spare give a block of 6 whose
    // last byte is zero.
    std::memset(block + fileSize, 0, size_t(blockSize - fileSize));
    *data = block;
    *size = fileSize;
    return true;
}

DeviceFileWriter::~DeviceFileWriter() { closeChecked(); }

int32_t DeviceFileWriter::open(const char* path) {
    // Closing the earlier file first matters because m_handle is about to be replaced; its failure
    // state is then dropped.
    closeChecked();
    m_failed = false;
    vxgl::CFileDevice* device = fileDevice();
    if (device == nullptr) {
        m_failed = true;
        return vxgl::kFileErrNoDevice;
    }
    uint64_t handle = 0;
    const int32_t result = device->open(path, kOpenFlags, kPriority, &handle, 0, false);
    if (result != vxgl::kFileOk) {
        m_failed = true;
        return result;
    }
    // Stored only after success, so isOpen stays false when the device refuses the file.
    m_handle = handle;
    return result;
}

bool DeviceFileWriter::closeChecked() {
    if (m_handle != 0) {
        vxgl::CFileDevice* device = fileDevice();
        if (device == nullptr || device->close(&m_handle, false) != vxgl::kFileOk)
            m_failed = true;
        // Cleared even when the close failed, so a second call or the destructor does not close
        // the same handle again.
        m_handle = 0;
    }
    return !m_failed;
}

int32_t DeviceFileWriter::writeByte(uint8_t byte) { return write(&byte, 0, 1) == 1 ? 1 : 0; }

uint64_t DeviceFileWriter::write(const void* buffer, uint64_t offset, uint64_t count) {
    // Nothing to write is not a failure and leaves the writer's state alone.
    if (count == 0)
        return 0;
    vxgl::CFileDevice* device = fileDevice();
    if (m_handle == 0 || device == nullptr || buffer == nullptr) {
        m_failed = true;
        return 0;
    }
    uint64_t written = 0;
    // The device states the count before the transfer runs, so after a failure it says nothing.
    if (device->write(m_handle, static_cast<const uint8_t*>(buffer) + offset, count, &written, false) != vxgl::kFileOk) {
        m_failed = true;
        return 0;
    }
    // A short write returns the real count and also marks the writer, so a caller that ignores the
    // count still learns of it on close.
    if (written != count)
        m_failed = true;
    return written;
}

} // namespace ambrix::fileaccess
