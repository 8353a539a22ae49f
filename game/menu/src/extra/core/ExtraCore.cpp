// The extras game mode.
#include "menu/extra/core/ExtraCore.h"

#include "camera/portrait/BucManager.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "data/sound/BgmRequest.h"
#include "event/Contrast.h"
#include "menu/costume/tables/CostumeData.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "menu/extra/menu/ExtraStateMenu.h"
#include "save/achievement/PlatformAchievement.h"
#include "ui/overlays/CaptionGp.h"
#include "ui/nodes/UIScreenPointer.h"

namespace {

// Shared by the whole program and not tied to an object: ExtraCore::start sets it, and clearing it
// is the signal for updateRun to leave the extras.
bool g_extrasRunning = false;

template <class T>
void destroyExtraPart(T*& part) {
    // The member is nulled as well, so pages() returns null for a part already destroyed and the
    // checks in the loops hold.
    destroyGameObject(part);
    part = nullptr;
}

} // namespace

bool isExtrasRunning() { return g_extrasRunning; }

void setExtrasRunning(bool running) { g_extrasRunning = running; }

// Both suppressions last as long as this object: the destructor lifts the costume one first and
// the achievement one at the very end.
ExtraCore::ExtraCore(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_EXTRA), m_modes(this) {
    PlatformAchievement::setSuppressed(true);
    costume::setCostumeSuppressed(true);
}

// The states are removed while the pages, pictures and portraits still exist; only then are the
// parts destroyed, with the contrast overlay last.
ExtraCore::~ExtraCore() {
    costume::setCostumeSuppressed(false);
    getGameHost().showNowLoading();
    // The music playing in the extras (the rooms' previews, a track) fades out with them.
    if (SoundUtil::getCurrentBgm(SoundUtil::kActiveBgmChannel) >= 0)
        SoundUtil::fadeOutBgm(kBgmFadeOutSeconds, SoundUtil::kActiveBgmChannel);
    // The states reach the pages from their destructors: they go first.
    m_states.popAll();
    destroyExtraPart(m_caption);
    m_modes.setOwner(nullptr);
    destroyExtraPart(m_portraits);
    destroyExtraPart(m_pictures);
    destroyExtraPart(m_voice);
    destroyExtraPart(m_list);
    destroyExtraPart(m_art);
    destroyExtraPart(m_music);
    destroyExtraPart(m_top);
    destroyExtraPart(m_background);
    destroyExtraPart(m_contrast);
    PlatformAchievement::setSuppressed(false);
}

// Builds the parts before the first state is pushed, because the state receives this object and
// can reach them. A part that could not be created stays null and is skipped wherever it is used.
void ExtraCore::start() {
    m_background = createGameObject<ExtraBackground>();
    m_contrast = createGameObject<Contrast>(-1);

    m_top = createGameObject<ExtraMenuTop>();
    if (m_top != nullptr) {
        m_top->initialize();
        m_top->setTitleImageVisible(false);
        m_top->enter();
    }
    m_music = createGameObject<ExtraMenuBgm>();
    m_art = createGameObject<ExtraMenuArt>();
    m_list = createGameObject<ExtraMenuArtSelect>();
    m_voice = createGameObject<ExtraMenuVoice>();
    // The top page was initialized and entered above, so it is left out here to avoid doing it
    // twice.
    for (ExtraMenuCommon* page : pages())
        if (page != nullptr && page != m_top)
            page->initialize();

    m_pictures = createGameObject<IpuManager>();
    m_portraits = createGameObject<BucManager>();
    if (m_portraits != nullptr)
        m_portraits->setOffset(Vector3(kPortraitOffsetX, 0.0f, 0.0f));

    // The order gives the modes their numbers and has to agree with kModeFadeIn, kModeRun and
    // kModeFadeOut.
    m_modes.addMode(&ExtraCore::enterFadeIn, &ExtraCore::updateFadeIn, nullptr);
    m_modes.addMode(nullptr, &ExtraCore::updateRun, nullptr);
    m_modes.addMode(&ExtraCore::enterFadeOut, &ExtraCore::updateFadeOut, nullptr);
    m_modes.setHooks(nullptr, nullptr, &ExtraCore::requestRepeat);
    m_modes.changeMode(kModeFadeIn);

    m_states.push(createGameObject<ExtraStateMenu>(this));
    // Fills the sizes that listWallpapers checks; it belongs here because the counts add up on
    // each call.
    m_catalog.countCategories();
    // Has to be set before the run mode is first updated, or updateRun would start the fade out
    // straight away.
    setExtrasRunning(true);

    m_caption = createGameObject<CaptionWheel>(-1);
    if (m_caption != nullptr) {
        m_caption->setCaption(kCaption);
        m_caption->fadeIn();
        m_caption->setPosition(kCaptionX, kCaptionY);
    }
}

bool ExtraCore::animate(float dt) {
    m_states.animateTop(dt);
    for (ExtraMenuCommon* page : pages())
        if (page != nullptr)
            page->handleInputs(dt);
    return true;
}

// The top state is updated before the pages, so what it changes on a page is picked up in the same
// frame. The emptiness test follows the mode update, which is where updateFadeOut pops states.
bool ExtraCore::update(float dt) {
    m_states.updateTop(dt);
    if (m_background != nullptr)
        m_background->update(dt);
    m_modes.update(dt);
    if (m_pictures != nullptr)
        m_pictures->update(dt);
    if (m_portraits != nullptr) {
        // Queued portrait requests are handled before the update that moves the portraits on.
        m_portraits->processQueue(dt);
        m_portraits->update(dt);
    }
    for (ExtraMenuCommon* page : pages())
        if (page != nullptr)
            page->update(dt);
    // The last state is gone: the mode asks to be removed.
    if (m_states.isEmpty())
        popMode(0);
    if (m_caption != nullptr)
        m_caption->update(dt);
    return true;
}

// Draws from back to front. The contrast comes after the caption so that the fade darkens
// everything before it, and the pointer is handled last.
bool ExtraCore::render() {
    if (m_background != nullptr)
        m_background->render();
    if (m_pictures != nullptr)
        m_pictures->render();
    if (m_portraits != nullptr)
        m_portraits->draw();
    m_states.renderTop();
    if (m_pagesVisible)
        for (ExtraMenuCommon* page : pages())
            if (page != nullptr)
                page->render();
    if (m_captionVisible && m_caption != nullptr)
        m_caption->draw();
    if (m_contrast != nullptr) {
        // The fade advances by a fixed step per rendered frame, not by dt, so its length follows
        // the number of frames drawn.
        m_contrast->update(kFadeFrameSeconds);
        m_contrast->draw(getRenderDevice());
    }
    if (m_pagesVisible)
        UIScreenPointer::update(0.0f);
    return true;
}

void ExtraCore::enterFadeIn() {
    if (m_contrast != nullptr)
        m_contrast->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
}

// Does not wait for the picture to clear: the fade continues in render while the run mode is
// already active.
int32_t ExtraCore::updateFadeIn(float) {
    m_modes.changeMode(kModeRun);
    return 0;
}

// Polls the shared flag, so any code can end the extras with setExtrasRunning(false) and needs no
// pointer to this mode.
int32_t ExtraCore::updateRun(float) {
    if (!isExtrasRunning())
        m_modes.changeMode(kModeFadeOut);
    return 0;
}

void ExtraCore::enterFadeOut() {
    if (m_contrast != nullptr)
        m_contrast->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
    // The caption leaves with the screen, as it came in.
    if (m_caption != nullptr)
        m_caption->fadeOut();
}

// States go only once the screen is black, or at once if there is no overlay. One is popped per
// call; when none is left, update asks for the mode to be removed.
int32_t ExtraCore::updateFadeOut(float) {
    if (m_contrast == nullptr || !m_contrast->isBusy())
        m_states.pop();
    return 0;
}

void ExtraCore::requestRepeat() { setRepeat(true); }

// Entries can be null, so each loop tests them. The order is also the drawing order: the top page
// is drawn first and the voice page over the others.
std::array<ExtraMenuCommon*, 5> ExtraCore::pages() const { return {m_top, m_music, m_art, m_list, m_voice}; }
