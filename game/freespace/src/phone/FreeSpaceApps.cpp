// The phone's app registry and wallpaper table.
#include "freespace/phone/FreeSpaceApps.h"

#include "freespace/phone/FreeSpaceWallpapers.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataSNS.h"

namespace freespace {

namespace {

// Maps app ids to the functions that create the apps, and wallpaper numbers to the layouts that
// the home screen and the music strip load. The creator table starts out null and is filled by
// registration; a lookup gives null for an empty slot or a bad id, so callers test before they
// call. Wallpaper numbers come from the save and are checked before they index the table.
std::array<FreeSpaceAppCreator, kAppCount> g_creators{};

constexpr const char* kAppNames[kAppCount] = {"chat",     "jukebox",   "journal", "raising",
                                              "hide-and-seek", "wallpaper", "gallery", "movie"};

// The row index is the wallpaper number, so the order matters. Rows may share layouts: the last
// two are alike.
constexpr WallpaperLayouts kWallpapers[kWallpaperRows] = {
    {"17_freespe_top_00", "17_freespe_top_channel00", "17_freespe_top_music_00"},
    {"17_freespe_top_01", "17_freespe_top_channel00", "17_freespe_top_music_01"},
    {"17_freespe_top_02", "17_freespe_top_channel00", "17_freespe_top_music_02"},
    {"17_freespe_top_03", "17_freespe_top_channel00", "17_freespe_top_music_03"},
    {"17_freespe_top_04", "17_freespe_top_channel01", "17_freespe_top_music_04"},
    {"17_freespe_top_05", "17_freespe_top_channel01", "17_freespe_top_music_05"},
    {"17_freespe_top_06", "17_freespe_top_channel01", "17_freespe_top_music_06"},
    {"17_freespe_top_07", "17_freespe_top_channel01", "17_freespe_top_music_07"},
    {"17_freespe_top_08", "17_freespe_top_channel02", "17_freespe_top_music_04"},
    {"17_freespe_top_00", "17_freespe_top_channel01", "17_freespe_top_music_04"},
    {"17_freespe_top_00", "17_freespe_top_channel01", "17_freespe_top_music_04"},
};

} // namespace

const char* getAppName(int32_t appId) { return appId >= 0 && appId < kAppCount ? kAppNames[appId] : "?"; }

bool registerFreeSpaceApp(int32_t appId, FreeSpaceAppCreator creator) {
    if (appId < 0 || appId >= kAppCount)
        return false;
    g_creators[size_t(appId)] = creator;
    return true;
}

FreeSpaceAppCreator getFreeSpaceAppCreator(int32_t appId) {
    return appId >= 0 && appId < kAppCount ? g_creators[size_t(appId)] : nullptr;
}

const WallpaperLayouts& getWallpaperLayouts(int32_t number) {
    // The table is only read here (it may be asked from the top screen's loader thread).
    const FreeSpaceXml* tables = FreeSpaceXml::peekInstance();
    // A number needs both a skin record and a row. With 5 records, number 7 falls back to row 0
    // although row 7 exists; without the tables every number does.
    const bool hasRecord = tables != nullptr && number >= 0 && size_t(number) < tables->getSkins().size();
    if (!hasRecord || number >= kWallpaperRows)
        number = 0;
    return kWallpapers[number];
}

int32_t getWallpaperNumber(int32_t variant) {
    return variant == kVariantExtra ? SystemData::getOpSkin() : UserDataSNS::getSkin();
}

} // namespace freespace
