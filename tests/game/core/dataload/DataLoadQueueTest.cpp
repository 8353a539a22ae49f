// The background data-load queue: jobs handed over by tables run on the "parse" worker while the
// caller goes on, all of them have run when finish returns, and an idle queue finishes at once.
// Also the data-load table's fixed release order, which finishes a queue left running first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/dataload/DataLoadQueue.h"
#include "core/dataload/DataLoadTable.h"
#include "data/character/SkinStringXml.h"
#include "data/records/XmlLoaderParseArg.h"
#include "platform/threads/Threads.h"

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

// A quit during loading skips the loading sequence's finish step: the data-load table's release at
// shut-down ends the worker (after the jobs it holds) before the tables and the heaps go.
TEST(DataLoadQueue, TheTablesReleaseFinishesAQueueLeftRunning) {
    g_parsed = 0;
    DataLoadQueue::start();
    for (int i = 0; i < 10; ++i)
        DataLoadQueue::push(new CountingJob(0));
    DataLoadTable::releaseAll();
    EXPECT_FALSE(DataLoadQueue::isRunning());
    EXPECT_EQ(g_parsed.load(), 10);
}

TEST(DataLoadTableRelease, KeepsTheFixedOrderNotTheLoadOrder) {
    ASSERT_EQ(DataLoadTable::getReleaseCount(), 44);
    EXPECT_STREQ(DataLoadTable::getReleaseName(0), "character database");
    EXPECT_STREQ(DataLoadTable::getReleaseName(19), "text tables");
    EXPECT_STREQ(DataLoadTable::getReleaseName(43), "event shadow parameters");
    EXPECT_EQ(DataLoadTable::getReleaseName(44), nullptr);
    // Every entry 1 to 41 is released exactly once.
    std::vector<int> seen(DataLoadTable::kEntryCount, 0);
    for (int32_t place = 0; place < DataLoadTable::getReleaseCount(); ++place)
        if (const int32_t entry = DataLoadTable::getReleaseEntry(place); entry > 0)
            ++seen[size_t(entry)];
    for (int32_t entry = 1; entry < DataLoadTable::kEntryCount; ++entry)
        EXPECT_EQ(seen[size_t(entry)], 1) << entry;

    static std::vector<int> released;
    released.clear();
    DataLoadTable::setRelease(5, [] { released.push_back(5); });
    DataLoadTable::setRelease(12, [] { released.push_back(12); });
    DataLoadTable::setRelease(36, [] { released.push_back(36); });
    DataLoadTable::releaseAll();
    EXPECT_EQ(released, (std::vector<int>{12, 5, 36})); // map control, friend data, NPC parts
    for (int32_t entry : {5, 12, 36})
        DataLoadTable::setRelease(entry, nullptr);
}

// A table without an entry of its own still goes at its place: the skin string table after the
// visual effects (entry 16) and before the text tables (entry 17).
TEST(DataLoadTableRelease, TheSkinStringTableGoesAtItsPlaceBetweenTheVisualEffectsAndTheTexts) {
    static bool presentAtVisualEffects = false;
    static bool presentAtTexts = true;
    ASSERT_NE(SkinStringXml::createInstance(), nullptr);
    DataLoadTable::setRelease(16, [] { presentAtVisualEffects = SkinStringXml::getInstance() != nullptr; });
    DataLoadTable::setRelease(17, [] { presentAtTexts = SkinStringXml::getInstance() != nullptr; });
    DataLoadTable::releaseAll();
    DataLoadTable::setRelease(16, nullptr);
    DataLoadTable::setRelease(17, nullptr);
    EXPECT_TRUE(presentAtVisualEffects);
    EXPECT_FALSE(presentAtTexts);
    EXPECT_EQ(SkinStringXml::getInstance(), nullptr);
    SkinStringXml::releaseInstance();
}

} // namespace
