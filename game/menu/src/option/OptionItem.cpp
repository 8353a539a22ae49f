// The options list's rows.
#include "menu/option/OptionItem.h"

#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;

namespace {

// Stop, then play once from the start.
void restart(vxgl::scl::CAnimatorBase* animator) {
    steps::stop(animator);
    steps::playOnce(animator);
}

// Stop and show the start frame.
void rewind(vxgl::scl::CAnimatorBase* animator) {
    steps::stop(animator);
    steps::setStartNow(animator);
}

} // namespace

// ---- the plain row ----

bool OptionItem::isBusy() const { return steps::isPlaying(m_headAnim); }

void OptionItem::setVisible(bool visible) { steps::setVisible(m_root, visible); }

// Without a root pane the row counts as hidden. With one, the whole tree is asked, so a hidden
// parent hides the row even after setVisible(true).
bool OptionItem::isVisible() const { return m_root != nullptr && m_root->isVisibleInTree(); }

// Hands the focused row over from its entering state to its loop. The state leaves kAnimEntering
// together with the loop's start; without that, the loop would be restarted on each frame.
void OptionItem::update(float) {
    if (m_selectAnim == nullptr || !m_focused)
        return;
    if (!steps::isPlaying(m_selectAnim) && m_animState == kAnimEntering) {
        steps::stop(m_loopAnim);
        steps::playLooped(m_loopAnim);
        m_animState = kAnimLooping;
    }
}

// Focusing twice must not restart the animations, so a focused row returns at once. Setting
// kAnimEntering is what lets update start the loop later.
void OptionItem::focus() {
    if (m_focused)
        return;
    m_focused = true;
    if (steps::isPlaying(m_loopAnim)) {
        steps::stop(m_loopAnim);
        steps::setEndNow(m_loopAnim);
    }
    restart(m_headAnim);
    m_animState = kAnimEntering;
}

// Stops the loop and puts the head animation back on its start frame; kAnimLeft keeps update from
// starting the loop again.
void OptionItem::unfocus() {
    if (!m_focused)
        return;
    m_focused = false;
    steps::stopIfPlaying(m_loopAnim);
    rewind(m_headAnim);
    m_animState = kAnimLeft;
}

void OptionItem::decide() { restart(m_selectAnim); }

// ---- the slider ----

OptionScrollItem::OptionScrollItem(vxgl::scl::CPaneBase* gaugePane) : m_gauge(gaugePane, 0.0f, 0.0f, 100.0f) {}

// Unlike the plain row, the slider restarts its select animation together with the head animation,
// and unfocus rewinds both.
void OptionScrollItem::focus() {
    if (m_focused)
        return;
    m_focused = true;
    restart(m_headAnim);
    steps::stopIfPlaying(m_loopAnim);
    restart(m_selectAnim);
    m_animState = kAnimEntering;
}

void OptionScrollItem::unfocus() {
    if (!m_focused)
        return;
    m_focused = false;
    rewind(m_headAnim);
    steps::stopIfPlaying(m_loopAnim);
    rewind(m_selectAnim);
    m_animState = kAnimLeft;
}

// ---- the switch ----

void OptionSwitchItem::setChoiceSelectAnimators(const Animators& animators) {
    m_selects = animators;
    prepareStates();
}

void OptionSwitchItem::setChoiceLoopAnimators(const Animators& animators) {
    m_loops = animators;
    prepareStates();
}

// Both animator setters call this, so they may come in either order. The states are made once,
// when both lists are filled and equally long; with 3 select and 2 loop animators m_states stays
// empty and getChoiceState answers kAnimNone.
void OptionSwitchItem::prepareStates() {
    if (!m_selects.empty() && m_selects.size() == m_loops.size() && m_states.empty())
        m_states.assign(m_selects.size(), kAnimNone);
}

// Null for a negative choice or one past the end, which is also the answer while no animators are
// set.
vxgl::scl::CAnimatorBase* OptionSwitchItem::selectOf(int32_t choice) const {
    return choice >= 0 && size_t(choice) < m_selects.size() ? m_selects[size_t(choice)] : nullptr;
}

vxgl::scl::CAnimatorBase* OptionSwitchItem::loopOf(int32_t choice) const {
    return choice >= 0 && size_t(choice) < m_loops.size() ? m_loops[size_t(choice)] : nullptr;
}

int32_t OptionSwitchItem::getChoiceState(int32_t choice) const {
    return choice >= 0 && size_t(choice) < m_states.size() ? m_states[size_t(choice)] : kAnimNone;
}

void OptionSwitchItem::setState(int32_t choice, int32_t state) {
    if (choice >= 0 && size_t(choice) < m_states.size())
        m_states[size_t(choice)] = state;
}

void OptionSwitchItem::showOnlyDot(int32_t choice) {
    for (size_t i = 0; i < m_dots.size(); ++i)
        steps::setVisible(m_dots[i], int32_t(i) == choice);
}

// Ignored until the select animators are set, so those must be given first. Only the dot changes;
// starting animations is left to focus and step.
void OptionSwitchItem::setIndex(int32_t index) {
    if (m_selects.empty() || index < 0 || index >= getChoiceCount())
        return;
    m_index = index;
    showOnlyDot(index);
}

void OptionSwitchItem::update(float) {
    if (!m_focused)
        return;
    // The choice's own state tells whether the loop is due, since step puts a newly chosen one on
    // kAnimEntering while the row keeps its focus.
    if (!steps::isPlaying(selectOf(m_index)) && getChoiceState(m_index) == kAnimEntering) {
        steps::stop(loopOf(m_index));
        steps::playLooped(loopOf(m_index));
        setState(m_index, kAnimLooping);
    }
}

void OptionSwitchItem::focus() {
    if (m_focused)
        return;
    m_focused = true;
    restart(m_headAnim);
    restart(selectOf(m_index));
    steps::stopIfPlaying(loopOf(m_index));
    showOnlyDot(m_index);
    setState(m_index, kAnimEntering);
    m_animState = kAnimEntering;
}

void OptionSwitchItem::unfocus() {
    if (!m_focused)
        return;
    m_focused = false;
    rewind(m_headAnim);
    steps::stopIfPlaying(loopOf(m_index));
    rewind(selectOf(m_index));
    setState(m_index, kAnimLeft);
    m_animState = kAnimLeft;
}

void OptionSwitchItem::step(int32_t direction) {
    const int32_t count = getChoiceCount();
    if (count == 0)
        return;
    // A C++ remainder can be negative, so count is added before the second one: with 3 choices,
    // index 0 and direction -1 give (-1 + 3) % 3 = 2, and index 2 with direction 1 wraps to 0.
    const int32_t next = ((m_index + direction) % count + count) % count;
    if (next != m_index) {
        // m_index still names the old choice here; it is overwritten only after both choices have
        // been handled.
        steps::stopIfPlaying(loopOf(m_index));
        rewind(selectOf(m_index));
        restart(selectOf(next));
        setState(next, kAnimEntering);
        steps::setVisible(m_dots.size() > size_t(m_index) ? m_dots[size_t(m_index)] : nullptr, false);
        steps::setVisible(m_dots.size() > size_t(next) ? m_dots[size_t(next)] : nullptr, true);
    }
    m_index = next;
}
