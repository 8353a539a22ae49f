// UI animation curves: reading keys and evaluating them.
#include "ui/scene/UIAnimCurve.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ambrix/curve/Easing.h"

namespace {

// Turns the curve elements of a UI animation file into keys and evaluates them at a time. The
// tables here translate attribute and interpolation names into values and supply each attribute's
// default. UIAnimCurve::read fixes the attribute first, since its default fills every key, then
// passes the keys through addKey, which keeps their times from going backwards. evaluate relies on
// that order to find the interval around a time, then hands the two keys to the constant, spline,
// easing or linear formula.
struct AnimAttrEntry {
    const char* name;
    uint32_t bit;
    UIAnimVec4 defaults;
};

constexpr UIAnimVec4 kZeroW1{0.0f, 0.0f, 0.0f, 1.0f};
// Only the first component matters for a plain factor, because UIAnim::apply reads just v[0] for
// those attributes.
constexpr UIAnimVec4 kFactor{1.0f, 0.0f, 0.0f, 0.0f};

constexpr AnimAttrEntry kAnimAttrs[] = {
    {"pos", UI_ANIM_ATTR_POS, kZeroW1},
    {"rot", UI_ANIM_ATTR_ROT, kZeroW1},
    {"scale", UI_ANIM_ATTR_SCALE, {1.0f, 1.0f, 1.0f, 1.0f}},
    {"color", UI_ANIM_ATTR_COLOR, {255.0f, 255.0f, 255.0f, 255.0f}},
    {"image_no", UI_ANIM_ATTR_IMAGE_NO, kZeroW1},
    {"offset_uvwh", UI_ANIM_ATTR_OFFSET_UVWH, kZeroW1},
    {"width", UI_ANIM_ATTR_WIDTH, kZeroW1},
    {"height", UI_ANIM_ATTR_HEIGHT, kZeroW1},
    {"scale_width", UI_ANIM_ATTR_SCALE_WIDTH, kFactor},
    {"scale_height", UI_ANIM_ATTR_SCALE_HEIGHT, kFactor},
    {"scale_tex_width", UI_ANIM_ATTR_SCALE_TEX_WIDTH, kFactor},
    {"scale_tex_height", UI_ANIM_ATTR_SCALE_TEX_HEIGHT, kFactor},
    {"scale_tex_width_rev", UI_ANIM_ATTR_SCALE_TEX_WIDTH_REV, kFactor},
    {"scale_tex_height_rev", UI_ANIM_ATTR_SCALE_TEX_HEIGHT_REV, kFactor},
};

// The index of a name is its kind value, so the order must follow the enum; the first assert below
// checks the count, not the order.
constexpr const char* kCurveKindNames[] = {
    "linear",           "constant",          "spline",
    "easing_insine",    "easing_outsine",    "easing_inoutsine",
    "easing_inquad",    "easing_outquad",    "easing_inoutquad",
    "easing_incubic",   "easing_outcubic",   "easing_inoutcubic",
    "easing_inquart",   "easing_outquart",   "easing_inoutquart",
    "easing_inquint",   "easing_outquint",   "easing_inoutquint",
    "easing_inexpo",    "easing_outexpo",    "easing_inoutexpo",
    "easing_incirc",    "easing_outcirc",    "easing_inoutcirc",
    "easing_inback",    "easing_outback",    "easing_inoutback",
    "easing_inelastic", "easing_outelastic", "easing_inoutelastic",
    "easing_inbounce",  "easing_outbounce",  "easing_inoutbounce",
};
static_assert(std::size(kCurveKindNames) == UI_CURVE_EASING_LAST + 1);
// This lets evaluateEasing() turn a kind into an easing function number by one subtraction.
static_assert(UI_CURVE_EASING_LAST - UI_CURVE_EASING_FIRST + 1 == EASE_LINEAR,
              "the UI easing kinds are the framework's easing functions before linear");

} // namespace

uint32_t uiAnimAttrFromName(const char* name) {
    if (name != nullptr)
        for (const AnimAttrEntry& entry : kAnimAttrs)
            if (std::strcmp(entry.name, name) == 0)
                return entry.bit;
    return UI_ANIM_ATTR_NONE;
}

// The test is for equality, not overlap, so a mask that joins several attributes finds no entry
// and gets kZeroW1.
UIAnimVec4 uiAnimAttrDefault(uint32_t bit) {
    for (const AnimAttrEntry& entry : kAnimAttrs)
        if (entry.bit == bit)
            return entry.defaults;
    return kZeroW1;
}

// A null or unknown name falls back to linear; the match is exact and case-sensitive.
int32_t uiCurveKindFromName(const char* name) {
    if (name != nullptr)
        for (int32_t kind = 0; kind <= UI_CURVE_EASING_LAST; ++kind)
            if (std::strcmp(kCurveKindNames[kind], name) == 0)
                return kind;
    return UI_CURVE_LINEAR;
}

// u is not clamped here, so callers keep it in 0..1. From 10 to 20 at u = 0.25 the result is 7.5 +
// 5 = 12.5.
UIAnimVec4 uiLerp4(float u, const UIAnimVec4& a, const UIAnimVec4& b) {
    UIAnimVec4 out;
    for (size_t j = 0; j < 4; ++j)
        out[j] = a[j] * (1.0f - u) + b[j] * u;
    return out;
}

// The weights give exactly p0 at u = 0 and p1 at u = 1. At u = 0.5 they are 0.5, 0.5, 0.125 and
// -0.125, so p0 = 0, p1 = 10, m0 = 0, m1 = 10 gives 3.75.
float uiHermite(float u, float p0, float p1, float m0, float m1) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * p0 + (-2.0f * u3 + 3.0f * u2) * p1 + (u3 - 2.0f * u2 + u) * m0 +
           (u3 - u2) * m1;
}

UIAnimVec4 uiHermite4(float u, const UIAnimVec4& p0, const UIAnimVec4& p1, const UIAnimVec4& m0,
                      const UIAnimVec4& m1) {
    UIAnimVec4 out;
    for (size_t j = 0; j < 4; ++j)
        out[j] = uiHermite(u, p0[j], p1[j], m0[j], m1[j]);
    return out;
}

// a must be the later key. A missing neighbour, as at either end of the curve, or a time step that
// is not positive gives the constant instead of a difference.
UIAnimVec4 uiSplineTangent(const UIAnimKey* a, const UIAnimKey* b) {
    if (a == nullptr || b == nullptr || !(a->time - b->time > 0.0f))
        return kZeroW1;
    UIAnimVec4 out;
    for (size_t j = 0; j < 4; ++j)
        out[j] = a->value[j] - b->value[j];
    return out;
}

void UIAnimCurve::setAttribute(uint32_t bit) {
    m_attribute = bit;
    m_default = uiAnimAttrDefault(bit);
}

bool UIAnimCurve::addKey(const UIAnimKey& key) {
    // Equal times are accepted, so two keys at one time make a jump.
    const float last = m_keys.empty() ? 0.0f : m_keys.back().time;
    // NaN fails both tests and is dropped with the keys that go back in time.
    if (!(key.time >= 0.0f && key.time >= last))
        return false;
    m_keys.push_back(key);
    return true;
}

void UIAnimCurve::read(const tinyxml2::XMLElement& element) {
    setAttribute(uiAnimAttrFromName(element.Attribute("attr")));
    // Without the attribute the curve keeps the kind it already has.
    if (const char* kind = element.Attribute("interpolate"))
        m_kind = uiCurveKindFromName(kind);
    for (const tinyxml2::XMLElement* child = element.FirstChildElement("key"); child != nullptr;
         child = child->NextSiblingElement("key")) {
        UIAnimKey key;
        // Components the text leaves out keep the default: a colour of "128,64" becomes 128, 64,
        // 255, 255.
        key.value = m_default;
        const float frame = child->FloatAttribute("frame", 0.0f);
        // An explicit time wins; the frame number only supplies the fallback.
        key.time = child->FloatAttribute("time", frame * kSecondsPerFrame);
        if (const char* text = child->Attribute("value"))
            std::sscanf(text, "%f,%f,%f,%f", &key.value[0], &key.value[1], &key.value[2], &key.value[3]);
        key.easing = child->FloatAttribute("easing", key.easing);
        key.edging = child->FloatAttribute("edging", key.edging);
        // A rejected key is skipped and reading goes on with the next one.
        addKey(key);
    }
}

UIAnimVec4 UIAnimCurve::evaluate(float time) const {
    const size_t n = m_keys.size();
    if (n == 0)
        return m_default;
    const float t = std::max(time, 0.0f);
    float prev = 0.0f;
    size_t i = 0;
    // Finds the first interval that contains t, both ends included. With keys at 0, 1, 1 and 2, t
    // = 1 stops at the first key of the pair, and the second one takes over just after it.
    while (i < n && !(prev <= t && t <= m_keys[i].time)) {
        prev = m_keys[i].time;
        ++i;
    }
    // At or before the first key its value is held.
    if (i == 0)
        return m_keys[0].value;
    // Past the last key the curve holds its value; it neither loops nor extrapolates.
    if (i == n)
        return m_keys[n - 1].value;
    const UIAnimKey& k0 = m_keys[i - 1];
    const UIAnimKey& k1 = m_keys[i];
    const float span = k1.time - k0.time;
    // Keys at 1 s and 3 s with t = 1.5 give u = 0.25.
    const float u = std::clamp(span > 0.0f ? (t - k0.time) / span : 0.0f, 0.0f, 1.0f);
    if (m_kind == UI_CURVE_CONSTANT)
        return u < 1.0f ? k0.value : k1.value;
    if (m_kind == UI_CURVE_SPLINE)
        return evaluateSpline(i, u);
    if (m_kind >= UI_CURVE_EASING_FIRST && m_kind <= UI_CURVE_EASING_LAST)
        return evaluateEasing(k0, k1, u);
    return uiLerp4(u, k0.value, k1.value);
}

UIAnimVec4 UIAnimCurve::evaluateSpline(size_t i, float u) const {
    const UIAnimKey& k0 = m_keys[i - 1];
    const UIAnimKey& k1 = m_keys[i];
    // evaluate() calls this with i between 1 and n - 1, so only the outer neighbours can be
    // missing.
    const UIAnimKey* km = i >= 2 ? &m_keys[i - 2] : nullptr;
    const UIAnimKey* kp = i + 1 < m_keys.size() ? &m_keys[i + 1] : nullptr;
    // The tangents are differences of values, not slopes: a key's easing picks between the
    // incoming (0) and outgoing (1) difference.
    const UIAnimVec4 m0 = uiLerp4(k0.easing, uiSplineTangent(&k0, km), uiSplineTangent(&k1, &k0));
    // With values 0, 10 and 40 and an easing of 0.5 on the middle key, its tangent is halfway
    // between 10 and 30, so 20.
    const UIAnimVec4 m1 = uiLerp4(k1.easing, uiSplineTangent(&k1, &k0), uiSplineTangent(kp, &k1));
    const UIAnimVec4 curved = uiHermite4(u, k0.value, k1.value, m0, m1);
    const UIAnimVec4 straight = uiLerp4(u, k0.value, k1.value);
    // Edging 0 keeps the full curve and 1 gives the straight line; between keys with 0 and 1 the
    // mix is half and half at u = 0.5.
    const float edging = std::clamp((1.0f - u) * k0.edging + u * k1.edging, 0.0f, 1.0f);
    return uiLerp4(edging, curved, straight);
}

UIAnimVec4 UIAnimCurve::evaluateEasing(const UIAnimKey& k0, const UIAnimKey& k1, float u) const {
    const int easing = m_kind - UI_CURVE_EASING_FIRST;
    UIAnimVec4 out;
    // The leading :: picks the framework's function over this method of the same name. Equal
    // components bypass it and stay exact.
    for (size_t j = 0; j < 4; ++j)
        out[j] = k0.value[j] != k1.value[j] ? ::evaluateEasing(easing, u, k0.value[j], k1.value[j], 1.0f)
                                             : k0.value[j];
    return out;
}
