// The text table: STR_ names to ids, loading the language's text file, texts by id, placeholder
// filling and comparisons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../DataFileTestSupport.h"
#include "data/text/TextDataXml.h"
#include "data/tables/TextNameTable.h"
#include "data/text/TextTable.h"
#include "data/records/XmlLoaderParseArg.h"

namespace {

// Packs a text id with the category in the upper 16 bits and the number in the lower 16, so id(1,
// 1) is 65537 and id(101, 6) is 6619142. A number above 65535 would spill into the category.
constexpr int32_t id(int32_t category, int32_t n) { return category * 65536 + n; }

// Walks the whole name table, so a new entry is checked without touching the test. The running
// total must agree with kTextNameCount, which catches a group whose count was changed alone.
TEST(TextNameTable, GroupsHoldTheStatedNamesAndEveryNameFindsItsOwnId) {
    const TextNameGroup* groups = getTextNameGroups();
    int32_t total = 0;
    for (int g = 0; g < kTextNameGroupCount; ++g) {
        total += groups[g].count;
        for (int32_t i = 0; i < groups[g].count; ++i) {
            const TextNameEntry& entry = groups[g].entries[i];
            // Shifting right by 16 undoes the packing: 65537 >> 16 is 1, the category its group
            // must state.
            EXPECT_EQ(entry.id >> 16, groups[g].category) << groups[g].prefix << entry.suffix;
            // No earlier group may answer a later group's name.
            const std::string name = std::string(groups[g].prefix) + entry.suffix;
            // ASSERT ends the test at the first name that resolves to another id, since one badly
            // placed prefix could otherwise report a failure for a whole group.
            ASSERT_EQ(TextTable::nameToId(name.c_str()), entry.id) << name;
        }
    }
    EXPECT_EQ(total, kTextNameCount);
    EXPECT_STREQ(groups[0].prefix, "STR_SYSTEM_MESSAGE");
    EXPECT_STREQ(groups[kTextNameGroupCount - 1].prefix, "STR_NPC_S83_MESS");
}

TEST(TextNameTable, NamesToIds) {
    // In many rows the number is the suffix plus one: STR_BTL_DEFINE_021 gives 0x480016, category
    // 72 and number 22. The digit count matters too, so STR_UI_0005 is found and STR_UI_005 is
    // not. The special suffixes do not follow their digits: S62 and S63 start at 501 and 1001, but
    // S88 starts at 14501, block 29 rather than the 27 that counting on from S62 would give.
    const std::pair<const char*, int32_t> cases[] = {
        {"STR_BTL_DEFINE_021", 0x480016},
        {"STR_UI_0005", id(101, 6)},
        {"STR_UI_005", -1},
        {"STR_SYSTEM_MESSAGE_000", id(1, 1)},
        {"STR_SYSTEM_MESSAGE_136", id(1, 137)},
        {"STR_SYSTEM_MESSAGE_137", -1},
        {"STR_SYSTEM_MESSAGE_017", -1},  // a gap in the group's numbers
        {"STR_CHAT_GROUP_INFO_003", id(17, 4)},
        {"STR_CHAT_GROUP_003", id(15, 4)},
        {"STR_FM_INFO_AREA_000", id(34, 1)},
        {"STR_FRAGMENT_DESC_00", id(81, 1)},
        {"STR_FRAGMENT_DESC_000", -1},
        {"STR_SUMMARY_TITLE_83", id(94, 84)},
        {"STR_CHAT_MSG_1191", id(16, 1192)},
        {"STR_DLC_BGM_1124", id(61, 1125)},
        {"STR_ITEM_NAME_001", id(37, 2)},
        {"STR_ITEM_NAME_GDS_GEN_00", id(37, 3)},
        {"STR_ITEM_NAME_YOBI_ITEM_19", id(37, 265)},
        {"STR_MONSTER_NAME_MOB10A_BODY", id(7, 1)},
        {"STR_ACHIEVEMENT_NAME_YOBI_29", id(24, 1241)},
        {"STR_NPC_MESSAGE_004", id(60, 5)},
        {"STR_NPC_MESSAGE_S62_TEST_TALK_00", id(60, 501)},
        {"STR_NPC_MESSAGE_S63_TEST_TALK_00", id(60, 1001)},
        {"STR_NPC_MESSAGE_S88_TEST_TALK_00", id(60, 500 * 29 + 1)},
        {"STR_SAVELOAD_DEFINE_015", id(68, 16)},
        {"STR_SAVELOAD_DEFINE_003", -1},
        {"STR_SAVELOAD_DEFINE_CHAPTER01_MAIN", id(68, 18)},
        {"STR_SAVELOAD_DEFINE_CHAPTER12_MAIN", id(68, 50)},
        {"STR_NPC_S83_MESS_020", id(549, 21)},
        {"STR_INVALID_ID", -1},
        {"XSTR_UI_0005", -1},  // cut at the prefix's length from the start
        {"str_ui_0005", -1},
        {"", -1},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(TextTable::nameToId(name), expected) << name;
    EXPECT_EQ(TextTable::nameToId(nullptr), -1);
    EXPECT_EQ(TextTable::findTextId(nullptr), -1);
    EXPECT_EQ(TextTable::findTextId(""), -1);
    EXPECT_EQ(TextTable::findTextId("STR_UI_0005"), id(101, 6));
    // Zero counts as no id here and comes back as -1, so callers need to test for one value only.
    EXPECT_EQ(TextTable::validTextId(0), -1);
    EXPECT_EQ(TextTable::validTextId(-1), -1);
    EXPECT_EQ(TextTable::validTextId(65537), 65537);
}

// Fixture for tests that write a language's text file and load it. The text table and the job
// queue hook are shared by the whole process, so both are put back after each test.
class TextTableTest : public datatest::DataFileTest {
protected:
    // The table is released and the hook removed before the base class tears down. A hook left
    // installed would send the next test's load into s_queued, where nobody would parse it.
    void TearDown() override {
        TextDataXml::releaseInstance();
        setDataLoadJobQueue(nullptr);
        datatest::DataFileTest::TearDown();
    }
    // The records go in as raw XML without escaping. Tests must therefore write &lt; for a literal
    // tag, and can also cut a record short to make a malformed file.
    void writeTexts(const char* folder, const std::string& records) {
        writePlain(std::string(folder) + "/Text/strCombineAll.xml", "<root>" + records + "</root>");
    }
    // Copies the text into a string, so comparisons go by content and the result stays valid after
    // the table is reloaded or released.
    static std::string text(int32_t textId) { return TextTable::getText(textId); }

    // Static so that the queue hook, a lambda without captures, can reach it. It keeps its
    // contents between tests, hence the clear before use.
    static inline std::vector<XmlLoader::parseArg::base*> s_queued;
};

TEST_F(TextTableTest, LoadsTheLanguagesFileFirstRecordOfAnIdWins) {
    // Only two of these records are kept. The second 65537 loses to the first, and the ids 0 and
    // -1 and the record without a number are dropped. The element name is not checked, so <other>
    // still adds 65538, with an empty text because it has no Text attribute.
    writeTexts("Saves_EN", "<t String_No='65537' Text='first &lt;CR&gt; line'/>"
                           "<!-- c --><t String_No='65537' Text='second'/>"
                           "<t String_No='0' Text='zero'/><t Text='no number'/>"
                           "<other String_No='65538'/><t String_No='-1' Text='none'/>");
    writeTexts("Saves_JP", "<t String_No='65537' Text='nihongo'/>");
    // Reading a text before the table exists answers empty and makes no table: a lookup must not
    // tie the table to whatever heap is current at that moment.
    EXPECT_STREQ(TextTable::getText(65537), "");
    EXPECT_EQ(TextDataXml::findInstance(), nullptr);
    TextDataXml* table = TextDataXml::getInstance();
    EXPECT_FALSE(table->isLoaded());
    EXPECT_STREQ(TextTable::getText(65537), "");  // before loading: empty, never null

    ASSERT_TRUE(table->loadAll());
    EXPECT_TRUE(table->isLoaded());
    EXPECT_EQ(table->size(), 2u);
    EXPECT_EQ(text(65537), "first <CR> line");
    // hasText tells a stored empty text from an absent id; getText answers "" for both.
    EXPECT_TRUE(table->hasText(65538));
    EXPECT_EQ(text(65538), "");
    for (const int32_t absent : {-1, 0, kTextIdInline, 65539})
        EXPECT_STREQ(TextTable::getText(absent), "") << absent;

    // The next load reads the Japanese folder and replaces the table instead of merging into it,
    // so 65538, present only in the English file, is gone afterwards.
    ambrix::setLanguage(ambrix::kLanguageJapanese);
    ASSERT_TRUE(table->loadAll());
    EXPECT_EQ(text(65537), "nihongo");
    EXPECT_FALSE(table->hasText(65538));
}

// A missing file fails the load; a malformed one leaves the table empty and still loads.
TEST_F(TextTableTest, MissingFilesFailAndMalformedOnesLoadEmpty) {
    TextDataXml* table = TextDataXml::getInstance();
    EXPECT_FALSE(table->loadAll());
    EXPECT_FALSE(table->requestLoad());
    EXPECT_FALSE(table->isLoaded());
    // The second record is cut off. The complete first record is not kept either: the size stays
    // 0, yet the load reports success.
    writeTexts("Saves_EN", "<t String_No='65537' Text='x'/><t String_No='65538'");
    EXPECT_TRUE(table->loadAll());
    EXPECT_TRUE(table->isLoaded());
    EXPECT_EQ(table->size(), 0u);
    EXPECT_EQ(text(65537), "");
    // With no queue running the parse runs at once; the same answer.
    TextDataXml::releaseInstance();
    // The pointer is fetched again because the release ended the instance it pointed to.
    table = TextDataXml::getInstance();
    EXPECT_TRUE(table->requestLoad());
    EXPECT_TRUE(table->isLoaded());
    EXPECT_EQ(table->size(), 0u);
}

TEST_F(TextTableTest, RequestLoadParsesOnTheDataLoadQueue) {
    writeTexts("Saves_EN", "<t String_No='65537' Text='queued'/>");
    s_queued.clear();
    setDataLoadJobQueue([](XmlLoader::parseArg::base* job) { s_queued.push_back(job); });
    TextDataXml* table = TextDataXml::getInstance();
    // True means only that the job was handed over. Until parse() runs, the table reports not
    // loaded and its texts read as empty.
    ASSERT_TRUE(table->requestLoad());
    ASSERT_EQ(s_queued.size(), 1u);
    EXPECT_FALSE(table->isLoaded());
    EXPECT_EQ(text(65537), "");
    EXPECT_TRUE(s_queued[0]->parse());
    // The hook receives a raw pointer, and whoever takes the job deletes it after parsing.
    delete s_queued[0];
    EXPECT_TRUE(table->isLoaded());
    EXPECT_EQ(text(65537), "queued");

    // With no queue installed the parse runs at once.
    setDataLoadJobQueue(nullptr);
    TextDataXml::releaseInstance();
    ASSERT_TRUE(TextDataXml::getInstance()->requestLoad());
    EXPECT_EQ(text(65537), "queued");
}

TEST_F(TextTableTest, CopiesAndComparisons) {
    writeTexts("Saves_EN", "<t String_No='65537' Text='apple'/><t String_No='65538' Text='apple'/>"
                           "<t String_No='65539' Text='pear'/>");
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    std::string out = "inline text";
    // The inline id means the caller's string already holds the text, so it is left untouched.
    // With -1 or an unknown id such as 70000 the string is emptied.
    TextTable::copyText(kTextIdInline, out);
    EXPECT_EQ(out, "inline text");
    TextTable::copyText(65539, out);
    EXPECT_EQ(out, "pear");
    TextTable::copyText(-1, out);
    EXPECT_EQ(out, "");
    out = "x";
    TextTable::copyText(70000, out);
    EXPECT_EQ(out, "");

    EXPECT_TRUE(TextTable::sameText(-1, -1));
    // Both ids read as an empty text, yet they do not match: -1 equals only itself and is not
    // compared by text.
    EXPECT_FALSE(TextTable::sameText(-1, 5));
    EXPECT_TRUE(TextTable::sameText(65537, 65538));
    EXPECT_FALSE(TextTable::sameText(65537, 65539));
    EXPECT_TRUE(TextTable::textOccursIn(65539, "a pear tree"));
    EXPECT_FALSE(TextTable::textOccursIn(65539, ""));
    EXPECT_FALSE(TextTable::textOccursIn(-1, "pear"));
    EXPECT_TRUE(TextTable::textOccursIn(70000, "anything"));  // the empty text occurs everywhere
    EXPECT_TRUE(TextTable::textEquals(65537, "apple"));
    EXPECT_FALSE(TextTable::textEquals(65537, "apples"));
    EXPECT_FALSE(TextTable::textEquals(-1, "apple"));
}

TEST_F(TextTableTest, PlaceholdersReplaceTheFirstOccurrenceOnly) {
    writeTexts("Saves_EN", "<t String_No='65537' Text='&lt;STR1&gt; and &lt;STR1&gt; got &lt;NUM1&gt;'/>"
                           "<t String_No='65538' Text='no tags'/>"
                           "<t String_No='65539' Text='&lt;STR2&gt;&lt;STR1&gt;:&lt;NUM2&gt;/&lt;NUM1&gt;'/>"
                           "<t String_No='65540' Text='Ann'/><t String_No='65541' Text='Bo'/>");
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    std::string out = "old";
    // The second <STR1> stays in the output as written, because each tag is filled once.
    TextTable::formatText(65537, "Ann", 7, out);
    EXPECT_EQ(out, "Ann and <STR1> got 7");
    TextTable::formatText(65538, std::string("x"), 1, out);
    EXPECT_EQ(out, "no tags");
    TextTable::formatText(-1, "x", 1, out);
    EXPECT_EQ(out, "");
    // A text id of -1 fills its tag with nothing, which leaves the leading space. The -2 is an
    // ordinary number and is printed.
    TextTable::formatTextById(65537, -1, -2, out);
    EXPECT_EQ(out, " and <STR1> got -2");
    TextTable::formatTextIds(65539, std::vector<int32_t>{65540, 65541}, std::vector<int32_t>{1, 2}, out);
    EXPECT_EQ(out, "BoAnn:2/1");
    // In these arrays -1 and kNumberListEnd end the list. Only Ann and 9 are used; the entries
    // behind the end marks are not read, so <STR2> and <NUM2> remain.
    const int32_t ids[] = {65540, -1, 65541};
    const int32_t nums[] = {9, TextTable::kNumberListEnd, 8};
    TextTable::formatTextIds(65539, ids, nums, out);
    EXPECT_EQ(out, "<STR2>Ann:<NUM2>/9");
    TextTable::formatTextIds(65539, nullptr, nullptr, out);
    EXPECT_EQ(out, "<STR2><STR1>:<NUM2>/<NUM1>");
    const char* strs[] = {"a", "b", nullptr};
    TextTable::formatTextStrings(65539, strs, nums, out);
    EXPECT_EQ(out, "ba:<NUM2>/9");
    TextTable::formatTextStrings(65539, std::vector<std::string>{"c"}, std::vector<int32_t>{}, out);
    EXPECT_EQ(out, "<STR2>c:<NUM2>/<NUM1>");
}

TEST_F(TextTableTest, NameIdsComeFromTheInstalledLookups) {
    EXPECT_EQ(TextTable::getCharaNameId(3), -1);
    EXPECT_EQ(TextTable::getPartyMemberNameId(0), -1);
    TextTable::setCharaNameIdLookup([](int32_t chara) { return id(5, chara + 1); });
    // Slot 1 maps to character 11 and so to id(5, 12). Slot 2 maps to 655, which is refused before
    // the name lookup's answer counts. Slot 3 is refused although this lookup would return 13 for
    // it.
    TextTable::setPartyMemberCharaLookup([](int32_t slot) { return slot == 2 ? 655 : slot + 10; });
    EXPECT_EQ(TextTable::getCharaNameId(3), id(5, 4));
    EXPECT_EQ(TextTable::getCharaNameId(-1), -1);
    EXPECT_EQ(TextTable::getCharaNameId(655), -1);
    EXPECT_EQ(TextTable::getPartyMemberNameId(1), id(5, 12));
    EXPECT_EQ(TextTable::getPartyMemberNameId(2), -1);
    EXPECT_EQ(TextTable::getPartyMemberNameId(3), -1);
    EXPECT_EQ(TextTable::getPartyMemberNameId(-1), -1);
    // The lookups are static state and would otherwise still answer in later tests.
    TextTable::setCharaNameIdLookup(nullptr);
    TextTable::setPartyMemberCharaLookup(nullptr);
}

} // namespace
