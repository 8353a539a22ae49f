// The phone's music strip.
#include "freespace/phone/FreeSpaceMusicStrip.h"

#include "freespace/music/BgmListMgr.h"
#include "freespace/phone/FreeSpaceWallpapers.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"

namespace freespace {

// Shows the playing track's name and the playback mark on a layout, for the strip and for the home
// screen. lastShown is the caller's note of the index shown last, and the panes are touched only
// when it changes; callers set it to kLoaded after loading a layout to force the first refresh. An
// entry that cannot be used is shown like silence.
void showPlayingMusic(ambrix::AXLayout& layout, int32_t& lastShown, bool applyFormat) {
    const BgmListMgr* music = BgmListMgr::exists() ? BgmListMgr::get() : nullptr;
    const int32_t playing = music != nullptr ? music->getCurrentIndex() : -1;
    if (playing == lastShown)
        return;
    lastShown = playing;
    const BgmListEntry* entry = music != nullptr && playing >= 0 ? music->getEntry(playing) : nullptr;
    if (entry == nullptr) {
        setPaneTextId(layout.findPane("music_name"), -1, applyFormat);
        setPaneVisibleByName(&layout, "17_playback02", false);
    } else {
        setPaneTextId(layout.findPane("music_name"), entry->getNameTextId(), applyFormat);
        setPaneVisibleByName(&layout, "17_playback02", true);
    }
}

void FreeSpaceMusicStrip::load() {
    m_layout.load(getWallpaperLayouts(getWallpaperNumber(m_variant)).music);
    m_lastShown = kLoaded;
    refresh();
}

void FreeSpaceMusicStrip::update(float dt) {
    refresh();
    m_layout.update(dt);
}

} // namespace freespace
