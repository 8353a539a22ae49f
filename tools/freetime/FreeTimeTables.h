// Writers of the free-time tables, encoded as the game reads them: the table chat groups, chat
// lists and chats, the journal and hide-and-seek entries and the wallpapers ("Saves/channel/"),
// the talk topics ("Saves/channel/talk_matter.xml"), the story summary ("Saves/summary/summary.xml")
// and the jukebox tracks ("Saves/channel/jukebox_data.xml"). Values are names as the files hold
// them; an empty text leaves the attribute out. One element per record, in the order given.
#pragma once

#include <array>
#include <string>
#include <utility>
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
// The monster-raising tables: a condition is a kind name and its parameter text; a question's
// answer changes the five parameters (genki, aikyo, kiten, stress, siagari) by numbers written as
// text. Pages of an ending are numbered from 1 in the file.
struct GrowConditionSpec {
    std::string kind, parameter;
};
using GrowConditionSpecs = std::array<GrowConditionSpec, 4>;
struct GrowMainSpec {
    std::string tag, name, image, evolution;
    GrowConditionSpecs conditions;
};
struct GrowAnswerSpec {
    std::string text, reaction;
    std::array<std::string, 5> changes;
};
struct GrowQuestionSpec {
    std::string tag, text;
    std::array<GrowAnswerSpec, 3> answers;
    GrowConditionSpecs conditions;
};
struct GrowMessageSpec {
    std::string text;
    GrowConditionSpecs conditions;
};
struct GrowEndingSpec {
    std::array<std::string, 4> pages;
    GrowConditionSpecs conditions;
};
struct GrowTableSet {
    std::vector<GrowMainSpec> main;
    std::vector<GrowQuestionSpec> questions;
    std::vector<GrowMessageSpec> normalMessages;
    std::vector<GrowMessageSpec> evolutionMessages;
    std::vector<GrowEndingSpec> endings;
};
std::string growMainXml(const std::vector<GrowMainSpec>& rows);
std::string growQuestionXml(const std::vector<GrowQuestionSpec>& rows);
std::string growMessageXml(const std::vector<GrowMessageSpec>& rows);
std::string growEndingXml(const std::vector<GrowEndingSpec>& rows);
// The five files "Saves/channel/grow_*.xml".
bool writeGrowTables(TableSink& sink, const GrowTableSet& set);
// The demo's raising: ten monsters in tag order whose rows 1 to 9 are evolutions of the first
// ones, five questions, everyday messages (one for a stressed monster, one always), an evolution
// message for each evolved monster and one that always matches, and an ending for a full
// completion gauge. Every row names its texts.
GrowTableSet demoGrowTables();
// The texts the demo's raising shows, by their text names: the app's opening messages and the
// names, questions, answers, reactions, messages and ending pages of demoGrowTables.
std::vector<std::pair<std::string, std::string>> demoGrowTexts();
// The journal's and the hide-and-seek list's entries: each name and text by its text name.
std::vector<std::pair<std::string, std::string>> demoPhoneListTexts();
// The table chats' names and descriptions with the selection's caption, the jukebox's track names
// and the wallpapers' names.
std::vector<std::pair<std::string, std::string>> demoPhoneAppTexts();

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
// 30 talk topics; a story summary; 63 jukebox tracks; the monster-raising tables.
bool writeDemoFreeTimeTables(TableSink& sink);
