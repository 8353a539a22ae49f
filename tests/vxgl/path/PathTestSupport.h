// Shared helpers of the path tests: a thread-safe heap over aligned_alloc that counts its blocks
// and reports a large free block, a stream over a byte image, the fixture meshes built with the
// path data writer, and a fixture that leaves no engine system or clock behind.
#pragma once

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/path/PathEngineHandle.h"
#include "vxgl/system/System.h"

#include "platform/system/Clock.h"

#include "PathDataWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pathtest {

class PathHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        lastCategory = tag.category;
        if (refuse || size > largest)
            return nullptr;
        ++blocks;
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void free(void* pointer) override {
        --blocks;
        std::free(pointer);
    }
    uint64_t getLargestFreeSize() override { return largest; }
    int64_t getUsedBlockCount() override { return blocks; }
    bool isThreadSafe() override { return true; }

    std::atomic<int64_t> blocks{0};
    int16_t lastCategory = 0;
    bool refuse = false;
    uint64_t largest = uint64_t(1) << 30;
};

// A clock whose counter moves by one tick at every reading.
class SteppingClock final : public platform::ClockSource {
public:
    bool counter(int64_t* count) override {
        *count = ++ticks;
        return true;
    }
    bool frequency(int64_t* f) override {
        *f = 10'000'000;
        return true;
    }
    int32_t processClock() override { return 0; }
    int64_t ticks = 0;
};

// 8 cells of 100 x 100 in a row (x 0..800, y 0..100): one corridor, no links.
inline nerithpath::PathDataInput stripInput() {
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(8, 1, 100.0f));
    return input;
}

// Two rows of 6 cells: row 0 (cells 0..5, y 0..100) and row 1 (cells 6..11, y 100..200) are one
// corridor each, joined by links 0..5 at (50 + 100 k, 100) between cells k and k + 6.
inline nerithpath::PathDataInput roomsInput() {
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(6, 2, 100.0f));
    return input;
}

// Two floors of 3 cells in a row, joined by a warp from (250, 50) in cell 2 of floor 0 to (50, 50)
// in cell 3 (the first cell of floor 1).
inline nerithpath::PathDataInput warpInput() {
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(3, 1, 100.0f));
    input.floors.push_back(nerithpath::gridFloor(3, 1, 100.0f));
    input.warps.push_back({2, 250.0f, 50.0f, 3, 50.0f, 50.0f, 0.0f});
    return input;
}

class PathTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (vxgl::CPathEngineHandle* handle : m_handles)
            handle->release();
        while (vxgl::CDX11System* system = vxgl::getSystem())
            system->release();
        platform::setClockSource(nullptr);
    }

    vxgl::CPathEngineHandle* create(const std::vector<uint8_t>& image,
                                    vxgl::S_PATH_ENGINE_PARAM param = {1, 8, -1}) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        vxgl::CPathEngineHandle* handle = vxgl::CPathEngineHandle::create(&stream, &param, &heap, nullptr);
        if (handle != nullptr)
            m_handles.push_back(handle);
        return handle;
    }
    vxgl::CPathEngineHandle* create(const nerithpath::PathDataInput& input,
                                    vxgl::S_PATH_ENGINE_PARAM param = {1, 8, -1}) {
        m_images.push_back(nerithpath::buildPathData(input));
        return create(m_images.back(), param);
    }
    // Releases a handle the fixture made, before the test ends.
    void releaseEarly(vxgl::CPathEngineHandle* handle) {
        std::erase(m_handles, handle);
        handle->release();
    }

    PathHeap heap;
    std::vector<vxgl::CPathEngineHandle*> m_handles;
    std::vector<std::vector<uint8_t>> m_images;
};

// The nodes of a tracker's path as (x, y, cell, link) rows.
struct NodeRow {
    float x, y;
    int32_t cell, link;
};

inline std::vector<NodeRow> nodesOf(const vxgl::CPathTracker& tracker) {
    std::vector<NodeRow> rows;
    if (tracker.getPath() == nullptr)
        return rows;
    for (const vxgl::S_PATH_NODE* n = tracker.getPath()->first; n != nullptr; n = n->next)
        rows.push_back({n->x, n->y, n->cell, n->link});
    return rows;
}

} // namespace pathtest
