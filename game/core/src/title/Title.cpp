// The title mode and the factory registration of the core library's modes.
#include "core/title/Title.h"

#include "core/savescreen/SaveScreenParts.h"
#include "core/smallmode/SmallModeCreators.h"

#include "core/event/EventManager.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/title/TitleLoader.h"
#include "core/title/TitleMenuCtrl.h"
#include "core/title/TitleServices.h"
#include "data/sound/SoundUtil.h"
#include "event/Contrast.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFiles.h"
#include "save/saveload/SaveRequestFlags.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

Title* g_title = nullptr;

// What the menu reports through notify.
constexpr int32_t kTitleMenuDecided = 1;
constexpr int32_t kTitleMenuCancelled = 2;
// The mode machine ends when an update answers this.
constexpr int32_t kModeMachineEnd = 2;

IGameMode* createTitle(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<Title>(&manager);
}

} // namespace

Title::Title(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_TITLE) {
    getGameHost().setClearColor(0);
    if (isQuitting())
        return;
    m_pMenu = createGameObject<TitleMenuCtrl>(static_cast<TitleObserver*>(this));
    m_pModes = createGameObject<UtilMode<Title>>(this);
    if (m_pModes != nullptr) {
        m_pModes->setHooks(nullptr, nullptr, nullptr, nullptr, &Title::drawOverlay, &Title::onModeChanged);
        m_pModes->addMode(&Title::enterPrepare, &Title::updatePrepare, nullptr);
        m_pModes->addMode(&Title::enterSaveSystemData, &Title::updateSaveSystemData, nullptr);
        m_pModes->addMode(nullptr, &Title::updatePass, nullptr);
        m_pModes->addMode(&Title::enterIdle, &Title::updateIdle, nullptr);
        m_pModes->addMode(nullptr, &Title::updateWait, nullptr);
        m_pModes->addMode(&Title::enterContinue, &Title::updateContinue, nullptr);
        m_pModes->addMode(&Title::enterContinue, &Title::updateContinueSilent, nullptr);
        m_pModes->addMode(&Title::enterMenuDecided, &Title::onMenuDecided, nullptr);
        m_pModes->addMode(&Title::enterMenuCancelled, &Title::updateMenuCancelled, nullptr);
        m_pModes->addMode(&Title::enterBackAtTitle, &Title::updateBackAtTitle, nullptr);
        m_pModes->addMode(&Title::enterFadeToWhite, &Title::updateFadeToWhite, nullptr);
        m_pModes->addMode(&Title::enterNewGame, &Title::startFieldMap, nullptr);
    }
    m_pContrast = createGameObject<Contrast>(kContrastOwnerType);
    m_pSaveDataManager = createGameObject<SaveDataManager>(manager);
    if (isQuitting())
        return;
    checkSaveFilesReady();
    g_title = this;
    if (m_pMenu != nullptr)
        m_pMenu->load(m_pContrast);
}

Title::~Title() {
    getGameHost().setClearColor(0);
    destroyGameObject(m_pMenu);
    destroyGameObject(m_pLoader);
    destroyGameObject(m_pSaveDataManager);
    destroyGameObject(m_pContrast);
    destroyGameObject(m_pModes);
    if (!isQuitting())
        getGameHost().showNowLoading();
    if (g_title == this)
        g_title = nullptr;
}

bool Title::isQuitting() const { return getGameHost().isQuitRequested(); }

void Title::start() {
    m_isStarted = true;
    if (isQuitting())
        return;
    SoundUtil::setEnvSeVolume(0.0f, kEnvVolumeSeconds);
    if (getTitleServices().stopMusicList != nullptr)
        getTitleServices().stopMusicList(true);
    if (m_pModes != nullptr)
        m_pModes->changeMode(MODE_PREPARE);
}

bool Title::animate(float dt) {
    if (m_pMenu != nullptr)
        m_pMenu->updateInput(dt);
    return true;
}

bool Title::update(float dt) {
    getShaderStateManager(nullptr)->advanceTime(dt);
    if (m_pModes != nullptr)
        m_pModes->update(dt);
    // The menu steps the overlay it shares with the title; stepping it here as well would run
    // every fade at twice its speed.
    if (m_pMenu != nullptr)
        m_pMenu->update(dt);
    else if (m_pContrast != nullptr)
        m_pContrast->update(dt);
    return true;
}

bool Title::render() {
    resetPostEffects();
    if (m_pModes != nullptr)
        m_pModes->draw();
    if (m_pMenu != nullptr)
        m_pMenu->draw();
    if (m_pLoader != nullptr)
        m_pLoader->draw();
    return true;
}

void Title::notify(int32_t what) {
    if (m_pModes == nullptr)
        return;
    if (what == kTitleMenuDecided)
        m_pModes->changeMode(MODE_MENU_DECIDED);
    else if (what == kTitleMenuCancelled)
        m_pModes->changeMode(MODE_MENU_CANCELLED);
}

void Title::drawOverlay() {
    if (m_pContrast != nullptr)
        m_pContrast->draw(getRenderDevice());
    if (m_pMenu != nullptr)
        m_pMenu->drawContrast();
}

void Title::onModeChanged() { setRepeat(true); }

void Title::playTitleMusic() {
    BgmRequest request;
    request.id = kTitleBgm;
    request.fadeInSeconds = kMusicFadeSeconds;
    request.play();
}

void Title::destroySaveDataManager() {
    destroyGameObject(m_pSaveDataManager);
    m_pSaveDataManager = nullptr;
}

void Title::pollSaveDataUntil(int first, int second) {
    if (m_pSaveDataManager == nullptr)
        return;
    // Nothing finished (pending) counts as an end too: no request of the title is outstanding.
    const int status = m_pSaveDataManager->poll();
    if (status == first || status == second || status == kSavePollPending) {
        destroySaveDataManager();
        m_pModes->changeMode(MODE_IDLE);
    }
}

// ---- 0: prepare ----
void Title::enterPrepare() {
    // Events still queued from the screen before the title are ended. The loop stops when the
    // title's own list is empty, even if the current manager is another one.
    GameModeManager* current = getGameModeManager();
    EventManager* own = getEventManager();
    while (current != nullptr && current->getEventManager() != nullptr &&
           current->getEventManager()->isEventRunning() && own != nullptr && own->isEventRunning())
        own->endEvent();
    if (isQuitting())
        return;
    // Back at the title after a game ran (a field started since the last title): the game state
    // left in memory (items, flags, executed events, party...) goes back to a new game's, so a New
    // Game starts clean and a Continue shows only what the file holds.
    if (FieldTransition::getStartKind() != FIELD_START_NONE) {
        if (getTitleServices().resetGameSections != nullptr)
            getTitleServices().resetGameSections(true);
        FieldTransition::setStartKind(FIELD_START_NONE);
    }
    // A game or system archive still waiting from an earlier screen is dropped by the next poll.
    saveRequestFlags().loadCancelled = 1;
    m_hasSaveFile = hasSaveFileRecorded();
    if (m_pMenu != nullptr)
        m_pMenu->setHasSaveData(m_hasSaveFile);
}

int32_t Title::updatePrepare(float) {
    if (isQuitting())
        return kModeMachineEnd;
    pollSaveDataUntil(kSavePollSystemApplied, kSavePollLoadAbandoned);
    return 0;
}

// ---- 1: save system data ----
void Title::enterSaveSystemData() {
    if (m_pSaveDataManager == nullptr)
        m_pSaveDataManager = createGameObject<SaveDataManager>(getManager());
    if (m_pSaveDataManager != nullptr)
        m_pSaveDataManager->saveSystemData();
}

int32_t Title::updateSaveSystemData(float) {
    pollSaveDataUntil(kSavePollSaved, kSavePollSaveAbandoned);
    return 0;
}

// ---- 2: pass ----
int32_t Title::updatePass(float) {
    m_pModes->changeMode(MODE_IDLE);
    return 0;
}

// ---- 3: idle ----
void Title::enterIdle() {
    m_timer = 0.0f;
    if (m_pModes->lastUpdatedMode() != MODE_WAIT)
        playTitleMusic();
}

int32_t Title::updateIdle(float dt) {
    m_timer += dt;
    return 0;
}

// ---- 4: wait (the menu runs on its own) ----
int32_t Title::updateWait(float) { return 0; }

// ---- 5 and 6: continue ----
void Title::enterContinue() { m_timer = 0.0f; }

int32_t Title::runLoader(float dt, bool silent) {
    if (m_pLoader != nullptr) {
        if (m_pLoader->update(dt)) {
            destroyGameObject(m_pLoader);
            m_pLoader = nullptr;
            m_pModes->changeMode(MODE_BACK_AT_TITLE);
        }
    } else if (m_timer >= kLoaderDelaySeconds) {
        m_pLoader = createGameObject<TitleLoader>(getManager(), silent);
    }
    m_timer += dt;
    return 0;
}

int32_t Title::updateContinue(float dt) { return runLoader(dt, false); }
int32_t Title::updateContinueSilent(float dt) { return runLoader(dt, true); }

// ---- 7: menu decided ----
void Title::enterMenuDecided() {
    m_selection = m_pMenu != nullptr ? m_pMenu->getDecidedItem() : -1;
    SoundUtil::fadeOutBgm(kMusicFadeSeconds, -1);
}

int32_t Title::onMenuDecided(float) {
    if (m_pMenu != nullptr && m_pMenu->isContrastBusy())
        return 0;
    switch (m_selection) {
    case TitleMenuCtrl::ITEM_NEW_GAME:
        m_pModes->changeMode(MODE_NEW_GAME);
        if (getTitleServices().setMusicListMode != nullptr)
            getTitleServices().setMusicListMode(0, true);
        break;
    case TitleMenuCtrl::ITEM_LOAD_GAME:
        m_pModes->changeMode(MODE_CONTINUE);
        break;
    case TitleMenuCtrl::ITEM_CONFIG: {
        GAMEMODE_CREATE_DATA data;
        data.setOption(kOptionPage);
        pushMode(0, data);
        m_pModes->changeMode(MODE_BACK_AT_TITLE);
        break;
    }
    case TitleMenuCtrl::ITEM_EXTRA:
        pushMode(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_EXTRA));
        m_pModes->changeMode(MODE_BACK_AT_TITLE);
        break;
    case TitleMenuCtrl::ITEM_END:
        // The title stays in this mode until the application stops.
        getGameHost().requestQuit();
        break;
    default:
        break;
    }
    return 0;
}

// ---- 8: menu cancelled (the menu never reports it) ----
void Title::enterMenuCancelled() { m_pModes->changeMode(MODE_WAIT); }

int32_t Title::updateMenuCancelled(float) {
    if (!SoundUtil::isBgmPlaying(-1))
        playTitleMusic();
    if (m_pMenu != nullptr)
        m_pMenu->setInputActive(true);
    m_pModes->changeMode(MODE_WAIT);
    return 0;
}

// ---- 9: back at the title after continue, options or extras ----
void Title::enterBackAtTitle() {
    const int32_t selection = m_pMenu != nullptr ? m_pMenu->getDecidedItem() : -1;
    if (selection != TitleMenuCtrl::ITEM_LOAD_GAME && selection != TitleMenuCtrl::ITEM_CONFIG &&
        selection != TitleMenuCtrl::ITEM_EXTRA)
        return;
    destroyGameObject(m_pMenu);
    m_pMenu = createGameObject<TitleMenuCtrl>(static_cast<TitleObserver*>(this));
    if (m_pMenu != nullptr) {
        m_pMenu->load(m_pContrast);
        m_pMenu->setHasSaveData(m_hasSaveFile);
    }
    if (m_pContrast != nullptr)
        m_pContrast->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
    if (!SoundUtil::isBgmPlaying(-1))
        playTitleMusic();
}

int32_t Title::updateBackAtTitle(float) {
    if (m_pContrast == nullptr || !m_pContrast->isBusy())
        m_pModes->changeMode(MODE_WAIT);
    return 0;
}

// ---- 10: fade to white ----
void Title::enterFadeToWhite() {
    if (m_pContrast != nullptr)
        m_pContrast->start(CONTRAST_MODE_WHITE_OUT, kFadeSeconds);
}

int32_t Title::updateFadeToWhite(float) {
    if (m_pContrast == nullptr || !m_pContrast->isBusy())
        m_pModes->changeMode(MODE_IDLE);
    return 0;
}

// ---- 11: new game ----
void Title::enterNewGame() {
    const TitleServices& services = getTitleServices();
    if (services.resetPlatformAchievements != nullptr)
        services.resetPlatformAchievements();
    if (services.resetGameSections != nullptr)
        services.resetGameSections(true);
    if (services.startNewGame != nullptr)
        services.startNewGame();
}

int32_t Title::startFieldMap(float) {
    if (m_pMenu == nullptr || !m_pMenu->isDecided())
        return 0;
    GAMEMODE_CREATE_DATA data;
    data.setFieldMap(-1);
    changeMode(0, data);
    FieldTransition::setStartKind(FIELD_START_NEW_GAME);
    return 0;
}

Title* getTitle() { return g_title; }

void registerCoreGameModes() {
    registerGameModeCreator(GAME_MODE_TYPE_TITLE, createTitle);
    // The small modes, the save-point menu and the file screen (with the save data's requester),
    // and the save screens' parts of the save/load select screen.
    registerSmallModeCreators();
    installSaveScreenParts();
}
