// The field's answers to the field-map camera.
#include "field/camera/FMCameraServices.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "camera/CameraCFieldMap.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "data/text/PadCaptions.h"
#include "field/brain/FMBrainBase.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/character/FMCharacterCore.h"
#include "ambrix/field/AXCollisionScene.h"
#include "vxgl/collision/CollisionBody.h"
#include "field/world/FMStage.h"
#include "field/fade/FMStageFades.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/mode/FMFrontState.h"
#include "field/world/FMWorldFacts.h"
#include "save/systemdata/SystemDataOption.h"

namespace {

constexpr float kFieldStickDeadZone = 0.0f; // the camera shapes its own dead zone
// The character point whose height the tracking-y camera data follows (the body point).
constexpr int32_t kTrackingPoint = 2;

// Null when there is no game mode manager. The event queries below turn that null into false, so a
// missing manager reads as no event running.
EventManager* fieldEventManager() {
    GameModeManager* manager = getGameModeManager();
    return manager != nullptr ? manager->getEventManager() : nullptr;
}

} // namespace

// ---- the talk camera over the field-map controller ----

void FMFieldMapTalkCamera::bind(CameraCFieldMap* controller) {
    // Null unbinds. The other methods test the controller before using it, so an unbound talk
    // camera answers with the origin, 0 or -1 and ignores the setters.
    m_controller = controller;
    // Seeds the held target with the controller's current base point, so getTargetPosition has a
    // sensible value if the controller has no target id at this moment.
    if (controller != nullptr)
        m_heldTarget = controller->getBasePoint();
}

Vector3 FMFieldMapTalkCamera::getEye() {
    Vector3 p(0.0f, 0.0f, 0.0f);
    return m_controller != nullptr ? m_controller->getPoint(p, kCameraPointEye) : p;
}

Vector3 FMFieldMapTalkCamera::getTarget() {
    Vector3 p(0.0f, 0.0f, 0.0f);
    return m_controller != nullptr ? m_controller->getPoint(p, kCameraPointTarget) : p;
}

float FMFieldMapTalkCamera::getDistance() { return m_controller != nullptr ? m_controller->getDistance() : 0.0f; }

// -1 means that no character is followed; an unbound talk camera gives the same answer.
int32_t FMFieldMapTalkCamera::getTargetId() { return m_controller != nullptr ? m_controller->getTargetId() : -1; }

void FMFieldMapTalkCamera::setTargetId(int32_t id) {
    if (m_controller == nullptr)
        return;
    // On release the base point is captured before the controller loses its target, because
    // getTargetPosition returns the held copy from then on. A second -1 in a row is not a release
    // and leaves the copy as it was.
    if (id == -1 && m_controller->getTargetId() != -1)
        m_heldTarget = m_controller->getBasePoint();
    m_controller->setTargetId(id, 0);
}

void FMFieldMapTalkCamera::setControlFlag(bool on) {
    if (m_controller != nullptr)
        setFieldCameraControl(*m_controller, on);
}

// While a target id is set this is the live base point; once the id is -1 it is the point held by
// setTargetId or bind.
Vector3 FMFieldMapTalkCamera::getTargetPosition() {
    if (m_controller == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    return m_controller->getTargetId() == -1 ? m_heldTarget : m_controller->getBasePoint();
}

// Eye and target are offsets from the followed position, not world positions. With the followed
// point at (100, 0, 0), an eye of (0, 50, 200) is placed at (100, 50, 200). distance, raisePitch
// and pitchLimit are passed on unchanged.
void FMFieldMapTalkCamera::setEyeAndTarget(const Vector3& eye, const Vector3& target, float distance, bool raisePitch,
                                           float pitchLimit) {
    if (m_controller == nullptr)
        return;
    const Vector3 followed = getTargetPosition();
    m_controller->placeView(followed + eye, followed + target, distance, raisePitch, pitchLimit);
}

// ---- the field's services ----

FieldCameraData* FMCameraServices::createCameraData(int32_t fieldMapId) {
    // The data loads itself; a map without a file gets empty data (a free camera, no areas).
    return new (std::nothrow) FMFieldCameraData(fieldMapId);
}

// Fills out only on success: a missing core, a negative id or an unknown character returns false
// and leaves it untouched.
bool FMCameraServices::getCharacter(int32_t id, FieldCameraCharacter& out) {
    FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (core == nullptr || id < 0)
        return false;
    // Id 0 means the player, whatever chara id the player's character carries. Other ids go
    // through findByCharaId, which does not search the objects.
    FMICharacter* character = id == 0 ? core->getPlayer() : core->findByCharaId(id);
    if (character == nullptr)
        return false;
    out.position = character->getPosition();
    out.trackingPoint = character->getJointPosition(kTrackingPoint);
    // A brain is optional. Without one the character is reported as not in the air, and hasBrain
    // lets the caller tell that apart from a brain that says so.
    const FMBrainBase* brain = character->getBrain();
    out.hasBrain = brain != nullptr;
    out.isInAir = brain != nullptr && brain->isInAir();
    return true;
}

float FMCameraServices::getPlayerYaw() {
    FMICharacter* player = FMGlobal::getPlayer();
    return player != nullptr ? player->getRotation().getY() : 0.0f;
}

// The mask becomes unsigned here so that castStageRay widens it to 64 bits with zeros: -134 turns
// into 0xFFFFFF7A with the upper half clear. The probe's mask is widened differently, see
// currentProbe.
bool FMCameraServices::castRay(const Vector3& from, const Vector3& direction, float length, int32_t mask,
                               Vector3& hit) {
    return castStageRay(from, direction, length, uint32_t(mask), hit);
}

bool FMCameraServices::castStageRay(const Vector3& from, const Vector3& direction, float length, uint32_t mask,
                                    Vector3& hit) {
    const FMStage* stage = FMGlobal::getStage();
    ambrix::AXCollisionScene* scene = stage != nullptr ? stage->collisionScene : nullptr;
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones.
    if (scene == nullptr || !(length > 0.0f))
        return false;
    const ambrix::AXCollisionHit found = scene->castRay(ambrix::AXCollisionRay{from, direction}, length, uint64_t(mask));
    // hit is assigned only after this check, so a miss leaves the caller's value alone.
    if (found.hit == 0)
        return false;
    hit = found.position;
    return true;
}

// Every probe method reaches the body through here. The wanted size, group, mask and enabled state
// are kept in members, so when the stage brings a new collision scene the next call builds a
// matching body in it. Null means that no probe is wanted, there is no scene or the body could not
// be made.
ambrix::AXCollisionBody* FMCameraServices::currentProbe() {
    if (!m_probeWanted)
        return nullptr;
    const FMStage* stage = FMGlobal::getStage();
    ambrix::AXCollisionScene* scene = stage != nullptr ? stage->collisionScene : nullptr;
    if (scene == nullptr)
        return nullptr;
    // m_probe may point to a freed body, so it is compared as an address and not used until the
    // current scene's list is seen to contain it.
    if (m_probe != nullptr && scene == m_probeScene) {
        // The scene releases its bodies with itself: a body it no longer lists is gone.
        const auto& bodies = scene->getMovingBodies();
        if (std::find(bodies.begin(), bodies.end(), m_probe) != bodies.end())
            return m_probe;
    }
    // The scene is remembered with the body because destroyProbe removes the body from
    // m_probeScene. If creation fails, m_probe is null and the next call tries again.
    m_probeScene = scene;
    m_probe = scene->createCameraBody(m_probeSize);
    if (m_probe == nullptr)
        return nullptr;
    // The probe is placed by its centre, not by feet below a capsule.
    m_probe->setOffset(Vector3(0.0f, 0.0f, 0.0f));
    // A mask lists the groups a body ignores: -134 ignores every group but the camera rays' 133.
    m_probe->setGroup(uint64_t(int64_t(m_probeGroup)));
    // The value is widened as a signed number first, so a negative mask fills the upper 32 bits
    // with ones and the groups above 31 are ignored too. A direct cast from uint32_t would leave
    // those bits clear.
    m_probe->setMask(uint64_t(int64_t(m_probeMask)));
    // setProbeEnabled may have switched off an earlier body, or run while no scene existed; a new
    // body has to take that state over.
    if (!m_probeEnabled)
        m_probe->disable();
    return m_probe;
}

bool FMCameraServices::createProbe(float size, int32_t group, int32_t mask) {
    // The settings are stored before currentProbe is called, because that is where a new body
    // reads them.
    m_probeWanted = true;
    m_probeSize = size;
    m_probeGroup = group;
    m_probeMask = mask;
    m_probeEnabled = true;
    if (currentProbe() != nullptr)
        return true;
    // Withdraws the request after a failure, so later probe calls do not create a body the caller
    // was told it does not have.
    m_probeWanted = false;
    return false;
}

// Goes through currentProbe rather than m_probe, so a body that went away with its scene is not
// removed a second time.
void FMCameraServices::destroyProbe() {
    ambrix::AXCollisionBody* probe = currentProbe();
    if (probe != nullptr)
        m_probeScene->removeObject(probe);
    m_probeWanted = false;
    m_probe = nullptr;
    m_probeScene = nullptr;
}

void FMCameraServices::setProbeEnabled(bool enabled) {
    // Stored before the lookup, so a body created by this very call, or by a later one, starts in
    // the requested state.
    m_probeEnabled = enabled;
    if (ambrix::AXCollisionBody* probe = currentProbe())
        enabled ? probe->enable() : probe->disable();
}

// Puts the probe at centre, runs one collision step and returns where the body ended up. Without a
// probe the centre comes back unchanged, so the caller can use the result either way.
Vector3 FMCameraServices::pushProbe(const Vector3& centre, const Vector3& size) {
    ambrix::AXCollisionBody* probe = currentProbe();
    vxgl::CCollisionBody* body = probe != nullptr ? probe->getMovingBody() : nullptr;
    if (body == nullptr)
        return centre;
    // The size is applied as the body's scale on each call, so the probe can change shape from one
    // push to the next.
    body->setScale(vxgl::CollVector(size.getX(), size.getY(), size.getZ(), 0.0f));
    probe->setPosition(centre);
    // The move vector is cleared so that a difference between centre and the returned position
    // comes from the step itself and not from leftover motion.
    probe->setMoveVector(Vector3(0.0f, 0.0f, 0.0f));
    probe->stepBody(false);
    return probe->getPosition();
}

void FMCameraServices::moveProbe(const Vector3& position) {
    if (ambrix::AXCollisionBody* probe = currentProbe())
        probe->setPosition(position);
}

// Also the path for taking a controller away: null unbinds the talk camera, and the helper is then
// given the result of getRegisteredTalkCamera again. Binding comes first, so the helper is updated
// after the change.
void FMCameraServices::registerFieldCamera(CameraCFieldMap* controller) {
    m_talkCamera.bind(controller);
    if (FMCameraHelper* helper = FMGlobal::getCameraHelper())
        helper->setController(getRegisteredTalkCamera());
}

// Only the controller that is bound now can unregister. If a second controller has registered in
// the meantime, the late call of the first one is ignored and does not disconnect its successor.
void FMCameraServices::unregisterFieldCamera(CameraCFieldMap* controller) {
    if (controller == nullptr || m_talkCamera.getBound() != controller)
        return;
    registerFieldCamera(nullptr);
}

void FMCameraServices::refreshHiddenObjects() {
    if (FMStage* stage = FMGlobal::getStage())
        stage->getFades().enterRailView(true);
}

bool FMCameraServices::hasEventManager() {
    return fieldEventManager() != nullptr;
}

bool FMCameraServices::isEventRunning() {
    EventManager* events = fieldEventManager();
    return events != nullptr && events->isEventRunning();
}

bool FMCameraServices::isNumberedEventRunning() {
    EventManager* events = fieldEventManager();
    return events != nullptr && events->isNumberedEventRunning();
}

int32_t FMCameraServices::getFieldStateId() {
    return FMFrontState::getId();
}

bool FMCameraServices::isButtonHeld(int32_t button) {
    // The distance buttons are read without a caption: the button help keeps what other screens
    // of the field give those buttons.
    return checkPadButton(button, 0, -1);
}

// Differs from isButtonHeld in the query kind, 1 instead of 0, and in passing the camera caption
// for the button help.
bool FMCameraServices::isButtonPressed(int32_t button) {
    return checkPadButton(button, 1, kCameraCaptionText);
}

// The same press query as isButtonPressed, but with -1 in place of a caption, so the button help
// is left as it is.
bool FMCameraServices::isButtonPressedQuietly(int32_t button) {
    return checkPadButton(button, 1, -1);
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

// The leading :: selects the free function. Without it the name would resolve to this method,
// which would call itself without end.
int32_t FMCameraServices::getCurrentFieldMapId() { return ::getCurrentFieldMapId(); }
