// The calendar's reader that only tests call: the weather of a day of the forecast (0: today;
// unset outside the forecast).
#include "UserDataDateRecords.h"

int32_t UserDataDate::getWeatherAt(int32_t day) {
    return day >= 0 && day <= kForecastDays ? daterecords::state().weather[day] : daterecords::kUnset;
}
