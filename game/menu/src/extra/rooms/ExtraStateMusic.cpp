// The extras music room.
#include "menu/extra/rooms/ExtraStateMusic.h"

#include "data/sound/BgmRequest.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SoundUtil.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "save/systemdata/SystemData.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

// Runs the music room: it fills the page with the catalog's tracks, shows the texts of the row
// under the cursor and starts a chosen track after a short delay. The constructor prepares the
// page, and update() then acts on the page's result each frame. m_pendingBgm and m_previewDelay
// carry a choice from the frame it is made to the frame updatePreview() plays it; a negative value
// in either means nothing is waiting. Leaving takes two updates: cancel clears m_active, and the
// next update pops the state.
constexpr const char* kExtraRoomNowText = "text_nowBGM";
constexpr const char* kExtraRoomNowAnim = "anim_nowBGM";
constexpr const char* kExtraRoomNowBackground = "img_nowBGM_BG";
constexpr const char* kExtraRoomNameText = "InfoMusicNameText";
constexpr const char* kExtraRoomDescriptionText = "InfoMusicDescriptionText";

// A missing page, root or node gives null, so the callers test just the final result.
UINode* extraRoomMusicNode(ExtraMenuBgm* page, const char* name) {
    UINode* root = page != nullptr ? page->getScene().getRoot() : nullptr;
    return root != nullptr ? UINode::findNode(root, name) : nullptr;
}

UIText* extraRoomMusicText(ExtraMenuBgm* page, const char* name) {
    UINode* node = extraRoomMusicNode(page, name);
    return node != nullptr ? node->asText() : nullptr;
}

void extraRoomPlayAnim(ExtraMenuBgm* page, const char* name) {
    if (UIAnimCtrl* anim = page != nullptr ? page->findController(name) : nullptr)
        anim->play();
}

void extraRoomPlayMusic(int32_t id, float fadeInSeconds) {
    BgmRequest request;
    request.id = id;
    request.fadeInSeconds = fadeInSeconds;
    request.play();
}

} // namespace

ExtraStateMusic::ExtraStateMusic(ExtraCore* core) : ExtraStateBase(core) {
    m_core->getCatalog().listMusic(m_entries, SystemData::getFlagRecord0());
    ExtraMenuBgm* page = m_core->getMusicPage();
    if (page == nullptr)
        return;
    page->setMusicEntries(m_entries);
    if (PadConStrID* pad = page->getPadController()) {
        // Locked tracks stay in the list, which keeps row numbers equal to indexes into m_entries,
        // but their rows cannot be decided.
        for (int32_t row = 0; row < int32_t(m_entries.size()); ++row)
            if (m_entries[size_t(row)].locked != 0)
                pad->setCellUndecidable(0, row);
        page->setFreezeAfterDecision(false);
        page->setDecideEnabled(true);
        pad->setButtonText(kButtonDecide, true, kDecideCaptionId);
    }
    page->enter();
    updateInfo();
    if (SoundUtil::isBgmPlaying(SoundUtil::kActiveBgmChannel)) {
        const int32_t current = SoundUtil::getCurrentBgm(SoundUtil::kActiveBgmChannel);
        // A playing track that is not in the list leaves textId at -1, and showNowPlaying() is
        // called with that.
        int32_t textId = -1;
        for (const ExtraEntry& entry : m_entries)
            if (entry.id == current) {
                textId = entry.textId;
                break;
            }
        showNowPlaying(textId);
    }
}

ExtraStateMusic::~ExtraStateMusic() {
    if (UINode* background = extraRoomMusicNode(m_core->getMusicPage(), kExtraRoomNowBackground))
        background->setVisible(false);
    // A choice still waiting when the room closes is not lost: it is requested now, with the
    // remaining delay as its fade-in. If 0.2 seconds were left, the fade-in is 0.2 seconds.
    if (m_previewDelay >= 0.0f) {
        extraRoomPlayMusic(m_pendingBgm, m_previewDelay);
        m_pendingBgm = -1;
        m_previewDelay = -1.0f;
    } else if (!SoundUtil::isBgmPlaying(SoundUtil::kActiveBgmChannel)) {
        extraRoomPlayMusic(SoundUtil::getCurrentBgm(SoundUtil::kActiveBgmChannel), 0.0f);
    }
}

void ExtraStateMusic::showNowPlaying(int32_t textId) {
    ExtraMenuBgm* page = m_core->getMusicPage();
    if (UIText* text = extraRoomMusicText(page, kExtraRoomNowText))
        text->setTextById(textId);
    extraRoomPlayAnim(page, kExtraRoomNowAnim);
}

void ExtraStateMusic::updateInfo() {
    ExtraMenuBgm* page = m_core->getMusicPage();
    if (page == nullptr || page->getMenu() == nullptr)
        return;
    // The cursor is stored before the range test, so with an empty list m_cursor can hold a value
    // that is no valid index.
    m_cursor = page->getCursor();
    if (m_cursor < 0 || m_cursor >= int32_t(m_entries.size()))
        return;
    const ExtraEntry& entry = m_entries[size_t(m_cursor)];
    // A locked entry hides the info panel before its name or description is set.
    if (entry.locked != 0) {
        page->hideInfo();
        return;
    }
    page->showInfo();
    if (UIText* name = extraRoomMusicText(page, kExtraRoomNameText))
        name->setTextById(entry.textId);
    if (UIText* description = extraRoomMusicText(page, kExtraRoomDescriptionText))
        description->setTextById(entry.descriptionId);
}

void ExtraStateMusic::updatePreview(float dt) {
    if (m_previewDelay < 0.0f || m_pendingBgm < 0)
        return;
    // The track starts once the delay is below zero, not at zero. A delay of 0.5 with steps of
    // 0.25 reaches 0.0 after two updates and plays on the third.
    m_previewDelay -= dt;
    if (m_previewDelay < 0.0f) {
        extraRoomPlayMusic(m_pendingBgm, 0.0f);
        m_pendingBgm = -1;
        m_previewDelay = -1.0f;
    }
}

bool ExtraStateMusic::update(float dt) {
    if (!m_active) {
        m_core->getStateStack().pop();
        return true;
    }
    // Runs before the page is read, so a waiting track counts down even without a page, and a
    // choice made below loses no time until the next update.
    updatePreview(dt);
    ExtraMenuBgm* page = m_core->getMusicPage();
    if (page == nullptr || page->getMenu() == nullptr)
        return true;
    switch (page->getResult()) {
    case 0: {
        const int32_t chosen = page->getCursor();
        if (chosen < 0 || chosen >= int32_t(m_entries.size()))
            break;
        m_previousCursor = m_cursor;
        m_cursor = chosen;
        const int32_t id = m_entries[size_t(chosen)].id;
        // Choosing the current track fades it out first, so that the delayed request is heard as a
        // restart.
        if (id == SoundUtil::getCurrentBgm(SoundUtil::kActiveBgmChannel))
            SoundUtil::fadeOutBgm(kRestartFade, SoundUtil::kActiveBgmChannel);
        // Another choice during the delay replaces the waiting id and starts the delay again, so
        // of several quick choices just the last one plays.
        m_pendingBgm = id;
        m_previewDelay = kPreviewDelay;
        // The now-playing text changes at once, before the track starts, and is copied from the
        // row as a string rather than set by text id.
        const UIText* row = page->getEntryText(chosen);
        if (row != nullptr) {
            if (UIText* now = extraRoomMusicText(page, kExtraRoomNowText))
                now->setString(row->getString().c_str());
            extraRoomPlayAnim(page, kExtraRoomNowAnim);
        }
        break;
    }
    case 1:
        page->exit();
        page->hideInfo();
        page->setDecideEnabled(false);
        m_active = false;
        break;
    case 2:
        updateInfo();
        break;
    default:
        // The playing test comes first, so checkPadButton() is not called, with its caption, while
        // there is nothing to stop.
        if (SoundUtil::isBgmPlaying(SoundUtil::kActiveBgmChannel) && checkPadButton(kButtonStop, 1, kStopCaptionId)) {
            SoundUtil::fadeOutBgm(kStopFade, SoundUtil::kActiveBgmChannel);
            SoundUtil::playSe(kStopSe);
        }
        break;
    }
    return true;
}
