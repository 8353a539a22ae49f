// The field-map mode's registration.
#include "field/FMCore.h"

#include "camera/PositionTarget.h"
#include "core/GameModeManager.h"
#include "core/GameObjectHeap.h"
#include "field/FMCharacterCore.h"
#include "field/FMEffectCore.h"
#include "field/FMGlobal.h"
#include "field/FMICharacter.h"
#include "ui/SimpleMenuCtrl.h"

namespace {

// The layer the message log opens on over the field.
constexpr int32_t kMessageLogLayer = 2;

// Selection lists take no input while the message log is open over the field.
bool isMessageLogOpen() {
    FMCore* core = FMCore::getInstance();
    // A missing mode or manager counts as a closed log, so lists keep taking input.
    return core != nullptr && core->getManager() != nullptr &&
           core->getManager()->findMode(GAME_MODE_TYPE_MESSAGE_LOG, kMessageLogLayer) != nullptr;
}

} // namespace

FMCore::FMCore(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_FIELDMAP) {
    // The pause query is a plain function with no object of its own; it reaches the mode through
    // getInstance().
    s_instance = this;
    m_effectCore = createGameObject<FMEffectCore>();
    SimpleMenuCtrl::setInputPauseQuery(isMessageLogOpen);
    setFieldCameraServices(&m_cameraServices);
}

FMCore::~FMCore() {
    destroyGameObject(m_effectCore);
    // If a newer FMCore was constructed before this one is destroyed, the registrations belong to
    // that one and have to stay.
    if (s_instance == this) {
        s_instance = nullptr;
        SimpleMenuCtrl::setInputPauseQuery(nullptr);
        // The registered pointer refers to a member of this object and must not outlive it.
        setFieldCameraServices(nullptr);
    }
}

bool FMCore::update(float dt) {
    if (m_effectCore != nullptr)
        m_effectCore->update(dt);
    return GameModeBase::update(dt);
}

namespace {

// Values the reference-yaw query carries from this one on ask for the player's yaw.
constexpr int32_t kReferenceYawPlayer = 999 * 100;

} // namespace

bool FMCore::queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) {
    switch (cmd.getCode()) {
    case kQueryFieldCharacterPosition: {
        FMCharacterCore* core = FMGlobal::getCharacterCore();
        const int32_t id = cmd.getInt(1);
        // Id 0 means the player, a positive id is looked up among the characters, and a negative
        // id finds nobody.
        FMICharacter* character =
            core == nullptr || id < 0 ? nullptr : id == 0 ? core->getPlayer() : core->findByCharaId(id);
        // The result is left untouched here, so the caller must check the return value before
        // reading the position.
        if (character == nullptr)
            return false;
        result.position = character->getPosition();
        return true;
    }
    case kQueryReferenceYaw: {
        const int32_t value = cmd.getInt(1);
        // One argument carries two meanings: from 99900 up it asks for the player's yaw, and below
        // that it is a fixed-point angle to be divided by kEventCmdFixedScale.
        if (value >= kReferenceYawPlayer) {
            FMICharacter* player = FMGlobal::getPlayer();
            // With no player the query still succeeds, with an angle of 0.
            result.angle = player != nullptr ? player->getRotation().getY() : 0.0f;
        } else {
            result.angle = float(value) / kEventCmdFixedScale;
        }
        return true;
    }
    default:
        return GameModeBase::queryEventCommand(cmd, result);
    }
}
