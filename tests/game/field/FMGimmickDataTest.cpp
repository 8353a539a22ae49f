// Gimmick placement files: the parameter value rules, the reading of a file and the writer's
// round trip.
#include <gtest/gtest.h>

#include "GimmickXmlWriter.h"
#include "data/TagTables.h"
#include "field/FMGimmickData.h"

namespace {

// A leading number wins over what follows it, so 12abc gives 12. Zero is taken only from the exact
// text 0: 00 gives -1, as does any text that is neither a number nor a known tag.
TEST(FMGimmickDataTest, ParameterValues) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const int32_t night = findTimeZoneTag("TIME_ZONE_NIGHT");
    // A failed lookup would also be -1, and the night case below would then pass without proving
    // anything.
    ASSERT_NE(night, -1);
    for (const Case& c : {Case{"12abc", 12}, Case{"-3", -3}, Case{"0", 0}, Case{"00", -1}, Case{"abc", -1},
                          Case{"EVENT_NO_SUCH_EVENT", -1}, Case{"TIME_ZONE_NIGHT", night},
                          Case{"FIELDMAP_S12_M_HAP_PLAIN_02", 11}, Case{"", -1}})
        EXPECT_EQ(parseGimmickParamValue(c.text), c.value) << '"' << c.text << '"';
    // Tested outside the loop because the failure message there streams the text, which must not
    // be null.
    EXPECT_EQ(parseGimmickParamValue(nullptr), -1);
}

TEST(FMGimmickDataTest, ReadingAFile) {
    // The name is taken from the tag table, so the file text always matches type 3, whose value
    // rules are checked below.
    const std::string mapChange = getTagName(TagGroup::GimmickType, 3, "");
    ASSERT_FALSE(mapChange.empty());
    const std::string text = "<Root><!-- not a record -->"
                             "<Property fixID=\"7\" gimmickTypeTag=\"" + mapChange +
                             "\" position=\"1,2,3\" startTZ=\"TIME_ZONE_NIGHT\" endTZ=\"TIME_ZONE_NIGHT\" saveFlag=\"x\">"
                             "<Parameter><Value>1.5</Value><Value>1.5</Value><Value>1.5</Value><Value/>"
                             "<Other>4</Other></Parameter></Property>"
                             "<Property gimmickTypeTag=\"NO_SUCH\"><Parameter>"
                             "<Value>1</Value><Value>2</Value><Value>3</Value><Value>4</Value><Value>5</Value>"
                             "<Value>6</Value><Value>7</Value><Value>8</Value><Value>9</Value><Value>10</Value>"
                             "<Value>11</Value></Parameter></Property></Root>";
    // Starting with five records shows that a successful parse replaces the list instead of adding
    // to it.
    std::vector<FMGimmickData> records(5);
    ASSERT_TRUE(parseGimmickXml(text.data(), text.size(), records));
    ASSERT_EQ(records.size(), 2u) << "a comment is no record";
    const FMGimmickData& first = records[0];
    EXPECT_EQ(first.fixID, 7);
    EXPECT_EQ(first.gimmickType, 3);
    // The same text 1.5 stands at indexes 0 to 2, so only the rule for the index makes the
    // difference: index 1 drops the fraction and gives 1, index 2 multiplies by 100 and gives 150.
    EXPECT_EQ(first.params[1], 1) << "value 1 is parsed as an integer";
    EXPECT_EQ(first.params[2], 150) << "value 2 of a map change is hundredths";
    EXPECT_EQ(first.params[3], -1) << "an empty value";
    EXPECT_EQ(first.params[4], 400) << "later values follow whatever their name (4 is hundredths too)";
    EXPECT_EQ(first.startTimeZone, -1) << "the same zone at both ends is no window";
    EXPECT_EQ(first.endTimeZone, -1);
    // The attribute is the letter x, so the flag does not depend on a number or a word for true.
    EXPECT_TRUE(first.saveFlag);
    EXPECT_FLOAT_EQ(first.position[2], 3.0f);
    // The file gives neither rate nor scale, so these are the defaults of a record.
    EXPECT_EQ(first.rate, 100);
    EXPECT_FLOAT_EQ(first.objScale[1], 1.0f);
    const FMGimmickData& second = records[1];
    // An unknown type name does not drop the record; it stays in the list with type -1.
    EXPECT_EQ(second.gimmickType, -1);
    // Eleven values are given for slots 0 to 9, so the last slot holds the tenth and the 11 is
    // ignored.
    EXPECT_EQ(second.params[9], 10) << "at most ten values";
    std::vector<FMGimmickData> untouched(3);
    // A text that is not well-formed fails before the list is touched, so the three records
    // remain.
    EXPECT_FALSE(parseGimmickXml("<Root", 5, untouched));
    EXPECT_EQ(untouched.size(), 3u);
}

TEST(FMGimmickDataTest, WrittenFilesReadBackAsWritten) {
    FMGimmickData gimmick;
    gimmick.fixID = 3;
    gimmick.gimmickType = 1;
    gimmick.form = 0;
    gimmick.position = Vector3(1.25f, -2.0f, 300.5f);
    gimmick.rotationY = 45.0f;
    gimmick.group = 4;
    gimmick.model = 10;
    gimmick.effect = 2;
    gimmick.icon = 1;
    gimmick.weather = 3;
    gimmick.rate = 50;
    // The two zones must differ, as the reader turns an equal pair into -1 and -1.
    gimmick.startTimeZone = 1;
    gimmick.endTimeZone = 3;
    gimmick.startEvent = 100;
    gimmick.saveFlag = true;
    // The values mix 0, -1, positives and a negative beyond -1, because the reader treats them
    // differently: an integer zero written as anything but a single 0 would come back as -1.
    gimmick.params = {5, -1, 150, -275, 0, 11, 1000, 5, 9, 0};
    gimmick.enumTag = 6;
    FMGimmickData hidden;
    hidden.fixID = -1;
    const std::string text = gimmickXmlDocument({gimmick, hidden});
    std::vector<FMGimmickData> read;
    ASSERT_TRUE(parseGimmickXml(text.data(), text.size(), read));
    ASSERT_EQ(read.size(), 1u) << "a negative fixed id is not written";
    const FMGimmickData& r = read[0];
    EXPECT_EQ(r.gimmickType, 1);
    EXPECT_EQ(r.form, 0);
    EXPECT_FLOAT_EQ(r.position[2], 300.5f);
    EXPECT_FLOAT_EQ(r.rotationY, 45.0f);
    EXPECT_EQ(r.group, 4);
    EXPECT_EQ(r.model, 10);
    EXPECT_EQ(r.effect, 2);
    EXPECT_EQ(r.icon, 1);
    EXPECT_EQ(r.weather, 3);
    EXPECT_EQ(r.rate, 50);
    EXPECT_EQ(r.startTimeZone, 1);
    EXPECT_EQ(r.endTimeZone, 3);
    EXPECT_EQ(r.startEvent, 100);
    // Never set above, so this shows that an unset event comes back as -1 and not as 0.
    EXPECT_EQ(r.endEvent, -1);
    EXPECT_TRUE(r.saveFlag);
    EXPECT_EQ(r.params, gimmick.params);
    EXPECT_EQ(r.enumTag, 6);
}

} // namespace
