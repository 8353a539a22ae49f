// The chat-channel table writers and the demo set's channels.
#include "ChannelTables.h"

#include "DemoTableNames.h"
#include "TableXml.h"

// Turns channel and article specs into two XML texts and hands them to a table sink.
// channelTableXml and channelArticleXml start a row per spec and then set its attributes, so the
// row call has to come first. An attribute without a value is left out, while an empty string
// still counts as a value. writeChannelTables sends both texts out, and writeDemoChannelTables
// builds a fixed set of specs and goes through it.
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

namespace {

void setIf(TableXml& xml, const std::string& name, const std::optional<std::string>& value) {
    if (value)
        xml.set(name, *value);
}

void setSlots(TableXml& xml, const std::string& kindName, const std::string& argumentPrefix,
              const std::array<std::optional<ChannelArticleSlotSpec>, ChannelArticleSpec::kSlotCount>& slots) {
    // The slot number comes from the array position, so gaps stay gaps: with slots 0 and 2 filled,
    // the names are condition0 with its c0 arguments and condition2 with its c2 arguments, and
    // nothing is set for slot 1.
    for (size_t n = 0; n < slots.size(); ++n) {
        if (!slots[n])
            continue;
        const std::string slot = std::to_string(n);
        xml.set(kindName + slot, slots[n]->kind);
        setIf(xml, argumentPrefix + slot + "p0", slots[n]->first);
        setIf(xml, argumentPrefix + slot + "p1", slots[n]->second);
    }
}

} // namespace

std::string channelArticleXml(const std::vector<ChannelArticleSpec>& articles) {
    TableXml xml("root", "ch_article");
    for (const ChannelArticleSpec& article : articles) {
        xml.row();
        setIf(xml, "tag", article.tag);
        setIf(xml, "article_name_str_id", article.nameText);
        setSlots(xml, "condition", "c", article.conditions);
        setSlots(xml, "result", "r", article.results);
        for (size_t n = 0; n < article.panes.size(); ++n) {
            setIf(xml, "pane" + std::to_string(n) + "_name", article.panes[n].name);
            setIf(xml, "pane" + std::to_string(n) + "_value", article.panes[n].text);
        }
        setIf(xml, "name_str_id", article.sharedPaneText);
    }
    return xml.text();
}

// The game reads the encoded copy, and only when a plain file of the same name stands beside it.
bool writeChannelTables(TableSink& sink, const std::vector<ChannelRowSpec>& rows,
                        const std::vector<ChannelArticleSpec>& articles) {
    const std::string channels = channelTableXml(rows);
    const std::string channelArticles = channelArticleXml(articles);
    // Each text is passed under the same path with the flag true and then false. The chain stops
    // at the first refusal, so a false result can come after some tables were already added.
    return sink.addTable("Saves/channel/channel.xml", channels, true) &&
           sink.addTable("Saves/channel/channel.xml", channels, false) &&
           sink.addTable("Saves/channel/ch_article.xml", channelArticles, true) &&
           sink.addTable("Saves/channel/ch_article.xml", channelArticles, false);
}

bool writeDemoChannelTables(TableSink& sink) {
    static constexpr const char* kUpdateKinds[] = {"CHANNEL_UPDATE_GLOBAL", "CHANNEL_UPDATE_PRIVATE",
                                                   "CHANNEL_UPDATE_SCHOOL", "CHANNEL_UPDATE_TOWN",
                                                   "CHANNEL_UPDATE_LOCAL"};
    std::vector<ChannelRowSpec> rows;
    // The kinds repeat every five channels, so channel 5 would get the first again. Odd channels
    // get an empty field tag, and channels other than 3 an empty start event; these are empty
    // strings, not nullopt, so the attributes are still set.
    for (int32_t c = 0; c < kChannelTagCount; ++c)
        rows.push_back({kUpdateKinds[c % 5], c % 2 == 0 ? demoTagName(TagGroup::FieldMap, c) : std::string(),
                        std::string(), c == 3 ? demoTagName(TagGroup::Event, 1) : std::string()});
    // Three articles on the first channel, two on the second, one on the third.
    std::vector<ChannelArticleSpec> articles;
    // Gives six articles: indices 0 to 2 for channel 0, 3 and 4 for channel 1, and 5 for channel
    // 2. The edits below rely on this order, as articles 0 and 1 both belong to channel 0.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t n = c; n < 3; ++n)
            articles.push_back({demoTagName(TagGroup::Channel, c)});
    // The first article shows once event 1 has run while flag 2 is at most 3, and raises flag 2;
    // the second waits for flag 2 to reach 1 and sets flag 3 to 5 and names a talk topic.
    ChannelArticleSpec& first = articles[0];
    first.nameText = "STR_MENU_DEFINE_061";
    first.conditions[0] = ChannelArticleSlotSpec{"CH_ARTICLE_CONDITION_EVENT_EXEC", demoTagName(TagGroup::Event, 1), {}};
    first.conditions[2] = ChannelArticleSlotSpec{"CH_ARTICLE_CONDITION_EVENT_FLAG_LE",
                                                 demoTagName(TagGroup::EventFlag, 2), "3"};
    first.results[0] = ChannelArticleSlotSpec{"CH_ARTICLE_RESULT_ADD_EVENT_FLAG", demoTagName(TagGroup::EventFlag, 2), "1"};
    // This pane has no text of its own, so pane0_value is left out; the shared text set below is
    // meant for such entries.
    first.panes[0] = {"txt_title", {}};
    first.panes[1] = {"txt_body", "STR_MENU_DEFINE_062"};
    first.sharedPaneText = "STR_MENU_DEFINE_061";
    ChannelArticleSpec& second = articles[1];
    second.conditions[1] = ChannelArticleSlotSpec{"CH_ARTICLE_CONDITION_EVENT_FLAG_GE",
                                                  demoTagName(TagGroup::EventFlag, 2), "1"};
    second.results[0] = ChannelArticleSlotSpec{"CH_ARTICLE_RESULT_SET_EVENT_FLAG", demoTagName(TagGroup::EventFlag, 3), "5"};
    second.results[1] = ChannelArticleSlotSpec{"CH_ARTICLE_RESULT_ADD_TALK_MATTER", demoTagName(TagGroup::Event, 2), {}};
    return writeChannelTables(sink, rows, articles);
}
