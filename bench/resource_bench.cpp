// Resource cache and loader costs against named peers in the same run:
//  - a cache hit (loader lock, name lookup, reference added and dropped) against a std::mutex plus
//    std::unordered_map lookup with the same reference work;
//  - 1,000 small files loaded through the three loader channels against opening and reading them
//    one by one on the calling thread with the same whole-file stream;
//  - the bounding-volume hierarchy build over grids of about 10k and 100k triangles (a regression
//    figure; there is no peer).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/field/BvhMeshBuilder.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/resource/ResourceLoader.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/System.h"

namespace {

// Builds the engine environment once, on first use, and times lookups, loads and hierarchy builds
// against it. Both load benchmarks read the same files and build them through the same createSmall
// function, so they differ in who opens the stream and on which thread. A reference taken inside a
// timed loop is dropped before that iteration ends, while the cache-hit entries stay held across
// their whole loop. Benchmarks that touch the engine call environment() before anything else,
// because the loader, aliases and heaps do not exist until then.
constexpr size_t kCachedNames = 4096;
constexpr int kFiles = 1000;
constexpr size_t kFileBytes = 2048;
constexpr uint64_t kEngineBytes = 64u << 20;
constexpr ambrix::FrameworkHeapSizes kHeaps = {256u << 20, 4u << 20, 64u << 20, 1u << 20, 1u << 20, 1u << 20};

// The engine system, heaps, aliases on a temporary folder of kFiles files, and the loader.
struct Environment {
    std::filesystem::path folder;
    // Names relative to Data/x64, such as "small/f12.bin"; requestResource takes them as they are
    // and the direct stream puts "RES:" in front.
    std::vector<std::string> files;

    Environment() {
        std::random_device seed;
        // The random suffix keeps two runs on one machine from writing into, or deleting, each
        // other's folder.
        folder = std::filesystem::temp_directory_path() / ("resource_bench_" + std::to_string(seed()));
        std::filesystem::create_directories(folder / "Data" / "x64" / "small");
        const vxgl::S_SYSTEM_DESC desc(vxgl::S_FILE_DEVICE_CONFIG(0x20002, 12, 7, 1, 0, 0), nullptr);
        if (vxgl::createSystem(std::malloc(kEngineBytes), kEngineBytes, &desc) == nullptr || !ambrix::createFrameworkHeaps())
            std::abort();
        ambrix::allocateHeapMemory(kHeaps);
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::createPathAliasTable();
        // The aliases are given drive-style paths with backslashes: "/tmp/resource_bench_5"
        // becomes "Z:\tmp\resource_bench_5".
        std::string root = "Z:" + folder.string();
        for (char& c : root)
            c = c == '/' ? '\\' : c;
        ambrix::registerPathAlias(root.c_str(), ambrix::kAliasRoot);
        ambrix::registerPathAlias((root + ambrix::kResourceSubfolder).c_str(), ambrix::kAliasRes);
        ambrix::setupArchiveSlots();
        const std::string body(kFileBytes, 'r');
        for (int i = 0; i < kFiles; ++i) {
            files.push_back("small/f" + std::to_string(i) + ".bin");
            // The stream is a temporary, so each file is flushed and closed at the end of this
            // statement, before the loader starts.
            std::ofstream(folder / "Data" / "x64" / files.back(), std::ios::binary) << body;
        }
        if (!ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64))
            std::abort();
    }
    ~Environment() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters in a destructor
        // that runs at program exit.
        std::filesystem::remove_all(folder, ignored);
    }
};

Environment& environment() {
    // The library may run a benchmark function several times while it settles on an iteration
    // count; the static keeps the setup to one pass, and it is torn down at exit.
    static Environment instance;
    return instance;
}

class SmallResource : public vxgl::CResource {
public:
    // The constructor takes a reference for whoever creates the object, and BM_LoadFilesOneByOne
    // drops it with release().
    explicit SmallResource(uint64_t size) : bytes(size) { addRef(); }
    // Deletes the object itself, so instances must come from new and never live on the stack.
    void destroySelf() override { delete this; }
    uint64_t bytes;
};

// Takes the file's size and touches its bytes, as a small reader would.
vxgl::CResource* createSmall(vxgl::IInputStream* stream, ambrix::AXResourceHandle*, uint32_t, const void*) {
    // Sized to the files written by Environment, so one read takes a whole file. The buffer is
    // local and the other parameters are ignored, so loader channels can run this at the same time
    // and the direct benchmark can pass nulls. A read of 0 bytes yields null, which both callers
    // report as a failed load.
    uint8_t buffer[kFileBytes];
    const uint64_t got = stream->read(buffer, 0, sizeof buffer);
    return got != 0 ? new SmallResource(got) : nullptr;
}

void BM_CacheHit(benchmark::State& state) {
    environment();
    std::vector<ambrix::AXResourceHandle*> held;
    std::vector<std::string> names;
    for (size_t i = 0; i < kCachedNames; ++i) {
        names.push_back("cached_entry_" + std::to_string(i * 7919) + ".g1t");
        // Holding these handles keeps the entries referenced, so the release in the timed loop is
        // not the last one.
        held.push_back(ambrix::registerResource(names.back().c_str(), new SmallResource(1), 0));
    }
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps after 4095 back to 0, so successive lookups walk through the whole set
        // of names instead of repeating one.
        ambrix::AXResourceHandle* handle = ambrix::findResource(names[i++ % kCachedNames].c_str());
        benchmark::DoNotOptimize(handle);
        handle->release();
    }
    for (ambrix::AXResourceHandle* handle : held)
        handle->release();
}
BENCHMARK(BM_CacheHit);

void BM_MutexUnorderedMapHit(benchmark::State& state) {
    // The count starts at 1 for the owner, matching the held handle in BM_CacheHit, and goes 1, 2,
    // 1 in each iteration.
    struct Entry {
        int32_t refs = 1;
    };
    std::mutex mutex;
    std::unordered_map<std::string, Entry> map;
    std::vector<std::string> names;
    for (size_t i = 0; i < kCachedNames; ++i) {
        names.push_back("cached_entry_" + std::to_string(i * 7919) + ".g1t");
        map.emplace(names.back(), Entry{});
    }
    size_t i = 0;
    for (auto _ : state) {
        Entry* entry = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = map.find(names[i++ % kCachedNames]);
            // The iterator is not compared with end() because every name was inserted above. The
            // pointer stays good after the lock is dropped, since unordered_map does not move its
            // elements and nothing is erased.
            entry = &it->second;
            ++entry->refs;
        }
        benchmark::DoNotOptimize(entry);
        // A second, separate lock stands for the release, so one iteration locks twice.
        std::lock_guard<std::mutex> lock(mutex);
        --entry->refs;
    }
}
BENCHMARK(BM_MutexUnorderedMapHit);

void BM_LoadFilesThroughChannels(benchmark::State& state) {
    Environment& env = environment();
    std::vector<ambrix::AXResourceHandle*> handles(kFiles);
    for (auto _ : state) {
        // Files are dealt out in turn: with three channels, files 0, 1, 2, 3 go to channels 0, 1,
        // 2, 0, which gives 334, 333 and 333 files.
        for (int i = 0; i < kFiles; ++i) {
            // A full channel refuses; wait for room as a caller streaming many files would.
            while ((handles[i] = ambrix::requestResource(env.files[i].c_str(), i % ambrix::kLoadChannelCount,
                                                         createSmall, nullptr, 0)) == nullptr)
                platform::Sleep(0);
        }
        // The resources may be looked at only after this wait; until then a load can still be
        // pending.
        ambrix::waitAllLoadChannels();
        for (ambrix::AXResourceHandle* handle : handles) {
            // Reporting an error does not leave the loop, so the remaining handles are still
            // released.
            if (handle->getResource() == nullptr)
                state.SkipWithError("a file did not load");
            handle->release();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// Wall time is needed because the work happens on the loader's channels while this thread mostly
// waits; its own CPU time would miss it.
BENCHMARK(BM_LoadFilesThroughChannels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadFilesOneByOne(benchmark::State& state) {
    Environment& env = environment();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            ambrix::AXBufferedFileInputStreamMemory stream;
            stream.open(("RES:" + env.files[i]).c_str(), 1, 2);
            vxgl::CResource* resource = createSmall(&stream, nullptr, 0, nullptr);
            if (resource == nullptr)
                state.SkipWithError("a file did not load");
            else
                resource->release();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LoadFilesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// A terrain-like grid of side x side vertices, two triangles per cell.
void BM_BvhBuild(benchmark::State& state) {
    environment();
    const uint32_t side = uint32_t(state.range(0));
    std::vector<ambrix::S_MESH_VERTEX> vertices;
    std::vector<uint32_t> indices;
    // A fixed seed gives the same heights on each run, so figures can be compared between runs.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> height(0.0f, 4.0f);
    // x runs fastest, so vertex (x, z) lands at index z * side + x, which the index loop relies
    // on.
    for (uint32_t z = 0; z < side; ++z)
        for (uint32_t x = 0; x < side; ++x)
            vertices.push_back({float(x) * 10.0f, height(random), float(z) * 10.0f, 1.0f});
    for (uint32_t z = 0; z + 1 < side; ++z) {
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t k = z * side + x;
            // The two triangles share the edge from k + 1 to k + side. With side 71, x 2 and z 1,
            // k is 73 and the indices are 73, 144, 74 and 74, 144, 145.
            indices.insert(indices.end(), {k, k + side, k + 1, k + 1, k + side, k + side + 1});
        }
    }
    vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM);
    for (auto _ : state) {
        vxgl::CBvhResource* bvh = ambrix::buildBvhMesh(heap, vertices.data(), uint32_t(vertices.size()), indices.data(),
                                                       uint32_t(indices.size()), ambrix::kBvhMaxChildren, true);
        if (bvh == nullptr) {
            state.SkipWithError("build failed");
            // SkipWithError does not end a range-based loop, so without the break the null pointer
            // would reach release().
            break;
        }
        // Releasing inside the loop counts the teardown in the time, but stops the hierarchies
        // from piling up in the heap.
        bvh->release();
    }
    state.counters["triangles"] = double(indices.size() / 3);
}
// 71 x 71 vertices: 9,800 triangles; 225 x 225: 100,352 triangles.
BENCHMARK(BM_BvhBuild)->Arg(71)->Arg(225)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
