// The battle's view of the encounter table.
#include "battle/data/BtlEncountSource.h"

namespace {

// Forwards encounter lookups to two functions supplied through install; while either pointer is
// null, its lookup reports nothing found, as -1 for a record and null for a row.
btlencount::PickFunction g_pickEncount = nullptr;
btlencount::RowFunction g_encountRow = nullptr;

} // namespace

namespace btlencount {

void install(PickFunction pick, RowFunction row) {
    g_pickEncount = pick;
    g_encountRow = row;
}

int32_t pickRecord(int32_t key) { return g_pickEncount != nullptr ? g_pickEncount(key) : -1; }

const int32_t (*getRecord(int32_t index))[kEncountColumnCount] {
    return g_encountRow != nullptr ? g_encountRow(index) : nullptr;
}

} // namespace btlencount
