// A video stream set: a small container (magic "SV1G", version "0000") with a table of stream base
// positions followed by either the movie's bytes or, for a set made to name a movie file, that
// file's name in UTF-16. One allocation holds the object, the head, the table and the data area.
#pragma once

#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

#include <cstdint>

namespace vxgl {

struct S_VIDEO_STREAMSET_HEAD {
    uint32_t magic;
    uint32_t version;
    uint32_t totalSize;
    // Offset of the entry table.
    uint32_t headSize;
    uint32_t unused;
    uint32_t count;
};

inline constexpr uint32_t kVideoStreamsetMagic = 0x47315653;
inline constexpr uint32_t kVideoStreamsetVersion = 0x30303030;
inline constexpr uint32_t kVideoStreamsetHeadBytes = 24;
// Allocation tag category of movie objects.
inline constexpr int16_t kMovieAllocCategory = 19;

class CVideoStreamset final : public CResource {
public:
    void destroySelf() override;

    const S_VIDEO_STREAMSET_HEAD& getHead() const { return *m_head; }
    uint32_t getCount() const { return m_head->count; }
    // The base position of stream index; 0 outside the table.
    int64_t getEntry(uint32_t index) const;
    bool holdsData() const { return m_holdsData; }
    const uint8_t* getData() const { return m_data; }
    uint64_t getDataSize() const { return m_dataSize; }
    // The file name a set that holds no data names (UTF-16, zero-terminated); null otherwise.
    const char16_t* getFileName() const;

private:
    friend CVideoStreamset* readVideoStreamsetHead(IInputStream*, IMemoryAllocator*, uint64_t, bool, uint64_t*);
    friend CVideoStreamset* readVideoStreamset(IInputStream*, IMemoryAllocator*);
    friend CVideoStreamset* createVideoStreamsetForFile(IInputStream*, const char*, IMemoryAllocator*);
    CVideoStreamset() = default;
    ~CVideoStreamset() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    S_VIDEO_STREAMSET_HEAD* m_head = nullptr;
    uint8_t* m_data = nullptr;
    bool m_holdsData = false;
    uint64_t m_dataSize = 0;
};

// Reads head, table and movie data; the set holds data. Null for a short read, a wrong magic or
// version, a head size below 24 bytes, a total size below the head and table, or no memory.
CVideoStreamset* readVideoStreamset(IInputStream* stream, IMemoryAllocator* allocator);
// Reads head and table; the data area holds the file name (UTF-8) converted to UTF-16.
CVideoStreamset* createVideoStreamsetForFile(IInputStream* stream, const char* fileName, IMemoryAllocator* allocator);

} // namespace vxgl
