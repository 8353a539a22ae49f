// The parallax map and parallax map blend accessories.
#include "vxgl/accessory/ParallaxMapAccessories.h"

#include <cstring>
#include <new>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {

// Sets parallax parameters on a shader and, in the blend variant, pairs two normal maps for
// mixing. A creator builds the accessory in the caller's memory and rejects it if its record lacks
// a needed option. The rows are then chained, onAttach gives them starting values, and the blend
// variant's applyTextures picks its textures from the material list.
const S_PARAM_ROW_DESC kParallaxRows[] = {
    {"vPlx", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"nPlxExtraSampleNum", kRowPixel, PARAM_TYPE_INT, 0, 0},
};
// The weight row has kWeightCount elements of four floats, fed from m_weights; its element count
// and the dirty range in onAttach must agree.
const S_PARAM_ROW_DESC kParallaxBlendRows[] = {
    {"vPlx", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"fBW", kRowBoth, PARAM_TYPE_FLOAT4, CParallaxMapBlendAccessory::kWeightCount, 0},
};

// Both accessories start from this pair, so a change here affects the two of them.
constexpr float kParallaxScale[2] = {0.02f, 0.04f};

} // namespace

void CParallaxMapAccessory::registerCreator() {
    static CParallaxMapAccessoryCreator creator;
    (void)creator;
}

// Both options are required, and false makes the creators discard the accessory. Mirror may
// already be stored when TexCoord turns out to be missing, which does no harm because the object
// is then destroyed.
bool CParallaxMapAccessory::readOptions(const S_SHADER_ACCESSORY_RECORD* record) {
    if (!hasAccessoryOption(record, "Mirror"))
        return false;
    m_mirror = accessoryOption(record, "Mirror", 0);
    if (!hasAccessoryOption(record, "TexCoord"))
        return false;
    m_texCoord = accessoryOption(record, "TexCoord", 0);
    return true;
}

const S_PARAM_SET_DESC* CParallaxMapAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 2, kParallaxRows);
}

bool CParallaxMapAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        table->setFloat2(m_declaration.firstRow, kParallaxScale[0], kParallaxScale[1]);
        table->setInt(m_declaration.firstRow + 1, 0);
    }
    return true;
}

void CParallaxMapBlendAccessory::registerCreator() {
    static CParallaxMapBlendAccessoryCreator creator;
    (void)creator;
}

const S_PARAM_SET_DESC* CParallaxMapBlendAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    // These rows belong to m_blendDeclaration, so their indices must be taken from its firstRow
    // and not from m_declaration.
    return chainRows(m_blendDeclaration, chain, 2, kParallaxBlendRows);
}

bool CParallaxMapBlendAccessory::onAttach(CShader* shader) {
    // Cleared before binding, so the weights start at zero on every attach.
    std::memset(m_weights, 0, sizeof m_weights);
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        const uint32_t f = m_blendDeclaration.firstRow;
        table->setFloat2(f, kParallaxScale[0], kParallaxScale[1]);
        table->bindArraySource(f + 1, m_weights, sizeof m_weights);
        table->markRangeDirty(f + 1, 0, kWeightCount);
    }
    return true;
}

// The textures bound at the file's first two normal-map slots (the material's entry at each slot's
// index, null outside the material) go into the entry before the kind-3 entry and into the kind-3
// entry itself. The kind-3 entry is that of the file's last kind-3 slot, so two adjacent normal-map
// slots receive their maps in slot order. Without a kind-3 entry, or with it at entry 0, there is
// no entry before it and nothing is written.
void CParallaxMapBlendAccessory::applyTextures(CShader* shader) {
    if (shader == nullptr)
        return;
    const int32_t entry = usageEntry(shader, kNormalMapKind);
    // Entries from kSinkSlot upwards are refused along with those that have no entry before them.
    if (entry <= 0 || entry >= int32_t(CShader::kSinkSlot))
        return;
    const S_TEXTURE_SLOT_BLOCK* slots = shader->getTextureBlock();
    if (slots == nullptr)
        return;
    const S_MATERIAL_TEXTURE_LIST& list = shader->getTextureList();
    CDX11TexContext* textures = shader->getTexContext();
    // Capped at the list's capacity, so that a larger stored count cannot let the slot test below
    // read beyond it.
    const int32_t total = list.totalCount < S_MATERIAL_TEXTURE_LIST::kMaxEntries ? list.totalCount
                                                                                 : S_MATERIAL_TEXTURE_LIST::kMaxEntries;
    uint32_t found = 0;
    for (uint32_t i = 0; i < slots->entryCount && found < 2; ++i) {
        const S_TEXTURE_SLOT_ENTRY& slot = slots->entries()[i];
        if (slot.firstCode != int16_t(kNormalMapKind))
            continue;
        // A slot index outside the list yields null instead of skipping the slot. With total 4,
        // slot 5 gives a null texture that is still written and counted, so the second map keeps
        // its place.
        const S_TEXTURE_DATA* texture = slot.slot >= 0 && slot.slot < total
                                            ? materialTexture(textures, list.entries[slot.slot].textureIndex)
                                            : nullptr;
        // With the kind-3 entry at 3, the first map goes to entry 2 and the second to entry 3. If
        // the file has one such slot, entry 3 is left alone.
        shader->setPixelTextureEntry(uint32_t(found == 0 ? entry - 1 : entry), texture);
        ++found;
    }
}

CShaderAccessory* CParallaxMapAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                          const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    auto* accessory = new (memory) CParallaxMapAccessory();
    if (!accessory->readOptions(record)) {
        // Placement new has no matching delete, so the destructor is called by hand. The memory
        // itself is not freed here and stays with the caller.
        accessory->~CParallaxMapAccessory();
        return nullptr;
    }
    return accessory;
}

CShaderAccessory* CParallaxMapBlendAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                               const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    auto* accessory = new (memory) CParallaxMapBlendAccessory();
    // Uses the same option check as the plain parallax accessory, so the same records are refused.
    if (!accessory->readOptions(record)) {
        accessory->~CParallaxMapBlendAccessory();
        return nullptr;
    }
    return accessory;
}

} // namespace vxgl
