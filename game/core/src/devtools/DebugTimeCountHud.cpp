/*
 * Keeps a running total per key, found by linear search, and returns that total after each
 * addition.
 */
#include "core/devtools/DebugTimeCountHud.h"

uint32_t DebugTimeCountHud::add(uint64_t key, uint32_t amount) {
    for (Entry& entry : m_entries)
        if (entry.key == key) {
            ++entry.count;
            entry.total += amount;
            return entry.total;
        }
    m_entries.push_back(Entry{key, amount, 0});
    return amount;
}
