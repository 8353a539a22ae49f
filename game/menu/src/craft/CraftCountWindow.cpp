// The craft screen's making count.
#include "menu/craft/CraftCountWindow.h"

#include <algorithm>

#include "CraftPanes.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "screenlayout/AnimatorSteps.h"

using namespace craft_panes;
namespace steps = vxgl::scl::steps;
using Pad = ambrix::AXPadController;

// Lets the player pick a count with the pad and shows it as two digits between an up and a down
// arrow. setup gives the range, open and close run one animation forwards or backwards, update
// reads the pad, and displayStep redraws from the pad result that update stored. displayStep
// therefore has to run after update and before the next one. The layout belongs to the caller; the
// pad is created and destroyed here and may be null.
CraftCountWindow::CraftCountWindow(ambrix::AXLayout* layout) : m_layout(layout) {
    m_in = createAnimator(m_layout, "Tag_crt_mkg_IN");
    m_arrowUp = createAnimator(m_layout, "Tag_crt_mkg_arw_UP");
    m_arrowDown = createAnimator(m_layout, "Tag_crt_mkg_arw_DOWN");
    m_tensUp = createAnimator(m_layout, "Tag_crt_mkg_num_UP");
    m_tensDown = createAnimator(m_layout, "Tag_crt_mkg_num_DOWN");
    m_maximumText = findPane(m_layout, "Num_crt_mkg_count");
    m_ones = findPane(m_layout, "Tex_crt_mkg_set_num_0");
    m_tens = findPane(m_layout, "Tex_crt_mkg_set_num_00");
    m_up = findPane(m_layout, "crt_icn_arw_up");
    m_down = findPane(m_layout, "crt_icn_arw_down");
    m_pad = createGameObject<PadConNoStrID>(1.0f, 1.0f, 1.0f, 1, -1);
    if (m_pad != nullptr) {
        m_pad->setButtonText(Pad::kOptionHorizontal, false, -1);
        m_pad->setButtonText(Pad::kOptionVertical, true, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setOption(Pad::kOptionInvertVertical, true);
        m_pad->setButtonText(Pad::kOptionDecide, true, TextTable::nameToId("STR_MENU_DEFINE_062"));
        m_pad->setButtonText(Pad::kOptionCancel, true, TextTable::nameToId("STR_MENU_DEFINE_063"));
    }
    setDigits(1);
}

CraftCountWindow::~CraftCountWindow() { destroyGameObject(m_pad); }

void CraftCountWindow::setup(int32_t maximum) {
    if (m_pad != nullptr) {
        // The pad's range never drops below 1, while the text and m_maximum keep the raw figure.
        // With a maximum of 0 the pad gets 1, the text shows 0 and both arrows are hidden.
        m_pad->setMaximum(float(std::max(maximum, 1)));
        m_pad->setValue(m_pad->getMinimumValue());
    }
    ambrix::setPaneNumber(m_maximumText, maximum);
    m_maximum = maximum;
    steps::setVisible(m_down, false);
    steps::setVisible(m_up, maximum > 1);
}

void CraftCountWindow::open() {
    if (!m_open) {
        playForwards(m_in);
        m_open = true;
    }
    // Cleared even when the window was already open, so the result of an earlier close does not
    // linger.
    m_closeResult = 0;
}

void CraftCountWindow::close(uint8_t result) {
    if (m_open) {
        playBackwards(m_in);
        m_open = false;
    }
    m_closeResult = result;
}

bool CraftCountWindow::isAnimating() const { return steps::isPlaying(m_in); }

// Without a pad the count is a fixed 1, so update sees no change and plays nothing.
int32_t CraftCountWindow::getValue() const { return m_pad != nullptr ? int32_t(m_pad->getValue()) : 1; }

void CraftCountWindow::update(float dt) {
    const int32_t before = getValue();
    m_padResult = m_pad != nullptr ? m_pad->update(dt) : Pad::kResultNone;
    const int32_t after = getValue();
    if (after > before) {
        // The tens digit animates as the count crosses ten: 9 to 10 plays m_tensUp and m_arrowUp,
        // 10 to 11 just the arrow.
        if (before < 10 && after >= 10)
            steps::playOnce(m_tensUp);
        steps::playOnce(m_arrowUp);
    } else if (after < before) {
        if (before >= 10 && after < 10)
            steps::playOnce(m_tensDown);
        steps::playOnce(m_arrowDown);
    }
}

void CraftCountWindow::displayStep() {
    if (m_padResult != Pad::kResultMoved)
        return;
    const int32_t n = getValue();
    setDigits(n);
    steps::setVisible(m_up, n < m_maximum);
    steps::setVisible(m_down, n > 1);
}

void CraftCountWindow::setDigits(int32_t n) {
    // There are two digit panes, so the shown number stops at 99: 42 puts 2 in the ones and 4 in
    // the tens, 120 shows as 99.
    const int32_t value = std::clamp(n, 0, 99);
    setDigitTexture(m_layout, m_ones, value % 10);
    setDigitTexture(m_layout, m_tens, value / 10);
}
