// Goal definitions: attribute defaults and tag conversion, ids by element position, the empty
// definition outside the table, the work-condition lookups, and the file read encoded or plain.
#include "save/achievement/AchievementXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/files/DataFileEncoder.h"
#include "data/files/EncodedDataFile.h"
#include "data/tags/TagTables.h"

namespace {

std::string tag(TagGroup group, int32_t value) {
    return getTagName(group, value, "");
}

// Serves files from memory, keyed by the full name the loader asks for. An unknown name has size
// 0, and a read succeeds only when the requested size equals the stored one, so the size has to be
// asked for first.
class GoalFiles final : public IDataFileReader {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    uint32_t getFileSize(const char* name) override {
        auto it = files.find(name);
        return it != files.end() ? uint32_t(it->second.size()) : 0;
    }
    bool readFile(const char* name, uint8_t* destination, uint32_t size) override {
        auto it = files.find(name);
        if (it == files.end() || it->second.size() != size)
            return false;
        std::memcpy(destination, it->second.data(), size);
        return true;
    }
};

class AchievementXmlTest : public ::testing::Test {
protected:
    // The definition table is one shared instance, so it is dropped before and after each test;
    // otherwise records parsed by one test would still answer in the next.
    void SetUp() override { AchievementXml::release(); }
    void TearDown() override {
        AchievementXml::release();
        // The installed reader is a local of the test body and is already destroyed here, so the
        // global pointer to it must not survive into another test.
        setDataFileReader(nullptr);
    }
    AchievementXml& table() { return *AchievementXml::getInstance(); }
    bool parse(const std::string& text) { return table().parse(text.data(), text.size()); }
};

// The empty definition is not the same as an element without attributes: its icon number is -1 and
// its parameters are 0, where a parsed element defaults to icon 0 and parameters -1.
void expectEmpty(const AchievementRecord& record) {
    // Walks the name, the icon and the nine fields from m_startEvent to m_workCond as one run of
    // int32_t, so it depends on their order and type in the record.
    const int32_t* fields = &record.m_nameStrId;
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(fields[i], -1) << "field " << i;
    for (int32_t prm : record.m_prm)
        EXPECT_EQ(prm, 0);
}

TEST_F(AchievementXmlTest, RecordsConvertTheirTagsAndDefaultToNone) {
    const std::string text =
        "<Root>"
        "<Achievement NameStrID=\"12\"/>"
        "<!-- a comment is not a goal -->"
        "<X NameStrID=\"3\" IconNo=\"4\" StartEvent=\"" +
        tag(TagGroup::Event, 7) + "\" EndEvent=\"EVENT_UNKNOWN\" StartAchievement=\"" +
        tag(TagGroup::Achievement, 0) + "\" EndAchievement=\"" + tag(TagGroup::Achievement, 1240) +
        "\" Field=\"" + tag(TagGroup::FieldMap, 5) + "\" FieldArea=\"" + tag(TagGroup::FieldArea, 2) +
        "\" Mission=\"" + tag(TagGroup::Mission, 9) + "\" Bonus=\"" + tag(TagGroup::Bonus, 243) +
        "\" WorkCond=\"ACHIEVEMENT_WORK_COND_FIELD_GATHER_LEVEL_COUNT\" Prm0=\"" +
        tag(TagGroup::Monster, 12) +
        "\" Prm1=\"-3\" Prm2=\"10\" Prm3=\"NO_SUCH_TAG_AT_ALL\" Prm4=\"\"/>"
        "text between is skipped"
        "<Achievement NameStrID=\"5\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_COUNT\" Prm0=\"2\"/>"
        "</Root>";
    ASSERT_TRUE(parse(text));
    ASSERT_EQ(table().getRecordCount(), 3);

    const AchievementRecord& only = table().getRecord(0);
    EXPECT_EQ(only.m_nameStrId, 12);
    EXPECT_EQ(only.m_iconNo, 0);
    // The nine fields after name and icon; the + 2 in the message gives the same field numbers as
    // expectEmpty.
    const int32_t* fields = &only.m_startEvent;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fields[i], -1) << "field " << i + 2;
    for (int32_t prm : only.m_prm)
        EXPECT_EQ(prm, -1);

    const AchievementRecord& full = table().getRecord(1);
    EXPECT_EQ(full.m_nameStrId, 3);
    EXPECT_EQ(full.m_iconNo, 4);
    EXPECT_EQ(full.m_startEvent, 7);
    // A tag that is not in the table ends as -1, just like an attribute that is left out.
    EXPECT_EQ(full.m_endEvent, -1);
    EXPECT_EQ(full.m_startAchievement, 0);
    EXPECT_EQ(full.m_endAchievement, 1240);
    EXPECT_EQ(full.m_field, 5);
    EXPECT_EQ(full.m_fieldArea, 2);
    EXPECT_EQ(full.m_mission, 9);
    EXPECT_EQ(full.m_bonus, 243);
    EXPECT_EQ(full.m_workCond, 39);
    EXPECT_EQ(getWorkCondEventKind(full.m_workCond), 11);
    // A parameter may be a tag or a plain number: the monster tag gives 12, "-3" and "10" are
    // taken as written, and the unknown tag gives -1.
    const int32_t expectedParams[5] = {12, -3, 10, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(full.m_prm[i], expectedParams[i]) << "Prm" << i;

    // The comment and the text did not shift the third record's id.
    EXPECT_EQ(table().getRecord(2).m_nameStrId, 5);
    EXPECT_EQ(table().getRecord(2).m_workCond, 13);

    // Three elements fill ids 0 to 2, so 3 is the first id without a record.
    expectEmpty(table().getRecord(3));
    expectEmpty(table().getRecord(1241));
    expectEmpty(table().getRecord(-1));
    // Wrapped in std::string so that the text is compared, not the pointer.
    EXPECT_EQ(getAchievementIconList(1), std::string("item_icon"));
    EXPECT_EQ(getAchievementIconList(2), nullptr);
}

TEST_F(AchievementXmlTest, WorkConditionsWatchTheirEventKinds) {
    // Kinds do not rise with the condition value: 18 and 19 share kind 22, while 20 gives 3. The
    // values -1 and 55 lie outside the conditions and give -1.
    const struct {
        int32_t workCond, kind;
    } cases[] = {{-1, -1}, {0, 0},   {2, 1},   {9, 2},   {18, 22}, {19, 22}, {20, 3},
                 {28, 8},  {36, 12}, {45, 17}, {46, 18}, {53, 20}, {54, 21}, {55, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(getWorkCondEventKind(c.workCond), c.kind) << c.workCond;
    // Every name of the work-condition tag table converts to its own value.
    for (int32_t value = 0; value < kAchievementWorkCondCount; ++value)
        EXPECT_EQ(findAchievementWorkTag(tag(TagGroup::AchievementWork, value).c_str()), value);
}

TEST_F(AchievementXmlTest, TheGoalFileLoadsEncodedOrPlainAndAFailedLoadLeavesNoRecords) {
    GoalFiles files;
    setDataFileReader(&files);
    const std::string path = std::string("ROOT:") + kAchievementFile;
    const std::string plain = "<Root><A NameStrID=\"1\"/><A NameStrID=\"2\"/></Root>";
    files.files[path] = std::vector<uint8_t>(plain.begin(), plain.end());
    ASSERT_TRUE(table().loadAll());
    EXPECT_EQ(table().getRecordCount(), 2);

    // The encoded form is preferred when both exist.
    const std::string encodedText = "<Root><A NameStrID=\"7\"/></Root>";
    ByteBuffer encoded;
    ASSERT_TRUE(encodeDataFile(reinterpret_cast<const uint8_t*>(encodedText.data()), encodedText.size(),
                               DataFileEncodeOptions{}, encoded));
    // The plain file with its two goals stays in place, so one record named 7 can come only from
    // the encoded file. It also shows that a load replaces the earlier records instead of adding
    // to them.
    files.files[path + ".e"] = std::vector<uint8_t>(encoded.data(), encoded.data() + encoded.size());
    ASSERT_TRUE(table().loadAll());
    ASSERT_EQ(table().getRecordCount(), 1);
    EXPECT_EQ(table().getRecord(0).m_nameStrId, 7);

    // Malformed, then missing: false and every id the empty definition.
    const std::string broken = "<Root><A NameStrID=\"1\"></Root>";
    // The encoded file has to go first, or it would be preferred and the malformed text never
    // read.
    files.files.erase(path + ".e");
    files.files[path] = std::vector<uint8_t>(broken.begin(), broken.end());
    EXPECT_FALSE(table().loadAll());
    EXPECT_EQ(table().getRecordCount(), 0);
    files.files.clear();
    EXPECT_FALSE(table().loadAll());
    expectEmpty(table().getRecord(0));
}

} // namespace
