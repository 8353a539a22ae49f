// The rows of the options list. Each row is an item that only points at panes and animators of the
// options layout (the layout owns them): it plays the row's focus animations, shows which choice of
// a switch is selected and draws a slider's bar. Missing panes or animators (null) are skipped, so
// a row whose names the layout lacks stays inert.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/option/OptionScrollGauge.h"

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

// A plain row (the restore-defaults row).
class OptionItem {
public:
    enum Kind : int32_t { kKindPlain = 0, kKindScroll = 1, kKindSwitch = 2 };
    // The focus animation state.
    enum AnimState : int32_t { kAnimNone = 0, kAnimEntering = 1, kAnimLooping = 2, kAnimLeft = 3 };

    OptionItem() = default;
    virtual ~OptionItem() = default;
    OptionItem(const OptionItem&) = delete;
    OptionItem& operator=(const OptionItem&) = delete;

    virtual int32_t getKind() const { return kKindPlain; }
    // The head animation plays.
    bool isBusy() const;
    void setVisible(bool visible);
    // The root pane and its ancestors are visible (false without a root pane).
    bool isVisible() const;

    void setRootPane(vxgl::scl::CPaneBase* pane) { m_root = pane; }
    void setHeadPane(vxgl::scl::CPaneBase* pane) { m_head = pane; }
    void setCursorPaneA(vxgl::scl::CPaneBase* pane) { m_cursorA = pane; }
    void setPlainPane(vxgl::scl::CPaneBase* pane) { m_plain = pane; }
    void setCursorPaneB(vxgl::scl::CPaneBase* pane) { m_cursorB = pane; }
    void setHeadAnimator(vxgl::scl::CAnimatorBase* animator) { m_headAnim = animator; }
    void setSelectAnimator(vxgl::scl::CAnimatorBase* animator) { m_selectAnim = animator; }
    void setLoopAnimator(vxgl::scl::CAnimatorBase* animator) { m_loopAnim = animator; }

    // Once the select animation has ended on a focused row, its loop starts.
    virtual void update(float dt);
    // Both ignored when the row already is in that state.
    virtual void focus();
    virtual void unfocus();
    // Plays the select animation once from its start.
    virtual void decide();

    bool isFocused() const { return m_focused; }
    int32_t getAnimState() const { return m_animState; }
    vxgl::scl::CPaneBase* getRootPane() const { return m_root; }
    vxgl::scl::CPaneBase* getHeadPane() const { return m_head; }
    vxgl::scl::CPaneBase* getCursorPaneA() const { return m_cursorA; }
    vxgl::scl::CPaneBase* getPlainPane() const { return m_plain; }
    vxgl::scl::CPaneBase* getCursorPaneB() const { return m_cursorB; }
    vxgl::scl::CAnimatorBase* getHeadAnimator() const { return m_headAnim; }
    vxgl::scl::CAnimatorBase* getSelectAnimator() const { return m_selectAnim; }
    vxgl::scl::CAnimatorBase* getLoopAnimator() const { return m_loopAnim; }

protected:
    int32_t m_animState = kAnimNone;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CPaneBase* m_head = nullptr;
    vxgl::scl::CPaneBase* m_cursorA = nullptr;
    vxgl::scl::CPaneBase* m_plain = nullptr;
    vxgl::scl::CPaneBase* m_cursorB = nullptr;
    vxgl::scl::CAnimatorBase* m_headAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_selectAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_loopAnim = nullptr;
    bool m_focused = false;
};

// A volume slider: the row with a bar over its gauge pane (range 0..100 until set).
class OptionScrollItem final : public OptionItem {
public:
    explicit OptionScrollItem(vxgl::scl::CPaneBase* gaugePane);

    int32_t getKind() const override { return kKindScroll; }
    void focus() override;
    void unfocus() override;

    // Clamped into the range by the gauge.
    void setValue(float value) { m_gauge.setValue(value); }
    void setRange(float value, float minimum, float maximum) { m_gauge.setRange(value, minimum, maximum); }
    float getValue() const { return m_gauge.getValue(); }
    const OptionScrollGauge& getGauge() const { return m_gauge; }

private:
    OptionScrollGauge m_gauge;
};

// A row of two or three choices stepped with left and right. The choice lists run parallel (one
// entry per choice, null where the layout lacks a name); the number of choices is the length of the
// select animator list, so a switch built without lists has none and ignores every step.
class OptionSwitchItem final : public OptionItem {
public:
    using Panes = std::vector<vxgl::scl::CPaneBase*>;
    using Animators = std::vector<vxgl::scl::CAnimatorBase*>;

    int32_t getKind() const override { return kKindSwitch; }
    void update(float dt) override;
    void focus() override;
    void unfocus() override;

    void setChoiceTextPanes(const Panes& panes) { m_texts = panes; }
    void setChoiceDotPanes(const Panes& panes) { m_dots = panes; }
    void setChoiceCursorPanes(const Panes& panes) { m_cursors = panes; }
    void setChoiceSelectAnimators(const Animators& animators);
    void setChoiceLoopAnimators(const Animators& animators);

    // Ignored without choices and for an index outside them; shows only that choice's dot.
    void setIndex(int32_t index);
    // Step to the next choice (wrapping to the first) or the previous one (wrapping to the last).
    void next() { step(+1); }
    void previous() { step(-1); }

    int32_t getIndex() const { return m_index; }
    int32_t getChoiceCount() const { return int32_t(m_selects.size()); }
    int32_t getChoiceState(int32_t choice) const;
    const Panes& getChoiceTextPanes() const { return m_texts; }
    const Panes& getChoiceDotPanes() const { return m_dots; }
    const Panes& getChoiceCursorPanes() const { return m_cursors; }
    const Animators& getChoiceSelectAnimators() const { return m_selects; }
    const Animators& getChoiceLoopAnimators() const { return m_loops; }

private:
    void prepareStates();
    void step(int32_t direction);
    void showOnlyDot(int32_t choice);
    vxgl::scl::CAnimatorBase* selectOf(int32_t choice) const;
    vxgl::scl::CAnimatorBase* loopOf(int32_t choice) const;
    void setState(int32_t choice, int32_t state);

    Panes m_texts;
    Panes m_dots;
    Panes m_cursors;
    Animators m_selects;
    Animators m_loops;
    std::vector<int32_t> m_states;
    int32_t m_index = 0;
};
