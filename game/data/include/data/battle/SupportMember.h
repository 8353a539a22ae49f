// The twelve support members (index 0 to 11): the fixed per-member rows the program carries (tag,
// unlock event, battle status entries) and guarded lookups into the party data's support records.
// Every lookup checks the index and answers a fixed default outside 0..11.
#pragma once

#include <cstdint>

#include "data/battle/PartyData.h"

inline constexpr int32_t kSupportStatusEntryWidth = 5;

class SupportMember {
public:
    static bool isValid(int32_t index) { return index >= 0 && index < kSupportMemberCount; }
    // The party data's support record, or the default record (recoveryTurn 999).
    static const SupportDataRecord& getData(int32_t index);
    // The member's parameter table in the party data; null outside the loaded tables.
    static const SupportParamTable* getParam(int32_t index);
    // The member's status entries, ended by an entry whose first value is -1; the empty list
    // (only the end entry) outside 0..11.
    static const int32_t (*getStatusEntries(int32_t index))[kSupportStatusEntryWidth];
    // "SUPPORT_" + the member's name, or "MissingNumber".
    static const char* getTag(int32_t index);
    // The first index whose record has this character; -1 when none.
    static int32_t findByChara(int32_t charaId);
    static int32_t getCharaId(int32_t index);
    // The second value of the first status entry (20 + 2 x index), or -1.
    static int32_t getStatusId(int32_t index);
    // The text of the member's full name; the empty text outside the table.
    static const char* getFullName(int32_t index);
    // True when the index is valid and its unlock event has run.
    static bool isUnlocked(int32_t index);
};
