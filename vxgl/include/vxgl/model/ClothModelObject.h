// A model object with cloth support: it creates its cloth set when it is given model data with
// cloth records (and anew when the data changes), destroys it with the data, and offers the set to
// its owner. The template adds this to any model object class; CClothModelObject is the plain
// model object with it.
#pragma once

#include "vxgl/cloth/ClothModelInstance.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/model/ModelObject.h"

namespace vxgl {

template <class Base> class CClothModelObjectTemplate : public Base {
public:
    using Base::Base;
    ~CClothModelObjectTemplate() override { destroyClothSet(); }

    bool setup(IMemoryAllocator* allocator, CModelData* model, CResource* texture) override {
        if (model != nullptr && model == this->getModelData())
            return Base::setup(allocator, model, texture);
        destroyClothSet();
        if (!Base::setup(allocator, model, texture))
            return false;
        m_clothSet = createClothObjectSet(&m_clothInstance, this, allocator, 0, false, true);
        return true;
    }
    void releaseModelData() override {
        destroyClothSet();
        Base::releaseModelData();
    }

    ClothObjectSet* getClothObjectSet() const { return m_clothSet; }
    void destroyClothSet() {
        destroyClothObjectSet(m_clothSet);
        m_clothSet = nullptr;
    }

private:
    CModelObjectClothInstance m_clothInstance{this};
    ClothObjectSet* m_clothSet = nullptr;
};

class CClothModelObject : public CClothModelObjectTemplate<CModelObject> {
public:
    using CClothModelObjectTemplate<CModelObject>::CClothModelObjectTemplate;
};

} // namespace vxgl
