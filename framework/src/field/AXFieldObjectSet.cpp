// The field's placed objects: groups, lookups, placement changes and the parallel object step.
#include "ambrix/field/AXFieldObjectSet.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/model/AXLightSet.h"
#include "vxgl/math/Matrix4.h"

namespace ambrix {

namespace {

bool contains(const std::string& name, const char* pattern) {
    return pattern != nullptr && name.find(pattern) != std::string::npos;
}

bool equalIgnoringCase(const std::string& name, const char* other) {
    if (other == nullptr || name.size() != std::strlen(other))
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

} // namespace

AXFieldObjectSet::~AXFieldObjectSet() { clear(); }

void AXFieldObjectSet::clear() {
    m_objects.clear();
    m_names.clear();
    m_groups.clear();
    m_namedNodes.clear();
    m_effectPlacements.clear();
    // The objects go before the data their collision files point into.
    m_owned.clear();
    m_heldSections.clear();
    resetJobCursor();
}

int32_t AXFieldObjectSet::groupKey(int16_t a, int16_t b) {
    if ((uint16_t(a) & 0x8000u) != 0)
        return -1;
    return int32_t(a) * 65536 + int32_t(b);
}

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
    AXFieldObject* raw = object.get();
    m_owned.push_back(std::move(object));
    addObject(raw, name);
}

const std::vector<AXFieldObject*>* AXFieldObjectSet::getObjectsInGroup(int16_t a, int16_t b) const {
    const int32_t key = groupKey(a, b);
    if (key == -1)
        return nullptr;
    const auto found = m_groups.find(key);
    return found != m_groups.end() ? &found->second : nullptr;
}

AXFieldObject* AXFieldObjectSet::findObject(const char* pattern) const {
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (contains(m_names[i], pattern))
            return m_objects[i];
    return nullptr;
}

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

void AXFieldObjectSet::findNamedNodesExact(const char* name, std::vector<void*>& out) const {
    for (const auto& [entry, value] : m_namedNodes)
        if (equalIgnoringCase(entry, name))
            out.push_back(value);
}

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

void AXFieldObjectSet::moveObjects(const Vector3& offset) {
    for (AXFieldObject* object : m_objects) {
        AXCharacterMatrix& placed = object->getLayers().layers[0];
        placed.translation = Vector3(placed.translation.getX() + offset.getX(),
                                     placed.translation.getY() + offset.getY(),
                                     placed.translation.getZ() + offset.getZ());
        object->getLayers().changed = true;
        object->refresh();
    }
}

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
            const float length = std::sqrt(x * x + y * y + z * z);
            scale[row] = length;
            const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
            rotation.at(row, 0) = x * inverse;
            rotation.at(row, 1) = y * inverse;
            rotation.at(row, 2) = z * inverse;
        }
        Vector3 angles;
        Matrix4::toEulerAngles(&angles, rotation);
        placed.translation = product.translation();
        placed.rotation = angles;
        placed.scale = scale;
        object->getLayers().changed = true;
        object->refresh();
    }
}

int32_t AXFieldObjectSet::animateObjects(float dt) {
    const int32_t count = int32_t(m_objects.size());
    int32_t stepped = 0;
    for (;;) {
        const int32_t index = m_jobCursor.fetch_add(1, std::memory_order_relaxed);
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

void AXFieldObjectSet::applyNearestPointLights(const AXLightSet& lights) {
    for (AXFieldObject* object : m_objects)
        object->updateForField(&lights);
}

} // namespace ambrix
