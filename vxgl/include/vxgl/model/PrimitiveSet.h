// Drawing the primitive sets of model objects with the current shader of a scene. A primitive set
// is one mesh entry of a model object; the scene coordinators sort the sets of a frame into entries
// {object record, primitive set} and hand them to CScene::drawPrimitiveList, which binds each into
// a draw state and draws its submeshes: bone palette upload, skinning and vertex-format variants,
// material and parameter hand-over, vertex layout, index buffer and streams, and the indexed
// (instanced when the object has an instance context) draws. The draw state caches what was set
// last so that consecutive submeshes and sets skip redundant work.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CModelData;
class CModelInstanceContext;
class CModelObject;
class CResource;
class CSceneContext;
class CShader;
class CShaderStateManager;
class CDX11VertexStream;
struct S_MATERIAL_TEXTURE_LIST;
struct S_MODEL_MESH_ENTRY;
struct S_MODEL_PALETTE;
struct S_MODEL_SECTION1_RECORD;
struct S_MODEL_SUBMESH;

// Mesh kinds of a mesh entry.
enum MeshKind : uint16_t { MESH_KIND_PLAIN = 0, MESH_KIND_CLOTH = 1, MESH_KIND_HAIR = 3 };

// The record of the object a primitive set belongs to, filled by the scene coordinators.
struct S_SG_PRIMSET_OBJECT {
    // Bone matrices of the model object and of its base object (palette entries with bit 31).
    const Matrix4* boneMatrices = nullptr;
    const Matrix4* baseBoneMatrices = nullptr;
    // Float4 rows computed beforehand (palette rows per entry), or null.
    const Vector4* precomputedPalette = nullptr;
    // The value of "fBW" parameters, or null (the parameter's own value).
    const float* overrideValue = nullptr;
    // The object's colour (null: white) and draw flags (bits 0-3 blend kind, 0x10 no fog, 0x20 no
    // culling in pass 0, 0x40 no culling in pass 1).
    const float* colour = nullptr;
    uint16_t flags = 0;
    // Added to each set's material key to find its slot shader.
    int16_t keyBias = 0;
    // The object's cull mode while drawn (1 none, 2 back, 3 front); 0 keeps the saved one.
    uint8_t cullValue = 0;
    // Instance count and first instance of pass 0 and of pass 1.
    uint16_t instanceCounts[2] = {};
    uint16_t firstInstances[2] = {};
    uint8_t paletteRows = 3;
    // 1 selects the large skinning variants.
    uint8_t skinningKind = 0;
    // 0 none, 1 the previous palette kept apart, 2 palette entries doubled.
    uint8_t historyMode = 0;
    // Bit 0: the previous palette lies historyOffset entries after the current one.
    uint8_t historyFlags = 0;
    int32_t historyOffset = 0;
    CModelObject* modelObject = nullptr;
};

// One primitive set: a mesh entry of a model object.
struct S_SG_PRIMSET {
    const S_MODEL_MESH_ENTRY* meshEntry = nullptr;
    CModelObject* modelObject = nullptr;
    // The scene context its material lights it with; null: the scene's own.
    CSceneContext* sceneContext = nullptr;
    // The slot key of its material (plus the record's key bias).
    int16_t materialKey = 0;
    // Passes and layers of a hair entry.
    uint8_t hairPasses = 0;
    uint8_t hairLayers = 0;
};

// An entry of a sorted list; a null record or set is an empty entry.
struct S_SG_PRIMITIVE_ENTRY {
    S_SG_PRIMSET_OBJECT* record;
    const S_SG_PRIMSET* primitive;
};
static_assert(sizeof(S_SG_PRIMITIVE_ENTRY) == 16);

struct S_SG_PRIMSET_DRAW_STATE {
    const S_MODEL_MESH_ENTRY* meshEntry = nullptr;
    CModelObject* modelObject = nullptr;
    const S_SG_PRIMSET_OBJECT* record = nullptr;
    const S_SG_PRIMSET_OBJECT* previousRecord = nullptr;
    const S_MODEL_PALETTE* lastPalette = nullptr;
    const S_MODEL_SECTION1_RECORD* lastFormatRecord = nullptr;
    const S_MATERIAL_TEXTURE_LIST* lastMaterial = nullptr;
    const CResource* lastTextureSet = nullptr;
    CShader* lastShader = nullptr;
    int32_t lastTextureBase = 0;
    // The record whose palette was uploaded last.
    const S_SG_PRIMSET_OBJECT* lastPaletteRecord = nullptr;
    // The set being drawn, its index in the list (-1 after reset) and the pass (0 front, 1 back).
    const S_SG_PRIMSET* primitive = nullptr;
    int32_t index = -1;
    int32_t pass = 0;
    // Draws recorded in the current pass.
    int32_t drawCount = 0;

    // Forgets the previous record and every cache.
    void reset();
    // Before each pass: the material is handed over again.
    void beginPass() {
        drawCount = 0;
        lastMaterial = nullptr;
    }
    // Binds a set: the current record becomes the previous one.
    void setCurrent(const S_SG_PRIMSET* set, const S_SG_PRIMSET_OBJECT* object);
};

// ---- material and parameter hand-over ----
// Hands the material over when it, the object's texture set or its texture base changed.
void setMaterialCached(S_SG_PRIMSET_DRAW_STATE& state, CShader* shader, const S_MATERIAL_TEXTURE_LIST* material);
// The material of submesh word 6 of the model data (a word outside the materials hands nothing).
void setSubmeshMaterial(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                        const CModelData& model);
// Writes the parameter set of submesh word 5 into the shader by each parameter's kind (the low
// half of its flags): 0 a value, 1 a texture parameter, 2 a value the object may override; a
// shader index of 0xFFFF is never written.
void setMeshParameters(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                       const CModelData& model);

// ---- drawing ----
// Mesh kinds 0, 2 and 4, kind 1 (cloth) and kind 3 (hair: prepared, drawn only by shaders that
// take hair batches).
void drawMeshes(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list, CShader* shader);
void drawClothMeshes(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list, CShader* shader);
void drawHairMeshes(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list, CShader* shader,
                    uint32_t passCount, uint32_t layerCount);
// The coordinator's bind-and-draw of one entry: binds the set and draws it by its mesh kind.
void drawPrimitive(S_SG_PRIMSET_DRAW_STATE& state, const S_SG_PRIMITIVE_ENTRY& entry,
                   CDX11SynergisticGraphicsContext* list, CShader* shader);

// Steps of a submesh, exposed for the drawing routines' callers and tests. Answers false when a
// word of the submesh names nothing the model holds (the submesh is skipped).
bool uploadBonePalette(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                       const CModelData& model, const CModelData* base, const Vector4** cursor, uint32_t clothWord,
                       bool cloth);
bool selectFormatRecord(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CShader* shader,
                        const CModelData& model, const CModelData* base);
// The cloth word (the record's word at byte 12) of the cloth record a cloth mesh entry names by its
// u16 value: bit 15 takes the base model data's tables; the low 15 bits from 20000 on the
// second-generation table, 10000 to 19999 the Verlet cloth table, below 10000 the first cloth
// table. False when that record does not exist.
bool findClothWord(const S_MODEL_MESH_ENTRY& entry, const CModelData& model, const CModelData* base, uint32_t* word);
// True when the object hides every node the submesh's bone palette names (the submesh is not
// drawn, and is counted); false for a null object.
bool isSubmeshHidden(const CModelObject* object, const CModelData& model, const S_MODEL_SUBMESH& submesh);
// The submeshes isSubmeshHidden has answered hidden over the process's life: the draws the draw
// loops left out (for the run's summary).
uint64_t hiddenSubmeshesLeftOut();
bool drawSubmesh(S_SG_PRIMSET_DRAW_STATE& state, const S_MODEL_SUBMESH& submesh, CDX11SynergisticGraphicsContext* list,
                 const CModelData& model);
// Binds the instance streams of the object's context for the current pass.
void bindInstanceStreams(S_SG_PRIMSET_DRAW_STATE& state, CDX11SynergisticGraphicsContext* list);
// Input slot and stream of instance stream i of the current copy, uploading a dirty shadow copy
// first; slot -1 and no stream when the upload's lock fails.
int32_t getInstanceStream(CModelInstanceContext* context, uint32_t i, CDX11VertexStream** stream);
// n palette entries of three float4 rows into the current (rows) or previous palette of the state
// manager.
void uploadPaletteRows(CShaderStateManager* manager, uint32_t entries, const Vector4* rows);
void uploadPreviousPaletteRows(CShaderStateManager* manager, uint32_t entries, const Vector4* rows);

} // namespace vxgl
