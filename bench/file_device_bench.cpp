// The engine file device against plain host calls: a sequential read of a 256 MB file (device
// reads of 1 MB, a pread loop, std::ifstream), and opening, reading and closing 10,000 2 KB
// files (device against open/read/close, and against open/fstat/read/close, the host calls it
// makes; the last benchmark runs the three in alternating batches and reports the ratios). The
// files live in a temporary folder made at start and removed at the end.
#include <benchmark/benchmark.h>

#include "vxgl/file/FileDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An exact multiple of kReadBytes, so each sequential loop makes 256 full reads and then one more
// that finds nothing left.
constexpr uint64_t kBigFileBytes = 256ull << 20;
constexpr uint64_t kReadBytes = 1u << 20;
constexpr int kSmallFileCount = 10000;
constexpr uint64_t kSmallFileBytes = 2048;

// The framework's device configuration: fixed disk, current drive mounted, 12 requests.
const vxgl::S_FILE_DEVICE_CONFIG kConfig(0x20002, 12, 7, 1, 0, 0);

// State shared by all the benchmarks: setUp fills it before the first one runs, they only read it,
// and tearDown ends it. The device pointer stays null until the device is created, which tearDown
// relies on.
struct Setup {
    std::filesystem::path folder;
    // Memory handed to the device at creation; it must not be resized or freed until the device is
    // destroyed.
    std::vector<unsigned char> block;
    vxgl::CFileDevice* device = nullptr;
    // Filled in step with smallHostPaths: index i names the same file in both, so the ratio
    // benchmark compares like with like.
    std::vector<std::string> smallDevicePaths;
    std::vector<std::string> smallHostPaths;
};

Setup g_setup;

// Writes a file of the given size from one pseudo-random chunk of at most 1 MiB, repeated as
// needed. The seed fixes the contents: the big file is the same chunk 256 times over, a 2,048-byte
// file is a single chunk of its own. Zero bytes gives an empty chunk, but the loop then never
// starts.
void writeFile(const std::filesystem::path& path, uint64_t bytes, uint32_t seed) {
    std::vector<char> chunk(std::min<uint64_t>(bytes, 1u << 20));
    std::mt19937 random(seed);
    for (char& c : chunk)
        c = char(random());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The last write is cut to what remains: 2.5 MiB would go out as 1, 1 and 0.5 MiB.
    for (uint64_t written = 0; written < bytes; written += chunk.size())
        out.write(chunk.data(), std::streamsize(std::min<uint64_t>(chunk.size(), bytes - written)));
}

// Makes the files first and the device after them, then maps ROOT: to the folder. On false the
// folder may already hold files, so tearDown is still due.
bool setUp() {
    std::random_device seed;
    // The random suffix keeps two runs at the same time out of each other's folder.
    g_setup.folder = std::filesystem::temp_directory_path() / ("file_device_bench_" + std::to_string(seed()));
    std::filesystem::create_directories(g_setup.folder / "small");
    writeFile(g_setup.folder / "big.bin", kBigFileBytes, 1);
    for (int i = 0; i < kSmallFileCount; ++i) {
        const std::string name = "small/f" + std::to_string(i) + ".bin";
        writeFile(g_setup.folder / name, kSmallFileBytes, uint32_t(i));
        g_setup.smallDevicePaths.push_back("ROOT:" + name);
        g_setup.smallHostPaths.push_back((g_setup.folder / name).string());
    }
    g_setup.block.resize(vxgl::CFileDevice::requiredSize(kConfig) + vxgl::CFileDevice::kBlockSlack);
    if (vxgl::CFileDevice::create(&g_setup.device, kConfig, g_setup.block.data(), g_setup.block.size()) != vxgl::kFileOk)
        return false;
    std::string root = "Z:" + g_setup.folder.string();
    // The alias target takes a drive and backslashes: a folder /tmp/x is registered as Z:\tmp\x.
    std::replace(root.begin(), root.end(), '/', '\\');
    return g_setup.device->registerAlias(root.c_str(), "ROOT:", 0) == vxgl::kFileOk;
}

void tearDown() {
    if (g_setup.device != nullptr)
        g_setup.device->destroy();
    // The overload with an error code does not throw when the folder can't be removed, so cleanup
    // can't abort the program.
    std::error_code ignored;
    std::filesystem::remove_all(g_setup.folder, ignored);
}

void BM_SequentialRead_Device(benchmark::State& state) {
    std::vector<char> buffer(kReadBytes);
    for (auto _ : state) {
        uint64_t handle = 0;
        // Opening and closing are inside the timed loop here and in the two host versions, so the
        // three stay comparable. The return matters: in a range-based loop over state,
        // SkipWithError alone does not leave the loop.
        if (g_setup.device->open("ROOT:big.bin", vxgl::kOpenRead, 2, &handle, 0, false) != vxgl::kFileOk) {
            state.SkipWithError("open failed");
            return;
        }
        uint64_t total = 0;
        uint64_t count = 0;
        // Ends on either a failing status or a count of zero.
        while (g_setup.device->read(handle, buffer.data(), buffer.size(), &count, false) == vxgl::kFileOk && count > 0)
            total += count;
        g_setup.device->close(&handle, false);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kBigFileBytes));
}

void BM_SequentialRead_Pread(benchmark::State& state) {
    std::vector<char> buffer(kReadBytes);
    const std::string path = (g_setup.folder / "big.bin").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        uint64_t total = 0;
        ssize_t n = 0;
        // total is both the sum and the next offset, since pread leaves the descriptor's own
        // position alone. End of file (0) and an error (-1) both end the loop.
        while ((n = ::pread(fd, buffer.data(), buffer.size(), off_t(total))) > 0)
            total += uint64_t(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kBigFileBytes));
}

void BM_SequentialRead_Ifstream(benchmark::State& state) {
    std::vector<char> buffer(kReadBytes);
    const std::filesystem::path path = g_setup.folder / "big.bin";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        uint64_t total = 0;
        // A short read sets the stream's fail state though bytes did arrive; the gcount test still
        // counts that tail. The read after it delivers nothing and ends the loop.
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
            total += uint64_t(in.gcount());
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kBigFileBytes));
}

void BM_SmallFiles_Device(benchmark::State& state) {
    std::vector<char> buffer(kSmallFileBytes);
    for (auto _ : state) {
        uint64_t total = 0;
        for (const std::string& path : g_setup.smallDevicePaths) {
            uint64_t handle = 0;
            // Reset for each file, so one file's count can't be added again for the next.
            uint64_t count = 0;
            g_setup.device->open(path.c_str(), vxgl::kOpenRead, 2, &handle, 0, false);
            g_setup.device->read(handle, buffer.data(), buffer.size(), &count, false);
            g_setup.device->close(&handle, false);
            total += count;
        }
        // 10,000 files of 2,048 bytes make 20,480,000 bytes per iteration; any shortfall shows
        // here instead of as a flattering time.
        if (total != kSmallFileCount * kSmallFileBytes)
            state.SkipWithError("short read");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallFileCount);
}

void BM_SmallFiles_OpenReadClose(benchmark::State& state) {
    std::vector<char> buffer(kSmallFileBytes);
    for (auto _ : state) {
        uint64_t total = 0;
        for (const std::string& path : g_setup.smallHostPaths) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            ::close(fd);
            // An error's -1 must become 0 before the conversion, or it would wrap to a huge
            // unsigned value.
            total += n > 0 ? uint64_t(n) : 0;
        }
        if (total != kSmallFileCount * kSmallFileBytes)
            state.SkipWithError("short read");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallFileCount);
}

// The host calls the device makes for one small file: its open also asks for the size and times,
// which a handle must answer from the start, so this is the floor of the device's own overhead.
void BM_SmallFiles_OpenStatReadClose(benchmark::State& state) {
    std::vector<char> buffer(kSmallFileBytes);
    for (auto _ : state) {
        uint64_t total = 0;
        for (const std::string& path : g_setup.smallHostPaths) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            struct stat info;
            const bool known = ::fstat(fd, &info) == 0;
            // The size is clipped to the buffer. If fstat fails nothing is requested, and the
            // total check then reports the file as short.
            const size_t wanted = known ? std::min<size_t>(buffer.size(), size_t(info.st_size)) : 0;
            const ssize_t n = ::read(fd, buffer.data(), wanted);
            ::close(fd);
            total += n > 0 ? uint64_t(n) : 0;
        }
        if (total != kSmallFileCount * kSmallFileBytes)
            state.SkipWithError("short read");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallFileCount);
}

// The three small-file loops above in alternating batches, so that the load of a shared machine
// weighs on each alike: the counters are the device's time over each plain loop's.
void BM_SmallFiles_DeviceRatio(benchmark::State& state) {
    // 10,000 files make 40 batches for each loop in an iteration.
    constexpr int kBatch = 250;
    std::vector<char> buffer(kSmallFileBytes);
    auto deviceFile = [&](int i) {
        uint64_t handle = 0;
        uint64_t count = 0;
        g_setup.device->open(g_setup.smallDevicePaths[size_t(i)].c_str(), vxgl::kOpenRead, 2, &handle, 0, false);
        g_setup.device->read(handle, buffer.data(), buffer.size(), &count, false);
        g_setup.device->close(&handle, false);
        return count;
    };
    auto plainFile = [&](int i) {
        const int fd = ::open(g_setup.smallHostPaths[size_t(i)].c_str(), O_RDONLY);
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        return n > 0 ? uint64_t(n) : 0;
    };
    auto statFile = [&](int i) {
        const int fd = ::open(g_setup.smallHostPaths[size_t(i)].c_str(), O_RDONLY);
        struct stat info;
        const bool known = ::fstat(fd, &info) == 0;
        const size_t wanted = known ? std::min<size_t>(buffer.size(), size_t(info.st_size)) : 0;
        const ssize_t n = ::read(fd, buffer.data(), wanted);
        ::close(fd);
        return n > 0 ? uint64_t(n) : 0;
    };
    double seconds[3] = {};
    uint64_t total = 0;
    // Not reset between iterations: 40 batches move the rotation on by one (40 % 3 = 1), so the
    // next iteration starts with another loop.
    int turn = 0;
    for (auto _ : state) {
        for (int start = 0; start < kSmallFileCount; start += kBatch, ++turn) {
            // The order turns with each batch, so no loop always follows the same one.
            for (int k = 0; k < 3; ++k) {
                // Turn 0 runs loops 0, 1, 2; turn 1 runs 1, 2, 0; turn 2 runs 2, 0, 1. All three
                // read the same files in a batch, so being first to touch them is shared out as
                // well.
                const int loop = (turn + k) % 3;
                const auto begin = std::chrono::steady_clock::now();
                for (int i = start; i < std::min(start + kBatch, kSmallFileCount); ++i)
                    total += loop == 0 ? deviceFile(i) : loop == 1 ? plainFile(i) : statFile(i);
                // The clock is read around a whole batch, which keeps its own cost small against
                // 250 files.
                seconds[loop] += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            }
        }
    }
    // Each iteration reads every file three times, 61,440,000 bytes in all.
    if (total != uint64_t(state.iterations()) * 3 * kSmallFileCount * kSmallFileBytes)
        state.SkipWithError("short read");
    // Index 0 is the device, 1 the plain loop, 2 the one with fstat. A value of 1.5 means the
    // device took half as long again.
    state.counters["over_open_read_close"] = seconds[0] / seconds[1];
    state.counters["over_open_stat_read_close"] = seconds[0] / seconds[2];
    // An item is one file read by all three loops, so this rate is not comparable with the other
    // small-file benchmarks.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallFileCount);
}

} // namespace

// Rates use wall-clock time, because time spent waiting for storage does not appear as CPU time.
BENCHMARK(BM_SequentialRead_Device)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialRead_Pread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialRead_Ifstream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFiles_Device)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFiles_OpenReadClose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFiles_OpenStatReadClose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFiles_DeviceRatio)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes the place of BENCHMARK_MAIN because the files and the device must exist before any
// benchmark runs.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Checked before setUp, so a mistyped option ends the program before the files are written.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bool ready = setUp();
    if (ready)
        benchmark::RunSpecifiedBenchmarks();
    else
        std::fprintf(stderr, "file_device_bench: the benchmark files or the device could not be set up\n");
    // Runs after a failed setUp too, to remove whatever was already written.
    tearDown();
    benchmark::Shutdown();
    return ready ? 0 : 1;
}
