// The cloth and hair objects made from one model instance's data, in six lists by object class
// (cloth, ponytail, Verlet cloth, Verlet ponytail, skinned cloth, Cloth2), and the broadcasts
// through which characters drive all of them at once. A model object creates its set when it is
// given model data with cloth records and steps it once per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/model/ModelData.h"

namespace vxgl {

class ClothObjectSet {
public:
    static constexpr int kListCount = kClothKindCount;
    // The element value pair reaches the first five lists; the sixth (Cloth2) keeps its own.
    static constexpr int kElementPairLists = 5;

    ~ClothObjectSet();

    uint32_t getCount(int list) const {
        return list >= 0 && list < kListCount ? uint32_t(m_lists[list].size()) : 0;
    }
    // Null outside the list.
    CClothBaseObject* getObject(int list, uint32_t index) const;

    void setExternalForce(const Vector4& force);
    // Steps every object in list order; a cloth object that is switched off is not stepped.
    void stepAll(float dt);
    // Switches every cloth object (the first list) on or off; the other lists have no switch.
    void setClothEnabled(bool on);
    // Reset kind 1: a pending reset on every object.
    void requestReset();
    // Timed reset of kind 0 (root rebase) or kind 2 (reset with pre-roll) with its time.
    void requestTimedReset(int kind, float time);
    // Flag A: the objects' own teleport limits; flag B: their own inertia limits.
    void setFlagA(bool on);
    void setFlagB(bool on);
    // Pair A is stored as passed, pair B squared.
    void setPairA(float a, float b);
    void setPairB(float a, float b);
    void setElementPair(float a, float b);
    // The set follows another model object's skeleton.
    void rebind(const void* modelObject) { m_boundTo = modelObject; }
    const void* getBoundObject() const { return m_boundTo; }
    // Drops every object's simulation state.
    void reset();
    uint32_t getResetCount() const { return m_resetCount; }

private:
    friend ClothObjectSet* createClothObjectSet(const CModelData* model, const void* modelObject);
    std::vector<CClothBaseObject*> m_lists[kListCount];
    const void* m_boundTo = nullptr;
    uint32_t m_resetCount = 0;
};

// One object per cloth record of the model data, in list order; null when the data has no cloth
// records (the model object then has no set).
ClothObjectSet* createClothObjectSet(const CModelData* model, const void* modelObject);
void destroyClothObjectSet(ClothObjectSet* set);

} // namespace vxgl
