/*
 * Looks up a model's mesh group by kind and column for the scene lists, and turns a scene item
 * into the primitive set and object that name its mesh entry, model and material key.
 */
#include "vxgl/model/EngineSceneCoordinator.h"

#include "vxgl/model/ModelData.h"

namespace vxgl {

S_SC_GROUP_LIST<S_MODEL_MESH_ENTRY> SGPrimSetTraits::groupList(const CModelObject& model, uint32_t row,
                                                              uint32_t column) {
    const CModelData* data = model.getModelData();
    const S_MODEL_MESH_GROUP_TABLE* table = data != nullptr ? data->getMeshGroups() : nullptr;
    const S_MODEL_MESH_GROUP* group = table != nullptr ? table->groupOfKind(row, column) : nullptr;
    // A missing model data, group table or group ends here as an empty list.
    if (group == nullptr)
        return {};
    return {group->entries(), group->listCounts[0], group->listCounts[1]};
}

void fillPrimsetEntry(const CSGSceneCoordinator::S_SC_ITEM& item, S_SG_PRIMSET_OBJECT& object, S_SG_PRIMSET& set) {
    fillPrimsetObject(object, item.record, item.record->model);
    set = S_SG_PRIMSET{};
    set.meshEntry = item.primitive;
    set.modelObject = item.record->model;
    set.materialKey = int16_t(SGPrimSetTraits::materialKey(*item.primitive));
}

} // namespace vxgl
