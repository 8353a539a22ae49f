#include "LimitedRunApp.h"
#include "FieldRunRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "ambrix/core/NowLoading.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/flow/state/BtlStateMgr.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "core/gamemode/FrameSpeedController.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/RunningBattles.h"
#include "data/sound/BgmRequest.h"
#include "field/battle/BattleSetupFactory.h"
#include "field/battle/FMFieldBattleLog.h"
#include "field/camera/FMFieldCamera.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMICharacter.h"
#include "field/data/FMDataGimmick.h"
#include "field/data/FMDataInformation.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/sky/FMSkyManager.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldEvent.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "platform/system/Crt.h"
#include "save/saveload/GameSaveSections.h"
#include "ui/overlays/CalendarHud.h"
#include "ui/widgets/ButtonHelp.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxsl/device/VxslTypes.h"

int LimitedRunApp::renderFrame(ambrix::AXGraphicsDevice* device) {
    // The engine device the frame loop hands over, which the frame records into.
    vxgl::CDX11GraphicsDevice* graphics = device != nullptr ? device->getEngineDevice() : nullptr;
    if (m_gpuInfoLevel >= 0)
        stepGpuInfo(graphics);
    // The frame's passes open debug events; with markers on they reach the device, which counts
    // its draws by them for the summary.
    if (graphics != nullptr && !m_eventMarkersOn)
        m_eventMarkersOn = graphics->setEventMarkersEnabled(true);
    // The figures count what the frame's render records. Commands the game thread records while
    // it updates can be carried off by a frame of the loading screen's thread, which draws at the
    // clock's pace while the game thread waits, so they are left out: what the render records is
    // the same in every seeded run.
    const FrameStart start{layoutPackets(), graphics != nullptr ? graphics->getFrameStats().batches : 0,
                           graphics != nullptr ? graphics->getFrameBytesSoFar() : 0};
    const int result = TernApp::renderFrame(device);
    stepFrameFigures(graphics, start);
    return result;
}

int LimitedRunApp::finalize() {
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

int LimitedRunApp::initialize() {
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

int LimitedRunApp::animate(float dt) {
    const int result = TernApp::animate(dt);
    ++m_frames;
    recordFrameSpeed(dt);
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

void LimitedRunApp::recordFrameSpeed(float given) {
    const FrameSpeedController* speed = getFrameSpeedController();
    if (speed == nullptr)
        return;
    const float step = getLastFrameDelta();
    m_frameSpeed.lastGiven = given;
    m_frameSpeed.lastStep = step;
    if (speed->getRate() <= 1.0f)
        return;
    const int32_t frame = getFrameCount();
    if (m_frameSpeed.fastFrames++ == 0) {
        m_frameSpeed.firstFast = frame;
        m_frameSpeed.firstFastGiven = given;
        m_frameSpeed.firstFastStep = step;
        m_frameSpeed.fastPercent = int32_t(std::lround(speed->getRate() * 100.0f));
    }
    m_frameSpeed.lastFast = frame;
}

uint64_t LimitedRunApp::layoutPackets() {
    const ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance();
    return layouts != nullptr ? layouts->getPacketsDrawn() : 0;
}

void LimitedRunApp::stepFrameFigures(const vxgl::CDX11GraphicsDevice* device, const FrameStart& start) {
    if (device == nullptr)
        return;
    const int32_t scene = getCurrentBattle() != nullptr      ? kSceneBattle
                          : FMCore::getInstance() != nullptr ? kSceneField
                                                             : kSceneOther;
    FrameFigures& figures = m_frameFigures[size_t(scene)];
    const auto since = [](uint64_t now, uint64_t before) { return now >= before ? now - before : 0; };
    const uint64_t draws = since(device->getFrameStats().batches, start.draws);
    const uint64_t bytes = since(device->getFrameBytesSoFar(), start.bytes);
    const uint64_t packets = since(layoutPackets(), start.packets);
    ++figures.frames;
    figures.draws += draws;
    figures.bytes += bytes;
    figures.packets += packets;
    figures.peakDraws = std::max(figures.peakDraws, draws);
    figures.peakBytes = std::max(figures.peakBytes, bytes);
    figures.peakPackets = std::max(figures.peakPackets, packets);
    stepEventDraws(*device, scene);
}

LimitedRunApp::EventDraws& LimitedRunApp::eventDrawRow(const std::u16string& path) {
    char text[kEventPathLength];
    const bool fits = path.size() < kEventPathLength;
    if (fits) {
        // Event names are ASCII; anything else reads as '?'.
        for (size_t i = 0; i < path.size(); ++i)
            text[i] = path[i] < 0x80 ? char(path[i]) : '?';
        text[path.size()] = '\0';
    }
    for (size_t row = 0; fits && row < m_eventDrawRows; ++row)
        if (std::strcmp(m_eventDraws[row].path, text) == 0)
            return m_eventDraws[row];
    if (fits && m_eventDrawRows + 1 < kEventPaths) {
        EventDraws& row = m_eventDraws[m_eventDrawRows++];
        std::memcpy(row.path, text, path.size() + 1);
        return row;
    }
    EventDraws& other = m_eventDraws[kEventPaths - 1];
    std::strcpy(other.path, "(other)");
    return other;
}

void LimitedRunApp::stepEventDraws(const vxgl::CDX11GraphicsDevice& device, int32_t scene) {
    platform::gpu::Device* gpu = device.getGpuDevice();
    if (gpu == nullptr)
        return;
    // The device's counts only grow while it lives. "(other)" stands for several of its paths, so
    // its share is what the frame added in all less what the rows of their own took.
    EventDraws& other = m_eventDraws[kEventPaths - 1];
    uint64_t total = 0, takenByRows = 0;
    for (const auto& [path, count] : platform::gpu::GpuTest(gpu).drawsByEvent()) {
        total += count;
        EventDraws& row = eventDrawRow(path);
        if (&row == &other)
            continue;
        const uint64_t added = count - std::min(count, row.deviceTotal);
        row.draws[size_t(scene)] += added;
        row.deviceTotal = count;
        takenByRows += added;
    }
    const uint64_t frameAdded = total - std::min(total, m_deviceEventTotal);
    other.draws[size_t(scene)] += frameAdded - std::min(frameAdded, takenByRows);
    m_deviceEventTotal = total;
}

void LimitedRunApp::stepGpuInfo(vxgl::CDX11GraphicsDevice* device) {
    if (device == nullptr || !device->isDeviceCreated() || !isLoadingFinished())
        return;
    if (device->getInfoConsole() != &m_console) {
        m_console.initFont(device, 16, 16, 100, 128, 128, 8, 16, nullptr, 0);
        device->setInfoPrinter(&m_console, m_gpuInfoLevel);
        // A run that asks for the overlay times the render manager's passes on the device.
        device->setPassTimingEnabled(true);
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
    if (const uint32_t passes = device->getPassTimeCount(); passes != 0) {
        m_overlay.passCount = std::min<uint32_t>(passes, uint32_t(m_overlay.passes.size()));
        for (uint32_t index = 0; index < m_overlay.passCount; ++index)
            m_overlay.passes[index] = *device->getPassTime(index);
    }
    stepPassFrames(*device);
}

FramePassTimes::FrameScene LimitedRunApp::passScene() {
    FramePassTimes::FrameScene scene;
    const auto* battle = static_cast<const GameModeBattle*>(getCurrentBattle());
    // A battle made later at the same address is another battle.
    if (battle == nullptr)
        m_stageShownBattle = nullptr;
    if (battle != nullptr) {
        // The screen stays black from the contact through the battle's entry and its wait for the
        // first turn; the stage shows (with the party, the monsters and the command menu) once a
        // party member's first command menu (state 8) has opened, and stays up until the end.
        const BtlStateMgr* states = battle->getStateMgr();
        if (m_stageShownBattle != battle && states != nullptr && states->getTop() != nullptr &&
            states->getTop() == states->getState(kCommandMenuState))
            m_stageShownBattle = battle;
        if (m_stageShownBattle == battle && battle->isDrawEnabled() && !battle->isEnded())
            scene.kind = kPassSceneBattle;
    } else if (const FMWorld* world = FMWorld::getInstance(); world != nullptr && FMCore::getInstance() != nullptr) {
        // The map drawn with the player free to walk (the free-movement state in front): an
        // event (the new game's opening one runs on the map for some 260 frames), a menu, a map
        // change or an enemy's contact is no frame of the field a player walks, and a read-back
        // of one starts the record anew, so the figures are over the free movement after it.
        // The school-map screen reports free movement's id, so the front must be free movement
        // itself, the state at the back of the queue.
        const FMStateCore* states = FMStateCore::getInstance();
        if (world->getFieldMapId() >= 0 && inFieldFreeMovement(states)) {
            scene.kind = kPassSceneField;
            scene.place = world->getFieldMapId();
        }
    }
    // The loading screen draws only while the game thread has stalled for a while: a frame it
    // drew before is a load's frame, not the scene's.
    const ambrix::AXNowLoading* indicator = getNowLoading();
    const uint32_t loadingDraws = indicator != nullptr ? indicator->getDrawPasses() : 0;
    scene.loading = !isLoadingFinished() || loadingDraws != m_loadingDraws;
    m_loadingDraws = loadingDraws;
    return scene;
}

void LimitedRunApp::stepPassFrames(vxgl::CDX11GraphicsDevice& device) {
    // The read-back the last present brought, once: its frame's scene as noted when it was drawn.
    if (const uint64_t drawn = device.getPassTimeFrame(); drawn != 0 && drawn != m_passFrameRead) {
        m_passFrameRead = drawn;
        const DrawnFrame& frame = m_drawnFrames[drawn % m_drawnFrames.size()];
        const uint32_t count = std::min(device.getPassTimeCount(), FramePassTimes::kPasses + 1);
        std::array<FramePassTimes::Pass, FramePassTimes::kPasses + 1> passes{};
        for (uint32_t index = 0; index < count; ++index) {
            const vxgl::CDX11GraphicsContext::S_PASS_TIME& pass = *device.getPassTime(index);
            passes[index] = FramePassTimes::Pass{pass.name, pass.ms, pass.readable};
        }
        // A frame too far back to be remembered is no frame of a known scene.
        if (frame.number == drawn)
            m_passFrames.add(frame.scene, passes.data(), count);
    }
    // The frame drawn last: a run that rasterizes only some frames (NERITH_GPU_RENDER_FRAMES)
    // leaves the others' draws out, and their stamps then time next to nothing.
    if (platform::gpu::Device* gpu = device.getGpuDevice(); gpu != nullptr) {
        const uint64_t leftOut = platform::gpu::executorCounters(*gpu).drawsLeftOut;
        DrawnFrame& last = m_drawnFrames[m_drawnFrameNumber % m_drawnFrames.size()];
        if (last.number == m_drawnFrameNumber && leftOut != m_drawsLeftOut)
            last.scene.undrawn = true;
        m_drawsLeftOut = leftOut;
    }
    FramePassTimes::FrameScene scene = passScene();
    scene.changed = scene.kind != m_lastDrawnScene.kind || scene.place != m_lastDrawnScene.place;
    m_lastDrawnScene = scene;
    DrawnFrame& frame = m_drawnFrames[++m_drawnFrameNumber % m_drawnFrames.size()];
    frame = DrawnFrame{m_drawnFrameNumber, scene};
    device.setPassFrame(m_drawnFrameNumber);
}

void LimitedRunApp::paceAudio() {
    const uint64_t due = uint64_t(m_frames) * kAudioPassesPerSecond / 60;
    if (due > m_audioPasses)
        m_audioPasses += ambrix::renderSoundPasses(uint32_t(due - m_audioPasses));
}

void LimitedRunApp::trackMusic() {
    // A paused stream is not what is heard: a battle pauses the field's or the title's music and
    // plays its own, and the title that comes back after it starts its music anew, from that frame.
    int32_t playing = -1;
    for (int32_t channel = 0; channel < SoundUtil::kBgmChannelCount && playing < 0; ++channel)
        if (SoundUtil::isBgmPlaying(channel))
            playing = SoundUtil::getCurrentBgm(channel);
    if (playing != m_music) {
        m_music = playing;
        m_musicSince = playing >= 0 ? getFrameCount() : -1;
    }
}

void LimitedRunApp::recordField() {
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
        if (const vxgl::CHeightField* ground = scene->getHeightField()) {
            m_field.heightFieldCellsX = int32_t(ground->getCellsX());
            m_field.heightFieldCellsZ = int32_t(ground->getCellsZ());
            m_field.heightFieldCellSize = ground->getCellSize();
        }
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

void LimitedRunApp::recordFieldBattleReturn() {
    if (const FMWorld* world = FMWorld::getInstance(); world != nullptr)
        noteFieldBattleReturn(FMStateCore::getInstance(), world->getFieldMapId(), getCurrentBattle() != nullptr,
                              m_fieldBattleReturn);
}

void LimitedRunApp::trackWalk() {
    const FMWorld* world = FMWorld::getInstance();
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    FieldPlayerPlace place;
    if (world != nullptr && player != nullptr) {
        const Vector3 at = player->getPosition();
        for (int axis = 0; axis < 3; ++axis)
            place.at[axis] = at[axis];
        place.grounded = player->isGrounded();
    }
    trackFieldWalk(FMStateCore::getInstance(), world != nullptr ? world->getFieldMapId() : -1,
                   world != nullptr && player != nullptr ? &place : nullptr, m_walkFrom, m_field);
}

void LimitedRunApp::recordGimmicks() {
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

void LimitedRunApp::recordFieldCamera() {
    const FMWorld* world = FMWorld::getInstance();
    const FMFieldCamera* fieldCamera = world != nullptr ? world->getFieldCamera() : nullptr;
    CameraCFieldMap* controller = fieldCamera != nullptr ? fieldCamera->getFieldMapController() : nullptr;
    const Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    if (controller == nullptr || camera == nullptr)
        return;
    noteFieldCamera(FMStateCore::getInstance(), getFrameCount(), controller->getYaw(), controller->getPitch(),
                    (camera->getEyePosition() - camera->getTarget()).length(), m_fieldCamera);
}

void LimitedRunApp::recordButtonHelp() {
    const ButtonHelp* bar = ButtonHelp::getInstance();
    if (m_buttonHelp.frame >= 0 || getTitleFrame() < 0 || bar == nullptr || !bar->isShown() ||
        bar->getText().empty())
        return;
    m_buttonHelp.frame = getFrameCount();
    std::snprintf(m_buttonHelp.line, sizeof(m_buttonHelp.line), "%s", bar->getText().c_str());
}

void LimitedRunApp::recordCalendar() {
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

void LimitedRunApp::recordNotices() {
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

void LimitedRunApp::stepBattleStart() {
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
        // Pushed over the title, as a battle from the field goes over the field: the layer is
        // never empty when the battle pops, so the title sequence goes on.
        manager->requestPush(0, data);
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
        // Once the battle has popped, the title under it is replaced by a fresh one, as the field
        // is after a lost battle with no event to run: its music and menu start anew.
        GameModeManager* manager = getGameModeManager();
        if (m_battle.endFrame >= 0 && m_battle.titleAgainFrame < 0 && manager != nullptr &&
            getCurrentBattle() == nullptr && manager->findMode(GAME_MODE_TYPE_BATTLE, 0) == nullptr) {
            manager->requestChange(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
            m_battle.titleAgainFrame = getFrameCount();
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
