// The support members' fixed rows: tag, unlock event (EVENT_ value) and status entries.
#include "data/battle/SupportMember.h"

#include "../text/TableTagLookups.h"
#include "data/story/EventExecutedQuery.h"

namespace {

using StatusEntry = int32_t[kSupportStatusEntryWidth];
// The status-effect kind every support member grants.
constexpr int32_t kSupportStatusKind = 18;
// Each support member owns two consecutive status ids counted from here: index 0 has 20 and 21,
// index 3 has 26 and 27.
constexpr int32_t kFirstSupportStatus = 20;

struct SupportMemberRow {
    int32_t unlockEvent;
    StatusEntry status[3];
};

// Builds the two status entries from the index, so a row's index argument must equal its position
// in kSupportMembers. The third entry, with kind -1, marks the end of the list.
constexpr SupportMemberRow makeRow(int32_t unlockEvent, int32_t index) {
    return SupportMemberRow{unlockEvent,
                            {{kSupportStatusKind, kFirstSupportStatus + 2 * index, 1, 0, 0},
                             {kSupportStatusKind, kFirstSupportStatus + 2 * index + 1, 1, 0, 0},
                             {-1, 0, 0, 0, 0}}};
}

// By support index, the order of the SUPPORT_ tag table.
constexpr SupportMemberRow kSupportMembers[kSupportMemberCount] = {
    makeRow(32, 0),  makeRow(202, 1), makeRow(7, 2),   makeRow(164, 3), makeRow(194, 4),  makeRow(194, 5),
    makeRow(183, 6), makeRow(21, 7),  makeRow(54, 8),  makeRow(72, 9),  makeRow(172, 10), makeRow(104, 11),
};

constexpr const char* kMissingSupportTag = "MissingNumber";
// Holds just the end mark, so a caller walking the entries of an invalid index stops at once.
constexpr StatusEntry kNoStatusEntries[1] = {{-1, 0, 0, 0, 0}};
constexpr SupportDataRecord kDefaultSupportData{};

} // namespace

// Falls back to the default record when the index is invalid, the party data is absent or the row
// is not loaded, so callers can read fields without a null check.
const SupportDataRecord& SupportMember::getData(int32_t index) {
    if (isValid(index))
        if (const PartyData* party = PartyData::getInstance())
            if (const SupportDataRecord* record = party->getSupportData(index))
                return *record;
    return kDefaultSupportData;
}

const SupportParamTable* SupportMember::getParam(int32_t index) {
    const PartyData* party = PartyData::getInstance();
    return party != nullptr ? party->getSupportParam(index) : nullptr;
}

// Returns a pointer to the first entry with no count; callers have to stop at the entry whose kind
// is -1.
const int32_t (*SupportMember::getStatusEntries(int32_t index))[kSupportStatusEntryWidth] {
    return isValid(index) ? kSupportMembers[index].status : kNoStatusEntries;
}

const char* SupportMember::getTag(int32_t index) {
    return isValid(index) ? getTagName(TagGroup::Support, index, kMissingSupportTag) : kMissingSupportTag;
}

int32_t SupportMember::findByChara(int32_t charaId) {
    // -1 is no character: it must not match the default record of a member not loaded.
    if (charaId < 0)
        return -1;
    // Searches in index order, so the lowest index wins if two rows name the same character.
    for (int32_t index = 0; index < kSupportMemberCount; ++index)
        if (getData(index).charaId == charaId)
            return index;
    return -1;
}

int32_t SupportMember::getCharaId(int32_t index) { return getData(index).charaId; }

// Gives the first of the member's two status ids, for instance 26 for index 3; the second is one
// higher.
int32_t SupportMember::getStatusId(int32_t index) { return isValid(index) ? kSupportMembers[index].status[0][1] : -1; }

const char* SupportMember::getFullName(int32_t index) {
    return isValid(index) ? getTableText(getData(index).fullNameTextId) : "";
}

// Members 4 and 5 share event 194, so they unlock together.
bool SupportMember::isUnlocked(int32_t index) {
    return isValid(index) && isEventExecuted(kSupportMembers[index].unlockEvent);
}
