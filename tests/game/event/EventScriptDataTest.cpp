// Event scripts and messages: cutting pages into commands, labels, the page stack, and reading
// ".ebd" and ".ebm" images written by the event file writers, damaged ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventFileWriter.h"
#include "event/EventFiles.h"

namespace {

using Words = std::vector<uint32_t>;

// Checks how event data hands out its pages as commands, and how script and message images turn
// into that data. A page is a run of words; the helper here takes the next command as a word list,
// either moving the cursor or only looking. An empty list means nothing was handed out, which is
// not the same as a list holding ECT_END. The file tests build images with the event file writers,
// then damage or shorten the bytes to see what the parsers keep.
Words commandWords(EventData& data, bool advance = true) {
    EventCmdArgList cmd;
    return data.nextCommand(cmd, advance) ? cmd.words() : Words{};
}

TEST(EventDataTest, APageIsCutIntoCommandsAtCodeWords) {
    EventData data;
    // The seven words give three commands: a code with one argument, a code with three, and
    // ECT_END alone. A command runs until the next code word, with no argument count stored.
    data.setPageWords(0, Words{0x75000005u, 3, 0x73000004u, 1, 2, 3, ECT_END}, kEventWordsToEnd);
    data.selectPage(0);
    EXPECT_EQ(commandWords(data, false), (Words{0x75000005u, 3}));
    EXPECT_EQ(commandWords(data, false), (Words{0x75000005u, 3})) << "a look without advancing";
    EXPECT_EQ(commandWords(data), (Words{0x75000005u, 3}));
    EXPECT_EQ(commandWords(data), (Words{0x73000004u, 1, 2, 3}));
    EXPECT_EQ(commandWords(data), (Words{ECT_END}));
    // An argument word in the code range starts a new command.
    data.setPageWords(1, Words{0x73000001u, 5, 0x70000001u, ECT_END}, kEventWordsToEnd);
    // Selecting the other page starts at its first word. The value 0x70000001 was meant as a
    // second argument but cuts the command after 5, so arguments in a script must stay out of the
    // code range.
    data.selectPage(1);
    EXPECT_EQ(commandWords(data), (Words{0x73000001u, 5}));
    EXPECT_EQ(commandWords(data), (Words{0x70000001u}));
}

TEST(EventDataTest, PagesThatRunOutOrDoNotExistEndWithTheEndCode) {
    EventData data;
    // The explicit count of 3 stands in for the missing ECT_END and tells where the page stops.
    data.setPageWords(0, Words{0x75000001u, 0x75000002u, 7}, 3);
    data.selectPage(0);
    commandWords(data);
    commandWords(data);
    EXPECT_EQ(commandWords(data), Words{ECT_END}) << "a page without ECT_END ends after its last command";
    data.selectPage(5);
    EXPECT_EQ(commandWords(data), Words{ECT_END}) << "a page that does not exist";
    data.setBlocked(true);
    EXPECT_EQ(commandWords(data), Words{}) << "a blocked event hands out nothing";
    data.setBlocked(false);
    data.clearPages();
    // Once the pages are cleared not even the end code comes back, unlike the selected page 5
    // above, which does not exist but still ends the event with ECT_END.
    EXPECT_EQ(commandWords(data), Words{});
    EXPECT_FALSE(data.hasPage());
}

TEST(EventDataTest, LabelsJumpsAndVariables) {
    EventData data;
    data.setPageWords(0,
                      Words{kEventCmdLabel, 1, 0x71000001u, kEventCmdLabel, 2, 0x71000002u, kEventCmdLabel, 1,
                            0x71000003u, ECT_END},
                      kEventWordsToEnd);
    data.selectPage(0);
    commandWords(data);
    // The cursor stands just after the first label 1. The jump goes to the label at word 6, not
    // the one at word 0, and lands on the label itself, so the next command read is the label and
    // only then 0x71000003.
    ASSERT_TRUE(data.jumpToLabel(1));
    EXPECT_EQ(commandWords(data), (Words{kEventCmdLabel, 1})) << "the later label of a number wins";
    EXPECT_EQ(commandWords(data), Words{0x71000003u});
    EXPECT_FALSE(data.jumpToLabel(9));
    EXPECT_EQ(commandWords(data), Words{ECT_END}) << "a missing label leaves the cursor on the next code";
    data.rewindPage();
    EXPECT_EQ(commandWords(data), (Words{kEventCmdLabel, 1}));

    data.setVariable(19, 4);
    // Index 19 is the last one that holds a value. Writing 20 is ignored and reading 20 or -1
    // gives 0, so a bad index in a script does no harm to the other variables.
    data.setVariable(20, 5);
    EXPECT_EQ(data.getVariable(19), 4);
    EXPECT_EQ(data.getVariable(20), 0);
    EXPECT_EQ(data.getVariable(-1), 0);
    EXPECT_EQ(data.getQueryVariable(), -1);
}

TEST(EventDataTest, ANewEventHasOnlyTheEndCodeOnItsPostProcessPage) {
    EventData data;
    ASSERT_NE(data.findPage(kEventPostProcessPage), nullptr);
    EXPECT_EQ(data.findPage(kEventPostProcessPage)->getWords(), Words{ECT_END});
    // The page is taken up to and including its first ECT_END, so the trailing 9 is dropped.
    data.setPostProcessPage(Words{0x75000001u, ECT_END, 9});
    EXPECT_EQ(data.findPage(kEventPostProcessPage)->getWords(), (Words{0x75000001u, ECT_END}));
    EXPECT_EQ(data.m_seHandles[9], -1);
}

TEST(EventScriptFileTest, PagesBlocksNamesAndStrings) {
    eventfiles::EventScript script;
    // The third word lies behind ECT_END and is not read into the page. Pages keep their place in
    // the file as their number: the empty second one leaves a gap, and the third is still page 2.
    script.pages.push_back({{11, 12}, "main", "the opener", {0x75000001u, ECT_END, 0x75000002u}});
    script.pages.push_back({{}, "", "", {}});            // neither header nor words: no page 1
    script.pages.push_back({{}, "", "", {0x75000004u}}); // no ECT_END: every word
    // Of the two blocks only the last ends up on the post-process page, where it replaces the lone
    // ECT_END of a new event.
    script.blocks = {{0x75000006u, ECT_END}, {0x75000007u, ECT_END}};
    script.strings = {"zero", "", "two"};
    EventData data;
    parseEventScript(eventfiles::writeEventScript(script), data);
    ASSERT_NE(data.findPage(0), nullptr);
    EXPECT_EQ(data.findPage(0)->getWords(), (Words{0x75000001u, ECT_END}));
    EXPECT_EQ(data.findPage(0)->getHeaderWords(), (Words{11, 12}));
    EXPECT_EQ(data.getPageName(0), "main");
    EXPECT_EQ(data.getPageComment(0), "the opener");
    EXPECT_EQ(data.findPage(1), nullptr);
    EXPECT_EQ(data.findPage(2)->getWords(), Words{0x75000004u});
    EXPECT_EQ(data.findPage(kEventPostProcessPage)->getWords(), (Words{0x75000007u, ECT_END}))
        << "the last block";
    EXPECT_EQ(data.getString(0), "zero");
    EXPECT_EQ(data.getString(2), "two");

    script.strings = {"alone"};
    EventData one;
    parseEventScript(eventfiles::writeEventScript(script), one);
    EXPECT_EQ(one.getString(0), "") << "a list of one string is not read";
}

TEST(EventScriptFileTest, DamagedImagesReadNoFurtherThanTheirBytes) {
    eventfiles::EventScript script;
    script.pages.push_back({{}, "p", "", {0x75000001u, 5, ECT_END}});
    std::vector<uint8_t> bytes = eventfiles::writeEventScript(script);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Offsets: 0 page count, 4 header count, 8 name length, 13 comment length, 17 word count.
    const Case cases[] = {{"page count", 0, 0x7fffffffu},
                          {"name length", 8, 0x40000000u},
                          {"word count", 17, 0x7ffffff0u},
                          {"negative word count", 17, 0x80000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the intact image, so just one field is wrong at a time. The value
        // is written low byte first, as the file stores it.
        std::vector<uint8_t> damaged = bytes;
        for (int i = 0; i < 4; ++i)
            damaged[c.at + size_t(i)] = uint8_t(c.value >> (8 * i));
        EventData data;
        parseEventScript(damaged, data);
        for (auto& [number, page] : data.getPages())
            EXPECT_LE(page->getWords().size(), damaged.size() / 4) << number;
    }
    EventData cut;
    // The first two words end at byte 29 and the cut leaves less than four bytes of the third, so
    // ECT_END is lost and the partial word is not taken.
    parseEventScript(std::span<const uint8_t>(bytes).first(bytes.size() - 10), cut);
    ASSERT_NE(cut.findPage(0), nullptr);
    EXPECT_EQ(cut.findPage(0)->getWords(), (Words{0x75000001u, 5}))
        << "a truncated page keeps the words it has";
    EventData empty;
    parseEventScript({}, empty);
    EXPECT_EQ(empty.getPages().size(), 1u) << "only the post-process page every event has";
}

TEST(EventMessageFileTest, RecordsCarryTheirTextAndNoPlacement) {
    std::vector<eventfiles::EventMessage> messages(2);
    messages[0] = {3, 120, 7, 45, 12, 4, 2, 1, "Hello<CR>there"};
    messages[1].text = "second";
    std::vector<uint8_t> bytes = eventfiles::writeEventMessages(messages);
    // Five records stand in the list beforehand; parsing replaces them instead of adding to them,
    // so the size afterwards is 2.
    std::vector<BalloonMessageRecord> list(5);
    parseEventMessages(bytes, list);
    ASSERT_EQ(list.size(), 2u);
    const BalloonMessageRecord& first = list[0];
    EXPECT_EQ((std::vector<int32_t>{first.mode, first.character, first.secondWord, first.speakerName,
                                    first.fifthWord, first.sixthWord, first.voiceNumber, first.frameKind}),
              (std::vector<int32_t>{3, 120, 7, 45, 12, 4, 2, 1}));
    EXPECT_EQ(first.thirdWord, -1) << "positionNpcId: placed at the speaker";
    EXPECT_EQ(first.textId, 0x7fff0002);
    EXPECT_EQ(first.text, "Hello<CR>there");
    EXPECT_EQ(list[1].text, "second");

    // A count past the bytes reads the records that are there; a text cut by the file's end keeps
    // the bytes it has.
    bytes.pop_back();
    bytes[0] = 0xff;
    parseEventMessages(bytes, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].text, "second");
    std::vector<eventfiles::EventMessage> bare(1);
    bare[0].text = "whole";
    std::vector<uint8_t> unterminated = eventfiles::writeEventMessages(bare);
    // Byte 32 is the low byte of the text length, which normally counts the zero: 6 for "whole".
    // With 5 and the zero removed, length and bytes agree again, and the reader must neither need
    // the zero nor cut off the last letter in its place.
    unterminated[32] = 5; // the length without the zero byte
    unterminated.pop_back();
    parseEventMessages(unterminated, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, "whole");
}

} // namespace
