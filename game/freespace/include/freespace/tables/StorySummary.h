// The story summary table ("Saves/summary/summary.xml"): each entry a title and a text with the
// event span in which it applies. The main menu asks for the summary that applies now.
#pragma once

#include <cstdint>
#include <vector>

class StorySummary {
public:
    static constexpr const char* kFile = "Saves/summary/summary.xml";

    struct Entry {
        int32_t startEvent = -1;
        int32_t endEvent = -1;
        int32_t titleTextId = -1;
        int32_t textTextId = -1;
    };

    // The table, created empty on first use; null only when no memory is left.
    static StorySummary* getInstance();
    static StorySummary* peekInstance();
    static void release();

    // Runs the load steps (one: the XML load); false for a missing or unparsable file, which
    // keeps the entries the table had.
    bool load();
    // The first entry in file order whose span holds (start executed or -1, end not executed or
    // -1); null when none applies.
    const Entry* findCurrent() const;
    const std::vector<Entry>& getEntries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
