// The scene-file reader.
#include "vxgl/shader/SceneFile.h"

#include <cstring>

#include "vxgl/file/Stream.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/MotionBlurShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/shadow/CubeShadowMapper.h"
#include "vxgl/shadow/LSPShadowMapper.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Builds a scene from a stream that is read strictly forwards. loadScene checks the header,
// creates the scene and its shadow mapper, sorts the caller's parameter tables into three lists
// and then reads the entries one by one. An entry gives a slot and a type name, followed directly
// by its shader file; the hash of the name selects the shader class, the table list it receives
// and whether it needs the mapper. A failure in an entry ends the load, and the partly filled
// scene is released. The shadow mapper factories can also be used on their own.
struct SceneShaderType {
    // Compared with hashName of the entry's type name.
    uint32_t hash;
    // A function and not a reference, so the class record is fetched only when an entry of this
    // type is loaded.
    const S_SHADER_CLASS& (*type)();
    // Index of the list in SceneTableLists that is passed to the shader.
    int32_t list;
    // True when the shader needs the scene's mapper, whose parameter table is then added behind
    // the list.
    bool shadow;
};

// Several names may lead to one class, as STD, RIM and PSTD do. The search takes the first match,
// so the hashes must differ from each other.
const SceneShaderType kSceneShaderTypes[] = {
    {0x00202EF0u, shaderClassOf<CStandardShader>, SCENE_TABLE_OTHER, false},              // STD
    {0x00241CDCu, shaderClassOf<CStandardShader>, SCENE_TABLE_OTHER, false},              // RIM
    {0x03E5AF03u, shaderClassOf<CStandardShader>, SCENE_TABLE_OTHER, false},              // PSTD
    {0x046B583Eu, shaderClassOf<CNormalMapShader>, SCENE_TABLE_OTHER, false},             // STDN
    {0x04A3B642u, shaderClassOf<CStandardEnvMapShader>, SCENE_TABLE_OTHER, false},        // STDR
    {0x9058BB2Cu, shaderClassOf<CNormalMapEnvMapShader>, SCENE_TABLE_OTHER, false},       // STDNR
    {0x8FD311F1u, shaderClassOf<CPerPixelEnvMapShader>, SCENE_TABLE_OTHER, false},        // PSTDR
    {0x002498DDu, shaderClassOf<CSkinShader>, SCENE_TABLE_OTHER, false},                  // SKN
    {0x046FC22Bu, shaderClassOf<CSkinNormalMapShader>, SCENE_TABLE_OTHER, false},         // SKNN
    {0x0020DAFEu, shaderClassOf<CNDFShader>, SCENE_TABLE_OTHER, false},                   // NDF
    {0x046C044Cu, shaderClassOf<CNDFNormalMapShader>, SCENE_TABLE_OTHER, false},          // NDFN
    {0x03FA9294u, shaderClassOf<CMultiBRDFShader>, SCENE_TABLE_OTHER, false},             // BRDF
    {0x046B4E9Cu, shaderClassOf<CMultiBRDFNormalMapShader>, SCENE_TABLE_OTHER, false},    // BRDN
    {0x04A5B36Au, shaderClassOf<CHairShader>, SCENE_TABLE_OTHER, false},                  // HAIR
    {0x0020B454u, shaderClassOf<CTwinkleEyeShader>, SCENE_TABLE_OTHER, false},            // EYE
    {0x04C06AA8u, shaderClassOf<CTwinkleEyeTranslucenceShader>, SCENE_TABLE_OTHER, false}, // EYET
    {0x0026E7FBu, shaderClassOf<CConstantColorShader>, SCENE_TABLE_OTHER, false},         // CNS
    {0x04B554F4u, shaderClassOf<CEnergyBladeShader>, SCENE_TABLE_OTHER, false},           // GMLS
    {0x90BEBE59u, shaderClassOf<CMotionBlurShader>, SCENE_TABLE_OTHER, false},            // MBLUR
    {0x90BC1FA6u, shaderClassOf<CLegacyFurShader>, SCENE_TABLE_OTHER, false},             // WIFUR
    {0x942B7044u, shaderClassOf<CFurUtilShader>, SCENE_TABLE_OTHER, false},               // FURUT
    {0x00012B6Du, shaderClassOf<CShadowMapShader>, SCENE_TABLE_OTHER, true},              // SM
    {0x03F905EAu, shaderClassOf<CWavingAnimationShader>, SCENE_TABLE_WAVING, false},      // LEAF
    {0x846E81C0u, shaderClassOf<CWavingAnimationShader>, SCENE_TABLE_WAVING, false},      // TRUNK
    {0x9252A331u, shaderClassOf<CWavingAnimationShader>, SCENE_TABLE_WAVING, false},      // GRASS
    {0xE9CF418Bu, shaderClassOf<CWavingAnimationShadowMapShader>, SCENE_TABLE_WAVING, true}, // SMLEAF
    {0x22D501D9u, shaderClassOf<CWavingAnimationShadowMapShader>, SCENE_TABLE_WAVING, true}, // SMTRUNK
    {0x4836BBD7u, shaderClassOf<CWavingAnimationShadowMapShader>, SCENE_TABLE_WAVING, true}, // SMGRASS
    {0x6C3BEF17u, shaderClassOf<CCalmWaterShader>, SCENE_TABLE_WATER, false},             // CWATER
    {0xB636B2A5u, shaderClassOf<CCalmWaterShader2>, SCENE_TABLE_WATER, false},            // CWATER2
    {0x6C3BF117u, shaderClassOf<CStreamWaterShader>, SCENE_TABLE_WATER, false},           // SWATER
};

const SceneShaderType* findSceneShaderType(uint32_t hash) {
    for (const SceneShaderType& type : kSceneShaderTypes) {
        if (type.hash == hash)
            return &type;
    }
    return nullptr;
}

bool readSceneBytes(IInputStream* stream, void* buffer, uint64_t count) {
    // A short read counts as a failure, so callers never work on a partly filled buffer.
    return stream->read(buffer, 0, count) == count;
}

uint32_t sceneWord(const uint8_t* bytes, uint32_t at) {
    uint32_t word;
    // Copied bytewise because the word may lie at an unaligned address; the byte order is that of
    // the host.
    std::memcpy(&word, bytes + at, 4);
    return word;
}

// The caller's tables sorted into the three lists, with the flags' additions.
struct SceneTableLists {
    // add does not check the bound. Even with both flags a list receives each of the caller's
    // tables at most once, so it holds no more than count entries and this capacity is ample.
    CShaderParamBlock* tables[3][3 * kSceneFileMaxTables] = {};
    uint32_t counts[3] = {};

    void add(int32_t list, CShaderParamBlock* table) { tables[list][counts[list]++] = table; }
};

SceneTableLists buildSceneTableLists(uint32_t count, CShaderParamBlock* const* tables, uint32_t flags) {
    int32_t kinds[kSceneFileMaxTables];
    classifySceneTables(count, tables, kinds);
    SceneTableLists lists;
    for (uint32_t i = 0; i < count; ++i)
        lists.add(kinds[i], tables[i]);
    // The counts are taken before anything is added, so tables copied by the first flag are not
    // copied back by the second. With waving table W, water table T, other table O and flags 3,
    // the lists end as W T, T W and O W T.
    const uint32_t waving = lists.counts[SCENE_TABLE_WAVING];
    const uint32_t water = lists.counts[SCENE_TABLE_WATER];
    if ((flags & 1) != 0) {
        for (uint32_t i = 0; i < waving; ++i) {
            lists.add(SCENE_TABLE_WATER, lists.tables[SCENE_TABLE_WAVING][i]);
            lists.add(SCENE_TABLE_OTHER, lists.tables[SCENE_TABLE_WAVING][i]);
        }
    }
    if ((flags & 2) != 0) {
        for (uint32_t i = 0; i < water; ++i) {
            lists.add(SCENE_TABLE_WAVING, lists.tables[SCENE_TABLE_WATER][i]);
            lists.add(SCENE_TABLE_OTHER, lists.tables[SCENE_TABLE_WATER][i]);
        }
    }
    return lists;
}

bool loadSceneEntry(IInputStream* stream, CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator,
                    CScene* scene, const SceneTableLists& lists) {
    // The head is a slot word followed by 16 bytes of name; the shader file starts right behind
    // it. On failure the scene stays with the caller, who releases it.
    uint8_t head[20];
    if (!readSceneBytes(stream, head, sizeof head))
        return false;
    const uint32_t slot = sceneWord(head, 0);
    if (slot >= CScene::kSlotCount)
        return false;
    // The name field need not end in a zero; the type name ends at the first '-'.
    char name[17] = {};
    std::memcpy(name, head + 4, 16);
    // Cutting in place shortens the name for both the hash and the slot name set below: STD-body
    // becomes STD in both.
    if (char* dash = std::strchr(name, '-'))
        *dash = '\0';
    const SceneShaderType* type = findSceneShaderType(hashName(name, CScene::kSlotNameLength));
    if (type == nullptr)
        return false;
    CShadowMapper* mapper = scene->getShadowMapper();
    // One place more than a list can hold, for the mapper's table.
    CShaderParamBlock* list[3 * kSceneFileMaxTables + 1];
    uint32_t count = lists.counts[type->list];
    std::memcpy(list, lists.tables[type->list], count * sizeof list[0]);
    if (type->shadow) {
        // A shadow type cannot be loaded without a mapper, which happens when the header's mapper
        // kind is unknown.
        if (mapper == nullptr)
            return false;
        list[count++] = mapper->getParameterTable();
    }
    CShaderFile* file = CShaderFile::load(stream, allocator, nullptr);
    if (file == nullptr)
        return false;
    // The loaded file belongs to this function until it goes to the shader creation, so a refusal
    // here has to release it.
    if (!file->hasShaderMagic()) {
        file->release();
        return false;
    }
    CShader* shader = createShaderOfClass(type->type(), context, file, count, list, allocator, true, nullptr);
    if (shader == nullptr)
        return false;
    // The cast leaves shadow types that do not derive from CShadowMapShader without an attached
    // mapper; they still received its table above.
    if (type->shadow) {
        if (auto* shadowShader = dynamic_cast<CShadowMapShader*>(shader))
            shadowShader->attachMapper(mapper);
    }
    scene->setNamedSlot(slot, name);
    scene->setShader(slot, shader);
    // Gives up the creation reference, which leaves the shader to the scene.
    shader->release();
    return true;
}

} // namespace

void classifySceneTables(uint32_t count, CShaderParamBlock* const* tables, int32_t* kinds) {
    for (uint32_t i = 0; i < count; ++i) {
        // The waving test comes first, so it wins for a table that passes both tests.
        kinds[i] = isWavingParameterTable(tables[i])  ? SCENE_TABLE_WAVING
                   : isWaterParameterTable(tables[i]) ? SCENE_TABLE_WATER
                                                      : SCENE_TABLE_OTHER;
    }
}

// The factories without a description supply the standard one: the cube mapper has its own, and
// the other three share the shadow map description.
CShadowMapper* createPlainShadowMapper(IMemoryAllocator* allocator) {
    return CShadowMapper::create(allocator, getShadowMapParameterDescription());
}
CShadowMapper* createLSPShadowMapper(IMemoryAllocator* allocator) {
    return CLSPShadowMapper::create(allocator, getShadowMapParameterDescription());
}
CShadowMapper* createCubeShadowMapper(IMemoryAllocator* allocator) {
    return CCubeShadowMapper::create(allocator, getCubeShadowMapParameterDescription());
}
CShadowMapper* createCascadeLSPShadowMapper(IMemoryAllocator* allocator) {
    return CCascadeLSPShadowMapper::create(allocator, getShadowMapParameterDescription());
}

// These overloads take the caller's description instead of a standard one.
CShadowMapper* createShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return CShadowMapper::create(allocator, description);
}
CShadowMapper* createLSPShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return CLSPShadowMapper::create(allocator, description);
}
CShadowMapper* createCubeShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return CCubeShadowMapper::create(allocator, description);
}
CShadowMapper* createCascadeLSPShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return CCascadeLSPShadowMapper::create(allocator, description);
}

CShadowMapper* createShadowMapper(uint32_t kind, IMemoryAllocator* allocator) {
    // Kinds 2 and 3 give the same cube mapper, and 6 to 8 the same cascade mapper. Other values, 4
    // and 5 among them, give null, which loadScene accepts as a scene without a mapper.
    switch (kind) {
    case 0:
        return createPlainShadowMapper(allocator);
    case 1:
        return createLSPShadowMapper(allocator);
    case 2:
    case 3:
        return createCubeShadowMapper(allocator);
    case 6:
    case 7:
    case 8:
        return createCascadeLSPShadowMapper(allocator);
    default:
        return nullptr;
    }
}

CScene* loadScene(IInputStream* stream, CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator,
                  uint32_t count, CShaderParamBlock* const* tables) {
    // The count limit protects the fixed arrays that buildSceneTableLists fills. A null table
    // array is accepted only with a count of 0.
    if (stream == nullptr || count > kSceneFileMaxTables || (count != 0 && tables == nullptr))
        return nullptr;
    // Falls back to the system's allocator; with no system it stays null and is passed on like
    // that.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    uint8_t header[64];
    // The first 16 bytes are read alone so that a wrong magic or version is refused before more of
    // the stream is used.
    if (!readSceneBytes(stream, header, 16) || sceneWord(header, 0) != kSceneFileMagic ||
        sceneWord(header, 4) != kSceneFileVersion)
        return nullptr;
    // The pieces of 16, 32 and 12 bytes make 60, so the words at 52 and 56 are the last two that
    // were read.
    if (!readSceneBytes(stream, header + 16, 32) || !readSceneBytes(stream, header + 48, 12))
        return nullptr;
    const uint32_t mapperKind = sceneWord(header, 52);
    const uint32_t flags = sceneWord(header, 56);
    CScene* scene = CScene::create(context, allocator);
    if (scene == nullptr)
        return nullptr;
    uint8_t counts[8];
    if (!readSceneBytes(stream, counts, sizeof counts)) {
        scene->release();
        return nullptr;
    }
    // The count is widened to 64 bits before it is multiplied by 4 below; in 32 bits a count of
    // 0x40000000 would wrap to 0 and pass the check.
    const uint32_t entries = sceneWord(counts, 4);
    // The skipped table must lie inside the stream.
    if (stream->skip(4 * uint64_t(entries)) != 4 * uint64_t(entries)) {
        scene->release();
        return nullptr;
    }
    const SceneTableLists lists = buildSceneTableLists(count, tables, flags);
    // Set before the entries are read, because shadow entries ask the scene for its mapper.
    CShadowMapper* mapper = createShadowMapper(mapperKind, allocator);
    if (mapper != nullptr)
        scene->setShadowMapper(mapper);
    bool ok = true;
    for (uint32_t n = 0; n < entries && ok; ++n)
        ok = loadSceneEntry(stream, context, allocator, scene, lists);
    // Done before the result is tested, so that success and failure both drop the creation
    // reference.
    if (mapper != nullptr)
        mapper->release();
    if (!ok) {
        scene->release();
        return nullptr;
    }
    return scene;
}

} // namespace vxgl
