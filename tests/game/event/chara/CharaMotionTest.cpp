// The character's motion player on the framework's controller: the motion table from the motion
// sets, the base-3 number mapping, the multi-motion loop types, expressions and the sounds that
// fire on motion frames, across the loop's wrap too.
#include "event/chara/Chara.h"

#include <gtest/gtest.h>

#include <vector>

#include "CharaTestSupport.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/sound/SeTable.h"
#include "data/tags/TagTables.h"
#include "data/character/WrenActionList.h"
#include "event/chara/EventExecChara.h"
#include "platform/system/Crt.h"

namespace {

using namespace charatest;

// Chara::setSoundSink is given a plain function, which cannot capture a test's own list, so the
// plays gather in this function-local static. It outlives a single test, hence the clear() in
// SetUp.
std::vector<Chara::SoundPlay>& motionSoundsPlayed() {
    static std::vector<Chara::SoundPlay> played;
    return played;
}
void recordMotionSound(const Chara::SoundPlay& play) {
    motionSoundsPlayed().push_back(play);
}

// Fixture with one character on base 3, its tables and its files. The tests step time by hand
// through chara->update(seconds) and then read the player's state, so the result depends on the
// steps given and not on a clock.
class CharaMotionTest : public CharaFixtureTest {
protected:
    void SetUp() override {
        CharaFixtureTest::SetUp();
        motionSoundsPlayed().clear();
        Chara::setSoundSink(&recordMotionSound);
        CharaTableSet set;
        // The rows are told apart by the order they are added in: this first one, on base 3, is
        // character 0, the one created below.
        set.chara("", baseTag(3));
        set.chara("", baseTag(1));
        // Four rows are added so that a row with index 3 exists. They share one motion set and
        // differ in stageLight, which is 1 for base 3 alone, so a lookup of the wrong base would
        // show up as false.
        for (int32_t base = 0; base <= 3; ++base)
            set.base("Pc00", "pc00", "pc00_MODEL")
                .set("motset1", "CHARA_MOTIONSET_PC00")
                .set("stageLight", base == 3 ? 1 : 0);
        set.motionSet("Pc00", "pc00", 1.0f, 1.0f);
        // This sound must fire whenever its frame is passed: the rate is 100. Frame 30 lies half a
        // second into the motion, and the volume 0.5 differs from a plain 1 so that the test can
        // see it arrive.
        set[CHARA_SOUND_EFFECT]
            .row()
            .set("baseTag", CharaDataTable::getCharaBaseName(3))
            .set("motionTag", "MOTION_WAIT")
            .set("seTag", "SE_AURA01")
            .set("frame", "30")
            .set("randPitch", vectorText(0.0f, 0.0f, 0.0f))
            .set("volume", "0.5")
            .set("randPlayRate", "100");
        // The counterpart with rate 0: it still belongs to the motion's sound list, which
        // therefore has two entries, but it must never reach the sink.
        set[CHARA_SOUND_EFFECT]
            .row()
            .set("baseTag", CharaDataTable::getCharaBaseName(3))
            .set("motionTag", "MOTION_WAIT")
            .set("seTag", "SE_AURA01")
            .set("frame", "60")
            .set("randPlayRate", "0");
        // The motions that exist are 0, 1, 2 and 5. The content is a single letter, so the length
        // kMotionSeconds that the tests expect cannot come from these bytes; what counts here is
        // that a file of that name is present.
        for (const char* file : {"pc00_0000.ambrix.gz", "pc00_0001.ambrix.gz", "pc00_0002.ambrix.gz",
                                 "pc00_0005.ambrix.gz", "pc00_MODEL.ambrix.gz"})
            writeHostFile(std::string("Character/Pc00/") + file, "x");
        for (const char* file : {"pc00_Face_Expression_default_Eye.ambrix.gz", "pc00_Face_Rig.ambrix.gz"})
            writeHostFile(std::string("Character/Pc00/face/") + file, "x");
        load(set);
        // Created last, since it looks up the rows and files prepared above. A test body does not
        // run when the assertion after it fails, so the tests use chara without checking it.
        chara = Chara::create(0, 0, 3, nullptr, -1, true);
        ASSERT_NE(chara, nullptr);
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so this also holds when SetUp stopped early. The
        // character goes before the sink is cleared and before the base fixture tears down.
        delete chara;
        Chara::setSoundSink(nullptr);
        CharaFixtureTest::TearDown();
    }

    // Returns a reference into the player, so a value to be compared after a later update has to
    // be copied out first.
    const ambrix::MotionState& state() const { return chara->m_motion.current(); }

    Chara* chara = nullptr;
};

TEST_F(CharaMotionTest, TheMotionSetsFillTheTableAndTheFirstGivesTheExpressions) {
    ASSERT_NE(chara->m_motion.findEntry(5, -1), nullptr) << "the first set present is the plain division";
    // Sub number 0 is a division of its own and does not fall back to the plain one, which is -1.
    EXPECT_EQ(chara->m_motion.findEntry(5, 0), nullptr);
    const auto& groups = chara->getFacialGroups();
    // Has to be fatal, because the next check indexes the first element.
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_TRUE(groups[0][0].enabled);
    EXPECT_EQ(chara->getFacialRig().path, "Character/Pc00/face/pc00_Face_Rig.ambrix.gz");
    EXPECT_EQ(chara->getFacialRig().slot, -1);
    EXPECT_TRUE(chara->isStageLight()) << "base 3 asks for the stage's lights";
    chara->setFacialSpeed(2, 0.5f);
    chara->setFacialSpeed(5, 3.0f);
    chara->setMouthBlendRatio(0.25f);
    // A face channel's speed is its motion layer's; channel 5 is past the layers and moves none.
    EXPECT_FLOAT_EQ(chara->m_motion.layerState(2).speed, 0.5f);
    // The other layers must keep 1.0: neither channel 2's 0.5 nor channel 5's 3.0 may spill over
    // to them.
    for (int layer : {0, 1, 3, 4})
        EXPECT_FLOAT_EQ(chara->m_motion.layerState(layer).speed, 1.0f) << layer;
    EXPECT_FLOAT_EQ(chara->m_facial.getMouthBlendRatio(), 0.25f);
}

TEST_F(CharaMotionTest, TheExpressionFilesAreTheMotionsOfTheFaceLayers) {
    // Group 0's first file is motion 0 of layer 0: loaded, it brings the face layers up.
    EXPECT_TRUE(chara->m_motion.hasFaceLayerState());
    chara->setFacialSequence(0, 0, true);
    EXPECT_EQ(chara->m_motion.layerState(0).id, 0);
    EXPECT_FLOAT_EQ(chara->m_motion.layerState(0).end, kMotionSeconds) << "the file's motion length";
    // A sequence the group has no file for plays nothing that lasts.
    chara->setFacialSequence(3, 4, true);
    // The sequence number is taken over even without a file; the missing file shows in the end of
    // 0.
    EXPECT_EQ(chara->m_motion.layerState(3).id, 4);
    EXPECT_FLOAT_EQ(chara->m_motion.layerState(3).end, 0.0f);
    chara->setFacialSpeed(0, 0.5f);
    EXPECT_FLOAT_EQ(chara->m_motion.layerState(0).speed, 0.5f);
}

TEST_F(CharaMotionTest, BaseThreeMapsItsThousandsOfThePlainDivision) {
    // With sub -1, base 3 takes its thousands off the number: 3005 - 3 * 1000 = 5. The player then
    // runs motion 5 of the plain division, while the timeline keeps the number that was asked for,
    // 3005.
    chara->playMotion(3005, -1, 0.0f, false);
    EXPECT_EQ(state().id, 5);
    EXPECT_EQ(state().sub, -1);
    EXPECT_EQ(chara->getTimelineMotion(), 3005);
    EXPECT_EQ(chara->getCurrentMotion(), 5);
    EXPECT_NE(chara->m_motion.currentMotionData(), nullptr) << "the file of motion 5 was loaded";
    // With a sub number of 0 the mapping does not apply, and the same 3005 reaches the player
    // unchanged.
    chara->playMotion(3005, 0, 0.0f, true);
    EXPECT_EQ(state().id, 3005);
    EXPECT_EQ(state().sub, 0);
    EXPECT_EQ(chara->getTimelineMotion(), 3005) << "no notice asked";

    // A character without a base row plays nothing.
    Chara bare(7, -1);
    // Three ways of starting a motion are tried, as each has to cope with the missing row by
    // itself. Both ids stay at -1, the value for no motion.
    bare.playMotion(1, -1, 0.0f, false);
    bare.crossFadeMotion(1, 0.0f);
    bare.playMotionNow(1);
    EXPECT_EQ(bare.getCurrentMotion(), -1);
    EXPECT_EQ(bare.m_motion.current().id, -1);
}

TEST_F(CharaMotionTest, ACrossFadeDoesNotRestartTheMotionItPlays) {
    chara->crossFadeMotion(1, 0.2f);
    chara->update(0.5f);
    // A copy, because state() refers to the live player and would otherwise be compared with
    // itself.
    const float frame = state().frame;
    chara->crossFadeMotion(1, 0.2f);
    EXPECT_FLOAT_EQ(state().frame, frame);
    // Asking for a different motion does switch, so the check above is about the same number being
    // repeated and not about cross fades being ignored.
    chara->crossFadeMotionNow(2);
    EXPECT_EQ(state().id, 2);
}

TEST_F(CharaMotionTest, SettingTheMotionSpeedRestartsTheMotionAndStopsASpeedCurve) {
    chara->crossFadeMotionNow(1);
    chara->update(0.5f);
    // The frame has to have left the start first, or the restart checked below could not be told
    // from a motion that never moved.
    ASSERT_GT(state().frame, state().start);
    // A curve to speed 3 over 2 seconds. If it were still running, the speed read after the 0.2
    // second step would have moved away from 0.5.
    chara->setSpeedCurve(3.0f, 2.0f, 0);
    chara->setMotionSpeed(0.5f);
    EXPECT_FLOAT_EQ(chara->getMotionSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(state().frame, state().start) << "the motion starts again from its range's start";
    chara->update(0.2f);
    EXPECT_FLOAT_EQ(chara->getMotionSpeed(), 0.5f) << "the running curve was stopped";
    // The player's frame counts seconds scaled by the speed: 0.2 s at speed 0.5 advances it by
    // 0.1.
    EXPECT_FLOAT_EQ(state().frame, state().start + 0.1f);
}

// Plays the entries 0, 1, 2 under each loop type and looks at what follows the third: type 0
// returns to the first entry, type 1 plays the last one again, type 2 stays on the finished last
// one.
TEST_F(CharaMotionTest, MultiMotionLoopTypes) {
    struct Case {
        int32_t type;
        int32_t nextMotion; // played when the third entry ends; -1 nothing new
    };
    const Case cases[] = {{0, 0}, {1, 2}, {2, -1}};
    for (const Case& c : cases) {
        // One character serves all three cases, so the entries of the previous case must go before
        // the type is set and new ones are added.
        chara->clearMultiMotionLoop();
        chara->setMultiMotionLoopType(c.type);
        chara->addMultiMotionLoop(0, -1, 0.0f);
        EXPECT_EQ(state().id, 0) << "the first entry starts at once";
        EXPECT_TRUE(state().loop);
        chara->addMultiMotionLoop(1, -1, 0.0f);
        EXPECT_FALSE(state().loop) << "a second entry lets the current motion end";
        chara->addMultiMotionLoop(2, -1, 0.0f);
        chara->update(kMotionSeconds + 0.1f); // entry 0 ends
        // A step of no time gives the loop another pass after the one that ran over the end, so
        // the next entry can be read without having advanced.
        chara->update(0.0f);
        EXPECT_EQ(state().id, 1) << c.type;
        // Under type 2 the middle entry is not held by looping and moves on by itself. Under types
        // 0 and 1 it would repeat for good, so its looping is switched off before its end is
        // passed.
        if (c.type != 2) {
            EXPECT_TRUE(state().loop) << "entries loop until something ends them";
            chara->setMotionLoop(false);
        }
        chara->update(kMotionSeconds + 0.1f);
        chara->update(0.0f);
        ASSERT_EQ(state().id, 2) << c.type;
        chara->setMotionLoop(false);
        chara->update(kMotionSeconds + 0.1f);
        chara->update(0.0f);
        if (c.nextMotion >= 0) {
            EXPECT_EQ(state().id, c.nextMotion) << c.type;
            // Needed for type 1, where the id is 2 before and after: not being ended is what tells
            // a replayed entry from one that merely stopped.
            EXPECT_FALSE(state().ended) << c.type;
        } else {
            EXPECT_EQ(state().id, 2) << c.type;
            EXPECT_TRUE(chara->isMotionEnd());
        }
    }
}

// A looping entry that runs past its length wraps (and counts as ended for waits), but the loop
// stays on it until its looping is switched off.
TEST_F(CharaMotionTest, ALoopingEntryHoldsTheMultiMotionLoopPastItsLength) {
    chara->clearMultiMotionLoop();
    chara->setMultiMotionLoopType(0);
    chara->addMultiMotionLoop(0, -1, 0.0f);
    chara->addMultiMotionLoop(1, -1, 0.0f);
    chara->update(kMotionSeconds + 0.1f);
    chara->update(0.0f);
    ASSERT_EQ(state().id, 1);
    ASSERT_TRUE(state().loop);
    for (int i = 0; i < 3; ++i) {
        chara->update(kMotionSeconds + 0.1f);
        chara->update(0.0f);
        EXPECT_EQ(state().id, 1) << "pass " << i;
    }
    // The two notions of an end differ here: isMotionEnd() reports the completed pass, while the
    // loop waits for looping to be off.
    EXPECT_TRUE(chara->isMotionEnd()) << "a wait on it is over after one pass";
    chara->setMotionLoop(false);
    // No time has to pass: the pass already completed counts as the end as soon as looping is off.
    // Entry 1 is the last of two, so type 0 goes back to entry 0.
    chara->update(0.0f);
    EXPECT_EQ(state().id, 0) << "looping off: it has ended and the loop moves on";
}

TEST_F(CharaMotionTest, AMotionSoundFiresOncePerLoopAlsoAcrossTheWrap) {
    // A fixed seed keeps the random draws behind the play rate and pitch the same from run to run.
    platform::srand(7);
    const int32_t wait = CharaDataTable::findMotionByName("MOTION_WAIT");
    chara->playMotion(wait, -1, 0.0f, false);
    ASSERT_EQ(chara->getMotionSounds().size(), 2u);
    // Half a second (frame 30) passes in the third step.
    for (float dt : {0.2f, 0.2f, 0.2f, 0.2f})
        chara->update(dt);
    ASSERT_EQ(motionSoundsPlayed().size(), 1u) << "chance 0 never fires";
    EXPECT_EQ(motionSoundsPlayed()[0].id, findSeTag("SE_AURA01"));
    EXPECT_FLOAT_EQ(motionSoundsPlayed()[0].volume, 0.5f);
    EXPECT_FALSE(motionSoundsPlayed()[0].placed);
    // Past the end and round to 0.6 s: the wrap crosses 0.5 s again.
    chara->update(kMotionSeconds - 0.8f + 0.6f);
    EXPECT_EQ(motionSoundsPlayed().size(), 2u);
    // A hidden character plays nothing.
    chara->setVisible(false);
    // A whole length from 0.6 s would cross 0.5 s once more, so the unchanged count is due to the
    // character being hidden.
    chara->update(kMotionSeconds);
    EXPECT_EQ(motionSoundsPlayed().size(), 2u);
}

} // namespace

namespace {

using namespace charatest;

// Base 3's actions: 5 plays motion 2, 7 plays motion 1.
class CharaActionTimelineTest : public CharaMotionTest {
protected:
    void SetUp() override {
        CharaMotionTest::SetUp();
        // The actions' numbers differ from the motions they play, so a test can tell whether a
        // motion or an action was started.
        const std::string xml = "<root><C CharaName=\"" + baseTag(3) +
                                "\"><A ActNo=\"5\" BMotNo=\"2\"/><A ActNo=\"7\" BMotNo=\"1\"/></C></root>";
        // The list is read through the game's data files, from the English folder.
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        // The access to the data files is installed first, then the list is written where it will
        // be looked for, and loadAll() comes last because it reads what both have set up.
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable(WrenActionList::kPath, xml, true));
        ASSERT_TRUE(WrenActionList::getInstance()->loadAll());
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the list, the file access it was read through, then the
        // character and its tables.
        WrenActionList::releaseInstance();
        uninstallDataFileSystemAccess();
        CharaMotionTest::TearDown();
    }
};

TEST_F(CharaActionTimelineTest, MotionsWithAnActionOfTheirNumberStartItAndActionsPlayTheirMotion) {
    CharaActionTimeline& timeline = chara->getTimeline();
    chara->playMotion(5, -1, 0.0f, false);
    EXPECT_EQ(timeline.getCurrentActNo(), 5);
    EXPECT_EQ(state().id, 5) << "the motion played is left alone";
    chara->playMotion(0, -1, 0.0f, false);
    EXPECT_EQ(timeline.getCurrentActNo(), -1) << "no action 0: the timeline stops";

    // The reverse direction: action 7 brings its motion 1 along. The timeline's motion number
    // stays at the 0 of the last playMotion call, so the action does not look up an action 1 in
    // turn.
    chara->startActionTimeline(CharaActionTimeline::findAction(3, 7), -1.0f, -1.0f, 0.0f, true, false);
    EXPECT_EQ(timeline.getCurrentActNo(), 7);
    EXPECT_EQ(state().id, 1);
    EXPECT_TRUE(state().loop);
    EXPECT_EQ(chara->getTimelineMotion(), 0) << "the action's own motion tells the timeline nothing";
    // Both the base and the number have to match: base 3 has no action 6, and action 5 is not
    // listed for base 2.
    EXPECT_EQ(CharaActionTimeline::findAction(3, 6), nullptr);
    EXPECT_EQ(CharaActionTimeline::findAction(2, 5), nullptr);

    // The command starts an action only without a selector.
    chara->createEventExecs();
    EventExecChara* exec = chara->getEventExec();
    // The fourth value is the selector. Its presence counts even though it is 0, so action 7 keeps
    // running; the same command with three values starts action 5.
    exec->pushCommand(0.0f, EventCmdArgList({0x7300006bu, 0, 5, 0}));
    EXPECT_EQ(timeline.getCurrentActNo(), 7);
    exec->pushCommand(0.0f, EventCmdArgList({0x7300006bu, 0, 5}));
    EXPECT_EQ(timeline.getCurrentActNo(), 5);
    // Started as an action, 5 plays its listed motion 2, unlike playMotion(5) above, which left
    // motion 5 playing.
    EXPECT_EQ(state().id, 2);
    chara->releaseAll();
    EXPECT_EQ(timeline.getCurrentActNo(), -1);
}

} // namespace
