// The peripheral data tables from generated files: event shadow sets, day events, bonuses and
// the bonus value slots, effect packs and the friend tables.
#include <array>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "PeripheralTableTestSupport.h"
#include "ambrix/file/PackArchive.h"
#include "data/tags/TagForwarders.h"

namespace {

using peripheraltest::PeripheralTableTest;
using peripheraltest::tagName;

// ---- event shadow sets ----

EventShadowValues currentShadowValues() {
    EventShadowValues values;
    // Every slot gets a different value, 100 plus its index, so slot 8 starts at 108. A value
    // taken from the wrong slot, or one overwritten by mistake, then fails the comparison.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 100.0f + float(i);
    return values;
}

TEST_F(PeripheralTableTest, EventShadowSetsOverlayOnlyTheValuesTheyGive) {
    writeText(EventShadowParamTable::kFile,
              "<root>"
              "<set ShadowCascadeStart='10'/>"
              "<!-- a comment does not count as a set -->"
              "<set ShadowSampleNum='3.4028235e+38' ShadowExponent='2.5'/>"
              "<other ShadowLightSize='soft'/>"
              "</root>",
              true);
    EventShadowParamTable* table = EventShadowParamTable::getInstance();
    ASSERT_TRUE(table->loadAll());
    // Any element under the root counts as a set, whatever its name: two "set" elements and one
    // "other" make three, and the comment between them is skipped.
    ASSERT_EQ(table->size(), 3u);
    const EventShadowValues current = currentShadowValues();

    // The expectation starts as a copy of the current values and changes one slot, so comparing
    // whole arrays also proves that every other slot passed through untouched.
    EventShadowValues expected = current;
    expected[0] = 10.0f;
    EXPECT_EQ(table->apply(0, current), expected);

    expected = current;
    expected[8] = 2.5f;  // the written-out largest float reads as not given
    EXPECT_EQ(table->apply(1, current), expected);

    expected = current;
    expected[5] = 0.0f;  // a text that is no number is given as 0
    EXPECT_EQ(table->apply(2, current), expected);

    // An index outside 0 to 2 returns the given values unchanged, so a caller may pass -1 to apply
    // no set.
    EXPECT_EQ(table->apply(-1, current), current);
    EXPECT_EQ(table->apply(3, current), current);
}

TEST_F(PeripheralTableTest, EventShadowFileIsOptionalButMustParse) {
    EventShadowParamTable* table = EventShadowParamTable::getInstance();
    EXPECT_TRUE(table->load());  // no file
    EXPECT_EQ(table->size(), 0u);
    // With no sets loaded even index 0 is out of range, so the input comes back as it was.
    EXPECT_EQ(table->apply(0, currentShadowValues()), currentShadowValues());

    EventShadowParam set;
    // The unset mark in every slot makes a set that overrides nothing; giving slot 17 a value
    // afterwards leaves that as the single override.
    for (float& value : set.values)
        value = kXmlFloatUnset;
    set.values[17] = -0.5f;
    ASSERT_TRUE(writeEventShadowParamTable(sink(), {set, set}));
    ASSERT_TRUE(table->load());
    EXPECT_EQ(table->size(), 2u);
    EXPECT_EQ(table->apply(1, currentShadowValues())[17], -0.5f);

    // A file that is present but broken fails the load and drops the two sets read before. Day
    // events differ: they keep their old list.
    writeText(EventShadowParamTable::kFile, "<root><set", true);
    EXPECT_FALSE(table->load());
    EXPECT_EQ(table->size(), 0u);
}

// ---- day events ----

TEST_F(PeripheralTableTest, DayEventsResolveTheirTagsAndLoadOnce) {
    TableXml xml;
    // Tag names are looked up from their numbers here, and the loader must turn them back into the
    // same numbers, 7 and 3. The empty end tag resolves to -1.
    xml.row()
        .set("event", tagName(TagGroup::Event, 7))
        .set("time", "TIME_PART_NIGHT_IN_HOME")
        .set("start", tagName(TagGroup::Event, 3))
        .set("end", "")
        .set("point", 40);
    // Both names are unknown and become -1, while the absent point reads as 0. A missing tag and a
    // missing number thus have different defaults.
    xml.row().set("event", "EVENT_NOT_A_TAG").set("time", "TIME_ZONE_MORNING");
    writeTable(DayEventData::kFile, xml, true);

    DayEventData* table = DayEventData::getInstance();
    ASSERT_TRUE(table->loadAll());
    ASSERT_TRUE(table->loadAll());  // the list is emptied before the second fill
    // A second load that appended would give four records. The test also has to stop here on a
    // wrong count, because the records are dereferenced below.
    ASSERT_EQ(table->getRecords().size(), 2u);
    const DayEventRecord& first = *table->getRecord(0);
    EXPECT_EQ(first.eventId, 7);
    EXPECT_EQ(first.timePart, 5);
    EXPECT_EQ(first.point, 40);
    EXPECT_EQ(first.startEventId, 3);
    EXPECT_EQ(first.endEventId, -1);
    const DayEventRecord& second = *table->getRecord(1);
    EXPECT_EQ(second.eventId, -1);
    EXPECT_EQ(second.timePart, -1);
    EXPECT_EQ(second.point, 0);
    // An index past the end or below zero gives null, so callers have to check the pointer before
    // using it.
    EXPECT_EQ(table->getRecord(2), nullptr);
    EXPECT_EQ(table->getRecord(-1), nullptr);
}

TEST_F(PeripheralTableTest, SystemMessagesResolveTagsAndTexts) {
    // The writer takes the resolved numbers, so this is a round trip: numbers go out as tags and
    // text, and loading must bring them back. The second row's -1 values stand for absent tags.
    ASSERT_TRUE(writeSystemMessageTable(sink(), {{4, 2, 0, 8, 12, 0x440041}, {-1, -1, -1, 3, -1, 0}}));
    std::vector<SystemMessageRow> rows;
    ASSERT_TRUE(SystemMessageXml::loadSystemMessage(rows));
    ASSERT_EQ(rows.size(), 2u);
    // Comparing the six fields as one vector shows the whole row when a single field differs.
    EXPECT_EQ(std::vector<int32_t>({rows[0].character, rows[0].speakerName, rows[0].portraitTag, rows[0].balloonMode,
                                    rows[0].voiceNumber, rows[0].textId}),
              std::vector<int32_t>({4, 2, 0, 8, 12, 0x440041}));
    EXPECT_EQ(rows[1].character, -1);
    EXPECT_EQ(rows[1].textId, -1) << "text id 0 means no text";
    // An unknown tag, and a text id that is not a number (a STR_ name): no text.
    TableXml xml;
    xml.row().set("CharaTag", "CHARA_NOT_A_TAG").set("STRING_ID", "STR_SAVELOAD_DEFINE_004");
    writeTable(SystemMessageXml::kFile, xml, false);
    ASSERT_TRUE(SystemMessageXml::loadSystemMessage(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].character, -1);
    EXPECT_EQ(rows[0].textId, -1);
    // A file that does not parse empties the table and still loads; one that is not there fails.
    writeText(SystemMessageXml::kFile, "not xml <", false);
    EXPECT_TRUE(SystemMessageXml::loadSystemMessage(rows));
    EXPECT_TRUE(rows.empty());
    // The vector is filled again first because the previous load left it empty. Without this the
    // check below could not tell whether the failing load clears the caller's rows.
    rows.resize(3);
    std::filesystem::remove(m_folder / "Saves_EN" / "systemMessage" / "SysMess.xml");
    EXPECT_FALSE(SystemMessageXml::loadSystemMessage(rows));
    EXPECT_TRUE(rows.empty());
    // The table is read as plain XML: an encoded copy alone is not read.
    writeTable(SystemMessageXml::kFile, xml, true);
    EXPECT_FALSE(SystemMessageXml::loadSystemMessage(rows));
}

// Attributes written by hand: absent ones, a text id of 0, the last balloon mode, a decimal id
// with a leading zero, and rows kept in file order.
TEST_F(PeripheralTableTest, SystemMessageAttributesReadAsTheFileGivesThem) {
    writeText(SystemMessageXml::kFile,
              "<root><m STRING_ID=\"0\" BalloonMode=\"BALLOON_MODE_CHARA\" VoiceNo=\"5\"/>"
              "<m STRING_ID=\"017\"/><!-- a note --><m BalloonMode=\"BALLOON_MODE_CENTER\" STRING_ID=\"-1\"/>"
              "<m BalloonMode=\"BALLOON_MODE_NOPE\" STRING_ID=\"99\"/></root>",
              false);
    std::vector<SystemMessageRow> rows;
    ASSERT_TRUE(SystemMessageXml::loadSystemMessage(rows));
    struct Expected {
        int32_t balloonMode, voiceNumber, textId;
    };
    // One line per row. Id 0 becomes -1; "017" is read as decimal 17, not octal 15; the last
    // balloon mode is 9; an unknown mode gives -1 but leaves its row's id 99 intact. The XML
    // comment adds no row.
    const Expected expected[] = {{0, 5, -1}, {-1, 0, 17}, {9, 0, -1}, {-1, 0, 99}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].balloonMode, expected[i].balloonMode);
        EXPECT_EQ(rows[i].voiceNumber, expected[i].voiceNumber);
        EXPECT_EQ(rows[i].textId, expected[i].textId);
        // The three tag columns appear in no row and read as -1, whereas an absent voice number
        // reads as 0.
        EXPECT_EQ(rows[i].character, -1);
        EXPECT_EQ(rows[i].speakerName, -1);
        EXPECT_EQ(rows[i].portraitTag, -1);
    }
}

TEST_F(PeripheralTableTest, DayEventsKeepTheirListWhenTheFileFails) {
    ASSERT_TRUE(writeDayEventTable(sink(), {{1, 2, 30, 0, 4}}));
    DayEventData* table = DayEventData::getInstance();
    ASSERT_TRUE(table->load());
    // The earlier record must survive this failure, so the old list may be emptied only after the
    // new text has parsed. The successful reload tested above still replaces the list rather than
    // adding to it.
    writeText(DayEventData::kFile, "not xml <", true);
    EXPECT_FALSE(table->load());
    ASSERT_EQ(table->getRecords().size(), 1u);
    const DayEventRecord& record = table->getRecords()[0];
    EXPECT_EQ((std::array{record.eventId, record.timePart, record.point, record.startEventId, record.endEventId}),
              (std::array{1, 2, 30, 0, 4}));
}

// ---- bonuses ----

TEST_F(PeripheralTableTest, BonusEntriesResolveKindsAndParameters) {
    TableXml xml;
    // Parameters arrive as text and are resolved by content: "-5" is taken as a number, the time
    // part name becomes 1, and the empty text becomes -1.
    xml.row()
        .set("BonusEntry1", "BonusEntry_Get_Exp")
        .set("Entry1Prm1", "-5")
        .set("Entry1Prm2", "TIME_PART_CLASS")
        .set("Entry1Prm3", "")
        .set("NameStrID", 65537);
    // The unknown kind in the third entry reads the same as an entry that is absent.
    xml.row().set("BonusEntry1", "BonusEntry_GetMoney").set("BonusEntry3", "BonusEntry_Unknown");
    writeTable(BonusData::kFile, xml, false);

    BonusData* table = BonusData::getInstance();
    ASSERT_TRUE(table->loadAll());
    ASSERT_EQ(table->getRecords().size(), 2u);
    const BonusRecord& first = *table->getRecord(0);
    EXPECT_EQ(first.entries[0].kind, 6);
    EXPECT_EQ((std::array{first.entries[0].param[0], first.entries[0].param[1], first.entries[0].param[2]}),
              (std::array{-5, 1, -1}));
    EXPECT_EQ(first.nameStrId, 65537);
    const BonusRecord& second = *table->getRecord(1);
    std::array<int32_t, BonusRecord::kEntryCount> kinds;
    for (int n = 0; n < BonusRecord::kEntryCount; ++n)
        kinds[size_t(n)] = second.entries[n].kind;
    // Kind 0 is a real kind, the one the money entry resolves to, so an unused entry must be
    // recognised by -1 and never by zero.
    EXPECT_EQ(kinds, (std::array{0, -1, -1, -1, -1}));
    EXPECT_EQ(second.nameStrId, 0);
    EXPECT_EQ(table->getRecord(2), nullptr);
}

TEST_F(PeripheralTableTest, BonusTableIsPlainAndEmptyAfterAFailure) {
    ASSERT_TRUE(writeDemoPeripheralTables(sink()));
    BonusData* table = BonusData::getInstance();
    ASSERT_TRUE(table->load());
    // The demo file holds one row per bonus tag, which lets a tag number serve as the record
    // index, as the next check does with 3.
    EXPECT_EQ(table->getRecords().size(), size_t(kBonusTagCount));
    EXPECT_EQ(table->getRecord(3)->entries[0].param[0], 175);

    writeText(BonusData::kFile, "<root><row", false);
    // A failed load discards the records of the earlier good one, so after a failure there is no
    // old data to fall back on.
    EXPECT_FALSE(table->load());
    EXPECT_TRUE(table->getRecords().empty());
}

TEST(BonusValues, SlotsHoldValuesAndIgnoreIndicesOutsideThem) {
    // The slots are shared state outside any object, and this test has no fixture to reset them,
    // so it clears them both before and after its checks.
    clearBonusValues();
    setBonusValue(0, 5);
    setBonusValue(kBonusValueCount - 1, -7);
    // Valid indices run from 0 to the count minus one. Writes just outside that range are ignored,
    // and reads there answer 0, which looks the same as a slot holding 0.
    setBonusValue(kBonusValueCount, 99);
    setBonusValue(-1, 99);
    EXPECT_EQ(getBonusValue(0), 5);
    EXPECT_EQ(getBonusValue(kBonusValueCount - 1), -7);
    EXPECT_EQ(getBonusValue(kBonusValueCount), 0);
    EXPECT_EQ(getBonusValue(-1), 0);
    // The array behind the slots shows the value written through the setter, so both ways of
    // reading agree.
    EXPECT_EQ(getBonusValueSlots()[kBonusValueCount - 1], -7);
    clearBonusValues();
    EXPECT_EQ(getBonusValue(0), 0);
}

// ---- effect packs ----

TEST_F(PeripheralTableTest, EffectPacksTakeTheLastRowPerKey) {
    EffectPackData* table = EffectPackData::getInstance();
    EXPECT_EQ(table->findCharaPack(4), -1);  // not loaded
    TableXml xml;
    // Type 0 rows go to the character map and type 1 rows to the event map. Character 4 is named
    // twice, with pack 3 and then pack 5, and the later row replaces the earlier one. Tag number 9
    // is used as both a character and an event, to show that the maps stay apart.
    xml.row().set("pack_no", 3).set("tag_type", 0).set("tag", tagName(TagGroup::Chara, 4));
    xml.row().set("pack_no", 5).set("tag_type", 0).set("tag", tagName(TagGroup::Chara, 4));
    xml.row().set("pack_no", 8).set("tag_type", 2).set("tag", tagName(TagGroup::Chara, 9));
    xml.row().set("pack_no", 6).set("tag_type", 1).set("tag", tagName(TagGroup::Event, 9));
    xml.row().set("pack_no", 7).set("tag_type", 0).set("tag", "CHARA_NOBODY");
    writeTable(EffectPackData::kFile, xml, true);
    ASSERT_TRUE(table->loadAll());
    EXPECT_EQ(table->findCharaPack(4), 5);
    EXPECT_EQ(table->findCharaPack(9), -1);  // tag type 2 is in neither map
    EXPECT_EQ(table->findEventPack(9), 6);
    EXPECT_EQ(table->findEventPack(4), -1);
    // A lookup with -1 can therefore return a pack number, here 7, instead of the -1 that means
    // not found.
    EXPECT_EQ(table->findCharaPack(-1), 7);  // an unlisted tag is kept under -1

    // The maps of the last good load stay in use when the new file does not parse, so character 4
    // keeps pack 5.
    writeText(EffectPackData::kFile, "<root", true);
    EXPECT_FALSE(table->load());
    EXPECT_EQ(table->findCharaPack(4), 5);
}

// ---- friends ----

int32_t findTestItem(const char* tag) { return std::string(tag) == "ITEM_TEST_GIFT" ? 12 : -1; }

// Special presents name their items by tag, and the friend loader resolves those tags through a
// set of installed lookups. This fixture installs an item lookup that knows one tag, giving 12,
// and answers -1 for all others. The lookups outlive the test, so the teardown puts default ones
// back before the base class cleans up.
class FriendTableTest : public PeripheralTableTest {
protected:
    void SetUp() override {
        PeripheralTableTest::SetUp();
        ItemTagLookups items;
        items.item = findTestItem;
        setItemTagLookups(items);
    }
    void TearDown() override {
        setItemTagLookups(ItemTagLookups{});
        PeripheralTableTest::TearDown();
    }
};

TEST_F(FriendTableTest, ReactionLevelsIncludeTheirUpperLimit) {
    TableXml xml;
    xml.row().set("lower_limit", "-1000").set("upper_limit", "-50");
    xml.row().set("lower_limit", "-50").set("upper_limit", "-20");
    // Row i runs from -20 + 10 * (i - 2) to ten above that. Row 2 is -20 to -10, row 10 is 60 to
    // 70, and row 11 would be 70 to 80.
    for (int i = 2; i < 12; ++i)  // one row more than there are levels
        xml.row().set("lower_limit", std::to_string(-20 + 10 * (i - 2))).set("upper_limit", std::to_string(-10 + 10 * (i - 2)));
    writeTable(FriendData::kFluctuationFile, xml, true);

    FriendData* table = FriendData::getInstance();
    ASSERT_TRUE(table->loadFluctuation());
    // A value shared by two rows belongs to the lower one: -50 is the upper limit of row 0 and the
    // excluded lower limit of row 1, so it gives level 0, and -49.5 gives level 1.
    EXPECT_EQ(table->findReactionLevel(-50.0f), 0);
    EXPECT_EQ(table->findReactionLevel(-49.5f), 1);
    EXPECT_EQ(table->findReactionLevel(-1000.0f), 10);  // the lower limit is exclusive
    // Values that fall in no row, whether too high like 5000 or at the excluded bottom limit, give
    // the last level, 10. That result alone does not show that a row matched.
    EXPECT_EQ(table->findReactionLevel(5000.0f), 10);
    EXPECT_EQ(table->getFluctuation(10).upperLimit, 70.0f);  // the twelfth row is refused
    // Asking for a level beyond the table answers with a zeroed record.
    EXPECT_EQ(table->getFluctuation(11).upperLimit, 0.0f);
    // load reads all six files and answers for the levels: the five missing files do not fail it.
    EXPECT_TRUE(table->load());
    EXPECT_EQ(table->getFluctuation(10).upperLimit, 70.0f);
    EXPECT_EQ(table->getPoint(0).defaultPoints, 0);
}

TEST_F(FriendTableTest, PointsAndPresentsByFriend) {
    TableXml points;
    // The limits form a ladder: 100 by default, 200 once event 11 has passed and 300 once event 12
    // has. The third event is given without a limit, and the fourth column is left out altogether.
    points.row()
        .set("friend_tag", tagName(TagGroup::Friend, 2))
        .set("chara_tag", tagName(TagGroup::Chara, 30))
        .set("default_pts", 15)
        .set("limit_default", 100)
        .set("pass_ev1", tagName(TagGroup::Event, 11))
        .set("limit_pts1", 200)
        .set("pass_ev2", tagName(TagGroup::Event, 12))
        .set("limit_pts2", 300)
        .set("pass_ev3", tagName(TagGroup::Event, 13));
    writeTable(FriendData::kPointFile, points, true);
    TableXml base;
    base.row().set("friend_tag", tagName(TagGroup::Friend, 3)).set("heal", "2.5").set("accessory", "4");
    writeTable(FriendData::kPresentBaseFile, base, true);
    TableXml specials;
    // The same friend and item appear twice with different points. Both rows are stored, as the
    // size check below shows, and their order decides which one answers.
    specials.row().set("friend_tag", tagName(TagGroup::Friend, 3)).set("item_tag", "ITEM_TEST_GIFT").set("pts", "5.5");
    specials.row().set("friend_tag", tagName(TagGroup::Friend, 3)).set("item_tag", "ITEM_TEST_GIFT").set("pts", "9");
    // This row's friend tag is unknown, and the row must not turn up under any list, not even when
    // asking for friend -1.
    specials.row().set("friend_tag", "FRIEND_NOBODY").set("item_tag", "ITEM_TEST_GIFT").set("pts", "1");
    writeTable(FriendData::kSpecialPresentFile, specials, true);

    FriendData* table = FriendData::getInstance();
    ASSERT_TRUE(table->loadPoint());
    ASSERT_TRUE(table->loadPresentBase());
    ASSERT_TRUE(table->loadSpecialPresents());

    const FriendPointRecord& point = table->getPoint(2);
    EXPECT_EQ(point.charaId, 30);
    EXPECT_EQ(point.defaultPoints, 15);
    EXPECT_EQ(point.passEvents[2], 13);
    EXPECT_EQ(point.limitPoints[2], 0);  // no "limit_pts3"
    EXPECT_EQ(point.passEvents[3], -1);
    // The caller supplies the test for whether an event has passed. Event 12 alone is enough for
    // 300, so the steps need not have passed in order.
    EXPECT_EQ(point.currentLimit([](int32_t event) { return event == 12; }), 300);
    EXPECT_EQ(point.currentLimit([](int32_t event) { return event == 11; }), 200);
    EXPECT_EQ(point.currentLimit([](int32_t) { return false; }), 100);
    EXPECT_EQ(table->getPoint(9).limitDefault, 0);  // a friend the file does not name

    // Item 12 has a special entry for friend 3, and that takes precedence over the base points of
    // the kind given as the last argument. Item 40 has none, so kind 1 selects the "heal" value,
    // 2.5.
    EXPECT_EQ(table->findPresentPoints(3, 12, 0), 5.5f);  // the first entry of the item wins
    EXPECT_EQ(table->findPresentPoints(3, 40, 1), 2.5f);  // other items: the base of their kind
    EXPECT_EQ(table->findPresentPoints(3, 40, 4), 0.0f);  // the file has no column for kind 4
    // A kind outside the table also gives 0 points.
    EXPECT_EQ(table->findPresentPoints(3, 40, 9), 0.0f);
    EXPECT_EQ(table->getSpecialPresents(3).size(), 2u);
    EXPECT_TRUE(table->getSpecialPresents(-1).empty());
    EXPECT_TRUE(table->getSpecialPresents(kFriendCount).empty());
}

TEST_F(FriendTableTest, ReturnGiftsComeInGroupsOfFiveNamedByTheirFirstRow) {
    TableXml xml;
    // Rows 0 to 4 belong to friend 1 and rows 5 to 9 to friend 4. Rows 10 and 11 do not fill a
    // group and are refused. Row 10 names friend 4 again, so accepting it would turn that friend's
    // first points from 50 into 100.
    for (int row = 0; row < 12; ++row) {  // two whole groups and two rows more
        const bool first = row % 5 == 0;
        xml.row()
            .set("friend_tag", first ? tagName(TagGroup::Friend, row == 0 ? 1 : 4) : "FRIEND_IGNORED")
            .set("collect_tag", tagName(TagGroup::CollectGroup, row))
            .set("friend_pts", 10 * row)
            .set("percent", row);
    }
    writeTable(FriendData::kReturnFile, xml, true);
    FriendData* table = FriendData::getInstance();
    ASSERT_TRUE(table->loadReturn());
    EXPECT_EQ(table->getReturnEntry(1, 4).collectGroup, 4);
    EXPECT_EQ(table->getReturnEntry(4, 0).friendPoints, 50);
    EXPECT_EQ(table->getReturnEntry(4, 4).percent, 9);
    // Entries are numbered 0 to 4 within a group; index 5 answers with an empty entry and does not
    // run on into the next group.
    EXPECT_EQ(table->getReturnEntry(4, 5).percent, 0);
    EXPECT_EQ(table->getReturnEntry(2, 0).friendPoints, 0);  // the refused rows fill nothing
}

TEST_F(FriendTableTest, MessagesResolveAndFailedLoadsEmptyTheirTables) {
    ASSERT_TRUE(writeDemoPeripheralTables(sink()));
    FriendData* table = FriendData::getInstance();
    ASSERT_TRUE(table->loadMessage());
    ASSERT_TRUE(table->loadPoint());
    EXPECT_EQ(table->getMessageRow(33).messages[10], 10);
    // Friend 34 is outside the table, and its row answers -1 for a message, so callers get a
    // usable row for a bad index.
    EXPECT_EQ(table->getMessageRow(34).messages[0], -1);
    EXPECT_EQ(table->getPoint(33).defaultPoints, 43);

    // Both tables were filled just above, so the checks after the failures can tell a table that
    // was emptied from one that kept its rows.
    writeText(FriendData::kPointFile, "<root", true);
    writeText(FriendData::kMessageFile, "<root", true);
    EXPECT_FALSE(table->loadPoint());
    EXPECT_FALSE(table->loadMessage());
    EXPECT_EQ(table->getPoint(33).defaultPoints, 0);         // emptied before reading
    EXPECT_EQ(table->getMessageRow(33).messages[10], 10);    // left as it was

    // The data-load entry answers for the reaction levels alone: the broken point and message
    // files do not stop it, but a broken level file does, while the others still load.
    ASSERT_TRUE(writeDemoPeripheralTables(sink()));
    writeText(FriendData::kPointFile, "<root", true);
    writeText(FriendData::kMessageFile, "<root", true);
    EXPECT_TRUE(table->load());
    EXPECT_EQ(table->getReturnEntry(33, 4).friendPoints, 200);
    // Writing the whole demo set again repairs the point and message files, which leaves the level
    // file as the single broken one.
    ASSERT_TRUE(writeDemoPeripheralTables(sink()));
    writeText(FriendData::kFluctuationFile, "<root", true);
    EXPECT_FALSE(table->load());
    // The points were emptied by the failed reads before, so finding 43 again proves that this
    // load filled them even though it returned false.
    EXPECT_EQ(table->getPoint(33).defaultPoints, 43);
}

// ---- the demo data set ----

TEST_F(PeripheralTableTest, TheDemoSetsTablesLoadFromTheMountedLanguageArchive) {
    // The order matters here: the tables are collected in the set, the set is written to disk, and
    // the archive is mounted before any table is loaded from it.
    demodata::DemoDataSet set;
    demodata::writeCoreTables(set);
    std::string error;
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(5, "ROOT:/Data/PACK02_1.PAK"));

    ASSERT_TRUE(EventShadowParamTable::getInstance()->loadAll());
    EXPECT_EQ(EventShadowParamTable::getInstance()->size(), 2u);
    ASSERT_TRUE(DayEventData::getInstance()->loadAll());
    EXPECT_EQ(DayEventData::getInstance()->getRecords().size(), 6u);
    ASSERT_TRUE(BonusData::getInstance()->loadAll());
    EXPECT_EQ(BonusData::getInstance()->getRecords().size(), size_t(kBonusTagCount));
    ASSERT_TRUE(EffectPackData::getInstance()->loadAll());
    EXPECT_EQ(EffectPackData::getInstance()->findEventPack(0), 3);
    FriendData* friends = FriendData::getInstance();
    ASSERT_TRUE(friends->load());
    // The combined load reports on the reaction levels alone, so a failure in another file would
    // go unnoticed. Calling the five other loaders one by one checks each result.
    for (bool (FriendData::*load)() : {&FriendData::loadPoint, &FriendData::loadPresentBase,
                                       &FriendData::loadSpecialPresents, &FriendData::loadReturn,
                                       &FriendData::loadMessage})
        EXPECT_TRUE((friends->*load)());
    // High values get the low levels here, the reverse of the hand-written level file above,
    // because a level is simply the number of the matching row.
    EXPECT_EQ(friends->findReactionLevel(90.0f), 0);
    EXPECT_EQ(friends->findReactionLevel(-150.0f), 10);
    EXPECT_EQ(friends->getReturnEntry(33, 4).friendPoints, 200);
}

TEST_F(PeripheralTableTest, ADemoSetThatRefusedATableIsNotWrittenAsComplete) {
    demodata::DemoDataSet set;
    demodata::DemoSetTableSink sink(set);
    EXPECT_TRUE(sink.addTable("Saves/bonus/Bonus.xml", "<root/>", false));
    // The path under "Data/" is refused while the same file under "Saves/" is accepted. The
    // refusal is also remembered by the set, so a caller that ignores this result still gets a
    // failed write, with an error naming the refused path.
    EXPECT_FALSE(sink.addTable("Data/bonus/Bonus.xml", "<root/>", false));
    std::string error;
    EXPECT_FALSE(set.write(m_folder.string(), &error));
    EXPECT_NE(error.find("Data/bonus/Bonus.xml"), std::string::npos) << error;
}

} // namespace
