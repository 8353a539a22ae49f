// The application on the real framework with real threads: the game thread (the test thread) runs
// frames on a clock the test moves, the loading thread runs the loading sequence beside it. The
// boot and loading hand-shake reaches the title; a quit at each wait ends cleanly; shut-down after
// a partial start-up releases only what exists. Build with -DNERITH_TSAN=ON to run these under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DemoDataSet.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "camera/CameraQuakeData.h"
#include "core/app/CameraAppSteps.h"
#include "core/app/EffectPackageAppSteps.h"
#include "core/app/EventAppSteps.h"
#include "core/event/EventManager.h"
#include "core/event/EventRunLog.h"
#include "FrameworkTestSupport.h"
#include "ambrix/input/AXPadController.h"
#include "ambrix/task/AXSequenceManager.h"
#include "core/dataload/CoreDataTables.h"
#include "core/dataload/DataLoadQueue.h"
#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/FrameSpeedController.h"
#include "core/app/GameStateAppSteps.h"
#include "core/dataload/InstallUtil.h"
#include "core/rules/PartyParamsAccess.h"
#include "core/rules/SystemDataQueries.h"
#include "core/title/TitleServices.h"
#include "core/app/PeripheralTableEntries.h"
#include "PeripheralTableEntriesSupport.h"
#include "core/app/SequenceGameMode.h"
#include "core/app/SmallModeAppSteps.h"
#include "core/app/TernApp.h"
#include "event/chara/CharaRegistry.h"
#include "core/title/Title.h"
#include "core/title/TitleMenuCtrl.h"
#include "data/files/EncodedDataFile.h"
#include "data/battle/PartyData.h"
#include "data/story/EventExecutedQuery.h"
#include "event/EventCheck.h"
#include "event/EventProcessData.h"
#include "save/saveload/GameSaveSections.h"
#include "save/saveload/SaveDataManager.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"
#include "ui/scene/UIDataBase.h"
#include "ui/scene/UIDataBaseMgr.h"
#include "ui/widgets/ButtonHelp.h"
#include "vxgl/shader/ShaderManager.h"

namespace {

// One frame of the game thread, in seconds of the test's clock.
constexpr double kFrameSeconds = 0.05;
// The game thread sleeps between frames so the loading thread's real time passes too; the limit
// is far beyond what a run needs (about 150 frames to the title).
constexpr int kFrameLimit = 5000;
constexpr uint32_t kFramePauseMilliseconds = 1;

// Removes every installed step and frame step.
void clearAppSteps() {
    for (int32_t step = 0; step < APP_STEP_COUNT; ++step)
        setAppStep(AppStep(step), nullptr);
    for (int32_t step = 0; step < APP_FRAME_STEP_COUNT; ++step)
        setAppFrameStep(AppFrameStep(step), nullptr);
}

// Removes what installGameStateAppSteps installed.
void removeGameStateAppSteps() {
    unregisterGameSaveSections();
    DataLoadTable::removeEntries();
    setSystemDataQueries(SystemDataQueries{});
    setEventExecutedQuery(nullptr);
    setPartyParamsAccess(nullptr);
    TitleServices title = getTitleServices();
    title.resetGameSections = nullptr;
    title.startNewGame = nullptr;
    title.joinSquad = nullptr;
    setTitleServices(title);
    for (AppStep step : {APP_STEP_RESET_FIELD_TRANSITION, APP_STEP_CREATE_FIELD_MAP_LISTS,
                         APP_STEP_FINISH_DATA_LOAD_QUEUE, APP_STEP_RESET_GAME_SECTIONS, APP_STEP_RESET_PARTY,
                         APP_STEP_RELEASE_FIELD_TRANSITION, APP_STEP_RELEASE_DATA_TABLES, APP_STEP_RELEASE_SAVE_LISTS})
        setAppStep(step, nullptr);
}

// The application with one seam: the system data read can be held unfinished.
class TestApp final : public TernApp {
public:
    std::atomic<bool> holdSystemData{false};
    int32_t pollSystemDataRead() override {
        return holdSystemData.load() ? kSavePollPending : TernApp::pollSystemDataRead();
    }
    // With event markers on, the device counts its draws by the debug events they ran under.
    int renderFrame(ambrix::AXGraphicsDevice* device) override {
        if (vxgl::CDX11GraphicsDevice* graphics = vxgl::getGraphicsDevice(); graphics != nullptr && !m_markersOn)
            m_markersOn = graphics->setEventMarkersEnabled(true);
        return TernApp::renderFrame(device);
    }

private:
    bool m_markersOn = false;
};

class TernAppRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No store client; the settings and the save folder in the test's own folder.
        setenv("NERITH_STEAM", "off", 1);
        setenv("NERITH_DOCUMENTS_DIR", folder.path().c_str(), 1);
        platform::setClockSource(&clock);
        ambrix::setSubsystems(nullptr);
        ambrix::initDeviceParamsDefaults();
        app.setMemorySizes(frameworktest::kTestEngineBlockBytes, kHeapSizes);
        app.getProfile().setPath(folder.file("NRsetting.ini").c_str());
    }
    void TearDown() override {
        // Characters a started game put in the registry go before the framework that built them.
        clearAllCharaLists();
        if (m_initialized) {
            app.requestQuit();
            app.finalizeFramework();
        }
        clearAppSteps();
        platform::setClockSource(nullptr);
        platform::Msg message;
        while (platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove)) {
        }
        unsetenv("NERITH_STEAM");
        unsetenv("NERITH_DOCUMENTS_DIR");
        // The language a profile chose is process-wide; the next test starts in English.
        ambrix::setLanguage(ambrix::kLanguageEnglish);
    }

    void start() {
        ASSERT_EQ(app.initializeFramework(), 0);
        m_initialized = true;
        ASSERT_EQ(app.startup(), 0);
    }
    // Runs frames until done answers true, the framework quits or the limit passes.
    int runFrames(const std::function<bool()>& done) {
        int frames = 0;
        while (frames < kFrameLimit && !app.isQuitRequested() && !done()) {
            clock.advanceSeconds(kFrameSeconds);
            app.doFrame();
            platform::Sleep(kFramePauseMilliseconds);
            ++frames;
        }
        return frames;
    }
    std::vector<int32_t> bootStates() const {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < app.getBootStatesPassedCount(); ++i)
            states.push_back(app.getBootStatePassed(i));
        return states;
    }
    // Writes the demo data set into root and makes it the current directory (the game's ROOT:);
    // previous receives the directory to return to.
    static void enterDemoSet(const nerith_test::TempFolder& root, std::filesystem::path& previous) {
        demodata::DemoDataSet set;
        for (const demodata::TableWriterEntry& entry : demodata::tableWriters())
            entry.writer(set);
        std::string error;
        ASSERT_TRUE(set.write(root.path().string(), &error)) << error;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root.path());
    }
    static void waitForQuit() {
        while (!TernApp::getInstance()->isQuitRequested())
            platform::Sleep(1);
    }

    static constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 4 << 20, 8 << 20, 1 << 20, 1 << 19, 2 << 20};
    nerith_test::TempFolder folder;
    frameworktest::SharedClock clock;
    TestApp app;
    bool m_initialized = false;
};

TEST_F(TernAppRunTest, BootAndLoadingMeetAndTheTitleFollows) {
    static std::atomic<int> modelsLoadedAtBootState{-2};
    // Runs on the loading thread after its wait for the boot.
    setAppStep(APP_STEP_LOAD_SHARED_MODELS, [] {
        modelsLoadedAtBootState.store(TernApp::getInstance()->getBootState());
        return true;
    });
    // A subsystem's frame step runs once in each frame's animate.
    static std::atomic<int> frameSteps{0};
    frameSteps = 0;
    setAppFrameStep(APP_FRAME_STEP_MUSIC_LIST, [](float) { ++frameSteps; });
    start();
    const int frames = runFrames([&] { return app.getTitleFrame() >= 0; });
    ASSERT_GE(app.getTitleFrame(), 0) << "after " << frames << " frames, boot state " << app.getBootState()
                                      << ", data ready " << app.isDataReady() << ", title ready "
                                      << app.isTitleReady() << ", loading finished " << app.isLoadingFinished()
                                      << ", frame " << app.getFrameCount();

    // No data set and no system file here: the shader table fails to load and the system data is
    // not restored, and the boot shows its logos anyway.
    EXPECT_EQ(bootStates(), (std::vector<int32_t>{0, 2, 3, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(app.getSystemDataStatus(), kSavePollSystemNotRestored);
    EXPECT_TRUE(app.isTitleReady());
    EXPECT_TRUE(app.isDataTablesSettled());
    EXPECT_TRUE(app.isLoadingFinished());
    EXPECT_GT(modelsLoadedAtBootState.load(), BOOT_STATE_READ_SYSTEM_DATA);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_LOAD_SHARED_MODELS), APP_STEP_DONE);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_CREATE_DLC_BGM), APP_STEP_NOT_INSTALLED);
    EXPECT_GT(frameSteps.load(), 0);
    EXPECT_LE(frameSteps.load(), app.getFrameCount());
    EXPECT_GE(frameSteps.load(), app.getFrameCount() - 1);
    ASSERT_NE(app.getInstallUtil(), nullptr);
    EXPECT_TRUE(app.getInstallUtil()->isArchivesMounted());
    EXPECT_TRUE(app.getInstallUtil()->isDataReady());
    ASSERT_NE(app.getSequenceManager(), nullptr);
    EXPECT_EQ(app.getSequenceManager()->getDepth(), 1u);
    EXPECT_NE(dynamic_cast<SequenceTitle*>(app.getSequenceManager()->getCurrent()), nullptr);
    EXPECT_EQ(ambrix::AXPadController::getRepeatParam(2), 261);
    // The same table gives every menu cursor its sounds.
    const ambrix::AXPadController cursor;
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(cursor.getSoundId(kind), TernApp::kPadRepeatParams[kind]) << kind;

    // The title runs on.
    runFrames([&] { return getTitle() != nullptr && getTitle()->getTime() >= 0.5f; });
    EXPECT_GE(getTitle()->getTime(), 0.5f);
    // The run record: idle, its menu (without a layout file) at the prompt, no save file here.
    const TernApp::TitleRecord& record = app.getTitleRecord();
    EXPECT_EQ(record.mode, Title::MODE_IDLE);
    EXPECT_EQ(record.menuStep, TitleMenuCtrl::STEP_PROMPT);
    EXPECT_FALSE(record.continueOffered);
    EXPECT_EQ(record.entryCount, 0);
    EXPECT_EQ(record.decidedItem, -1);
}

TEST_F(TernAppRunTest, OnTheDemoDataSetTheLanguagesArchivesMountAndTheShaderTableLoads) {
    // The set the run command plays on, as the game's current directory (ROOT:).
    nerith_test::TempFolder root;
    std::filesystem::path previous;
    ASSERT_NO_FATAL_FAILURE(enterDemoSet(root, previous));
    // Chinese; the archive table itself is tested for every language elsewhere.
    nerith_test::writeWholeFile(folder.file("NRsetting.ini"), "[Lang]\nLanguage=2\n");

    start();
    runFrames([&] { return app.getTitleFrame() >= 0; });
    std::filesystem::current_path(previous);

    EXPECT_GE(app.getTitleFrame(), 0);
    EXPECT_EQ(app.getLanguage(), 2);
    for (int32_t slot = 0; slot < kPackArchiveSlots; ++slot) {
        ASSERT_NE(app.getMountedArchive(slot), nullptr) << slot;
        EXPECT_STREQ(app.getMountedArchive(slot), getPackArchivePath(slot, 2));
    }
    // Loaded, not given up on: the boot waited for it.
    EXPECT_TRUE(isShaderTableLoaded());
    // The loading sequence's layout set-up (installed by the executable) takes the table's
    // layout shader.
    ASSERT_NE(ambrix::AXLayoutSystem::getInstance(), nullptr);
    // The system made here goes at shut-down in the game's place for it, before the resources it
    // holds; left behind, the next test's title would draw through this test's freed shader.
    setAppStep(APP_STEP_RELEASE_LAYOUT_SYSTEM, [] {
        ambrix::AXLayoutSystem::destroyInstance();
        return true;
    });
    EXPECT_TRUE(initLayoutSystem());
    EXPECT_NE(ambrix::AXLayoutSystem::getInstance()->getLayoutResource(), nullptr);
    EXPECT_EQ(ambrix::AXLayoutSystem::getInstance()->getLayoutResource(), ambrix::findResourceByName("LAYOUT"));
    EXPECT_EQ(bootStates(), (std::vector<int32_t>{0, 2, 3, 7, 8, 9, 10, 11, 12, 13}));
    // The two logos were drawn on the device through the table's picture shader.
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    ASSERT_NE(device, nullptr);
    const std::map<std::u16string, uint64_t> draws = platform::gpu::GpuTest(device->getGpuDevice()).drawsByEvent();
    for (const char16_t* logo : {u"IPU_MARL_LOGO", u"IPU_TERN_LOGO"}) {
        const auto found = draws.find(logo);
        EXPECT_TRUE(found != draws.end() && found->second > 0) << "no draw of a boot logo";
    }
}

TEST_F(TernAppRunTest, QuitWhileTheBootWaitsForTheDataEndsCleanly) {
    setAppStep(APP_STEP_BIND_PLATFORM_ACHIEVEMENTS, [] { return waitForQuit(), true; });
    start();
    runFrames([&] { return app.getFrameCount() >= 20; });
    app.requestQuit();
    app.finalizeFramework();
    m_initialized = false;

    EXPECT_EQ(bootStates(), std::vector<int32_t>{0});
    EXPECT_EQ(app.getStepOutcome(APP_STEP_CREATE_UTILITY_SHADERS), APP_STEP_NOT_REACHED);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_CREATE_DLC_BGM), APP_STEP_NOT_REACHED);
    EXPECT_FALSE(app.isDataTablesSettled());
    EXPECT_FALSE(app.isTitleReady());
    EXPECT_EQ(app.getSequenceManager(), nullptr);
}

TEST_F(TernAppRunTest, QuitWhileLoadingWaitsForTheSystemDataSkipsEveryLaterStep) {
    app.holdSystemData.store(true);
    start();
    runFrames([&] { return app.isTitleReady() && app.getStepOutcome(APP_STEP_LOAD_BUTTON_HELP) != APP_STEP_NOT_REACHED; });
    runFrames([&] { return app.getFrameCount() >= 100; });
    EXPECT_EQ(app.getBootState(), BOOT_STATE_READ_SYSTEM_DATA);
    app.requestQuit();
    app.finalizeFramework();
    m_initialized = false;

    EXPECT_EQ(bootStates(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(app.getStepOutcome(APP_STEP_LOAD_BUTTON_HELP), APP_STEP_NOT_INSTALLED);
    for (AppStep later : {APP_STEP_LOAD_SHARED_MODELS, APP_STEP_PRELOAD_SCRIPTS, APP_STEP_RESET_PARTY,
                          APP_STEP_CREATE_DLC_BGM})
        EXPECT_EQ(app.getStepOutcome(later), APP_STEP_NOT_REACHED) << getAppStepName(later);
    EXPECT_EQ(app.getTitleFrame(), -1);
}

TEST_F(TernAppRunTest, QuitWhileTheTitleWaitsForLoadingLeavesNoSequence) {
    // Loading is held after the boot has finished, so startTitle pops the boot and waits.
    setAppStep(APP_STEP_LOAD_SHARED_MODELS, [] {
        while (TernApp::getInstance()->getBootState() != BOOT_STATE_DONE)
            platform::Sleep(1);
        waitForQuit();
        return true;
    });
    start();
    std::thread quitter([&] {
        // The game thread blocks inside startTitle once the boot is done; give it a moment there.
        while (app.getBootState() != BOOT_STATE_DONE)
            platform::Sleep(1);
        platform::Sleep(100);
        app.requestQuit();
    });
    runFrames([] { return false; });
    quitter.join();

    EXPECT_TRUE(app.hasStartedTitle());
    EXPECT_EQ(app.getSequenceManager()->getDepth(), 0u);
    EXPECT_EQ(getTitle(), nullptr);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_LOAD_CAMERA_QUAKE), APP_STEP_NOT_REACHED);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_CREATE_DLC_BGM), APP_STEP_NOT_REACHED);
}

// A step that gives up because the close was asked for is cut short, not failed; one that gives
// up on its own still fails.
TEST_F(TernAppRunTest, AStepThatStopsForTheCloseIsCutShortNotFailed) {
    static std::atomic<bool> soundTablesEntered{false};
    soundTablesEntered.store(false);
    setAppStep(APP_STEP_LOAD_FONTS, [] { return false; });
    setAppStep(APP_STEP_LOAD_SOUND_TABLES, [] {
        soundTablesEntered.store(true);
        waitForQuit();
        return false;
    });
    start();
    // The close comes while the sound-table step waits, never before the loading thread reaches it.
    std::thread quitter([&] {
        while (!soundTablesEntered.load())
            platform::Sleep(1);
        app.requestQuit();
    });
    runFrames([] { return false; });
    quitter.join();
    // Shutting down joins the loading thread, so the cut-short step's outcome is recorded.
    app.finalizeFramework();
    m_initialized = false;

    EXPECT_EQ(app.getStepOutcome(APP_STEP_LOAD_FONTS), APP_STEP_FAILED);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_LOAD_SOUND_TABLES), APP_STEP_ABANDONED);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_CREATE_SKIN_CLOTH), APP_STEP_NOT_REACHED);
}

TEST_F(TernAppRunTest, ShutDownAfterAPartialStartUpReleasesOnlyWhatExists) {
    // The framework comes up but start-up never runs: finalize finds nothing made.
    ASSERT_EQ(app.initializeFramework(), 0);
    app.finalizeFramework();
    EXPECT_EQ(app.getInstallUtil(), nullptr);
    EXPECT_EQ(app.getStepOutcome(APP_STEP_RELEASE_SAVE_LISTS), APP_STEP_NOT_INSTALLED);

    // Initialised without a loading thread or task lists, then finalised.
    ASSERT_EQ(app.initializeFramework(), 0);
    ASSERT_EQ(app.initialize(), 0);
    EXPECT_NE(app.getInstallUtil(), nullptr);
    EXPECT_EQ(app.getBootState(), BOOT_STATE_WAIT_DATA);
    EXPECT_EQ(app.finalize(), 0);
    EXPECT_EQ(app.getInstallUtil(), nullptr);
    EXPECT_EQ(app.getFrameSpeedController(), nullptr);
    EXPECT_EQ(app.getSequenceManager(), nullptr);
    EXPECT_EQ(InstallUtil::getInstance(), nullptr);
    EXPECT_EQ(app.getBootState(), kNoBootSequence);
    app.finalizeFramework();
}

// The frame time of every frame passes through the frame-speed controller, whose fast flag is the
// one a fast-forwarded conversation sets through the UI scenes' switch: fast frames run at 180 %
// with no limit from the next frame on, normal frames are cut to 0.066666 s.
TEST_F(TernAppRunTest, TheBalloonsFastForwardSpeedsUpTheFramesFromTheNextFrame) {
    ASSERT_EQ(app.initializeFramework(), 0);
    ASSERT_EQ(app.initialize(), 0);
    FrameSpeedController* speed = app.getFrameSpeedController();
    ASSERT_NE(speed, nullptr);
    app.beginFrame(0.0f);
    app.animate(0.1f);
    EXPECT_EQ(app.getLastFrameDelta(), FrameSpeedController::kNormalMaxStep);

    UIDataBase::setUnclampedFrameTime(true); // what the balloon's fast-forward calls
    EXPECT_TRUE(speed->isFast());
    app.animate(0.05f);
    EXPECT_EQ(app.getLastFrameDelta(), 0.05f) << "the flag takes effect at the next frame";
    app.beginFrame(0.0f);
    app.animate(0.05f);
    EXPECT_EQ(app.getLastFrameDelta(), 0.05f * 1.8f);
    app.beginFrame(0.0f);
    app.animate(0.2f);
    EXPECT_EQ(app.getLastFrameDelta(), 0.2f * 1.8f);

    speed->setFast(false);
    EXPECT_FALSE(UIDataBase::isUnclampedFrameTime());
    app.beginFrame(0.0f);
    app.animate(0.2f);
    EXPECT_EQ(app.getLastFrameDelta(), FrameSpeedController::kNormalMaxStep);

    UIDataBase::setUnclampedFrameTime(true);
    EXPECT_EQ(app.finalize(), 0);
    EXPECT_EQ(app.getFrameSpeedController(), nullptr);
    // Without the application the scene library keeps a flag of its own again.
    EXPECT_FALSE(UIDataBase::isUnclampedFrameTime());
    UIDataBase::setUnclampedFrameTime(true);
    EXPECT_TRUE(UIDataBase::isUnclampedFrameTime());
    UIDataBase::setUnclampedFrameTime(false);
    app.finalizeFramework();
}

std::vector<AppStep> g_releaseOrder;
template <AppStep S>
bool recordRelease() {
    g_releaseOrder.push_back(S);
    return true;
}
template <AppStep... S>
void installReleaseRecorders() {
    (setAppStep(S, &recordRelease<S>), ...);
}

// The loading sequence's steps, each seen with what the hand-shakes had published by then.
struct LoadingStepSeen {
    AppStep step;
    bool aliasesRegistered;
    bool archivesMounted;
    bool dataReady;
    bool titleReady;
};
std::vector<LoadingStepSeen> g_loadingOrder;
template <AppStep S>
bool recordLoadingStep() {
    TernApp* app = TernApp::getInstance();
    g_loadingOrder.push_back({S, !ambrix::expandPathAlias("SAVEDATA:").empty(),
                              app->getInstallUtil() != nullptr && app->getInstallUtil()->isArchivesMounted(),
                              app->isDataReady(), app->isTitleReady()});
    return true;
}
template <AppStep... S>
void installLoadingRecorders() {
    (setAppStep(S, &recordLoadingStep<S>), ...);
}

TEST_F(TernAppRunTest, LoadingRunsItsStepsInTheirOrderAroundTheHandShakes) {
    installLoadingRecorders<APP_STEP_BIND_PLATFORM_ACHIEVEMENTS, APP_STEP_CREATE_UTILITY_SHADERS,
                            APP_STEP_INIT_LAYOUT_SYSTEM, APP_STEP_LOAD_EFFECT_PACK_LIST,
                            APP_STEP_LOAD_POST_EFFECT_PACKAGE, APP_STEP_LOAD_FIELD_DATA,
                            APP_STEP_FINISH_DATA_LOAD_QUEUE, APP_STEP_RESET_GAME_SECTIONS, APP_STEP_LOAD_FONTS,
                            APP_STEP_LOAD_SOUND_TABLES, APP_STEP_CREATE_SKIN_CLOTH, APP_STEP_LOAD_UI_STYLES,
                            APP_STEP_LOAD_SHARED_TEXTURES, APP_STEP_RELOAD_POST_EFFECT_PACKAGE,
                            APP_STEP_LOAD_BUTTON_ICONS, APP_STEP_LOAD_BUTTON_HELP, APP_STEP_LOAD_SHARED_MODELS,
                            APP_STEP_DEACTIVATE_EVENT_CHARA_LIST, APP_STEP_LOAD_CAMERA_QUAKE,
                            APP_STEP_LOAD_BALLOON_SELECT, APP_STEP_LOAD_EVENT_DATA, APP_STEP_PRELOAD_SCRIPTS,
                            APP_STEP_RESET_PARTY, APP_STEP_CREATE_ACHIEVEMENT_MANAGER, APP_STEP_CREATE_MUSIC_LIST,
                            APP_STEP_CREATE_DLC_BGM>();
    g_loadingOrder.clear();
    start();
    runFrames([&] { return app.isLoadingFinished(); });
    ASSERT_TRUE(app.isLoadingFinished());
    const std::vector<LoadingStepSeen> seen = g_loadingOrder;

    const std::vector<AppStep> expected = {
        APP_STEP_BIND_PLATFORM_ACHIEVEMENTS, APP_STEP_CREATE_UTILITY_SHADERS, APP_STEP_INIT_LAYOUT_SYSTEM,
        APP_STEP_LOAD_EFFECT_PACK_LIST,      APP_STEP_LOAD_POST_EFFECT_PACKAGE, APP_STEP_LOAD_FIELD_DATA,
        APP_STEP_FINISH_DATA_LOAD_QUEUE,     APP_STEP_RESET_GAME_SECTIONS,    APP_STEP_LOAD_FONTS,
        APP_STEP_LOAD_SOUND_TABLES,          APP_STEP_CREATE_SKIN_CLOTH,      APP_STEP_LOAD_UI_STYLES,
        APP_STEP_LOAD_SHARED_TEXTURES,       APP_STEP_RELOAD_POST_EFFECT_PACKAGE, APP_STEP_LOAD_BUTTON_ICONS,
        APP_STEP_LOAD_BUTTON_HELP,           APP_STEP_LOAD_SHARED_MODELS,     APP_STEP_DEACTIVATE_EVENT_CHARA_LIST,
        APP_STEP_LOAD_CAMERA_QUAKE,          APP_STEP_LOAD_BALLOON_SELECT,    APP_STEP_LOAD_EVENT_DATA,
        APP_STEP_PRELOAD_SCRIPTS,            APP_STEP_RESET_PARTY,            APP_STEP_CREATE_ACHIEVEMENT_MANAGER,
        APP_STEP_CREATE_MUSIC_LIST,          APP_STEP_CREATE_DLC_BGM,
    };
    std::vector<std::string> names, expectedNames;
    for (const LoadingStepSeen& step : seen)
        names.emplace_back(getAppStepName(step.step));
    for (AppStep step : expected)
        expectedNames.emplace_back(getAppStepName(step));
    ASSERT_EQ(names, expectedNames);
    for (const LoadingStepSeen& step : seen) {
        SCOPED_TRACE(getAppStepName(step.step));
        // Every step runs after the aliases are registered and the archives mounted.
        EXPECT_TRUE(step.aliasesRegistered);
        EXPECT_TRUE(step.archivesMounted);
        // The boot may leave its first state only after the achievement service is bound.
        EXPECT_EQ(step.dataReady, step.step != APP_STEP_BIND_PLATFORM_ACHIEVEMENTS);
    }
    // The title may start after the shared textures and before the second post-effect load.
    for (const LoadingStepSeen& step : seen)
        EXPECT_EQ(step.titleReady, step.step >= APP_STEP_RELOAD_POST_EFFECT_PACKAGE) << getAppStepName(step.step);
}

TEST_F(TernAppRunTest, ShutDownReleasesInItsFixedOrder) {
    installReleaseRecorders<APP_STEP_RELEASE_MUSIC_LIST, APP_STEP_RELEASE_UTILITY_SHADERS, APP_STEP_RELEASE_DLC_BGM,
                            APP_STEP_RELEASE_EVENT_DATA, APP_STEP_RELEASE_CAMERA_QUAKE, APP_STEP_RELEASE_BUTTON_HELP,
                            APP_STEP_RELEASE_BUTTON_ICONS, APP_STEP_RELEASE_LAYOUT_SYSTEM,
                            APP_STEP_RELEASE_POST_EFFECT_PACKAGE, APP_STEP_RELEASE_MISSIONS_AND_ACHIEVEMENTS,
                            APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT, APP_STEP_RELEASE_CAPTION,
                            APP_STEP_RELEASE_CHARA_LISTS, APP_STEP_RELEASE_FIELD_TRANSITION,
                            APP_STEP_RELEASE_SCRIPT_CORE, APP_STEP_RELEASE_DATA_TABLES, APP_STEP_RELEASE_FIELD_DATA,
                            APP_STEP_RELEASE_EFFECT_PACKAGES, APP_STEP_RELEASE_UI_AND_FONTS,
                            APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS, APP_STEP_RELEASE_SAVE_LISTS>();
    g_releaseOrder.clear();
    ASSERT_EQ(app.initializeFramework(), 0);
    ASSERT_EQ(app.initialize(), 0);
    EXPECT_EQ(app.finalize(), 0);
    const std::vector<AppStep> order = g_releaseOrder;
    app.finalizeFramework();
    // The post-effect package goes after the data tables, right before the effect packages.
    const std::vector<AppStep> expected = {
        APP_STEP_RELEASE_MUSIC_LIST,        APP_STEP_RELEASE_UTILITY_SHADERS,
        APP_STEP_RELEASE_DLC_BGM,           APP_STEP_RELEASE_EVENT_DATA,
        APP_STEP_RELEASE_CAMERA_QUAKE,      APP_STEP_RELEASE_BUTTON_HELP,
        APP_STEP_RELEASE_BUTTON_ICONS,      APP_STEP_RELEASE_LAYOUT_SYSTEM,
        APP_STEP_RELEASE_MISSIONS_AND_ACHIEVEMENTS, APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT,
        APP_STEP_RELEASE_CAPTION,           APP_STEP_RELEASE_CHARA_LISTS,
        APP_STEP_RELEASE_FIELD_TRANSITION,  APP_STEP_RELEASE_SCRIPT_CORE,
        APP_STEP_RELEASE_DATA_TABLES,       APP_STEP_RELEASE_FIELD_DATA,
        APP_STEP_RELEASE_POST_EFFECT_PACKAGE, APP_STEP_RELEASE_EFFECT_PACKAGES,
        APP_STEP_RELEASE_UI_AND_FONTS,      APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS,
        APP_STEP_RELEASE_SAVE_LISTS,
    };
    std::vector<std::string> names, expectedNames;
    for (AppStep step : order)
        names.emplace_back(getAppStepName(step));
    for (AppStep step : expected)
        expectedNames.emplace_back(getAppStepName(step));
    EXPECT_EQ(names, expectedNames);
}

// Before the frame's drawing the UI scenes rebuild their changed primitives (the screen-capture
// entry does not walk them); that entry starts the button-help bar's frame, so the bar draws again.
TEST_F(TernAppRunTest, TheFrameWalksTheUiScenesBeforeDrawingAndStartsTheButtonBarsFrame) {
    UIDataBaseMgr scenes;
    UIDataBase first;
    first.reset(true);
    app.preRender();
    EXPECT_EQ(scenes.getLastWalkSceneCount(), 1u);
    UIDataBase second;
    second.reset(true);
    app.render();
    EXPECT_EQ(scenes.getLastWalkSceneCount(), 1u);
    app.preRender();
    EXPECT_EQ(scenes.getLastWalkSceneCount(), 2u);

    ButtonHelp bar;
    bar.draw();
    ASSERT_TRUE(bar.isDrawnThisFrame());
    app.render();
    EXPECT_FALSE(bar.isDrawnThisFrame());
}

// The event data loads the start conditions, then the process table; a close asked for stops the
// step after the first holder, before the process table's holder exists.
TEST_F(TernAppRunTest, EventDataLoadsStartConditionsFirstAndStopsOnTheClose) {
    const EventCheckServices services = eventCheckServices();
    installEventAppSteps();
    // The last battle's flags of the party slots are the marks the field keeps of its result.
    ASSERT_NE(eventCheckServices().lastBattleFlag, nullptr);
    FieldTransition::setMemberMark(1, 1);
    FieldTransition::setMemberMark(2, 0);
    EXPECT_TRUE(eventCheckServices().lastBattleFlag(1));
    EXPECT_FALSE(eventCheckServices().lastBattleFlag(2));
    EXPECT_FALSE(eventCheckServices().lastBattleFlag(-1)) << "a character without a slot";
    FieldTransition::setMemberMark(1, 0);
    ASSERT_EQ(app.initializeFramework(), 0);
    app.requestQuit();
    EXPECT_EQ(runAppStep(APP_STEP_LOAD_EVENT_DATA), APP_STEP_FAILED);
    EXPECT_NE(getEventCheckData(), nullptr);
    EXPECT_EQ(getEventProcessData(), nullptr);
    EXPECT_EQ(runAppStep(APP_STEP_RELEASE_EVENT_DATA), APP_STEP_DONE);
    EXPECT_EQ(getEventCheckData(), nullptr);
    app.finalizeFramework();
    setEventCheckServices(services);
    EventManager::setEventCheck(nullptr);
    EventRunLog::setFrameSource(nullptr);
}

TEST_F(TernAppRunTest, OnTheDemoDataSetTheGameStateStepsStartANewGameStateAndReleaseIt) {
    nerith_test::TempFolder root;
    std::filesystem::path previous;
    ASSERT_NO_FATAL_FAILURE(enterDemoSet(root, previous));
    installCoreDataTables();
    installPeripheralTableEntries();
    installGameStateAppSteps();

    start();
    runFrames([&] { return app.isLoadingFinished(); });
    std::filesystem::current_path(previous);
    ASSERT_TRUE(app.isLoadingFinished());
    for (AppStep step : {APP_STEP_RESET_FIELD_TRANSITION, APP_STEP_CREATE_FIELD_MAP_LISTS,
                         APP_STEP_FINISH_DATA_LOAD_QUEUE, APP_STEP_RESET_GAME_SECTIONS, APP_STEP_RESET_PARTY})
        EXPECT_EQ(app.getStepOutcome(step), APP_STEP_DONE) << getAppStepName(step);
    EXPECT_FALSE(DataLoadQueue::isRunning());
    EXPECT_EQ(DataLoadTable::getLoadedEntryCount(), DataLoadTable::getInstalledEntryCount());
    // A new game's state, with the party members of the party table.
    EXPECT_EQ(UserDataMoney::getWallet(0), UserDataMoney::kStartMoney);
    EXPECT_EQ(UserDataEvent::getFlagValue(6), 1);
    EXPECT_EQ(UserDataParty::getMember(1)->getCharaId(), PartyData::getInstance()->getPartyData(1)->charaId);
    EXPECT_NE(UserDataFMap::gimmickList(0), nullptr);
    EXPECT_NE(FieldTransition::getRecords(), nullptr);
    // The title's new game reaches the sections, and the equipment screens the party records.
    EXPECT_FALSE(getPartyParamsAccess().isInParty(0));
    getTitleServices().startNewGame();
    EXPECT_EQ(UserDataParty::getSquadCount(), 1);
    EXPECT_TRUE(getPartyParamsAccess().isInParty(0));
    EXPECT_EQ(getPartyParamsAccess().getParam(0, PartyParamsAccess::kParamHpMax), UserDataParty::getMember(0)->getParam(59));

    app.requestQuit();
    app.finalizeFramework();
    m_initialized = false;
    EXPECT_EQ(app.getStepOutcome(APP_STEP_RELEASE_SAVE_LISTS), APP_STEP_DONE);
    EXPECT_EQ(FieldTransition::getRecords(), nullptr);
    EXPECT_EQ(UserDataFMap::gimmickList(0), nullptr);
    EXPECT_EQ(PartyData::getInstance()->getPartyCount(), 0); // released: a fresh, empty table
    // Names read after the shut-down are no longer sent into the language's folder.
    EXPECT_EQ(getDataFileReader(), nullptr);
    PartyData::releaseInstance();
    removeCoreDataTables();
    removePeripheralTableEntries();
    removeGameStateAppSteps();
}

TEST_F(TernAppRunTest, OnTheDemoDataSetTheResidentEffectPackagesLoadAndAreReleasedAtShutDown) {
    nerith_test::TempFolder root;
    std::filesystem::path previous;
    ASSERT_NO_FATAL_FAILURE(enterDemoSet(root, previous));
    installEffectPackageAppSteps();

    start();
    runFrames([&] { return app.isLoadingFinished(); });
    std::filesystem::current_path(previous);
    ASSERT_TRUE(app.isLoadingFinished());
    EXPECT_EQ(app.getStepOutcome(APP_STEP_LOAD_EFFECT_PACK_LIST), APP_STEP_DONE);
    for (int32_t package : {0, 1, 100, 200}) {
        EXPECT_TRUE(ambrix::isEffectPackageLoaded(package)) << package;
        EXPECT_EQ(ambrix::getEffectPackageInfo(package).refCount, 1) << package;
    }
    EXPECT_TRUE(ambrix::isEffectNumberListed(100));

    app.requestQuit();
    app.finalizeFramework();
    m_initialized = false;
    EXPECT_EQ(app.getStepOutcome(APP_STEP_RELEASE_EFFECT_PACKAGES), APP_STEP_DONE);
    EXPECT_FALSE(ambrix::isEffectPackageLoaded(0));
    EXPECT_FALSE(ambrix::isEffectNumberListed(100));
    setAppStep(APP_STEP_LOAD_EFFECT_PACK_LIST, nullptr);
    setAppStep(APP_STEP_RELEASE_EFFECT_PACKAGES, nullptr);
}

TEST_F(TernAppRunTest, OnTheDemoDataSetTheCameraShakePatternsLoadAndAreReleasedAtShutDown) {
    nerith_test::TempFolder root;
    std::filesystem::path previous;
    ASSERT_NO_FATAL_FAILURE(enterDemoSet(root, previous));
    installCameraAppSteps();

    start();
    runFrames([&] { return app.isLoadingFinished(); });
    std::filesystem::current_path(previous);
    ASSERT_TRUE(app.isLoadingFinished());
    EXPECT_EQ(app.getStepOutcome(APP_STEP_LOAD_CAMERA_QUAKE), APP_STEP_DONE);
    EXPECT_NE(getCameraQuakeData(35), nullptr);
    EXPECT_EQ(getCameraQuakeData(36), nullptr) << "36 patterns";
    ASSERT_NE(getCameraQuakeData(3), nullptr);
    EXPECT_LT(getCameraQuakeData(3)->channels[0].keys[0].point, 0.0f);
    EXPECT_EQ(getCameraQuakeData(20)->channels[1].keys[0].point, 0.0f); // not written: silent

    app.requestQuit();
    app.finalizeFramework();
    m_initialized = false;
    EXPECT_EQ(app.getStepOutcome(APP_STEP_RELEASE_CAMERA_QUAKE), APP_STEP_DONE);
    EXPECT_EQ(getCameraQuakeData(0), nullptr) << "the table is released";
    setAppStep(APP_STEP_LOAD_CAMERA_QUAKE, nullptr);
    setAppStep(APP_STEP_RELEASE_CAMERA_QUAKE, nullptr);
}

} // namespace
