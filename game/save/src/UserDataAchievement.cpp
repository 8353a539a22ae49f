// Goal condition values and NPC message marks.
#include "save/UserDataAchievement.h"

#include <cstring>

namespace {

// One file-wide instance backs the static accessors as well as write() and read(). AchievementBase
// keeps its counters, state and progress in these values, one row per condition.
struct AchievementState {
    int32_t values[UserDataAchievement::kConditionCount][UserDataAchievement::kValuesPerCondition] = {};
    UserDataAchievement::MessageBits messages;
};

AchievementState g_state;

// Both indices are tested separately, so a value index that is too large cannot reach into the
// next condition's row.
bool isSlot(int32_t condition, int32_t index) {
    return condition >= 0 && condition < UserDataAchievement::kConditionCount && index >= 0 &&
           index < UserDataAchievement::kValuesPerCondition;
}

} // namespace

int32_t UserDataAchievement::getValue(int32_t condition, int32_t index) {
    return isSlot(condition, index) ? g_state.values[condition][index] : 0;
}
void UserDataAchievement::setValue(int32_t condition, int32_t index, int32_t value) {
    if (isSlot(condition, index))
        g_state.values[condition][index] = value;
}
// Going through setValue makes an invalid condition a no-op.
void UserDataAchievement::zeroCondition(int32_t condition) {
    for (int32_t i = 0; i < kValuesPerCondition; ++i)
        setValue(condition, i, 0);
}
void UserDataAchievement::setMessageShown(int32_t index) { g_state.messages.set(index); }
bool UserDataAchievement::isMessageShown(int32_t index) { return g_state.messages.test(index); }
int32_t UserDataAchievement::countMessagesShown() { return int32_t(g_state.messages.count()); }

void UserDataAchievement::reset() {
    std::memset(g_state.values, 0, sizeof g_state.values);
    g_state.messages.clear();
}

void UserDataAchievement::write() {
    writeArray("saveSpace", g_state.values, sizeof g_state.values, 4);
    writeBitSetField("message", g_state.messages);
}

bool UserDataAchievement::read() {
    // Clearing first means that values or marks the archive does not supply start at zero instead
    // of carrying over from the game played before.
    reset();
    readArray("saveSpace", g_state.values, sizeof g_state.values, 4, nullptr);
    readBitSetField("message", g_state.messages);
    return true;
}
