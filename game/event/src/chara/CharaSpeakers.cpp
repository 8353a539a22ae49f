// The speaker table and its lookups.
#include "event/chara/CharaSpeakers.h"

#include "CharaSpeakersRecords.h"

#include <algorithm>
#include <array>

namespace {

using speakerrecords::SpeakerTable;

// The built-in names: entry i is named by the i-th text of the event characters' name group
// (0x40001 + i), the same text that names character i on the costume screen, so a NAME_ tag of
// the named cast reads as that character's name. The entries past the group stay unnamed.
constexpr int32_t kFirstSpeakerNameText = 0x40001;
constexpr int32_t kSpeakerNameTextCount = 352;

void fillBuiltInEntries(SpeakerTable& table) {
    table.entries.fill(SpeakerEntry{});
    for (int32_t i = 0; i < std::min(kSpeakerNameTextCount, kSpeakerEntryCount); ++i)
        table.entries[size_t(i)].nameTextId = kFirstSpeakerNameText + i;
    table.pairs.clear();
}

} // namespace

namespace speakerrecords {

SpeakerTable& speakerTable() {
    static SpeakerTable table = [] {
        SpeakerTable built;
        fillBuiltInEntries(built);
        return built;
    }();
    return table;
}

} // namespace speakerrecords

namespace {

using speakerrecords::speakerTable;

// Speaker groups: a line said by a group's id is spoken by its members.
struct SpeakerGroup {
    int32_t id;
    std::array<int32_t, 4> members;
};
constexpr SpeakerGroup kSpeakerGroups[] = {{0, {0, -1, -1, -1}}};

} // namespace

void restoreBuiltInSpeakerTable() { fillBuiltInEntries(speakerTable()); }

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
