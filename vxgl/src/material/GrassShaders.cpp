// The grass shaders: their rows and defaults, the wind and its caches, the wind block handed over
// under a lock, the auto-camera values, the extra textures and the bound buffer.
#include "vxgl/material/GrassShaders.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Drives the grass shaders' wind, clip, scale and field values through the rows of a parameter
// table. Plain setters write rows at once, and those for wind direction, power and attribute also
// recompute the cache rows derived from them. Wind can instead arrive as a block, stored under a
// lock with a pending flag, which the next apply() copies into the rows. apply() then adds the
// automatic camera values, commits parameter edits, binds the extra vertex textures and the
// buffer, and calls CShader::apply(). prepareTextureSlots() must come before any of this, since it
// writes the defaults and creates the lock and the dummy table.
const S_PARAM_ROW_DESC kGrassRows[CGrassShader::kRowCount] = {
    {"g_vWindCurrentDir", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_fWindCurrentPower", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_vEyePosition", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_fFarClipBegin", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fFarClipEnd", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fNearClip", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fGrassNearThinOut", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fFarScaleBegin", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fFarScaleEnd", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fWidthScale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fHeightScale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fPhase", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fOscPhase", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_vAttribute", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_vAttCache0", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_fAttCache1", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_vFieldRange", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_vModelSize", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT3, 0, 0},
    {"g_vDisplacementRange", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_vPigmentMapScale", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
};
const S_PARAM_SET_DESC kGrass = {nullptr, 0, CGrassShader::kRowCount, kGrassRows};
const S_PARAM_ROW_DESC kDummyRows[] = {{"fDummy", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0}};
// The address of this description doubles as an identity: prepareDummyTable recognises an existing
// dummy table by comparing against it.
const S_PARAM_SET_DESC kDummy = {nullptr, 0, 1, kDummyRows};
constexpr uint64_t kDummyExtraBytes = 16;
const S_PARAM_ROW_DESC kGrassColorRows[] = {{"cvColor", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0}};

// The defaults of the rows, four floats each (the unused ones 0).
constexpr float kDefaults[CGrassShader::kRowCount][4] = {
    {1, 0, 0, 0},       {1, 0, 0, 0},  {0, 0, 0, 0},    {10000, 0, 0, 0}, {20000, 0, 0, 0},
    {1000, 0, 0, 0},    {1000, 0, 0, 0}, {1000, 0, 0, 0}, {2000, 0, 0, 0}, {0, 0, 0, 0},
    {0, 0, 0, 0},       {0, 0, 0, 0},  {0, 0, 0, 0},    {10, 0.7f, 6, 0.5f}, {7, 0, 60, 0},
    {0.5f, 0, 0, 0},    {0, 0, 0, 0},  {0, 0, 0, 0},    {0, 0, 0, 0},     {1, 1, 0, 0},
};

// Brings a phase down to at most one turn, so 7.0 becomes about 0.717. A value equal to kTwoPi and
// negative values come back unchanged. The phase must be finite, as the loop subtracts one turn at
// a time.
float wrapTurn(float phase) {
    while (phase > kTwoPi)
        phase -= kTwoPi;
    return phase;
}

} // namespace

const S_PARAM_SET_DESC* CGrassShader::getParameterDescription() { return &kGrass; }

const S_PARAM_SET_DESC* AXPhysicallyBasedGrassShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedGrassShader::getParameterDescription(), kGrassColorRows);
    return &description;
}

CGrassShader::~CGrassShader() {
    for (CResource*& owner : m_extraOwners)
        replaceReference(owner, static_cast<CResource*>(nullptr));
    setBoundResource(nullptr);
    // Gives back the count taken in prepareDummyTable. The stage slot holds a count of its own, so
    // the table is destroyed here only if this was the last one and it has an allocator.
    if (m_dummyTable != nullptr && m_dummyTable->referenceCount > 0 && --m_dummyTable->referenceCount == 0 &&
        m_dummyTable->allocator != nullptr)
        CShaderParamBlock::destroy(m_dummyTable);
    m_dummyTable = nullptr;
    if (m_windLock != nullptr)
        m_windLock->release();
    m_windLock = nullptr;
}

// ---- rows ----

void CGrassShader::setRowFloat(uint32_t row, float value) {
    // Without a table, or with one too short for the row, the value is dropped silently and not
    // kept for later.
    if (m_ownTable != nullptr && row < m_ownTable->rowCount)
        m_ownTable->setFloat(row, value);
}

void CGrassShader::setRowVector(uint32_t row, const float* value) {
    if (m_ownTable != nullptr && row < m_ownTable->rowCount)
        m_ownTable->setVector4(row, value);
}

// Leaves out untouched when the row cannot be read, so callers fill it with zeros beforehand. At
// most four floats are copied, the size of a vector row.
void CGrassShader::getRow(uint32_t row, float* out, uint32_t count) const {
    if (m_ownTable == nullptr || row >= m_ownTable->rowCount)
        return;
    std::memcpy(out, m_ownTable->row(row).elements(), sizeof(float) * std::min(count, 4u));
}

float CGrassShader::getRowFloat(uint32_t row) const {
    float value = 0.0f;
    getRow(row, &value, 1);
    return value;
}

Vector4 CGrassShader::getRowVector(uint32_t row) const {
    float v[4] = {0, 0, 0, 0};
    getRow(row, v, 4);
    return Vector4(v[0], v[1], v[2], v[3]);
}

// The caches combine direction, power and attribute, so each of the three setters refreshes them.
// They can be called in any order, because every refresh reads all three rows again.
void CGrassShader::setWindDirection(const Vector4& direction) {
    setRowVector(ROW_WIND_DIRECTION, direction.raw());
    updateWindCaches();
}

void CGrassShader::setWindPower(float power) {
    setRowFloat(ROW_WIND_POWER, power);
    updateWindCaches();
}

void CGrassShader::setAttribute(const Vector4& attribute) {
    setRowVector(ROW_ATTRIBUTE, attribute.raw());
    updateWindCaches();
}

void CGrassShader::setEyePosition(const Vector4& eye) { setRowVector(ROW_EYE_POSITION, eye.raw()); }

void CGrassShader::setScaleParameters(float farScaleBegin, float farScaleEnd, float widthScale, float heightScale) {
    setRowFloat(ROW_FAR_SCALE_BEGIN, farScaleBegin);
    setRowFloat(ROW_FAR_SCALE_END, farScaleEnd);
    // The row holds the offset from 1, so 1.0 is stored as 0, the default, and 1.5 as 0.5. Zero or
    // negative scales end up at -1.
    setRowFloat(ROW_WIDTH_SCALE, std::clamp(widthScale - 1.0f, -1.0f, FLT_MAX));
    setRowFloat(ROW_HEIGHT_SCALE, std::clamp(heightScale - 1.0f, -1.0f, FLT_MAX));
}

void CGrassShader::setFieldRange(float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    setRowVector(ROW_FIELD_RANGE, v);
}

void CGrassShader::setDisplacementRange(float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    setRowVector(ROW_DISPLACEMENT_RANGE, v);
}

void CGrassShader::setPigmentMapScale(float u, float v) {
    if (m_ownTable != nullptr && ROW_PIGMENT_MAP_SCALE < m_ownTable->rowCount)
        m_ownTable->setFloat2(ROW_PIGMENT_MAP_SCALE, u, v);
}

void CGrassShader::updateWindCaches() {
    if (m_ownTable == nullptr || m_ownTable->rowCount < kRowCount)
        return;
    // Inputs are read back from the rows, not passed in, so the result matches whatever was
    // written last.
    const Vector4 w = getRowVector(ROW_WIND_DIRECTION);
    const float p = getRowFloat(ROW_WIND_POWER);
    const Vector4 a = getRowVector(ROW_ATTRIBUTE);
    // The first pair is the wind's x and z scaled by power and by attribute y and x. The second
    // pair is the same direction turned a quarter (z, -x) and scaled by attribute z and x, without
    // power. Direction (1, 0, 0), power 2 and attribute (10, 0.7, 6, 0.5) give (14, 0, 0, -60),
    // and the second cache row becomes 0.5. The direction's y plays no part.
    const float cache0[4] = {w.x() * p * a.y() * a.x(), w.z() * p * a.y() * a.x(), a.z() * w.z() * a.x(),
                             -(a.z() * w.x() * a.x())};
    m_ownTable->setVector4(ROW_ATT_CACHE0, cache0);
    m_ownTable->setFloat(ROW_ATT_CACHE1, a.w());
}

// Copies a wind object straight into the rows, bypassing the block, its lock and the pending flag.
// Both phase rows get the same phase here, while a block carries two separate ones.
void CGrassShader::applyWind(const grass::CWind& wind) {
    setWindPower(wind.getStrength());
    setWindDirection(wind.getDirection());
    setAttribute(Vector4(wind.getAttributeX(), wind.getAttributeY(), wind.getAmplitude(), wind.getAttributeW()));
    setPhase(wind.getPhase());
    setOscPhase(wind.getPhase());
}

void CGrassShader::setDefaultParameters() {
    if (m_ownTable == nullptr || m_ownTable->rowCount < kRowCount)
        return;
    // kDefaults is indexed by the same number as kGrassRows, so a row added or moved in one table
    // needs the same change in the other. The row's type decides how many of the four values are
    // used.
    for (uint32_t row = 0; row < kRowCount; ++row) {
        switch (kGrassRows[row].type) {
        case PARAM_TYPE_FLOAT:
            m_ownTable->setFloat(row, kDefaults[row][0]);
            break;
        case PARAM_TYPE_FLOAT2:
            m_ownTable->setFloat2(row, kDefaults[row][0], kDefaults[row][1]);
            break;
        case PARAM_TYPE_FLOAT3:
            m_ownTable->setFloat3(row, kDefaults[row][0], kDefaults[row][1], kDefaults[row][2]);
            break;
        // Reached by the FLOAT4 rows. A wider type added to kGrassRows would need its own case,
        // since only four floats are written here.
        default:
            m_ownTable->setVector4(row, kDefaults[row]);
            break;
        }
    }
}

// ---- the wind block ----

void CGrassShader::setWindBlock(const S_WIND_BLOCK& block) {
    // The lock exists only once prepareTextureSlots() has created it, and a shader without a
    // system never gets one; the block is then written without locking.
    if (m_windLock != nullptr)
        m_windLock->enter();
    m_windBlock = block;
    // Raised after the copy and inside the lock, so an apply() that sees the flag and then takes
    // the lock finds a complete block.
    m_windPending.store(1);
    if (m_windLock != nullptr)
        m_windLock->leave();
}

void CGrassShader::updateWindBlock(float strength, const Vector4& direction, float dt) {
    if (m_windLock != nullptr)
        m_windLock->enter();
    // Power, amplitude and both phase speeds scale with the square root of the strength, so
    // strength 4 acts as 2. Negative strength counts as 0, which avoids a NaN that would stay in
    // the phases.
    const float s = std::sqrt(std::max(strength, 0.0f));
    std::memcpy(m_windBlock.direction, direction.raw(), sizeof m_windBlock.direction);
    m_windBlock.power = s;
    // Elements 0 and 3 are not touched and keep what setWindBlock stored.
    m_windBlock.attribute[1] = m_windBlock.attributeYSource;
    m_windBlock.attribute[2] = s * m_windBlock.amplitudeFactor;
    // The phase is accumulated step by step, so a change in strength alters its speed without
    // making it jump. From phase 6.2 with s = 2, phaseSpeed 1.5 and dt 0.1 it reaches 6.5 and
    // wraps to about 0.217.
    m_windBlock.phase = wrapTurn(m_windBlock.phase + s * m_windBlock.phaseSpeed * dt);
    m_windBlock.oscPhase = wrapTurn(m_windBlock.oscPhase + s * m_windBlock.oscSpeed * dt);
    m_windPending.store(1);
    if (m_windLock != nullptr)
        m_windLock->leave();
}

// Expects the caller to hold the wind lock, and leaves the pending flag for apply() to clear.
void CGrassShader::applyWindBlock() {
    const S_WIND_BLOCK& b = m_windBlock;
    setWindPower(b.power);
    setWindDirection(Vector4(b.direction[0], b.direction[1], b.direction[2], b.direction[3]));
    setAttribute(Vector4(b.attribute[0], b.attribute[1], b.attribute[2], b.attribute[3]));
    setPhase(b.phase);
    setOscPhase(b.oscPhase);
}

// ---- selections and resources ----

void CGrassShader::setAutoCameraValues(bool eye, bool farClip, bool nearClip) {
    m_autoEye = eye ? 1 : 0;
    m_autoFar = farClip ? 1 : 0;
    m_autoNear = nearClip ? 1 : 0;
}

void CGrassShader::setBoundResource(CDX11Buffer* buffer) { replaceReference(m_boundResource, buffer); }

void CGrassShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* texture, CResource* owner) {
    for (uint32_t n = 0; n < 2; ++n) {
        if (usageKind != kExtraTextureKinds[n])
            continue;
        // The texture pointer is stored as it is; the owner slot is what carries the reference,
        // released in the destructor.
        m_extraTextures[n] = texture;
        replaceReference(m_extraOwners[n], owner);
    }
}

bool CGrassShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Adds to the base comparison: the first comparedSetWords() words must match too, or the sets
    // count as different.
    for (uint32_t word = 0; word < comparedSetWords(); ++word)
        if (readParameterSetWord(a, word) != readParameterSetWord(b, word))
            return false;
    return true;
}

bool CGrassShader::prepareDummyTable() {
    // Makes repeated preparation harmless: the table is found or created once and its count taken
    // once.
    if (m_dummyTable != nullptr)
        return true;
    for (CShaderParamBlock* table : m_stageTables)
        if (table != nullptr && table->description == &kDummy)
            m_dummyTable = table;
    if (m_dummyTable != nullptr) {
        // The table found belongs to a stage slot, so the shader adds a count to balance the one
        // its destructor drops.
        ++m_dummyTable->referenceCount;
        return true;
    }
    CShaderParamBlock* table = CShaderParamBlock::create(m_allocator, &kDummy, kDummyExtraBytes);
    if (table == nullptr)
        return false;
    if (!attachStageTable(table)) {
        // Nothing else refers to the new table when attaching fails, so it has to be destroyed
        // here.
        CShaderParamBlock::destroy(table);
        return false;
    }
    // The creation's count becomes the shader's own; the stage slot holds the other.
    m_dummyTable = table;
    return true;
}

bool CGrassShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // Runs after the base call and overwrites every grass row, so values set before preparation
    // are lost, and preparing again resets them.
    setDefaultParameters();
    if (!prepareDummyTable())
        return false;
    // Having no system is accepted and leaves the lock null, but a failed creation makes the whole
    // preparation fail.
    if (m_windLock == nullptr && getSystem() != nullptr) {
        m_windLock = createCriticalSection(getSystem());
        if (m_windLock == nullptr)
            return false;
    }
    return true;
}

void CGrassShader::apply() {
    // Kept in a local so that entering and leaving the lock stay paired, even if a writer raises
    // the flag in between. Such a late block simply waits for the next apply().
    const bool pending = m_windPending.load() != 0;
    if (pending) {
        if (m_windLock != nullptr)
            m_windLock->enter();
        applyWindBlock();
    }
    const S_SHADER_STATE_TABLE* state = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
    const S_CAMERA* camera = state != nullptr ? state->camera : nullptr;
    if ((m_autoEye | m_autoFar | m_autoNear) != 0 && camera != nullptr) {
        if (m_autoEye != 0)
            setEyePosition(camera->eye);
        if (m_autoFar != 0) {
            // Begin and end both receive the far plane, so an automatic far clip replaces any
            // range set by hand with a single distance.
            setFarClipBegin(camera->farPlane);
            setFarClipEnd(camera->farPlane);
        }
        if (m_autoNear != 0)
            setNearClip(camera->nearPlane);
        updateWindCaches();
    }
    // The commit precedes the technique refresh and the read of m_workingSet further down, so both
    // work with the edited words.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    if (m_file != nullptr && m_context != nullptr) {
        for (uint32_t n = 0; n < 2; ++n) {
            // Looked up on every apply() by usage kind; a shader file without a register for that
            // kind is skipped.
            const uint32_t slot = m_file->findRegisterSlot(SHADER_STAGE_VERTEX, int16_t(kExtraTextureKinds[n]));
            if (slot != CShaderFile::kNoRegisterSlot)
                m_context->setTexture(SHADER_STAGE_VERTEX, slot, m_extraTextures[n]);
        }
        // The size check guards the read below: a parameter set shorter than kSetWords words may
        // not contain the buffer word.
        if (m_selections[6] >= 0 && parameterSetBytes() >= 4 * kSetWords) {
            const int32_t word = readParameterSetWord(m_workingSet, kBoundBufferWord);
            // The word itself is the slot number, so 5 binds the buffer at slot 5, while -1 or 256
            // leaves it unbound.
            if (word >= 0 && word <= 0xFF)
                m_context->setShaderResourceBuffer(SHADER_STAGE_VERTEX, uint32_t(word), m_boundResource);
        }
    }
    // The wind lock is still held here if a block was pending, so a writer waits until this call
    // returns.
    CShader::apply();
    if (pending) {
        // Cleared before the lock is released. A writer waiting on the lock raises the flag again
        // afterwards; clearing it later could wipe out that new block's flag.
        m_windPending.store(0);
        if (m_windLock != nullptr)
            m_windLock->leave();
    }
}

} // namespace vxgl
