// Where the peripheral data tables join the application's loading: the friend reaction levels
// (data-load entry 5), the bonus table (entry 8), the day events (entry 28) and the event shadow
// sets (entry 41) load with the other tables, and the skin-cloth registry is created by its
// loading step. The effect pack, skin-string and skin-cloth data and the five other friend tables
// have no place in the loading; their tables load on request.
#pragma once

#include <cstdint>

inline constexpr int32_t kFriendDataLoadEntry = 5;
inline constexpr int32_t kBonusDataLoadEntry = 8;
inline constexpr int32_t kDayEventDataLoadEntry = 28;
inline constexpr int32_t kEventShadowDataLoadEntry = 41;

// Installs the four data-load entries, the skin-cloth creation step and, as the data-table
// release step, releasePeripheralTables. The executable calls it before the framework starts.
void installPeripheralTableEntries();
// Destroys the peripheral tables (those never created are passed over). Once other tables share
// the data-table release step, that step calls this among their releases.
void releasePeripheralTables();
