// Writers of the chat-channel tables: the channels ("Saves/channel/channel.xml", one "channel"
// element each) and their articles ("Saves/channel/ch_article.xml", one "ch_article" element each),
// encoded as the game reads them.
#pragma once

#include <optional>
#include <string>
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

struct ChannelArticleSpec {
    std::optional<std::string> tag;
};

std::string channelTableXml(const std::vector<ChannelRowSpec>& rows);
std::string channelArticleXml(const std::vector<ChannelArticleSpec>& articles);
bool writeChannelTables(TableSink& sink, const std::vector<ChannelRowSpec>& rows,
                        const std::vector<ChannelArticleSpec>& articles);

// The demo channels: one kept channel per channel tag, in tag order, with update kinds in turn,
// and a few articles on the first channels. Every app opens from the start but the train game
// (app 3), which opens with the demo's opener event (event 1).
bool writeDemoChannelTables(TableSink& sink);
