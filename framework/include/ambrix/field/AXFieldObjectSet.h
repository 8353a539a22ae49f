// The placed objects of a field map: the objects in creation order with their names, the groups
// the field world switches on and off, named entries, the effect placements of the map and the
// collision data the objects point into. The field's "animateObject" jobs step the objects in
// parallel, each job taking objects one at a time through an atomic cursor.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

namespace ambrix {

class AXFieldObject;
class AXLightSet;

// An effect placed in the field's scene; its name tells the game which kind of effect it is.
struct AXFieldEffectObject {
    bool enabled = true;
    int32_t effectNumber = -1;
    Vector3 rotation{0.0f};
    Vector3 scale{1.0f};
    std::string name;
    Vector3 position{0.0f};
};

class AXFieldObjectSet {
public:
    // The names the nearest point lights take on each object's model.
    static constexpr const char* kLightParameterNames[2][3] = {{"g_lightPos0", "g_lightAtt0", "g_lightCol0"},
                                                                {"g_lightPos1", "g_lightAtt1", "g_lightCol1"}};

    AXFieldObjectSet() = default;
    ~AXFieldObjectSet();
    AXFieldObjectSet(const AXFieldObjectSet&) = delete;
    AXFieldObjectSet& operator=(const AXFieldObjectSet&) = delete;

    // Forgets every object (destroying the ones the set owns), group, named entry and effect
    // placement, and drops the held collision data.
    void clear();

    // An object the set does not own, under a name; it joins its group when its key is not -1.
    void addObject(AXFieldObject* object, const std::string& name);
    // The same for an object the set owns from now on.
    void adoptObject(std::unique_ptr<AXFieldObject> object, const std::string& name);
    const std::vector<AXFieldObject*>& getObjects() const { return m_objects; }
    const std::vector<std::string>& getNames() const { return m_names; }
    size_t size() const { return m_objects.size(); }

    // The key of a pair of group values: -1 when bit 15 of a is set, else a x 65536 + b (b
    // sign-extended). (0, -1) therefore gives -1 as well and names no group either.
    static int32_t groupKey(int16_t a, int16_t b);
    // The group's objects, or null when no object is in it (and for a with bit 15 set).
    const std::vector<AXFieldObject*>* getObjectsInGroup(int16_t a, int16_t b) const;

    // Name lookups, in creation order. Contains: the pattern appears anywhere in the name.
    // Exact: equal ignoring letter case.
    AXFieldObject* findObject(const char* pattern) const;
    void findObjectsByName(const char* pattern, std::vector<AXFieldObject*>& out) const;
    void findObjectsByNameExact(const char* name, std::vector<AXFieldObject*>& out) const;

    // Named entries (a name and a pointer-sized value). Contains, exact ignoring case, equal.
    void addNamedNode(const std::string& name, void* value) { m_namedNodes.emplace(name, value); }
    void findNamedNodes(const char* pattern, std::vector<void*>& out) const;
    void findNamedNodesExact(const char* name, std::vector<void*>& out) const;
    void findNamedNodesEqual(const char* name, std::vector<void*>& out) const;
    void* findNamedNode(const char* pattern) const;
    void* findNamedNodeEqual(const char* name) const;

    std::vector<AXFieldEffectObject>& getEffectPlacements() { return m_effectPlacements; }
    const std::vector<AXFieldEffectObject>& getEffectPlacements() const { return m_effectPlacements; }
    // Effect placements whose name contains the pattern / equals the name ignoring case.
    void findEffectPlacements(const char* pattern, std::vector<AXFieldEffectObject*>& out);
    void findEffectPlacementsExact(const char* name, std::vector<AXFieldEffectObject*>& out);

    // Data the objects point into (the object container's collision sections), kept until clear.
    std::map<uint32_t, std::vector<uint8_t>>& getHeldSections() { return m_heldSections; }

    // Every object's placement moves by the offset.
    void moveObjects(const Vector3& offset);
    // Every object turns about the vertical axis by the angle (radians) before its own
    // transform: positions stay, the rotation and scale are taken apart from the product again.
    void rotateObjects(float radians);

    // The frame's object step: the cursor goes back to 0 before the jobs run.
    void resetJobCursor() { m_jobCursor.store(0, std::memory_order_relaxed); }
    // The fade state of an object beyond its display range.
    static constexpr int32_t kBeyondRangeState = 3;
    // The body of one "animateObject" job: takes objects through the cursor until none is left,
    // steps each one's animation by dt, then disables its collision bodies when its fade state is
    // kBeyondRangeState and enables them otherwise. Answers how many this call stepped.
    int32_t animateObjects(float dt);

    // For each object, the two point lights of the set nearest to its position become its model
    // parameters "g_lightPos0/1" (position, w 0), "g_lightAtt0/1" and "g_lightCol0/1"; a missing
    // light leaves its parameters as they are.
    void applyNearestPointLights(const AXLightSet& lights);

private:
    std::vector<std::unique_ptr<AXFieldObject>> m_owned;
    std::vector<AXFieldObject*> m_objects;
    std::vector<std::string> m_names;
    std::map<int32_t, std::vector<AXFieldObject*>> m_groups;
    std::multimap<std::string, void*> m_namedNodes;
    std::vector<AXFieldEffectObject> m_effectPlacements;
    std::map<uint32_t, std::vector<uint8_t>> m_heldSections;
    std::atomic<int32_t> m_jobCursor{0};
};

} // namespace ambrix
