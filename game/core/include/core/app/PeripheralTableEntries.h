// Where the peripheral data tables join the application's loading: the friend reaction levels
// (data-load entry 5), the bonus table (entry 8), the day events (entry 28) and the event shadow
// sets (entry 41) load with the other tables and are released with them; the skin-cloth registry
// is created by its loading step and released with the event shadow sets. The effect pack,
// skin-string and skin-cloth data and the five other friend tables have no place in the loading:
// their tables load on request, and those that exist then go with the event shadow sets too.
#pragma once

#include <cstdint>

inline constexpr int32_t kFriendDataLoadEntry = 5;
inline constexpr int32_t kBonusDataLoadEntry = 8;
inline constexpr int32_t kDayEventDataLoadEntry = 28;
inline constexpr int32_t kEventShadowDataLoadEntry = 41;

// Installs the four data-load entries with their releases and the skin-cloth creation step. The
// executable calls it before the application starts.
void installPeripheralTableEntries();
