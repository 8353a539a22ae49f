// What the run reports of the player's talks with NPCs and of the items obtained on the field: how
// many talks began and ended, the first talk's NPC, the lines its balloons showed and the first
// choice decided in it, and the obtained items by id, in the order first obtained, with the counts
// asked for (the stock clamps its own). Fixed storage in plain statics: it outlives the field mode
// and holds no block of the framework's heaps, which are gone before statics are destroyed.
#pragma once

#include <cstdint>

struct FMFieldTalkRecord {
    int32_t charaId = -1;
    int32_t lines = 0;
    int32_t choice = -1;  // the row decided, -1 none
    bool ended = false;
};

struct FMFieldObtainedItem {
    int32_t itemId = -1;
    int32_t count = 0;
};

namespace FMFieldPlayLog {

inline constexpr int32_t kItemSlots = 32;

// A talk began with the NPC of that character id; the lines and the choice that follow belong to
// the talk that began last, and only the first talk's are kept.
void noteTalkStarted(int32_t charaId);
void noteLinesShown(int32_t count);
void noteChoice(int32_t row);
void noteTalkEnded();
// Items with an id of -1 or a count below 1 are not recorded; ids beyond the slots are counted in
// getDroppedItems.
void noteItemObtained(int32_t itemId, int32_t count);

int32_t getTalksStarted();
int32_t getTalksEnded();
const FMFieldTalkRecord& getFirstTalk();
int32_t getItemCount();
// Null outside 0 .. getItemCount() - 1.
const FMFieldObtainedItem* getItem(int32_t index);
int32_t getDroppedItems();
void reset();

} // namespace FMFieldPlayLog
