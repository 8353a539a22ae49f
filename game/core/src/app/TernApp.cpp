// The application object: start-up, the loading sequence, the frame, the boot-to-title switch
// and shut-down.
#include "core/app/TernApp.h"

#include <cstdio>
#include <memory>
#include <string>

#include "ambrix/input/AXPadController.h"
#include "ambrix/task/AXSequenceManager.h"
#include "ambrix/task/AXTaskRunner.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/core/AppLockTable.h"
#include "ambrix/input/Input.h"
#include "ambrix/core/GraphicsDevice.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/core/NowLoading.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/FrameDevice.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/FrameSpeedController.h"
#include "core/dataload/InstallUtil.h"
#include "core/picture/Ipu.h"
#include "core/overlay/PeripheralModeCreators.h"
#include "core/picture/ScreenCaptureList.h"
#include "core/app/SequenceGameMode.h"
#include "core/app/SharedResourceSteps.h"
#include "core/title/Title.h"
#include "core/title/TitleMenuCtrl.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "platform/threads/Threads.h"
#include "save/saveload/SaveDataManager.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "ui/overlays/CalendarHud.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/scene/UIDataBase.h"
#include "ui/scene/UIDataBaseMgr.h"
#include "ui/scene/UIDrawDevice.h"
#include "vxgl/cloth/ClothSettings.h"
#include "vxgl/system/Log.h"
#include "vxgl/shader/ShaderManager.h"

namespace {

constexpr uint32_t kWaitMilliseconds = 1;
// The cloth objects' own teleport and inertia limits: a linear limit (per second squared, in
// field units) and an angular one.
constexpr float kClothLinearLimit = 10800.0f;
constexpr float kClothAngularLimit = 565.4867f;
constexpr uint32_t kYieldMilliseconds = 0;
// Logical buttons and directions the boot listens to.
constexpr int kDirectionDecide = 4;
constexpr int kButtonStart = 11;
constexpr int kInputNewlyPressed = 1;

// Copies the last frame's screen into the listed capture textures at the start of a render.
DeviceScreenCaptureBlitter g_captureBlitter;

const char* const kFixedArchives[kPackArchiveSlots] = {
    "ROOT:/Data/PACK00_01.PAK", "ROOT:/Data/PACK00_02.PAK", "ROOT:/Data/PACK00_03.PAK", nullptr,
    "ROOT:/Data/PACK01.PAK",    nullptr,
};
const char* const kLanguageArchives3[3] = {"ROOT:/Data/PACK00_04_1.PAK", "ROOT:/Data/PACK00_04_2.PAK",
                                           "ROOT:/Data/PACK00_04_3.PAK"};
const char* const kLanguageArchives5[3] = {"ROOT:/Data/PACK02_1.PAK", "ROOT:/Data/PACK02_2.PAK",
                                           "ROOT:/Data/PACK02_3.PAK"};

void yieldThread() { platform::Sleep(kYieldMilliseconds); }

// The picture behind the loading icon: the full-screen picture object placed a quarter of the
// configured screen in from the top-left corner.
class LoadingPicture final : public NowLoadingPicture {
public:
    LoadingPicture() : m_picture(kIpuRateShader) {
        const auto x = int32_t(float(ambrix::getScreenWidth()) * kPictureInset);
        const auto y = int32_t(float(ambrix::getScreenHeight()) * kPictureInset);
        m_picture.setPosition(Vector3(float(x), float(y), 0.0f));
    }
    void update(float dt) override { m_picture.update(dt); }
    void show() override { m_picture.show(kLoadingPictureId, true); }
    // Drawn on the loading thread at the clock's pace, inside an event of its own so that its
    // draws can be told from the game thread's.
    void render() override {
        vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
        if (device != nullptr)
            device->beginEventf("Loading picture");
        m_picture.render();
        if (device != nullptr)
            device->endEvent();
    }

private:
    static constexpr float kPictureInset = 0.25f;
    static constexpr int32_t kLoadingPictureId = 0;
    Ipu m_picture;
};

// The application's loading icon. The game thread draws nothing while the icon shows, so this
// thread also serves the screen-capture list between its frames.
class AppLoadingIcon final : public NowLoadingIcon {
public:
    AppLoadingIcon() : NowLoadingIcon(std::make_unique<LoadingPicture>()) {}
    int render(ambrix::AXGraphicsDevice* device) override {
        ScreenCaptureList::blitAll();
        return NowLoadingIcon::render(device);
    }
};

} // namespace

const char* getPackArchivePath(int32_t slot, int32_t language) {
    if (slot < 0 || slot >= kPackArchiveSlots)
        return nullptr;
    // Languages 1 and 2 have their own archives; every other value takes the third set.
    const int32_t set = language == 1 ? 0 : language == 2 ? 1 : 2;
    if (slot == 3)
        return kLanguageArchives3[set];
    if (slot == 5)
        return kLanguageArchives5[set];
    return kFixedArchives[slot];
}

TernApp::TernApp() = default;
TernApp::~TernApp() = default;

AppStepOutcome TernApp::step(AppStep which) {
    AppStepOutcome outcome = runAppStep(which);
    // Loading steps stop early once a close is asked for; that is no fault of the step.
    if (outcome == APP_STEP_FAILED && quitCheck())
        outcome = APP_STEP_ABANDONED;
    m_stepOutcomes[which].store(outcome);
    if (outcome == APP_STEP_FAILED)
        debugPrintf("app: step \"%s\" failed\n", getAppStepName(which));
    else if (outcome == APP_STEP_ABANDONED)
        debugPrintf("app: step \"%s\" cut short by the close\n", getAppStepName(which));
    return outcome;
}

AppStepOutcome TernApp::getStepOutcome(AppStep which) const {
    return which >= 0 && which < APP_STEP_COUNT ? AppStepOutcome(m_stepOutcomes[which].load()) : APP_STEP_NOT_REACHED;
}

const char* TernApp::getMountedArchive(int32_t slot) const {
    if (slot < 0 || slot >= kPackArchiveSlots || !m_archiveMounted[slot].load())
        return nullptr;
    return getPackArchivePath(slot, m_language.load());
}

int32_t TernApp::getBootStatePassed(int32_t index) const {
    return index >= 0 && index < m_bootStatesPassedCount ? m_bootStatesPassed[index] : kNoBootSequence;
}

// ---- start-up (game thread) ----

int TernApp::initialize() {
    step(APP_STEP_RESET_FIELD_TRANSITION);
    step(APP_STEP_CREATE_CHARA_LISTS);
    step(APP_STEP_CREATE_FIELD_MAP_LISTS);
    step(APP_STEP_CREATE_FIELD_DATA);
    ambrix::initAppLockTable();
    m_pInstallUtil = createGameObject<InstallUtil>();
    step(APP_STEP_CREATE_FONT_MANAGER);
    step(APP_STEP_CREATE_UI_STYLES);
    step(APP_STEP_CREATE_UI_DATABASE);
    step(APP_STEP_OPEN_SCRIPT_CORE);
    step(APP_STEP_CREATE_BUTTON_HELP);
    m_pFrameSpeed = createGameObject<FrameSpeedController>();
    // The balloons' fast-forward and the UI scenes' frame step go through the controller's flag.
    if (FrameSpeedController* speed = m_pFrameSpeed)
        UIDataBase::setFastFrameSwitch([speed](bool on) { speed->setFast(on); },
                                       [speed] { return speed->isFast(); });
    // The UI's scenes and texts draw with the frame's device, as the game modes' passes do.
    setUIDrawDeviceSource(&getDrawingDevice);
    ScreenCaptureList::create();
    ScreenCaptureList::setBlitter(&g_captureBlitter);
    for (int32_t entry = 0; entry < ambrix::AXPadController::kRepeatParamCount; ++entry)
        ambrix::AXPadController::setRepeatParam(entry, kPadRepeatParams[entry]);
    registerCoreGameModes();
    registerPeripheralModeCreators();

    // A task: the runner, when there is one, keeps it and deletes it at its own shut-down.
    m_ownsSequenceManager = ambrix::getTaskRunner() == nullptr;
    m_pSequenceManager = new ambrix::AXSequenceManager();
    m_pSequenceManager->push(new SequenceBoot(*this));
    step(APP_STEP_CREATE_LAYOUT_SYSTEM);
    return 0;
}

// ---- the loading sequence (loading thread) ----

void TernApp::mountArchives() {
    const int32_t language = m_language.load();
    int32_t missing = 0;
    std::string problems;
    for (int32_t slot = 0; slot < kPackArchiveSlots; ++slot) {
        const char* path = getPackArchivePath(slot, language);
        if (ambrix::mountArchive(slot, path)) {
            m_archiveMounted[slot].store(true);
            continue;
        }
        const ambrix::AXPackArchive* archive = ambrix::getArchiveSlot(slot);
        const bool absent = archive != nullptr &&
                            archive->getLastMountResult() == ambrix::AXPackArchive::MountResult::Missing;
        missing += absent ? 1 : 0;
        const std::string why = archive != nullptr && archive->getLastMountProblem()[0] != '\0'
                                    ? std::string(" (") + archive->getLastMountProblem() + ")"
                                    : std::string();
        problems += std::string("loading: pack archive ") + path +
                    (absent ? " is missing\n"
                            : " is damaged" + why + " and was not mounted into slot " + std::to_string(slot) + "\n");
    }
    // Started outside the data folder, every archive is missing: one line says so instead of six.
    if (missing == kPackArchiveSlots)
        debugPrintf("loading: no pack archive was found under Data/ in the current folder; start the game in its "
                    "data folder (scripts/run.sh does it)\n");
    else if (!problems.empty())
        debugPrintf("%s", problems.c_str());
}

bool TernApp::isBootPastSystemData() const {
    const int32_t state = getBootState();
    // No boot sequence (never made, or gone): nothing to wait for.
    return state == kNoBootSequence || state > BOOT_STATE_READ_SYSTEM_DATA;
}

bool TernApp::waitForBootPastSystemData() {
    // While the boot has not passed, this thread is at rest for a reproducible run's frame wait.
    setLoadingWaitsForGame([](void* app) { return !static_cast<TernApp*>(app)->isBootPastSystemData(); }, this);
    bool passed = false;
    for (;;) {
        if (isBootPastSystemData()) {
            passed = true;
            break;
        }
        if (quitCheck())
            break;
        platform::Sleep(kWaitMilliseconds);
    }
    setLoadingWaitsForGame(nullptr, nullptr);
    return passed;
}

int TernApp::loadResources() {
    debugPrintf("Loading Start\n");
    // Every cloth object made from here on tests teleports and softens inertia with its own limits.
    vxgl::setDefaultTeleportLimits(true, kClothLinearLimit, kClothAngularLimit);
    vxgl::setDefaultInertiaLimits(true, kClothLinearLimit, kClothAngularLimit);
    ambrix::registerPathAliases();
    m_language.store(ambrix::loadLanguageSetting(getProfile()));
    // Data tables and XML documents read the current language's "Saves/" folder from here on.
    installDataFileSystemAccess(m_language.load());
    mountArchives();
    if (m_pInstallUtil != nullptr)
        m_pInstallUtil->markArchivesMounted();
    step(APP_STEP_BIND_PLATFORM_ACHIEVEMENTS);

    if (quitCheck())
        return 0;
    if (m_pInstallUtil != nullptr) {
        while (m_pInstallUtil->isInstallRunning()) {
            if (quitCheck())
                return 0;
            platform::Sleep(kWaitMilliseconds);
        }
        m_pInstallUtil->markDataReady();
    }
    if (quitCheck())
        return 0;

    step(APP_STEP_CREATE_UTILITY_SHADERS);
    if (quitCheck())
        return 0;
    // A table that fails is named and stays empty; the others load and this sequence goes on.
    if (!DataLoadTable::loadAll())
        debugPrintf("loading: the data tables did not all load\n");
    m_dataTablesSettled.store(true, std::memory_order_release);
    if (quitCheck())
        return 0;

    for (AppStep yielding : {APP_STEP_INIT_LAYOUT_SYSTEM, APP_STEP_LOAD_EFFECT_PACK_LIST,
                             APP_STEP_LOAD_POST_EFFECT_PACKAGE}) {
        step(yielding);
        if (quitCheck())
            return 0;
        yieldThread();
    }
    step(APP_STEP_LOAD_FIELD_DATA);
    step(APP_STEP_FINISH_DATA_LOAD_QUEUE);
    step(APP_STEP_RESET_GAME_SECTIONS);
    for (AppStep checked : {APP_STEP_LOAD_FONTS, APP_STEP_LOAD_SOUND_TABLES}) {
        step(checked);
        if (quitCheck())
            return 0;
    }
    step(APP_STEP_CREATE_SKIN_CLOTH);
    step(APP_STEP_LOAD_UI_STYLES);
    yieldThread();
    step(APP_STEP_LOAD_SHARED_TEXTURES);
    if (quitCheck())
        return 0;
    yieldThread();
    if (quitCheck())
        return 0;
    m_isTitleReady.store(true, std::memory_order_release);

    for (AppStep checked : {APP_STEP_RELOAD_POST_EFFECT_PACKAGE, APP_STEP_LOAD_BUTTON_ICONS,
                            APP_STEP_LOAD_BUTTON_HELP}) {
        step(checked);
        if (quitCheck())
            return 0;
    }
    // The shared models load only once the boot has read the system data file.
    if (!waitForBootPastSystemData())
        return 0;
    step(APP_STEP_LOAD_SHARED_MODELS);
    if (quitCheck())
        return 0;
    yieldThread();
    step(APP_STEP_DEACTIVATE_EVENT_CHARA_LIST);
    yieldThread();
    for (AppStep checked : {APP_STEP_LOAD_CAMERA_QUAKE, APP_STEP_LOAD_BALLOON_SELECT, APP_STEP_LOAD_EVENT_DATA,
                            APP_STEP_PRELOAD_SCRIPTS}) {
        if (quitCheck())
            return 0;
        step(checked);
    }
    if (quitCheck())
        return 0;
    yieldThread();
    step(APP_STEP_RESET_PARTY);
    step(APP_STEP_CREATE_ACHIEVEMENT_MANAGER);
    step(APP_STEP_CREATE_MUSIC_LIST);
    if (!quitCheck())
        step(APP_STEP_CREATE_DLC_BGM);
    debugPrintf("loading: done\n");
    return 0;
}

// ---- the frame (game thread) ----

int TernApp::beginFrame(float dt) {
    ambrix::clearInputCaptions();
    if (m_pFrameSpeed != nullptr)
        m_pFrameSpeed->beginFrame();
    return 0;
}

int TernApp::animate(float dt) {
    if (m_pFrameSpeed != nullptr)
        m_pFrameSpeed->apply(dt);
    m_lastFrameDelta = dt;
    startTitle();
    if (isQuitRequested())
        return 0;
    // The task list's update pass applies the requests the sequences stored (a game-mode
    // sequence asks to be popped that way); the frame loop itself runs no update pass.
    ambrix::runTaskUpdate(dt);
    ambrix::runTaskAnimate(dt);
    runAppFrameSteps(dt);
    if (const Title* title = getTitle(); title != nullptr && title->isStarted()) {
        if (m_titleFrame < 0) {
            m_titleFrame = getFrameCount();
            debugPrintf("app: the title is up (frame %d)\n", m_titleFrame);
        }
        recordTitle(*title);
    }
    return 0;
}

void TernApp::recordTitle(const Title& title) {
    m_titleRecord.mode = title.getMode();
    m_titleRecord.continueOffered = title.hasSaveFile();
    m_titleRecord.decidedItem = title.getSelection();
    if (const TitleMenuCtrl* menu = title.getMenu()) {
        m_titleRecord.menuStep = menu->getStep();
        const std::vector<int32_t>& entries = menu->getEntries();
        m_titleRecord.entryCount = 0;
        for (int32_t item : entries)
            if (m_titleRecord.entryCount < TitleRecord::kMaxEntries)
                m_titleRecord.entries[m_titleRecord.entryCount++] = item;
        m_titleRecord.cursorItem = entries.empty() ? -1 : menu->getDecidedItem();
    }
}

void TernApp::startTitle() {
    if (m_hasStartedTitle || m_pSequenceManager == nullptr)
        return;
    const auto* boot = dynamic_cast<const SequenceBoot*>(m_pSequenceManager->getCurrent());
    if (boot == nullptr || boot->getState() != BOOT_STATE_DONE || !isTitleReady())
        return;
    m_hasStartedTitle = true;
    m_pSequenceManager->pop();
    // From here the boot sequence is gone; its last state stays published (13), so the loading
    // thread's wait for it is over.
    NowLoadingIcon::setMode(NowLoadingIcon::kModeIconOnly);
    startNowLoading(new AppLoadingIcon());
    // Quit first: a quit makes the loading thread finish too, and then no title may follow.
    for (;;) {
        if (isQuitRequested())
            return;
        if (isLoadingFinished())
            break;
        platform::Sleep(kWaitMilliseconds);
    }
    // The field's calendar HUD, with its scene read from the loaded data.
    CalendarHud::getInstance();
    m_pSequenceManager->push(new SequenceTitle());
}

int TernApp::renderFrame(ambrix::AXGraphicsDevice* device) {
    // The frame's passes draw with the engine device behind the one the frame loop hands over.
    const FrameDeviceScope frameDevice(device != nullptr ? device->getEngineDevice() : nullptr);
    render();
    return 0;
}

void TernApp::preRender() {
    // Before the frame's drawing, scenes whose nodes changed rebuild their primitives.
    if (UIDataBaseMgr* scenes = UIDataBaseMgr::getInstance())
        scenes->updateDirtyPrims();
}

void TernApp::render() {
    // The button-help bar draws once in each frame that starts here.
    if (ButtonHelp* bar = ButtonHelp::getInstance())
        bar->beginFrame();
    ScreenCaptureList::blitAll();
    ambrix::runTaskRender();
}

// ---- the boot sequence's view of the application ----

bool TernApp::isDataReady() { return m_pInstallUtil != nullptr && m_pInstallUtil->isDataReady(); }

bool TernApp::startSystemDataRead() {
    if (m_pBootSaveManager == nullptr)
        m_pBootSaveManager = createGameObject<SaveDataManager>(nullptr);
    if (m_pBootSaveManager == nullptr)
        return false;
    m_pBootSaveManager->loadSystemData();
    return true;
}

int32_t TernApp::pollSystemDataRead() {
    const int32_t status = m_pBootSaveManager != nullptr ? m_pBootSaveManager->poll() : kSavePollSystemNotRestored;
    if (status != kSavePollPending)
        m_systemDataStatus = status;
    if (status == kSavePollSystemNotRestored)
        std::snprintf(m_systemDataProblem, sizeof m_systemDataProblem, "%s",
                      m_pBootSaveManager != nullptr ? lastSystemFileProblem()
                                                    : "the save-data manager could not be made");
    return status;
}

void TernApp::endSystemDataRead() {
    destroyGameObject(m_pBootSaveManager);
    m_pBootSaveManager = nullptr;
}

bool TernApp::isShaderTableReady() {
    if (isShaderTableLoaded())
        return true;
    // The table is loaded by the data-load pass; once that pass is over (or loading has ended)
    // without it, waiting longer would leave the screen black for good.
    if (!isDataTablesSettled() && !isLoadingFinished())
        return false;
    if (!m_reportedShaderTableFailure) {
        m_reportedShaderTableFailure = true;
        debugPrintf("boot: error: the shader table (%s) did not load; the game goes on without it\n",
                    DataLoadTable::kShaderTableFile);
    }
    return true;
}

bool TernApp::isDecidePressed() { return ambrix::isDirectionInput(kDirectionDecide, kInputNewlyPressed); }

bool TernApp::isStartPressed() { return ambrix::isButtonInput(kButtonStart, kInputNewlyPressed); }

void TernApp::publishBootState(int32_t state) {
    m_bootState.store(state, std::memory_order_release);
    if (m_bootStatesPassedCount < kBootStateRecordCapacity)
        m_bootStatesPassed[m_bootStatesPassedCount++] = state;
}

// ---- shut-down (game thread) ----

int TernApp::finalize() {
    step(APP_STEP_RELEASE_MUSIC_LIST);
    step(APP_STEP_RELEASE_UTILITY_SHADERS);
    if (ambrix::AXNowLoading* nowLoading = getNowLoading())
        nowLoading->setVisible(false, true);
    step(APP_STEP_RELEASE_DLC_BGM);
    step(APP_STEP_RELEASE_EVENT_DATA);
    step(APP_STEP_RELEASE_CAMERA_QUAKE);
    step(APP_STEP_RELEASE_BUTTON_HELP);
    step(APP_STEP_RELEASE_BUTTON_ICONS);
    step(APP_STEP_RELEASE_LAYOUT_SYSTEM);
    releaseSharedTextures();
    releaseSharedModels();
    if (m_pFrameSpeed != nullptr)
        UIDataBase::setFastFrameSwitch({}, {});
    destroyGameObject(m_pFrameSpeed);
    m_pFrameSpeed = nullptr;
    step(APP_STEP_RELEASE_MISSIONS_AND_ACHIEVEMENTS);
    step(APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT);
    ScreenCaptureList::release();
    ScreenCaptureList::setBlitter(nullptr);
    step(APP_STEP_RELEASE_CAPTION);
    step(APP_STEP_RELEASE_CHARA_LISTS);
    step(APP_STEP_RELEASE_FIELD_TRANSITION);
    step(APP_STEP_RELEASE_SCRIPT_CORE);
    destroyGameObject(m_pInstallUtil);
    m_pInstallUtil = nullptr;
    step(APP_STEP_RELEASE_DATA_TABLES);
    step(APP_STEP_RELEASE_FIELD_DATA);
    DataLoadTable::releaseAll();
    DataLoadTable::resetShaderParams();
    step(APP_STEP_RELEASE_POST_EFFECT_PACKAGE);
    step(APP_STEP_RELEASE_EFFECT_PACKAGES);
    // The calendar HUD lives until the application ends.
    CalendarHud::destroyInstance();
    step(APP_STEP_RELEASE_UI_AND_FONTS);
    step(APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS);
    step(APP_STEP_RELEASE_SAVE_LISTS);
    ambrix::releaseAppLockTable();
    // The shader table lives as long as the shader manager, which goes with the graphics layer.
    ShaderManager::destroy();

    // The task runner deletes the sequence manager it holds at its own shut-down, which comes
    // before this; one made without a runner, or one the runner still holds, is deleted here.
    if (m_ownsSequenceManager || ambrix::getTaskRunner() != nullptr)
        delete m_pSequenceManager;
    m_pSequenceManager = nullptr;
    m_bootState.store(kNoBootSequence, std::memory_order_release);
    // Names read after this are no longer rewritten into the language's folder.
    uninstallDataFileSystemAccess();
    return 0;
}

ambrix::AXLayoutSystem* TernApp::getLayoutSystem() { return ambrix::AXLayoutSystem::getInstance(); }
