// The environment-map and water-drop accessories.
#include "vxgl/accessory/EnvMapAccessories.h"

#include <new>
#include <type_traits>

#include "vxgl/material/MaterialShaders.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {

// The environment rows, then what the transform variant adds.
const S_PARAM_ROW_DESC kEnvMapRows[] = {
    {"cRl", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},    {"cF0", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"cRefr", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},  {"rRefIdx", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"cRefIdx", 0, PARAM_TYPE_FLOAT4, 0, 0},       {"cRefl", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"cScl", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},  {"mW2E", kRowBoth, PARAM_TYPE_FLOAT4, 3, 0},
};
// The environment rows, the drop colours, then what the transform variant adds.
const S_PARAM_ROW_DESC kWaterDropRows[] = {
    {"cRl", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},         {"cF0", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"cRefr", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},       {"rRefIdx", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"cRefIdx", 0, PARAM_TYPE_FLOAT4, 0, 0},            {"cRefl", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"cScl", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},       {"clDropAlpha", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0},
    {"clDropOpaque", kRowBoth, PARAM_TYPE_FLOAT4, 0, 0}, {"mW2E", kRowBoth, PARAM_TYPE_FLOAT4, 3, 0},
};

constexpr float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kDefaultIndex[4] = {1.4f, 1.4f, 1.4f, 1.0f};

// A missing key is reported as failure and leaves *value untouched, so callers can tell it from a
// key that is present with value 0.
bool readRequired(const S_SHADER_ACCESSORY_RECORD* record, const char* key, int32_t* value) {
    if (!hasAccessoryOption(record, key))
        return false;
    *value = accessoryOption(record, key, 0);
    return true;
}

// Reflectance at normal incidence of index n: ((n - 1) / (n + 1)) squared, or unsquared for the
// old formula.
float fresnelTerm(float n, bool oldFresnel) {
    // Index 1.4 gives 0.4 / 2.4, about 0.167, which the old formula returns as it is and the other
    // squares to about 0.028. Index 1 gives 0 either way.
    const float c = (n - 1.0f) / (n + 1.0f);
    return oldFresnel ? c : c * c;
}

// Constructs the accessory in memory supplied by the caller, then lets it read its options. The
// branch is taken at compile time: types derived from CWaterDropAccessory go through
// readWaterOptions, which itself ends in readOptions, so both families have their environment
// options read.
template <class A> A* buildEnvMap(void* memory, const S_SHADER_ACCESSORY_RECORD* record) {
    auto* accessory = new (memory) A();
    bool ok = false;
    if constexpr (std::is_base_of_v<CWaterDropAccessory, A>)
        ok = accessory->readWaterOptions(record);
    else
        ok = accessory->readOptions(record);
    if (!ok) {
        // Placement new has no matching delete, so the destructor is called by hand. The memory is
        // not freed here; the null return tells the caller that it holds no object.
        accessory->~A();
        return nullptr;
    }
    return accessory;
}

} // namespace

void CEnvMapAccessory::registerCreator() {
    // A function-local static is constructed on the first call only and lives until the program
    // ends, so repeated calls add no second creator.
    static CEnvMapAccessoryCreator creator;
    (void)creator;
}

// MapType, Reflection, Transform and RGBS must all be present; OldFresnel may be missing and then
// counts as off. A false return can leave some fields already written, which is harmless to
// buildEnvMap because it destroys the object.
bool CEnvMapAccessory::readOptions(const S_SHADER_ACCESSORY_RECORD* record) {
    int32_t transform = 0;
    int32_t rgbScale = 0;
    if (!readRequired(record, "MapType", &m_mapType) || !readRequired(record, "Reflection", &m_reflection) ||
        !readRequired(record, "Transform", &transform) || !readRequired(record, "RGBS", &rgbScale))
        return false;
    m_transform = transform != 0;
    m_rgbScale = rgbScale != 0;
    m_oldFresnel = accessoryOption(record, "OldFresnel", 0) != 0;
    return true;
}

CEnvMapAccessory::~CEnvMapAccessory() { m_env.drop(); }

const S_PARAM_SET_DESC* CEnvMapAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    // mW2E stands last in both tables, so passing a count one lower than the table length leaves
    // it out for the variants without a transform.
    return chainRows(m_declaration, chain, rowCount(), m_waterDrop ? kWaterDropRows : kEnvMapRows);
}

bool CEnvMapAccessory::onAttach(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    // A shader without a parameter table still attaches successfully; there is just nothing to
    // seed.
    if (table == nullptr)
        return true;
    const uint32_t f = m_declaration.firstRow;
    table->setVector4(f + ROW_REFLECTION, kOnes);
    table->setVector4(f + ROW_REFRACTION, kOnes);
    table->setVector4(f + ROW_INDEX, kDefaultIndex);
    table->setVector4(f + ROW_REFLECTION_SCALED, kDefaultIndex);
    table->setFloat3(f + ROW_SCALE, 1.0f, 1.0f, 1.0f);
    if (m_waterDrop) {
        for (uint32_t i = 0; i < 8; ++i)
            m_dropColours[i] = 1.0f;
        // The eight drop values fill two four-component rows that directly follow the environment
        // rows: elements 0 to 3, then 4 to 7.
        table->setVector4(f + kEnvironmentRows, m_dropColours);
        table->setVector4(f + kEnvironmentRows + 1, m_dropColours + 4);
    }
    if (m_transformRows) {
        // Indexes 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this builds the identity.
        for (uint32_t i = 0; i < 16; ++i)
            m_worldToEnv[i] = i % 5 == 0 ? 1.0f : 0.0f;
        // The matrix is the last row of either layout, hence rowCount() - 1.
        table->bindArraySource(f + rowCount() - 1, m_worldToEnv, sizeof m_worldToEnv);
    }
    return true;
}

// Does two jobs in turn: derives the reflectance rows from the refractive index, then picks the
// environment texture and scales the reflection colour by it. The second runs even when the first
// has nothing to update.
void CEnvMapAccessory::applyTextures(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    // The divisions are needed only if the program uses the F0 row and the index has been changed.
    if (table->isUsed(f + ROW_F0) && table->isDirty(f + ROW_INDEX)) {
        const float* n = rowFloats(table, f + ROW_INDEX);
        float f0[4];
        // A fourth component other than 1 acts as a single index for all three channels: 1.5 gives
        // 0.04 in each (without the old formula) and 1 / 1.5 in f0[3]. Exactly 1, as in
        // kDefaultIndex, selects the per-channel indexes instead.
        if (n[3] != 1.0f) {
            f0[0] = f0[1] = f0[2] = fresnelTerm(n[3], m_oldFresnel);
            f0[3] = 1.0f / n[3];
        } else {
            for (int c = 0; c < 3; ++c)
                f0[c] = fresnelTerm(n[c], m_oldFresnel);
            // Reciprocal of the mean index: three channels of 1.4 give 3 / 4.2, about 0.714.
            f0[3] = 3.0f / (n[0] + n[1] + n[2]);
        }
        table->setVector4(f + ROW_F0, f0);
        if (table->isUsed(f + ROW_INVERSE_INDEX)) {
            const float inverse[4] = {1.0f / n[0], 1.0f / n[1], 1.0f / n[2], f0[3]};
            table->setVector4(f + ROW_INVERSE_INDEX, inverse);
        }
    }

    // The material's own environment texture (its last kind-6 slot) wins over the one set on the
    // accessory, which is then placed into the kind-6 per-draw entry.
    const S_TEXTURE_DATA* chosen = nullptr;
    const S_TEXTURE_SLOT_BLOCK* slots = shader->getTextureBlock();
    const S_TEXTURE_SLOT_ENTRY* last = nullptr;
    // There is no break, so a later match replaces an earlier one. A null block ends the loop at
    // once and leaves last null.
    for (uint32_t i = 0; slots != nullptr && i < slots->entryCount; ++i) {
        if (slots->entries()[i].firstCode == int16_t(kEnvironmentKind))
            last = &slots->entries()[i];
    }
    const S_MATERIAL_TEXTURE_LIST& list = shader->getTextureList();
    if (last != nullptr && list.totalCount != 0) {
        // Limits the count to the capacity of the entries array, so the slot test below also keeps
        // the read inside it. A slot outside that range leaves chosen null; the accessory's own
        // texture is not used as a substitute.
        const uint32_t total = list.totalCount < S_MATERIAL_TEXTURE_LIST::kMaxEntries ? list.totalCount
                                                                                      : S_MATERIAL_TEXTURE_LIST::kMaxEntries;
        if (last->slot >= 0 && uint32_t(last->slot) < total)
            chosen = materialTexture(shader->getTexContext(), list.entries[last->slot].textureIndex);
    } else {
        chosen = m_env.binding;
        const int32_t entry = usageEntry(shader, kEnvironmentKind);
        if (entry >= 0)
            shader->setPixelTextureEntry(uint32_t(entry), m_env.binding);
    }
    // Without a texture the scaled reflection row keeps its previous value.
    if (chosen == nullptr)
        return;
    float scale = 1.0f;
    // Setting 1 again discards anything a failed read may have stored in scale.
    if (!readReflectionScale(chosen, &scale))
        scale = 1.0f;
    const float* reflection = rowFloats(table, f + ROW_REFLECTION);
    const float* colourScale = rowFloats(table, f + ROW_SCALE);
    // The three colour channels are multiplied one by one, so a reflection of 0.5 with a colour
    // scale of 2 gives 1. The fourth component carries the texture's scale, not reflection[3].
    const float scaled[4] = {reflection[0] * colourScale[0], reflection[1] * colourScale[1],
                             reflection[2] * colourScale[2], scale};
    table->setVector4(f + ROW_REFLECTION_SCALED, scaled);
}

void CEnvMapAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    // Other kinds are ignored. The binding kept here is the one applyTextures falls back to when
    // the material brings no environment texture.
    if (kind == int32_t(kEnvironmentKind))
        m_env.take(texture, binding);
}

void CWaterDropAccessory::registerCreator() {
    static CWaterDropAccessoryCreator creator;
    (void)creator;
}

// Its own five keys are all required and are checked first; readOptions then demands the
// environment keys, so the record must satisfy both.
bool CWaterDropAccessory::readWaterOptions(const S_SHADER_ACCESSORY_RECORD* record) {
    int32_t normal = 0;
    int32_t useNormalTexCoord = 0;
    int32_t normalMapEnvMask = 0;
    if (!readRequired(record, "Normal", &normal) || !readRequired(record, "UseNormalTexCoord", &useNormalTexCoord) ||
        !readRequired(record, "NormalMapEnvMask", &normalMapEnvMask) || !readRequired(record, "Mirror", &m_mirror) ||
        !readRequired(record, "Compress", &m_compress))
        return false;
    m_normal = normal != 0;
    m_useNormalTexCoord = useNormalTexCoord != 0;
    m_normalMapEnvMask = normalMapEnvMask != 0;
    return readOptions(record);
}

uint32_t CEnvMapAccessoryCreator::getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const {
    // The extra row is mW2E. A missing Transform key counts as 0 here, although readOptions later
    // rejects such a record.
    return accessoryOption(record, "Transform", 0) != 0 ? 8 : 7;
}

// Has to test the same option in the same way as construct, because the object is built in memory
// of this size.
uint32_t CEnvMapAccessoryCreator::getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const {
    return accessoryOption(record, "Transform", 0) != 0 ? sizeof(CTransformEnvMapAccessory)
                                                        : sizeof(CPlainEnvMapAccessory);
}

CShaderAccessory* CEnvMapAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                     const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    if (accessoryOption(record, "Transform", 0) != 0)
        return buildEnvMap<CTransformEnvMapAccessory>(memory, record);
    return buildEnvMap<CPlainEnvMapAccessory>(memory, record);
}

uint32_t CWaterDropAccessoryCreator::getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const {
    // Seven environment rows plus two drop colours make 9; the transform matrix makes 10.
    return accessoryOption(record, "Transform", 0) != 0 ? 10 : 9;
}

uint32_t CWaterDropAccessoryCreator::getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const {
    return accessoryOption(record, "Transform", 0) != 0 ? sizeof(CTransformWaterDropAccessory)
                                                        : sizeof(CWaterDropAccessory);
}

CShaderAccessory* CWaterDropAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                        const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    // Same choice as getAccessorySize, so the class built matches the size reported. A null result
    // can also mean that a required option was missing.
    if (accessoryOption(record, "Transform", 0) != 0)
        return buildEnvMap<CTransformWaterDropAccessory>(memory, record);
    return buildEnvMap<CWaterDropAccessory>(memory, record);
}

} // namespace vxgl
