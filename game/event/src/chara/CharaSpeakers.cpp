// The speaker table and its lookups.
#include "event/chara/CharaSpeakers.h"

#include <algorithm>
#include <array>

namespace {

// The entries are fixed storage: the table is first used in the middle of a game (the first
// balloon), when operator new serves the framework's heap, and a block of that heap must not
// outlive it in a static.
struct SpeakerTable {
    std::array<SpeakerEntry, size_t(kSpeakerEntryCount)> entries{};
    std::vector<SpeakerPair> pairs;
};

SpeakerTable& speakerTable() {
    static SpeakerTable table;
    return table;
}

// Speaker groups: a line said by a group's id is spoken by its members.
struct SpeakerGroup {
    int32_t id;
    std::array<int32_t, 4> members;
};
constexpr SpeakerGroup kSpeakerGroups[] = {{0, {0, -1, -1, -1}}};

} // namespace

void setSpeakerTable(std::vector<SpeakerEntry> entries, std::vector<SpeakerPair> pairs) {
    SpeakerTable& table = speakerTable();
    entries.resize(size_t(kSpeakerEntryCount));
    std::copy(entries.begin(), entries.end(), table.entries.begin());
    table.pairs.clear();
    for (const SpeakerPair& pair : pairs)
        if (pair.entry >= 0 && pair.entry < kSpeakerEntryCount)
            table.pairs.push_back(pair);
}

const SpeakerEntry* getSpeakerEntry(int32_t index) {
    if (index < 0 || index >= kSpeakerEntryCount)
        return nullptr;
    return &speakerTable().entries[size_t(index)];
}

int32_t findSpeakerIndex(int32_t charaId) {
    if (charaId == -1)
        return -1;
    for (const SpeakerPair& pair : speakerTable().pairs)
        if (pair.charaId == charaId)
            return pair.entry;
    return -1;
}

int32_t getSpeakerNameTextIdAt(int32_t index) {
    const SpeakerEntry* entry = getSpeakerEntry(index);
    return entry != nullptr ? entry->nameTextId : -1;
}

int32_t getSpeakerNameTextId(int32_t charaId) {
    return getSpeakerNameTextIdAt(findSpeakerIndex(charaId));
}

void expandSpeakerGroup(int32_t charaId, std::vector<int32_t>& out) {
    out.clear();
    for (const SpeakerGroup& group : kSpeakerGroups) {
        if (group.id != charaId)
            continue;
        for (int32_t member : group.members)
            if (member != -1)
                out.push_back(member);
    }
    if (out.empty())
        out.push_back(charaId);
}
