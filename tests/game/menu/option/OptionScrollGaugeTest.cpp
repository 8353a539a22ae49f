// The option slider's bar over a pane of a described layout: clamping of values and ranges, the
// horizontal scale it gives the pane (up to the laid-out extent), and a gauge without a pane.
#include <gtest/gtest.h>

#include "../../core/SmallModeTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "menu/option/OptionScrollGauge.h"
#include "screenlayout/PaneBase.h"

namespace option_gauge_test {

class OptionScrollGaugeTest : public modetest::SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        addLayout("30_option_gauge", {"Gg_bar"}, {});
        m_layout = ambrix::AXLayout::create();
        ASSERT_NE(m_layout, nullptr);
        m_layout->load("30_option_gauge");
        m_bar = m_layout->findPane("Gg_bar");
        ASSERT_NE(m_bar, nullptr);
        m_bar->setScale(1.0f, 0.75f);
    }
    void TearDown() override {
        ambrix::deleteLayout(m_layout);
        SmallModeTest::TearDown();
    }
    float barScale() const { return m_bar->getScale()[0]; }

    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_bar = nullptr;
};

TEST_F(OptionScrollGaugeTest, ValuesAreClampedIntoTheRangeAndShownAsItsShare) {
    struct Case {
        float laidOut; // the bar's horizontal scale in the layout
        float value, minimum, maximum;
        float stored, shown;
    };
    for (const Case& c :
         {Case{1.0f, 150.0f, 0.0f, 100.0f, 100.0f, 1.0f}, Case{1.0f, -5.0f, 0.0f, 100.0f, 0.0f, 0.0f},
          Case{1.0f, 25.0f, 0.0f, 100.0f, 25.0f, 0.25f}, Case{1.0f, 30.0f, 20.0f, 60.0f, 30.0f, 0.25f},
          Case{0.5f, 100.0f, 0.0f, 100.0f, 100.0f, 0.5f}, Case{0.5f, 40.0f, 0.0f, 100.0f, 40.0f, 0.4f},
          // The minimum above the maximum: the minimum wins.
          Case{1.0f, 5.0f, 10.0f, 0.0f, 10.0f, 0.0f},
          // An empty range shows an empty bar instead of dividing by zero.
          Case{1.0f, 7.0f, 50.0f, 50.0f, 50.0f, 0.0f}}) {
        m_bar->setScale(c.laidOut, 0.75f);
        OptionScrollGauge gauge(m_bar, 0.0f, 0.0f, 100.0f);
        gauge.setRange(c.value, c.minimum, c.maximum);
        EXPECT_FLOAT_EQ(gauge.getValue(), c.stored) << c.value << " in " << c.minimum << ".." << c.maximum;
        EXPECT_FLOAT_EQ(barScale(), c.shown) << c.value << " in " << c.minimum << ".." << c.maximum;
        EXPECT_FLOAT_EQ(m_bar->getScale()[1], 0.75f) << "the vertical scale stays";
        // The same through setValue on the range now stored.
        gauge.setValue(c.value);
        EXPECT_FLOAT_EQ(gauge.getValue(), c.stored);
        EXPECT_FLOAT_EQ(barScale(), c.shown);
    }
}

TEST_F(OptionScrollGaugeTest, TheBarStaysAsLaidOutUntilTheFirstSetAndAGaugeWithoutPaneOnlyStores) {
    OptionScrollGauge gauge(m_bar, 500.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(gauge.getValue(), 500.0f) << "construction does not clamp";
    EXPECT_FLOAT_EQ(barScale(), 1.0f);
    gauge.setValue(50.0f);
    EXPECT_FLOAT_EQ(barScale(), 0.5f);

    OptionScrollGauge loose(nullptr, 0.0f, 0.0f, 100.0f);
    loose.setRange(150.0f, 0.0f, 120.0f);
    EXPECT_FLOAT_EQ(loose.getValue(), 120.0f);
    EXPECT_FLOAT_EQ(loose.getMaximum(), 120.0f);
    EXPECT_FLOAT_EQ(barScale(), 0.5f) << "no pane changed";
}

} // namespace option_gauge_test
