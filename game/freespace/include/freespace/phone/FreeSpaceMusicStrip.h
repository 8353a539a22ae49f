// The strip at the bottom of the phone naming the music list's playing track, on the music layout
// of the shown wallpaper. The top screen shows the same name on its wallpaper layout.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXLayout.h"

namespace freespace {

// Shows the music list's playing entry on the layout's "music_name" and "17_playback02" panes
// when it differs from lastShown (which it then becomes): no entry empties the name and hides the
// playback mark. applyFormat is passed to the text setter.
void showPlayingMusic(ambrix::AXLayout& layout, int32_t& lastShown, bool applyFormat);

class FreeSpaceMusicStrip {
public:
    static constexpr int32_t kNotShown = -1;
    static constexpr int32_t kLoaded = -2;

    explicit FreeSpaceMusicStrip(int32_t variant) : m_variant(variant) {}

    // Loads the music layout of the variant's wallpaper and shows the playing track.
    void load();
    void refresh() { showPlayingMusic(m_layout, m_lastShown, false); }
    void update(float dt);
    void draw() { m_layout.draw(); }

    ambrix::AXLayout& getLayout() { return m_layout; }
    int32_t getLastShown() const { return m_lastShown; }

private:
    ambrix::AXLayout m_layout;
    int32_t m_lastShown = kNotShown;
    int32_t m_variant;
};

} // namespace freespace
