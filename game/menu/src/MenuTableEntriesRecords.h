// The menus' data-load entries and save services step that MenuTableEntries.cpp keeps. Private to
// the menus: the install walks the entries and installs the services, and the tests' reset
// (tests/support/menu) withdraws both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/dataload/DataLoadTable.h"

namespace menutablerecords {

struct TableEntry {
    int32_t index;
    DataLoadTable::Entry load;
    DataLoadTable::Release release;
};

extern const TableEntry kTableEntries[];
extern const size_t kTableEntriesCount;

// Installs the menus' save section services (library, recipes, downloadable music, fragments),
// or withdraws them.
void installServices(bool install);

} // namespace menutablerecords
