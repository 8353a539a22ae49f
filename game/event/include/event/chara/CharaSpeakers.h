// The speaker table of the message windows: 482 entries that name and colour a speaker, and the
// pairs that tie an entry to the character who speaks under it. The speech balloons, the message
// log and the menus name a speaker through it; getCharaNameTextId asks it before the character
// database. The table a run starts with is built in: entry i is named by the cast's name text
// 0x40001 + i (the names the costume screen shows, for the first 352 entries), the rest unnamed,
// and no pair ties an entry to a character, so characters are named from the database.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

inline constexpr int32_t kSpeakerEntryCount = 482;

struct SpeakerEntry {
    // Text id of the speaker's name (text group 4); -1 none.
    int32_t nameTextId = -1;
    int32_t reservedA = -1;
    int32_t reservedB = 0;
    Vector4 nameColor{255.0f, 255.0f, 255.0f, 255.0f};
};

// Entry index -> the character it names (-1 none).
struct SpeakerPair {
    int32_t entry = -1;
    int32_t charaId = -1;
};

// Replaces the table: entries beyond 482 are ignored, missing ones stay unnamed; pairs whose
// entry lies outside 0..481 are dropped.
void setSpeakerTable(std::vector<SpeakerEntry> entries, std::vector<SpeakerPair> pairs);
// Back to the built-in names.
void restoreBuiltInSpeakerTable();
// Null outside 0..481.
const SpeakerEntry* getSpeakerEntry(int32_t index);
// The entry of the first pair (in table order) naming the character; -1 for -1 and ids without one.
int32_t findSpeakerIndex(int32_t charaId);
// The name text id of the character's entry, -1 when none.
int32_t getSpeakerNameTextId(int32_t charaId);
int32_t getSpeakerNameTextIdAt(int32_t index);
// The characters who speak a line said by id: the members of id's speaker group, else id itself.
void expandSpeakerGroup(int32_t charaId, std::vector<int32_t>& out);
