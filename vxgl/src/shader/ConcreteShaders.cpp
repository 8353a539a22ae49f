// The overrides of the small material shader classes.
#include "vxgl/shader/ConcreteShaders.h"

#include <cmath>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

// Fills in the shader constants and render state that single materials need on top of CShader.
// Set-up runs the base prepareTextureSlots first and seeds start values only if that succeeds;
// apply works out the values that change and then hands over to CShader::apply. The constants live
// in m_ownTable, which may be absent or short, so its rows are touched only after a hasRows test.
// Two classes also compare extra words of a parameter set, and the blade shader changes the cull
// mode between begin and end.
constexpr float kPi = 3.14159265358979f;

float floatOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The component counts floats, not bytes: component 1 reads the four bytes at offset 4. The row
// must exist and hold that many floats, since nothing is checked here. Copying the bytes avoids
// any alignment or aliasing demand on the row's storage.
float rowFloat(const CShaderParamBlock* table, uint32_t row, uint32_t component = 0) {
    float value;
    std::memcpy(&value, table->row(row).elements() + 4 * component, 4);
    return value;
}

int32_t rowInt(const CShaderParamBlock* table, uint32_t row) {
    int32_t value;
    std::memcpy(&value, table->row(row).elements(), 4);
    return value;
}

// Takes a null table as having no rows, so callers need no null test of their own. The count is
// one more than the highest row used: 3 covers rows 0 to 2.
bool hasRows(const CShaderParamBlock* table, uint32_t count) {
    return table != nullptr && table->rowCount >= count;
}

bool wordsEqual(const uint8_t* a, const uint8_t* b, uint32_t word, uint32_t setBytes) {
    // A word that does not fit in the set counts as equal, so a shorter set never reads past its
    // end. With setBytes 4, word 0 is compared (4 > 4 fails) and word 1 is skipped (8 > 4).
    if (4 * (word + 1) > setBytes)
        return true;
    return std::memcmp(a + 4 * word, b + 4 * word, 4) == 0;
}

// The eye shaders' shared rows: "spMax" 0, "prvSpMax" the largest float, the matrix row reading
// the shader's own identity matrix.
void prepareEyeRows(CShaderParamBlock* table, float* worldToView) {
    // Indices 0, 5, 10 and 15 are the diagonal. The array is filled before the table test, so it
    // holds a valid matrix even when there is no row to read it.
    for (int i = 0; i < 16; ++i)
        worldToView[i] = i % 5 == 0 ? 1.0f : 0.0f;
    if (!hasRows(table, 3))
        return;
    table->setFloat(CTwinkleEyeShader::kRowLimit, 0.0f);
    table->setFloat(CTwinkleEyeShader::kRowPixelLimit, CTwinkleEyeShader::kNoLimit);
    // The row is bound to the shader's own 64 bytes, so the array must stay in place for as long
    // as the table may read it.
    table->bindBufferSource(CTwinkleEyeShader::kRowWorldToView, worldToView, 64);
}

// The camera's world-to-view matrix into the matrix row when the file reads it; the pixel limit
// follows a changed "spMax", 0 meaning no limit.
void applyEyeRows(CShaderParamBlock* table, const CShaderStateManager* manager) {
    // The same three-row test as at set-up: a table that was not seeded there is not updated here
    // either.
    if (!hasRows(table, 3))
        return;
    const S_SHADER_STATE_TABLE* state = manager != nullptr ? manager->getStateTable() : nullptr;
    // Without a manager, state table or camera the row keeps what it had, which after set-up is
    // the identity.
    if (table->isUsed(CTwinkleEyeShader::kRowWorldToView) && state != nullptr && state->camera != nullptr) {
        uint32_t words[16];
        std::memcpy(words, &state->camera->view, 64);
        table->setMatrixRaw(CTwinkleEyeShader::kRowWorldToView, words);
    }
    // The limit is derived again only when its source row was changed. A "spMax" of 2.5 is passed
    // on as 2.5, while 0 becomes kNoLimit, so zero cannot be used to ask for a limit of zero.
    if (table->isDirty(CTwinkleEyeShader::kRowLimit)) {
        const float limit = rowFloat(table, CTwinkleEyeShader::kRowLimit);
        table->setFloat(CTwinkleEyeShader::kRowPixelLimit, limit == 0.0f ? CTwinkleEyeShader::kNoLimit : limit);
    }
}

} // namespace

const S_MATERIAL_TEXTURE_LIST_ENTRY* findMaterialTexture(const S_MATERIAL_TEXTURE_LIST& list, uint32_t usageKind) {
    // totalCount may be larger than the array, so the scan stops at kMaxEntries.
    const uint32_t count = list.totalCount < S_MATERIAL_TEXTURE_LIST::kMaxEntries ? list.totalCount
                                                                                  : S_MATERIAL_TEXTURE_LIST::kMaxEntries;
    // The first entry with the wanted code wins and later duplicates are ignored. The result
    // points into the caller's list and lives no longer than it.
    for (uint32_t i = 0; i < count; ++i) {
        if (list.entries[i].firstCode == usageKind)
            return &list.entries[i];
    }
    return nullptr;
}

// ---- hair ----

bool CHairShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // The exact words the hair programs were tuned with, not the nearest floats of 0.1 and 0.7.
    const float shift[2] = {floatOfBits(0x3DCCCCD0u), floatOfBits(0x3F333334u)};
    const float specular[4] = {1.0f, 1.0f, 1.0f, 5.0f};
    // With a table of its own the shader writes rows by index; otherwise the same two values go
    // out by name through setParam. A changed default has to reach both branches, which is why
    // they share the two arrays.
    if (hasRows(m_ownTable, 2)) {
        m_ownTable->setFloat2(1, shift[0], shift[1]);
        m_ownTable->setVector4(0, specular);
    } else {
        setParam(1, PARAM_TYPE_FLOAT2, 1, shift, "spShif");
        setParam(0, PARAM_TYPE_FLOAT4, 1, specular, "clSp2");
    }
    return true;
}

bool CHairShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    // Word 0 has to match as well as whatever the base class compares, so sets that differ only
    // there are kept apart.
    return CShader::isParameterSetEqual(a, b) && wordsEqual(a, b, 0, parameterSetBytes());
}

// ---- energy blade ----

bool CEnergyBladeShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    m_useOwnCullMode = true;
    m_cullMode = 2;
    m_timeSeconds = 0.0f;
    return true;
}

bool CEnergyBladeShader::begin() {
    // Cleared before the base begin, so that after a failed begin a call to end has no mode to
    // restore.
    m_cullSwitched = false;
    if (!CShader::begin())
        return false;
    if (m_useOwnCullMode && m_context != nullptr) {
        // The current mode is read from the record cache before it is replaced; after setCullMode
        // it could no longer be found there.
        m_savedCullMode = m_context->getRecordCache().cullMode;
        m_cullSwitched = true;
        m_context->setCullMode(m_cullMode);
    }
    return true;
}

void CEnergyBladeShader::end() {
    // Only a begin that switched the mode puts it back.
    if (m_cullSwitched && m_context != nullptr)
        m_context->setCullMode(m_savedCullMode);
    // Cleared so that a second end without a new begin does not restore the mode again.
    m_cullSwitched = false;
    CShader::end();
}

void CEnergyBladeShader::apply() {
    if (hasRows(m_ownTable, 5)) {
        // Only the fraction of the second is used below, so the pulse repeats every second.
        const float time = float(m_timeHours) * 3600.0f + m_timeSeconds;
        const float phase = time - std::floor(time);
        const float pulse = float(rowInt(m_ownTable, kRowPulse));
        // The pulse row is an integer count of half sine waves per second, so the sine is zero at
        // both ends of the second and the amplitude does not jump at the wrap. With time 10.25,
        // pulse 2 and params (0.5, 0.25), the phase is 0.25, the sine of pi/2 is 1 and the
        // amplitude is 0.75.
        const float amplitude = fastSin(phase * pulse * kPi) * rowFloat(m_ownTable, kRowParams, 1) +
                                rowFloat(m_ownTable, kRowParams, 0);
        m_ownTable->setFloat(kRowAmplitude, amplitude);
    }
    CShader::apply();
}

// ---- normal distribution ----

void CNDFShader::commitAndRefresh() {
    // Pending edits are committed before the technique is refreshed, and an unedited set skips the
    // commit.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
}

const S_MATERIAL_TEXTURE_LIST_ENTRY* CNDFShader::findMaterialEntry(uint32_t usageKind) const {
    return findMaterialTexture(m_textureList, usageKind);
}

bool CNDFShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // Twelve floats make the four float3 scales written below. They are filled before the row is
    // bound to them.
    for (uint32_t i = 0; i < 12; ++i)
        m_scales[i] = 1.0f;
    if (hasRows(m_ownTable, 2)) {
        m_ownTable->bindArraySource(kRowScales, m_scales, sizeof(m_scales));
        m_ownTable->setInt(kRowLayerCount, 0);
        m_ownTable->setFloat3Array(kRowScales, 0, 4, m_scales);
    } else {
        const int32_t zero = 0;
        setParam(1, PARAM_TYPE_INT, 1, &zero, "NDFNum");
        setParam(0, PARAM_TYPE_FLOAT3, 4, m_scales, "Nsc");
    }
    return true;
}

// Keeps the table row and word 0 of the live parameter set in step; writing only one of them would
// let the constant and the chosen set disagree.
void CNDFShader::setLayerCount(int32_t count) {
    if (hasRows(m_ownTable, 2))
        m_ownTable->setInt(kRowLayerCount, count);
    writeLiveParameterSetWord(0, count);
}

void CNDFShader::apply() {
    const bool several = m_file != nullptr && m_file->getParameterSetCount() > 1;
    if (several) {
        // Deals with edits made before this draw; the second call below does the same for the
        // words written here.
        commitAndRefresh();
        const bool layers = findMaterialEntry(kLayerKind) != nullptr;
        // The row's count is kept only while the material has a layer texture. Otherwise 0 goes to
        // both the row and word 0.
        setLayerCount(layers && hasRows(m_ownTable, 2) ? rowInt(m_ownTable, kRowLayerCount) : 0);
        const bool second = findMaterialEntry(kSecondKind) != nullptr;
        // Word 1 is written only when its zero or nonzero state disagrees with the presence of the
        // second texture, so an already nonzero value is left as it is.
        if (second && readParameterSetWord(m_liveSet, 1) == 0)
            writeLiveParameterSetWord(1, 1);
        else if (!second && readParameterSetWord(m_liveSet, 1) != 0)
            writeLiveParameterSetWord(1, 0);
        commitAndRefresh();
    }
    CShader::apply();
}

bool CNDFShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    const uint32_t bytes = parameterSetBytes();
    return CShader::isParameterSetEqual(a, b) && wordsEqual(a, b, 0, bytes) && wordsEqual(a, b, 1, bytes);
}

// ---- twinkle eyes ----

bool CTwinkleEyeShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    prepareEyeRows(m_ownTable, m_worldToView);
    return true;
}

void CTwinkleEyeShader::apply() {
    applyEyeRows(m_ownTable, m_manager);
    CShader::apply();
}

bool CTwinkleEyeTranslucenceShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    prepareEyeRows(m_ownTable, m_worldToView);
    // Both scales start at 1. They are set after the base set-up, and a table with fewer than five
    // rows ignores them.
    setColorScale(1.0f);
    setAlphaScale(1.0f);
    return true;
}

void CTwinkleEyeTranslucenceShader::apply() {
    applyEyeRows(m_ownTable, m_manager);
    CShader::apply();
}

void CTwinkleEyeTranslucenceShader::setColorScale(float scale) {
    if (hasRows(m_ownTable, 5))
        m_ownTable->setFloat(kRowColorScale, scale);
}

void CTwinkleEyeTranslucenceShader::setAlphaScale(float scale) {
    if (hasRows(m_ownTable, 5))
        m_ownTable->setFloat(kRowAlphaScale, scale);
}

} // namespace vxgl
