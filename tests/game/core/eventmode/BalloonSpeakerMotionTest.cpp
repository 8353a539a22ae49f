// The speaker motions as command words: a talking motion set's loop commands, motion 0 from an
// entry of exactly 10000, empty idle variants, the facial words and the talking-set bookkeeping;
// and the conversation balloon manager showing the next line one frame after a press.
#include <gtest/gtest.h>

#include "core/eventmode/B3BalloonManager.h"
#include "core/eventmode/BalloonMouthHost.h"
#include "core/eventmode/BalloonSpeakerMotion.h"
#include "../EventTestSupport.h"
#include "CharaTables.h"
#include "TableFiles.h"
#include "event/chara/CharaDataTable.h"

namespace {

using Words = std::vector<uint32_t>;

// Speakers over a character database whose characters 0 to 7 have a base; character 8's row is
// never filled, so it names none.
class BalloonSpeakerEventTest : public eventtest::EventTest {
protected:
    // The table files have to be on disk before load() reads them. The last two asserts pin the
    // edge the tests rely on: row 7 has base 0, while row 8 can be found but has base -1.
    void SetUp() override {
        EventTest::SetUp();
        charatables::CharaTableSet set;
        const std::string prefix = "CHARA_BASE_";
        // The table writer is given the base name without its prefix, so the first 11 characters,
        // "CHARA_BASE_", are cut off.
        const std::string base = std::string(CharaDataTable::getCharaBaseName(0)).substr(prefix.size());
        for (int32_t id = 0; id <= 7; ++id)
            set.chara("", base);
        set.base("Pc00", "pc", "pc_MODEL");
        FolderTableSink sink(m_root, {"Saves"});
        ASSERT_TRUE(set.writeTo(sink));
        ASSERT_TRUE(CharaDataTable::getInstance()->load());
        ASSERT_EQ(CharaDataTable::getInstance()->findCharaRow(7)->baseId, 0);
        ASSERT_EQ(CharaDataTable::getInstance()->findCharaRow(8)->baseId, -1);
    }
    void TearDown() override {
        CharaDataTable::destroy();
        EventTest::TearDown();
    }
};

TEST_F(BalloonSpeakerEventTest, MotionSetsBecomeLoopCommandsAndIdleVariantsSendNothing) {
    BalloonSpeakerMotion motion(nullptr);
    Words words;
    motion.addMotionSetCommands(words, 7, 3, true); // set 3: motions 3002 and 0
    // Each command word is followed by its own arguments, character 7 first. The second ADD shows
    // that motion 0 is sent like any other and is not taken for an empty slot.
    EXPECT_EQ(words, (Words{ECT_CHARA_MULTI_MOTION_LOOP_CLEAR, 7, ECT_CHARA_MULTI_MOTION_LOOP_CHANGE_TYPE, 7, 1,
                            ECT_CHARA_MULTI_MOTION_LOOP_ADD, 7, 3002, 0, 30, ECT_CHARA_MULTI_MOTION_LOOP_ADD, 7, 0, 0,
                            30}));
    // The call appends to the vector it is given, so the words of the previous call have to go
    // first.
    words.clear();
    motion.addMotionSetCommands(words, 7, 0, true);
    EXPECT_EQ(words, (Words{ECT_CHARA_MULTI_MOTION_LOOP_CLEAR, 7, ECT_CHARA_MULTI_MOTION_LOOP_CHANGE_TYPE, 7, 1}))
        << "a set without motions still clears and sets the loop type";
    words.clear();
    motion.addMotionSetCommands(words, 7, 3, false);
    EXPECT_TRUE(words.empty()) << "idle variants are empty";
    motion.addMotionSetCommands(words, 7, 86, true);
    motion.addMotionSetCommands(words, 655, 3, true);
    motion.addMotionSetCommands(words, 8, 3, true);
    EXPECT_TRUE(words.empty()) << "a set outside 0..85, an id outside the database or one without a record";
    // Set 0 replaced set 3 for character 7. The idle call did not bring set 3 back, and the
    // rejected calls neither changed 7 to set 86 nor added entries for 655 or 8.
    EXPECT_EQ(motion.getTalkingSets(), (std::vector<std::pair<int32_t, int32_t>>{{7, 0}}))
        << "one entry per character: the last talking set";

    words.clear();
    BalloonSpeakerMotion::addFacialCommands(words, 7, 12, true);
    BalloonSpeakerMotion::addFacialCommands(words, 7, 12, false);
    const uint32_t none = uint32_t(-1);
    // Facial 12 goes out as 13, one higher. Talking and idle differ in a single word, 0 against -1
    // carried as unsigned, and the mouth ratio of 100 follows in both cases.
    EXPECT_EQ(words, (Words{ECT_CHARA_FACIAL_MOTION_SET_EXP, 7, 13, none, 1, 0, 1,
                            ECT_CHARA_FACIAL_MOTION_SET_MOUTH_BLEND_RATIO, 7, 100, ECT_CHARA_FACIAL_MOTION_SET_EXP, 7,
                            13, none, 1, none, 1, ECT_CHARA_FACIAL_MOTION_SET_MOUTH_BLEND_RATIO, 7, 100}));
}

// With the User heap full the character database cannot be made: no character has a record, so
// no motions go, and nothing reads through the missing table.
class BalloonSpeakerWithoutTableTest : public eventtest::EventTest {};

TEST_F(BalloonSpeakerWithoutTableTest, NoCharacterHasMotions) {
    // An instance that already exists would be returned as it is, so it is destroyed first to make
    // getInstance() try to create one in the full heap.
    CharaDataTable::destroy();
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    ASSERT_NE(user, nullptr);
    // Takes the largest free block less 64 bytes, which leaves too little there for the table; the
    // null instance below confirms it before the motions are tried.
    void* filler = allocateMemory(user->getLargestFreeSize() - 64, user, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW});
    ASSERT_NE(filler, nullptr);
    ASSERT_EQ(CharaDataTable::getInstance(), nullptr);

    BalloonSpeakerMotion motion(nullptr);
    Words words;
    motion.addMotionSetCommands(words, 7, 3, true);
    EXPECT_TRUE(words.empty());
    EXPECT_TRUE(motion.getTalkingSets().empty());
    freeMemory(filler, user);
}

// Each apply is one small event: the parts in range and not locked, then its end; only both locks
// together send nothing.

TEST_F(BalloonSpeakerEventTest, EveryApplySendsAnEventUnlessBothPartsAreLocked) {
    BalloonSpeakerMotion motion(events);
    // Counts by difference, because the events sent by earlier calls stay queued and the total
    // keeps growing through the test.
    const auto sent = [&](auto&& call) {
        const int32_t before = events->getEventCount();
        call();
        return events->getEventCount() - before;
    };
    EXPECT_EQ(sent([&] { motion.apply(7, 3, 12, true); }), 1);
    // Set 86 and facial 32 are each one past the last valid value, so both parts drop out although
    // neither is locked.
    EXPECT_EQ(sent([&] { motion.apply(7, 86, 32, true); }), 1) << "nothing in range: an event with only its end";
    motion.setMotionLock(true);
    EXPECT_EQ(sent([&] { motion.apply(7, 3, 12, true); }), 1) << "the facial part still goes";
    motion.setFacialLock(true);
    EXPECT_EQ(sent([&] { motion.apply(7, 3, 12, true); }), 0);
    EXPECT_EQ(sent([&] { motion.applyFacial(7, 12, true); }), 0);
    // The facial lock is still on here, so this is the mirror of the earlier case: the motion part
    // alone is enough for an event.
    motion.setMotionLock(false);
    EXPECT_EQ(sent([&] { motion.apply(7, 3, 12, true); }), 1);
    // Four of the calls above queued an event; they are ended one by one so that none is left
    // running at teardown.
    while (events->isEventRunning())
        events->endEvent();
}

TEST(BalloonMouthHostTest, MouthsOpenByTheTalkingFacialAndOnlyTheFourVoiceChannelsHoldVoices) {
    BalloonMouthHost host;
    struct Case {
        int32_t facial, mouth;
    };
    // Facial 14 is in range and still gives -1, so -1 does not only mean an invalid facial; -1 and
    // 32 are the values just outside the range.
    for (const Case& c : {Case{0, 0}, Case{12, 0}, Case{14, -1}, Case{29, 0}, Case{-1, -1}, Case{32, -1}})
        EXPECT_EQ(host.getFaceMouth(c.facial), c.mouth) << c.facial;
    // Channels run from 0 to 3, so these are the nearest invalid ones on either side. They read as
    // silent: no voice and level 0.
    for (const int32_t channel : {-1, 4}) {
        EXPECT_EQ(host.getChannelVoice(channel), -1) << channel;
        EXPECT_EQ(host.getChannelLevel(channel), 0.0f) << channel;
    }
    EXPECT_FALSE(host.isVoiceFinished(12345)) << "a voice no channel holds has not ended";

    // Without speaker motions the mouths are left alone; the channel still follows its voice.
    vxgl::CBalloonMouthSync mouths(&host);
    vxgl::CBalloonMouthSync::Source source;
    source.voice = 12345;
    source.face = 12;
    source.portraits = {7, 8};
    mouths.startChannel(0, source);
    EXPECT_EQ(mouths.getChannel(0).portraits.size(), 2u);
    // Stopping empties the channel entirely: the portraits go and the voice returns to -1, the
    // value that stands for no voice.
    mouths.stopChannel(0);
    EXPECT_TRUE(mouths.getChannel(0).portraits.empty());
    EXPECT_EQ(mouths.getChannel(0).voice, -1);
}

TEST(B3BalloonManagerTest, TheMachineRunsOnlyWithACurrentMessageAndRestartsOnANewRange) {
    B3BalloonManager manager(nullptr);
    manager.update(1.0f / 60.0f);
    // SHOW is also the starting mode, and a machine that ran would already be in WAIT after one
    // update, as the first update with messages shows below.
    EXPECT_EQ(manager.getMode(), B3BalloonManager::MODE_SHOW) << "no messages: the machine does not run";

    BalloonMessageRecord line;
    line.mode = BALLOON_MODE_SYSTEM;
    line.frameKind = 3;
    // With this mark in textId the record carries its own text, so no text table is needed.
    line.textId = BalloonMessageRecord::kInlineTextMark;
    line.text = "a";
    manager.getBalloon().setMessages({line, line});
    const EventCmdArgList show({0x75000010u, 0, 1});
    ASSERT_TRUE(manager.isMyCommand(show));
    manager.execCommand(show);
    manager.update(1.0f / 60.0f);
    // The three updates give WAIT, SHOW, WAIT. The command's new range is used up by the second
    // one; if it stayed pending, the third could not settle in WAIT.
    EXPECT_EQ(manager.getMode(), B3BalloonManager::MODE_WAIT);
    manager.update(1.0f / 60.0f);
    EXPECT_EQ(manager.getMode(), B3BalloonManager::MODE_SHOW) << "the new range sends the machine back once";
    manager.update(1.0f / 60.0f);
    EXPECT_EQ(manager.getMode(), B3BalloonManager::MODE_WAIT);
    EXPECT_FALSE(manager.updateCommand(1.0f / 60.0f, show));
}

} // namespace
