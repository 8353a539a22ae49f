// The results a chat-channel article can carry, by kind: a change of an event flag, or a talk topic
// to add. A kind is written in the article file as its "CH_ARTICLE_RESULT_" name in "result<n>",
// its arguments in "r<n>p0" and "r<n>p1".
#pragma once

#include <cstdint>
#include <memory>

#include "battle/data/ChannelTable.h"

// Result kinds; the name table's first name ("CH_ARTICLE_RESULT_NONE") stands for -1.
enum ChArticleResultKind : int32_t {
    kChArticleResultNone = -1,
    kChArticleResultAddEventFlag = 0,
    kChArticleResultSetEventFlag = 1,
    kChArticleResultAddTalkMatter = 2,
};

// The kind of an exact name; -1 for the NONE name, an unlisted name, an empty one and null.
int32_t findArticleResultKind(const char* name);
// The name of kind -1..2; the empty name for any other value.
const char* getArticleResultName(int32_t kind);

// The result of slot (0..4) that element names, with its arguments read; null when the slot names
// no kind (absent, NONE or unlisted) or the slot is outside 0..4.
std::unique_ptr<ChArticleResultData> createArticleResult(const tinyxml2::XMLElement& element, int32_t slot);

// Changes nothing; never built from data.
class ChArticleResultData_CH_ARTICLE_RESULT_NONE : public ChArticleResultData {
public:
    ChArticleResultData_CH_ARTICLE_RESULT_NONE() : ChArticleResultData(kChArticleResultNone) {}
};

// An event flag (its "EVENT_FLAG_" name in p0; -1 when unlisted) and a value (p1, 0 when absent).
struct ChArticleFlagArgument {
    int32_t flag = -1;
    int32_t value = 0;

    void read(const tinyxml2::XMLElement& element, int32_t slot);
};

// Adds the value to the flag; a flag outside the save's table is left alone.
class ChArticleResultData_CH_ARTICLE_RESULT_ADD_EVENT_FLAG : public ChArticleResultData {
public:
    ChArticleResultData_CH_ARTICLE_RESULT_ADD_EVENT_FLAG() : ChArticleResultData(kChArticleResultAddEventFlag) {}
    int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot) override;
    int32_t apply(int32_t a) override;

    const ChArticleFlagArgument& getArgument() const { return m_argument; }

private:
    ChArticleFlagArgument m_argument;
};

// Sets the flag to the value; a flag outside the save's table is left alone.
class ChArticleResultData_CH_ARTICLE_RESULT_SET_EVENT_FLAG : public ChArticleResultData {
public:
    ChArticleResultData_CH_ARTICLE_RESULT_SET_EVENT_FLAG() : ChArticleResultData(kChArticleResultSetEventFlag) {}
    int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot) override;
    int32_t apply(int32_t a) override;

    const ChArticleFlagArgument& getArgument() const { return m_argument; }

private:
    ChArticleFlagArgument m_argument;
};

// Names the event of a talk topic (its "EVENT_" tag in p0; -1 when absent or unlisted). Applying
// it changes nothing: the chat channel has no link to the talk topics.
class ChArticleResultData_CH_ARTICLE_RESULT_ADD_TALK_MATTER : public ChArticleResultData {
public:
    ChArticleResultData_CH_ARTICLE_RESULT_ADD_TALK_MATTER() : ChArticleResultData(kChArticleResultAddTalkMatter) {}
    int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot) override;

    int32_t getEvent() const { return m_event; }

private:
    int32_t m_event = -1;
};
