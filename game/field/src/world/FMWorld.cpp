// The field world: its members, jobs, event-command chain and map loads.
#include "field/world/FMWorld.h"
#include "core/gamemode/FrameDevice.h"
#include "freespace/apps/JukeBoxMenuWnd.h"
#include "freespace/tablechat/TableChatRules.h"
#include "field/battle/FMBattleHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/core/FrameLocks.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/field/FieldPathMap.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "camera/effect/PostEffectManager.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/spatial/BvhResource.h"
#include "vxgl/spatial/PathMap.h"
#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "camera/EventExecCamera.h"
#include "camera/effect/PostEffectManager.h"
#include "core/event/EventManager.h"
#include "field/hud/FMTweet.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/GameModeManager.h"
#include "data/sound/VoiceRequest.h"
#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "event/SbgManager.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "field/notices/FMAdvertiseCore.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "field/camera/FMCameraHelper.h"
#include "field/character/FMCharacterEvent.h"
#include "field/character/FMCharacterCore.h"
#include "field/fade/FMColorFadeCore.h"
#include "field/mode/FMFrontState.h"
#include "field/mode/FMModeLink.h"
#include "field/notices/FMAdvertiseBridge.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataMapControlXml.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/effect/FMEffectCore.h"
#include "field/world/FMElementCore.h"
#include "field/camera/FMFieldCamera.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/world/FMFieldParamFile.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/hud/FMItemLog.h"
#include "field/notices/FMMarqueeManager.h"
#include "field/movement/FMPathTrackerSet.h"
#include "field/character/FMPlayerOutfit.h"
#include "menu/MissionManager.h"
#include "field/camera/FMCameraHelper.h"
#include "field/world/FMStage.h"
#include "field/hud/FMFieldFeeling.h"
#include "field/talk/FMStateTalk.h"
#include "field/world/FMWorldEvent.h"
#include "field/world/FMWorldStateRequests.h"
#include "field/hud/FMFieldFeeling.h"
#include "field/event/FMPictureEventExec.h"
#include "field/sky/FMSkyManager.h"
#include "ui/overlays/CalendarHud.h"
#include "field/fade/FMStageFades.h"
#include "field/grid/FMGroundGrid.h"
#include "field/sound/FMFieldMusic.h"
#include "field/sound/FMSoundCore.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMGimmickPlayer.h"
#include "save/achievement/AchievementManager.h"
#include "save/sections/UserDataFMapEffect.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataSNS.h"

namespace {

// A completed mission's event waits in the field world's queue, once.
void queueMissionEvent(int32_t event) {
    if (FMWorld* world = FMWorld::getInstance())
        world->pushMissionKey(event);
}

struct WorldSectionDef {
    const char* name;
    uint32_t order;
};

// The world's sections. "Camera" runs the camera after the characters' and gimmicks' sections
// (17 to 19) and before "PostChara", whose jobs read the camera: the camera is never written
// while a job of the same section reads it.
// "DistanceFade" runs the distance fades after the camera fades of "Animate": an object can stand
// in a list of each, and its fade state and colour are written by one job at a time.
constexpr WorldSectionDef kWorldSections[] = {
    {"Physics", 0},    {"Chara", 16},   {"Camera", 24},         {"PostChara", 32},
    {"Animate", 48},   {"DistanceFade", 56}, {"PostAnimate", 64},
};

// What the path trackers' engine may spend per frame.
constexpr float kPathFinderBudget = 0.01f;
// The knowledge level an ordinary visit raises a map to.
constexpr int32_t kVisitedMapLevel = 10;
// The marquee message that a raising question is ready.
constexpr int32_t kMarqueeRaisingReady = 3;
constexpr int32_t kMarqueeRestingState = 45;
// The field contrast's owner type.
constexpr int32_t kWorldContrastOwner = 0;
// The priority a completed mission's follow-up event is queued with.
constexpr int32_t kMissionEventPriority = 100;
constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;

ambrix::IJobManager* makeWorkerJobManager() {
    return ambrix::createJobManager(2, FMWorld::kWorkerCount, FMWorld::kWorkerStackBytes, FMWorld::kJobNamePrefix);
}
void destroyWorkerJobManager(ambrix::IJobManager* manager) { ambrix::destroyJobManager(manager); }

FMWorld::JobManagerMaker g_makeJobs = &makeWorkerJobManager;
FMWorld::JobManagerDestroyer g_destroyJobs = &destroyWorkerJobManager;

bool isEventQueued() {
    const EventManager* events = FMModeLink::runningEventQueue();
    return events != nullptr && events->isEventRunning();
}

bool worldEventRunning() {
    const EventManager* events = FMModeLink::runningEventQueue();
    return events != nullptr && events->isNumberedEventRunning();
}

bool isTitleModeAlive() {
    const GameModeBase* mode = FMModeLink::runningMode();
    const GameModeManager* manager = mode != nullptr ? mode->getManager() : nullptr;
    return manager != nullptr && manager->findMode(GAME_MODE_TYPE_TITLE, kGameModeAllLayers) != nullptr;
}

FMGimmickManager* worldGimmickManager() { return FMGlobal::getGimmickManager(); }

// The voice channel the field's own lines play on.
constexpr int32_t kFieldVoiceChannel = 1;
// The character number by which the field addresses its player.
constexpr int32_t kPlayerCharacterNumber = 0;
// The player eases into its idle motion over this time when an event lets go of it.
constexpr float kEventEndIdleBlend = 0.3f;

// The twelve walks across the field: events 683 to 903 in steps of 20.
bool isFieldWalkEvent(int32_t event) { return event >= 683 && event <= 903 && (event - 683) % 20 == 0; }

// The current map's gimmicks leave it: inside a dungeon the floors' lists stay loaded. Their
// states are saved first, so what happened to them on the departing map is kept.
void clearWorldGimmicks(int32_t departingMap, bool inDungeon) {
    if (FMGimmickManager* gimmicks = worldGimmickManager()) {
        if (departingMap >= 0)
            gimmicks->storeMapStates(departingMap);
        if (inDungeon)
            gimmicks->emptyCurrentLists();
        else
            gimmicks->destroyAllGimmicks();
    }
}

// Whether the camera helper still eases the camera somewhere (no helper: it does not).
bool isCameraHelperMoving() {
    const FMCameraHelper* helper = FMGlobal::getCameraHelper();
    return helper != nullptr && (helper->getEyeMover().isMoving() || helper->getTargetMover().isMoving() ||
                                 helper->getDistanceMover().isMoving());
}

// A background picture takes the place's sound away with the map.
void stopWorldAmbient() {
    if (FMWorld* world = FMWorld::getInstance())
        if (FMFieldMusic* music = world->getFieldMusic())
            music->stopAmbient();
}

FMEffectCore* fieldEffectCore() { return FMModeLink::runningEffectCore(); }

// A getter's answer from the published world, or None without one.
template <auto Get, auto None>
auto askPublishedWorld() {
    FMWorld* world = FMWorld::getInstance();
    using Answer = decltype((world->*Get)());
    return world != nullptr ? (world->*Get)() : Answer(None);
}

// The far distances have no world to answer without one: -1, no distance. (A float cannot be a
// template argument on every compiler the tree is built with, so these two are written out.)
float publishedCharacterFadeDistance() {
    const FMWorld* world = FMWorld::getInstance();
    return world != nullptr ? world->getCharacterFadeDistance() : -1.0f;
}

float publishedEffectViewDistance() {
    const FMWorld* world = FMWorld::getInstance();
    return world != nullptr ? world->getEffectViewDistance() : -1.0f;
}

bool publishedContrastInTransition() {
    const FMWorld* world = FMWorld::getInstance();
    const Contrast* contrast = world != nullptr ? world->getContrast() : nullptr;
    return contrast != nullptr && contrast->isInTransition();
}

// What the world's facts read: the published world's, or what no world answers.
FMWorldFactsSource publishedWorldFacts() {
    FMWorldFactsSource facts;
    facts.mapId = &askPublishedWorld<&FMWorld::getFieldMapId, -1>;
    facts.mapKind = &askPublishedWorld<&FMWorld::getFieldMapKind, -1>;
    facts.jobs = &askPublishedWorld<&FMWorld::getJobManager, nullptr>;
    facts.characterFadeDistance = &publishedCharacterFadeDistance;
    facts.effectViewDistance = &publishedEffectViewDistance;
    facts.contrastBusy = &askPublishedWorld<&FMWorld::isContrastBusy, false>;
    facts.contrastInTransition = &publishedContrastInTransition;
    facts.missionKeysPending = &askPublishedWorld<&FMWorld::hasPendingMissionKeys, false>;
    return facts;
}

// The jukebox's hand-back: the published world chooses its map music again and applies it.
void chooseFieldMusicAgain() {
    if (FMWorld* world = FMWorld::getInstance()) {
        world->selectMusic(true, -1);
        world->updateBgm();
    }
}

// Every world, bare or full, answers the world's facts while it is published.
void publishWorld(FMWorld* world) {
    FMGlobal::setWorld(world);
    setFieldWorldFactsSource(publishedWorldFacts());
}

} // namespace

void FMWorld::setJobManagerSource(JobManagerMaker make, JobManagerDestroyer destroy) {
    g_makeJobs = make != nullptr ? make : &makeWorkerJobManager;
    g_destroyJobs = make != nullptr ? destroy : &destroyWorkerJobManager;
}

FMWorld::FMWorld(ambrix::IJobManager* jobs) : m_jobs(jobs) {
    addSections();
    publishWorld(this);
}

FMWorld::FMWorld(Build, FMWorldHostMaker makeHosts) : m_full(true) {
    m_jobs = g_makeJobs();
    m_ownsJobs = m_jobs != nullptr;
    m_valid = m_jobs != nullptr;
    // The world publishes itself before building its stage: the parts it builds find it already.
    publishWorld(this);

    m_stage = std::make_unique<FMStage>();
    FMGlobal::setStage(m_stage.get());
    // The camera data of the map the stage holds takes the whole parameter file, its other
    // sections into the stage.
    FMFieldCameraData::setWholeFileLoad(&FMFieldParamFile::loadForPublishedStage);
    m_advertiseBridge = std::make_unique<FMAdvertiseBridge>();
    m_elementCore = std::make_unique<FMElementCore>(m_advertiseBridge.get(), m_advertiseBridge.get());
    FMGlobal::setElementCore(m_elementCore.get());
    m_fieldCamera = std::make_unique<FMFieldCamera>();
    FMGlobal::setFieldCamera(m_fieldCamera.get());
    FMWorldHosts hosts = makeHosts != nullptr ? makeHosts(*this) : FMWorldHosts{};
    m_cameraHelperHost = std::move(hosts.cameraHelper);
    if (m_cameraHelperHost != nullptr) {
        m_cameraHelper = std::make_unique<FMCameraHelper>(m_cameraHelperHost.get());
        FMGlobal::setCameraHelper(m_cameraHelper.get());
    }
    m_worldEventHost = std::move(hosts.worldEvent);
    if (m_worldEventHost != nullptr)
        m_worldEvent = std::make_unique<FMWorldEvent>(m_worldEventHost.get());
    m_colorFade = std::make_unique<FMColorFadeCore>();
    FMGlobal::setColorFadeCore(m_colorFade.get());
    m_itemLog = std::make_unique<FMItemLog>();
    m_tweet = std::make_unique<FMTweet>();
    m_pathTrackers = std::make_unique<FMPathTrackerSet>();
    // The news queue takes back what the save data kept of it.
    m_marquee = std::make_unique<FMMarqueeManager>();
    m_groundGrid = std::make_unique<FMGroundGrid>();
    m_sky = std::make_unique<FMSkyManager>();
    // Map parts that appear only under some weathers and times follow a new preset, and so does
    // the environment sound unless a map load chooses it itself.
    m_sky->setSkyChangedListener([this](int32_t, bool loading) {
        reapplyMapVisibility();
        if (!loading)
            selectAmbient();
    });
    m_music = std::make_unique<FMFieldMusic>(*m_sky);
    m_contrast = std::make_unique<Contrast>(kWorldContrastOwner);
    m_pictures = std::make_unique<FMPictureEventExec>();
    m_backgrounds = std::make_unique<SbgManager>();
    SbgManager::setAmbientStop(&stopWorldAmbient);
    m_effectShader = dynamic_cast<vxgl::CShader*>(ambrix::findResourceByName("G1E"));
    m_hdrRangeInvRow = m_effectShader != nullptr ? m_effectShader->getParamIndex("HdrRangeInv") : -1;
    addSections();
    // Free movement's gimmick steps: the gimmick in reach fires its behaviours, and the access
    // target is chosen among the gimmicks.
    m_freeMovementHooks.checkGimmickExec = [](float dt) {
        if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager())
            gimmicks->checkExecRequest(dt);
    };
    m_freeMovementHooks.selectAccessTarget = []() {
        FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
        return gimmicks != nullptr && gimmicks->selectAccessTarget();
    };
    installBattleHooks(m_freeMovementHooks);
    // When free movement has the frame: the map's music request, and the ambient sounds back on.
    m_freeMovementHooks.updateBgm = [this]() { updateBgm(); };
    m_freeMovementHooks.activateSound = []() {
        if (FMSoundCore* sound = FMSoundCore::getInstance())
            sound->setActive(true, false);
    };
    // The missions are evaluated when something asked for it; a completion's event waits in the
    // world's queue of mission keys.
    m_freeMovementHooks.updateMissions = []() {
        if (MissionManager* missions = MissionManager::peekInstance())
            missions->update();
    };
    m_freeMovementHooks.startPendingMissionEvent = [this]() { return startPendingMissionEvent(); };
    MissionManager::fieldHooks().queueEvent = &queueMissionEvent;
    // The talk trigger: an NPC the player faces and may address is talked to.
    m_freeMovementHooks.checkTalk = []() {
        FMCharacterCore* characters = FMGlobal::getCharacterCore();
        return characters != nullptr && characters->checkNpcApproach();
    };
}

FMWorld::~FMWorld() {
    if (MissionManager::fieldHooks().queueEvent == &queueMissionEvent)
        MissionManager::fieldHooks().queueEvent = nullptr;
    if (m_full) {
        finalize();
        removeSections();
        // The resident characters keep only their preloaded motions once the field is gone.
        releaseIdleMotionsOfAllCharas();
        SbgManager::setAmbientStop(nullptr);
        m_backgrounds.reset();
        m_pictures.reset();
        m_contrast.reset();
        if (FMGlobal::getStage() == m_stage.get())
            FMGlobal::unsetStage();
        if (FMFieldCameraData::getWholeFileLoad() == &FMFieldParamFile::loadForPublishedStage)
            FMFieldCameraData::setWholeFileLoad(nullptr);
        m_stage.reset();
        if (FMGlobal::getElementCore() == m_elementCore.get())
            FMGlobal::unsetElementCore();
        m_elementCore.reset();
        m_advertiseBridge.reset();
        if (FMGlobal::getFieldCamera() == m_fieldCamera.get())
            FMGlobal::unsetFieldCamera();
        m_fieldCamera.reset();
        if (FMGlobal::getCameraHelper() == m_cameraHelper.get())
            FMGlobal::unsetCameraHelper();
        m_cameraHelper.reset();
        m_cameraHelperHost.reset();
        m_worldEvent.reset();
        m_worldEventHost.reset();
        if (FMGlobal::getColorFadeCore() == m_colorFade.get())
            FMGlobal::unsetColorFadeCore();
        m_colorFade.reset();
        m_pathTrackers.reset();
        m_pathFinding.reset();
        m_itemLog.reset();
        m_tweet.reset();
        m_marquee.reset();
        m_groundGrid.reset();
        m_music->shutDown();
        m_music.reset();
        m_sky.reset();
        if (m_ownsJobs)
            g_destroyJobs(m_jobs);
        m_jobs = nullptr;
        // The last-map values of the game-mode layer.
        FieldTransition::setIndex(-1, 0);
        FieldTransition::setIndex(-1, 1);
    } else {
        removeSections();
    }
    // Cleared here, last, rather than by the owner afterwards: the slot never points at a world gone.
    if (FMGlobal::getWorld() == this)
        FMGlobal::unsetWorld();
}

FMWorld* FMWorld::getInstance() { return FMGlobal::getWorld(); }

void FMWorld::addSections() {
    static_assert(std::size(kWorldSections) == kSectionCount);
    if (m_jobs == nullptr)
        return;
    for (int i = 0; i < kSectionCount; ++i) {
        m_sections[i] = ambrix::createJobSection(kWorldSections[i].name, kWorldSections[i].order);
        if (m_sections[i] != nullptr)
            m_jobs->addSection(m_sections[i]);
        else
            m_valid = false;
    }
}

void FMWorld::removeSections() {
    if (m_jobs == nullptr)
        return;
    for (int i = 0; i < kSectionCount; ++i) {
        if (m_sections[i] == nullptr)
            continue;
        m_jobs->removeSection(m_sections[i]->getName());
        ambrix::destroyJobSection(m_sections[i]);
        m_sections[i] = nullptr;
    }
}

// ---- life ----

void FMWorld::initialize() {
    if (!m_full || m_initialized)
        return;
    m_initialized = true;
    m_itemLog->initialize();
    m_elementCore->setup();
    m_fieldCamera->create();
    if (m_cameraHelper != nullptr)
        m_cameraHelper->initialize();
    registerJobs();
    // The gimmicks read the player's brain: in the air or swinging the wand, nothing is used.
    FMGimmickPlayer::installBrainQueries();
    m_stage->applyGlowSettings();
    // The application's calendar HUD, when it has one: shown from the world's start, with the
    // hand set to today at once rather than turning from whatever date it showed before.
    m_calendar = CalendarHud::findInstance();
    if (m_calendar != nullptr) {
        m_calendar->syncNow();
        m_calendar->setVisible(true);
    }
}

void FMWorld::finalize() {
    if (!m_full || !m_initialized)
        return;
    m_initialized = false;
    if (ambrix::RenderManager* render = m_stage->getRenderManager())
        render->setListener(nullptr);
    // A started field keeps its current map's gimmicks in the save data; one ending because a
    // game was loaded leaves the loaded data alone.
    if (FieldTransition::getStartKind() == FIELD_START_STARTED && m_mapNo >= 0)
        if (FMGimmickManager* gimmicks = worldGimmickManager())
            gimmicks->storeMapStates(m_mapNo);
    // A line the field's own voice channel still speaks ends with the world's parts.
    SoundUtil::stopVoice(kFieldVoiceChannel);
    unregisterJobs();
    FMGimmickPlayer::removeBrainQueries();
    m_calendar = nullptr;
    m_tweet->clear();
    m_itemLog->clear();
    // The post effects run only while a map is loaded; the scene effects borrow the field camera
    // (resume hands it back to them after a battle).
    const GameModeBase* mode = FMModeLink::runningMode();
    if (PostEffectManager* effects = mode != nullptr ? mode->getPostEffectManager() : nullptr) {
        effects->setEnabled(false);
        effects->forgetCamera(m_fieldCamera->getCamera());
        if (ambrix::RenderManager* render = m_stage->getRenderManager())
            effects->forgetLightShaftSource(&render->getLightSet());
    }
    m_fieldCamera->destroy();
    m_elementCore->teardown();
    m_pathTrackers->clear();
    // The walls' collision objects go with the stage's scene; the navigation data goes now.
    m_collisionObjects.clear();
    if (m_pathFinding != nullptr)
        m_pathFinding->release();
    m_stage->setNavigation(nullptr);
    // The sky's field objects go with the stage's scene.
    m_sky->releaseMap();
    m_stage->release();
    ambrix::renderLockIdleHook();
}

void FMWorld::registerJobs() {
    ambrix::IJobManager* jobs = m_jobs;
    if (jobs == nullptr)
        return;
    const int32_t workers = jobs->getWorkerCount();
    using W = FMWorld;
    addJobToSection(jobs, "Physics", "animatePhysics", &W::jobAnimatePhysics);
    addJobToSection(jobs, "Camera", "animateCamera", &W::jobAnimateCamera);
    addJobToSection(jobs, "PostChara", "preAnimatePortal", &W::jobPreAnimatePortal);
    addJobToSection(jobs, "PostChara", "animateSound", &W::jobAnimateSound);
    addJobToSection(jobs, "PostChara", "animateFadeEnvSE", &W::jobAnimateFadeEnvSE);
    for (int32_t i = 0; i < workers; ++i)
        addJobToSection(jobs, "Animate", "animateFlexibleCollisionObject", &W::jobAnimateFlexibleCollisionObject);
    // The object fades: one job per worker and list, sharing the list's claim counter.
    FMStageFades* fades = &m_stage->getFades();
    for (int32_t list = 0; list < FMStageFades::kCameraFadeLists; ++list)
        for (int32_t i = 0; i < workers; ++i)
            addJobToSection(jobs, "Animate", "animateCTFD", ambrix::Job::Function([fades, list](const ambrix::Job::Arg&) {
                fades->animateCTFD(list, FMStageFades::currentView());
                return false;
            }), nullptr);
    for (int32_t list = 0; list < FMStageFades::kDistanceFadeLists; ++list)
        for (int32_t i = 0; i < workers; ++i)
            addJobToSection(jobs, "DistanceFade", "animateFTFD", ambrix::Job::Function([fades, list](const ambrix::Job::Arg&) {
                Vector3 camera(0.0f, 0.0f, 0.0f);
                const bool hasCamera = FMStageFades::currentCamera(camera);
                fades->animateFTFD(list, camera, hasCamera);
                return false;
            }), nullptr);
    addJobToSection(jobs, "PostAnimate", "animatePathFinder", &W::jobAnimatePathFinder);
    addJobToSection(jobs, "PostAnimate", "animatePortal", &W::jobAnimatePortal);
    addJobToSection(jobs, "PostAnimate", "animateContrast", &W::jobAnimateContrast);
    addJobToSection(jobs, "PostAnimate", "animateIPU", &W::jobAnimateIPU);
    addJobToSection(jobs, "PostAnimate", "animateSBG", &W::jobAnimateSBG);
    addJobToSection(jobs, "PostAnimate", "animateMiniMap", &W::jobAnimateMiniMap);
    addJobToSection(jobs, "PostAnimate", "animateSkyManager", &W::jobAnimateSkyManager);
    addJobToSection(jobs, "PostAnimate", "animateCalendar", &W::jobAnimateCalendar);
    addJobToSection(jobs, "PostAnimate", "animateItemLog", &W::jobAnimateItemLog);
    addJobToSection(jobs, "PostAnimate", "animateTweet", &W::jobAnimateTweet);
    addJobToSection(jobs, "PostAnimate", "animateMarqueeManager", &W::jobAnimateMarqueeManager);
    addJobToSection(jobs, "PostAnimate", "animateAdvertise", &W::jobAnimateAdvertise);
    addJobToSection(jobs, "PostAnimate", "animateLayout", &W::jobAnimateLayout);
}

bool FMWorld::animate(float dt) {
    if (FMGimmickManager* gimmicks = worldGimmickManager())
        gimmicks->updateDisappearing();
    // The notices' logs take in what the item log's and the chooser's jobs of the last frame
    // handed them, before this frame's jobs of one section run side by side.
    if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
        notices->beginFrame();
    // The sky's environment blend writes the lights, shader values and environment that the
    // stage's and the field's jobs read beside the sky's job (the key light, the gusts, the sky,
    // the pattern map): it steps here, before them.
    if (m_sky != nullptr)
        m_sky->beginFrame(dt);
    if (m_jobs != nullptr)
        m_jobs->execute(dt);
    runQueuedSoundWork();
    // The frame's draw list is copied on the render manager's side thread while the rest of the
    // update runs; the frame's preparation waits for it.
    if (ambrix::RenderManager* render = m_stage != nullptr ? m_stage->getRenderManager() : nullptr)
        render->startSnapshotAsync();
    return true;
}

int32_t FMWorld::updateShaderLightCounts(ambrix::RenderManager& render) {
    std::vector<int32_t> ids(ambrix::shaderTableEntries().size());
    std::iota(ids.begin(), ids.end(), 0);
    return render.updateShaderLightCountsById(ids.data(), int32_t(ids.size()));
}

void FMWorld::runQueuedSoundWork() {
    if (m_soundUpdatePending.exchange(false))
        if (FMSoundCore* sound = FMSoundCore::getInstance())
            sound->update(m_soundUpdateDt.load());
    if (m_ambientReselectPending.exchange(false))
        selectAmbient();
}

// The frame's drawing: the scene with the HUD over it, the 2D layouts, then the overlays. A
// full-screen picture that draws this frame takes the place of all of them.
bool FMWorld::render() {
    renderHud();
    render2D();
    renderOverlay();
    return true;
}

bool FMWorld::renderHud() {
    m_pictureBusy = false;
    if (m_pictures != nullptr && m_pictures->getPictures().isAnyActive()) {
        // A picture draws over the screen itself: the scene's post pass ends first.
        if (GameModeBase* mode = FMModeLink::runningMode())
            mode->resetPostEffects();
        m_pictureBusy = m_pictures->getPictures().render();
        if (m_pictureBusy)
            return true;
    } else {
        renderScene();
    }
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (!m_hudPass) {
        // Without the HUD (a numbered event or a shop over the field) the NPCs' call-outs go out
        // of sight for the rest of their lines.
        if (characters != nullptr)
            characters->hideAllBalloons();
        return true;
    }
    // The notices draw over the scene, before the characters' and gimmicks' own drawing.
    if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
        notices->draw();
    CalendarHud::draw(m_calendar);
    if (characters != nullptr)
        characters->drawBalloons();
    if (FMGimmickManager* gimmicks = worldGimmickManager())
        gimmicks->lateUpdateGimmicks();
    return true;
}

void FMWorld::setHdrRangeInv(float value) {
    if (m_effectShader != nullptr && m_hdrRangeInvRow >= 0)
        m_effectShader->setParam(uint32_t(m_hdrRangeInvRow), vxgl::PARAM_TYPE_FLOAT, 1, &value, "HdrRangeInv");
}

// The field mode's render draws the world: with the device of the mode's pass.
vxgl::CDX11GraphicsDevice* FMWorld::passDevice() {
    GameModeBase* mode = FMModeLink::runningMode();
    return mode != nullptr ? mode->getRenderDevice() : getDrawingDevice();
}

bool FMWorld::renderScene() {
    // The HUD shows unless a shop hides it or a numbered event runs.
    m_hudPass = !m_calendarHidden && !worldEventRunning();
    ambrix::RenderManager* manager = m_stage != nullptr ? m_stage->getRenderManager() : nullptr;
    if (manager == nullptr)
        return true;
    // A background picture replaces the map: the field leaves the render manager while one draws
    // and comes back once none does.
    ambrix::AXField* field = m_stage->getField();
    if (m_backgrounds != nullptr && m_backgrounds->render()) {
        if (field != nullptr && manager->getField() == field)
            field->detachFromRenderManager();
    } else if (manager->getField() == nullptr && field != nullptr) {
        field->attachToRenderManager(manager);
    }
    setHdrRangeInv(0.5f);
    if (vxgl::CDX11GraphicsDevice* device = passDevice())
        m_stage->renderScene(*device);
    setHdrRangeInv(1.0f);
    return true;
}

bool FMWorld::render2D() {
    if (m_pictureBusy)
        return true;
    ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance();
    if (m_hudPass) {
        if (layouts != nullptr)
            layouts->render(0);
        return true;
    }
    // Without the HUD only the feeling gauge's panel may show, over an event.
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    FMFieldFeeling* feeling = notices != nullptr ? notices->getFeeling() : nullptr;
    if (feeling != nullptr && feeling->isShown()) {
        feeling->draw();
        if (layouts != nullptr)
            layouts->render(0);
    }
    return true;
}

bool FMWorld::renderOverlay() {
    if (m_pictureBusy)
        return true;
    if (m_hudPass && m_contrast != nullptr)
        m_contrast->draw(passDevice());
    return true;
}

// ---- jobs: each answers false to stay registered ----

bool FMWorld::jobAnimatePhysics(const ambrix::Job::Arg& arg) {
    m_stage->animatePhysics(arg.deltaTime);
    return false;
}

bool FMWorld::jobAnimateCamera(const ambrix::Job::Arg& arg) {
    followPlayerWithCamera(false);
    if (m_fieldCamera->hasController()) {
        m_fieldCamera->update(arg.deltaTime);
        if (m_cameraHelper != nullptr)
            m_cameraHelper->update(arg.deltaTime);
    }
    followCameraOnGroundGrid();
    // The height fog's relative layers follow the camera height.
    if (ambrix::RenderManager* render = m_stage->getRenderManager())
        if (ambrix::HeightFogRenderer* fog = render->getHeightFogRenderer())
            if (const Camera* camera = m_fieldCamera->getCamera())
                fog->setHeightOffset(camera->getEyePosition()[1]);
    return false;
}

bool FMWorld::jobPreAnimatePortal(const ambrix::Job::Arg&) {
    m_stage->preAnimate();
    return false;
}

bool FMWorld::jobAnimateFlexibleCollisionObject(const ambrix::Job::Arg&) {
    m_stage->animateFlexibleCollisionObject();
    return false;
}

bool FMWorld::jobAnimatePathFinder(const ambrix::Job::Arg&) {
    m_pathTrackers->update(kPathFinderBudget);
    return false;
}

bool FMWorld::jobAnimatePortal(const ambrix::Job::Arg& arg) {
    m_stage->animate(arg.deltaTime);
    return false;
}

bool FMWorld::jobAnimateContrast(const ambrix::Job::Arg& arg) {
    m_contrast->update(arg.deltaTime);
    return false;
}

bool FMWorld::jobAnimateIPU(const ambrix::Job::Arg& arg) {
    m_pictures->getPictures().update(arg.deltaTime);
    return false;
}

bool FMWorld::jobAnimateSBG(const ambrix::Job::Arg& arg) {
    m_backgrounds->update(arg.deltaTime);
    return false;
}

bool FMWorld::jobAnimateMiniMap(const ambrix::Job::Arg&) { return false; }

// The screen layouts let go of what was unloaded since the last frame.
bool FMWorld::jobAnimateLayout(const ambrix::Job::Arg& arg) {
    if (ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance())
        layouts->update(arg.deltaTime);
    return false;
}

bool FMWorld::jobAnimateSkyManager(const ambrix::Job::Arg& arg) {
    m_sky->update(arg.deltaTime);
    return false;
}

// The calendar is off while a numbered event runs or a shop hides it.
bool FMWorld::jobAnimateCalendar(const ambrix::Job::Arg& arg) {
    if (m_calendar == nullptr)
        return false;
    const EventManager* events = FMModeLink::runningEventQueue();
    const bool eventRunning = events != nullptr && events->isNumberedEventRunning();
    m_calendar->setVisible(!eventRunning && !m_calendarHidden);
    m_calendar->update(arg.deltaTime);
    // The visibility reaches the scene here on the job's thread, so the draw finds it prepared.
    m_calendar->applyVisibility();
    return false;
}

void FMWorld::setCalendarVisibility(int32_t) {
    if (m_calendar != nullptr)
        m_calendar->setActive(true);
}

bool FMWorld::jobAnimateAdvertise(const ambrix::Job::Arg& arg) {
    if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
        notices->update(arg.deltaTime);
    return false;
}

// Obtained items wait for the notices while a numbered event runs.
bool FMWorld::jobAnimateItemLog(const ambrix::Job::Arg& arg) {
    const EventManager* events = FMModeLink::runningEventQueue();
    if (events == nullptr || !events->isNumberedEventRunning())
        m_itemLog->update(arg.deltaTime);
    return false;
}

// Comments wait while a numbered event runs.
bool FMWorld::jobAnimateTweet(const ambrix::Job::Arg& arg) {
    const EventManager* events = FMModeLink::runningEventQueue();
    if (m_tweet != nullptr && (events == nullptr || !events->isNumberedEventRunning()))
        m_tweet->update(arg.deltaTime);
    return false;
}

// The news queue rests while a numbered event runs or the shop's replenishing and the container
// throw (state 45) are in front.
bool FMWorld::jobAnimateMarqueeManager(const ambrix::Job::Arg& arg) {
    const EventManager* events = FMModeLink::runningEventQueue();
    const bool resting = (events != nullptr && events->isNumberedEventRunning()) ||
                         FMFrontState::getId() == kMarqueeRestingState;
    if (m_marquee != nullptr && !resting)
        m_marquee->update(arg.deltaTime);
    return false;
}

// The sound library is driven from the game thread only: the two sound jobs hand their calls to
// runQueuedSoundWork, which runs after the sections.
bool FMWorld::jobAnimateSound(const ambrix::Job::Arg& arg) {
    m_soundUpdateDt.store(arg.deltaTime);
    m_soundUpdatePending.store(true);
    return false;
}

bool FMWorld::jobAnimateFadeEnvSE(const ambrix::Job::Arg& arg) {
    if (m_music->animateFadeEnvSE(arg.deltaTime))
        m_ambientReselectPending.store(true);
    return false;
}

// ---- music ----

void FMWorld::selectMusic(bool allowMusicList, int32_t map) {
    if (m_music != nullptr)
        m_music->selectMusic(allowMusicList, map == -1 ? m_mapNo : map, m_inDungeon);
}

void FMWorld::updateBgm() {
    if (m_music != nullptr)
        m_music->updateBgm(m_inDungeon);
}

void FMWorld::selectAmbient() {
    if (m_music != nullptr)
        m_music->selectAmbient(m_inDungeon, m_ambientReselect);
}

// ---- the read-and-reset music flags ----

bool FMWorld::takeBgmReselect() {
    const bool value = m_bgmReselect;
    m_bgmReselect = true;
    return value;
}

// ---- battles and events ----

// A battle covers the field: the elements hold still and the environment sound stops.
void FMWorld::pause() {
    m_paused = true;
    if (m_elementCore != nullptr)
        m_elementCore->pause();
    if (m_music != nullptr)
        m_music->stopAmbient();
}

void FMWorld::setMapVisible(int32_t group, bool visible, bool store) {
    if (store) {
        UserDataFMapEffect::setVisible(group, visible);
        applyMapVisibleRow(group, m_mapNo, m_mapVisibility);
    }
    showMapPart(getMapVisibleId(group, m_mapNo), visible);
}

void FMWorld::reapplyMapVisibility() {
    applyMapVisibleConditional(m_mapNo, m_mapVisibility);
    applyMapVisibility();
}

void FMWorld::applyMapVisibility() {
    for (const auto& [part, visible] : m_mapVisibility)
        showMapPart(part, visible);
}

void FMWorld::showMapPart(int32_t part, bool visible) {
    const ambrix::AXField* field = m_stage != nullptr ? m_stage->getField() : nullptr;
    if (field == nullptr)
        return;
    std::vector<ambrix::AXFieldObject*> objects;
    field->findObjectsByKey(part, objects);
    for (ambrix::AXFieldObject* object : objects)
        object->setShown(visible);
}

void FMWorld::onOverlayOpened() {
    if (m_elementCore != nullptr)
        m_elementCore->onOverlayOpened();
}

void FMWorld::onOverlayClosed() {
    if (m_elementCore != nullptr)
        m_elementCore->onOverlayClosed();
}

// The battle is gone: what it changed of the shared render state (map parts, glow, lights, the
// post effects' camera, the environment) is set back to the field's.
void FMWorld::resume() {
    m_paused = false;
    applyMapVisibility();
    if (m_stage != nullptr) {
        m_stage->applyGlowSettings();
        if (m_stage->getField() != nullptr)
            m_stage->getField()->attachToRenderManager(m_stage->getRenderManager());
        m_stage->applyTimeOfDayLights();
    }
    const GameModeBase* mode = FMModeLink::runningMode();
    if (PostEffectManager* effects = mode != nullptr ? mode->getPostEffectManager() : nullptr) {
        if (m_fieldCamera != nullptr && m_fieldCamera->getCamera() != nullptr)
            effects->setCamera(m_fieldCamera->getCamera());
        if (ambrix::RenderManager* render = m_stage->getRenderManager())
            // The light set's directional light 0 is the main light the shafts follow; this renderer
            // keeps no separate scene-parameter arrays to read it from.
            effects->setLightShaftSource(&render->getLightSet());
    }
    if (m_elementCore != nullptr)
        m_elementCore->resume();
    // The sky's current preset is set again: its environment, its groups, its rain and its
    // environment sound, which the pause stopped.
    if (m_sky != nullptr)
        m_sky->reapplySky();
    // Last, what the battle's screen took of the shared shaders goes back to the field: its placed
    // objects take its tint again and the decals and terrain get their textures back.
    if (ambrix::AXField* field = m_stage != nullptr ? m_stage->getField() : nullptr) {
        field->rebindRenderResources(m_stage->getRenderManager());
        if (ambrix::AXFieldShaderBinding* binding = field->getShaderBinding())
            binding->rebind();
    }
}

void FMWorld::prepareForEvent() {
    const EventManager* events = FMModeLink::runningEventQueue();
    const int32_t running = events != nullptr ? events->getRunningEventIndex() : -1;
    // A numbered event silences the place, except the walks across the field, which keep its
    // sound; the voice of channel 1 stops in any case.
    if (running >= 0) {
        if (!isFieldWalkEvent(running) && m_music != nullptr)
            m_music->stopAmbient();
        SoundUtil::stopVoice(kFieldVoiceChannel);
    }
    if (Camera* camera = m_fieldCamera != nullptr ? m_fieldCamera->getCamera() : nullptr)
        if (EventExec* exec = camera->getEventExec())
            exec->onEventStart();
    if (m_elementCore != nullptr)
        m_elementCore->onEventStart();
    for (EventExec* exec : {static_cast<EventExec*>(m_contrast.get()), static_cast<EventExec*>(m_pictures.get()),
                            static_cast<EventExec*>(m_backgrounds.get())})
        if (exec != nullptr)
            exec->onEventStart();
    // The access prompt goes whoever holds it, a person near the player too.
    if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore()) {
        notices->hideAccessIcon(true);
        notices->hideAllGimmickInfo();
    }
    if (m_music != nullptr)
        m_music->prepareForEvent(running, m_mapNo, m_inDungeon);
}

void FMWorld::restoreAfterEvent() {
    if (m_fieldCamera != nullptr && m_fieldCamera->hasController())
        if (EventExec* exec = m_fieldCamera->getCamera()->getEventExec())
            exec->onEventEnd();
    if (m_elementCore != nullptr)
        m_elementCore->onEventEnd();
    for (EventExec* exec : {static_cast<EventExec*>(m_contrast.get()), static_cast<EventExec*>(m_pictures.get()),
                            static_cast<EventExec*>(m_backgrounds.get())})
        if (exec != nullptr)
            exec->onEventEnd();
    returnPlayerFromEvent();
    // The camera goes back behind the player at once, unless a talk keeps its own camera or the
    // camera helper is still easing it somewhere.
    if (m_fieldCamera != nullptr && m_fieldCamera->hasController() && !isCameraHelperMoving() && !m_keepTalkCamera) {
        // A talk that ended into this event (a mission's follow-up) left its shot held; with no
        // talk left to ease it back, the shot goes before the camera returns to the player.
        if (FMCameraHelper* helper = FMGlobal::getCameraHelper();
            helper != nullptr && helper->getShotKind() != -1 &&
            !FMWorldStateRequests::isStateQueued(FMStateTalk::kStateId) &&
            !FMWorldStateRequests::isStateQueued(FMStateTalk::kShopStateId))
            helper->dropShot();
        if (CameraCFieldMap* controller = m_fieldCamera->getFieldMapController())
            controller->setTargetId(kPlayerCharacterNumber, 0);
        FMModeLink::cutCamera();
        followPlayerWithCamera(true);
    }
    if (m_music != nullptr)
        m_music->restoreAfterEvent(m_mapNo, m_inDungeon, m_ambientReselect);
    // The party's event characters are built again should the event have emptied their list; a
    // list still holding them is left as it is, since the field's characters wear its models.
    getGameHost().setCharaListActive(kEventCharaList, true, 1, -1);
    setCalendarVisibility(m_mapNo);
    // An event that moved the clock on and left the party on this map leaves its people to the
    // new time.
    followClockWithNpcs();
}

// The event let go of the player: its body is back in the collision scene and settled where the
// event left it, it follows the ground again, nothing the event queued on it or its model runs
// on, and it stands in its idle motion.
void FMWorld::returnPlayerFromEvent() {
    FMICharacter* player = FMGlobal::getPlayer();
    if (player == nullptr)
        return;
    if (!player->isCollisionEnabled()) {
        player->setCollisionEnabled(true);
        player->update(0.0f, nullptr);
    }
    player->setGroundFollow(true);
    player->getEventExec()->resetQueue();
    Chara* model = player->getModel();
    if (model != nullptr)
        model->clearMultiMotionLoop();
    player->setMotion(0, -1, kEventEndIdleBlend, true, false);
    if (model != nullptr)
        model->stopCurves();
}

// ---- the map's characters placed again ----

void FMWorld::placeMapCharactersAgain(bool clearEnemyStates) {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (characters == nullptr)
        return;
    if (clearEnemyStates) {
        // Every map's enemy states go, as on a map entry: the draw below may place any of them.
        characters->removeAllEnemiesAndStates();
    } else {
        // The standing enemies leave as gone, so that the draw below may place them again; the
        // defeated ones stay away.
        if (m_mapNo >= 0)
            for (size_t i = 0; i < characters->getEnemyCount(); ++i)
                if (const FMICharacter* enemy = characters->getEnemyAt(i))
                    characters->setEnemyState(m_mapNo, enemy->getEnemyRecordId(), FMCharacterCore::kEnemyGone);
        characters->removeAllEnemies();
    }
    characters->removeAllNpcs();
    if (m_mapNo < 0)
        return;
    // The plain reset places the characters as a batch of the game-mode layer.
    struct BatchFlag {
        bool on;
        explicit BatchFlag(bool set) : on(set) {
            if (on)
                FieldTransition::setNpcBatchFlag(true);
        }
        ~BatchFlag() {
            if (on)
                FieldTransition::setNpcBatchFlag(false);
        }
    } batch(!clearEnemyStates);
    characters->collectEnemyCandidates(-1);
    characters->spawnEnemyCandidates(clearEnemyStates);
    // Both resets stand the map's people as a map entry does, one NPC per active entry.
    FMDataNpcMgr* npcData = FMDataNpcMgr::getInstance();
    if (npcData != nullptr && npcData->setFieldMap(m_mapNo)) {
        npcData->updateActiveEntries();
        characters->createNpcsForMap(m_mapNo, 0);
    }
}

void FMWorld::respawnCharacters() {
    placeMapCharactersAgain(false);
    if (isEventQueued())
        if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
            characters->setEnemiesWaiting(true);
}

void FMWorld::rebuildCharacters() { placeMapCharactersAgain(true); }

void FMWorld::followClockWithNpcs() {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    FMDataNpcMgr* npcData = FMDataNpcMgr::getInstance();
    if (m_mapNo < 0 || characters == nullptr || npcData == nullptr || isEventQueued())
        return;
    if (npcData->getFieldMap() == m_mapNo && npcData->isActiveListBehindClock())
        characters->rebindStandingNpcs(m_mapNo);
}

// ---- contrast ----

bool FMWorld::hasPendingEvents() { return isEventQueued(); }

void FMWorld::startContrast(int32_t mode, float seconds) {
    if (m_contrast != nullptr)
        m_contrast->start(mode, seconds);
}

bool FMWorld::isContrastBusy() { return m_contrast != nullptr && m_contrast->isBusy(); }

// ---- event commands ----

std::vector<EventExec*> FMWorld::commandChain() const {
    std::vector<EventExec*> chain;
    chain.push_back(m_worldEvent.get());
    Camera* camera = m_fieldCamera != nullptr ? m_fieldCamera->getCamera() : nullptr;
    chain.push_back(camera != nullptr ? camera->getEventExec() : nullptr);
    chain.push_back(nullptr);  // the element core's place: it routes on its own
    chain.push_back(m_contrast.get());
    chain.push_back(m_pictures.get());
    chain.push_back(m_backgrounds.get());
    return chain;
}

bool FMWorld::acceptEventCommand(const EventCmdArgList& cmd) {
    for (EventExec* exec : commandChain()) {
        if (exec == nullptr) {
            if (m_elementCore != nullptr && m_elementCore->acceptEventCommand(cmd))
                return true;
        } else if (exec->acceptCommand(cmd)) {
            return true;
        }
    }
    return false;
}

bool FMWorld::acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) {
    for (EventExec* exec : commandChain()) {
        if (exec == nullptr) {
            if (m_elementCore != nullptr && m_elementCore->pushEventCommand(dt, cmd))
                return true;
        } else if (exec->pushCommand(dt, cmd)) {
            return true;
        }
    }
    return false;
}

bool FMWorld::canAcceptEventCommand(const EventCmdArgList& cmd) {
    for (EventExec* exec : commandChain()) {
        if (exec == nullptr) {
            if (m_elementCore != nullptr && m_elementCore->canAcceptEventCommand(cmd))
                return true;
        } else if (exec->canAccept(cmd)) {
            return true;
        }
    }
    return false;
}

void FMWorld::updateEventCommands(float dt) {
    const bool cameraRuns = m_fieldCamera != nullptr && m_fieldCamera->hasController();
    std::vector<EventExec*> chain = commandChain();
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i] == nullptr) {
            if (m_elementCore != nullptr)
                m_elementCore->runEventCommands(dt);
        } else if (i != 1 || cameraRuns) {
            chain[i]->processQueue(dt);
        }
    }
}

bool FMWorld::isEventCommandWaiting(const EventCmdArgList& cmd, bool& done) {
    switch (cmd.getCode()) {
    case kWaitFieldColorMove:
        if (m_stage == nullptr || !m_stage->isFieldColorCurvePlaying())
            done = true;
        return true;
    case kWaitFeelingGauge:
        // Held while the notices' gauge animates (done is cleared then, whatever the caller passed);
        // without the notices the answer is left as it was.
        if (const FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
            done = !notices->isFeelingAnimating();
        return true;
    default:
        break;
    }
    for (EventExec* exec : commandChain()) {
        if (exec == nullptr) {
            if (m_elementCore != nullptr && m_elementCore->checkEventWait(cmd, done))
                return true;
        } else if (exec->checkWait(cmd, done)) {
            return true;
        }
    }
    return false;
}

bool FMWorld::eventCommandArgument(const EventCmdArgList& cmd, EventQueryResult& result) {
    for (EventExec* exec : commandChain()) {
        if (exec == nullptr) {
            if (m_elementCore != nullptr && m_elementCore->queryEventCommand(cmd, result))
                return true;
        } else if (exec->queryCommand(cmd, result)) {
            return true;
        }
    }
    return false;
}

// ---- maps ----

void FMWorld::restartLoadingIcon() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (ambrix::AXNowLoading* icon = framework != nullptr ? framework->getNowLoading() : nullptr)
        icon->restart();
}

void FMWorld::storePlayerPosition() const {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    if (player == nullptr)
        return;
    const Vector3 position = player->getPosition();
    ResumeRecord record;
    record.fieldMap = m_mapNo;
    record.angle = player->getRotation().getY() * 180.0f / std::numbers::pi_v<float>;
    record.x = position.getX() / kFieldUnitsPerMetre;
    record.y = position.getY() / kFieldUnitsPerMetre;
    record.z = position.getZ() / kFieldUnitsPerMetre;
    UserDataGlobal::storeRecord(record);
}

void FMWorld::checkPositionEvents() {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    // A player whose model is not in the scene yet stands nowhere the events could see.
    if (player == nullptr || !player->isModelReady() || m_mapNo < 0)
        return;
    const EventStartRecord found = checkEventAtPosition(m_mapNo, player->getPosition(), true);
    if (found.eventIndex < 0)
        return;
    FMWorldStateRequests::askEvent(found.eventIndex);
}

void FMWorld::followPlayerWithCamera(bool snap) {
    CameraCFieldMap* controller = m_fieldCamera != nullptr ? m_fieldCamera->getFieldMapController() : nullptr;
    if (controller == nullptr || controller->getTargetId() == -1 || !controller->isTrackTarget())
        return;
    // The orbit turns about the followed character: its place becomes the controller's base
    // point before the controller's update. A snap makes the eye jump there instead of easing.
    FieldCameraCharacter followed;
    if (getFieldCameraServices().getCharacter(controller->getTargetId(), followed))
        controller->setPosition(followed.position);
    if (snap)
        FMModeLink::cutCamera();
}

bool FMWorld::loadMapAtEntry(int32_t map) {
    FMMapEntry entry;
    entry.mapNo = map;
    if (const FMDataInformation* info = FMDataInformation::getInstance())
        if (const FMMapRecord* record = info->getMapInfo(map)) {
            entry.x = record->startPosition.getX();
            entry.y = record->startPosition.getY();
            entry.z = record->startPosition.getZ();
        }
    return loadMap(entry, false);
}

bool FMWorld::loadMap(const FMMapEntry& request, bool keepCharacters) {
    FMMapEntry entry = request;
    entry.x *= kFieldUnitsPerMetre;
    entry.y *= kFieldUnitsPerMetre;
    entry.z *= kFieldUnitsPerMetre;
    const int32_t map = entry.mapNo;
    if (map != -1 && m_full) {
        ++m_mapLoads;
        const bool eventQueued = isEventQueued();
        const bool titleAlive = isTitleModeAlive();
        const int32_t previous = m_stage->getMapId();
        FMCharacterCore* characters = FMGlobal::getCharacterCore();
        FMSoundCore* sound = FMSoundCore::getInstance();
        // The NPC data switch to the map's tables before anything of the map is placed.
        FMDataNpcMgr* npcData = FMDataNpcMgr::getInstance();
        const bool npcTables = npcData != nullptr && npcData->setFieldMap(map);
        if (FMGimmickManager* gimmicks = worldGimmickManager())
            gimmicks->storeMapStates(map);
        if (map != previous) {
            // Where the party left the departing map is stored before its scene goes.
            storePlayerPosition();
            clearWorldGimmicks(m_mapNo, m_inDungeon);
            // The world starts over; the departing map's place sounds stop with the sound core's
            // reset, before the field effects go.
            finalize();
            if (sound != nullptr)
                sound->reset();
            if (FMEffectCore* effects = fieldEffectCore()) {
                effects->release();
                effects->initialize();
            }
            // The departing map's effect packages go, all but the resident ones. The stage's
            // release would come first, but the field effects read their package's data until
            // they are released just above.
            ambrix::unloadNonResidentEffectPackages();
            if (sound != nullptr)
                sound->initialize();
            initialize();
            characters = FMGlobal::getCharacterCore();
            // The new map's visibility set starts with its saved-flag groups.
            m_mapVisibility.clear();
            resetMapVisibleForMap(map);
            applyMapVisibleUnconditional(map, m_mapVisibility);
            if (!eventQueued) {
                FieldTransition::setIndex(-1, 0);
                FieldTransition::setIndex(-1, 1);
            }
            // The departing map's environment sound goes, and a fade under way is forgotten: the
            // new map's sky chooses its own below.
            m_music->stopAmbient();
            m_music->clearFadeFlags();
            const int32_t kind = ::getFieldMapKind(map);
            if (kind != m_mapKind)
                m_mapKind = kind;
            // The map's render manager views the field through the field camera and hands its
            // scene to the field mode's post effects.
            m_stage->setViewCamera(m_fieldCamera != nullptr ? m_fieldCamera->getCamera() : nullptr);
            if (const GameModeBase* mode = FMModeLink::runningMode())
                m_stage->setPostEffectOwner(mode->getPostEffectManager());
            if (m_stage->loadFieldById(map))
                ++m_sceneLoads;
            // The post effects run while a map is loaded; the scene effects measure their depth of
            // field from the field camera, and their light shafts come from the main light of the
            // map's light set.
            if (const GameModeBase* mode = FMModeLink::runningMode())
                if (PostEffectManager* effects = mode->getPostEffectManager()) {
                    effects->setEnabled(true);
                    effects->setCamera(m_fieldCamera->getCamera());
                    if (ambrix::RenderManager* render = m_stage->getRenderManager())
                        effects->setLightShaftSource(&render->getLightSet());
                }
            if (ambrix::RenderManager* render = m_stage->getRenderManager())
                render->setListener(this);
            m_mapNo = map;
            if (AchievementManager* goals = AchievementManager::getInstance())
                goals->notifyFieldEntered();
            // An event that starts with the map sees it without depth of field.
            if (eventQueued)
                m_stage->setAperture(0.0f);
            if (m_fieldCamera->getCamera() != nullptr) {
                m_fieldCamera->setControllerType(kFieldMapController);
                if (CameraCFieldMap* controller = m_fieldCamera->getFieldMapController())
                    controller->applyPreset(map);
            }
            loadNavigation(map);
            buildNavigationCollision();
            sortOutFieldBodies();
            buildGroundGrid();
            m_sky->setup(m_stage->getField(), m_groundGrid.get(), fieldEffectCore(), m_stage->getRenderManager());
            m_sky->loadForMap(map);
            // No separate dungeon weather is kept to refresh here: a dungeon map's sky (and so its
            // weather) is forced inside the sky's own preset choice, which loadForMap just ran.
            // The map's lights are in the light set now (its parameter file came with the camera
            // preset): the registered shaders take the permutations of the set's light counts.
            if (ambrix::RenderManager* render = m_stage->getRenderManager())
                updateShaderLightCounts(*render);
            // The same file gave the distances beyond which characters fade out and effects pause.
            m_fadeDistance = m_stage->characterFadeDistance();
            m_effectViewDistance = m_stage->effectViewDistance();
            // The sky's preset is in force: the conditional groups are judged against it, and
            // the environment sound of its weather plays (the same sound as the departing map's
            // keeps playing and only moves to its new volume).
            reapplyMapVisibility();
            selectAmbient();
            // No field scene shader is handed over: the render manager binds the scene shaders of
            // its own shader table, and the field owns none of its own.
        } else {
            // The same map: the notices start over; the scene, camera data and navigation stay.
            if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore()) {
                notices->release();
                notices->load();
            }
            if (!eventQueued) {
                if (characters != nullptr) {
                    characters->removeAllNpcs();
                    characters->removeAllEnemies();
                }
                clearWorldGimmicks(m_mapNo, m_inDungeon);
                // The objects no gimmick owns go too. After the gimmicks, which release their own
                // objects once a model still loading has finished.
                if (characters != nullptr)
                    characters->removeAllObjects();
                // The map's effects go with its characters and gimmicks; they start again once
                // the player stands. The sky forgets the rain it had in the manager that goes.
                if (FMEffectCore* effects = fieldEffectCore()) {
                    m_sky->stopEffects();
                    effects->release();
                }
            }
            selectAmbient();
        }
        placePlayer(entry);
        // The player dries or gets wet with the weather of the map just entered.
        updatePlayerWetLevel(map, m_sky->getSkyId());
        if (Camera* camera = m_fieldCamera->getCamera()) {
            // The area grid follows the point the camera's controller reports (an event's
            // controller reports its own eye, which the camera takes only at its next update).
            if (CameraC* controller = m_fieldCamera->hasController() ? camera->getController() : nullptr) {
                Vector3 point;
                controller->getPoint(point, kCameraPointEye);
                m_groundGrid->setCurrentCell(m_groundGrid->findCell(point.getX(), point.getZ()));
            }
            m_stage->getFades().applyDistanceFade(camera->getEyePosition());
        }
        // The rail view is entered on a full reload only; an event about to run leaves it. Both
        // come after the player stands, since the distance fade needs the eye of the placed camera.
        if (eventQueued)
            m_stage->getFades().leaveRailView();
        else if (map != previous)
            m_stage->getFades().enterRailView(false);
        if (map != previous || !eventQueued)
            restartFieldEffects(map == previous);
        if ((map != previous || !eventQueued) && !titleAlive)
            if (FMGimmickManager* gimmicks = worldGimmickManager()) {
                if (!m_inDungeon)
                    gimmicks->loadGimmickXml(map);
                gimmicks->respawnGimmicks(map);
                gimmicks->placeGimmicks(map, -1);
            }
        // The map's enemies stand where the placement table puts them; keepCharacters holds the
        // ones already there. An entry to another map, or to this one with no event queued,
        // forgets which enemies were defeated, so they stand again once the player has been
        // elsewhere. An event about to run places the characters it wants itself.
        if (!keepCharacters && characters != nullptr) {
            if (map != previous || !eventQueued)
                characters->clearAllEnemyStates();
            if (!eventQueued) {
                characters->collectEnemyCandidates(-1);
                characters->spawnEnemyCandidates(false);
            }
        }
        // One NPC per active entry after every full reload, and after a same-map entry that let
        // the map's NPCs go (one while an event is queued keeps them): keepCharacters holds only
        // the enemies, since the NPCs were gone either way.
        if (characters != nullptr && npcTables && (map != previous || !eventQueued)) {
            npcData->updateActiveEntries();
            characters->createNpcsForMap(map, 0);
        }
        // The game-mode layer keeps the entry of the last map load, in field units.
        {
            uint8_t bytes[FieldTransition::kMapEntryBytes];
            static_assert(sizeof(entry) == sizeof(bytes));
            std::memcpy(bytes, &entry, sizeof(bytes));
            FieldTransition::setLastMapEntry(bytes);
        }
        if (map != previous) {
            // The tints fade back on the new map's own objects.
            if (const ambrix::AXField* field = m_stage->getField()) {
                std::vector<FMFieldObjectRef> objects;
                const std::vector<ambrix::AXFieldObject*>& placed = field->getObjects();
                const std::vector<std::string>& names = field->getObjectNames();
                for (size_t i = 0; i < placed.size() && i < names.size(); ++i)
                    objects.push_back({names[i], placed[i]});
                m_colorFade->onMapChanged(map, objects);
            } else {
                m_colorFade->onMapChanged(map, {});
            }
        }
        // The banner's text: the area name of the map whose elements were just set up.
        if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
            notices->setMapName(map);
        // The place sounds follow the map (a different one stops the old ones and looks at every
        // emitter again); the collision scene's broad phase stands before the first frame; the
        // map's music is chosen unless a command kept it for this change.
        if (sound != nullptr)
            sound->setMap(map);
        if (ambrix::AXCollisionScene* scene = m_stage->getCollisionScene())
            scene->buildOnce();
        if (takeBgmReselect())
            selectMusic(true, map);
        // An event about to run, or the title still there, keeps the place silent; an ordinary
        // visit makes the map known.
        if (eventQueued || titleAlive) {
            if (sound != nullptr)
                sound->setActive(false, true);
        } else {
            UserDataKnowledge::setFieldMapLevel(map, kVisitedMapLevel, false);
            // The raising app's next question waits for a few ordinary map entries; the field
            // announces it once it is ready.
            if (UserDataSNS::countMapChange() && UserDataSNS::isMapChangeCountFull() && m_marquee != nullptr)
                m_marquee->addEntry(kMarqueeRaisingReady, -1);
        }
        FMWorldStateRequests::askMarkReturned();
        if (GameModeBase* mode = FMModeLink::runningMode()) {
            if (GameModeManager* manager = mode->getManager())
                manager->setFixedStep(true, 1);
            mode->setRepeat(true);
        }
        setCalendarVisibility(map);
        // Last: the table chat counts the days its conversations wait.
        TableChat::onFieldMapEntered(map);
    }
    restartLoadingIcon();
    return true;
}

void FMWorld::restartFieldEffects(bool sameMap) {
    FMEffectCore* effects = fieldEffectCore();
    if (effects == nullptr)
        return;
    // A full reload made the manager already; a same-map entry let it go with the map's effects.
    effects->initialize();
    effects->buildSceneEffects();
    // The placed rain effects of the sky in force play in the new manager.
    if (sameMap)
        m_sky->applySkyGroups();
}

void FMWorld::placePlayer(const FMMapEntry& entry) {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (characters == nullptr)
        return;
    characters->destroyPlayer();
    FMICharacter* player = characters->createPlayer(UserDataEvent::getFlagValue4());
    if (player == nullptr)
        return;
    const float yaw = entry.angle * std::numbers::pi_v<float> / 180.0f;
    player->setPosition(Vector3(entry.x, entry.y, entry.z));
    player->setRotationY(yaw);
    CameraCFieldMap* controller = m_fieldCamera->getFieldMapController();
    if (controller == nullptr)
        return;
    controller->setTargetId(0, 0);
    if (controller->isFollowEnabled()) {
        controller->setYaw(cameraYawBehindPlayer(yaw));
        // The free camera's update takes its yaw from where the eye stood last frame, which is
        // wherever the previous map, the title or the last save left it; held, the yaw set here
        // survives that first update and the eye is placed behind the player.
        controller->setHoldYaw(1);
    }
    followPlayerWithCamera(true);
    m_fieldCamera->update(0.0f);
}

void FMWorld::loadNavigation(int32_t map) {
    if (m_pathTrackers == nullptr)
        m_pathTrackers = std::make_unique<FMPathTrackerSet>();
    if (m_pathFinding == nullptr)
        m_pathFinding = std::make_unique<ambrix::FieldPathMap>();
    if (map < 0)
        return;
    // The navigation file sits in the folder of the map's scene files.
    const FMDataInformation* information = FMDataInformation::getInstance();
    const FMMapRecord* record = information != nullptr ? information->getMapInfo(map) : nullptr;
    const char* tag = getFieldMapTag(map);
    const std::string folder = record != nullptr && !record->name.empty() ? record->name : tag != nullptr ? tag : "";
    if (folder.empty())
        return;
    const std::string path = "RES:Field/" + folder + "/" + folder + ".g1pf";
    // Heights come from the data's own polygons; the regions' cost factors price the links.
    m_pathFinding->load(path.c_str(), nullptr, &FMWorld::linkCost);
    m_pathTrackers->bind(m_pathFinding.get());
    if (m_stage != nullptr)
        m_stage->setNavigation(m_pathFinding.get());
}

float FMWorld::linkCost(const vxgl::S_PATH_COST_INFO* move, void* tracker) {
    const auto* value = static_cast<const int32_t*>(tracker);
    if (move == nullptr || value == nullptr || *value != 0 || move->toRecord == nullptr || move->toFarRecord == nullptr)
        return 0.0f;
    const float factors = float(int32_t(move->toRecord[0])) + float(int32_t(move->toFarRecord[0]));
    return move->baseCost * factors - move->baseCost;
}

void FMWorld::buildNavigationCollision() {
    m_collisionObjects.clear();
    vxgl::PathMap* data = m_pathFinding != nullptr ? m_pathFinding->getMap() : nullptr;
    m_activeRegions = data != nullptr && data->layerCount() > 0 ? data->layerCount() : 1;
    ambrix::AXCollisionScene* scene = m_stage->getCollisionScene();
    if (data == nullptr || scene == nullptr)
        return;
    for (int32_t slot = 0; slot < ambrix::kPathAreaCategoryCount; ++slot) {
        auto* wall = static_cast<vxgl::CBvhResource*>(m_pathFinding->getWallMesh(slot));
        if (wall == nullptr)
            continue;
        if (ambrix::AXCollisionBody* body = scene->createLayerBody(wall, uint32_t(slot)))
            m_collisionObjects.push_back(body);
    }
}

void FMWorld::sortOutFieldBodies() {
    const ambrix::AXField* field = m_stage->getField();
    ambrix::AXCollisionScene* scene = m_stage->getCollisionScene();
    // Without navigation data no body can be placed on it: all stay.
    if (field == nullptr || scene == nullptr || m_pathFinding == nullptr || !m_pathFinding->hasMap())
        return;
    auto onNavigation = [this](const Vector3& at) {
        for (int32_t layer = 0; layer < m_activeRegions; ++layer)
            if (m_pathFinding->isOnMap(at, layer))
                return true;
        return false;
    };
    auto touchesWall = [this](const ambrix::AXCollisionBody* body) {
        const vxgl::CCollisionObject* object = body->getObject();
        if (object == nullptr)
            return false;
        for (const ambrix::AXCollisionBody* wall : m_collisionObjects)
            if (wall->getObject() != nullptr && vxgl::testObjectOverlap(*object, *wall->getObject()))
                return true;
        return false;
    };
    // The bodies to let go are gathered first: neither the objects' lists nor the scene change
    // while they are walked.
    std::vector<std::pair<ambrix::AXFieldObject*, ambrix::AXCollisionBody*>> outside;
    for (ambrix::AXFieldObject* object : field->getObjects()) {
        if (object == nullptr)
            continue;
        for (ambrix::AXCollisionBody* body : object->getCollisionBodies())
            if (body != nullptr && !onNavigation(body->getPosition()) && !touchesWall(body))
                outside.emplace_back(object, body);
    }
    for (const auto& [object, body] : outside) {
        if (object->isKeepBodies()) {
            body->suspend();
            continue;
        }
        object->dropCollisionBody(body);
        scene->removeObject(body);
    }
}

void FMWorld::buildGroundGrid() {
    ambrix::FieldPathMap* navigation = m_stage->getNavigation();
    m_groundGrid->setup(FMGroundGrid::kWorldColumns, FMGroundGrid::kWorldRows, FMGroundGrid::kWorldCellSize);
    m_groundGrid->build(navigation != nullptr ? navigation->getMap() : nullptr);
}

void FMWorld::followCameraOnGroundGrid() {
    const Camera* camera = m_fieldCamera->getCamera();
    if (camera == nullptr || !m_groundGrid->isBuilt())
        return;
    const Vector3& target = camera->getTarget();
    m_groundGrid->setCurrentCell(m_groundGrid->locateCell(target.getX(), target.getZ(),
                                                          m_groundGrid->getCurrentCell(),
                                                          FMGroundGrid::kLocateDepth));
}

void FMWorld::pushMissionKey(int32_t key) {
    if (std::find(m_missionKeys.begin(), m_missionKeys.end(), key) == m_missionKeys.end())
        m_missionKeys.push_back(key);
}

int32_t FMWorld::popMissionKey() {
    if (m_missionKeys.empty())
        return -1;
    const int32_t key = m_missionKeys.front();
    m_missionKeys.pop_front();
    return key;
}

bool FMWorld::startPendingMissionEvent() {
    if (m_missionKeys.empty())
        return false;
    const int32_t key = popMissionKey();
    const int32_t operands[] = {key, 0};
    const EventStartRecord found = checkEventTrigger(EVENT_CHECK_TRIGGER_GROUP_PROGRAM, operands, true);
    if (found.eventIndex != key) {
        GameModeBase* mode = FMModeLink::runningMode();
        if (EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr)
            events->startEventByIndex(EventStartRecord{key, 1, 1, kMissionEventPriority}, EVENT_QUEUE_BACK);
    }
    return true;
}

// ---- free queries ----

void installJukeboxMusicHandBack(bool install) {
    freespace::setFieldMusicHandBack(install ? &chooseFieldMusicAgain : nullptr);
}

float cameraYawBehindPlayer(float playerYaw) {
    float yaw = playerYaw + std::numbers::pi_v<float>;
    if (yaw > kFullTurn)
        yaw -= kFullTurn;
    else if (yaw < -kFullTurn)
        yaw += kFullTurn;
    return yaw;
}
