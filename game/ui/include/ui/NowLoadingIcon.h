// The loading indicator's display mode: 0 normal, 1 while a save with system data or a finished
// load goes on. The indicator's drawing reads it.
#pragma once

#include <cstdint>

namespace NowLoadingIcon {

void setMode(int32_t mode);
int32_t getMode();

} // namespace NowLoadingIcon
