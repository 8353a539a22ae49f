// The phone's wallpaper change app.
#include "freespace/apps/FreeSpaceOptionWnd.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/GameObjectHeap.h"
#include "freespace/phone/FreeSpaceTop.h"
#include "freespace/phone/FreeSpaceWallpapers.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/AnimatorBase.h"

namespace freespace {

namespace {

// Lets the player pick a wallpaper from a turning row of slots and applies it behind a fade.
// animate() reads the pad, and only in the input state; update() moves the state machine on by at
// most one state per call. A new choice is stored at once, then the cursor stops, the screen fades
// to black, the parent screen and music strip are rebuilt, and the picture fades in again. The app
// stays open after a choice and ends through cancel.
WallpaperRunRecord g_record;
// Direction 2 of the direction queries.
constexpr int kDirectionRight = 2;

// Back to the first frame with the frame applied at once.
void rewind(vxgl::scl::CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    animator->stop();
    animator->setFrame(0.0f);
    animator->apply();
}

bool hasFinished(const vxgl::scl::CAnimatorBase* animator) { return !isAnimatorPlaying(animator); }

// The extra variant keeps its wallpaper number in SystemData, the others in UserDataSNS. init()
// reads by the same split, so the two must change together.
void storeWallpaper(int32_t variant, int32_t number) {
    if (variant == kVariantExtra)
        SystemData::setOpSkin(number);
    else
        UserDataSNS::setSkin(number);
}

LocalGameModeBase* createWallpaperApp(const FreeSpaceAppArgs& args) {
    return createGameObject<FreeSpaceOptionWnd>(args.parent, args.variant);
}

} // namespace

const WallpaperRunRecord& getWallpaperRunRecord() { return g_record; }
void resetWallpaperRunRecord() { g_record = WallpaperRunRecord{}; }

void registerWallpaperApp(bool install) {
    registerFreeSpaceApp(kAppWallpaper, install ? &createWallpaperApp : nullptr);
}

FreeSpaceOptionWnd::FreeSpaceOptionWnd(LocalGameModeBase* parent, int32_t variant)
    : LocalGameModeBase(parent), m_variant(variant) {}

FreeSpaceOptionWnd::~FreeSpaceOptionWnd() { term(); }

// The destructor calls this too, so the pointers are cleared for a second call. The animators were
// created from m_layout and are dropped along with it.
void FreeSpaceOptionWnd::term() {
    destroyGameObject(m_layout);
    m_layout = nullptr;
    m_in = m_out = m_cursorLoop = m_turnRight = m_turnLeft = nullptr;
    destroyGameObject(m_pad);
    m_pad = nullptr;
    m_wallpapers.clear();
}

void FreeSpaceOptionWnd::init() {
    using ambrix::AXPadController;
    if (const FreeSpaceXml* tables = FreeSpaceXml::peekInstance())
        m_wallpapers = tables->getSkins();
    const int32_t count = int32_t(m_wallpapers.size());

    m_pad = createGameObject<FSPadConStrID>();
    if (m_pad != nullptr) {
        // One column per wallpaper in a single row, with at least one column when there are none.
        m_pad->setGrid(std::max(count, 1), 1, FreeSpaceTop::kTextMove);
        m_pad->setButtonText(AXPadController::kOptionDecide, true, FreeSpaceTop::kTextDecide);
        m_pad->setButtonText(AXPadController::kOptionCancel, true, FreeSpaceTop::kTextCancel);
        m_pad->setOption(AXPadController::kOptionWrapVertical, false);
        // Goes with the wrap in slotPosition(): moving left from the first wallpaper leads to the
        // last.
        m_pad->setOption(AXPadController::kOptionWrapHorizontal, true);
        m_pad->setOption(AXPadController::kOptionWrapOnPressOnly, false);
    }

    m_current = m_variant == kVariantExtra ? SystemData::getOpSkin() : UserDataSNS::getSkin();
    // The wallpaper numbers name records by index; the cursor starts on the current one's record.
    m_cursor = 0;
    const bool valid = std::any_of(m_wallpapers.begin(), m_wallpapers.end(),
                                   [this](const ChannelSkinRecord& record) { return record.index == m_current; });
    if (valid)
        for (int32_t p = 0; p < count; ++p)
            if (m_wallpapers[size_t(p)].wallpaperNo == m_current) {
                m_cursor = p;
                break;
            }
    // Later moves copy the pad's column into m_cursor, so the pad has to start at the same place.
    if (m_pad != nullptr)
        m_pad->setColumn(m_cursor);

    m_layout = createGameObject<ambrix::AXLayout>();
    if (m_layout != nullptr) {
        m_layout->load(kLayoutName);
        m_in = m_layout->createAnimator("Tag_wallpaper_change_in");
        m_out = m_layout->createAnimator("Tag_wallpaper_change_out");
        m_cursorLoop = m_layout->createAnimator("Tag_cursor_loop");
        m_turnRight = m_layout->createAnimator("Tag_slot_act_r");
        m_turnLeft = m_layout->createAnimator("Tag_slot_act_l");
        m_layout->loadExternal(kLayoutName);
    }
    refreshSlots();
    char name[32];
    for (int32_t k = 0; k < kSlotCount; ++k) {
        std::snprintf(name, sizeof name, "Swt_wpc_new_%02d", k);
        setPaneVisibleByName(m_layout, name, false);
        // With 2 wallpapers, slots 00 and 01 stay and the rest are hidden, so no slot shows a
        // picture that refreshSlots() did not set.
        if (k >= count) {
            std::snprintf(name, sizeof name, "Null_slot_%02d", k);
            setPaneVisibleByName(m_layout, name, false);
        }
    }
    m_state = kStateOpen;
    // Both numbers start as the current wallpaper; a choice later changes `to` alone.
    g_record = WallpaperRunRecord{true, m_variant, m_current, m_current};
}

// Slot 0 shows the wallpaper before the cursor and slot 1 the one under it. With 5 wallpapers and
// cursor 0, first is 4, so slots 0, 1 and 2 give 4, 0 and 1. A slot with nothing to show gives -1.
int32_t FreeSpaceOptionWnd::slotPosition(int32_t slot) const {
    const int32_t count = int32_t(m_wallpapers.size());
    if (slot < 0 || slot >= std::min(count, kSlotCount))
        return -1;
    const int32_t first = m_cursor == 0 ? count - 1 : m_cursor - 1;
    int32_t position = first + slot;
    // One subtraction is enough: first and slot are both below count, so their sum is below twice
    // count.
    if (position >= count)
        position -= count;
    return position;
}

void FreeSpaceOptionWnd::refreshSlots() {
    if (m_layout == nullptr)
        return;
    // The same limit as in slotPosition(), so the -1 case cannot come up and the result can be
    // used as an index directly.
    const int32_t shown = std::min(int32_t(m_wallpapers.size()), kSlotCount);
    char pane[32];
    char texture[32];
    for (int32_t slot = 0; slot < shown; ++slot) {
        const ChannelSkinRecord& record = m_wallpapers[size_t(slotPosition(slot))];
        std::snprintf(pane, sizeof pane, "Txt_pic_name_%02d", slot);
        setPaneTextId(m_layout->findPane(pane), record.nameTextId, true);
        std::snprintf(pane, sizeof pane, "Tex_wpc_pic_%02d", slot);
        // Wallpaper number 3, for example, gives 17_wpc_pic_image03.
        std::snprintf(texture, sizeof texture, "17_wpc_pic_image%02d", record.wallpaperNo);
        setPaneTextureByName(m_layout, pane, texture);
        setPaneVisibleByName(m_layout, pane, true);
    }
}

bool FreeSpaceOptionWnd::animate(float dt) {
    // The pad is not even updated in other states, so presses during a slide or a fade cannot
    // change the cursor or the choice.
    if (m_state == kStateInput && m_pad != nullptr) {
        const int32_t result = m_pad->update(dt);
        if (result == ambrix::AXPadController::kResultDecide) {
            // No wallpaper record: nothing to apply.
            if (m_cursor >= 0 && size_t(m_cursor) < m_wallpapers.size()) {
                const int32_t chosen = m_wallpapers[size_t(m_cursor)].wallpaperNo;
                // Deciding on the wallpaper already in use stores nothing and starts no fade; the
                // state stays at input.
                if (chosen != m_current) {
                    storeWallpaper(m_variant, chosen);
                    m_current = chosen;
                    g_record.to = chosen;
                    m_state = kStateStopCursor;
                }
            }
        } else if (result == ambrix::AXPadController::kResultCancel) {
            playAnimator(m_out, 1.0f, false, true);
            m_state = kStateClosing;
        } else if (result == ambrix::AXPadController::kResultMoved) {
            m_cursor = m_pad->getColumn();
            // The slots slide against the cursor: a move to the right plays the left turn, and
            // anything else the right turn.
            playAnimator(ambrix::isDirectionInput(kDirectionRight, 0) ? m_turnLeft : m_turnRight, 1.0f, false, true);
            // The slots get their new pictures before the slide is seen; when it ends, rewinding
            // the animators leaves these pictures in place.
            refreshSlots();
            m_state = kStateTurning;
        }
    }
    return true;
}

bool FreeSpaceOptionWnd::update(float dt) {
    // Runs before the state checks, so they see the animations as they stand after this step.
    if (m_layout != nullptr)
        m_layout->update(dt);
    GameModeFreeSpace* phone = GameModeFreeSpace::fromRoot(getRoot());
    switch (m_state) {
    case kStateOpen:
        playAnimator(m_in, 1.0f, false, true);
        m_state = kStateOpening;
        break;
    case kStateOpening:
        if (hasFinished(m_in))
            m_state = kStateStartCursor;
        break;
    case kStateStartCursor:
        if (m_cursorLoop != nullptr)
            m_cursorLoop->apply();
        playAnimator(m_cursorLoop, 1.0f, true, true);
        m_state = kStateInput;
        break;
    case kStateInput:
        break;
    case kStateStopCursor:
        rewind(m_cursorLoop);
        m_state = kStateSettle;
        break;
    // Spends one update between resetting the cursor and starting the fade.
    case kStateSettle:
        m_state = kStateFadeOut;
        break;
    case kStateFadeOut:
        if (phone == nullptr) {
            m_state = kStateStartCursor; // no overlay to fade with: the choice is already stored
        } else if (!phone->isContrastBusy()) {
            phone->startContrast(kContrastBlackOut, kFadeSeconds);
            m_state = kStateRebuild;
        }
        break;
    case kStateRebuild:
        // Waits for the black-out to end, so the rebuild happens while the screen is dark.
        if (phone != nullptr && !phone->isContrastBusy()) {
            auto* top = dynamic_cast<FreeSpaceTop*>(getParent());
            // The music strip is rebuilt even when the parent is not a FreeSpaceTop; only the
            // steps on the parent are left out.
            if (top != nullptr)
                top->rebuildScreen();
            phone->rebuildMusicStrip();
            // Only the extra variant writes to SystemData, so only then is the parent told that
            // the settings changed.
            if (top != nullptr && m_variant == kVariantExtra)
                top->setSettingsChanged();
            phone->startContrast(kContrastBlackIn, kFadeSeconds);
            m_state = kStateFadeIn;
        }
        break;
    case kStateFadeIn:
        if (phone != nullptr && !phone->isContrastBusy()) {
            // The overlay is released before the cursor loop starts again and input returns.
            phone->stopContrast();
            m_state = kStateStartCursor;
        }
        break;
    case kStateTurning:
        // Only one of the two slides was played; the other stands still, so waiting for either
        // to be still would cut the slide off in its first frame. Wait until both are.
        if (hasFinished(m_turnRight) && hasFinished(m_turnLeft)) {
            rewind(m_turnRight);
            rewind(m_turnLeft);
            m_state = kStateStartCursor;
        }
        break;
    case kStateClosing:
        // finish() waits for the closing animation, so the app is not ended while it is still
        // sliding out.
        if (hasFinished(m_out)) {
            finish();
            m_state = kStateClosed;
        }
        break;
    default:
        break;
    }
    return true;
}

bool FreeSpaceOptionWnd::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
    return true;
}

} // namespace freespace
