// The list apps' reset that only tests call: both run records back to their start.
#include "FreeSpaceListAppsRecords.h"

namespace freespace {

using namespace listapprecords;

void resetListAppRunRecords() {
    g_journalRecord = ListAppRunRecord{};
    g_stuffedRecord = ListAppRunRecord{};
}

} // namespace freespace
