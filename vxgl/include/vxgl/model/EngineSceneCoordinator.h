// The engine's own instance of the coordinator template: it collects the primitive sets of engine
// model objects and draws them through the scene's primitive list (the light propagation's
// voxelisation pass draws with it). The framework's coordinators read their models the same way
// and add their own draw state.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/model/ModelObject.h"
#include "vxgl/model/ModelTables.h"
#include "vxgl/model/PrimitiveSet.h"
#include "vxgl/model/SceneCoordinatorTemplate.h"

namespace vxgl {

struct SGPrimSetTraits {
    using Model = CModelObject;
    using Primitive = S_MODEL_MESH_ENTRY;
    using DrawState = S_SG_PRIMSET_DRAW_STATE;
    static constexpr uint32_t kColumns = 8;

    // Row 0 the colour passes' groups, row 1 the shadow and light-injection groups; the column is
    // the model object's mesh group. Empty when the model has no such group.
    static S_SC_GROUP_LIST<S_MODEL_MESH_ENTRY> groupList(const CModelObject& model, uint32_t row, uint32_t column);
    static uint8_t groupColumn(const CModelObject& model) {
        return model.groupIndex >= 0 && model.groupIndex < int32_t(kColumns) ? uint8_t(model.groupIndex) : 0;
    }
    static uint32_t groupWord(const CModelObject& model) { return uint32_t(model.drawGroup); }
    static void attributeBytes(const CModelObject& model, uint8_t (&bytes)[4]) {
        bytes[0] = model.skinningMode;
        bytes[1] = model.secondSkinningFlag;
        bytes[2] = model.paletteHistoryMode;
        bytes[3] = model.paletteFlags;
    }
    // No draw extra; the palette, the followed object and the model data.
    static void references(const CModelObject& model, const void* (&refs)[4]) {
        refs[0] = nullptr;
        refs[1] = model.palette;
        refs[2] = model.followed;
        refs[3] = model.getModelData();
    }
    static CModelInstanceContext* instanceSource(const CModelObject& model) { return model.getInstanceContext(); }
    static const Matrix4* worldMatrix(const CModelObject& model) { return &model.getWorld(); }
    static int32_t materialKey(const S_MODEL_MESH_ENTRY& entry) { return int16_t(entry.sceneSlot); }
    static void setPass(S_SG_PRIMSET_DRAW_STATE& state, int32_t pass) { state.pass = pass; }
    template <typename Item>
    static void drawItems(CScene* scene, uint32_t count, const Item* items, S_SG_PRIMSET_DRAW_STATE& state,
                          bool reverse);
};

using CSGSceneCoordinator = CSceneCoordinatorTemplate<SGPrimSetTraits>;

// The object record the submesh routines read, from a coordinator draw record (null: none) and its
// model object: colour, flags, key bias, the drawn instances of the batch for both passes, and the
// model's precomputed palette.
template <typename Record>
void fillPrimsetObject(S_SG_PRIMSET_OBJECT& object, const Record* record, CModelObject* model) {
    object = S_SG_PRIMSET_OBJECT{};
    if (record != nullptr) {
        object.colour = record->colour;
        object.flags = record->drawFlags;
        object.keyBias = record->keyBias;
        const uint16_t drawn = record->drawCount > 0 ? uint16_t(record->drawCount) : 0;
        const uint16_t first = record->firstDrawnInstance > 0 ? uint16_t(record->firstDrawnInstance) : 0;
        object.instanceCounts[0] = object.instanceCounts[1] = drawn;
        object.firstInstances[0] = object.firstInstances[1] = first;
    }
    if (model != nullptr) {
        object.modelObject = model;
        // The bones a palette without precomputed rows is built from: the object's own and its
        // base object's (palette entries with bit 31).
        object.boneMatrices = model->getBoneMatrices();
        object.baseBoneMatrices = model->parent != nullptr ? model->parent->getBoneMatrices() : nullptr;
        object.precomputedPalette = reinterpret_cast<const Vector4*>(model->palette);
        object.paletteRows = uint8_t(model->paletteRows());
        object.skinningKind = model->skinningMode == 1 ? 1 : 0;
        object.historyMode = model->paletteHistoryMode;
    }
}

// The object record and set of one coordinator item, as the scene's primitive list reads them.
void fillPrimsetEntry(const CSGSceneCoordinator::S_SC_ITEM& item, S_SG_PRIMSET_OBJECT& object, S_SG_PRIMSET& set);

template <typename Item>
void SGPrimSetTraits::drawItems(CScene* scene, uint32_t count, const Item* items, S_SG_PRIMSET_DRAW_STATE& state,
                                bool reverse) {
    if (scene == nullptr || items == nullptr || count == 0)
        return;
    // The list's records and sets, kept per thread so that a frame allocates nothing once they
    // have grown to the coordinator's size.
    thread_local std::vector<S_SG_PRIMSET_OBJECT> objects;
    thread_local std::vector<S_SG_PRIMSET> sets;
    thread_local std::vector<S_SG_PRIMITIVE_ENTRY> entries;
    objects.resize(count);
    sets.resize(count);
    entries.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (items[i].record == nullptr || items[i].primitive == nullptr) {
            entries[i] = S_SG_PRIMITIVE_ENTRY{nullptr, nullptr};
            continue;
        }
        fillPrimsetEntry(items[i], objects[i], sets[i]);
        entries[i] = S_SG_PRIMITIVE_ENTRY{&objects[i], &sets[i]};
    }
    scene->drawPrimitiveList(count, entries.data(), state, reverse);
}

} // namespace vxgl
