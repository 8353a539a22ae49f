// The choice-text table: groups and choices as the file holds them, the fallback group, the
// damaged files (lengths past the end, groups and choices past the table, unterminated texts)
// and the demo set's file found through the language.
#include <gtest/gtest.h>

#include <cstring>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "EventFileWriter.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/language/LanguageSetting.h"
#include "event/BalloonSelectData.h"

namespace {

using Groups = std::vector<std::vector<std::string>>;
constexpr const char* kErrorNote = "この選択肢が出てきたらエラーです";

// Turns a group into strings so a whole group compares with ==. An empty entry reads back as a
// null pointer, which std::string can't hold, so it becomes "<null>".
std::vector<std::string> texts(int32_t group) {
    std::vector<std::string> out;
    for (const char* text : BalloonSelectData::getChoiceGroup(group))
        out.push_back(text != nullptr ? text : "<null>");
    return out;
}

// Appends four bytes, lowest first. The cast to unsigned makes a negative value shift as its bit
// pattern: -5 is written as FB FF FF FF.
void appendWord(std::vector<uint8_t>& bytes, int32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(uint32_t(value) >> shift));
}

class BalloonSelectDataTest : public ::testing::Test {
protected:
    // The table is static and outlives a test, so it is released here to keep one test's groups
    // out of the next.
    void TearDown() override { BalloonSelectData::release(); }
};

TEST_F(BalloonSelectDataTest, GroupsListTheirChoicesWithNullsForEmptyAndUnfilledEntries) {
    BalloonSelectData::parse(eventfiles::writeBalloonSelectData(
        Groups{{"Yes", "No"}, {"", "", ""}, {"a", "b", "", "d"}}));
    // A group has twelve entries however few the file fills: two texts, then ten nulls.
    const std::vector<std::string> expected0 = {"Yes", "No", "<null>", "<null>", "<null>", "<null>",
                                                "<null>", "<null>", "<null>", "<null>", "<null>", "<null>"};
    EXPECT_EQ(texts(0), expected0);
    EXPECT_EQ(BalloonSelectData::countChoices(BalloonSelectData::getChoiceGroup(0)), 2);
    EXPECT_EQ(BalloonSelectData::countChoices(BalloonSelectData::getChoiceGroup(1)), 0)
        << "a group of empty texts reads as nulls";
    // Group 2 holds "a", "b", null, "d". The count ends at the gap and gives 2, though entry 3 can
    // still be read by its index.
    EXPECT_EQ(BalloonSelectData::countChoices(BalloonSelectData::getChoiceGroup(2)), 2)
        << "users stop at the first empty entry";
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(2)[3], "d");
    // 82 is the last index of the table and 83 the first outside it. The file has three groups, so
    // 82 is valid but empty and must not give the fallback.
    EXPECT_EQ(BalloonSelectData::countChoices(BalloonSelectData::getChoiceGroup(82)), 0);

    for (int32_t outside : {-1, 83, 1000}) {
        const BalloonSelectData::Group& fallback = BalloonSelectData::getChoiceGroup(outside);
        EXPECT_STREQ(fallback[0], kErrorNote) << outside;
        EXPECT_EQ(BalloonSelectData::countChoices(fallback), 1) << outside;
    }
}

TEST_F(BalloonSelectDataTest, GroupsAndChoicesPastTheTableAreSkippedAndLaterGroupsStayAligned) {
    // Indices 0 to 84, two more groups than the table's 83. Group 0 has fourteen choices for
    // twelve entries; the reader must still step over the last two, or group 1 would start in the
    // middle of group 0's texts.
    Groups groups(85);
    groups[0] = std::vector<std::string>(14, "x");
    groups[0][12] = "thirteenth";
    groups[1] = {"after the long group"};
    groups[84] = {"past the table"};
    BalloonSelectData::parse(eventfiles::writeBalloonSelectData(groups));
    EXPECT_EQ(BalloonSelectData::countChoices(BalloonSelectData::getChoiceGroup(0)), 12);
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(1)[0], "after the long group");
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(83)[0], kErrorNote);
}

TEST_F(BalloonSelectDataTest, DamagedFilesKeepWhatWasReadAndNeverReadPastAText) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t group0Choices;
        const char* firstText;
    };
    // One group of two choices. The first has length 3 and is whole; the second claims 1000 bytes
    // with two left, so reading ends there and "ok" stays.
    std::vector<uint8_t> longLength;
    appendWord(longLength, 1);
    appendWord(longLength, 2);
    appendWord(longLength, 3);
    longLength.insert(longLength.end(), {'o', 'k', 0});
    appendWord(longLength, 1000); // runs past the end
    longLength.insert(longLength.end(), {'n', 'o'});

    // The length of 4 is true but its last byte is no zero. The text is ended inside its own
    // length, so "abcd" comes back as "abc".
    std::vector<uint8_t> unterminated;
    appendWord(unterminated, 1);
    appendWord(unterminated, 1);
    appendWord(unterminated, 4);
    unterminated.insert(unterminated.end(), {'a', 'b', 'c', 'd'});

    std::vector<uint8_t> negative;
    appendWord(negative, 2);
    appendWord(negative, 1);
    appendWord(negative, -5);

    // Both counts are the largest int32_t with no data behind them, so the end of the bytes has to
    // stop the reading, not the counts.
    std::vector<uint8_t> hugeCount;
    appendWord(hugeCount, 0x7fffffff);
    appendWord(hugeCount, 0x7fffffff);

    const Case cases[] = {
        {"empty file", {}, 0, nullptr},
        {"a length past the end", longLength, 1, "ok"},
        {"a text without its zero byte", unterminated, 1, "abc"},
        {"a negative length", negative, 0, nullptr},
        {"huge counts", hugeCount, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Without this a damaged file that yields nothing would show the texts of the case before
        // it.
        BalloonSelectData::release();
        BalloonSelectData::parse(c.bytes);
        const BalloonSelectData::Group& group = BalloonSelectData::getChoiceGroup(0);
        EXPECT_EQ(BalloonSelectData::countChoices(group), c.group0Choices) << c.name;
        if (c.firstText != nullptr) {
            EXPECT_STREQ(group[0], c.firstText) << c.name;
        }
    }
}

TEST_F(BalloonSelectDataTest, ReleaseEmptiesTheTable) {
    BalloonSelectData::parse(eventfiles::writeBalloonSelectData(Groups{{"Yes"}}));
    ASSERT_TRUE(BalloonSelectData::isLoaded());
    BalloonSelectData::release();
    EXPECT_FALSE(BalloonSelectData::isLoaded());
    // Group 0 is inside the table, so after a release it gives nulls and not the fallback text.
    EXPECT_EQ(BalloonSelectData::getChoiceGroup(0)[0], nullptr);
}

class BalloonSelectDataFileTest : public packtest::FileSystemTest {
protected:
    // The language is shared by the whole program, so it goes back to English for later tests. The
    // base class clears up last.
    void TearDown() override {
        BalloonSelectData::release();
        ambrix::setLanguage(ambrix::kLanguageEnglish);
        packtest::FileSystemTest::TearDown();
    }
};

TEST_F(BalloonSelectDataFileTest, LoadsTheLanguagesFileOnceFromTheDemoSet) {
    demodata::DemoDataSet set;
    demodata::writeEventTables(set);
    std::string error;
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    // The archive is mounted after the set has been written, since the load reads the file through
    // it.
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));

    EXPECT_EQ(BalloonSelectData::filePath(ambrix::kLanguageChinese), "balloonsel/balloonseldata_CH.bsb");
    ambrix::setLanguage(ambrix::kLanguageJapanese);
    ASSERT_TRUE(loadBalloonSelectData());
    // The pointer itself is kept: finding the same address after the second load shows that the
    // table was not rebuilt, which equal text alone would not.
    const char* japanese = BalloonSelectData::getChoiceGroup(1)[0];
    ASSERT_NE(japanese, nullptr);
    EXPECT_STREQ(japanese, "教室へ向かう。");
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(0)[0], "はい");

    ambrix::setLanguage(ambrix::kLanguageEnglish);
    loadBalloonSelectData();
    EXPECT_EQ(BalloonSelectData::getChoiceGroup(1)[0], japanese) << "a second load changes nothing";
    // A loaded table ignores a change of language. It has to be released before a load picks the
    // English file.
    releaseBalloonSelectData();
    loadBalloonSelectData();
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(1)[0], "Head to class.");
    // Group 0 answers the yes/no questions.
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(0)[0], "Yes");
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(0)[1], "No");
    EXPECT_EQ(BalloonSelectData::countChoices(BalloonSelectData::getChoiceGroup(0)), 2);
}

// No archive is mounted here. The load still reports success, so a caller can't tell a missing
// file from its result; groups in range are empty and an index outside still gives the fallback.
TEST_F(BalloonSelectDataFileTest, AMissingFileLeavesEveryGroupEmpty) {
    ASSERT_TRUE(loadBalloonSelectData());
    EXPECT_EQ(BalloonSelectData::countChoices(BalloonSelectData::getChoiceGroup(0)), 0);
    EXPECT_STREQ(BalloonSelectData::getChoiceGroup(-1)[0], kErrorNote);
}

} // namespace
