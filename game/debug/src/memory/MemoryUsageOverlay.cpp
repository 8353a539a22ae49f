// The memory usage overlay: sampling, the free-block probe and the bars.
#include "debug/memory/MemoryUsageOverlay.h"

#include <cstdio>
#include <map>

#include "ambrix/core/Framework.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/ResourceLoader.h"
#include "core/dialog/GlobalUiSwitch.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

namespace {

// Ties a label to a heap kind. The index into kRows is the row number that the whole overlay uses.
struct RowName {
    const char* name;
    int kind;
};
// Drawing order; not the framework's kind order.
constexpr RowName kRows[MemoryUsageOverlay::kRowCount] = {
    {"VXGL_GLOBAL", ambrix::HEAP_KIND_VXGL_GLOBAL}, {"SCREEN_LAYOUT", ambrix::HEAP_KIND_SCREEN_LAYOUT},
    {"MOVIE", ambrix::HEAP_KIND_MOVIE},             {"SOUND", ambrix::HEAP_KIND_SOUND},
    {"VXGL_SYSTEM", ambrix::HEAP_KIND_VXGL_SYSTEM}, {"SYSTEM", ambrix::HEAP_KIND_SYSTEM},
    {"USER", ambrix::HEAP_KIND_USER},
};
constexpr int16_t kRawMemoryCategory = 46;
constexpr int kLoaderChannels = 3;
constexpr int kBarMargin = 8;

// With no framework or no such heap the row is empty, and sampleHeap then reports zeros for it.
MemoryUsageOverlay::HeapRow frameworkRow(int row) {
    ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    ambrix::AXHeap* heap = framework != nullptr ? framework->getHeap(kRows[row].kind) : nullptr;
    if (heap == nullptr)
        return {};
    // The heap's own block; for the engine heap that is where the engine block's heap starts.
    return {heap, uint64_t(uintptr_t(heap->getMemory()))};
}

bool resourceLoaderIdle() {
    for (int channel = 0; channel < kLoaderChannels; ++channel)
        if (!ambrix::isLoadChannelIdle(channel))
            return false;
    return true;
}

bool validRow(int row) { return row >= 0 && row < MemoryUsageOverlay::kRowCount; }

// Holds the overlay's lock, when it has one, for a scope.
class SectionScope {
public:
    // The section may be null, as before initialize or after release; the scope then runs without
    // locking.
    explicit SectionScope(vxgl::CDX11CriticalSection* section) : m_section(section) {
        if (m_section != nullptr)
            m_section->enter();
    }
    ~SectionScope() {
        if (m_section != nullptr)
            m_section->leave();
    }
    // A copy would leave the section a second time for one enter.
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    vxgl::CDX11CriticalSection* m_section;
};

} // namespace

// Reverses the order of the four bytes: 0x11223344 becomes 0x44332211.
uint32_t MemoryOverlayContextCanvas::toVertexColour(uint32_t rgba) {
    return (rgba >> 24) | ((rgba >> 8) & 0xFF00u) | ((rgba << 8) & 0xFF0000u) | (rgba << 24);
}

// Chooses the program for the quads that follow, so drawHeap calls it before the first quad of a
// row.
void MemoryOverlayContextCanvas::beginRow() { m_context.setShaderProgram(kDefaultProgram, nullptr); }

// The corners go left to right along the top, then left to right along the bottom, and kUv follows
// the same order.
void MemoryOverlayContextCanvas::drawQuad(float x0, float top, float x1, float bottom, uint32_t rgba) {
    const float corners[8] = {x0, top, x1, top, x0, bottom, x1, bottom};
    // Texture coordinates mean nothing to the untextured program.
    static constexpr float kUv[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    m_context.fillQuad(corners, kUv, toVertexColour(rgba), 0.0f);
}

// The two work arrays get their full size here, so the probe need not grow them while it is
// holding a heap's free blocks.
MemoryUsageOverlay::MemoryUsageOverlay() : m_held(kMaxBlocks), m_sizes(kMaxBlocks) {}

const char* MemoryUsageOverlay::heapName(int row) { return validRow(row) ? kRows[row].name : ""; }

// Zero in lowestFree means that no low mark has been taken yet. Calling it again resets the marks
// and keeps the lock already made.
void MemoryUsageOverlay::initialize() {
    for (uint32_t& mark : lowestFree)
        mark = 0;
    if (m_lock == nullptr)
        m_lock = vxgl::createCriticalSection(vxgl::getSystem());
}

void MemoryUsageOverlay::release() {
    if (m_lock != nullptr)
        m_lock->release();
    // Lets a later initialize create a new lock.
    m_lock = nullptr;
}

// An installed rowSource replaces the framework lookup for every valid row.
MemoryUsageOverlay::HeapRow MemoryUsageOverlay::rowOf(int row) const {
    if (!validRow(row))
        return {};
    return rowSource != nullptr ? rowSource(row) : frameworkRow(row);
}

void* MemoryUsageOverlay::probeAllocate(int row, uint64_t size) {
    vxgl::IMemoryAllocator* allocator = rowOf(row).allocator;
    if (allocator == nullptr)
        return nullptr;
    vxgl::S_ALLOC_TAG tag;
    tag.category = kRawMemoryCategory;
    tag.line = 0;
    tag.file = nullptr;
    return allocator->allocate(size, tag);
}

void MemoryUsageOverlay::probeFree(int row, void* pointer) {
    if (vxgl::IMemoryAllocator* allocator = rowOf(row).allocator)
        allocator->free(pointer);
}

// A row without an allocator leaves early with zeros. That exit also covers an invalid row, which
// must not reach the index into lowestFree.
void MemoryUsageOverlay::sampleHeap(int row, HeapUsageSample& sample) {
    const HeapRow heap = rowOf(row);
    sample.base = heap.base;
    if (heap.allocator == nullptr) {
        sample.capacity = sample.free = sample.freeAgain = 0;
        return;
    }
    sample.capacity = uint32_t(heap.allocator->getTotalSize());
    sample.free = sample.capacity - uint32_t(heap.allocator->getUsedSize());
    // The used size is read a second time, so the two figures can differ when another thread
    // allocates or frees in between.
    sample.freeAgain = sample.capacity - uint32_t(heap.allocator->getUsedSize());
    if (lowestFree[row] == 0 || sample.freeAgain < lowestFree[row])
        lowestFree[row] = sample.free;
}

// Builds the size up from halving steps, keeping a step whenever the allocator grants the sum, and
// frees each trial at once. With 768 bytes available and a start of 1024, 1024 fails, 512 and 768
// succeed and larger sums fail, giving 768. The search ends when the step drops below
// kSmallestStep, so a small remainder can go unseen.
uint32_t MemoryUsageOverlay::findLargestAllocatable(int row, uint64_t start) {
    uint32_t result = 0;
    uint64_t step = start;
    do {
        if (void* block = probeAllocate(row, uint32_t(result + step))) {
            probeFree(row, block);
            result += uint32_t(step);
        }
        step /= 2;
    } while (step >= kSmallestStep);
    return result;
}

// Finds the free blocks by filling the heap: it takes the largest possible block, keeps it so that
// the next search meets the next largest, and frees them all at the end. The lock stays held
// throughout, because m_held and m_sizes are shared. Returns the bytes found or, when the overlay
// is disabled or the row invalid, the sampled free size with no blocks.
uint32_t MemoryUsageOverlay::gatherFreeBlocks(HeapUsageSample& sample, int row) {
    SectionScope lock(m_lock);
    sampleHeap(row, sample);
    if (!enabled || !validRow(row))
        return sample.free;

    // The probe fails allocations on purpose: the failure record and the heap monitor's switches
    // must not see it.
    const bool recording = MemoryAllocatorCallBack::isRecording();
    // The returned bits are kept, and bits 4, 2 and 1 go back as the first three switches after
    // the probe.
    const uint32_t monitor = setMemoryDiagnosticsFlags(false, false, false, true);
    MemoryAllocatorCallBack::setRecording(false);
    setMemoryDiagnosticsFlags(false, false, false, false);

    void** held = m_held.data();
    uint32_t* sizes = m_sizes.data();
    int count = 0;
    uint32_t total = 0;
    uint64_t limit = sample.capacity;
    while (count < kMaxBlocks) {
        // Blocks come out in falling size, so the last size found serves as the first step of the
        // next search.
        const uint32_t size = findLargestAllocatable(row, limit);
        if (size == 0)
            break;
        // The search freed its trial block, so the memory has to be taken again to hold it.
        // Another thread may have been quicker, which ends the probe.
        void* block = probeAllocate(row, size);
        if (block == nullptr)
            break;
        held[count] = block;
        sizes[count] = size;
        ++count;
        limit = size;
        total += size;
    }

    // No probe allocation follows, so failures may be recorded again from here.
    MemoryAllocatorCallBack::setRecording(recording);
    setMemoryDiagnosticsFlags((monitor & 4) != 0, (monitor & 2) != 0, (monitor & 1) != 0, false);
    for (int i = 0; i < count; ++i)
        probeFree(row, held[i]);

    // The list is filled only after the held blocks are freed, so that its growth does not happen
    // while the heap is full.
    sample.blocks.clear();
    // Pointer and base are cut to 32 bits before subtracting. The difference wraps correctly:
    // 0x00001000 minus 0xFFFFF000 gives 0x2000.
    for (int i = 0; i < count; ++i)
        sample.blocks.push_back({uint64_t(uint32_t(uintptr_t(held[i])) - uint32_t(sample.base)), sizes[i]});
    // The offsets now count from the start of the heap, so the base handed to the drawing is 0.
    sample.base = 0;
    return total;
}

void MemoryUsageOverlay::draw(IMemoryOverlayCanvas& canvas, int32_t screenWidth, int32_t screenHeight) {
    // The loader threads allocate while they load: a probe now would fail their allocations.
    if (!(loaderIdle != nullptr ? loaderIdle() : resourceLoaderIdle()))
        return;
    setGlobalUiSwitch(0);
    for (int row = 0; row < kRowCount; ++row)
        drawHeap(row, canvas, screenWidth, screenHeight);
}

void MemoryUsageOverlay::drawHeap(int row, IMemoryOverlayCanvas& canvas, int32_t screenWidth, int32_t screenHeight) {
    HeapUsageSample sample;
    // Runs before the test of enabled, so the low marks keep being updated while the overlay is
    // hidden.
    gatherFreeBlocks(sample, row);
    if (!enabled || !validRow(row))
        return;
    const double scale = double(screenWidth - 2 * kBarMargin) / kBytesAcross;
    const auto x = [&](uint64_t v) { return float(kBarMargin + double(v) * scale); };
    // The rows are stacked upwards from the bottom margin, with row 0 at the top and the last row
    // ending kBarMargin pixels above the screen edge.
    const float top = float((screenHeight - kBarMargin) - kRowCount * kRowHeight + row * kRowHeight);
    const float bottom = top + float(kRowHeight);

    // The probe delivers blocks by size; the map puts them in address order, which the walk below
    // needs.
    std::map<uint32_t, FreeBlock> byOffset;
    for (const FreeBlock& block : sample.blocks)
        byOffset[uint32_t(block.offset)] = block;
    canvas.beginRow();
    // The first byte not yet drawn. A gap between it and the next free block is memory in use.
    uint64_t cursor = sample.base;
    int quads = 0;
    for (const auto& [offset, block] : byOffset) {
        if (quads >= kMaxQuadsPerRow)
            break;
        if (cursor < offset) {
            canvas.drawQuad(x(cursor), top, x(offset), bottom, kUsedColour);
            cursor = offset;
            // One block can need two quads, so the limit is tested again between them.
            if (++quads >= kMaxQuadsPerRow)
                break;
        }
        canvas.drawQuad(x(offset), top, x(offset + block.size), bottom, kFreeColour);
        cursor += block.size;
        ++quads;
    }
    // Whatever follows the last free block is in use.
    if (cursor < sample.base + sample.capacity && quads < kMaxQuadsPerRow)
        canvas.drawQuad(x(cursor), top, x(sample.base + sample.capacity), bottom, kUsedColour);

    const float x0 = x(sample.base), x1 = x(sample.base + sample.capacity);
    int32_t labelX = int32_t(x0);
    const int32_t labelY = int32_t(top) - 5;
    // Centres the label when the bar is wide enough: 40 pixels more than kLabelWidth shift it by
    // 20. On a narrower bar it starts at the left edge.
    if (x1 - x0 >= float(kLabelWidth))
        labelX += (int32_t(x1 - x0) - kLabelWidth) / 2;
    char text[256];
    std::snprintf(text, sizeof text, "%.2f (%.2f)[%.2f]/%.2fMB %s", sample.free / 1048576.0,
                  sample.freeAgain / 1048576.0, lowestFree[row] / 1048576.0, sample.capacity / 1024.0 / 1024.0,
                  heapName(row));
    canvas.drawLabel(text, labelX, labelY, kLabelWidth);
}
