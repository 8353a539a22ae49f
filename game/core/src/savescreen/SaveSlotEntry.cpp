// Caption and detail texts of the listed save files.
#include "core/savescreen/SaveSlotEntry.h"

#include <cstdio>

#include "ambrix/language/LanguageSetting.h"
#include "data/text/TextTable.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFiles.h"
#include "save/sections/UserDataInfo.h"

namespace {

// Turns a save file into the texts and sort time of one list row. readSlotInfo() loads the file's
// "Info" section, copies the values out of the shared UserDataInfo, and hands them to the two
// formatters. Both formatters cut their result to kFormattedBytes.
std::string bounded(const char* text) { return std::string(text).substr(0, SaveSlotEntry::kFormattedBytes); }

} // namespace

std::string formatSlotCaption(int32_t slot, const SaveSlotInfo& info, int32_t language) {
    char date[128];
    // English puts month and day before the year; every other language starts with the year.
    if (language == ambrix::kLanguageEnglish)
        std::snprintf(date, sizeof date, "%02d/%02d/%04d %02d:%02d:%02d", info.month, info.day, info.year, info.hour,
                      info.minute, info.second);
    else
        std::snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d:%02d", info.year, info.month, info.day, info.hour,
                      info.minute, info.second);
    char caption[SaveSlotEntry::kFormattedBytes + 1];
    // Slot 7 gives "07 : " followed by the date.
    std::snprintf(caption, sizeof caption, "%02d : %s", slot, date);
    return bounded(caption);
}

std::string formatSlotDetail(const SaveSlotInfo& info) {
    char detail[SaveSlotEntry::kFormattedBytes + 1];
    // A clear save shows the clear-data text in place of the chapter's; the play time follows on
    // the second line either way.
    if (info.clearData)
        std::snprintf(detail, sizeof detail, "%s \n%s : %s", TextTable::getText(SaveSlotEntry::kTextClearData),
                      TextTable::getText(SaveSlotEntry::kTextPlayTime), info.playTimeText.c_str());
    else
        std::snprintf(detail, sizeof detail, "%s\n%s : %s", TextTable::getText(info.chapterTextId),
                      TextTable::getText(SaveSlotEntry::kTextPlayTime), info.playTimeText.c_str());
    return bounded(detail);
}

SaveSlotEntry readSlotInfo(const std::u16string& path, int32_t slot) {
    SaveSlotInfo info;
    {
        SaveDataManager manager(nullptr);
        // UserDataInfo is shared by all reads. Without this, a file that fills nothing in could
        // show the values of the slot read before it.
        UserDataInfo::clear();
        readGameFile(path, manager.gameBuffer());
        manager.loadSection(kSaveListGame, "Info");
        const SaveLocalTime time = UserDataInfo::getSaveTime();
        info.year = time.year;
        info.month = time.month;
        info.day = time.day;
        info.hour = time.hour;
        info.minute = time.minute;
        info.second = time.second;
        info.chapterTextId = UserDataInfo::getChapterTextId();
        info.clearData = UserDataInfo::isClearData();
        info.playTimeText = UserDataInfo::getPlayTimeText();
        // Kept apart from the date fields because the file screen sorts its rows by this single
        // value.
        info.saveTime = UserDataInfo::getSaveTime64();
    }
    SaveSlotEntry entry;
    entry.slot = slot;
    entry.caption = formatSlotCaption(slot, info, ambrix::getLanguage());
    entry.detail = formatSlotDetail(info);
    entry.saveTime = info.saveTime;
    return entry;
}
