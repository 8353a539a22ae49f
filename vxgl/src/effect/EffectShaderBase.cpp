// The effect shader base: scene light table, depth texture binding and pass selection.
#include "vxgl/effect/EffectShaderBase.h"

#include <algorithm>
#include <cstring>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/StageProgramBinding.h"

namespace vxgl {

namespace {

// Record sizes of the four light kinds, the ambient record and the extension records.
constexpr uint32_t kLightRecordBytes[4] = {32, 64, 96, 48};
constexpr uint32_t kAmbientRecordBytes = 16;
constexpr uint32_t kExtensionRecordBytes[2] = {36, 68};
// A count word gives each light kind its own bit field: four bits for kinds 0 to 2 and three bits
// for kind 3. The word 0x1023 therefore means three lights of kind 0, two of kind 1, none of kind
// 2 and one of kind 3.
constexpr uint32_t kCountShifts[4] = {0, 4, 8, 12};
constexpr uint32_t kCountMasks[4] = {0xF, 0xF, 0xF, 0x7};
// The parameter-manager stage indices of the vertex and pixel programs.
constexpr int kVertexStage = 0;
constexpr int kPixelStage = 1;

// Gives the address just past the four light arrays, which are packed without gaps in order of
// kind. Counts of 2, 1, 0 and 1 give 2*32 + 64 + 0 + 48 = 176 bytes. Callers have to rule out null
// records first, and whether an ambient record really sits there depends on a bit that is not
// tested here.
const uint8_t* ambientAddress(const S_EFFECT_LIGHT_SET& set) {
    const uint8_t* at = set.records;
    for (int kind = 0; kind < 4; ++kind)
        at += size_t(lightSetCount(set.content, kind)) * kLightRecordBytes[kind];
    return at;
}

} // namespace

const S_MATERIAL_TEXTURE_LIST& effectSceneTextureList() {
    // One primary entry: texture 0 on coordinate set 0, usage code 1, both blend modes 4; no
    // special entry.
    static const S_MATERIAL_TEXTURE_LIST kList = [] {
        S_MATERIAL_TEXTURE_LIST list{};
        list.totalCount = 1;
        list.primaryCount = 1;
        list.specialIndex = -1;
        list.entries[0] = S_MATERIAL_TEXTURE_LIST_ENTRY{0, 0, 1, 1, 4, 4};
        return list;
    }();
    return kList;
}

// A kind outside 0 to 3 counts as zero lights, so the block lookups below return null for it
// before they index the size table.
uint32_t lightSetCount(uint32_t word, int kind) {
    return kind >= 0 && kind < 4 ? (word >> kCountShifts[kind]) & kCountMasks[kind] : 0;
}

// The offset comes from the content word, which describes what the records hold. With two lights
// of kind 0 and one of kind 1, the block of kind 2 starts at 2*32 + 64 = 128 bytes. A kind without
// records gives null, not the address of the next block.
const uint8_t* lightSetBlock(const S_EFFECT_LIGHT_SET& set, int kind) {
    if (set.records == nullptr || lightSetCount(set.content, kind) == 0)
        return nullptr;
    const uint8_t* at = set.records;
    for (int k = 0; k < kind; ++k)
        at += size_t(lightSetCount(set.content, k)) * kLightRecordBytes[k];
    return at;
}

const uint8_t* lightSetAmbientRecord(const S_EFFECT_LIGHT_SET& set) {
    if (set.records == nullptr || (set.content & kLightSetAmbient) == 0)
        return nullptr;
    return ambientAddress(set);
}

// Extension arrays follow the ambient record, or the light arrays directly when the ambient bit is
// clear. Kind 3 has none. Counts of 2, 1, 1 and 0 with ambient put the first extension at 224 + 16
// = 240, that of kind 1 at 240 + 2*36 = 312 and that of kind 2 at 312 + 68 = 380.
const uint8_t* lightSetExtensionBlock(const S_EFFECT_LIGHT_SET& set, int kind) {
    if (set.records == nullptr || (set.content & kLightSetExtensions) == 0 || kind < 0 || kind > 2 ||
        lightSetCount(set.content, kind) == 0)
        return nullptr;
    const uint8_t* at = ambientAddress(set) + ((set.content & kLightSetAmbient) != 0 ? kAmbientRecordBytes : 0);
    for (int k = 0; k < kind; ++k)
        at += size_t(lightSetCount(set.content, k)) * kExtensionRecordBytes[k];
    return at;
}

CVXGLEffectShaderBase::CVXGLEffectShaderBase() = default;

CVXGLEffectShaderBase::~CVXGLEffectShaderBase() {
    if (m_depthTexture != nullptr)
        m_depthTexture->release();
    // The own table must not stay installed once the shader is gone.
    if (m_manager != nullptr && m_manager->getStateTable() == &m_table)
        m_manager->setStateTable(nullptr);
}

// Fills the shader's own light table from the first source that applies: the caller's light set,
// the installed table with its occlusion arrays, the installed table without them, or plain
// defaults. That table is installed before the base begin runs; variant, texture list and
// technique selection come only after the base has succeeded.
bool CVXGLEffectShaderBase::begin(CEffectRenderer* renderer, const S_CAMERA* camera, const S_FOG_RECORD* parameters,
                                  const S_EFFECT_LIGHT_SET* lightSet, void* user, uint32_t) {
    // The scene's tables: the one it installed, and the same one again when it came with its
    // occlusion arrays (the full form). Both come back at end.
    m_savedTable = m_manager != nullptr ? m_manager->getInstalledStateTable() : nullptr;
    m_savedFullTable =
        m_savedTable != nullptr && m_manager->getOcclusionSource() == m_savedTable ? m_savedTable : nullptr;
    m_ownWithOcclusion = false;
    if (lightSet != nullptr) {
        for (int kind = 0; kind < kLightKindCount; ++kind) {
            // A count above what the array holds would read past its records.
            m_table.lightCounts[kind] =
                int32_t(std::min(lightSetCount(lightSet->counts, kind), lightSetCount(lightSet->content, kind)));
        }
        // Only the addresses are taken, so the light records must stay valid for as long as this
        // table is in use. The ambient record below is copied instead.
        m_table.directionalLights = reinterpret_cast<const S_DIRECTIONAL_LIGHT*>(lightSetBlock(*lightSet, 0));
        m_table.pointLights = reinterpret_cast<const S_POINT_LIGHT*>(lightSetBlock(*lightSet, 1));
        m_table.spotLights = reinterpret_cast<const S_SPOT_LIGHT*>(lightSetBlock(*lightSet, 2));
        m_table.hemisphereLights = reinterpret_cast<const S_HEMISPHERE_LIGHT*>(lightSetBlock(*lightSet, 3));
        const uint8_t* ambient = lightSetAmbientRecord(*lightSet);
        // Ambient light needs its bit in the counts word as well as a record in the content;
        // otherwise it is black, not left over from an earlier begin.
        if ((lightSet->counts & kLightSetAmbient) != 0 && ambient != nullptr)
            std::memcpy(&m_table.ambient, ambient, sizeof m_table.ambient);
        else
            m_table.ambient.set(0.0f, 0.0f, 0.0f, 0.0f);
        // The caller's lights have no occlusion values of the scene's.
        std::fill(std::begin(m_table.occlusion), std::end(m_table.occlusion), nullptr);
        for (int kind = 0; kind < 3; ++kind)
            m_extensions[kind] = lightSetExtensionBlock(*lightSet, kind);
    } else if (m_savedFullTable != nullptr) {
        // The whole scene table, occlusion arrays included, and installed with them.
        if (m_savedFullTable != &m_table)
            m_table = *m_savedFullTable;
        m_ownWithOcclusion = true;
        std::fill(std::begin(m_extensions), std::end(m_extensions), nullptr);
    } else if (m_savedTable != nullptr) {
        // The short form holds no occlusion arrays.
        if (m_savedTable != &m_table) {
            // The copy brings the occlusion pointers along with the rest of the table, so they
            // have to be cleared after it and not before.
            m_table = *m_savedTable;
            std::fill(std::begin(m_table.occlusion), std::end(m_table.occlusion), nullptr);
        }
        std::fill(std::begin(m_extensions), std::end(m_extensions), nullptr);
    } else {
        // With neither a light set nor an installed table, all light counts are zero and the
        // ambient term is full white.
        m_effectFlags |= FLAG_DEFAULT_LIGHTS;
        std::fill(std::begin(m_table.lightCounts), std::end(m_table.lightCounts), 0);
        m_table.directionalLights = nullptr;
        m_table.pointLights = nullptr;
        m_table.spotLights = nullptr;
        m_table.hemisphereLights = nullptr;
        m_table.ambient.set(1.0f, 1.0f, 1.0f, 1.0f);
        std::fill(std::begin(m_table.occlusion), std::end(m_table.occlusion), nullptr);
        std::fill(std::begin(m_extensions), std::end(m_extensions), nullptr);
    }
    // Fog and camera are copied by value, and a null argument keeps what is already held: the fog
    // may come from the scene table copied above, the camera from an earlier begin.
    if (parameters != nullptr)
        m_table.fog = *parameters;
    if (camera != nullptr)
        m_camera = *camera;
    // This has to follow the table copies above, which overwrite the camera pointer with the one
    // from the scene's table.
    m_table.camera = &m_camera;
    m_user = user;
    if (m_manager != nullptr) {
        if (m_ownWithOcclusion)
            m_manager->setStateTableWithOcclusion(&m_table);
        else
            m_manager->setStateTable(&m_table);
    }

    if (!CShader::begin())
        return false;

    getPassCountCommitted();
    // The zero request cuts the world row to one matrix where the file has skinning variants. The
    // cut is not forced for the others: the manager's used count is shared, and a count of three
    // left behind would cut the instanced draws that follow (the layout's batches among them).
    selectSkinningVariant(0, 0, 0, 0);
    static const float kOnes[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    selectFormatVariant(0, kOnes);
    m_manager->setParamRange(0, 1);
    m_manager->setMatrix(0, Matrix4::identity());
    setTextureList(effectSceneTextureList(), nullptr, 0);
    m_rendererContext = renderer != nullptr ? renderer->getContext() : nullptr;
    refreshTechnique();

    // The texture list just handed over asks for the registered textures to be bound again.
    if ((m_flags & FLAG_REGISTER_MAP) != 0) {
        if (m_registerMap.empty == 0)
            bindRegisteredTextures();
        m_flags &= ~uint32_t(FLAG_REGISTER_MAP);
    }
    // With the direct bits cleared, setPass hands the programs of each pass to the manager again
    // until a bit is set anew.
    std::fill(std::begin(m_masks[MASK_VERTEX_DIRECT]), std::end(m_masks[MASK_VERTEX_DIRECT]), 0u);
    std::fill(std::begin(m_masks[MASK_PIXEL_DIRECT]), std::end(m_masks[MASK_PIXEL_DIRECT]), 0u);
    return true;
}

// Undoes begin in a fixed order: deferred parameters are flushed while the base shader is still
// active, then the base ends, and only then does the earlier state table return.
void CVXGLEffectShaderBase::end(CEffectRenderer* renderer, void*, uint32_t) {
    flushDeferredParameters();
    CShader::end();
    // The table in force before begin comes back in the form it was installed in (the manager's
    // default when there was none).
    if (m_manager != nullptr) {
        if (m_savedFullTable != nullptr) {
            // If the saved table is the shader's own, begin installed that same one, so there is
            // nothing to put back.
            if (m_savedFullTable != &m_table)
                m_manager->setStateTableWithOcclusion(m_savedFullTable);
        } else if (m_savedTable != &m_table) {
            m_manager->setStateTable(m_savedTable);
        }
    }
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    if (context != nullptr) {
        // Programs drawn as 64-byte elements left the buffer on stream 1.
        context->setVertexStream(1, nullptr, 0, 0);
    }
    if (m_manager != nullptr)
        m_manager->setStagePrograms(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void CVXGLEffectShaderBase::setDepthTexture(CDX11Texture* texture, int32_t kind, const int32_t* rect, bool whole,
                                            bool depthRange) {
    // The new reference is taken before the old one is dropped. When the same texture is passed
    // again, the reverse order could release its last reference and leave a dead pointer to store.
    if (texture != nullptr)
        texture->addRef();
    if (m_depthTexture != nullptr)
        m_depthTexture->release();
    m_depthTexture = texture;
    m_depthKind = kind;
    // The rectangle holds two corners, not a corner and a size: {10, 20, 110, 70} gives origin 10,
    // 20 and size 100 by 50. Without a rectangle the whole texture is covered, and without a
    // texture the size is 1 by 1 so that it does not become zero.
    if (rect != nullptr) {
        m_depthOrigin[0] = rect[0];
        m_depthOrigin[1] = rect[1];
        m_depthSize[0] = rect[2] - rect[0];
        m_depthSize[1] = rect[3] - rect[1];
    } else {
        m_depthOrigin[0] = 0;
        m_depthOrigin[1] = 0;
        m_depthSize[0] = texture != nullptr ? int32_t(texture->getWidth()) : 1;
        m_depthSize[1] = texture != nullptr ? int32_t(texture->getHeight()) : 1;
    }
    setFlagMask(m_effectFlags, uint32_t(FLAG_WHOLE_DEPTH), whole);
    setFlagMask(m_effectFlags, uint32_t(FLAG_DEPTH_RANGE), depthRange);
}

void CVXGLEffectShaderBase::setSlotLayoutEnabled(bool on) {
    const bool current = (m_effectFlags & FLAG_SLOT_LAYOUT) != 0;
    // Asking for the state already in force does nothing, so repeated calls neither rebuild the
    // layout nor clear the keep masks.
    if (on == current)
        return;
    if (on) {
        m_effectFlags |= FLAG_SLOT_LAYOUT;
        rebuildSlotLayout();
    } else {
        m_effectFlags &= ~uint32_t(FLAG_SLOT_LAYOUT);
        std::fill(std::begin(m_masks[MASK_VERTEX_KEEP]), std::end(m_masks[MASK_VERTEX_KEEP]), 0u);
        std::fill(std::begin(m_masks[MASK_PIXEL_KEEP]), std::end(m_masks[MASK_PIXEL_KEEP]), 0u);
        std::fill(std::begin(m_unusedTextures), std::end(m_unusedTextures), 0u);
        std::fill(std::begin(m_unusedParameters), std::end(m_unusedParameters), 0u);
    }
}

// The structure is copied, but the arrays it points to are not. Every later rebuild reads through
// those pointers, so the arrays must outlive their use here.
void CVXGLEffectShaderBase::setSlotNames(const S_SLOT_NAMES& names) {
    m_slotNames = names;
    rebuildSlotLayoutIfOn();
}

// Marks the texture and parameter slots whose names no current table or accessory knows. A set bit
// means unused, and bit i stands for position i in the slot list, not for the name index stored
// there. Clearing comes first, so each early return leaves all slots counted as used.
void CVXGLEffectShaderBase::rebuildSlotLayout() {
    std::fill(std::begin(m_unusedTextures), std::end(m_unusedTextures), 0u);
    std::fill(std::begin(m_unusedParameters), std::end(m_unusedParameters), 0u);
    if ((m_effectFlags & FLAG_SLOT_LAYOUT) == 0)
        return;
    CShaderParamBlock* tables[5] = {getParameterTable()};
    bool anyTable = tables[0] != nullptr;
    for (uint32_t n = 0; n < 4; ++n) {
        tables[n + 1] = getStageParameterTable(n);
        anyTable = anyTable || tables[n + 1] != nullptr;
    }
    // Without any table every lookup could fail and mark slots unused that merely have no table
    // yet, so the masks stay clear.
    if (!anyTable)
        return;
    // An index outside the name list counts as not named, so its slot ends up marked unused: with
    // five names, index 7 gives false.
    auto named = [&](int32_t index) {
        if (index < 0 || uint32_t(index) >= m_slotNames.nameCount || m_slotNames.names == nullptr)
            return false;
        const char* name = m_slotNames.names[index];
        for (CShaderParamBlock* table : tables)
            if (table != nullptr && table->findRow(name) >= 0)
                return true;
        for (CShaderParamBlock* block : m_slotAccessories)
            if (block != nullptr && block->findRow(name) >= 0)
                return true;
        return false;
    };
    auto fill = [&](uint32_t* mask, const int32_t* indices, uint32_t count) {
        for (uint32_t i = 0; i < count && i < uint32_t(kMaskPasses); ++i)
            if (!named(indices[i]))
                setPassBit(mask, int32_t(i), true);
    };
    if (m_slotNames.textures != nullptr)
        fill(m_unusedTextures, m_slotNames.textures, m_slotNames.textureCount);
    if (m_slotNames.parameters != nullptr)
        fill(m_unusedParameters, m_slotNames.parameters, m_slotNames.parameterCount);
}

// Bits are spread over 32-bit words, so pass 37 is bit 5 of word 1. A pass outside the mask is
// ignored here and reads as false in testPassBit, which keeps both from touching memory beyond the
// array.
void CVXGLEffectShaderBase::setPassBit(uint32_t* mask, int32_t pass, bool on) {
    if (pass < 0 || pass >= kMaskPasses)
        return;
    setFlagMask(mask[pass / 32], 1u << (pass % 32), on);
}

bool CVXGLEffectShaderBase::testPassBit(const uint32_t* mask, int32_t pass) {
    return pass >= 0 && pass < kMaskPasses && (mask[pass / 32] & (1u << (pass % 32))) != 0;
}

// Selects the programs and texture block of one pass of the current technique. Each failure
// returns before m_currentPass is written, so that field keeps naming the last pass that was
// selected in full.
bool CVXGLEffectShaderBase::setPass(int32_t pass) {
    if (pass < 0 || uint32_t(pass) >= getPassCount() || m_technique == nullptr)
        return false;
    if ((m_flags & FLAG_PROGRAMS) != 0 && !createPassPrograms()) {
        // The flag is raised again after a failed creation so that the next setPass tries once
        // more.
        m_flags |= FLAG_PROGRAMS;
        return false;
    }
    const S_SHADER_PASS_RECORD& record = m_technique[pass];
    if (record.vertex < 0 || record.pixel < 0)
        return false;
    CStageProgramBinding* vertex = getBinding(SHADER_STAGE_VERTEX, uint32_t(record.vertex));
    CStageProgramBinding* pixel = getBinding(SHADER_STAGE_PIXEL, uint32_t(record.pixel));
    if (vertex == nullptr || pixel == nullptr)
        return false;
    selectPassTextureBlock(pass);

    struct Stage {
        CStageProgramBinding* binding;
        PassMask keep;
        PassMask direct;
        int stage;
    };
    const Stage stages[2] = {{vertex, MASK_VERTEX_KEEP, MASK_VERTEX_DIRECT, kVertexStage},
                             {pixel, MASK_PIXEL_KEEP, MASK_PIXEL_DIRECT, kPixelStage}};
    for (const Stage& s : stages) {
        // A direct bit sends the program straight to the context. The manager is bypassed, so it
        // has to be told that the stage changed.
        if (testPassBit(m_masks[s.direct], pass)) {
            if (m_context != nullptr) {
                if (s.stage == kVertexStage)
                    m_context->setVertexShader(s.binding->program);
                else
                    m_context->setPixelShader(s.binding->program);
            }
            if (m_manager != nullptr)
                m_manager->markStageChanged(s.stage);
            continue;
        }
        // Unless the keep bit is set for this pass, going through the manager drops the direct
        // bits of all passes of this stage, not just of this one.
        if (!testPassBit(m_masks[s.keep], pass))
            std::fill(std::begin(m_masks[s.direct]), std::end(m_masks[s.direct]), 0u);
        if (m_manager != nullptr)
            m_manager->setStageProgram(s.stage, s.binding);
    }
    m_currentPass = pass;
    return true;
}

bool CVXGLEffectShaderBase::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // The vertex and pixel rows of the four stage tables; the decorated shaders add their
    // accessories' slots in their own prepareTextureSlots.
    m_slotCounts[0] = 0;
    // Both totals restart at zero because this can run again after the tables change. Stage tables
    // with 3 and 2 vertex rows give 5 in the first total.
    m_slotCounts[1] = 0;
    for (CShaderParamBlock* table : m_stageTables) {
        if (table == nullptr)
            continue;
        m_slotCounts[0] += int32_t(table->stageRowCounts[kVertexStage]);
        m_slotCounts[1] += int32_t(table->stageRowCounts[kPixelStage]);
    }
    rebuildSlotLayoutIfOn();
    return true;
}

// Another state block can bring other parameter tables, so the unused-slot masks are worked out
// again. This happens even when the base call fails, and selectStateBlock5 does the same.
bool CVXGLEffectShaderBase::selectStateBlock0(uint32_t n) {
    const bool result = CShader::selectStateBlock0(n);
    rebuildSlotLayoutIfOn();
    return result;
}

bool CVXGLEffectShaderBase::selectStateBlock5(uint32_t n) {
    const bool result = CShader::selectStateBlock5(n);
    rebuildSlotLayoutIfOn();
    return result;
}

void CVXGLEffectShaderBase::bindTexture(int32_t slot, const CDX11Texture* texture) {
    bindTexture(slot, texture != nullptr ? &texture->getData() : nullptr);
}

// Only the pointer is stored and no reference is taken, so the texture data must stay alive while
// it is bound. A slot out of range is ignored.
void CVXGLEffectShaderBase::bindTexture(int32_t slot, const S_TEXTURE_DATA* texture) {
    if (slot >= 0 && slot < kFrameworkTextureSlots)
        m_textures[slot] = texture;
}

const S_TEXTURE_DATA* CVXGLEffectShaderBase::getTexture(int32_t slot) const {
    return slot >= 0 && slot < kFrameworkTextureSlots ? m_textures[slot] : nullptr;
}

} // namespace vxgl
