// The speaker table's control that only tests call: entries and pairs of a test's own in place of
// the built-in table (entries past the given ones are empty; pairs naming no entry are dropped).
#include "CharaSpeakersRecords.h"

#include <algorithm>

using speakerrecords::SpeakerTable;
using speakerrecords::speakerTable;

void setSpeakerTable(std::vector<SpeakerEntry> entries, std::vector<SpeakerPair> pairs) {
    SpeakerTable& table = speakerTable();
    entries.resize(size_t(kSpeakerEntryCount));
    std::copy(entries.begin(), entries.end(), table.entries.begin());
    table.pairs.clear();
    for (const SpeakerPair& pair : pairs)
        if (pair.entry >= 0 && pair.entry < kSpeakerEntryCount)
            table.pairs.push_back(pair);
}
