// A stream set: a small head ("_L1G", "0000", total size, head size, a word, the stream count and
// one offset per stream) and the stream file the streams are read from. The set lives while the
// caller or any player reading its file holds it: the file's first reference takes one on the set
// and its last release drops it.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxsl/CVxslStrFile.h"

namespace vxgl {

class CSoundDevice;

class CSoundStreamset final : public CSafeResource {
public:
    static constexpr uint32_t kHeadFixedSize = 24;

    // The stream file of the set; it keeps the set alive while referenced. A file named by an
    // engine path is recorded by name; its reads answer "no file device" until the engine's file
    // device serves them.
    class CMySoundStreamFile final : public CVxslStrFile {
    public:
        explicit CMySoundStreamFile(CSoundStreamset* set) : m_set(set) {}

        int32_t openEnginePath(const char* path) {
            if (isOpen())
                return kAlreadyOpen;
            if (path == nullptr || *path == '\0')
                return kBadArgument;
            m_path = path;
            m_mediaKind = kMediaEngine;
            return kOk;
        }
        int32_t close(int32_t* sysError = nullptr) override {
            m_path.clear();
            return CVxslStrFile::close(sysError);
        }
        // The engine path an engine file was opened with; empty otherwise.
        const std::string& getPath() const { return m_path; }
        int32_t read(void* destination, uint32_t size, uint64_t offset, int32_t* sysError) override {
            if (m_mediaKind == kMediaEngine) {
                if (sysError != nullptr)
                    *sysError = 0;
                return kNoDevice;
            }
            return CVxslStrFile::read(destination, size, offset, sysError);
        }

    protected:
        void onFirstReference() override { m_set->addRef(); }
        void onLastRelease() override { m_set->release(); }

    private:
        CSoundStreamset* m_set;
        std::string m_path;
    };

    CSoundStreamset(CSoundDevice* device, IMemoryAllocator* allocator, uint8_t* head)
        : m_device(device), m_head(head), m_allocator(allocator), m_file(this) {}

    CSoundDevice* getDevice() const { return m_device; }
    uint32_t getStreamCount() const { return word(20); }
    // Byte offset of stream i from the start of the file; 0 outside the count.
    uint32_t getStreamOffset(uint32_t i) const {
        return i < getStreamCount() ? word(kHeadFixedSize + 4 * i) : 0;
    }
    CMySoundStreamFile* getFile() { return &m_file; }
    const uint8_t* getHead() const { return m_head; }

    void destroySelf() override;

private:
    uint32_t word(uint32_t offset) const;

    CSoundDevice* m_device;
    uint8_t* m_head;
    IMemoryAllocator* m_allocator;
    CMySoundStreamFile m_file;
};

} // namespace vxgl
