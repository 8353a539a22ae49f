// The field world: the one object that owns what exists on a field map while the field mode runs.
// It builds and publishes the stage, the element core (characters), the field camera, the
// colour fades, the path trackers and the screen contrast; runs the field's per-frame work as
// named jobs on its own job manager ("FMWorld_", seven workers), section by section in key order;
// offers event commands to its chain of executors; and loads maps.
//
// A bare world (the one-argument constructor) only adds its sections to a caller's job manager and
// keeps the map number and fade distances: the character core and the field effects run on it in
// their own tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "ambrix/render/RenderManager.h"
#include "ambrix/task/JobHelper.h"
#include "field/world/FMWorldFacts.h"
#include "field/world/FMWorldHosts.h"
#include "field/states/FMIState.h"
#include "field/dungeon/FMDungeonSetup.h"
#include "field/movement/FMFreeMovementHooks.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CShader;
struct S_PATH_COST_INFO;
}

namespace ambrix {
class AXCollisionBody;
class FieldPathMap;
class IJobManager;
class IJobSection;
}

class CalendarHud;
class Contrast;
class EventCmdArgList;
class EventExec;
class FMAdvertiseBridge;
class FMColorFadeCore;
class FMGroundGrid;
class FMFieldMusic;
class FMSkyManager;
class FMElementCore;
class FMFieldCamera;
class FMPathTrackerSet;
class FMItemLog;
class FMMarqueeManager;
class FMTweet;
class FMPictureEventExec;
class FMCameraHelper;
class SbgManager;
class FMStage;
class FMWorldEvent;
struct EventQueryResult;

class FMWorld : public ambrix::JobHelper, public ambrix::RenderManagerListener {
public:
    static constexpr int32_t kWorkerCount = 7;
    static constexpr uint32_t kWorkerStackBytes = 0x20000;
    static constexpr const char* kJobNamePrefix = "FMWorld_";
    // The field-map camera controller a map load gives the field camera.
    static constexpr int32_t kFieldMapController = 8;
    // Field units per metre: map entries and stored places are in metres.
    static constexpr float kFieldUnitsPerMetre = 100.0f;
    // The waits the world answers itself: the field colour's move and the feeling gauge.
    static constexpr uint32_t kWaitFieldColorMove = 0x71000024;
    static constexpr uint32_t kWaitFeelingGauge = 0x7100003f;

    // Where a full world's job manager comes from; by default a job manager with the world's
    // seven workers. Tests install a synchronous one.
    using JobManagerMaker = ambrix::IJobManager* (*)();
    using JobManagerDestroyer = void (*)(ambrix::IJobManager*);
    static void setJobManagerSource(JobManagerMaker make, JobManagerDestroyer destroy);

    enum class Build { Full };
    // The full field world: its job manager with the seven world sections and every member,
    // each published in the field registry. isValid tells whether all of them could be made.
    // makeHosts gives the conversation camera's and the event executor's hosts (the field mode's
    // maker in the game); without a host the world has no such part.
    FMWorld(Build, FMWorldHostMaker makeHosts);
    // A bare world: the world's sections on jobs (not owned; may be null), published.
    explicit FMWorld(ambrix::IJobManager* jobs = nullptr);
    ~FMWorld() override;
    FMWorld(const FMWorld&) = delete;
    FMWorld& operator=(const FMWorld&) = delete;

    // The published world, or null.
    static FMWorld* getInstance();

    bool isValid() const { return m_valid; }
    // The map's render manager calls it before each frame's jobs; the field has nothing to do then.
    void preRender() override {}
    // The members set up (character core sections and jobs, camera), then the world's own jobs.
    void initialize();
    // The world's jobs out, members finalised, the stage's scene released.
    void finalize();
    // The frame: every section of the job manager.
    bool animate(float dt);
    // renderHud, render2D and renderOverlay in turn.
    bool render();
    // A full-screen picture that draws this frame ends the pass (and the two after it); without
    // pictures the scene draws; then, with the HUD pass on, the notices, the calendar and the
    // gimmicks' late step.
    bool renderHud();
    // Decides this frame's HUD pass (off while a numbered event runs or a shop hides the HUD) and
    // draws the map, the field handed to the render manager unless a background picture shows.
    bool renderScene();
    // The screen layouts with the HUD pass; without it only a shown feeling panel and the layouts.
    bool render2D();
    // The screen contrast, with the HUD pass.
    bool renderOverlay();
    bool isHudPass() const { return m_hudPass; }
    bool isPictureBusy() const { return m_pictureBusy; }

    // ---- maps ----
    // Puts the player on a map (positions in the entry are metres). keepCharacters: the map's
    // characters are not placed again. Always true.
    bool loadMap(const FMMapEntry& entry, bool keepCharacters);
    // The map at the entry position of its information record, rotation 0.
    bool loadMapAtEntry(int32_t map);
    // The path searches' price of a move, as the extra over its base length: a tracker whose
    // value (tracker, the int32 user points at) is 0 walks the link at its base length times
    // the sum of the cost factors (word 0) of the regions on its two sides; any other value, no
    // value or a side without a region record leaves the base length.
    static float linkCost(const vxgl::S_PATH_COST_INFO* move, void* tracker);
    // Writes where the player stands (map, yaw in degrees, metres) into the save data.
    void storePlayerPosition() const;
    // The field events at the player's position on this map.
    void checkPositionEvents();
    // Points the camera at the followed character; with snap the camera jumps there.
    void followPlayerWithCamera(bool snap);

    int32_t getFieldMapId() const { return m_mapNo; }
    int32_t getFieldMapKind() const { return m_mapKind; }
    int32_t getMapNo() const { return m_mapNo; }
    void setMapNo(int32_t mapNo) { m_mapNo = mapNo; }
    bool isInDungeon() const { return m_inDungeon; }
    void setInDungeon(bool inDungeon) { m_inDungeon = inDungeon; }
    int32_t getReturnMap() const { return m_returnMap; }
    void setReturnMap(int32_t map) { m_returnMap = map; }
    // The current dungeon run (empty outside a dungeon).
    FMDungeonSetup& getDungeonSetup() { return m_dungeonSetup; }
    const FMDungeonSetup& getDungeonSetup() const { return m_dungeonSetup; }
    // The next map load keeps the music, or the environment sound, once.
    void keepBgmOnce() { m_bgmReselect = false; }
    void keepAmbientOnce() { m_ambientReselect = false; }
    // Read-and-reset: answers the value and sets it back to true.
    bool takeBgmReselect();
    int32_t getPendingEncounter() const { return m_pendingEncounter; }
    void setPendingEncounterRecord(int32_t record) { m_pendingEncounter = record; }
    // Follow-up keys of completed missions, in the order they came; a key already waiting is not
    // queued again. While any waits, the player is given no gimmick to use.
    void pushMissionKey(int32_t key);
    bool hasPendingMissionKeys() const { return !m_missionKeys.empty(); }
    // The oldest waiting key, taken off the queue; -1 when none waits.
    int32_t popMissionKey();
    // Takes the oldest waiting key and starts its follow-up: the event check is asked (and starts)
    // what the program trigger finds for the key; unless that is the key's own event, event `key`
    // is queued as well. False when no key waits. Free movement asks this once per update.
    bool startPendingMissionEvent();

    // Negative: no far fade.
    float getCharacterFadeDistance() const { return m_fadeDistance; }
    void setCharacterFadeDistance(float distance) { m_fadeDistance = distance; }
    // The distance beyond which effects are paused. Negative: no culling.
    float getEffectViewDistance() const { return m_effectViewDistance; }
    void setEffectViewDistance(float distance) { m_effectViewDistance = distance; }

    ambrix::IJobManager* getJobManager() const { return m_jobs; }
    FMStage* getStage() const { return m_stage.get(); }
    // Every registered shader takes the permutation of the render manager's light counts; answers
    // how many shader-table entries were visited. A map load runs it once its lights are read.
    static int32_t updateShaderLightCounts(ambrix::RenderManager& render);
    FMElementCore* getElementCore() const { return m_elementCore.get(); }
    FMFieldCamera* getFieldCamera() const { return m_fieldCamera.get(); }
    FMPathTrackerSet* getPathTrackers() const { return m_pathTrackers.get(); }
    // The loaded map's navigation data (null before the first map load).
    ambrix::FieldPathMap* getPathFinding() const { return m_pathFinding.get(); }
    // Loads "RES:Field/<folder>/<folder>.g1pf" of the map (its scene folder; nothing for map -1)
    // and hands it to the path trackers and the stage.
    void loadNavigation(int32_t map);
    // The navigation's walls enter the stage's collision scene (map loads do this after
    // loadNavigation).
    void buildNavigationCollision();
    // Bodies of placed objects that stand on no navigation layer and touch no wall are removed,
    // or switched off when their object keeps its bodies (map loads do this after the walls).
    void sortOutFieldBodies();
    // The navigation's wall meshes made collision objects of the stage's scene, one per category.
    const std::vector<ambrix::AXCollisionBody*>& getCollisionObjects() const { return m_collisionObjects; }
    // The layers of the navigation data the placed objects' bodies are tested against (1 when it
    // has none).
    int32_t getActiveRegions() const { return m_activeRegions; }
    FMSkyManager* getSkyManager() const { return m_sky.get(); }
    FMFieldMusic* getFieldMusic() const { return m_music.get(); }

    // ---- music and the environment sound (map -1: the current map) ----
    void selectMusic(bool allowMusicList, int32_t map);
    void updateBgm();
    void selectAmbient();

    // The ground sample grid of the loaded map; its current cell follows the camera's look-at.
    FMGroundGrid* getGroundGrid() const { return m_groundGrid.get(); }
    Contrast* getContrast() const { return m_contrast.get(); }
    FMWorldEvent* getWorldEvent() const { return m_worldEvent.get(); }
    FMPictureEventExec* getPictureExec() const { return m_pictures.get(); }
    SbgManager* getBackgrounds() const { return m_backgrounds.get(); }
    // The slots through which free movement reaches the field's triggers.
    FMFreeMovementHooks& getFreeMovementHooks() { return m_freeMovementHooks; }

    // ---- map visibility ----
    // Shows or hides the placed objects of a visibility group of the current map; with store, the
    // save data keeps the flag and the group's rule enters the visibility set.
    void setMapVisible(int32_t group, bool visible, bool store);
    // Re-judges the current map's conditional groups into the set, then applies the whole set.
    void reapplyMapVisibility();
    // Shows or hides the objects of every group of the set (part id -> visible).
    void applyMapVisibility();
    const std::map<int32_t, bool>& getMapVisibility() const { return m_mapVisibility; }

    // ---- battles, overlays and events ----
    void pause();
    void resume();
    // A mode opened on the overlay layer over the field, and that layer emptied again: handed to
    // the element core.
    void onOverlayOpened();
    void onOverlayClosed();
    bool isPaused() const { return m_paused; }
    void prepareForEvent();
    void restoreAfterEvent();
    // Set by a talk whose event plays in the talk camera: the event's end then leaves the camera
    // where the talk put it instead of returning it to the player.
    void setKeepTalkCamera(bool keep) { m_keepTalkCamera = keep; }
    bool isKeepTalkCamera() const { return m_keepTalkCamera; }
    // Events are queued or running in the field mode.
    static bool hasPendingEvents();

    // ---- the map's characters placed again (event commands) ----
    // Enemies and NPCs go, the NPC data of the map are read again and both stand anew; the
    // enemies defeated on the map stay away, and with an event queued the new ones wait.
    void respawnCharacters();
    // The map's enemies start over as on a map entry: every enemy state goes, so the defeated
    // ones stand again; the NPCs stand anew as above, and nothing waits.
    void rebuildCharacters();
    // The clock moved to another day or time zone while the map stayed (an event or the bed set
    // it on): the NPCs standing for the old time are rebound to the new one, those that stay keep
    // standing. Nothing while an event is queued or when the NPCs already suit the clock.
    void followClockWithNpcs();
    FMCameraHelper* getCameraHelper() const { return m_cameraHelper.get(); }

    // ---- the calendar and clock HUD (attached by the full world's set-up) ----
    void attachCalendar(CalendarHud* calendar) { m_calendar = calendar; }
    CalendarHud* getCalendar() const { return m_calendar; }
    // Set while a shop is open: the calendar is off until it is cleared.
    void setCalendarHidden(bool hidden) { m_calendarHidden = hidden; }
    bool isCalendarHidden() const { return m_calendarHidden; }
    // With a calendar attached, switches it on (every map shows it).
    void setCalendarVisibility(int32_t map);

    // ---- the screen contrast ----
    void startContrast(int32_t mode, float seconds);
    bool isContrastBusy();

    // ---- event commands: offered along the chain world executor, camera, element core,
    // contrast, pictures, backgrounds; the first that takes one ends the search. The waits on the
    // field colour (0x71000024) and the feeling gauge (0x7100003f) are the world's own. ----
    bool acceptEventCommand(const EventCmdArgList& cmd);
    bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd);
    bool canAcceptEventCommand(const EventCmdArgList& cmd);
    void updateEventCommands(float dt);
    bool isEventCommandWaiting(const EventCmdArgList& cmd, bool& done);
    bool eventCommandArgument(const EventCmdArgList& cmd, EventQueryResult& result);

    // Hides the framework's loading icon and shows it again as it was.
    static void restartLoadingIcon();

    // How many map loads ran, and how many of them built a new scene.
    int32_t getMapLoadCount() const { return m_mapLoads; }
    int32_t getSceneLoadCount() const { return m_sceneLoads; }

private:
    // The device the field mode's pass draws with (the engine's outside a pass).
    static vxgl::CDX11GraphicsDevice* passDevice();
    // Writes the effect shader's "HdrRangeInv" (nothing without the shader or the row).
    void setHdrRangeInv(float value);
    // Shows or hides the placed objects of one map part (mainID x 65536 + subID).
    void showMapPart(int32_t part, bool visible);

    static constexpr int kSectionCount = 7;

    void addSections();
    void removeSections();
    void registerJobs();
    void placePlayer(const FMMapEntry& entry);
    // The field effects start again after a map load: the manager when it went, the scene's effect
    // objects, and on a same-map entry the sky's placed effects.
    void restartFieldEffects(bool sameMap);
    void placeMapCharactersAgain(bool clearEnemyStates);
    void returnPlayerFromEvent();
    // The grid sampled over the loaded map's navigation data, its current cell under the camera.
    void buildGroundGrid();
    void followCameraOnGroundGrid();
    // The executors in chain order; null entries are skipped.
    std::vector<EventExec*> commandChain() const;

    bool jobAnimatePhysics(const ambrix::Job::Arg& arg);
    bool jobAnimateCamera(const ambrix::Job::Arg& arg);
    bool jobPreAnimatePortal(const ambrix::Job::Arg& arg);
    bool jobAnimateFlexibleCollisionObject(const ambrix::Job::Arg& arg);
    bool jobAnimatePathFinder(const ambrix::Job::Arg& arg);
    bool jobAnimatePortal(const ambrix::Job::Arg& arg);
    bool jobAnimateContrast(const ambrix::Job::Arg& arg);
    bool jobAnimateIPU(const ambrix::Job::Arg& arg);
    bool jobAnimateSBG(const ambrix::Job::Arg& arg);
    bool jobAnimateItemLog(const ambrix::Job::Arg& arg);
    bool jobAnimateMiniMap(const ambrix::Job::Arg& arg);
    bool jobAnimateLayout(const ambrix::Job::Arg& arg);
    bool jobAnimateSkyManager(const ambrix::Job::Arg& arg);
    bool jobAnimateCalendar(const ambrix::Job::Arg& arg);
    bool jobAnimateTweet(const ambrix::Job::Arg& arg);
    bool jobAnimateMarqueeManager(const ambrix::Job::Arg& arg);
    bool jobAnimateAdvertise(const ambrix::Job::Arg& arg);
    bool jobAnimateSound(const ambrix::Job::Arg& arg);
    bool jobAnimateFadeEnvSE(const ambrix::Job::Arg& arg);
    void runQueuedSoundWork();

    bool m_full = false;
    bool m_keepTalkCamera = false;
    bool m_valid = true;
    bool m_ownsJobs = false;
    ambrix::IJobManager* m_jobs = nullptr;
    ambrix::IJobSection* m_sections[kSectionCount] = {};
    std::unique_ptr<FMStage> m_stage;
    // What the element core's notices see of the field; it outlives the element core.
    std::unique_ptr<FMAdvertiseBridge> m_advertiseBridge;
    std::unique_ptr<FMElementCore> m_elementCore;
    std::unique_ptr<FMFieldCamera> m_fieldCamera;
    // The conversation camera and what it sees of the world; the field-map controller registers
    // itself with it through the field's camera services.
    std::unique_ptr<FMCameraHelperHost> m_cameraHelperHost;
    std::unique_ptr<FMCameraHelper> m_cameraHelper;
    std::unique_ptr<FMWorldEventHost> m_worldEventHost;
    std::unique_ptr<FMWorldEvent> m_worldEvent;
    std::unique_ptr<FMColorFadeCore> m_colorFade;
    std::unique_ptr<FMPathTrackerSet> m_pathTrackers;
    std::unique_ptr<ambrix::FieldPathMap> m_pathFinding;
    std::vector<ambrix::AXCollisionBody*> m_collisionObjects;
    int32_t m_activeRegions = 0;
    std::unique_ptr<FMItemLog> m_itemLog;
    std::unique_ptr<FMTweet> m_tweet;
    std::unique_ptr<FMMarqueeManager> m_marquee;
    std::unique_ptr<FMGroundGrid> m_groundGrid;
    std::unique_ptr<FMSkyManager> m_sky;
    CalendarHud* m_calendar = nullptr;
    bool m_calendarHidden = false;
    std::unique_ptr<FMFieldMusic> m_music;
    // Sound work the jobs leave to the game thread, run once the frame's sections are done: the
    // sound core's update and the environment sound chosen again after its fade.
    std::atomic<bool> m_soundUpdatePending{false};
    std::atomic<float> m_soundUpdateDt{0.0f};
    std::atomic<bool> m_ambientReselectPending{false};
    std::unique_ptr<Contrast> m_contrast;
    std::unique_ptr<FMPictureEventExec> m_pictures;
    std::unique_ptr<SbgManager> m_backgrounds;
    // The shader table's effect shader ("G1E") and the row of its "HdrRangeInv", which the scene
    // pass halves while the scene draws; null and -1 when the table has none.
    vxgl::CShader* m_effectShader = nullptr;
    int32_t m_hdrRangeInvRow = -1;
    bool m_initialized = false;
    bool m_paused = false;
    bool m_hudPass = false;
    bool m_pictureBusy = false;
    std::map<int32_t, bool> m_mapVisibility;
    FMFreeMovementHooks m_freeMovementHooks;

    int32_t m_mapNo = -1;
    int32_t m_mapKind = -1;
    int32_t m_pendingEncounter = -1;
    std::deque<int32_t> m_missionKeys;
    int32_t m_returnMap = -1;
    bool m_inDungeon = false;
    FMDungeonSetup m_dungeonSetup;
    bool m_bgmReselect = true;
    bool m_ambientReselect = true;
    float m_fadeDistance = -1.0f;
    float m_effectViewDistance = -1.0f;
    int32_t m_mapLoads = 0;
    int32_t m_sceneLoads = 0;
};

// Lets the phone's jukebox hand the music back to the field when it closes with nothing to resume:
// the field world, when one exists, chooses its map music again (the music list allowed) and
// applies it. false removes the hand-back.
void installJukeboxMusicHandBack(bool install = true);

// The camera yaw behind a player turned by playerYaw (radians): playerYaw + pi, brought back by a
// full turn once when it lies beyond one either way (exactly 2 pi stays).
float cameraYawBehindPlayer(float playerYaw);
