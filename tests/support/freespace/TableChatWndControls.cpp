// The table chat's control that only tests call: the nth screen allocation made to fail.
#include "TableChatWndMgrRecords.h"
#include "freespace/tablechat/TableChatWndMgr.h"

namespace freespace {

using namespace tablechatwndrecords;

void TableChatWndMgr::failScreenAllocation(int32_t nth) {
    g_failCountdown = nth > 0 ? nth : 0;
}

} // namespace freespace
