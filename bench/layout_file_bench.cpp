// Loading a layout file against walking it: a 300-pane, 40-curve, 20-tag file (pictures with
// stages, text boxes with texts, windows with part stages, null panes) loaded from memory into a
// built layout, against the sequential reader alone reading every section, record and dictionary
// entry of the same file. Their ratio within one run is the cost of building the objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LayoutFileWriter.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/LayoutFileReader.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

constexpr uint32_t kPanes = 300;
constexpr uint32_t kCurves = 40;
constexpr uint32_t kTags = 20;

// One engine heap over a block of its own for every run, as the game's layout heaps are: the
// loads measure the loader, not the system's page faults.
class BenchHeap {
public:
    static constexpr uint64_t kBytes = 64ull << 20;
    BenchHeap() : m_memory(new uint64_t[kBytes / 8]) { m_heap.init(m_memory.get(), kBytes, 4, 4, 16); }
    vxgl::CMemoryAllocator* get() { return &m_heap; }

private:
    // The block must come before the heap, so that it is there when the constructor body calls
    // init and is still there while the heap is destroyed.
    std::unique_ptr<uint64_t[]> m_memory;
    vxgl::CMemoryAllocator m_heap;
};

BenchHeap& benchHeap() {
    static BenchHeap heap;
    return heap;
}

const std::vector<uint8_t>& benchFile() {
    // The lambda runs once, on the first call, and the reference stays valid until exit. Both
    // benchmarks call this ahead of their loops, so building the file is never timed and both read
    // the same bytes.
    static const std::vector<uint8_t> bytes = [] {
        layoutfile::Layout layout;
        for (int t = 0; t < 8; ++t)
            layout.textures.push_back({"tex_" + std::to_string(t) + ".tga", uint8_t(t & 1)});
        layoutfile::Pane root;
        root.name = "Root_bench";
        layout.panes.push_back(root);
        for (uint32_t i = 1; i < kPanes; ++i) {
            layoutfile::Pane pane;
            // Cycles through the kinds 0 to 3, so among panes 1 to 299 three kinds occur 75 times
            // and kind 0 occurs 74 times.
            pane.kind = int8_t(i % 4);
            pane.name = std::string("Pane_") + std::to_string(i);
            // Panes 1 to 9 hang under the root, then 32 at a time share a parent: 10 to 41 under
            // pane 1, 42 to 73 under pane 2, and the last two, 298 and 299, under pane 10. A
            // parent always has a lower index than its child.
            pane.parent = int16_t(i < 10 ? 0 : 1 + (i - 10) / 32);
            pane.position[0] = float(i);
            pane.size[0] = 64;
            pane.size[1] = 32;
            if (pane.kind == layoutfile::kPicture)
                pane.stages[0] = {layoutfile::Stage{uint16_t(i % 8), 4, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 1, 2}}};
            if (pane.kind == layoutfile::kTextBox) {
                pane.hasText = true;
                // Every text is 16 units long; only the last letter changes with the pane.
                pane.text = u"Benchmark text " + std::u16string(1, char16_t(u'A' + i % 26));
            }
            // A window gets one stage in each of the parts 1 to 9, and part 0 stays empty. A
            // picture is the reverse, with its single stage in part 0.
            if (pane.kind == layoutfile::kWindow)
                for (size_t part = 1; part < 10; ++part)
                    pane.stages[part] = {layoutfile::Stage{uint16_t(part % 8), 4, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {}}};
            layout.panes.push_back(pane);
        }
        for (uint32_t c = 0; c < kCurves; ++c) {
            layoutfile::Curve curve;
            // Each curve has a pane of its own, seven apart. The last is 1 + 39 * 7 = 274, still
            // below kPanes; more curves or fewer panes could point past the end.
            curve.pane = uint16_t(1 + c * 7);
            curve.attributeKind = int8_t(c % 3);
            curve.keys = {{0.0, 0, 0, 0, 0, 0.0, 0.0, 2}, {15.0, 2, 1, -2, -1, 5.0, 5.0, 3}, {30.0, 0, 0, 0, 0, 1.0, 1.0, 2}};
            layout.curves.push_back(curve);
        }
        for (uint32_t t = 0; t < kTags; ++t) {
            layoutfile::Group group;
            group.name = "G_" + std::to_string(t);
            // Group t takes the ten panes from 1 + 10 * t, so group 19 ends at pane 200 and no
            // pane is in two groups. Tag t then refers to its group by that same index.
            for (uint16_t p = 0; p < 10; ++p)
                group.panes.push_back(uint16_t(1 + t * 10 + p));
            layout.groups.push_back(group);
            layoutfile::Tag tag;
            tag.name = "Tag_bench_" + std::to_string(t);
            tag.endFrame = 30;
            tag.groups = {uint16_t(t)};
            layout.tags.push_back(tag);
        }
        std::string error;
        return layoutfile::writeLayout(layout, &error);
    }();
    return bytes;
}

void BM_LayoutFileLoad(benchmark::State& state) {
    vxgl::IMemoryAllocator* heap = benchHeap().get();
    const std::vector<uint8_t>& bytes = benchFile();
    for (auto _ : state) {
        // Stream and loader are new in every iteration, so each load starts at byte 0 and carries
        // nothing over from the one before.
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::scl::CVSCLFileLoader loader(nullptr, nullptr, heap, heap);
        vxgl::scl::CLayout* layout = nullptr;
        if (loader.open(&stream, nullptr, bytes.size()))
            layout = loader.load(0, 0, 0, 0, 0, 0, 1);
        // The loader is reset before the layout is used, so the finished layout has to stand
        // without it.
        loader.reset();
        if (layout == nullptr) {
            state.SkipWithError("the file does not load");
            // SkipWithError does not leave a range-based benchmark loop by itself, so the break is
            // needed.
            break;
        }
        benchmark::DoNotOptimize(layout->getPaneCount());
        // Releasing inside the loop keeps repeated loads from filling the 64 MiB heap. Tearing the
        // layout down is therefore part of the measured time.
        layout->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Every section begun, every record and every dictionary entry read into a buffer.
void BM_LayoutFileReaderWalk(benchmark::State& state) {
    vxgl::IMemoryAllocator* heap = benchHeap().get();
    const std::vector<uint8_t>& bytes = benchFile();
    // One 65,536-byte buffer serves all reads. Its size is passed along as the limit each time,
    // and every read overwrites the one before.
    std::vector<uint8_t> buffer(1 << 16);
    for (auto _ : state) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::scl::CVSCLFileSequentialReader<vxgl::IInputStream> reader(heap);
        // Counts successful reads, not bytes. It is there to keep the results in use.
        uint64_t read = 0;
        bool open = reader.open(0, &stream, bytes.size());
        // Visits sections 0 to 5 and stops early as soon as opening or advancing fails.
        for (uint32_t section = 0; open && section < 6; ++section) {
            auto& sections = reader.bufferedReader();
            // The test on section 1 makes this loop run zero times there; that section is read as
            // a single block of header.recordBytes further down.
            for (uint32_t i = 0; i < reader.getRecordCount() && section != 1; ++i)
                read += reader.readRecord(buffer.data(), i, buffer.size()) ? 1 : 0;
            for (uint32_t d = 0; d < sections.getDictionaryCount(); ++d) {
                const auto& dictionary = sections.getDictionary(d);
                for (uint32_t e = 0; e < dictionary.entryCount; ++e)
                    read += reader.readEntry(buffer.data(), dictionary.id, e, buffer.size()) ? 1 : 0;
            }
            if (section == 1) {
                const auto& header = reader.getCurrentSection().header;
                read += reader.readAt(buffer.data(), 0, header.recordBytes, buffer.size()) ? 1 : 0;
            }
            // Advances five times, after sections 0 to 4. There is no step after section 5, since
            // the loop ends with it.
            if (section < 5)
                open = reader.nextSection();
        }
        reader.close();
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(BM_LayoutFileLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutFileReaderWalk)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
