// Drawing one primitive set: bone palettes, format variants, material and parameter hand-over,
// layouts, streams and the indexed draws. Every word a submesh or mesh entry carries is checked
// against the model's tables; a word that names nothing skips its submesh (or the whole entry for
// a cloth record).
#include "vxgl/model/PrimitiveSet.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelInstanceContext.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/shader/MotionBlurShader.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

std::atomic<uint64_t> g_hiddenSubmeshesLeftOut{0};

// Palette words carry their owner in the top bit: 0x80000005 is index 5 in the base model, 5 is
// index 5 in the model itself.
constexpr uint32_t kPaletteBaseBit = 0x80000000u;
constexpr uint32_t kPaletteIndexMask = 0x7FFFFFFFu;
// Submesh words.
constexpr uint32_t kWordFlags = 0;
constexpr uint32_t kWordLayout = 1;
constexpr uint32_t kWordPalette = 2;
constexpr uint32_t kWordFormatRecord = 3;
constexpr uint32_t kWordInfluences = 4;
constexpr uint32_t kWordParameterSet = 5;
constexpr uint32_t kWordMaterial = 6;
constexpr uint32_t kWordIndexBuffer = 7;
constexpr uint32_t kWordRangeCount = 8;
// Submesh flag bits: the format record is the model's own (else the base model's); the palette
// does not skin.
constexpr uint32_t kFlagOwnFormatRecord = 1;
constexpr uint32_t kFlagNoBones = 2;
// Skinning variant sizes.
constexpr uint32_t kSkinningSmall = 0x20;
constexpr uint32_t kSkinningLarge = 0x60;
constexpr uint32_t kSkinningLargeWithNormals = 0xA0;
constexpr uint32_t kSkinningWidePalette = 0x80;
// Cloth record words: the word at byte 12 of each kind of cloth record.
constexpr uint32_t kClothWordOffset = 12;
constexpr uint32_t kClothBaseBit = 0x8000;
constexpr uint32_t kClothThirdTable = 20000;
constexpr uint32_t kClothVertexTable = 10000;
constexpr int32_t kLockWrite = 3;

// Has one fixed address, so setMaterialCached can recognise it by pointer when it is set twice in
// a row.
const S_MATERIAL_TEXTURE_LIST kEmptyMaterial{};

// Null when the object has no parent; lookups that need the base model then fail and their submesh
// or entry is skipped.
CModelData* baseModelOf(const CModelObject* object) {
    return object != nullptr && object->parent != nullptr ? object->parent->getModelData() : nullptr;
}

const S_MODEL_SUBMESH* submeshAt(const CModelData& model, uint32_t index) {
    const S_MODEL_SUBMESH_TABLE* table = model.getSubmeshes();
    return table != nullptr && index < table->count ? table->submeshes()[index] : nullptr;
}

// Copies the bytes instead of casting the pointer, so the address needs no alignment.
uint32_t wordAt(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

// The top bit of value16 picks the base model and the remaining 15 bits pick table and index:
// below 10000 the cloth table, from 10000 the vertex records, from 20000 the third table. For
// example 42773 is 32768 + 10005, the base model's vertex record 5. On false, word is left
// unwritten.
bool findClothWord(const S_MODEL_MESH_ENTRY& entry, const CModelData& model, const CModelData* base, uint32_t* word) {
    const uint32_t value = entry.value16;
    const CModelData* owner = (value & kClothBaseBit) != 0 ? base : &model;
    if (owner == nullptr)
        return false;
    const uint32_t i = value & ~kClothBaseBit;
    const uint8_t* head = nullptr;
    if (i >= kClothThirdTable) {
        const S_MODEL_CLOTH3_RECORD* record = owner->getClothRecord3(i - kClothThirdTable);
        head = record != nullptr ? record->head : nullptr;
    } else if (i < kClothVertexTable) {
        const S_MODEL_CLOTH_TABLE* table = owner->getCloth();
        head = table != nullptr && i < table->count ? table->entries()[i].head : nullptr;
    } else {
        const S_MODEL_CLOTH_V_RECORD* record = owner->getClothVertexRecord(i - kClothVertexTable);
        head = record != nullptr ? record->head : nullptr;
    }
    if (head == nullptr)
        return false;
    *word = wordAt(head + kClothWordOffset);
    return true;
}

namespace {

// The default palettes replace a missing table, not a bad index: an index past the model's own
// table gives null.
const S_MODEL_PALETTE* paletteOf(const CModelData& model, uint32_t index) {
    const S_MODEL_PALETTE_TABLE* table = model.getBonePalettes();
    if (table == nullptr)
        table = CModelData::getDefaultBonePalettes();
    return table != nullptr && index < table->count ? table->palettes()[index] : nullptr;
}

// Fetches a current bone matrix from the record's arrays, the base array when the top bit is set.
// On false, out is untouched and the caller leaves that palette slot unset.
bool boneOf(const S_SG_PRIMSET_OBJECT& record, const CModelObject* object, uint32_t c, Matrix4* out) {
    const bool base = (c & kPaletteBaseBit) != 0;
    const uint32_t index = c & kPaletteIndexMask;
    const Matrix4* matrices = base ? record.baseBoneMatrices : record.boneMatrices;
    const CModelObject* owner = base ? (object != nullptr ? object->parent : nullptr) : object;
    if (matrices == nullptr || (owner != nullptr && index >= owner->getNodeCapacity()))
        return false;
    *out = matrices[index];
    return true;
}

// The bind matrix comes from model data, while boneOf reads the draw record; both use the same top
// bit to choose the base.
bool bindMatrixOf(const CModelData& model, const CModelData* base, uint32_t a, Matrix4* out) {
    const CModelData* owner = (a & kPaletteBaseBit) != 0 ? base : &model;
    const S_MODEL_MATRIX_TABLE* table = owner != nullptr ? owner->getMatrices() : nullptr;
    const uint32_t index = a & kPaletteIndexMask;
    if (table == nullptr || index >= table->count)
        return false;
    std::memcpy(out->raw(), table->matrix(index), 64);
    return true;
}

// Walks one mesh entry's submeshes: palette, format record, hidden test, material, parameters,
// apply, draw. A submesh that fails a step is skipped and the loop goes on, while a missing
// record, object, model or cloth word ends the entry.
void drawEntry(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list, CShader* shader, bool cloth) {
    const S_SG_PRIMSET_OBJECT* record = state.record;
    const S_MODEL_MESH_ENTRY* entry = state.meshEntry;
    CModelObject* object = state.modelObject;
    if (record == nullptr || entry == nullptr || object == nullptr || shader == nullptr)
        return;
    const uint16_t c0 = record->instanceCounts[0];
    const uint16_t c1 = record->instanceCounts[1];
    // If either count is set, the record is instanced: pass 0 uses the first count and later
    // passes the second. A zero for the current pass draws nothing.
    if (c0 != 0 || c1 != 0) {
        if (record->instanceCounts[state.pass != 0 ? 1 : 0] == 0)
            return;
        bindInstanceStreams(state, list);
    }
    const CModelData* model = object->getModelData();
    if (model == nullptr)
        return;
    const CModelData* base = baseModelOf(object);
    const Vector4* cursor = nullptr;
    // Steps to this entry's rows in the precomputed palette. With historyMode 2, three rows and a
    // paletteStart of 10, that is 2 * 3 * 10 = 60 rows in. The product is formed in 64 bits so
    // that it does not wrap.
    if (record->precomputedPalette != nullptr)
        cursor = record->precomputedPalette +
                 uint64_t(record->historyMode == 2 ? 2 : 1) * record->paletteRows * entry->paletteStart;
    uint32_t clothWord = 0;
    if (cloth && !findClothWord(*entry, *model, base, &clothWord))
        return;
    for (uint32_t k = 0; k < entry->submeshCount; ++k) {
        const S_MODEL_SUBMESH* submesh = submeshAt(*model, entry->submeshIndices()[k]);
        if (submesh == nullptr)
            continue;
        // The palette goes first because it moves the cursor; a submesh whose format record then
        // fails has still consumed its rows.
        if (!uploadBonePalette(state, *submesh, shader, *model, base, &cursor, clothWord, cloth) ||
            !selectFormatRecord(state, *submesh, shader, *model, base))
            continue;
        // After the upload, so the precomputed palette's cursor still steps over this submesh.
        if (isSubmeshHidden(object, *model, *submesh))
            continue;
        setSubmeshMaterial(state, *submesh, shader, *model);
        setMeshParameters(state, *submesh, shader, *model);
        // Comes after the palette, format, material and parameter calls and before the draw, so
        // that the draw sees them.
        shader->apply();
        drawSubmesh(state, *submesh, list, *model);
        // Recorded after a draw, not after an upload. If a submesh is skipped first, the palette
        // and format caches still see the older shader and send again, which costs an upload but
        // keeps the state right.
        state.lastShader = shader;
    }
}

} // namespace

// Clears the values the caches compare against. The record, the mesh entry and drawCount are left
// alone, so the draw count is not restarted here.
void S_SG_PRIMSET_DRAW_STATE::reset() {
    previousRecord = nullptr;
    lastPalette = nullptr;
    lastFormatRecord = nullptr;
    lastMaterial = nullptr;
    lastTextureSet = nullptr;
    lastShader = nullptr;
    lastTextureBase = 0;
    lastPaletteRecord = nullptr;
    index = -1;
}

// The set's own object comes first and the record's object fills in when the set has none. The
// record being replaced moves to previousRecord.
void S_SG_PRIMSET_DRAW_STATE::setCurrent(const S_SG_PRIMSET* set, const S_SG_PRIMSET_OBJECT* object) {
    previousRecord = record;
    record = object;
    primitive = set;
    meshEntry = set != nullptr ? set->meshEntry : nullptr;
    modelObject = set != nullptr ? set->modelObject : nullptr;
    if (modelObject == nullptr && object != nullptr)
        modelObject = object->modelObject;
}

// ---- material and parameters ----

void setMaterialCached(S_SG_PRIMSET_DRAW_STATE& state, CShader* shader, const S_MATERIAL_TEXTURE_LIST* material) {
    if (shader == nullptr || material == nullptr)
        return;
    CResource* textures = state.modelObject != nullptr ? state.modelObject->getTexture() : nullptr;
    const int32_t base = state.modelObject != nullptr ? state.modelObject->textureBase : 0;
    // Material, texture set and texture base must match together, since the same material can be
    // drawn with another object's textures. The shader is not compared, which is why state must be
    // reset when the shader changes, as drawPrimitiveList does for each run.
    if (material == state.lastMaterial && textures == state.lastTextureSet && base == state.lastTextureBase)
        return;
    // The cast gives null when the object has no texture or one of another type, and setMaterial
    // is called all the same.
    shader->setMaterial(*material, dynamic_cast<CDX11TexContext*>(textures), base);
    state.lastMaterial = material;
    state.lastTextureSet = textures;
    state.lastTextureBase = base;
}

void setSubmeshMaterial(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                        const CModelData& model) {
    const S_MODEL_MATERIAL_TABLE* materials = model.getMaterials();
    // An index past the table leaves the shader's present material in place, and the submesh is
    // still drawn.
    const uint32_t index = submesh.words[kWordMaterial];
    if (materials == nullptr || index >= materials->count)
        return;
    // The cast below reads a model material as a texture list, so the two structs must keep the
    // same layout; this catches a change in size, not a reordering of fields.
    static_assert(sizeof(S_MODEL_MATERIAL) == sizeof(S_MATERIAL_TEXTURE_LIST));
    setMaterialCached(state, shader, reinterpret_cast<const S_MATERIAL_TEXTURE_LIST*>(&materials->materials()[index]));
}

void setMeshParameters(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                       const CModelData& model) {
    const ModelDataTable* sets = model.getDataTable();
    const uint32_t index = submesh.words[kWordParameterSet];
    if (shader == nullptr || sets == nullptr || index >= sets->groupCount || sets->groups[index] == nullptr)
        return;
    S_MODEL_TABLE_GROUP* set = sets->groups[index];
    for (uint32_t i = 0; i < set->recordCount; ++i) {
        const S_MODEL_TABLE_RECORD& parameter = set->records()[i];
        // The high half is the parameter's handle and the low half says how to send it: 0x00050002
        // is handle 5 with kind 2. A high half of 0xFFFF is skipped.
        const uint32_t high = parameter.reserved >> 16;
        const uint32_t low = parameter.reserved & 0xFFFFu;
        if (high == 0xFFFFu)
            continue;
        // Packed the same way: 0x00030001 gives type 1 and count 3.
        const int type = int(uint32_t(parameter.kind) & 0xFFFFu);
        const uint32_t count = uint32_t(parameter.kind) >> 16;
        const char* name = reinterpret_cast<const char*>(parameter.inner);
        switch (low) {
        case 0: shader->setParam(high, type, count, parameter.data, name); break;
        case 1: shader->setTextureParameter(high, parameter.data, name); break;
        case 2: {
            // Kind 2 lets the draw record replace the model's value. The override is sent with the
            // model's type and count, so it must hold that much data.
            const void* value = state.record != nullptr && state.record->overrideValue != nullptr
                                    ? static_cast<const void*>(state.record->overrideValue)
                                    : parameter.data;
            shader->setParam(high, type, count, value, name);
            break;
        }
        default: break;
        }
    }
}

// ---- palettes ----

void uploadPaletteRows(CShaderStateManager* manager, uint32_t entries, const Vector4* rows) {
    if (manager != nullptr)
        manager->setPaletteRows(entries * 3, reinterpret_cast<const float*>(rows), false);
}

void uploadPreviousPaletteRows(CShaderStateManager* manager, uint32_t entries, const Vector4* rows) {
    if (manager != nullptr)
        manager->setPaletteRows(entries * 3, reinterpret_cast<const float*>(rows), true);
}

// Needs a non-null state.record and shader, which drawEntry has checked. False means the palette
// index names nothing; true also covers the cases where nothing had to be sent.
bool uploadBonePalette(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                       const CModelData& model, const CModelData* base, const Vector4** cursor, uint32_t clothWord,
                       bool cloth) {
    const S_MODEL_PALETTE* palette = paletteOf(model, submesh.words[kWordPalette]);
    if (palette == nullptr)
        return false;
    const S_SG_PRIMSET_OBJECT& record = *state.record;
    uint32_t n = palette->entryCount;
    // Kinds other than 1 use the small size. Kind 1 depends on the rows per entry: three give
    // 0x60, any other number gives 0xA0.
    const uint32_t size = record.skinningKind != 1 ? kSkinningSmall
                                                   : (record.paletteRows == 3 ? kSkinningLarge : kSkinningLargeWithNormals);
    // Runs before the early return below, so the variant is chosen even when the upload is
    // skipped. The no-bones flag passes a count of 0 here but leaves n alone, so the palette is
    // still uploaded.
    shader->selectSkinningVariant(submesh.words[kWordInfluences], (submesh.words[kWordFlags] & kFlagNoBones) != 0 ? 0 : n,
                                  size, cloth ? clothWord : 0);
    // The record is part of the test because two objects can share one palette and still hold
    // different bone matrices.
    if (n == 0 || (&record == state.lastPaletteRecord && palette == state.lastPalette && shader == state.lastShader))
        return true;
    CShaderStateManager* manager = shader->getStateManager();
    if (*cursor != nullptr) {
        const Vector4* rows = *cursor;
        // In mode 2 a bone takes two entries in the stream. A palette of 10 bones with three rows
        // becomes 20 entries, and the cursor moves 20 * 3 = 60 rows.
        if (!cloth && record.historyMode == 2)
            n *= 2;
        // A wide variant takes six rows per entry, so 10 entries send 60 rows. This alters the
        // upload size, not the cursor's step, which uses paletteRows.
        const bool wide = (shader->getSkinning().flags & kSkinningWidePalette) != 0;
        uploadPaletteRows(manager, wide ? 2 * n : n, rows);
        // Here the previous rows lie historyOffset entries away from the current ones and are sent
        // separately. Mode 2 without cloth does not come here, as its doubled entries went up
        // above.
        if (record.historyMode == 1 || (cloth && record.historyMode != 0)) {
            const Vector4* previous = rows + int64_t(record.paletteRows) * record.historyOffset;
            if (CMotionBlurShader::isExactType(shader)) {
                // Without the history bit the current rows are handed over as the previous ones,
                // so the two poses are equal and the bones show no motion.
                const Vector4* handed = (record.historyFlags & 1) != 0 ? previous : rows;
                static_cast<CMotionBlurShader*>(shader)->setPreviousBoneMatrices(reinterpret_cast<const float*>(handed), n);
            } else if (shader->getFlag13() != 0) {
                uploadPreviousPaletteRows(manager, n, previous);
            }
        }
        *cursor = rows + uint64_t(n) * record.paletteRows;
    } else if (manager != nullptr) {
        // Without precomputed rows the matrices are built here, one per palette entry, from the
        // record's bone arrays.
        manager->setParamRange(0, n);
        CModelObject* object = state.modelObject;
        for (uint32_t i = 0; i < n; ++i) {
            const S_MODEL_PALETTE_ENTRY& entry = palette->entries()[i];
            Matrix4 bone;
            if (!boneOf(record, object, entry.second, &bone))
                continue;
            // When the two words match, the bone matrix is used as it stands, without a bind
            // matrix.
            if (entry.first == entry.second) {
                manager->setMatrix(i, bone);
                continue;
            }
            Matrix4 bind, skin;
            // Skipping keeps i in step with the palette, so later bones still land in their own
            // slots.
            if (!bindMatrixOf(model, base, entry.index, &bind))
                continue;
            Matrix4::multiply(&skin, bind, bone);
            manager->setMatrix(i, skin);
        }
    }
    state.lastPaletteRecord = &record;
    state.lastPalette = palette;
    return true;
}

bool selectFormatRecord(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                        const CModelData& model, const CModelData* base) {
    // Without the flag the record belongs to the base model, so a submesh of an object with no
    // parent fails here and is not drawn.
    const CModelData* owner = (submesh.words[kWordFlags] & kFlagOwnFormatRecord) != 0 ? &model : base;
    const S_MODEL_SECTION1_TABLE* table = owner != nullptr ? owner->getSection1Records() : nullptr;
    const uint32_t index = submesh.words[kWordFormatRecord];
    if (table == nullptr || index >= table->count)
        return false;
    const S_MODEL_SECTION1_RECORD* record = &table->records()[index];
    // The shader is compared too, because a variant chosen on one shader says nothing about
    // another.
    if (record != state.lastFormatRecord || shader != state.lastShader) {
        float colours[4][4];
        // Copies the first 64 bytes as four rows of four floats. The variant word at byte 28 lies
        // inside them, at colours[1][3].
        std::memcpy(colours, record->bytes, sizeof colours);
        shader->selectFormatVariant(wordAt(record->bytes + 28), colours);
        state.lastFormatRecord = record;
    }
    return true;
}

// ---- streams and draws ----

int32_t getInstanceStream(CModelInstanceContext* context, uint32_t i, CDX11VertexStream** stream) {
    *stream = nullptr;
    if (context == nullptr || i >= context->getStreamCount())
        return -1;
    const uint32_t copy = context->getCurrentCopy();
    CDX11VertexStream* candidate = context->getStream(copy, i);
    if (candidate == nullptr)
        return -1;
    // The shadow block is copied when the stream is first asked for after a change, so unchanged
    // streams are not locked.
    if (context->isShadowDirty(copy, i)) {
        void* mapped = nullptr;
        candidate->lock(&mapped, kLockWrite);
        // The dirty mark is still set at this point, so the next call tries the copy again.
        if (mapped == nullptr)
            return -1;
        std::memcpy(mapped, context->getShadowBlock(copy, i), size_t(candidate->getSize()));
        candidate->unlock();
        context->clearShadowDirty(copy, i);
    }
    *stream = candidate;
    // The tag is the vertex slot for the caller; a negative one means do not bind, the same as a
    // failure.
    return context->getStreamTag(i);
}

void bindInstanceStreams(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list) {
    CModelInstanceContext* context = state.modelObject != nullptr ? state.modelObject->getInstanceContext() : nullptr;
    if (context == nullptr || list == nullptr || state.record == nullptr)
        return;
    const uint32_t first = state.record->firstInstances[state.pass != 0 ? 1 : 0];
    for (uint32_t i = 0; i < context->getStreamCount(); ++i) {
        CDX11VertexStream* stream = nullptr;
        const int32_t slot = getInstanceStream(context, i, &stream);
        if (slot < 0)
            continue;
        const uint32_t stride = uint32_t(stream->getStride());
        // Starts the stream at this pass's first instance: a stride of 64 and a first instance of
        // 10 give a byte offset of 640.
        list->setVertexStream(uint32_t(slot), stream, stride, stride * first);
    }
}

// False means nothing was bound or drawn.
bool drawSubmesh(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CDX11SynergisticGraphicsContext* list,
                 const CModelData& model) {
    const S_MODEL_VERTEX_LAYOUT* layout = model.getVertexLayout(submesh.words[kWordLayout]);
    const S_MODEL_INDEX_BUFFER* indices = model.getIndexBufferEntry(submesh.words[kWordIndexBuffer]);
    if (layout == nullptr || indices == nullptr || list == nullptr)
        return false;
    // The object's own copy of a buffer (its cloth meshes' points) is drawn in place of the data's.
    const CModelObject* object = state.modelObject;
    // The object's buffer applies when the model is its own; for another model the index would
    // refer to a different table.
    const auto bufferOf = [&](uint32_t index) {
        return object != nullptr && object->getModelData() == &model ? object->getDrawnVertexBuffer(index)
                                                                     : model.getVertexBufferEntry(index);
    };
    // The buffers are checked before the first binding, so a missing one does not leave the
    // context with half of a layout.
    for (uint32_t i = 0; i < layout->bufferCount; ++i)
        if (bufferOf(layout->bufferIndices()[i]) == nullptr)
            return false;
    list->setVertexDeclaration(layout->declaration);
    list->setIndexStream(indices->buffer);
    for (uint32_t i = 0; i < layout->bufferCount; ++i) {
        const S_MODEL_VERTEX_BUFFER* buffer = bufferOf(layout->bufferIndices()[i]);
        list->setVertexStream(i, buffer->buffer, buffer->stride, buffer->offset);
    }
    // The instance context decides the kind of draw, and the record supplies the count for the
    // current pass.
    const bool instanced = state.modelObject != nullptr && state.modelObject->getInstanceContext() != nullptr;
    const uint32_t instances = state.record != nullptr ? state.record->instanceCounts[state.pass != 0 ? 1 : 0] : 0;
    for (uint32_t r = 0; r < submesh.words[kWordRangeCount]; ++r) {
        // Words 0, 3 and 4 of a range feed the draw, with word 3 shifted by the index buffer's own
        // zero.
        const uint32_t* range = submesh.range(r);
        if (instanced)
            list->drawIndexedInstancedPrimitive(range[0], range[3] + indices->zero, range[4], instances);
        else
            list->drawIndexedPrimitive(range[0], range[3] + indices->zero, range[4]);
        ++state.drawCount;
    }
    return true;
}

uint64_t hiddenSubmeshesLeftOut() { return g_hiddenSubmeshesLeftOut.load(std::memory_order_relaxed); }

// The hidden test works on the palette, not on single vertices, so a submesh is left out whole or
// drawn whole.
bool isSubmeshHidden(const CModelObject* object, const CModelData& model, const S_MODEL_SUBMESH& submesh) {
    if (object == nullptr || !object->hasHiddenNodes())
        return false;
    const S_MODEL_PALETTE* palette = paletteOf(model, submesh.words[kWordPalette]);
    if (palette == nullptr || !object->isPaletteHidden(*palette))
        return false;
    // Counts skipped draws, not distinct submeshes: one hidden submesh met in two passes adds 2.
    // Relaxed order is enough because the counter guards no other data.
    g_hiddenSubmeshesLeftOut.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void drawMeshes(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list, CShader* shader) {
    drawEntry(state, list, shader, false);
}

void drawClothMeshes(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list, CShader* shader) {
    drawEntry(state, list, shader, true);
}

// Hair goes through its own batch, pass and layer calls and uses no palette, format record or
// hidden test.
void drawHairMeshes(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list, CShader* shader,
                    uint32_t passCount, uint32_t layerCount) {
    const S_MODEL_MESH_ENTRY* entry = state.meshEntry;
    const CModelData* model = state.modelObject != nullptr ? state.modelObject->getModelData() : nullptr;
    if (entry == nullptr || model == nullptr || shader == nullptr)
        return;
    (void)list;
    for (uint32_t k = 0; k < entry->submeshCount; ++k) {
        const S_MODEL_SUBMESH* submesh = submeshAt(*model, entry->submeshIndices()[k]);
        if (submesh == nullptr)
            continue;
        // This index means no material; the empty one is set so that the previous submesh's
        // material does not stay in use.
        if (submesh->words[kWordMaterial] == 0xFFFFFFFFu)
            setMaterialCached(state, shader, &kEmptyMaterial);
        else
            setSubmeshMaterial(state, *submesh, shader, *model);
        setMeshParameters(state, *submesh, shader, *model);
        shader->apply();
        // A begin call that returns false is skipped without its matching end call; the same holds
        // for passes and layers below.
        if (!shader->beginHairBatch())
            continue;
        for (uint32_t pass = 0; pass < passCount; ++pass) {
            if (!shader->beginHairPass(pass))
                continue;
            for (uint32_t layer = 0; layer < layerCount; ++layer) {
                if (!shader->beginHairLayer(layer))
                    continue;
                // The hair record comes from the mesh entry, so the submeshes of one entry draw
                // the same record and differ in material and parameters.
                shader->drawHairRecord(model->getHairRecord(entry->value16));
                shader->endHairLayer();
            }
            shader->endHairPass();
        }
        shader->endHairBatch();
    }
}

void drawPrimitive(S_SG_PRIMSET_DRAW_STATE& state, const S_SG_PRIMITIVE_ENTRY& entry,
                   CDX11SynergisticGraphicsContext* list, CShader* shader) {
    if (entry.record == nullptr || entry.primitive == nullptr)
        return;
    // Must come first, as the mesh functions read the record, mesh entry and object from state,
    // not from the list entry.
    state.setCurrent(entry.primitive, entry.record);
    if (state.meshEntry == nullptr)
        return;
    // Kinds 0, 2 and 4 share the plain path. An unlisted kind draws nothing, though state already
    // points at this entry.
    switch (state.meshEntry->meshKind) {
    case 0:
    case 2:
    case 4: drawMeshes(state, list, shader); break;
    case MESH_KIND_CLOTH: drawClothMeshes(state, list, shader); break;
    case MESH_KIND_HAIR:
        drawHairMeshes(state, list, shader, entry.primitive->hairPasses, entry.primitive->hairLayers);
        break;
    default: break;
    }
}

} // namespace vxgl
