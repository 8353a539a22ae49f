// The status-effect list.
#include "battle/BtlStatusList.h"

#include <algorithm>

// Holds the status entries in the order they were added, and adding a kind that is already there
// overwrites its two values in place instead of making a second entry.
void BtlStatusList::add(int32_t kind, int32_t value, int32_t value2) {
    for (BtlStatusEntry& entry : m_entries) {
        if (entry.kind == kind) {
            entry.value = value;
            entry.value2 = value2;
            return;
        }
    }
    m_entries.push_back(BtlStatusEntry{kind, value, value2});
}

void BtlStatusList::remove(int32_t kind) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [kind](const BtlStatusEntry& e) { return e.kind == kind; }),
                    m_entries.end());
}

// The inverse of remove: if the kind is absent, the list ends up empty.
void BtlStatusList::keepOnly(int32_t kind) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [kind](const BtlStatusEntry& e) { return e.kind != kind; }),
                    m_entries.end());
}

// The pointer leads into the list's own storage, so a later add, remove or keepOnly can invalidate
// it.
const BtlStatusEntry* BtlStatusList::find(int32_t kind) const {
    for (const BtlStatusEntry& entry : m_entries)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}
