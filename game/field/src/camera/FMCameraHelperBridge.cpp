// The conversation camera's view of the running field.
#include "field/camera/FMCameraHelperBridge.h"

#include "camera/FieldCameraServices.h"
#include "event/Contrast.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/fade/FMStageFades.h"

namespace {

// The joint the shots frame: the characters' heads.
constexpr int32_t kShotJoint = 3;

} // namespace

// ---- the world ----

bool FMCameraHelperBridge::isEventPending() const { return FMWorld::hasPendingEvents(); }

void FMCameraHelperBridge::startContrast(int32_t mode, float seconds) {
    if (FMWorld* world = FMWorld::getInstance())
        world->startContrast(mode, seconds);
}

bool FMCameraHelperBridge::isContrastBusy() {
    FMWorld* world = FMWorld::getInstance();
    return world != nullptr && world->isContrastBusy();
}

// Answers -1 both when there is no world and when the world has no contrast object, so callers
// need no separate check for either case.
int32_t FMCameraHelperBridge::getContrastMode() const {
    const FMWorld* world = FMWorld::getInstance();
    const Contrast* contrast = world != nullptr ? world->getContrast() : nullptr;
    return contrast != nullptr ? contrast->getMode() : -1;
}

// A missing player is answered with the origin; the result carries no other sign that no joint was
// read.
Vector3 FMCameraHelperBridge::getPlayerJoint() const {
    const FMICharacter* player = FMGlobal::getPlayer();
    return player != nullptr ? player->getJointPosition(kShotJoint) : Vector3(0.0f, 0.0f, 0.0f);
}

// The partner is named by chara id and looked up with findByCharaId, which searches the player,
// the enemies and the NPCs but not the objects. An id found in none of them gives the origin.
Vector3 FMCameraHelperBridge::getPartnerJoint(int32_t partner) const {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* character = characters != nullptr ? characters->findByCharaId(partner) : nullptr;
    return character != nullptr ? character->getJointPosition(kShotJoint) : Vector3(0.0f, 0.0f, 0.0f);
}

void FMCameraHelperBridge::setPlayerTalkCamera(bool on) {
    if (FMICharacter* player = FMGlobal::getPlayer())
        player->setTalkCamera(on);
}

// Visibility belongs to the model, not to the character, so the call does nothing while the player
// has no model.
void FMCameraHelperBridge::setPlayerVisible(bool visible) {
    FMICharacter* player = FMGlobal::getPlayer();
    if (Chara* model = player != nullptr ? player->getModel() : nullptr)
        model->setVisible(visible);
}

// Reports just whether something was hit; the hit point is dropped. The mask goes through the
// interface as a signed number, and FMCameraServices::castRay casts it back to unsigned, so its
// bit pattern survives the trip.
bool FMCameraHelperBridge::castRay(const Vector3& from, const Vector3& direction, float length, uint32_t mask) {
    Vector3 hit(0.0f, 0.0f, 0.0f);
    return getFieldCameraServices().castRay(from, direction, length, int32_t(mask), hit);
}

void FMCameraHelperBridge::setCameraReturnFlag(bool on) {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->setCameraReturn(on);
}

// Switches two things together: which rail objects the stage shows, and whether the notices are
// held back.
void FMCameraHelperBridge::setCloseUp(bool closeUp) {
    if (FMStage* stage = FMGlobal::getStage()) {
        if (closeUp)
            stage->getFades().showRailHiddenObjects();
        else
            stage->getFades().showRailShownObjects();
    }
    // Kept outside the stage check, so the notices follow the close-up even when no stage exists.
    if (FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore())
        notices->setSuppressed(closeUp);
}
