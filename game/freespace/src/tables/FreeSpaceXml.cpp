// Loading the free-space tables and linking the chat lists.
#include "freespace/tables/FreeSpaceXml.h"

#include <algorithm>
#include <deque>
#include <string>

#include "../FreeTimeSingleton.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlLoaderParseArg.h"
#include "data/records/XmlRecordList.h"
#include "freespace/tables/ChatIdTables.h"

namespace freespace {

namespace {

FreeTimeSingleton<FreeSpaceXml> g_freeSpaceXml;

int32_t textId(const std::string& name) { return TextTable::findTextId(name.c_str()); }
int32_t eventId(const std::string& name) { return findEventTag(name.c_str()); }

struct ChannelRow {
    std::string name;
    std::string startEvent;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&ChannelRow::name, "name_str_id");
        loader.addString(&ChannelRow::startEvent, "st_ev_tag");
    }
};

struct GroupRow {
    std::string tag, name, begin, end;
    std::string blockStart[3], blockEnd[3];
    std::string finishEvent, finishChatList;
    int32_t iconNo = -1;
    std::string info;
    std::string members[TableChatGroupRecord::kMaxMembers];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&GroupRow::tag, "tag");
        loader.addString(&GroupRow::name, "name_str_id");
        loader.addString(&GroupRow::begin, "begin_event_tag");
        loader.addString(&GroupRow::end, "end_event_tag");
        loader.addString(&GroupRow::finishEvent, "finEv");
        loader.addString(&GroupRow::finishChatList, "finChatListTag");
        loader.addId(&GroupRow::iconNo, "iconNo");
        loader.addString(&GroupRow::info, "infoStrID");
        for (int32_t b = 0; b < 3; ++b) {
            const std::string n = std::to_string(b + 1);
            loader.addField(XML_FIELD_STRING, xmlFieldOffset(&GroupRow::blockStart) + uint32_t(b * sizeof(std::string)),
                            ("BlockStartEv" + n).c_str());
            loader.addField(XML_FIELD_STRING, xmlFieldOffset(&GroupRow::blockEnd) + uint32_t(b * sizeof(std::string)),
                            ("BlockEndEv" + n).c_str());
        }
        for (int32_t m = 0; m < TableChatGroupRecord::kMaxMembers; ++m)
            loader.addField(XML_FIELD_STRING, xmlFieldOffset(&GroupRow::members) + uint32_t(m * sizeof(std::string)),
                            ("chara_tag" + std::to_string(m)).c_str());
    }
};

struct ChatListRow {
    std::string tag, tableChat, talkTopic, startChat, begin, end;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&ChatListRow::tag, "chatListTag");
        loader.addString(&ChatListRow::tableChat, "table_chat_tag");
        loader.addString(&ChatListRow::talkTopic, "talk_matter_tag");
        loader.addString(&ChatListRow::startChat, "startChatTag");
        loader.addString(&ChatListRow::begin, "begin_event_tag");
        loader.addString(&ChatListRow::end, "end_event_tag");
    }
};

struct ChatRow {
    std::string tag, speaker, text;
    int32_t emotion = -1;
    int32_t stamp = -1;
    int32_t waitDays = -1;
    std::string normal, wait;
    float waitTime = 0.0f;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&ChatRow::tag, "chatTag");
        loader.addString(&ChatRow::speaker, "chara_tag");
        loader.addString(&ChatRow::text, "chat_str_id");
        loader.addId(&ChatRow::emotion, "emotion_no");
        loader.addId(&ChatRow::stamp, "stamp_no");
        loader.addId(&ChatRow::waitDays, "waitMaxDay");
        loader.addString(&ChatRow::normal, "normalAddTag");
        loader.addString(&ChatRow::wait, "waitAddTag");
        loader.addFloat(&ChatRow::waitTime, "addWaitTime");
    }
};

struct EntryRow {
    std::string name, description, startEvent;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&EntryRow::name, "name_str_id");
        loader.addString(&EntryRow::description, "desc_str_id");
        loader.addString(&EntryRow::startEvent, "start_ev");
    }
};

struct SkinRow {
    std::string name;
    int32_t wallpaper = 0;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&SkinRow::name, "name_str_id");
        loader.addInt(&SkinRow::wallpaper, "ref_skin");
    }
};

// Step 1 of a table: its bindings on the loader and its file read into the loader's buffer.
template <class Row>
bool readFile(FileXmlLoader& loader, const char* path) {
    loader.release();
    Row::bind(loader);
    return loader.loadEncoded(path);
}

// Step 2: the loader's buffer parsed into raw rows; the buffer and bindings are released either
// way, so only the converted records stay in memory.
template <class Row>
bool parseRows(FileXmlLoader& loader, const char* path, std::vector<Row>& rows) {
    const ByteBuffer* text = loader.textBuffer();
    const bool parsed = text != nullptr && parseXmlRecords(loader, text->data(), text->size(), rows, path);
    loader.release();
    return parsed;
}

} // namespace

FreeSpaceXml* FreeSpaceXml::getInstance() { return g_freeSpaceXml.get(); }
FreeSpaceXml* FreeSpaceXml::peekInstance() { return g_freeSpaceXml.peek(); }
void FreeSpaceXml::release() { g_freeSpaceXml.release(); }

bool FreeSpaceXml::readFile(int32_t file) {
    FileXmlLoader& loader = m_loaders[size_t(file)];
    const char* path = kFiles[file];
    switch (file) {
    case 0: return freespace::readFile<ChannelRow>(loader, path);
    case 1: return freespace::readFile<GroupRow>(loader, path);
    case 2: return freespace::readFile<ChatListRow>(loader, path);
    case 3: return freespace::readFile<ChatRow>(loader, path);
    case 4:
    case 5: return freespace::readFile<EntryRow>(loader, path);
    case 6: return freespace::readFile<SkinRow>(loader, path);
    default: return false;
    }
}

bool FreeSpaceXml::parseFile(int32_t file) {
    FileXmlLoader& loader = m_loaders[size_t(file)];
    const char* path = kFiles[file];
    switch (file) {
    case 0: {
        std::vector<ChannelRow> rows;
        if (!parseRows(loader, path, rows))
            return false;
        m_channels.clear();
        m_channels.reserve(rows.size());
        for (const ChannelRow& row : rows)
            m_channels.push_back({int32_t(m_channels.size()), textId(row.name), eventId(row.startEvent)});
        return true;
    }
    case 1: {
        std::vector<GroupRow> rows;
        if (!parseRows(loader, path, rows))
            return false;
        m_groups.clear();
        m_groups.reserve(rows.size());
        for (const GroupRow& row : rows) {
            TableChatGroupRecord record;
            record.tableChatId = findTableChatTag(row.tag.c_str());
            record.nameTextId = textId(row.name);
            record.beginEvent = eventId(row.begin);
            record.endEvent = eventId(row.end);
            for (int32_t b = 0; b < TableChatGroupRecord::kBlockCount; ++b) {
                record.blockStartEvents[b] = eventId(row.blockStart[b]);
                record.blockEndEvents[b] = eventId(row.blockEnd[b]);
            }
            record.finishEvent = eventId(row.finishEvent);
            record.finishChatList = findChatLineTag(row.finishChatList.c_str());
            record.iconNo = row.iconNo;
            record.infoTextId = textId(row.info);
            for (const std::string& member : row.members)
                if (const int32_t chara = findCharaTag(member.c_str()); chara != -1)
                    record.members.push_back(chara);
            m_groups.push_back(std::move(record));
        }
        return true;
    }
    case 2: {
        std::vector<ChatListRow> rows;
        if (!parseRows(loader, path, rows))
            return false;
        m_chatLists.clear();
        m_chatLists.reserve(rows.size());
        for (const ChatListRow& row : rows) {
            ChatListRecord record;
            record.chatListId = findChatLineTag(row.tag.c_str());
            record.tableChatId = findTableChatTag(row.tableChat.c_str());
            record.talkTopic = findTalkMatterTag(row.talkTopic.c_str());
            record.startChat = findChatTag(row.startChat.c_str());
            record.beginEvent = eventId(row.begin);
            record.endEvent = eventId(row.end);
            m_chatLists.push_back(std::move(record));
        }
        return true;
    }
    case 3: {
        std::vector<ChatRow> rows;
        if (!parseRows(loader, path, rows))
            return false;
        m_chats.clear();
        m_chats.reserve(rows.size());
        for (const ChatRow& row : rows)
            m_chats.push_back({findChatTag(row.tag.c_str()), findCharaTag(row.speaker.c_str()), textId(row.text),
                               int16_t(row.emotion), int16_t(row.stamp), row.waitDays, findChatTag(row.normal.c_str()),
                               findChatTag(row.wait.c_str()), row.waitTime});
        return true;
    }
    case 4:
    case 5: {
        std::vector<EntryRow> rows;
        if (!parseRows(loader, path, rows))
            return false;
        std::vector<FreeSpaceEntryRecord>& entries = file == 4 ? m_journal : m_stuffed;
        entries.clear();
        entries.reserve(rows.size());
        for (const EntryRow& row : rows)
            entries.push_back({int32_t(entries.size()), textId(row.name), textId(row.description), eventId(row.startEvent)});
        return true;
    }
    case 6: {
        std::vector<SkinRow> rows;
        if (!parseRows(loader, path, rows))
            return false;
        m_skins.clear();
        m_skins.reserve(rows.size());
        for (const SkinRow& row : rows)
            m_skins.push_back({int32_t(m_skins.size()), textId(row.name), row.wallpaper});
        return true;
    }
    default:
        return false;
    }
}

void FreeSpaceXml::clearTables() {
    // Everything goes first: the chat lists and groups point into the chats and lists, so no
    // table may keep pointers into one that is rebuilt.
    m_channels.clear();
    m_groups.clear();
    m_chatLists.clear();
    m_chats.clear();
    m_journal.clear();
    m_stuffed.clear();
    m_skins.clear();
}

bool FreeSpaceXml::load() {
    // A failed file leaves the tables from it on empty and nothing linked.
    clearTables();
    for (int32_t file = 0; file < kFileCount; ++file)
        if (!readFile(file) || !parseFile(file))
            return false;
    linkChatLists();
    return true;
}

bool FreeSpaceXml::loadFilesAndQueueParse() {
    for (int32_t file = 0; file < kFileCount; ++file)
        if (!readFile(file))
            return false;
    return queueDataLoadJob(new XmlLoader::parseArg::inherit<FreeSpaceXml>(this));
}

void FreeSpaceXml::parseAll() {
    // This path converts the read files and links nothing: the chat lists keep no chats and the
    // groups no lists. A file that does not parse leaves its table empty.
    clearTables();
    for (int32_t file = 0; file < kFileCount; ++file)
        parseFile(file);
}

void FreeSpaceXml::reserveIdTables() {
    m_groups.reserve(size_t(TableChat::kCount));
    m_chatLists.reserve(size_t(ChatList::kCount));
    m_chats.reserve(size_t(Chat::kCount));
}

namespace {

// The row of a chat the linking may take: -1 for an end mark or a chat the tables do not hold.
int32_t linkableRow(int32_t chatId, size_t chatCount) {
    if (Chat::isEnd(chatId))
        return -1;
    const int32_t row = Chat::getSlotOfId(chatId);
    return row >= 0 && size_t(row) < chatCount ? row : -1;
}

// Whether the chats reachable from start (along normal successors, and along the wait successor
// of every chat that has a normal one) come back to a chat on their own path. Iterative, with
// one colour per chat row: 0 unseen, 1 on the current path, 2 done.
bool reachesCycle(const std::vector<ChatRecord>& chats, int32_t start, std::vector<uint8_t>& colour) {
    std::fill(colour.begin(), colour.end(), uint8_t(0));
    struct Frame {
        int32_t row;
        int32_t edge;
    };
    std::vector<Frame> path;
    const int32_t first = linkableRow(start, chats.size());
    if (first < 0)
        return false;
    colour[size_t(first)] = 1;
    path.push_back({first, 0});
    while (!path.empty()) {
        Frame& frame = path.back();
        const ChatRecord& chat = chats[size_t(frame.row)];
        int32_t next = -1;
        if (!Chat::isEnd(chat.normalSuccessor)) {
            if (frame.edge == 0)
                next = chat.normalSuccessor;
            else if (frame.edge == 1)
                next = chat.waitSuccessor;
        }
        if (frame.edge >= 2 || Chat::isEnd(chat.normalSuccessor)) {
            colour[size_t(frame.row)] = 2;
            path.pop_back();
            continue;
        }
        ++frame.edge;
        const int32_t row = linkableRow(next, chats.size());
        if (row < 0)
            continue;
        if (colour[size_t(row)] == 1)
            return true;
        if (colour[size_t(row)] == 0) {
            colour[size_t(row)] = 1;
            path.push_back({row, 0});
        }
    }
    return false;
}

} // namespace

void FreeSpaceXml::linkChatLists() {
    // A list holds its main chain, then each wait branch as it was met, each followed along its
    // normal successors; branches that rejoin a chain list the shared chats again. Chains that
    // loop back (data the linking cannot follow to an end) take each chat at most once instead.
    std::vector<uint8_t> colour(m_chats.size());
    std::vector<bool> visited(m_chats.size());
    std::deque<int32_t> queued;
    for (ChatListRecord& list : m_chatLists) {
        list.chats.clear();
        const bool loops = reachesCycle(m_chats, list.startChat, colour);
        std::fill(visited.begin(), visited.end(), false);
        queued.clear();
        int32_t current = list.startChat;
        while (!Chat::isEnd(current)) {
            const int32_t row = linkableRow(current, m_chats.size());
            if (row < 0)
                break; // a chat the tables do not hold ends the list
            // Rejoining branches repeat their shared chats; a list longer than the chat table can
            // only come from joins stacked on joins, and is cut there.
            if (list.chats.size() >= size_t(Chat::kCount))
                break;
            if (!loops || !visited[size_t(row)]) {
                visited[size_t(row)] = true;
                const ChatRecord& chat = m_chats[size_t(row)];
                list.chats.push_back(&chat);
                if (!Chat::isEnd(chat.normalSuccessor)) {
                    if (!Chat::isEnd(chat.waitSuccessor))
                        queued.push_back(chat.waitSuccessor);
                    current = chat.normalSuccessor;
                    continue;
                }
            }
            // The chain ended (or, in a looping list, came back to a listed chat): the next branch.
            current = -1;
            if (!queued.empty()) {
                current = queued.front();
                queued.pop_front();
            }
        }
        const int32_t group = TableChat::getSlotOfChatId(list.tableChatId);
        if (group >= 0 && size_t(group) < m_groups.size())
            m_groups[size_t(group)].chatLists.push_back(&list);
    }
}

const FreeSpaceChannelRecord* FreeSpaceXml::getChannel(int32_t appId) const {
    return appId >= 0 && size_t(appId) < m_channels.size() ? &m_channels[size_t(appId)] : nullptr;
}

const TableChatGroupRecord* FreeSpaceXml::findTableChatGroup(int32_t tableChatId) const {
    const int32_t row = TableChat::getSlotOfChatId(tableChatId);
    return row >= 0 && size_t(row) < m_groups.size() ? &m_groups[size_t(row)] : nullptr;
}

const ChatListRecord* FreeSpaceXml::findChatList(int32_t chatListId) const {
    const int32_t row = ChatList::getSlotOfId(chatListId);
    return row >= 0 && size_t(row) < m_chatLists.size() ? &m_chatLists[size_t(row)] : nullptr;
}

const ChatRecord* FreeSpaceXml::findChat(int32_t chatId) const {
    const int32_t row = Chat::getSlotOfId(chatId);
    return row >= 0 && size_t(row) < m_chats.size() ? &m_chats[size_t(row)] : nullptr;
}

} // namespace freespace
