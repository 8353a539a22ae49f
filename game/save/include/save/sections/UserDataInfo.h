// The "Info" save section: the description of a save shown in the slot list (chapter text, play
// time text, save date text and stamp), written last in every game archive as one block of 776
// 32-bit elements. Texts are always terminated inside their 1,024 bytes, also when read from a
// file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/archive/UserDataBase.h"

// Local time of a save: year, month, day of the week, day, hour, minute, second, millisecond.
struct SaveLocalTime {
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class UserDataInfo : public UserDataBase {
public:
    static constexpr size_t kTextBytes = 1024;
    static constexpr uint32_t kBlockBytes = 3104;

    const char* getRecordName() const override { return "Info"; }
    void write() override;
    bool read() override;

    static void clear();
    static void setTitle(const char* text);
    static const char* getTitle();
    static void setPlayTimeText(const char* text);
    static const char* getPlayTimeText();
    // Formats "%03d:%02d:%02d" of hours, minutes and seconds.
    static void setPlayTimeSeconds(int32_t seconds);
    static void setChapterTextId(int32_t id);
    static int32_t getChapterTextId();
    static void setClearData(bool clear);
    static bool isClearData();
    static int64_t getSaveTime64();
    static SaveLocalTime getSaveTime();
    // Stamps the save with localTime and epochSeconds (seconds since 1 January 1970).
    static void stampSaveTime(const SaveLocalTime& localTime, int64_t epochSeconds);
    // The same at the current time of the system clock.
    static void stampSaveTime(const SaveLocalTime& localTime);
    // Rewrites the date text for the language in use (month first for English, year first else).
    static const char* formatDateText();
};
