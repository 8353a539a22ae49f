// The engine's file-object interface and its implementation over one request of the engine file
// device. Every operation answers a device result code; without a handle most answer -19 and
// without a device -12.
#pragma once

#include "vxgl/file/FileDeviceTypes.h"

#include <cstdint>

namespace vxgl {

class IFile {
public:
    virtual ~IFile() = default;
    virtual int32_t close(bool noWait) = 0;
    virtual int32_t abortAndClose() = 0;
    virtual int32_t read(void* buffer, uint64_t count, uint64_t* countRead, bool noWait) = 0;
    virtual int32_t write(const void* buffer, uint64_t count, uint64_t* countWritten, bool noWait) = 0;
    virtual int32_t cancel(bool noWait) = 0;
    virtual int32_t clearError() = 0;
    virtual int32_t getState(int32_t* error) = 0;
    virtual int32_t wait(int32_t* state) = 0;
    virtual int32_t seek(int64_t offset, int32_t origin, uint64_t* position) = 0;
    virtual int32_t rewind() { return seek(0, kSeekStart, nullptr); }
    virtual int32_t seekToEnd() { return seek(0, kSeekEnd, nullptr); }
    virtual int32_t setPriority(int32_t priority) = 0;
    virtual uint64_t getSize() = 0;
    virtual uint64_t getPosition() = 0;
    virtual int32_t getPriority() = 0;
};

class CNormalFile : public IFile {
public:
    // Aborts and closes whatever is still open.
    ~CNormalFile() override;

    int32_t close(bool noWait) override;
    int32_t abortAndClose() override;
    int32_t read(void* buffer, uint64_t count, uint64_t* countRead, bool noWait) override;
    int32_t write(const void* buffer, uint64_t count, uint64_t* countWritten, bool noWait) override;
    int32_t cancel(bool noWait) override;
    int32_t clearError() override;
    int32_t getState(int32_t* error) override;
    int32_t wait(int32_t* state) override;
    // Clamped to the file's size.
    int32_t seek(int64_t offset, int32_t origin, uint64_t* position) override;
    int32_t setPriority(int32_t priority) override;
    uint64_t getSize() override;
    uint64_t getPosition() override;
    int32_t getPriority() override;

    // -11 while the held handle is not idle; otherwise drops it and opens path into it.
    virtual int32_t open(const char* path, uint32_t flags, int32_t priority, uint32_t word, bool noWait);
    virtual int32_t openSubRange(CNormalFile& source, uint64_t offset, uint64_t length, uint32_t flags,
                                 int32_t priority);
    virtual int32_t flush(bool noWait);
    virtual int32_t getInfo(S_FILE_INFO* info);
    // Bytes of the file the disc cache holds.
    virtual int32_t getCachedLength(uint64_t* length, bool touch);

    int32_t attachHandle(uint64_t handle);
    uint64_t detachHandle();
    uint64_t getHandle() const { return m_handle; }

private:
    bool heldHandleBusy();

    uint64_t m_handle = 0;
};

} // namespace vxgl
