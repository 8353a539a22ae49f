// Loading a screen layout through the framework's layout system against the layout library's
// loader alone, on the same bytes: the demo set's "99_cmn_dialog_a" file held in the system's file
// cache (no file access), loaded into a handle and given back at the next update, against the
// library loader building and releasing the layout from those bytes. Their ratio within one run is
// what the system adds: the framework section's sprite sheet, texture binding and the handle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace {

constexpr const char* kLayoutName = "99_cmn_dialog_a";

const std::vector<uint8_t>& dialogFile() {
    static const std::vector<uint8_t> bytes = [] {
        demodata::DemoDataSet set;
        demodata::writeDemoLayouts(set);
        for (const demodata::DemoDataSet::Entry& entry : set.entries())
            if (entry.input.name.find("res_en") != std::string::npos &&
                entry.input.name.find(kLayoutName) != std::string::npos)
                return entry.input.data;
        return std::vector<uint8_t>{};
    }();
    return bytes;
}

// Blocks from the C heap, as the loader's own allocations need nothing more.
class MallocAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(16, (size + 15) & ~uint64_t(15));
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        return alignment <= 16 ? allocate(size, tag) : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
};

void BM_LayoutSystemLoadFromFileCache(benchmark::State& state) {
    const std::vector<uint8_t>& file = dialogFile();
    ambrix::AXLayoutSystem* system = ambrix::AXLayoutSystem::getInstance();
    if (file.empty() || !system->cacheLayoutFileData(kLayoutName, file.data(), file.size())) {
        state.SkipWithError("no dialog layout file");
        return;
    }
    for (auto _ : state) {
        ambrix::AXLayout handle;
        handle.load(kLayoutName);
        benchmark::DoNotOptimize(handle.getLayout());
        handle.release();
        system->update(0.0f);
    }
    ambrix::AXLayoutSystem::destroyInstance();
}
BENCHMARK(BM_LayoutSystemLoadFromFileCache);

void BM_LibraryLoaderAlone(benchmark::State& state) {
    const std::vector<uint8_t>& file = dialogFile();
    if (file.empty()) {
        state.SkipWithError("no dialog layout file");
        return;
    }
    MallocAllocator heap;
    for (auto _ : state) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, file.size());
        vxgl::scl::CLayout* layout = nullptr;
        {
            vxgl::scl::CVSCLFileLoader loader(nullptr, nullptr, &heap, &heap);
            if (loader.open(&stream, nullptr, file.size()))
                layout = loader.load(0, 0, 0, 0, 0, 0, 1);
            loader.reset();
        }
        benchmark::DoNotOptimize(layout);
        if (layout != nullptr)
            layout->release();
    }
}
BENCHMARK(BM_LibraryLoaderAlone);

} // namespace

BENCHMARK_MAIN();
