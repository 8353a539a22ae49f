// The phone's game mode.
#include "freespace/phone/GameModeFreeSpace.h"

#include "ambrix/core/Framework.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "camera/Camera.h"
#include "camera/effect/EffectManager.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/app/TernApp.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "event/Contrast.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/phone/FreeSpaceIntro.h"
#include "freespace/phone/FreeSpaceMusicStrip.h"
#include "freespace/phone/FreeSpaceTop.h"
#include "freespace/phone/FreeSpaceTopScreen.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace freespace {

namespace {

// Runs the phone as a game mode: it prepares the music list, pushes the intro, drives and draws
// the stack of sub-modes, and leaves once that stack is empty. The intro sits at index 0 and the
// home screen at index 1, and render and the two getters rely on that order. Progress goes into
// one record shared by all runs, which outlives the mode.
FreeSpaceRunRecord g_record;

// While the story keeps the phone's own music away (between these two events), the tracks the
// player had listed are only known, not listed.
constexpr const char* kMusicHeldFrom = "EVENT_CE11_080";
constexpr const char* kMusicHeldUntil = "EVENT_CE11_210";

int32_t frameworkFrame() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr ? framework->getFrameCount() : -1;
}

} // namespace

const FreeSpaceRunRecord& getFreeSpaceRunRecord() { return g_record; }
void resetFreeSpaceRunRecord() { g_record = FreeSpaceRunRecord(); }
void recordFreeSpaceSystemSave(int32_t status) { g_record.systemSaveStatus = status; }
// Keeps the first kOpenedKept apps of a run; later ones are dropped, so the array cannot overflow.
void recordFreeSpaceAppOpened(int32_t appId) {
    if (g_record.openedCount < FreeSpaceRunRecord::kOpenedKept)
        g_record.opened[g_record.openedCount++] = appId;
}

IGameMode* GameModeFreeSpace::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    // Any type other than EXTRA opens the field variant.
    const int32_t variant = data.m_type == GAME_MODE_TYPE_EXTRA ? kVariantExtra : kVariantField;
    return createGameObject<GameModeFreeSpace>(&manager, variant);
}
// Both mode types share one creator, which tells them apart by the type in its data.
void GameModeFreeSpace::registerCreator(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_FREE_SPACE, install ? &GameModeFreeSpace::create : nullptr);
    registerGameModeCreator(GAME_MODE_TYPE_EXTRA, install ? &GameModeFreeSpace::create : nullptr);
}

GameModeFreeSpace::GameModeFreeSpace(GameModeManager* manager, int32_t variant)
    : GameModeBase(manager, GAME_MODE_TYPE_FREE_SPACE), LocalGameModeManager(nullptr), m_variant(variant) {
    // The record restarts for each opening, except that openings counts on and the last save
    // status stays. Setting the counts to 0 is enough to hide old app ids.
    g_record.recorded = true;
    g_record.variant = variant;
    g_record.appCount = 0;
    g_record.introFrames = -1;
    g_record.closedFrame = -1;
    g_record.openedCount = 0;
    ++g_record.openings;

    // Comes before the intro, whose init may start a thread that builds the home screen. That
    // screen reads the current track, so the list should already exist and be in its mode.
    setUpMusicList();
    FreeSpaceIntro* intro = createGameObject<FreeSpaceIntro>(this, variant, manager);
    if (intro != nullptr) {
        intro->init();
        pushSubMode(intro);
    }
    m_layoutSystem = TernApp::getLayoutSystem();
    m_backPictures.setShaderId(kBackPictureShader);
    m_backPictures.show(0, false);
    m_contrast = createGameObject<Contrast>(CONTRAST_TYPE_BALLOON_BUC);
    rebuildMusicStrip();
}

GameModeFreeSpace::~GameModeFreeSpace() {
    releaseEffects();
    destroyGameObject(m_musicStrip);
    m_musicStrip = nullptr;
    destroyGameObject(m_contrast);
    m_contrast = nullptr;
    // The sub-modes go with the local manager base, top first.
}

void GameModeFreeSpace::setUpMusicList() {
    BgmListMgr* music = BgmListMgr::get();
    if (music == nullptr)
        return;
    if (m_variant == kVariantExtra) {
        music->setMode(BgmListMgr::kSystemTable, false);
        // Index -1 starts the first track of the playlist, if there is one.
        music->play(-1, false, kMusicFadeSeconds);
        return;
    }
    const int32_t from = findTag(TagGroup::Event, kMusicHeldFrom);
    const int32_t until = findTag(TagGroup::Event, kMusicHeldUntil);
    // The hold applies after the first event and before the second. If the first tag is unknown
    // there is no hold; if only the second is unknown, the hold does not end once the first has
    // run.
    if (from < 0 || !UserDataEvent::isExecuted(from) || (until >= 0 && UserDataEvent::isExecuted(until)))
        return;
    for (int32_t index = 0; index < music->getEntryCount(); ++index) {
        const BgmListEntry* entry = music->getEntry(index);
        if (entry == nullptr || entry->getState() != BgmListEntry::kInPlaylist)
            continue;
        // setEntryState also writes the save, but it leaves the playlist flag alone. The flag is
        // therefore cleared separately, and tested first because togglePlaylist would otherwise
        // set it.
        music->setEntryState(index, BgmListEntry::kKnown);
        if (entry->isInPlaylist())
            music->togglePlaylist(index);
    }
}

void GameModeFreeSpace::pollMusicKeys() {
    BgmListMgr* music = BgmListMgr::exists() ? BgmListMgr::get() : nullptr;
    if (music == nullptr || music->countInPlaylist() <= 0 || m_musicKeysSuspended)
        return;
    // All three keys are asked before one is acted on. If several are pressed together, previous
    // wins over next, and next over pause.
    const bool previous = ambrix::isButtonInput(ambrix::INPUT_L1, 1, TextTable::getText(kTextPrevious));
    const bool next = ambrix::isButtonInput(ambrix::INPUT_R1, 1, TextTable::getText(kTextNext));
    const bool pause =
        ambrix::isButtonInput(ambrix::INPUT_START, 1, TextTable::getText(music->isPaused() ? kTextResume : kTextPause));
    // With a fade of 0, play returns early for the current track, so with a single listed track
    // that is already playing these keys do not restart it.
    if (previous)
        music->playPrevious(0.0f);
    else if (next)
        music->playNext(0.0f);
    else if (pause)
        music->togglePause();
}

bool GameModeFreeSpace::animate(float dt) {
    // The keys are read before the sub-modes, so a track change is requested ahead of their own
    // input.
    pollMusicKeys();
    return LocalGameModeManager::animate(dt);
}

bool GameModeFreeSpace::update(float dt) {
    ++m_updates;
    const bool result = LocalGameModeManager::update(dt);
    recordProgress();
    // The stack is looked at after its own update, and the flag makes sure that popMode is asked
    // only once while this mode waits to be removed.
    if (getStackSize() == 0 && !m_popRequested) {
        m_popRequested = true;
        // A pause is lifted on the way out, so the music channel is not left paused after the
        // phone.
        if (BgmListMgr::exists() && BgmListMgr::get()->isPaused())
            BgmListMgr::get()->togglePause();
        g_record.closedFrame = frameworkFrame();
        popMode(0);
    }
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    m_backPictures.update(dt);
    m_frontPictures.update(dt);
    if (m_contrast != nullptr)
        m_contrast->update(dt);
    if (m_musicStrip != nullptr)
        m_musicStrip->update(dt);
    // Effects advance only once both the manager and the camera have been requested through their
    // getters.
    if (m_effects != nullptr && m_camera != nullptr)
        m_effects->update(dt, m_camera);
    return result;
}

void GameModeFreeSpace::recordProgress() {
    // The facts are taken once, on the first update where the intro is ready and the home screen
    // is on the stack. If that is the 90th update, introFrames stays 90.
    if (g_record.introFrames >= 0)
        return;
    const FreeSpaceIntro* intro = getIntro();
    const FreeSpaceTop* top = getTopScreen();
    if (intro == nullptr || !intro->isReady() || top == nullptr)
        return;
    g_record.introFrames = m_updates;
    g_record.appCount = 0;
    if (const FreeSpaceTopScreen* screen = top->getScreen())
        for (int32_t appId : screen->getShownApps())
            if (g_record.appCount < kIconSlots)
                g_record.apps[g_record.appCount++] = appId;
}

// The order here is the layering: back pictures, the modes above the intro, the music strip, the
// intro over them, then layouts, front pictures, effects and the contrast on top.
bool GameModeFreeSpace::render() {
    resetPostEffects();
    m_backPictures.render();
    const size_t count = getStackSize();
    // Starts at 1 because the intro at index 0 has to cover the others and is drawn after them.
    for (size_t index = 1; index < count; ++index)
        getSubMode(index)->draw();
    // While only the intro is on the stack, the strip stays hidden.
    if (count > 1 && m_musicStrip != nullptr) {
        m_musicStrip->draw();
        ++m_stripDraws;
    }
    if (LocalGameModeBase* bottom = getSubMode(0))
        bottom->draw();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
    m_frontPictures.render();
    if (m_effects != nullptr && m_camera != nullptr && !m_effects->isIdle()) {
        m_effects->draw(m_camera, nullptr, nullptr);
        if (vxgl::CDX11GraphicsDevice* device = getRenderDevice())
            m_effects->render(*device);
    }
    if (m_contrast != nullptr)
        m_contrast->draw(getRenderDevice());
    return true;
}

// Created on the first request, so a run without effects has none. The result may be null if
// creation fails.
EffectManager* GameModeFreeSpace::getEffectManager() {
    if (m_effects == nullptr)
        m_effects = createGameObject<EffectManager>();
    return m_effects;
}

Camera* GameModeFreeSpace::getModeCamera() {
    if (m_camera == nullptr)
        m_camera = createGameObject<Camera>();
    return m_camera;
}

void GameModeFreeSpace::releaseEffects() {
    // Running effects are ended before their manager goes, and the camera they are drawn with goes
    // last. The cleared pointers let the getters create new objects later.
    if (m_effects != nullptr)
        m_effects->killAllEffects();
    destroyGameObject(m_effects);
    m_effects = nullptr;
    destroyGameObject(m_camera);
    m_camera = nullptr;
}

bool GameModeFreeSpace::isContrastBusy() const { return m_contrast != nullptr && m_contrast->isInTransition(); }

void GameModeFreeSpace::startContrast(int32_t mode, float seconds) {
    if (m_contrast != nullptr)
        m_contrast->start(mode, seconds);
}

void GameModeFreeSpace::stopContrast() {
    if (m_contrast != nullptr)
        m_contrast->unset();
}

void GameModeFreeSpace::rebuildMusicStrip() {
    // The old strip goes first. load then asks for the wallpaper number again, so a changed skin
    // takes effect here.
    destroyGameObject(m_musicStrip);
    m_musicStrip = createGameObject<FreeSpaceMusicStrip>(m_variant);
    if (m_musicStrip != nullptr)
        m_musicStrip->load();
}

// The cast gives null when the mode at that index is of another type, so callers test the result.
FreeSpaceIntro* GameModeFreeSpace::getIntro() const { return dynamic_cast<FreeSpaceIntro*>(getSubMode(0)); }

FreeSpaceTop* GameModeFreeSpace::getTopScreen() const { return dynamic_cast<FreeSpaceTop*>(getSubMode(1)); }

} // namespace freespace
