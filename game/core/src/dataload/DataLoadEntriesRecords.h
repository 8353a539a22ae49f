// The data-load entries of the tables without a library of their own, which DataLoadEntries.cpp
// installs: each entry's index, load and release. Private to the core: the install walks them, and
// the tests' reset (tests/support/core) withdraws them between cases.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/dataload/DataLoadTable.h"

namespace dataloadentryrecords {

struct EntryInstall {
    int32_t index;
    DataLoadTable::Entry entry;
    DataLoadTable::Release release;
};

extern const EntryInstall kEntries[];
extern const size_t kEntriesCount;

} // namespace dataloadentryrecords
