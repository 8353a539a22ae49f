// The option slider's bar.
#include "menu/option/OptionScrollGauge.h"

#include "screenlayout/PaneBase.h"

namespace {

// The minimum is applied last, so it wins if the limits are reversed: 5 with minimum 10 and
// maximum 0 gives 10.
float clampInto(float value, float minimum, float maximum) {
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    return value;
}

} // namespace

OptionScrollGauge::OptionScrollGauge(vxgl::scl::CPaneBase* pane, float value, float minimum, float maximum)
    : m_value(value), m_minimum(minimum), m_maximum(maximum) {
    if (pane != nullptr)
        bind(pane);
}

// The pane's X scale at this moment is kept as the bar's upper limit, so bind has to come before
// refresh rewrites that scale.
void OptionScrollGauge::bind(vxgl::scl::CPaneBase* pane) {
    m_pane = pane;
    if (pane != nullptr)
        m_fullExtent = pane->getScale()[0];
}

void OptionScrollGauge::setValue(float value) {
    m_value = clampInto(value, m_minimum, m_maximum);
    refresh();
}

// The value is limited to the new range, not the old one, before the bar is redrawn.
void OptionScrollGauge::setRange(float value, float minimum, float maximum) {
    m_value = clampInto(value, minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
    refresh();
}

// Turns the value into its share of the range, such as 30 in 0 to 100 into 0.3, for the pane's X
// scale; the Y scale is kept.
void OptionScrollGauge::refresh() {
    if (m_pane == nullptr)
        return;
    const float span = m_maximum - m_minimum;
    // An empty range would divide by zero: the bar shows nothing.
    float ratio = span != 0.0f ? (m_value - m_minimum) / span : 0.0f;
    ratio = clampInto(ratio, 0.0f, m_fullExtent);
    m_pane->setScale(ratio, m_pane->getScale()[1]);
}
