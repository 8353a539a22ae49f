// Drawing a scene coordinator's sorted items with the framework draw state. A coordinator of the
// framework collects the mesh entries of framework model objects (a model's mesh group of one row
// and its own column: opaque entries, then translucent ones) and sorts them into items {entry, draw
// record}; drawPrimSets walks the items in runs of one slot shader, pass by pass, sets each item's
// per-object state (scene context, colour, fog, draw mode, cull mode) and draws it by its mesh
// kind: 0 and 2 plain meshes, 1 skinned meshes (whose palette index is checked first), 3 nothing,
// 4 the engine's own mesh loop. Both loops bind each submesh's vertex input first: the object's
// matrices through the submesh's bone palette, which is where the vertex programs read the
// placement of every vertex.
//
// The framework mesh loops add to the engine's: the per-pass filter of a record (a model may draw
// only in the front or only in the back pass, with its own vertex streams), the stencil mark of
// meshes whose shader transmits subsurface light (the deferred shading reads it), the per-mesh
// look-up of the colour controller, and an alpha reference set only when the material changes.
#pragma once

#include <cstdint>

#include "ambrix/model/AXClothModelObject.h"
#include "vxgl/model/EngineSceneCoordinator.h"
#include "vxgl/model/ModelTables.h"
#include "vxgl/model/PrimitiveSet.h"
#include "vxgl/model/SceneCoordinatorTemplate.h"

namespace vxgl {
class CScene;
class CShader;
class CDX11SynergisticGraphicsContext;
} // namespace vxgl

namespace ambrix {

// What a framework model object adds to its draw records (its first reference): a per-pass filter
// (when either flag is set the model draws only in the passes whose flag is set, binding that
// pass's instance streams first), the instance matrices its meshes read (one array, stride words
// per mesh entry) and a parameter override block that parameters of kind 2 take in place of their
// own value.
struct S_AX_DRAW_EXTRA {
    uint16_t passFlags[2] = {};
    const Matrix4* instanceMatrices = nullptr;
    uint32_t instanceStride = 0;
    const float* overrideBlock = nullptr;
};

struct S_AX_PRIMSET_DRAW_STATE;

// How the coordinator template reads a framework model object.
// Reads the model objects as the engine's coordinator does; the references lead with the object's
// draw extra, and the framework draw state draws.
struct AXPrimSetTraits : vxgl::SGPrimSetTraits {
    using Model = AXClothModelObject;
    using DrawState = S_AX_PRIMSET_DRAW_STATE;

    static void references(const Model& model, const void* (&refs)[4]) {
        vxgl::SGPrimSetTraits::references(model, refs);
        refs[0] = model.drawExtra;
    }
    static void setPass(S_AX_PRIMSET_DRAW_STATE& state, int32_t pass);
    template <typename Item>
    static void drawItems(vxgl::CScene* scene, uint32_t count, const Item* items, S_AX_PRIMSET_DRAW_STATE& state,
                          bool reverse);
};

// The framework draw state: the item being drawn, the record before it, the caches of the mesh
// loops (last material, last texture set, the per-pass cache cleared before each pass, last
// shader, last palette), the item index (-1 after reset) and the pass (0 front, 1 back). The
// engine's draw state and object record it holds let the engine's submesh routines draw for it.
struct S_AX_PRIMSET_DRAW_STATE {
    const vxgl::S_MODEL_MESH_ENTRY* primitive = nullptr;
    AXClothModelObject* model = nullptr;
    // The coordinator's draw records (AXDrawRecord; the record type is the coordinator template's
    // own, which needs this state complete first).
    const void* record = nullptr;
    const void* previousRecord = nullptr;
    const void* lastMaterial = nullptr;
    const void* lastTextureSet = nullptr;
    const void* passCache = nullptr;
    vxgl::CShader* lastShader = nullptr;
    const void* lastPalette = nullptr;
    int32_t index = -1;
    int32_t pass = 0;
    // The scene drawPrimSets draws into.
    vxgl::CScene* scene = nullptr;

    vxgl::S_SG_PRIMSET_DRAW_STATE engine;
    vxgl::S_SG_PRIMSET_OBJECT object;

    void reset();
    void clearPassCache() {
        passCache = nullptr;
        engine.beginPass();
    }
    template <typename Record>
    void setCurrent(const vxgl::S_MODEL_MESH_ENTRY* entry, AXClothModelObject* object, const Record* record);
};

using AXCoordinatorTemplate = vxgl::CSceneCoordinatorTemplate<AXPrimSetTraits>;
using AXSceneItem = AXCoordinatorTemplate::S_SC_ITEM;
using AXDrawRecord = AXCoordinatorTemplate::S_SC_DRAW_RECORD;

// The engine record of the current draw record and model.
void fillEngineRecord(S_AX_PRIMSET_DRAW_STATE& state, const AXDrawRecord* record);

template <typename Record>
void S_AX_PRIMSET_DRAW_STATE::setCurrent(const vxgl::S_MODEL_MESH_ENTRY* entry, AXClothModelObject* object_,
                                         const Record* record_) {
    previousRecord = record;
    record = record_;
    primitive = entry;
    model = object_;
    fillEngineRecord(*this, record_);
}

// The blend override a render manager hands a draw group: a blend word set after the group's own
// states (-1: none).
struct S_AX_BLEND_OVERRIDE {
    const void* owner = nullptr;
    int32_t blendWord = -1;
    void apply(vxgl::CDX11SynergisticGraphicsContext* context) const;
};

// Draws count items (last to first with reverse) with the scene's slot shaders; the cull mode in
// force before the call is restored after it.
void drawPrimSets(vxgl::CScene* scene, uint32_t count, const AXSceneItem* items, S_AX_PRIMSET_DRAW_STATE& state,
                  bool reverse);
// The scene context, colour, fog, draw mode and cull mode of one item.
void applyItemState(vxgl::CScene* scene, const AXSceneItem& item, S_AX_PRIMSET_DRAW_STATE& state);
// Binds the item and draws it by its mesh kind.
void drawItem(const AXSceneItem& item, S_AX_PRIMSET_DRAW_STATE& state, vxgl::CDX11SynergisticGraphicsContext* context,
              vxgl::CShader* shader);
// The mesh loops of the current item.
void drawPlainMesh(vxgl::CScene* scene, S_AX_PRIMSET_DRAW_STATE& state, vxgl::CShader* shader);
void drawSkinnedMesh(vxgl::CScene* scene, S_AX_PRIMSET_DRAW_STATE& state, vxgl::CShader* shader);

// The alpha reference a material without its own uses.
void setDefaultAlphaReference(uint32_t reference);
uint32_t getDefaultAlphaReference();

// Whether a mesh whose shader transmits subsurface light was drawn (and so marked the skin bit of
// the stencil) since the marks were last cleared. The render manager clears them when the G-buffer
// is cleared, and lights and blurs skin only in a frame that drew some: without a skin pixel the
// skin passes leave the scene as it was.
void noteSubsurfaceMark();
void clearSubsurfaceMarks();
bool hasSubsurfaceMarks();

// Bone palettes live in three tables of a model's data; a palette index is a signed 16-bit value
// whose sign picks the model (negative: the secondary model data) and whose low 15 bits p pick the
// table: p >= 20,000 the third (entry p - 20,000), 10,000 .. 19,999 the second (entry p - 10,000),
// below 10,000 the first (entry p). Null when the table is missing or too short.
struct S_AX_PALETTE_TABLES {
    const vxgl::S_MODEL_PALETTE_TABLE* tables[3] = {};
};
const vxgl::S_MODEL_PALETTE* selectPalette(const S_AX_PALETTE_TABLES& primary, const S_AX_PALETTE_TABLES* secondary,
                                           int16_t index);

template <typename Item>
void AXPrimSetTraits::drawItems(vxgl::CScene* scene, uint32_t count, const Item* items, S_AX_PRIMSET_DRAW_STATE& state,
                                bool reverse) {
    drawPrimSets(scene, count, items, state, reverse);
}

} // namespace ambrix
