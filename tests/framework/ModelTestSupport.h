// Model data described in memory, resource entries and hand-made containers in the running
// resource loader, and a fixture with the loader up for the model and character tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/model/ModelData.h"

namespace modeltest {

// Two nodes (ids 100 and 101, the second 1 up from the first), one group of both with a palette
// set of both, a box from (-1, -2, -3) to (1, 2, 3), and two material blocks: a colour, then
// "HdrRangeInv" ahead of "HdrRange" and a three-float light position whose fourth float is 7.
inline vxgl::S_MODEL_DATA_DESC simpleDesc() {
    vxgl::S_MODEL_DATA_DESC desc;
    vxgl::S_MODEL_NODE root;
    root.id = 100;
    vxgl::S_MODEL_NODE child;
    child.id = 101;
    child.parent = 0;
    child.bind.translation = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    desc.nodes = {root, child};
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = 2;
    group.paletteEntryCount = 2;
    group.meshes = {{0, {0}}};
    desc.groups = {group};
    desc.paletteSets = {{0, 1}};
    desc.boxMin = Vector4(-1.0f, -2.0f, -3.0f, 0.0f);
    desc.boxMax = Vector4(1.0f, 2.0f, 3.0f, 0.0f);
    desc.parameterBlocks = {
        {{"cvColor", 4, {1.0f, 1.0f, 1.0f, 1.0f}}},
        {{"HdrRangeInv", 1, {0.0f}}, {"HdrRange", 1, {0.0f}}, {"g_lightPos0", 2, {0.0f, 0.0f, 0.0f, 7.0f}}},
    };
    return desc;
}

// A model data resource (one reference, for the caller or the entry that takes it).
inline vxgl::CModelData* makeModel(const vxgl::S_MODEL_DATA_DESC& desc = simpleDesc()) {
    return vxgl::CModelData::create(desc);
}

// A settled cache entry holding resource (it takes the reference).
inline ambrix::AXResourceHandle* cacheEntry(const std::string& name, vxgl::CResource* resource) {
    return ambrix::registerResource(name.c_str(), resource, 0);
}

// A settled container entry whose children are the given entries (it takes their references).
inline ambrix::AXResourceHandle* cacheContainer(const std::string& name,
                                                const std::vector<ambrix::AXResourceHandle*>& entries) {
    ambrix::AXResourceHandle* handle = ambrix::registerResource(name.c_str(), nullptr, 0);
    handle->setContainer(true);
    handle->children() = entries;
    return handle;
}

// The float values of a parameter of a model object's current material table.
inline std::vector<float> parameterValues(vxgl::CModelObject* object, int block, int parameter) {
    vxgl::ModelDataTable* table = object->getModelData()->getDataTable();
    const vxgl::S_MODEL_TABLE_RECORD& record = table->groups[block]->records()[parameter];
    const auto* values = reinterpret_cast<const float*>(record.data);
    return std::vector<float>(values, values + record.dataSize / 4);
}

class ModelTest : public restest::ResourceLoaderTest {};

} // namespace modeltest
