// The out-of-line parts of the material shader classes creation relies on.
#include "vxgl/material/MaterialShaders.h"

#include <cstring>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

namespace {

// The fur base's rows that the fur-utility description chains behind; the utility rows themselves
// are the material code's to name, so they stand here under neutral names.
const S_PARAM_ROW_DESC kFurBaseRows[] = {
    {"furEm", 0x02, PARAM_TYPE_FLOAT, 0, 0},
    {"furRt", 0x00, PARAM_TYPE_FLOAT4, 0, 0},
    {"furEnd", 0x00, PARAM_TYPE_FLOAT4, 0, 0},
    {"PoreSc", 0x00, PARAM_TYPE_FLOAT, 0, 0},
};
const S_PARAM_SET_DESC kFurBase = {nullptr, 0, 4, kFurBaseRows};
const S_PARAM_ROW_DESC kFurUtilRows[10] = {
    {"furUt0", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt1", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt2", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt3", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt4", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt5", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt6", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt7", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
    {"furUt8", 0x02, PARAM_TYPE_FLOAT4, 0, 0}, {"furUt9", 0x02, PARAM_TYPE_FLOAT4, 0, 0},
};
S_PARAM_SET_DESC g_furUtilDescription;

} // namespace

const S_PARAM_SET_DESC* CFurUtilShader::getParameterDescription() {
    g_furUtilDescription.parent = &kFurBase;
    g_furUtilDescription.firstRow = 4;
    g_furUtilDescription.rowCount = 10;
    g_furUtilDescription.rows = kFurUtilRows;
    return &g_furUtilDescription;
}

bool parameterSetsMatch(const uint8_t* candidate, const uint8_t* requested, uint32_t setBytes,
                        const S_SET_WORD_RULE* rules, uint32_t count) {
    const auto word = [setBytes](const uint8_t* set, uint32_t n) {
        int32_t value = 0;
        if (4 * uint64_t(n) + 4 <= setBytes)
            std::memcpy(&value, set + 4 * n, 4);
        return value;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = rules[i].word;
        if (4 * uint64_t(n) + 4 > setBytes)
            continue;
        const int32_t a = word(candidate, n);
        const int32_t b = word(requested, n);
        bool ok = true;
        switch (rules[i].rule) {
        case SetWordRule::Equal:
            ok = a == b;
            break;
        case SetWordRule::Boolean:
            ok = (a != 0) == (b != 0);
            break;
        case SetWordRule::Loose:
            ok = a == b || (a == 1 && b == 0);
            break;
        case SetWordRule::EqualUnlessBothMinusOneInWord2:
            ok = a == b || (word(candidate, 2) == -1 && word(requested, 2) == -1);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

void findNormalMapEntry(const S_MATERIAL_TEXTURE_LIST& list, uint32_t* value, uint32_t* secondary) {
    const S_MATERIAL_TEXTURE_LIST_ENTRY* entry = findMaterialTexture(list, 3);
    *value = entry != nullptr ? entry->coordinateSet : 0;
    *secondary = entry != nullptr ? entry->secondCode : 0;
}

bool readReflectionScale(const S_TEXTURE_DATA* binding, float* scale) {
    if (binding == nullptr)
        return false;
    const void* data = nullptr;
    uint32_t size = 0;
    if (!findTextureAttribute(*binding, 0, &data, &size) || data == nullptr || size < 8)
        return false;
    uint32_t words[2];
    std::memcpy(words, data, 8);
    if ((words[0] & 1) == 0)
        return false;
    std::memcpy(scale, &words[1], 4);
    return true;
}

CShadowMapShader::~CShadowMapShader() {
    if (m_mapper != nullptr)
        m_mapper->release();
    m_mapper = nullptr;
}

void CShadowMapShader::attachMapper(CShadowMapper* mapper) {
    m_mapper = mapper;
    if (mapper != nullptr)
        mapper->addRef();
}

void CShadowMapShader::setShadowMapper(CShadowMapper* mapper) {
    if (mapper == m_mapper)
        return;
    CShaderParamBlock* previous = m_mapper != nullptr ? m_mapper->getParameterTable() : nullptr;
    if (mapper != nullptr)
        mapper->addRef();
    if (m_mapper != nullptr)
        m_mapper->release();
    m_mapper = mapper;
    for (uint32_t k = 0; k < 4; ++k) {
        if (previous != nullptr && m_stageTables[k] == previous)
            setStageTable(k, mapper != nullptr ? mapper->getParameterTable() : nullptr);
    }
}

bool CShadowMapShader::begin() {
    const S_SHADOW_CASCADE* cascade = m_mapper != nullptr ? m_mapper->getCurrentCascade() : nullptr;
    if (cascade == nullptr)
        return false;
    writeLiveParameterSetWord(1, int32_t(cascade->value));
    CShaderParamBlock* own = m_mapper->getParameterTable();
    int32_t lent = -1;
    if (cascade != m_mapper->getOwnCascade() && own != nullptr) {
        for (uint32_t k = 0; k < 4 && lent < 0; ++k) {
            if (m_stageTables[k] == own) {
                lent = int32_t(k);
                m_stageTables[k] = cascade->table;
            }
        }
    }
    const bool ok = CShader::begin();
    if (lent >= 0)
        m_stageTables[lent] = own;
    return ok;
}

uint32_t CShadowMapShader::getPassCountCommitted() {
    bool blend = false;
    bool alphaTest = false;
    if (m_context != nullptr) {
        blend = m_context->getRecordCache().blendEnable[0];
        alphaTest = m_context->getRecordCache().alphaTest;
    }
    writeLiveParameterSetWord(0, alphaTest || blend || m_forceAlphaVariant ? 1 : 0);
    if (blend)
        m_context->setBlendEnable(0, false);
    return CShader::getPassCountCommitted();
}

void CShadowMapShader::apply() {
    if (m_textureList.primaryCount != 0 && m_texContext != nullptr &&
        int32_t(m_textureList.entries[0].textureIndex) < m_texContext->getCount()) {
        const S_TEXTURE_DATA* first = m_texContext->getEntries()[m_textureList.entries[0].textureIndex];
        if (first != nullptr)
            writeLiveParameterSetWord(2, int32_t((first->description >> 7) & 7));
    }
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    if (readParameterSetWord(m_workingSet, 0) != 0)
        updateTextureBindings();
    if ((m_flags & FLAG_PROGRAMS) != 0 && m_currentPass >= 0)
        applyPass(m_currentPass);
    if (m_manager != nullptr)
        m_manager->commit();
}

bool CShadowMapShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    return m_file != nullptr && m_file->getSourceVersion() >= kFirstVersion;
}

bool CShadowMapShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    const bool alphaVariant = readParameterSetWord(a, 0) != 0;
    if (alphaVariant != (readParameterSetWord(b, 0) != 0))
        return false;
    if (readParameterSetWord(a, 1) != readParameterSetWord(b, 1))
        return false;
    return !alphaVariant || readParameterSetWord(a, 2) == readParameterSetWord(b, 2);
}

} // namespace vxgl
