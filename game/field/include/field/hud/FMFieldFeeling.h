// The feeling gauge of the field: a 0 to 100 gauge (layout "05_field_feeling") showing how the
// player stands with one of the main characters, shown during a talk or by event commands, which
// can also make it fill with an animation: the bar marking the goal jumps there, 1.5 s later the
// bar fills to it over 1.5 s. Events wait while it animates.
#pragma once

#include <cstdint>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class FMFeelingGauge {
public:
    static constexpr float kHoldSeconds = 1.5f;
    static constexpr float kFillSeconds = 1.5f;
    enum FillState : int32_t { kIdle = 0, kRequested = 1, kHolding = 2, kFilling = 3 };

    explicit FMFeelingGauge(ambrix::AXLayout* layout);

    void show(int32_t value);
    void hide();
    // Shown, or its out animation still plays.
    bool isShown() const;
    // Fills from the value shown by delta (capped at 100); only while shown. The value shown is
    // kept: a second add starts from it again.
    void add(int32_t delta);
    void showRange(int32_t from, int32_t to);
    void update(float dt);

    int32_t getValue() const { return m_value; }
    int32_t getFillState() const { return m_fillState; }
    float getTargetFrame() const { return m_targetFrame; }
    float getFillSpeed() const { return m_fillSpeed; }
    float frameOf(int32_t value) const { return m_startFrame + m_frameRange * float(value) / 100.0f; }
    vxgl::scl::CAnimatorBase* getBarAnim() const { return m_barAnim; }
    vxgl::scl::CAnimatorBase* getTargetBarAnim() const { return m_targetBarAnim; }
    vxgl::scl::CPaneBase* getRoot() const { return m_root; }

private:
    void jumpBars(float frame);

    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_barAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_targetBarAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_actAnim = nullptr;
    float m_startFrame = 0.0f;
    float m_frameRange = 0.0f;
    int32_t m_value = 0;
    float m_targetFrame = 0.0f;
    float m_fillSpeed = 1.0f;
    float m_holdTime = 0.0f;
    bool m_isShown = false;
    int32_t m_fillState = kIdle;
};

class FMFieldFeeling {
public:
    FMFieldFeeling();
    ~FMFieldFeeling();
    FMFieldFeeling(const FMFieldFeeling&) = delete;
    FMFieldFeeling& operator=(const FMFieldFeeling&) = delete;

    void update(float dt);
    void draw();
    // The gauge of a character's value slot; nothing for a character without one.
    void showForCharacter(int32_t charaId);
    // Slots 34 to 47 only: the value of that event flag.
    void showSlot(int32_t slot);
    void hide();
    bool isShown() const;
    void add(int32_t delta);
    void showRange(int32_t from, int32_t to);
    bool isAnimating() const;

    // The value slot of a character group; -1 for none (some slots open only after an event).
    static int32_t slotOfGroup(int32_t group);
    static int32_t slotOfCharacter(int32_t charaId);

    FMFeelingGauge* getGauge() const { return m_gauge; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    ambrix::AXLayout* m_layout = nullptr;
    FMFeelingGauge* m_gauge = nullptr;
};
