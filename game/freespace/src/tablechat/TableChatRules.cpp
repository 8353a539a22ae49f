// The table chat's delivery and unread rules over the free-space tables and the save data.
#include "freespace/tablechat/TableChatRules.h"

#include "freespace/FreeTimeMarquee.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataSNS.h"

using freespace::ChatListRecord;
using freespace::ChatRecord;
using freespace::FreeSpaceXml;
using freespace::TableChatGroupRecord;

namespace {

// Decides when a table chat receives a chat list, when a waiting one completes and whether unread
// chats are left. The fixed records come from FreeSpaceXml and the changing state from
// UserDataSNS. Entering the waiting room map and executing an event can both reach pollDeliveries,
// and each delivery passes through deliver. There the chat list first becomes the group's waiting
// line and is then taken, either at once or after its wait. hasNews changes nothing; it follows
// the chats of the delivered lists.
constexpr int32_t kEventCount = 1758;
constexpr int32_t kNoLimit = 255;
constexpr int32_t kMarqueeChatList = 0;

// Chat lists that events offer, in this order (delivered without force).
struct EventChatList {
    int32_t event;
    int32_t chatList;
};
// Rows of one event are tried one after another, so event 164 offers five chat lists. Were two of
// them for the same table chat, the first could be left waiting and the second would then be
// refused.
constexpr EventChatList kEventChatLists[] = {
    {165, 501}, {164, 4}, {164, 76}, {164, 146}, {164, 175}, {164, 491}, {85, 105}, {183, 280},
};

// Can be null, so each lookup below tests it before scanning.
const FreeSpaceXml* loadedTables() { return FreeSpaceXml::peekInstance(); }

bool isSet(int32_t event) { return event != -1; }

// A negative m_waitLine means that no chat list is waiting.
bool hasPending(const TableChatGroup& state) { return state.m_waitLine >= 0; }

} // namespace

// Returns the first match. A negative id, absent tables and an unknown id all give nullptr. The
// result points into the loaded tables and must not outlive them.
const TableChatGroupRecord* TableChat::findRecord(int32_t tableChatId) {
    if (tableChatId < 0 || loadedTables() == nullptr)
        return nullptr;
    for (const TableChatGroupRecord& record : loadedTables()->getTableChatGroups())
        if (record.tableChatId == tableChatId)
            return &record;
    return nullptr;
}

const TableChatGroupRecord* TableChat::findRecordOfTalkTopic(int32_t talkTopic) {
    const ChatListRecord* list = ChatList::findRecordOfTalkTopic(talkTopic);
    return list != nullptr ? findRecord(list->tableChatId) : nullptr;
}

const ChatListRecord* ChatList::findRecord(int32_t chatListId) {
    if (chatListId < 0 || loadedTables() == nullptr)
        return nullptr;
    for (const ChatListRecord& record : loadedTables()->getChatLists())
        if (record.chatListId == chatListId)
            return &record;
    return nullptr;
}

const ChatListRecord* ChatList::findRecordOfTalkTopic(int32_t talkTopic) {
    // Chat lists without a talk topic carry -1, so without the negative test a search for -1 would
    // return the first of those.
    if (talkTopic < 0 || loadedTables() == nullptr)
        return nullptr;
    for (const ChatListRecord& record : loadedTables()->getChatLists())
        if (record.talkTopic == talkTopic)
            return &record;
    return nullptr;
}

const ChatRecord* Chat::findRecord(int32_t chatId) {
    if (chatId < 0 || loadedTables() == nullptr)
        return nullptr;
    for (const ChatRecord& record : loadedTables()->getChats())
        if (record.chatId == chatId)
            return &record;
    return nullptr;
}

// Needs the list's begin event executed and its end event not executed, where each is set; an
// event of -1 sets no condition. A list whose table chat has no record is refused. A block with a
// start event but no end event never lifts once the start has been executed.
bool TableChat::isChatListAvailable(const ChatListRecord* chatList) {
    if (chatList == nullptr)
        return false;
    if (isSet(chatList->beginEvent) && !UserDataEvent::isExecuted(chatList->beginEvent))
        return false;
    if (isSet(chatList->endEvent) && UserDataEvent::isExecuted(chatList->endEvent))
        return false;
    const TableChatGroupRecord* group = findRecord(chatList->tableChatId);
    if (group == nullptr)
        return false;
    // Between a block's start and end events the table chat receives nothing.
    for (int32_t b = 0; b < TableChatGroupRecord::kBlockCount; ++b) {
        const int32_t start = group->blockStartEvents[b];
        const int32_t end = group->blockEndEvents[b];
        if (isSet(start) && UserDataEvent::isExecuted(start) && !(isSet(end) && UserDataEvent::isExecuted(end)))
            return false;
    }
    return true;
}

// Sets the waiting line first even when no chat has to wait, then takes it straight away in that
// case. The marquee and the achievement check follow either way, because a waiting list already
// counts as delivered there.
void TableChat::deliver(const ChatListRecord* chatList, bool force) {
    if (chatList == nullptr)
        return;
    // Force skips the availability test as well as the test for a list already waiting, so a
    // forcing caller must have settled both itself.
    if (!force) {
        const TableChatGroup* state = UserDataSNS::getGroup(chatList->tableChatId);
        if (!isChatListAvailable(chatList) || state == nullptr || hasPending(*state))
            return;
    }
    UserDataSNS::setWaitingLine(chatList->tableChatId, chatList->chatListId);
    bool waits = false;
    for (const ChatRecord* chat : chatList->chats)
        waits = waits || chat->waitDays > 0;
    if (!waits)
        UserDataSNS::takeWaitingLine(chatList->tableChatId);
    queueFreeTimeMarquee(kMarqueeChatList, -1);
    checkAchievement();
}

void TableChat::deliverChatList(int32_t chatListId, bool force) { deliver(ChatList::findRecord(chatListId), force); }

void TableChat::deliverTalkTopicChatList(int32_t talkTopic, bool force) {
    deliver(ChatList::findRecordOfTalkTopic(talkTopic), force);
}

// Delivers at most one chat list to each table chat: the first in record order that is available,
// has no talk topic and is not yet among the group's lines. Groups with a list still waiting are
// passed over.
void TableChat::pollDeliveries() {
    for (int32_t row = 0; row < kCount; ++row) {
        const int32_t id = getTableChatIdOfRow(row);
        const TableChatGroup* state = UserDataSNS::getGroup(id);
        const TableChatGroupRecord* record = findRecord(id);
        if (state == nullptr || hasPending(*state) || record == nullptr)
            continue;
        for (const ChatListRecord* list : record->chatLists) {
            // Talk-topic chat lists start only from the topic picker.
            if (list->talkTopic != -1 || !isChatListAvailable(list))
                continue;
            bool delivered = false;
            for (int16_t done : state->m_lines)
                delivered = delivered || done == list->chatListId;
            if (delivered)
                continue;
            // Forced because the availability and waiting tests of deliver have just been made
            // here.
            deliver(list, true);
            UserDataSNS::setNewChatFlag();
            break;
        }
    }
}

// The first chat with waitDays of 0 or more decides, not the longest wait. With waitDays of -1, 0
// and 3, deliver leaves the list waiting because of the 3, yet the limit is 0. Without any such
// chat the limit is 255, which onFieldMapEntered reads as -1, so a wait time of 0 already meets
// it.
int32_t TableChat::getWaitLimit(int32_t chatListId) {
    const ChatListRecord* list = ChatList::findRecord(chatListId);
    if (list == nullptr)
        return kNoLimit;
    for (const ChatRecord* chat : list->chats)
        if (chat->waitDays >= 0)
            return chat->waitDays & 0xFF;
    return kNoLimit;
}

void TableChat::onFieldMapEntered(int32_t fieldMapId) {
    if (fieldMapId != kWaitingRoomMap)
        return;
    // The order matters: waits advance before polling, so a list delivered by this entry is not
    // advanced by it, and the loop comes last so that such a list is still tested in the same
    // pass.
    UserDataSNS::advanceWaitTimes(1);
    pollDeliveries();
    for (int32_t row = 0; row < kCount; ++row) {
        const int32_t id = getTableChatIdOfRow(row);
        const TableChatGroup* state = UserDataSNS::getGroup(id);
        if (state == nullptr || !hasPending(*state))
            continue;
        // Both compared as signed bytes, as the save files carry them: a limit of 128 or more
        // reads as negative and completes at once.
        if (int8_t(state->m_waitTime) >= int8_t(uint8_t(getWaitLimit(state->m_waitLine))))
            UserDataSNS::takeWaitingLine(id);
    }
}

// Ids outside 0 to 1757 are ignored. For other events the table chats' own reactions run before
// the general offers, so a waiting line taken in the first loop no longer blocks an offer in the
// second.
void TableChat::onEventExecuted(int32_t eventId) {
    if (eventId < 0 || eventId >= kEventCount)
        return;
    // The poll event does nothing else: its return skips the block, finish and offer handling.
    if (eventId == kPollEvent) {
        pollDeliveries();
        return;
    }
    for (int32_t row = 0; row < kCount; ++row) {
        const int32_t id = getTableChatIdOfRow(row);
        const TableChatGroupRecord* record = findRecord(id);
        if (record == nullptr)
            continue;
        // A block that starts takes whatever is waiting. The break keeps this to one take even if
        // several blocks share the start event.
        for (int32_t b = 0; b < TableChatGroupRecord::kBlockCount; ++b)
            if (record->blockStartEvents[b] == eventId) {
                UserDataSNS::takeWaitingLine(id);
                break;
            }
        // Fetched after the block step so that m_waitLine is read as that step left it.
        const TableChatGroup* state = UserDataSNS::getGroup(id);
        if (isSet(record->finishEvent) && record->finishChatList != -1 && record->finishEvent == eventId &&
            state != nullptr) {
            // Another waiting list is taken before the finish list replaces it as the waiting
            // line. The delivery is forced, so neither a block nor the list's own events can stop
            // it.
            if (state->m_waitLine != record->finishChatList)
                UserDataSNS::takeWaitingLine(id);
            deliverChatList(record->finishChatList, true);
        }
    }
    for (const EventChatList& offer : kEventChatLists)
        if (offer.event == eventId)
            deliverChatList(offer.chatList, false);
}

// Outside the group's begin and end events there is no news, whatever is unread. Blocks are not
// looked at here.
bool TableChat::hasNews(int32_t tableChatId) {
    const TableChatGroupRecord* record = findRecord(tableChatId);
    if (record == nullptr)
        return false;
    if (isSet(record->beginEvent) && !UserDataEvent::isExecuted(record->beginEvent))
        return false;
    if (isSet(record->endEvent) && UserDataEvent::isExecuted(record->endEvent))
        return false;
    const TableChatGroup* state = UserDataSNS::getGroup(tableChatId);
    if (state == nullptr)
        return false;
    // A waiting list counts as news before it is taken; -1 has no slot and falls through.
    if (ChatList::getSlotOfId(state->m_waitLine) >= 0)
        return true;
    // Returns whether the chat has an entry at all and puts its read state in the second argument.
    // A chat without an entry ends the search along its list and is not news.
    const auto isRead = [](int32_t chatId, bool& read) {
        const ChatLineEntry* entry = UserDataSNS::getChatEntry(chatId);
        read = entry != nullptr && entry->read;
        return entry != nullptr;
    };
    for (int16_t done : state->m_lines) {
        if (ChatList::getSlotOfId(done) < 0)
            continue;
        const ChatListRecord* list = ChatList::findRecord(done);
        if (list == nullptr)
            continue;
        bool read = false;
        if (Chat::isEnd(list->startChat) || !isRead(list->startChat, read))
            continue;
        if (!read)
            return true;
        // Along the read chats; each step moves to another chat, and a chain that comes back
        // around stops after as many steps as there are chats.
        int32_t c = list->startChat;
        for (int32_t steps = 0; steps < Chat::kCount; ++steps) {
            const ChatRecord* chat = Chat::isEnd(c) ? nullptr : Chat::findRecord(c);
            if (chat == nullptr)
                break;
            // Invariant of the walk: chat c has been read. A normal successor that is an end or
            // has no entry leaves nothing new on this list.
            const int32_t n = chat->normalSuccessor;
            if (Chat::isEnd(n) || !isRead(n, read))
                break;
            if (read) {
                c = n;
                continue;
            }
            // An unread normal successor is news only if there is no wait successor, or if that
            // one is unread too. For example, with chat 10 read, its normal successor 11 unread
            // and its wait successor 12 read, the walk goes on from 12 and 11 is not reported.
            const int32_t w = chat->waitSuccessor;
            if (w == -1)
                return true;
            if (w == Chat::kEndId || !isRead(w, read))
                break;
            if (!read)
                return true;
            c = w;
        }
    }
    return false;
}

bool TableChat::anyHasNews() {
    for (int32_t row = 0; row < kCount; ++row)
        if (hasNews(getTableChatIdOfRow(row)))
            return true;
    return false;
}

// Adds up the lines of all groups, counting a waiting list as one more, and unlocks as soon as the
// total reaches kAchievementChatLists. Once the achievement is marked, the counting is skipped.
void TableChat::checkAchievement() {
    if (PlatformAchievement::isMarked(kAchievement))
        return;
    int32_t total = 0;
    for (int32_t row = 0; row < kCount; ++row) {
        const TableChatGroup* state = UserDataSNS::getGroup(getTableChatIdOfRow(row));
        if (state == nullptr)
            continue;
        total += int32_t(state->m_lines.size()) + (hasPending(*state) ? 1 : 0);
        if (total >= kAchievementChatLists) {
            PlatformAchievement::unlock(kAchievement);
            return;
        }
    }
}
