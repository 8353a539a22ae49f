// The bust-up portrait balloon frame.
#include "event/BucFrameGp.h"

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/ButtonHelp.h"

namespace {

// Drives the portrait balloon's frame: its base animates in and out on script commands, and its
// name and message panes are emptied when it closes. The constructor loads the layout and looks up
// animators and panes, each of which may be null, so the methods test them before use. execCommand
// starts an opening or closing, update moves the layout on and finishes a pending close, and
// updateCommand holds a wait command while a base animator plays. The newest frame registers
// itself as the current instance.
BucFrameGp* g_currentBucFrame = nullptr;

void setBucButtonHelpStyle(bool balloon) {
    if (ButtonHelp* help = ButtonHelp::getInstance())
        help->setEventStyle(balloon);
}

// An animator the layout already has is reused; one is created only when the lookup finds none.
vxgl::scl::CAnimatorBase* bucFrameAnimator(ambrix::AXLayout* layout, const char* name) {
    vxgl::scl::CAnimatorBase* found = layout->findAnimator(name);
    return found != nullptr ? found : layout->createAnimator(name);
}

} // namespace

BucFrameGp::BucFrameGp() {
    g_currentBucFrame = this;
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr) {
        m_layout->load(kLayoutName);
        m_baseIn = bucFrameAnimator(m_layout, kBaseInName);
        m_baseOut = bucFrameAnimator(m_layout, kBaseOutName);
        m_textIn = bucFrameAnimator(m_layout, kTextInName);
        m_textOut = bucFrameAnimator(m_layout, kTextOutName);
        m_messageText = m_layout->findPane(kMessagePaneName);
        m_nameText = m_layout->findPane(kNamePaneName);
        m_base = m_layout->findPane(kBasePaneName);
    }
    clearTexts();
    setBucButtonHelpStyle(true);
}

BucFrameGp::~BucFrameGp() {
    // A newer frame may have taken over the pointer, and destroying the older one must not clear
    // it.
    if (g_currentBucFrame == this)
        g_currentBucFrame = nullptr;
    ambrix::deleteLayout(m_layout);
    setBucButtonHelpStyle(false);
}

BucFrameGp* BucFrameGp::getInstance() { return g_currentBucFrame; }

bool BucFrameGp::update(float dt) {
    // A timed close keeps its texts until the out animation has stopped, so they do not vanish
    // from a frame still on screen. The test sees the state before this call's layout update.
    if (m_closing && (m_baseOut == nullptr || !m_baseOut->isPlaying())) {
        clearTexts();
        m_closing = false;
    }
    if (m_layout != nullptr)
        m_layout->update(dt);
    return true;
}

bool BucFrameGp::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
    return true;
}

void BucFrameGp::setRootVisible(bool visible) {
    vxgl::scl::CPaneBase* root = m_layout != nullptr ? m_layout->getPane(0) : nullptr;
    if (root != nullptr)
        root->setVisible(visible);
}

bool BucFrameGp::isRootVisible() const {
    const vxgl::scl::CPaneBase* root = m_layout != nullptr ? m_layout->getPane(0) : nullptr;
    return root != nullptr && root->isVisible();
}

void BucFrameGp::setBaseVisible(bool visible) {
    if (m_base != nullptr)
        m_base->setVisible(visible);
}

// The animator must not be null; open and close check that first. The speed is the inverse of the
// duration, so 0.5 seconds plays at 2.0. Short, zero or negative times jump to the last frame and
// never reach the division.
void BucFrameGp::playBase(vxgl::scl::CAnimatorBase* animator, float seconds) {
    if (seconds > kInstantSeconds)
        animator->playAtSpeed(vxgl::scl::CAnimatorBase::kPlayOnce, 1.0f / seconds, true);
    else
        animator->setFrame(animator->getEndFrame());
}

void BucFrameGp::open(float seconds) {
    if (m_baseIn == nullptr)
        return;
    if (m_baseOut != nullptr)
        m_baseOut->stop();
    playBase(m_baseIn, seconds);
}

void BucFrameGp::close(float seconds) {
    if (m_baseOut == nullptr)
        return;
    // The opposite animation is stopped, otherwise it would run alongside this one and isAnimating
    // would wait for it too.
    if (m_baseIn != nullptr)
        m_baseIn->stop();
    playBase(m_baseOut, seconds);
    // A close that jumps to its end has finished at once: its texts go now. Left pending, they
    // would be emptied at the next update, over a line written in between (a balloon mode opened
    // and given its first line within one frame lost that line).
    if (seconds > kInstantSeconds) {
        m_closing = true;
    } else {
        clearTexts();
        m_closing = false;
    }
}

void BucFrameGp::clearTexts() {
    if (m_nameText != nullptr)
        ambrix::setPaneText(m_nameText, "");
    if (m_messageText != nullptr)
        ambrix::setPaneText(m_messageText, "");
}

// Without a layout both pointers are null and the answer is false, so a wait command cannot hang.
bool BucFrameGp::isAnimating() const {
    return (m_baseIn != nullptr && m_baseIn->isPlaying()) || (m_baseOut != nullptr && m_baseOut->isPlaying());
}

bool BucFrameGp::isMyCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kBucFrameOpen:
    case kBucFrameClose:
    case kBucFrameWait:
    case kBucFrameOpenNoBase:
        return true;
    default:
        return false;
    }
}

bool BucFrameGp::execCommand(const EventCmdArgList& cmd) {
    // Argument 1 is the duration as a scaled integer; a missing one counts as 0.
    const float seconds = float(cmd.getIntOr(1, 0)) / kEventCmdFixedScale;
    switch (cmd.getCode()) {
    case kBucFrameOpen:
        setBaseVisible(true);
        open(seconds);
        break;
    case kBucFrameOpenNoBase:
        setBaseVisible(false);
        open(seconds);
        break;
    case kBucFrameClose:
        close(seconds);
        break;
    // The wait command starts nothing here; its work is done in updateCommand.
    default:
        break;
    }
    return false;
}

bool BucFrameGp::updateCommand(float, const EventCmdArgList& cmd) {
    return cmd.getCode() != kBucFrameWait || !isAnimating();
}
