// A stream file: the bytes under every streamed sound, either a file on disk read at explicit
// offsets (so several readers on several threads may share one object) or a block of memory that
// already holds the whole file. Reference-counted by the readers and players that use it, with
// hooks on the first reference and the last release so an owner (a stream set) can live as long
// as its file is read. The object never frees a memory block it was given.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/files/Files.h"

class CVxslStrFile {
public:
    // Media kinds; 4 is left to engine-side files.
    static constexpr int32_t kMediaNone = 0;
    static constexpr int32_t kMediaOptical = 1;
    static constexpr int32_t kMediaMemory = 2;
    static constexpr int32_t kMediaFixedDisk = 3;
    static constexpr int32_t kMediaEngine = 4;
    static constexpr int32_t kMediaOther = 5;

    // Result codes.
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kNotOpen = -3;
    static constexpr int32_t kNoDevice = -4;
    static constexpr int32_t kBadArgument = -5;
    static constexpr int32_t kAlreadyOpen = -8;
    static constexpr int32_t kOpenFailed = -9;
    static constexpr int32_t kReadFailed = -10;
    static constexpr int32_t kNotSupported = -11;

    CVxslStrFile();
    virtual ~CVxslStrFile();
    CVxslStrFile(const CVxslStrFile&) = delete;
    CVxslStrFile& operator=(const CVxslStrFile&) = delete;

    // Every operation with a sysError pointer writes 0 there first and the Windows error code of a
    // failed system call.
    virtual int32_t openMemory(const void* data, uint32_t size, int32_t* sysError = nullptr);
    virtual int32_t openFileW(const platform::WCHAR* path, int32_t* sysError = nullptr);
    virtual int32_t openFileA(const char* path, int32_t* sysError = nullptr);
    virtual int32_t close(int32_t* sysError = nullptr);
    virtual int32_t read(void* destination, uint32_t size, uint64_t offset, int32_t* sysError = nullptr);
    virtual uint64_t getSize() const { return m_size; }
    // The byte at the offset of a memory file; null for a disk file.
    virtual const uint8_t* getPointer(uint64_t offset) const;
    virtual int32_t getMediaKind() const { return m_mediaKind; }
    virtual bool isOpen() const { return m_mediaKind != kMediaNone; }
    virtual bool isReferenced() const { return m_refCount.load(std::memory_order_acquire) > 0; }
    virtual bool isMemory() const { return m_mediaKind == kMediaMemory; }
    virtual int32_t getReadState() const { return 2; }
    virtual bool isReadBusy() const { return false; }
    virtual int32_t setReadPriority(int32_t) { return kNotSupported; }
    virtual int32_t reservedOperation() { return kNotSupported; }

    // The first reference calls onFirstReference, the last release onLastRelease; both answer the
    // new count.
    int32_t addRef();
    int32_t release();
    int32_t getRefCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    virtual void onFirstReference() {}
    virtual void onLastRelease() {}

    uint64_t m_size = 0;
    const uint8_t* m_memory = nullptr;
    int32_t m_mediaKind = kMediaNone;
    platform::FileHandle m_handle = platform::kInvalidFileHandle;

private:
    int32_t openWide(const platform::WCHAR* path, int32_t* sysError);

    std::atomic<int32_t> m_refCount{0};
};
