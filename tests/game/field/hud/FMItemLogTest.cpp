// The field item log: what is queued, copies of the caller's records, and the hand-over.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "field/hud/FMItemLog.h"

namespace {

// Shows the records with an item and a count, as the image log does.
class ShownItems : public FMItemLogReceiver {
public:
    void takeItems(std::deque<FMItemLogRecord>& queue) override {
        ++handOvers;
        for (const FMItemLogRecord& r : queue)
            if (r.itemId != -1 && r.count > 0)
                shown.emplace_back(r.itemId, r.count);
        queue.clear();
    }
    std::vector<std::pair<int32_t, int32_t>> shown;
    int handOvers = 0;
};

TEST(FMItemLogTest, FrameRecordsAreCopiedAndHandedOverTogether) {
    ShownItems image;
    FMItemLog log;
    EXPECT_EQ(FMItemLog::getInstance(), &log);
    {
        std::vector<FMItemLogRecord> given{{12, 2}, {-1, 5}, {40, 0}, {7, 1}};
        for (const FMItemLogRecord& r : given)
            log.add(r);
        given[0].count = 99;  // the caller's records change or go: the log kept copies
    }
    EXPECT_EQ(log.entries().size(), 3u);  // id -1 is not queued; count 0 is

    EXPECT_TRUE(log.update(0.016f));  // no image log yet: the entries wait
    EXPECT_EQ(log.entries().size(), 3u);

    FMItemLog::setReceiver(&image);
    EXPECT_TRUE(log.update(0.016f));
    EXPECT_EQ(image.handOvers, 1);
    EXPECT_EQ(image.shown, (std::vector<std::pair<int32_t, int32_t>>{{12, 2}, {7, 1}}));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(log.update(0.016f));  // nothing queued: no hand-over
    EXPECT_EQ(image.handOvers, 1);
    FMItemLog::setReceiver(nullptr);
}

} // namespace
