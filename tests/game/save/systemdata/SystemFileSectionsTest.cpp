// The system file's sections: what any play-through reached, raised by the merge and never
// lowered, and the option block with its layout, defaults and how it is applied.
#include <gtest/gtest.h>

#include "../SectionTestSupport.h"
#include "ambrix/input/Input.h"
#include "save/systemdata/SystemData.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/systemdata/UserDataSystem.h"
#include "data/sound/BgmRequest.h"

using namespace savetest;

namespace {

// Keeps the last volumes handed to the service. They start at -1, which no option gives, so a test
// can tell volumes that were never applied from volumes of 0.
struct AppliedOptions {
    float volumes[4] = {-1, -1, -1, -1};
};
// Global so that the hook, a lambda without captures, can write to it.
AppliedOptions g_appliedOptions;

// Adds to the section fixture a hook that records the applied volumes, and puts the system data
// and options back to a known state before each test, as they are static and outlive a single
// test.
class SystemFileTest : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        g_appliedOptions = AppliedOptions{};
        // Installed before the defaults are set below, because resetToDefaults applies the volumes
        // through this service.
        saveServices().applyVolumes = [](float bgm, float se, float env, float voice) {
            g_appliedOptions = AppliedOptions{{bgm, se, env, voice}};
        };
        SystemData constructed;
        SystemDataOption option;
        SystemData::clearAll();
        SystemDataOption::resetToDefaults();
        // Resetting the options keeps the screen area, so it has to be set back by hand. Otherwise
        // the 85 and 90 of one test would still be there in the next.
        SystemDataOption::setScreenAreaX(100);
        SystemDataOption::setScreenAreaY(100);
    }
    void TearDown() override {
        // The vibration switch belongs to the input code and is not covered by the section reset.
        // Tests here turn it off, so it is turned on again for whatever runs next.
        ambrix::setVibrationEnabled(1);
        SectionTest::TearDown();
    }
};

} // namespace

TEST_F(SystemFileTest, MissingRecordLeavesTheFirstState) {
    SystemData section;
    ByteBuffer buffer;
    buildSectionRecord(buffer, "other", [](UserDataBase&) {});
    // Unlike the money section, this one reports a missing record as a failed read. The state must
    // still be the first one: party slot 0 holds 1 and slot 1 is empty.
    EXPECT_FALSE(readSection(section, buffer));
    EXPECT_EQ(SystemData::getParty(0), 1);
    EXPECT_EQ(SystemData::getParty(1), 0);
    for (int32_t id : {0, 700, 1757})
        EXPECT_FALSE(SystemData::isEventRecorded(id));
}

TEST_F(SystemFileTest, MergeOnlyRaisesAndIsIdempotent) {
    SystemData::mergeFromGame(); // a new game changes nothing
    // The written bytes serve as a picture of the whole section, so the comparisons below cover
    // fields that have no check of their own.
    ByteBuffer empty;
    SystemData section;
    writeSection(section, empty);
    const std::vector<uint8_t> before(empty.data(), empty.data() + empty.size());

    // One raised value for each kind of data the merge takes over: an event, two flags, a monster
    // level and a music bit.
    UserDataEvent::setExecuted(33, true, -1);
    UserDataEvent::setFlagValue(20, 9);
    UserDataEvent::setFlagValue(21, 3);
    UserDataKnowledge::setMonsterLevel(145, 4, false);
    UserDataSystem::bgm().set(69);
    SystemData::mergeFromGame();
    ByteBuffer once;
    writeSection(section, once);
    // Merging the same game state a second time must write exactly the same bytes.
    SystemData::mergeFromGame();
    ByteBuffer twice;
    writeSection(section, twice);
    EXPECT_EQ(std::vector<uint8_t>(once.data(), once.data() + once.size()),
              std::vector<uint8_t>(twice.data(), twice.data() + twice.size()));
    EXPECT_NE(std::vector<uint8_t>(once.data(), once.data() + once.size()), before);

    // The merge stores the event at once, but isEventRecorded also needs flag record 0, so the
    // same event reads as recorded only after that flag is set.
    EXPECT_EQ(SystemData::getEventData(33), 1);
    EXPECT_FALSE(SystemData::isEventRecorded(33)); // the clear flag is not set
    SystemData::setFlagRecord0(true);
    EXPECT_TRUE(SystemData::isEventRecorded(33));
    EXPECT_EQ(SystemData::getMonster(145), 4);
    EXPECT_TRUE(SystemData::bgm().test(69));

    // Lower game values do not lower the record.
    resetGameSections(true);
    // Flag 20 is now below its record of 9, and flag 21 is back at its new-game value. Neither may
    // pull down what was reached before.
    UserDataEvent::setFlagValue(20, 7);
    SystemData::mergeFromGame();
    EXPECT_EQ(SystemData::getEventFlag(20), 9);
    EXPECT_EQ(SystemData::getEventFlag(21), 3);
}

TEST_F(SystemFileTest, BitsBeyondTheSetAndShortFlagRecordsReadSafely) {
    ByteBuffer buffer;
    buildSectionRecord(buffer, "system_data", [](UserDataBase& out) {
        uint8_t bgm[9] = {};
        // Bits are counted from the lowest of each byte, so the top bit of byte 8 is 8 * 8 + 7 =
        // 71. The set ends before that id and the bit must be dropped, which leaves a count of 0.
        bgm[8] = 0x80; // would be id 71
        out.writeArray("bgm", bgm, sizeof bgm, 1);
        out.beginRecord("FLAG");
        // The record gets only the first of its two bytes. That byte must still be taken, and the
        // read must not fail for the lack of the other.
        out.writeU8(1);
        out.endRecord();
        const int32_t skin = 40; // no such wallpaper
        out.writeArray("opskin", &skin, 4, 4);
    });
    SystemData section;
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(SystemData::bgm().count(), 0u);
    EXPECT_TRUE(SystemData::getFlagRecord0());
    EXPECT_EQ(SystemData::getOpSkin(), 0);
    // The byte the short record lacks stays 0: written back, the record holds {1, 0}.
    ByteBuffer written;
    writeSection(section, written);
    EXPECT_EQ(fieldBytes(written, "system_data", "FLAG"), (std::vector<uint8_t>{1, 0}));

    // State 4 and wallpaper 9 are out of range. The setters ignore them, so both values stay 0.
    SystemData::setJukeBoxState(10, 4);
    SystemData::setOpSkin(9);
    EXPECT_EQ(SystemData::getJukeBoxState(10), 0);
    EXPECT_EQ(SystemData::getOpSkin(), 0);
    // The excluded events are single ids, not a range: 703 is excluded while its neighbour 704 is
    // not.
    EXPECT_TRUE(SystemData::isSkipExcludedEvent(703));
    EXPECT_TRUE(SystemData::isSkipExcludedEvent(903));
    EXPECT_FALSE(SystemData::isSkipExcludedEvent(704));
    EXPECT_FALSE(SystemData::isSkipExcludedEvent(663));
    EXPECT_FALSE(SystemData::isSkipExcludedEvent(923));
}

TEST_F(SystemFileTest, ClearFlagRuleMergesOnceEventFlagOneIsSet) {
    UserDataEvent::setExecuted(5, true, -1);
    // With the clear flag still 0 this call does nothing at all: neither the flag record nor event
    // 5 is taken over.
    SystemData::mergeIfClear();
    EXPECT_FALSE(SystemData::getFlagRecord0());
    EXPECT_EQ(SystemData::getEventData(5), 0);
    // Any value above 0 counts as cleared, here 2. The call then sets flag record 0 and merges in
    // one go.
    UserDataEvent::setFlagValue(UserDataEvent::kFlagClearData, 2);
    SystemData::mergeIfClear();
    EXPECT_TRUE(SystemData::getFlagRecord0());
    EXPECT_EQ(SystemData::getEventData(5), 1);
}

TEST_F(SystemFileTest, OptionBlockLayoutAndDefaults) {
    // Switched off first, so that finding it on below shows that the reset really reached the
    // input code.
    ambrix::setVibrationEnabled(0);
    SystemDataOption::resetToDefaults();
    EXPECT_FLOAT_EQ(g_appliedOptions.volumes[0], 0.60f);
    EXPECT_FLOAT_EQ(g_appliedOptions.volumes[1], 0.50f);
    EXPECT_FLOAT_EQ(g_appliedOptions.volumes[2], 0.50f);
    EXPECT_FLOAT_EQ(g_appliedOptions.volumes[3], 0.60f);
    EXPECT_TRUE(ambrix::isVibrationEnabled()); // the pad's switch follows the option

    SystemDataOption::setGameOptionLevel(2);
    SystemDataOption section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    const std::vector<uint8_t> bytes = fieldBytes(buffer, "option", "saveData");
    // Four bytes come first, then 40 bytes of 16-bit elements, 20 in all, each with its high byte
    // in front. The volume 60 is therefore stored as 0, 60.
    ASSERT_EQ(bytes.size(), 44u);
    // Byte 12 after the first four is element 6, the game option level just set to 2.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4 + 12, bytes.begin() + 4 + 16), (std::vector<uint8_t>{0, 2, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4 + 28, bytes.begin() + 4 + 32), (std::vector<uint8_t>{0, 1, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 6), (std::vector<uint8_t>{0, 60}));

    SystemDataOption::setScreenAreaX(85);
    SystemDataOption::setScreenAreaY(90);
    SystemDataOption::resetToDefaults();
    EXPECT_EQ(SystemDataOption::getScreenAreaX(), 85);
    EXPECT_EQ(SystemDataOption::getScreenAreaY(), 90);
    // The switch is stored as 0 or 1, so 5 is kept as 1.
    SystemDataOption::setVibration(5);
    EXPECT_TRUE(SystemDataOption::isVibrationOn());
    EXPECT_EQ(SystemDataOption::getOptionBlock()[20], 1);
}

TEST_F(SystemFileTest, ShortOptionBlobZeroesTheRestAndAppliesTheVolumes) {
    ByteBuffer buffer;
    buildSectionRecord(buffer, "option", [](UserDataBase& out) {
        // Six elements fill the four volumes and the two screen area values. The level, camera
        // speed and vibration lie behind them and must read as 0, not keep their defaults.
        const int16_t elements[6] = {10, 20, 30, 40, 90, 95};
        out.writeArray("saveData", elements, sizeof elements, 2);
    });
    SystemDataOption section;
    // Switched on first, so that the off state below proves that the read applied the missing,
    // zeroed option.
    ambrix::setVibrationEnabled(1);
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(SystemDataOption::getGameOptionLevel(), 0);
    EXPECT_FLOAT_EQ(SystemDataOption::getCameraSpeed(), 0.0f);
    EXPECT_FALSE(SystemDataOption::isVibrationOn());
    EXPECT_FALSE(ambrix::isVibrationEnabled());
    // Stored volumes are percentages: 10 is applied as 0.10 and 40 as 0.40.
    EXPECT_FLOAT_EQ(g_appliedOptions.volumes[0], 0.10f);
    EXPECT_FLOAT_EQ(g_appliedOptions.volumes[3], 0.40f);
    EXPECT_EQ(SystemDataOption::getScreenAreaY(), 95);
}

TEST_F(SystemFileTest, TheMusicRequestsKeepTheirHeardFlagsInTheBgmSet) {
    // While the store is installed, the music code looks up its heard flags in this very set, so
    // setting or clearing bits here shows there at once.
    SystemData::installBgmHeardStore(true);
    EXPECT_FALSE(SoundUtil::isBgmHeard(12));
    SystemData::bgm().set(12);
    EXPECT_TRUE(SoundUtil::isBgmHeard(12));
    SystemData::clearAll();
    EXPECT_FALSE(SoundUtil::isBgmHeard(12));
    // Once the store is taken out the link is gone: bit 12 is set again, yet the music code no
    // longer sees it.
    SystemData::installBgmHeardStore(false);
    SystemData::bgm().set(12);
    EXPECT_FALSE(SoundUtil::isBgmHeard(12));
    SystemData::clearAll();
}
