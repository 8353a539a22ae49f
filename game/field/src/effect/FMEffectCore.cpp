// The field effect core: scene, grouped, clear-drop and aura effects and distance culling.
#include "field/effect/FMEffectCore.h"

#include <algorithm>

#include "core/gamemode/FrameDevice.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "camera/Camera.h"
#include "camera/effect/EffectManager.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/chara/Chara.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataEffect.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMStage.h"
#include "field/mode/FMFrontState.h"
#include "field/world/FMWorldFacts.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// The resolver the field's chains to (the running battle's), kept while the field's is installed.
Chara::EffectHostResolver g_fieldEffectsOuterResolver = nullptr;
// Kept apart from the saved resolver because that one may rightly be null, so it cannot tell
// whether the field's resolver is installed.
bool g_fieldEffectsInstalled = false;

// The outer resolver is asked first, so a running battle can claim its characters; the field's own
// manager is the fallback. The result is null when there is no effect core.
CharaEffectHost* fieldCharaEffects(const Chara& chara) {
    if (g_fieldEffectsOuterResolver != nullptr)
        if (CharaEffectHost* host = g_fieldEffectsOuterResolver(chara))
            return host;
    FMEffectCore* core = FMEffectCore::getInstance();
    return core != nullptr ? core->getEffectManager() : nullptr;
}

// The player's position raised by a height; the origin raised without a player.
Vector3 abovePlayer(float height) {
    const FMEffectCharacterReads& reads = FMEffectCore::getCharacterReads();
    Vector3 feet(0.0f);
    // The position is put back to the origin after a failed read, in case the reader wrote to it
    // before giving up.
    if (reads.playerPosition == nullptr || !reads.playerPosition(feet))
        feet = Vector3(0.0f);
    return Vector3(feet.getX(), feet.getY() + height, feet.getZ());
}

// Without an installed read the clear-drop effect counts as off.
bool isClearDropOn() {
    const FMEffectCharacterReads& reads = FMEffectCore::getCharacterReads();
    return reads.isClearDropOn != nullptr && reads.isClearDropOn();
}

// Events with a number and the field's event state keep every effect as it is.
bool isCullingHeld() {
    if (FMCore* field = FMCore::getInstance()) {
        if (const EventManager* events = field->getEventManager(); events != nullptr && events->isNumberedEventRunning())
            return true;
    }
    return FMFrontState::getId() == FMEffectCore::kEventStateId;
}

const ambrix::AXField* currentField() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->getField() : nullptr;
}

} // namespace

void FMEffectCore::installCharaEffectHost(bool on) {
    // Makes repeated calls harmless. A second install would otherwise save fieldCharaEffects as
    // its own outer resolver, and the next lookup would call itself without end.
    if (on == g_fieldEffectsInstalled)
        return;
    if (on) {
        // Saved before the field's resolver replaces it, since afterwards it could no longer be
        // read back.
        g_fieldEffectsOuterResolver = Chara::getEffectHostResolver();
        Chara::setEffectHostResolver(&fieldCharaEffects);
    } else {
        // Puts back whatever was there at install time. A resolver set on top of the field's since
        // then would be lost, so nested installs have to be undone in reverse order.
        Chara::setEffectHostResolver(g_fieldEffectsOuterResolver);
        g_fieldEffectsOuterResolver = nullptr;
    }
    g_fieldEffectsInstalled = on;
}

FMEffectCore::FMEffectCore() = default;

FMEffectCore::~FMEffectCore() { release(); }

// Can be called again on a live core: the manager is created just when there is none, and
// restartClearDropEffect() does nothing while its first handle is set.
void FMEffectCore::initialize() {
    if (m_effects == nullptr) {
        m_effects = createGameObject<EffectManager>();
        if (m_effects != nullptr)
            m_effects->acquireResidentGroups();
    }
    if (isClearDropOn())
        restartClearDropEffect();
    m_mover.update(0.0f);
}

// The effects are killed first, while the manager still exists to do it, and the manager goes
// last.
void FMEffectCore::release() {
    killAllGrouped();
    stopClearDropEffect();
    stopPlayerEffect();
    // The render manager holds a plain pointer to this manager and would be left with a dangling
    // one. Another mode's manager is not touched.
    if (FMStage* stage = FMGlobal::getStage())
        if (ambrix::RenderManager* renderer = stage->getRenderManager();
            renderer != nullptr && renderer->getEffectManager() == m_effects)
            renderer->setEffectManager(nullptr);
    destroyGameObject(m_effects);
    m_effects = nullptr;
}

// Maps the loose arguments onto a creation record: value1 is the lifetime, value2 the effect
// parameter, option the pre-roll, and flag picks render group 0 when set or 1 when clear. A result
// of -1 means that no effect was made.
int32_t FMEffectCore::createFromRecord(int32_t effectNumber, float value1, float value2, const Vector4& colour,
                                       bool flag, float option) {
    if (m_effects == nullptr)
        return -1;
    EffectCreateParam record;
    record.lifeTime = value1;
    record.effectParam = value2;
    record.colour = colour;
    record.group = flag ? 0 : 1;
    record.preRoll = option;
    return m_effects->createEffect(effectNumber, record);
}

// Needs a live manager. The callers reach it just with a handle other than -1, which they cannot
// have without one. A null rotation or scale leaves the effect's own value in place.
void FMEffectCore::placeEffect(int32_t handle, const Vector3& position, const Vector3* rotation,
                               const Vector3* scale, bool noCull) {
    m_effects->setEffectPosition(handle, position);
    if (rotation != nullptr)
        m_effects->setEffectRotation(handle, *rotation);
    if (scale != nullptr)
        m_effects->setEffectScale(handle, *scale);
    // The user flag exempts the effect from distance culling.
    m_effects->setEffectUserFlag(handle, noCull ? 1 : 0);
}

// The plain variant: lifetime, colour and the rest stay at the effect's own settings.
int32_t FMEffectCore::createAt(int32_t effectNumber, const Vector3& position, bool noCull) {
    if (m_effects == nullptr)
        return -1;
    const int32_t handle = m_effects->createEffect(effectNumber);
    if (handle != -1)
        placeEffect(handle, position, nullptr, nullptr, noCull);
    return handle;
}

// The unnamed integer is accepted but has no influence. The effect belongs to no group here, so
// killGroup() does not reach it and the caller has to keep the handle.
int32_t FMEffectCore::create(int32_t effectNumber, const Vector3& position, const Vector3& scale, float value1,
                             float value2, const Vector4& colour, int32_t, bool flag, bool noCull, float option) {
    const int32_t handle = createFromRecord(effectNumber, value1, value2, colour, flag, option);
    if (handle != -1)
        placeEffect(handle, position, nullptr, &scale, noCull);
    return handle;
}

int32_t FMEffectCore::createInGroup(int32_t group, int32_t effectNumber, const Vector3& position,
                                    const Vector3& scale, float value1, float value2, const Vector4& colour,
                                    int32_t, bool flag, bool noCull) {
    const int32_t handle = createFromRecord(effectNumber, value1, value2, colour, flag, 0.0f);
    if (handle != -1) {
        placeEffect(handle, position, nullptr, &scale, noCull);
        // Recorded just on success, so a failed creation leaves no -1 in the group.
        addToGroup(group, handle);
    }
    return handle;
}

int32_t FMEffectCore::createInGroupRotated(int32_t group, int32_t effectNumber, const Vector3& position,
                                           const Vector3& rotation, const Vector3& scale, float value1,
                                           float value2, const Vector4& colour, int32_t, bool flag, bool noCull) {
    const int32_t handle = createFromRecord(effectNumber, value1, value2, colour, flag, 0.0f);
    if (handle != -1) {
        placeEffect(handle, position, &rotation, &scale, noCull);
        addToGroup(group, handle);
    }
    return handle;
}

int32_t FMEffectCore::createSceneEffect(int32_t effectNumber, const Vector3& position, const Vector3& scale,
                                        float value1, float value2, const Vector4& colour, int32_t reserved,
                                        bool flag, bool noCull) {
    return createInGroup(kSceneEffectGroup, effectNumber, position, scale, value1, value2, colour, reserved, flag,
                         noCull);
}

int32_t FMEffectCore::createSceneEffectRotated(int32_t effectNumber, const Vector3& position,
                                               const Vector3& rotation, const Vector3& scale, float value1,
                                               float value2, const Vector4& colour, int32_t reserved, bool flag,
                                               bool noCull) {
    return createInGroupRotated(kSceneEffectGroup, effectNumber, position, rotation, scale, value1, value2, colour,
                                reserved, flag, noCull);
}

// The first handle creates the group. Handles of effects that end by themselves are not removed,
// so a listed handle does not prove that its effect still exists.
void FMEffectCore::addToGroup(int32_t group, int32_t handle) { m_groups[group].push_back(handle); }

bool FMEffectCore::isGrouped(int32_t handle) const {
    for (const auto& [key, handles] : m_groups)
        if (std::find(handles.begin(), handles.end(), handle) != handles.end())
            return true;
    return false;
}

// Takes the handle out of its group and kills the effect. The kill is tried for a handle outside
// the groups too, and the result is the manager's. A group that loses its last handle stays as an
// empty list, so getGroup() still finds it.
bool FMEffectCore::killGrouped(int32_t handle) {
    for (auto& [key, handles] : m_groups) {
        auto found = std::find(handles.begin(), handles.end(), handle);
        if (found != handles.end()) {
            handles.erase(found);
            break;
        }
    }
    return m_effects != nullptr && m_effects->killEffect(handle);
}

// The result says whether the group existed, not whether an effect was still running. As the entry
// is erased, a second call for the same group gives false.
bool FMEffectCore::killGroup(int32_t group) {
    auto found = m_groups.find(group);
    if (found == m_groups.end())
        return false;
    if (m_effects != nullptr)
        for (int32_t handle : found->second)
            m_effects->killEffect(handle);
    m_groups.erase(found);
    return true;
}

void FMEffectCore::killAllGrouped() {
    if (m_effects != nullptr)
        for (const auto& [key, handles] : m_groups)
            for (int32_t handle : handles)
                m_effects->killEffect(handle);
    m_groups.clear();
}

// Gives out effects listed in a group; a handle from create() gets null even while its effect
// plays. A listed effect that has already ended can give null as well.
EffectObject* FMEffectCore::findGrouped(int32_t handle) const {
    if (m_effects == nullptr || !isGrouped(handle))
        return nullptr;
    return m_effects->getEffectObject(handle);
}

// A result of 0 may mean an unknown handle, an ended effect or a real parameter of 0.
float FMEffectCore::getGroupedValue(int32_t handle) const {
    if (m_effects == nullptr || !isGrouped(handle))
        return 0.0f;
    const EffectObject* effect = m_effects->getEffectObject(handle);
    return effect != nullptr ? effect->getEffectParam() : 0.0f;
}

void FMEffectCore::moveGrouped(int32_t handle, const Vector3& position) {
    if (m_effects != nullptr && isGrouped(handle))
        m_effects->setEffectPosition(handle, position);
}

// The pointer leads into the core's own table and dangles once the group is erased, for instance
// by killGroup() or onResume(). Null means the group does not exist, which differs from an empty
// one.
const std::vector<int32_t>* FMEffectCore::getGroup(int32_t group) const {
    auto found = m_groups.find(group);
    return found != m_groups.end() ? &found->second : nullptr;
}

// Creates an effect for each enabled object of the stage's field. It does not clear what is there,
// so calling it twice without a clear doubles the scene effects.
void FMEffectCore::buildSceneEffects() {
    const FMDataEffect* table = FMDataEffect::getInstance();
    const ambrix::AXField* field = currentField();
    if (field == nullptr)
        return;
    for (const ambrix::AXFieldEffectObject& object : field->getEffectObjects()) {
        if (!object.enabled)
            continue;
        // The row is looked up by the object's name and supplies lifetime, parameter, colour and
        // flag. Without a row the object is still created, with lifetime -1, parameter 0, opaque
        // black and the flag set.
        const FMEffectObjectRecord* row = table != nullptr ? table->findByName(object.name.c_str()) : nullptr;
        if (row != nullptr)
            createSceneEffectRotated(object.effectNumber, object.position, object.rotation, object.scale, row->a,
                                     row->b, row->color, row->c, row->d != 0, false);
        else
            createSceneEffectRotated(object.effectNumber, object.position, object.rotation, object.scale, -1.0f,
                                     0.0f, Vector4(0.0f, 0.0f, 0.0f, 1.0f), -1, true, false);
    }
}

// Empties every group, not just the scene's, so effects that others put into groups are lost here
// too.
void FMEffectCore::rebuildSceneEffects() {
    killAllGrouped();
    buildSceneEffects();
}

// Kills the ungrouped effects as well. The clear-drop handles are forgotten because their effects
// are gone, but the effect numbers stay, so restartClearDropEffect() can bring the pair back.
void FMEffectCore::onSuspend() {
    if (m_effects != nullptr)
        m_effects->killAllEffects();
    m_clearDropHandles[0] = -1;
    m_clearDropHandles[1] = -1;
}

void FMEffectCore::onResume() {
    // Dropped without killing, because onSuspend() has already killed the effects. Without that
    // earlier call they would play on with no group to reach them by.
    m_groups.clear();
    buildSceneEffects();
    m_sceneEffectsBuilt = true;
}

// Places both effects at the same point above the player and returns the second handle, which is
// -1 if that one could not be created.
int32_t FMEffectCore::createClearDropEffects() {
    const Vector3 position = abovePlayer(kClearDropHeight);
    m_clearDropHandles[0] = createAt(m_clearDropIds[0], position, false);
    m_clearDropHandles[1] = createAt(m_clearDropIds[1], position, false);
    return m_clearDropHandles[1];
}

void FMEffectCore::startClearDropEffect(int32_t effectA, int32_t effectB) {
    stopClearDropEffect();
    // With a negative number the running pair is stopped and nothing new starts. The stored
    // numbers are not overwritten, so a later restart uses the earlier pair.
    if (effectA < 0 || effectB < 0)
        return;
    m_clearDropIds[0] = effectA;
    m_clearDropIds[1] = effectB;
    createClearDropEffects();
}

// Returns 0 when the pair is already up or no number is stored, kClearDropIncomplete when just the
// first number is known, and otherwise the second handle of the new pair.
int32_t FMEffectCore::restartClearDropEffect() {
    if (m_clearDropHandles[0] >= 0 || m_clearDropIds[0] < 0)
        return 0;
    if (m_clearDropIds[1] < 0)
        return kClearDropIncomplete;
    return createClearDropEffects();
}

// Forgets the handles without killing the effects, unlike stopClearDropEffect().
int32_t FMEffectCore::clearClearDropHandles() {
    m_clearDropHandles[0] = -1;
    m_clearDropHandles[1] = -1;
    return kClearDropIncomplete;
}

// Not a plain yes or no: an effect that was not started gives its negative handle, an ended one 0
// and a playing one 1. A negative value is true in a condition, so callers should compare with 1.
int32_t FMEffectCore::isClearDropEffectPlaying() const {
    if (m_clearDropHandles[0] < 0)
        return m_clearDropHandles[0];
    return m_effects != nullptr && m_effects->getEffectObject(m_clearDropHandles[0]) != nullptr ? 1 : 0;
}

void FMEffectCore::stopClearDropEffect() {
    if (m_clearDropHandles[0] < 0 || m_clearDropHandles[1] < 0)
        return;
    if (m_effects != nullptr) {
        m_effects->killEffect(m_clearDropHandles[0]);
        m_effects->killEffect(m_clearDropHandles[1]);
    }
    m_clearDropHandles[0] = -1;
    m_clearDropHandles[1] = -1;
}

void FMEffectCore::startPlayerEffect() {
    // Keeps it to one effect at a time. A failed creation leaves -1 behind, so the next call tries
    // again.
    if (m_playerEffect < 0)
        m_playerEffect = createAt(kPlayerEffectNumber, abovePlayer(kPlayerEffectHeight), false);
}

void FMEffectCore::stopPlayerEffect() {
    if (m_effects != nullptr)
        m_effects->killEffect(m_playerEffect);
    m_playerEffect = -1;
}

bool FMEffectCore::update(float dt) {
    if (m_effects == nullptr)
        return true;
    if (isClearDropOn())
        m_effects->setEffectPosition(m_clearDropHandles[0], abovePlayer(kClearDropHeight));
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    const Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    // While culling is held, the player effect is not carried along either, since cullAndCarry()
    // does both.
    if (!isCullingHeld())
        cullAndCarry(camera);
    // Comes after the moving and culling, so this frame's step already works with the new
    // positions and pauses. The camera may be null here.
    m_effects->update(dt, camera);
    // The stage's render manager registers this manager's effects with the display lists when it
    // draws the effect layer (a manager another mode gave it is left in place).
    if (FMStage* stage = FMGlobal::getStage())
        if (ambrix::RenderManager* renderer = stage->getRenderManager();
            renderer != nullptr && renderer->getEffectManager() == nullptr)
            renderer->setEffectManager(m_effects);
    return true;
}

void FMEffectCore::render() {
    // While the stage's render manager holds this manager, its effect layer draws the effects.
    if (FMStage* stage = FMGlobal::getStage())
        if (ambrix::RenderManager* renderer = stage->getRenderManager();
            renderer != nullptr && m_effects != nullptr && renderer->getEffectManager() == m_effects)
            return;
    // Drawn by the field mode's render, with the device of its pass.
    FMCore* mode = FMCore::getInstance();
    // The drawing device is used just when there is no field mode. A field mode without a device
    // means that nothing is drawn.
    vxgl::CDX11GraphicsDevice* device = mode != nullptr ? mode->getRenderDevice() : getDrawingDevice();
    if (m_effects != nullptr && device != nullptr)
        m_effects->render(*device);
}

// Pauses far effects and resumes near ones, with a band between the two limits in which an effect
// keeps its state, so one at the edge does not flicker. With d at 50 and h at 45, distance 50
// pauses, 47 changes nothing and 45 resumes. The player effect is moved afterwards.
void FMEffectCore::cullAndCarry(const Camera* camera) {
    const float d = getFieldEffectViewDistance();
    // A negative view distance turns culling off; effects already paused then stay paused.
    if (d >= 0.0f && camera != nullptr) {
        // Clamped because h is squared below: with d 2 and a band of 5, an unclamped -3 would
        // become 9, beyond the outer limit of 4.
        const float h = std::max(d - kCullHysteresis, 0.0f);
        const Vector3 eye = camera->getEyePosition();
        // Goes through the manager's slots instead of the groups, so ungrouped effects are culled
        // too unless their user flag is set.
        for (int32_t slot = 0; slot < EffectManager::kSlots; ++slot) {
            EffectObject* effect = m_effects->getSlotEffect(slot);
            if (effect == nullptr || effect->getUserFlag() != 0)
                continue;
            const Vector3 offset = effect->getWorldPosition() - eye;
            // Squared distance, compared with squared limits to spare the root.
            const float s = Vector3::dot(offset, offset);
            if (s >= d * d)
                effect->setPaused(true);
            else if (s <= h * h)
                effect->setPaused(false);
        }
    }

    // Outside the culling branch, so the effect follows the player without a camera too. A handle
    // whose effect has ended is forgotten, which lets startPlayerEffect() create a new one.
    if (m_playerEffect >= 0) {
        if (m_effects->getEffectObject(m_playerEffect) == nullptr)
            m_playerEffect = -1;
        else
            m_effects->setEffectPosition(m_playerEffect, abovePlayer(kPlayerEffectHeight));
    }
}
