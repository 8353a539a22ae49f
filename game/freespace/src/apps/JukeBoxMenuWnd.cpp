// The phone's jukebox app.
#include "freespace/apps/JukeBoxMenuWnd.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/core/GraphicsSettings.h"
#include "camera/Camera.h"
#include "camera/effect/EffectCreateParam.h"
#include "camera/effect/EffectManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/BgmRequest.h"
#include "data/sound/SeRequest.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/phone/FreeSpaceTop.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "freespace/screen/FSPadConStrID.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/math/Random.h"

namespace freespace {

namespace {

// Lists the unlocked music tracks, plays the chosen one and edits the playlist, all within a
// window that opens and closes in timed steps. The constructor silences the field music, builds
// the layouts and calls buildList, which fills m_shown; m_cursor is a position in that vector, not
// an entry index. Each update advances the layouts, the music and the window state, while animate
// passes pad input on only in the active state. Cancelling starts the closing state, which waits
// for the background to leave, hands the music back and finishes. The pointer below is shared by
// all instances and is called when the playlist cannot take over.
FieldMusicHandBack g_fieldMusicHandBack = nullptr;

constexpr const char* kNameOff = "music_name_off_0001";
constexpr const char* kNameOn = "music_name_on_0001";
constexpr const char* kPlaying = "17_playback01_0001";
constexpr const char* kPlayingUnderCursor = "17_playback02_0001";
constexpr const char* kNotInPlaylist = "17_playlist01_0001";
constexpr const char* kInPlaylist = "17_playlist02_0001";
constexpr const char* kInPlaylistUnderCursor = "17_playlist03_0001";
constexpr const char* kNewLabel = "17_text_new";

LocalGameModeBase* createJukeboxApp(const FreeSpaceAppArgs& args) {
    return createGameObject<JukeBoxMenuWnd>(args.parent, args.variant);
}

vxgl::scl::CPaneBase* rootOf(ambrix::AXLayout* layout) { return layout != nullptr ? layout->getPane(0) : nullptr; }

void playOnceFromStart(vxgl::scl::CAnimatorBase* animator) { playAnimator(animator, 1.0f, false, true); }

// Back to the first frame, applied at once, then played once.
void replay(vxgl::scl::CAnimatorBase* animator) {
    stopAnimatorAt(animator, false, true);
    playOnceFromStart(animator);
}

// A name that the event table does not know gives a negative tag and counts as not run, so
// isExecuted never sees a negative number from here.
bool eventHasRun(const char* name) {
    const int32_t event = findTag(TagGroup::Event, name);
    return event >= 0 && UserDataEvent::isExecuted(event);
}

} // namespace

// Null is accepted and means that nothing is called; handBackMusic checks for it before the call.
void setFieldMusicHandBack(FieldMusicHandBack handBack) { g_fieldMusicHandBack = handBack; }

// Passing false puts a null factory in the app's place, so the same call both adds and withdraws
// the app.
void registerJukeboxApp(bool install) {
    registerFreeSpaceApp(kAppJukebox, install ? &createJukeboxApp : nullptr);
}

// The order matters here. The list needs both of its layouts loaded, m_select needs the list's
// slot count, and buildList needs the list, the music manager and the pad in place, since it
// writes to all three. Each object is checked for null, so a failed creation leaves that part out
// and the rest still runs.
JukeBoxMenuWnd::JukeBoxMenuWnd(LocalGameModeBase* parent, int32_t variant)
    : LocalGameModeBase(parent), m_variant(variant) {
    m_listLayout = createGameObject<ambrix::AXLayout>();
    m_itemLayout = createGameObject<ambrix::AXLayout>();
    m_frame = createGameObject<ambrix::AXLayout>();
    if (m_listLayout != nullptr)
        m_listLayout->load(kListLayout);
    if (m_itemLayout != nullptr)
        m_itemLayout->load(kItemLayout);
    if (m_frame != nullptr) {
        m_frame->load(kFrameLayout);
        m_caption = m_frame->createAnimator("caption");
        m_captionOut = m_frame->createAnimator("caption_out");
    }
    if (m_listLayout != nullptr && m_itemLayout != nullptr)
        m_list = ambrix::AXLayoutList::create(m_listLayout, m_itemLayout);
    if (m_list != nullptr) {
        m_list->setVisible(true);
        m_list->setTopIndex(0);
        // One highlight animator for each slot, indexed by slot and not by row or track. The
        // entries stay null until buildList creates them.
        m_select.assign(size_t(m_list->getSlotCount()), nullptr);
    }

    m_music = BgmListMgr::get();
    if (m_music != nullptr) {
        // Kept for handBackMusic, which returns to this track on closing if it is still in the
        // playlist.
        m_resumeIndex = m_music->getCurrentIndex();
        // The callback holds a bare this pointer, so term must remove it before the window is
        // gone. It keeps the playing marks right when the manager changes track by itself.
        m_music->setChangeCallback([this](int32_t entry) { markPlaying(entry); });
        m_music->stop(false);
    }
    SoundUtil::stopBgm(SoundUtil::kFieldBgmChannel);

    // The pad has to exist before buildList, which gives it its row count and cursor. Created
    // later, it would miss both.
    m_pad = createGameObject<FSPadConStrID>();
    buildList();
    if (m_pad != nullptr) {
        using ambrix::AXPadController;
        m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextPlay);
        m_pad->setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
        m_pad->setOption(AXPadController::kOptionWrapVertical, true);
        m_pad->setOption(AXPadController::kOptionWrapHorizontal, false);
        // A page is as long as the visible part of the list, so the pad's scroll top and the
        // list's rows agree.
        m_pad->setPageSize(m_list != nullptr ? m_list->getSlotCount() : 0);
    }

    m_background = createGameObject<ambrix::AXLayout>();
    if (m_background != nullptr) {
        m_background->load(kBackgroundLayout);
        m_backgroundIn = m_background->createAnimator("bg");
        m_backgroundOut = m_background->createAnimator("bg_out");
        m_background->loadExternal(kBackgroundLayout);
    }

    if (GameModeFreeSpace* phone = GameModeFreeSpace::fromRoot(getRoot())) {
        if (EffectManager* effects = phone->getEffectManager()) {
            effects->acquireFreeGroup();
            effects->createEffect(kEffect, EffectCreateParam{});
        }
        if (Camera* camera = phone->getModeCamera()) {
            // Both sizes are converted before dividing, because an integer division would drop the
            // fraction: 1280 by 720 would give 1 in place of about 1.78.
            const float aspect = float(ambrix::getScreenWidth()) / float(ambrix::getScreenHeight());
            ambrix::setCameraView(camera->getCamera(), Vector3(0.0f, 100.0f, 1000.0f), Vector3(0.0f, 50.0f, 0.0f),
                                  Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.61086524f, 8.0f, 10000.0f, aspect, 1.0f);
            camera->updateMatrices(true, true);
        }
        // Held for the lifetime of the window; the destructor lifts it again.
        phone->setMusicKeysSuspended(true);
    }
}

JukeBoxMenuWnd::~JukeBoxMenuWnd() {
    if (GameModeFreeSpace* phone = GameModeFreeSpace::fromRoot(getRoot()))
        phone->setMusicKeysSuspended(false);
    term();
}

// Destroys the objects the window created and clears every pointer to them. The animators are only
// set to null, as they were made by the layouts destroyed just before. The music manager is not
// owned here: it merely loses the callback.
void JukeBoxMenuWnd::term() {
    // The list goes before the handles it was made from.
    destroyGameObject(m_list);
    m_list = nullptr;
    for (ambrix::AXLayout** layout : {&m_listLayout, &m_itemLayout, &m_frame, &m_background}) {
        destroyGameObject(*layout);
        *layout = nullptr;
    }
    m_caption = m_captionOut = m_backgroundIn = m_backgroundOut = nullptr;
    destroyGameObject(m_pad);
    m_pad = nullptr;
    m_select.clear();
    m_shown.clear();
    if (m_music != nullptr)
        m_music->removeChangeCallback();
    m_music = nullptr;
}

// Turns a position in m_shown into a slot number, or -1 when the item is out of view. The list's
// own lookup takes a row counted from the top of the view: with top 5 and 8 slots, item 7 is row
// 2, while item 4 gives row -1 and item 13 gives row 8, both rejected.
int32_t JukeBoxMenuWnd::findSlotOfItem(int32_t item) const {
    if (m_list == nullptr || item < 0)
        return -1;
    const int32_t row = item - int32_t(m_list->getTopIndex());
    return row >= 0 && row < m_list->getSlotCount() ? m_list->findSlotOfItem(row) : -1;
}

// The list wants a row within the view, hence the subtraction of the top index.
ambrix::AXLayout* JukeBoxMenuWnd::getCursorItemLayout() const {
    if (m_list == nullptr)
        return nullptr;
    return m_list->getItemLayout(m_cursor - int32_t(m_list->getTopIndex()));
}

// Gives null for an item out of view or a slot without an animator. The result depends on the
// current top index, so ask for the old row's animator before scrolling.
vxgl::scl::CAnimatorBase* JukeBoxMenuWnd::selectAnimatorOf(int32_t item) const {
    const int32_t slot = findSlotOfItem(item);
    return slot >= 0 && size_t(slot) < m_select.size() ? m_select[size_t(slot)] : nullptr;
}

// Places the root of the row layout where the frame has its marker pane. It is called again during
// the opening and closing states, so that the rows keep up with the frame's animation.
void JukeBoxMenuWnd::followViewRoot() {
    vxgl::scl::CPaneBase* place = m_frame != nullptr ? m_frame->findPane("Root_viewlayout") : nullptr;
    vxgl::scl::CPaneBase* root = rootOf(m_itemLayout);
    if (place != nullptr && root != nullptr)
        root->setPosition(place->getPosition());
}

// Selects the tracks to show, then binds them to the visible rows and resets the cursor. The
// tracks must be collected first, because the list, the pad and the loops below all depend on
// their number.
void JukeBoxMenuWnd::buildList() {
    followViewRoot();
    if (m_itemLayout != nullptr)
        m_itemLayout->update(0.0f);
    m_shown.clear();
    const bool everyTrack = SystemData::getFlagRecord0();
    const int32_t slots = m_list != nullptr ? m_list->getSlotCount() : 0;
    if (m_music != nullptr)
        for (int32_t index = 0; index < BgmListMgr::kEntryCount; ++index) {
            const BgmListEntry* entry = m_music->getEntry(index);
            if (entry == nullptr)
                continue;
            // The system-wide flag lists every entry. Otherwise an entry needs its event: the
            // extra variant looks in the system data, the other variants in the user's event
            // record.
            const bool listed = everyTrack || (m_variant == kVariantExtra ? SystemData::isEventRecorded(entry->getEventId())
                                                                          : UserDataEvent::isExecuted(entry->getEventId()));
            if (!listed)
                continue;
            // Only an entry that was never listed becomes new. One already known or in the
            // playlist keeps its state when the list is built again.
            if (entry->getState() == BgmListEntry::kNotListed)
                m_music->setEntryState(index, BgmListEntry::kNew);
            // The pointers belong to the music manager. Skipped entries make positions and entry
            // indices differ: if entries 0, 2 and 5 are listed, position 1 is entry 2.
            m_shown.push_back(entry);
        }
    // The list binds its rows to items once it knows how many there are.
    if (m_list != nullptr) {
        m_list->setScrollBar(m_frame != nullptr ? m_frame->findPane("scroll_base") : nullptr,
                             m_frame != nullptr ? m_frame->findPane("scroll_slider") : nullptr, slots);
        m_list->setItemCount(int32_t(m_shown.size()));
    }
    // With 3 tracks and 8 slots this binds 3 rows, with 40 tracks it binds 8. Without a list slots
    // is 0, so the body never runs with a null m_list. Positions serve as rows here because the
    // view starts at top index 0.
    for (int32_t position = 0; position < std::min(int32_t(m_shown.size()), slots); ++position) {
        const BgmListEntry* entry = m_shown[size_t(position)];
        const int32_t slot = m_list->findSlotOfItem(position);
        ambrix::AXLayout* item = m_list->getItemLayout(position);
        if (item == nullptr || slot < 0)
            continue;
        // An animator is created once for a slot and then reused, whichever track the slot shows
        // later.
        if (m_select[size_t(slot)] == nullptr)
            m_select[size_t(slot)] = item->createAnimator("select");
        setPaneTextId(item->findPane(kNameOff), entry->getNameTextId(), true);
        setPaneTextId(item->findPane(kNameOn), entry->getNameTextId(), true);
        restartPaneTextScroll(item->findPane(kNameOff));
        // The cursor starts on the first row, so only that row needs its highlighted name
        // restarted.
        if (position == 0)
            restartPaneTextScroll(item->findPane(kNameOn));
        const bool playing = m_music != nullptr && m_music->getCurrentIndex() == entry->getIndex();
        setPaneVisibleByName(item, kPlaying, playing);
        setPaneVisibleByName(item, kPlayingUnderCursor, playing);
        setNewMark(item, entry);
    }
    // Slots past the tracks get their highlight animation too.
    for (int32_t row = int32_t(m_shown.size()); row < slots; ++row) {
        const int32_t slot = m_list->findSlotOfItem(row);
        if (slot >= 0 && m_select[size_t(slot)] == nullptr)
            if (ambrix::AXLayout* item = m_list->getItemLayout(row))
                m_select[size_t(slot)] = item->createAnimator("select");
    }
    m_cursor = 0;
    if (m_pad != nullptr) {
        // The pad gets at least one row, even when no track is listed. The cursor then stays at 0,
        // and code that uses it as an index must compare it with the size of m_shown.
        m_pad->setRows(std::max(int32_t(m_shown.size()), 1), kTextMove);
        m_pad->setCursor(0);
    }
    // This runs after the cursor reset because setPlaylistMark compares each row with m_cursor to
    // choose the pane.
    for (int32_t row = 0; row < std::min(int32_t(m_shown.size()), slots); ++row)
        setPlaylistMark(m_list->findSlotOfItem(row), m_shown[size_t(row)]->getState() == BgmListEntry::kInPlaylist);
}

void JukeBoxMenuWnd::setNewMark(ambrix::AXLayout* item, const BgmListEntry* entry) {
    setPaneVisibleByName(item, kNewLabel, entry != nullptr && entry->getState() == BgmListEntry::kNew);
}

// Shows exactly one of three panes: not in the playlist, in it, or in it and under the cursor. The
// list offers layouts by row, so the row is found by searching for the one that maps to the given
// slot.
void JukeBoxMenuWnd::setPlaylistMark(int32_t slot, bool inPlaylist) {
    if (m_list == nullptr || slot < 0 || slot >= m_list->getSlotCount())
        return;
    // The slot's row is its item's place in the view.
    ambrix::AXLayout* item = nullptr;
    int32_t itemIndex = -1;
    for (int32_t row = 0; row < m_list->getSlotCount(); ++row)
        if (m_list->findSlotOfItem(row) == slot) {
            item = m_list->getItemLayout(row);
            itemIndex = m_list->getItemIndex(row);
            break;
        }
    if (item == nullptr)
        return;
    const bool underCursor = itemIndex == m_cursor;
    setPaneVisibleByName(item, kNotInPlaylist, !inPlaylist);
    setPaneVisibleByName(item, kInPlaylist, inPlaylist && !underCursor);
    setPaneVisibleByName(item, kInPlaylistUnderCursor, inPlaylist && underCursor);
}

// Takes an entry index, not a position. An entry that is not listed, or -1 for no music, leaves
// position at -1 and hides the marks on every row.
void JukeBoxMenuWnd::markPlaying(int32_t entryIndex) {
    int32_t position = -1;
    for (size_t p = 0; p < m_shown.size(); ++p)
        if (m_shown[p]->getIndex() == entryIndex)
            position = int32_t(p);
    if (m_list == nullptr)
        return;
    for (int32_t row = 0; row < m_list->getSlotCount(); ++row) {
        ambrix::AXLayout* item = m_list->getItemLayout(row);
        // Testing position first keeps a row whose item index is -1 from matching when nothing is
        // playing.
        const bool shows = position >= 0 && m_list->getItemIndex(row) == position;
        setPaneVisibleByName(item, kPlaying, shows);
        setPaneVisibleByName(item, kPlayingUnderCursor, shows);
    }
}

// Chooses between the plain mark and the cursor's mark, so it needs m_cursor already set to the
// new position.
void JukeBoxMenuWnd::showPlayingMarks(ambrix::AXLayout* item, int32_t position) {
    const bool playing = m_music != nullptr && position >= 0 && size_t(position) < m_shown.size() &&
                         m_shown[size_t(position)]->getIndex() == m_music->getCurrentIndex();
    setPaneVisibleByName(item, kPlaying, playing && position != m_cursor);
    setPaneVisibleByName(item, kPlayingUnderCursor, playing && position == m_cursor);
}

// Returns true only when a different track was started; input uses this to change the background.
// Choosing the current track again returns false and leaves it playing.
bool JukeBoxMenuWnd::selectTrack(int32_t item) {
    if (m_music == nullptr || item < 0 || size_t(item) >= m_shown.size())
        return false;
    const int32_t entry = m_shown[size_t(item)]->getIndex();
    if (entry == m_music->getCurrentIndex())
        return false;
    markPlaying(entry);
    m_music->play(entry, true, kSwitchFade);
    // A pause left from before is lifted, so that the chosen track is heard. The check is needed
    // because the call is a toggle and would otherwise pause.
    if (m_music->isPaused())
        m_music->togglePause();
    return true;
}

// False for an empty list, which also lets input index m_shown with the cursor. The extra variant
// always offers the key; elsewhere it is withheld from the time the first event has run until the
// second has.
bool JukeBoxMenuWnd::playlistKeyOffered() const {
    if (m_cursor >= int32_t(m_shown.size()))
        return false;
    return m_variant == kVariantExtra || !(eventHasRun("EVENT_CE11_080") && !eventHasRun("EVENT_CE11_210"));
}

// Redraws the visible rows after a move. Both m_cursor and the list's top index must hold their
// new values, while previousTop is the one from before the move.
void JukeBoxMenuWnd::refreshSlots(int32_t previousTop) {
    if (m_list == nullptr)
        return;
    for (int32_t row = 0; row < m_list->getSlotCount(); ++row) {
        ambrix::AXLayout* item = m_list->getItemLayout(row);
        const int32_t position = m_list->getItemIndex(row);
        if (item == nullptr || position < 0 || size_t(position) >= m_shown.size())
            continue;
        const BgmListEntry* entry = m_shown[size_t(position)];
        const bool underCursor = position == m_cursor;
        setPaneTextId(item->findPane(kNameOff), entry->getNameTextId(), true);
        setPaneTextId(item->findPane(kNameOn), entry->getNameTextId(), true);
        setPaneVisibleByName(item, kNameOff, !underCursor);
        // With 8 slots and a previous top of 4, items 4 to 11 were in view, so item 12 counts as
        // new. Rows that stayed in view and are not under the cursor keep their text scrolling
        // undisturbed.
        const bool cameIntoView = position < previousTop || position >= previousTop + m_list->getSlotCount();
        if (underCursor || cameIntoView) {
            restartPaneTextScroll(item->findPane(kNameOff));
            restartPaneTextScroll(item->findPane(kNameOn));
        }
        if (underCursor)
            replay(selectAnimatorOf(position));
        showPlayingMarks(item, position);
        setPlaylistMark(m_list->findSlotOfItem(row), entry->getState() == BgmListEntry::kInPlaylist);
        setNewMark(item, entry);
    }
}

// Handles the pad's result first and the two extra keys afterwards, so these act on the row the
// cursor has just reached.
void JukeBoxMenuWnd::input(float dt) {
    if (m_pad == nullptr)
        return;
    switch (m_pad->update(dt)) {
    case ambrix::AXPadController::kResultDecide:
        if (selectTrack(m_cursor)) {
            replay(m_backgroundOut);
            m_backgroundState = kBackgroundOut;
        }
        break;
    case ambrix::AXPadController::kResultCancel:
        // If a track change has already started this animation, it is left to run on instead of
        // starting over.
        if (m_backgroundState != kBackgroundOut)
            playOnceFromStart(m_backgroundOut);
        m_windowState = kStateClosing;
        // Going idle stops update from loading another picture and fading it in when the closing
        // animation ends.
        m_backgroundState = kBackgroundIdle;
        playOnceFromStart(m_captionOut);
        if (m_music != nullptr && size_t(m_cursor) < m_shown.size() &&
            m_shown[size_t(m_cursor)]->getState() == BgmListEntry::kNew)
            m_music->setEntryState(m_shown[size_t(m_cursor)]->getIndex(), BgmListEntry::kKnown);
        // The playlist and stop keys of this frame still count while the app closes.
        break;
    case ambrix::AXPadController::kResultMoved: {
        // The old row's highlight must be stopped while m_cursor and the top index still describe
        // the view before the move.
        stopAnimatorAt(selectAnimatorOf(m_cursor), false, true);
        // Leaving a row is what turns a new track into a known one. It happens before
        // refreshSlots, which redraws the label from the state.
        if (m_music != nullptr && size_t(m_cursor) < m_shown.size() &&
            m_shown[size_t(m_cursor)]->getState() == BgmListEntry::kNew)
            m_music->setEntryState(m_shown[size_t(m_cursor)]->getIndex(), BgmListEntry::kKnown);
        const int32_t previousTop = m_list != nullptr ? int32_t(m_list->getTopIndex()) : 0;
        if (m_list != nullptr)
            m_list->setTopIndex(m_pad->getScrollTop());
        // With an empty list the upper limit is max(-1, 0), so the cursor stays at 0 and does not
        // become negative.
        m_cursor = std::min(m_pad->getRow(), std::max(int32_t(m_shown.size()) - 1, 0));
        refreshSlots(previousTop);
        break;
    }
    default:
        break;
    }

    if (playlistKeyOffered() && m_music != nullptr) {
        const BgmListEntry* entry = m_shown[size_t(m_cursor)];
        const int32_t caption = entry->getState() == BgmListEntry::kInPlaylist ? kTextRemove : kTextAdd;
        if (ambrix::isButtonInput(ambrix::INPUT_SQUARE, 1, TextTable::getText(caption))) {
            SoundUtil::playSe(kPlaylistSound);
            const bool inPlaylist = m_music->togglePlaylist(entry->getIndex());
            // The state follows the toggle's result. A track taken out of the playlist becomes
            // known, not new, so its label does not come back.
            m_music->setEntryState(entry->getIndex(), inPlaylist ? BgmListEntry::kInPlaylist : BgmListEntry::kKnown);
            setPlaylistMark(findSlotOfItem(m_cursor), inPlaylist);
            if (m_variant == kVariantExtra)
                if (auto* top = dynamic_cast<FreeSpaceTop*>(getParent()))
                    top->setSettingsChanged();
        }
    }
    // The stop key is offered only while there is a current track.
    if (m_music != nullptr && m_music->getCurrentIndex() >= 0 &&
        ambrix::isButtonInput(ambrix::INPUT_TRIANGLE, 1, TextTable::getText(kTextStop))) {
        markPlaying(-1);
        m_music->stop(true);
    }
}

bool JukeBoxMenuWnd::animate(float dt) {
    if (m_windowState == kStateActive)
        input(dt);
    return true;
}

// An empty playlist or a held manager stops the jukebox and calls the registered function.
// Otherwise the playlist goes on with the track from before the app was opened, or with -1 if that
// track is gone or no longer in the playlist.
void JukeBoxMenuWnd::handBackMusic() {
    if (m_music == nullptr)
        return;
    if (m_music->countInPlaylist() < 1 || m_music->isHeld()) {
        m_music->stop(false);
        if (g_fieldMusicHandBack != nullptr)
            g_fieldMusicHandBack();
        return;
    }
    const BgmListEntry* resume = m_resumeIndex >= 0 ? m_music->getEntry(m_resumeIndex) : nullptr;
    m_music->play(resume != nullptr && resume->isInPlaylist() ? m_resumeIndex : -1, false, kSwitchFade);
}

bool JukeBoxMenuWnd::update(float dt) {
    for (ambrix::AXLayout* layout : {m_background, m_frame})
        if (layout != nullptr)
            layout->update(dt);
    if (m_list != nullptr)
        m_list->updateItems(dt);
    for (ambrix::AXLayout* layout : {m_listLayout, m_itemLayout})
        if (layout != nullptr)
            layout->update(dt);
    if (m_music != nullptr)
        m_music->update(dt);

    // A track change runs in two steps: once the old picture has left, a random one is loaded and
    // brought in, and then the state goes idle. Swapping the texture earlier would show the change
    // on screen.
    if (m_backgroundState == kBackgroundOut && !isAnimatorPlaying(m_backgroundOut)) {
        m_backgroundPicture = randInt(kBackgroundPictures);
        char texture[32];
        // Two digits with a leading zero: picture 3 gives "17_juke_bg03". The buffer has room for
        // any int.
        std::snprintf(texture, sizeof texture, "17_juke_bg%02d", m_backgroundPicture);
        setPaneTextureByName(m_background, "17_juke_bg", texture);
        replay(m_backgroundIn);
        m_backgroundState = kBackgroundIn;
    } else if (m_backgroundState == kBackgroundIn && !isAnimatorPlaying(m_backgroundIn)) {
        m_backgroundState = kBackgroundIdle;
    }

    // At most one step is taken in an update. The states run from caption to active without input;
    // only cancel leads on to closing.
    switch (m_windowState) {
    case kStateCaption:
        playOnceFromStart(m_caption);
        m_windowState = kStateCaptionIn;
        break;
    case kStateCaptionIn:
        followViewRoot();
        if (!isAnimatorPlaying(m_caption))
            m_windowState = kStateBackground;
        break;
    case kStateBackground:
        playOnceFromStart(m_backgroundIn);
        m_windowState = kStateBackgroundIn;
        break;
    case kStateBackgroundIn:
        if (!isAnimatorPlaying(m_backgroundIn)) {
            m_windowState = kStateActive;
            const auto first = std::find_if(m_select.begin(), m_select.end(),
                                            [](vxgl::scl::CAnimatorBase* a) { return a != nullptr; });
            if (first != m_select.end())
                playOnceFromStart(*first);
            if (m_list != nullptr)
                setPaneVisibleByName(m_list->getItemLayout(0), kNameOff, false);
        }
        break;
    case kStateClosing:
        followViewRoot();
        // The window stays until the background has left. The finished state then falls to the
        // default case, so the music is handed back and finish called only once.
        if (!isAnimatorPlaying(m_backgroundOut)) {
            handBackMusic();
            if (GameModeFreeSpace* phone = GameModeFreeSpace::fromRoot(getRoot()))
                phone->releaseEffects();
            m_windowState = kStateFinished;
            finish();
        }
        break;
    default:
        break;
    }
    return true;
}

// The drawing order is the stacking order: background, then frame, then the rows on top.
bool JukeBoxMenuWnd::draw() {
    if (m_background != nullptr)
        m_background->draw();
    if (m_frame != nullptr)
        m_frame->draw();
    if (m_list != nullptr)
        m_list->drawItems();
    return true;
}

} // namespace freespace
