// Morph shapes (".g1h" files) as far as the framework's characters use them: the number of shapes,
// the shape table merged for one model data (which the model data then holds), and the binding of
// a shape data to a model object. Reading shape files and evaluating the shapes belong to the
// model library's shape reader and grow here with it.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CModelData;

// The shapes of one shape data laid out for one model data.
class CShapeTable : public CResource {
public:
    CShapeTable(uint32_t shapeCount, const CModelData* model) : m_shapeCount(shapeCount), m_model(model) {}
    void destroySelf() override { delete this; }
    uint32_t getShapeCount() const { return m_shapeCount; }
    const CModelData* getModelData() const { return m_model; }

private:
    uint32_t m_shapeCount;
    const CModelData* m_model;
};

class CShapeData : public CResource {
public:
    explicit CShapeData(uint32_t shapeCount) : m_shapeCount(shapeCount) { addRef(); }
    void destroySelf() override { delete this; }

    uint32_t getShapeCount() const { return m_shapeCount; }
    // A merged table for the model data, with one reference for the caller; null for null data.
    CShapeTable* createMergedTable(const CModelData* model) const;

private:
    uint32_t m_shapeCount;
};

} // namespace vxgl
