// Writers of the chat-channel tables: the channels ("Saves/channel/channel.xml", one "channel"
// element each) and their articles ("Saves/channel/ch_article.xml", one "ch_article" element each),
// encoded as the game reads them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TableFiles.h"

struct ChannelRowSpec {
    // Attribute values; nullopt leaves the attribute out.
    std::optional<std::string> updateTag;
    std::optional<std::string> fieldTag;
    // The free-space app's title text name and the event that opens it (left out unless given).
    std::optional<std::string> nameText = std::nullopt;
    std::optional<std::string> startEvent = std::nullopt;
};

// A condition or result slot: the kind name ("condition<n>" / "result<n>") and its arguments
// ("c<n>p0", "c<n>p1" / "r<n>p0", "r<n>p1"); nullopt leaves an argument out.
struct ChannelArticleSlotSpec {
    std::string kind;
    std::optional<std::string> first;
    std::optional<std::string> second;
};

// A pane entry: "pane<n>_name" and "pane<n>_value".
struct ChannelArticlePaneSpec {
    std::optional<std::string> name;
    std::optional<std::string> text;
};

struct ChannelArticleSpec {
    static constexpr size_t kSlotCount = 5;
    static constexpr size_t kPaneCount = 2;

    ChannelArticleSpec(std::optional<std::string> channelTag = std::nullopt) : tag(std::move(channelTag)) {}

    // Attribute values; nullopt leaves the attribute out.
    std::optional<std::string> tag;
    std::optional<std::string> nameText;        // "article_name_str_id"
    std::array<std::optional<ChannelArticleSlotSpec>, kSlotCount> conditions;
    std::array<std::optional<ChannelArticleSlotSpec>, kSlotCount> results;
    std::array<ChannelArticlePaneSpec, kPaneCount> panes;
    std::optional<std::string> sharedPaneText;  // "name_str_id", the text of entries without their own
};

std::string channelTableXml(const std::vector<ChannelRowSpec>& rows);
std::string channelArticleXml(const std::vector<ChannelArticleSpec>& articles);
bool writeChannelTables(TableSink& sink, const std::vector<ChannelRowSpec>& rows,
                        const std::vector<ChannelArticleSpec>& articles);

// The demo channels: one kept channel per channel tag, in tag order, with update kinds in turn,
// and a few articles on the first channels, some with conditions, results and pane entries. Every
// app opens from the start but the train game (app 3), which opens with the demo's opener event
// (event 1).
bool writeDemoChannelTables(TableSink& sink);
