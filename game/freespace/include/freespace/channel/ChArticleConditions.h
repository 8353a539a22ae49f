// The conditions a chat-channel article can carry, by kind: on an event flag's value, on whether
// an event has run, and on an article's status. A kind is written in the article file as its
// "CH_ARTICLE_CONDITION_" name in "condition<n>", its arguments in "c<n>p0" and "c<n>p1".
//
// The chat channel keeps no article status, so the article-status kinds carry their arguments and
// never hold.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "battle/data/ChannelTable.h"

// Condition kinds; the name table's first name ("CH_ARTICLE_CONDITION_NONE") stands for -1.
enum ChArticleConditionKind : int32_t {
    kChArticleConditionNone = -1,
    kChArticleConditionEventFlagGe = 0,
    kChArticleConditionEventFlagLe = 1,
    kChArticleConditionEventFlagEq = 2,
    kChArticleConditionEventExec = 3,
    kChArticleConditionEventNotExec = 4,
    kChArticleConditionArticleStatusHidden = 5,
    kChArticleConditionArticleStatusNew = 6,
    kChArticleConditionArticleStatusRead = 7,
};

// The kind of an exact name; -1 for the NONE name, an unlisted name, an empty one and null.
int32_t findArticleConditionKind(const char* name);
// The name of kind -1..7; the empty name for any other value.
const char* getArticleConditionName(int32_t kind);

// comparison 0: flagValue >= reference; 1: reference >= flagValue; 2: equal; any other: false.
bool compareFlagValue(int32_t flagValue, int32_t reference, int32_t comparison);

// The condition of slot (0..4) that element names, with its arguments read; null when the slot
// names no kind (absent, NONE or unlisted) or the slot is outside 0..4.
std::unique_ptr<ChArticleConditionData> createArticleCondition(const tinyxml2::XMLElement& element, int32_t slot);

// Holds always; never built from data.
class ChArticleConditionData_CH_ARTICLE_CONDITION_NONE : public ChArticleConditionData {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_NONE() : ChArticleConditionData(kChArticleConditionNone) {}
    bool evaluate(int32_t a, int32_t b) const override;
};

// An event flag (by its "EVENT_FLAG_" name in p0; -1 when unlisted) and a value (p1, 0 when
// absent). The base compares nothing and never holds.
class ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE : public ChArticleConditionData {
public:
    explicit ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE(int32_t kind) : ChArticleConditionData(kind) {}
    int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot) override;

    int32_t getFlag() const { return m_flag; }
    int32_t getValue() const { return m_value; }

protected:
    // The flag's saved value (0 for a flag outside the save's table) against the value.
    bool compare(int32_t comparison) const;

private:
    int32_t m_flag = -1;
    int32_t m_value = 0;
};

// The flag's value is at least the value.
class ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_GE
    : public ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_GE()
        : ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE(kChArticleConditionEventFlagGe) {}
    bool evaluate(int32_t a, int32_t b) const override;
};

// The flag's value is at most the value.
class ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_LE
    : public ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_LE()
        : ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE(kChArticleConditionEventFlagLe) {}
    bool evaluate(int32_t a, int32_t b) const override;
};

class ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_EQ
    : public ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_EQ()
        : ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE(kChArticleConditionEventFlagEq) {}
    bool evaluate(int32_t a, int32_t b) const override;
};

// An event argument: its "EVENT_" tag as written in p0 ("EVENT_NONE", which is no event, when
// absent) and the event it names (-1 for none).
struct ChArticleEventArgument {
    std::string tag;
    int32_t event = -1;

    void read(const tinyxml2::XMLElement& element, int32_t slot);
};

// The event has run; an unknown event has not.
class ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_EXEC : public ChArticleConditionData {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_EXEC()
        : ChArticleConditionData(kChArticleConditionEventExec) {}
    int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot) override;
    bool evaluate(int32_t a, int32_t b) const override;

    const ChArticleEventArgument& getEvent() const { return m_event; }

private:
    ChArticleEventArgument m_event;
};

// The event has not run (an unknown event has not).
class ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_NOT_EXEC : public ChArticleConditionData {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_NOT_EXEC()
        : ChArticleConditionData(kChArticleConditionEventNotExec) {}
    int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot) override;
    bool evaluate(int32_t a, int32_t b) const override;

    const ChArticleEventArgument& getEvent() const { return m_event; }

private:
    ChArticleEventArgument m_event;
};

// An article index (p0, -1 when absent) and the status the subclass names (0 hidden, 1 new,
// 2 read). Never holds: no article status is kept.
class ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE : public ChArticleConditionData {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE(int32_t kind, int32_t status)
        : ChArticleConditionData(kind), m_status(status) {}
    int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot) override;

    int32_t getArticle() const { return m_article; }
    int32_t getStatus() const { return m_status; }

private:
    int32_t m_article = -1;
    int32_t m_status;
};

class ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_HIDDEN
    : public ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_HIDDEN()
        : ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE(kChArticleConditionArticleStatusHidden, 0) {}
};

class ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_NEW
    : public ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_NEW()
        : ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE(kChArticleConditionArticleStatusNew, 1) {}
};

class ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_READ
    : public ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE {
public:
    ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_READ()
        : ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE(kChArticleConditionArticleStatusRead, 2) {}
};
