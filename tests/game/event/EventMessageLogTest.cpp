// The event message log: fifty lines at most, choices on the newest line, long lines cut.
#include <gtest/gtest.h>

#include <string>

#include "event/EventMessageLogManager.h"
#include "event/EventMessageLogWindow.h"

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
    // A three-byte character across the 348th byte is dropped whole.
    log->addMessage(-1, 0, (std::string(347, 'x') + "あい").c_str(), -1);
    EXPECT_EQ(log->getEntries().back().text, std::string(347, 'x'));
    log->addMessage(-1, 0, (std::string(345, 'x') + "あい").c_str(), -1);
    EXPECT_EQ(log->getEntries().back().text, std::string(345, 'x') + "あ");
    log->clear();
    EXPECT_TRUE(log->getEntries().empty());
    EventMessageLogManager::destroy();
    EXPECT_EQ(EventMessageLogManager::getInstance(), nullptr);
}

TEST(EventMessageLogWindow, RowsAndTheScrollBarFollowTheLogSize) {
    ASSERT_TRUE(EventMessageLogManager::create());
    EventMessageLogManager* log = EventMessageLogManager::getInstance();
    for (int i = 0; i < 3; ++i)
        log->addMessage(-1, i, ("line " + std::to_string(i)).c_str(), -1);
    {
        EventMessageLogWindow window;
        window.setUp();
        window.setOpen(true);
        EXPECT_EQ(window.refresh(), 3);
        EXPECT_FALSE(window.isScrollBarShown());
        EXPECT_EQ(window.getHighlight(), 2) << "the highlight sits on the newest line";
        EXPECT_EQ(window.getRowEntry(0), 0);
        EXPECT_EQ(window.getRowEntry(2), 2);
        EXPECT_EQ(window.getRowEntry(3), -1);
    }
    for (int i = 3; i < 10; ++i)
        log->addMessage(-1, i, ("line " + std::to_string(i)).c_str(), -1);
    {
        EventMessageLogWindow window;
        window.setUp();
        window.setOpen(true);
        EXPECT_EQ(window.refresh(), 4);
        ASSERT_TRUE(window.isScrollBarShown());
        const float track = window.getBarY() + window.getBarHeight();
        EXPECT_FLOAT_EQ(window.getBarHeight() / track, 0.4f) << "4 of 10 lines: 4/10 of the track";
        EXPECT_EQ(window.getRowEntry(0), 6) << "the newest page, newest line at the bottom";
        EXPECT_EQ(window.getRowEntry(3), 9);
    }
    EventMessageLogManager::destroy();
}

// Deciding replays the voice of the line under the cursor: the window offers it only while the
// log holds lines.
TEST(EventMessageLogWindow, DecideIsOfferedOnlyWhileTheLogHoldsLines) {
    ASSERT_TRUE(EventMessageLogManager::create());
    {
        EventMessageLogWindow window;
        window.setUp();
        window.setOpen(true);
        EXPECT_FALSE(window.getController().hasOption(ambrix::AXPadController::kOptionDecide));
    }
    EventMessageLogManager::getInstance()->addMessage(-1, 0, "A line.", 7);
    {
        EventMessageLogWindow window;
        window.setUp();
        window.setOpen(true);
        EXPECT_TRUE(window.getController().hasOption(ambrix::AXPadController::kOptionDecide));
    }
    EventMessageLogManager::destroy();
}
