// The item lists the field hands around: what a gimmick gives, what the item states put into the
// stock and what the item log shows, as {item id, count} entries in order.
#pragma once

#include <vector>

#include "field/hud/FMItemLog.h"

using FMItemEntry = FMItemLogRecord;
using FMItemList = std::vector<FMItemEntry>;
