// The chat channel's article reader and its installation into the channel table.
#include "freespace/channel/ChannelArticleReader.h"

#include <memory>

#include "battle/data/ChannelTable.h"
#include "data/text/TextTable.h"
#include "ambrix/file/XmlElementUtil.h"
#include "freespace/channel/ChArticleConditions.h"
#include "freespace/channel/ChArticleResults.h"

namespace {

// Fills one chat article from its XML element: the title text, a condition and a result for each
// slot, then the named panes. The reader is handed to the channel data as a function through
// setChArticleReader, and the uninstall call hands over null in its place.
constexpr const char* kPaneName[ChArticleData::kPaneCount] = {"pane0_name", "pane1_name"};
// Index n means the same pane here and in kPaneName, so both arrays must keep one order.
constexpr const char* kPaneText[ChArticleData::kPaneCount] = {"pane0_value", "pane1_value"};

} // namespace

void readChannelArticle(ChArticleData& article, const tinyxml2::XMLElement& element) {
    article.nameTextId = TextTable::findTextId(XmlElementUtil::getString(&element, "article_name_str_id", ""));
    for (int32_t n = 0; n < ChArticleData::kSlotCount; ++n)
        article.conditions[size_t(n)] = createArticleCondition(element, n);
    for (int32_t n = 0; n < ChArticleData::kSlotCount; ++n)
        article.results[size_t(n)] = createArticleResult(element, n);
    // Files that give both entries one text carry it in "name_str_id".
    const char* sharedText = XmlElementUtil::getString(&element, "name_str_id", "");
    for (int32_t n = 0; n < ChArticleData::kPaneCount; ++n) {
        auto pane = std::make_unique<ChannelArticlePane>();
        pane->paneName = XmlElementUtil::getString(&element, kPaneName[n], "");
        // A pane's own value wins and sharedText is only the default. With name_str_id "A" and
        // pane1_value "B", pane 0 looks up A and pane 1 looks up B.
        pane->textId = TextTable::findTextId(XmlElementUtil::getString(&element, kPaneText[n], sharedText));
        article.panes[size_t(n)] = std::move(pane);
    }
}

void installChannelArticleReader() { setChArticleReader(readChannelArticle); }

void uninstallChannelArticleReader() { setChArticleReader(nullptr); }
