// The background data-load queue: jobs handed over by tables run on the "parse" worker while the
// caller goes on, all of them have run when finish returns, and an idle queue finishes at once.
// Also the data-load table's fixed release order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/DataLoadQueue.h"
#include "core/DataLoadTable.h"
#include "data/XmlLoaderParseArg.h"
#include "platform/Threads.h"

namespace {

std::atomic<int> g_parsed{0};
std::atomic<bool> g_onOtherThread{true};

class CountingJob : public XmlLoader::parseArg::base {
public:
    explicit CountingJob(uint32_t caller) : m_caller(caller) {}
    bool parse() override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (platform::GetCurrentThreadId() == m_caller || platform::GetThreadName(platform::GetCurrentThreadId()) != "parse")
            g_onOtherThread = false;
        ++g_parsed;
        return true;
    }

private:
    uint32_t m_caller;
};

TEST(DataLoadQueue, JobsRunOnTheParseWorkerAndAllHaveRunWhenFinishReturns) {
    g_parsed = 0;
    g_onOtherThread = true;
    DataLoadQueue::start();
    ASSERT_TRUE(DataLoadQueue::isRunning());
    const uint32_t caller = platform::GetCurrentThreadId();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(queueDataLoadJob(new CountingJob(caller))); // the tables' hand-over point
    DataLoadQueue::finish();
    EXPECT_FALSE(DataLoadQueue::isRunning());
    EXPECT_EQ(g_parsed.load(), 20);
    EXPECT_TRUE(g_onOtherThread.load());

    // Without a running queue a job runs where it is handed over.
    DataLoadQueue::push(new CountingJob(0));
    EXPECT_EQ(g_parsed.load(), 21);
}

TEST(DataLoadQueue, AnIdleQueueFinishesAtOnce) {
    DataLoadQueue::start();
    const auto begin = std::chrono::steady_clock::now();
    DataLoadQueue::finish();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    DataLoadQueue::finish(); // a second finish does nothing
}

TEST(DataLoadTableRelease, KeepsTheFixedOrder) {
    ASSERT_EQ(DataLoadTable::getReleaseCount(), 44);
    EXPECT_STREQ(DataLoadTable::getReleaseName(0), "character database");
    EXPECT_STREQ(DataLoadTable::getReleaseName(19), "text tables");
    EXPECT_STREQ(DataLoadTable::getReleaseName(43), "event shadow parameters");
    EXPECT_EQ(DataLoadTable::getReleaseName(44), nullptr);
    DataLoadTable::releaseAll(); // tables never created are passed over
    DataLoadTable::releaseAll();
}

} // namespace
