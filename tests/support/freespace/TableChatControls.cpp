// The table chat group selects' readers that only tests call: the shared cursor row and first
// shown row.
#include "TableChatRecords.h"

#include "freespace/tablechat/TableChatGroupSelect.h"

namespace freespace {

int32_t TableChatGroupSelect::getSharedCursor() {
    return tablechatrecords::g_cursor;
}
int32_t TableChatGroupSelect::getSharedTop() {
    return tablechatrecords::g_top;
}

} // namespace freespace
