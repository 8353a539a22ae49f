// Writers of the free-time tables, encoded as the game reads them: the table chat groups, chat
// lists and chats, the journal and hide-and-seek entries and the wallpapers ("Saves/channel/"),
// the talk topics ("Saves/channel/talk_matter.xml"), the story summary ("Saves/summary/summary.xml")
// and the jukebox tracks ("Saves/channel/jukebox_data.xml"). Values are names as the files hold
// them; an empty text leaves the attribute out. One element per record, in the order given.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "TableFiles.h"

struct TableChatGroupSpec {
    std::string tag, name, beginEvent, endEvent;
    std::array<std::string, 3> blockStart, blockEnd;
    std::string finishEvent, finishChatList;
    std::string iconNo;
    std::string info;
    std::vector<std::string> members;  // chara_tag0.. in order
};
struct ChatListSpec {
    std::string tag, tableChat, talkTopic, startChat, beginEvent, endEvent;
};
struct ChatSpec {
    std::string tag, speaker, text, emotion, stamp, waitDays, normal, wait, waitTime;
};
struct FreeSpaceEntrySpec {
    std::string name, description, startEvent;
};
struct ChannelSkinSpec {
    std::string name, wallpaper;
};
struct TalkMatterSpec {
    std::string name, description, topic, category, start, end;
    std::array<std::string, 5> blockStart, blockEnd;
};
struct StorySummarySpec {
    std::string start, end, title, text;
};
struct JukeboxSpec {
    std::string name, bgm, viewImage, startEvent, seconds, useTag, volume;
};

std::string tableChatGroupXml(const std::vector<TableChatGroupSpec>& rows);
std::string chatListXml(const std::vector<ChatListSpec>& rows);
std::string chatXml(const std::vector<ChatSpec>& rows);
std::string freeSpaceEntryXml(const std::vector<FreeSpaceEntrySpec>& rows);
std::string channelSkinXml(const std::vector<ChannelSkinSpec>& rows);
std::string talkMatterXml(const std::vector<TalkMatterSpec>& rows);
std::string storySummaryXml(const std::vector<StorySummarySpec>& rows);
std::string jukeboxXml(const std::vector<JukeboxSpec>& rows);

struct FreeSpaceTableSet {
    std::vector<TableChatGroupSpec> groups;
    std::vector<ChatListSpec> chatLists;
    std::vector<ChatSpec> chats;
    std::vector<FreeSpaceEntrySpec> journal;
    std::vector<FreeSpaceEntrySpec> stuffed;
    std::vector<ChannelSkinSpec> skins;
};
// The six free-space files beside channel.xml (which the chat channel's writer makes).
bool writeFreeSpaceTables(TableSink& sink, const FreeSpaceTableSet& set);
bool writeTalkMatterTable(TableSink& sink, const std::vector<TalkMatterSpec>& rows);
bool writeStorySummaryTable(TableSink& sink, const std::vector<StorySummarySpec>& rows);
bool writeJukeboxTable(TableSink& sink, const std::vector<JukeboxSpec>& rows);

// A full chat set: every chat list of the id table (in id order) with its chats chained along
// their normal successors to "CHAT_END", and every chat (in row order). Lists are given to their
// table chats by tag; nothing else is set.
void fillChatIdTableSet(FreeSpaceTableSet& set);

// The demo set: 19 table chats; chat lists that arrive from the start (the first of each table
// chat), on the demo's events and after a wait; the journal, hide-and-seek and wallpaper entries;
// 30 talk topics; a story summary; 63 jukebox tracks.
bool writeDemoFreeTimeTables(TableSink& sink);
