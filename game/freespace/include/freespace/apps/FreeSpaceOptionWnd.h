// The phone's wallpaper change app: a carousel of wallpaper pictures (at most seven slots, the
// second one showing the cursor's wallpaper). Deciding another wallpaper stores it at once (the
// game save's in the field variant, the system data's in the extras variant), fades the screen to
// black, rebuilds the home screen and the music strip with it and fades back.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/LocalGameMode.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/screen/FSPadConStrID.h"
#include "freespace/tables/FreeSpaceXml.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
}

namespace freespace {

class FreeSpaceOptionWnd : public LocalGameModeBase {
public:
    static constexpr const char* kLayoutName = "17_wallpaper_change";
    static constexpr int32_t kSlotCount = 7;
    static constexpr float kFadeSeconds = 0.3f;
    // Contrast overlay modes: to black, back from black.
    static constexpr int32_t kContrastBlackOut = 2;
    static constexpr int32_t kContrastBlackIn = 3;

    enum State : int32_t {
        kStateOpen = 0,
        kStateOpening = 1,
        kStateStartCursor = 2,
        kStateInput = 3,
        kStateStopCursor = 4,
        kStateSettle = 5,
        kStateFadeOut = 6,
        kStateRebuild = 7,
        kStateFadeIn = 8,
        kStateTurning = 9,
        kStateClosing = 10,
        kStateClosed = 11,
    };

    FreeSpaceOptionWnd(LocalGameModeBase* parent, int32_t variant);
    ~FreeSpaceOptionWnd() override;
    FreeSpaceOptionWnd(const FreeSpaceOptionWnd&) = delete;
    FreeSpaceOptionWnd& operator=(const FreeSpaceOptionWnd&) = delete;

    void init() override;
    void term() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    int32_t getState() const { return m_state; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getCurrentWallpaper() const { return m_current; }
    const std::vector<ChannelSkinRecord>& getWallpapers() const { return m_wallpapers; }
    // The list position slot i of the carousel shows (-1 past the wallpapers).
    int32_t slotPosition(int32_t slot) const;
    ambrix::AXLayout* getLayout() const { return m_layout; }
    FSPadConStrID* getPad() const { return m_pad; }

private:
    void input();
    void refreshSlots();
    bool isTopScreenParent() const;

    int32_t m_variant;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    FSPadConStrID* m_pad = nullptr;
    vxgl::scl::CAnimatorBase* m_cursorLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_turnRight = nullptr;
    vxgl::scl::CAnimatorBase* m_turnLeft = nullptr;
    int32_t m_cursor = 0;
    int32_t m_current = -1;
    int32_t m_state = kStateOpen;
    std::vector<ChannelSkinRecord> m_wallpapers;
};

// What the last wallpaper change of the run did, for the run's summary: the wallpaper in use when
// the app opened and the one in use when it closed. Plain storage: it outlives the heaps.
struct WallpaperRunRecord {
    bool recorded = false;
    int32_t variant = 0;
    int32_t from = -1;
    int32_t to = -1;
};
const WallpaperRunRecord& getWallpaperRunRecord();
void resetWallpaperRunRecord();

// Installs (false: removes) the app's creator for its app id.
void registerWallpaperApp(bool install = true);

} // namespace freespace
