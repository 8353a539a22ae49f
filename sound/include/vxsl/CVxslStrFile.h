// A stream file: the source a stream or track player reads a stream from, either a block of
// memory or a file named by path. Reference-counted by the players that read it, with hooks on
// the first reference and the last release so an owner (a stream set) can live as long as its
// file is read.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class CVxslStrFile {
public:
    // Media kinds.
    static constexpr uint32_t kMediaNone = 0;
    static constexpr uint32_t kMediaOptical = 1;
    static constexpr uint32_t kMediaFixedDisk = 3;
    static constexpr uint32_t kMediaMemory = 4;

    CVxslStrFile() = default;
    virtual ~CVxslStrFile() = default;
    CVxslStrFile(const CVxslStrFile&) = delete;
    CVxslStrFile& operator=(const CVxslStrFile&) = delete;

    // 0, -5 for a null block, -8 when already open.
    int32_t openMemory(const void* memory, uint64_t size);
    // 0, -5 for a null or empty path, -8 when already open. The file is read by the players.
    virtual int32_t openPath(const char* path);
    virtual int32_t close();

    bool isOpen() const { return m_memory != nullptr || !m_path.empty(); }
    bool isMemory() const { return m_memory != nullptr; }
    uint64_t getSize() const { return m_size; }
    const void* getPointer() const { return m_memory; }
    const std::string& getPath() const { return m_path; }
    uint32_t getMediaKind() const { return m_mediaKind; }

    // The first reference calls onFirstReference, the last release onLastRelease.
    uint32_t addRef();
    uint32_t release();
    int32_t getRefCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    virtual void onFirstReference() {}
    virtual void onLastRelease() {}

private:
    std::atomic<int32_t> m_refCount{0};
    const void* m_memory = nullptr;
    uint64_t m_size = 0;
    std::string m_path;
    uint32_t m_mediaKind = kMediaNone;
};
