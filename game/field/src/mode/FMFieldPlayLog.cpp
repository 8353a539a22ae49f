// The record of the player's talks and obtained items.
#include "field/mode/FMFieldPlayLog.h"

#include <array>

namespace {

// All the log's state sits in this one record, so reset can clear it by assigning a fresh one.
// Details are kept for the first talk only; later talks just raise the counters.
struct FieldPlayRecord {
    int32_t talksStarted = 0;
    int32_t talksEnded = 0;
    FMFieldTalkRecord firstTalk;
    std::array<FMFieldObtainedItem, size_t(FMFieldPlayLog::kItemSlots)> items{};
    int32_t itemCount = 0;
    int32_t droppedItems = 0;
};

FieldPlayRecord g_fieldPlay;

// Stays true after the first talk has ended, until a second one starts.
bool inFirstTalk() { return g_fieldPlay.talksStarted == 1; }

} // namespace

namespace FMFieldPlayLog {

void noteTalkStarted(int32_t charaId) {
    if (++g_fieldPlay.talksStarted == 1)
        g_fieldPlay.firstTalk.charaId = charaId;
}

void noteLinesShown(int32_t count) {
    if (inFirstTalk() && count > 0)
        g_fieldPlay.firstTalk.lines += count;
}

void noteChoice(int32_t row) {
    // -1 marks a choice not yet made, so the first row chosen is kept.
    if (inFirstTalk() && g_fieldPlay.firstTalk.choice == -1)
        g_fieldPlay.firstTalk.choice = row;
}

void noteTalkEnded() {
    // Keeps ends from outnumbering starts: with one start and one end, a second end is ignored.
    if (g_fieldPlay.talksEnded >= g_fieldPlay.talksStarted)
        return;
    if (++g_fieldPlay.talksEnded == 1)
        g_fieldPlay.firstTalk.ended = true;
}

void noteItemObtained(int32_t itemId, int32_t count) {
    if (itemId == -1 || count < 1)
        return;
    for (int32_t i = 0; i < g_fieldPlay.itemCount; ++i) {
        FMFieldObtainedItem& item = g_fieldPlay.items[size_t(i)];
        if (item.itemId == itemId) {
            // Saturates rather than wrapping over a long run.
            item.count = count > INT32_MAX - item.count ? INT32_MAX : item.count + count;
            return;
        }
    }
    // Checked after the search, so items already listed still add up when the slots are full. A
    // dropped call counts once, whatever its count: five pieces add 1.
    if (g_fieldPlay.itemCount == kItemSlots) {
        ++g_fieldPlay.droppedItems;
        return;
    }
    g_fieldPlay.items[size_t(g_fieldPlay.itemCount++)] = FMFieldObtainedItem{itemId, count};
}

int32_t getTalksStarted() { return g_fieldPlay.talksStarted; }
int32_t getTalksEnded() { return g_fieldPlay.talksEnded; }
const FMFieldTalkRecord& getFirstTalk() { return g_fieldPlay.firstTalk; }
int32_t getItemCount() { return g_fieldPlay.itemCount; }

const FMFieldObtainedItem* getItem(int32_t index) {
    // The pointer leads into the live record, so later notes and reset change what it shows.
    return index >= 0 && index < g_fieldPlay.itemCount ? &g_fieldPlay.items[size_t(index)] : nullptr;
}

int32_t getDroppedItems() { return g_fieldPlay.droppedItems; }

void reset() { g_fieldPlay = FieldPlayRecord{}; }

} // namespace FMFieldPlayLog
