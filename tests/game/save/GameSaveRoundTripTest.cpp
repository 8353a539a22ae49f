// A whole game save and the system file through the save-data manager: every section holds
// non-default values, is written, the state is reset, and the read restores each of them. Also
// the shared bit-set encoding and the new-game reset.
#include <gtest/gtest.h>

#include <bit>
#include <optional>

#include "PlayClock.h"
#include "SectionTestSupport.h"
#include "save/saveload/SaveDataManager.h"
#include "save/systemdata/SystemData.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataCostume.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataEventCheck.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataFMapEffect.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataFriend.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataInfo.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "save/sections/UserDataMission.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"
#include "save/sections/UserDataSNS.h"
#include "save/sections/UserDataStagedInstall.h"
#include "save/systemdata/UserDataSystem.h"
#include "save/sections/UserDataTime.h"
#include "save/sections/UserDataTownMap.h"

using namespace savetest;

namespace {

// Holds the tags 10 to 28 in ascending order. More entries than kGroupCount would not compile,
// while fewer would leave the remaining tags at 0.
const int16_t kGroupTags[UserDataSNS::kGroupCount] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                      20, 21, 22, 23, 24, 25, 26, 27, 28};
// Kept at namespace scope because chatLineTags hands out a pointer to it. The tags are all 0 until
// installTestServices fills them.
int16_t g_lineTags[UserDataSNS::kChatLineCount];

// Fills in the services the sections consult. SectionTest::SetUp assigns an empty
// SaveSectionServices, so this has to run after it. The lambdas capture nothing, and the tables
// they return have static storage.
void installTestServices() {
    for (int32_t i = 0; i < UserDataSNS::kChatLineCount; ++i)
        g_lineTags[i] = int16_t(i + 1);
    SaveSectionServices& s = saveServices();
    s.chatGroupTags = [](int32_t& count) -> const int16_t* {
        count = UserDataSNS::kGroupCount;
        return kGroupTags;
    };
    s.chatLineTags = [](int32_t& count) -> const int16_t* {
        count = UserDataSNS::kChatLineCount;
        return g_lineTags;
    };
    // The inverse of g_lineTags: id 1 gives index 0, id kChatLineCount gives the last index, and
    // an id outside that range gives -1. The two must change together.
    s.chatLineIndexOf = [](int32_t lineId) { return lineId >= 1 && lineId <= UserDataSNS::kChatLineCount ? lineId - 1 : -1; };
    s.isDownloadableMusic = [](int32_t id) { return id >= 500; };
    // Writes one pair and returns 1, ignoring the second argument. The fieldmap step never sets a
    // queue itself; its check finds these values as 2, 77 and then -1 for the slot after them.
    s.copyMarqueeQueue = [](int32_t* pairs, int32_t) {
        pairs[0] = 2;
        pairs[1] = 77;
        return 1;
    };
    // Accepts any friend id and sets only initialValue, leaving the other limits as the caller
    // passed them. This 5.0 is part of the total the friend step checks.
    s.friendLimits = [](int32_t, FriendLimits& out) {
        out.initialValue = 5.0f;
        return true;
    };
}

// Values every section is given before the save; the check after the load compares with them.
struct Step {
    // Only used to label failures through SCOPED_TRACE; it does not look up a section, so a wrong
    // label would not fail the test.
    const char* section;
    void (*set)();
    // Returns void, which the ASSERT macros require. A failed ASSERT leaves only that step's
    // check, and the loop goes on to the next step.
    void (*check)();
};

// All set functions run in table order before a single save, and all check functions run after a
// single load. The steps therefore share one game state, and a new step must not disturb a value
// that another step checks.
const Step kSteps[] = {
    {"event",
     [] {
         // The execution count of 1 expected below comes from this one call on a freshly reset
         // event; a second call for event 12 could change it.
         UserDataEvent::setExecutedAt(12, true, CalendarDate(40), 9, 321);
         UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 1);
         UserDataEvent::setFlagValue(150, -77);
         UserDataEvent::setAutoForward(true);
     },
     [] {
         EXPECT_TRUE(UserDataEvent::isExecuted(12));
         EXPECT_EQ(UserDataEvent::getExecCount(12), 1);
         EXPECT_EQ(UserDataEvent::getExecBattleCount(12), 9);
         EXPECT_EQ(UserDataEvent::getExecValue(12), 321);
         EXPECT_EQ(UserDataEvent::getExecDate(12).getDay(), 40);
         EXPECT_EQ(UserDataEvent::getFlagValue(150), -77);
         EXPECT_TRUE(UserDataEvent::isAutoForward());
     }},
    {"knowledge",
     [] {
         UserDataKnowledge::setItemLevel(264, 4, false);
         UserDataKnowledge::setFieldMapLevel(367, 2, false);
         UserDataKnowledge::setEffLevel(38, 6, false);
     },
     [] {
         EXPECT_EQ(UserDataKnowledge::getItemLevel(264), 4);
         EXPECT_EQ(UserDataKnowledge::getFieldMapLevel(367), 2);
         EXPECT_EQ(UserDataKnowledge::getEffLevel(38), 6);
     }},
    {"money", [] { UserDataMoney::addMoney(1234, false); }, [] { EXPECT_EQ(UserDataMoney::getWallet(1), 1234); }},
    {"party",
     [] {
         UserDataParty::joinSquad(1);
         UserDataParty::setTempUpParam(2, 16, -30);
         // The -1 in the middle is deliberate data: the check compares the whole list, so an empty
         // slot must keep its position and not be closed up.
         UserDataParty::setEquipedSupporters(1, {4, 5, -1, 7});
         UserDataParty::getMember(2)->setConditionValue(55);
     },
     [] {
         EXPECT_EQ(UserDataParty::squad()[0], 1);
         EXPECT_TRUE(UserDataParty::isMemberActive(1));
         EXPECT_EQ(UserDataParty::getTempUpParam(2, 16), -30);
         std::vector<int32_t> ids;
         UserDataParty::getEquipedSupporters(1, ids);
         EXPECT_EQ(ids, (std::vector<int32_t>{4, 5, -1, 7}));
         EXPECT_EQ(UserDataParty::getMember(2)->getConditionValue(), 55);
     }},
    {"fieldmap",
     [] {
         // The last argument is the one the check reads back as secondValue.
         UserDataFMap::storeGimmick(0, 5, 1, 2, 3, 4);
         UserDataFMap::storeGimmick(367, 9, 0, 1, -1, 8);
         UserDataFMap::addCollectCount(6);
         UserDataFMap::setWetLevel(3);
     },
     [] {
         // findGimmick can return null, so ASSERT stops this check before the dereference on the
         // next line.
         ASSERT_NE(UserDataFMap::findGimmick(0, 5), nullptr);
         EXPECT_EQ(UserDataFMap::findGimmick(0, 5)->secondValue, 4);
         ASSERT_NE(UserDataFMap::findGimmick(367, 9), nullptr);
         EXPECT_EQ(UserDataFMap::getCollectCount(), 6u);
         EXPECT_EQ(UserDataFMap::getWetLevel(), 3);
         EXPECT_EQ(UserDataFMap::getMarqueeQueue()[0], 2);
         EXPECT_EQ(UserDataFMap::getMarqueeQueue()[1], 77);
         EXPECT_EQ(UserDataFMap::getMarqueeQueue()[2], -1);
     }},
    {"friend",
     [] {
         UserDataFriend::addPoints(33, 12.5f, 2);
         UserDataFriend::presents(7)->set(264);
     },
     [] {
         EXPECT_FLOAT_EQ(UserDataFriend::getCategoryPoints(33, 2), 12.5f);
         // The 12.5 points added in category 2 plus the initial value 5.0 from the friendLimits
         // service give 17.5, while the category alone reads 12.5.
         EXPECT_FLOAT_EQ(UserDataFriend::getFriendship(33), 17.5f);
         EXPECT_TRUE(UserDataFriend::presents(7)->test(264));
     }},
    {"library",
     [] {
         UserDataLibrary::setWordNotice(42, true);
         UserDataLibrary::itemNew().set(264);
     },
     [] {
         EXPECT_TRUE(UserDataLibrary::wordNotice().test(42));
         // The step sets only the notice for word 42; the new mark is expected as a side effect of
         // setWordNotice and has to survive the save as well.
         EXPECT_TRUE(UserDataLibrary::wordNew().test(42));
         EXPECT_TRUE(UserDataLibrary::itemNew().test(264));
     }},
    {"item", [] { UserDataItem::setCount(264, 42); }, [] { EXPECT_EQ(UserDataItem::getCount(264), 42); }},
    {"fieldmap_effect", [] { UserDataFMapEffect::setVisible(359, false); },
     [] {
         EXPECT_FALSE(UserDataFMapEffect::isVisible(359));
         // An entry the step left alone must still be visible, so a load that hides everything
         // would fail here.
         EXPECT_TRUE(UserDataFMapEffect::isVisible(0));
     }},
    {"date",
     [] {
         UserDataDate::setDay(17);
         UserDataDate::setTimeZone(4);
     },
     [] {
         EXPECT_EQ(UserDataDate::getDay(), 17);
         EXPECT_EQ(UserDataDate::getTimeZone(), 4);
         // The step never sets the category; it follows from time zone 4.
         EXPECT_EQ(UserDataDate::getTimeCategory(), 2);
     }},
    {"global",
     [] {
         UserDataGlobal::storeRecord(ResumeRecord{86, 1.5f, 25.0f, 0.0f, 40.0f, 3});
         UserDataGlobal::addBattleCount(8);
     },
     [] {
         int32_t block[UserDataGlobal::kResumeWords];
         UserDataGlobal::getResumeBlock(block);
         // Word 0 is not part of the ResumeRecord: it reads 0 once a record is stored and -1 after
         // a new game. The record's first field, 86, follows in word 1.
         EXPECT_EQ(block[0], 0);
         EXPECT_EQ(block[1], 86);
         // The block is made of 32-bit integers and floats are kept as their bit patterns, so the
         // word is reinterpreted, not converted.
         EXPECT_EQ(std::bit_cast<float>(block[2]), 1.5f);
         // The record's fields do not simply follow one another: its sixth and last field is
         // expected in word 7, not word 6.
         EXPECT_EQ(block[7], 3);
         EXPECT_EQ(UserDataGlobal::getBattleCount(), 8);
     }},
    {"bonus",
     [] {
         UserDataBonus::setValue(127, 9);
         UserDataBonus::setMixExp(300);
     },
     [] {
         EXPECT_EQ(UserDataBonus::getValue(127), 9);
         EXPECT_EQ(UserDataBonus::getMixExp(), 300);
     }},
    {"system", [] { UserDataSystem::ipu().set(375); }, [] { EXPECT_TRUE(UserDataSystem::ipu().test(375)); }},
    {"dlcbgm", [] { UserDataDLCBgm::addEntry(99, 501, 2); },
     [] { EXPECT_TRUE(UserDataDLCBgm::containsEntry(99, 501, 2)); }},
    {"mission",
     [] {
         UserDataMission::setState(510, 2);
         UserDataMission::addPoints(45);
     },
     [] {
         EXPECT_EQ(UserDataMission::getState(510), 2);
         EXPECT_EQ(UserDataMission::getPoints(), 45);
     }},
    {"achievement",
     [] {
         UserDataAchievement::setValue3(1240, 10000);
         UserDataAchievement::setMessageShown(614);
     },
     [] {
         EXPECT_EQ(UserDataAchievement::getValue3(1240), 10000);
         EXPECT_TRUE(UserDataAchievement::isMessageShown(614));
     }},
    {"Fragment",
     [] {
         UserDataFragment::setPlacement2(131, 6);
         UserDataFragment::owned().set(131);
     },
     [] {
         EXPECT_EQ(UserDataFragment::getPlacement2(131), 6);
         EXPECT_TRUE(UserDataFragment::owned().test(131));
     }},
    {"costume",
     [] {
         UserDataCostume::setCurrentCostume(12, 14);
         UserDataCostume::setNew(3, false);
     },
     [] {
         // The setter takes the costume first and the key second, so costume 12 is looked up under
         // 14.
         EXPECT_EQ(UserDataCostume::getCurrentCostume(14), 12);
         EXPECT_FALSE(UserDataCostume::isNew(3));
     }},
    {"sns",
     [] {
         UserDataSNS::setTalkMatterStatus(29, 2);
         UserDataSNS::setSkin(8);
         UserDataSNS::setWaitingLine(12, 40);
         UserDataSNS::takeWaitingLine(12);
         UserDataSNS::getChatEntry(1614)->read = true;
     },
     [] {
         EXPECT_EQ(UserDataSNS::getTalkMatterStatus(29), 2);
         EXPECT_EQ(UserDataSNS::getSkin(), 8);
         ASSERT_NE(UserDataSNS::getGroup(12), nullptr);
         EXPECT_EQ(UserDataSNS::getGroup(12)->m_lines, (std::vector<int16_t>{40}));
         EXPECT_TRUE(UserDataSNS::getChatEntry(1614)->read);
         // Entry 1 was never marked, which shows that the read flag is restored per entry.
         EXPECT_FALSE(UserDataSNS::getChatEntry(1)->read);
     }},
    {"townmap", [] { UserDataTownMap::setVisited(99, true); }, [] { EXPECT_TRUE(UserDataTownMap::isVisited(99)); }},
    {"Info",
     [] {
         UserDataInfo::setTitle("Chapter 3");
         UserDataInfo::setChapterTextId(1200);
     },
     [] {
         EXPECT_STREQ(UserDataInfo::getTitle(), "Chapter 3");
         EXPECT_EQ(UserDataInfo::getChapterTextId(), 1200);
     }},
};

} // namespace

// Adds the test services and a hand-driven clock to SectionTest, so that the values expected by
// kSteps and the play time do not depend on the machine's clock.
class GameSaveRoundTripTest : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        installTestServices();
        m_clock.emplace();
        m_clock->setSeconds(0.0);
        // SectionTest::SetUp has already reset the sections, but with no services installed. This
        // second reset lets the starting values come from the test services, such as the friends'
        // initial 5.0.
        resetGameSections(true);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the machine's clock comes back before the base fixture
        // unregisters the sections.
        m_clock.reset();
        SectionTest::TearDown();
    }
    // Optional so that the clock source is replaced only between SetUp and TearDown, not for the
    // whole life of the fixture object.
    std::optional<PlayClock> m_clock;
};

TEST_F(GameSaveRoundTripTest, EverySectionRestoresItsValues) {
    for (const Step& step : kSteps)
        step.set();
    m_clock->setSeconds(100.4);
    SaveDataManager manager;
    EXPECT_EQ(manager.sectionCount(kSaveListGame), kGameSectionCount);
    // No buffer is passed between the calls, so the same manager is used to write and to read.
    // ASSERT is used because the checks mean nothing after a failed save.
    ASSERT_EQ(manager.serializeGame(), kArchiveDone);

    // Wipes what the steps set, so that the checks cannot pass on leftover values. The town map
    // and the info block are cleared explicitly as well.
    resetGameSections(true);
    UserDataTownMap::clearVisited();
    UserDataInfo::clear();
    ASSERT_EQ(manager.deserializeGame(), kArchiveDone);
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.section);
        step.check();
    }
    // Play time is counted in whole seconds, so the clock's 100.4 reads as 100.
    EXPECT_EQ(UserDataTime::getPlaySeconds(), 100);
}

TEST_F(GameSaveRoundTripTest, SystemArchiveRestoresSystemDataAndOptions) {
    SystemData systemData;
    SystemDataOption option;
    SystemData::clearAll();
    // Event 700 is marked in the game's event section, not in the system data. mergeFromGame
    // carries it over, so it must run after this call and before serializeSystem.
    UserDataEvent::setExecuted(700, true, -1);
    SystemData::setFlagRecord0(true);
    SystemData::mergeFromGame();
    SystemData::setOpSkin(4);
    SystemDataOption::setGameOptionLevel(3);
    SaveDataManager manager;
    ASSERT_EQ(manager.serializeSystem(), kArchiveDone);

    SystemData::clearAll();
    SystemDataOption::resetToDefaults();
    ASSERT_EQ(manager.deserializeSystem(), kArchiveDone);
    EXPECT_TRUE(SystemData::isEventRecorded(700));
    EXPECT_EQ(SystemData::getOpSkin(), 4);
    EXPECT_EQ(SystemDataOption::getGameOptionLevel(), 3);
}

// Uses the plain SectionTest fixture, so no game services are installed. Values are dirtied first,
// to show that startNewGame replaces them: flag 9 goes from 3 back to 0.
TEST_F(SectionTest, NewGameSetsTheStartingState) {
    UserDataMoney::addMoney(50, false);
    UserDataEvent::setFlagValue(9, 3);
    // Built in place because PlayClock cannot be copied. Marking at 10 seconds and accumulating at
    // 15 gives the 5 seconds expected below.
    std::optional<PlayClock> clock(std::in_place);
    clock->setSeconds(10.0);
    UserDataTime::mark();
    clock->setSeconds(15.0);
    UserDataTime::accumulate();
    // The argument decides whether the play time is cleared: false keeps the 5 seconds, true sets
    // them to 0.
    resetGameSections(false);
    EXPECT_EQ(UserDataTime::getPlaySeconds(), 5); // kept
    resetGameSections(true);
    EXPECT_EQ(UserDataTime::getPlaySeconds(), 0);
    clock.reset();
    startNewGame();

    EXPECT_EQ(UserDataMoney::getWallet(0), 200);
    EXPECT_EQ(UserDataEvent::getFlagValue(9), 0);
    EXPECT_EQ(UserDataEvent::getFlagValue(6), 1);
    EXPECT_EQ(UserDataParty::squad()[0], 0);
    EXPECT_EQ(UserDataParty::getSquadCount(), 1);
    EXPECT_EQ(UserDataDate::getDay(), 0);
    EXPECT_EQ(UserDataDate::getWeather(), 0);
    EXPECT_EQ(UserDataDate::getWeatherAt(1), -1);
    int32_t resume[UserDataGlobal::kResumeWords] = {};
    UserDataGlobal::getResumeBlock(resume);
    EXPECT_EQ(resume[0], -1) << "no resume kind before the first save";
    EXPECT_EQ(UserDataGlobal::getWord(15), 1000);
    EXPECT_EQ(UserDataFMap::getRestartPoint()[0], 86);
    EXPECT_EQ(UserDataSNS::getMonsterTag(), 255);
    EXPECT_TRUE(UserDataCostume::getCostumeDisplay());
    EXPECT_EQ(UserDataFragment::getPlacement1(0), -1);
    EXPECT_FLOAT_EQ(UserDataFriend::getFriendship(0), 0.0f); // no friend table: initial value 0
}

// 43 bits need 6 bytes. Bit 0 gives byte 0 the value 1, and bit 42 is bit 2 of byte 5, value 4.
// Had bit 43 been stored, byte 5 would be 12.
TEST(SaveBitSetCoding, StoresLeastSignificantBitFirstAndReadsOnlyKBits) {
    SaveBitSet<43> bits;
    bits.set(0);
    bits.set(42);
    bits.set(43); // outside: ignored
    ByteBuffer buffer;
    buildArchive(buffer, [&](UserDataBase& out) { out.writeBitSetField("bits", bits); });
    UserDataBase in;
    in.attach(&buffer, kSaveArchiveHeaderBytes);
    ASSERT_TRUE(in.findRecord("bits"));
    // Larger than the 6 bytes expected, so that the count shows the stored length and not the
    // limit of this array.
    uint8_t stored[10] = {};
    uint32_t count = 0;
    ASSERT_TRUE(in.readBlob(stored, sizeof stored, 1, &count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 6), (std::vector<uint8_t>{1, 0, 0, 0, 0, 4}));

    // A 2-byte blob read into a 132-bit set: bits 0 to 15 from the file, the rest clear.
    const uint8_t two[2] = {0x81, 0xFF};
    buildArchive(buffer, [&](UserDataBase& out) { out.writeArray("bits", two, 2, 1); });
    SaveBitSet<132> wide;
    // Set beforehand to show that the read replaces the whole set: bit 100 lies beyond the 2
    // stored bytes and must end up clear.
    wide.set(100);
    // The reader is still inside the "bits" record found earlier, and the buffer has been rebuilt
    // since, so its position is dropped before it is attached again.
    in.resetCursor();
    in.attach(&buffer, kSaveArchiveHeaderBytes);
    ASSERT_TRUE(in.readBitSetField("bits", wide));
    EXPECT_TRUE(wide.test(0));
    EXPECT_TRUE(wide.test(7));
    EXPECT_FALSE(wide.test(1));
    EXPECT_TRUE(wide.test(15));
    EXPECT_FALSE(wide.test(100));
    // 0x81 sets bits 0 and 7, and 0xFF sets bits 8 to 15: 2 + 8 = 10.
    EXPECT_EQ(wide.count(), 10u);
}
