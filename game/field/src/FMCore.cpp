// The field-map mode's registration.
#include "field/FMCore.h"

#include "core/GameModeManager.h"
#include "ui/SimpleMenuCtrl.h"

namespace {

// The layer the message log opens on over the field.
constexpr int32_t kMessageLogLayer = 2;

// Selection lists take no input while the message log is open over the field.
bool isMessageLogOpen() {
    FMCore* core = FMCore::getInstance();
    return core != nullptr && core->getManager() != nullptr &&
           core->getManager()->findMode(GAME_MODE_TYPE_MESSAGE_LOG, kMessageLogLayer) != nullptr;
}

} // namespace

FMCore::FMCore(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_FIELDMAP) {
    s_instance = this;
    SimpleMenuCtrl::setInputPauseQuery(isMessageLogOpen);
}

FMCore::~FMCore() {
    if (s_instance == this) {
        s_instance = nullptr;
        SimpleMenuCtrl::setInputPauseQuery(nullptr);
    }
}
