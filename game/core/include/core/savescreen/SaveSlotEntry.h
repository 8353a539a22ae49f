// One listed game save file of the file screen: its slot, the caption and detail texts built from
// the file's "Info" section, and the save time the list is sorted by.
#pragma once

#include <cstdint>
#include <string>

// What the slot list shows of a file's "Info" section.
struct SaveSlotInfo {
    // Local time of the save.
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int32_t chapterTextId = 0;
    bool clearData = false;
    std::string playTimeText;
    int64_t saveTime = 0; // seconds; the sort key
};

struct SaveSlotEntry {
    static constexpr size_t kCaptionBytes = 1024;
    static constexpr size_t kDetailBytes = 2048;
    // Longest caption and detail text formatted (a 255-byte text).
    static constexpr size_t kFormattedBytes = 255;
    // Texts of the detail lines: the clear-save heading and the play-time label.
    static constexpr int32_t kTextClearData = 0x440044;
    static constexpr int32_t kTextPlayTime = 0x440043;

    int32_t slot = -1;
    std::string caption;
    std::string detail;
    int64_t saveTime = 0;
};

// "03 : 03/05/2016 14:07:09" in English (language 1), "03 : 2016/03/05 14:07:09" otherwise.
std::string formatSlotCaption(int32_t slot, const SaveSlotInfo& info, int32_t language);
// The chapter (or the clear-save heading) over the play time.
std::string formatSlotDetail(const SaveSlotInfo& info);
// Reads the "Info" section of the file at path into an entry for slot (through the section's
// own values, cleared first); a file without the section (or one that cannot be read) gives zero
// texts and save time 0.
SaveSlotEntry readSlotInfo(const std::u16string& path, int32_t slot);
