// Whole-file reads into memory, archives first.
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"

#include <atomic>
#include <cstring>
#include <string>

#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "platform/system/Debug.h"

namespace ambrix {

namespace {
// Loads a whole file into one memory block and then serves reads and position changes from that
// block. open looks in the mounted archives first and falls back to a file on the device; either
// way the bytes end in m_data with their length in m_size. The position calls keep m_position at
// or below m_size, which the unsigned subtractions in skip, read and seek rely on. close frees the
// block and resets all three, and both open and the destructor run it.
std::atomic<uint32_t> g_openCount{0};
vxgl::IMemoryAllocator* dataHeap() { return getHeapByKind(HEAP_KIND_VXGL_SYSTEM); }

// True (with one line naming the file) when a file of size bytes is refused for its size.
bool refusedForSize(const char* name, uint64_t size, uint64_t limit, bool copiedToDefaultHeap) {
    if (size > limit) {
        platform::noticeUser(std::string("the file ") + name + " is " + std::to_string(size) +
                             " bytes, more than the " + std::to_string(limit) +
                             " bytes its reader takes; it was not read");
        return true;
    }
    // The second test matters to readers that copy the bytes into the default heap later. A size
    // of 0 needs no room and passes.
    if (copiedToDefaultHeap && size != 0 && !defaultHeapCanTake(size)) {
        platform::noticeUser(std::string("the file ") + name + " (" + std::to_string(size) +
                             " bytes) does not fit into the User heap now; it was not read");
        return true;
    }
    return false;
}
} // namespace

uint32_t AXBufferedFileInputStreamMemory::getOpenCount() { return g_openCount.load(); }

AXBufferedFileInputStreamMemory::~AXBufferedFileInputStreamMemory() { close(); }

bool AXBufferedFileInputStreamMemory::open(const char* name, uint32_t flags, int32_t priority, void* user) {
    // Counts calls, so failed opens and null names are included.
    g_openCount.fetch_add(1);
    // Frees the block of an earlier open first; otherwise m_data would be overwritten and its
    // memory lost.
    close();
    m_opened = false;
    m_refusedSize = 0;
    if (name == nullptr)
        return false;
    if (isAnyArchiveMounted()) {
        // The entry's size comes from the directory, so a refused entry is never read.
        if (const uint64_t archived = existsInArchives(name);
            refusedForSize(name, archived, m_sizeLimit, m_copiedToDefaultHeap)) {
            m_refusedSize = archived;
            return false;
        }
        uint64_t size = 0;
        int32_t mode = 0;
        if (uint8_t* data = findInArchives(name, &size, &mode)) {
            // The block now belongs to this stream, and close returns it to dataHeap(), so it has
            // to come from that heap.
            m_data = data;
            m_size = size;
            m_archiveMode = mode;
            m_opened = true;
            return true;
        }
    }
    if (!fileExists(name))
        return false;
    bool result = false;
    if (m_file.open(name, flags, priority, 0)) {
        // Stays set for an empty file, although open then returns false: m_opened tells an empty
        // file from one that was refused or could not be opened.
        m_opened = true;
        const uint64_t size = m_file.getSize();
        vxgl::IMemoryAllocator* heap = dataHeap();
        if (refusedForSize(name, size, m_sizeLimit, m_copiedToDefaultHeap)) {
            // Not opened: a refused file is no empty one.
            m_opened = false;
            m_refusedSize = size;
        } else if (size != 0 && heap != nullptr) {
            auto* data = static_cast<uint8_t*>(allocateMemory(size, heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW}));
            if (data == nullptr)
                platform::noticeUser(std::string("the file ") + name + " (" + std::to_string(size) +
                                     " bytes) does not fit into the VXGL-System heap; it was not read");
            if (data != nullptr) {
                uint64_t done = 0;
                // A read may deliver less than asked, so it repeats from the offset reached. A
                // result of 0 ends the loop and keeps it from spinning.
                while (done < size) {
                    const uint64_t got = m_file.read(data, done, size - done);
                    if (got == 0)
                        break;
                    done += got;
                }
                // Only a complete file is published in m_data; a short one is freed and open
                // fails.
                if (done == size) {
                    m_data = data;
                    m_size = size;
                    result = true;
                } else {
                    freeMemory(data, heap);
                }
            }
        }
    }
    // The bytes are in memory by now, so the device file is not kept open.
    m_file.close();
    return result;
}

void AXBufferedFileInputStreamMemory::close() {
    m_file.close();
    if (m_data != nullptr)
        freeMemory(m_data, dataHeap());
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}

uint64_t AXBufferedFileInputStreamMemory::skip(uint64_t count) {
    const uint64_t left = m_size - m_position;
    const uint64_t moved = count < left ? count : left;
    m_position += moved;
    return moved;
}

int32_t AXBufferedFileInputStreamMemory::readByte(uint8_t* byte) { return int32_t(read(byte, 0, 1)); }

uint64_t AXBufferedFileInputStreamMemory::read(void* buffer, uint64_t offset, uint64_t count) {
    // All or nothing: with 2 bytes left, a request for 4 returns 0 and leaves the position alone.
    if (m_data == nullptr || buffer == nullptr || count > m_size - m_position)
        return 0;
    std::memcpy(static_cast<uint8_t*>(buffer) + offset, m_data + m_position, count);
    m_position += count;
    return count;
}

uint64_t AXBufferedFileInputStreamMemory::setPosition(uint64_t position) {
    m_position = position < m_size ? position : m_size;
    return m_position;
}

int32_t AXBufferedFileInputStreamMemory::seek(int64_t offset, int32_t origin) {
    switch (origin) {
    case 0:
        m_position = 0;
        break;
    case 1:
        if (offset < 0) {
            // Negating in unsigned arithmetic also holds for the lowest int64_t, whose positive
            // value does not fit the signed type. From position 5, an offset of -8 stops at 0.
            const uint64_t back = uint64_t(0) - uint64_t(offset);
            m_position = back > m_position ? 0 : m_position - back;
        } else {
            // Compares with the bytes left before adding, so a huge offset ends at m_size and
            // cannot wrap.
            setPosition(uint64_t(offset) > m_size - m_position ? m_size : m_position + uint64_t(offset));
        }
        break;
    case 2:
        m_position = m_size != 0 ? m_size - 1 : 0;
        break;
    default:
        break;
    }
    return 0;
}

} // namespace ambrix
