// Resume point, counters and field values of a play-through.
#include "save/sections/UserDataGlobal.h"

#include <algorithm>
#include <cstring>

namespace {

// Stores a play-through's resume point, counters and field values in one array of 32-bit words.
// The numbers below are positions in that array, and write() saves it as a single blob without
// field names, so moving a number changes the meaning of existing saves. Floats are kept as their
// bit patterns, and the adding methods share one clamped routine.
enum Word : int32_t {
    kResumeKind = 0,
    kResumeMap = 1,
    kResumeAngle = 2,
    // Takes three words: x at 3, y at 4 and z at 5. storeRecord() leaves word 6 as it was.
    kResumeX = 3,
    kResumeEntry = 7,
    kBattles = 8,
    kBattlesWon = 9,
    kBattlesEscaped = 10,
    kClearSaves = 11,
    kFieldKindFlag = 12,
    kAnnihilation = 13,
    kLastFieldDay = 14,
    kResetMark = 15,
};
constexpr int32_t kResetMarkValue = 1000;

// Kind and map start at -1, as after reset(); the mark in word 15 is put there by reset().
int32_t g_words[UserDataGlobal::kWordCount] = {-1, -1};

// Copies the bits instead of converting the number: 1.0f becomes 1065353216, not 1. Whoever reads
// the word must copy the bits back in the same way.
int32_t floatAsWord(float f) {
    int32_t word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

// Works in 64 bits so that the sum cannot overflow before it is limited. At two below the limit,
// adding 5 gives the limit; a counter of 3 with n = -5 ends at 0.
void addCounter(int32_t index, int32_t n) {
    int32_t& word = g_words[index];
    const int64_t sum = int64_t(word) >= int64_t(UserDataGlobal::kCounterLimit) - n
                            ? int64_t(UserDataGlobal::kCounterLimit)
                            : int64_t(word) + n;
    word = int32_t(std::clamp<int64_t>(sum, 0, UserDataGlobal::kCounterLimit));
}

} // namespace

void UserDataGlobal::storeRecord(const ResumeRecord& record) {
    g_words[kResumeKind] = 0;
    g_words[kResumeMap] = record.fieldMap;
    g_words[kResumeAngle] = floatAsWord(record.angle);
    g_words[kResumeX] = floatAsWord(record.x);
    g_words[kResumeX + 1] = floatAsWord(record.y);
    g_words[kResumeX + 2] = floatAsWord(record.z);
    g_words[kResumeEntry] = record.entryValue;
}

// Copies the leading words as they are, so angle and position arrive as float bits; out needs room
// for kResumeWords words.
void UserDataGlobal::getResumeBlock(int32_t out[kResumeWords]) { std::memcpy(out, g_words, kResumeWords * 4); }

void UserDataGlobal::addBattleCount(int32_t n) { addCounter(kBattles, n); }
int32_t UserDataGlobal::getBattleCount() { return g_words[kBattles]; }
void UserDataGlobal::addBattleWinCount(int32_t n) { addCounter(kBattlesWon, n); }
int32_t UserDataGlobal::getBattleWinCount() { return g_words[kBattlesWon]; }
void UserDataGlobal::addBattleEscapeCount(int32_t n) { addCounter(kBattlesEscaped, n); }
int32_t UserDataGlobal::getBattleEscapeCount() { return g_words[kBattlesEscaped]; }
void UserDataGlobal::addClearSaveCount(int32_t n) { addCounter(kClearSaves, n); }
// Stops at 0: taking 5 from 2 leaves 0.
void UserDataGlobal::subClearSaveCount(int32_t n) {
    g_words[kClearSaves] = int32_t(std::max<int64_t>(int64_t(g_words[kClearSaves]) - n, 0));
}
int32_t UserDataGlobal::getClearSaveCount() { return g_words[kClearSaves]; }
void UserDataGlobal::setFieldKindFlag(bool differs) { g_words[kFieldKindFlag] = differs ? 1 : 0; }
void UserDataGlobal::setAnnihilationValue(int32_t value) { g_words[kAnnihilation] = value; }
int32_t UserDataGlobal::getAnnihilationValue() { return g_words[kAnnihilation]; }
int32_t UserDataGlobal::getLastFieldDay() { return g_words[kLastFieldDay]; }
void UserDataGlobal::setLastFieldDay(int32_t day) { g_words[kLastFieldDay] = day; }
int32_t UserDataGlobal::getWord(int32_t index) { return index >= 0 && index < kWordCount ? g_words[index] : 0; }

void UserDataGlobal::reset() {
    // Clears all words first; the three values that are not zero must be set after it.
    std::memset(g_words, 0, sizeof g_words);
    g_words[kResumeKind] = -1;
    g_words[kResumeMap] = -1;
    g_words[kResetMark] = kResetMarkValue;
}

void UserDataGlobal::write() { writeBlob(g_words, sizeof g_words, 4); }
// Passes on the result of readBlob, so a caller can tell when the blob was not read.
bool UserDataGlobal::read() { return readBlob(g_words, sizeof g_words, 4, nullptr); }
