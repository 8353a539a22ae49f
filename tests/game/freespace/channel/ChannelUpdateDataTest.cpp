// Channel update kinds: the kind an element's "trigger" names, the kind queries and the local
// kind's field map.
#include <gtest/gtest.h>

#include <string>

#include "ChannelTestSupport.h"
#include "battle/data/ChannelTable.h"
#include "data/tags/TagTables.h"
#include "freespace/channel/ChannelUpdateData.h"

namespace {

using channeltest::allFlags;
using channeltest::ArticleElement;
using channeltest::eventName;
using channeltest::flagName;

// Which of the six kind queries answer the object itself: bit k+1 for kind k.
int queriesAnsweringItself(ChannelUpdateData& update) {
    int bits = 0;
    // The queries are listed in kind order from -1 to 4, so index i belongs to kind i - 1 and sets
    // bit i.
    const void* answers[] = {update.asNone(),    update.asGlobal(), update.asPrivate(),
                             update.asSchool(), update.asTown(),   update.asLocal()};
    for (int i = 0; i < 6; ++i) {
        // Comparing as plain addresses works only while the base part lies at the start of each
        // derived object. A query that does not answer the object must return null, not some other
        // pointer.
        if (answers[i] == static_cast<const void*>(&update))
            bits |= 1 << i;
        else
            EXPECT_EQ(answers[i], nullptr) << i;
    }
    return bits;
}

TEST(ChannelUpdateDataTest, EachKindAnswersOnlyItsOwnQuery) {
    // A missing, empty or unknown trigger gives kind -1, the same as naming NONE, and create()
    // still returns an object.
    const struct {
        const char* attributes;
        int32_t kind;
    } cases[] = {
        {"", -1},
        {"trigger=\"\"", -1},
        {"trigger=\"CHANNEL_UPDATE_NONE\"", -1},
        {"trigger=\"CHANNEL_UPDATE_SOMETIMES\"", -1},
        {"trigger=\"CHANNEL_UPDATE_GLOBAL\"", 0},
        {"trigger=\"CHANNEL_UPDATE_PRIVATE\"", 1},
        {"trigger=\"CHANNEL_UPDATE_SCHOOL\"", 2},
        {"trigger=\"CHANNEL_UPDATE_TOWN\"", 3},
        {"trigger=\"CHANNEL_UPDATE_LOCAL\"", 4},
    };
    for (const auto& c : cases) {
        const ArticleElement element(c.attributes);
        const std::unique_ptr<ChannelUpdateData> update = ChannelUpdateData::create(element.get());
        ASSERT_NE(update, nullptr) << c.attributes;
        EXPECT_EQ(update->getKind(), c.kind) << c.attributes;
        // The whole mask is compared, so a second query answering would fail as well. Kind -1
        // expects 1 << 0, which is 1, and kind 4 expects 1 << 5, which is 32.
        EXPECT_EQ(queriesAnsweringItself(*update), 1 << (c.kind + 1)) << c.attributes;
    }
}

TEST(ChannelUpdateDataTest, TheLocalKindReadsItsFieldMap) {
    const std::string map = getTagName(TagGroup::FieldMap, 5, "");
    // An empty map name would turn the first case into one without a map, so the test stops here
    // instead.
    ASSERT_FALSE(map.empty());
    const struct {
        std::string attributes;
        int32_t fieldMap;
    } cases[] = {
        {"trigger=\"CHANNEL_UPDATE_LOCAL\" up0=\"" + map + "\"", 5},
        {"trigger=\"CHANNEL_UPDATE_LOCAL\"", -1},
        {"trigger=\"CHANNEL_UPDATE_LOCAL\" up0=\"FIELDMAP_NOWHERE\"", -1},
    };
    for (const auto& c : cases) {
        const ArticleElement element(c.attributes);
        const auto update = ChannelUpdateData::create(element.get());
        // The query returns a plain pointer into the object that update owns, so it is valid only
        // within this pass of the loop.
        ChannelUpdateData_CHANNEL_UPDATE_LOCAL* local = update->asLocal();
        ASSERT_NE(local, nullptr) << c.attributes;
        EXPECT_EQ(local->getFieldMap(), c.fieldMap) << c.attributes;
        // With no map the stored value is -1, and isFieldMap(-1) is true while isFieldMap(0) is
        // false. A caller passing -1 for "no map" therefore gets a match.
        EXPECT_TRUE(local->isFieldMap(c.fieldMap));
        EXPECT_FALSE(local->isFieldMap(c.fieldMap + 1));
    }
    // The school kind's text is left empty.
    const ArticleElement school("trigger=\"CHANNEL_UPDATE_SCHOOL\" up0=\"text\"");
    const auto update = ChannelUpdateData::create(school.get());
    ASSERT_NE(update->asSchool(), nullptr);
    EXPECT_EQ(update->asSchool()->getText(), "");
}

TEST(ChannelUpdateDataTest, KindNamesRoundTripAndOutsideValuesHaveNoName) {
    for (int32_t kind = -1; kind <= 4; ++kind)
        EXPECT_EQ(findChannelUpdateKind(getChannelUpdateName(kind)), kind) << kind;
    // The fixed names pin both ends of the range, which the round trip alone would not: it would
    // also pass with the names swapped consistently.
    EXPECT_STREQ(getChannelUpdateName(-1), "CHANNEL_UPDATE_NONE");
    EXPECT_STREQ(getChannelUpdateName(4), "CHANNEL_UPDATE_LOCAL");
    // -2 and 5 lie just past either end, and the extremes catch index arithmetic done before a
    // range check. The answer is an empty string and not null, which EXPECT_STREQ tells apart.
    for (int32_t outside : {-2, 5, INT32_MAX, INT32_MIN})
        EXPECT_STREQ(getChannelUpdateName(outside), "") << outside;
}

} // namespace
