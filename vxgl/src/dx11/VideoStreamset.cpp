// Reading video stream sets.
#include "vxgl/dx11/VideoStreamset.h"

#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Loads a stream set into a single block that holds the object, its head, a table of 64-bit
// entries and a data area. The data area receives either the file's own data or a UTF-16 file name
// for the player to open, and m_holdsData records which. Both public readers share one function
// for the head and table, then fill the data area themselves.
S_ALLOC_TAG movieTag() { return {kMovieAllocCategory, 0, nullptr}; }

// UTF-8 to UTF-16 code units; answers the units written (never more than the bytes read).
size_t convertNameToUtf16(const char* name, size_t length, char16_t* out) {
    size_t written = 0;
    for (size_t i = 0; i < length;) {
        const uint8_t lead = uint8_t(name[i]);
        uint32_t code = lead;
        size_t extra = 0;
        // The lead byte gives the sequence length, tested from the longest down. The bytes E2 82
        // AC carry the bits 2, 2 and 0x2C, which combine to 0x20AC.
        if (lead >= 0xF0) {
            code = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        }
        // A sequence cut off by the end of the name becomes one question mark, and no byte past
        // the end is read.
        if (extra != 0 && i + extra >= length) {
            out[written++] = u'?';
            break;
        }
        for (size_t k = 1; k <= extra; ++k)
            code = code << 6 | (uint8_t(name[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            // Codes above 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, written
            // as D83D DE00.
            code -= 0x10000;
            out[written++] = char16_t(0xD800 | (code >> 10));
            out[written++] = char16_t(0xDC00 | (code & 0x3FF));
        } else {
            out[written++] = char16_t(code);
        }
    }
    return written;
}

} // namespace

// Reads and checks the head and table into a new set with dataRoom bytes behind them (or, with
// roomFromFile, the file's data size). Answers the set with its first reference.
CVideoStreamset* readVideoStreamsetHead(IInputStream* stream, IMemoryAllocator* allocator, uint64_t dataRoom,
                                        bool roomFromFile, uint64_t* dataSize) {
    if (stream == nullptr || allocator == nullptr)
        return nullptr;
    S_VIDEO_STREAMSET_HEAD head{};
    if (stream->read(&head, 0, sizeof head) != sizeof head || head.magic != kVideoStreamsetMagic ||
        head.version != kVideoStreamsetVersion)
        return nullptr;
    // Sizes from the file are checked before they size anything.
    const uint64_t tableEnd = uint64_t(head.headSize) + 8 * uint64_t(head.count);
    // A total size of at least tableEnd also keeps the subtraction below from wrapping around.
    if (head.headSize < kVideoStreamsetHeadBytes || head.totalSize < tableEnd)
        return nullptr;
    const uint64_t data = roomFromFile ? head.totalSize - tableEnd : dataRoom;
    // The data (a UTF-16 file name in the file-name form) starts at an 8-byte boundary behind the
    // table, whatever head size the file gives.
    const uint64_t dataAt = (tableEnd + 7) & ~uint64_t(7);
    // One allocation covers everything, so destroySelf frees the set in one call. A table ending
    // at byte 20 puts the data at byte 24.
    void* memory = allocator->allocateZero(sizeof(CVideoStreamset) + dataAt + data, movieTag());
    if (memory == nullptr)
        return nullptr;
    auto* set = new (memory) CVideoStreamset();
    set->m_allocator = allocator;
    auto* block = reinterpret_cast<uint8_t*>(set + 1);
    set->m_head = reinterpret_cast<S_VIDEO_STREAMSET_HEAD*>(block);
    set->m_data = block + dataAt;
    set->m_dataSize = data;
    std::memcpy(block, &head, sizeof head);
    const uint64_t rest = tableEnd - sizeof head;
    if (rest != 0 && stream->read(block, sizeof head, rest) != rest) {
        // No reference has been counted yet, so the set is taken apart by hand.
        set->~CVideoStreamset();
        allocator->free(memory);
        return nullptr;
    }
    set->addRef();
    if (dataSize != nullptr)
        *dataSize = data;
    return set;
}

void CVideoStreamset::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CVideoStreamset();
    allocator->free(this);
}

int64_t CVideoStreamset::getEntry(uint32_t index) const {
    if (index >= m_head->count)
        return 0;
    int64_t entry;
    // Copied bytewise because the file's head size may leave the table unaligned. An index outside
    // the table gives 0, the same as a stored zero.
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(m_head) + m_head->headSize + 8 * uint64_t(index), 8);
    return entry;
}

const char16_t* CVideoStreamset::getFileName() const {
    // A name needs at least its two-byte terminator, so a smaller data area counts as no name.
    return m_holdsData || m_dataSize < 2 ? nullptr : reinterpret_cast<const char16_t*>(m_data);
}

CVideoStreamset* readVideoStreamset(IInputStream* stream, IMemoryAllocator* allocator) {
    uint64_t dataSize = 0;
    CVideoStreamset* set = readVideoStreamsetHead(stream, allocator, 0, true, &dataSize);
    if (set == nullptr)
        return nullptr;
    if (dataSize != 0 && stream->read(const_cast<uint8_t*>(set->getData()), 0, dataSize) != dataSize) {
        set->release();
        return nullptr;
    }
    set->m_holdsData = true;
    return set;
}

CVideoStreamset* createVideoStreamsetForFile(IInputStream* stream, const char* fileName, IMemoryAllocator* allocator) {
    if (fileName == nullptr)
        return nullptr;
    const size_t length = std::strlen(fileName);
    // Each input byte yields at most one UTF-16 unit, so two bytes per character and two for the
    // terminator suffice: "abc" reserves 8.
    CVideoStreamset* set = readVideoStreamsetHead(stream, allocator, uint64_t(length) * 2 + 2, false, nullptr);
    if (set == nullptr)
        return nullptr;
    auto* name = reinterpret_cast<char16_t*>(const_cast<uint8_t*>(set->getData()));
    name[convertNameToUtf16(fileName, length, name)] = 0;
    set->m_holdsData = false;
    return set;
}

} // namespace vxgl
