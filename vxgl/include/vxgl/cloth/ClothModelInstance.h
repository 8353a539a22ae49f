// A model object as the cloth code reads it: its mesh group (the variant), its model data and bone
// matrices, and, for bone indices with bit 31, those of the base object it hangs on.
#pragma once

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/model/ModelObject.h"

namespace vxgl {

class CModelObjectClothInstance final : public IClothModelInstance {
public:
    explicit CModelObjectClothInstance(CModelObject* object) : m_object(object) {}

    ClothInstanceView getClothInstance(bool secondary) override {
        CModelObject* object = secondary ? m_object->parent : m_object;
        if (object == nullptr)
            return {};
        return {object->groupIndex >= 0 ? uint32_t(object->groupIndex) : 0u, object->getModelData(),
                object->getBoneMatrices(), object->getNodeCapacity()};
    }

private:
    CModelObject* m_object;
};

} // namespace vxgl
