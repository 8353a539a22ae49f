// What the phone's home screen shows: the wallpaper layout (band, app title, music name) and the
// icon layout (up to six app icons with their highlight), for the apps the variant offers.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/layout/AXLayout.h"

namespace vxgl::scl {
class CAnimatorBase;
}

namespace freespace {

class FreeSpaceTopScreen {
public:
    explicit FreeSpaceTopScreen(int32_t variant) : m_variant(variant) {}

    // Loads both layouts of the variant's wallpaper, picks the apps to show, fills the icon slots,
    // puts the cursor on the first and starts the highlight. The music name is shown at the next
    // draw (setup may run on the loader thread, and the music list belongs to the game thread).
    void setup();
    // Highlights slot index and shows the title of its app.
    void setCursor(int32_t index);
    void playBand(bool in);
    void showIcons(bool visible);
    void refreshMusicName();
    void update(float dt);
    void draw();

    const std::vector<int32_t>& getShownApps() const { return m_shownApps; }
    // The app id in a slot, -1 for an empty or invalid slot.
    int32_t getShownApp(int32_t index) const {
        return index >= 0 && size_t(index) < m_shownApps.size() ? m_shownApps[size_t(index)] : -1;
    }
    int32_t getVariant() const { return m_variant; }
    ambrix::AXLayout& getWallpaperLayout() { return m_wallpaper; }
    ambrix::AXLayout& getIconLayout() { return m_icons; }

private:
    ambrix::AXLayout m_wallpaper;
    ambrix::AXLayout m_icons;
    std::vector<int32_t> m_shownApps;
    int32_t m_lastMusic = -1;
    int32_t m_variant;
    vxgl::scl::CAnimatorBase* m_highlight = nullptr;
};

} // namespace freespace
