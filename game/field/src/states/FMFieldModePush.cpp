// Full-screen modes opened from the field.
#include "field/states/FMFieldModePush.h"

#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "field/mode/FMCore.h"
#include "field/world/FMWorld.h"
#include "field/sound/FMSoundCore.h"
#include "vxgl/system/Log.h"

namespace fmstates {

// Also false when there is no field mode or it has no manager, so false does not prove that the
// type was looked for.
bool isFieldModeOpen(int32_t type) {
    const FMCore* mode = FMCore::getInstance();
    const GameModeManager* manager = mode != nullptr ? mode->getManager() : nullptr;
    return manager != nullptr && manager->findMode(type, 0) != nullptr;
}

// The cast to IGameMode comes before the conversion to a number because a base can lie at another
// address than the object. Whoever turns the value back must read it as an IGameMode pointer.
int64_t callingFieldMode() {
    FMCore* mode = FMCore::getInstance();
    return mode != nullptr ? int64_t(reinterpret_cast<intptr_t>(static_cast<IGameMode*>(mode))) : 0;
}

bool pushFieldMode(const GAMEMODE_CREATE_DATA& data, const char* what) {
    FMCore* mode = FMCore::getInstance();
    if (mode == nullptr || mode->getManager() == nullptr) {
        debugPrintf("field: %s not opened (no field mode)\n", what);
        return false;
    }
    mode->pushMode(0, data);
    // The push is only a request until it is flushed. Flushing here lets isFieldModeOpen below
    // tell at once whether the mode was built.
    mode->flushRequests();
    if (FMSoundCore* sound = FMSoundCore::getInstance())
        sound->setActive(false, false);
    if (!isFieldModeOpen(data.m_type)) {
        debugPrintf("field: %s could not be built (mode %d)\n", what, data.m_type);
        return false;
    }
    return true;
}

void drawFieldWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

} // namespace fmstates
