// Shared helpers of the engine-system tests: an engine block, a thread-safe heap that records its
// calls and can be told to fail, and a fixture that leaves no system or test hook behind.
#pragma once

#include "vxgl/system/Log.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

#include "platform/system/Clock.h"
#include "platform/system/Cpu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace enginetest {

inline constexpr uint64_t kEngineBlockBytes = 2u << 20;

// A descriptor without a file device, for tests that do not look at the device.
inline const vxgl::S_SYSTEM_DESC kNoDeviceDesc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};

// A CMemoryAllocator behind a mutex that remembers the size of the last allocation, can refuse
// allocations of one size, and lets a test wait for its block count to reach a value.
class TestHeap final : public vxgl::IMemoryAllocator {
public:
    explicit TestHeap(bool threadSafe = true, uint64_t bytes = 1u << 20)
        : m_memory(bytes), m_threadSafe(threadSafe) {
        m_heap.init(m_memory.data(), bytes, 4, 4, 16);
    }

    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        std::lock_guard lock(m_mutex);
        m_lastSize = size;
        m_lastCategory = tag.category;
        ++m_allocations;
        if (size == m_refusedSize)
            return nullptr;
        return m_heap.allocate(size, tag);
    }
    void free(void* pointer) override {
        // Notify under the lock: a waiter may return and destroy the heap right after.
        std::lock_guard lock(m_mutex);
        m_heap.free(pointer);
        m_changed.notify_all();
    }
    int64_t getUsedBlockCount() override {
        std::lock_guard lock(m_mutex);
        return m_heap.getUsedBlockCount();
    }
    uint64_t getBlockSize(const void* pointer) override {
        std::lock_guard lock(m_mutex);
        return m_heap.getBlockSize(pointer);
    }
    bool isThreadSafe() override { return m_threadSafe; }
    vxgl::IMemoryAllocator* getBaseAllocator() override { return &m_heap; }

    void refuseSize(uint64_t size) {
        std::lock_guard lock(m_mutex);
        m_refusedSize = size;
    }
    uint64_t lastSize() {
        std::lock_guard lock(m_mutex);
        return m_lastSize;
    }
    int16_t lastCategory() {
        std::lock_guard lock(m_mutex);
        return m_lastCategory;
    }
    uint64_t allocationCalls() {
        std::lock_guard lock(m_mutex);
        return m_allocations;
    }
    // True once the heap holds count blocks; gives up after a generous limit so a fault fails
    // the test instead of hanging it.
    bool waitForUsedBlocks(int64_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_heap.getUsedBlockCount() == count; });
    }

private:
    std::vector<unsigned char> m_memory;
    vxgl::CMemoryAllocator m_heap;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_threadSafe;
    uint64_t m_refusedSize = UINT64_MAX;
    uint64_t m_lastSize = 0;
    int16_t m_lastCategory = 0;
    uint64_t m_allocations = 0;
};

// Restores the clock, the processor, the log settings, and releases whatever system a test left.
class EngineTest : public ::testing::Test {
protected:
    void TearDown() override {
        while (vxgl::CDX11System* system = vxgl::getSystem())
            system->release();
        platform::setClockSource(nullptr);
        platform::setCpuidSource(nullptr);
        vxgl::setLogWriter(nullptr);
        vxgl::setLogLockHook(nullptr);
        vxgl::setLogFlags(m_savedLogFlags);
    }

    vxgl::CDX11System* createOverBlock(const vxgl::S_SYSTEM_DESC* desc = &kNoDeviceDesc) {
        return vxgl::createSystem(m_block.data(), m_block.size(), desc);
    }

    std::vector<unsigned char> m_block = std::vector<unsigned char>(kEngineBlockBytes);
    uint32_t m_savedLogFlags = vxgl::getLogFlags();
};

} // namespace enginetest
