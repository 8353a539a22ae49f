// The event message log: fifty lines at most, choices on the newest line, long lines cut.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../ui/UiLayoutFixtures.h"
#include "../ui/UiSceneFixtures.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "event/EventMessageLogManager.h"
#include "event/EventMessageLogWindow.h"
#include "event/chara/CharaSpeakers.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"
#include "ui/widgets/ButtonHelp.h"

// Fills the one shared log with lines, then checks what it keeps and what a log window shows of
// it. Text goes in through addMessage and answers through addChoices; a window that is set up and
// opened afterwards takes its rows, highlight, scroll bar and pad options from the log. As the log
// is shared state, a test creates it before any window and destroys it once the windows are gone.
// The plain tests read the window's own numbers, while the fixture's tests write style and scene
// files and read the resulting UI nodes.
TEST(EventMessageLog, KeepsTheLastFiftyLinesAndAttachesChoicesToTheNewest) {
    ASSERT_TRUE(EventMessageLogManager::create());
    EventMessageLogManager* log = EventMessageLogManager::getInstance();
    EXPECT_FALSE(log->addChoices({"a"}, 0)) << "choices on an empty log are dropped";
    for (int i = 0; i < 51; ++i)
        log->addMessage(-1, i, ("line " + std::to_string(i)).c_str(), -1);
    ASSERT_EQ(log->getEntries().size(), 50u);
    EXPECT_EQ(log->getEntries().front().text, "line 1");
    // The choices end at the first empty string, so "later" is dropped although it has text. The
    // chosen index 1 still points at "no" in the shortened list.
    EXPECT_TRUE(log->addChoices({"yes", "no", "", "later"}, 1));
    EXPECT_EQ(log->getEntries().back().choices, (std::vector<std::string>{"yes", "no"}));
    EXPECT_EQ(log->getEntries().back().chosen, 1);
    // One-byte characters can be cut at any place, so 400 of them show the exact limit, one byte
    // below kTextBytes.
    log->addMessage(-1, 0, std::string(400, 'x').c_str(), -1);
    EXPECT_EQ(log->getEntries().back().text.size(), EventMessageLogEntry::kTextBytes - 1);
    // A three-byte character across the 348th byte is dropped whole.
    log->addMessage(-1, 0, (std::string(347, 'x') + "あい").c_str(), -1);
    EXPECT_EQ(log->getEntries().back().text, std::string(347, 'x'));
    // 345 + 3 = 348 bytes fill the limit exactly, so the first three-byte character stays; the
    // second would end at byte 351 and goes.
    log->addMessage(-1, 0, (std::string(345, 'x') + "あい").c_str(), -1);
    EXPECT_EQ(log->getEntries().back().text, std::string(345, 'x') + "あ");
    log->clear();
    EXPECT_TRUE(log->getEntries().empty());
    // clear() empties the log but leaves the instance in place; destroy() removes it, and the
    // pointer held in log must not be used from here on.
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
        // refresh() returns the number of rows in use, with four as the ceiling: three lines give
        // 3 here, the ten lines below give 4.
        EXPECT_EQ(window.refresh(), 3);
        EXPECT_FALSE(window.isScrollBarShown());
        EXPECT_EQ(window.getHighlight(), 2) << "the highlight sits on the newest line";
        EXPECT_EQ(window.getRowEntry(0), 0);
        EXPECT_EQ(window.getRowEntry(2), 2);
        // The fourth row has no line behind it, which getRowEntry reports as -1 rather than as an
        // index past the log's end.
        EXPECT_EQ(window.getRowEntry(3), -1);
    }
    for (int i = 3; i < 10; ++i)
        log->addMessage(-1, i, ("line " + std::to_string(i)).c_str(), -1);
    {
        // A new window is made over the grown log, so these values come from its own set-up and
        // not from updating one that was open at three lines.
        EventMessageLogWindow window;
        window.setUp();
        window.setOpen(true);
        EXPECT_EQ(window.refresh(), 4);
        ASSERT_TRUE(window.isScrollBarShown());
        // The newest page puts the bar at the bottom of its track, so its top plus its height
        // gives the whole track length. On any other page this sum would be too short.
        const float track = window.getBarY() + window.getBarHeight();
        EXPECT_FLOAT_EQ(window.getBarHeight() / track, 0.4f) << "4 of 10 lines: 4/10 of the track";
        // The first row's entry is the line count less the rows: 10 - 4 = 6, and the last row then
        // holds entry 9.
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
        // The first window was opened on an empty log. This one is built after the line was added,
        // so the option is checked for each state of the log with a window that has seen no other.
        EventMessageLogWindow window;
        window.setUp();
        window.setOpen(true);
        EXPECT_TRUE(window.getController().hasOption(ambrix::AXPadController::kOptionDecide));
    }
    EventMessageLogManager::destroy();
}

namespace {

// The window over a scene of its own: four rows with a sound icon, a highlight, a name plate and
// a speaker portrait; a scroll bar whose frame is 300 high with the knob 4 below its top, so the
// knob's track is 300 - 2 x 4 = 292 long; the knob keeps at least 24 (its edge margins).
class EventMessageLogSceneTest : public uitest::UiSceneTest {
protected:
    static constexpr float kTrackTop = 4.0f;
    static constexpr float kTrackLength = 292.0f;
    static constexpr float kKnobLeast = 24.0f;

    // Order matters here: the common styles are written before loadAll() reads them, and the scene
    // and its own styles must be on disk before a test calls setUp() on a window. The log comes
    // last, still ahead of any window.
    void SetUp() override {
        UiSceneTest::SetUp();
        writeText("Saves/ui/uis_common.xml",
                  "<root><image name='common_black_image' texture='ui/sys_white.g1t' uvwh='0,0,8,8'/></root>");
        m_commonStyles = std::make_unique<UICommonStyleMgr>();
        m_commonStyles->loadAll();
        std::string rows;
        // The top row's node is called clone_message, and message_1 to message_3 follow it
        // downwards. The portrait starts at image 2, so a test can tell a row that set image 0
        // from a row that left the portrait alone.
        for (const char* name : {"clone_message", "message_1", "message_2", "message_3"})
            rows += std::string("<node name='") + name +
                    "'><image name='light'/><image name='sound'/><node name='name_plate'/>"
                    "<node name='chara'><image name='charaimg' style='portraits' image='2'/><text name='text_1'/></node>"
                    "<node name='message'><text name='text'/></node></node>";
        // The portrait list needs three images for the starting index 2 to exist. The knob's edge
        // margins of 12 and 12 add up to the least height in kKnobLeast.
        writeText("Saves/ui/message_log/uis_message_log.xml",
                  "<root><image_list name='portraits'>"
                  "<image texture='ui/sys_white.g1t' uvwh='0,0,64,64'/><image texture='ui/sys_white.g1t' uvwh='0,0,64,64'/>"
                  "<image texture='ui/sys_white.g1t' uvwh='0,0,64,64'/></image_list>"
                  "<image name='knob' texture='ui/sys_white.g1t' uvwh='0,0,12,48' edge_margin='0,12,0,12'"
                  " prim_type='stretch'/></root>");
        // The load_style command comes first in the scene because the nodes below it name the
        // portraits and knob styles which that file defines.
        writeText(EventMessageLogWindow::kScenePath,
                  "<root><command load_style='Saves/ui/message_log/uis_message_log.xml'/>"
                  "<node name='list'>" + rows + "</node>"
                  "<node name='scroll_bar'><image name='bar_frame' size='12,300'/>"
                  "<image name='bar' style='knob' pos='0,4,0'/></node></root>");
        ASSERT_TRUE(EventMessageLogManager::create());
    }
    // The speaker table is shared beyond this fixture and one test replaces it, so the built-in
    // one is put back after each test, whether or not it was changed.
    void TearDown() override {
        EventMessageLogManager::destroy();
        restoreBuiltInSpeakerTable();
        UiSceneTest::TearDown();
    }
    static void addLines(int count, int32_t nameEntry = -1) {
        for (int i = 0; i < count; ++i)
            EventMessageLogManager::getInstance()->addMessage(nameEntry, i, ("line " + std::to_string(i)).c_str(), -1);
    }
    static UINode* node(EventMessageLogWindow& window, const char* path) {
        return UINode::findNode(window.getScene().getRoot(), path);
    }
};

TEST_F(EventMessageLogSceneTest, SetUpDimsTheScreenUnderTheRows) {
    EventMessageLogWindow window;
    window.setUp();
    UINode* first = window.getScene().getRoot()->getFirstChild();
    ASSERT_NE(first, nullptr);
    UIImage* dim = first->asImage();
    ASSERT_NE(dim, nullptr) << "the first child of the root is the dimming image";
    EXPECT_EQ(dim->getStyle(), window.getScene().findImageStyle("common_black_image"));
    EXPECT_NE(dim->getStyle(), nullptr);
    EXPECT_FLOAT_EQ(dim->getWidth(), 1280.0f);
    EXPECT_FLOAT_EQ(dim->getHeight(), 720.0f);
    const ColorRGBA8 colour = dim->getColor();
    // Black with alpha 127 of 255 covers the scene at about half strength.
    EXPECT_EQ((std::array<int, 4>{colour.r, colour.g, colour.b, colour.a}), (std::array<int, 4>{0, 0, 0, 127}));
    // The second setUp() must find the image it has already put in; another one in front would
    // darken the screen twice and move the rows one place on.
    window.setUp();
    EXPECT_EQ(window.getScene().getRoot()->getFirstChild(), first) << "set up twice, still one background";
    EXPECT_NE(first->getNextSibling(), nullptr);
    EXPECT_EQ(first->getNextSibling()->asImage(), nullptr) << "the rows come after it";
}

TEST_F(EventMessageLogSceneTest, TheScrollBarKnobIsSizedAndPlacedOnItsTrack) {
    struct Case {
        int lines;
        float height;  // the knob's drawn height
    };
    // Ten lines: 4/10 of the track. Fifty: 4/50 of it is 23.36, below the knob's least height.
    for (const Case& c : {Case{10, kTrackLength * 4.0f / 10.0f}, Case{50, kKnobLeast}}) {
        // The log outlives each pass of the loop, so without this the second case would start with
        // ten lines already in it.
        EventMessageLogManager::getInstance()->clear();
        addLines(c.lines);
        EventMessageLogWindow window;
        window.setUp();
        window.setOpen(true);
        UIImage* bar = node(window, "scroll_bar/bar")->asImage();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(node(window, "scroll_bar")->isVisible());
        EXPECT_FLOAT_EQ(bar->getHeight(), c.height) << c.lines;
        // The newest page: the knob at the bottom of the track, computed from the unclamped length.
        const float length = kTrackLength * 4.0f / float(c.lines);
        // For ten lines the length is 116.8 and the top 4 + 292 - 116.8 = 179.2. For fifty it is
        // 23.36 and the top 272.64, although the knob is drawn 24 high: the least height changes
        // the drawing, not the position.
        EXPECT_FLOAT_EQ(bar->getPosition().getY(), kTrackTop + kTrackLength - length) << c.lines;
        EXPECT_FLOAT_EQ(bar->getPosition().getY(), window.getBarY());
        EXPECT_FLOAT_EQ(bar->getPosition().getX(), 0.0f);
    }
}

TEST_F(EventMessageLogSceneTest, OpeningShowsTheButtonHelpAndClosingGivesBackItsVisibility) {
    uitest::addButtonHelpLayouts();
    // The layout system is up before the button help is initialized, and the help is released
    // before the system is destroyed at the end.
    ambrix::AXLayoutSystem::getInstance()->initialize(nullptr, "", nullptr, nullptr);
    auto help = std::make_unique<ButtonHelp>();
    help->initialize();
    addLines(2);
    for (const bool before : {false, true}) {
        help->setVisible(before);
        EventMessageLogWindow window;
        window.setUp();
        // Hidden again after the window was made, so that opening has something to show. It also
        // separates the two moments: with before set to true, closing can only give back true if
        // the value was saved at construction, not at opening.
        help->setVisible(false);
        window.setOpen(true);
        EXPECT_TRUE(help->isVisible()) << before;
        window.setOpen(false);
        EXPECT_EQ(help->isVisible(), before) << "the visibility at the window's construction";
    }
    help.reset();
    ambrix::AXLayoutSystem::destroyInstance();
}

TEST_F(EventMessageLogSceneTest, RowsShowTheSpeakersNamePlateAndPortraitOnlyWhenNamed) {
    constexpr int32_t kNamed = 5;
    constexpr int32_t kUnnamed = 6;
    constexpr int32_t kName = 0x40010;
    // Six entries make kNamed the last valid index, while kUnnamed is one past the end and so has
    // no name text.
    std::vector<SpeakerEntry> speakers(size_t(kNamed + 1));
    speakers[size_t(kNamed)].nameTextId = kName;
    setSpeakerTable(speakers, {});
    EventMessageLogManager* log = EventMessageLogManager::getInstance();
    // Oldest first: the rows show them top to bottom.
    log->addMessage(kNamed, 0, "named", -1);
    log->addMessage(kUnnamed, 0, "no name text", -1);
    log->addMessage(EventMessageLogWindow::kNamedPlayerEntry, 0, "the player", -1);
    log->addMessage(-1, 0, "nobody", -1);
    EventMessageLogWindow window;
    window.setUp();
    window.setOpen(true);
    struct Row {
        const char* path;
        bool chara;
        bool plate;
    };
    // The two parts follow different rules: the portrait node shows for the two speaker entries,
    // named or not, and hides for the player and for -1. The plate hides only for the speaker
    // without a name, so a line of nobody keeps it.
    const Row rows[] = {{"clone_message", true, true}, {"message_1", true, false}, {"message_2", false, true},
                        {"message_3", false, true}};
    for (const Row& r : rows) {
        UINode* row = node(window, r.path);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(UINode::findNode(row, "chara")->isVisible(), r.chara) << r.path;
        EXPECT_EQ(UINode::findNode(row, "name_plate")->isVisible(), r.plate) << r.path;
    }
    UINode* named = node(window, "clone_message");
    EXPECT_EQ(named->findText("chara/text_1")->getTextId(), kName);
    EXPECT_EQ(named->findImage("chara/charaimg")->getImageIndex(), 0) << "every portrait is image 0";
    EXPECT_EQ(node(window, "message_1")->findImage("chara/charaimg")->getImageIndex(), 2)
        << "without a name the portrait is left alone";
    EXPECT_EQ(named->findText("message/text")->getString(), "named");

    // A row reused for a named line shows its plate again.
    log->clear();
    log->addMessage(kUnnamed, 0, "no name text", -1);
    log->addMessage(kNamed, 0, "named", -1);
    // The order is swapped against the first window: clone_message now holds the unnamed speaker
    // and message_1 the named one, so each row has to give the opposite plate state.
    EventMessageLogWindow again;
    again.setUp();
    again.setOpen(true);
    EXPECT_FALSE(UINode::findNode(node(again, "clone_message"), "name_plate")->isVisible());
    EXPECT_TRUE(UINode::findNode(node(again, "message_1"), "name_plate")->isVisible());
}

} // namespace
