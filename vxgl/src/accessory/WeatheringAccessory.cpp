// The weathering parameter, the two weathering accessory variants and their creator.
#include "vxgl/accessory/WeatheringAccessory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Turns one shared weathering parameter and the material's own rows into packed shader values for
// wetness, dirt and blending. A record's options choose the plain or the physically based variant,
// and the same options fix which rows are declared, bound and later written. Each accessory takes
// its own reference to the global parameter when it is built, so a global set afterwards reaches
// only accessories built after that. onAttach binds member arrays as row sources; applyTextures
// then refills those arrays and marks them dirty. The packed rows depend on onAttach having run
// first.
constexpr float kWeatherPi = 3.1415927f;
constexpr float kWeatherDegrees = kWeatherPi / 180.0f;

// Offsets from m_declaration.firstRow. These seven rows stand in the same order in both tables, so
// the shared code can address them directly. Rows after them sit at different offsets in each
// table and are reached through rows(), or by fixed numbers in code that serves one variant only.
enum Row : uint32_t { ROW_WET = 0, ROW_PACKED = 1, ROW_DIRT_FADE = 2, ROW_MASK_FADE = 3, ROW_PACKED_FADES = 4,
                      ROW_DIRT_TEXTURE = 5, ROW_DIRT_PARAMETERS = 6 };

// Order matters twice: the first seven entries must match Row, and rowCountOf declares only a
// leading part of the table, so an optional row can't be moved without changing the counts there.
// The packed fades here take 20 floats, five for each of four layers.
const S_PARAM_ROW_DESC kPlainRows[] = {
    {"wtWet", 0, PARAM_TYPE_FLOAT, 0, 0},
    {"wtPkPrms", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"wtDtFade", 0, PARAM_TYPE_FLOAT, 32, 0},
    {"wtDtMkFade", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"wtDtPkFdPrms", kRowPixel, PARAM_TYPE_FLOAT, 20, 0},
    {"wtDtPkTxPrms", kRowPixel, PARAM_TYPE_FLOAT, 11, 0},
    {"wtDtPrms", kRowPixel, PARAM_TYPE_FLOAT4, 16, 0},
    {"wtHSVAdj", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"wtTBPrms", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"wtAtCnPrms", 0, PARAM_TYPE_FLOAT, 8, 0},
};

// Same first seven rows as the plain table, but with 32 packed fades, eight for each of four
// layers. Offsets 7, 8 and 9 are written as plain numbers in attachVariant and applyBlend, so
// inserting a row before them means changing both.
const S_PARAM_ROW_DESC kPhysicallyBasedRows[] = {
    {"wtWet", 0, PARAM_TYPE_FLOAT, 0, 0},
    {"wtPkPrms", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"wtDtFade", 0, PARAM_TYPE_FLOAT, 32, 0},
    {"wtDtMkFade", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"wtDtPkFdPrms", kRowPixel, PARAM_TYPE_FLOAT, 32, 0},
    {"wtDtPkTxPrms", kRowPixel, PARAM_TYPE_FLOAT, 11, 0},
    {"wtDtPrms", kRowPixel, PARAM_TYPE_FLOAT4, 16, 0},
    {"wtBldPrms", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"wtBldPkPrms", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"fBW", kRowVertex, PARAM_TYPE_FLOAT4, 16, 0},
    {"wtHSVAdj", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"wtTBPrms", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"wtAtCnPrms", 0, PARAM_TYPE_FLOAT, 8, 0},
};

CWeatheringParameter* g_weathering = nullptr;

float saturateWeather(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Brings an angle back into -pi to pi by adding or taking away one turn at most, so the input must
// lie within three pi of zero. For example 3.5 becomes about -2.78.
float wrapAngle(float x) {
    if (x > kWeatherPi)
        x -= 2.0f * kWeatherPi;
    if (x < -kWeatherPi)
        x += 2.0f * kWeatherPi;
    return x;
}

} // namespace

// ---- parameter ----

CWeatheringParameter* CWeatheringParameter::create(IMemoryAllocator* allocator) {
    void* memory = allocateParameterObject(allocator, sizeof(CWeatheringParameter));
    if (memory == nullptr)
        return nullptr;
    auto* p = new (memory) CWeatheringParameter();
    p->m_allocator = allocator;
    p->m_refCount.store(1, std::memory_order_relaxed);
    return p;
}

void CWeatheringParameter::destroySelf() {
    // The allocator is read before the destructor runs, because the member can't be read once the
    // object is gone. A null allocator means the destructor still runs but no memory is given
    // back.
    IMemoryAllocator* allocator = m_allocator;
    this->~CWeatheringParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

void CWeatheringParameter::setDirtFade(const float fades[4]) { std::copy_n(fades, 4, m_dirtFade); }

void CWeatheringParameter::setDirtTextureScale(const float scale[4]) { std::copy_n(scale, 4, m_dirtTextureScale); }

void setWeatheringDirtTextureScale(CWeatheringParameter* parameter, const float scale[4]) {
    if (parameter != nullptr)
        parameter->setDirtTextureScale(scale);
}

void setWeatheringWetAmount(CWeatheringParameter* parameter, float amount, int32_t overrideMode) {
    if (parameter != nullptr)
        parameter->setWetAmount(amount, overrideMode);
}

// ---- options and globals ----

CWeatheringAccessory::S_OPTIONS CWeatheringAccessory::readOptions(const S_SHADER_ACCESSORY_RECORD* record) {
    // Apart from IsPB, where any nonzero value counts, the switches are on only for values above
    // zero, so a negative value reads as off. DirtMode stays a number because applyTextures treats
    // 0, 1 and other values differently.
    S_OPTIONS options;
    options.physicallyBased = accessoryOption(record, "IsPB", 1) != 0;
    options.dirtMode = accessoryOption(record, "DirtMode", 0);
    options.autoDirtControl = accessoryOption(record, "AutoDirtControl", 0) > 0;
    options.blendMode = accessoryOption(record, "BlendMode", 0) > 0;
    options.blendWeight = accessoryOption(record, "BlendWeight", 0) > 0;
    options.hsvAdjustment = accessoryOption(record, "HSVAdjustment", 0) > 0;
    return options;
}

// Rows can only be declared as an unbroken run from the start of the table, so the option whose
// row lies furthest down decides the count. With only hsvAdjustment set, the physically based
// variant declares 11 rows, and that includes the blend rows 7 to 9 although nothing writes them.
uint32_t CWeatheringAccessory::rowCountOf(const S_OPTIONS& o) {
    if (!o.physicallyBased)
        return o.autoDirtControl ? 10 : o.hsvAdjustment ? 8 : 7;
    return o.autoDirtControl ? 13 : o.hsvAdjustment ? 11 : o.blendWeight ? 10 : o.blendMode ? 9 : 7;
}

void CWeatheringAccessory::setGlobalParameter(CWeatheringParameter* parameter) {
    replaceReference(g_weathering, parameter);
}

CWeatheringParameter* CWeatheringAccessory::getGlobalParameter() { return g_weathering; }

void CWeatheringAccessory::registerCreator() {
    // A function-local static is built on the first call only, so calling this again doesn't make
    // a second creator.
    static CWeatheringAccessoryCreator creator;
    (void)creator;
}

// ---- computations ----

void CWeatheringAccessory::computeWetColour(const CWeatheringParameter& p, float materialWet, float out[3]) {
    // Override mode 1 takes the parameter's amount alone; in other modes the larger of the
    // parameter's and the material's amount wins. With amounts 0.3 and 0.6, mode 1 gives 0.3 and
    // the rest 0.6. The colour's fourth component then scales the result: 0.6 with 0.5 gives 0.3,
    // so a channel of 0.8 comes out as 0.24.
    const float w = p.getWetOverride() == 1 ? saturateWeather(p.getWetAmount()) : saturateWeather(std::max(p.getWetAmount(), materialWet));
    const float* colour = p.getWetColour();
    const float k = saturateWeather(w * colour[3]);
    for (int i = 0; i < 3; ++i)
        out[i] = saturateWeather(colour[i] * k);
}

// Fades dirt by where the camera stands around the object. The angles in c are in degrees, while
// angle is in radians. The result lands in out[0] or out[1] depending on the side being viewed,
// with the other set to zero; the last two components are passed through from m.
void CWeatheringAccessory::computeViewDirtFade(float angle, const float c[8], const float eye[3], const float target[3],
                                               const float reference[3], const float m[4], float out[4]) {
    const float v[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float yawView = std::atan2(v[0] / length, v[2] / length);
    // The reference direction is negated, so side is the signed angle from the opposite of that
    // direction. It decides which of the two outputs is used, while off, which has no sign, drives
    // the strength.
    const float yawReference = std::atan2(-reference[0], -reference[2]);
    const float side = wrapAngle(angle - yawReference);
    const float off = std::fabs(wrapAngle(angle - yawView));

    // c holds two pairs of angle and fade in either order, and they are sorted here so that a0 is
    // the smaller angle. For {60, 0.2, 20, 1} the pairs become 20 degrees with 1 and 60 degrees
    // with 0.2, and an off of 40 degrees then gives 0.6.
    const bool ordered = c[2] > c[0];
    const float a0 = (ordered ? c[0] : c[2]) * kWeatherDegrees;
    const float f0 = ordered ? c[1] : c[3];
    const float a1 = (ordered ? c[2] : c[0]) * kWeatherDegrees;
    const float f1 = ordered ? c[3] : c[1];
    float g;
    // Outside the two angles the fade stays flat at the nearer pair's value. Equal angles are
    // caught before the interpolation, which would otherwise divide zero by zero.
    if (a0 > off)
        g = f0;
    else if (off > a1)
        g = f1;
    else if (a1 == a0)
        g = f0;
    else
        g = f0 + (off - a0) * (f1 - f0) / (a1 - a0);
    g = saturateWeather(g);

    const float h = c[4] * kWeatherDegrees;
    const float l = c[5] * kWeatherDegrees;
    const float floor = saturateWeather(c[6]);
    bool second;
    // A positive h narrows the second side at both ends and a negative one widens it. With h at 10
    // degrees the second side runs from 10 to 170; with -10 it covers everything except -170 to
    // -10.
    if (h > 0.0f)
        second = h < side && side < kWeatherPi - h;
    else
        second = !(-kWeatherPi - h < side && side < h);

    float fade = 1.0f;
    // Adding h moves the far border between the two sides onto plus or minus pi, so both far-edge
    // tests below can compare against pi.
    const float t = wrapAngle(side + h);
    if (second) {
        // Near a border the fade climbs from 0 on the border to 1 at l inside it. With h 10, l 20
        // and side 15 degrees it is 1 - 15 / 20 = 0.25. The first side mirrors this, so both
        // outputs reach the same low value where they meet.
        if (h <= side && side <= h + l)
            fade = 1.0f - (h + l - side) / l;
        if (kWeatherPi - l <= t && t <= kWeatherPi)
            fade = 1.0f - (t - (kWeatherPi - l)) / l;
    } else {
        if (h - l <= side && side <= h)
            fade = 1.0f - (side - (h - l)) / l;
        if (-kWeatherPi <= t && t <= l - kWeatherPi)
            fade = 1.0f - ((l - kWeatherPi) - t) / l;
    }
    fade = saturateWeather(fade);
    // The border fade is squeezed into the range from floor to 1 and then caps the strength
    // instead of multiplying it. A fade of 0.25 with floor 0.2 gives 0.4, so a strength of 0.6
    // drops to 0.4 and one of 0.3 stays.
    g = std::min(g, (1.0f - floor) * fade + floor);
    out[0] = second ? 0.0f : g;
    out[1] = second ? g : 0.0f;
    out[2] = m[2];
    out[3] = m[3];
}

void CWeatheringAccessory::computeDirtTextureParameters(const CWeatheringParameter& p, const S_TEXTURE_DATA* dirt,
                                                        float out[11]) {
    // Defaults go in first so that each early return below leaves a complete set: a count of five,
    // channels numbered 0 to 4, and -1 for the sixth, meaning absent.
    const float defaults[7] = {5, 0, 1, 2, 3, 4, -1};
    std::copy_n(p.getDirtTextureScale(), 4, out);
    std::copy_n(defaults, 7, out + 4);
    const void* data = nullptr;
    uint32_t size = 0;
    if (dirt == nullptr || !findTextureAttribute(*dirt, kDirtAttribute, &data, &size) || size < 8)
        return;
    uint32_t words[2];
    std::memcpy(words, data, sizeof words);
    if ((words[0] & 1u) == 0)
        return;
    // Present channels are numbered without gaps in bit order. A mask with bits 0, 1 and 3 set
    // gives 0, 1, -1, 2, -1, -1 and a count of 3.
    int32_t n = 0;
    for (uint32_t b = 0; b < 6; ++b)
        out[5 + b] = (words[1] & (1u << b)) != 0 ? float(n++) : -1.0f;
    out[4] = float(n);
}

// ---- accessory ----

CWeatheringAccessory::CWeatheringAccessory(const S_OPTIONS& options, float* packed, uint32_t packedCount)
    : m_options(options), m_parameter(g_weathering), m_packed(packed), m_packedCount(packedCount) {
    // m_parameter was copied from the global without a count, so the reference is taken here and
    // given back in the destructor. The parameter therefore stays alive even if the global is
    // replaced while this accessory exists.
    if (m_parameter != nullptr)
        m_parameter->addRef();
    const float layer[4][4] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {0.5f, 0.5f, 1, 0}, {0, 0, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        for (uint32_t j = 0; j < 4; ++j)
            std::copy_n(layer[j], 4, m_dirtParameters[4 * i + j]);
    }
}

CWeatheringAccessory::~CWeatheringAccessory() {
    m_texture.drop();
    if (m_parameter != nullptr)
        m_parameter->release();
    m_parameter = nullptr;
}

const S_PARAM_SET_DESC* CWeatheringAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, rowCountOf(m_options),
                     m_options.physicallyBased ? kPhysicallyBasedRows : kPlainRows);
}

bool CWeatheringAccessory::onAttach(CShader* shader) {
    std::fill_n(m_packed, m_packedCount, 0.0f);
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return false;
    const uint32_t f = m_declaration.firstRow;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    table->setFloat(f + ROW_WET, 0.0f);
    table->setFloat3(f + ROW_PACKED, 0.0f, 0.0f, 0.0f);
    table->setVector4(f + ROW_MASK_FADE, zero);
    // The binds are joined with &&, so after the first failure the remaining ones are not tried
    // and the method returns false. The size of the packed fades comes from m_packedCount because
    // it differs between the variants.
    bool bound = table->bindArraySource(f + ROW_DIRT_FADE, m_dirtFade, sizeof(m_dirtFade)) &&
                 table->bindArraySource(f + ROW_PACKED_FADES, m_packed, 4 * m_packedCount) &&
                 table->bindArraySource(f + ROW_DIRT_TEXTURE, m_dirtTexture, sizeof(m_dirtTexture)) &&
                 table->bindArraySource(f + ROW_DIRT_PARAMETERS, m_dirtParameters, sizeof(m_dirtParameters));
    const S_ROWS r = rows();
    if (m_options.autoDirtControl) {
        table->setVector4(f + uint32_t(r.topBottom), zero);
        bound = bound && table->bindArraySource(f + uint32_t(r.autoControl), m_autoControl, sizeof(m_autoControl));
    }
    bound = attachVariant(table, bound);
    if (m_options.hsvAdjustment) {
        const float neutral[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        table->setVector4(f + uint32_t(r.hsv), neutral);
    }
    return bound;
}

bool CWeatheringAccessoryPBImplement::attachVariant(CShaderParamBlock* table, bool bound) {
    // The 64 floats are the 16 four-component entries of the blend weight row. They are cleared
    // even when the option is off and the row is not bound.
    std::fill_n(&m_blendWeights[0][0], 64, 0.0f);
    const uint32_t f = m_declaration.firstRow;
    if (m_options.blendMode) {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        table->setVector4(f + 7, zero);
        table->setFloat2(f + 8, 0.0f, 0.0f);
    }
    if (m_options.blendWeight)
        bound = bound && table->bindArraySource(f + 9, m_blendWeights, sizeof(m_blendWeights));
    return bound;
}

void CWeatheringAccessoryPBImplement::applyBlend(CShaderParamBlock* table) {
    if (!m_options.blendMode || m_parameter == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    const float* blend = rowFloats(table, f + 7);
    // A nonzero mode from the parameter replaces the material's mode, while the larger of the two
    // amounts is used. A material row of mode 2 and amount 0.3 with a parameter of mode 0 and
    // amount 0.5 gives 2 and 0.5.
    const int32_t mode = m_parameter->getBlendMode() != 0 ? m_parameter->getBlendMode() : int32_t(blend[0]);
    const float amount = saturateWeather(std::max(blend[1], m_parameter->getBlendAmount()));
    table->setFloat2(f + 8, float(mode), amount);
}

void CWeatheringAccessory::applyTextures(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    // The dirt texture is set before the parameter check, so it reaches the shader even when there
    // is no parameter.
    if (m_options.dirtMode == 1) {
        const int32_t entry = usageEntry(shader, kUsageDirt);
        if (entry >= 0)
            shader->setPixelTextureEntry(uint32_t(entry), m_texture.binding);
    }
    // Without a parameter (its creation failed at start-up) nothing is packed.
    if (m_parameter == nullptr)
        return;
    float wet[3];
    computeWetColour(*m_parameter, rowFloats(table, f + ROW_WET)[0], wet);
    table->setFloat3(f + ROW_PACKED, wet[0], wet[1], wet[2]);
    applyBlend(table);
    if (m_options.dirtMode == 0)
        return;

    // Works on a copy, because the view fade replaces the values for this call only and the
    // material's row has to keep its own.
    float mask[4];
    std::copy_n(rowFloats(table, f + ROW_MASK_FADE), 4, mask);
    const S_CAMERA* camera = accessoryCamera(shader);
    if (m_options.autoDirtControl && camera != nullptr) {
        const float eye[3] = {camera->eye[0], camera->eye[1], camera->eye[2]};
        const float target[3] = {camera->target[0], camera->target[1], camera->target[2]};
        const float angle = rowFloats(table, f + uint32_t(rows().topBottom))[2];
        float faded[4];
        computeViewDirtFade(angle, m_autoControl, eye, target, m_parameter->getReferenceDirection(), mask, faded);
        std::copy_n(faded, 4, mask);
    }
    // Five values per layer in the plain variant, eight in the physically based one. The plain
    // variant skips source values 1 and 3 of each layer: in layer 2, m_dirtFade[18] goes to
    // m_packed[11].
    const uint32_t perLayer = m_packedCount / 4;
    const uint32_t plainPicks[5] = {0, 2, 4, 5, 6};
    for (uint32_t i = 0; i < 4; ++i) {
        // The larger fade wins, so the parameter can still show dirt on a layer that the view fade
        // has set to zero.
        const float fade = saturateWeather(std::max(mask[i], m_parameter->getDirtFade()[i]));
        float* out = m_packed + perLayer * i;
        if (perLayer == 5) {
            for (uint32_t j = 0; j < 5; ++j)
                out[j] = saturateWeather(m_dirtFade[8 * i + plainPicks[j]]) * fade;
        } else {
            for (uint32_t j = 0; j < 7; ++j)
                out[j] = saturateWeather(m_dirtFade[8 * i + j]) * fade;
            out[7] = 0.0f;
        }
    }
    // The values were written straight into the bound array, so the table has to be told that they
    // changed.
    table->markRangeDirty(f + ROW_PACKED_FADES, 0, m_packedCount);
    if (m_options.dirtMode == 1) {
        computeDirtTextureParameters(*m_parameter, m_texture.binding, m_dirtTexture);
        table->markRangeDirty(f + ROW_DIRT_TEXTURE, 0, 11);
    }
}

void CWeatheringAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    if (kind == int32_t(kUsageDirt))
        m_texture.take(texture, binding);
}

// ---- creator ----

uint32_t CWeatheringAccessoryCreator::getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const {
    // The size must match the class that construct places in the block. Both take the choice from
    // readOptions on the same record, so they have to be kept in step.
    return CWeatheringAccessory::readOptions(record).physicallyBased ? sizeof(CWeatheringAccessoryPBImplement)
                                                                     : sizeof(CWeatheringAccessoryImplement);
}

CShaderAccessory* CWeatheringAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                         const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    const CWeatheringAccessory::S_OPTIONS options = CWeatheringAccessory::readOptions(record);
    if (options.physicallyBased)
        return new (memory) CWeatheringAccessoryPBImplement(options);
    return new (memory) CWeatheringAccessoryImplement(options);
}

} // namespace vxgl
