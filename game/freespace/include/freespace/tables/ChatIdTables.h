// The table chat's three id tables: table chats (19), chat lists (502) and chats (1,614). The data
// files name them by tag ("TABLE_CHAT_GROUP_01", "CHAT_L_PRIVATE_03_007", "CHAT_PRIVATE_01_001_A");
// the code works with small integer ids. Each table is a constant list of {name, id} rows scanned
// in row order. Table-chat and chat-list ids equal their rows; chat ids do not (they are stored in
// save files and must never change): use the id -> row look-up to index per-chat arrays.
//
// Chat id 1613 ("CHAT_END", the last row) marks the end of a chat chain, like -1.
#pragma once

#include <cstdint>

namespace TableChat {
inline constexpr int32_t kCount = 19;
// Row -> id; -1 outside 0..18.
int32_t getTableChatIdOfRow(int32_t row);
// Id -> first row holding it; -1 when none.
int32_t getSlotOfChatId(int32_t id);
// Name -> id; -1 for null, empty or unknown names (exact, case-sensitive).
int32_t findChatTag(const char* name);
// Id -> name; the empty text for -1 and unknown ids.
const char* getChatTagName(int32_t id);
// The face texture number of a character in the table-chat windows; -1 for no face.
int32_t getFaceNo(int32_t charaId);
} // namespace TableChat

namespace ChatList {
inline constexpr int32_t kCount = 502;
int32_t getIdOfSlot(int32_t row);
int32_t getSlotOfId(int32_t id);
int32_t findTag(const char* name);
const char* getTagName(int32_t id);
} // namespace ChatList

namespace Chat {
inline constexpr int32_t kCount = 1614;
inline constexpr int32_t kEndId = 1613;
// Whether a chat id ends a chain (-1 or "CHAT_END").
inline bool isEnd(int32_t id) { return id == -1 || id == kEndId; }
int32_t getIdOfSlot(int32_t row);
int32_t getSlotOfId(int32_t id);
int32_t findTag(const char* name);
const char* getTagName(int32_t id);
} // namespace Chat

// Installs (false: removes) the three name look-ups behind the data tables' tag forwarders and the
// save data's master lists (table chats and chats in row order, chat-list id -> row).
void installChatIdTables(bool install);
