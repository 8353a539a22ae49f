// The chat-channel table writers and the demo set's channels.
#include "ChannelTables.h"

#include "DemoTableNames.h"
#include "TableXml.h"

std::string channelTableXml(const std::vector<ChannelRowSpec>& rows) {
    TableXml xml("root", "channel");
    for (const ChannelRowSpec& row : rows) {
        xml.row();
        if (row.updateTag)
            xml.set("update_tag", *row.updateTag);
        if (row.fieldTag)
            xml.set("field_tag", *row.fieldTag);
        if (row.nameText)
            xml.set("name_str_id", *row.nameText);
        if (row.startEvent)
            xml.set("st_ev_tag", *row.startEvent);
    }
    return xml.text();
}

std::string channelArticleXml(const std::vector<ChannelArticleSpec>& articles) {
    TableXml xml("root", "ch_article");
    for (const ChannelArticleSpec& article : articles) {
        xml.row();
        if (article.tag)
            xml.set("tag", *article.tag);
    }
    return xml.text();
}

bool writeChannelTables(TableSink& sink, const std::vector<ChannelRowSpec>& rows,
                        const std::vector<ChannelArticleSpec>& articles) {
    return sink.addTable("Saves/channel/channel.xml", channelTableXml(rows), true) &&
           sink.addTable("Saves/channel/ch_article.xml", channelArticleXml(articles), true);
}

bool writeDemoChannelTables(TableSink& sink) {
    static constexpr const char* kUpdateKinds[] = {"CHANNEL_UPDATE_GLOBAL", "CHANNEL_UPDATE_PRIVATE",
                                                   "CHANNEL_UPDATE_SCHOOL", "CHANNEL_UPDATE_TOWN",
                                                   "CHANNEL_UPDATE_LOCAL"};
    std::vector<ChannelRowSpec> rows;
    for (int32_t c = 0; c < kChannelTagCount; ++c)
        rows.push_back({kUpdateKinds[c % 5], c % 2 == 0 ? demoTagName(TagGroup::FieldMap, c) : std::string(),
                        std::string(), c == 3 ? demoTagName(TagGroup::Event, 1) : std::string()});
    // Three articles on the first channel, two on the second, one on the third.
    std::vector<ChannelArticleSpec> articles;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t n = c; n < 3; ++n)
            articles.push_back({demoTagName(TagGroup::Channel, c)});
    return writeChannelTables(sink, rows, articles);
}
