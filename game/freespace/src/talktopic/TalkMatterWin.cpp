// The talk-topic picker's header window.
#include "freespace/talktopic/TalkMatterWin.h"

#include <cstdio>

#include "ambrix/layout/PaneText.h"
#include "data/text/TextTable.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

// Runs the picker's header through five modes, from opening over shown to going out, and fills its
// panes from the chosen topic. open() and close() start the animators and set m_shown, which tells
// isAnimating() which animator to watch; the mode updates wait on that answer to move on. addMode
// takes no number, so the modes must be added in the order of the constants given to changeMode.
// initialize() has to run before the other methods, as they use the layout and animators it sets
// up.
void TalkMatterWin::initialize() {
    m_layout.load(kLayoutName);
    m_layout.loadExternal(kLayoutName);
    m_in = m_layout.createAnimator("talk_in");
    m_out = m_layout.createAnimator("talk_out");
    m_accent = m_layout.createAnimator("talk_acc");
    m_modes.addMode(&TalkMatterWin::enterOpening, &TalkMatterWin::updateOpening, nullptr);
    m_modes.addMode(&TalkMatterWin::enterNothing, &TalkMatterWin::updateComingIn, nullptr);
    m_modes.addMode(&TalkMatterWin::enterNothing, &TalkMatterWin::updateShown, nullptr);
    m_modes.addMode(&TalkMatterWin::enterClosing, &TalkMatterWin::updateClosing, nullptr);
    m_modes.addMode(&TalkMatterWin::enterNothing, &TalkMatterWin::updateGoingOut, nullptr);
    m_modes.changeMode(kOpening);
}

void TalkMatterWin::update(float dt) {
    // The accent starts once per opening, in the first update that finds the opening animation no
    // longer playing; open() clears the flag to arm it again.
    if (!m_accentStarted && !isAnimatorPlaying(m_in)) {
        m_accentStarted = true;
        playAnimator(m_accent, 1.0f, true, true);
    }
    m_modes.update(dt);
    m_layout.update(dt);
}

void TalkMatterWin::open() {
    if (m_shown)
        return;
    m_shown = true;
    // enterOpening() calls open() as well, so the mode is changed only when it differs; otherwise
    // that call would request the mode being entered.
    if (m_modes.currentMode() != kOpening)
        m_modes.changeMode(kOpening);
    if (isAnimatorPlaying(m_out))
        stopAnimatorAt(m_out, true, false);
    if (m_accent != nullptr) {
        m_accent->stop();
        // Rewinds the accent so that a reopened window does not show the frame it stopped at while
        // the opening animation plays.
        m_accent->setFrame(m_accent->getStartFrame());
    }
    m_accentStarted = false;
    playAnimator(m_in, 1.0f, false, true);
}

void TalkMatterWin::close() {
    if (!m_shown)
        return;
    // Cleared before the mode change so that isAnimating() follows m_out from here on; it also
    // makes a second close() do nothing.
    m_shown = false;
    if (isAnimatorPlaying(m_in))
        stopAnimatorAt(m_in, true, false);
    if (isAnimatorPlaying(m_accent))
        stopAnimatorAt(m_accent, true, false);
    playAnimator(m_out, 1.0f, false, true);
    if (m_modes.currentMode() != kClosing)
        m_modes.changeMode(kClosing);
}

bool TalkMatterWin::isAnimating() const {
    return isAnimatorPlaying(m_shown ? m_in : m_out);
}

void TalkMatterWin::enterOpening() {
    // open() returns at once while m_shown is set, so the flag is cleared first to make the
    // opening animation start.
    m_shown = false;
    open();
}

int32_t TalkMatterWin::updateOpening(float) {
    m_modes.changeMode(kComingIn);
    return 0;
}

int32_t TalkMatterWin::updateComingIn(float) {
    if (!isAnimating())
        m_modes.changeMode(kShown);
    return 0;
}

int32_t TalkMatterWin::updateClosing(float) {
    m_modes.changeMode(kGoingOut);
    return 0;
}

int32_t TalkMatterWin::updateGoingOut(float) {
    // The mode is not left here; m_finished is what reports that the closing animation has ended.
    if (!isAnimating())
        m_finished = true;
    return 0;
}

void TalkMatterWin::setTopic(const TalkMatterRecord* topic) {
    // Keeps the pointer, not a copy: the record must stay alive until another topic or null is
    // set.
    m_topic = topic;
    refreshTexts();
}

void TalkMatterWin::refreshTexts() {
    // Without a topic the panes keep what they showed before.
    if (m_topic == nullptr)
        return;
    vxgl::scl::CPaneBase* name = m_layout.findPane("txt_tablename");
    vxgl::scl::CPaneBase* icon = m_layout.findPane("tex_char_icon00");
    if (const TableChatGroupRecord* table = TableChat::findRecordOfTalkTopic(m_topic->topic)) {
        setPaneVisible(icon, true);
        char texture[32];
        // Icon number 5 gives 17_tc_char_icon05. The fixed part has 15 characters, so the buffer
        // has room for any int.
        std::snprintf(texture, sizeof texture, "17_tc_char_icon%02d", table->iconNo);
        setPaneTextureByName(&m_layout, "tex_char_icon00", texture);
        ambrix::setPaneText(name, TextTable::getText(table->nameTextId), true);
    } else {
        // A topic without a table chat group clears the name and hides the icon, so nothing of the
        // previous topic remains; the description below is set either way.
        ambrix::setPaneText(name, "", true);
        setPaneVisible(icon, false);
    }
    ambrix::setPaneText(m_layout.findPane("txt_text"), TextTable::getText(m_topic->descriptionTextId), true);
}

vxgl::scl::CPaneBase* TalkMatterWin::getScrollBasePane() const {
    return m_layout.findPane("scroll_base");
}

vxgl::scl::CPaneBase* TalkMatterWin::getScrollSliderPane() const {
    return m_layout.findPane("scroll_slider");
}

} // namespace freespace
