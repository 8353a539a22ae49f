// The game's effect manager: groups, handles, starts, per-handle operations and the render step.
#include "camera/effect/EffectManager.h"

#include <algorithm>
#include <cmath>

#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/model/AXNode.h"
#include "ambrix/model/AXClothModelObject.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace {

// Effects sit in a fixed ring of kSlots slots, and callers hold serial-number handles rather than
// slots or pointers. A start goes through startObject: allocateHandle picks a slot and leaves it
// in m_cursor, and the new object is stored there and played. Later calls look the handle up
// again, so a handle whose effect has ended reaches no object. Draw groups are claimed in a mark
// table shared between managers. The render step draws the claimed groups and then clears
// m_updated, so it draws once for each time that flag is set.
constexpr float kEffectDegreesToRadians = 3.14159265358979f / 180.0f;

// EffectObject turns its rotation into a matrix as radians, while createEffectOnNode is given
// degrees: 90 becomes about 1.5708.
Vector3 effectDegreesToRadians(const Vector3& degrees) {
    return Vector3(degrees.getX() * kEffectDegreesToRadians, degrees.getY() * kEffectDegreesToRadians,
                   degrees.getZ() * kEffectDegreesToRadians);
}

// EffectObject keeps its rotation as Euler angles, so a quaternion has to be taken apart through a
// matrix. The angles must follow the axis order composeWorldMatrix builds with, or the effect
// would come out turned differently.
Vector3 effectEulerOf(const Quaternion& q) {
    Matrix4 m;
    Quaternion::toMatrix(&m, q);
    Vector3 angles;
    Matrix4::toEulerAngles(&angles, m);
    return angles;
}

} // namespace

// True means this call set the mark. A missing table, a group out of range and a group already
// taken give the same false.
bool acquireEffectGroup(int32_t g) {
    bool* taken = ambrix::getEffectGroupTaken();
    if (taken == nullptr || g < 0 || g >= kEffectGroupTotal || taken[g])
        return false;
    taken[g] = true;
    return true;
}

// Releasing a group that is not marked changes nothing and returns false, so a group listed by two
// managers can be released by both.
bool releaseEffectGroup(int32_t g) {
    bool* taken = ambrix::getEffectGroupTaken();
    if (taken == nullptr || g < 0 || g >= kEffectGroupTotal || !taken[g])
        return false;
    taken[g] = false;
    return true;
}

// Only attach kind 0 passes, and a negative id is turned away before the lists are asked.
bool isEffectAvailable(int32_t attachKind, int32_t effectId) {
    return attachKind == 0 && effectId >= 0 && ambrix::isEffectNumberListed(effectId);
}

EffectManager::EffectManager() {
    // -1 stands for "no handle"; the lookups refuse it, so an unused slot cannot be found by its
    // initial value.
    std::fill(std::begin(m_slotHandles), std::end(m_slotHandles), -1);
    std::fill(std::begin(m_commandEffects), std::end(m_commandEffects), -1);
}

EffectManager::~EffectManager() {
    // A mark left set would keep acquireFreeGroup from ever handing this group out again.
    releaseGroups();
}

// ---- groups ----

void EffectManager::acquireResidentGroups() {
    // Starting from an empty list keeps a repeated call from adding the same groups twice.
    releaseGroups();
    m_groupMode = kGroupModeResident;
    // Shared: the marks may already be set by another manager.
    for (int32_t g = 0; g < kEffectResidentGroupCount; ++g) {
        acquireEffectGroup(g);
        // Added whether or not the mark was new. The list therefore holds the groups in order from
        // 0, which the render step needs for its even and odd passes.
        m_groups.push_back(g);
    }
}

// Takes the lowest unmarked group from kEffectFirstFreeGroup upwards, and one at most. When all
// are taken the list stays empty: the render step then draws nothing and firstGroupOr hands -1
// back unchanged.
void EffectManager::acquireFreeGroup() {
    releaseGroups();
    m_groupMode = kGroupModeFree;
    for (int32_t g = kEffectFirstFreeGroup; g < kEffectGroupTotal; ++g) {
        if (acquireEffectGroup(g)) {
            m_groups.push_back(g);
            break;
        }
    }
}

void EffectManager::releaseGroups() {
    m_groupMode = kGroupModeNone;
    for (int32_t g : m_groups)
        releaseEffectGroup(g);
    // Without the clear, a second release could drop marks that another manager has set in the
    // meantime.
    m_groups.clear();
}

// -1 asks for the manager's own group. With 5 at the front of the list, -1 gives 5 and 3 stays 3;
// with an empty list -1 stays -1.
int32_t EffectManager::firstGroupOr(int32_t group) const {
    return group == -1 && !m_groups.empty() ? m_groups.front() : group;
}

// ---- handles ----

int32_t EffectManager::allocateHandle() {
    // The search below moves m_cursor, so the slot of the latest start is remembered for the full
    // case.
    const int32_t newest = m_cursor;
    bool found = false;
    // Looks at each slot except the newest. With 4 slots and the cursor on 2 it tries 3, 0 and 1.
    for (int32_t i = 0; i < kSlots - 1; ++i) {
        m_cursor = (m_cursor + 1) % kSlots;
        if (m_effects[m_cursor] == nullptr) {
            found = true;
            break;
        }
    }
    if (!found) {
        // Full: recycle the newest effect, or the first unprotected one after it.
        m_cursor = (newest + kSlots - 1) % kSlots;
        // The step back above makes the first increment land on the newest slot: with 4 slots and
        // newest 2 the order is 2, 3, 0, 1. If all are protected the loop runs out on the last of
        // these, slot 1, and that effect is replaced despite its protection.
        for (int32_t i = 0; i < kSlots; ++i) {
            m_cursor = (m_cursor + 1) % kSlots;
            if (!m_slotProtected[m_cursor])
                break;
        }
        // The old handle and protection go with the effect, so a caller still holding that handle
        // cannot reach the newcomer.
        killSlot(m_cursor);
    }
    const int32_t handle = m_serial;
    m_slotHandles[m_cursor] = handle;
    m_serial = nextSerial(m_serial);
    return handle;
}

// The same search as findSlot, but it leaves the tables alone, which lets the const isEffectAlive
// use it.
int32_t EffectManager::findSlotConst(int32_t handle) const {
    // Slots without an effect can hold -1 too, so it is turned away before it can match one.
    if (handle == -1)
        return -1;
    for (int32_t i = 0; i < kSlots; ++i) {
        // Begins at the cursor, where the newest effect is, so a handle just returned is found at
        // the first step.
        const int32_t slot = (m_cursor + i) % kSlots;
        if (m_slotHandles[slot] == handle)
            return m_effects[slot] != nullptr ? slot : -1;
    }
    return -1;
}

// Returns the slot only while its object exists. On finding a handle whose object is gone it also
// tidies the slot, so the next lookup of that handle matches nothing.
int32_t EffectManager::findSlot(int32_t handle) {
    if (handle == -1)
        return -1;
    for (int32_t i = 0; i < kSlots; ++i) {
        const int32_t slot = (m_cursor + i) % kSlots;
        if (m_slotHandles[slot] != handle)
            continue;
        if (m_effects[slot] != nullptr)
            return slot;
        // The effect ended by itself and the framework update deleted it.
        m_slotHandles[slot] = -1;
        m_slotProtected[slot] = false;
        return -1;
    }
    return -1;
}

// True only when an effect was there to end. An empty slot still has its handle and protection
// cleared.
bool EffectManager::killSlot(int32_t slot) {
    if (slot < 0 || slot >= kSlots)
        return false;
    if (m_effects[slot] == nullptr) {
        m_slotHandles[slot] = -1;
        m_slotProtected[slot] = false;
        return false;
    }
    // The mutex has to be recursive: startObject already holds it when allocateHandle recycles a
    // slot through here.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The base name is needed because this class's own killEffect takes a handle, while this one
    // is given a slot.
    ambrix::AXEffectManager::killEffect(slot);
    m_slotHandles[slot] = -1;
    m_slotProtected[slot] = false;
    return true;
}

// ---- starts ----

int32_t EffectManager::startObject(EffectObject* object, int32_t effectId, const ambrix::EffectParentNode* node,
                                   float lifeTime, float effectParam, const Vector4& colour, int32_t group,
                                   float preRoll) {
    // Held from the allocation to the end of play, so another start cannot move m_cursor in
    // between.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int32_t handle = allocateHandle();
    // allocateHandle left its slot in m_cursor, so no other allocation may come between these two
    // lines.
    m_effects[m_cursor] = object;
    object->play(effectId, node, lifeTime, effectParam, colour, group, preRoll);
    return handle;
}

int32_t EffectManager::createEffect(int32_t effectId, const EffectCreateParam& param) {
    // Only the sign is checked. An id missing from the lists still takes a slot and gets a handle,
    // unlike in createEffectOnNode.
    if (effectId < 0)
        return -1;
    const int32_t group = firstGroupOr(param.group);
    auto* object = new EffectObject();
    const int32_t handle =
        startObject(object, effectId, nullptr, param.lifeTime, param.effectParam, param.colour, group, param.preRoll);
    // Not one of play's arguments. It enters the world matrix at the next update, as do position,
    // rotation and scale.
    object->setBaseRotation(Vector3::fromVector4(param.baseRotation));
    return handle;
}

int32_t EffectManager::createEffectOnNode(const ambrix::EffectParentNode* node, int32_t attachKind, int32_t effectId,
                                          float lifeTime, float effectParam, const Vector3& position,
                                          const Vector3& rotationDegrees, const Vector3& scale,
                                          const Vector4& colour, int32_t group) {
    // Checked before anything is allocated, so a refused start uses up neither a slot nor a
    // serial.
    if (node == nullptr || !isEffectAvailable(attachKind, effectId))
        return -1;
    EffectCreateParam param;
    // Zero means "not given" here, so the default of EffectCreateParam stays.
    if (lifeTime != 0.0f)
        param.lifeTime = lifeTime;
    if (effectParam != 0.0f)
        param.effectParam = effectParam;
    const Vector3 rotation = effectDegreesToRadians(rotationDegrees);
    // Red, green and blue are judged together: (1, 0, 0) is taken with its zeros, and only plain
    // black falls back to the default colour.
    const Vector3 rgb(colour[0], colour[1], colour[2]);
    if (rgb.length() > 0.0f) {
        param.colour[0] = colour[0];
        param.colour[1] = colour[1];
        param.colour[2] = colour[2];
    }
    // Alpha is judged alone. 0 keeps the default, so an effect cannot be started fully transparent
    // this way.
    if (colour[3] > 0.0f)
        param.colour[3] = colour[3];
    Vector3 placedScale = scale;
    // A zero on one axis would flatten the effect, so it counts as 1: (2, 0, 0) becomes (2, 1, 1).
    for (int i = 0; i < 3; ++i)
        if (placedScale[i] == 0.0f)
            placedScale[i] = 1.0f;
    if (group >= 0)
        param.group = group;
    auto* object = new EffectObject(attachKind);
    // The manager's first group is not substituted here: -1 stays -1.
    const int32_t handle = startObject(object, effectId, node, param.lifeTime, param.effectParam, param.colour,
                                       param.group, 0.0f);
    // The placement goes through the handle once the effect has a slot, since play takes no
    // transform.
    setEffectPosition(handle, position);
    setEffectRotation(handle, rotation);
    setEffectScale(handle, placedScale);
    return handle;
}

// The node may be null, as in the call from createEffectWithTransform. The id is not checked, and
// the follow mode is left to that caller.
int32_t EffectManager::createEffectOnNodeWithTransform(const ambrix::EffectParentNode* node, int32_t effectId,
                                                       const EffectTransformParam& transform) {
    const int32_t group = firstGroupOr(transform.group);
    auto* object = new EffectObject();
    const int32_t handle = startObject(object, effectId, node, -1.0f, 0.0f, transform.colour, group, 0.0f);
    object->setPosition(transform.position);
    object->setRotation(effectEulerOf(transform.rotation));
    object->setScale(transform.scale);
    return handle;
}

int32_t EffectManager::createEffectWithTransform(int32_t effectId, const EffectTransformParam& transform) {
    const int32_t handle = createEffectOnNodeWithTransform(nullptr, effectId, transform);
    // Mode 0 leaves the object's own follow mode untouched.
    if (transform.followMode != 0)
        setEffectFollowMode(handle, transform.followMode);
    return handle;
}

// ---- per handle ----

EffectObject* EffectManager::getEffectObject(int32_t handle) {
    const int32_t slot = findSlot(handle);
    // The cast holds because startObject puts only EffectObject instances in the slots. Storing
    // another type there would break all the per-handle calls.
    return slot >= 0 ? static_cast<EffectObject*>(m_effects[slot]) : nullptr;
}

// Goes by slot and ignores the handles; a slot out of range gives null.
EffectObject* EffectManager::getSlotEffect(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? static_cast<EffectObject*>(m_effects[slot]) : nullptr;
}

// Counts objects, not handles, so an ended effect whose handle has not been cleared yet is left
// out.
int32_t EffectManager::getLiveCount() const {
    int32_t count = 0;
    for (const ambrix::AXEffectObject* effect : m_effects)
        count += effect != nullptr ? 1 : 0;
    return count;
}

bool EffectManager::killEffect(int32_t handle) {
    const int32_t slot = findSlot(handle);
    return slot >= 0 && killSlot(slot);
}

// Protection does not count here; it only matters when allocateHandle looks for a slot to recycle.
void EffectManager::killAllEffects() {
    for (int32_t slot = 0; slot < kSlots; ++slot)
        killSlot(slot);
}

// Unlike killEffect this leaves the slot and the handle as they are, so the effect can still be
// moved or asked about.
void EffectManager::fadeOutEffect(int32_t handle) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->endEmission();
}

void EffectManager::detachEffect(int32_t handle) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->detach();
}

void EffectManager::setEffectPosition(int32_t handle, const Vector3& position) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setPosition(position);
}

void EffectManager::setEffectRotation(int32_t handle, const Vector3& rotation) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setRotation(rotation);
}

void EffectManager::setEffectScale(int32_t handle, const Vector3& scale) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setScale(scale);
}

// The output is written in both cases, with zeros for an ended effect; only the result tells that
// from an effect at the origin.
bool EffectManager::getEffectPosition(Vector3& out, int32_t handle) {
    const EffectObject* effect = getEffectObject(handle);
    out = effect != nullptr ? effect->getPosition() : Vector3(0.0f, 0.0f, 0.0f);
    return effect != nullptr;
}

// The matrix takes part in the world matrix only under kEffectFollowTranslation or
// kEffectFollowAll.
void EffectManager::setFollowTranslation(int32_t handle, const Matrix4& m) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setFollowTranslation(m);
}

// Used only under kEffectFollowAll, where it turns the placed effect before the follow translation
// is applied.
void EffectManager::setFollowRotation(int32_t handle, const Matrix4& m) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setFollowRotation(m);
}

void EffectManager::setEffectFollowMode(int32_t handle, int32_t mode) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setFollowMode(mode);
}

// The caller gives the data up with this call. With no effect to take it, it is deleted here, so
// the pointer must not be used or deleted afterwards.
void EffectManager::setEffectPositionMove(int32_t handle, MoveData* data) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->positionMove().setMoveData(data);
    else
        delete data;
}

// Sets the threshold on the position mover only, the one isEffectPreWaiting asks.
void EffectManager::setEffectPreWait(int32_t handle, float seconds) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->positionMove().setNearEndThreshold(seconds);
}

namespace {

// A mover without data has never been given a move, or holds none now, and counts as standing
// still.
bool effectMoverMoving(const MoveCtrl& move) {
    return move.getMoveData() != nullptr && move.getMoveData()->isMoving();
}

} // namespace

bool EffectManager::isEffectPositionMoving(int32_t handle) {
    const EffectObject* effect = getEffectObject(handle);
    return effect != nullptr && effectMoverMoving(effect->positionMove());
}

bool EffectManager::isEffectRotationMoving(int32_t handle) {
    const EffectObject* effect = getEffectObject(handle);
    return effect != nullptr && effectMoverMoving(effect->rotationMove());
}

bool EffectManager::isEffectScaleMoving(int32_t handle) {
    const EffectObject* effect = getEffectObject(handle);
    return effect != nullptr && effectMoverMoving(effect->scaleMove());
}

bool EffectManager::isEffectMoving(int32_t handle) {
    const EffectObject* effect = getEffectObject(handle);
    return effect != nullptr && (effectMoverMoving(effect->positionMove()) ||
                                 effectMoverMoving(effect->rotationMove()) || effectMoverMoving(effect->scaleMove()));
}

bool EffectManager::isEffectPreWaiting(int32_t handle) {
    const EffectObject* effect = getEffectObject(handle);
    const MoveData* data = effect != nullptr ? effect->positionMove().getMoveData() : nullptr;
    // An ended effect and one without a position move both read as not waiting, so a script
    // waiting on this goes on.
    return data != nullptr && data->isNearEndPending();
}

float EffectManager::getEffectLifeTime(int32_t handle) {
    const EffectObject* effect = getEffectObject(handle);
    return effect != nullptr ? effect->getDuration() : 0.0f;
}

void EffectManager::setEffectLifeTime(int32_t handle, float seconds) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setDuration(seconds);
}

void EffectManager::setEffectUserFlag(int32_t handle, uint8_t value) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setUserFlag(value);
}

// Keeps allocateHandle from recycling the effect while an unprotected one is left. killEffect and
// killAllEffects still end it.
void EffectManager::protectEffect(int32_t handle) {
    const int32_t slot = findSlot(handle);
    if (slot >= 0)
        m_slotProtected[slot] = true;
}

void EffectManager::refreshEffect(int32_t handle) {
    if (EffectObject* effect = getEffectObject(handle)) {
        // A step of zero lets no time pass but rebuilds the local matrix from the current
        // placement, and a new mover hands over its start position. Without an active emitter
        // EffectObject::update returns before doing so.
        effect->update(0.0f);
        effect->advance(0.0f);
    }
}

// ---- frame ----

void EffectManager::render(vxgl::CDX11SynergisticGraphicsContext& context) {
    // A second call without a new update in between draws nothing.
    if (!m_updated || m_groups.empty())
        return;
    // Depth test and cull mode are the two states put back at the end. Depth function, depth
    // write, alpha test and blending stay as set here, so later drawing must set its own.
    const bool depthTest = context.getRecordCache().depthTest;
    const uint32_t cullMode = context.getRecordCache().cullMode;
    context.setDepthFunc(kEffectDepthFunc);
    // Blended effects that wrote depth would cut out others drawn behind them later.
    context.setDepthWriteEnable(false);
    context.setAlphaTestEnable(false);
    context.setBlendEnable(0, true);
    context.setBlendMode(kEffectBlendWord);
    context.setCullMode(kEffectCullMode);
    if (m_groupMode == kGroupModeResident) {
        // The resident groups alternate: depth-tested, then not, for each pair.
        for (size_t i = 0; i < m_groups.size() && i < size_t(kEffectResidentGroupCount); ++i) {
            // Even positions are tested and odd ones are not: group 0 is hidden by nearer scenery,
            // group 1 shows through it.
            context.setDepthTestEnable(i % 2 == 0);
            ambrix::updateEffectGroup(context, m_groups[i], 0);
        }
    } else if (m_groupMode == kGroupModeFree) {
        // A free group has no tested partner; its effects are drawn over whatever is already
        // there.
        context.setDepthTestEnable(false);
        ambrix::updateEffectGroup(context, m_groups.front(), 0);
    }
    context.setDepthTestEnable(depthTest);
    context.setCullMode(cullMode);
    m_updated = false;
}

// ---- characters' node effects ----

int32_t EffectManager::createNodeEffect(const Create& create) {
    // Declared outside the branch because node points at it and it must still exist at the call
    // below.
    ambrix::EffectParentNode parent;
    ambrix::EffectParentNode* node = nullptr;
    if (create.node != nullptr) {
        // The cast is not checked at run time, so modelObject must really be an
        // AXClothModelObject.
        parent.attachment = static_cast<ambrix::AXClothModelObject*>(create.node->modelObject);
        parent.index = int32_t(create.node->attachment);
        node = &parent;
    }
    // Divided by 255, so 51 becomes 0.2. Zeros count as "not given" in createEffectOnNode: all
    // three of red, green and blue together, alpha by itself.
    Vector4 colour(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
        colour[i] = float(create.colour[i]) / 255.0f;
    // The manager's group has to be looked up here, since createEffectOnNode does not replace -1.
    const int32_t group = create.drawGroup == 1 ? firstGroupOr(-1) : create.group;
    // With no node this returns -1 and starts nothing.
    return createEffectOnNode(node, 0, create.number, create.value1, create.value2, create.position, create.rotation,
                              create.scale, colour, group);
}

int32_t EffectManager::createPlacedEffect(ambrix::AXEffectNode* node, int32_t effectId, const Placement& placement) {
    EffectTransformParam transform;
    transform.position = placement.position;
    transform.rotation = Quaternion(placement.rotation[0], placement.rotation[1], placement.rotation[2],
                                    placement.rotation[3]);
    transform.scale = placement.scale;
    transform.colour = placement.colour;
    transform.followMode = placement.followMode;
    transform.ownerWord0 = placement.warmupFrames;
    transform.ownerWord1 = placement.fadeoutFrames;
    transform.ownerWord3 = placement.cameraEffect;
    transform.group = placement.group;
    // Without a node the effect stands free and the placement's follow mode applies; with one, the
    // node is passed on as its parent.
    if (node == nullptr)
        return createEffectWithTransform(effectId, transform);
    ambrix::EffectParentNode parent;
    parent.attachment = static_cast<ambrix::AXClothModelObject*>(node->modelObject);
    parent.index = int32_t(node->attachment);
    return createEffectOnNodeWithTransform(&parent, effectId, transform);
}

// Values go through as given: a zero life time or colour is not swapped for a default as in
// createEffectOnNode. Group -1 becomes the manager's first group.
int32_t EffectManager::createFreeEffect(int32_t effectId, float lifeTime, float effectParam, const Vector4& colour,
                                        int32_t group) {
    EffectCreateParam param;
    param.lifeTime = lifeTime;
    param.effectParam = effectParam;
    param.colour = colour;
    param.group = group;
    return createEffect(effectId, param);
}

void EffectManager::setEffectFollow(int32_t handle, const Matrix4& translation, const Matrix4* rotation) {
    setFollowTranslation(handle, translation);
    // With no rotation the last follow rotation stays in force.
    if (rotation != nullptr)
        setFollowRotation(handle, *rotation);
}

// The effect has been playing since its creation; this only brings its matrix up to date with a
// placement set afterwards.
void EffectManager::startEffect(int32_t handle) {
    refreshEffect(handle);
}

void EffectManager::setEffectValue(int32_t handle, float value) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setEffectParam(value);
}

float EffectManager::getEffectValue(int32_t handle) {
    // An id the lists do not hold takes a slot that never plays nor ends: nothing to wait for.
    const EffectObject* effect = getEffectObject(handle);
    // This is the life time recorded at play, not the parameter that setEffectValue writes.
    return effect != nullptr && effect->getEngineEffect() != nullptr ? effect->getPlayRecord().lifeTime : 0.0f;
}

void EffectManager::setEffectAlpha(int32_t handle, float alpha) {
    if (EffectObject* effect = getEffectObject(handle))
        effect->setAlpha(alpha);
}

// Alive means that the slot still has its object. It does not ask whether an emitter is active, as
// EffectObject::isAlive does.
bool EffectManager::isEffectAlive(int32_t handle) const {
    return findSlotConst(handle) >= 0;
}
