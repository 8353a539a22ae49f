// Shape tables merged for a model data.
#include "vxgl/model/ShapeData.h"

namespace vxgl {

CShapeTable* CShapeData::createMergedTable(const CModelData* model) const {
    if (model == nullptr)
        return nullptr;
    auto* table = new CShapeTable(m_shapeCount, model);
    table->addRef();
    return table;
}

} // namespace vxgl
