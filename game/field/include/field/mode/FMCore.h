// The field-map game mode: the mode that owns the field while the player is on a field map. Its
// start creates the field's cores (effects, world, states) and brings the first map in; each frame
// it hands animate, update and render to the state queue and event commands to the world. Battles
// pushed above it pause the field; selection lists take no input while the message log is open.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "field/camera/FMCameraServices.h"
#include "field/states/FMIState.h"
#include "field/states/FMStateCore.h"

class FMEffectCore;
class FMSoundCore;
class FMWorld;
class GAMEMODE_CREATE_DATA;

class FMCore : public GameModeBase {
public:
    // Tries of 1 ms that start waits for the loading icon and the resource loaders.
    static constexpr int32_t kStartWaitTries = 3000;
    // The opening event of a new game.
    static constexpr int32_t kOpeningEvent = 1;

    explicit FMCore(GameModeManager* manager);
    // A field mode for a request: its map entry and start value.
    FMCore(GameModeManager* manager, const FMMapEntry& entry, bool startValue);
    ~FMCore() override;

    // The live field-map mode; null when there is none.
    static FMCore* getInstance() { return s_instance; }
    // The creator the game-mode factory uses for field-map requests.
    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);
    static void registerCreator();

    FMStateCore& getStateCore() { return m_stateCore; }
    FMCameraServices& getCameraServices() { return m_cameraServices; }
    // The field's effect core, made first among the field's cores (null when the heap had no
    // room).
    FMEffectCore* getEffectCore() const { return m_effectCore; }
    FMWorld* getWorld() const { return m_world; }
    const FMMapEntry& getMapEntry() const { return m_mapEntry; }
    int32_t getPauseCount() const { return m_pauseCount; }

    // Creates and initialises the world and the state queue, then starts the opening event of a
    // new game or requests the first map change.
    void start() override;
    bool animate(float dt) override;
    // While a map change is in front the loading icon shows.
    bool preUpdate(float dt) override;
    // The state queue's update and the effect core's frame; event flag 5 asks for one more pass
    // in the frame. First the overlay layer is looked at: its first mode and its emptying are
    // told to the world.
    bool update(float dt) override;
    bool render() override;

    bool acceptEventCommand(const EventCmdArgList& cmd) override;
    bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) override;
    bool canAcceptEventCommand(const EventCmdArgList& cmd) override;
    void updateEventCommands(float dt) override;
    bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) override;
    // The world's executors first; then the position of a field character (0x7600000A, id 0 the
    // player) and the reference yaw (0x76000015: the player's yaw for a value of 999 or more,
    // else the value).
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override;
    void onEventStart() override;
    void onEventEnd() override;
    // A battle pushed on the field's layer pauses the field; the last one removed resumes it.
    void onModePushed(int32_t typeId) override;
    void onModePopped(int32_t typeId) override;

    // Destroys the state queue's states, the world and the effect core.
    void releaseCores();

    // While set, the gimmick manager chooses no access target (0 at construction; nothing of the
    // field sets it: a holder for whoever must keep the player from using gimmicks).
    void setGimmickSelectionHold(bool hold) { m_gimmickSelectionHold = hold ? 1 : 0; }
    bool isGimmickSelectionHeld() const { return m_gimmickSelectionHold != 0; }

    // The mode's event flag: set by an event command, cleared by nothing; nothing of the field
    // reads it yet.
    void setEventFlag() { m_eventFlag = 1; }
    bool isEventFlagSet() const { return m_eventFlag != 0; }

    bool isOverlayOpen() const { return m_overlayOpen; }

private:
    void pauseField();
    void resumeField();
    void watchOverlayLayer();

    static inline FMCore* s_instance = nullptr;
    FMMapEntry m_mapEntry;
    int32_t m_pauseCount = 0;
    FMWorld* m_world = nullptr;
    FMEffectCore* m_effectCore = nullptr;
    FMSoundCore* m_soundCore = nullptr;
    FMStateCore m_stateCore;
    FMCameraServices m_cameraServices;
    bool m_startValue = false;
    // Set once event flag 5 has had its extra update pass in the current frame.
    bool m_extraPassUsed = false;
    // Whether the overlay layer held a mode when the field last looked.
    bool m_overlayOpen = false;
    uint8_t m_gimmickSelectionHold = 0;
    uint8_t m_eventFlag = 0;
};
