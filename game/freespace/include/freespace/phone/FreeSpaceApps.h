// The phone's apps by app id: their names, title texts, the candidates each variant of the phone
// offers, and where the app classes plug in. An app registers a creator for its id; the top
// screen builds the app of the chosen icon through it, so the phone does not depend on its apps.
#pragma once

#include <array>
#include <cstdint>

class GameModeManager;
class LocalGameModeBase;

namespace freespace {

enum FreeSpaceAppId : int32_t {
    kAppTableChat = 0,
    kAppJukebox = 1,
    kAppJournal = 2,
    kAppRaising = 3,
    kAppHideAndSeek = 4,
    kAppWallpaper = 5,
    kAppGallery = 6,
    kAppMovie = 7,
    kAppCount = 8,
};

// The phone's two variants: opened from the field, or as the title's extras.
inline constexpr int32_t kVariantField = 1;
inline constexpr int32_t kVariantExtra = 2;

// The grid of icons: 3 columns, 2 rows.
inline constexpr int32_t kIconColumns = 3;
inline constexpr int32_t kIconRows = 2;
inline constexpr int32_t kIconSlots = kIconColumns * kIconRows;

inline constexpr std::array<int32_t, 6> kFieldApps = {kAppTableChat, kAppJukebox,     kAppJournal,
                                                      kAppRaising,   kAppHideAndSeek, kAppWallpaper};
inline constexpr std::array<int32_t, 4> kExtraApps = {kAppGallery, kAppMovie, kAppJukebox, kAppWallpaper};

// The title text of an app (the channel titles follow the app ids); -1 outside the ids.
inline constexpr int32_t kFirstAppTitleText = 0x580001;
inline constexpr int32_t getAppTitleText(int32_t appId) {
    return appId >= 0 && appId < kAppCount ? kFirstAppTitleText + appId : -1;
}
// A short name for logs and the run record; "?" outside the ids.
const char* getAppName(int32_t appId);

// What an app's constructor may take: its parent (the top screen), the variant and the game-mode
// manager that owns the phone.
struct FreeSpaceAppArgs {
    LocalGameModeBase* parent = nullptr;
    int32_t variant = kVariantField;
    GameModeManager* manager = nullptr;
};
// Builds the app (in the User heap, createGameObject) without initialising it; null when it
// cannot.
using FreeSpaceAppCreator = LocalGameModeBase* (*)(const FreeSpaceAppArgs& args);

// Installs (null: removes) the creator of an app id; false outside the ids.
bool registerFreeSpaceApp(int32_t appId, FreeSpaceAppCreator creator);
FreeSpaceAppCreator getFreeSpaceAppCreator(int32_t appId);

} // namespace freespace
