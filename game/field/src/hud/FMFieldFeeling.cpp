// The field's feeling gauge.
#include "field/hud/FMFieldFeeling.h"

#include <algorithm>

#include "ambrix/layout/AXLayout.h"
#include "event/chara/CharaDataTable.h"
#include "field/hud/FMHudElementBase.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// One layout frame, at which the layout is stepped so that jumped bars show at once.
constexpr float kApplyStep = 0.001f;
// Both ends are accepted by showSlot(). slotOfGroup() yields 36 to 47 at most, so 34 and 35 are
// reached only by passing the slot directly.
constexpr int32_t kFirstSlot = 34;
constexpr int32_t kLastSlot = 47;

} // namespace

// ---- the gauge ----

FMFeelingGauge::FMFeelingGauge(ambrix::AXLayout* layout)
    : m_root(fmhud::findPane(layout, "Root_fld_feeling")), m_inAnim(fmhud::createAnimator(layout, "Tag_fld_feeling_in")),
      m_outAnim(fmhud::createAnimator(layout, "Tag_fld_feeling_out")),
      m_barAnim(fmhud::createAnimator(layout, "Tag_fld_feeling_0to100_0")),
      m_targetBarAnim(fmhud::createAnimator(layout, "Tag_fld_feeling_0to100_1")),
      m_actAnim(fmhud::createAnimator(layout, "Tag_fld_feeling_act")) {
    // The root stays hidden until update() sees the gauge shown; show() itself does not touch its
    // visibility.
    fmhud::setVisible(m_root, false);
    // The bar animation's own length is the scale for the fill, so add() works for whatever frame
    // count the layout has.
    if (m_barAnim != nullptr) {
        m_startFrame = m_barAnim->getStartFrame();
        m_frameRange = m_barAnim->getEndFrame() - m_startFrame;
    }
}

// Stops each bar before placing it, as a fill still playing would move it on from the new frame.
void FMFeelingGauge::jumpBars(float frame) {
    for (vxgl::scl::CAnimatorBase* bar : {m_barAnim, m_targetBarAnim})
        if (bar != nullptr) {
            bar->stop();
            bar->setFrame(frame);
        }
}

// Values above 100 are cut to 100. On a gauge already shown only the bars move and the in
// animation is not replayed.
void FMFeelingGauge::show(int32_t value) {
    m_value = std::min(value, 100);
    jumpBars(frameOf(m_value));
    if (m_isShown)
        return;
    fmhud::stopIfPlaying(m_outAnim);
    fmhud::playOnce(m_inAnim);
    m_isShown = true;
}

void FMFeelingGauge::hide() {
    if (!m_isShown)
        return;
    fmhud::stopIfPlaying(m_inAnim);
    fmhud::playOnce(m_outAnim);
    m_isShown = false;
}

// Stays true while the out animation plays, so callers see the gauge as gone only once it has left
// the screen.
bool FMFeelingGauge::isShown() const { return m_isShown || fmhud::isPlaying(m_outAnim); }

// Starts a fill in three steps that update() carries out: requested, holding, filling. A hidden
// gauge ignores the call.
void FMFeelingGauge::add(int32_t delta) {
    if (!m_isShown)
        return;
    // The gain is cut at the top: at 90, a delta of 25 becomes 10. At 100 it becomes 0 and the
    // next check drops the request.
    if (m_value + delta > 100)
        delta = 100 - m_value;
    if (delta <= 0)
        return;
    // For a delta of 30 on a range of 100 frames the speed below is 30 / 60 / 1.5, a third of a
    // frame per step, which covers the 30 frames in 90 steps.
    m_targetFrame = frameOf(m_value + delta);
    // The bar covers the distance in 1.5 s of 60 frames.
    m_fillSpeed = m_frameRange * float(delta) / 100.0f / 60.0f / kFillSeconds;
    m_fillState = kRequested;
}

// The difference is taken from m_value after show() has clamped it: 40 to 120 shows 40 and adds
// 60. A range that does not rise only shows its start.
void FMFeelingGauge::showRange(int32_t from, int32_t to) {
    show(from);
    add(std::min(to, 100) - m_value);
}

void FMFeelingGauge::update(float dt) {
    if (m_isShown)
        fmhud::setVisible(m_root, true);
    else if (!fmhud::isPlaying(m_outAnim))
        fmhud::setVisible(m_root, false);
    switch (m_fillState) {
    case kRequested:
        if (fmhud::isPlaying(m_inAnim))
            break;
        fmhud::playOnce(m_inAnim);
        // The second bar jumps to the goal at once, while the main bar waits out the hold and then
        // catches up with it.
        if (m_targetBarAnim != nullptr) {
            m_targetBarAnim->stop();
            m_targetBarAnim->setFrame(m_targetFrame);
        }
        fmhud::playOnce(m_actAnim);
        m_holdTime = 0.0f;
        m_fillState = kHolding;
        break;
    case kHolding:
        m_holdTime += dt;
        if (m_holdTime >= kHoldSeconds) {
            if (m_barAnim != nullptr)
                m_barAnim->playAtSpeed(vxgl::scl::CAnimatorBase::kPlayOnce, m_fillSpeed, false);
            m_fillState = kFilling;
        }
        break;
    // Ends on reaching the goal or when the animation stops by itself, then sets the exact frame,
    // since the last step may overshoot.
    case kFilling:
        // Without a bar there is nothing to wait for.
        if (m_barAnim == nullptr || m_barAnim->getCurrentFrame() >= m_targetFrame || !m_barAnim->isPlaying()) {
            if (m_barAnim != nullptr) {
                m_barAnim->stop();
                m_barAnim->setFrame(m_targetFrame);
            }
            m_fillState = kIdle;
        }
        break;
    default:
        break;
    }
}

// ---- the panel ----

FMFieldFeeling::FMFieldFeeling() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load("05_field_feeling");
    m_gauge = new FMFeelingGauge(m_layout);
}

FMFieldFeeling::~FMFieldFeeling() {
    // The gauge goes before the layout, because it holds a pane and animators obtained from it.
    delete m_gauge;
    m_gauge = nullptr;
    ambrix::deleteLayout(m_layout);
}

void FMFieldFeeling::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
    m_gauge->update(dt);
}

void FMFieldFeeling::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

int32_t FMFieldFeeling::slotOfGroup(int32_t group) {
    switch (group) {
    case 3:
        return 36;
    case 4:
        // Before its event has been executed the group has no slot, and the -1 makes showSlot() do
        // nothing.
        return UserDataEvent::isExecuted(203) ? 37 : -1;
    case 5:
        return 38;
    case 6:
        return 39;
    case 7:
        return UserDataEvent::isExecuted(194) ? 40 : -1;
    case 8:
        return UserDataEvent::isExecuted(194) ? 41 : -1;
    default:
        // Groups 9 to 14 map to slots 42 to 47, for example 10 to 43.
        return group >= 9 && group <= 14 ? group + 33 : -1;
    }
}

int32_t FMFieldFeeling::slotOfCharacter(int32_t charaId) {
    const CharaDataTable* table = charaId >= 0 ? CharaDataTable::getInstance() : nullptr;
    const CharaDataRow* row = table != nullptr ? table->findCharaRow(charaId) : nullptr;
    return row != nullptr ? slotOfGroup(row->group) : -1;
}

void FMFieldFeeling::showForCharacter(int32_t charaId) { showSlot(slotOfCharacter(charaId)); }

void FMFieldFeeling::showSlot(int32_t slot) {
    if (slot < kFirstSlot || slot > kLastSlot)
        return;
    // The flag is read once here; a later change of it does not move a gauge already on screen.
    m_gauge->show(UserDataEvent::getFlagValue(slot));
    if (m_layout != nullptr)
        m_layout->update(kApplyStep);
}

void FMFieldFeeling::hide() { m_gauge->hide(); }
bool FMFieldFeeling::isShown() const { return m_gauge->isShown(); }
void FMFieldFeeling::add(int32_t delta) { m_gauge->add(delta); }

void FMFieldFeeling::showRange(int32_t from, int32_t to) {
    m_gauge->showRange(from, to);
    if (m_layout != nullptr)
        m_layout->update(kApplyStep);
}

// Reports the fill only, from the request to the final frame; the in and out animations do not
// count.
bool FMFieldFeeling::isAnimating() const { return m_gauge->getFillState() != FMFeelingGauge::kIdle; }
