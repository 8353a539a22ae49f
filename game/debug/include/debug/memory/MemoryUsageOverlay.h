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
#include <vector>

namespace vxgl {
class IMemoryAllocator;
class CDX11CriticalSection;
class CDX11SynergisticGraphicsContext;
} // namespace vxgl

// Where the overlay draws: quads in screen pixels and the label line. beginRow comes before the
// quads of each row.
class IMemoryOverlayCanvas {
public:
    virtual ~IMemoryOverlayCanvas() = default;
    virtual void beginRow() {}
    virtual void drawQuad(float x0, float top, float x1, float bottom, uint32_t rgba) = 0;
    virtual void drawLabel(const char* text, int32_t x, int32_t y, int32_t width) = 0;
};

// The overlay on a recording context: each row selects 2D program 0, each stretch is one
// single-colour quad with the corners (x0, top), (x1, top), (x0, bottom), (x1, bottom) and depth
// word 0. The graphics device has no debug text writer, so labels are dropped.
class MemoryOverlayContextCanvas final : public IMemoryOverlayCanvas {
public:
    // The 2D program the overlay's quads are drawn with: kind 0, the plain vertex colour.
    static constexpr uint32_t kDefaultProgram = 0;

    explicit MemoryOverlayContextCanvas(vxgl::CDX11SynergisticGraphicsContext& context) : m_context(context) {}

    void beginRow() override;
    void drawQuad(float x0, float top, float x1, float bottom, uint32_t rgba) override;
    void drawLabel(const char*, int32_t, int32_t, int32_t) override {}

    // The overlay's (r, g, b, a) word, red in the top byte, as the device's vertex colour (red in
    // the lowest byte).
    static uint32_t toVertexColour(uint32_t rgba);

private:
    vxgl::CDX11SynergisticGraphicsContext& m_context;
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

    MemoryUsageOverlay();
    ~MemoryUsageOverlay() { release(); }
    MemoryUsageOverlay(const MemoryUsageOverlay&) = delete;
    MemoryUsageOverlay& operator=(const MemoryUsageOverlay&) = delete;

    // Clears the lowest-free marks and makes the lock through the engine system (none without one).
    void initialize();
    // Releases the lock.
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

    vxgl::CDX11CriticalSection* m_lock = nullptr;
    // The blocks a probe holds, made with the overlay: neither the game thread's 64 KB stack nor
    // every thread's local storage (which shares each thread's stack) can take their 48 KB.
    std::vector<void*> m_held;
    std::vector<uint32_t> m_sizes;
};
