// The hair chain (ponytail records), driving its joints' bones. For now it follows its root and keeps what
// every record object keeps (ClothRecordObject.h); its own simulation grows here.
#pragma once

#include "vxgl/cloth/ClothRecordObject.h"

namespace vxgl {

class CPonytailObject : public CClothRecordObject {
public:
    using CClothRecordObject::CClothRecordObject;
};

// One object for a record of the model data; null when no block can be had.
CPonytailObject* createPonytail(ClothObjectSet* set, const void* record, CModelData* modelData,
                                IModelAttachment* boneSource, CModelData* secondModelData,
                                uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
