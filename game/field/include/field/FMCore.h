// The field-map game mode: the mode that owns the field while the player is on a field map. It
// registers itself while it lives and owns the field's state queue.
#pragma once

#include "core/GameModeBase.h"
#include "field/FMCameraServices.h"
#include "field/FMStateCore.h"

class FMEffectCore;

class FMCore : public GameModeBase {
public:
    explicit FMCore(GameModeManager* manager);
    ~FMCore() override;

    // The live field-map mode; null when there is none.
    static FMCore* getInstance() { return s_instance; }
    FMStateCore& getStateCore() { return m_stateCore; }
    FMCameraServices& getCameraServices() { return m_cameraServices; }
    // The field's effect core, made first among the field's cores (null when the heap had no
    // room); the field boot initialises it once the world exists.
    FMEffectCore* getEffectCore() const { return m_effectCore; }

    // The effect core's frame after the state core's.
    bool update(float dt) override;

    // The field answers the position of a field character (0x7600000A, id 0 the player) and the
    // reference yaw (0x76000015: the player's yaw for a value of 999 or more, else the value).
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override;

private:
    static inline FMCore* s_instance = nullptr;
    FMStateCore m_stateCore;
    FMCameraServices m_cameraServices;
    FMEffectCore* m_effectCore = nullptr;
};
