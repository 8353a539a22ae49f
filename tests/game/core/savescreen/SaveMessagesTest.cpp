// System messages as balloon records, the save message's states, and the slot list's caption
// and detail texts.
#include <gtest/gtest.h>

#include "../SmallModeTestSupport.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "core/savescreen/SaveSlotEntry.h"
#include "core/dialog/SystemMessage.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"

using namespace modetest;

namespace {

// Runs the message table, the message's state machine and the slot text formatters directly, with
// no save screen or save file around them. A table entry is converted into a BalloonMessageRecord;
// separately, SaveMessageBalloon shows a record and step() moves its state from 0 to 3 once the
// balloon closes. The message table and the text data are singletons that outlive a test body, so
// the fixture releases both before the base teardown.
class SaveMessagesTest : public SmallModeTest {
protected:
    void TearDown() override {
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        SmallModeTest::TearDown();
    }
};

TEST_F(SaveMessagesTest, EntriesBecomeBalloonRecordsByTheirBalloonMode) {
    struct Case {
        int32_t balloonMode;
        int32_t mode, frameKind;
    };
    // The balloon mode is copied into the record's mode. The frame kind equals it for 0 to 3,
    // while 6 and 8 share frame 2.
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {6, 6, 2}, {8, 8, 2},
        // Modes without a frame of their own keep the reset values.
        {4, BalloonMessageRecord::kResetMode, BalloonMessageRecord::kResetFrameKind},
        {-1, BalloonMessageRecord::kResetMode, BalloonMessageRecord::kResetFrameKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balloonMode);
        SystemMessage::Entry entry{12, 34, 0, c.balloonMode, 5, 0x440041};
        BalloonMessageRecord record;
        // A reused record must lose its old inline text, or it would stand beside the new text id.
        record.text = "stale";
        SystemMessage::toBalloonMessage(&record, &entry);
        EXPECT_EQ(record.mode, c.mode);
        EXPECT_EQ(record.frameKind, c.frameKind);
        EXPECT_EQ(record.character, 12);
        EXPECT_EQ(record.secondWord, 0);
        EXPECT_EQ(record.speakerName, 34);
        EXPECT_EQ(record.voiceNumber, 5);
        EXPECT_EQ(record.textId, 0x440041);
        EXPECT_EQ(record.text, "");
    }
}

TEST_F(SaveMessagesTest, TableLookupsOutsideTheTableChangeNothing) {
    SystemMessage* table = SystemMessage::getInstance();
    // Two entries make 0 and 1 the valid indices, so -1 and 2 below are the nearest misses on
    // either side.
    table->setEntries({{-1, -1, -1, 3, 0, 0}, {7, 2, -1, 8, 1, 0x440042}});
    // A text id of 0 means no text.
    EXPECT_EQ(table->getEntry(0)->textId, -1);
    EXPECT_EQ(table->getEntry(-1), nullptr);
    EXPECT_EQ(table->getEntry(2), nullptr);
    BalloonMessageRecord record;
    // 99 is a marker: a failed lookup must return before it writes to the record.
    record.voiceNumber = 99;
    table->makeBalloonMessage(&record, 2);
    EXPECT_EQ(record.voiceNumber, 99);
    EXPECT_FALSE(table->makeDialogMessage(record, -1));
    EXPECT_EQ(record.voiceNumber, 99);
    // The dialogs' records: a narrator (character -1) gets mode 3 and frame 3, a speaker 8 and 4.
    ASSERT_TRUE(table->makeDialogMessage(record, 0));
    EXPECT_EQ(std::make_pair(record.mode, record.frameKind), std::make_pair(3, 3));
    ASSERT_TRUE(table->makeDialogMessage(record, 1));
    // toBalloonMessage pairs balloon mode 8 with frame 2, a dialog record with frame 4, so the two
    // conversions are not interchangeable.
    EXPECT_EQ(std::make_pair(record.mode, record.frameKind), std::make_pair(8, 4));
    EXPECT_EQ(record.textId, 0x440042);
    EXPECT_EQ(record.thirdWord, -1);
}

TEST_F(SaveMessagesTest, MessageIsDoneThreeUpdatesAfterClosingUnlessItSkipsThePortrait) {
    for (bool noWait : {false, true}) {
        SCOPED_TRACE(noWait);
        SaveMessageBalloon message;
        message.setNoPortraitWait(noWait);
        BalloonMessageRecord record;
        // With this mark as its text id, the record shows its own text instead of one looked up by
        // id.
        record.textId = BalloonMessageRecord::kInlineTextMark;
        record.text = "hello";
        message.showRecord(record);
        EXPECT_EQ(message.balloon().getVoiceBase(), 0);
        EXPECT_EQ(shownText(message.balloon()), "hello");
        EXPECT_FALSE(message.step(0.1f));
        message.balloon().setState(Balloon::STATE_CLOSING);
        // The count starts at 1 because the loop condition has already made a step when the body
        // first runs. With the portrait wait, three steps return false and raise it to 4; without
        // it the first step returns true and it stays 1. The limit of 10 turns a message that
        // never ends into a failed check instead of a hang.
        int updates = 1;
        while (!message.step(0.01f) && updates < 10)
            ++updates;
        EXPECT_EQ(updates, noWait ? 1 : 4); // states 1, 2, 3, then done
        // Done is a lasting state: further updates keep reporting it.
        EXPECT_TRUE(message.step(0.01f));
    }
}

// An update can miss STATE_CLOSING altogether, so an idle balloon must also end the message, but
// only after showRecord has run.
TEST_F(SaveMessagesTest, OnlyAClosingBalloonOrOneClosedAfterItsMessageEndsTheMessage) {
    SaveMessageBalloon message;
    message.setNoPortraitWait(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(message.step(0.01f)) << "no message was shown: nothing has closed";
    EXPECT_EQ(message.getState(), 0);
    BalloonMessageRecord record;
    record.textId = BalloonMessageRecord::kInlineTextMark;
    record.text = "hello";
    message.showRecord(record);
    EXPECT_FALSE(message.step(0.01f)) << "open";
    // The close finished between two updates: the message still ends.
    message.balloon().setState(Balloon::STATE_IDLE);
    EXPECT_TRUE(message.step(0.01f));
}

TEST_F(SaveMessagesTest, PortraitInMotionHoldsTheMessage) {
    SaveMessageBalloon message;
    message.showRecord(BalloonMessageRecord());
    Buc* portrait = message.portraits().getPortrait(0);
    ASSERT_NE(portrait, nullptr);
    portrait->setVisible(true, false);
    // The move lasts 0.25 s, about five updates of 0.05 s. The check below asks for at least four,
    // and the limit of 100 stops a wait that never ends.
    portrait->getScalarMover().start(0.0f, 1.0f, 0.25f);
    message.balloon().setState(Balloon::STATE_CLOSING);
    message.step(0.01f); // -> 1
    message.step(0.01f); // -> 2
    int waits = 0;
    while (message.getState() == 2 && waits < 100) {
        message.step(0.05f);
        ++waits;
    }
    EXPECT_GE(waits, 4);
    EXPECT_EQ(message.getState(), 3);
}

TEST_F(SaveMessagesTest, StepSetterRestartsOrEndsTheMessageThroughItsSeam) {
    SaveMessageBalloon balloon;
    // The step is set through the base type and read back through the derived one, so both must
    // share one state.
    SaveLoadMessage& message = balloon;
    balloon.balloon().setState(Balloon::STATE_CLOSING);
    message.setStep(3);
    EXPECT_TRUE(balloon.step(0.01f)) << "step 3 is done";
    BalloonMessageRecord record;
    record.textId = BalloonMessageRecord::kInlineTextMark;
    record.text = "next";
    balloon.showRecord(record);
    message.setStep(0);
    EXPECT_EQ(balloon.getState(), 0);
    EXPECT_FALSE(balloon.step(0.01f)) << "a new message starts over from its balloon";
    // Step 2 waits for the portrait alone: one update passes it although the balloon was never
    // closed.
    message.setStep(2);
    balloon.step(0.01f);
    EXPECT_EQ(balloon.getState(), 3) << "no portrait to wait for";
}

TEST_F(SaveMessagesTest, CaptionsAndDetails) {
    SaveSlotInfo info;
    info.year = 2016;
    info.month = 3;
    info.day = 5;
    info.hour = 14;
    info.minute = 7;
    info.second = 9;
    info.playTimeText = "012:34:56";
    // Month 3 and day 5 differ, so a swapped order would show, and the single digits prove the
    // zero padding.
    EXPECT_EQ(formatSlotCaption(3, info, ambrix::kLanguageEnglish), "03 : 03/05/2016 14:07:09");
    EXPECT_EQ(formatSlotCaption(3, info, ambrix::kLanguageJapanese), "03 : 2016/03/05 14:07:09");
    EXPECT_EQ(formatSlotCaption(0, SaveSlotInfo(), ambrix::kLanguageEnglish), "00 : 00/00/0000 00:00:00");
    const std::string playTime = TextTable::getText(SaveSlotEntry::kTextPlayTime);
    info.chapterTextId = 0x440013;
    EXPECT_EQ(formatSlotDetail(info),
              std::string(TextTable::getText(0x440013)) + "\n" + playTime + " : 012:34:56");
    // The clear-data text replaces the chapter line even though chapterTextId is still set, and
    // this form has a space before the line break.
    info.clearData = true;
    EXPECT_EQ(formatSlotDetail(info),
              std::string(TextTable::getText(SaveSlotEntry::kTextClearData)) + " \n" + playTime + " : 012:34:56");
    // Texts are cut to 255 bytes.
    info.playTimeText = std::string(400, 'x');
    // The 400 characters exceed the limit by themselves, so the cut happens whatever the length of
    // the table's texts.
    EXPECT_EQ(formatSlotDetail(info).size(), SaveSlotEntry::kFormattedBytes);
}

} // namespace
