// The common gimmick: record, object, behaviours, placement, access test, camera distance and
// saved state.
#include "field/gimmick/FMGimmickBase.h"

#include <algorithm>
#include <cmath>

#include "ambrix/model/AXModelBase.h"
#include "core/event/EventManager.h"
#include "event/chara/Chara.h"
#include "field/mode/FMModeLink.h"
#include "field/data/FMDataGimmick.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorldFacts.h"
#include "field/gimmick/FMGimmickBehaviorNormal.h"
#include "field/gimmick/FMGimmickBehaviorReactHaveItem.h"
#include "field/gimmick/FMGimmickBehaviorSelectItem.h"
#include "field/gimmick/FMGimmickBehaviorWandAction.h"
#include "field/gimmick/FMGimmickObjectDummy.h"
#include "field/gimmick/FMGimmickPlayer.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Builds, places and answers for one field gimmick. The constructor takes a record that the
// gimmick then owns; initialize restores the state, makes the object and fills the behaviour list
// from the type table. After that, updateMovingEntry turns the camera distance into visibility and
// update drives the object. For access, canAccess says whether the gimmick can be used now,
// checkBehaviors notes which behaviour fired, and takeExecRequest hands that note on and clears
// it. finalize drops the object and the behaviours but keeps the record, so initialize can run
// again.
constexpr float kGimmickDegToRad = 0.017453292f;
constexpr int32_t kGimmickFormCylinder = 1;

// Shared by all gimmicks and filled through setObjectMakers. A maker may be null; createObjectWith
// then falls back to the dummy object.
FMGimmickObjectMakers g_gimmickObjectMakers;

bool isNumberedEventRunningForGimmick() {
    const EventManager* events = FMModeLink::runningEventQueue();
    return events != nullptr && events->isNumberedEventRunning();
}

// The character model on a gimmick's object, or null.
ambrix::AXModelBase* gimmickObjectModel(const FMIGimmickObject* object) {
    const FMICharacter* character = object != nullptr ? object->getCharacter() : nullptr;
    return character != nullptr ? character->getModel() : nullptr;
}

} // namespace

void FMGimmickBase::setObjectMakers(const FMGimmickObjectMakers& makers) { g_gimmickObjectMakers = makers; }

// Takes ownership of the record, which the destructor deletes. A null record is accepted:
// position, rotation and type then keep their defaults.
FMGimmickBase::FMGimmickBase(int32_t index, int32_t state, FMGimmickProperty* record)
    : m_data(record), m_bounds(std::make_unique<ambrix::OrientedBox>()), m_state(state), m_index(index) {
    m_isActive = true;
    m_viewState = FM_VIEW_UNDECIDED;
    if (m_data != nullptr) {
        // The record's position is scaled by 100, as restoreState does with the size: 1.5 in the
        // record becomes 150 here.
        m_position = m_data->position * 100.0f;
        m_rotationY = m_data->rotationY;
        m_typeId = m_data->gimmickTypeTag;
    }
    m_bounds->axes[0][0] = m_bounds->axes[1][1] = m_bounds->axes[2][2] = 1.0f;
}

FMGimmickBase::~FMGimmickBase() {
    deleteObject();
    deleteBehaviors();
    delete m_data;
    m_data = nullptr;
}

void FMGimmickBase::deleteBehaviors() {
    for (FMIGimmickBehaviorComponent* behavior : m_behaviors)
        delete behavior;
    m_behaviors.clear();
}

void FMGimmickBase::deleteObject() {
    delete m_object;
    m_object = nullptr;
}

// ---- type table ----

const FMGimmickTypeRecord* FMGimmickBase::getTypeRecord() const { return findGimmickType(m_typeId); }

int32_t FMGimmickBase::getAccessMode() const {
    const FMGimmickTypeRecord* row = getTypeRecord();
    // An unknown type counts as never accessible, so isEnabled and with it canAccess refuse the
    // gimmick.
    return row != nullptr ? row->accessMode : FM_GIMMICK_ACCESS_NEVER;
}

int32_t FMGimmickBase::getKind() const {
    const FMGimmickTypeRecord* row = getTypeRecord();
    return row != nullptr ? row->kind : -1;
}

int32_t FMGimmickBase::getInfoKind(bool second) const {
    const FMGimmickTypeRecord* row = getTypeRecord();
    if (row == nullptr)
        return 1;
    return second ? row->infoKindSecond : row->infoKind;
}

bool FMGimmickBase::isEnabled() const { return getAccessMode() != FM_GIMMICK_ACCESS_NEVER && m_isEnabled; }

bool FMGimmickBase::isManualAccess() const { return getAccessMode() == FM_GIMMICK_ACCESS_BUTTON; }

// The pointer is borrowed from the record and ends with the gimmick; callers must test for null.
const int32_t* FMGimmickBase::getParameters() const { return m_data != nullptr ? m_data->values.data() : nullptr; }

int32_t FMGimmickBase::getEnumTag() const { return m_data != nullptr ? m_data->enumTag : -1; }

// ---- life ----

void FMGimmickBase::initialize() {
    // Behaviours are dropped first because placing a gimmick again runs this again, and the list
    // would otherwise hold each of them twice.
    deleteBehaviors();
    restoreState();
    applyRecordRotation();
    // Must follow restoreState, which may have made a new object: setPosition is what passes the
    // position on to it.
    setPosition(m_position, true);
    const FMGimmickTypeRecord* row = getTypeRecord();
    if (row == nullptr)
        return;
    // Slots that make no behaviour add no entry, so an index in m_behaviors can be lower than the
    // slot number. With slot 0 empty and slot 1 normal, the normal behaviour is entry 0 but still
    // carries slot 1 for its button and caption.
    for (int32_t slot = 0; slot < FMGimmickTypeRecord::kSlotCount; ++slot) {
        FMIGimmickBehaviorComponent* behavior = nullptr;
        switch (row->behaviorKind[size_t(slot)]) {
        case FM_GIMMICK_BEHAVIOR_NORMAL:
            if (isBehaviorEnabled(slot))
                behavior = new FMGimmickBehaviorNormal(this, 0, slot);
            break;
        case FM_GIMMICK_BEHAVIOR_WAND_ACTION: behavior = new FMGimmickBehaviorWandAction(this); break;
        case FM_GIMMICK_BEHAVIOR_REACT_HAVE_ITEM: behavior = new FMGimmickBehaviorReactHaveItem(this); break;
        case FM_GIMMICK_BEHAVIOR_SELECT_ITEM_FLAGGED: behavior = new FMGimmickBehaviorSelectItem(this, 3, true); break;
        case FM_GIMMICK_BEHAVIOR_SELECT_ITEM: behavior = new FMGimmickBehaviorSelectItem(this, 4, false); break;
        default: break;
        }
        if (behavior != nullptr)
            m_behaviors.push_back(behavior);
    }
}

void FMGimmickBase::finalize() {
    // Mode 2 marks a gimmick that is gone for good until activateGimmick resets it, so it is also
    // disabled; with other modes the enabled flag survives.
    if (m_disappearMode == 2)
        setEnabled(false);
    m_isDisappearing = false;
    deleteObject();
    deleteBehaviors();
}

void FMGimmickBase::update(float dt) {
    if (m_object != nullptr)
        m_object->update(dt);
}

// ---- saved state ----

bool FMGimmickBase::takeSavedState(int32_t mapId) {
    // False means that no field was touched, so the caller can keep or set its own defaults.
    // Records without saveFlag never look into the save data.
    if (m_data == nullptr || !m_data->saveFlag)
        return false;
    const FMapGimmickEntry* saved = UserDataFMap::findGimmick(mapId, m_data->fixID);
    if (saved == nullptr)
        return false;
    setState(saved->value);
    setEnabled(saved->firstFlag != 0);
    setAvailable(saved->secondFlag != 0);
    setRespawnDay(saved->secondValue);
    return true;
}

void FMGimmickBase::restoreState() {
    // Without a save entry the gimmick starts over at state 0, enabled and available; this also
    // replaces the state given to the constructor.
    if (!takeSavedState(getCurrentFieldMapId())) {
        setState(0);
        setEnabled(true);
        setAvailable(true);
        setRespawnDay(0);
    }
    // Cleared before the setActive call below, which returns at once while the gimmick is
    // disappearing.
    m_isDisappearing = false;
    // A gimmick that is not available, such as one already taken, gets no object.
    if (isAvailable()) {
        requestContentsRefresh(1);
        createObject();
    }
    setSize(m_data != nullptr ? m_data->formParam * 100.0f : Vector3(0.0f));
    // Forced because the object may be new while m_isActive has not changed; without it the object
    // would not be told its visibility.
    setActive(isActive(), true);
}

// Counterpart of takeSavedState: it uses the same saveFlag test and the same key of map id and
// fixID, so what is written here is what a later restoreState reads.
void FMGimmickBase::storeState(int32_t mapId) {
    if (m_data == nullptr || !m_data->saveFlag)
        return;
    // The save store keeps no item count; a map full of records drops the request.
    UserDataFMap::storeGimmick(mapId, m_data->fixID, isEnabled() ? 1 : 0, isAvailable() ? 1 : 0, getState(),
                               getRespawnDay());
}

// ---- object ----

void FMGimmickBase::createObject() {
    createObjectWith([] { return 0.0f; });
}

// Picks one object by priority: model, then effect, then icon, with -1 meaning none. A record with
// both a model and an effect gets only the model. effectStart is called only when an effect object
// is really made.
void FMGimmickBase::createObjectWith(float (*effectStart)()) {
    deleteObject();
    FMIGimmickObject* object = nullptr;
    if (m_data != nullptr && m_data->model != -1) {
        if (g_gimmickObjectMakers.character != nullptr)
            object = g_gimmickObjectMakers.character(*this, isNumberedEventRunningForGimmick() ? 0 : 1);
    } else if (m_data != nullptr && m_data->effect != -1) {
        if (g_gimmickObjectMakers.effect != nullptr)
            object = g_gimmickObjectMakers.effect(*this, effectStart());
    } else if (m_data != nullptr && m_data->icon != -1) {
        if (g_gimmickObjectMakers.icon != nullptr)
            object = g_gimmickObjectMakers.icon(*this);
    }
    // Covers a record with nothing to show, a maker that is not installed and a maker that
    // returned null, so m_object is set after this.
    if (object == nullptr)
        object = new FMGimmickObjectDummy();
    m_object = object;
    m_object->create();
}

void FMGimmickBase::stopObjectEffect() {
    if (m_object != nullptr)
        m_object->onDisappear();
}

// ---- activity ----

void FMGimmickBase::setActive(bool active, bool force) {
    // While disappearing, requests are ignored so that a camera or event change cannot interrupt
    // the fade.
    if (m_isDisappearing)
        return;
    if (m_object != nullptr) {
        // The model's visibility can differ from m_isActive when something else changed it;
        // comparing with the model itself lets an unchanged request still correct it.
        if (ambrix::AXModelBase* model = gimmickObjectModel(m_object); model != nullptr && model->isVisible() != active)
            force = true;
        if (active != m_isActive || force)
            m_object->setVisible(active);
    }
    m_isActive = active;
}

// Changes the flag without telling the object. The manager uses it for gimmicks of maps other than
// the current one; disabled gimmicks keep their flag.
void FMGimmickBase::setActiveQuiet(bool active) {
    if (m_isEnabled)
        m_isActive = active;
}

void FMGimmickBase::beginDisappear(int32_t mode) {
    if (m_object != nullptr) {
        m_object->fadeOut();
        m_object->onDisappear();
    }
    // The mode is kept for finalize, which disables the gimmick when it is 2. From here setActive
    // does nothing until finalize or restoreState clears the flag.
    m_disappearMode = mode;
    m_isDisappearing = true;
}

bool FMGimmickBase::hasDisappeared() const {
    if (m_data == nullptr)
        return true;
    if (!m_isDisappearing)
        return false;
    const ambrix::AXModelBase* model = gimmickObjectModel(m_object);
    return model != nullptr && model->m_color.w() <= 0.0f;
}

// ---- placement ----

void FMGimmickBase::setPosition(const Vector3& p, bool) {
    // Position, bounds centre and object must move together, so changes should go through here.
    // The second parameter is not used.
    m_position = p;
    m_bounds->centre = Vector4(p[0], p[1], p[2], 1.0f);
    if (m_object != nullptr)
        m_object->setPosition(p);
}

void FMGimmickBase::applyRecordRotation() { setRotationY(m_rotationY * kGimmickDegToRad); }

void FMGimmickBase::setRotationY(float radians) {
    m_rotationY = radians;
    if (m_object != nullptr)
        m_object->setRotationY(radians);
    // The rows of the rotation about the vertical axis (the quaternion of the angles (0, r, 0)).
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // For a quarter turn c is 0 and s is 1, so the box's x axis becomes (0, 0, -1) and its z axis
    // (1, 0, 0). isPointInBox relies on the same sense of rotation.
    const float rows[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m_bounds->axes[i][j] = rows[i][j];
        m_bounds->axes[i][3] = 0.0f;
    }
}

void FMGimmickBase::setSize(const Vector3& size) {
    m_size = size;
    if (m_data != nullptr && m_data->formTag == kGimmickFormCylinder) {
        // A cylinder's x size is its diameter and replaces the z size: 200 gives a radius of 100.
        m_size[2] = m_size[0];
        m_radius = m_size[0] * 0.5f;
    } else {
        // Half the diagonal of the base, the circle around the whole box: 300 by 400 gives 250.
        // isInAccessRange uses it as a quick first test.
        m_radius = std::sqrt(m_size[0] * m_size[0] + m_size[2] * m_size[2]) * 0.5f;
    }
    const auto tiny = [](float v) { return v > -kTinySize && v < kTinySize; };
    // Only a size that is tiny on all three axes is replaced, which keeps the bounds from
    // collapsing to a point; a flat box keeps its zero height. m_radius was worked out before and
    // stays as it was.
    if (tiny(m_size[0]) && tiny(m_size[1]) && tiny(m_size[2]))
        m_size.set(0.001f, 0.001f, 0.001f);
    m_bounds->halfExtents = Vector4(m_size[0] * 0.5f, m_size[1] * 0.5f, m_size[2] * 0.5f, 0.0f);
}

float FMGimmickBase::getDistance(const Vector3& p) const { return std::sqrt(getDistanceSq(p)); }

float FMGimmickBase::getDistanceXZ(const Vector3& p) const { return std::sqrt(getDistanceSqXZ(p)); }

float FMGimmickBase::getDistanceSq(const Vector3& p) const {
    const Vector3 d = m_position - p;
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

float FMGimmickBase::getDistanceSqXZ(const Vector3& p) const {
    const float dx = m_position[0] - p[0];
    const float dz = m_position[2] - p[2];
    return dx * dx + dz * dz;
}

// ---- access ----

bool FMGimmickBase::isInAccessRange(const Vector3& pos, float radius, bool) const {
    // The position is taken as the middle of the height. With a centre at 100 and a height of 200,
    // heights from 0 to 200 pass, widened by kHeightReach at both ends.
    const float h = m_size[1] * 0.5f;
    const float c = m_position[1];
    if (pos[1] < c - h - kHeightReach || pos[1] > c + h + kHeightReach)
        return false;
    const float d2 = getDistanceSqXZ(pos);
    // Two circles on the ground touch when the centre distance is at most the sum of the radii.
    // Both sides are compared squared to avoid a root: 250 and 50 reach 300, so d2 may be up to
    // 90000.
    const float reach = m_radius + radius;
    if (reach * reach < d2)
        return false;
    if (m_data != nullptr && m_data->formTag == kGimmickFormCylinder)
        return true;
    // The player's circle covers the gimmick's centre. Returning here also keeps d2 above zero for
    // the division below.
    if (radius * radius >= d2)
        return true;
    // The point of the player's circle nearest to the centre.
    Vector3 toward = m_position - pos;
    // Without its height the vector has length sqrt(d2), so the scaling gives it exactly the
    // length radius. At a distance of 400 with radius 100 the factor is 0.25.
    toward[1] = 0.0f;
    toward *= radius / std::sqrt(d2);
    return isPointInBox(pos + toward);
}

// Tests the ground plane only, edges included; isInAccessRange has checked the height before.
bool FMGimmickBase::isPointInBox(const Vector3& p) const {
    const float dx = p[0] - m_position[0];
    const float dz = p[2] - m_position[2];
    // Rotated by -rotationY about the vertical axis into the box's frame.
    const float c = std::cos(-m_rotationY);
    const float s = std::sin(-m_rotationY);
    const float x = dx * c + dz * s;
    const float z = -dx * s + dz * c;
    const float hx = m_size[0] * 0.5f;
    const float hz = m_size[2] * 0.5f;
    return -hx <= x && x <= hx && -hz <= z && z <= hz;
}

bool FMGimmickBase::hasUsableBehavior() const {
    // False for an empty list. The search stops at the first usable behaviour, and canUse may act
    // on the gimmick: the normal one resets the use item id.
    return std::any_of(m_behaviors.begin(), m_behaviors.end(),
                       [](const FMIGimmickBehaviorComponent* behavior) { return behavior->canUse(); });
}

bool FMGimmickBase::canAccess() {
    if (!isEnabled() || m_isDisappearing)
        return false;
    if (m_object != nullptr && m_object->isBusy())
        return false;
    if (!hasUsableBehavior())
        return false;
    return accessModeAllows();
}

bool FMGimmickBase::accessModeAllows() const {
    switch (getAccessMode()) {
    case FM_GIMMICK_ACCESS_BUTTON: {
        // These limits hold for button access only; the automatic modes skip them. With no player
        // present the button mode is allowed.
        if (isFieldContrastBusy())
            return false;
        if (const FMICharacter* player = FMGimmickPlayer::get()) {
            const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
            if (!queries.canAct(*player) || queries.isInAir(*player))
                return false;
        }
        return true;
    }
    case FM_GIMMICK_ACCESS_AUTO:
    case FM_GIMMICK_ACCESS_AUTO_UNUSED: return true;
    default: return false;
    }
}

bool FMGimmickBase::checkBehaviors(int32_t frontStateId) {
    // The first behaviour that fires wins and later ones are not asked, which matters because a
    // check can use up its input, as the item behaviour does with its results.
    for (size_t n = 0; n < m_behaviors.size(); ++n) {
        int32_t kind = -1;
        if (m_behaviors[n]->check(kind, frontStateId)) {
            // Stores the position in m_behaviors, not the type table slot.
            setExecRequest(kind, int32_t(n));
            return true;
        }
    }
    return false;
}

void FMGimmickBase::takeExecRequest(int32_t& kind, int32_t& behaviorIndex) {
    kind = m_execKind;
    behaviorIndex = m_behaviorIndex;
    // Reading resets the request to kind -1 and index 0, so one request is not carried out twice.
    m_execKind = -1;
    m_behaviorIndex = 0;
}

// ---- camera distance ----

void FMGimmickBase::updateMovingEntry(float, const Vector3& eye, float farLimitSq) {
    const float d2 = getDistanceSqXZ(eye);
    const bool near = d2 <= kNearViewDistanceSq;
    // A negative limit means no limit; the entry job passes -1 when there is no stage.
    const bool far = farLimitSq >= 0.0f && d2 > farLimitSq;
    bool active = false;
    // The state at entry decides the visibility and a change of state counts from the next call.
    // An undecided gimmick is therefore inactive for one call, even close to the camera.
    switch (m_viewState) {
    case FM_VIEW_UNDECIDED:
        m_viewState = near ? FM_VIEW_CAMERA_NEAR : far ? FM_VIEW_BEYOND : FM_VIEW_IN_VIEW;
        break;
    case FM_VIEW_IN_VIEW:
        active = true;
        if (m_object != nullptr) {
            // Half of the squared limit is about 0.71 of the distance: with a limit of 1000, the
            // near view ends at about 707.
            if (!far && d2 < farLimitSq * 0.5f)
                m_object->onNearView();
            else
                m_object->onFarView();
        }
        if (near)
            m_viewState = FM_VIEW_CAMERA_NEAR;
        else if (far)
            m_viewState = FM_VIEW_BEYOND;
        break;
    case FM_VIEW_CAMERA_NEAR:
        active = true;
        if (m_object != nullptr)
            m_object->onNearView();
        if (d2 > kNearViewDistanceSq)
            m_viewState = FM_VIEW_IN_VIEW;
        break;
    case FM_VIEW_BEYOND:
        // Coming back needs a smaller distance than leaving did. The margin is taken from the
        // squared limit, so a gimmick right at the limit does not flicker.
        if (std::max(farLimitSq - kFarReentryMarginSq, 0.0f) >= d2)
            m_viewState = FM_VIEW_IN_VIEW;
        break;
    default: active = isActive(); break;
    }
    setActive(active, false);
}
