// A stream file of the engine: the sound library's stream file served either from a block of
// memory or from a file opened through the engine's file device (by path, as a region of another
// open file, or attached to a file someone else keeps open). Reads from disk go through the
// device at explicit offsets, so the sound library's reader threads may share one object.
#pragma once

#include <cstdint>

#include "vxsl/streams/CVxslStrFile.h"

namespace vxgl {

class CFileDevice;

class CSoundStreamFile : public CVxslStrFile {
public:
    // Open flags and the priority class a path is opened with.
    static constexpr uint32_t kOpenFlags = 0x1;
    static constexpr uint32_t kOpenFlagsWithSize = 0x101;
    static constexpr int32_t kPriorityClass = 5;

    CSoundStreamFile() = default;
    // Forgets the engine file without closing it: closing is for close() or the owner.
    ~CSoundStreamFile() override;

    int32_t openFileW(const platform::WCHAR* path, int32_t* sysError = nullptr) override;
    int32_t openFileA(const char* path, int32_t* sysError = nullptr) override;
    int32_t close(int32_t* sysError = nullptr) override;
    int32_t read(void* destination, uint32_t size, uint64_t offset, int32_t* sysError = nullptr) override;
    bool isOpen() const override { return m_memory != nullptr || m_fileHandle != 0; }
    int32_t getReadState() const override;
    bool isReadBusy() const override { return false; }
    int32_t setReadPriority(int32_t level) override;
    int32_t reservedOperation() override { return kNotSupported; }

    // A region of an open engine file as this file: size bytes from offset.
    int32_t openRegion(uint64_t parent, uint64_t offset, uint64_t size, int32_t* sysError = nullptr);
    // Opens the path through the file device; a size hint of 0 takes the file's size.
    int32_t openPath(const char* path, uint32_t flags, int32_t priorityClass, uint64_t sizeHint,
                     int32_t* sysError = nullptr);
    // Serves reads from an engine file the caller keeps open (and closes).
    int32_t attach(uint64_t handle);
    uint64_t getFileHandle() const { return m_fileHandle; }
    // The engine path the file was opened by; empty for memory, regions and attached files.
    const char* getPath() const { return m_path; }
    bool isAttached() const { return m_attached; }
    // Drops the handle and the pointers without closing anything.
    void forget();

    // The Windows error number a file device result stands for.
    static int32_t systemErrorOf(int32_t deviceResult);

private:
    static CFileDevice* fileDevice();
    int32_t takeOpenedHandle(CFileDevice* device, uint64_t handle, uint64_t sizeHint);

    uint64_t m_fileHandle = 0;
    bool m_attached = false;
    char m_path[260] = {}; // for reopening a handle the device reports failed
    uint32_t m_openFlags = 0;
    int32_t m_priority = 0;
};

} // namespace vxgl
