// The pattern map, shadow bias and ambient-occlusion accessories and the pattern projections.
#include "vxgl/accessory/MaterialMapAccessories.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

namespace {

// Feeds pattern map, depth bias and occlusion settings to shaders, and builds the two matrices
// that project a pattern. The pattern and occlusion accessories add rows to the parameter chain
// and fill them from onAttach on. The shadow bias accessory works on the shader's shadow mapper
// instead: begin overrides the bias and end puts the saved one back, so the two calls must be
// paired. The two fPtnPlSub elements of four floats hold the eight pattern factors.
const S_PARAM_ROW_DESC kPatternRows[] = {
    {"mW2Pt", kRowBoth, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"fPtn", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"fPtnPlSub", kRowPixel, PARAM_TYPE_FLOAT4, 2, 0},
    {"fPtn1", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
};

// Indexed by flag bit: row i is used when bit i of m_flags is set. The order must also match the
// order in which onAttach tests the flags.
const S_PARAM_ROW_DESC kOcclusionRows[] = {
    {"fOccScaler", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"fDiffuseOcclusion", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"fOccAlbScl", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
};

// Accessories take this source in their constructor, so replacing it affects those built
// afterwards, while existing ones keep the source they hold.
CShadowBiasSource* g_biasSource = nullptr;

// Values are copied in storage order, four to a row. The matrices below use row vectors, so
// translations sit in the last four values.
Matrix4 rowsOf(const float (&r)[16]) {
    Matrix4 m;
    std::copy_n(r, 16, m.raw());
    return m;
}

} // namespace

// ---- pattern map ----

const S_PARAM_SET_DESC* CPatternMapAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 4, kPatternRows);
}

bool CPatternMapAccessory::onAttach(CShader* shader) {
    // Both arrays are reset before they are bound, so a fresh attach starts from an identity
    // transform and zero factors rather than values from earlier use.
    m_worldToPattern = Matrix4::identity();
    std::fill_n(m_factors, 8, 0.0f);
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        const uint32_t f = m_declaration.firstRow;
        // The 64 bytes are the sixteen floats of the matrix, bound in place from the member.
        table->bindArraySource(f + ROW_WORLD_TO_PATTERN, m_worldToPattern.raw(), 64);
        table->setFloat(f + ROW_PATTERN, 1.0f);
        table->bindArraySource(f + ROW_FACTORS, m_factors, sizeof(m_factors));
    }
    return true;
}

void CPatternMapAccessory::setPatternFactors(CShader* shader, const float factors[8]) {
    // Unchanged factors return here, which avoids marking the row dirty again. The caller must
    // supply eight readable floats.
    if (std::equal(factors, factors + 8, m_factors))
        return;
    std::copy_n(factors, 8, m_factors);
    if (CShaderParamBlock* table = accessoryTable(shader))
        table->markRangeDirty(m_declaration.firstRow + ROW_FACTORS, 0, 2);
}

void CPatternMapAccessory::applyTextures(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    // The first two factors are repeated in their own row while the array row is still dirty. This
    // has to run before that dirty mark is cleared, or the copy would keep its old values.
    if (table->isUsed(f + ROW_FIRST_FACTORS) && table->isDirty(f + ROW_FACTORS))
        table->setFloat2(f + ROW_FIRST_FACTORS, m_factors[0], m_factors[1]);
    const int32_t entry = usageEntry(shader, kUsagePattern);
    if (entry >= 0)
        shader->setPixelTextureEntry(uint32_t(entry), m_texture.binding);
}

void CPatternMapAccessory::onTextureSlotsRegistered(CShader* shader) {
    const S_TEXTURE_SLOT_BLOCK* slots = shader != nullptr ? shader->getTextureBlock() : nullptr;
    if (slots == nullptr)
        return;
    for (uint32_t i = 0; i < slots->entryCount; ++i) {
        const S_TEXTURE_SLOT_ENTRY& entry = slots->entries()[i];
        // The first matching slot wins. If none matches, m_patternSlot keeps its previous value.
        if (entry.firstCode == int16_t(kUsagePattern)) {
            m_patternSlot = uint32_t(entry.slot);
            return;
        }
    }
}

void CPatternMapAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    if (kind == int32_t(kUsagePattern))
        m_texture.take(texture, binding);
}

CShaderAccessory* CPatternMapAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                         const CShaderFile*) {
    // The option merely has to be present; its value is not read here. A null result tells the
    // caller that no accessory was built in the memory.
    if (memory == nullptr || !hasAccessoryOption(record, "MapType"))
        return nullptr;
    return new (memory) CPatternMapAccessory();
}

void registerPatternMapAccessoryCreator() {
    static CPatternMapAccessoryCreator creator;
    (void)creator;
}

// Projects along a direction onto the z = 0 plane of m's space, then scales and shifts the result
// to texture coordinates. Neither size may be zero, nor may the transformed direction have a zero
// z, since all three are divisors.
void buildPatternProjection(Matrix4* out, const Vector4& direction, const Matrix4& m, float sizeU, float sizeV,
                            float offsetU, float offsetV) {
    Vector4 v;
    Matrix4::transformVector4(&v, m, direction);
    const float sign = v[2] < 0.0f ? -1.0f : 1.0f;
    // Shears x and y by z so that points along the direction share one coordinate. With v = (1, 0,
    // 2), the point (1, 0, 2) gives x = -1 + 2 * 0.5 = 0, the same as the origin. The sign turns
    // depth positive along the direction.
    const Matrix4 s = rowsOf({-1, 0, 0, 0, 0, -1, 0, 0, v[0] / v[2], v[1] / v[2], sign, 0, 0, 0, 0, 1});
    // The added 0.5 centres the pattern. With sizeU 4 and no offset, x = 2 on the plane is
    // mirrored to -2 and lands at u = 0, while x = -2 lands at u = 1.
    const Matrix4 t = rowsOf({1 / sizeU, 0, 0, 0, 0, 1 / sizeV, 0, 0, 0, 0, 1, 0, offsetU + 0.5f, offsetV + 0.5f, 0, 1});
    Matrix4 ms;
    Matrix4::multiply(&ms, m, s);
    Matrix4::multiply(out, ms, t);
}

// Perspective counterpart of buildPatternProjection, with the rays starting at the source
// position. The source array needs at least sixteen floats, because element 15 is read as the
// square of the far distance.
void buildPerspectivePatternProjection(Matrix4* out, const float* source, const Matrix4& m, float sizeU, float sizeV,
                                       float offsetU, float offsetV) {
    Vector4 v;
    Matrix4::transformVector4(&v, m, Vector4(source[0], source[1], source[2], source[3]));
    const float d = v[2];
    // The far distance takes the sign of d, so both lie on the same side. It must differ from d,
    // because r - d is a divisor below.
    const float r = d < 0.0f ? -std::sqrt(source[15]) : std::sqrt(source[15]);
    // Moves the source position to the origin and leaves points on the z = 0 plane at depth d.
    const Matrix4 s = rowsOf({-1, 0, 0, 0, 0, -1, 0, 0, v[0] / d, v[1] / d, -1, 0, 0, 0, d, 1});
    const Matrix4 f =
        rowsOf({2 * d / sizeU, 0, 0, 0, 0, 2 * d / sizeV, 0, 0, 0, 0, r / (r - d), 1, 0, 0, r * d / (d - r), 0});
    const Matrix4 g = rowsOf({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, offsetU + 0.5f, offsetV + 0.5f, 0, 1});
    Matrix4 ms;
    Matrix4 msf;
    Matrix4::multiply(&ms, m, s);
    Matrix4::multiply(&msf, ms, f);
    Matrix4::multiply(out, msf, g);
}

// ---- shadow bias ----

CShadowBiasSource* CShadowBiasSource::create(IMemoryAllocator* allocator) {
    // On success the caller owns the one initial reference; a failed allocation yields null.
    void* memory = allocateParameterObject(allocator, sizeof(CShadowBiasSource));
    if (memory == nullptr)
        return nullptr;
    auto* source = new (memory) CShadowBiasSource();
    source->m_allocator = allocator;
    // Relaxed order is enough because no other thread can see the object yet.
    source->m_refCount.store(1, std::memory_order_relaxed);
    return source;
}

void CShadowBiasSource::destroySelf() {
    // Read before the destructor runs, since members may not be used after it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CShadowBiasSource();
    if (allocator != nullptr)
        allocator->free(this);
}

void setShadowBiasSource(CShadowBiasSource* source) {
    replaceReference(g_biasSource, source);
}

CShadowBiasSource* getShadowBiasSource() { return g_biasSource; }

CShadowMapper* getShaderShadowMapper(CShader* shader) {
    // This test guards the static_cast below, which does no run-time check of its own.
    if (shader == nullptr || !shader->isShadowMapShader())
        return nullptr;
    return static_cast<CShadowMapShader*>(shader)->getMapper();
}

CShadowBiasAccessory::CShadowBiasAccessory() : m_source(g_biasSource) {
    // Holds its own reference, so the source outlives a later change of the global one. The
    // destructor gives it back.
    if (m_source != nullptr)
        m_source->addRef();
}

CShadowBiasAccessory::~CShadowBiasAccessory() {
    if (m_source != nullptr)
        m_source->release();
    m_source = nullptr;
}

// The shader must not be null; begin and end ensure this by first obtaining a mapper from it.
void CShadowBiasAccessory::recordBias(CShader* shader, CShadowMapper* mapper) {
    CDX11SynergisticGraphicsContext* context = shader->getContext();
    CShaderParamBlock* table = mapper->getParameterTable();
    // Nothing is sent to the context unless its record cache has depthBias set.
    if (context == nullptr || table == nullptr || !context->getRecordCache().depthBias)
        return;
    const float* row = rowFloats(table, 0);
    // The first value is doubled and the second passed unchanged: a row starting 0.001, 2 is sent
    // as 0.002, 2.
    context->setDepthBias(2.0f * row[0], row[1]);
}

bool CShadowBiasAccessory::begin(CShader* shader) {
    CShadowMapper* mapper = getShaderShadowMapper(shader);
    if (mapper == nullptr)
        return true;
    // All three values are saved before the override, because end needs them to restore the
    // mapper.
    m_savedBias = mapper->getDepthBias();
    m_savedSlope = mapper->getSlopeBias();
    m_savedThird = mapper->getThirdBias();
    // Without a source the mapper keeps its own depth and slope values, but its third value is
    // still replaced by -1.
    const float bias = m_source != nullptr ? m_source->depthBias : m_savedBias;
    const float slope = m_source != nullptr ? m_source->slopeBias : m_savedSlope;
    mapper->setBias(bias, -1.0f, slope);
    recordBias(shader, mapper);
    return true;
}

void CShadowBiasAccessory::end(CShader* shader) {
    CShadowMapper* mapper = getShaderShadowMapper(shader);
    if (mapper == nullptr)
        return;
    // A negative third value is restored as exactly -1: -0.5 comes back as -1, while 0.25 comes
    // back unchanged.
    mapper->setBias(m_savedBias, m_savedThird < 0.0f ? -1.0f : m_savedThird, m_savedSlope);
    recordBias(shader, mapper);
}

CShaderAccessory* CShadowBiasAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                         const CShaderFile*) {
    return memory != nullptr ? new (memory) CShadowBiasAccessory() : nullptr;
}

void registerShadowBiasAccessoryCreator() {
    static CShadowBiasAccessoryCreator creator;
    (void)creator;
}

// ---- ambient occlusion ----

uint16_t CAmbientOcclusionAccessory::flagsOf(const S_SHADER_ACCESSORY_RECORD* record) {
    uint16_t flags = 0;
    if (accessoryOption(record, "Scaler", 0) != 0)
        flags |= kScaler;
    // Either option enables the row, but just the value 2 counts; 1 leaves the flag clear.
    if (accessoryOption(record, "DiffuseOcclusionMain", 0) == 2 || accessoryOption(record, "DiffuseOcclusionSub", 0) == 2)
        flags |= kDiffuseOcclusion;
    if (accessoryOption(record, "ApplyType", 0) == 1)
        flags |= kAlbedoScale;
    return flags;
}

uint16_t CAmbientOcclusionAccessory::packKindOf(const S_SHADER_ACCESSORY_RECORD* record) {
    const int32_t pack = accessoryOption(record, "Pack", -1);
    // A missing option and an explicit -1 both become 5; other values pass through, so 2 stays 2.
    return uint16_t(pack == -1 ? 5 : pack);
}

// Counts the low three bits, one per possible row: flags 5 (binary 101) give 2.
uint32_t CAmbientOcclusionAccessory::rowCountOf(uint16_t flags) { return uint32_t(std::popcount(uint32_t(flags & 7))); }

const S_PARAM_SET_DESC* CAmbientOcclusionAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    uint32_t n = 0;
    for (uint32_t bit = 0; bit < 3; ++bit) {
        // Enabled rows are packed without gaps. Flags 5 put fOccScaler at index 0 and fOccAlbScl
        // at index 1, so a row's position depends on the flags before it.
        if ((m_flags & (1u << bit)) != 0)
            m_rows[n++] = kOcclusionRows[bit];
    }
    // With no rows enabled the incoming chain is handed back untouched and no declaration is made.
    if (n == 0)
        return chain;
    return chainRows(m_declaration, chain, n, m_rows);
}

bool CAmbientOcclusionAccessory::onAttach(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr || rowCountOf(m_flags) == 0)
        return true;
    // The index advances past enabled rows alone, repeating the packing of
    // chainParameterDescription. With flags 5 the scaler goes to firstRow and the albedo scale to
    // firstRow + 1.
    uint32_t row = m_declaration.firstRow;
    if ((m_flags & kScaler) != 0)
        table->setFloat(row++, 1.0f);
    if ((m_flags & kDiffuseOcclusion) != 0)
        table->setFloat2(row++, 0.0f, 0.0f);
    if ((m_flags & kAlbedoScale) != 0)
        table->setFloat(row, 0.0f);
    return true;
}

CShaderAccessory* CAmbientOcclusionAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                               const CShaderFile*) {
    return memory != nullptr ? new (memory) CAmbientOcclusionAccessory(record) : nullptr;
}

void registerAmbientOcclusionAccessoryCreator() {
    static CAmbientOcclusionAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
