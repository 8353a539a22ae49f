// The field's answers to the field-map camera.
#include "field/FMCameraServices.h"

#include <new>

#include "core/EventManager.h"
#include "core/GameModeManager.h"
#include "data/PadCaptions.h"
#include "field/FMFieldCameraData.h"
#include "field/FMCharacterCore.h"
#include "ambrix/field/AXCollisionScene.h"
#include "field/FMStage.h"
#include "field/FMGlobal.h"
#include "field/FMICharacter.h"
#include "field/FMStateCore.h"
#include "field/FMWorld.h"
#include "save/SystemDataOption.h"

namespace {

// Answers what the field-map camera asks of the running game: characters, collision rays, event
// state, pad input and the player's camera options. Each call reads the current owner afresh and
// keeps nothing between calls. Where a character, stage or event manager is missing, the query
// gives a plain false or zero instead of failing.
constexpr float kFieldStickDeadZone = 0.0f; // the camera shapes its own dead zone

// Looked up on every call, since the mode manager may be absent; callers must check for null.
EventManager* fieldEventManager() {
    GameModeManager* manager = getGameModeManager();
    return manager != nullptr ? manager->getEventManager() : nullptr;
}

} // namespace

FieldCameraData* FMCameraServices::createCameraData(int32_t fieldMapId) {
    // The data loads itself; a map without a file gets empty data (a free camera, no areas).
    return new (std::nothrow) FMFieldCameraData(fieldMapId);
}

bool FMCameraServices::getCharacter(int32_t id, FieldCameraCharacter& out) {
    FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (core == nullptr || id < 0)
        return false;
    // Id 0 stands for the player whatever the player's own character id is; positive ids are
    // searched by character id, and negative ones were refused above.
    FMICharacter* character = id == 0 ? core->getPlayer() : core->findByCharaId(id);
    if (character == nullptr)
        return false;
    out.position = character->getPosition();
    // The tracking point is the character's plain position, with no height added.
    out.trackingPoint = out.position;
    out.hasBrain = character->getBrain() != nullptr;
    out.isGrounded = false;
    return true;
}

float FMCameraServices::getPlayerYaw() {
    FMICharacter* player = FMGlobal::getPlayer();
    return player != nullptr ? player->getRotation().getY() : 0.0f;
}

bool FMCameraServices::castRay(const Vector3& from, const Vector3& direction, float length, int32_t mask,
                               Vector3& hit) {
    const FMStage* stage = FMGlobal::getStage();
    ambrix::AXCollisionScene* scene = stage != nullptr ? stage->collisionScene : nullptr;
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones.
    if (scene == nullptr || !(length > 0.0f))
        return false;
    // The mask passes through uint32_t to stop sign extension: -1 becomes 0xFFFFFFFF, with the
    // upper 32 bits clear, not a mask of 64 set bits.
    const ambrix::AXCollisionHit found =
        scene->castRay(ambrix::AXCollisionRay{from, direction}, length, uint64_t(uint32_t(mask)));
    // On a miss the caller's hit point is left as it was.
    if (found.hit == 0)
        return false;
    hit = found.position;
    return true;
}

bool FMCameraServices::hasEventManager() {
    return fieldEventManager() != nullptr;
}

bool FMCameraServices::isEventRunning() {
    EventManager* events = fieldEventManager();
    // Without an event manager no event counts as running, so the camera is not held back by one.
    return events != nullptr && events->isEventRunning();
}

bool FMCameraServices::isNumberedEventRunning() {
    EventManager* events = fieldEventManager();
    return events != nullptr && events->isNumberedEventRunning();
}

int32_t FMCameraServices::getFieldStateId() {
    // The state core runs free movement whenever it exists here.
    return FMStateCore::getInstance() != nullptr ? 0 : -1;
}

bool FMCameraServices::isButtonHeld(int32_t button) {
    return checkPadButton(button, 0, kCameraCaptionText);
}

bool FMCameraServices::isButtonPressed(int32_t button) {
    return checkPadButton(button, 1, kCameraCaptionText);
}

void FMCameraServices::readCameraStick(float& x, float& y) {
    readRightStick(x, y, kCameraCaptionText, kFieldStickDeadZone);
}

int32_t FMCameraServices::getCameraSpeedOption() {
    return int32_t(SystemDataOption::getCameraSpeed());
}

bool FMCameraServices::isCameraInvertX() {
    return SystemDataOption::getCameraInvertX() != 0;
}

bool FMCameraServices::isCameraInvertY() {
    return SystemDataOption::getCameraInvertY() != 0;
}

// The leading :: picks the free function; without it the method would call itself without end.
int32_t FMCameraServices::getCurrentFieldMapId() { return ::getCurrentFieldMapId(); }
