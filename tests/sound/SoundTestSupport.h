// Shared by the sound tests: an engine system for the resource counts and allocator, a heap that
// counts its live blocks so leaks show, and a fixture that starts each test with an empty call
// log and a working audio output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../platform/TempFolder.h"

#include "platform/audio/Audio.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/system/System.h"
#include "sound/SoundCallRecorder.h"

namespace soundtest {

class CountingHeap final : public vxgl::IMemoryAllocator {
public:
    explicit CountingHeap(bool threadSafe = true) : m_threadSafe(threadSafe) {}
    ~CountingHeap() override {
        for (void* block : m_blocks)
            std::free(block);
    }

    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lastCategory = tag.category;
        if (m_failAll)
            return nullptr;
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        m_blocks.insert(block);
        return block;
    }
    void free(void* pointer) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_blocks.erase(pointer) != 0)
            std::free(pointer);
    }
    bool isThreadSafe() override { return m_threadSafe; }

    size_t liveBlocks() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_blocks.size();
    }
    int16_t lastCategory() const { return m_lastCategory; }
    void failAll(bool fail) { m_failAll = fail; }

private:
    std::mutex m_mutex;
    std::set<void*> m_blocks;
    bool m_threadSafe;
    bool m_failAll = false;
    int16_t m_lastCategory = 0;
};

// A fresh temporary folder mounted under the given aliases on a file device (the engine system's
// when none is given), for stream and bank files the sound code opens by engine path.
class MountedSoundFolder {
public:
    explicit MountedSoundFolder(vxgl::CFileDevice* device = nullptr,
                                std::vector<const char*> aliases = {"ROOT:", "DISC:", "RES:"}) {
        if (device == nullptr && vxgl::getSystem() != nullptr)
            device = vxgl::getSystem()->getFileDevice();
        if (device == nullptr)
            return;
        m_mounted = true;
        // Each alias has a subfolder of its name, so a native path tells which alias it came by.
        for (const char* alias : aliases) {
            const std::string name(alias, std::strlen(alias) - 1);
            std::filesystem::create_directories(m_folder.path() / name);
            std::string root = "Z:" + (m_folder.path() / name).string();
            std::replace(root.begin(), root.end(), '/', '\\');
            const bool registered = device->registerAlias(root.c_str(), alias, 0) == vxgl::kFileOk;
            m_mounted = m_mounted && registered;
        }
    }
    bool ok() const { return m_mounted; }
    // Writes a file by engine path ("DISC:Sound/BGM/a.vvs"); a name without an alias is ROOT:'s.
    void writeEngineFile(const std::string& enginePath, const std::vector<uint8_t>& bytes) const {
        const size_t colon = enginePath.find(':');
        const std::filesystem::path path =
            colon == std::string::npos ? m_folder.path() / "ROOT" / enginePath
                                       : m_folder.path() / enginePath.substr(0, colon) / enginePath.substr(colon + 1);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void writeRootFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        writeEngineFile("ROOT:" + name, bytes);
    }
    // The engine path of a native path below the folder ("DISC:Sound/BGM/a.vvs"); the path as it
    // is when it lies elsewhere.
    static std::string enginePathOf(const std::string& native) {
        for (const char* alias : {"ROOT", "DISC", "RES"}) {
            const std::string marker = std::string("\\") + alias + "\\";
            const size_t at = native.rfind(marker);
            if (at == std::string::npos)
                continue;
            std::string rest = native.substr(at + marker.size());
            std::replace(rest.begin(), rest.end(), '\\', '/');
            return std::string(alias) + ":" + rest;
        }
        return native;
    }

private:
    nerith_test::TempFolder m_folder;
    bool m_mounted = false;
};

// An engine system over a private block for the lifetime of the object, whose file device mounts
// a fresh temporary folder as "ROOT:", "DISC:" and "RES:".
class EngineSystemScope {
public:
    EngineSystemScope() {
        m_block = std::malloc(kBlockBytes);
        // Fixed disk on the current drive, 12 requests, 7 mounts.
        const vxgl::S_SYSTEM_DESC desc(vxgl::S_FILE_DEVICE_CONFIG(0x20002, 12, 7, 1, 0, 0), nullptr);
        m_system = vxgl::createSystem(m_block, kBlockBytes, &desc);
        if (m_system != nullptr) {
            m_folder = std::make_unique<MountedSoundFolder>(m_system->getFileDevice());
            if (!m_folder->ok()) {
                m_system->release();
                m_system = nullptr;
            }
        }
    }
    void writeRootFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        m_folder->writeRootFile(name, bytes);
    }
    void writeEngineFile(const std::string& enginePath, const std::vector<uint8_t>& bytes) const {
        m_folder->writeEngineFile(enginePath, bytes);
    }
    ~EngineSystemScope() {
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
    }
    bool ok() const { return m_system != nullptr; }

private:
    static constexpr uint64_t kBlockBytes = 8u << 20;
    std::unique_ptr<MountedSoundFolder> m_folder;
    void* m_block;
    vxgl::CDX11System* m_system;
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_system.ok());
        platform::resetAudioFaults();
        platform::setAudioPacing(platform::AudioPacing::manual);
        vxsl::setSoundCallRecording(true);
        vxsl::clearSoundCalls();
    }
    void TearDown() override {
        platform::resetAudioFaults();
        vxsl::setSoundCallRecording(false);
    }

    // Sound device 0 over the test's heap with the core flags given; eight stream slots by default.
    vxgl::CSoundDevice* createDevice(uint32_t coreFlags = VXSL_DEVICE_EIGHT_STREAM_SLOTS) {
        vxgl::S_SOUND_DEVICE_DESC desc;
        desc.coreFlags = coreFlags;
        return vxgl::createSoundDevice(0, desc, &m_heap);
    }

    EngineSystemScope m_system;
    CountingHeap m_heap;
};

} // namespace soundtest
