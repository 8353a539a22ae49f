// Field character: the frame steps (brain, collision and ground following, fade and alpha, motion
// queue and animation), the distance fade, the brain and model life, motions, placement, looks and
// field queries.
#include "field/character/FMICharacter.h"

#include "field/character/FMCharacterEvent.h"
#include <chrono>
#include <cmath>
#include <thread>
#include <map>

#include "ambrix/core/Framework.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXField.h"
#include "vxgl/collision/CollisionObject.h"
#include "camera/Camera.h"
#include "camera/FieldCameraServices.h"
#include "camera/Movers.h"
#include "core/gamemode/CurrentModeShortcuts.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterEvent.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataNpcTables.h"
#include "field/character/FMElementHelper.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayerOutfit.h"
#include "field/world/FMWorldFacts.h"
#include "field/world/FMStage.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Random.h"

namespace {

// Characters are made and destroyed on the game thread only, so the registry takes no lock. An
// ordered map keeps no storage once its last character is gone.
std::map<uint32_t, FMICharacter*>& liveCharacters() {
    static std::map<uint32_t, FMICharacter*> characters;
    return characters;
}
// Incremented before use, so the first character gets serial 1.
uint32_t g_lastSerial = 0;

// The brains are the field mode's to make: until it installs its maker, no character has one.
FMICharacter::BrainFactory g_brainFactory = nullptr;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
// How far the collision line is raised above the feet, in field units.
constexpr float kCollisionLineHeight = 60.0f;
// The reach of the pre-collision test: distance in field units and half-angle in degrees.
constexpr float kPreCollisionDistance = 120.0f;
constexpr float kPreCollisionHalfAngleDegrees = 35.0f;
// What stopMovePosition plays.
constexpr int32_t kStopMotion = 0;
constexpr float kStopMotionBlend = 0.5f;
// Rays of the characters.
constexpr float kCharacterRayLength = 100000.0f;
constexpr float kGroundRayLength = 5000.0f;
constexpr float kGroundRayRaise = 1000.0f;
constexpr float kLineHeight = 50.0f;
// Ground following: a hit this far above the feet counts as ground already stood on; the slope
// lift never passes kMaxSlopeLift; an enemy body pushes a character off at this speed.
constexpr float kGroundAboveFeet = 20.0f;
constexpr float kMaxSlopeLift = 10.0f;
constexpr float kSlideSpeed = 200.0f;
constexpr float kSlideEpsilon = 0.0011920929f;
// The distance fade: the near margin, the far margin and the far hysteresis (squared units),
// the fade times and the least alpha a fading model keeps.
constexpr float kNearMargin = 40.0f;
constexpr float kFarMargin = 100.0f;
constexpr float kFarHysteresis = 90000.0f;
constexpr float kNearFadeSeconds = 0.001f;
constexpr float kFarFadeSeconds = 0.2f;
constexpr float kLeastAlpha = 0.001f;
// The colour a model attached without its colour starts from, and the fade to white.
constexpr float kAttachGrey = 0.3f;
constexpr float kAttachFadeSeconds = 0.2f;
// finalize waits at most this long for a model that the loading thread is making.
constexpr auto kAttachWaitLimit = std::chrono::seconds(5);
// The access test: reach and half-angle; the access table's one row.
constexpr float kAccessDistance = 100.0f;
constexpr float kAccessHalfAngleDegrees = 75.0f;
constexpr int32_t kAccessIconKind = 0;
constexpr int32_t kAccessButton = 1;
constexpr int32_t kAccessCaption = 0x400035;
// The field variation of a character in the other world.
// The form kind of a character database record that marks the other-world form.
constexpr int32_t kOtherWorldForm = 3;

// Brings an angle into the range from -pi up to, but not including, pi. For 4.0: 4.0 + pi is
// 7.1416, the remainder by a full turn is 0.8584, and taking pi off gives -2.2832.
float wrapAngle(float a) {
    a = std::fmod(a + kPi, kTwoPi);
    // fmod keeps the sign of its input, so a negative remainder is lifted by one turn before pi is
    // taken off.
    if (a < 0.0f)
        a += kTwoPi;
    return a - kPi;
}

// The target moved by a full turn towards the start when the two lie more than half a turn apart.
float shortWay(float start, float target) {
    // From 3.0 to -3.0 the plain difference is 6 radians; the target becomes 3.2832 and the turn
    // only 0.2832. At most one full turn is added or taken off.
    if (target - start > kPi)
        return target - kTwoPi;
    if (start - target > kPi)
        return target + kTwoPi;
    return target;
}

bool isNotANumber(const Vector3& v) { return std::isnan(v.getX()) || std::isnan(v.getY()) || std::isnan(v.getZ()); }

// Leaves height out, so the camera's height above a character does not count towards the view and
// access distances. The result is squared and must be compared with squared limits.
float horizontalDistanceSquared(const Vector3& a, const Vector3& b) {
    const float dx = a.getX() - b.getX();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dz * dz;
}

// The facing of a y rotation: the z axis turned about y.
Vector3 facingOf(float yaw) { return Vector3(std::sin(yaw), 0.0f, std::cos(yaw)); }

} // namespace

// Uses the character id as the tag too; the two middle numbers are ignored here.
FMICharacter::FMICharacter(int32_t charaId, int32_t a, int32_t b, int32_t modelOption)
    : m_serial(++g_lastSerial), m_tag(charaId), m_charaId(charaId), m_modelOption(modelOption) {
    (void)a;
    (void)b;
    initFields();
}

FMICharacter::FMICharacter(int32_t tag, int32_t charaId) : m_serial(++g_lastSerial), m_tag(tag), m_charaId(charaId) {
    initFields();
}

// Shared by both constructors. The event executor keeps a plain pointer to this character and is
// owned by it, and the fade starts fully visible.
void FMICharacter::initFields() {
    m_eventExec = std::make_unique<FMCharacterEvent>(this);
    m_position = Vector3(0.0f, 0.0f, 0.0f);
    m_rotation = Vector3(0.0f, 0.0f, 0.0f);
    m_scale = Vector3(1.0f, 1.0f, 1.0f);
    m_fallVelocity = Vector3(0.0f, 0.0f, 0.0f);
    m_fadeMove.start(1.0f, 1.0f, 0.0f);
    liveCharacters()[m_serial] = this;
}

FMICharacter::~FMICharacter() {
    // Leaves the registry first, so findBySerial no longer answers a character that is being taken
    // apart.
    liveCharacters().erase(m_serial);
    // An icon closing after its character has gone must not reach back to it.
    // Icons shown for it under another key (an NPC's talk icon) are let go as well.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        if (m_iconKey != -1)
            advertise->removeCharacterIcon(m_iconKey);
        advertise->releaseCharacter(this);
    }
    releaseCollisionBody();
    // Only a model this character created is destroyed; one handed in through setModel stays with
    // its giver.
    if (m_ownsModel && m_model != nullptr)
        destroyChara(m_model);
}

void FMICharacter::setBrainFactory(BrainFactory factory) { g_brainFactory = factory; }

// Lets a holder keep a number instead of a pointer: once the character is destroyed, its serial
// answers null.
FMICharacter* FMICharacter::findBySerial(uint32_t serial) {
    auto found = liveCharacters().find(serial);
    return found != liveCharacters().end() ? found->second : nullptr;
}

ambrix::AXCollisionScene* FMICharacter::getCollisionScene() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->collisionScene : nullptr;
}

// True while an event runs or the field camera has a map controller. The frame steps use it to
// keep characters going that are out of view.
bool FMICharacter::isEventTest() {
    if (isEventRunning())
        return true;
    const FMFieldCamera* camera = FMGlobal::getFieldCamera();
    return camera != nullptr && camera->getFieldMapController() != nullptr;
}

// ---- parts ----

void FMICharacter::setModel(Chara* model) {
    // Destroys the old model only if it was this character's own and is not the very model being
    // set again.
    if (m_ownsModel && m_model != nullptr && m_model != model)
        destroyChara(m_model);
    m_ownsModel = false;
    m_model = model;
    if (m_model == nullptr)
        return;
    // A model handed in is numbered by character id, whereas createModel gives its model an
    // instance number; getMapSymbol answers whichever was stored.
    m_model->getFieldId() = m_charaId;
    // Field characters turn their heads by their own rules, not by a look-at.
    m_model->clearLook();
    // The model counts as attached and ready from here, so the frame steps do not load it again.
    m_attached.store(true);
    m_modelReady = true;
}

// ---- life and frame ----

void FMICharacter::initialize() { m_motionQueue.clear(); }

// The id is reset to -1 after stopping, so a second call does nothing.
void FMICharacter::stopRunningSound() {
    if (m_seId != -1) {
        SoundUtil::stopSe(m_seId);
        m_seId = -1;
    }
}

void FMICharacter::finalize() {
    stopRunningSound();
    if (m_asyncLoading.load()) {
        // The loading thread attaches the model; a quit request or a thread that never finishes
        // must not hang the game thread.
        const auto deadline = std::chrono::steady_clock::now() + kAttachWaitLimit;
        // Polls once a millisecond until the model is attached, the time limit passes or the
        // framework asks to quit.
        while (!m_attached.load() && std::chrono::steady_clock::now() < deadline) {
            const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
            if (framework != nullptr && framework->isQuitRequested())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (m_model != nullptr)
        releaseModel();
}

// First of the three frame steps. It decides through m_updating whether update and postUpdate do
// anything this frame, then lets the brain think. A character whose model is missing or still
// loading sits the frame out.
bool FMICharacter::preUpdate(float dt) {
    m_updating.store(true);
    if (!m_modelReady) {
        if (m_model != nullptr && m_model->isLoaded())
            attachToScene(false);
        else
            m_updating.store(false);
    }
    // A model whose drawing is switched off stops its character, except for the player, who goes
    // on updating.
    if (!m_updating.load() || (!isPlayer() && m_model != nullptr && !m_model->m_drawEnabled))
        return false;
    m_busy.store(true);
    m_brainMoved.store(false);
    if (m_brain != nullptr) {
        m_brain->update(dt);
        // This version marks the brain as moved after each brain update; preUpdateTracked compares
        // positions instead.
        m_brainMoved.store(true);
    }
    m_busy.store(false);
    return true;
}

// Like preUpdate, but notes whether the brain's position or rotation really changed, so that
// update and postUpdateAnimated can skip copying the position of a character that stands still.
bool FMICharacter::preUpdateTracked(float dt) {
    m_updating.store(true);
    // Clears m_updating on the frame in which the model becomes ready, so the brain first runs on
    // the next one.
    checkModelReady();
    if (!m_updating.load() || (!m_inView && !isEventTest()))
        return false;
    if (m_brain != nullptr) {
        // Position and rotation are copied before the brain runs, as the comparison below needs
        // the old values.
        const Vector3 position = m_brain->getPosition();
        const Vector3 rotation = m_brain->getRotation();
        m_brain->update(dt);
        const Vector3 movedTo = m_brain->getPosition();
        const Vector3 turnedTo = m_brain->getRotation();
        bool moved = false;
        // The comparison is exact: the smallest change on one axis counts as movement.
        for (int i = 0; i < 3; ++i)
            moved = moved || movedTo[i] != position[i] || turnedTo[i] != rotation[i];
        m_brainMoved.store(moved);
    }
    return true;
}

// Second frame step: moves the character to where its brain wants it, either through the collision
// body or directly, then advances the fades. fellOut may be null; it is set when the character has
// been without ground for too long.
bool FMICharacter::update(float dt, bool* fellOut) {
    // The old state is saved because the flag is cleared next, and the collision step has to earn
    // it again each frame.
    const bool wasGrounded = m_grounded;
    m_grounded = false;
    if (!m_updating.load() || (!isPlayer() && !m_inView && !isEventTest()))
        return false;
    if (m_brain == nullptr)
        return true;
    // Skipping collision works for a single update: the flag is cleared right after it has been
    // read.
    const bool collide = m_collisionEnabled && m_collisionSync && !m_skipCollisionOnce && m_collisionBody != nullptr;
    m_skipCollisionOnce = false;
    if (collide) {
        collisionStep(dt, wasGrounded, fellOut);
    } else if (m_brainMoved.load()) {
        // Without a collision step the brain's position goes straight to the model, and the body
        // is carried along so that it is in place when collision resumes.
        m_position = m_brain->getPosition();
        if (m_model != nullptr)
            m_model->setPosition(m_position);
        if (m_collisionBody != nullptr)
            m_collisionBody->setPosition(m_position);
    }
    // Under the event brain the model is turned by its own curves, and copying the brain's values
    // here would overwrite them.
    if (m_model != nullptr && m_brain->getKind() != BRAIN_MODE_EVENT) {
        m_model->setRotation(m_brain->getRotation());
        m_model->setScale(m_brain->getScale());
    }
    // Writes the alpha only while the distance fade is moving, and never lower than kLeastAlpha.
    if (m_fadeMove.update(dt) != kMoveIdle)
        applyModelColorAlpha(std::max(m_fadeMove.getValue(), kLeastAlpha));
    // Applied after the distance fade, so a requested alpha wins on frames where both are running.
    m_alphaCurve.update(dt);
    if (m_alphaCurve.isPlaying())
        applyModelColorAlpha(std::max(m_alphaCurve.getValue(), kLeastAlpha));
    return true;
}

// Steps the body by the move vector set just before. If the result is not a number, the body
// returns to the character's last stored position, so the bad value does not spread to model and
// brain.
void FMICharacter::applyBodyMove() {
    if (m_collisionBody == nullptr || !m_collisionBody->isRegistered())
        return;
    m_collisionBody->stepBody(true);
    if (isNotANumber(m_collisionBody->getPosition()))
        m_collisionBody->setPosition(m_position);
}

// The bits must equal the enemy group exactly; a body that carries other group bits besides is not
// counted.
bool FMICharacter::isEnemyGroup(const ambrix::AXCollisionHit& hit) const {
    return hit.object != nullptr && hit.object->getGroupBits() == kEnemyBodyGroup;
}

// Moves the body by the brain's step and settles it on the ground. Only the body is moved here;
// postUpdateAnimated later copies its place to the character, the model and the brain.
void FMICharacter::collisionStep(float dt, bool wasGrounded, bool* fellOut) {
    ambrix::AXCollisionBody* body = m_collisionBody;
    const Vector3 move = m_brain->getMoveDelta();
    bool moved = false;
    // A jump: the brain says it is in the air and the character has not lost its ground by walking
    // off it. The brain's own move is applied first and the rise or fall second, as separate body
    // steps.
    if (m_brain->isInAir() && !m_airborne) {
        body->setMoveVector(move);
        applyBodyMove();
        const Vector3 halfFall(0.0f, kFallRate, 0.0f);
        Vector3 displacement = (m_fallVelocity - halfFall * dt) * dt;
        // The height is worked out in metres and turned into field units here.
        displacement.y() *= 100.0f;
        body->setMoveVector(displacement);
        // Lowered only after the displacement was taken, so this frame moves with the velocity it
        // began with.
        m_fallVelocity = m_fallVelocity - Vector3(0.0f, kGravity, 0.0f) * dt;
        applyBodyMove();
        // On the way down, the body's ground contact ends the jump.
        m_grounded = m_fallVelocity.getY() <= 0.0f && body->isGrounded();
        return;
    }
    body->setMoveVector(move);
    const bool anyMove = move.getX() != 0.0f || move.getY() != 0.0f || move.getZ() != 0.0f;
    // A body that stands still on the ground is not stepped. One without contact, or not grounded
    // last frame, is stepped even with a zero move so that its contact is refreshed.
    if (anyMove || !body->isGrounded() || !wasGrounded) {
        applyBodyMove();
        moved = true;
    }
    // Without ground following m_grounded stays false here; isLanded then relies on the body's own
    // contact.
    if (!m_groundFollow)
        return;
    const Vector3 centre = body->getPosition();
    const Vector3 offset = body->getOffset();
    const float feet = centre.getY() + offset.getY();
    ambrix::AXCollisionHit hit;
    // Starts as far on the other side of the centre as the feet lie from it. With a centre at 50
    // and an offset of -50 the feet are at 0 and the ray starts at 100, so ground slightly above
    // the feet is found too.
    const ambrix::AXCollisionRay ray{Vector3(centre.getX(), centre.getY() - offset.getY(), centre.getZ()),
                                     Vector3(0.0f, -1.0f, 0.0f)};
    // No ground below: the character is falling. The time is counted only for a caller that passed
    // fellOut, and the flag is raised once it reaches kFellOutSeconds.
    if (!castRay(ray, hit) || hit.hit == 0) {
        m_airborne = true;
        if (fellOut != nullptr) {
            m_airborneTime += dt;
            if (m_airborneTime >= kFellOutSeconds)
                *fellOut = true;
        }
        return;
    }
    // With the feet at 100 and a hit at 130, the hit lies more than 20 above them. The character
    // counts as standing where it is and is not pulled up onto that surface.
    if (feet < hit.position.getY() - kGroundAboveFeet) {
        m_grounded = true;
        m_airborne = false;
        return;
    }
    m_airborne = false;
    const Vector3& n = hit.normal;
    // The angle between the surface normal and straight up, in radians: a normal of (0.5, 0.866,
    // 0) gives 30 degrees.
    const float slope = n.getY() == 1.0f ? 0.0f
                                         : std::atan2(std::sqrt(n.getX() * n.getX() + n.getZ() * n.getZ()), n.getY());
    float ground = hit.position.getY();
    // A rounded body touches a slope beside its lowest point, so its feet must sit a little above
    // the hit. A radius of 30 on 30 degrees lifts by 30 * 0.134 / 0.866, about 4.6; at 45 degrees
    // the 12.4 is cut to 10. Slopes over the limit get no lift.
    if (slope > 0.0f && slope <= m_maxSlopeAngle) {
        const float c = std::cos(slope);
        ground += std::min(m_collisionRadius * (1.0f - c) / c, kMaxSlopeLift);
    }
    const float fallStep = kFallRate * dt * 100.0f;
    // The body snaps to the ground when this frame's fall would reach it: feet at 105 over ground
    // at 100 need a step greater than 5. Feet slightly below the ground give a negative gap and
    // are raised onto it.
    if (fallStep > feet - ground) {
        body->setPosition(Vector3(centre.getX(), ground, centre.getZ()));
        m_grounded = true;
        if (isEnemyGroup(hit)) {
            // A character does not stand on an enemy: it slides off it.
            m_grounded = false;
            // The horizontal part of the normal points down the slope and gives the slide
            // direction. On a nearly level top it is too short to normalise, so the z axis is used
            // instead.
            Vector3 side(n.getX(), 0.0f, n.getZ());
            if (std::fabs(side.getX()) <= kSlideEpsilon && std::fabs(side.getZ()) <= kSlideEpsilon)
                side = Vector3(0.0f, 0.0f, 1.0f);
            else
                side = side * (1.0f / side.length());
            // At 200 units a second, a frame of 0.02 s pushes the character 4 units.
            body->setMoveVector(side * (kSlideSpeed * dt));
            // A body that was not stepped this frame is stepped with a zero move on ground over
            // the slope limit, and such ground does not count as standing.
            applyBodyMove();
        } else if (!moved && slope > m_maxSlopeAngle) {
            body->setMoveVector(Vector3(0.0f, 0.0f, 0.0f));
            applyBodyMove();
            m_grounded = false;
        }
    } else {
        // Still above the ground: the body sinks by half the fall step and stays ungrounded, so
        // the next frame steps it again even without a move.
        body->translate(Vector3(0.0f, -fallStep * 0.5f, 0.0f));
    }
}

// Reads the model's colour and changes only the alpha, so a tint set elsewhere survives a fade.
void FMICharacter::applyModelColorAlpha(float alpha) {
    if (m_model == nullptr)
        return;
    Vector4 color = m_model->getColor();
    color[3] = alpha;
    m_model->setColor(color);
}

bool FMICharacter::postUpdate(float dt) { return postUpdateAnimated(dt, dt); }

// Last frame step: takes over the body's final place, starts a queued motion and animates the
// model. The second time lets the animation run at its own pace. A character out of view returns
// true with nothing done.
bool FMICharacter::postUpdateAnimated(float dt, float animationDt) {
    if (!m_updating.load() || m_model == nullptr)
        return false;
    if (!isPlayer() && !m_inView && !isEventTest())
        return true;
    if (m_collisionEnabled && m_collisionSync && m_brainMoved.load() && m_collisionBody != nullptr) {
        const Vector3 feet = m_collisionBody->getPosition() + m_collisionBody->getOffset();
        // The body's position plus its offset is the point at the feet. Character, model and brain
        // all take it, so the brain's next step starts from where collision really let the
        // character go.
        m_position = feet;
        m_model->setPosition(feet);
        if (m_brain != nullptr)
            m_brain->syncPosition(feet);
    }
    if (!m_motionQueue.empty() && m_model->isMotionEnd()) {
        // Copied out because the erase would invalidate a reference. The queue plays through
        // playMotionIfChanged, since setMotion refuses unforced calls while the queue is busy and
        // a forced call would clear the rest of it.
        const FMMotionRequest next = m_motionQueue.front();
        m_motionQueue.erase(m_motionQueue.begin());
        playMotionIfChanged(next.motion, next.sub, next.blend, next.loop != 0);
    }
    m_model->footstepOverride = -1;
    m_model->animateIfActive(animationDt);
    // Cloth and swing bones follow the frame's motion, blown by the field's gust (none without a
    // stage field or its gust).
    const FMStage* stage = FMGlobal::getStage();
    ambrix::AXField* field = stage != nullptr ? stage->getField() : nullptr;
    // Runs after the animation, since it works from the pose of this frame.
    m_model->updatePhysics(field != nullptr ? field->getGust().getWindSource() : nullptr);
    lateUpdate(dt);
    return true;
}

void FMICharacter::attachToScene(bool keepColour) {
    // A second call does nothing, so the model is loaded and its colour fade started only once.
    if (m_attached.load())
        return;
    if (m_model != nullptr) {
        const FMStage* stage = FMGlobal::getStage();
        m_model->load(stage != nullptr ? stage->scene : nullptr);
        if (!keepColour) {
            m_model->setColor(Vector4(kAttachGrey, kAttachGrey, kAttachGrey, 1.0f));
            m_model->fadeColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f), kAttachFadeSeconds, 0);
        }
    }
    // Set last: finalize waits for this flag, so the loading must be done before it turns true.
    m_attached.store(true);
}

// ---- model and brain life ----

void FMICharacter::createModel(int32_t charaId, int32_t variation, int32_t c, int32_t modelOption, bool deferAttach) {
    // An existing model is kept and the arguments are ignored; to change the variation, call
    // releaseModel first.
    if (m_model != nullptr)
        return;
    // -1 asks for the default variation that the character data gives for this id.
    if (variation == -1)
        variation = getCharaDefaultVariation(charaId);
    Chara* model = ::createChara(charaId, variation, nullptr, c, modelOption, true);
    if (model == nullptr)
        return;
    m_model = model;
    m_ownsModel = true;
    // Both flags are lowered for the new model, so the frame steps wait until it is attached.
    m_attached.store(false);
    m_modelReady = false;
    // Placed before it is attached, so it does not first appear at the origin.
    m_model->setPosition(m_position);
    // The instance number is only borrowed: releaseModel hands it back. A model without a helper
    // keeps the field id it was made with.
    if (FMElementHelper* helper = FMGlobal::getElementHelper())
        m_model->getFieldId() = helper->acquireInstance(charaId);
    // With deferral the model is only made here, and attaching it and calling onModelLoaded are
    // left for later.
    if (!deferAttach) {
        attachToScene(true);
        onModelLoaded();
    }
}

void FMICharacter::recreateModel(bool deferAttach) { createModel(m_charaId, -1, -1, m_modelOption, deferAttach); }

void FMICharacter::releaseChildModels() {
    if (m_model == nullptr)
        return;
    // A copy: the release below empties or shrinks the model's own list.
    std::vector<Chara*> children;
    m_model->copyChildList(children);
    // Each child is detached before it is destroyed, so the parent's list never holds a destroyed
    // model.
    for (Chara* child : children) {
        m_model->detachChildChara(child);
        Chara* released = child;
        destroyChara(released);
    }
}

// The order matters: the icon's key and the instance number are read from the model, so both are
// dealt with while it still exists, and the children go before their parent. A model that is not
// owned is merely let go.
void FMICharacter::releaseModel() {
    if (FMElementHelper* helper = FMGlobal::getElementHelper()) {
        unsetEmotionIcon();
        if (m_ownsModel && m_model != nullptr)
            helper->releaseInstance(m_charaId, m_model->getFieldId());
    }
    releaseChildModels();
    releaseCollisionBody();
    if (m_model != nullptr) {
        if (m_ownsModel)
            destroyChara(m_model);
        m_model = nullptr;
    }
    m_ownsModel = false;
    m_attached.store(false);
    m_modelReady = false;
}

// On the frame when the attached flag is first seen, the character becomes ready but its updating
// is switched off, so its work starts one frame later. Once it is ready the call returns at once.
void FMICharacter::checkModelReady() {
    if (m_modelReady)
        return;
    m_modelReady = m_attached.load();
    m_updating.store(false);
}

int32_t FMICharacter::getFieldVariation() const {
    FMOutfitCharacter outfit;
    outfit.charaId = m_charaId;
    // The default is the model its database row names, before any costume (the costume's models
    // come next and replace it where they give one).
    outfit.defaultModel = getCharaDefaultBaseId(m_charaId);
    outfit.costume = readCostumeModels(m_charaId);
    return getFieldModelNumber(outfit, getCurrentFieldMapId());
}

// Decided by the character's database row alone; without the table or the row the answer is false.
bool FMICharacter::isOtherWorldForm() const {
    const CharaDataTable* table = CharaDataTable::getInstance();
    const CharaDataRow* row = table != nullptr ? table->findCharaRow(m_charaId) : nullptr;
    return row != nullptr && CharaDataTable::getRowBaseId(*row) == kOtherWorldForm;
}

int32_t FMICharacter::getBrainMode() const { return m_brain != nullptr ? m_brain->getKind() : -1; }

// The mode this character's first brain was made with. setBrainMode carries it from brain to
// brain, so an event can return a character to it.
int32_t FMICharacter::getDefaultBrainMode() const { return m_brain != nullptr ? m_brain->getPrevKind() : -1; }

FMBrainBase* FMICharacter::makeBrain(int32_t mode, int32_t subState) {
    return g_brainFactory != nullptr ? g_brainFactory(mode, *this, subState) : nullptr;
}

// Replaces the brain, carrying over position, facing, scale, custom parameter, sub-state and
// default mode. Returns true only when the change took place. Without force it does nothing for
// the mode already running.
bool FMICharacter::setBrainMode(int32_t mode, bool force) {
    const bool valid = (mode >= BRAIN_MODE_USER && mode <= BRAIN_MODE_ENEMY) || mode == BRAIN_MODE_DEFAULT;
    if (!valid)
        return false;
    const int32_t current = getBrainMode();
    // A character without a brain gets its first one only with force, as FMEnemy does for its
    // enemy brain.
    if ((current == -1 || mode == current) && !force)
        return false;
    // Back to the default kind while already there: nothing, forced or not.
    if (mode == BRAIN_MODE_DEFAULT && m_brain != nullptr && m_brain->getPrevKind() == current)
        return false;
    // Copied before the change, because the old brain holds these values and is destroyed below.
    const Vector3 start = m_position;
    Vector3 rotation = getRotation();
    Vector3 scale = getScale();
    // While an event drives the character, its commands turn and scale the model directly, so the
    // model has the current values and the new brain starts from them.
    if (current == BRAIN_MODE_EVENT && m_model != nullptr) {
        rotation = m_model->getRotation();
        scale = m_model->getScale();
    }
    int32_t customParam = 0;
    int32_t prevKind = -1;
    int32_t subState = 0;
    const bool hadBrain = m_brain != nullptr;
    if (hadBrain) {
        // A brain may ask once to be kept. Then no new one is made, whatever mode was asked for,
        // and the old one only goes back to its default kind.
        if (m_brain->takeKeepOnChange()) {
            m_brain->setKind(m_brain->getPrevKind());
            setPosition(start);
            return true;
        }
        customParam = m_brain->getCustomParam();
        prevKind = m_brain->getPrevKind();
        subState = m_brain->getSubState();
    }
    // The default mode stands for the kind remembered by the old brain. With no brain to ask it
    // stays -1, and the range test below refuses it.
    const int32_t made = mode == BRAIN_MODE_DEFAULT ? prevKind : mode;
    if (made < BRAIN_MODE_USER || made > BRAIN_MODE_ENEMY)
        return false;
    // Made while the old brain still exists, so a failure leaves the character with the brain it
    // had.
    FMBrainBase* brain = makeBrain(made, subState);
    if (brain == nullptr)
        return false;
    // Destroys the old brain here; pointers taken earlier from getBrain are no longer valid after
    // this call.
    m_ownedBrain.reset(brain);
    m_brain = brain;
    m_brain->bind(start, rotation, scale, 0);
    m_brain->setKind(made);
    m_brain->setCustomParam(customParam);
    // A first brain's kind becomes the default; later brains inherit it unchanged.
    m_brain->setPrevKind(hadBrain ? prevKind : made);
    // Must follow the bind, since the test reads the facing from the new brain. A character
    // already close to the player and facing it starts out in range.
    if (isHitPreCollision())
        m_brain->setIsRange(true);
    setPosition(start);
    return true;
}

// ---- motions ----

void FMICharacter::stopAndSetMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop, bool force) {
    // Clears the brain's current step first, so the character does not slide on while the new
    // motion plays.
    if (FMBrainBase* brain = getBrain())
        brain->setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
    setMotion(motion, variation, blendSeconds, loop, force);
}

// Forced, it empties the queue and restarts even the same motion. Unforced, it returns false while
// queued motions are busy, and returns true without a restart when motion and variation are
// already playing.
bool FMICharacter::setMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop, bool force) {
    if (force) {
        m_motionQueue.clear();
    } else {
        if (isMotionQueueBusy())
            return false;
        if (m_motionNo != kNoMotion && m_motionNo == motion && m_motionVariation == variation)
            return true;
    }
    m_oldMotionNo = m_motionNo;
    m_motionNo = motion;
    m_motionVariation = variation;
    m_motionLoop = loop;
    // Without a model the request is only remembered, and that still counts as success.
    if (m_model == nullptr)
        return true;
    m_model->playMotion(motion, variation, blendSeconds, false);
    m_model->setMotionLoop(loop);
    // A new motion starts at the model's normal speed; the character's own speed stays.
    m_model->setSpeedCurve(m_motionSpeed, 0.0f, 0);
    return true;
}

void FMICharacter::setMotionData(const CharaMotionRecord* record, float a, float b, float blendSeconds, bool loop) {
    // A record with the motion number already playing is ignored, so repeated calls do not restart
    // it.
    if (record == nullptr || (m_motionNo >= 0 && record->motion == m_motionNo))
        return;
    // Only the tag follows the record: the previous tag and the sub-index stay as the last
    // motion change left them.
    m_motionQueue.clear();
    m_motionNo = record->motion;
    m_motionLoop = loop;
    if (m_model == nullptr)
        return;
    m_model->playMotionRecord(*record, a, b, blendSeconds, loop);
    m_model->setSpeedCurve(m_motionSpeed, 0.0f, 0);
}

// Plays like setMotion but neither checks nor clears the queue, which is why the queue's own steps
// use it.
void FMICharacter::playMotionIfChanged(int32_t motion, int32_t variation, float blendSeconds, bool loop) {
    if (m_motionNo != kNoMotion && m_motionNo == motion && m_motionVariation == variation)
        return;
    m_oldMotionNo = m_motionNo;
    m_motionNo = motion;
    m_motionVariation = variation;
    m_motionLoop = loop;
    if (m_model == nullptr)
        return;
    m_model->playMotion(motion, variation, blendSeconds, false);
    m_model->setMotionLoop(loop);
    m_model->setSpeedCurve(m_motionSpeed, 0.0f, 0);
}

void FMICharacter::queueMotions(const std::vector<FMMotionRequest>& requests) {
    // Replaces what was still queued; an empty list just clears the queue and leaves the current
    // motion playing.
    m_motionQueue = requests;
    if (m_motionQueue.empty())
        return;
    const FMMotionRequest first = m_motionQueue.front();
    m_motionQueue.erase(m_motionQueue.begin());
    // The first request starts now, and postUpdateAnimated plays the others one by one as each
    // motion ends.
    playMotionIfChanged(first.motion, first.sub, first.blend, first.loop != 0);
}

void FMICharacter::setMotionNo(int32_t motion, int32_t variation, float blendSeconds, float speed, bool loop,
                               bool force) {
    setMotion(motion, variation, blendSeconds, loop, force);
    // Applied even when setMotion refused the motion, so the speed then changes for the motion
    // still playing.
    setPlaySpeed(speed);
}

void FMICharacter::setPlaySpeed(float speed) {
    // Compared with the model's speed, not the last one asked for: an event may have set the
    // model's speed directly, and putting the character's speed back must then reach the model.
    // The speed asked for is kept either way, since later motion changes start at it.
    const bool same = speed == getMotionSpeed();
    m_motionSpeed = speed;
    if (same)
        return;
    // Only the speed, the motion's time kept: the player's walk and run set it from the stick
    // every frame, and a motion restarted on each change would never get past its first frames.
    if (m_model != nullptr)
        m_model->setSpeedCurve(speed, 0.0f, 0);
}

float FMICharacter::getMotionSpeed() const { return m_model != nullptr ? m_model->getMotionSpeed() : m_motionSpeed; }

// A character without a model counts as finished, so code waiting for the end of a motion does not
// wait for good.
bool FMICharacter::isEndMotin() const { return m_model == nullptr || m_model->isMotionEnd(); }

void FMICharacter::setRandomMotion() {
    if (m_model != nullptr)
        m_model->m_motion.randomizeStartFrame();
}

// ---- placement ----

void FMICharacter::setPosition(const Vector3& position) {
    // Brain, character, model and body each hold a position and are set together. If the brain or
    // the body were left out, the next frame steps would carry the character back to the old
    // place.
    if (m_brain != nullptr)
        m_brain->setPosition(position);
    m_position = position;
    if (m_model != nullptr)
        m_model->setPosition(position);
    if (m_collisionBody != nullptr)
        m_collisionBody->setPosition(position);
}

void FMICharacter::setGroundedPosition(const Vector3& p) {
    // Takes x and z as given and looks for the ground from above the point; where none is found,
    // the given height stays.
    setPosition(Vector3(p.getX(), getGroundHeight(p, true), p.getZ()));
}

Vector3 FMICharacter::getPosition() const { return m_model != nullptr ? m_model->getPosition() : m_position; }

Vector3 FMICharacter::getJointPosition(int32_t kind) const {
    return m_model != nullptr ? m_model->getOffsetPosition(kind) : m_position;
}

// The model's rotation while nothing but the model turns it: without a brain, or under the
// event brain, whose commands turn the model by its curves. Any other brain's facing is the
// current one (the model takes it only at the next update, and not at all while out of view),
// so turns start from it. A character whose model is not there yet keeps answering the facing
// it was given rather than zero: its placement is made before its model comes.
Vector3 FMICharacter::getRotation() const {
    if (m_model != nullptr && (m_brain == nullptr || m_brain->getKind() == BRAIN_MODE_EVENT))
        return m_model->getRotation();
    return m_brain != nullptr ? m_brain->getRotation() : m_rotation;
}

// Without a brain the scale last set is kept and answered, so a character scaled before its brain
// comes still has that scale rather than nothing.
Vector3 FMICharacter::getScale() const { return m_brain != nullptr ? m_brain->getScale() : m_scale; }

void FMICharacter::setRotation(const Vector3& rotation) {
    m_rotation = rotation;
    if (m_brain != nullptr)
        m_brain->setRotation(rotation);
    if (m_model != nullptr)
        m_model->setRotation(rotation);
}

// Starts from the current facing, so the x and z angles are kept.
void FMICharacter::setRotationY(float radians) {
    Vector3 rotation = getRotation();
    rotation.y() = radians;
    setRotation(rotation);
}

void FMICharacter::setScale(const Vector3& scale) {
    // The model is not touched here: update passes the brain's scale on to it, except under the
    // event brain.
    m_scale = scale;
    if (m_brain != nullptr)
        m_brain->setScale(scale);
}

void FMICharacter::movePosition(const Vector3& target, float seconds) {
    // The negated test refuses NaN as well as zero and negative times.
    if (m_brain == nullptr || !(seconds > 0.0f))
        return;
    const Vector3 from = getPosition();
    const float distance = (target - from).length();
    // Already at the target: the move is not replaced, and no speed is worked out from a zero
    // distance.
    if (!(distance > 0.0f))
        return;
    // The speed is what covers the distance in the given time: 300 units in 2 seconds give 150 a
    // second.
    m_brain->setMoveData(new (std::nothrow) MdNormal(from, target, distance / seconds, Vector3(0.0f, 0.0f, 0.0f)));
}

// Takes radians and turns each axis the shorter way round, starting from the current facing.
void FMICharacter::moveRotation(const Vector3& target, float seconds) {
    if (m_brain == nullptr)
        return;
    const Vector3 current = getRotation();
    Vector3 start, to;
    for (int axis = 0; axis < 3; ++axis) {
        start[axis] = wrapAngle(current[axis]);
        to[axis] = shortWay(start[axis], target[axis]);
    }
    m_brain->startRotation(start, to, seconds);
}

void FMICharacter::moveRotationY(float degrees, float seconds) {
    if (m_brain == nullptr)
        return;
    const Vector3 current = getRotation();
    Vector3 start, to;
    for (int axis = 0; axis < 3; ++axis)
        start[axis] = wrapAngle(current[axis]);
    to = current;
    // From 170 to -170 degrees the start is 2.967 and the target -2.967, which shortWay turns into
    // 3.316. The character turns 20 degrees instead of 340.
    to.y() = wrapAngle(degrees * kFieldDegToRad);
    for (int axis = 0; axis < 3; ++axis)
        to[axis] = shortWay(start[axis], to[axis]);
    m_brain->startRotation(start, to, seconds);
}

void FMICharacter::moveScale(const Vector3& target, float seconds) {
    if (m_brain != nullptr)
        m_brain->startScale(getScale(), target, seconds);
}

void FMICharacter::stopMovePosition() {
    if (m_brain == nullptr)
        return;
    m_brain->setMoveData(nullptr);
    // Not forced, so a queued series of motions still busy plays on although the walk has stopped.
    setMotion(kStopMotion, -1, kStopMotionBlend, true, false);
}

float FMICharacter::getPathRadius() const {
    // Half the length of the whole extent: (60, 160, 60) has a length of about 181 and gives about
    // 90.6. Without a model it is 0.
    return m_model != nullptr ? m_model->getBoundingExtent().length() * 0.5f : 0.0f;
}

float FMICharacter::getRadius() const {
    if (m_model == nullptr)
        return 0.0f;
    const Vector4& half = m_model->m_bounds.halfExtents;
    return Vector3(half[0], half[1], half[2]).length();
}

// ---- collision ----

void FMICharacter::createCollision(float radiusScale, float heightScale) {
    createCollisionBody(radiusScale, heightScale, kCharacterBodyGroup);
}

void FMICharacter::createCollisionBody(float radiusScale, float heightScale, uint64_t group) {
    // A second call keeps the body already made, and scales that are not positive make none.
    if (m_collisionBody != nullptr || radiusScale <= 0.0f || heightScale <= 0.0f)
        return;
    const CharaDataTable* table = CharaDataTable::getInstance();
    const CharaDataRow* row = table != nullptr ? table->findCharaRow(m_charaId) : nullptr;
    // The sizes come from the base row named by the character's row. If either is missing, the
    // radius is 0 and the character loses both collision and ground following.
    const CharaBaseRow* base = row != nullptr ? table->findBaseRow(row->baseId) : nullptr;
    const float radius = base != nullptr ? base->FMrad : 0.0f;
    if (radius <= 0.0f) {
        m_collisionEnabled = false;
        m_groundFollow = false;
        return;
    }
    // The base row exists here, because only a found row can give a positive radius.
    createCollisionBodyWith(radius * radiusScale, base->FMhig * heightScale, base->FMslp, group);
}

void FMICharacter::createCollisionBodyWith(float radius, float height, float slopeDegrees, uint64_t group) {
    if (m_collisionBody != nullptr)
        return;
    if (radius <= 0.0f) {
        m_collisionEnabled = false;
        m_groundFollow = false;
        return;
    }
    // The map can only make the slope limit stricter: a character limit of 45 degrees on a map
    // with 30 becomes 30.
    const int32_t map = getFieldCameraServices().getCurrentFieldMapId();
    if (map != -1) {
        const FMDataInformation* information = FMDataInformation::getInstance();
        const FMMapRecord* record = information != nullptr ? information->getMapInfo(map) : nullptr;
        if (record != nullptr)
            slopeDegrees = std::min(slopeDegrees, record->slopeLimit);
    }
    ambrix::AXCollisionScene* scene = getCollisionScene();
    if (scene == nullptr)
        return;
    // Kept for collisionStep, which needs the radius for its lift on slopes.
    m_collisionRadius = radius;
    m_collisionHeight = height;
    // Created at the stored position, so the character should be placed before its body is made.
    m_collisionBody = scene->createCharacterBody(m_position, height, radius, slopeDegrees, group);
    if (m_collisionBody == nullptr)
        return;
    // The scene is remembered so that the body is later removed from the one that made it, even if
    // the stage has changed by then.
    m_bodyScene = scene;
    m_maxSlopeAngle = slopeDegrees * kFieldDegToRad;
    m_collisionBody->setMask(kCharacterBodyMask);
    // The flag may have been switched off before there was a body, so a new one takes it over
    // here.
    if (!m_collisionEnabled)
        m_collisionBody->disable();
}

// Both pointers are cleared, so a second call does nothing and createCollision can make a new body
// afterwards.
void FMICharacter::releaseCollisionBody() {
    if (m_collisionBody != nullptr && m_bodyScene != nullptr)
        m_bodyScene->removeObject(m_collisionBody);
    m_collisionBody = nullptr;
    m_bodyScene = nullptr;
}

void FMICharacter::setCollisionEnabled(bool on) {
    if (on == m_collisionEnabled)
        return;
    // Remembered even without a body; createCollisionBodyWith applies it when one is made.
    m_collisionEnabled = on;
    if (m_collisionBody == nullptr)
        return;
    if (on)
        m_collisionBody->enable();
    else
        m_collisionBody->disable();
}

// Without collision a character always counts as landed. Otherwise either the body's contact or
// the result of the last collision step is enough, but a character without a brain is not landed.
bool FMICharacter::isLanded() const {
    if (!m_collisionEnabled)
        return true;
    if (m_brain == nullptr)
        return false;
    return (m_collisionBody != nullptr && m_collisionBody->isGrounded()) || m_grounded;
}

// Returns false without touching hit when there is no scene; otherwise hit is overwritten even if
// the ray met nothing.
bool FMICharacter::castRay(const ambrix::AXCollisionRay& ray, ambrix::AXCollisionHit& hit) {
    ambrix::AXCollisionScene* scene = getCollisionScene();
    if (scene == nullptr)
        return false;
    hit = scene->castRay(ray, kCharacterRayLength, kCharacterRayMask);
    return hit.hit != 0;
}

float FMICharacter::getGroundHeight(const Vector3& p, bool fromAbove) const {
    ambrix::AXCollisionScene* scene = getCollisionScene();
    if (!m_collisionEnabled || scene == nullptr)
        return p.getY();
    // From above, the ray starts 1000 units higher: for a point at 200 it searches from 1200 down
    // to -3800. Otherwise it starts at the point itself and finds only ground below it.
    const Vector3 start(p.getX(), p.getY() + (fromAbove ? kGroundRayRaise : 0.0f), p.getZ());
    const ambrix::AXCollisionHit hit =
        scene->castRay(ambrix::AXCollisionRay{start, Vector3(0.0f, -1.0f, 0.0f)}, kGroundRayLength, kCharacterRayMask);
    return hit.hit != 0 ? hit.position.getY() : p.getY();
}

bool FMICharacter::isLineBlocked(const Vector3& target, uint64_t mask) const {
    if (!m_collisionEnabled)
        return true;
    ambrix::AXCollisionScene* scene = getCollisionScene();
    if (scene == nullptr)
        return false;
    const Vector3 feet = getPosition();
    // Both ends are set to the same height, which makes the line level and leaves the heights of
    // the character and the target out of it.
    const Vector3 from(feet.getX(), kLineHeight, feet.getZ());
    const Vector3 segment = Vector3(target.getX(), kLineHeight, target.getZ()) - from;
    const float length = segment.length();
    if (!(length > 0.0f))
        return false;
    // The reach is the distance to the target, so obstacles behind it do not count.
    return scene->castRay(ambrix::AXCollisionRay{from, segment * (1.0f / length)}, length, mask).hit != 0;
}

// ---- looks and visibility ----

void FMICharacter::setDisp(bool visible) {
    if (m_model != nullptr)
        m_model->setVisible(visible, nullptr);
}

void FMICharacter::setColor(const Vector4& color, float seconds, int32_t curve) {
    if (m_model != nullptr)
        m_model->fadeColor(color, seconds, curve);
}

void FMICharacter::resetColor() {
    if (m_model != nullptr)
        m_model->setColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

void FMICharacter::setAlpha(float alpha, float seconds, int32_t curve) {
    if (m_model == nullptr)
        return;
    // Starts from the model's present alpha; update then advances the curve and writes the values.
    m_alphaCurve.setCurveData(curve, m_model->getColor()[3], alpha, seconds);
}

float FMICharacter::getNearFadeRadius() const {
    // Prefers the id of the row the model was made from, since that is the shape being drawn; the
    // character's own id is the fallback.
    const int32_t id = m_model != nullptr && m_model->getRowCharaId() >= 0 ? m_model->getRowCharaId() : m_charaId;
    const CharaDataTable* table = CharaDataTable::getInstance();
    const CharaDataRow* row = table != nullptr ? table->findCharaRow(id) : nullptr;
    return row != nullptr ? row->Radius : 0.0f;
}

void FMICharacter::updateVisibility(float dt, const Vector3& cameraEye, float farSquared) {
    (void)dt;
    updateDistanceFade(cameraEye, farSquared, false);
}

// Keeps a small state machine of undecided, shown, hidden near the camera and hidden far away, and
// derives the view flag, the model's visibility and its body from it. With keepInViewNear the
// character stays in view while hidden for being too close.
void FMICharacter::updateDistanceFade(const Vector3& cameraEye, float farSquared, bool keepInViewNear) {
    if (m_visibilityFrozen)
        return;
    // Used as it is only when there is no model to ask for a position.
    Vector3 where = m_position;
    if (m_model != nullptr) {
        const ambrix::AXModelBase* parent = m_model->getParent();
        // A model hung on a parent stands where its world matrix puts its origin.
        if (parent != nullptr) {
            Vector4 origin;
            Matrix4::transformVector4(&origin, m_model->m_linkedWorld, Vector4(0.0f, 0.0f, 0.0f, 1.0f));
            where = Vector3(origin.getX(), origin.getY(), origin.getZ());
        } else {
            where = m_model->getPosition();
        }
    }
    const float d2 = horizontalDistanceSquared(cameraEye, where);
    // A character radius of 30 gives a near limit of 70 units, which is 4900 when squared.
    const float r = getNearFadeRadius() + kNearMargin;
    const bool near = d2 <= r * r;
    // A negative limit means the world has no far fade.
    const bool far = farSquared >= 0.0f && farSquared + kFarMargin >= 0.0f && d2 > farSquared + kFarMargin;
    Vector4 colour = m_model != nullptr ? m_model->getColor() : Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    const float fade = m_fadeMove.getValue();
    bool inView = m_inView;
    switch (m_fadeState) {
    case FADE_STATE_UNDECIDED:
        // The first decision hides at once, without a fade, because the character has not been
        // shown yet.
        if (near || far) {
            m_fadeMove.start(0.0f, 0.0f, 0.0f);
            colour = Vector4(1.0f, 1.0f, 1.0f, 0.0f);
            // A colour fade still running, such as the one started on attaching, would otherwise
            // bring the model's alpha back.
            if (m_model != nullptr && m_modelReady)
                m_model->m_colorCurve.clear();
            m_fadeState = near ? FADE_STATE_NEAR_HIDDEN : FADE_STATE_FAR_HIDDEN;
            m_nearBeforeShown = near;
        } else {
            colour[3] = 1.0f;
            m_fadeState = FADE_STATE_SHOWN;
            inView = true;
        }
        break;
    case FADE_STATE_SHOWN:
        // Near is preferred when both limits apply, and it fades almost at once, while the far
        // fade takes 0.2 seconds.
        if (fade > 0.0f && (near || far)) {
            m_fadeMove.start(fade, 0.0f, near ? kNearFadeSeconds : kFarFadeSeconds);
            m_fadeState = near ? FADE_STATE_NEAR_HIDDEN : FADE_STATE_FAR_HIDDEN;
        }
        break;
    case FADE_STATE_NEAR_HIDDEN:
        if (!near && fade <= 1.0f) {
            m_fadeMove.start(fade, 1.0f, kNearFadeSeconds);
            m_fadeState = FADE_STATE_SHOWN;
            // A character that keeps its view near the camera keeps the one it had when it came
            // near. One first decided near has none: kept, its construction's out-of-view would
            // hold for good (never drawn, never thinking, never met), so it comes into view.
            if (!keepInViewNear || m_nearBeforeShown)
                inView = true;
            m_nearBeforeShown = false;
        } else if (!keepInViewNear) {
            // An ordinary character goes out of view while the camera is inside it.
            inView = false;
        }
        break;
    case FADE_STATE_FAR_HIDDEN:
        // Comes back closer than it went away, so a character at the border does not flicker. With
        // a limit of 1000 units it hides beyond about 1000 and returns at 910000 squared, about
        // 954.
        if (d2 <= std::max(farSquared - kFarHysteresis, 0.0f) && fade <= 1.0f) {
            m_fadeMove.start(fade, 1.0f, kFarFadeSeconds);
            m_fadeState = FADE_STATE_SHOWN;
            inView = true;
        } else {
            inView = false;
        }
        break;
    default:
        break;
    }
    m_inView = inView;
    if (m_model != nullptr && m_modelReady) {
        m_model->setVisible(m_inView, nullptr);
        m_model->setColor(colour);
        // Set in both hidden states, also for an enemy kept in view near the camera; checkAccess
        // refuses such a character.
        m_model->m_viewExcluded = m_fadeState != FADE_STATE_SHOWN;
    }
    if (m_collisionBody != nullptr) {
        if (m_inView)
            m_collisionBody->enable();
        else
            m_collisionBody->disable();
    }
}

// Decides the view flag in one go from the camera distance, without touching the fade state. When
// no usable camera is found it returns false and leaves the stored flag as it was.
bool FMICharacter::updateInView(float farDistance) {
    if (m_brain != nullptr && m_brain->isAlwaysMove()) {
        m_inView = true;
        return true;
    }
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    const Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    if (camera == nullptr)
        return false;
    const Vector3 eye = camera->getEyePosition();
    const Vector3 target = camera->getTarget();
    // A camera looking at its own position has no direction and is treated as not set up.
    if (eye.getX() == target.getX() && eye.getY() == target.getY() && eye.getZ() == target.getZ())
        return false;
    const FMStage* stage = FMGlobal::getStage();
    // A positive argument wins, then the stage's display distance; without a stage the -1 means no
    // limit.
    float limit = farDistance > 0.0f ? farDistance : (stage != nullptr ? stage->dispChara : -1.0f);
    // A negative limit is left as it is: squared, -1 would become 1 and put nearly everything out
    // of view.
    if (limit >= 0.0f)
        limit *= limit;
    const float d2 = horizontalDistanceSquared(eye, m_position);
    const float r = getNearFadeRadius() + kNearMargin;
    // Close to the camera a character is in view whatever the limit is; elsewhere it is out of
    // view only beyond a limit that exists.
    m_inView = d2 <= r * r || !(limit >= 0.0f && d2 > limit);
    return m_inView;
}

// ---- icons ----

int32_t FMICharacter::getMapSymbol() const { return m_model != nullptr ? m_model->getFieldId() : -1; }

bool FMICharacter::isIconTargetEnemy() const { return getBrainMode() == BRAIN_MODE_ENEMY; }

// Needs a ready model that was really drawn this frame, which is stricter than being within view
// distance.
bool FMICharacter::isIconTargetInSight() const {
    return isModelReady() && m_model != nullptr && m_model->m_visibleThisFrame.load();
}

FMIconEmotion* FMICharacter::setEmotionIcon(int32_t kind) {
    m_emotionIcon = kind;
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    if (advertise == nullptr)
        return nullptr;
    // The key is remembered because the symbol comes from the model and may have changed by the
    // time the icon is removed.
    m_iconKey = getMapSymbol();
    return advertise->showCharacterIcon(m_iconKey, kind, this);
}

void FMICharacter::unsetEmotionIcon() {
    m_emotionIcon = kNoEmotionIcon;
    // Uses the key the icon was shown under, and the current symbol only when none was stored.
    const int32_t key = m_iconKey != -1 ? m_iconKey : getMapSymbol();
    m_iconKey = -1;
    // The icon closes over its character, which stays: it keeps following it while it fades out.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideCharacterIcon(key);
}

FMIconEmotion* FMICharacter::setEmotionIconFor(int32_t kind) {
    // A negative kind asks for the icon to be taken away, and then there is no icon to return.
    if (kind < 0) {
        unsetEmotionIcon();
        return nullptr;
    }
    return setEmotionIcon(kind);
}

// ---- field queries ----

bool FMICharacter::isHitCollision() const {
    // The moving test comes first, because the move data is dereferenced below.
    if (m_brain == nullptr || !m_brain->isMoving())
        return false;
    // The whole line of the move, from where it began, however far it has come.
    const MoveData& mover = *m_brain->getMoveData();
    Vector3 from = mover.getStartPosition();
    Vector3 to = mover.getTarget();
    // Both ends are raised by the same amount, which keeps the line off the floor the character
    // walks on.
    from.y() += kCollisionLineHeight;
    to.y() += kCollisionLineHeight;
    const Vector3 segment = to - from;
    const float length = segment.length();
    ambrix::AXCollisionScene* scene = getCollisionScene();
    if (!(length > 0.0f) || scene == nullptr)
        return false;
    return scene->castRay(ambrix::AXCollisionRay{from, segment * (1.0f / length)}, length, kFieldCollisionMask).hit != 0;
}

// Tells whether the player is within 120 units and inside a cone of 35 degrees to each side of
// this character's facing.
bool FMICharacter::isHitPreCollision() const {
    const FMICharacter* player = FMGlobal::getPlayer();
    const Vector3 target = player != nullptr ? player->getPosition() : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 toPlayer = target - m_position;
    const float distance = toPlayer.length();
    // A distance of zero is refused here, since the dot product below is divided by it.
    if (!(distance > 0.0f) || distance > kPreCollisionDistance)
        return false;
    const float facingDot = Vector3::dot(facingOf(getRotation().getY()), toPlayer) / distance;
    // The cosine of 35 degrees is about 0.819. A player 100 ahead and 50 to the side gives 0.894
    // and passes; 80 ahead and 80 to the side gives 0.707 and fails.
    return facingDot >= std::cos(kPreCollisionHalfAngleDegrees * kFieldDegToRad);
}

// Shows or hides the access icon and returns whether the access button answers. The facing tested
// is the player's towards this character, not the other way round. With force, distance, facing
// and visibility do not matter.
bool FMICharacter::checkAccess(FMICharacter* player, int32_t index, bool force) {
    (void)index;
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    bool possible = false;
    if (player != nullptr && m_model != nullptr) {
        const Vector3 from = player->getPosition();
        const Vector3 to = getPosition();
        const float d2 = horizontalDistanceSquared(from, to);
        // Besides the distance, the model must have been drawn this frame, must not be hidden by
        // the distance fade, and must not be in the middle of a requested alpha change.
        if (d2 < kAccessDistance * kAccessDistance && m_model->m_visibleThisFrame.load() &&
            !m_model->m_viewExcluded && !m_alphaCurve.isPlaying()) {
            Vector3 direction(to.getX() - from.getX(), 0.0f, to.getZ() - from.getZ());
            const float length = direction.length();
            // Standing on the same spot gives no direction, so it counts as facing straight at the
            // character. The limit below is the cosine of 75 degrees, about 0.259.
            const float dot = length > 0.0f ? Vector3::dot(facingOf(player->getRotation().getY()), direction) / length : 1.0f;
            possible = dot >= std::cos(kAccessHalfAngleDegrees * kFieldDegToRad);
        }
    }
    if (possible || force) {
        // The owner tells a forced icon from a nearby one, so that hiding the nearby icon leaves
        // the forced one up.
        if (advertise != nullptr)
            advertise->showAccessIcon(force ? FMAdvertiseCore::kAccessOwnerForcedTalk
                                            : FMAdvertiseCore::kAccessOwnerNearPerson,
                                      kAccessIconKind, -1);
        // Runs even without an advertise core, so a talk can still start when no icon can be
        // drawn.
        return checkPadButton(kAccessButton, 1, kAccessCaption);
    }
    // An icon a forced talk showed stays.
    if (advertise != nullptr)
        advertise->hideNearAccessIcon();
    return false;
}

// ---- forwards to the brain ----

void FMICharacter::setState(int32_t state) {
    if (m_brain != nullptr)
        m_brain->setState(state);
}

void FMICharacter::setThinkState(int32_t state) {
    if (m_brain != nullptr)
        m_brain->setThinkState(state);
}

// Like the other forwards here, it has an answer of its own for a character without a brain, in
// this case -1.
int32_t FMICharacter::getThinkState() const { return m_brain != nullptr ? m_brain->getThinkState() : -1; }

float FMICharacter::getMoveSpeed() const { return m_brain != nullptr ? m_brain->getMoveSpeed() : 0.0f; }

bool FMICharacter::isNeedMove() const { return m_brain != nullptr && m_brain->isNeedMove(); }

// The vector holds at most one entry, a copy of the one given, so getNpcEntry points at the
// character's own data and answers null until an entry is set.
void FMICharacter::setNpcEntry(const FMDataNpcOutput& entry) { m_npcEntry.assign(1, entry); }

const FMDataNpcOutput* FMICharacter::getNpcEntry() const { return m_npcEntry.empty() ? nullptr : &m_npcEntry.front(); }

// ---- event commands ----

void FMICharacter::onEventStart() { m_eventExec->onEventStart(); }

// The executor puts the character back into its default brain mode here, so skipping this call
// would leave an event brain in charge.
void FMICharacter::onEventEnd() { m_eventExec->onEventEnd(); }

// This and the calls below pass straight to the character's own executor, which exists from
// construction on and so needs no null check.
bool FMICharacter::pushEventCommand(float dt, const EventCmdArgList& list) { return m_eventExec->pushCommand(dt, list); }

bool FMICharacter::acceptEventCommand(const EventCmdArgList& list) { return m_eventExec->acceptCommand(list); }

bool FMICharacter::canAcceptEventCommand(const EventCmdArgList& list) { return m_eventExec->canAccept(list); }

bool FMICharacter::queryEventCommand(const EventCmdArgList& list, EventQueryResult& result) {
    return m_eventExec->queryCommand(list, result);
}

bool FMICharacter::checkEventWait(const EventCmdArgList& list, bool& done) { return m_eventExec->checkWait(list, done); }

// Advances the queued commands by dt; time waits count down by the time passed in here.
void FMICharacter::runEventCommands(float dt) { m_eventExec->processQueue(dt); }
