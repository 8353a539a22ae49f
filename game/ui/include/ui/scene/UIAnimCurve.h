// One keyed curve of a UI animation: the attribute it animates, how it interpolates between keys
// and its keys (times in seconds, four-float values). Curves come from "curve" elements of UI
// animation files; evaluating one at a time answers four floats that the animation writes into
// its values record.
//
// Interpolation kinds: 0 linear, 1 constant, 2 a Hermite spline whose per-key "easing" picks the
// tangent between the incoming and outgoing differences and whose "edging" straightens it, and
// 3..32 the thirty easing functions in the framework's order (in, out, in-out of sine, quad,
// cubic, quart, quint, expo, circ, back, elastic, bounce). Any other kind interpolates linearly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

using UIAnimVec4 = std::array<float, 4>;

// Attribute bits of "attr".
enum UIAnimAttr : uint32_t {
    UI_ANIM_ATTR_NONE = 0,
    UI_ANIM_ATTR_POS = 0x1,
    UI_ANIM_ATTR_ROT = 0x2,
    UI_ANIM_ATTR_SCALE = 0x4,
    UI_ANIM_ATTR_COLOR = 0x8,
    UI_ANIM_ATTR_IMAGE_NO = 0x10,
    UI_ANIM_ATTR_OFFSET_UVWH = 0x20,
    UI_ANIM_ATTR_WIDTH = 0x40,
    UI_ANIM_ATTR_HEIGHT = 0x80,
    UI_ANIM_ATTR_SCALE_WIDTH = 0x100,
    UI_ANIM_ATTR_SCALE_HEIGHT = 0x200,
    UI_ANIM_ATTR_SCALE_TEX_WIDTH = 0x400,
    UI_ANIM_ATTR_SCALE_TEX_HEIGHT = 0x800,
    UI_ANIM_ATTR_SCALE_TEX_WIDTH_REV = 0x1000,
    UI_ANIM_ATTR_SCALE_TEX_HEIGHT_REV = 0x2000,
};

enum UIAnimCurveKind : int32_t {
    UI_CURVE_LINEAR = 0,
    UI_CURVE_CONSTANT = 1,
    UI_CURVE_SPLINE = 2,
    // The first easing kind; kind k selects the framework's easing function k - UI_CURVE_EASING_FIRST.
    UI_CURVE_EASING_FIRST = 3,
    UI_CURVE_EASING_LAST = 32,
};

// The bit of an "attr" name (exact); 0 for any other text.
uint32_t uiAnimAttrFromName(const char* name);
// The curve default of an attribute bit: what a curve without keys answers and what a key's
// components that do not parse keep.
UIAnimVec4 uiAnimAttrDefault(uint32_t bit);
// The kind of an "interpolate" name (exact); 0 for any other text.
int32_t uiCurveKindFromName(const char* name);

// a x (1 - u) + b x u per component.
UIAnimVec4 uiLerp4(float u, const UIAnimVec4& a, const UIAnimVec4& b);
float uiHermite(float u, float p0, float p1, float m0, float m1);
UIAnimVec4 uiHermite4(float u, const UIAnimVec4& p0, const UIAnimVec4& p1, const UIAnimVec4& m0,
                      const UIAnimVec4& m1);

struct UIAnimKey {
    float time = 0.0f;
    UIAnimVec4 value{0.0f, 0.0f, 0.0f, 1.0f};
    float easing = 0.5f;
    float edging = 0.0f;
};

// a's value - b's value when both keys exist and a is later than b; else (0, 0, 0, 1).
UIAnimVec4 uiSplineTangent(const UIAnimKey* a, const UIAnimKey* b);

class UIAnimCurve {
public:
    static constexpr float kSecondsPerFrame = 1.0f / 30.0f;

    // Reads "attr", "interpolate" and the "key" children. A key earlier than the last kept one or
    // with a negative time is dropped.
    void read(const tinyxml2::XMLElement& element);
    // Appends a key when its time is not negative and not before the last key; false when dropped.
    bool addKey(const UIAnimKey& key);
    UIAnimVec4 evaluate(float time) const;
    // The last key's time; 0 without keys.
    float getEndTime() const { return m_keys.empty() ? 0.0f : m_keys.back().time; }

    void setAttribute(uint32_t bit);
    uint32_t getAttribute() const { return m_attribute; }
    void setKind(int32_t kind) { m_kind = kind; }
    int32_t getKind() const { return m_kind; }
    const UIAnimVec4& getDefault() const { return m_default; }
    const std::vector<UIAnimKey>& getKeys() const { return m_keys; }

private:
    UIAnimVec4 evaluateSpline(size_t i, float u) const;
    UIAnimVec4 evaluateEasing(const UIAnimKey& k0, const UIAnimKey& k1, float u) const;

    UIAnimVec4 m_default{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t m_attribute = UI_ANIM_ATTR_NONE;
    int32_t m_kind = UI_CURVE_LINEAR;
    std::vector<UIAnimKey> m_keys;
};
