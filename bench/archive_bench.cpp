// Pack archive costs against named peers: the name-table lookup against std::unordered_map over the
// same names, and the entry descrambler against memcpy of the same size (both should be limited
// by memory bandwidth).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ambrix/file/PackArchive.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

// Both lookup loops wrap their index at this count. Because it is a power of two, any odd stride
// reaches every name before one repeats.
constexpr size_t kEntries = 4096;

// Writes the low byte first whatever the host's byte order: 4096 (0x1000) becomes 00 10 00 00.
void putU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

std::vector<std::string> entryNames() {
    // Game-like paths: several folders, names of varying length, several extensions. The table's
    // bucket is three bytes of the name, so how much the names vary decides its chain lengths.
    static const char* const kFolders[] = {"ui", "map\\field", "chara", "effect", "sound\\se", "event", "font"};
    static const char* const kExtensions[] = {".xml", ".dds", ".bin", ".g1m", ".e", ".ambrix"};
    std::vector<std::string> names;
    char name[128];
    for (size_t i = 0; i < kEntries; ++i) {
        // 7919 and 100003 share no factor and i stays below 100003, so the numbers never repeat
        // and every name is unique. For i = 1 the result is \data\x64\map\field\m7919.dds.
        std::snprintf(name, sizeof name, "\\data\\x64\\%s\\%s%zu%s", kFolders[i % 7],
                      i % 3 == 0 ? "obj_" : "m", i * 7919 % 100003, kExtensions[i % 6]);
        names.emplace_back(name);
    }
    return names;
}

// An archive image of empty entries with scrambled names, as the writer lays them out.
std::vector<uint8_t> archiveImage(const std::vector<std::string>& names) {
    std::vector<uint8_t> image(ambrix::kPackHeaderSize + names.size() * ambrix::kPackEntrySize, 0);
    putU32(image.data() + ambrix::kPackHeaderCountOffset, uint32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        uint8_t* entry = image.data() + ambrix::kPackHeaderSize + i * ambrix::kPackEntrySize;
        // No terminator is copied: the zero-filled image supplies it, so a name must stay shorter
        // than kPackNameSize.
        std::memcpy(entry, names[i].data(), names[i].size());
        uint8_t* key = entry + ambrix::kPackEntryKeyOffset;
        for (size_t k = 0; k < ambrix::kPackKeySize; ++k)
            key[k] = uint8_t(i * 31 + k * 7 + 1);
        // Descrambling plain text is what scrambles it here, which relies on the routine undoing
        // itself when run again with the same key. The key therefore has to be in place before
        // this call.
        ambrix::descramblePackBytes(entry, ambrix::kPackNameSize, key);
    }
    return image;
}

// Members initialise in declaration order, so names must come before the image built from it. The
// map's values point at the archive's own entries and stay valid only while the archive is left
// unchanged.
struct Fixture {
    std::vector<std::string> names = entryNames();
    std::vector<uint8_t> image = archiveImage(names);
    ambrix::AXPackArchive archive;
    std::unordered_map<std::string, const ambrix::PackEntry*> map;

    Fixture() {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        archive.readDirectory(stream, image.size());
        for (size_t i = 0; i < archive.getEntryCount(); ++i)
            map.emplace(archive.getEntry(i).name, &archive.getEntry(i));
    }
};

// Built on the first call and shared by both lookup benchmarks, which call it before their timed
// loops so that set-up is not measured.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ArchiveLookup(benchmark::State& state) {
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.archive.findEntry(f.names[i].c_str()));
        // A stride of 97 avoids walking neighbouring names: 0, 97, and so on to 4074, then 75.
        i = (i + 97) % kEntries;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArchiveLookup);

void BM_UnorderedMapLookup(benchmark::State& state) {
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        // Takes the same names in the same order as the archive lookup, and passes the stored
        // string so no temporary key is built.
        benchmark::DoNotOptimize(f.map.find(f.names[i]));
        i = (i + 97) % kEntries;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_Descramble(benchmark::State& state) {
    std::vector<uint8_t> data(size_t(state.range(0)), 0x5A);
    uint8_t key[ambrix::kPackKeySize];
    for (size_t k = 0; k < sizeof key; ++k)
        key[k] = uint8_t(k * 13 + 5);
    for (auto _ : state) {
        // Works in place, so each iteration transforms the previous one's output.
        ambrix::descramblePackBytes(data.data(), data.size(), key);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Descramble)->Arg(4 << 10)->Arg(256 << 10)->Arg(16 << 20);

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> source(size_t(state.range(0)), 0x5A);
    // The vector zero-fills the destination, so its memory has already been written once before
    // timing starts.
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// Keep these sizes equal to the descrambler's, or the two throughputs no longer compare.
BENCHMARK(BM_Memcpy)->Arg(4 << 10)->Arg(256 << 10)->Arg(16 << 20);

} // namespace

BENCHMARK_MAIN();
