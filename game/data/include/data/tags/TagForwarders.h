// Tag lookups whose tables live with other data: items (the item status table), table-chat
// groups, lines and messages. The owning tables install their lookups here; the forwarders add
// the rule that a null or empty tag is -1. Without an installed lookup every tag is -1 and every
// name the empty text.
#pragma once

#include <cstdint>

using TagFindFunction = int32_t (*)(const char* tag);
using TagNameFunction = const char* (*)(int32_t value);

struct ItemTagLookups {
    TagFindFunction item = nullptr;      // 357 ITEM_ tags
    TagFindFunction category = nullptr;  // 36 ITEM_CATEGORY_ tags
    TagFindFunction use = nullptr;       // 4 ITEM_USE_ tags
};
struct TableChatTagLookups {
    TagFindFunction findGroup = nullptr;  // 19 TABLE_CHAT_ groups
    TagNameFunction groupName = nullptr;
    TagFindFunction findLine = nullptr;  // 502 CHAT_L_ lines
    TagNameFunction lineName = nullptr;
    TagFindFunction findChat = nullptr;  // 1,614 CHAT_ messages
    TagNameFunction chatName = nullptr;
};

// Copies the lookups; a default-constructed set uninstalls.
void setItemTagLookups(const ItemTagLookups& lookups);
void setTableChatTagLookups(const TableChatTagLookups& lookups);

int32_t findItemTag(const char* tag);
int32_t findItemCategoryTag(const char* tag);
int32_t findItemUseTag(const char* tag);
int32_t findTableChatTag(const char* tag);
int32_t findChatLineTag(const char* tag);
int32_t findChatTag(const char* tag);
// The empty text for -1 and for values the lookup does not know.
const char* getTableChatTagName(int32_t value);
const char* getChatLineTagName(int32_t value);
const char* getChatTagName(int32_t value);
