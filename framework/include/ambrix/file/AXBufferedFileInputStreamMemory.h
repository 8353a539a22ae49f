// The input stream most of the game reads files with: open takes the file whole into one
// VXGL-System heap buffer, from the first pack archive that holds the name or else from the disk,
// and reads are then served from memory. A file larger than the stream's size limit is refused
// before anything is allocated for it, with one line naming the file, its size and the limit.
#pragma once

#include <cstdint>

#include "vxgl/file/SimpleFileStream.h"
#include "vxgl/file/Stream.h"

namespace ambrix {

class AXBufferedFileInputStreamMemory : public vxgl::IInputStream {
public:
    static constexpr uint32_t kDefaultFlags = 0;
    static constexpr int32_t kDefaultPriority = 2;
    // The default size limit: a quarter of the VXGL-System heap (1,126 MiB) the data goes into, so
    // one file cannot take the memory the engine's own blocks live in. Readers that copy the bytes
    // into a smaller heap set a lower limit (setSizeLimit).
    static constexpr uint64_t kDefaultMaxFileBytes = 256ull << 20;

    AXBufferedFileInputStreamMemory() = default;
    ~AXBufferedFileInputStreamMemory() override;
    AXBufferedFileInputStreamMemory(const AXBufferedFileInputStreamMemory&) = delete;
    AXBufferedFileInputStreamMemory& operator=(const AXBufferedFileInputStreamMemory&) = delete;

    // Reads the whole file; true when data is available. False for a name in no archive and not
    // on disk, an empty file (isOpened still true then), a file larger than the size limit
    // (getRefusedSize then answers its size; isOpened is false), a failed allocation or a short
    // read. A refused size or a failed allocation is told in one line naming the file.
    bool open(const char* name, uint32_t flags = kDefaultFlags, int32_t priority = kDefaultPriority,
              void* user = nullptr);
    // Frees the data; size and position become 0. isOpened keeps its value.
    void close() override;
    // Moves forward by at most the bytes left; answers the distance moved.
    uint64_t skip(uint64_t count) override;
    int32_t readByte(uint8_t* byte) override;
    // All count bytes or nothing: a request past the end answers 0 and leaves the position.
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override;

    uint64_t getSize() const { return m_size; }
    const uint8_t* getData() const { return m_data; }
    uint64_t getPosition() const { return m_position; }
    // Sets the position, held to the size; answers the position set.
    uint64_t setPosition(uint64_t position);
    // Origin 0: to the start; 1: by offset from the position (held to 0..size); 2: to the last
    // byte (0 for an empty file). The offset is used by origin 1 only. Answers 0.
    int32_t seek(int64_t offset, int32_t origin);
    bool isOpened() const { return m_opened; }
    int32_t getArchiveMode() const { return m_archiveMode; }

    // The largest file open takes (kDefaultMaxFileBytes until set); applies from the next open.
    void setSizeLimit(uint64_t bytes) { m_sizeLimit = bytes; }
    uint64_t getSizeLimit() const { return m_sizeLimit; }
    // For readers that copy the bytes into operator new's heap: open also refuses (as above) a
    // file whose size that heap has no free block for at the time.
    void setCopiedToDefaultHeap(bool copied) { m_copiedToDefaultHeap = copied; }
    // The size of the file the last open refused for its size; 0 otherwise.
    uint64_t getRefusedSize() const { return m_refusedSize; }

    // Counts every open in the process (diagnostics).
    static uint32_t getOpenCount();

private:
    vxgl::CSimpleFileInputStream m_file;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    uint8_t* m_data = nullptr;
    uint64_t m_sizeLimit = kDefaultMaxFileBytes;
    uint64_t m_refusedSize = 0;
    bool m_copiedToDefaultHeap = false;
    bool m_opened = false;
    int32_t m_archiveMode = 0;
};

} // namespace ambrix
