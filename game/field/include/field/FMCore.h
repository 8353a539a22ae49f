// The field-map game mode: the mode that owns the field while the player is on a field map. It
// registers itself while it lives and owns the field's state queue.
#pragma once

#include "core/GameModeBase.h"
#include "field/FMStateCore.h"

class FMCore : public GameModeBase {
public:
    explicit FMCore(GameModeManager* manager);
    ~FMCore() override;

    // The live field-map mode; null when there is none.
    static FMCore* getInstance() { return s_instance; }
    FMStateCore& getStateCore() { return m_stateCore; }

private:
    static inline FMCore* s_instance = nullptr;
    FMStateCore m_stateCore;
};
