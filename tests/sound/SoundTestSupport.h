// Shared by the sound tests: an engine system for the resource counts and allocator, a heap that
// counts its live blocks so leaks show, and a fixture that starts each test with an empty call
// log and a working audio output.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/Audio.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/SoundDevice.h"
#include "vxgl/system/System.h"
#include "vxsl/SoundCallLog.h"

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

// An engine system over a private block for the lifetime of the object.
class EngineSystemScope {
public:
    EngineSystemScope() {
        m_block = std::malloc(kBlockBytes);
        const vxgl::S_SYSTEM_DESC desc(vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr);
        m_system = vxgl::createSystem(m_block, kBlockBytes, &desc);
    }
    ~EngineSystemScope() {
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
    }
    bool ok() const { return m_system != nullptr; }

private:
    static constexpr uint64_t kBlockBytes = 2u << 20;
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
