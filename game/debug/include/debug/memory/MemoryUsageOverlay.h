// A debug display of the seven memory heaps: for each heap it finds where the free memory lies by
// allocating it away in large blocks and giving it back, then draws one bar per heap (used
// stretches red, free blocks green) with a label of the free size, the lowest free size seen and
// the capacity in megabytes.
//
// The probe makes other threads' allocations fail while it holds the free memory, so it runs only
// behind the explicit enable switch, which nothing in a normal run sets; with the switch off the
// overlay only samples the heaps. Nothing in the running game creates the overlay.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace vxgl {
class IMemoryAllocator;
}

// Where the overlay draws: quads in screen pixels and the label line.
class IMemoryOverlayCanvas {
public:
    virtual ~IMemoryOverlayCanvas() = default;
    virtual void drawQuad(float x0, float top, float x1, float bottom, uint32_t rgba) = 0;
    virtual void drawLabel(const char* text, int32_t x, int32_t y, int32_t width) = 0;
};

class MemoryUsageOverlay {
public:
    static constexpr int kRowCount = 7;
    static constexpr int kMaxBlocks = 4096;
    static constexpr int kMaxQuadsPerRow = 1024;
    // The halving stops below this step: smaller free areas are never found.
    static constexpr uint64_t kSmallestStep = 0x20000;
    static constexpr int kRowHeight = 16;
    static constexpr int kLabelWidth = 640;
    static constexpr uint32_t kUsedColour = 0xFF000080u;  // (255, 0, 0, 128) as RGBA
    static constexpr uint32_t kFreeColour = 0x00FF0080u;  // (0, 255, 0, 128)
    // One gibibyte spans the screen width less 16 pixels.
    static constexpr double kBytesAcross = 1073741824.0;

    struct FreeBlock {
        uint64_t offset = 0;
        uint32_t size = 0;
    };
    struct HeapUsageSample {
        std::vector<FreeBlock> blocks;
        uint64_t base = 0;
        uint32_t capacity = 0;
        uint32_t free = 0;
        uint32_t freeAgain = 0;
    };
    // A row's heap and the start of its memory.
    struct HeapRow {
        vxgl::IMemoryAllocator* allocator = nullptr;
        uint64_t base = 0;
    };
    // Answers the heap of a row; the default is the framework's heaps.
    using RowSource = HeapRow (*)(int row);
    // Whether the resource loader has nothing pending; the default asks its three channels.
    using LoaderIdle = bool (*)();

    static const char* heapName(int row);

    void initialize();
    void release();

    // Samples every row and, when enabled, probes and draws them; nothing while a load is pending.
    void draw(IMemoryOverlayCanvas& canvas, int32_t screenWidth, int32_t screenHeight);
    void drawHeap(int row, IMemoryOverlayCanvas& canvas, int32_t screenWidth, int32_t screenHeight);
    // The probed total (enabled) or the sampled free size (not enabled).
    uint32_t gatherFreeBlocks(HeapUsageSample& sample, int row);
    void sampleHeap(int row, HeapUsageSample& sample);
    uint32_t findLargestAllocatable(int row, uint64_t start);
    void* probeAllocate(int row, uint64_t size);
    void probeFree(int row, void* pointer);

    bool enabled = false;
    uint32_t lowestFree[kRowCount] = {};
    RowSource rowSource = nullptr;
    LoaderIdle loaderIdle = nullptr;

private:
    HeapRow rowOf(int row) const;

    std::mutex m_lock;
    bool m_initialized = false;
};
