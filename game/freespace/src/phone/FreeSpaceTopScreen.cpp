// What the phone's home screen shows.
#include "freespace/phone/FreeSpaceTopScreen.h"

#include <cstdio>
#include <string>

#include "data/screens/LayoutList.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/phone/FreeSpaceMusicStrip.h"
#include "freespace/phone/FreeSpaceWallpapers.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"

namespace freespace {

namespace {

// Chooses the apps that the home screen offers and shows them on two layouts, one for the
// wallpaper with its texts and one for the icons. setup has to run first: it loads both layouts
// and fills the app list that the cursor and the icons index by slot. After that, update advances
// the animations, and draw refreshes the track name before drawing, so a change of track shows in
// the same frame.
constexpr const char* kAppIconList = "freepsace_app_icon";
constexpr float kBandSpeed = 2.5f;

// A field app is offered once the start event of its channel has run (or when it has none). An
// app without a channel record (a short channel.xml) is not offered.
bool isFieldAppAvailable(int32_t appId) {
    const FreeSpaceXml* tables = FreeSpaceXml::peekInstance();
    const FreeSpaceChannelRecord* channel = tables != nullptr ? tables->getChannel(appId) : nullptr;
    return channel != nullptr && (channel->startEvent == -1 || UserDataEvent::isExecuted(channel->startEvent));
}

template <class... Args>
std::string paneName(const char* format, Args... args) {
    // Slot 3 with "freespe_top_icon_%04d" gives "freespe_top_icon_0003". snprintf cuts a name
    // after 63 characters, so a longer pane name would no longer match.
    char name[64];
    std::snprintf(name, sizeof name, format, args...);
    return name;
}

} // namespace

void FreeSpaceTopScreen::setup() {
    const WallpaperLayouts& layouts = getWallpaperLayouts(getWallpaperNumber(m_variant));
    m_wallpaper.load(layouts.wallpaper);
    m_icons.load(layouts.icons);

    m_shownApps.clear();
    if (m_variant == kVariantExtra) {
        m_shownApps.assign(kExtraApps.begin(), kExtraApps.end());
    } else {
        // The order of kFieldApps becomes the slot order, and an app that is not available leaves
        // no gap: if the second is missing, the third takes slot 1.
        for (int32_t appId : kFieldApps)
            if (isFieldAppAvailable(appId))
                m_shownApps.push_back(appId);
    }

    const LayoutList* lists = LayoutList::getInstance();
    for (int32_t slot = 0; slot < kIconSlots; ++slot) {
        const std::string icon = paneName("freespe_top_icon_%04d", slot);
        const int32_t appId = getShownApp(slot);
        // A negative id means that the slot has no app, so its icon and its null pane are hidden.
        if (appId < 0) {
            setPaneVisibleByName(&m_icons, icon.c_str(), false);
            setPaneVisibleByName(&m_icons, paneName("Null_icon_%04d", slot).c_str(), false);
            continue;
        }
        setPaneVisibleByName(&m_icons, icon.c_str(), true);
        const char* texture = lists != nullptr ? lists->findPath(kAppIconList, appId) : nullptr;
        setPaneTextureByName(&m_icons, icon.c_str(), texture);
    }
    // This must follow the filling of m_shownApps, because the title text is looked up from the
    // app in slot 0.
    setCursor(0);
    m_highlight = m_icons.createAnimator("top_channel_hilight");
    playAnimator(m_highlight, 1.0f, true, true);
    // The playing track's name is in place before the first frame is drawn.
    m_lastMusic = FreeSpaceMusicStrip::kLoaded;
    refreshMusicName();
}

// Each slot has a highlighted and an unselected pane, and exactly one of the two is shown. An
// index outside the slots leaves them all unselected.
void FreeSpaceTopScreen::setCursor(int32_t index) {
    for (int32_t slot = 0; slot < kIconSlots; ++slot) {
        setPaneVisibleByName(&m_icons, paneName("17_icon_hilight_%04d", slot).c_str(), slot == index);
        setPaneVisibleByName(&m_icons, paneName("17_icon_noselect_%04d", slot).c_str(), slot != index);
    }
    if (vxgl::scl::CPaneBase* title = m_wallpaper.findPane("tex_text"))
        setPaneTextId(title, getAppTitleText(getShownApp(index)), true);
}

void FreeSpaceTopScreen::playBand(bool in) {
    const char* name = in ? "top_obi_in" : "top_obi_out";
    // The animator is created on first use and found again by name later, so repeated openings do
    // not add more.
    if (m_wallpaper.findAnimator(name) == nullptr)
        m_wallpaper.createAnimator(name);
    playAnimationExclusive(&m_wallpaper, name, kBandSpeed, false, true);
}

void FreeSpaceTopScreen::showIcons(bool visible) { setPaneVisibleByName(&m_icons, "Root_icon", visible); }

void FreeSpaceTopScreen::refreshMusicName() { showPlayingMusic(m_wallpaper, m_lastMusic, true); }

void FreeSpaceTopScreen::update(float dt) {
    m_wallpaper.update(dt);
    m_icons.update(dt);
}

void FreeSpaceTopScreen::draw() {
    refreshMusicName();
    m_wallpaper.draw();
    m_icons.draw();
}

} // namespace freespace
