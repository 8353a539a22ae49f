// The file worker: jobs run on the "mainNR" thread one at a time in queue order, the slot
// rebuild of the pump, duplicate and ninth jobs, cancelling, abandoning work, and ranged reads
// whose failures reach the job's owner instead of leaving old bytes in the destination.
#include "ambrix/file/FileWorker.h"

#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

using namespace ambrix;

namespace {

// What the jobs did, in order, and how many ran at once.
std::mutex g_logMutex;
std::vector<int> g_log;
std::string g_threadName;
std::atomic<int> g_running{0};
std::atomic<int> g_mostAtOnce{0};
// Jobs wait here until a test lets them finish.
std::atomic<bool> g_gateOpen{true};

template <int N>
int32_t job() {
    const int now = ++g_running;
    int most = g_mostAtOnce.load();
    while (now > most && !g_mostAtOnce.compare_exchange_weak(most, now)) {
    }
    while (!g_gateOpen.load())
        platform::Sleep(1);
    {
        std::lock_guard lock(g_logMutex);
        g_log.push_back(N);
        g_threadName = platform::GetThreadName(platform::GetCurrentThreadId());
    }
    --g_running;
    return N;
}

// The ranged reads the jobs do.
uint64_t g_handle = 0;
std::vector<uint8_t> g_destination;
uint64_t g_offset = 0;
std::string g_name;

int32_t rangeJob() {
    return readFileRange(&g_handle, g_destination.data(), g_offset, g_destination.size(), g_name.c_str());
}

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

// An engine system whose file device has the temporary folder as ROOT:, and a started worker.
class FileWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937_64 random(std::random_device{}());
        do {
            m_folder = std::filesystem::temp_directory_path() / ("fileworker_" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_folder));
        m_block = std::malloc(kEngineBytes);
        const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0x20002, 12, 7, 1, 0, 0), nullptr};
        m_system = vxgl::createSystem(m_block, kEngineBytes, &desc);
        ASSERT_NE(m_system, nullptr);
        ASSERT_NE(m_system->getFileDevice(), nullptr);
        std::string root = "Z:" + m_folder.string();
        std::replace(root.begin(), root.end(), '/', '\\');
        ASSERT_EQ(m_system->getFileDevice()->registerAlias(root.c_str(), "ROOT:", 0), vxgl::kFileOk);
        g_log.clear();
        g_running = 0;
        g_mostAtOnce = 0;
        g_gateOpen = true;
        ASSERT_TRUE(startFileWorker());
    }
    void TearDown() override {
        g_gateOpen = true;
        stopFileWorker();
        if (g_handle != 0 && m_system != nullptr)
            m_system->getFileDevice()->close(&g_handle, false);
        g_handle = 0;
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Waits for the job in flight to return, then lets the pump collect it and start the next.
    static void finishCurrent() {
        pollFileWork(true);
        pumpFileWork();
    }
    // Until no slot is queued or running.
    static void finishAll() {
        for (;;) {
            bool pending = false;
            for (int32_t i = 0; i < kFileWorkSlotCount; ++i)
                pending = pending || fileWorkSlot(i).state == kFileWorkQueued ||
                          fileWorkSlot(i).state == kFileWorkRunning;
            if (!pending)
                return;
            finishCurrent();
        }
    }

    // The result kept in the first slot holding the job; kFileWorkNoResult until it finishes.
    static int32_t resultOf(FileWorkJob job) {
        for (int32_t i = 0; i < kFileWorkSlotCount; ++i)
            if (fileWorkSlot(i).job == job)
                return fileWorkSlot(i).state == kFileWorkFinished ? fileWorkSlot(i).result : kFileWorkNoResult;
        return kFileWorkNoResult;
    }

    static constexpr uint64_t kEngineBytes = 4u << 20;
    std::filesystem::path m_folder;
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
};

} // namespace

TEST_F(FileWorkerTest, JobsRunOneAtATimeInQueueOrderOnTheWorkerThread) {
    EXPECT_FALSE(startFileWorker()) << "already running";
    g_gateOpen = false;
    ASSERT_TRUE(queueFileWork(&job<1>));
    ASSERT_TRUE(queueFileWork(&job<2>));
    ASSERT_TRUE(queueFileWork(&job<3>));
    EXPECT_EQ(fileWorkState(&job<1>), kFileWorkRunning);
    EXPECT_EQ(fileWorkState(&job<2>), kFileWorkQueued);
    EXPECT_EQ(fileWorkState(&job<3>), kFileWorkQueued);
    EXPECT_TRUE(isFileWorkBusy());
    EXPECT_FALSE(pollFileWork(false));
    EXPECT_EQ(resultOf(&job<1>), kFileWorkNoResult);

    // Once the first returns, the pump that collects it moves its slot behind the queued ones
    // (state 3, with its result) and starts the second.
    g_gateOpen = true;
    finishCurrent();
    EXPECT_EQ(fileWorkSlot(0).job, &job<2>);
    EXPECT_EQ(fileWorkSlot(0).state, kFileWorkRunning);
    EXPECT_EQ(fileWorkSlot(1).job, &job<3>);
    EXPECT_EQ(fileWorkSlot(1).state, kFileWorkQueued);
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(fileWorkSlot(i).job, nullptr) << i;
    EXPECT_EQ(fileWorkSlot(7).job, &job<1>);
    EXPECT_EQ(fileWorkSlot(7).state, kFileWorkFinished);
    EXPECT_EQ(resultOf(&job<1>), 1);

    finishAll();
    EXPECT_TRUE(isFileWorkInState(&job<3>, kFileWorkFinished));
    EXPECT_EQ(resultOf(&job<2>), 2);
    EXPECT_EQ(resultOf(&job<3>), 3);
    // Finished slots stay at the back until their owners remove them; every rebuild reverses
    // their group: [A] after the first, [A, B] after the second, [B, A, C] after the third.
    EXPECT_EQ(countFileWork(), 3);
    EXPECT_EQ(fileWorkSlot(5).job, &job<2>);
    EXPECT_EQ(fileWorkSlot(6).job, &job<1>);
    EXPECT_EQ(fileWorkSlot(7).job, &job<3>);
    std::lock_guard lock(g_logMutex);
    EXPECT_EQ(g_log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g_mostAtOnce.load(), 1);
    EXPECT_EQ(g_threadName, kFileWorkerName);
}

TEST_F(FileWorkerTest, DuplicatesChangeNothingAndANinthJobIsDropped) {
    g_gateOpen = false;
    FileWorkJob jobs[] = {&job<1>, &job<2>, &job<3>, &job<4>, &job<5>, &job<6>, &job<7>, &job<8>};
    for (FileWorkJob j : jobs)
        ASSERT_TRUE(queueFileWork(j));
    EXPECT_TRUE(queueFileWork(&job<5>)) << "already held";
    EXPECT_EQ(countFileWork(), 8);
    EXPECT_EQ(fileWorkSlot(4).job, &job<5>);
    EXPECT_EQ(fileWorkSlot(4).state, kFileWorkQueued);
    EXPECT_FALSE(queueFileWork(&job<9>));
    EXPECT_FALSE(isFileWorkQueued(&job<9>));

    // Finished slots still occupy their places.
    g_gateOpen = true;
    finishAll();
    EXPECT_EQ(countFileWork(), 8);
    EXPECT_FALSE(queueFileWork(&job<9>));
    cancelFileWork(&job<4>);
    EXPECT_TRUE(queueFileWork(&job<9>));
    finishAll();
    EXPECT_TRUE(isFileWorkInState(&job<9>, kFileWorkFinished));
    std::lock_guard lock(g_logMutex);
    EXPECT_EQ(g_log, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(FileWorkerTest, CancelRemovesQueuedAndFinishedSlotsButNotTheRunningOne) {
    g_gateOpen = false;
    queueFileWork(&job<1>);
    queueFileWork(&job<2>);
    queueFileWork(&job<3>);
    cancelFileWork(&job<1>);
    EXPECT_EQ(fileWorkState(&job<1>), kFileWorkRunning);
    cancelFileWork(&job<2>);
    EXPECT_FALSE(isFileWorkQueued(&job<2>));
    EXPECT_EQ(fileWorkSlot(1).job, &job<3>) << "later slots moved forward";
    EXPECT_EQ(fileWorkSlot(2).job, nullptr);

    g_gateOpen = true;
    finishAll();
    cancelFileWork(&job<1>);
    cancelFileWork(&job<3>);
    EXPECT_EQ(countFileWork(), 0);
    std::lock_guard lock(g_logMutex);
    EXPECT_EQ(g_log, (std::vector<int>{1, 3}));
}

TEST_F(FileWorkerTest, StopFileWorkAbandonsTheQueueUntilWorkIsQueuedAgain) {
    g_gateOpen = false;
    queueFileWork(&job<1>);
    queueFileWork(&job<2>);
    while (g_running.load() == 0) // the first job has been picked up by the thread
        platform::Sleep(1);
    stopFileWork();
    EXPECT_TRUE(isFileWorkAborted());
    EXPECT_EQ(countFileWork(), 0);
    g_gateOpen = true;
    pollFileWork(true);
    EXPECT_FALSE(isFileWorkAborted());
    EXPECT_FALSE(isFileWorkBusy());

    queueFileWork(&job<3>);
    finishAll();
    EXPECT_TRUE(isFileWorkInState(&job<3>, kFileWorkFinished));
    std::lock_guard lock(g_logMutex);
    EXPECT_EQ(g_log, (std::vector<int>{1, 3})) << "the running job ends; the queued one never starts";
}

TEST_F(FileWorkerTest, RangedReadsReportFailuresToTheJobsOwner) {
    const auto bytes = pattern(5000);
    {
        std::ofstream out(m_folder / "voice.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    struct Case {
        const char* name;
        uint64_t offset;
        uint64_t count;
        bool ok;
    };
    const Case cases[] = {
        {"ROOT:voice.bin", 1000, 700, true},
        {"ROOT:voice.bin", 4300, 700, true},   // the handle stays open from the first read
        {"ROOT:voice.bin", 4500, 700, false},  // passes the end of the file
        {"ROOT:voice.bin", 9000, 10, false},
        {"ROOT:voice.bin", 0, 5000, true},
    };
    for (const Case& c : cases) {
        g_name = c.name;
        g_offset = c.offset;
        g_destination.assign(c.count, 0xEE);
        ASSERT_TRUE(queueFileWork(&rangeJob));
        finishAll();
        ASSERT_TRUE(isFileWorkInState(&rangeJob, kFileWorkFinished));
        const int32_t result = resultOf(&rangeJob);
        cancelFileWork(&rangeJob);
        if (c.ok) {
            EXPECT_EQ(result, vxgl::kFileOk) << c.offset;
            EXPECT_TRUE(std::equal(g_destination.begin(), g_destination.end(), bytes.begin() + ptrdiff_t(c.offset)));
        } else {
            EXPECT_LT(result, 0) << c.offset;
            EXPECT_EQ(std::count(g_destination.begin(), g_destination.end(), 0), ptrdiff_t(c.count))
                << "no old bytes are left looking like data";
        }
        EXPECT_NE(g_handle, 0u);
    }

    m_system->getFileDevice()->close(&g_handle, false);
    g_name = "ROOT:missing.bin";
    g_offset = 0;
    g_destination.assign(64, 0xEE);
    queueFileWork(&rangeJob);
    finishAll();
    EXPECT_LT(resultOf(&rangeJob), 0);
    EXPECT_EQ(g_handle, 0u);
    EXPECT_EQ(std::count(g_destination.begin(), g_destination.end(), 0), 64);
}

TEST(FileWorkerStoppedTest, NothingIsQueuedWithoutAWorker) {
    EXPECT_FALSE(isFileWorkerRunning());
    EXPECT_FALSE(queueFileWork(&job<1>));
    postFileWork(&job<1>);
    EXPECT_FALSE(isFileWorkBusy());
    EXPECT_TRUE(pollFileWork(true));
    EXPECT_EQ(countFileWork(), 0);
}
