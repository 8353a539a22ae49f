// The second-generation cloth (Cloth2 records). For now it follows its root and keeps what every record
// object keeps (ClothRecordObject.h); its own simulation grows here.
#pragma once

#include "vxgl/cloth/ClothRecordObject.h"

namespace vxgl {

class CCloth2Object : public CClothRecordObject {
public:
    using CClothRecordObject::CClothRecordObject;
};

// One object for a record of the model data; null when no block can be had.
CCloth2Object* createCloth2(ClothObjectSet* set, const void* record, CModelData* modelData,
                            IModelAttachment* boneSource, CModelData* secondModelData,
                            uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
