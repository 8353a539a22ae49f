// The monotone looks ("Monotone" and its two sRGB variants): "fWeight" fades in from 0 to the
// command's weight over its fade-in time. A command also selects technique 1 of the package.
#pragma once

#include "camera/effect/PostEffectBase.h"

// One implementation serves three looks: the two derived classes only pass their own name and
// package file to the protected constructor, and inherit loadShader and setParameters unchanged.
// The package is therefore chosen at construction and stays with the object.
class PostEffectMonotone : public PostEffectBase {
public:
    static constexpr const char* kName = "Monotone";
    static constexpr const char* kPackage = "PostEffectMonotone.vps";

    PostEffectMonotone(int32_t preset, float duration, const PostEffectCommand& command)
        : PostEffectMonotone(preset, duration, command, kName, kPackage) {}

    void loadShader() override;
    void setParameters(float dt) override;

    float getFadeInTime() const { return m_fadeInTime; }
    float getWeight() const { return m_weight; }

protected:
    PostEffectMonotone(int32_t preset, float duration, const PostEffectCommand& command, const char* name,
                       const char* package);

private:
    // Holds the pointer, not a copy of the text, so the string must outlive the effect; the
    // kPackage constants passed here do.
    const char* m_package;
    int32_t m_weightIndex = -1;
    float m_fadeInTime = 0.0f;
    float m_weight = 1.0f;
};

class PostEffectMonotoneSrgb : public PostEffectMonotone {
public:
    static constexpr const char* kName = "MonotoneSRGB";
    // Hides the base constant without overriding it: base-class code that names kPackage still
    // gets "PostEffectMonotone.vps", so the derived package has to travel through m_package.
    static constexpr const char* kPackage = "PostEffectMonotoneSRGBToLinear.vps";

    PostEffectMonotoneSrgb(int32_t preset, float duration, const PostEffectCommand& command)
        : PostEffectMonotone(preset, duration, command, kName, kPackage) {}
};

class PostEffectMonotoneSrgbLight : public PostEffectMonotone {
public:
    static constexpr const char* kName = "MonotoneSRGBLight";
    static constexpr const char* kPackage = "PostEffectMonotoneSRGBToLinearLight.vps";

    PostEffectMonotoneSrgbLight(int32_t preset, float duration, const PostEffectCommand& command)
        : PostEffectMonotone(preset, duration, command, kName, kPackage) {}
};
