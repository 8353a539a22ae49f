// The free-space apps' data tables, read once by the data-load table from seven files under
// "Saves/channel/": the channels (one per app id), the table chat groups, chat lists and chats, the
// journal and hide-and-seek entries and the wallpapers. Every element below a file's root is one
// record, whatever its name; absent attributes give their kind's default, tag names a table lacks
// give -1. After loading, each chat list holds its chats (the main chain, then the wait branches
// in the order met) and each table chat group its chat lists (file order).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/records/FileXmlLoader.h"

namespace freespace {

struct FreeSpaceChannelRecord {
    int32_t index = 0;
    int32_t titleTextId = -1;
    // -1: the app is available from the start.
    int32_t startEvent = -1;
};

struct ChatRecord {
    int32_t chatId = -1;
    int32_t speaker = -1;
    int32_t textId = -1;
    int16_t emotionNo = -1;
    int16_t stampNo = -1;
    int32_t waitDays = -1;
    int32_t normalSuccessor = -1;
    int32_t waitSuccessor = -1;
    float waitTime = 0.0f;
};

struct ChatListRecord {
    int32_t chatListId = -1;
    int32_t tableChatId = -1;
    int32_t talkTopic = -1;
    int32_t startChat = -1;
    int32_t beginEvent = -1;
    int32_t endEvent = -1;
    std::vector<const ChatRecord*> chats;
};

struct TableChatGroupRecord {
    static constexpr int32_t kBlockCount = 3;
    static constexpr int32_t kMaxMembers = 6;
    int32_t tableChatId = -1;
    int32_t nameTextId = -1;
    int32_t beginEvent = -1;
    int32_t endEvent = -1;
    int32_t blockStartEvents[kBlockCount] = {-1, -1, -1};
    int32_t blockEndEvents[kBlockCount] = {-1, -1, -1};
    int32_t finishEvent = -1;
    int32_t finishChatList = -1;
    int32_t iconNo = -1;
    int32_t infoTextId = -1;
    std::vector<int32_t> members;
    std::vector<const ChatListRecord*> chatLists;
};

struct FreeSpaceEntryRecord {
    int32_t index = 0;
    int32_t nameTextId = -1;
    int32_t descriptionTextId = -1;
    int32_t startEvent = -1;
};

struct ChannelSkinRecord {
    int32_t index = 0;
    int32_t nameTextId = -1;
    int32_t wallpaperNo = 0;
};

class FreeSpaceXml {
public:
    static constexpr int32_t kFileCount = 7;
    static constexpr const char* kFiles[kFileCount] = {
        "Saves/channel/channel.xml",  "Saves/channel/table_chat_list.xml", "Saves/channel/chat_list.xml",
        "Saves/channel/chat.xml",     "Saves/channel/journal.xml",         "Saves/channel/stuffed.xml",
        "Saves/channel/channel_skin.xml",
    };

    // The table set, created empty on first call; null only when no memory is left.
    static FreeSpaceXml* getInstance();
    // The set when it exists, without creating it.
    static FreeSpaceXml* peekInstance();
    static void release();

    // Loads the seven files in order and links the chat lists; false at the first file that is
    // missing or not XML (the tables from it on stay empty and nothing is linked).
    bool load();

    // The split form of the load: reads the seven files here (false at the first that cannot be
    // read) and hands their parse to the data-load queue, which runs parseAll. The game loads
    // through load(); this form links no chat lists.
    bool loadFilesAndQueueParse();
    // Converts the files read by loadFilesAndQueueParse into the tables, in file order; a file
    // that does not parse leaves its table empty. Chat lists and groups stay unlinked.
    void parseAll();
    // The queue job's entry: runs parseAll.
    bool parseLoaded() {
        parseAll();
        return true;
    }
    // Reserves the group, chat list and chat vectors to their id tables' sizes.
    void reserveIdTables();

    // Null outside the vector (the channel of an app id), or when the id is not in its id table.
    const FreeSpaceChannelRecord* getChannel(int32_t appId) const;
    const TableChatGroupRecord* findTableChatGroup(int32_t tableChatId) const;
    const ChatListRecord* findChatList(int32_t chatListId) const;
    const ChatRecord* findChat(int32_t chatId) const;

    const std::vector<FreeSpaceChannelRecord>& getChannels() const { return m_channels; }
    const std::vector<TableChatGroupRecord>& getTableChatGroups() const { return m_groups; }
    const std::vector<ChatListRecord>& getChatLists() const { return m_chatLists; }
    const std::vector<ChatRecord>& getChats() const { return m_chats; }
    const std::vector<FreeSpaceEntryRecord>& getJournalEntries() const { return m_journal; }
    const std::vector<FreeSpaceEntryRecord>& getStuffedEntries() const { return m_stuffed; }
    const std::vector<ChannelSkinRecord>& getSkins() const { return m_skins; }

private:
    bool readFile(int32_t file);
    bool parseFile(int32_t file);
    void clearTables();
    void linkChatLists();

    // One loader per file: its bindings and, between the read and the parse, the file's text.
    std::array<FileXmlLoader, kFileCount> m_loaders;

    std::vector<FreeSpaceChannelRecord> m_channels;
    std::vector<TableChatGroupRecord> m_groups;
    std::vector<ChatListRecord> m_chatLists;
    std::vector<ChatRecord> m_chats;
    std::vector<FreeSpaceEntryRecord> m_journal;
    std::vector<FreeSpaceEntryRecord> m_stuffed;
    std::vector<ChannelSkinRecord> m_skins;
};

} // namespace freespace
