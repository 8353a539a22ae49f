// A stream set: a small head ("_L1G", "0000", total size, head size, a word, the stream count and
// one offset per stream) and the stream file the streams are read from (a path, the caller's
// memory, an open engine file, or a copy of the whole set). The set lives while the caller or any
// player reading its file holds it: the file's first reference takes one on the set and its last
// release drops it.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/frontend/SoundStreamFile.h"

namespace vxgl {

class CSoundDevice;

class CSoundStreamset final : public CSafeResource {
public:
    static constexpr uint32_t kHeadFixedSize = 24;

    // The stream file of the set; it keeps the set alive while referenced.
    class CMySoundStreamFile final : public CSoundStreamFile {
    public:
        explicit CMySoundStreamFile(CSoundStreamset* set) : m_set(set) {}

    protected:
        void onFirstReference() override;
        void onLastRelease() override;

    private:
        CSoundStreamset* m_set;
    };

    CSoundStreamset(CSoundDevice* device, IMemoryAllocator* allocator, uint8_t* head)
        : m_device(device), m_head(head), m_allocator(allocator), m_file(this) {}

    CSoundDevice* getDevice() const { return m_device; }
    uint32_t getStreamCount() const { return word(20); }
    // Byte offset of stream i from the start of the file; 0 outside the count.
    uint32_t getStreamOffset(uint32_t i) const { return i < getStreamCount() ? word(kHeadFixedSize + 4 * i) : 0; }
    CMySoundStreamFile* getFile() { return &m_file; }
    const uint8_t* getHead() const { return m_head; }
    // The bytes kept in memory: the head, or the whole set when it has no source of its own.
    uint64_t getKeptSize() const { return m_kept; }

    void destroySelf() override;

    // The head size for a count of streams.
    static constexpr uint64_t getStreamSetHeadSize(uint32_t count) { return kHeadFixedSize + 4ull * count; }

private:
    friend class CSoundDevice;
    uint32_t word(uint32_t offset) const;

    CSoundDevice* m_device;
    uint8_t* m_head;
    IMemoryAllocator* m_allocator;
    CMySoundStreamFile m_file;
    uint64_t m_kept = 0;
};

} // namespace vxgl
