// The "global" save section: eighteen 32-bit words holding the point a loaded game resumes at on
// the field, the battle and clear counters and a few field values.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

// Where a loaded game resumes on the field.
struct ResumeRecord {
    int32_t fieldMap = -1;
    float angle = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t entryValue = 0;
};

class UserDataGlobal : public UserDataBase {
public:
    static constexpr int32_t kWordCount = 18;
    static constexpr int32_t kResumeWords = 8;
    static constexpr int32_t kCounterLimit = 2147483647;

    const char* getRecordName() const override { return "global"; }
    void write() override;
    // Answers the result of the blob read.
    bool read() override;

    static void storeRecord(const ResumeRecord& record);
    // Words 0 to 7: resume kind (-1 none, 0 stored position), map, angle, x, y, z, 0, entry value.
    static void getResumeBlock(int32_t out[kResumeWords]);

    static void addBattleCount(int32_t n);
    static int32_t getBattleCount();
    static void addBattleWinCount(int32_t n);
    static int32_t getBattleWinCount();
    static void addBattleEscapeCount(int32_t n);
    static int32_t getBattleEscapeCount();
    static void addClearSaveCount(int32_t n);
    static void subClearSaveCount(int32_t n);
    static int32_t getClearSaveCount();
    static void setFieldKindFlag(bool differs);
    static void setAnnihilationValue(int32_t value);
    static int32_t getAnnihilationValue();
    static int32_t getLastFieldDay();
    static void setLastFieldDay(int32_t day);
    static int32_t getWord(int32_t index); // 0 outside 0 to 17
    static void reset();
};
