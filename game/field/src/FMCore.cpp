// The field-map mode's registration.
#include "field/FMCore.h"

FMCore::FMCore(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_FIELDMAP) { s_instance = this; }

FMCore::~FMCore() {
    if (s_instance == this)
        s_instance = nullptr;
}
