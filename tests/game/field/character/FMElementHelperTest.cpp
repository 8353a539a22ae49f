// Instance numbers of the field's event characters: reuse of returned numbers, refusals, and
// drawing from several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "field/character/FMElementHelper.h"

namespace {

TEST(FMElementHelperTest, ReturnedNumbersComeBackFirst) {
    FMElementHelper helper;
    EXPECT_TRUE(helper.releaseInstance(7, 0));  // nothing held at all
    EXPECT_EQ(helper.acquireInstance(7), 0);
    EXPECT_EQ(helper.acquireInstance(8), 1);
    EXPECT_EQ(helper.acquireInstance(7), 2);
    EXPECT_FALSE(helper.releaseInstance(7, 1));  // held by 8, not 7
    EXPECT_FALSE(helper.releaseInstance(9, 1));
    EXPECT_TRUE(helper.releaseInstance(8, 1));
    EXPECT_FALSE(helper.releaseInstance(8, 1));  // already returned
    EXPECT_EQ(helper.acquireInstance(9), 1);
    EXPECT_EQ(helper.acquireInstance(9), 3);

    EXPECT_TRUE(helper.releaseInstance(7, 2));
    EXPECT_TRUE(helper.releaseInstance(7, 0));
    EXPECT_EQ(helper.acquireInstance(1), 2);  // oldest returned first
    EXPECT_EQ(helper.acquireInstance(1), 0);

    helper.setReplaceTag(1);
    helper.clear();
    EXPECT_EQ(helper.acquireInstance(1), 0);
    EXPECT_EQ(helper.getReplaceTag(), 0) << "a map change forgets the scripts' replace mark";
}

TEST(FMElementHelperTest, ThreadsNeverShareANumber) {
    FMElementHelper helper;
    constexpr int kPerThread = 200;
    std::vector<std::vector<int32_t>> drawn(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const int32_t n = helper.acquireInstance(t);
                if (i % 3 == 0)
                    ASSERT_TRUE(helper.releaseInstance(t, n));
                else
                    drawn[size_t(t)].push_back(n);
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<int32_t> all;
    for (const auto& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Numbers held stay dense: the returned ones were reused before new ones were made.
    EXPECT_LE(all.back(), int32_t(all.size()));
}

} // namespace
