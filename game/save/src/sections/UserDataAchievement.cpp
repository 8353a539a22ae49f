// Goal condition values and NPC message marks.
#include "save/sections/UserDataAchievement.h"

#include <cstring>

namespace {

// Keeps a small table of values for each goal condition and one bit for each message already
// shown, in a single static state behind static functions. Saving and loading pass that state
// through the section's named fields.
struct AchievementState {
    int32_t values[UserDataAchievement::kConditionCount][UserDataAchievement::kValuesPerCondition] = {};
    UserDataAchievement::MessageBits messages;
};

AchievementState g_achievementState;

bool isSlot(int32_t condition, int32_t index) {
    return condition >= 0 && condition < UserDataAchievement::kConditionCount && index >= 0 &&
           index < UserDataAchievement::kValuesPerCondition;
}

} // namespace

// A pair outside the table reads as 0, and setValue ignores it, so callers need no range check of
// their own.
int32_t UserDataAchievement::getValue(int32_t condition, int32_t index) {
    return isSlot(condition, index) ? g_achievementState.values[condition][index] : 0;
}
void UserDataAchievement::setValue(int32_t condition, int32_t index, int32_t value) {
    if (isSlot(condition, index))
        g_achievementState.values[condition][index] = value;
}
void UserDataAchievement::zeroCondition(int32_t condition) {
    for (int32_t i = 0; i < kValuesPerCondition; ++i)
        setValue(condition, i, 0);
}
void UserDataAchievement::setMessageShown(int32_t index) { g_achievementState.messages.set(index); }
bool UserDataAchievement::isMessageShown(int32_t index) { return g_achievementState.messages.test(index); }
int32_t UserDataAchievement::countMessagesShown() { return int32_t(g_achievementState.messages.count()); }

void UserDataAchievement::reset() {
    std::memset(g_achievementState.values, 0, sizeof g_achievementState.values);
    g_achievementState.messages.clear();
}

void UserDataAchievement::write() {
    // Field names and element size must match those in read, or saved values will not find their
    // way back.
    writeArray("saveSpace", g_achievementState.values, sizeof g_achievementState.values, 4);
    writeBitSetField("message", g_achievementState.messages);
}

bool UserDataAchievement::read() {
    // Cleared first so that nothing from the game played before stays where the archive supplies
    // no value.
    reset();
    readArray("saveSpace", g_achievementState.values, sizeof g_achievementState.values, 4, nullptr);
    readBitSetField("message", g_achievementState.messages);
    return true;
}
