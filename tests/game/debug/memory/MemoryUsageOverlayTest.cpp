// The memory usage overlay on an allocator of its own (never the framework heaps, which other
// tests share): the probe finds a known hole pattern largest first and none below 128 KB, the
// bars and the label it draws, sampling while not enabled, and nothing at all during a load.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ambrix/memory/Memory.h"
#include "core/dialog/GlobalUiSwitch.h"
#include "debug/memory/MemoryUsageOverlay.h"
#include "RecordedCommands.h"
#include "TestTextures.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace {

constexpr uint64_t kBase = 0x40000000;
constexpr uint64_t kKiB = 1024, kMiB = 1024 * 1024;

// A first-fit allocator over an address range it never touches: the addresses are what matter.
class AddressHeap final : public vxgl::IMemoryAllocator {
public:
    // Takes pairs of offset and size that must not overlap. Whatever is not listed counts as used,
    // but has no record in m_taken and so can't be freed.
    AddressHeap(uint64_t capacity, std::vector<std::pair<uint64_t, uint64_t>> freeAreas) : m_capacity(capacity) {
        m_free.insert(freeAreas.begin(), freeAreas.end());
    }
    uint64_t getTotalSize() override { return m_capacity; }
    // Used size is derived from the holes, so it can't drift from them. With holes of 1024, 512
    // and 64 KiB in a 4096 KiB heap, 1600 KiB are free and 2496 KiB are used.
    uint64_t getUsedSize() override {
        uint64_t free = 0;
        for (const auto& [offset, size] : m_free)
            free += size;
        return m_capacity - free;
    }
    // Takes the lowest hole that is big enough and hands out its front. Each call also notes the
    // tag's category and whether diagnostics were on, which the probe test reads afterwards.
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        lastCategory = tag.category;
        // The probe's failures must reach neither the failure record nor the heap monitor.
        if (MemoryAllocatorCallBack::isRecording() || setMemoryDiagnosticsFlags(false, false, false, true) != 0)
            ++diagnosticsOn;
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            // A size of zero fits no hole, so it ends as a counted failure and returns null.
            if (it->second < size || size == 0)
                continue;
            const uint64_t offset = it->first, rest = it->second - size;
            // The hole is erased before its remainder is entered under a new offset. An exact fit
            // leaves no remainder, so the map never gains an empty hole here.
            m_free.erase(it);
            if (rest > 0)
                m_free[offset + size] = rest;
            m_taken[offset] = size;
            // Adding kBase keeps a block at offset 0 from looking like a null pointer. The result
            // is only a number for comparison and must not be read or written through.
            return reinterpret_cast<void*>(uintptr_t(kBase + offset));
        }
        ++failures;
        return nullptr;
    }
    // A pointer that was not handed out is ignored. That covers null too, since subtracting kBase
    // wraps to an offset that m_taken does not hold.
    void free(void* pointer) override {
        const uint64_t offset = uint64_t(uintptr_t(pointer)) - kBase;
        auto it = m_taken.find(offset);
        if (it == m_taken.end())
            return;
        m_free[offset] = it->second;
        m_taken.erase(it);
        // Join neighbours.
        for (auto a = m_free.begin(); a != m_free.end();) {
            // After a merge the loop stays on the same hole, so a block freed between two holes
            // joins with both in one pass. Without the joining, the probe would see several small
            // holes in place of one large one.
            auto b = std::next(a);
            if (b != m_free.end() && a->first + a->second == b->first) {
                a->second += b->second;
                m_free.erase(b);
            } else {
                a = b;
            }
        }
    }
    size_t takenCount() const { return m_taken.size(); }

    int16_t lastCategory = 0;
    int failures = 0;
    int diagnosticsOn = 0;

private:
    uint64_t m_capacity;
    // Maps offset to size. The map's ordering by offset is what makes the search first-fit and
    // puts neighbouring holes next to each other for joining.
    std::map<uint64_t, uint64_t> m_free;
    std::map<uint64_t, uint64_t> m_taken;
};

struct Quad {
    float x0, top, x1, bottom;
    uint32_t rgba;
};

struct RecordingCanvas final : IMemoryOverlayCanvas {
    std::vector<Quad> quads;
    // The quad count at each row's start.
    std::vector<size_t> rowStarts;
    // A row that draws no quad shows up as the same count repeated at the next row's start.
    void beginRow() override { rowStarts.push_back(quads.size()); }
    std::vector<std::string> labels;
    std::vector<std::pair<int32_t, int32_t>> anchors;
    void drawQuad(float x0, float top, float x1, float bottom, uint32_t rgba) override {
        quads.push_back({x0, top, x1, bottom, rgba});
    }
    void drawLabel(const char* text, int32_t x, int32_t y, int32_t width) override {
        labels.push_back(text);
        anchors.push_back({x, y});
        // Checked for each label in whichever test uses this canvas, so the centring sums below
        // can rely on 640.
        EXPECT_EQ(width, 640);
    }
};

// The row source is a plain function without context, so the test's heap reaches it through this
// pointer. It does not own the heap, which is a local of the running test.
AddressHeap* g_heap = nullptr;
constexpr int kRow = 3; // "SOUND"
// The other rows answer with an empty HeapRow, which the overlay has to treat as a row without a
// heap.
MemoryUsageOverlay::HeapRow onlyOurRow(int row) {
    if (row != kRow)
        return {};
    return {g_heap, kBase};
}
bool g_loaderIdle = true;
bool loaderIdle() { return g_loaderIdle; }

// With 8 pixels of margin on both sides, 1024 pixels stand for 1 GiB, so 1 MiB is exactly one
// pixel and the 4 MiB heap is a bar four pixels wide.
constexpr int32_t kWidth = 1040, kHeight = 720;
// The bar's pixels per byte on a 1040-pixel screen.
float xOf(uint64_t bytes) { return float(8.0 + double(bytes) * (kWidth - 16) / 1073741824.0); }

class MemoryUsageOverlayTest : public ::testing::Test {
protected:
    // The idle flag is a global that the pending-load test leaves false, so it is set again before
    // each test.
    void SetUp() override {
        g_loaderIdle = true;
        overlay.rowSource = onlyOurRow;
        overlay.loaderIdle = loaderIdle;
        overlay.initialize();
    }
    void TearDown() override {
        overlay.release();
        g_heap = nullptr;
    }
    MemoryUsageOverlay overlay;
};

// Free: 1 MiB at 1 MiB, 512 KiB at 2.5 MiB, 64 KiB at the end of a 4 MiB heap.
AddressHeap holedHeap() {
    return AddressHeap(4 * kMiB, {{1 * kMiB, 1 * kMiB}, {2 * kMiB + 512 * kKiB, 512 * kKiB}, {4 * kMiB - 64 * kKiB, 64 * kKiB}});
}

TEST_F(MemoryUsageOverlayTest, TheProbeFindsTheHolesLargestFirstAndNoneBelow128K) {
    AddressHeap heap = holedHeap();
    g_heap = &heap;
    overlay.enabled = true;
    // Recording and some monitor flags are switched on first. The probe then has something to turn
    // off, and the checks at the end can tell restored switches from ones that were never on.
    MemoryAllocatorCallBack::setRecording(true);
    const uint32_t monitor = setMemoryDiagnosticsFlags(true, false, true, false);

    MemoryUsageOverlay::HeapUsageSample sample;
    // The result adds up the holes that were found: 1024 + 512 = 1536 KiB. The 64 KiB hole is too
    // small to be probed, but sample.free comes from the heap's own counters and includes it,
    // giving 1600 KiB.
    EXPECT_EQ(overlay.gatherFreeBlocks(sample, kRow), uint32_t(1536 * kKiB));
    ASSERT_EQ(sample.blocks.size(), 2u);
    // Offsets are relative to the start of the heap, not addresses, so kBase does not appear in
    // them.
    EXPECT_EQ(sample.blocks[0].offset, 1 * kMiB);
    EXPECT_EQ(sample.blocks[0].size, uint32_t(1 * kMiB));
    EXPECT_EQ(sample.blocks[1].offset, 2 * kMiB + 512 * kKiB);
    EXPECT_EQ(sample.blocks[1].size, uint32_t(512 * kKiB));
    EXPECT_EQ(sample.base, 0u);
    EXPECT_EQ(sample.free, uint32_t(1600 * kKiB));
    EXPECT_EQ(heap.takenCount(), 0u) << "nothing stays allocated after the probe";
    EXPECT_EQ(heap.lastCategory, 46);
    // The search works by asking for sizes until one fits, so refused requests are a normal part
    // of it.
    EXPECT_GT(heap.failures, 0);
    EXPECT_EQ(heap.diagnosticsOn, 0) << "every probe allocation ran with the diagnostics off";
    // The switches the probe turned off are back.
    EXPECT_TRUE(MemoryAllocatorCallBack::isRecording());
    EXPECT_EQ(setMemoryDiagnosticsFlags(false, false, false, true), monitor);
    // The flags are global, so they are cleared here for the tests that follow.
    setMemoryDiagnosticsFlags(false, false, false, false);

    // Rows outside the table take and free nothing.
    EXPECT_EQ(overlay.probeAllocate(7, 64), nullptr);
    EXPECT_EQ(overlay.probeAllocate(-1, 64), nullptr);
    // A start below the smallest step is tried once.
    EXPECT_EQ(overlay.findLargestAllocatable(kRow, 1000), 1000u);
}

TEST_F(MemoryUsageOverlayTest, TheBarAlternatesUsedAndFreeAndTheLabelNamesTheRow) {
    AddressHeap heap = holedHeap();
    g_heap = &heap;
    overlay.enabled = true;
    // Draw puts the switch back to 0 when it runs. The pending-load test shows the other side,
    // where the switch keeps its 1.
    setGlobalUiSwitch(1);
    RecordingCanvas canvas;
    overlay.draw(canvas, kWidth, kHeight);
    EXPECT_EQ(getGlobalUiSwitch(), 0);
    // Seven rows of 16 pixels end 8 pixels above the bottom edge. For row 3 that gives 720 - 8 -
    // 112 + 48 = 648.
    const float top = float(kHeight - 8 - 7 * 16 + kRow * 16);
    // The holes at 1 to 2 MiB and 2.5 to 3 MiB give the inner edges. The 64 KiB hole at the end is
    // below the probe's limit, so the last used stretch runs over it up to 4 MiB.
    const uint64_t edges[] = {0, 1 * kMiB, 2 * kMiB, 2 * kMiB + 512 * kKiB, 3 * kMiB, 4 * kMiB};
    const uint32_t colours[] = {MemoryUsageOverlay::kUsedColour, MemoryUsageOverlay::kFreeColour,
                                MemoryUsageOverlay::kUsedColour, MemoryUsageOverlay::kFreeColour,
                                MemoryUsageOverlay::kUsedColour};
    ASSERT_EQ(canvas.quads.size(), 5u);
    // Row 3 is the only one with quads: rows 0 to 3 start at count 0, and rows 4 to 6 start at 5.
    EXPECT_EQ(canvas.rowStarts, (std::vector<size_t>{0, 0, 0, 0, 5, 5, 5})) << "each row selects the program first";
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(canvas.quads[i].x0, xOf(edges[i])) << i;
        EXPECT_FLOAT_EQ(canvas.quads[i].x1, xOf(edges[i + 1])) << i;
        EXPECT_EQ(canvas.quads[i].top, top);
        EXPECT_EQ(canvas.quads[i].bottom, top + 16.0f);
        EXPECT_EQ(canvas.quads[i].rgba, colours[i]) << i;
    }
    // Every row gets its label in order; the others have no heap here and draw no quad.
    ASSERT_EQ(canvas.labels.size(), 7u);
    EXPECT_EQ(canvas.labels[0], "0.00 (0.00)[0.00]/0.00MB VXGL_GLOBAL");
    // 1600 KiB are 1.5625 MiB, printed as 1.56. The figure comes from the heap's free size, not
    // from the 1.50 MiB the probe found.
    EXPECT_EQ(canvas.labels[kRow], "1.56 (1.56)[1.56]/4.00MB SOUND");
    // A bar of four pixels is narrower than the 640-pixel label, so the label starts at the bar's
    // left edge instead of being centred.
    EXPECT_EQ(canvas.anchors[kRow], std::make_pair(8, int32_t(top) - 5));
}

TEST_F(MemoryUsageOverlayTest, AFullHeapIsOneRedQuadAndAWideBarCentresItsLabel) {
    AddressHeap heap(0x80000000u, {}); // 2 GiB, all in use: the bar runs past the screen
    g_heap = &heap;
    overlay.enabled = true;
    RecordingCanvas canvas;
    overlay.drawHeap(kRow, canvas, kWidth, kHeight);
    ASSERT_EQ(canvas.quads.size(), 1u);
    EXPECT_EQ(canvas.quads[0].rgba, MemoryUsageOverlay::kUsedColour);
    EXPECT_FLOAT_EQ(canvas.quads[0].x0, 8.0f);
    EXPECT_FLOAT_EQ(canvas.quads[0].x1, xOf(0x80000000u));
    // 2 GiB make a bar of 2048 pixels, from 8 to 2056. The label is centred on that full length,
    // not on the visible part: 8 + (2048 - 640) / 2 = 712.
    EXPECT_EQ(canvas.anchors[0].first, 8 + (int32_t(xOf(0x80000000u) - 8.0f) - 640) / 2);
    EXPECT_EQ(canvas.labels[0], "0.00 (0.00)[0.00]/2048.00MB SOUND");
}

TEST_F(MemoryUsageOverlayTest, NotEnabledItOnlySamplesAndTheLowestMarkFollows) {
    AddressHeap heap = holedHeap();
    g_heap = &heap;
    MemoryUsageOverlay::HeapUsageSample sample;
    // Without the probe the result is the heap's own free size, so the 64 KiB hole counts here:
    // 1600 KiB against 1536 KiB when enabled.
    EXPECT_EQ(overlay.gatherFreeBlocks(sample, kRow), uint32_t(1600 * kKiB));
    EXPECT_TRUE(sample.blocks.empty());
    EXPECT_EQ(heap.failures, 0) << "no probe ran";
    // The mark of a fresh overlay reads 0, so the first sample has to set it rather than take the
    // smaller of the two.
    EXPECT_EQ(overlay.lowestFree[kRow], uint32_t(1600 * kKiB));
    vxgl::S_ALLOC_TAG tag;
    // The block comes out of the 1 MiB hole, which leaves 1600 - 512 = 1088 KiB free.
    void* block = heap.allocate(512 * kKiB, tag);
    overlay.gatherFreeBlocks(sample, kRow);
    EXPECT_EQ(overlay.lowestFree[kRow], uint32_t(1088 * kKiB));
    heap.free(block);
    overlay.gatherFreeBlocks(sample, kRow);
    EXPECT_EQ(overlay.lowestFree[kRow], uint32_t(1088 * kKiB)) << "the mark only goes down";
    RecordingCanvas canvas;
    overlay.draw(canvas, kWidth, kHeight);
    EXPECT_TRUE(canvas.quads.empty());
    EXPECT_TRUE(canvas.labels.empty());
}

TEST_F(MemoryUsageOverlayTest, APendingLoadDrawsAndSamplesNothing) {
    AddressHeap heap = holedHeap();
    g_heap = &heap;
    overlay.enabled = true;
    g_loaderIdle = false;
    setGlobalUiSwitch(1);
    RecordingCanvas canvas;
    overlay.draw(canvas, kWidth, kHeight);
    EXPECT_TRUE(canvas.quads.empty());
    // Still at its starting value, which shows that draw returned before it took a sample.
    EXPECT_EQ(overlay.lowestFree[kRow], 0u);
    EXPECT_EQ(heap.failures, 0);
    EXPECT_EQ(getGlobalUiSwitch(), 1);
    EXPECT_STREQ(MemoryUsageOverlay::heapName(0), "VXGL_GLOBAL");
    EXPECT_STREQ(MemoryUsageOverlay::heapName(6), "USER");
    EXPECT_STREQ(MemoryUsageOverlay::heapName(7), "");
}

TEST_F(MemoryUsageOverlayTest, OnTheDeviceEachStretchIsOneSingleColourQuadAfterTheDefaultProgram) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    AddressHeap heap(4 * kMiB, {{1 * kMiB, 1 * kMiB}});
    g_heap = &heap;
    overlay.enabled = true;
    // With another program current, drawHeap has to select the default one itself before its first
    // quad.
    device->setShaderProgram(1, nullptr);
    const testsupport::RecordedCommands recorded(*device.get());
    MemoryOverlayContextCanvas canvas(*device.get());
    overlay.drawHeap(kRow, canvas, kWidth, kHeight);
    EXPECT_EQ(recorded.count("2D_PIXEL_SHADER"), 1) << "the default program is selected once";
    const auto quads = recorded.operands("2D_QUAD");
    ASSERT_EQ(quads.size(), 3u) << "used, free, used";
    const float top = float(kHeight - 8 - 7 * 16 + kRow * 16), bottom = top + 16.0f;
    const float left = xOf(1 * kMiB), right = xOf(2 * kMiB);
    // Corner order is top left, top right, bottom left, bottom right, as in a triangle strip.
    const float corners[8] = {left, top, right, top, left, bottom, right, bottom};
    // Eight corner words, eight texture coordinate words, one colour and one depth word make 18,
    // so the colour is at index 16 and the depth at 17.
    ASSERT_EQ(quads[1].size(), 18u) << "corners, texture coordinates, one colour, the depth word";
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(std::bit_cast<float>(quads[1][i]), corners[i]) << i;
    EXPECT_EQ(quads[0][16], 0x800000FFu) << "red at half alpha, red in the lowest byte";
    EXPECT_EQ(quads[1][16], 0x8000FF00u) << "green at half alpha";
    EXPECT_EQ(quads[1][17], 0u);
}

TEST(MemoryUsageOverlayLock, TheLockComesFromTheEngineSystemAndGoesBackOnRelease) {
    constexpr uint64_t kBlockBytes = 2u << 20;
    void* block = std::malloc(kBlockBytes);
    const vxgl::S_SYSTEM_DESC desc(vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr);
    vxgl::CDX11System* system = vxgl::createSystem(block, kBlockBytes, &desc);
    ASSERT_NE(system, nullptr);
    // Measured once the system exists, so any later difference comes from the overlay.
    const uint64_t before = system->getAllocator()->getUsedSize();
    {
        MemoryUsageOverlay overlay;
        overlay.initialize();
        EXPECT_GT(system->getAllocator()->getUsedSize(), before);
        AddressHeap heap = holedHeap();
        g_heap = &heap;
        overlay.rowSource = onlyOurRow;
        overlay.enabled = true;
        MemoryUsageOverlay::HeapUsageSample sample;
        EXPECT_EQ(overlay.gatherFreeBlocks(sample, kRow), uint32_t(1536 * kKiB));
        overlay.release();
        EXPECT_EQ(system->getAllocator()->getUsedSize(), before);
        // Takes the lock a second time, so that the destructor has one to give back when the scope
        // ends.
        overlay.initialize();
        // This test has no fixture to clear the pointer. The heap is destroyed before the overlay,
        // as it was declared later, so the pointer must be null by then.
        g_heap = nullptr;
    }
    EXPECT_EQ(system->getAllocator()->getUsedSize(), before) << "the destructor releases the lock too";
    // The system was created over this block, so it has to be released before the memory is freed.
    system->release();
    std::free(block);
}

} // namespace
