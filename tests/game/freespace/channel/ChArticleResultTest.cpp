// Article results: the kind names, the factory over one element's slots, the arguments each kind
// reads and what applying it changes in the save's event flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "data/tags/TagTables.h"
#include "freespace/channel/ChArticleResults.h"
#include "save/sections/UserDataEvent.h"

namespace {

using channeltest::allFlags;
using channeltest::ArticleElement;
using channeltest::eventName;
using channeltest::flagName;

// Builds article results from attribute texts and checks what applying them does to the event
// flags. Slot N reads resultN for its kind and rNp0 and rNp1 for its arguments, and
// createArticleResult turns one slot into an object whose apply writes to the save at once. The
// save is shared by all tests, so the fixture resets it before and after each one.
class ArticleResultTest : public ::testing::Test {
protected:
    void SetUp() override { UserDataEvent::reset(); }
    void TearDown() override { UserDataEvent::reset(); }
};

// The kind is the name's place in the list less one, so ADD_TALK_MATTER at place 3 gives 2. One
// letter too many, as in ADD_EVENT_FLAGS, is already an unknown name and gives -1.
TEST(ArticleResultKind, NamesStandForTheirPositionMinusOne) {
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"CH_ARTICLE_RESULT_NONE", -1},          {"CH_ARTICLE_RESULT_ADD_EVENT_FLAG", 0},
        {"CH_ARTICLE_RESULT_SET_EVENT_FLAG", 1}, {"CH_ARTICLE_RESULT_ADD_TALK_MATTER", 2},
        {"", -1},                                {"CH_ARTICLE_RESULT_ADD_EVENT_FLAGS", -1},
        {"ch_article_result_set_event_flag", -1},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(findArticleResultKind(name), kind) << '"' << name << '"';
        if (kind >= 0) {
            EXPECT_STREQ(getArticleResultName(kind), name);
        }
    }
    EXPECT_EQ(findArticleResultKind(nullptr), -1);
    EXPECT_STREQ(getArticleResultName(-1), "CH_ARTICLE_RESULT_NONE");
    // The valid range is -1 to 2, so -2 and 3 are its nearest outsiders.
    for (int32_t outside : {-2, 3, 1000, INT32_MIN})
        EXPECT_STREQ(getArticleResultName(outside), "") << outside;
}

TEST_F(ArticleResultTest, FlagResultsAddToOrSetTheirSlotsFlag) {
    const std::string flag = flagName(30);
    ASSERT_FALSE(flag.empty());
    const struct {
        std::string attributes;
        int32_t slot;
        int32_t after;  // flag 30 starts at 3
    } cases[] = {
        {"result0=\"CH_ARTICLE_RESULT_ADD_EVENT_FLAG\" r0p0=\"" + flag + "\" r0p1=\"2\"", 0, 5},
        {"result0=\"CH_ARTICLE_RESULT_ADD_EVENT_FLAG\" r0p0=\"" + flag + "\" r0p1=\"-5\"", 0, -2},
        {"result0=\"CH_ARTICLE_RESULT_ADD_EVENT_FLAG\" r0p0=\"" + flag + "\"", 0, 3},
        {"result4=\"CH_ARTICLE_RESULT_SET_EVENT_FLAG\" r4p0=\"" + flag + "\" r4p1=\"9x\"", 4, 9},
        {"result4=\"CH_ARTICLE_RESULT_SET_EVENT_FLAG\" r4p0=\"" + flag + "\"", 4, 0},
        // the first slot's arguments are not slot 1's
        {"result1=\"CH_ARTICLE_RESULT_SET_EVENT_FLAG\" r0p0=\"" + flag + "\" r0p1=\"8\" r1p1=\"8\"", 1, 3},
    };
    for (const auto& c : cases) {
        // Applying changes the flag, so each case starts again from 3: adding 2 gives 5 and adding
        // -5 gives -2. A missing value counts as 0, which leaves the flag alone when added but
        // clears it when set.
        UserDataEvent::setFlagValue(30, 3);
        const ArticleElement element(c.attributes);
        const std::unique_ptr<ChArticleResultData> result = createArticleResult(element.get(), c.slot);
        ASSERT_NE(result, nullptr) << c.attributes;
        EXPECT_EQ(result->apply(0), 0);
        EXPECT_EQ(UserDataEvent::getFlagValue(30), c.after) << c.attributes;
    }
}

TEST_F(ArticleResultTest, ResultsOnNoFlagOrATalkTopicChangeNoFlag) {
    for (int32_t i = 0; i < UserDataEvent::kFlagCount; ++i)
        UserDataEvent::setFlagValue(i, i * 3 - 7);
    const std::vector<int32_t> before = allFlags();
    const std::string event = getTagName(TagGroup::Event, 12, "");
    const ArticleElement element(
        "result0=\"CH_ARTICLE_RESULT_SET_EVENT_FLAG\" r0p0=\"EVENT_FLAG_NOWHERE\" r0p1=\"1\" "
        "result1=\"CH_ARTICLE_RESULT_ADD_EVENT_FLAG\" r1p1=\"4\" "
        "result2=\"CH_ARTICLE_RESULT_ADD_TALK_MATTER\" r2p0=\"" + event + "\" r2p1=\"6\" "
        "result3=\"CH_ARTICLE_RESULT_ADD_TALK_MATTER\"");
    for (int32_t slot = 0; slot < 4; ++slot) {
        const auto result = createArticleResult(element.get(), slot);
        ASSERT_NE(result, nullptr) << slot;
        result->apply(0);
        // The flags are compared after each slot, so a failure names the slot that caused it.
        EXPECT_EQ(allFlags(), before) << slot;
    }
    // Applying a talk topic changes no flag, so its argument is checked through the object
    // instead: the event's name becomes number 12, and a missing name becomes -1.
    const auto topic = createArticleResult(element.get(), 2);
    EXPECT_EQ(dynamic_cast<const ChArticleResultData_CH_ARTICLE_RESULT_ADD_TALK_MATTER&>(*topic).getEvent(), 12);
    const auto noTopic = createArticleResult(element.get(), 3);
    EXPECT_EQ(dynamic_cast<const ChArticleResultData_CH_ARTICLE_RESULT_ADD_TALK_MATTER&>(*noTopic).getEvent(), -1);
    const auto noFlag = createArticleResult(element.get(), 0);
    EXPECT_EQ(dynamic_cast<const ChArticleResultData_CH_ARTICLE_RESULT_SET_EVENT_FLAG&>(*noFlag).getArgument().flag, -1);
}

TEST_F(ArticleResultTest, ASlotWithoutAKindStaysEmpty) {
    const ArticleElement element("result0=\"CH_ARTICLE_RESULT_NONE\" r0p0=\"x\" result1=\"CH_ARTICLE_RESULT_DROP\" "
                                 "result2=\"\" result3=\"CH_ARTICLE_RESULT_ADD_TALK_MATTER\"");
    // NONE, an unknown name, an empty text and a missing attribute all give null, while slot 3 is
    // created from its kind alone, without arguments.
    for (int32_t slot : {0, 1, 2, 4})
        EXPECT_EQ(createArticleResult(element.get(), slot), nullptr) << slot;
    const auto present = createArticleResult(element.get(), 3);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->getKind(), kChArticleResultAddTalkMatter);
    // Only slot 0 is filled, so a result for -1 or 5 would mean that the number had been bent to a
    // valid slot.
    const ArticleElement first("result0=\"CH_ARTICLE_RESULT_SET_EVENT_FLAG\"");
    for (int32_t slot : {-1, 5})
        EXPECT_EQ(createArticleResult(first.get(), slot), nullptr) << slot;
}

} // namespace
