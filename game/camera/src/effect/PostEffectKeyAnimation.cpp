// The gamma and hue effects' keys, easing and curves.
#include "camera/effect/PostEffectKeyAnimation.h"

#include "ambrix/curve/Easing.h"

namespace {

// Moves one four-component shader value through a start, a middle and an end key, for the gamma
// and the hue effect. The constructor takes the key rows and reads the curve ids from the command.
// Each frame setParameters() turns the progress into a value with evaluateAt(), lets finish()
// adjust it and uploads it. A playing curve replaces the keyed result of its own component.
const Vector4 kGammaPresetRows[PostEffectGamma::kPresetCount][3] = {
    {{1, 1, 1, 1}, {3, 3, 3, 2}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 0}},
    {{1, 1, 1, 1}, {3, 0.1f, 0.1f, 2}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 0.1f, -3}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {3, 3, 0.1f, -3}, {1, 1, 1, 1}},
};

// x in turns; the effect multiplies it by 360 degrees.
const Vector4 kHuePresetRows[PostEffectHue::kPresetCount][3] = {
    {{0, 1, 1, 1}, {0.5f, 1, 1, 1}, {1, 1, 1, 1}},
    {{0, 0.5f, 1, 1.5f}, {0.5f, 0.3f, 1, 2}, {1, 0.5f, 1, 1.5f}},
    {{0, 1, 1, 1}, {0, 0, 0.5f, 2}, {0, 1, 1, 1}},
    {{0, 1, 1, 1}, {0, -3, 3, 1}, {0, 1, 1, 1}},
    {{0, 1, 1, 1}, {0, -3, 1, 3}, {0, 1, 1, 1}},
    {{0, 1, 1, 1}, {-0.25f, 1, 1, 1}, {-0.5f, 1, 1, 0}},
    {{0.5f, 1, 1, 0}, {0.25f, 1, 1, 1}, {0, 1, 1, 1}},
};

constexpr float kHueDegrees = 360.0f;
// Gamma keys of 0 would give an infinite reciprocal.
constexpr float kGammaSmallest = 0.001f;

// A curve's value at normalised time p, shaped from 0 to 1.
float keyCurveValueAt(const ambrix::AXCurve<float>& curve, float p) {
    // curveBlend() lays the shape factor between the curve's start and target; a keyed curve
    // supplies that factor itself, the other kinds take it from the easing function.
    if (curve.getKind() == ambrix::AXCurve<float>::kKeyedMode)
        return ambrix::curveBlend(curve.getStart(), curve.getTarget(), curve.evaluate(p));
    return ambrix::curveBlend(curve.getStart(), curve.getTarget(),
                              evaluateEasing(curve.getKind(), p, 0.0f, 1.0f, 1.0f));
}

} // namespace

PostEffectKeyAnimation::PostEffectKeyAnimation(int32_t preset, float duration, const PostEffectCommand& command,
                                               const char* name, const char* package, const char* parameter,
                                               const Vector4 (*rows)[3], int32_t rowCount, bool hue)
    : PostEffectBase(preset, duration, name), m_package(package), m_parameter(parameter), m_rows(rows),
      m_rowCount(rowCount), m_hue(hue) {
    if (!command.present())
        return;
    // One id is read per component, in component order. An id of 0 or less still uses up its word
    // but leaves that component to the keys.
    for (ambrix::AXCurve<float>& curve : m_curves) {
        const int32_t curveId = command.readInt(0);
        if (curveId > 0)
            curve.setCurveData(curveId, 0.0f, 1.0f, 1.0f);
    }
}

void PostEffectKeyAnimation::loadShader() {
    loadPackage(m_package);
    m_index = findParam(m_parameter);
    writeVector4(m_index, m_value);
}

// The first half of p eases out from key 0 to key 1, the second eases in from key 1 to key 2. For
// gamma preset 0, p = 0.25 gives s = 0.5 and a factor of 0.75, so x is 1 + 2 * 0.75 = 2.5.
Vector4 PostEffectKeyAnimation::evaluateAt(float p) const {
    Vector4 keys[3];
    for (int k = 0; k < 3; ++k) {
        // A preset outside the table, such as -1, takes its keys from the colour parameters.
        keys[k] = m_preset >= 0 && m_preset < m_rowCount ? m_rows[m_preset][k] : m_colorParams[k];
        if (m_hue)
            keys[k][0] *= kHueDegrees;
    }
    const float s = 2.0f * p;
    Vector4 value;
    for (int i = 0; i < 4; ++i) {
        if (s <= 1.0f)
            value[i] = keys[0][i] + (keys[1][i] - keys[0][i]) * (1.0f - (1.0f - s) * (1.0f - s));
        else
            value[i] = keys[1][i] + (keys[2][i] - keys[1][i]) * (s - 1.0f) * (s - 1.0f);
    }
    // The hue angle turns at an even rate.
    if (m_hue)
        value[0] = s <= 1.0f ? keys[0][0] + (keys[1][0] - keys[0][0]) * s : keys[1][0] + (keys[2][0] - keys[1][0]) * (s - 1.0f);
    for (int i = 0; i < 4; ++i) {
        // Runs after the keys so that the curve wins. A hue curve is in turns, like the hue keys,
        // and needs the same scaling to degrees.
        if (m_curves[i].isPlaying())
            value[i] = keyCurveValueAt(m_curves[i], p) * (m_hue && i == 0 ? kHueDegrees : 1.0f);
    }
    return value;
}

void PostEffectKeyAnimation::setParameters(float dt) {
    if (isFinished())
        return;
    m_value = evaluateAt(getProgress(dt));
    finish(m_value);
    writeVector4(m_index, m_value);
}

PostEffectGamma::PostEffectGamma(int32_t preset, float duration, const PostEffectCommand& command)
    : PostEffectKeyAnimation(preset, duration, command, kName, kPackage, "f4GammaParam", kGammaPresetRows, kPresetCount,
                             false) {}

// Uploads reciprocals, so a gamma of 2.5 becomes 0.4. Component 3 is left as it is.
void PostEffectGamma::finish(Vector4& value) const {
    for (int i = 0; i < 3; ++i)
        value[i] = 1.0f / (value[i] == 0.0f ? kGammaSmallest : value[i]);
}

PostEffectHue::PostEffectHue(int32_t preset, float duration, const PostEffectCommand& command)
    : PostEffectKeyAnimation(preset, duration, command, kName, kPackage, "f4HsvParam", kHuePresetRows, kPresetCount,
                             true) {}
