// The radial blur ("Blur"): blurs the screen towards a centre (CX, CY), its width moved by a curve
// from a preset row or from the creating command, and the centre optionally following a target
// projected through the event camera. Ids 1 and 12 build it with the current or the old package.
#pragma once

#include "ambrix/curve/AXCurve.h"
#include "camera/effect/PostEffectBase.h"

class PostEffectBlur : public PostEffectBase {
public:
    static constexpr const char* kName = "Blur";
    static constexpr const char* kPackage = "PostEffectBlur.vps";
    static constexpr const char* kOldPackage = "PostEffectBlurOld.vps";
    static constexpr int32_t kPresetCount = 23;
    static constexpr uint32_t kCmdSetTarget = 0x75000067u;

    PostEffectBlur(int32_t preset, float duration, const PostEffectCommand& command, bool oldPackage);

    void loadShader() override;
    void setParameters(float dt) override;
    // Takes the set-target command: kind, id (translated by the running game; -1 when nobody
    // answers, which switches tracking off), sub-index and an offset in field units.
    bool execCommand(float dt, const EventCmdArgList& cmd) override;
    void setTarget(int32_t kind, int32_t id, int32_t subIndex, const Vector3& offset);

    float getCenterX() const { return m_cx; }
    float getCenterY() const { return m_cy; }
    float getBlurWidth() const { return m_blurWidth; }
    float getBlurRate() const { return m_blurRate; }
    int32_t getTargetId() const { return m_targetId; }

private:
    void trackTarget();

    int32_t m_cxIndex = -1;
    int32_t m_cyIndex = -1;
    int32_t m_widthIndex = -1;
    bool m_oldPackage;
    ambrix::AXCurve<float> m_widthCurve;
    float m_cx = 0.5f;
    float m_cy = 0.5f;
    float m_blurStart = 1.0f;
    float m_blurWidth = -0.2f;
    float m_blurRate = 0.5f;
    int32_t m_targetKind = 1;
    int32_t m_targetId = -1;
    int32_t m_targetSubIndex = 0;
    Vector3 m_targetOffset{0.0f, 0.0f, 0.0f};
};
