// The indexed ramp accessory, its shared parameter object and its creator.
#include "vxgl/accessory/IndexedRampAccessory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/math/LightDirection.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {

// Feeds the parameter rows and textures of shaders that shade through an indexed ramp. The creator
// sizes and builds an accessory from its shader record; the accessory chains its rows onto the
// shader's, fills in defaults on attach, and refreshes textures, ramp height, rim light, mask
// scroll and hair highlight in applyTextures. Tunable values come from a reference-counted
// parameter object that an accessory takes from g_installedRamp when it is constructed, so the
// object must be installed first. Two packed blocks live in the accessory's own arrays, are bound
// to the table at attach, and are marked dirty after direct writes.
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = 180.0f / kPi;
constexpr float kRadians = kPi / 180.0f;

// Row order is a contract: onAttach writes by literal offset from the first row. The hair rows,
// from rampHHIndex (19) on, come last so that the plain variant can declare just a prefix of this
// table. The rows whose second field is 0 are inputs that applyRimLight and applyHairHighlight
// read back on the CPU.
const S_PARAM_ROW_DESC kRampRows[CIndexedRampAccessory::kHairHighlightRows] = {
    {"spScale", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"rampIndex", kRowPixel, PARAM_TYPE_INT, 0, 0},
    {"rampTexHeight", kRowPixel, PARAM_TYPE_INT, 0, 0},
    {"maskRotCS", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"maskScale", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"maskFade", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"maskUVOst", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"indexedRampMode", kRowPixel, PARAM_TYPE_INT, 0, 0},
    {"rampCoeAdj", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"IRDFade", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"occThresForIRShadow", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"IRShadowFade", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"IRLocalLightParam", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"rampCoordRange", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"IRAFade", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"rampRimPackedParams", kRowPixel, PARAM_TYPE_FLOAT4, 2, 0},
    {"rampCoordScaler", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"rampRimThres", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"rampRimColorAdj", 0, PARAM_TYPE_FLOAT3, 0, 0},
    {"rampHHIndex", kRowPixel, PARAM_TYPE_INT, 0, 0},
    {"rampHHPkPrms", kRowPixel, PARAM_TYPE_FLOAT3, 5, 0},
    {"rampHHLtDir", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"rampHHScalerAdj", 0, PARAM_TYPE_FLOAT3, 0, 0},
    {"rampHHDirAdj", 0, PARAM_TYPE_FLOAT4, 0, 0},
};

CIndexedRampParameter* g_installedRamp = nullptr;
// -1 means no override. Any other value goes into the mode row and also stands in for an accessory
// whose own mode is -1.
int32_t g_modeOverride = -1;

// The returned pointer addresses the key's entry, and callers read the value from element 1. A
// null record counts as a missing key.
const int32_t* option(const S_SHADER_ACCESSORY_RECORD* record, const char* key) {
    return record != nullptr ? findShaderParameter(record, key) : nullptr;
}

// The creator's size, row count and construct calls all decide by this one test, so the memory
// asked for matches the class built in it.
bool hairHighlightRequested(const S_SHADER_ACCESSORY_RECORD* record) {
    const int32_t* hair = option(record, "HairHighlight");
    return hair != nullptr && hair[1] != 0;
}

} // namespace

// ---- the shared parameter object ----

CIndexedRampParameter* CIndexedRampParameter::create(IMemoryAllocator* allocator) {
    void* memory = allocateParameterObject(allocator, sizeof(CIndexedRampParameter));
    if (memory == nullptr)
        return nullptr;
    auto* parameter = new (memory) CIndexedRampParameter();
    parameter->m_allocator = allocator;
    // The new object starts with one reference, which belongs to the caller.
    parameter->m_refCount.store(1, std::memory_order_relaxed);
    return parameter;
}

void CIndexedRampParameter::destroySelf() {
    // The allocator is copied out first because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CIndexedRampParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

void CIndexedRampParameter::getRimBlock(float out[kRimFloats]) const { std::copy_n(m_rim, kRimFloats, out); }
void CIndexedRampParameter::getHairRimBlock(float out[kRimFloats]) const {
    std::copy_n(m_hairRim, kRimFloats, out);
}
void CIndexedRampParameter::getHairHighlightBlock(float out[kHairHighlightFloats]) const {
    std::copy_n(m_hairHighlight, kHairHighlightFloats, out);
}
// The setters change only this object. The packed rows follow when an accessory next runs
// applyTextures.
void CIndexedRampParameter::setRimBlock(const float values[kRimFloats]) { std::copy_n(values, kRimFloats, m_rim); }
void CIndexedRampParameter::setHairRimBlock(const float values[kRimFloats]) {
    std::copy_n(values, kRimFloats, m_hairRim);
}
void CIndexedRampParameter::setHairHighlightBlock(const float values[kHairHighlightFloats]) {
    std::copy_n(values, kHairHighlightFloats, m_hairHighlight);
}

// Accessories that already exist keep the object they took at construction; a new one reaches only
// those constructed later.
void setIndexedRampParameter(CIndexedRampParameter* parameter) {
    replaceReference(g_installedRamp, parameter);
}

CIndexedRampParameter* getIndexedRampParameter() { return g_installedRamp; }
void setIndexedRampModeOverride(int32_t mode) { g_modeOverride = mode; }
int32_t getIndexedRampModeOverride() { return g_modeOverride; }

// ---- the accessory ----

CIndexedRampAccessory::CIndexedRampAccessory() : m_parameter(g_installedRamp) {
    if (m_parameter != nullptr)
        m_parameter->addRef();
}

CIndexedRampAccessory::~CIndexedRampAccessory() {
    m_ramp.drop();
    m_aux.drop();
    if (m_parameter != nullptr)
        m_parameter->release();
    m_parameter = nullptr;
}

// Mode is mandatory, and its absence returns false before any member changes. The other options
// keep their initial values when the record leaves them out.
bool CIndexedRampAccessory::readOptions(const S_SHADER_ACCESSORY_RECORD* record) {
    const int32_t* mode = option(record, "Mode");
    if (mode == nullptr)
        return false;
    m_mode = mode[1];
    if (const int32_t* hair = option(record, "HairHighlight"))
        m_hairHighlight = hair[1];
    if (const int32_t* rim = option(record, "RimLightEffect"))
        m_rimLightEffect = rim[1];
    if (const int32_t* scroll = option(record, "AdditionalMaskUVAnimation"))
        m_maskUVAnimation = scroll[1];
    return true;
}

// Both variants share the leading rows, so an offset from m_declaration.firstRow means the same
// row in either.
const S_PARAM_SET_DESC* CIndexedRampAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, isHairHighlightVariant() ? kHairHighlightRows : kPlainRows, kRampRows);
}

// Must run after chainParameterDescription, since every offset below counts from the declared
// first row. Returns false when there is no table or a packed block cannot be bound.
bool CIndexedRampAccessory::onAttach(CShader* shader) {
    CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr;
    if (table == nullptr)
        return false;
    const uint32_t f = m_declaration.firstRow;
    table->setFloat2(f + 0, 10.0f, 0.1f);
    table->setInt(f + 1, 0);
    table->setInt(f + 2, m_rampTextureHeight);
    table->setFloat2(f + 3, 0.70710677f, 0.70710677f);
    table->setFloat(f + 4, 20.0f);
    table->setFloat(f + 5, 0.0f);
    table->setFloat2(f + 6, 0.0f, 0.0f);
    // Without an override the mode row is left untouched here.
    if (g_modeOverride != -1)
        table->setInt(f + 7, g_modeOverride);
    table->setFloat2(f + 8, 0.0f, 0.0f);
    table->setFloat(f + 9, 1.0f);
    table->setFloat(f + 10, 1.0f);
    table->setFloat(f + 11, 1.0f);
    table->setFloat2(f + 12, 0.0f, 1.0f);
    table->setFloat2(f + 13, 0.0f, 1.0f);
    table->setFloat(f + 14, 1.0f);
    table->setFloat2(f + 16, 1.0f, 0.0f);
    table->setFloat(f + 17, 1.0f);
    table->setFloat3(f + 18, 1.0f, 1.0f, 1.0f);
    bool bound = table->bindBufferSource(f + ROW_RIM_PACKED, m_rimPacked, sizeof(m_rimPacked));
    if (isHairHighlightVariant()) {
        table->setInt(f + 19, 0);
        table->setFloat3(f + 21, 0.0f, 0.0f, 0.0f);
        table->setFloat3(f + 22, 1.0f, 1.0f, 1.0f);
        const float dirAdj[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        table->setVector4(f + 23, dirAdj);
        // Five float3 values: an identity 3x3 rotation, a scale of one, and a last triple of
        // zeros. This is the layout applyHairHighlight writes later.
        const float start[15] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
        std::copy_n(start, 15, m_hairStorage);
        // The bind stands before && so that it is still attempted when the rim block failed.
        bound = table->bindBufferSource(f + ROW_HH_PACKED, m_hairStorage, 15 * sizeof(float)) && bound;
    }
    return bound;
}

// A hair highlight texture is ignored unless m_hairTexture points at a holder for it; other kinds
// are ignored too.
void CIndexedRampAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    if (kind == kRampKind)
        m_ramp.take(texture, binding);
    else if (kind == kAuxKind)
        m_aux.take(texture, binding);
    else if (kind == kHairHighlightKind && m_hairTexture != nullptr)
        m_hairTexture->take(texture, binding);
}

// The accessory's own mode wins unless it is -1. With both at -1 the result is -1, which keeps the
// rim and hair steps off because they need at least 3.
int32_t CIndexedRampAccessory::effectiveMode() const {
    return m_mode == -1 ? g_modeOverride : m_mode;
}

void CIndexedRampAccessory::applyTextures(CShader* shader) {
    CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr;
    if (table == nullptr)
        return;
    // The height of whatever the material binds at a ramp slot, unless the accessory holds one.
    if (const S_TEXTURE_SLOT_BLOCK* block = shader->getTextureBlock()) {
        const S_TEXTURE_SLOT_ENTRY* entries = block->entries();
        for (uint32_t i = 0; i < block->entryCount; ++i) {
            // Entries for other usages, or with a slot outside the pixel texture range, cannot be
            // used to index getPixelTexture.
            if (entries[i].firstCode != kRampKind || entries[i].slot < 0 ||
                entries[i].slot >= int32_t(CShader::kPixelTextureSlots))
                continue;
            const S_TEXTURE_DATA* bound = shader->getPixelTexture(uint32_t(entries[i].slot));
            // The unchanged marker is not a real texture, so its height must not be taken. If
            // several slots match, the last usable one decides.
            if (bound != nullptr && bound != CShader::unchangedTexture())
                m_rampTextureHeight = bound->height;
        }
    }
    const int32_t rampEntry = usageEntry(shader, kRampKind);
    if (rampEntry >= 0)
        shader->setPixelTextureEntry(uint32_t(rampEntry), m_ramp.binding);
    // Runs after the slot scan so that the accessory's own ramp overrides the height found there.
    if (m_ramp.binding != nullptr)
        m_rampTextureHeight = m_ramp.binding->height;
    const int32_t auxEntry = usageEntry(shader, kAuxKind);
    if (auxEntry >= 0)
        shader->setPixelTextureEntry(uint32_t(auxEntry), m_aux.binding);
    if (m_hairTexture != nullptr) {
        const int32_t hairEntry = usageEntry(shader, kHairHighlightKind);
        if (hairEntry >= 0)
            shader->setPixelTextureEntry(uint32_t(hairEntry), m_hairTexture->binding);
    }

    const uint32_t f = m_declaration.firstRow;
    table->setInt(f + ROW_TEX_HEIGHT, m_rampTextureHeight);
    if (g_modeOverride != -1)
        table->setInt(f + ROW_MODE, g_modeOverride);
    applyRimLight(shader, table);
    applyMaskScroll(shader, table);
    if (isHairHighlightVariant())
        applyHairHighlight(table);
}

// Derives the rim direction and colour and packs them into the bound block. The early returns
// leave the previous contents in place.
void CIndexedRampAccessory::applyRimLight(CShader* shader, CShaderParamBlock* table) {
    const int32_t mode = effectiveMode();
    if (mode < 3 || m_rimLightEffect == 0)
        return;
    float s[3];
    // Modes 4 and 5 use the parameter object's fixed direction. Mode 3, higher modes, or a missing
    // object use the vector from the camera's target to its eye.
    if ((mode == 4 || mode == 5) && m_parameter != nullptr) {
        std::copy_n(m_parameter->fixedLightDirection(), 3, s);
    } else {
        const S_CAMERA* camera = accessoryCamera(shader);
        if (camera == nullptr)
            return;
        for (int i = 0; i < 3; ++i)
            s[i] = camera->eye[i] - camera->target[i];
    }
    const float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Written as a negated comparison so that a NaN length is rejected along with zero.
    if (!(length > 0.0f))
        return;
    for (float& c : s)
        c /= length;
    // These are the angles, in degrees, of the vector opposite to s. For s = (0, 0, 1) the
    // elevation is 0 and the azimuth goes from 0 to 180; an azimuth of 90 becomes -90. The result
    // stays within -180 to 180.
    const float elevation = -std::asin(std::clamp(s[1], -1.0f, 1.0f)) * kDegrees;
    float azimuth = std::atan2(s[0], s[2]) * kDegrees;
    azimuth = azimuth > 0.0f ? azimuth - 180.0f : azimuth + 180.0f;

    // Without a parameter object the block stays zero: no angle offsets, and a black rim colour.
    float block[CIndexedRampParameter::kRimFloats] = {};
    if (m_parameter != nullptr) {
        if (m_hairHighlight != 0)
            m_parameter->getHairRimBlock(block);
        else
            m_parameter->getRimBlock(block);
    }
    Vector4 d(0.0f, 0.0f, 0.0f, 0.0f);
    lightDirectionFromAngles(d, azimuth + block[1], elevation + block[0]);
    const float* q = rowFloats(table, m_declaration.firstRow + ROW_RIM_COLOR_ADJ);
    // First vector: direction, with block[3] in w. Second: colour times the shader's colour
    // adjustment, with block[2] in w.
    const float packed[2][4] = {{d[0], d[1], d[2], block[3]},
                                {block[4] * q[0], block[5] * q[1], block[6] * q[2], block[2]}};
    std::memcpy(m_rimPacked, packed, sizeof(m_rimPacked));
    // The memcpy bypasses the table's setters, so both vectors have to be reported as changed by
    // hand.
    table->markRangeDirty(m_declaration.firstRow + ROW_RIM_PACKED, 0, 2);
}

// With no animation or no parameter object, the offset keeps the zeros from onAttach or whatever
// was last written.
void CIndexedRampAccessory::applyMaskScroll(CShader* shader, CShaderParamBlock* table) {
    if (m_maskUVAnimation == 0 || m_parameter == nullptr)
        return;
    const float* speed = m_parameter->maskScrollSpeed();
    table->setFloat2(m_declaration.firstRow + ROW_MASK_UV_OFFSET, timerFraction(shader, speed[0]),
                     timerFraction(shader, speed[1]));
}

// Builds a rotation from the light direction row, the parameter block p and the shader's own
// adjustments, then packs it with scale values. A missing parameter object leaves p at zero, so
// the scales come out as zero.
void CIndexedRampAccessory::applyHairHighlight(CShaderParamBlock* table) {
    if (effectiveMode() < 3 || m_hairHighlight == 0)
        return;
    float p[CIndexedRampParameter::kHairHighlightFloats] = {};
    if (m_parameter != nullptr)
        m_parameter->getHairHighlightBlock(p);
    const uint32_t f = m_declaration.firstRow;
    const float* light = rowFloats(table, f + ROW_HH_LIGHT_DIR);
    float h[3] = {-light[0], -light[1], -light[2]};
    const float length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    // onAttach leaves the light direction at zero, so the division must be skipped in that case.
    if (length > 0.0f) {
        for (float& c : h)
            c /= length;
    }
    const float* a = rowFloats(table, f + ROW_HH_DIR_ADJ);
    const float* k = rowFloats(table, f + ROW_HH_SCALER_ADJ);
    // p[5] and p[6] weight how far the light steers each angle; at 0 only the degree offsets
    // remain. For light (0, -1, 0), h is (0, 1, 0), asin gives pi/2 and the steering term is 0. A
    // horizontal light gives pi/2 times p[5].
    const float aboutX = (kPi / 2.0f - std::asin(std::clamp(h[1], -1.0f, 1.0f))) * p[5] + (a[0] + p[2]) * kRadians;
    const float aboutY = std::atan2(h[0], h[2]) * p[6] + (a[1] + p[3]) * kRadians;
    Matrix4 euler;
    Matrix4::setEulerAngles(&euler, Vector3(aboutX, aboutY, 0.0f));
    const float t = (a[2] + p[4]) * kRadians;
    // A rotation about Y by t, kept apart from the Euler angles and used as the left factor of the
    // product. Swapping the factors would change the result.
    const Matrix4 turn(Vector4(std::cos(t), 0.0f, -std::sin(t), 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
                       Vector4(std::sin(t), 0.0f, std::cos(t), 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    Matrix4 m;
    Matrix4::multiply(&m, turn, euler);
    float* out = m_hairStorage;
    for (int r = 0; r < 3; ++r) {
        // Only the 3x3 part is kept, row by row, filling the first three float3 values.
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = m.at(r, c);
    }
    out[9] = p[7] * k[0];
    out[10] = p[8] * k[1];
    out[11] = p[9] * k[2];
    out[12] = p[0];
    out[13] = p[1] * a[3];
    out[14] = 0.0f;
    table->markRangeDirty(f + ROW_HH_PACKED, 0, 5);
}

// ---- the creator ----

uint32_t CIndexedRampAccessoryCreator::getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const {
    return hairHighlightRequested(record) ? CIndexedRampAccessory::kHairHighlightRows
                                          : CIndexedRampAccessory::kPlainRows;
}

uint32_t CIndexedRampAccessoryCreator::getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const {
    return hairHighlightRequested(record) ? uint32_t(sizeof(CIndexedRampHairHighlightAccessory))
                                          : uint32_t(sizeof(CIndexedRampAccessory));
}

CShaderAccessory* CIndexedRampAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                          const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    CIndexedRampAccessory* accessory = hairHighlightRequested(record)
                                           ? new (memory) CIndexedRampHairHighlightAccessory()
                                           : new (memory) CIndexedRampAccessory();
    // A record without Mode yields no accessory, and the caller gets null.
    if (!accessory->readOptions(record)) {
        // Not made: the reference to the shared object goes with it.
        accessory->~CIndexedRampAccessory();
        return nullptr;
    }
    return accessory;
}

// The static creator is built on the first call and lives until exit, so repeated calls add
// nothing.
void registerIndexedRampAccessoryCreator() {
    static CIndexedRampAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
