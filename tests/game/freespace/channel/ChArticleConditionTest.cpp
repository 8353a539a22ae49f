// Article conditions: the kind names, the factory over one element's slots, the arguments each
// kind reads and when it holds against the save's event flags and executed events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "data/tags/TagTables.h"
#include "freespace/channel/ChArticleConditions.h"
#include "save/sections/UserDataEvent.h"

namespace {

using channeltest::allFlags;
using channeltest::ArticleElement;
using channeltest::eventName;
using channeltest::flagName;

// Builds article conditions from short attribute texts and checks which kind they become, what
// arguments they carry and when they hold. A test wraps the text in an ArticleElement, passes it
// to createArticleCondition with a slot number and calls evaluate on the result. Slot N reads
// conditionN for its kind and cNp0 and cNp1 for its arguments. The event flags and executed marks
// live in the save, which all tests share, so the fixture resets them before and after each test.
// The tests of the kind names and of the plain comparison do not touch the save and need no
// fixture.
class ArticleConditionTest : public ::testing::Test {
protected:
    void SetUp() override { UserDataEvent::reset(); }
    void TearDown() override { UserDataEvent::reset(); }
};

// The kind is the name's place in the list less one: NONE is at place 0 and gives -1, EVENT_EXEC
// is at place 4 and gives 3. The whole name must match exactly, so another case, a trailing space
// or a mere beginning of a name gives -1.
TEST(ArticleConditionKind, NamesStandForTheirPositionMinusOne) {
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"CH_ARTICLE_CONDITION_NONE", -1},
        {"CH_ARTICLE_CONDITION_EVENT_FLAG_GE", 0},
        {"CH_ARTICLE_CONDITION_EVENT_FLAG_LE", 1},
        {"CH_ARTICLE_CONDITION_EVENT_FLAG_EQ", 2},
        {"CH_ARTICLE_CONDITION_EVENT_EXEC", 3},
        {"CH_ARTICLE_CONDITION_EVENT_NOT_EXEC", 4},
        {"CH_ARTICLE_CONDITION_ARTICLE_STATUS_HIDDEN", 5},
        {"CH_ARTICLE_CONDITION_ARTICLE_STATUS_NEW", 6},
        {"CH_ARTICLE_CONDITION_ARTICLE_STATUS_READ", 7},
        {"", -1},
        {"ch_article_condition_event_exec", -1},
        {"CH_ARTICLE_CONDITION_EVENT_EXEC ", -1},
        {"CH_ARTICLE_CONDITION_EVENT", -1},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(findArticleConditionKind(name), kind) << '"' << name << '"';
        // Only kinds from 0 up are turned back into names, because -1 also answers for unknown
        // text, which could not come back from it.
        if (kind >= 0) {
            EXPECT_STREQ(getArticleConditionName(kind), name);
        }
    }
    EXPECT_EQ(findArticleConditionKind(nullptr), -1);
    EXPECT_STREQ(getArticleConditionName(-1), "CH_ARTICLE_CONDITION_NONE");
    // -2 and 8 are the first numbers beyond the valid range of -1 to 7. They give an empty string,
    // not a null pointer.
    for (int32_t outside : {-2, 8, 1000, INT32_MIN})
        EXPECT_STREQ(getArticleConditionName(outside), "") << outside;
}

// The flag's value stands on the left: 0 asks whether it is at least the reference, 1 at most and
// 2 equal. Any other comparison tried here, 3 or -1, does not hold even for two equal values.
TEST(ArticleConditionKind, CompareFlagValueKnowsThreeComparisons) {
    const struct {
        int32_t flagValue, reference, comparison;
        bool holds;
    } cases[] = {
        {3, 3, 0, true},  {4, 3, 0, true},  {2, 3, 0, false}, {3, 3, 1, true},  {2, 3, 1, true},
        {4, 3, 1, false}, {3, 3, 2, true},  {2, 3, 2, false}, {4, 3, 2, false}, {3, 3, 3, false},
        {3, 3, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareFlagValue(c.flagValue, c.reference, c.comparison), c.holds)
            << c.flagValue << " " << c.reference << " " << c.comparison;
}

TEST_F(ArticleConditionTest, FlagConditionsCompareTheFlagWithTheSlotsValue) {
    const std::string flag = flagName(20);
    // Without a listed name each case would silently run on no flag at all, so the test stops
    // here.
    ASSERT_FALSE(flag.empty());
    const struct {
        std::string attributes;
        int32_t flagValue;
        bool holds;
    } cases[] = {
        // value >= flag value
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_LE\" c2p0=\"" + flag + "\" c2p1=\"5\"", 3, true},
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_LE\" c2p0=\"" + flag + "\" c2p1=\"2\"", 3, false},
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_LE\" c2p0=\"" + flag + "\" c2p1=\"3\"", 3, true},
        // no value: compared with 0
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_GE\" c2p0=\"" + flag + "\"", 0, true},
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_GE\" c2p0=\"" + flag + "\"", 7, true},
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_GE\" c2p0=\"" + flag + "\"", -1, false},
        // values read as atoi does
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_EQ\" c2p0=\"" + flag + "\" c2p1=\"12abc\"", 12, true},
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_EQ\" c2p0=\"" + flag + "\" c2p1=\"abc\"", 0, true},
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_EQ\" c2p0=\"" + flag + "\" c2p1=\" -4\"", -4, true},
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_EQ\" c2p0=\"" + flag + "\" c2p1=\"4\"", 5, false},
        // the other slots' arguments are not this slot's
        {"condition2=\"CH_ARTICLE_CONDITION_EVENT_FLAG_EQ\" c0p0=\"" + flag + "\" c2p1=\"4\" c0p1=\"0\"", 4, false},
    };
    for (const auto& c : cases) {
        // Each case sets the flag anew, so the cases do not depend on their order. In the last one
        // the flag is 4 and so is c2p1, but the flag's name is in slot 0's argument: slot 2 has no
        // flag, compares 0 with 4 and does not hold.
        UserDataEvent::setFlagValue(20, c.flagValue);
        const ArticleElement element(c.attributes);
        const std::unique_ptr<ChArticleConditionData> condition = createArticleCondition(element.get(), 2);
        ASSERT_NE(condition, nullptr) << c.attributes;
        EXPECT_EQ(condition->evaluate(0, 0), c.holds) << c.attributes << " with " << c.flagValue;
    }
}

TEST_F(ArticleConditionTest, AnUnlistedFlagComparesAsValueZero) {
    // Flag 0 gets a value that would betray a lookup falling back to it: 9 >= 1 would hold and 9
    // == 0 would not. Both results below are the opposite, because a missing flag counts as 0.
    UserDataEvent::setFlagValue(0, 9);
    const ArticleElement element("condition0=\"CH_ARTICLE_CONDITION_EVENT_FLAG_GE\" c0p0=\"EVENT_FLAG_NOWHERE\" "
                                 "c0p1=\"1\" condition1=\"CH_ARTICLE_CONDITION_EVENT_FLAG_EQ\" c1p1=\"0\"");
    const auto unlisted = createArticleCondition(element.get(), 0);
    ASSERT_NE(unlisted, nullptr);
    // The cast is to a reference, so a condition of another type throws and fails the test instead
    // of giving a null pointer to check.
    const auto& flag = dynamic_cast<const ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE&>(*unlisted);
    EXPECT_EQ(flag.getFlag(), -1);
    EXPECT_EQ(flag.getValue(), 1);
    EXPECT_FALSE(unlisted->evaluate(0, 0));
    const auto absent = createArticleCondition(element.get(), 1);
    ASSERT_NE(absent, nullptr);
    EXPECT_TRUE(absent->evaluate(0, 0));
}

TEST_F(ArticleConditionTest, EventConditionsFollowTheExecutedMark) {
    const std::string event = eventName(40);
    ASSERT_FALSE(event.empty());
    const ArticleElement element("condition0=\"CH_ARTICLE_CONDITION_EVENT_EXEC\" c0p0=\"" + event +
                                 "\" condition1=\"CH_ARTICLE_CONDITION_EVENT_NOT_EXEC\" c1p0=\"" + event + "\"");
    // Both conditions are created before the event is marked. That they swap results afterwards
    // shows that evaluate reads the save at each call and keeps nothing from creation.
    const auto exec = createArticleCondition(element.get(), 0);
    const auto notExec = createArticleCondition(element.get(), 1);
    ASSERT_NE(exec, nullptr);
    ASSERT_NE(notExec, nullptr);
    EXPECT_EQ(dynamic_cast<const ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_EXEC&>(*exec).getEvent().event, 40);
    EXPECT_FALSE(exec->evaluate(0, 0));
    EXPECT_TRUE(notExec->evaluate(0, 0));
    UserDataEvent::setExecuted(40, true, 0);
    EXPECT_TRUE(exec->evaluate(0, 0));
    EXPECT_FALSE(notExec->evaluate(0, 0));
}

TEST_F(ArticleConditionTest, AnEventConditionWithoutItsEventNamesNoEvent) {
    // Every event executed: a condition on no event still does not hold.
    for (int32_t event = 0; event < UserDataEvent::kEventCount; ++event)
        UserDataEvent::setExecuted(event, true, 0);
    const ArticleElement element("condition3=\"CH_ARTICLE_CONDITION_EVENT_EXEC\" "
                                 "condition4=\"CH_ARTICLE_CONDITION_EVENT_NOT_EXEC\" c4p0=\"EVENT_NOWHERE\"");
    // Slot 3 has no argument and gets the tag EVENT_NONE, while slot 4 keeps the unlisted name it
    // was given. Both end with event -1, which counts as not executed, so only the NOT_EXEC
    // condition holds.
    const auto exec = createArticleCondition(element.get(), 3);
    const auto notExec = createArticleCondition(element.get(), 4);
    ASSERT_NE(exec, nullptr);
    ASSERT_NE(notExec, nullptr);
    const auto& argument = dynamic_cast<const ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_EXEC&>(*exec).getEvent();
    EXPECT_EQ(argument.tag, "EVENT_NONE");
    EXPECT_EQ(argument.event, -1);
    EXPECT_FALSE(exec->evaluate(0, 0));
    const auto& unlisted =
        dynamic_cast<const ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_NOT_EXEC&>(*notExec).getEvent();
    EXPECT_EQ(unlisted.tag, "EVENT_NOWHERE");
    EXPECT_EQ(unlisted.event, -1);
    EXPECT_TRUE(notExec->evaluate(0, 0));
}

TEST_F(ArticleConditionTest, ArticleStatusConditionsCarryTheirArticleAndNeverHold) {
    const struct {
        const char* kind;
        int32_t status;
    } kinds[] = {{"CH_ARTICLE_CONDITION_ARTICLE_STATUS_HIDDEN", 0},
                 {"CH_ARTICLE_CONDITION_ARTICLE_STATUS_NEW", 1},
                 {"CH_ARTICLE_CONDITION_ARTICLE_STATUS_READ", 2}};
    // Each kind runs with three arguments: "4" gives article 4, a missing one gives -1, and "x"
    // gives 0 because text without digits reads as zero. A missing argument therefore stays
    // distinct from an unreadable one.
    for (const auto& k : kinds)
        for (const auto& [argument, article] : std::vector<std::pair<std::string, int32_t>>{
                 {" c1p0=\"4\"", 4}, {"", -1}, {" c1p0=\"x\"", 0}}) {
            // The argument is appended right after the closing quote of the kind, so its text
            // brings its own leading space.
            const ArticleElement element(std::string("condition1=\"") + k.kind + "\"" + argument);
            const auto condition = createArticleCondition(element.get(), 1);
            ASSERT_NE(condition, nullptr) << k.kind;
            const auto& status =
                dynamic_cast<const ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE&>(*condition);
            EXPECT_EQ(status.getStatus(), k.status) << k.kind;
            EXPECT_EQ(status.getArticle(), article) << k.kind << argument;
            EXPECT_EQ(condition->getKind(), findArticleConditionKind(k.kind));
            EXPECT_FALSE(condition->evaluate(0, 0)) << k.kind;
            // Other arguments than zeros are tried too, so the result does not hang on the values
            // passed to evaluate.
            EXPECT_FALSE(condition->evaluate(1, 2)) << k.kind;
        }
}

TEST_F(ArticleConditionTest, ASlotWithoutAKindStaysEmpty) {
    const ArticleElement element("condition0=\"CH_ARTICLE_CONDITION_NONE\" c0p0=\"x\" "
                                 "condition1=\"CH_ARTICLE_CONDITION_SOMETIMES\" condition2=\"\" "
                                 "condition4=\"CH_ARTICLE_CONDITION_EVENT_FLAG_GE\"");
    // The four slots are empty for different reasons: the NONE name, an unknown name, an empty
    // text and no attribute at all. All give null, so a caller has to check before it evaluates.
    for (int32_t slot : {0, 1, 2, 3})
        EXPECT_EQ(createArticleCondition(element.get(), slot), nullptr) << slot;
    // Slot 4 has a kind but no arguments and is still created: the kind alone decides whether
    // there is a condition.
    const auto present = createArticleCondition(element.get(), 4);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->getKind(), kChArticleConditionEventFlagGe);
    // Only slots 0 to 4 exist.
    const ArticleElement everywhere("condition0=\"CH_ARTICLE_CONDITION_EVENT_EXEC\"");
    // Slot 0 is filled in this element, so a slot number that was clamped or wrapped to 0 would
    // give a condition instead of null.
    for (int32_t slot : {-1, 5, 100})
        EXPECT_EQ(createArticleCondition(everywhere.get(), slot), nullptr) << slot;
}

TEST_F(ArticleConditionTest, TheNoneKindAlwaysHolds) {
    // The object is made directly, because the factory answers null for the NONE name.
    ChArticleConditionData_CH_ARTICLE_CONDITION_NONE none;
    EXPECT_EQ(none.getKind(), -1);
    EXPECT_TRUE(none.evaluate(0, 0));
}

} // namespace
