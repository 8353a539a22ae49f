// The game executable. The application object is made before main runs; main reads the options
// from the environment (run/RunOptions.h lists them; the game itself reads no command line), has
// the subsystems install their parts, hands over to WinMain and reports what the run went through
// (run/RunSummary.h). SIGINT, SIGTERM and SIGHUP close the main window, so the run shuts down in
// order. A run that finds another instance holding the lock says so on standard error and exits
// with 1.
#include <cstdio>
#include <string>

#include "ambrix/core/WinMain.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/SkillEffectKind.h"
#include "battle/data/BtlBossTable.h"
#include "battle/presentation/live/BtlLiveData.h"
#include "core/app/AchievementAppSteps.h"
#include "core/app/AppSteps.h"
#include "core/app/CameraAppSteps.h"
#include "core/app/CharaAppSteps.h"
#include "core/app/EffectPackageAppSteps.h"
#include "core/app/EventAppSteps.h"
#include "core/app/GameStateAppSteps.h"
#include "core/app/PeripheralTableEntries.h"
#include "core/app/PostEffectAppSteps.h"
#include "core/app/RenderResourceAppSteps.h"
#include "core/app/SharedResourceSteps.h"
#include "core/app/SmallModeAppSteps.h"
#include "core/dataload/CoreDataTables.h"
#include "core/dialog/SystemMessage.h"
#include "core/rules/SkillQueries.h"
#include "core/smallmode/SchoolMapLinks.h"
#include "data/character/SkinStringXml.h"
#include "data/sound/SeRequest.h"
#include "field/battle/BattleSetupFactory.h"
#include "field/battle/EncountTable.h"
#include "field/mode/FMCostumeServices.h"
#include "field/mode/FieldAppSteps.h"
#include "field/mode/FieldDataTableEntries.h"
#include "field/world/FMWorld.h"
#include "field/sound/FMSoundMapData.h"
#include "freespace/FreeTimeServices.h"
#include "freespace/apps/FreeSpaceGallary.h"
#include "freespace/apps/FreeSpaceListApps.h"
#include "freespace/apps/FreeSpaceMovie.h"
#include "freespace/apps/FreeSpaceOptionWnd.h"
#include "freespace/apps/JukeBoxMenuWnd.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "freespace/raising/FreeSpaceGrowManager.h"
#include "freespace/tablechat/TableChatWndMgr.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuDataTables.h"
#include "menu/MenuTableEntries.h"
#include "menu/costume/mode/GameModeCostume.h"
#include "menu/costume/tables/CostumeData.h"
#include "menu/craft/GameModeCraft.h"
#include "menu/extra/gallery/ExtraGalleryStates.h"
#include "menu/extra/rooms/ExtraRoomStates.h"
#include "menu/library/GameModeLibrary.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/music/DLCBgmMenu.h"
#include "menu/option/Option.h"
#include "menu/reinforce/state/ReinforceFragmentStates.h"
#include "menu/support/SupportEquipScreen.h"
#include "platform/audio/Audio.h"
#include "platform/gpu/Gpu.h"
#include "platform/input/Input.h"
#include "platform/system/Environment.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Signals.h"
#include "platform/window/Window.h"
#include "run/LimitedRunApp.h"
#include "run/RunOptions.h"
#include "run/RunSummary.h"
#include "save/systemdata/SystemData.h"
#include "script/ScriptAppSteps.h"

namespace {

// The application object: constructed before main, destroyed after it returns.
LimitedRunApp g_app;

} // namespace

int main() {
    platform::setDesktopWindows(numberOption("NERITH_HEADLESS", 1, 0, 1, "1") == 0);
    platform::setWindowTrace(numberOption("NERITH_WINDOW_TRACE", 0, 0, 1, "0") == 1);
    // The device's records of calls and draws serve tests only and would grow as long as the game runs.
    platform::gpu::setDeviceRecords(false);
    applyScreenOption();
    g_app.setFrameLimit(
        int32_t(numberOption("NERITH_FRAMES", kDefaultFrames, 0, kMaxOptionValue, std::to_string(kDefaultFrames).c_str())));
    g_app.setSeed(numberOption("NERITH_SEED", -1, 0, kMaxOptionValue, "no seed (frames follow the clock)"));
    g_app.setGpuInfoLevel(int32_t(numberOption("NERITH_GPU_INFO", -1, 0, 2, "no overlay")));
    if (g_app.isSeeded())
        platform::setAudioPacing(platform::AudioPacing::manual);
    g_app.setBattleRow(int32_t(numberOption("NERITH_BATTLE", -1, 0, kEncountRowCount - 1, "no battle")));
    GameModeBattle::registerCreator();
    installBattleEncountSource();
    installBattleStageServices();
    BtlBossTable::installDataLoadEntry(true);
    BtlLiveData::installDataLoadEntry(true);
    // The subsystems that exist install their parts of the application's start-up and shut-down.
    nspSQ::installScriptAppSteps();
    installCoreDataTables();
    installMenuDataTables(true);
    installPeripheralTableEntries();
    installMenuTableEntries();
    costume::installCostumeServices();
    installSupportEquipScreen(true);
    installCraftMode(true);
    installReinforceFragmentScreens(true);
    installCostumeMode(true);
    installFieldCostumeServices(true);
    installLibraryMode(true);
    installOptionMode(true);
    installDLCBgmMode(true);
    // The extras galleries, model viewer and music and voice rooms, for the extras menus (no mode
    // builds the extras core).
    extra_gallery::installStates();
    installExtraRoomStates(true);
    installMainMenuMode(true);
    installFieldSoundMapEntry(true);
    installFieldDataTableEntries(true);
    installFreeTimeServices(true);
    freespace::GameModeFreeSpace::registerCreator();
    freespace::registerTableChatApp();
    freespace::registerRaisingApp();
    freespace::registerWallpaperApp();
    freespace::registerJukeboxApp();
    freespace::registerMovieApp();
    freespace::registerListApps();
    freespace::registerGalleryApp();
    installJukeboxMusicHandBack();
    SystemMessage::installDataLoadEntry(true);
    installSchoolMapLinkTable(true);
    installGameStateAppSteps();
    installSmallModeAppSteps();
    installEventAppSteps();
    installEffectPackageAppSteps();
    installPostEffectAppSteps();
    installRenderResourceAppSteps();
    installSharedTextureStep();
    installSharedModelStep();
    installCameraAppSteps();
    installCharaAppSteps();
    installFieldAppSteps();
    setEffectKindFlagQuery(&SkillEffectKind::getFlag);
    installSkillGrowthSource();
    setAppStep(APP_STEP_LOAD_SOUND_TABLES, &SoundUtil::initSound);
    SystemData::installBgmHeardStore(true);
    ambrix::setSkinStringReset(&SkinStringXml::resetSkinStrings);
    installAchievementAppSteps();
    // Read before the framework's heaps exist: the milestone table holds no block of theirs.
    const std::string inputScript = platform::GetEnvironmentVariableA("NERITH_INPUT_SCRIPT");
    if (!inputScript.empty())
        g_app.getPlaythrough().readScenarioFrom(inputScript);
    else
        g_app.getPlaythrough().watchMilestonesOf(platform::GetEnvironmentVariableA("NERITH_MILESTONES"));
    const std::string folderProblem = makeSettingsFolder(g_app.getProfile().path());
    checkSettingsFile(g_app.getProfile().path());

    // A person plays with the machine's keyboard and game pads, pumped by this thread's message
    // pump; a run with an input script reads none of them.
    platform::startDeviceInput();
    platform::installCloseRequestHandlers();
    const int result =
        ambrix::WinMain(platform::GetModuleHandleA(nullptr), nullptr, "", platform::kSwShowNormal);
    platform::removeCloseRequestHandlers();
    platform::stopDeviceInput();

    // Another instance holding the lock leaves WinMain with 0 before anything started; this run
    // did nothing, which is no success for whoever started it.
    const bool anotherInstance = result == 0 && !g_app.wasInitialized();
    if (result != 0)
        std::printf("nerith: start-up failed (no graphics device level could be created)\n");
    else if (anotherInstance)
        std::fprintf(stderr, "nerith: another instance is running (it holds the lock in %s); this one exits\n",
                     platform::instanceLockDirectory().c_str());
    else
        printRun(g_app);
    // Shut-down saves the settings whenever start-up began (not when another instance runs).
    const ambrix::AppProfile& profile = g_app.getProfile();
    if (profile.lastSaveSucceeded() || profile.lastSaveProblem()[0] != '\0')
        printSettingsOutcome(profile, folderProblem);
    // The playthrough's summary comes last; a milestone missed fails the run.
    PlaythroughRun& playthrough = g_app.getPlaythrough();
    playthrough.print(g_app.getFrameCount());
    std::fflush(stdout);
    if (anotherInstance)
        return 1;
    if (result == 0 && playthrough.isActive() && !playthrough.allReached())
        return 1;
    return result;
}
