// The three-key animation of the gamma ("Gamma") and hue ("Hue") effects: a Vector4 eases out from
// key 0 to key 1 over the first half of the duration and eases in to key 2 over the second. The
// keys are the preset's row when the preset is in the class's table, else colour parameters 0 to
// 2. A command gives a curve id per component; a component with a curve takes the curve's value at
// the progress instead.
#pragma once

#include "ambrix/curve/AXCurve.h"
#include "camera/effect/PostEffectBase.h"

class PostEffectKeyAnimation : public PostEffectBase {
public:
    void loadShader() override;
    void setParameters(float dt) override;

    const Vector4& getValue() const { return m_value; }
    // The value at progress p (0 .. 1), before the class's final step.
    Vector4 evaluateAt(float p) const;

protected:
    // rows: the class's presets, three keys each.
    PostEffectKeyAnimation(int32_t preset, float duration, const PostEffectCommand& command, const char* name,
                           const char* package, const char* parameter, const Vector4 (*rows)[3], int32_t rowCount,
                           bool hue);
    // The class's last step on the animated value before it is uploaded.
    virtual void finish(Vector4& value) const {}

private:
    const char* m_package;
    const char* m_parameter;
    const Vector4 (*m_rows)[3];
    int32_t m_rowCount;
    bool m_hue;
    ambrix::AXCurve<float> m_curves[4];
    Vector4 m_value{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_index = -1;
};

class PostEffectGamma : public PostEffectKeyAnimation {
public:
    static constexpr const char* kName = "Gamma";
    static constexpr const char* kPackage = "PostEffectGamma.vps";
    static constexpr int32_t kPresetCount = 5;

    PostEffectGamma(int32_t preset, float duration, const PostEffectCommand& command);

protected:
    // Zero x, y, z components become 0.001, then x, y, z are replaced by their reciprocals.
    void finish(Vector4& value) const override;
};

class PostEffectHue : public PostEffectKeyAnimation {
public:
    static constexpr const char* kName = "Hue";
    static constexpr const char* kPackage = "PostEffectHue.vps";
    static constexpr int32_t kPresetCount = 7;

    PostEffectHue(int32_t preset, float duration, const PostEffectCommand& command);
};
