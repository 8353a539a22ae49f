// The phone's wallpapers: each wallpaper number names three layouts (the wallpaper, the icons and
// the music strip). The number comes from the game save in the field variant and from the system
// data in the extras variant.
#pragma once

#include <cstdint>

namespace freespace {

struct WallpaperLayouts {
    const char* wallpaper;
    const char* icons;
    const char* music;
};

inline constexpr int32_t kWallpaperRows = 11;

// The layouts of a wallpaper number: a number without a wallpaper record (channel_skin.xml), or
// outside 0..10, gives row 0.
const WallpaperLayouts& getWallpaperLayouts(int32_t number);
// The wallpaper number the variant shows (field: the game save's, extras: the system data's).
int32_t getWallpaperNumber(int32_t variant);

} // namespace freespace
