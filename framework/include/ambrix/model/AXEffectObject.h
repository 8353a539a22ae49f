// One playing effect: an engine effect built from an effect number, optionally following a point
// of a model, with a duration, a visibility state, a pause flag and an effect group. The game's
// effects derive from it and fill the local matrix each frame.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CEffectObject;
class IModelAttachment;
} // namespace vxgl

namespace ambrix {

// Something effects attach to that counts them (a character, so it knows it carries effects).
class IEffectAttachmentOwner {
public:
    virtual ~IEffectAttachmentOwner() = default;
    virtual void changeAttachedEffects(int32_t delta) = 0;
};

// The point an effect is played on: a model attachment, its matrix index and the attachment's owner.
struct EffectParentNode {
    vxgl::IModelAttachment* attachment = nullptr;
    int32_t index = 0;
    IEffectAttachmentOwner* owner = nullptr;
};

// Rows 0 to 2 end in 0 and row 3 in 1 (each within a few float steps), and the determinant of the
// 3 x 3 part is not 0.
bool isValidEffectMatrix(const Matrix4& m);

class AXEffectObject {
public:
    // Effect parameters the framework writes.
    static constexpr int32_t kParamScale = 0;
    static constexpr int32_t kParamRed = 8;
    static constexpr int32_t kParamGreen = 9;
    static constexpr int32_t kParamBlue = 10;
    static constexpr int32_t kParamAlpha = 11;

    AXEffectObject() = default;
    virtual ~AXEffectObject();
    AXEffectObject(const AXEffectObject&) = delete;
    AXEffectObject& operator=(const AXEffectObject&) = delete;

    // Builds the engine effect (nothing more when the number builds none), sets its parameters
    // and attachment, settles the group and advances it by startTime.
    virtual void play(int32_t effectNumber, const EffectParentNode* parent, float duration, float param0,
                      const Vector4& color, int32_t group, float startTime);
    // Detaches and destroys the engine effect.
    virtual void stop();
    // World matrix, then (dt > 0) the end of emission, the advance and the first start.
    virtual void update(float dt);

    // Takes the attachment's last matrix as the parent matrix and lets the attachment go.
    void detach();
    void refreshVisibility();
    bool isVisible() const;
    void advance(float dt);
    bool isActive() const;
    // True while some container of the engine effect has not finished.
    bool isAnyEmitterActive() const;
    void finishEmitters();
    void setEmittersHidden(bool hidden);
    int32_t sumEmitterCounts() const;
    void setEmitterValue(uint64_t value);
    void setAlpha(float value);

    void setLocalMatrix(const Matrix4& m) { m_localMatrix = m; }
    const Matrix4& getWorldMatrix() const { return m_worldMatrix; }
    const Matrix4& getParentMatrix() const { return m_parentMatrix; }
    void setDuration(float seconds) { m_duration = seconds; }
    float getDuration() const { return m_duration; }
    float getElapsed() const { return m_elapsed; }
    int32_t getGroup() const { return m_group; }
    vxgl::CEffectObject* getEngineEffect() const { return m_engineEffect; }
    int32_t getEffectNumber() const { return m_effectNumber; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    vxgl::IModelAttachment* getAttachment() const { return m_attachment; }

protected:
    vxgl::CEffectObject* m_engineEffect = nullptr;
    vxgl::IModelAttachment* m_attachment = nullptr;
    IEffectAttachmentOwner* m_attachmentOwner = nullptr;
    int32_t m_attachmentIndex = 0;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    Matrix4 m_localMatrix = Matrix4::identity();
    Matrix4 m_parentMatrix = Matrix4::identity();
    Matrix4 m_worldMatrix = Matrix4::identity();
    int32_t m_group = -1;
    bool m_started = false;
    bool m_visible = false;
    bool m_paused = false;
    int32_t m_effectNumber = -1;
    bool m_reserved = true;

    // Parameter `index` (0 scale, 8 to 11 colour) of every container's effects.
    void setEveryContainerParameter(uint32_t index, float value);
};

} // namespace ambrix
