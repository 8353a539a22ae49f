// The article result kinds: their name table, the factory and what each kind reads and changes.
#include "freespace/channel/ChArticleResults.h"

#include "ArticleSlotAttributes.h"
#include "data/tags/ArticleEventTag.h"
#include "data/tags/TagTables.h"
#include "ambrix/file/XmlElementUtil.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Builds the effects of an article from XML attributes and applies them to the event flags in the
// user's save. createArticleResult works like its counterpart for conditions: slot to name, name
// to kind, kind to object, and the object then reads its arguments. Both flag kinds share one
// argument reader and differ only in the call that apply makes. As the position in this table
// minus 1 is the kind, the order has to agree with the kind constants.
constexpr const char* kResultNames[] = {
    "CH_ARTICLE_RESULT_NONE",
    "CH_ARTICLE_RESULT_ADD_EVENT_FLAG",
    "CH_ARTICLE_RESULT_SET_EVENT_FLAG",
    "CH_ARTICLE_RESULT_ADD_TALK_MATTER",
};

// NONE and unknown kinds end in the default, so they give null and not an object without effect.
std::unique_ptr<ChArticleResultData> newResult(int32_t kind) {
    switch (kind) {
    case kChArticleResultAddEventFlag: return std::make_unique<ChArticleResultData_CH_ARTICLE_RESULT_ADD_EVENT_FLAG>();
    case kChArticleResultSetEventFlag: return std::make_unique<ChArticleResultData_CH_ARTICLE_RESULT_SET_EVENT_FLAG>();
    case kChArticleResultAddTalkMatter:
        return std::make_unique<ChArticleResultData_CH_ARTICLE_RESULT_ADD_TALK_MATTER>();
    default: return nullptr;
    }
}

} // namespace

// CH_ARTICLE_RESULT_SET_EVENT_FLAG stands at position 2 and gives 1; an unknown name gives -1, as
// NONE does.
int32_t findArticleResultKind(const char* name) { return articleslots::findKind(kResultNames, name); }

const char* getArticleResultName(int32_t kind) { return articleslots::kindName(kResultNames, kind); }

// The arguments are read before the object is returned, so the caller receives it ready to apply.
std::unique_ptr<ChArticleResultData> createArticleResult(const tinyxml2::XMLElement& element, int32_t slot) {
    if (!articleslots::isSlot(slot))
        return nullptr;
    const int32_t kind = findArticleResultKind(XmlElementUtil::getString(&element, articleslots::kResultKind[slot], ""));
    std::unique_ptr<ChArticleResultData> result = newResult(kind);
    if (result != nullptr)
        result->readArguments(element, slot);
    return result;
}

// Slot 3 reads r3p0 as the flag's name and r3p1 as the number, 0 when absent. A slot out of range
// changes nothing.
void ChArticleFlagArgument::read(const tinyxml2::XMLElement& element, int32_t slot) {
    if (!articleslots::isSlot(slot))
        return;
    const char* const* names = articleslots::kResultArgument[slot];
    flag = findEventFlagTag(XmlElementUtil::getString(&element, names[0], ""));
    value = XmlElementUtil::getInt(&element, names[1], 0);
}

int32_t ChArticleResultData_CH_ARTICLE_RESULT_ADD_EVENT_FLAG::readArguments(const tinyxml2::XMLElement& element,
                                                                            int32_t slot) {
    m_argument.read(element, slot);
    return 0;
}
int32_t ChArticleResultData_CH_ARTICLE_RESULT_ADD_EVENT_FLAG::apply(int32_t) {
    UserDataEvent::addFlagValue(m_argument.flag, m_argument.value);
    return 0;
}

int32_t ChArticleResultData_CH_ARTICLE_RESULT_SET_EVENT_FLAG::readArguments(const tinyxml2::XMLElement& element,
                                                                            int32_t slot) {
    m_argument.read(element, slot);
    return 0;
}
// Passes the number as the flag's new value, where the add kind passes it as an amount.
int32_t ChArticleResultData_CH_ARTICLE_RESULT_SET_EVENT_FLAG::apply(int32_t) {
    UserDataEvent::setFlagValue(m_argument.flag, m_argument.value);
    return 0;
}

int32_t ChArticleResultData_CH_ARTICLE_RESULT_ADD_TALK_MATTER::readArguments(const tinyxml2::XMLElement& element,
                                                                             int32_t slot) {
    // Only the first argument is used, and it is looked up among the article event tags, not the
    // event tags that conditions use.
    if (articleslots::isSlot(slot))
        m_event = findArticleEventTag(XmlElementUtil::getString(&element, articleslots::kResultArgument[slot][0], ""));
    return 0;
}
