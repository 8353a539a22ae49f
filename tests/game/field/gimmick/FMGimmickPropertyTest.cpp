// Gimmick placement files: the parameter value rules, the reading of a file, the limits on untrusted
// files and the writer's round trip.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <climits>
#include <string>
#include <vector>

#include "GimmickXmlWriter.h"
#include "PackArchiveTestSupport.h"
#include "data/files/DataFileSystem.h"
#include "data/files/EncodedDataFile.h"
#include "data/tags/TagTables.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "gimmick/GimmickTestSupport.h"

namespace {

// The one record of "<Root><Property .../></Root>" with the given attributes and children.
FMGimmickProperty readOneGimmick(const std::string& attributes, const std::string& children = "") {
    // The pieces are joined without escaping, so attributes and children must already be valid
    // XML. The checks are EXPECT, not ASSERT, because a fatal assertion cannot be used in a
    // function that returns a value.
    const std::string text = "<Root><Property " + attributes + ">" + children + "</Property></Root>";
    std::vector<FMGimmickProperty> records;
    EXPECT_TRUE(parseGimmickProperties(text.data(), text.size(), records)) << text;
    EXPECT_EQ(records.size(), 1u) << text;
    // After a failed parse the caller gets a default record, so the test reports the failure and
    // goes on instead of indexing an empty list.
    return records.empty() ? FMGimmickProperty{} : records[0];
}

std::string valueList(std::initializer_list<const char*> texts) {
    // Each text becomes one Value element in order, so its place in the list is its index in the
    // record's values. An empty text gives an element with no content, which still takes up a
    // slot.
    std::string list = "<Parameter>";
    for (const char* text : texts)
        list += std::string("<Value>") + text + "</Value>";
    return list + "</Parameter>";
}

TEST(FMGimmickPropertyTest, AJumpWithOnlyAPositionTakesTheDefaults) {
    const FMGimmickProperty r =
        readOneGimmick(R"(fixID="3" gimmickTypeTag="FIELDMAP_GIMMICK_TYPE_JUMP" position="1.5, 0, -2")");
    // The numbers down to the position come from the text, with the type name resolved to index
    // 20. Apart from the type, the checks after them are for attributes that were left out.
    EXPECT_EQ(r.fixID, 3);
    EXPECT_EQ(r.gimmickTypeTag, 20);
    EXPECT_FLOAT_EQ(r.position[0], 1.5f);
    EXPECT_FLOAT_EQ(r.position[2], -2.0f);
    EXPECT_EQ(r.rate, 100);
    EXPECT_EQ(r.weather, 0);
    EXPECT_EQ(r.startTZ, -1);
    EXPECT_EQ(r.endTZ, -1);
    EXPECT_EQ(r.startEvent, -1);
    EXPECT_EQ(r.endEvent, -1);
    EXPECT_EQ(r.effect, -1) << "the factory, not the reader, gives a jump its effect";
    EXPECT_FLOAT_EQ(r.formParam[0], 0.0f) << "an absent size reads as zero";
    EXPECT_FLOAT_EQ(r.objScale[1], 1.0f);
    EXPECT_FALSE(r.saveFlag);
    // With no Parameter element all ten values stay 0. That differs from an empty Value element,
    // which reads as -1.
    EXPECT_EQ(r.values, (std::array<int32_t, 10>{}));
}

TEST(FMGimmickPropertyTest, TimeWindowsAndSaveFlags) {
    struct Case {
        const char* attributes;
        int32_t startTZ;
        int32_t endTZ;
        bool saveFlag;
    };
    // A time window needs two known, different zones; otherwise both ends become -1, even when one
    // of them was readable. Night to noon stays 3 to 1, so a start above the end is kept and not
    // swapped. For the save flag, the text FALSE reads as false, while "0", an empty text and
    // "falsely" all read as true.
    const Case cases[] = {
        {R"(startTZ="TIME_ZONE_NIGHT" endTZ="TIME_ZONE_NOON")", 3, 1, false},
        {R"(startTZ="TIME_ZONE_NIGHT" endTZ="TIME_ZONE_NIGHT")", -1, -1, false},
        {R"(startTZ="TIME_ZONE_NOON")", -1, -1, false},
        {R"(startTZ="TIME_ZONE_NOON" endTZ="TIME_ZONE_TEATIME")", -1, -1, false},
        {R"(startTZ="TIME_ZONE_TEATIME" endTZ="TIME_ZONE_NOON")", -1, -1, false},
        {R"(endTZ="TIME_ZONE_NOON")", -1, -1, false},
        {R"(saveFlag="FALSE")", -1, -1, false},
        {R"(saveFlag="0")", -1, -1, true},
        {R"(saveFlag="")", -1, -1, true},
        {R"(saveFlag="falsely")", -1, -1, true},
    };
    for (const Case& c : cases) {
        const FMGimmickProperty r = readOneGimmick(c.attributes);
        EXPECT_EQ(r.startTZ, c.startTZ) << c.attributes;
        EXPECT_EQ(r.endTZ, c.endTZ) << c.attributes;
        EXPECT_EQ(r.saveFlag, c.saveFlag) << c.attributes;
    }
}

TEST(FMGimmickPropertyTest, ValuesOfMapChangesAreMetresAndOthersAreNumbersOrTags) {
    // Slots 0 and 2 hold the same text, so the difference between 12 and 1234 comes from the slot
    // and not from the input. The eleventh entry has no slot to go to.
    const std::string values = valueList({"12.345", "7abc", "12.345", "00", "nan", "ITEM_CATEGORY_NO_SUCH", "-0.019",
                                          "1e30", "", "5", "11"});
    struct Case {
        const char* type;
        std::array<int32_t, 10> expected;
    };
    // In a map change, slots 2, 3, 4, 6 and 7 are metres kept as whole hundredths, cut towards
    // zero: 12.345 becomes 1234 and -0.019 becomes -1. There "nan" gives 0 and 1e30 stops at
    // INT32_MAX. For a message the same texts are read as leading integers, so 12.345 gives 12,
    // 1e30 gives 1, and "00" or "nan" gives -1. Slots 0, 1, 5 and 9 follow the integer or tag rule
    // in both kinds.
    const Case cases[] = {
        {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE", {12, 7, 1234, 0, 0, -1, -1, INT32_MAX, -1, 5}},
        {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_EX", {12, 7, 1234, 0, 0, -1, -1, INT32_MAX, -1, 5}},
        {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_DUNGEON", {12, 7, 1234, 0, 0, -1, -1, INT32_MAX, -1, 5}},
        {"FIELDMAP_GIMMICK_TYPE_MESSAGE", {12, 7, 12, -1, -1, -1, -1, 1, -1, 5}},
    };
    for (const Case& c : cases) {
        const FMGimmickProperty r = readOneGimmick(std::string("gimmickTypeTag=\"") + c.type + "\"", values);
        EXPECT_EQ(r.values, c.expected) << c.type << ": an 11th value is ignored, metres only for map changes";
    }
}

TEST(FMGimmickPropertyTest, UntrustedFilesAreBounded) {
    std::string text = "<Root>";
    // Five records more than the limit are written, each followed by a comment. The element is
    // called P here and Property elsewhere, so the reader goes by position under the root and not
    // by name. The comments must not use up any of the limit.
    for (int32_t i = 0; i < kMaxGimmicksPerPlacementFile + 5; ++i)
        text += "<P fixID=\"" + std::to_string(i) + "\"/><!-- c -->";
    text += "</Root>";
    std::vector<FMGimmickProperty> records;
    ASSERT_TRUE(parseGimmickProperties(text.data(), text.size(), records));
    ASSERT_EQ(records.size(), size_t(kMaxGimmicksPerPlacementFile));
    // Ids count up from 0, so the last one kept being the limit minus one shows that the first
    // records are kept and the surplus at the end is dropped.
    EXPECT_EQ(records.back().fixID, kMaxGimmicksPerPlacementFile - 1);

    // Numbers outside the 32-bit range stop at its nearest end and do not wrap round.
    const FMGimmickProperty big = readOneGimmick(R"(fixID="99999999999" rate="-99999999999")");
    EXPECT_EQ(big.fixID, INT32_MAX);
    EXPECT_EQ(big.rate, INT32_MIN);
    // A tag of 100000 characters matches no name and reads as -1, like any other unknown tag.
    const FMGimmickProperty longTag = readOneGimmick("gimmickTypeTag=\"" + std::string(100000, 'F') + "\"");
    EXPECT_EQ(longTag.gimmickTypeTag, -1);

    // What cannot be read leaves the list as it was.
    EXPECT_FALSE(parseGimmickProperties(nullptr, 10, records));
    // The list still holds the records of the successful parse above, so its unchanged size shows
    // that a failed call neither clears nor extends it. The same check follows each failure below.
    EXPECT_EQ(records.size(), size_t(kMaxGimmicksPerPlacementFile));
    EXPECT_FALSE(readGimmickProperties("Saves/FieldMap/gimmick/GIMMICK_NO_SUCH_MAP.xml", records));
    EXPECT_EQ(records.size(), size_t(kMaxGimmicksPerPlacementFile));
    // An XML declaration alone has no root element, and that counts as a failure, not as an empty
    // list.
    const std::string noRoot = "<?xml version=\"1.0\"?>";
    EXPECT_FALSE(parseGimmickProperties(noRoot.data(), noRoot.size(), records));
    EXPECT_EQ(records.size(), size_t(kMaxGimmicksPerPlacementFile));
}

TEST(FMGimmickPropertyTest, ParameterValues) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // The expected index is looked up, not written as a number. The assertion matters because -1
    // also means "not found": without it, an unknown zone name would compare -1 with -1 and pass.
    const int32_t night = findTimeZoneTag("TIME_ZONE_NIGHT");
    ASSERT_NE(night, -1);
    // A leading integer wins and the text after it is ignored, so "12abc" gives 12. When that
    // integer is 0, only the exact text "0" counts as a number here, and "00" falls through to -1.
    // Other texts are looked up as tag names, and unknown names give -1. A result of -1 therefore
    // cannot be told apart from a written -1.
    for (const Case& c : {Case{"12abc", 12}, Case{"-3", -3}, Case{"0", 0}, Case{"00", -1}, Case{"abc", -1},
                          Case{"EVENT_NO_SUCH_EVENT", -1}, Case{"TIME_ZONE_NIGHT", night},
                          Case{"FIELDMAP_S12_M_HAP_PLAIN_02", 11}, Case{"", -1}})
        EXPECT_EQ(parseGimmickParamValue(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(parseGimmickParamValue(nullptr), -1);
}

TEST(FMGimmickPropertyTest, ReadingAFile) {
    // The name comes from the tag table by index 3, and the type check below expects the reader to
    // turn it back into 3.
    const std::string mapChange = getTagName(TagGroup::GimmickType, 3, "");
    ASSERT_FALSE(mapChange.empty());
    // The first record mixes an empty Value element and a child with another name, to show that
    // both still fill slots 3 and 4. The second has an unknown type and eleven values, one more
    // than a record can hold.
    const std::string text = "<Root><!-- not a record -->"
                             "<Property fixID=\"7\" gimmickTypeTag=\"" + mapChange +
                             "\" position=\"1,2,3\" startTZ=\"TIME_ZONE_NIGHT\" endTZ=\"TIME_ZONE_NIGHT\" saveFlag=\"x\">"
                             "<Parameter><Value>1.5</Value><Value>1.5</Value><Value>1.5</Value><Value/>"
                             "<Other>4</Other></Parameter></Property>"
                             "<Property gimmickTypeTag=\"NO_SUCH\"><Parameter>"
                             "<Value>1</Value><Value>2</Value><Value>3</Value><Value>4</Value><Value>5</Value>"
                             "<Value>6</Value><Value>7</Value><Value>8</Value><Value>9</Value><Value>10</Value>"
                             "<Value>11</Value></Parameter></Property></Root>";
    // The list starts with five records and must end with two, so a successful parse replaces the
    // contents and does not append to them.
    std::vector<FMGimmickProperty> records(5);
    ASSERT_TRUE(parseGimmickProperties(text.data(), text.size(), records));
    ASSERT_EQ(records.size(), 2u) << "a comment is no record";
    const FMGimmickProperty& first = records[0];
    EXPECT_EQ(first.fixID, 7);
    EXPECT_EQ(first.gimmickTypeTag, 3);
    // The same text, 1.5, fills slots 0 to 2. Slot 1 cuts it to the integer 1, while slot 2
    // multiplies it by 100 and gives 150.
    EXPECT_EQ(first.values[1], 1) << "value 1 is parsed as an integer";
    EXPECT_EQ(first.values[2], 150) << "value 2 of a map change is hundredths";
    EXPECT_EQ(first.values[3], -1) << "an empty value";
    EXPECT_EQ(first.values[4], 400) << "later values follow whatever their name (4 is hundredths too)";
    EXPECT_EQ(first.startTZ, -1) << "the same zone at both ends is no window";
    EXPECT_EQ(first.endTZ, -1);
    EXPECT_TRUE(first.saveFlag);
    EXPECT_FLOAT_EQ(first.position[2], 3.0f);
    EXPECT_EQ(first.rate, 100);
    EXPECT_FLOAT_EQ(first.objScale[1], 1.0f);
    const FMGimmickProperty& second = records[1];
    EXPECT_EQ(second.gimmickTypeTag, -1);
    // The unknown type gives no metre scaling, so the tenth value stays 10, and the eleventh has
    // not overwritten it.
    EXPECT_EQ(second.values[9], 10) << "at most ten values";
    std::vector<FMGimmickProperty> kept(3);
    // A marked record in the middle shows that the contents survive as well as the size, since a
    // list rebuilt with three default records would pass the size check alone.
    kept[1].fixID = 12;
    // The length covers exactly the five characters of the text, so the root tag is never closed
    // and parsing fails.
    EXPECT_FALSE(parseGimmickProperties("<Root", 5, kept));
    ASSERT_EQ(kept.size(), 3u) << "a file that does not parse leaves the list as it was";
    EXPECT_EQ(kept[1].fixID, 12);
}

TEST(FMGimmickPropertyTest, WrittenFilesReadBackAsWritten) {
    FMGimmickProperty gimmick;
    gimmick.fixID = 3;
    gimmick.gimmickTypeTag = 1;
    // Index 0 is a real tag, and reading it back has to tell it apart from -1, which stands for no
    // tag.
    gimmick.formTag = 0;
    gimmick.position = Vector3(1.25f, -2.0f, 300.5f);
    gimmick.rotationY = 45.0f;
    gimmick.group = 4;
    gimmick.model = 10;
    gimmick.effect = 2;
    gimmick.icon = 1;
    gimmick.weather = 3;
    gimmick.rate = 50;
    // The two zones differ on purpose: equal ones would read back as -1 at both ends.
    gimmick.startTZ = 1;
    gimmick.endTZ = 3;
    // Only the start event is set. Unlike time zones, where a missing end clears both, the start
    // must read back as 100 with the end still -1.
    gimmick.startEvent = 100;
    gimmick.saveFlag = true;
    gimmick.values = {5, -1, 150, -275, 0, 11, 1000, 5, 9, 0};
    gimmick.enumTag = 6;
    FMGimmickProperty hidden;
    hidden.fixID = -1;
    const std::string text = gimmickXmlDocument({gimmick, hidden});
    std::vector<FMGimmickProperty> read;
    ASSERT_TRUE(parseGimmickProperties(text.data(), text.size(), read));
    ASSERT_EQ(read.size(), 1u) << "a negative fixed id is not written";
    const FMGimmickProperty& r = read[0];
    // The tag fields come back as the indexes that were set, which needs this writer to put out
    // tag names. The reader does not take bare index numbers for tags, as the next test shows.
    EXPECT_EQ(r.gimmickTypeTag, 1);
    EXPECT_EQ(r.formTag, 0);
    EXPECT_FLOAT_EQ(r.position[2], 300.5f);
    EXPECT_FLOAT_EQ(r.rotationY, 45.0f);
    EXPECT_EQ(r.group, 4);
    EXPECT_EQ(r.model, 10);
    EXPECT_EQ(r.effect, 2);
    EXPECT_EQ(r.icon, 1);
    EXPECT_EQ(r.weather, 3);
    EXPECT_EQ(r.rate, 50);
    EXPECT_EQ(r.startTZ, 1);
    EXPECT_EQ(r.endTZ, 3);
    EXPECT_EQ(r.startEvent, 100);
    EXPECT_EQ(r.endEvent, -1);
    EXPECT_TRUE(r.saveFlag);
    EXPECT_EQ(r.values, gimmick.values);
    EXPECT_EQ(r.enumTag, 6);
}

// The game's own writer: its fixed layout, tag fields as index numbers, what it leaves out, and a
// read back that finds no tag names in those numbers.
TEST(FMGimmickPropertyTest, TheGamesWriterKeepsItsLayoutAndItsTagsReadBackAsNone) {
    FMGimmickProperty gimmick;
    gimmick.fixID = 3;
    gimmick.gimmickTypeTag = 1;
    gimmick.formTag = 0;
    gimmick.formParam = Vector3(1.0f, 2.5f, 3.0f);
    gimmick.position = Vector3(1.25f, -2.0f, 300.5f);
    gimmick.rotationY = 45.0f;
    // The group is set although the expected text has no attribute for it, so the -1 read back
    // below shows a value lost in writing and not one that was never given.
    gimmick.group = 4;
    gimmick.rate = 50;
    gimmick.startEvent = 100;
    gimmick.saveFlag = true;
    // The list includes a -1, a 0 and a negative number because each must be written as a plain
    // integer. The 0 in particular has to be the single digit, since "00" would read back as -1.
    gimmick.values = {5, -1, 150, -275, 0, 11, 1000, 5, 9, 0};
    gimmick.enumTag = 6;
    FMGimmickProperty hidden;
    hidden.fixID = -1;
    const std::string text = gimmickXmlText({&gimmick, &hidden});
    // The whole text is compared character by character, so attribute order, indentation, line
    // ends and the spelling of names such as iconRatationY are all fixed. Floats have two
    // decimals, so 2.5 becomes 2.50, while tags and events are bare integers.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>\n<Root>\n"
              "    <Property fixID=\"3\" gimmickTypeTag=\"1\" formTag=\"0\" formParam=\"1.00, 2.50, 3.00\" "
              "position=\"1.25, -2.00, 300.50\" rotationY=\"45.00\" rotX=\"0.00\" iconRatationY=\"0.00\" rate=\"50\" "
              "startEvent=\"100\" endEvent=\"-1\" saveFlag=\"true\" enumTag=\"6\">\n"
              "        <Parameter>\n"
              "            <Value>5</Value>\n            <Value>-1</Value>\n            <Value>150</Value>\n"
              "            <Value>-275</Value>\n            <Value>0</Value>\n            <Value>11</Value>\n"
              "            <Value>1000</Value>\n            <Value>5</Value>\n            <Value>9</Value>\n"
              "            <Value>0</Value>\n"
              "        </Parameter>\n    </Property>\n</Root>\n");
    std::vector<FMGimmickProperty> read;
    ASSERT_TRUE(parseGimmickProperties(text.data(), text.size(), read));
    ASSERT_EQ(read.size(), 1u) << "a negative fixed id is not written";
    EXPECT_EQ(read[0].fixID, 3);
    // Tag and event fields are looked up by name, so "1", "100" and "6" match nothing and become
    // -1. The id, position and rate are plain numbers and survive.
    EXPECT_EQ(read[0].gimmickTypeTag, -1) << "an index number is no tag name";
    EXPECT_EQ(read[0].startEvent, -1);
    EXPECT_EQ(read[0].enumTag, -1);
    EXPECT_EQ(read[0].group, -1) << "not written";
    EXPECT_FLOAT_EQ(read[0].position[2], 300.5f);
    EXPECT_EQ(read[0].rate, 50);
    EXPECT_TRUE(read[0].saveFlag);
    // The values match only because the type was read as -1. Had it been read as a map change, the
    // 150 in slot 2 would have been taken as metres and become 15000.
    EXPECT_EQ(read[0].values, gimmick.values);
}

// Runs file tests with a reader installed globally for the length of each test. The reader is a
// member of the fixture and is registered by address, so it has to be unregistered before the
// fixture is destroyed.
class FMGimmickXmlFileTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        setDataFileReader(&m_reader);
    }
    void TearDown() override {
        // The global pointer is cleared before the base teardown, so nothing can reach the reader
        // once this test's file system is being taken down.
        setDataFileReader(nullptr);
        packtest::FileSystemTest::TearDown();
    }
    FileSystemDataFileReader m_reader;
};

TEST_F(FMGimmickXmlFileTest, TheWriterSavesTheGimmicksRecordsUnderTheRoot) {
    FMGimmickProperty first;
    first.fixID = 7;
    first.rate = 30;
    FMGimmickProperty second;
    second.fixID = 8;
    // This vector owns the gimmicks, and the list passed to the writer only borrows raw pointers
    // from it, so it must stay alive until writing is done.
    std::vector<std::unique_ptr<FMGimmickBase>> owned;
    owned.push_back(gimmicktest::makeGimmick(first));
    owned.push_back(gimmicktest::makeGimmick(second));
    const std::vector<FMGimmickBase*> gimmicks = {owned[0].get(), owned[1].get()};
    // The writer does not create missing folders: it returns false. This is why the folder for the
    // second attempt is made by hand first.
    EXPECT_FALSE(writeGimmickXml("Saves/NoSuchFolder/GIMMICK_WRITTEN.xml", gimmicks)) << "nowhere to write";
    // The folder is created under the fixture's own root, while the writer and the reader are
    // given the path relative to that root.
    std::filesystem::create_directories(m_folder / "Saves/FieldMap/gimmick");
    ASSERT_TRUE(writeGimmickXml("Saves/FieldMap/gimmick/GIMMICK_WRITTEN.xml", gimmicks));
    std::vector<FMGimmickProperty> read;
    ASSERT_TRUE(readGimmickProperties("Saves/FieldMap/gimmick/GIMMICK_WRITTEN.xml", read));
    ASSERT_EQ(read.size(), 2u);
    // The records come back in the order of the pointer list, each with its own id. The rate of 30
    // differs from the default of 100, so it must have come from the file.
    EXPECT_EQ(read[0].fixID, 7);
    EXPECT_EQ(read[0].rate, 30);
    EXPECT_EQ(read[1].fixID, 8);
}

} // namespace
