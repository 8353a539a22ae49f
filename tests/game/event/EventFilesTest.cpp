// Event files found where the game looks: "ROOT:Event/" with the language's event folder, on disk
// and in the demo set's pack archives.
#include <gtest/gtest.h>

#include <algorithm>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "EventFileWriter.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/language/LanguageSetting.h"
#include "event/EventFiles.h"
#include "event/EventProcessData.h"
#include "event/EventTables.h"
#include "event/VariIndexTable.h"
#include "save/sections/UserDataEvent.h"

namespace {

using Words = std::vector<uint32_t>;

class EventFilesTest : public packtest::FileSystemTest {
protected:
    void TearDown() override {
        ambrix::setLanguage(ambrix::kLanguageEnglish);
        packtest::FileSystemTest::TearDown();
    }
    static std::vector<uint8_t> script(uint32_t marker) {
        eventfiles::EventScript image;
        image.pages.push_back({{}, "", "", {0x75000001u, marker, ECT_END}});
        return eventfiles::writeEventScript(image);
    }
    static Words mainPage(const EventData& data) {
        const auto found = const_cast<EventData&>(data).findPage(0);
        return found != nullptr ? found->getWords() : Words{};
    }
};

TEST_F(EventFilesTest, ScriptsAndMessagesComeFromTheLanguagesEventFolder) {
    writeFile("Event/event_EN/CE01/EVENT_CE01_010.ebd", script(1));
    writeFile("Event/event_JP/CE01/EVENT_CE01_010.ebd", script(3));
    std::vector<eventfiles::EventMessage> messages(1);
    messages[0].text = "line";
    writeFile("Event/event_EN/CE01/EVENT_MESSAGE_CE01_010.ebm", eventfiles::writeEventMessages(messages));

    EventData english;
    EXPECT_TRUE(loadEventScript(getEventFilePath(1), english));
    EXPECT_EQ(mainPage(english), (Words{0x75000001u, 1, ECT_END}));
    ambrix::setLanguage(ambrix::kLanguageJapanese);
    EventData japanese;
    loadEventScript(getEventFilePath(1), japanese);
    EXPECT_EQ(mainPage(japanese), (Words{0x75000001u, 3, ECT_END}));
    EventData chinese;
    ambrix::setLanguage(ambrix::kLanguageChinese);
    EXPECT_FALSE(loadEventScript(getEventFilePath(1), chinese)) << "a missing file is no script";
    EXPECT_EQ(chinese.findPage(0), nullptr);

    ambrix::setLanguage(ambrix::kLanguageEnglish);
    std::vector<BalloonMessageRecord> list;
    EXPECT_TRUE(loadEventMessagesOf(1, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, "line");
    EXPECT_TRUE(loadEventMessagesOf(2, list));
    EXPECT_TRUE(list.empty());
    loadEventMessagesOf(1758, list);
    EXPECT_TRUE(list.empty());
}

TEST_F(EventFilesTest, TheDemoSetCarriesTheProcessDataAndTheOpenerInItsArchives) {
    demodata::DemoDataSet set;
    demodata::writeEventTables(set);
    std::string error;
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));
    ASSERT_TRUE(ambrix::mountArchive(1, "ROOT:/Data/PACK02_1.PAK"));

    ASSERT_NE(createEventProcessData(), nullptr);
    loadEventProcessData();
    Words buffer(kEventProcessWordCapacity, 0);
    EXPECT_EQ(getEventProcessWords(1, 0, buffer), 3) << "the opener's pre-process list";
    EXPECT_EQ(buffer[0], 0x75000002u);
    destroyEventProcessData();
    EXPECT_EQ(getEventProcessWords(1, 0, buffer), 0);

    EventData opener;
    loadEventScript(getEventFilePath(1), opener);
    const Words words = mainPage(opener);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), 0x71000002u) << "the opener changes to field map 0 first";
    EXPECT_EQ(words.back(), ECT_END);

    // Through the variables, the character commands name the map player (event flag 4) and
    // classmate 21 (the expression names the classmate itself).
    UserDataEvent::setFlagValue(4, 3);
    VariIndexTable table;
    std::vector<EventCmdArgList> commands;
    for (uint32_t word : words) {
        if (isEventCommandCode(word))
            commands.emplace_back();
        if (!commands.empty())
            commands.back().push(word);
    }
    Words named;
    for (EventCmdArgList& cmd : commands)
        if ((table.rewrite(cmd) || cmd.getCode() == 0x73000057u) && (cmd.getCode() >> 24) == 0x73u)
            named.insert(named.end(), {cmd.getCode(), cmd.getWord(1)});
    EXPECT_EQ(named, (Words{0x73000005u, 3, 0x73000057u, 21, 0x73000033u, 21, 0x73000012u, 3, 0x73000026u, 3,
                            0x73000003u, 3, 0x73000010u, 3, 0x73000012u, 3, 0x73000010u, 3}));
    // A field character walks an event's moves only on the event brain: the player is switched
    // to it before its first walk. Its own queue waits the effect's second (not the effect's end,
    // which the demo hit effect's lasting particles put off past the event), so the colour move
    // and the walk back to the entry point start within the event.
    const auto firstOf = [&](uint32_t code) {
        return std::find_if(commands.begin(), commands.end(),
                            [&](const EventCmdArgList& cmd) { return cmd.getCode() == code; });
    };
    const auto eventMode = firstOf(0x71000007u);
    ASSERT_NE(eventMode, commands.end());
    EXPECT_EQ(eventMode->getWord(1), 3u) << "the map player";
    EXPECT_LT(eventMode - commands.begin(), firstOf(0x73000012u) - commands.begin());
    EXPECT_EQ(firstOf(0x73000027u), commands.end()) << "no wait on the effect's end";
    const auto back = std::find_if(commands.rbegin(), commands.rend(),
                                   [](const EventCmdArgList& cmd) { return cmd.getCode() == 0x73000012u; });
    ASSERT_NE(back, commands.rend());
    EXPECT_EQ((Words{back->getWord(2), back->getWord(5), back->getWord(6), back->getWord(7)}), (Words{0, 0, 0, 0}))
        << "back to the world point (0, 0, 0)";
    // The player's effect: number 0, attach kind 0, the demo hit effect, for a second.
    const auto effect = std::find_if(commands.begin(), commands.end(),
                                     [](const EventCmdArgList& cmd) { return cmd.getCode() == 0x73000026u; });
    ASSERT_NE(effect, commands.end());
    EXPECT_EQ(effect->size(), 25u);
    EXPECT_EQ(effect->getWord(4), 1u);
    EXPECT_EQ(effect->getWord(11), 100u);
    UserDataEvent::setFlagValue(4, 0);
    std::vector<BalloonMessageRecord> lines;
    loadEventMessagesOf(1, lines);
    EXPECT_EQ(lines.size(), 3u);

    // The ending shows its one line, and waits for it, before the clear-save question: its
    // message once was loaded and never shown.
    EventData ending;
    loadEventScript(getEventFilePath(3), ending);
    const Words endingWords = mainPage(ending);
    const auto show = std::find(endingWords.begin(), endingWords.end(), 0x75000012u);
    const auto ask = std::find(endingWords.begin(), endingWords.end(), 0x75000033u);
    ASSERT_NE(show, endingWords.end()) << "the line is shown";
    ASSERT_GT(std::distance(show, endingWords.end()), 2);
    EXPECT_EQ((Words{show[1], show[2]}), (Words{0, 0})) << "the range of its one line";
    EXPECT_LT(show - endingWords.begin(), ask - endingWords.begin()) << "before the question";
    lines.clear();
    loadEventMessagesOf(3, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "The term is over.");

    // The opener's and the ending's lines stand on the message panel: each opens it with its base
    // (over some time, so it fades in) before its first line and closes it after its last, before
    // the question that follows (the opener's choice, the ending's clear save), whose own window
    // then stands alone. Neither once opened it, so the lines stood bare over the scene.
    struct PanelCase {
        int32_t event;
        uint32_t question;
    };
    for (const PanelCase& c : {PanelCase{1, 0x7500001au}, PanelCase{3, 0x75000033u}}) {
        EventData event;
        loadEventScript(getEventFilePath(c.event), event);
        std::vector<EventCmdArgList> cmds;
        for (uint32_t word : mainPage(event)) {
            if (isEventCommandCode(word))
                cmds.emplace_back();
            if (!cmds.empty())
                cmds.back().push(word);
        }
        const auto at = [&](uint32_t code) {
            return std::find_if(cmds.begin(), cmds.end(), [&](const EventCmdArgList& cmd) { return cmd.getCode() == code; }) -
                   cmds.begin();
        };
        const auto open = at(0x74200011u), show = at(0x75000012u), close = at(0x74200012u), question = at(c.question);
        ASSERT_LT(open, std::ptrdiff_t(cmds.size())) << "event " << c.event << " opens the panel";
        ASSERT_LT(close, std::ptrdiff_t(cmds.size())) << "event " << c.event << " closes the panel";
        EXPECT_GT(cmds[size_t(open)].getWord(1), 0u) << "event " << c.event << ": a fade, not a jump";
        EXPECT_LT(open, show) << "event " << c.event;
        EXPECT_LT(show, close) << "event " << c.event;
        EXPECT_LT(close, question) << "event " << c.event;
    }
}

} // namespace
