// A model object with cloth support: it creates its cloth set when it is given model data with
// cloth records (and anew when the data changes), destroys it with the data, and offers the set to
// its owner. The template adds this to any model object class; CClothModelObject is the plain
// model object with it, CClothExpressiveModelObject the one with a face. Releasing the model data
// destroys the cloth set first, then runs the base class's release (for the expressive class:
// face targets, face sequence, then the model object's references).
#pragma once

#include "vxgl/cloth/Cloth2Object.h"
#include "vxgl/cloth/ClothModelInstance.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/VerletClothObject.h"
#include "vxgl/model/ExpressiveModelObject.h"
#include "vxgl/model/ModelObject.h"

namespace vxgl {

class CModelInstanceContext;

// The cloth mesh numbers of the simulated sheets: a mesh of number n < 10000 draws cloth object n,
// 10000 to 19999 Verlet cloth object n - 10000, 20000 and above second-generation cloth object
// n - 20000.
constexpr uint32_t kVerletClothNumberBase = 10000;
constexpr uint32_t kCloth2NumberBase = 20000;

// Calls visit(object, cloth number, points, point count) for every sheet of the set that a cloth
// mesh draws: the cloth and Verlet cloth objects' output positions and the second-generation
// cloth objects' published ones, 16 bytes a point.
template <class Visit> void forEachDrawnClothSheet(const ClothObjectSet& set, Visit visit) {
    for (uint32_t i = 0; i < set.getCount(kClothKindCloth); ++i)
        if (const auto* cloth = static_cast<const CClothObject*>(set.getObject(kClothKindCloth, i)))
            visit(*cloth, i, cloth->getOutputPositions(), cloth->pointCount());
    for (uint32_t i = 0; i < set.getCount(kClothKindVerletCloth); ++i)
        if (const auto* verlet = static_cast<const CVerletClothObject*>(set.getObject(kClothKindVerletCloth, i)))
            visit(*verlet, kVerletClothNumberBase + i, verlet->getOutputPositions(), verlet->pointCount());
    for (uint32_t i = 0; i < set.getCount(kClothKindCloth2); ++i)
        if (const auto* cloth2 = static_cast<const CCloth2Object*>(set.getObject(kClothKindCloth2, i)))
            visit(*cloth2, kCloth2NumberBase + i, cloth2->getPublishedPositions(), cloth2->getParticleCount());
}

template <class Base> class CClothModelObjectTemplate : public Base {
public:
    // The cloth creation values the framework binds with.
    static constexpr uint32_t kClothOption = 0;
    static constexpr bool kClothFlagA = false;
    static constexpr bool kClothFlagB = true;

    using Base::Base;
    ~CClothModelObjectTemplate() override { destroyCloth(); }

    bool setup(IMemoryAllocator* allocator, CModelData* model, CResource* texture) override {
        if (model != nullptr && model == this->getModelData())
            return Base::setup(allocator, model, texture);
        destroyCloth();
        if (!Base::setup(allocator, model, texture))
            return false;
        createCloth(allocator);
        return true;
    }
    void releaseModelData() override {
        destroyCloth();
        Base::releaseModelData();
    }

    // Destroys any cloth set and makes one from the model data's cloth tables; false when the
    // data has none (no set then). A null allocator means the engine system's.
    // The option and the two flags go to the cloth set unchanged (extra collider room, double
    // buffering, mesh masks); the defaults are the framework's.
    bool createCloth(IMemoryAllocator* allocator = nullptr, uint32_t option = kClothOption, bool flagA = kClothFlagA,
                     bool flagB = kClothFlagB) {
        destroyCloth();
        m_clothSet = createClothFor(allocator, option, flagA, flagB);
        return m_clothSet != nullptr;
    }
    // A cloth set for the object (its model data, bones and variant), not stored; null when its
    // model data has no cloth tables.
    ClothObjectSet* createClothFor(IMemoryAllocator* allocator = nullptr, uint32_t option = kClothOption,
                                   bool flagA = kClothFlagA, bool flagB = kClothFlagB) {
        return createClothObjectSet(&m_clothInstance, this, allocator, option, flagA, flagB);
    }
    void destroyCloth() {
        destroyClothObjectSet(m_clothSet);
        m_clothSet = nullptr;
    }
    ClothObjectSet* getClothObjectSet() const { return m_clothSet; }
    // The sheets' points after a step become the vertices of their cloth meshes, by the meshes'
    // cloth numbers (forEachDrawnClothSheet), their points taken from their root bone's frame to the bind pose (an object of a variant that shows no mesh of its number
    // writes nothing). Answers how many sheets reached a mesh.
    uint32_t writeClothMeshes() {
        if (m_clothSet == nullptr)
            return 0;
        uint32_t written = 0;
        forEachDrawnClothSheet(*m_clothSet, [&](const CClothBaseObject& object, uint32_t number,
                                                const Vector4* points, uint32_t count) {
            Matrix4 toBind = Matrix4::identity();
            this->getBindPoseWorldMatrix(object.getRootBone(), &toBind);
            if (this->writeClothMeshPoints(number, points, count, toBind))
                ++written;
        });
        return written;
    }

    // Binds model data, texture and instance context with the cloth. The model data already bound
    // keeps its cloth set and re-binds (without the instance context on the plain model object);
    // other data loses the old set before the new one is made. A missing set is not reported.
    void setModelDataWithCloth(IMemoryAllocator* allocator, CModelData* model, CResource* texture,
                               CModelInstanceContext* instance, uint32_t option = kClothOption,
                               bool flagA = kClothFlagA, bool flagB = kClothFlagB) {
        if (model != nullptr && model == this->getModelData()) {
            Base::setup(allocator, model, texture);
            this->setInstanceContext(nullptr);
            return;
        }
        destroyCloth();
        // The base binding, so that this class's own setup does not make a set with its defaults.
        if (Base::setup(allocator, model, texture))
            createCloth(allocator, option, flagA, flagB);
        this->setInstanceContext(instance);
    }
    // As setModelDataWithCloth; the model data already bound answers true, other data without a
    // cloth set is released again and answers false.
    bool setModelDataWithClothChecked(IMemoryAllocator* allocator, CModelData* model, CResource* texture,
                                      CModelInstanceContext* instance, uint32_t option = kClothOption,
                                      bool flagA = kClothFlagA, bool flagB = kClothFlagB) {
        if (model != nullptr && model == this->getModelData()) {
            setModelDataWithCloth(allocator, model, texture, instance, option, flagA, flagB);
            return true;
        }
        setModelDataWithCloth(allocator, model, texture, instance, option, flagA, flagB);
        if (m_clothSet != nullptr)
            return true;
        this->releaseModelData();
        return false;
    }

protected:
    CModelObjectClothInstance m_clothInstance{this};
    ClothObjectSet* m_clothSet = nullptr;
};

class CClothModelObject : public CClothModelObjectTemplate<CModelObject> {
public:
    using CClothModelObjectTemplate<CModelObject>::CClothModelObjectTemplate;
};

class CClothExpressiveModelObject : public CClothModelObjectTemplate<CExpressiveModelObject> {
public:
    // Binds as setModelDataWithCloth with the face targets; the instance context is kept on both
    // paths (the model data already bound included).
    void setModelDataWithCloth(IMemoryAllocator* allocator, CModelData* model, CResource* texture,
                               CModelInstanceContext* instance, CFaceTargetSet* targets) {
        // setModelData binds through setup, which keeps or rebuilds the cloth set.
        CExpressiveModelObject::setModelData(allocator, model, texture, targets);
        setInstanceContext(instance);
    }
};

} // namespace vxgl
