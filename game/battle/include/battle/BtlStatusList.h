// A battle character's status effects as the turn and action code reads them: entries of a status
// kind with two values. The effects' running, stacking and expiry grow on this list.
#pragma once

#include <cstdint>
#include <vector>

struct BtlStatusEntry {
    int32_t kind = -1;
    int32_t value = 0;
    int32_t value2 = 0;
};

class BtlStatusList {
public:
    // Adds an entry, or replaces the values of the entry of that kind.
    void add(int32_t kind, int32_t value, int32_t value2 = 0);
    void remove(int32_t kind);
    void clear() { m_entries.clear(); }
    // Drops every entry but those of one kind.
    void keepOnly(int32_t kind);
    const BtlStatusEntry* find(int32_t kind) const;
    bool has(int32_t kind) const { return find(kind) != nullptr; }
    // Runs the effects by a number of wait units.
    void advance(float units) { m_advancedUnits += units; }
    float getAdvancedUnits() const { return m_advancedUnits; }
    const std::vector<BtlStatusEntry>& getEntries() const { return m_entries; }

private:
    std::vector<BtlStatusEntry> m_entries;
    float m_advancedUnits = 0.0f;
};
