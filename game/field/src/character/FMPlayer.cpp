// The player character: construction and model, the following light, the hit flash, footsteps,
// the map's outfit parts and skirt cloth, the reach, and the player's frame variants.
#include "field/character/FMPlayer.h"

#include <algorithm>
#include <cmath>

#include "ambrix/model/AXLightSet.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/render/RenderManager.h"
#include "core/gamemode/CurrentModeShortcuts.h"
#include "data/sound/SeRequest.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "field/brain/FMBrainBase.h"
#include "field/brain/FMBrainUser.h"
#include "field/camera/FMCameraHelper.h"
#include "field/character/FMCharacterEvent.h"
#include "field/data/FMDataInformation.h"
#include "field/effect/FMEffectCore.h"
#include "field/character/FMElementHelper.h"
#include "field/world/FMFieldSurroundings.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayerOutfit.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorldFacts.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/cloth/ClothObjectSet.h"

namespace {

// The reach in front of the player: the front distance and the reach radius by reach index.
constexpr float kPlayerFrontDistance[] = {150.0f, 180.0f};
// Read with the same m_reachIndex as the distances above, so both tables need an entry for each
// index.
constexpr float kPlayerReachRadius[] = {180.0f, 250.0f};
// The body joint the front position is measured from.
constexpr int32_t kPlayerBodyJoint = 2;
// The footstep table index of the walk and run cycles and of the shuffle.
constexpr int32_t kCycleStepIndex = 2;
// The foot is added to this index: walk and run use row entries 2 and 3, the shuffle uses entry 0.
constexpr int32_t kShuffleStepIndex = 0;
// The wand action progress inside which the swing hits.
constexpr float kWandHitLow = 0.75f;
constexpr float kWandHitHigh = 1.1f;
// Weathers of the sky that rain.
constexpr int32_t kPlayerLightRain = 2;
constexpr int32_t kPlayerHeavyRain = 3;
// The near-hidden fade and the far fade times, the near margin, the far margin and hysteresis.
constexpr float kPlayerNearFadeSeconds = 0.001f;
constexpr float kPlayerFarFadeSeconds = 0.2f;
// A length, added to the fade radius before squaring.
constexpr float kPlayerNearMargin = 40.0f;
// Added to a distance that is already squared, as is the hysteresis below; 90000 is the square of
// 300.
constexpr float kPlayerFarMargin = 100.0f;
constexpr float kPlayerFarHysteresis = 90000.0f;
constexpr float kPlayerRayLength = 100000.0f;
constexpr int32_t kSkirtOnlyClothChara = 3;
// A timed request without a time limit.
constexpr float kPlayerNoTimeLimit = -1.0f;

// Measures on the ground plane only; a difference in height does not count.
float playerDistanceSquared(const Vector3& a, const Vector3& b) {
    const float dx = a.getX() - b.getX();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dz * dz;
}

ambrix::RenderManager* stageRenderer() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->renderManager : nullptr;
}

vxgl::CScene* stageScene() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->scene : nullptr;
}

} // namespace

FMPlayer::FMPlayer(int32_t charaId, int32_t b, int32_t x, int32_t c, int32_t modelOption)
    : FMICharacter(charaId, b, c, modelOption), m_playerModelOption(modelOption) {
    (void)x;
    m_playerKind = true;
    createModel(charaId, getFieldVariation(), c, modelOption, false);
    createCollision(1.0f, 1.0f);
    setBrainMode(BRAIN_MODE_USER, true);
    m_flashMove.setValue(0.0f);
    m_flashBlink.set(UtilBlink<float>::kPingPong, 1.0f, 1.0f, 1.0f, 0.0f);
    if (b == -1)
        setMotion(0, -1, 0.0f, true, false);
    resetReach();
    m_inView = true;
}

FMPlayer::~FMPlayer() {
    // The model's child list is emptied before the characters in m_childModels are destroyed, so
    // the model does not keep pointers to them. Each child leaves the renderer before it is
    // destroyed, and finalize runs last.
    if (m_model != nullptr) {
        m_model->clearTimedRequests();
        m_model->emptyChildList();
    }
    ambrix::RenderManager* renderer = stageRenderer();
    for (Chara* child : m_childModels) {
        if (renderer != nullptr)
            child->removeFromRenderer(renderer);
        Chara* released = child;
        destroyChara(released);
    }
    m_childModels.clear();
    finalize();
}

void FMPlayer::initialize() {
    // The numbered post effect the model with the skirt cloth takes a reference on has no manager
    // here; only the queue is cleared.
    FMICharacter::initialize();
}

// ---- frame ----

void FMPlayer::followLight() {
    const FMStage* stage = FMGlobal::getStage();
    ambrix::RenderManager* renderer = stageRenderer();
    if (stage == nullptr || renderer == nullptr)
        return;
    ambrix::AXLightSet& lights = renderer->getLightSet();
    const int32_t index = stage->attachedLight;
    // The stage may name no light or one outside the set; then nothing follows the player.
    if (index < 0 || index >= lights.getPointCount())
        return;
    // This is a copy, so the move takes effect only through setPointLight. The height is left as
    // it was: the light follows in x and z only.
    ambrix::AXPointLight light = lights.getPointLight(index);
    const Vector3 position = getPosition();
    light.position[0] = position.getX();
    light.position[2] = position.getZ();
    lights.setPointLight(light, index);
}

bool FMPlayer::update(float dt, bool* fellOut) {
    m_currentArea = FMFieldSurroundings::get().findPathArea(getPosition());
    followLight();
    m_fellOut = false;
    const bool result = FMICharacter::update(dt, &m_fellOut);
    // The caller's flag is only ever raised here, not cleared, so a true value set earlier
    // survives a frame without a fall.
    if (fellOut != nullptr && m_fellOut)
        *fellOut = true;
    m_flashMove.update(dt);
    m_flashBlink.update(dt);
    if (isEventRunning()) {
        // An event cancels the flash.
        m_flashMove.setValue(0.0f);
        // Leaves before m_firstUpdateDone is set, as the flash branch below does.
        return result;
    }
    if (m_flashMove.isMoving()) {
        // The blink value goes to red, green and blue alike, so the flash changes brightness and
        // not hue; alpha stays 1.
        const float v = m_flashBlink.value();
        if (m_model != nullptr)
            m_model->setColor(Vector4(v, v, v, 1.0f));
        return result;
    }
    if (m_model != nullptr) {
        // Once the flash has stopped, a colour left brighter than normal is reset. Red and green
        // must both exceed 1: 1.3, 1.3 is reset, while 0.9, 0.9 is left alone.
        const Vector4& colour = m_model->getColor();
        if (colour[0] > 1.0f && colour[1] > 1.0f)
            resetColor();
    }
    // Reached only in a frame with neither an event nor a running flash. startFlash clears it, so
    // it turns true again after the flash.
    m_firstUpdateDone = true;
    return result;
}

bool FMPlayer::postUpdate(float dt) {
    const FMBrainBase* brain = getBrain();
    // The cast gives null for a missing brain as well as for one of another class, and both then
    // animate at normal speed. Only the second time passed on is scaled; the first remains the
    // real frame time.
    const auto* user = dynamic_cast<const FMBrainUser*>(brain);
    const bool slower = user != nullptr && user->getKind() == BRAIN_MODE_USER && user->getModeKind() == FMBrainUser::kModeAwakened;
    return postUpdateAnimated(dt, slower ? dt * kOtherWorldAnimationRate : dt);
}

void FMPlayer::attachToScene(bool keepColour) {
    (void)keepColour;
    if (m_model == nullptr)
        return;
    // Loading happens once per model, while it is not ready. The map's parts, the cloth choice and
    // the timed request below are done again on each call.
    if (!m_modelReady) {
        m_model->load(stageScene());
        m_model->completeSetup();
        if (ambrix::RenderManager* renderer = stageRenderer())
            m_model->addToRenderer(renderer);
        resetColor();
        m_modelReady = true;
        m_attached.store(true);
    }
    applyMapParts();
    // Cleared before the search, so a model without the skirt part does not keep the cloth pointer
    // of an earlier one.
    m_skirtCloth = nullptr;
    const int32_t skirt = m_model->findSubModel(kSkirtSubModel);
    if (skirt >= 0 && size_t(skirt) < m_model->m_subModels.size() && m_model->m_subModels[size_t(skirt)].object != nullptr)
        m_skirtCloth = m_model->m_subModels[size_t(skirt)].object->getClothObjectSet();
    // The model with the skirt outfit simulates its skirt alone; every other model all its cloth.
    if (m_model->getCharaId() == kSkirtOnlyClothChara) {
        // The order matters: all cloth is switched off first, then the skirt's own set is switched
        // on.
        m_model->setClothEnabled(false);
        if (m_skirtCloth != nullptr)
            m_skirtCloth->setActive(true);
    } else {
        m_model->setClothEnabled(true);
    }
    m_model->setTimedRequest(2, kPlayerNoTimeLimit);
}

void FMPlayer::applyMapParts() {
    // The caller must have a model, since m_model is not tested here. A map without an id or
    // without a part leaves the visible parts as they are.
    const int32_t map = getCurrentFieldMapId();
    if (map < 0)
        return;
    const int32_t part = getFieldPartSetPart(map);
    if (part < 0)
        return;
    // All three are hidden first, so a part shown for an earlier map does not stay visible beside
    // the new one.
    for (int32_t index : {5, 6, 7})
        m_model->setSubModelVisible(false, index);
    m_model->setSubModelVisible(true, part);
}

// ---- footsteps ----

void FMPlayer::lateUpdate(float dt) {
    (void)dt;
    if (m_model == nullptr || isEventRunning())
        return;
    const int32_t motion = getMotionTag();
    if (motion == kWalkMotion || motion == kRunMotion) {
        const ambrix::MotionState& state = m_model->m_motion.current();
        const float t = state.frame;
        float s = state.start;
        float e = state.end;
        // The state may hold its range backwards; the tests below need the smaller frame first.
        if (s > e)
            std::swap(s, e);
        const float half = e * 0.5f;
        // The phase lets each half of the cycle sound once. With frames 0 to 40, frame 5 sets
        // phase 1 and plays foot 1, frame 21 sets phase 0 and plays foot 0, and the next cycle
        // starts over. The comparisons are strict, so exactly frame 0 or 20 triggers nothing.
        if (m_stepPhase == 0 && s < t && t < half) {
            m_stepPhase = 1;
            step(kCycleStepIndex, m_stepPhase);
        } else if (m_stepPhase == 1 && t > half) {
            m_stepPhase = 0;
            step(kCycleStepIndex, m_stepPhase);
        }
    } else if (motion == kShuffleMotion) {
        step(kShuffleStepIndex, 0);
    }
}

void FMPlayer::step(int32_t index, int32_t foot) {
    const Vector3 position = getPosition();
    playFootstep(chooseFootstep(position, index, FMFieldSurroundings::get().getWorldKind(), foot), position);
}

FMFootstep FMPlayer::chooseFootstep(const Vector3& position, int32_t index, int32_t worldKind, int32_t foot) const {
    const FMFieldSurroundings& around = FMFieldSurroundings::get();
    FMFootstep result;
    // The first source that answers wins: the model's override, then a sound area on the ground,
    // then the map's footstep row. If none does, the sound keeps the default of FMFootstep.
    if (m_model != nullptr && m_model->footstepOverride >= 0) {
        result.sound = m_model->footstepOverride;
    } else if (const int32_t area = around.findGroundAreaSound(position, getCollisionRadius()); area >= 0) {
        result.sound = area;
    } else {
        const FMDataInformation* information = FMDataInformation::getInstance();
        const std::array<int32_t, 4>* row =
            information != nullptr ? information->getFootstepRow(getCurrentFieldMapId()) : nullptr;
        // With index 2 and foot 1 this is entry 3, the last of the four. An entry outside the row
        // is skipped.
        const int32_t entry = index + foot;
        if (row != nullptr && entry >= 0 && size_t(entry) < row->size())
            result.sound = (*row)[size_t(entry)];
    }
    float water = 0.0f;
    // The effect is chosen apart from the sound: water above the player's position gives the
    // splash, whatever the world kind.
    if (around.getWaterHeight(position, water) && water > position.getY())
        result.effect = kSplashEffect;
    else
        result.effect = footstepEffectOfWorld(worldKind);
    return result;
}

int32_t FMPlayer::footstepEffectOfWorld(int32_t worldKind) {
    if (worldKind < 4 || worldKind > 11)
        return -1;
    static constexpr int32_t kStepEffects[] = {3111, 3112, 3113, 3114};
    // The four effects repeat over kinds 4 to 11: kinds 5 and 9 both give 3112. The range test
    // above keeps the index from going negative.
    return kStepEffects[(worldKind - 4) % 4];
}

int32_t FMPlayer::footstepSoundOfModel(int32_t sound, int32_t worldKind, int32_t modelCharaId) {
    // The barefoot sound replaces the chosen one only in world kind 0; elsewhere the sound passes
    // through unchanged.
    if (worldKind != 0)
        return sound;
    // Ids 655 and 656 lie beyond the character ids; the rule names them all the same.
    const bool barefoot = modelCharaId == 6 || modelCharaId == 7 || (modelCharaId >= 609 && modelCharaId <= 614) ||
                          modelCharaId == 655 || modelCharaId == 656;
    return barefoot ? kBareFootSound : sound;
}

void FMPlayer::playFootstep(const FMFootstep& step, const Vector3& position) {
    // The effect comes before the sound test, so a step without a sound can still splash or raise
    // its effect.
    if (step.effect >= 0)
        if (FMEffectCore* effects = FMEffectCore::getInstance())
            effects->createAt(step.effect, position, false);
    if (step.sound == -1)
        return;
    const FMFieldSurroundings& around = FMFieldSurroundings::get();
    // The previous step's sound is stopped before the new one starts, so steps in quick succession
    // do not pile up.
    if (getSoundId() != -1)
        SoundUtil::stopSe(getSoundId());
    const int32_t modelId = m_model != nullptr ? m_model->getCharaId() : getCharaId();
    SeRequest sound;
    sound.id = footstepSoundOfModel(step.sound, around.getWorldKind(), modelId);
    sound.volume = kStepVolume;
    setSoundId(sound.play());
    const int32_t skyMap = around.getSkyMapNumber();
    const FMDataInformation* information = FMDataInformation::getInstance();
    // The map number is checked against the range before the lookup. A missing record does not end
    // the method; the weather test below then decides alone.
    const FMMapRecord* record = information != nullptr && skyMap >= 0 && skyMap < FMDataInformation::kMapCount
                                    ? information->getMapInfo(skyMap)
                                    : nullptr;
    // A map with a non-zero skyFlag gets no rain sound on its steps.
    if (record != nullptr && record->skyFlag != 0)
        return;
    const int32_t weather = around.getSkyWeather();
    if ((weather == kPlayerLightRain || weather == kPlayerHeavyRain) && around.isRainFalling()) {
        SeRequest rain;
        rain.id = kRainStepSound;
        rain.volume = kStepVolume;
        setSoundId(rain.play());
    }
}

// ---- visibility ----

void FMPlayer::updateVisibility(float dt, const Vector3& cameraEye, float farSquared) {
    (void)dt;
    // While frozen, the fade state, the visibility and the model's colour all stay as they are.
    if (m_visibilityFrozen)
        return;
    const float d2 = playerDistanceSquared(cameraEye, m_position);
    // With a near fade radius of 60 the limit is 100, compared as 10000 with the squared distance.
    const float r = getNearFadeRadius() + kPlayerNearMargin;
    const bool near = d2 <= r * r;
    // A negative farSquared means there is no far limit.
    const bool far = farSquared >= 0.0f && farSquared + kPlayerFarMargin >= 0.0f && d2 > farSquared + kPlayerFarMargin;
    const FMCameraHelper* helper = FMGlobal::getCameraHelper();
    const bool hide = helper != nullptr && helper->isPlayerHidden() && !m_inView;
    Vector4 colour = m_model != nullptr ? m_model->getColor() : Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    const float fade = m_fadeMove.getValue();
    switch (m_fadeState) {
    case FADE_STATE_UNDECIDED:
        // The first decision is made at once, without a fade. Near is preferred when both apply,
        // and the colour curve is cleared so that a running colour change cannot bring the alpha
        // back.
        if (near || far) {
            m_fadeMove.start(0.0f, 0.0f, 0.0f);
            colour = Vector4(1.0f, 1.0f, 1.0f, 0.0f);
            if (m_model != nullptr && m_modelReady)
                m_model->m_colorCurve.clear();
            m_fadeState = near ? FADE_STATE_NEAR_HIDDEN : FADE_STATE_FAR_HIDDEN;
        } else {
            colour[3] = 1.0f;
            m_fadeState = FADE_STATE_SHOWN;
            m_inView = true;
        }
        break;
    case FADE_STATE_SHOWN:
        if (fade > 0.0f && (near || far || hide)) {
            // Near or hide uses the 0.001 second fade; only distance alone takes 0.2 seconds. The
            // state entered also decides which test brings the player back.
            const bool quick = near || hide;
            m_fadeMove.start(fade, 0.0f, quick ? kPlayerNearFadeSeconds : kPlayerFarFadeSeconds);
            m_fadeState = quick ? FADE_STATE_NEAR_HIDDEN : FADE_STATE_FAR_HIDDEN;
            m_inView = false;
        }
        break;
    case FADE_STATE_NEAR_HIDDEN:
        if (!near && fade <= 1.0f) {
            m_fadeMove.start(fade, 1.0f, kPlayerNearFadeSeconds);
            m_fadeState = FADE_STATE_SHOWN;
            m_inView = true;
        }
        break;
    case FADE_STATE_FAR_HIDDEN:
        // The return limit is lower than the hide limit, so a camera near the edge does not make
        // the player flicker. With farSquared 1000000 the player hides above 1000100 and returns
        // at 910000 or less, about 954 units.
        if (d2 <= std::max(farSquared - kPlayerFarHysteresis, 0.0f) && fade <= 1.0f) {
            m_fadeMove.start(fade, 1.0f, kPlayerFarFadeSeconds);
            m_fadeState = FADE_STATE_SHOWN;
            m_inView = true;
        }
        break;
    default:
        break;
    }
    // The state machine runs even without a ready model; its result is handed over only once there
    // is one to receive it.
    if (m_model != nullptr && m_modelReady) {
        m_model->setVisible(m_inView, nullptr);
        m_model->setColor(colour);
    }
}

bool FMPlayer::castRay(const ambrix::AXCollisionRay& ray, ambrix::AXCollisionHit& hit) {
    ambrix::AXCollisionScene* scene = getCollisionScene();
    // Without a scene the caller's hit is left untouched, so the return value has to be tested
    // first.
    if (scene == nullptr)
        return false;
    hit = scene->castRay(ray, kPlayerRayLength, kPlayerRayMask);
    return hit.hit != 0;
}

// ---- input, flash, reach, flags ----

bool FMPlayer::runInput(float dt, float cameraYaw) {
    FMBrainBase* brain = getBrain();
    if (brain == nullptr)
        return true;
    // A held brain reports false without calling control, and m_inputResult keeps the result of
    // the last real input.
    if (brain->isHold())
        return false;
    m_inputResult = brain->control(dt, cameraYaw);
    return m_inputResult;
}

void FMPlayer::startFlash() {
    // This move serves as the timer: update asks it only whether it still runs and takes the
    // brightness from the blink.
    m_flashMove.start(0.0f, 1.0f, kFlashSeconds);
    m_flashBlink.set(UtilBlink<float>::kPingPong, kFlashLow, kFlashHigh, 0.0f, kFlashPeriod);
    m_firstUpdateDone = false;
}

Vector3 FMPlayer::getFrontPosition() const {
    const float yaw = getRotation().getY();
    // Yaw 0 faces along +z. With reach index 0 the point lies 150 from the joint, at the joint's
    // own height, since the facing has no y.
    const Vector3 facing(std::sin(yaw), 0.0f, std::cos(yaw));
    return getJointPosition(kPlayerBodyJoint) + facing * kPlayerFrontDistance[m_reachIndex];
}

void FMPlayer::resetReach() {
    m_reachIndex = 0;
    // Derived from the index just set, so radius and front distance stay a pair.
    m_reachRadius = kPlayerReachRadius[m_reachIndex];
}

bool FMPlayer::isInWandHitWindow() const {
    const FMBrainBase* brain = getBrain();
    if (brain == nullptr || brain->getSubState() != 1)
        return false;
    const float progress = brain->getActionProgress();
    // Both ends belong to the window: 0.75 and 1.1 hit, 0.74 does not.
    return progress >= kWandHitLow && progress <= kWandHitHigh;
}

void FMPlayer::setActionFlag(int32_t index, bool on) {
    // An index out of range is ignored, which also keeps the shift valid. Index 3 sets or clears
    // the bit with value 8 and leaves the other flags alone.
    if (index < 0 || index >= kActionFlagCount)
        return;
    if (on)
        m_actionFlags |= 1 << index;
    else
        m_actionFlags &= ~(1 << index);
}

bool FMPlayer::isActionFlag(int32_t index) const {
    return index >= 0 && index < kActionFlagCount && (m_actionFlags & (1 << index)) != 0;
}

// ---- models ----

void FMPlayer::swapModel() {
    const int32_t id = UserDataEvent::getFlagValue4();
    // Only fills an empty place: a model still present has to be released first. An id outside 0
    // to 654 changes nothing.
    if (m_model != nullptr || id < 0 || id > 654)
        return;
    // The map's outfit, as the first model had. The model is not ready yet: the next frame's
    // pre-update attaches it once it has loaded (attachToScene), into the stage's scene with the
    // map's parts, its cloth and its colour, as the first one was; marked ready here, it was
    // drawn without them.
    createModel(id, id == m_charaId ? getFieldVariation() : -1, -1, m_playerModelOption, true);
    if (m_model == nullptr)
        return;
    ambrix::RenderManager* renderer = stageRenderer();
    if (renderer != nullptr)
        m_model->addToRenderer(renderer);
    if (id == kSkirtOnlyModel)
        m_model->completeSetup();
}

void FMPlayer::changeModel(int32_t charaId, int32_t option) {
    // The old model goes first, so an invalid id such as -1 leaves the player without a model.
    releaseModelFully();
    if (charaId < 0 || charaId > 654)
        return;
    createModel(charaId, -1, -1, option, true);
    if (m_model == nullptr)
        return;
    if (ambrix::RenderManager* renderer = stageRenderer())
        m_model->addToRenderer(renderer);
    // Marked ready here, unlike in swapModel, so a later attachToScene skips its load and only
    // redoes the parts, the cloth and the timed request.
    m_modelReady = true;
    m_attached.store(true);
}

void FMPlayer::releaseModelFully() {
    if (m_model == nullptr)
        return;
    ambrix::RenderManager* renderer = stageRenderer();
    // A copy: the release below empties or shrinks the model's own list.
    std::vector<Chara*> children;
    m_model->copyChildList(children);
    // Emptied before the children are destroyed below, so the model holds no pointers to them when
    // it is released itself.
    m_model->emptyChildList();
    m_model->killAllNodeEffects(m_model->getEffectManager());
    FMElementHelper* helper = FMGlobal::getElementHelper();
    for (Chara* child : children) {
        // The ids are read from the child, so the helper has to be told before destroyChara.
        if (helper != nullptr)
            helper->releaseInstance(child->getCharaId(), child->getFieldId());
        if (renderer != nullptr)
            child->removeFromRenderer(renderer);
        Chara* released = child;
        destroyChara(released);
    }
    // A model the player does not own is only taken out of the renderer; it is neither reported to
    // the helper nor destroyed.
    if (helper != nullptr && m_ownsModel)
        helper->releaseInstance(getCharaId(), m_model->getFieldId());
    if (renderer != nullptr)
        m_model->removeFromRenderer(renderer);
    if (m_ownsModel)
        destroyChara(m_model);
    m_model = nullptr;
    m_ownsModel = false;
    m_modelReady = false;
    m_attached.store(false);
    // The cloth set was taken from the released model, so the pointer must not outlive it;
    // resetSkirtCloth then does nothing until attachToScene finds a new one.
    m_skirtCloth = nullptr;
    getEventExec()->resetQueue();
    if (FMBrainBase* brain = getBrain())
        brain->reset();
}

void FMPlayer::copyChildModels(std::vector<Chara*>& out) const {
    // Replaces whatever the caller's list held. Only pointers are copied: the characters stay the
    // player's and are destroyed in its destructor.
    out.clear();
    out.insert(out.end(), m_childModels.begin(), m_childModels.end());
}

void FMPlayer::resetSkirtCloth() {
    if (m_skirtCloth != nullptr)
        m_skirtCloth->requestReset();
}
