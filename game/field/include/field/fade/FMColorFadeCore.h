// Brings tinted field models back to their normal colour. Scripts and gimmicks tint models of the
// map and characters through the models' colour fade; when an event starts, and when the gimmick
// manager asks, every model whose fade still runs is faded back to white, alpha kept. The map's
// candidates are its objects whose names contain "xGL_", collected afresh at each map change so
// the list never holds objects of an earlier map.
//
// The core also keeps numbered groups of objects whose members are switched together between three
// looks (states 0, 1 and 2) or moved together, and a list of objects for nearest-object queries.
// No field object joins a group or that list yet, so these answer with nothing found.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

namespace ambrix {
class AXModelBase;
}

// A field object of the framework field: its name and its model.
struct FMFieldObjectRef {
    std::string name;
    ambrix::AXModelBase* model = nullptr;
};

// A field character's event-character flags and its model.
struct FMColorFadeCharacter {
    uint32_t flags = 0;
    ambrix::AXModelBase* model = nullptr;
};

// A member of a colour-fade group, or of the nearest-object list: what the core drives on it.
class FMColorFadeGroupObject {
public:
    virtual ~FMColorFadeGroupObject() = default;
    // Whether the object has a part for the group looks to act on.
    virtual bool hasPart() const = 0;
    // Shows look 0, 1 or 2.
    virtual void applyGroupLook(int32_t state) = 0;
    // A group move with the caller's four values; flags is 0 from the group operation.
    virtual void startGroupMove(float a, float b, float c, float d, int32_t flags) = 0;
    virtual bool isActive() const = 0;
    virtual Vector3 getPosition() const = 0;
};

class FMColorFadeCore {
public:
    static constexpr uint32_t kCharacterFadeFlag = 0x20000;
    // The flat nearest-object query looks no further than this on the x-z plane.
    static constexpr float kFlatSearchRadius = 100.0f;

    FMColorFadeCore() {
        m_nearObjects.reserve(64);
        m_fadeObjects.reserve(64);
    }

    void clear() {
        m_groups.clear();
        m_groupStates.clear();
        m_nearObjects.clear();
        m_fadeObjects.clear();
    }
    // A different map was loaded: its colour-fade objects replace the previous map's.
    void onMapChanged(int32_t map, const std::vector<FMFieldObjectRef>& objects);
    // Fades every still-fading model back to white over seconds (at once for 0 or less).
    void restoreColors(float seconds, const std::vector<FMColorFadeCharacter>& characters);

    const std::vector<ambrix::AXModelBase*>& getFadeObjects() const { return m_fadeObjects; }

    // ---- groups ----
    // Null for a group that does not exist.
    const std::vector<FMColorFadeGroupObject*>* getGroup(int32_t group) const;
    // -1 when the object is in no group.
    int32_t findGroupOfObject(const FMColorFadeGroupObject* object) const;
    // -1 when no state was recorded for the group.
    int32_t getGroupState(int32_t group) const;
    int32_t getStateOfObject(const FMColorFadeGroupObject* object) const;
    // Shows look 0, 1 or 2 on the group's objects that have a part, and records the state.
    void applyGroupState(int32_t group, int32_t state);
    // Every recorded state 1 becomes 2, then every recorded state is applied again.
    void reapplyGroupStates();
    void startGroupMove(int32_t group, float a, float b, float c, float d);

    // ---- nearest objects ----
    // Adds an object (not owned) to the nearest-object list.
    void addNearObject(FMColorFadeGroupObject* object) { m_nearObjects.push_back(object); }
    // The active object closest to the position; null with none.
    FMColorFadeGroupObject* findNearest(const Vector3& position) const;
    // The same on the x-z plane, within kFlatSearchRadius.
    FMColorFadeGroupObject* findNearestFlat(const Vector3& position) const;

private:
    // The tests' window into the private state (tests/support/field): objects put in a group.
    friend struct FieldProbe;
    std::map<int32_t, std::vector<FMColorFadeGroupObject*>> m_groups;
    std::map<int32_t, int32_t> m_groupStates;
    std::vector<FMColorFadeGroupObject*> m_nearObjects;
    std::vector<ambrix::AXModelBase*> m_fadeObjects;
};

// The published colour fade core over the character core's characters: every still-fading model
// back to white over seconds. Nothing without the core.
void fadeFieldColorsBack(float seconds);
