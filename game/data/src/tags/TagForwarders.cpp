// The forwarding tag lookups over the installed item and table-chat lookups.
#include "data/tags/TagForwarders.h"

namespace {

ItemTagLookups g_items;
TableChatTagLookups g_chat;

// An empty tag or a lookup not installed gives -1, the same answer as for no tag, so callers need
// no check of their own.
int32_t forward(TagFindFunction find, const char* tag) {
    if (tag == nullptr || tag[0] == '\0' || find == nullptr)
        return -1;
    return find(tag);
}

const char* forwardName(TagNameFunction name, int32_t value) {
    // Only -1 is stopped here; other negative values reach the installed function. A null name
    // becomes an empty string, so the result can be used as text directly.
    if (value == -1 || name == nullptr)
        return "";
    const char* text = name(value);
    return text != nullptr ? text : "";
}

} // namespace

// Replaces the whole set by copy: a function left null in the new set is no longer available, even
// if it was installed before.
void setItemTagLookups(const ItemTagLookups& lookups) { g_items = lookups; }
void setTableChatTagLookups(const TableChatTagLookups& lookups) { g_chat = lookups; }

int32_t findItemTag(const char* tag) { return forward(g_items.item, tag); }
int32_t findItemCategoryTag(const char* tag) { return forward(g_items.category, tag); }
int32_t findItemUseTag(const char* tag) { return forward(g_items.use, tag); }
int32_t findTableChatTag(const char* tag) { return forward(g_chat.findGroup, tag); }
int32_t findChatLineTag(const char* tag) { return forward(g_chat.findLine, tag); }
int32_t findChatTag(const char* tag) { return forward(g_chat.findChat, tag); }
const char* getTableChatTagName(int32_t value) { return forwardName(g_chat.groupName, value); }
const char* getChatLineTagName(int32_t value) { return forwardName(g_chat.lineName, value); }
const char* getChatTagName(int32_t value) { return forwardName(g_chat.chatName, value); }
