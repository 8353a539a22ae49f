// The input stream most of the game reads files with: open takes the file whole into one
// VXGL-System heap buffer, from the first pack archive that holds the name or else from the disk,
// and reads are then served from memory.
#pragma once

#include <cstdint>

#include "vxgl/file/SimpleFileStream.h"
#include "vxgl/file/Stream.h"

namespace ambrix {

class AXBufferedFileInputStreamMemory : public vxgl::IInputStream {
public:
    static constexpr uint32_t kDefaultFlags = 0;
    static constexpr int32_t kDefaultPriority = 2;

    AXBufferedFileInputStreamMemory() = default;
    ~AXBufferedFileInputStreamMemory() override;
    AXBufferedFileInputStreamMemory(const AXBufferedFileInputStreamMemory&) = delete;
    AXBufferedFileInputStreamMemory& operator=(const AXBufferedFileInputStreamMemory&) = delete;

    // Reads the whole file; true when data is available. False for a name in no archive and not
    // on disk, an empty file (isOpened still true then), a failed allocation or a short read.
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

    // Counts every open in the process (diagnostics).
    static uint32_t getOpenCount();
    static void resetOpenCount();

private:
    vxgl::CSimpleFileInputStream m_file;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    uint8_t* m_data = nullptr;
    bool m_opened = false;
    int32_t m_archiveMode = 0;
};

} // namespace ambrix
