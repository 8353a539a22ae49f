// The field's placed objects: their build from the placement and the object container, groups,
// lookups, placement changes and the parallel object step.
#include "ambrix/field/AXFieldObjectSet.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "ambrix/core/Framework.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/model/MotionData.h"

namespace ambrix {

namespace {

// The largest section number a kind may name (the container table's own limit is far below).
constexpr float kPlacedMaxSectionNumber = 65535.0f;

// The section number a kind's value names (a whole, non-negative float), or -1.
int32_t placedKindSection(float value) {
    // Tested before the cast, since converting a NaN or a float out of range to an integer is
    // undefined. 3.0 gives 3, while 2.5 and -1.0 give -1.
    if (!std::isfinite(value) || value < 0.0f || value > kPlacedMaxSectionNumber || value != std::floor(value))
        return -1;
    return int32_t(value);
}

// The object category of the instance flags: the lowest of bits 0 to 2, 3 without any.
int32_t placedCategory(uint32_t flags) {
    // Tested from the lowest up, so an instance carrying both the category 1 and category 2 flags
    // lands in 1.
    if ((flags & AXField::kFlagCategory0) != 0)
        return 0;
    if ((flags & AXField::kFlagCategory1) != 0)
        return 1;
    if ((flags & AXField::kFlagCategory2) != 0)
        return 2;
    return 3;
}

// Without a framework instance the answer is false, so a build outside a running framework still
// gets its models.
bool placedQuitRequested() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// The container's section of a kind's value: null when the value names none or a section past
// the container's table, or when the section is absent.
AXResourceHandle* placedSection(const AXResourceHandle* container, float value) {
    const int32_t number = placedKindSection(value);
    if (container == nullptr || number < 0 || size_t(number) >= container->children().size())
        return nullptr;
    // The table may hold a null entry for an absent section, which is passed on as it is.
    return container->children()[size_t(number)];
}

// What a kind's objects are built from: each handle belongs to the container.
struct PlacedKindParts {
    AXResourceHandle* models[AXModelBase::kMainModels] = {};
    AXResourceHandle* motion = nullptr;
    // Runs in step with placements: collision n owns the floats 6n to 6n + 5. Adding to one
    // without the other would give bodies their neighbours' placement.
    std::vector<AXFieldObject::CollisionFile> collisions;
    std::vector<float> placements;
};

// Takes no references; the handles are good only while the container is held, and build adds a
// reference for each object that keeps one. A null container gives empty parts.
PlacedKindParts placedKindParts(const AXResourceHandle* container, const AXResourceOpl2::Group& kind) {
    PlacedKindParts parts;
    for (int32_t i = 0; i < AXModelBase::kMainModels; ++i)
        parts.models[i] = placedSection(container, kind.values[i]);
    // A motion section whose reader failed holds no motion: the kind's objects stay still ones.
    parts.motion = placedSection(container, kind.values[AXField::kKindMotion]);
    if (parts.motion != nullptr && dynamic_cast<vxgl::CMotionData*>(parts.motion->getResource()) == nullptr)
        parts.motion = nullptr;
    for (int32_t i = 0; i < AXField::kKindCollisionCount; ++i) {
        AXResourceHandle* section = placedSection(container, kind.values[AXField::kKindFirstCollision + i]);
        auto* data = section != nullptr ? dynamic_cast<AXResourceData*>(section->getResource()) : nullptr;
        // A section that is missing, of another type or empty is passed over along with its
        // record, which closes the gap: if only slots 0 and 2 hold data, slot 2's record lands in
        // floats 6 to 11.
        if (data == nullptr || data->getData() == nullptr || data->getSize() == 0)
            continue;
        parts.collisions.push_back({data->getData(), data->getSize(), data});
        parts.placements.insert(parts.placements.end(), kind.records[i], kind.records[i] + 6);
    }
    return parts;
}

// A case-sensitive search for a part of the name: "Tree" is found in "BigTree01" but not in
// "bigtree01". A null pattern matches nothing.
bool contains(const std::string& name, const char* pattern) {
    return pattern != nullptr && name.find(pattern) != std::string::npos;
}

bool equalIgnoringCase(const std::string& name, const char* other) {
    // Equal lengths are settled first, so the loop can index both strings by the one counter.
    if (other == nullptr || name.size() != std::strlen(other))
        return false;
    // The casts to unsigned char matter because toupper is undefined for the negative values a
    // plain char can hold.
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

} // namespace

AXFieldObjectSet::~AXFieldObjectSet() { clear(); }

// The lists of plain pointers go before m_owned, which destroys the objects, so none of them is
// left dangling in between. Objects that came in through addObject alone are not owned and live
// on.
void AXFieldObjectSet::clear() {
    m_objects.clear();
    m_names.clear();
    m_groups.clear();
    m_namedNodes.clear();
    m_effectPlacements.clear();
    m_owned.clear();
    resetJobCursor();
}

// Makes one object for each instance of each kind and appends it to what the set already holds. An
// object is adopted even when its model is missing or fails to load, so identifiers and names can
// still be looked up.
void AXFieldObjectSet::build(const AXResourceOpl2& placement, const char* objectContainerPath,
                             AXResourceHandle* shared, vxgl::CScene* scene, AXCollisionScene* collisionScene) {
    AXResourceHandle* container =
        objectContainerPath != nullptr ? loadFieldObjects(objectContainerPath, kFieldLoadChannel, -1) : nullptr;
    // The sections are looked at right below, and their resources can be relied on only once
    // loading has settled.
    if (container != nullptr)
        container->waitUntilSettled();
    // Past a quit nothing waits for a model any more: the objects are placed without.
    const bool withModels = container != nullptr && !placedQuitRequested();
    for (const AXResourceOpl2::Group& kind : placement.primary) {
        // Resolved once for each kind and shared by its instances. Without models the container
        // counts as null, so the collision files and the motion drop out as well.
        const PlacedKindParts parts = placedKindParts(withModels ? container : nullptr, kind);
        // One model out of the three slots is enough; a slot left empty stays null in the request.
        const bool hasModel = parts.models[0] != nullptr || parts.models[1] != nullptr || parts.models[2] != nullptr;
        for (const AXResourceOpl2::Item& instance : kind.items) {
            uint32_t flags = 0;
            // The flags are the first four bytes of the field, copied out so that its alignment
            // does not matter.
            std::memcpy(&flags, instance.bytes8, sizeof flags);
            std::unique_ptr<AXFieldObject> object;
            // A second, unowned pointer to the same object, null for a still one. The steps below
            // test it to tell the two kinds apart.
            AXFieldObjectMotion* animated = nullptr;
            // A motion without a model has no skeleton to move, so such a kind gets plain objects.
            if (parts.motion != nullptr && hasModel) {
                auto motionObject = std::make_unique<AXFieldObjectMotion>();
                animated = motionObject.get();
                object = std::move(motionObject);
            } else {
                object = std::make_unique<AXFieldObject>();
            }
            object->applyPlacementOptions(flags);
            // Each object holds its own references to what it is built from.
            ModelResourceRequest request;
            for (int32_t i = 0; i < AXModelBase::kMainModels; ++i)
                if (parts.models[i] != nullptr) {
                    // Added for each instance, because build gives up its own hold on the
                    // container at the end while the objects go on using its parts.
                    parts.models[i]->addRef();
                    request.model[i] = parts.models[i];
                }
            if (hasModel && shared != nullptr) {
                shared->addRef();
                request.texture = shared;
            }
            // A motion object takes its request through its own setter; a still one has it stored
            // directly.
            if (animated != nullptr)
                animated->setModelRequest(request);
            else
                object->m_request = request;

            // Keeps the low 16 bits as a signed number: 0x0000FFFF becomes -1, and an object with
            // such a first value belongs to no group.
            object->setIdPair(int16_t(instance.value0 & 0xFFFFu), int16_t(instance.value1 & 0xFFFFu));
            object->setKind(placedCategory(flags));
            object->setFadeTarget((flags & AXField::kFlagShrunkenBounds) != 0);
            // Written before createCollisionBodies, which places the bodies by the object's
            // transform; the other way round they would be left at the origin.
            AXCharacterMatrix& placed = object->getLayers().layers[0];
            // The record holds three vectors at a stride of four floats, so indexes 3 and 7 are
            // passed over.
            placed.translation = Vector3(instance.vectors[0], instance.vectors[1], instance.vectors[2]);
            placed.rotation = Vector3(instance.vectors[4], instance.vectors[5], instance.vectors[6]);
            placed.scale = Vector3(instance.vectors[8], instance.vectors[9], instance.vectors[10]);
            object->getLayers().changed = true;

            if (!parts.collisions.empty()) {
                // The references added here are handed over to the object by
                // createCollisionBodies, which is why nothing in this function releases them.
                std::vector<AXFieldObject::CollisionFile> files = parts.collisions;
                for (AXFieldObject::CollisionFile& file : files)
                    file.resource->addRef();
                const bool kind4 = (flags & AXField::kFlagCollisionKind4) != 0;
                // The flag picks the collision group, 4 or 2, which the scene gets when it creates
                // the body.
                object->createCollisionBodies(files, parts.placements, collisionScene, kind4 ? 4 : 2);
                // Kind-4 bodies also carry the body flag 0x40.
                if (kind4)
                    for (AXCollisionBody* body : object->getCollisionBodies())
                        body->setFloor(true);
            }

            if (animated != nullptr) {
                // The motion is registered before the load and before setMotionRange, which asks
                // for its length. The extra reference is this object's own.
                parts.motion->addRef();
                MotionEntry entry;
                entry.id = kPlacedMotionId;
                entry.name = kPlacedMotionName;
                entry.preload = true;
                entry.resource = wrapMotionHandle(parts.motion);
                entry.motionData = dynamic_cast<vxgl::CMotionData*>(parts.motion->getResource());
                animated->m_motion.addMotion(entry);
            }
            if (hasModel && object->load(scene)) {
                if (animated != nullptr) {
                    // Where the loaded model's root stands before any motion moves it: the
                    // object's culling box follows the root's travel from here.
                    animated->captureRootOrigin();
                    if ((flags & kFlagLoopMotion) != 0) {
                        // Start and end below 0: the motion's whole length.
                        animated->setMotionRange(-1.0f, -1.0f, 1.0f, 1, true);
                        // setMotionRange has only stored the range; this call starts it.
                        animated->replayMotion();
                    } else {
                        // Start and end are both 0, so the object holds the motion's first pose
                        // until something else plays it.
                        animated->playMotion(0.0f, 0.0f, 1.0f, false);
                    }
                }
                // Has to follow the load, as the fade box is a widened copy of the object's
                // bounds.
                if (object->isFadeTarget())
                    object->computeFadeBounds();
            }
            // Filed under the kind's name, so the instances of one kind share a name and are told
            // apart by identifier or position.
            adoptObject(std::move(object), kind.name);
        }
    }
    // Drops build's own reference; the objects keep what they use through the references added
    // above.
    if (container != nullptr)
        container->release();
}

void AXFieldObjectSet::setColor(const Vector4& color) {
    // Held over the whole loop, so other code that takes m_stepLock sees the objects either before
    // or after the change, not half way through it.
    const std::lock_guard<std::mutex> stepping(m_stepLock);
    for (AXFieldObject* object : m_objects)
        object->setColor(color);
}

// Must give the same number as AXFieldObject::getIdKey: 3 and 7 make 196615. A negative first
// value means no group and gives -1.
int32_t AXFieldObjectSet::groupKey(int16_t a, int16_t b) {
    if ((uint16_t(a) & 0x8000u) != 0)
        return -1;
    return int32_t(a) * 65536 + int32_t(b);
}

// m_objects and m_names are matched by index, so they must grow together. The set does not own an
// object added this way. One whose key is -1 joins no group and is found only through the list or
// by name.
void AXFieldObjectSet::addObject(AXFieldObject* object, const std::string& name) {
    if (object == nullptr)
        return;
    m_objects.push_back(object);
    m_names.push_back(name);
    const int32_t key = object->getIdKey();
    if (key != -1)
        m_groups[key].push_back(object);
}

void AXFieldObjectSet::adoptObject(std::unique_ptr<AXFieldObject> object, const std::string& name) {
    if (object == nullptr)
        return;
    // Taken before the move, which leaves the unique pointer empty.
    AXFieldObject* raw = object.get();
    m_owned.push_back(std::move(object));
    addObject(raw, name);
}

// Null stands both for a negative first value and for a group without objects. The result points
// into m_groups, so it ends with the next clear.
const std::vector<AXFieldObject*>* AXFieldObjectSet::getObjectsInGroup(int16_t a, int16_t b) const {
    const int32_t key = groupKey(a, b);
    if (key == -1)
        return nullptr;
    const auto found = m_groups.find(key);
    return found != m_groups.end() ? &found->second : nullptr;
}

// The first match in the order of adding wins; for several objects of one kind that is the
// earliest instance.
AXFieldObject* AXFieldObjectSet::findObject(const char* pattern) const {
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (contains(m_names[i], pattern))
            return m_objects[i];
    return nullptr;
}

// Appends to out without clearing it, so results of several searches can be gathered, and an
// object that matches twice is then listed twice.
void AXFieldObjectSet::findObjectsByName(const char* pattern, std::vector<AXFieldObject*>& out) const {
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (contains(m_names[i], pattern))
            out.push_back(m_objects[i]);
}

void AXFieldObjectSet::findObjectsByNameExact(const char* name, std::vector<AXFieldObject*>& out) const {
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (equalIgnoringCase(m_names[i], name))
            out.push_back(m_objects[i]);
}

void AXFieldObjectSet::findNamedNodes(const char* pattern, std::vector<void*>& out) const {
    for (const auto& [name, value] : m_namedNodes)
        if (contains(name, pattern))
            out.push_back(value);
}

// Compares the whole name but not its case, so it stands between the part-of-name search above and
// the exact one below.
void AXFieldObjectSet::findNamedNodesExact(const char* name, std::vector<void*>& out) const {
    for (const auto& [entry, value] : m_namedNodes)
        if (equalIgnoringCase(entry, name))
            out.push_back(value);
}

// The null test comes first because comparing a std::string with a null pointer is undefined.
void AXFieldObjectSet::findNamedNodesEqual(const char* name, std::vector<void*>& out) const {
    for (const auto& [entry, value] : m_namedNodes)
        if (name != nullptr && entry == name)
            out.push_back(value);
}

void* AXFieldObjectSet::findNamedNode(const char* pattern) const {
    for (const auto& [name, value] : m_namedNodes)
        if (contains(name, pattern))
            return value;
    return nullptr;
}

void* AXFieldObjectSet::findNamedNodeEqual(const char* name) const {
    for (const auto& [entry, value] : m_namedNodes)
        if (name != nullptr && entry == name)
            return value;
    return nullptr;
}

// Hands out pointers to the set's own entries, open to change by the caller and good at most until
// the next clear.
void AXFieldObjectSet::findEffectPlacements(const char* pattern, std::vector<AXFieldEffectObject*>& out) {
    for (AXFieldEffectObject& placement : m_effectPlacements)
        if (contains(placement.name, pattern))
            out.push_back(&placement);
}

void AXFieldObjectSet::findEffectPlacementsExact(const char* name, std::vector<AXFieldEffectObject*>& out) {
    for (AXFieldEffectObject& placement : m_effectPlacements)
        if (equalIgnoringCase(placement.name, name))
            out.push_back(&placement);
}

// The offset is added to the current position, so calls add up: two moves by (1, 0, 0) shift the
// objects by 2.
void AXFieldObjectSet::moveObjects(const Vector3& offset) {
    for (AXFieldObject* object : m_objects) {
        AXCharacterMatrix& placed = object->getLayers().layers[0];
        placed.translation = Vector3(placed.translation.getX() + offset.getX(),
                                     placed.translation.getY() + offset.getY(),
                                     placed.translation.getZ() + offset.getZ());
        // Set before refresh so that the object takes up the new placement instead of its former
        // one.
        object->getLayers().changed = true;
        object->refresh();
    }
}

// Turns each object about its own origin, not the set about a common point. The result is split
// back into position, angles and scale, since that is the form the layer stores.
void AXFieldObjectSet::rotateObjects(float radians) {
    const Matrix4 turn = Matrix4::makeRotationY(radians);
    for (AXFieldObject* object : m_objects) {
        AXCharacterMatrix& placed = object->getLayers().layers[0];
        Matrix4 own;
        placed.getMatrix(&own);
        // The turn acts first, so the translation row stays where it is.
        Matrix4 product;
        Matrix4::multiply(&product, turn, own);
        Vector3 scale;
        Matrix4 rotation = Matrix4::identity();
        for (int row = 0; row < 3; ++row) {
            const float x = product.at(row, 0), y = product.at(row, 1), z = product.at(row, 2);
            // A row's length is the scale along that axis. With lengths 2, 1 and 3, a quarter turn
            // swaps the first and last rows apart from sign, so the scale becomes 3, 1, 2.
            const float length = std::sqrt(x * x + y * y + z * z);
            scale[row] = length;
            // A row of length 0 would divide by zero; it stays a row of zeros instead.
            const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
            rotation.at(row, 0) = x * inverse;
            rotation.at(row, 1) = y * inverse;
            rotation.at(row, 2) = z * inverse;
        }
        Vector3 angles;
        // Wants a pure rotation, which is why the scale was divided out of the rows first.
        Matrix4::toEulerAngles(&angles, rotation);
        placed.translation = product.translation();
        placed.rotation = angles;
        placed.scale = scale;
        object->getLayers().changed = true;
        object->refresh();
    }
}

// Made to be run by several threads at once: they share m_jobCursor and take objects one by one
// until none are left. The result counts this caller's share, so two callers on 5 objects return
// numbers that add up to 5. The cursor has to be reset before the next step, or the loop ends at
// once.
int32_t AXFieldObjectSet::animateObjects(float dt) {
    const int32_t count = int32_t(m_objects.size());
    int32_t stepped = 0;
    for (;;) {
        // The atomic add hands out each index once, so no object is stepped twice. Relaxed order
        // gives no guarantee for other data, so the object list must be ready before the threads
        // start and must not change while they run.
        const int32_t index = m_jobCursor.fetch_add(1, std::memory_order_relaxed);
        // Each caller takes one index past the end before it stops: 4 callers on 10 objects leave
        // the cursor at 14.
        if (index < 0 || index >= count)
            break;
        AXFieldObject* object = m_objects[size_t(index)];
        object->animateIfActive(dt);
        // An object the distance fade put beyond its display range (state 3) is not collided
        // with; every other one is (a body the navigation suspended stays off).
        const bool beyondRange = object->getFadeState() == kBeyondRangeState;
        for (AXCollisionBody* body : object->getCollisionBodies())
            if (body != nullptr) {
                if (beyondRange)
                    body->disable();
                else
                    body->enable();
            }
        ++stepped;
    }
    return stepped;
}

// Every object picks its own nearest lights from the one set, so neighbouring objects can end up
// lit by different ones.
void AXFieldObjectSet::applyNearestPointLights(const AXLightSet& lights) {
    for (AXFieldObject* object : m_objects)
        object->updateForField(&lights);
}

} // namespace ambrix
