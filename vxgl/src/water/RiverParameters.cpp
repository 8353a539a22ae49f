// The river's parameter setters: the blended wave parameters, the level distance, the scroll
// layers, the surface texture, the immediate wave-tile setters and the per-river records.
#include "vxgl/water/River.h"

#include "vxgl/dx11/TextureSet.h"

#include <algorithm>
#include <cmath>

namespace vxgl {

namespace {

// Stores what a caller asks of a river in two ways. Wave settings go straight to the wave tile
// when set at once; otherwise they become a target plus the change still to be made, which
// blending can use. Appearance settings go to a record per river when the object holds several, or
// to one shared set when it holds one, and parameters() makes that choice for the indexed setters.
// The all-rivers setters loop over the indexed ones, so they follow the same routing.
constexpr float kRiverMinLevelDistance = 0.00001f;
constexpr float kRiverPi = 3.14159265f;

float riverHorizontalLength(const Vector4& v) { return std::sqrt(v[0] * v[0] + v[2] * v[2]); }

// The signed angle that turns the horizontal direction of from onto that of to: positive turns +z
// towards +x (the direction the blending rotates), π for opposite directions, 0 when either has no
// horizontal length.
float riverSignedAngle(const Vector4& from, const Vector4& to) {
    // The comparisons are negated so that a NaN length also ends here with 0, before the division
    // by a * b.
    const float a = riverHorizontalLength(from);
    const float b = riverHorizontalLength(to);
    if (!(a > CRiver::kLengthEpsilon) || !(b > CRiver::kLengthEpsilon))
        return 0.0f;
    // Rounding can push the quotient of two parallel directions slightly past 1, where acos gives
    // NaN, hence the clamp.
    const float dot = std::clamp((from[0] * to[0] + from[2] * to[2]) / (a * b), -1.0f, 1.0f);
    const float cross = from[2] * to[0] - from[0] * to[2];
    // Without this case an exactly opposite pair would reach the last line and come out as -π,
    // because a cross of 0 is not greater than 0.
    if (cross == 0.0f)
        return dot < 0.0f ? kRiverPi : 0.0f;
    // acos gives only the size of the turn and cross supplies its sign. From (0, 0, 1) to (1, 0,
    // 0) dot is 0 and cross is 1, so the result is +π/2; swapped, cross is -1 and the result is
    // -π/2.
    const float angle = std::acos(dot);
    return cross > 0.0f ? angle : -angle;
}

// Drops the vertical part but passes w through unchanged.
Vector4 riverFlatVelocity(const Vector4& v) { return Vector4(v[0], 0.0f, v[2], v[3]); }

} // namespace

// ---- wave parameters ----

void CRiver::setWaveParameters(const Vector4& wind, float amplitude, float value1, float value3, float value2,
                               bool immediate) {
    // Without a tile nothing is recorded, not even the targets, because the changes below are
    // measured from the tile's present values. setWind and setSpectrumValue do keep their targets
    // in that case.
    if (m_tile == nullptr)
        return;
    const Vector4 target(wind[0], 0.0f, wind[2], wind[3]);
    // The comparison is with the last target, not with the tile's present wind, so repeating a
    // target during a blend leaves the stored changes as they are.
    if (!(target == m_targetWind)) {
        m_targetWind = target;
        m_targetWindLength = std::sqrt(target[0] * target[0] + target[2] * target[2]);
        if (immediate) {
            m_tile->SetWind(target);
            m_windLengthChange = 0.0f;
            m_windAngleChange = 0.0f;
        } else {
            // The changes are whole differences from the tile's present wind to the target, not
            // yet scaled by any time. Length and angle are kept apart so that the wind can turn
            // without shrinking on the way.
            const Vector4& current = m_tile->GetWind();
            m_windLengthChange = riverHorizontalLength(target) - riverHorizontalLength(current);
            m_windAngleChange = riverSignedAngle(current, target);
        }
    }
    if (amplitude != m_targetAmplitude) {
        m_targetAmplitude = amplitude;
        if (immediate) {
            m_tile->SetWaveAmplitude(amplitude);
            m_amplitudeRate = 0.0f;
        } else {
            // A tile amplitude of 0.5 and a target of 2 store 1.5 here.
            m_amplitudeRate = amplitude - m_tile->GetWaveAmplitude();
        }
    }
    // The parameter list has value3 before value2, while this array is in index order: choppy
    // factor, gravity, small-wave length. It must line up with current and with the numbering of
    // setSpectrumValue.
    const float values[3] = {value1, value2, value3};
    const float current[3] = {m_tile->GetChoppyFactor(), m_tile->GetGravity(), m_tile->GetSmallWavesSupressLength()};
    for (uint32_t n = 0; n < 3; ++n) {
        if (values[n] == m_targetSpectrum[n])
            continue;
        m_targetSpectrum[n] = values[n];
        if (immediate) {
            setSpectrumValue(n + 1, values[n]);
        } else {
            m_spectrumRate[n] = values[n] - current[n];
        }
    }
}

// Takes effect at once and clears both pending changes, so no earlier blend goes on pulling the
// wind away from this value.
void CRiver::setWind(const Vector4& wind) {
    m_targetWind = Vector4(wind[0], 0.0f, wind[2], wind[3]);
    m_targetWindLength = riverHorizontalLength(m_targetWind);
    m_windLengthChange = 0.0f;
    m_windAngleChange = 0.0f;
    if (m_tile != nullptr)
        m_tile->SetWind(m_targetWind);
}

// Numbers the values from 1, so value n sits at index n - 1. Value 4, the directional dependence,
// can be set only here, as setWaveParameters handles just the first three. Other numbers are
// ignored.
void CRiver::setSpectrumValue(uint32_t n, float value) {
    if (n < 1 || n > 4)
        return;
    // Target and rate are updated before the tile check, so the value is remembered even when
    // there is no tile to receive it.
    m_targetSpectrum[n - 1] = value;
    m_spectrumRate[n - 1] = 0.0f;
    if (m_tile == nullptr)
        return;
    switch (n) {
    case 1:
        m_tile->SetChoppyFactor(value);
        break;
    case 2:
        m_tile->SetGravity(value);
        break;
    case 3:
        m_tile->SetSmallWavesSupressLength(value);
        break;
    default:
        m_tile->SetDirectionalDependence(value);
        break;
    }
}

float CRiver::getWaveAmplitude() const { return m_tile != nullptr ? m_tile->GetWaveAmplitude() : 0.0f; }

void CRiver::setLevelDistance(float distance) {
    // The result stays above zero: 0, a negative distance or NaN fails the comparison and gives
    // the minimum.
    m_levelDistance = distance > kRiverMinLevelDistance ? std::min(distance, m_maxLevelDistance) : kRiverMinLevelDistance;
}

// ---- shared fields ----

void CRiver::setLayer1Velocity(const Vector4& velocity) { m_velocity1 = riverFlatVelocity(velocity); }

void CRiver::setLayer2Velocity(const Vector4& velocity) { m_velocity2 = riverFlatVelocity(velocity); }

// Shares ownership of the list through its reference count; null clears the texture. The wrap
// values land in the same shared fields that setLayer1Wrap uses on a one-river object.
void CRiver::setSurfaceTexture(CDX11TexContext* list, int32_t index, float wrapX1, float wrapZ1) {
    // The new list is referenced before the old one is released. If both are the same object, the
    // reverse order could drop its last reference and destroy it.
    if (list != nullptr)
        list->addRef();
    if (m_surfaceTexture != nullptr)
        m_surfaceTexture->release();
    m_surfaceTexture = list;
    m_surfaceTextureIndex = index;
    m_wrapX1 = wrapX1;
    m_wrapZ1 = wrapZ1;
}

// ---- per river ----

S_RIVER_PARAMETERS* CRiver::parameters(uint32_t river) {
    // Null means either a one-river object or an index past the last river, so callers test
    // m_multipleRivers again to tell the two apart.
    return m_multipleRivers && river < m_riverCount ? &m_riverParameters[river] : nullptr;
}

// Each indexed setter writes river i's record, or, on a one-river object, river 0's shared field.
#define RIVER_INDEXED_SETTER(NAME, TYPE, FIELD, SHARED)                                                                \
    void CRiver::NAME(uint32_t river, TYPE value) {                                                                    \
        if (S_RIVER_PARAMETERS* p = parameters(river))                                                                 \
            p->FIELD = value;                                                                                          \
        else if (!m_multipleRivers && river == 0)                                                                      \
            SHARED;                                                                                                    \
    }

// With several rivers, an index past the last matches neither branch and the value is dropped. The
// shared branch goes to the COcean setter, except for setShaderScalar, which writes a field
// directly.
RIVER_INDEXED_SETTER(setColorV, const Vector4&, colorV, COcean::setColorV(value))
RIVER_INDEXED_SETTER(setColorH, const Vector4&, colorH, COcean::setColorH(value))
RIVER_INDEXED_SETTER(setDiffuseColor, const Vector4&, diffuseColor, COcean::setDiffuseColor(value))
RIVER_INDEXED_SETTER(setExtraValues, const Vector4&, extraValues, COcean::setExtraValues(value))
RIVER_INDEXED_SETTER(setReflectionTermA, float, reflectionTermA, COcean::setReflectionTermA(value))
RIVER_INDEXED_SETTER(setReflectionTermB, float, reflectionTermB, COcean::setReflectionTermB(value))
RIVER_INDEXED_SETTER(setRefractiveIndex, float, refractiveIndex, COcean::setRefractiveIndex(value))
RIVER_INDEXED_SETTER(setTransparency, float, transparency, COcean::setTransparency(value))
RIVER_INDEXED_SETTER(setAlbedo, const Vector4&, albedo, COcean::setAlbedo(value))
RIVER_INDEXED_SETTER(setReflectance, const Vector4&, reflectance, COcean::setReflectance(value))
RIVER_INDEXED_SETTER(setSurfaceAlpha, float, surfaceAlpha, COcean::setSurfaceAlpha(value))
RIVER_INDEXED_SETTER(setShaderScalar, float, shaderScalar, m_shaderScalar = value)

#undef RIVER_INDEXED_SETTER

void CRiver::setLayer1Wrap(uint32_t river, float wrapX, float wrapZ) {
    if (S_RIVER_PARAMETERS* p = parameters(river)) {
        p->wrapX1 = wrapX;
        p->wrapZ1 = wrapZ;
    } else if (!m_multipleRivers && river == 0) {
        m_wrapX1 = wrapX;
        m_wrapZ1 = wrapZ;
    }
}

void CRiver::setLayer2Wrap(uint32_t river, float wrapX, float wrapZ) {
    if (S_RIVER_PARAMETERS* p = parameters(river)) {
        p->wrapX2 = wrapX;
        p->wrapZ2 = wrapZ;
    } else if (!m_multipleRivers && river == 0) {
        // The shared second-layer wrap lives in the first two elements of m_groupA, unlike the
        // first layer's, which has named fields.
        m_groupA[0] = wrapX;
        m_groupA[1] = wrapZ;
    }
}

// Both paths remove the vertical part: the record here, the shared field inside the one-argument
// overload.
void CRiver::setLayer1Velocity(uint32_t river, const Vector4& velocity) {
    if (S_RIVER_PARAMETERS* p = parameters(river))
        p->velocity1 = riverFlatVelocity(velocity);
    else if (!m_multipleRivers && river == 0)
        setLayer1Velocity(velocity);
}

void CRiver::setLayer2Velocity(uint32_t river, const Vector4& velocity) {
    if (S_RIVER_PARAMETERS* p = parameters(river))
        p->velocity2 = riverFlatVelocity(velocity);
    else if (!m_multipleRivers && river == 0)
        setLayer2Velocity(velocity);
}

// Each all-rivers setter hands river i the i-th value (nothing for a null array).
#define RIVER_ALL_SETTER(NAME, ONE, TYPE)                                                                              \
    void CRiver::NAME(const TYPE* values) {                                                                            \
        for (uint32_t river = 0; values != nullptr && river < m_riverCount; ++river)                                   \
            ONE(river, values[river]);                                                                                 \
    }

// A non-null array must hold at least m_riverCount values, since the loop has no other bound.
RIVER_ALL_SETTER(setColorVAll, setColorV, Vector4)
RIVER_ALL_SETTER(setColorHAll, setColorH, Vector4)
RIVER_ALL_SETTER(setDiffuseColorAll, setDiffuseColor, Vector4)
RIVER_ALL_SETTER(setExtraValuesAll, setExtraValues, Vector4)
RIVER_ALL_SETTER(setReflectionTermAAll, setReflectionTermA, float)
RIVER_ALL_SETTER(setReflectionTermBAll, setReflectionTermB, float)
RIVER_ALL_SETTER(setRefractiveIndexAll, setRefractiveIndex, float)
RIVER_ALL_SETTER(setTransparencyAll, setTransparency, float)
RIVER_ALL_SETTER(setAlbedoAll, setAlbedo, Vector4)
RIVER_ALL_SETTER(setReflectanceAll, setReflectance, Vector4)
RIVER_ALL_SETTER(setSurfaceAlphaAll, setSurfaceAlpha, float)
RIVER_ALL_SETTER(setShaderScalarAll, setShaderScalar, float)
RIVER_ALL_SETTER(setLayer1VelocityAll, setLayer1Velocity, Vector4)
RIVER_ALL_SETTER(setLayer2VelocityAll, setLayer2Velocity, Vector4)

#undef RIVER_ALL_SETTER

} // namespace vxgl
