// The ether gauge display and the ether-kind buttons.
#include "battle/presentation/hud/BtlHudEther.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/presentation/BattleView.h"
#include "battle/presentation/hud/BtlHudActiveCommand.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// Shows a digit by exchanging the pane's texture: prefix btl_num_l_ with digit 7 looks up
// btl_num_l_7.
void setDigit(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* prefix, int32_t digit) {
    if (layout == nullptr || pane == nullptr)
        return;
    char name[32];
    std::snprintf(name, sizeof(name), "%s%d", prefix, digit);
    btlhud::setStageTexture(pane, 0, layout->findTexture(name));
}

// The names belonging to one button. The rows of kButtonNames stand in button order, so the index
// given to setPressed, and the kind given to showKind, select the row.
struct ButtonNames {
    const char* pane;
    const char* disabled;
    const char* on;
    const char* loop;
    const char* off;
};

// The layout's own names, with their differing prefixes and the last off-animation's "_out".
constexpr ButtonNames kButtonNames[BtlHudActiveCommand::kButtonCount] = {
    {"crtl_btn_grd", "btl_cmd_btn_false_01", "Tag_guard_on", "Tag_guard_loop", "Tag_guard_off"},
    {"ctrl_btn_rcv", "btl_cmd_btn_false_02", "Tag_recover_on", "Tag_recover_loop", "Tag_recover_off"},
    {"crtl_btn_sup", "btl_cmd_btn_false_03", "Tag_support_on", "Tag_support_loop", "Tag_support_off"},
    {"crtl_btn_tml", "btl_cmd_btn_false_04", "Tag_timeline_on", "Tag_timeline_loop", "Tag_timeline_out"},
};

} // namespace

BtlHudEther::BtlHudEther(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    m_layout = hud != nullptr ? hud->getLayout(BtlHudLayouts::kBasicLayout) : nullptr;
    if (m_layout != nullptr) {
        m_root = m_layout->findPane("Null_reflect_gg");
        m_gauge = m_layout->createAnimator("Tag_dur_gauge_0to100");
    }
    // Gauge and digits are written once here for the initial value, because update refreshes them
    // only when the shown value changes.
    refreshGauge();
    refreshNumbers();
    btlhud::setVisible(m_root, false);
}

// close does not use its manager argument, so null will do here.
BtlHudEther::~BtlHudEther() { close(nullptr); }

void BtlHudEther::close(BtlHudMgr*) {
    setRequested(false);
    hide(0.0f);
}

void BtlHudEther::show(float) { btlhud::setVisible(m_root, true); }

void BtlHudEther::hide(float) { btlhud::setVisible(m_root, false); }

// Lets the shown value glide towards the ether manager's gauge, with 0 as the target when there is
// no manager.
bool BtlHudEther::update(float dt) {
    const BtlEtherMgr* ether = m_battle != nullptr ? m_battle->getEtherMgr() : nullptr;
    const float target = ether != nullptr ? ether->getGauge() : 0.0f;
    if (m_shown != target) {
        const float diff = target - m_shown;
        // The value covers ten times the difference per second: from 20 towards 80 with dt 0.02
        // the step is 60 * 10 * 0.02 = 12, giving 32. Closer than 1 it takes the target itself;
        // otherwise it would only creep nearer and the refresh would run at every update.
        m_shown = std::fabs(diff) < 1.0f ? target : m_shown + diff * 10.0f * dt;
        m_shown = std::clamp(m_shown, 0.0f, 100.0f);
        refreshGauge();
        refreshNumbers();
    }
    return BtlHud::update(dt);
}

void BtlHudEther::refreshGauge() {
    if (m_gauge == nullptr)
        return;
    // The animation is a ruler of 100 frames.
    const float v = std::clamp(m_shown / 100.0f, 0.0f, 1.0f);
    // The ruler begins at the animation's own start frame: a shown value of 42.5 with start frame
    // 10 sets frame 52.5.
    btlhud::setFrameNow(m_gauge, v * 100.0f + m_gauge->getStartFrame());
}

// Splits the value into three whole digits and two decimals, cutting off rather than rounding. For
// 42.5, large holds 2 and 4 with the hundreds left at their default, small[1] is 5 and small[0] is
// 0.
BtlHudEther::Digits BtlHudEther::splitDigits(float shown) {
    Digits out;
    // Negative values, and NaN as well, fail the comparison and are shown as 0.
    const float x = shown > 0.0f ? shown : 0.0f;
    // Ones, tens, hundreds: leading zeros hidden, a single zero for 0.
    int32_t v = int32_t(x);
    for (int32_t j = 0; j < 3; ++j) {
        // The test looks at what remains of the number, so inner zeros are kept: 100 leaves 10 and
        // then 1, filling 0, 0, 1, while 7 fills only the ones.
        if (v > 0 || j == 0) {
            out.large[j] = v % 10;
            v /= 10;
        }
    }
    // Small digit 1 is the first decimal, 0 the second.
    float y = x;
    for (int32_t k = 2; k >= 1; --k) {
        // For 42.57 the first pass gives 425.7 and digit 5, the second 4257 and digit 7.
        y *= 10.0f;
        out.small[k - 1] = int32_t(std::trunc(y)) % 10;
    }
    return out;
}

// Writes the same digits into every pane set. In the pane names the first number is the digit's
// place and the second is the set. Only large digits can be hidden, which happens when splitDigits
// left them below zero; the two decimals get a texture each time.
void BtlHudEther::refreshNumbers() {
    const Digits digits = splitDigits(m_shown);
    for (int32_t i = 0; i < kPaneSets; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            vxgl::scl::CPaneBase* pane = btlhud::findPanef(m_layout, "Num_ref_l_%02d_%02d", j, i);
            btlhud::setVisible(pane, digits.large[j] >= 0);
            if (digits.large[j] >= 0)
                setDigit(m_layout, pane, "btl_num_l_", digits.large[j]);
        }
        for (int32_t k = 0; k < 2; ++k)
            setDigit(m_layout, btlhud::findPanef(m_layout, "Num_ref_s_%02d_%02d", k, i), "btl_num_s_",
                     digits.small[k]);
    }
}

BtlHudActiveCommand::BtlHudActiveCommand(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    ambrix::AXLayout* layout = hud != nullptr ? hud->getLayout(kLayout) : nullptr;
    if (layout == nullptr)
        return;
    m_root = layout->findPane("Root_btl_command");
    m_panelIn = layout->createAnimator("Tag_btl_command_in");
    m_panelLoop = layout->createAnimator("Tag_btl_command_loop");
    m_panelOut = layout->createAnimator("Tag_btl_command_out");
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const ButtonNames& names = kButtonNames[i];
        m_buttons[i].pane = layout->findPane(names.pane);
        m_buttons[i].disabled = layout->findPane(names.disabled);
        m_buttons[i].on = layout->createAnimator(names.on);
        m_buttons[i].loop = layout->createAnimator(names.loop);
        m_buttons[i].off = layout->createAnimator(names.off);
    }
    btlhud::setVisible(m_root, false);
}

// Compares each on-animation with its state at the previous update, so the loop is started once,
// at the update where playing turns false.
bool BtlHudActiveCommand::update(float dt) {
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const bool playing = btlhud::isPlaying(m_buttons[i].on);
        // The on-animation has just ended: the button keeps glowing in its loop.
        if (m_onPlaying[i] && !playing)
            btlhud::playLooped(m_buttons[i].loop);
        m_onPlaying[i] = playing;
    }
    return BtlHud::update(dt);
}

// Without an ether manager, or with one that is not enabled, the panel is neither made visible nor
// animated.
void BtlHudActiveCommand::show(float) {
    const BtlEtherMgr* ether = m_battle != nullptr ? m_battle->getEtherMgr() : nullptr;
    if (ether == nullptr || !ether->isEnabled())
        return;
    btlhud::setVisible(m_root, true);
    btlhud::playOnce(m_panelIn);
}

void BtlHudActiveCommand::hide(float) { btlhud::setVisible(m_root, false); }

// Leaves at most one button pressed. A kind that matches no button, such as -1, releases them all.
void BtlHudActiveCommand::showKind(int32_t kind) {
    for (int32_t i = 0; i < kButtonCount; ++i)
        setPressed(i, i == kind);
}

void BtlHudActiveCommand::stopButton(int32_t i) {
    btlhud::stop(m_buttons[i].on);
    btlhud::stop(m_buttons[i].loop);
    btlhud::stop(m_buttons[i].off);
    // Without this, update would take the stopped on-animation for one that had just ended and
    // start the glow loop.
    m_onPlaying[i] = false;
}

// Acts only on a change of state, so repeated calls with the same value do not restart an
// animation. The index is checked before it is used on m_pressed.
void BtlHudActiveCommand::setPressed(int32_t i, bool on) {
    if (i < 0 || i >= kButtonCount || m_pressed[i] == on)
        return;
    m_pressed[i] = on;
    // All three animations are stopped before the new one starts, since stopping afterwards would
    // end that one too.
    stopButton(i);
    btlhud::playOnce(on ? m_buttons[i].on : m_buttons[i].off);
}

void BtlHudActiveCommand::setButtonVisible(int32_t i, bool visible) {
    if (i < 0 || i >= kButtonCount)
        return;
    btlhud::setVisible(m_buttons[i].pane, visible);
    btlhud::setVisible(m_buttons[i].disabled, visible);
}

// Stops the panel's and the buttons' animations before playing the way out. The root pane stays
// visible here, as only hide turns it off, and the pressed states are kept.
void BtlHudActiveCommand::finish() {
    btlhud::stop(m_panelIn);
    btlhud::stop(m_panelLoop);
    btlhud::stop(m_panelOut);
    for (int32_t i = 0; i < kButtonCount; ++i)
        stopButton(i);
    btlhud::playOnce(m_panelOut);
}

bool BtlHudActiveCommand::isOpening() const { return btlhud::isPlaying(m_panelIn); }
