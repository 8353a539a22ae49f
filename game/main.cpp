// The game executable. The application object is made before main runs; main reads the platform
// layer's options from the environment (the game itself reads no command line), hands over to
// WinMain and reports what the run went through.
//
//   NERITH_FRAMES       frames before the run asks to quit (default 600; 0: until closed)
//   NERITH_HEADLESS     1 (default): no window output; 0: window events are written to stderr
//   NERITH_SCREEN       size of the screen the window is centred on, WIDTHxHEIGHT (default 1920x1080)
//   NERITH_FPS          refresh rate presents wait for (default 60; 0: no waiting)
//   NERITH_FAIL_DEVICE  1: no GPU device can be created, so start-up fails (exit 1)
//   NERITH_GPU_DUMP     a folder: the back buffer is written there as PNG every 60th present
//   NERITH_GPU_DUMP_FRAMES  the presents to write instead, such as 540,3150
//   NERITH_GPU_INFO     0, 1 or 2: once loading has finished, the graphics device prints its
//                       information overlay at that level through a debug console with the demo
//                       font, and the summary gives the overlay's last figures
//   NERITH_BATTLE       an encounter-table row: at the title a new game's sections start and a
//                       battle of that row replaces the title on layer 0
//   NERITH_SEED         seeds the random generator, makes every frame last 1/60 s, starts each
//                       frame once the loads in flight have come to rest and mixes the sound
//                       by frames (a seed and an input script fix the run)
// The platform layer also reads NERITH_AUDIO and NERITH_AUDIO_CHANNELS (the sound output),
// NERITH_DOCUMENTS_DIR (settings and saves), NERITH_LOCK_DIR (the single-instance lock),
// NERITH_STEAM (the store-client stand-in) and NERITH_INPUT_SCRIPT. SIGINT, SIGTERM and SIGHUP
// close the main window, so the run shuts down in order. The game's files are read from the
// current directory (ROOT:). An input script with "# milestone" lines is a playthrough
// (run/PlaythroughRun.h): the run ends once each is reached or missed, prints them last and exits
// with 1 when one was missed. A run that finds another instance holding the lock says so on
// standard error and exits with 1.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/render/FrameworkPostEffects.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/core/DX11GraphicsDevice.h"
#include "ambrix/layout/AXMoviePlayer.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderAccessoryRegistry.h"
#include "ambrix/core/Subsystems.h"
#include "battle/BtlBoss.h"
#include "battle/data/BtlBossTable.h"
#include "battle/live/BtlLiveData.h"
#include "battle/GameModeBattle.h"
#include "battle/SkillEffectKind.h"
#include "battle/BtlHudMgr.h"
#include "battle/BtlRunStats.h"
#include "battle/data/BtlSpoils.h"
#include "battle/BtlTimeline.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"
#include "battle/data/BtlReturn.h"
#include "run/PlaythroughRun.h"
#include "core/app/AchievementAppSteps.h"
#include "core/app/AppSteps.h"
#include "core/app/CameraAppSteps.h"
#include "core/app/CharaAppSteps.h"
#include "core/dataload/CoreDataTables.h"
#include "core/gamemode/GameModeManager.h"
#include "core/picture/Ipu.h"
#include "core/gamemode/RunningBattles.h"
#include "field/mode/FMCore.h"
#include "core/dataload/DataLoadTable.h"
#include "ambrix/shader/ShaderTable.h"
#include "core/app/EventAppSteps.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "camera/effect/PostEffectManager.h"
#include "core/event/EventRunLog.h"
#include "core/app/PeripheralTableEntries.h"
#include "core/rules/SkillQueries.h"
#include "core/smallmode/SchoolMapLinks.h"
#include "core/dialog/SystemMessage.h"
#include "core/app/EffectPackageAppSteps.h"
#include "core/app/PostEffectAppSteps.h"
#include "core/app/RenderResourceAppSteps.h"
#include "core/app/SharedResourceSteps.h"
#include "core/app/SmallModeAppSteps.h"
#include "core/app/TernApp.h"
#include "data/sound/BgmRequest.h"
#include "vxsl/device/VxslTypes.h"
#include "data/sound/SeRequest.h"
#include "field/battle/BattleSetupFactory.h"
#include "field/battle/EncountTable.h"
#include "field/battle/FMFieldBattleLog.h"
#include "field/sound/FMFieldMusic.h"
#include "field/mode/FieldAppSteps.h"
#include "field/mode/FMCostumeServices.h"
#include "field/mode/FieldDataTableEntries.h"
#include "freespace/apps/FreeSpaceGallary.h"
#include "freespace/apps/FreeSpaceListApps.h"
#include "freespace/apps/FreeSpaceMovie.h"
#include "freespace/apps/FreeSpaceOptionWnd.h"
#include "freespace/apps/JukeBoxMenuWnd.h"
#include "freespace/FreeTimeServices.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "freespace/raising/FreeSpaceGrowManager.h"
#include "freespace/tablechat/TableChatWndMgr.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuTableEntries.h"
#include "menu/costume/tables/CostumeData.h"
#include "menu/MenuDataTables.h"
#include "menu/craft/GameModeCraft.h"
#include "menu/extra/gallery/ExtraGalleryStates.h"
#include "menu/costume/mode/GameModeCostume.h"
#include "menu/library/GameModeLibrary.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/music/DLCBgmMenu.h"
#include "menu/option/Option.h"
#include "menu/option/OptionRunLog.h"
#include "menu/reinforce/state/ReinforceFragmentStates.h"
#include "menu/support/SupportEquipScreen.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataInformation.h"
#include "field/mode/FMFieldPlayLog.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldEvent.h"
#include "field/sky/FMSkyIds.h"
#include "field/sky/FMSkyManager.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/overlays/CalendarHud.h"
#include "field/data/FMDataGimmick.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/sound/FMSoundMapData.h"
#include "platform/audio/Audio.h"
#include "platform/system/Crt.h"
#include "save/saveload/GameSaveSections.h"
#include "ambrix/core/WinMain.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/TextImage.h"
#include "platform/system/Environment.h"
#include "platform/gpu/Gpu.h"
#include "platform/files/Folders.h"
#include "platform/system/InstanceLock.h"
#include "platform/files/Profile.h"
#include "platform/window/Signals.h"
#include "platform/window/Window.h"
#include "core/app/GameStateAppSteps.h"
#include "script/ScriptAppSteps.h"

namespace {

// Long enough at 60 frames a second for both logos (about 6.5 s) and a moment of the title.
constexpr long kDefaultFrames = 600;
constexpr long kMaxOptionValue = 1000000000;

// What the run saw of the battle it started. Plain storage: the heaps behind operator new are
// gone by the time the run is printed.
struct BattleRecord {
    int32_t frame = -1;
    int32_t party = 0;
    int32_t monsters = 0;
    int32_t orderCount = 0;
    int32_t order[BtlTimeline::kEntryCount] = {};
    // The frame the battle reached its close (-1: it had not when the run quit), and what the
    // return record then said.
    int32_t endFrame = -1;
    int32_t result = -1;
    bool memberFlags[3] = {};
    int32_t treasureItems = 0;
    // The boss type of a boss battle (-1: none) and the phases it reached (its chain count + 1).
    int32_t bossType = -1;
    int32_t bossPhases = 0;
};

// What the run saw of the first field map it reached. Plain storage, as above.
struct FieldRecord {
    int32_t frame = -1;
    int32_t map = -1;
    char tag[48] = {};
    bool hasPlayer = false;
    float player[3] = {0.0f, 0.0f, 0.0f};
    int32_t npcs = 0;
    int32_t enemies = 0;
    int32_t state = -1;
    // The sky preset in force when the map was reached, and whether the map's environment table
    // was read (the sky then blends the live environment between its records).
    int32_t skyId = -1;
    bool environmentTable = false;
    // The map's environment block in force then: the preset it equals ([-1][-1]: none, between
    // presets), light 0's angles and the scene fog's range.
    int32_t envWeather = -1;
    int32_t envTime = -1;
    float envAzimuth = 0.0f;
    float envElevation = 0.0f;
    float envFogStart = 0.0f;
    float envFogEnd = 0.0f;
    // The camera areas of the map's camera data (-1 without a field-map camera).
    int32_t cameraAreas = -1;
    // The map's scene: its placed objects, those the clustered lights light ("xCS<k>_" names),
    // its placed lights and those shining at the time of day (-1 without a framework field).
    int32_t placedObjects = -1;
    // Those whose model loaded from the map's object container, and those looping its motion.
    int32_t modelObjects = 0;
    int32_t loopingObjects = 0;
    int32_t lightTargets = 0;
    int32_t placedLights = 0;
    int32_t shiningLights = 0;
    // The field's frame jobs in its "Animate" section.
    int32_t frameJobs = 0;
    // How far the player went (horizontally, field units) in frames that began and ended in free
    // movement on the same map, and the map of the last such frame.
    double walked = 0.0;
    int32_t walkMap = -1;
    // Whether the player stood on the ground, and where, at the last such frame.
    bool walkGrounded = false;
    float walkEnd[3] = {0.0f, 0.0f, 0.0f};
};

// The field-map camera at the last frame of free movement: its yaw and pitch (degrees) and how far
// its eye stood from its look-at point (field units).
struct FieldCameraRecord {
    int32_t frame = -1;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float distance = 0.0f;
};

// The field world's calendar HUD over the run: the day its dial last showed, the weather image it
// last took, and in how many field frames it was shown (an event or a shop hides it).
struct CalendarRecord {
    bool recorded = false;
    int32_t dialDay = -1;
    int32_t weather = -1;
    int32_t shownFrames = 0;
    int32_t fieldFrames = 0;
};

// The first help line the button-help bar showed once the title was up: the frame and the line.
// Plain storage: it is printed after the heaps are gone.
struct ButtonHelpRecord {
    int32_t frame = -1;
    char line[256] = {};
};

// Where the field stood once it ran again after its first battle. Plain storage, as above.
struct FieldBattleReturn {
    bool back = false;
    int32_t map = -1;
    int32_t state = -1;
};

// The gimmicks of the field map at the last frame the field had one. Plain storage, as above.
struct GimmickRecord {
    int32_t map = -1;
    int32_t placed = 0;
    int32_t targetIndex = -1;
    char targetType[64] = {};
};

// The field's notices: the first frame the map-name banner came in and on which map, and the most
// commands the field world's executor had taken. Plain storage, as above.
struct NoticeRecord {
    int32_t bannerFrame = -1;
    char bannerTag[48] = {};
    int32_t commandsTaken = 0;
    // The first access icon: its frame, owner and kind.
    int32_t accessFrame = -1;
    int32_t accessOwner = -1;
    int32_t accessKind = -1;
};

// Bytes in use in each framework heap (kinds 1 to 6) at one moment; -1 where there is no heap.
// A run that keeps its heaps flat shows the same figures long after start-up as at the end.
struct HeapFigures {
    static constexpr int32_t kFrame = 10000; // the frame of the early figures
    bool taken = false;
    int64_t used[ambrix::HEAP_KIND_COUNT] = {};

    void take() {
        taken = true;
        for (int kind = ambrix::HEAP_KIND_VXGL_SYSTEM; kind < ambrix::HEAP_KIND_COUNT; ++kind) {
            vxgl::IMemoryAllocator* heap = getHeapByKind(kind);
            used[kind] = heap != nullptr ? int64_t(heap->getUsedSize()) : -1;
        }
    }
};

// The game's application with the executable's frame limit, seed and battle start on top.
class LimitedRunApp final : public TernApp {
public:
    void setFrameLimit(int32_t frames) { m_frameLimit = frames; }
    void setSeed(long seed) { m_seed = seed; }
    bool isSeeded() const { return m_seed >= 0; }
    void setBattleRow(int32_t row) { m_battleRow = row; }
    int32_t getBattleRow() const { return m_battleRow; }
    bool wasBattleRequested() const { return m_battleRequested; }
    const BattleRecord& getBattleRecord() const { return m_battle; }
    const FieldRecord& getFieldRecord() const { return m_field; }
    const FieldBattleReturn& getFieldBattleReturn() const { return m_fieldBattleReturn; }
    const GimmickRecord& getGimmickRecord() const { return m_gimmicks; }
    const NoticeRecord& getNoticeRecord() const { return m_notices; }
    const CalendarRecord& getCalendarRecord() const { return m_calendar; }
    const ButtonHelpRecord& getButtonHelpRecord() const { return m_buttonHelp; }
    const FieldCameraRecord& getFieldCameraRecord() const { return m_fieldCamera; }
    PlaythroughRun& getPlaythrough() { return m_playthrough; }
    int32_t getAnimatedFrames() const { return m_frames; }
    bool wasInitialized() const { return m_initialized; }
    // The BGM that played at the end of the run (-1: none) and the frame it began playing on.
    int32_t getMusic() const { return m_music; }
    int32_t getMusicSince() const { return m_musicSince; }
    void setGpuInfoLevel(int32_t level) { m_gpuInfoLevel = level; }
    int32_t getGpuInfoLevel() const { return m_gpuInfoLevel; }
    // The overlay's figures of the last frame it printed: CPU and GPU ms, draw calls 2D and 3D.
    struct OverlayFigures {
        bool shown = false;
        float cpuMs = 0.0f;
        float gpuMs = 0.0f;
        uint32_t draws2D = 0;
        uint32_t draws3D = 0;
        bool font = false;
    };
    const OverlayFigures& getOverlayFigures() const { return m_overlay; }
    const HeapFigures& getHeapsAtFrame() const { return m_heapsAtFrame; }
    const HeapFigures& getHeapsAtEnd() const { return m_heapsAtEnd; }

    // Runs under the render lock: the loading screen's thread cannot be printing meanwhile.
    // What the frames recorded, by the scene that was up: draws (and dispatches) into the display
    // list, display-list bytes and layout packets, summed and at their peak.
    enum FrameScene : int32_t { kSceneField, kSceneBattle, kSceneOther, kSceneCount };
    struct FrameFigures {
        int32_t frames = 0;
        uint64_t draws = 0, bytes = 0, packets = 0;
        uint64_t peakDraws = 0, peakBytes = 0, peakPackets = 0;
    };
    const FrameFigures& getFrameFigures(int32_t scene) const { return m_frameFigures[size_t(scene)]; }

    int renderFrame(ambrix::AXGraphicsDevice* device) override {
        if (m_gpuInfoLevel >= 0)
            stepGpuInfo();
        const uint64_t packetsBefore = layoutPackets();
        const int result = TernApp::renderFrame(device);
        stepFrameFigures(packetsBefore);
        return result;
    }

    int finalize() override {
        // The game's objects are all still there: these are the heaps as the last frame left them.
        m_heapsAtEnd.take();
        if (vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
            device != nullptr && device->getInfoConsole() == &m_console)
            device->setInfoPrinter(nullptr, 0);
        if (m_fontHandle != nullptr) {
            m_fontHandle->cancelOrWaitUntilSettled();
            m_fontHandle->release();
            m_fontHandle = nullptr;
        }
        return TernApp::finalize();
    }

    int initialize() override {
        m_initialized = true;
        // After the start-up hooks seeded the generator from the clock.
        if (m_seed >= 0) {
            // Held for the whole run: the game's own reseeds from the clock (the new game's first
            // weather draw) start from this seed too.
            platform::lockSeed(uint32_t(m_seed));
            setFixedFrameDelta(1.0f / 60.0f);
            setRestBeforeFrame(true);
        }
        return TernApp::initialize();
    }
    int animate(float dt) override {
        const int result = TernApp::animate(dt);
        ++m_frames;
        if (m_frames == HeapFigures::kFrame)
            m_heapsAtFrame.take();
        if (m_seed >= 0)
            paceAudio();
        trackMusic();
        if (m_battleRow >= 0)
            stepBattleStart();
        if (m_field.frame < 0)
            recordField();
        else
            trackWalk();
        if (!m_fieldBattleReturn.back && FMFieldBattleLog::first().recorded)
            recordFieldBattleReturn();
        recordGimmicks();
        recordFieldCamera();
        recordNotices();
        recordCalendar();
        recordButtonHelp();
        // A playthrough ends once each milestone it expects is reached or missed.
        if (m_playthrough.step(*this, getFrameCount()) && !isQuitRequested())
            requestQuit();
        if (m_frameLimit > 0 && m_frames >= m_frameLimit && !isQuitRequested())
            requestQuit();
        return result;
    }

private:
    static uint64_t layoutPackets() {
        const ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance();
        return layouts != nullptr ? layouts->getPacketsDrawn() : 0;
    }

    // Adds what the frame's render recorded (still under the render lock, so nothing the loading
    // screen draws is counted) to the scene that was up.
    void stepFrameFigures(uint64_t packetsBefore) {
        const vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
        if (device == nullptr)
            return;
        const int32_t scene = getCurrentBattle() != nullptr      ? kSceneBattle
                              : FMCore::getInstance() != nullptr ? kSceneField
                                                                 : kSceneOther;
        FrameFigures& figures = m_frameFigures[size_t(scene)];
        const uint64_t draws = device->getFrameStats().batches;
        const uint64_t bytes = device->getFrameBytesSoFar();
        const uint64_t packetsAfter = layoutPackets();
        const uint64_t packets = packetsAfter >= packetsBefore ? packetsAfter - packetsBefore : 0;
        ++figures.frames;
        figures.draws += draws;
        figures.bytes += bytes;
        figures.packets += packets;
        figures.peakDraws = std::max(figures.peakDraws, draws);
        figures.peakBytes = std::max(figures.peakBytes, bytes);
        figures.peakPackets = std::max(figures.peakPackets, packets);
    }

    // Installs the console once loading has finished and gives it the font when that has loaded.
    void stepGpuInfo() {
        vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
        if (device == nullptr || !device->isDeviceCreated() || !isLoadingFinished())
            return;
        if (device->getInfoConsole() != &m_console) {
            m_console.initFont(device, 16, 16, 100, 128, 128, 8, 16, nullptr, 0);
            device->setInfoPrinter(&m_console, m_gpuInfoLevel);
            m_fontHandle = ambrix::loadTexture("Font/debug_font.g1t", 0, 0);
        }
        if (m_fontHandle != nullptr && m_console.font == nullptr && m_fontHandle->isSettled())
            m_console.font = static_cast<vxgl::CDX11TexContext*>(m_fontHandle->getResource());
        m_overlay.shown = true;
        m_overlay.cpuMs = device->getCpuFrameTime();
        m_overlay.gpuMs = device->getGpuFrameTime();
        m_overlay.draws2D = device->getInfoDraws2D();
        m_overlay.draws3D = device->getInfoDraws3D();
        m_overlay.font = m_console.font != nullptr;
    }

    // A seeded run mixes the sound by frames, not by the clock: 1/60 s of passes per animated
    // frame, each pass once the stream players have caught up with the passes before it, so
    // voices and music start, fade and end in the same pass on every run.
    void paceAudio() {
        const uint64_t due = uint64_t(m_frames) * kAudioPassesPerSecond / 60;
        if (due > m_audioPasses)
            m_audioPasses += ambrix::renderSoundPasses(uint32_t(due - m_audioPasses));
    }
    static constexpr uint64_t kAudioPassesPerSecond = 100; // one pass mixes 10 ms

    // Notes which music the stream player plays (its status, not the request) and since when.
    void trackMusic() {
        int32_t playing = -1;
        for (int32_t channel = 0; channel < SoundUtil::kBgmChannelCount && playing < 0; ++channel)
            if ((SoundUtil::getBgmStatus(channel) & VXSL_STREAM_PLAYING) != 0)
                playing = SoundUtil::getCurrentBgm(channel);
        if (playing != m_music) {
            m_music = playing;
            m_musicSince = playing >= 0 ? getFrameCount() : -1;
        }
    }

    void recordField() {
        const FMWorld* world = FMWorld::getInstance();
        if (world == nullptr || world->getFieldMapId() < 0)
            return;
        m_field.frame = getFrameCount();
        m_field.map = world->getFieldMapId();
        const char* tag = getFieldMapTag(m_field.map);
        std::snprintf(m_field.tag, sizeof(m_field.tag), "%s", tag != nullptr ? tag : "?");
        if (const FMSkyManager* sky = world->getSkyManager())
            m_field.skyId = sky->getSkyId();
        const ambrix::AXResourceEnv* environment =
            world->getStage() != nullptr ? world->getStage()->getEnvironmentResource() : nullptr;
        m_field.environmentTable = environment != nullptr;
        if (environment != nullptr) {
            const ambrix::EnvData& current = environment->current;
            for (int32_t w = 0; w < ambrix::kEnvWeathers && m_field.envWeather < 0; ++w)
                for (int32_t t = 0; t < ambrix::kEnvTimesOfDay && m_field.envWeather < 0; ++t)
                    if (std::memcmp(&current, &environment->presets[w][t], sizeof current) == 0) {
                        m_field.envWeather = w;
                        m_field.envTime = t;
                    }
            m_field.envAzimuth = current.parallelLights[0].azimuth;
            m_field.envElevation = current.parallelLights[0].elevation;
            m_field.envFogStart = current.fog.start;
            m_field.envFogEnd = current.fog.end;
        }
        if (const FMStage* stage = world->getStage(); stage != nullptr && stage->getField() != nullptr) {
            const ambrix::AXField* scene = stage->getField();
            m_field.placedObjects = int32_t(scene->getObjects().size());
            for (ambrix::AXFieldObject* object : scene->getObjects()) {
                m_field.modelObjects += object->m_loaded ? 1 : 0;
                const auto* animated = dynamic_cast<const ambrix::AXFieldObjectMotion*>(object);
                m_field.loopingObjects += animated != nullptr && animated->getMotionLoop() ? 1 : 0;
            }
            for (int32_t k = 0; k < FMStage::kObjectGroups; ++k)
                m_field.lightTargets += int32_t(stage->getLightObjectList(k).size());
            m_field.placedLights =
                scene->getLightResource() != nullptr ? int32_t(scene->getLightResource()->lights.size()) : 0;
            m_field.shiningLights = int32_t(ambrix::getDynamicPointLights().size());
            m_field.frameJobs = scene->getJobCount();
        }
        const FMFieldCamera* camera = world->getFieldCamera();
        const CameraCFieldMap* controller = camera != nullptr ? camera->getFieldMapController() : nullptr;
        if (auto* data = controller != nullptr ? dynamic_cast<FMFieldCameraData*>(controller->getCameraData()) : nullptr)
            m_field.cameraAreas = int32_t(data->getAreas().size());
        if (const FMCharacterCore* characters = FMGlobal::getCharacterCore()) {
            if (const FMICharacter* player = characters->getPlayer()) {
                const Vector3 at = player->getPosition();
                m_field.hasPlayer = true;
                m_field.player[0] = at.getX();
                m_field.player[1] = at.getY();
                m_field.player[2] = at.getZ();
            }
            m_field.npcs = int32_t(characters->getNpcCount());
            m_field.enemies = int32_t(characters->getEnemyCount());
        }
        if (const FMStateCore* states = FMStateCore::getInstance())
            m_field.state = states->getCurrentStateId();
    }

    // The field is back once free movement is in front again with no battle above it.
    void recordFieldBattleReturn() {
        const FMStateCore* states = FMStateCore::getInstance();
        const FMWorld* world = FMWorld::getInstance();
        if (states == nullptr || world == nullptr || getCurrentBattle() != nullptr ||
            states->getCurrentStateId() != FM_STATE_NORMAL)
            return;
        m_fieldBattleReturn = FieldBattleReturn{true, world->getFieldMapId(), states->getCurrentStateId()};
    }

    void trackWalk() {
        const FMWorld* world = FMWorld::getInstance();
        const FMStateCore* states = FMStateCore::getInstance();
        const FMCharacterCore* characters = FMGlobal::getCharacterCore();
        const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
        const bool free = world != nullptr && states != nullptr && player != nullptr &&
                          states->getCurrentStateId() == FM_STATE_NORMAL;
        if (!free) {
            m_walkFrom.valid = false;
            return;
        }
        const Vector3 at = player->getPosition();
        const int32_t map = world->getFieldMapId();
        if (m_walkFrom.valid && m_walkFrom.map == map) {
            const double dx = double(at.getX()) - m_walkFrom.x;
            const double dz = double(at.getZ()) - m_walkFrom.z;
            m_field.walked += std::sqrt(dx * dx + dz * dz);
            m_field.walkMap = map;
            m_field.walkGrounded = player->isGrounded();
            for (int axis = 0; axis < 3; ++axis)
                m_field.walkEnd[axis] = at[axis];
        }
        m_walkFrom = WalkSample{true, map, at.getX(), at.getZ()};
    }

    void recordGimmicks() {
        const FMWorld* world = FMWorld::getInstance();
        const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
        if (world == nullptr || world->getFieldMapId() < 0 || gimmicks == nullptr)
            return;
        m_gimmicks.map = world->getFieldMapId();
        m_gimmicks.placed = int32_t(gimmicks->getPlacedGimmicks().size());
        const FMGimmickBase* target = gimmicks->getAccessTarget();
        m_gimmicks.targetIndex = target != nullptr ? target->getIndex() : -1;
        const FMGimmickTypeRecord* type = target != nullptr ? target->getTypeRecord() : nullptr;
        std::snprintf(m_gimmicks.targetType, sizeof(m_gimmicks.targetType), "%s",
                      type != nullptr ? type->typeName : "?");
    }

    void recordFieldCamera() {
        const FMWorld* world = FMWorld::getInstance();
        const FMStateCore* states = FMStateCore::getInstance();
        if (world == nullptr || states == nullptr || states->getCurrentStateId() != FM_STATE_NORMAL)
            return;
        const FMFieldCamera* fieldCamera = world->getFieldCamera();
        CameraCFieldMap* controller = fieldCamera != nullptr ? fieldCamera->getFieldMapController() : nullptr;
        const Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
        if (controller == nullptr || camera == nullptr)
            return;
        constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
        float yaw = std::fmod(controller->getYaw() * kDegrees, 360.0f);
        if (yaw < 0.0f)
            yaw += 360.0f;
        m_fieldCamera.frame = getFrameCount();
        m_fieldCamera.yaw = yaw;
        m_fieldCamera.pitch = controller->getPitch() * kDegrees;
        m_fieldCamera.distance = (camera->getEyePosition() - camera->getTarget()).length();
    }

    void recordButtonHelp() {
        const ButtonHelp* bar = ButtonHelp::getInstance();
        if (m_buttonHelp.frame >= 0 || getTitleFrame() < 0 || bar == nullptr || !bar->isShown() ||
            bar->getText().empty())
            return;
        m_buttonHelp.frame = getFrameCount();
        std::snprintf(m_buttonHelp.line, sizeof(m_buttonHelp.line), "%s", bar->getText().c_str());
    }

    void recordCalendar() {
        const FMWorld* world = FMWorld::getInstance();
        const CalendarHud* calendar = world != nullptr ? world->getCalendar() : nullptr;
        if (calendar == nullptr || world->getFieldMapId() < 0)
            return;
        m_calendar.recorded = true;
        m_calendar.dialDay = calendar->getDialDate().getDay();
        m_calendar.weather = calendar->getWeatherShown();
        ++m_calendar.fieldFrames;
        if (calendar->isVisible())
            ++m_calendar.shownFrames;
    }

    void recordNotices() {
        const FMWorld* world = FMWorld::getInstance();
        if (world == nullptr)
            return;
        if (const FMWorldEvent* executor = world->getWorldEvent())
            m_notices.commandsTaken = std::max(m_notices.commandsTaken, executor->getCommandsTaken());
        FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
        if (const FMIconEmotion* access = notices != nullptr ? notices->getAccessIcon() : nullptr;
            access != nullptr && m_notices.accessFrame < 0 && access->isShown()) {
            m_notices.accessFrame = getFrameCount();
            m_notices.accessOwner = notices->getAccessOwner();
            m_notices.accessKind = access->getKind();
        }
        const FMAdvertiseCore::MapName* banner = notices != nullptr ? notices->getMapName() : nullptr;
        if (m_notices.bannerFrame >= 0 || banner == nullptr || !banner->isIn())
            return;
        m_notices.bannerFrame = getFrameCount();
        const char* tag = getFieldMapTag(world->getFieldMapId());
        std::snprintf(m_notices.bannerTag, sizeof(m_notices.bannerTag), "%s", tag != nullptr ? tag : "?");
    }

    void stepBattleStart() {
        if (!m_battleRequested) {
            GameModeManager* manager = getGameModeManager();
            if (getTitleFrame() < 0 || manager == nullptr)
                return;
            resetGameSections(true);
            startNewGame();
            // Seeded again here: how many numbers the title drew depends on when loading ended.
            if (m_seed >= 0)
                platform::srand(uint32_t(m_seed));
            GAMEMODE_CREATE_DATA data;
            data.setBattle(createBattleSetup(m_battleRow), &m_return, true, true, true);
            manager->requestChange(0, data);
            m_battleRequested = true;
            return;
        }
        if (m_battle.frame >= 0) {
            if (auto* running = static_cast<GameModeBattle*>(getCurrentBattle()); running != nullptr)
                m_battle.bossPhases = std::max(m_battle.bossPhases, running->getChainCount() + 1);
            if (m_battle.endFrame < 0 && BtlRunStats::hasOutcome()) {
                m_battle.endFrame = getFrameCount();
                m_battle.result = m_return.getResult();
                for (int32_t member = 0; member < 3; ++member)
                    m_battle.memberFlags[member] = m_return.getMemberFlag(member);
                m_battle.treasureItems = BtlRunStats::getTreasureItems();
            }
            return;
        }
        auto* battle = static_cast<GameModeBattle*>(getCurrentBattle());
        if (battle == nullptr || battle->getSetupData() != nullptr || battle->getTimeline() == nullptr ||
            battle->getTimeline()->getEntries().empty())
            return;
        m_battle.frame = getFrameCount();
        if (const BtlBoss* boss = battle->getBoss(); boss != nullptr && boss->getBossType() != -1) {
            m_battle.bossType = boss->getBossType();
            m_battle.bossPhases = battle->getChainCount() + 1;
        }
        std::vector<BtlChara*> group;
        battle->getCharaMgr()->collectCharas(group, BtlCharaMgr::kSelectParty, 0);
        m_battle.party = int32_t(group.size());
        group.clear();
        battle->getCharaMgr()->collectCharas(group, BtlCharaMgr::kSelectMonsters, 0);
        m_battle.monsters = int32_t(group.size());
        std::vector<int32_t> order;
        battle->getTimeline()->getTurnOrder(order);
        for (int32_t id : order)
            if (m_battle.orderCount < BtlTimeline::kEntryCount)
                m_battle.order[m_battle.orderCount++] = id;
    }

    int32_t m_frameLimit = 0;
    int32_t m_frames = 0;
    int32_t m_music = -1;
    int32_t m_musicSince = -1;
    bool m_initialized = false;
    long m_seed = -1;
    int32_t m_gpuInfoLevel = -1;
    vxgl::S_DEBUG_CONSOLE m_console;
    ambrix::AXResourceHandle* m_fontHandle = nullptr;
    OverlayFigures m_overlay;
    FrameFigures m_frameFigures[kSceneCount];
    HeapFigures m_heapsAtFrame;
    HeapFigures m_heapsAtEnd;
    uint64_t m_audioPasses = 0; // mixed so far by a seeded run
    int32_t m_battleRow = -1;
    bool m_battleRequested = false;
    BtlReturn m_return;
    BattleRecord m_battle;
    FieldRecord m_field;
    FieldBattleReturn m_fieldBattleReturn;
    struct WalkSample {
        bool valid = false;
        int32_t map = -1;
        double x = 0.0;
        double z = 0.0;
    } m_walkFrom;
    GimmickRecord m_gimmicks;
    NoticeRecord m_notices;
    CalendarRecord m_calendar;
    ButtonHelpRecord m_buttonHelp;
    FieldCameraRecord m_fieldCamera;
    PlaythroughRun m_playthrough;
};

// The application object: constructed before main, destroyed after it returns.
LimitedRunApp g_app;

// A whole number from low to high from the environment; the fallback when unset. A malformed or
// out-of-range value is replaced by the fallback with one line that names what is used
// (`fallbackText`).
long numberOption(const char* name, long fallback, long low, long high, const char* fallbackText) {
    const std::string text = platform::GetEnvironmentVariableA(name);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < low || value > high) {
        platform::reportReplacedSetting(name, text,
                                        high - low == 1 ? std::to_string(low) + " or " + std::to_string(high)
                                                        : "a whole number from " + std::to_string(low) + " to " +
                                                              std::to_string(high),
                                        fallbackText);
        return fallback;
    }
    return value;
}

void applyScreenOption() {
    const std::string text = platform::GetEnvironmentVariableA("NERITH_SCREEN");
    if (text.empty())
        return;
    int width = 0;
    int height = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0)
        platform::setScreenSize(width, height);
    else
        platform::reportReplacedSetting("NERITH_SCREEN", text, "WIDTHxHEIGHT", "1920x1080");
}

// The file system makes the save folder at start-up; until it exists, the executable makes the
// settings file's folder so that the settings can be written back. Answers why it could not be
// made (empty when it exists); the settings warning at the end carries it.
std::string makeSettingsFolder(const char* settingsPath) {
    std::string folder = platform::toHostPath(settingsPath);
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    folder.resize(slash);
    if (folder.empty() || platform::CreateDirectoryTree(folder))
        return {};
    const int error = errno;
    return "the folder " + folder + " could not be made (" + std::generic_category().message(error) + ")";
}

// A settings file that is there but cannot be read (a folder, too large) is said once at the
// start; the run uses the default settings.
void checkSettingsFile(const char* settingsPath) {
    std::string problem;
    if (settingsPath[0] != '\0' && !platform::checkProfileFile(settingsPath, &problem))
        std::fprintf(stderr, "nerith: warning: the settings file %s is not read (%s); the default settings are used\n",
                     platform::toHostPath(settingsPath).c_str(), problem.c_str());
}

// "settings written" only when the file was written; otherwise one warning. The run itself went
// through, so the exit status stays 0.
void printSettingsOutcome(const ambrix::AppProfile& profile, const std::string& folderProblem) {
    const std::string path = platform::toHostPath(profile.path());
    if (profile.lastSaveSucceeded()) {
        std::printf("nerith: settings written to %s\n", path.c_str());
        return;
    }
    const char* why = folderProblem.empty() ? profile.lastSaveProblem() : folderProblem.c_str();
    std::fprintf(stderr, "nerith: warning: the settings were not written to %s: %s\n",
                 path.empty() ? "(no settings path)" : path.c_str(), why);
}

// Adds a name to a comma-separated list.
void appendName(std::string& list, const std::string& name) {
    if (!list.empty())
        list += ", ";
    list += name;
}

const char* titleEntryName(int32_t item) {
    static constexpr const char* kNames[] = {"newgame", "loadgame", "config", "extrachannel", "endgame"};
    return item >= 0 && item < int32_t(std::size(kNames)) ? kNames[item] : "none";
}

void printTitle(const TernApp::TitleRecord& record) {
    static constexpr const char* kModes[] = {"prepare", "save system data", "pass", "idle", "wait", "continue",
                                             "continue (silent)", "menu decided", "menu cancelled",
                                             "back at the title", "fade to white", "new game"};
    static constexpr const char* kSteps[] = {"title animation", "press-any-button prompt", "menu in", "menu select",
                                             "entry decided"};
    const bool knownMode = record.mode >= 0 && record.mode < int32_t(std::size(kModes));
    const bool knownStep = record.menuStep >= 0 && record.menuStep < int32_t(std::size(kSteps));
    std::printf("nerith: title mode %d (%s); menu at its %s; continue %s\n", record.mode,
                knownMode ? kModes[record.mode] : "none", knownStep ? kSteps[record.menuStep] : "no step",
                record.continueOffered ? "offered (a save file exists)" : "not offered (no save file)");
    if (record.decidedItem >= 0)
        std::printf("nerith: last entry decided: %s\n", titleEntryName(record.decidedItem));
    if (record.entryCount == 0) {
        std::printf("nerith: the menu entries were not shown yet (they follow a button press)\n");
        return;
    }
    std::printf("nerith: menu entries:");
    for (int32_t index = 0; index < record.entryCount; ++index)
        std::printf(" %s", titleEntryName(record.entries[index]));
    std::printf("; cursor on %s\n", titleEntryName(record.cursorItem));
}

// The file name of a BGM's stream without folder and extension ("sy_title01").
std::string musicName(int32_t id) {
    const SoundUtil::BgmRow* row = SoundUtil::getBgmRow(id);
    std::string name = row != nullptr && row->streamPath != nullptr ? row->streamPath : "unknown";
    const size_t slash = name.find_last_of("/:");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// The framework heaps' bytes in use at frame 10000 and at the end, for runs that got that far.
void printHeaps(const HeapFigures& atFrame, const HeapFigures& atEnd) {
    if (!atFrame.taken || !atEnd.taken)
        return;
    std::printf("nerith: heaps in use at frame %d / at the end (bytes):", HeapFigures::kFrame);
    for (int kind = ambrix::HEAP_KIND_VXGL_SYSTEM; kind < ambrix::HEAP_KIND_COUNT; ++kind)
        std::printf("%s %s %lld / %lld", kind == ambrix::HEAP_KIND_VXGL_SYSTEM ? "" : ",",
                    ambrix::kHeapInfo[kind].shortName, static_cast<long long>(atFrame.used[kind]),
                    static_cast<long long>(atEnd.used[kind]));
    std::printf("\n");
}

// What the audio output did over the run (nothing opens with NERITH_AUDIO=off): the music the
// stream player played at the end and the loudest sample of the mix.
void printSound(const LimitedRunApp& app) {
    const platform::AudioRunSummary sound = platform::audioRunSummary();
    if (!sound.opened) {
        std::printf("nerith: sound: no output\n");
        return;
    }
    const double peakDb = sound.peak > 1e-5f ? 20.0 * std::log10(double(sound.peak)) : -100.0;
    const std::string music = app.getMusic() >= 0 ? "music " + musicName(app.getMusic()) + " playing since frame " +
                                                        std::to_string(app.getMusicSince())
                                                  : std::string("no music playing");
    // A WAV file that could not be written whole was said on standard error when it happened.
    const std::string lost = sound.outputFailed ? std::string("; the mix was not kept (") + sound.outputProblem + ")"
                                                : std::string();
    std::printf("nerith: sound: %s, peak %.1f dB (%u channels at %u Hz, %s, %llu passes)%s\n", music.c_str(), peakDb,
                sound.channels, sound.sampleRate, sound.kind == platform::AudioOutputKind::wav ? "wav" : "null",
                static_cast<unsigned long long>(sound.passes), lost.c_str());
}

// The player's talks with NPCs (the first one's NPC, lines and choice) and the items obtained on
// the field, once either happened.
void printTalksAndItems() {
    const int32_t talks = FMFieldPlayLog::getTalksStarted();
    if (talks == 0 && FMFieldPlayLog::getItemCount() == 0)
        return;
    std::printf("nerith: talks: %d", talks);
    if (talks > 0) {
        const FMFieldTalkRecord& first = FMFieldPlayLog::getFirstTalk();
        std::printf(" (NPC %d: %d lines, ", first.charaId, first.lines);
        if (first.choice >= 0)
            std::printf("choice %d", first.choice);
        else
            std::printf("no choice");
        std::printf(first.ended ? ")" : ", not ended at quit)");
    }
    std::printf("; items obtained:");
    if (FMFieldPlayLog::getItemCount() == 0)
        std::printf(" none");
    for (int32_t index = 0; index < FMFieldPlayLog::getItemCount(); ++index) {
        const FMFieldObtainedItem& item = *FMFieldPlayLog::getItem(index);
        std::printf("%s %d x%d", index == 0 ? "" : ",", item.itemId, item.count);
    }
    std::printf("\n");
}

// Per frame, by the scene that was up: the mean and the peak of the draws recorded, the
// display-list bytes and the layout packets. The figures come from what the game recorded, so a
// seeded run prints the same line every time.
void printFrameFigures(const LimitedRunApp& app) {
    static constexpr const char* kSceneNames[LimitedRunApp::kSceneCount] = {"field", "battle", "title and menus"};
    for (int32_t scene = 0; scene < LimitedRunApp::kSceneCount; ++scene) {
        const LimitedRunApp::FrameFigures& f = app.getFrameFigures(scene);
        if (f.frames == 0)
            continue;
        const uint64_t frames = uint64_t(f.frames);
        std::printf("nerith: per frame (%s, %d frames): draws %llu (peak %llu), display-list bytes %llu (peak %llu), "
                    "layout packets %llu (peak %llu)\n",
                    kSceneNames[scene], f.frames, static_cast<unsigned long long>(f.draws / frames),
                    static_cast<unsigned long long>(f.peakDraws), static_cast<unsigned long long>(f.bytes / frames),
                    static_cast<unsigned long long>(f.peakBytes), static_cast<unsigned long long>(f.packets / frames),
                    static_cast<unsigned long long>(f.peakPackets));
    }
}

void printRun(const LimitedRunApp& app) {
    std::printf("nerith: language %d; pack archives mounted:", app.getLanguage());
    int mounted = 0;
    for (int32_t slot = 0; slot < kPackArchiveSlots; ++slot) {
        if (const char* archive = app.getMountedArchive(slot)) {
            std::printf(" %s", archive);
            ++mounted;
        }
    }
    std::printf(mounted == 0 ? " none (no archive under Data/ in the current folder: start the game in its data "
                               "folder, as scripts/run.sh does)\n"
                             : "\n");

    const int32_t systemData = app.getSystemDataStatus();
    const std::string notRestored = std::string("no valid file (") + app.getSystemDataProblem() + "), defaults kept";
    std::printf("nerith: system data (SYSTEM.DAT): %s\n",
                systemData == kSavePollSystemApplied       ? "read and applied"
                : systemData == kSavePollSystemNotRestored ? notRestored.c_str()
                : systemData == kSavePollLoadAbandoned     ? "read abandoned"
                                                           : "not read");
    std::printf("nerith: boot states passed:");
    for (int32_t index = 0; index < app.getBootStatesPassedCount(); ++index)
        std::printf(" %d", app.getBootStatePassed(index));
    std::printf("\n");

    int done = 0;
    int failed = 0;
    int skipped = 0;
    int abandoned = 0;
    std::string unbuiltSteps;
    for (int32_t step = 0; step < APP_STEP_COUNT; ++step) {
        if (app.getStepOutcome(AppStep(step)) == APP_STEP_NOT_INSTALLED)
            appendName(unbuiltSteps, getAppStepName(AppStep(step)));
        switch (app.getStepOutcome(AppStep(step))) {
        case APP_STEP_DONE:
            ++done;
            break;
        case APP_STEP_FAILED:
            ++failed;
            break;
        case APP_STEP_NOT_INSTALLED:
            ++skipped;
            break;
        case APP_STEP_ABANDONED:
            ++abandoned;
            break;
        default:
            break;
        }
    }
    const std::string cutShort = abandoned > 0 ? ", " + std::to_string(abandoned) + " cut short by the close" : "";
    std::printf("nerith: application steps of other subsystems: %d done, %d failed%s, %d not built yet\n", done,
                failed, cutShort.c_str(), skipped);
    if (!unbuiltSteps.empty())
        std::printf("nerith: application steps not built yet: %s\n", unbuiltSteps.c_str());
    // A seeded run prints no clock times: its lines repeat run for run.
    const int64_t loadMilliseconds = app.isSeeded() ? -1 : DataLoadTable::getLoadMilliseconds();
    const std::string loadTime =
        loadMilliseconds >= 0 ? " in " + std::to_string(loadMilliseconds) + " ms" : std::string();
    std::string failedTables;
    for (int32_t index = 0; index < DataLoadTable::kEntryCount; ++index)
        if (DataLoadTable::isEntryFailed(index))
            appendName(failedTables, DataLoadTable::getEntryName(index));
    const std::string failedEntries = failedTables.empty()
                                          ? std::string()
                                          : ", " + std::to_string(DataLoadTable::getFailedEntryCount()) + " failed (" +
                                                failedTables + ")";
    std::printf("nerith: data-load table: %d of %d installed entries loaded%s%s, %d of %d not built yet\n",
                DataLoadTable::getLoadedEntryCount(), DataLoadTable::getInstalledEntryCount(), loadTime.c_str(),
                failedEntries.c_str(), DataLoadTable::kEntryCount - DataLoadTable::getInstalledEntryCount(),
                DataLoadTable::kEntryCount);
    if (const MenuTableCounts& menus = getMenuTableCountsAtRelease(); menus.recorded)
        std::printf("nerith: menu tables: library %d/%d/%d/%d/%d/%d, craft recipes %d (%d with a result), "
                    "support-member fields %d, music catalogue %d targets / %d packs\n",
                    menus.library[0], menus.library[1], menus.library[2], menus.library[3], menus.library[4],
                    menus.library[5], menus.recipes, menus.recipesWithResult, menus.supportFields, menus.musicTargets,
                    menus.musicPacks);
    if (const UiSceneCounts& ui = getUiSceneCountsAtRelease(); ui.recorded)
        std::printf("nerith: UI scenes: %zu live, %zu nodes; common styles from %d files; %zu animations, %zu shared "
                    "styles\n",
                    ui.liveScenes, ui.nodes, ui.styleFiles, ui.animations, ui.sharedStyles);
    if (const FreeTimeCounts& freeTime = getFreeTimeCountsAtRelease(); freeTime.recorded)
        std::printf("nerith: free time: music list %d (%d in use, %d in playlist), table chats %d (%d delivered), "
                    "talk topics %d (%d revealed)\n",
                    freeTime.musicEntries, freeTime.musicInUse, freeTime.musicInPlaylist, freeTime.tableChats,
                    freeTime.delivered, freeTime.talkTopics, freeTime.revealed);
    if (const freespace::FreeSpaceRunRecord& phone = freespace::getFreeSpaceRunRecord(); phone.recorded) {
        const auto appNames = [](const int32_t* apps, int32_t count) {
            std::string names;
            for (int32_t k = 0; k < count; ++k)
                names += std::string(k == 0 ? "" : " ") + freespace::getAppName(apps[k]);
            return names;
        };
        const char* const variant = phone.variant == freespace::kVariantExtra ? "extras" : "field";
        const std::string apps = appNames(phone.apps, phone.appCount);
        std::printf("nerith: phone (%s): apps %s; intro %d frames, ", variant, apps.empty() ? "none" : apps.c_str(),
                    phone.introFrames);
        if (phone.closedFrame >= 0)
            std::printf("closed at frame %d\n", phone.closedFrame);
        else
            std::printf("still open at the end\n");
        if (phone.openedCount > 0)
            std::printf("nerith: phone (%s): opened %s\n", variant, appNames(phone.opened, phone.openedCount).c_str());
        if (const freespace::WallpaperRunRecord& wallpaper = freespace::getWallpaperRunRecord(); wallpaper.recorded) {
            std::printf("nerith: phone (%s): wallpaper %d \u2192 %d; ",
                        wallpaper.variant == freespace::kVariantExtra ? "extras" : "field", wallpaper.from, wallpaper.to);
            if (phone.systemSaveStatus == kSavePollSaved)
                std::printf("SYSTEM.DAT written (status %d)\n", phone.systemSaveStatus);
            else if (phone.systemSaveStatus != 0)
                std::printf("SYSTEM.DAT not written (status %d)\n", phone.systemSaveStatus);
            else
                std::printf("SYSTEM.DAT not written\n");
        }
    }
    std::string unbuiltEntries;
    for (int32_t entry = 1; entry < DataLoadTable::kEntryCount; ++entry)
        if (!DataLoadTable::isEntryInstalled(entry))
            appendName(unbuiltEntries, std::to_string(entry) + " " + DataLoadTable::getEntryName(entry));
    if (!unbuiltEntries.empty())
        std::printf("nerith: data-load entries not built yet: %s\n", unbuiltEntries.c_str());
    if (const vxgl::S_ACCESSORY_STARTUP_SUMMARY accessories = vxgl::getShaderAccessoryStartupSummary();
        accessories.creators > 0)
        std::printf("nerith: shader accessories: %d creators registered, %d shared parameters installed\n",
                    accessories.creators, accessories.parameters);
    if (const ambrix::ShaderTableSummary& shaders = ambrix::getShaderTableSummary(); shaders.rows > 0)
        std::printf("nerith: shader table: %d rows, %d shaders (%d decorated, %d accessories), %d types not built yet, "
                    "%d outline shaders, 2D shaders %s\n",
                    shaders.rows, shaders.shaders, shaders.decorated, shaders.accessories, shaders.typesNotBuilt,
                    shaders.outlineShaders, shaders.ready2D ? "ready" : "not ready");
    if (const CharaListCounts& charas = getCharaListCountsAtRelease(); charas.recorded)
        std::printf("nerith: characters: master %d, party %d, classmates %d, NPCs %d resident\n", charas.master,
                    charas.party, charas.classmates, charas.npcs);
    if (const ambrix::ModelReadCounts models = ambrix::getModelReadCounts(); models.files + models.refused > 0) {
        const ambrix::MotionReadCounts motions = ambrix::getMotionReadCounts();
        std::printf("nerith: models: %u files read (%u vertex buffers, %u index buffers), %u refused, %u motions read\n",
                    models.files, models.vertexBuffers, models.indexBuffers, models.refused,
                    motions.curves + motions.packed);
    }
    if (const ambrix::EffectReadCounts effects = ambrix::getEffectReadCounts(); effects.bundles > 0)
        std::printf("nerith: effect data: %u bundles, %u effects read, %u refused\n", effects.bundles, effects.effects,
                    effects.refused);
    if (app.getTitleFrame() >= 0) {
        std::printf("nerith: title reached at frame %d (GAME_MODE_TYPE_INFO_TITLE on layer 0)\n",
                    app.getTitleFrame());
        printTitle(app.getTitleRecord());
        if (const ButtonHelpRecord& help = app.getButtonHelpRecord(); help.frame >= 0)
            std::printf("nerith: button help at frame %d: \"%s\"\n", help.frame, help.line);
        else
            std::printf("nerith: button help: no line shown after the title\n");
    } else
        std::printf("nerith: the title was not reached\n");
    if (const FieldRecord& field = app.getFieldRecord(); field.frame >= 0) {
        char player[96] = "no player";
        if (field.hasPlayer)
            std::snprintf(player, sizeof(player), "player at (%ld, %ld, %ld)", std::lround(field.player[0]),
                          std::lround(field.player[1]), std::lround(field.player[2]));
        std::printf("nerith: field map reached at frame %d: map %d (%s), %s, %d NPCs, %d enemies; field state %d\n",
                    field.frame, field.map, field.tag, player, field.npcs, field.enemies, field.state);
        if (field.cameraAreas >= 0)
            std::printf("nerith: field map %s: %d NPCs placed, %d camera areas\n", field.tag, field.npcs,
                        field.cameraAreas);
        if (field.placedObjects >= 0)
            std::printf("nerith: field scene of map %d: %d placed objects (%d with models from the object container, "
                        "%d looping a motion), %d of them clustered-light targets; "
                        "%d placed lights, %d shining now; %d frame jobs\n",
                        field.map, field.placedObjects, field.modelObjects, field.loopingObjects, field.lightTargets,
                        field.placedLights, field.shiningLights, field.frameJobs);
        std::printf("nerith: sky: preset %s on map %d; %s\n", skyPresetName(field.skyId), field.map,
                    field.environmentTable ? "environment table of 20 records" : "no environment table");
        if (field.environmentTable)
            std::printf("nerith: environment of map %d: preset [%d][%d] (%s, %s), light 0 azimuth %ld elevation %ld, "
                        "fog %ld\u2013%ld\n",
                        field.map, field.envWeather, field.envTime, ambrix::envWeatherName(field.envWeather),
                        ambrix::envTimeOfDayName(field.envTime), std::lround(field.envAzimuth),
                        std::lround(field.envElevation), std::lround(field.envFogStart), std::lround(field.envFogEnd));
        if (const CalendarRecord& calendar = app.getCalendarRecord(); calendar.recorded)
            std::printf("nerith: calendar: day %d on the dial, weather image %d; shown in %d of %d field frames\n",
                        calendar.dialDay, calendar.weather, calendar.shownFrames, calendar.fieldFrames);
        if (field.walkMap >= 0) {
            std::printf("nerith: player walked %ld units on map %d in free movement (state 0)\n",
                        std::lround(field.walked), field.walkMap);
            std::printf("nerith: player %s the ground of map %d at (%ld, %ld, %ld) after the walk\n",
                        field.walkGrounded ? "on" : "off", field.walkMap, std::lround(field.walkEnd[0]),
                        std::lround(field.walkEnd[1]), std::lround(field.walkEnd[2]));
        }
        if (const FieldCameraRecord& camera = app.getFieldCameraRecord(); camera.frame >= 0)
            std::printf("nerith: field camera: yaw %ld, distance %ld, pitch %ld at frame %d\n",
                        std::lround(camera.yaw) % 360, std::lround(camera.distance), std::lround(camera.pitch),
                        camera.frame);
        if (const GimmickRecord& gimmicks = app.getGimmickRecord(); gimmicks.map >= 0) {
            if (gimmicks.targetIndex >= 0)
                std::printf("nerith: gimmicks on map %d: %d placed; access target: %d (%s)\n", gimmicks.map,
                            gimmicks.placed, gimmicks.targetIndex, gimmicks.targetType);
            else
                std::printf("nerith: gimmicks on map %d: %d placed; access target: none\n", gimmicks.map,
                            gimmicks.placed);
        }
    }
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures(); render.frames > 0)
        std::printf("nerith: render: %d frames; %d jobs on %d workers, coordinator items peak %u (%u dropped)\n",
                    render.frames, render.jobs, render.workers, render.coordinatorPeak, render.coordinatorDropped);
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures();
        render.frames > 0 && app.getFieldRecord().frame >= 0)
        std::printf("nerith: render: %d frames drawn on map %d: %d objects (%d visible, %d shadow casters), %u draw "
                    "commands, %d pass objects, %d post-effect pass%s\n",
                    render.frames, app.getFieldRecord().map, render.objects, render.visible, render.shadowCasters,
                    render.drawCommands, render.passObjects, render.postEffectPasses,
                    render.postEffectPasses == 1 ? "" : "es");
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures(); render.frames > 0 && render.shadowCascades > 0)
        std::printf("nerith: shadows: %d cascade%s, %s %dx%d target%s; %d frames with casters, peak %d casters\n",
                    render.shadowCascades, render.shadowCascades == 1 ? "" : "s",
                    render.shadowSeparateTargets ? "separate" : "one", render.shadowTargetWidth,
                    render.shadowTargetHeight, render.shadowSeparateTargets ? "s" : "", render.shadowFrames,
                    render.shadowCasterPeak);
    if (const ambrix::LightPropagationFigures lpv = ambrix::getLightPropagationFigures(); lpv.framesPropagated > 0)
        std::printf("nerith: light propagation: %dx%dx%d volume, %d frames propagated (%d iterations), up to %d "
                    "caster%s voxelised a frame\n",
                    lpv.width, lpv.height, lpv.depth, lpv.framesPropagated, lpv.iterations, lpv.voxelisedPeak,
                    lpv.voxelisedPeak == 1 ? "" : "s");
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures(); render.deferredFrames > 0)
        std::printf("nerith: deferred: %d frames; %d passes skipped for missing shaders\n", render.deferredFrames,
                    render.skippedPasses);
    if (const ambrix::EffectServiceStats& effects = ambrix::getEffectServiceStats(); effects.listsMade > 0) {
        std::printf("nerith: effects: system up (%u MiB pool, %d display lists)\n", effects.poolBytes >> 20,
                    effects.listsMade);
        if (vxgl::CEffectSystem::objectsBuilt() > 0)
            std::printf("nerith: effects: %u objects played, peak %u drawables per frame, %llu refused\n",
                        vxgl::CEffectSystem::objectsBuilt(), effects.peakDrawables,
                        static_cast<unsigned long long>(effects.drawablesRefused));
    }
    if (app.getFieldRecord().frame >= 0) {
        const NoticeRecord& notices = app.getNoticeRecord();
        std::printf("nerith: field notices: ");
        if (notices.bannerFrame >= 0)
            std::printf("banner %s at frame %d", notices.bannerTag, notices.bannerFrame);
        else
            std::printf("banner not shown");
        if (notices.accessFrame >= 0)
            std::printf("; access icon %d for %d at frame %d", notices.accessKind, notices.accessOwner,
                        notices.accessFrame);
        std::printf("; field commands taken: %d\n", notices.commandsTaken);
    }
    printTalksAndItems();
    for (int32_t index = 0; index < EventRunLog::getCount(); ++index) {
        const EventRunRecord& record = *EventRunLog::get(index);
        std::printf("nerith: %s\n", EventRunLog::describe(record).c_str());
        if (record.linesShown >= 0)
            std::printf("nerith: %s\n", EventRunLog::describeConversation(record).c_str());
        if (const std::string characters = EventRunLog::describeCharacters(record); !characters.empty())
            std::printf("nerith: %s\n", characters.c_str());
    }
    if (const MainMenuRunRecord& menu = MainMenuRunLog::first(); menu.opened) {
        std::printf("nerith: main menu opened at frame %d", menu.openedFrame);
        if (menu.items >= 0)
            std::printf(": %d items, %d released", menu.items, menu.released);
        else
            std::printf(" on page %d", menu.page);
        if (menu.closedFrame >= 0)
            std::printf("; closed at frame %d", menu.closedFrame);
        else
            std::printf("; still open at quit");
        if (menu.openings > 1)
            std::printf(" (opened %d times)", menu.openings);
        std::printf("\n");
        if (const std::string screens = MainMenuRunLog::describeScreens(); !screens.empty())
            std::printf("nerith: main menu: %s\n", screens.c_str());
    }
    if (const OptionRunRecord& options = OptionRunLog::first(); options.recorded)
        std::printf("nerith: %s\n", OptionRunLog::describe(options).c_str());
    if (const FMFieldBattleRecord& fieldBattle = FMFieldBattleLog::first(); fieldBattle.recorded) {
        const FieldBattleReturn& back = app.getFieldBattleReturn();
        std::printf("nerith: battle from the field: encounter %d, result %d; ", fieldBattle.encountRow,
                    fieldBattle.result);
        if (back.back)
            std::printf("back on map %d in state %d\n", back.map, back.state);
        else
            std::printf("not back in free movement at quit\n");
        if (BtlSpoils::isRecorded())
            std::printf("nerith: battle from the field: gained %s\n", BtlSpoils::describe().c_str());
    }
    if (app.getBattleRow() >= 0) {
        const BattleRecord& battle = app.getBattleRecord();
        if (battle.frame < 0) {
            std::printf("nerith: battle (encounter %d) %s\n", app.getBattleRow(),
                        app.wasBattleRequested() ? "requested but not set up" : "not requested (no title)");
        } else {
            std::printf("nerith: battle (encounter %d) started at frame %d: %d party, %d monsters", app.getBattleRow(),
                        battle.frame, battle.party, battle.monsters);
            if (battle.bossType != -1)
                std::printf(", boss type %d", battle.bossType);
            std::printf("; timeline order:");
            for (int32_t i = 0; i < battle.orderCount; ++i)
                std::printf(" %d", battle.order[i]);
            std::printf("\n");
            std::printf("nerith: battle: %d actions, %d hits; effect files: %d found, %d fell back\n",
                        BtlRunStats::getActions(), BtlRunStats::getHits(), BtlRunStats::getFilesFound(),
                        BtlRunStats::getFilesFellBack());
            if (BtlRunStats::hasHud())
                std::printf("nerith: battle: HUD: %d of %d layouts loaded, %d parts, %d damage numbers shown\n",
                            BtlRunStats::getHudLayouts(), BtlHudMgr::kLayoutCount, BtlRunStats::getHudParts(),
                            BtlRunStats::getDamageNumbersShown());
            std::printf("nerith: battle: %d monsters defeated; party HP left:", BtlRunStats::getMonstersDefeated());
            for (int32_t slot = 0; slot < BtlRunStats::kPartySlots; ++slot)
                if (BtlRunStats::getPartyHp(slot) >= 0)
                    std::printf(" %d", BtlRunStats::getPartyHp(slot));
            std::printf("\n");
            if (battle.endFrame < 0) {
                std::printf("nerith: battle (encounter %d) had not ended at quit\n", app.getBattleRow());
            } else {
                const char* outcome = battle.result == 0   ? "victory"
                                      : battle.result == 2 ? "defeat"
                                      : battle.result == 3 ? "ended by event"
                                                           : "undecided";
                std::printf("nerith: battle (encounter %d) ended at frame %d: result %d (%s); member flags %d %d %d; "
                            "treasure: %d items",
                            app.getBattleRow(), battle.endFrame, battle.result, outcome, int(battle.memberFlags[0]),
                            int(battle.memberFlags[1]), int(battle.memberFlags[2]), battle.treasureItems);
                if (battle.bossType != -1)
                    std::printf("; boss phases fought: %d", battle.bossPhases);
                std::printf("; live lines: %d\n", BtlRunStats::getLiveLines());
                if (BtlSpoils::isRecorded())
                    std::printf("nerith: battle (encounter %d) gained %s\n", app.getBattleRow(),
                                BtlSpoils::describe().c_str());
            }
        }
    }
    if (BtlRunStats::getDamageNumbersShown() > 0)
        std::printf("nerith: battle: damage numbers: %d shown, the first \"%s\" in %s (%dx%d); drawn in %d frames, "
                    "%d layout packets through the layout shader\n",
                    BtlRunStats::getDamageNumbersShown(), BtlRunStats::getFirstDamageNumberText(),
                    BtlRunStats::getFirstDamageNumberPane(), BtlRunStats::getFirstDamageNumberWidth(),
                    BtlRunStats::getFirstDamageNumberHeight(), BtlRunStats::getDamageNumberFrames(),
                    BtlRunStats::getDamageNumberPackets());
    if (const PostEffectRunSummary& postEffects = PostEffectManager::getLastRunSummary(); postEffects.recorded)
        std::printf("nerith: post effects: %s; %d frames through the scene pass; %d effects listed at the end\n",
                    postEffects.enabled ? "enabled" : "disabled", postEffects.sceneFrames, postEffects.listed);
    if (const ambrix::PostEffectSetupSummary& setup = ambrix::getPostEffectSetupSummary(); setup.recorded)
        std::printf("nerith: post-effect set-up: %d functor creators; %d scene targets %dx%d\n", setup.functorCreators,
                    setup.sceneTargets, setup.width, setup.height);
    if (const PostEffectPackageSummary& packages = getPostEffectPackageSummary(); packages.recorded)
        std::printf("nerith: post-effect packages: %d loaded (%d techniques, %d passes, %d functor creators), "
                    "%d refused\n",
                    packages.loaded, packages.techniques, packages.passes, packages.functorCreators, packages.refused);
    if (const ambrix::RenderResourceSummary& resources = getRenderResourceStepSummary(); resources.created)
        std::printf("nerith: render resources: %d targets (%dx%d), %d mip views, %d utility programs, "
                    "cluster grid %ux%ux%u\n",
                    resources.targets, resources.width, resources.height, resources.mipViews, resources.utilityPrograms,
                    resources.tilesX, resources.tilesY, resources.slices);
    if (const ambrix::MovieRunSummary& movie = ambrix::getMovieRunSummary(); movie.recorded)
        std::printf("nerith: movie: opened %s, %u frames drawn, ended at state %d\n", movie.path.c_str(),
                    unsigned(movie.framesDrawn), int(movie.lastState));
    std::printf("nerith: %d frames\n", app.getAnimatedFrames());
    std::printf("nerith: picture textures: %d loaded, %d missing\n", Ipu::getTexturesLoaded(),
                Ipu::getTexturesMissing());
    const ambrix::AXGraphicsRunSummary graphics = ambrix::AXDX11GraphicsDevice::getLastRunSummary();
    // Loading screens present from their own thread at the clock's pace, so a seeded run leaves
    // the present and command-list counts out: its lines repeat run for run.
    char presents[96] = "";
    if (!app.isSeeded())
        std::snprintf(presents, sizeof presents, "%llu frames presented, %llu command lists, ",
                      static_cast<unsigned long long>(graphics.framesPresented),
                      static_cast<unsigned long long>(graphics.commandLists));
    std::printf("nerith: graphics: level %d, %ux%u, %sdisplay-list peak %llu bytes, %llu validation errors, "
                "%llu display-list faults\n",
                graphics.level, graphics.width, graphics.height, presents,
                static_cast<unsigned long long>(graphics.displayListPeakBytes),
                static_cast<unsigned long long>(graphics.validationErrors),
                static_cast<unsigned long long>(graphics.displayListFaults));
    // Timer figures vary run for run: only a run that asked for the overlay prints them.
    if (const auto& overlay = app.getOverlayFigures(); app.getGpuInfoLevel() >= 0)
        std::printf("nerith: overlay: level %d, %s; CPU %.3f ms, GPU %.3f ms, draw calls 2D %u, 3D %u\n",
                    app.getGpuInfoLevel(), overlay.shown ? (overlay.font ? "font loaded" : "no font") : "never shown",
                    double(overlay.cpuMs), double(overlay.gpuMs), overlay.draws2D, overlay.draws3D);
    if (const ambrix::TextImageLoadSummary& images = ambrix::getTextImageLoadSummary(); images.recorded)
        std::printf("nerith: text images: %u pictures from %s\n", images.pictures, images.path);
    if (const ambrix::AXLayoutRunSummary& layouts = ambrix::AXLayoutSystem::getLastRunSummary(); layouts.recorded) {
        std::printf("nerith: layouts: %u loaded from files (%s), %u missing; %u textures bound, %u from the common "
                    "sheet; font set %s\n",
                    layouts.layoutsLoaded, layouts.loadedNames, layouts.missing, layouts.texturesBound,
                    layouts.sharedBound, layouts.fontSet[0] != '\0' ? layouts.fontSet : "none");
    }
    if (const ambrix::AXLayoutRunSummary& layouts = ambrix::AXLayoutSystem::getLastRunSummary(); layouts.recorded)
        std::printf("nerith: layout: %d display lists, %llu frames rendered, %llu packets%s\n", layouts.displayLists,
                    static_cast<unsigned long long>(layouts.framesRendered),
                    static_cast<unsigned long long>(layouts.packetsDrawn),
                    layouts.shader ? "" : " (no layout shader: nothing is drawn)");
    printFrameFigures(app);
    printSound(app);
    printHeaps(app.getHeapsAtFrame(), app.getHeapsAtEnd());
}

} // namespace

int main() {
    platform::setWindowTrace(numberOption("NERITH_HEADLESS", 1, 0, 1, "1") == 0);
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
    // The extras galleries and model viewer, for the extras menus (no mode builds the extras core).
    extra_gallery::installStates();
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
    installAchievementAppSteps();
    // Read before the framework's heaps exist: the milestone table holds no block of theirs.
    g_app.getPlaythrough().readScenarioFrom(platform::GetEnvironmentVariableA("NERITH_INPUT_SCRIPT"));
    const std::string folderProblem = makeSettingsFolder(g_app.getProfile().path());
    checkSettingsFile(g_app.getProfile().path());

    platform::installCloseRequestHandlers();
    const int result =
        ambrix::WinMain(platform::GetModuleHandleA(nullptr), nullptr, "", platform::kSwShowNormal);
    platform::removeCloseRequestHandlers();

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
