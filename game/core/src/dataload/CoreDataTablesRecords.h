// The core data tables' data-load entries that CoreDataTables.cpp installs: each entry's index,
// load and release. Private to the core: the install walks them, and the tests' reset
// (tests/support/core) withdraws them between cases.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/dataload/DataLoadTable.h"

namespace coretablerecords {

struct CoreTableEntry {
    int32_t index;
    DataLoadTable::Entry load;
    DataLoadTable::Release release;
};

extern const CoreTableEntry kCoreTables[];
extern const size_t kCoreTablesCount;

} // namespace coretablerecords
