// Speed of the save archive. Serialising and restoring a full game archive (24 sections of small
// fields and element-reversed integer arrays, about 740 KB of records in the 768,000-byte archive)
// against copying the same 768,000 bytes out and back with memcpy; and the durable save of the
// file (temporary sibling, flush, rename, folder flush) with its exact-size read against a plain
// fwrite and fread of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ambrix/file/PathAlias.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFiles.h"
#include "save/archive/SaveSections.h"
#include "save/archive/UserDataBase.h"

namespace {

// Registers synthetic save sections backed by one global state array, then times the archive in
// memory and on disk beside plain copies of equal size. The save manager reaches the data through
// factory functions, which create short-lived section objects that point into the global array.
// Serialising reads that array and restoring writes the same values back, so iterations start from
// equal data. Sections have to be registered and the state filled before a manager builds an
// archive.
constexpr int kSmallFields = 200;
// A section holds 200 * 4 + 7000 * 4 = 28,800 bytes; 24 of them make 691,200, which leaves 76,800
// of the 768,000-byte archive for names and other layout. Raising either constant eats into that
// room.
constexpr uint32_t kArrayValues = 7000;

// The process-wide state one section stands for.
struct SectionState {
    int32_t fields[kSmallFields];
    int32_t values[kArrayValues];
};
// Shared by the archive benchmarks and the memcpy peer, which is why each of them calls
// fillStates() first.
SectionState g_states[kGameSectionCount];

const std::vector<std::string>& fieldNames() {
    // Built once, so number formatting stays out of the timed work; the vector never changes
    // afterwards, so its c_str() pointers stay valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kSmallFields; ++i)
            out.push_back("f" + std::to_string(i));
        return out;
    }();
    return names;
}

class BenchSection final : public UserDataBase {
public:
    // Keeps the name pointer and the state reference without copying, so both must outlive the
    // section.
    BenchSection(const char* name, SectionState& state) : m_name(name), m_state(state) {}
    const char* getRecordName() const override { return m_name; }
    void write() override {
        // read() must use the same names and sizes as write(): 4 bytes for a field and 28,000 for
        // the array.
        for (int i = 0; i < kSmallFields; ++i)
            writeField(fieldNames()[i].c_str(), &m_state.fields[i], 4, 4);
        writeArray("values", m_state.values, sizeof m_state.values, 4);
    }
    bool read() override {
        bool ok = true;
        for (int i = 0; i < kSmallFields; ++i)
            ok = readField(fieldNames()[i].c_str(), &m_state.fields[i], 4, 4) && ok;
        return readArray("values", m_state.values, sizeof m_state.values, 4, nullptr) && ok;
    }

private:
    const char* m_name;
    SectionState& m_state;
};

// The index is a template argument, so each section gets its own plain function with nothing to
// capture, which can be registered as a pointer.
template <size_t Index>
std::unique_ptr<UserDataBase> createBenchSection() {
    return std::make_unique<BenchSection>(kGameSectionNames[Index], g_states[Index]);
}

// The fold over the comma operator registers the sections in rising index order.
template <size_t... Index>
void registerBenchSections(std::index_sequence<Index...>) {
    (registerSaveSection(kSaveListGame, kGameSectionNames[Index], &createBenchSection<Index>), ...);
}

void fillStates() {
    // The counter runs on across sections, so fields differ from each other. Section 0 gets fields
    // 1 to 200 and values 1,407 (201 * 7) to 50,400 (7200 * 7), and section 1 starts at 7,201. The
    // largest value, 172,800 * 7 = 1,209,600, fits an int32_t.
    int n = 1;
    for (SectionState& state : g_states) {
        for (int32_t& v : state.fields)
            v = n++;
        for (int32_t& v : state.values)
            v = n++ * 7;
    }
}

void BM_Archive_SerializeAndDeserialize(benchmark::State& state) {
    registerBenchSections(std::make_index_sequence<kGameSectionCount>());
    fillStates();
    SaveDataManager manager;
    manager.serializeGame();
    // Read before the first prepareGameSave, so the counter shows what serializeGame alone
    // produced.
    state.counters["record_bytes"] = double(manager.gameBuffer().size());
    for (auto _ : state) {
        // The restore runs only if the archive was prepared, because || stops at the first
        // failure.
        if (manager.prepareGameSave(false) != kArchiveDone || manager.deserializeGame() != kArchiveDone)
            state.SkipWithError("archive round trip failed");
        benchmark::DoNotOptimize(g_states[0].values[0]);
    }
    // Counts the full archive once out and once back, 1,536,000 bytes per iteration, as the peers
    // do.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kGameArchiveBytes);
}
BENCHMARK(BM_Archive_SerializeAndDeserialize)->Unit(benchmark::kMicrosecond);

// The peer: the state copied into a 768,000-byte buffer and back, with no layout at all.
void BM_Memcpy_CopyOutAndBack(benchmark::State& state) {
    fillStates();
    std::vector<uint8_t> buffer(kGameArchiveBytes);
    // The smaller size wins, here 691,200, and the memset clears the other 76,800 bytes. If the
    // state outgrew the archive, the copy would stop at the buffer's end and the memset would have
    // length 0.
    const size_t stateBytes = sizeof g_states < kGameArchiveBytes ? sizeof g_states : kGameArchiveBytes;
    for (auto _ : state) {
        std::memcpy(buffer.data(), g_states, stateBytes);
        std::memset(buffer.data() + stateBytes, 0, kGameArchiveBytes - stateBytes);
        // Makes the compiler assume memory may have changed here, so it cannot drop the copy back
        // as redundant.
        benchmark::ClobberMemory();
        std::memcpy(g_states, buffer.data(), stateBytes);
        benchmark::DoNotOptimize(g_states[0].values[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kGameArchiveBytes);
}
BENCHMARK(BM_Memcpy_CopyOutAndBack)->Unit(benchmark::kMicrosecond);

// A save folder under the temporary folder, registered as the "SAVEDATA:" alias.
class BenchFolder {
public:
    BenchFolder() {
        m_path = std::filesystem::temp_directory_path() / ("nerith-save-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_path / "SAVEDATA");
        ambrix::createPathAliasTable();
        std::string drive = "Z:" + m_path.string();
        for (char& c : drive)
            if (c == '/')
                c = '\\';
        ambrix::reregisterPathAlias(drive.c_str(), ambrix::kAliasSaveData);
    }
    ~BenchFolder() {
        // The alias table is process-wide and this object creates and destroys it, so two
        // BenchFolder objects must not be alive at once.
        ambrix::destroyPathAliasTable();
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Gives the native path without the "Z:" form, because the peer opens it with fopen.
    std::string file(const char* name) const { return (m_path / "SAVEDATA" / name).string(); }

private:
    std::filesystem::path m_path;
};

void BM_SaveFile_DurableWriteAndExactRead(benchmark::State& state) {
    BenchFolder folder;
    registerBenchSections(std::make_index_sequence<kGameSectionCount>());
    fillStates();
    SaveDataManager manager;
    // The archive is built once outside the loop, so only the file work is timed.
    manager.prepareGameSave(false);
    ByteBuffer readBack;
    for (auto _ : state) {
        if (!writeGameFile(0, manager.gameBuffer()) || !readGameFile(getGameDataPath(0), readBack))
            state.SkipWithError("save file round trip failed");
        benchmark::DoNotOptimize(readBack.data()[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kGameArchiveBytes);
}
BENCHMARK(BM_SaveFile_DurableWriteAndExactRead)->Unit(benchmark::kMicrosecond);

// The peer: fwrite over the file in place and fread it back, without flushing to the disk.
void BM_Stdio_FwriteAndFread(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.file("GAMEDATA00.pcsave");
    std::vector<uint8_t> bytes(kGameArchiveBytes, 0x5A);
    std::vector<uint8_t> readBack(kGameArchiveBytes);
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out != nullptr)
            std::fclose(out);
        // The fclose above has handed the buffered bytes to the system, so this second handle sees
        // the complete file.
        FILE* in = std::fopen(path.c_str(), "rb");
        const bool read = in != nullptr && std::fread(readBack.data(), 1, readBack.size(), in) == readBack.size();
        if (in != nullptr)
            std::fclose(in);
        if (!written || !read)
            state.SkipWithError("fwrite/fread failed");
        benchmark::DoNotOptimize(readBack[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kGameArchiveBytes);
}
BENCHMARK(BM_Stdio_FwriteAndFread)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
