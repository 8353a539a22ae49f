// The event message log: fifty lines at most, choices on the newest line, long lines cut.
#include <gtest/gtest.h>

#include <string>

#include "event/EventMessageLogManager.h"

TEST(EventMessageLog, KeepsTheLastFiftyLinesAndAttachesChoicesToTheNewest) {
    ASSERT_TRUE(EventMessageLogManager::create());
    EventMessageLogManager* log = EventMessageLogManager::getInstance();
    EXPECT_FALSE(log->addChoices({"a"}, 0)) << "choices on an empty log are dropped";
    for (int i = 0; i < 51; ++i)
        log->addMessage(-1, i, ("line " + std::to_string(i)).c_str(), -1);
    ASSERT_EQ(log->getEntries().size(), 50u);
    EXPECT_EQ(log->getEntries().front().text, "line 1");
    EXPECT_TRUE(log->addChoices({"yes", "no", "", "later"}, 1));
    EXPECT_EQ(log->getEntries().back().choices, (std::vector<std::string>{"yes", "no"}));
    EXPECT_EQ(log->getEntries().back().chosen, 1);
    log->addMessage(-1, 0, std::string(400, 'x').c_str(), -1);
    EXPECT_EQ(log->getEntries().back().text.size(), EventMessageLogEntry::kTextBytes - 1);
    log->clear();
    EXPECT_TRUE(log->getEntries().empty());
    EventMessageLogManager::destroy();
    EXPECT_EQ(EventMessageLogManager::getInstance(), nullptr);
}
