// The table chat's delivery and unread rules: when a chat list arrives in a table chat, how long
// a conversation waits for the player (days counted at each entry into the heroine's room, field
// map 89), when it completes without the player, which table chats have news, and the platform
// achievement for 50 conversations received. The rules read the free-space tables and the table
// chat state of the save data; missing records, unknown ids and missing save states make every
// rule skip silently.
#pragma once

#include <cstdint>

#include "freespace/tables/ChatIdTables.h"
#include "freespace/tables/FreeSpaceXml.h"

namespace TableChat {
inline constexpr int32_t kWaitingRoomMap = 89;
inline constexpr int32_t kPollEvent = 36;
inline constexpr int32_t kAchievement = 41;
inline constexpr int32_t kAchievementChatLists = 50;

// Linear scans in file order; null when nothing matches or the key is negative.
const freespace::TableChatGroupRecord* findRecord(int32_t tableChatId);
const freespace::TableChatGroupRecord* findRecordOfTalkTopic(int32_t talkTopic);

bool isChatListAvailable(const freespace::ChatListRecord* chatList);
// Makes the chat list the table chat's pending one (a forced delivery replaces a pending list
// without completing it); completes it at once when none of its chats waits days.
void deliver(const freespace::ChatListRecord* chatList, bool force);
void deliverChatList(int32_t chatListId, bool force);
void deliverTalkTopicChatList(int32_t talkTopic, bool force);
// At most one new chat list per table chat without a pending one.
void pollDeliveries();
// The low 8 bits of the first non-negative "waitMaxDay" of the list's chats; 255 for none.
int32_t getWaitLimit(int32_t chatListId);
void onFieldMapEntered(int32_t fieldMapId);
void onEventExecuted(int32_t eventId);
// A pending chat list, or an unread chat along the read path of a completed one.
bool hasNews(int32_t tableChatId);
// Whether any of the 19 table chats has news (the field HUD's badge), in row order.
bool anyHasNews();
void checkAchievement();
} // namespace TableChat

namespace ChatList {
const freespace::ChatListRecord* findRecord(int32_t chatListId);
const freespace::ChatListRecord* findRecordOfTalkTopic(int32_t talkTopic);
} // namespace ChatList

namespace Chat {
const freespace::ChatRecord* findRecord(int32_t chatId);
} // namespace Chat
