// A debugging aid that sums amounts (measured times, say) under 64-bit keys so that a debug
// overlay can show per-key totals. Entries keep the order of their first addition. It draws
// nothing itself and no game code adds to it.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/core/AXSingleton.h"

class DebugTimeCountHud : public ambrix::AXSingleton<DebugTimeCountHud> {
public:
    struct Entry {
        uint64_t key;
        uint32_t total;
        // Additions after the first.
        uint32_t count;
    };

    ~DebugTimeCountHud() override { clear(); }

    // Adds an amount under a key; answers the key's new total.
    uint32_t add(uint64_t key, uint32_t amount);
    void clear() { m_entries.clear(); }
    const std::vector<Entry>& getEntries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
