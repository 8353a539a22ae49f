// The article condition kinds: their name table, the factory and what each kind reads and tests.
#include "freespace/channel/ChArticleConditions.h"

#include "ArticleSlotAttributes.h"
#include "data/tags/TagTables.h"
#include "ambrix/file/XmlElementUtil.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Builds article conditions from XML attributes and tests them against the saved game.
// createArticleCondition reads the kind's name from a slot, turns it into a number through the
// table below, creates the matching object and lets it read its own arguments. Names of flags and
// events are looked up once at that point, so evaluate works with stored numbers. The order of the
// table is part of the format: a name's position minus 1 is its kind, and the kind constants have
// to agree.
constexpr const char* kConditionNames[] = {
    "CH_ARTICLE_CONDITION_NONE",
    "CH_ARTICLE_CONDITION_EVENT_FLAG_GE",
    "CH_ARTICLE_CONDITION_EVENT_FLAG_LE",
    "CH_ARTICLE_CONDITION_EVENT_FLAG_EQ",
    "CH_ARTICLE_CONDITION_EVENT_EXEC",
    "CH_ARTICLE_CONDITION_EVENT_NOT_EXEC",
    "CH_ARTICLE_CONDITION_ARTICLE_STATUS_HIDDEN",
    "CH_ARTICLE_CONDITION_ARTICLE_STATUS_NEW",
    "CH_ARTICLE_CONDITION_ARTICLE_STATUS_READ",
};

// The comparisons compareFlagValue knows.
constexpr int32_t kAtLeast = 0;
// The reference is the upper limit here: flag value 3 passes against reference 5, while 6 does
// not.
constexpr int32_t kAtMost = 1;
constexpr int32_t kEqual = 2;

// The caller owns the new object, whose arguments are not read yet. NONE and unknown kinds both
// reach the default and give null.
std::unique_ptr<ChArticleConditionData> newCondition(int32_t kind) {
    switch (kind) {
    case kChArticleConditionEventFlagGe:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_GE>();
    case kChArticleConditionEventFlagLe:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_LE>();
    case kChArticleConditionEventFlagEq:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_EQ>();
    case kChArticleConditionEventExec:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_EXEC>();
    case kChArticleConditionEventNotExec:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_NOT_EXEC>();
    case kChArticleConditionArticleStatusHidden:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_HIDDEN>();
    case kChArticleConditionArticleStatusNew:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_NEW>();
    case kChArticleConditionArticleStatusRead:
        return std::make_unique<ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_READ>();
    default:
        return nullptr;
    }
}

} // namespace

// CH_ARTICLE_CONDITION_EVENT_EXEC stands at position 4 and gives 3. An unknown name gives -1, the
// same as NONE, so callers cannot tell the two apart.
int32_t findArticleConditionKind(const char* name) { return articleslots::findKind(kConditionNames, name); }

// The reverse lookup: 7 gives the last name, -1 gives the NONE name, and 8 or more gives the empty
// string.
const char* getArticleConditionName(int32_t kind) { return articleslots::kindName(kConditionNames, kind); }

// The flag is on the left of each comparison: value 5 against reference 3 is true for at least and
// false for the other two. An unknown comparison is false, so such a condition fails.
bool compareFlagValue(int32_t flagValue, int32_t reference, int32_t comparison) {
    switch (comparison) {
    case kAtLeast: return flagValue >= reference;
    case kAtMost: return reference >= flagValue;
    case kEqual: return flagValue == reference;
    default: return false;
    }
}

// Null means that there is no condition to test. It results from a slot outside the table, a
// missing attribute, the NONE name and an unknown name alike.
std::unique_ptr<ChArticleConditionData> createArticleCondition(const tinyxml2::XMLElement& element, int32_t slot) {
    if (!articleslots::isSlot(slot))
        return nullptr;
    const int32_t kind =
        findArticleConditionKind(XmlElementUtil::getString(&element, articleslots::kConditionKind[slot], ""));
    // The NONE kind is never built from data: a slot without a condition stays empty.
    std::unique_ptr<ChArticleConditionData> condition = newCondition(kind);
    if (condition != nullptr)
        condition->readArguments(element, slot);
    return condition;
}

bool ChArticleConditionData_CH_ARTICLE_CONDITION_NONE::evaluate(int32_t, int32_t) const { return true; }

// Slot 2 reads c2p0 as the flag's name and c2p1 as the number, which is 0 when absent. A slot out
// of range leaves both members as they were.
int32_t ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE::readArguments(const tinyxml2::XMLElement& element,
                                                                                   int32_t slot) {
    if (!articleslots::isSlot(slot))
        return 0;
    const char* const* names = articleslots::kConditionArgument[slot];
    m_flag = findEventFlagTag(XmlElementUtil::getString(&element, names[0], ""));
    m_value = XmlElementUtil::getInt(&element, names[1], 0);
    return 0;
}

// The flag is fetched on every call, so the answer follows the save data as it changes.
bool ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_BASE::compare(int32_t comparison) const {
    return compareFlagValue(UserDataEvent::getFlagValue(m_flag), m_value, comparison);
}

bool ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_GE::evaluate(int32_t, int32_t) const {
    return compare(kAtLeast);
}
bool ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_LE::evaluate(int32_t, int32_t) const {
    return compare(kAtMost);
}
bool ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_EQ::evaluate(int32_t, int32_t) const {
    return compare(kEqual);
}

// A missing attribute is read as EVENT_NONE. The text is kept beside the number looked up from it,
// and neither changes for a slot out of range.
void ChArticleEventArgument::read(const tinyxml2::XMLElement& element, int32_t slot) {
    if (!articleslots::isSlot(slot))
        return;
    tag = XmlElementUtil::getString(&element, articleslots::kConditionArgument[slot][0], "EVENT_NONE");
    event = findEventTag(tag.c_str());
}

int32_t ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_EXEC::readArguments(const tinyxml2::XMLElement& element,
                                                                              int32_t slot) {
    m_event.read(element, slot);
    return 0;
}
bool ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_EXEC::evaluate(int32_t, int32_t) const {
    return UserDataEvent::isExecuted(m_event.event);
}

int32_t ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_NOT_EXEC::readArguments(
    const tinyxml2::XMLElement& element, int32_t slot) {
    m_event.read(element, slot);
    return 0;
}
// The exact opposite of the EVENT_EXEC kind for the same event.
bool ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_NOT_EXEC::evaluate(int32_t, int32_t) const {
    return !UserDataEvent::isExecuted(m_event.event);
}

int32_t ChArticleConditionData_CH_ARTICLE_CONDITION_ARTICLE_STATUS_BASE::readArguments(
    const tinyxml2::XMLElement& element, int32_t slot) {
    // The argument is a plain number, so no table is consulted. A missing attribute gives -1.
    if (articleslots::isSlot(slot))
        m_article = XmlElementUtil::getInt(&element, articleslots::kConditionArgument[slot][0], -1);
    return 0;
}
