// Drawing sorted coordinator items with the framework draw state: runs of one slot shader, the
// per-item state, the mesh-kind dispatch and the framework mesh loops over the engine's submesh
// routines.
#include "ambrix/render/PrimSetDraw.h"

#include <atomic>

#include "ambrix/shader/RenderResources.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/PrimitiveSet.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace ambrix {

namespace {

constexpr uint16_t kFlagDrawMode = 0x0F;
constexpr uint16_t kFlagNoFog = 0x10;
constexpr uint16_t kFlagNoCullPass0 = 0x20;
constexpr uint16_t kFlagNoCullPass1 = 0x40;
constexpr uint32_t kCullNone = 1;
constexpr uint32_t kAlphaGreaterEqual = 4;
// The subsurface mark: stencil function 7 (always), bit 6 over the reference, pass operation 2
// (replace).
constexpr uint32_t kStencilAlways = 7;
constexpr uint32_t kSubsurfaceBit = 64;
constexpr uint32_t kStencilReplace = 2;
constexpr int32_t kSecondTable = 10000;
constexpr int32_t kThirdTable = 20000;
// The submesh word holding the material index.
constexpr uint32_t kWordMaterial = 6;
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

std::atomic<uint32_t> g_defaultAlphaReference{0};
// Set by the G-buffer drawing on the render worker, read by the deferred sequence after the jobs.
std::atomic<bool> g_subsurfaceMarked{false};

const AXDrawRecord* recordOf(const S_AX_PRIMSET_DRAW_STATE& state) { return static_cast<const AXDrawRecord*>(state.record); }

bool isEmpty(const AXSceneItem& item) { return item.record == nullptr || item.primitive == nullptr; }

// The shader of an item: the scene's override, else its slot shader by the item's sort key.
vxgl::CShader* shaderOf(const vxgl::CScene& scene, const AXSceneItem& item) {
    return scene.shaderForKey(int64_t(item.record->keyBias) + AXPrimSetTraits::materialKey(*item.primitive));
}

const vxgl::CModelData* secondaryData(const AXClothModelObject* model) {
    return model != nullptr && model->parent != nullptr ? model->parent->getModelData() : nullptr;
}

// Per submesh: its vertex input (the object's matrices through the submesh's palette), material,
// textures and parameters, the colour controller and its draw.
void drawSubmeshes(vxgl::CScene* scene, S_AX_PRIMSET_DRAW_STATE& state, vxgl::CShader* shader) {
    const vxgl::S_MODEL_MESH_ENTRY* entry = state.primitive;
    AXClothModelObject* model = state.model;
    vxgl::CDX11SynergisticGraphicsContext* context = scene != nullptr ? scene->getContext() : nullptr;
    const vxgl::CModelData* data = model != nullptr ? model->getModelData() : nullptr;
    if (entry == nullptr || data == nullptr || shader == nullptr || state.record == nullptr)
        return;
    // Pass filter: a record with a per-pass flag draws only in the passes it names, with its streams.
    const auto* extra = static_cast<const S_AX_DRAW_EXTRA*>(recordOf(state)->references[0]);
    if (extra != nullptr && (extra->passFlags[0] != 0 || extra->passFlags[1] != 0)) {
        if (extra->passFlags[state.pass != 0 ? 1 : 0] == 0)
            return;
        vxgl::bindInstanceStreams(state.engine, context);
    }
    const vxgl::CModelData* secondary = secondaryData(model);
    const vxgl::S_MODEL_SUBMESH_TABLE* submeshes = data->getSubmeshes();
    const bool transmits = shader->findAccessory("SSSTransmit") != nullptr;
    if (transmits && context != nullptr) {
        // Written straight to the context: the stencil routine keeps remembering the pass's state,
        // which comes back after the mesh.
        const uint32_t reference = getStencilValueC() | kSubsurfaceBit;
        context->setRenderState25(true);
        context->setRenderState28(255);
        context->setRenderState26(kStencilAlways, reference, reference);
        context->setRenderState27(0, 0, kStencilReplace);
        noteSubsurfaceMark();
    }
    // Plain meshes bind their vertex input as skinned ones do: the vertex programs place every
    // vertex through the matrices of the submesh's palette, so a plain mesh that bound none would be
    // drawn with the matrices the draw before it left (a placed object standing where the previous
    // object stood).
    const Vector4* cursor = nullptr;
    if (state.object.precomputedPalette != nullptr)
        cursor = state.object.precomputedPalette + uint64_t(state.object.paletteRows) * entry->paletteStart;
    for (uint32_t k = 0; k < entry->submeshCount; ++k) {
        const uint32_t index = entry->submeshIndices()[k];
        const vxgl::S_MODEL_SUBMESH* submesh =
            submeshes != nullptr && index < submeshes->count ? submeshes->submeshes()[index] : nullptr;
        if (submesh == nullptr)
            continue;
        if (!vxgl::uploadBonePalette(state.engine, *submesh, shader, *data, secondary, &cursor, 0, false))
            continue;
        // The meshes of hidden nodes (a weapon the character does not hold); after the upload, so
        // the precomputed palette's cursor still steps over them.
        if (vxgl::isSubmeshHidden(model, *data, *submesh))
            continue;
        // The material: nothing when it and the shader are the ones of the last submesh; otherwise the
        // format variant, and the alpha test against the default reference (the model data's
        // materials carry no reference of their own).
        const vxgl::S_MODEL_MATERIAL_TABLE* materials = data->getMaterials();
        const uint32_t materialIndex = submesh->words[kWordMaterial];
        const void* material = materials != nullptr && materialIndex < materials->count
                                   ? static_cast<const void*>(&materials->materials()[materialIndex])
                                   : nullptr;
        if (material != state.lastMaterial || shader != state.lastShader) {
            if (!vxgl::selectFormatRecord(state.engine, *submesh, shader, *data, secondary))
                continue;
            state.lastMaterial = material;
            if (context != nullptr)
                context->setAlphaTestFunc(kAlphaGreaterEqual, getDefaultAlphaReference());
        }
        vxgl::setSubmeshMaterial(state.engine, *submesh, shader, *data);
        state.lastTextureSet = state.engine.lastTextureSet;
        vxgl::setMeshParameters(state.engine, *submesh, shader, *data);
        shader->findAccessory("ColorController");
        shader->apply();
        vxgl::drawSubmesh(state.engine, *submesh, context, *data);
        state.lastShader = shader;
        state.engine.lastShader = shader;
    }
    if (transmits)
        reapplyStencilState(context);
}

} // namespace

void AXPrimSetTraits::setPass(S_AX_PRIMSET_DRAW_STATE& state, int32_t pass) {
    state.pass = pass;
    state.engine.pass = pass;
}

void S_AX_PRIMSET_DRAW_STATE::reset() {
    previousRecord = nullptr;
    lastMaterial = nullptr;
    lastTextureSet = nullptr;
    passCache = nullptr;
    lastShader = nullptr;
    lastPalette = nullptr;
    index = -1;
    engine.reset();
}

void fillEngineRecord(S_AX_PRIMSET_DRAW_STATE& state, const AXDrawRecord* record_) {
    // The engine record the submesh routines read, from the draw record and the model.
    vxgl::S_SG_PRIMSET_OBJECT& object = state.object;
    AXClothModelObject* model = state.model;
    vxgl::fillPrimsetObject(object, record_, model);
    const auto* extra = record_ != nullptr ? static_cast<const S_AX_DRAW_EXTRA*>(record_->references[0]) : nullptr;
    if (extra != nullptr)
        object.overrideValue = extra->overrideBlock;
    state.engine.setCurrent(nullptr, &object);
    // The one engine record is refilled for every item, so its address no longer tells whose
    // palette was uploaded last: another object of the same model data (one palette, one shader)
    // would otherwise be drawn with the bones of the object before it.
    state.engine.lastPaletteRecord = nullptr;
    state.engine.meshEntry = state.primitive;
    state.engine.modelObject = model;
    state.engine.pass = state.pass;
}

void S_AX_BLEND_OVERRIDE::apply(vxgl::CDX11SynergisticGraphicsContext* context) const {
    if (context != nullptr && blendWord >= 0)
        context->setBlendMode(uint32_t(blendWord));
}

void setDefaultAlphaReference(uint32_t reference) { g_defaultAlphaReference.store(reference, std::memory_order_relaxed); }
uint32_t getDefaultAlphaReference() { return g_defaultAlphaReference.load(std::memory_order_relaxed); }

void noteSubsurfaceMark() { g_subsurfaceMarked.store(true, std::memory_order_relaxed); }
void clearSubsurfaceMarks() { g_subsurfaceMarked.store(false, std::memory_order_relaxed); }
bool hasSubsurfaceMarks() { return g_subsurfaceMarked.load(std::memory_order_relaxed); }

const vxgl::S_MODEL_PALETTE* selectPalette(const S_AX_PALETTE_TABLES& primary, const S_AX_PALETTE_TABLES* secondary,
                                           int16_t index) {
    const S_AX_PALETTE_TABLES* tables = index < 0 ? secondary : &primary;
    if (tables == nullptr)
        return nullptr;
    int32_t p = int32_t(uint16_t(index) & 0x7FFFu);
    int32_t table = 0;
    if (p >= kThirdTable) {
        table = 2;
        p -= kThirdTable;
    } else if (p >= kSecondTable) {
        table = 1;
        p -= kSecondTable;
    }
    const vxgl::S_MODEL_PALETTE_TABLE* chosen = tables->tables[table];
    if (chosen == nullptr || uint32_t(p) >= chosen->count)
        return nullptr;
    return chosen->palettes()[p];
}

void applyItemState(vxgl::CScene* scene, const AXSceneItem& item, S_AX_PRIMSET_DRAW_STATE& state) {
    if (scene == nullptr || isEmpty(item))
        return;
    // Framework model objects carry no render context of their own: the scene's default applies.
    scene->switchSceneContextIfFree(nullptr);
    vxgl::CShaderStateManager* manager = scene->getStateManager();
    const uint16_t flags = item.record->drawFlags;
    if (manager != nullptr && !scene->suppressesObjectColour())
        manager->setMaterialColour(item.record->colour != nullptr ? item.record->colour : kWhite);
    if (manager != nullptr && !scene->suppressesObjectFlags()) {
        manager->setFogEnabled((flags & kFlagNoFog) == 0 && scene->getStateTable().fog.kind != 0);
        manager->setBlendKind(flags & kFlagDrawMode);
    }
    uint32_t cull = uint32_t(scene->getSavedCullMode());
    if ((state.pass == 0 && (flags & kFlagNoCullPass0) != 0) || (state.pass == 1 && (flags & kFlagNoCullPass1) != 0))
        cull = kCullNone;
    else if (item.primitive->value8 != 0) // the mesh entry's own cull code
        cull = item.primitive->value8;
    if (vxgl::CDX11SynergisticGraphicsContext* context = scene->getContext())
        context->setCullMode(cull);
}

void drawItem(const AXSceneItem& item, S_AX_PRIMSET_DRAW_STATE& state, vxgl::CDX11SynergisticGraphicsContext* context,
              vxgl::CShader* shader) {
    if (isEmpty(item))
        return;
    state.setCurrent(item.primitive, item.record->model, item.record);
    switch (item.primitive->meshKind) {
    case 0:
    case 2:
        drawPlainMesh(state.scene, state, shader);
        break;
    case 1:
        drawSkinnedMesh(state.scene, state, shader);
        break;
    case 4:
        vxgl::drawMeshes(state.engine, context, shader);
        break;
    default: // kind 3 draws nothing here
        break;
    }
}

void drawPlainMesh(vxgl::CScene* scene, S_AX_PRIMSET_DRAW_STATE& state, vxgl::CShader* shader) {
    drawSubmeshes(scene, state, shader);
}

void drawSkinnedMesh(vxgl::CScene* scene, S_AX_PRIMSET_DRAW_STATE& state, vxgl::CShader* shader) {
    // The entry's palette index (its second drawing value) must name a palette of the model's
    // tables; an index past them draws nothing rather than read beyond a table.
    const vxgl::S_MODEL_MESH_ENTRY* entry = state.primitive;
    const vxgl::CModelData* data = state.model != nullptr ? state.model->getModelData() : nullptr;
    if (entry == nullptr || data == nullptr)
        return;
    S_AX_PALETTE_TABLES primary;
    primary.tables[0] = data->getBonePalettes();
    S_AX_PALETTE_TABLES second;
    const vxgl::CModelData* secondary = secondaryData(state.model);
    if (secondary != nullptr)
        second.tables[0] = secondary->getBonePalettes();
    const vxgl::S_MODEL_PALETTE* palette =
        selectPalette(primary, secondary != nullptr ? &second : nullptr, int16_t(entry->value16));
    // Model data holds one palette table, its bone palettes, so an index from 10000 on finds no
    // palette there. Such an entry is the mesh of a Verlet (10000 to 19999) or second-generation
    // cloth (from 20000): it draws when that cloth record exists, each submesh skinned by its own
    // palette as every skinned submesh is.
    uint32_t clothWord = 0;
    if (palette == nullptr && ((entry->value16 & 0x7FFFu) < uint32_t(kSecondTable) ||
                               !vxgl::findClothWord(*entry, *data, secondary, &clothWord)))
        return;
    state.lastPalette = palette;
    drawSubmeshes(scene, state, shader);
}

void drawPrimSets(vxgl::CScene* scene, uint32_t count, const AXSceneItem* items, S_AX_PRIMSET_DRAW_STATE& state,
                  bool reverse) {
    if (scene == nullptr)
        return;
    vxgl::CDX11SynergisticGraphicsContext* context = scene->getContext();
    if (context != nullptr)
        scene->setSavedCullMode(int32_t(context->getRecordCache().cullMode));
    state.scene = scene;
    if (items == nullptr)
        count = 0;
    const int64_t step = reverse ? -1 : 1;
    const int64_t end = reverse ? -1 : int64_t(count);
    int64_t i = reverse ? int64_t(count) - 1 : 0;
    // The items from `from` on that belong to shader's run (items without a record included).
    auto runEnd = [&](int64_t from, vxgl::CShader* shader) {
        int64_t at = from;
        while (at != end && (isEmpty(items[at]) || shaderOf(*scene, items[at]) == shader))
            at += step;
        return at;
    };
    while (i != end) {
        if (isEmpty(items[i])) {
            i += step;
            continue;
        }
        vxgl::CShader* shader = shaderOf(*scene, items[i]);
        state.reset();
        const int64_t stop = runEnd(i + step, shader);
        if (shader == nullptr || !scene->setCurrentShader(shader)) {
            i = stop;
            continue;
        }
        if ((shader->getDrawingFlags() & vxgl::CShader::kDrawEntryByEntry) != 0) {
            // Per-object passes: every pass of one item before the next item.
            for (int64_t at = i; at != stop; at += step) {
                if (isEmpty(items[at]))
                    continue;
                state.index = int32_t(at);
                applyItemState(scene, items[at], state);
                const uint32_t passes = shader->getPassCountCommitted();
                for (uint32_t pass = 0; pass < passes && shader->setPass(int32_t(pass)); ++pass) {
                    state.clearPassCache();
                    drawItem(items[at], state, context, shader);
                    shader->clearPass();
                }
                shader->flushDeferredParameters();
            }
        } else {
            // One pass over the whole run before the next pass.
            const uint32_t passes = shader->getPassCountCommitted();
            if (passes != 0 && shader->setPass(0)) {
                for (uint32_t pass = 0; pass < passes; ++pass) {
                    if (pass != 0 && !shader->setPass(int32_t(pass)))
                        break;
                    state.clearPassCache();
                    for (int64_t at = i; at != stop; at += step) {
                        if (isEmpty(items[at]))
                            continue;
                        state.index = int32_t(at);
                        applyItemState(scene, items[at], state);
                        drawItem(items[at], state, context, shader);
                    }
                    shader->clearPass();
                }
            }
            shader->flushDeferredParameters();
        }
        i = stop;
    }
    if (context != nullptr)
        context->setCullMode(uint32_t(scene->getSavedCullMode()));
}

} // namespace ambrix
