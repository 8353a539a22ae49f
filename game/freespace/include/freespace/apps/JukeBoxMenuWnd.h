// The phone's jukebox: the unlocked tracks of the music list by name. Deciding plays the track on
// repeat (and changes the background picture), SQUARE adds it to or removes it from the playlist,
// TRIANGLE fades the music out; leaving resumes the playlist or hands the music back to the field.
// Opening stops the music list and the mode music at once. While the app is open an effect and a
// fixed camera run behind it, and the phone's own music keys are off.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/LocalGameMode.h"
#include "freespace/phone/FreeSpaceApps.h"

struct FreeSpaceProbe;
class BgmListEntry;
class BgmListMgr;

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
}

namespace freespace {

class FSPadConStrID;

class JukeBoxMenuWnd : public LocalGameModeBase {
public:
    static constexpr const char* kFrameLayout = "17_jukebox_list_bg";
    static constexpr const char* kListLayout = "17_jukebox_list_SL";
    static constexpr const char* kItemLayout = "17_jukebox_VL";
    static constexpr const char* kBackgroundLayout = "17_jukebox_bg";
    static constexpr int32_t kBackgroundPictures = 9;
    static constexpr int32_t kEffect = 3125;
    static constexpr int32_t kPlaylistSound = 330;
    static constexpr float kSwitchFade = 0.1f;
    // Button captions.
    static constexpr int32_t kTextPlay = 0x400057;        // STR_MENU_DEFINE_086
    static constexpr int32_t kTextCancel = 0x400040;      // STR_MENU_DEFINE_063
    static constexpr int32_t kTextMove = 0x40003E;        // STR_MENU_DEFINE_061
    static constexpr int32_t kTextAdd = 0x400058;         // STR_MENU_DEFINE_087
    static constexpr int32_t kTextRemove = 0x400070;      // STR_MENU_DEFINE_111
    static constexpr int32_t kTextStop = 0x40006F;        // STR_MENU_DEFINE_110

    enum WindowState : int32_t {
        kStateCaption = 0,
        kStateCaptionIn = 1,
        kStateBackground = 2,
        kStateBackgroundIn = 3,
        kStateActive = 4,
        kStateClosing = 5,
        kStateFinished = 6,
    };
    enum BackgroundState : int32_t { kBackgroundIdle = 0, kBackgroundOut = 1, kBackgroundIn = 2 };

    JukeBoxMenuWnd(LocalGameModeBase* parent, int32_t variant);
    ~JukeBoxMenuWnd() override;
    JukeBoxMenuWnd(const JukeBoxMenuWnd&) = delete;
    JukeBoxMenuWnd& operator=(const JukeBoxMenuWnd&) = delete;

    void term() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    void buildList();
    // Plays the list item's track on repeat; false past the list or for the track already playing.
    bool selectTrack(int32_t item);
    // The music list's change callback: the playing marks follow the entry (-1: nothing plays).
    void markPlaying(int32_t entryIndex);
    void setPlaylistMark(int32_t slot, bool inPlaylist);
    // The slot showing the list item; -1 when none does.
    int32_t findSlotOfItem(int32_t item) const;
    ambrix::AXLayout* getCursorItemLayout() const;

    int32_t getWindowState() const { return m_windowState; }
    int32_t getBackgroundState() const { return m_backgroundState; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getResumeIndex() const { return m_resumeIndex; }
    ambrix::AXLayoutList* getItemList() const { return m_list; }
    ambrix::AXLayout* getBackgroundLayout() const { return m_background; }
    FSPadConStrID* getPad() const { return m_pad; }
    // The background picture drawn last (-1 before the first change).
    int32_t getBackgroundPicture() const { return m_backgroundPicture; }

private:
    // The tests' window into the private state (tests/support/freespace): the listed tracks.
    friend struct ::FreeSpaceProbe;
    void input(float dt);
    void refreshSlots(int32_t previousTop);
    void followViewRoot();
    void showPlayingMarks(ambrix::AXLayout* item, int32_t position);
    void setNewMark(ambrix::AXLayout* item, const BgmListEntry* entry);
    bool playlistKeyOffered() const;
    void handBackMusic();
    vxgl::scl::CAnimatorBase* selectAnimatorOf(int32_t item) const;

    int32_t m_windowState = kStateCaption;
    int32_t m_backgroundState = kBackgroundIdle;
    ambrix::AXLayout* m_frame = nullptr;
    vxgl::scl::CAnimatorBase* m_caption = nullptr;
    vxgl::scl::CAnimatorBase* m_captionOut = nullptr;
    FSPadConStrID* m_pad = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    ambrix::AXLayout* m_background = nullptr;
    vxgl::scl::CAnimatorBase* m_backgroundIn = nullptr;
    vxgl::scl::CAnimatorBase* m_backgroundOut = nullptr;
    int32_t m_cursor = 0;
    // One per item slot, by slot.
    std::vector<vxgl::scl::CAnimatorBase*> m_select;
    std::vector<const BgmListEntry*> m_shown;
    BgmListMgr* m_music = nullptr;
    int32_t m_resumeIndex = -1;
    int32_t m_variant;
    int32_t m_backgroundPicture = -1;
};

// The field's music choice after the jukebox closes with nothing to resume: the field installs it
// while a field world exists (null: none does, nothing is chosen).
using FieldMusicHandBack = void (*)();
void setFieldMusicHandBack(FieldMusicHandBack handBack);

void registerJukeboxApp(bool install = true);

} // namespace freespace
