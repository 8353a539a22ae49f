// Slot description block of a save.
#include "save/sections/UserDataInfo.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "ambrix/language/LanguageSetting.h"

namespace {

// Holds the description of a save slot: title, play time and date as text, the save time in two
// forms, a chapter text id and the clear flag. The block is written and read as raw bytes, so its
// layout is the stored format. Setters fill the shared block, and the text getters return pointers
// into it, whose contents change with the next setter, clear() or read().
struct InfoBlock {
    char title[UserDataInfo::kTextBytes];
    char playTimeText[UserDataInfo::kTextBytes];
    char dateText[UserDataInfo::kTextBytes];
    SaveLocalTime saveTime;
    int32_t chapterTextId;
    int32_t isClearData;
    int64_t saveTime64;
};
// Catches a changed size or padding at compile time. Swapping two fields of equal size would pass
// unnoticed and still alter the stored format.
static_assert(sizeof(InfoBlock) == UserDataInfo::kBlockBytes);
static_assert(sizeof(SaveLocalTime) == 16);

InfoBlock g_infoBlock = {};

// Null gives an empty text, and a long one is cut to kTextBytes - 1 characters plus the ending
// zero. Going through "%s" keeps percent signs in the text literal. The source must not overlap
// dest, which snprintf does not allow.
void copyText(char (&dest)[UserDataInfo::kTextBytes], const char* text) {
    std::snprintf(dest, sizeof dest, "%s", text != nullptr ? text : "");
}

// Text bytes from a file may fill a buffer without an ending zero, and the getters hand these
// buffers out as C strings.
void terminateTexts() {
    g_infoBlock.title[UserDataInfo::kTextBytes - 1] = 0;
    g_infoBlock.playTimeText[UserDataInfo::kTextBytes - 1] = 0;
    g_infoBlock.dateText[UserDataInfo::kTextBytes - 1] = 0;
}

void formatMonthFirst() {
    const SaveLocalTime& t = g_infoBlock.saveTime;
    std::snprintf(g_infoBlock.dateText, sizeof g_infoBlock.dateText, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year,
                  t.hour, t.minute, t.second);
}

} // namespace

void UserDataInfo::clear() { g_infoBlock = InfoBlock{}; }
void UserDataInfo::setTitle(const char* text) { copyText(g_infoBlock.title, text); }
const char* UserDataInfo::getTitle() { return g_infoBlock.title; }
void UserDataInfo::setPlayTimeText(const char* text) { copyText(g_infoBlock.playTimeText, text); }
const char* UserDataInfo::getPlayTimeText() { return g_infoBlock.playTimeText; }

// Hours are not wrapped, and three digits are only their minimum width: 3725 seconds give
// 001:02:05, 3600000 give 1000:00:00. Negative times count as 0.
void UserDataInfo::setPlayTimeSeconds(int32_t seconds) {
    seconds = seconds < 0 ? 0 : seconds;
    std::snprintf(g_infoBlock.playTimeText, sizeof g_infoBlock.playTimeText, "%03d:%02d:%02d", int(seconds / 3600),
                  int(seconds / 60 % 60), int(seconds % 60));
}

void UserDataInfo::setChapterTextId(int32_t id) { g_infoBlock.chapterTextId = id; }
int32_t UserDataInfo::getChapterTextId() { return g_infoBlock.chapterTextId; }
void UserDataInfo::setClearData(bool clear) { g_infoBlock.isClearData = clear ? 1 : 0; }
bool UserDataInfo::isClearData() { return g_infoBlock.isClearData != 0; }
int64_t UserDataInfo::getSaveTime64() { return g_infoBlock.saveTime64; }
SaveLocalTime UserDataInfo::getSaveTime() { return g_infoBlock.saveTime; }

void UserDataInfo::stampSaveTime(const SaveLocalTime& localTime, int64_t epochSeconds) {
    g_infoBlock.saveTime = localTime;
    g_infoBlock.saveTime64 = epochSeconds;
    // Reads the time from the block, so it must follow the assignment above. The stamped text is
    // month first in every language.
    formatMonthFirst();
}

void UserDataInfo::stampSaveTime(const SaveLocalTime& localTime) {
    stampSaveTime(localTime, int64_t(std::time(nullptr)));
}

// Rebuilds the text from saveTime for the current language and overwrites the stored one, so a
// later write() saves this order.
const char* UserDataInfo::formatDateText() {
    if (ambrix::getLanguage() == ambrix::kLanguageEnglish) {
        formatMonthFirst();
    } else {
        const SaveLocalTime& t = g_infoBlock.saveTime;
        std::snprintf(g_infoBlock.dateText, sizeof g_infoBlock.dateText, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month,
                      t.day, t.hour, t.minute, t.second);
    }
    return g_infoBlock.dateText;
}

void UserDataInfo::write() { writeBytes(&g_infoBlock, sizeof g_infoBlock, 4); }

bool UserDataInfo::read() {
    // A short record fills the beginning of the block; the rest reads as 0, not as what the
    // previous save or slot left there.
    g_infoBlock = InfoBlock{};
    readBytes(&g_infoBlock, sizeof g_infoBlock, 4);
    // Has to follow readBytes, which can overwrite the ending zeros.
    terminateTexts();
    return true;
}
