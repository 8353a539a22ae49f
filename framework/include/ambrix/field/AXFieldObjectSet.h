// The placed objects of a field map: the objects in creation order with their names, the groups
// the field world switches on and off, named entries and the effect placements of the map. The
// objects are built from the map's placement and its object container (models, motions and
// collision files by section). The field's "animateObject" jobs step the objects in parallel, each
// job taking objects one at a time through an atomic cursor.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

namespace vxgl {
class CScene;
}

namespace ambrix {

class AXCollisionScene;
class AXFieldObject;
class AXLightSet;
class AXResourceHandle;
class AXResourceOpl2;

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

    // Instance flags the build reads beside the field's category, bounds and collision bits (the
    // no-shadow bit is the object's kPlacementNoShadow, which applyPlacementOptions reads).
    static constexpr uint32_t kFlagNoShadow = 0x10;
    static constexpr uint32_t kFlagLoopMotion = 0x400;
    // The motion a placed object plays: id 0 of its motion table, under this name.
    static constexpr int32_t kPlacedMotionId = 0;
    static constexpr const char* kPlacedMotionName = "dummy";

    // Forgets every object (destroying the ones the set owns, which lets their models, motions
    // and collision data go), group, named entry and effect placement.
    void clear();

    // Builds one object per instance of every kind of the placement, named after its kind. The
    // object container (path below "RES:") is requested through the resource loader and waited
    // for; a kind's model files, motion and collision files are its sections, each optional (a
    // section number the container does not hold is none). A kind with a motion makes motion
    // objects, which loop the motion from start to end when the instance's flag asks for it and
    // hold its first frame otherwise. shared (may be null) is every model's texture entry; the
    // models bind to scene (may be null: the render manager's scene binds them when the field is
    // handed over). With a collision scene each object gets its bodies in it. Without a running
    // resource loader the objects are placed without models, motions or collision files. The
    // set's own reference to the container is dropped at the end; the objects keep theirs.
    void build(const AXResourceOpl2& placement, const char* objectContainerPath, AXResourceHandle* shared,
               vxgl::CScene* scene, AXCollisionScene* collisionScene);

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

    // Tints every object. The objects' colour is read by their own step (their culling bounds),
    // so the write waits while the objects are being stepped (see lockForStep).
    void setColor(const Vector4& color);
    // Held by the field while its jobs step the objects: what changes the objects from outside the
    // jobs (the tint) waits until the step is over.
    std::unique_lock<std::mutex> lockForStep() { return std::unique_lock<std::mutex>(m_stepLock); }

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
    std::atomic<int32_t> m_jobCursor{0};
    std::mutex m_stepLock;
};

} // namespace ambrix
