// Where the battle reads the encounter table from: the table belongs to the field, which installs
// its look-ups here when it starts. Until then (and in a battle built without a field) no row is
// found, so a chain encounter finds no next wave.
#pragma once

#include <cstdint>

// Columns of an encounter-table row.
inline constexpr int32_t kEncountColumnCount = 19;

namespace btlencount {

// A random row whose first column equals key, or -1.
using PickFunction = int32_t (*)(int32_t key);
// The row at an index, or null outside the table.
using RowFunction = const int32_t (*(*)(int32_t index))[kEncountColumnCount];

void install(PickFunction pick, RowFunction row);
int32_t pickRecord(int32_t key);
const int32_t (*getRecord(int32_t index))[kEncountColumnCount];

} // namespace btlencount
