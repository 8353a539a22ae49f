// The bar of an option entry with a slider: shows a value between a minimum and a maximum by
// stretching one pane of the options layout horizontally. The bar's horizontal scale as laid out
// (1.0: the width drawn in the layout) is its full extent: the share of the range is shown
// directly, and a bar laid out narrower stops at its laid-out width. A range whose minimum equals
// its maximum shows an empty bar. The pane belongs to its layout.
#pragma once

namespace vxgl::scl {
class CPaneBase;
}

class OptionScrollGauge {
public:
    // Stores the numbers as given (no clamping); the pane stays as laid out until the first set.
    OptionScrollGauge(vxgl::scl::CPaneBase* pane, float value, float minimum, float maximum);

    // Binds the bar pane (null: none) and reads its full extent.
    void bind(vxgl::scl::CPaneBase* pane);
    // Clamp the value into the range (a value above the maximum becomes the maximum, then one
    // below the minimum the minimum: with the minimum above the maximum the minimum wins), store
    // it and refresh the bar.
    void setValue(float value);
    void setRange(float value, float minimum, float maximum);

    float getValue() const { return m_value; }
    float getMinimum() const { return m_minimum; }
    float getMaximum() const { return m_maximum; }
    float getFullExtent() const { return m_fullExtent; }
    vxgl::scl::CPaneBase* getPane() const { return m_pane; }

private:
    void refresh();

    vxgl::scl::CPaneBase* m_pane = nullptr;
    float m_fullExtent = 1.0f;
    float m_value;
    float m_minimum;
    float m_maximum;
};
