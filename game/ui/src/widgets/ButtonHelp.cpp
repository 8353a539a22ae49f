// The button-help bar: composing the line from the frame's captions, showing and hiding it.
#include "ui/widgets/ButtonHelp.h"

#include <cstring>

#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutManager.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/UIAccessors.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"

namespace {

using vxgl::scl::CAnimatorBase;

// The values index the caption arrays and are also the numbers readInputCaptions passes to the
// input calls, so the order must agree with the input side.
enum Button : int {
    SQUARE = 0, CIRCLE, CROSS, TRIANGLE, L1, L2, L3, R1, R2, R3, SELECT, START, LEFT, RIGHT, UP, DOWN,
};
// One slot for each entry compose can make, 0 to 14.
constexpr int kSlotCount = 15;

bool hasText(const char* text) { return text != nullptr && text[0] != '\0'; }

// Missing or empty captions never count as equal, so two unused buttons are not merged. Null is
// accepted on either side.
bool sameText(const char* a, const char* b) { return hasText(a) && hasText(b) && std::strcmp(a, b) == 0; }

} // namespace

// The result holds the caption pointers and not copies of the strings, so it is good only as long
// as the input side keeps them; update composes its line from them at once.
ButtonHelp::Captions ButtonHelp::readInputCaptions() {
    Captions captions;
    for (int b = 0; b < kButtonCount; ++b) {
        captions.latest[b] = ambrix::getButtonCaption(b);
        captions.earlier[b] = ambrix::getEarlierButtonCaption(b);
    }
    for (int s = 0; s < kStickCount; ++s)
        captions.stick[s] = ambrix::getStickCaption(s);
    return captions;
}

// Each entry goes into a numbered slot, and the filled slots are then joined in order with single
// spaces. The slot number therefore decides the place in the line, not the order of the tests:
// captions on L1 and CROSS alone fill slots 6 and 13, so L1 comes first.
std::string ButtonHelp::compose(const Captions& captions) {
    // A button's caption: its latest of the frame, else an earlier one, else none (null).
    const char* caption[kButtonCount];
    for (int b = 0; b < kButtonCount; ++b)
        caption[b] = hasText(captions.latest[b]) ? captions.latest[b]
                     : hasText(captions.earlier[b]) ? captions.earlier[b]
                                                     : nullptr;
    std::string slots[kSlotCount];
    const auto put = [&](int slot, const char* tags, const char* text) { slots[slot] = std::string(tags) + text; };

    // LEFT and UP are the captions compared; RIGHT and DOWN only need to have one.
    if (caption[LEFT] && caption[RIGHT] && caption[UP] && caption[DOWN] && sameText(caption[LEFT], caption[UP])) {
        put(0, "<IM10>", caption[LEFT]);
    } else {
        // A direction is shown as a pair, with the caption of UP or LEFT. UP without DOWN adds
        // nothing to the line.
        if (caption[UP] && caption[DOWN])
            put(1, "<IM09>", caption[UP]);
        if (caption[LEFT] && caption[RIGHT])
            put(2, "<IM08>", caption[LEFT]);
    }
    if (hasText(captions.stick[0]))
        put(3, "<IM26>", captions.stick[0]);
    if (hasText(captions.stick[1]))
        put(4, "<IM27>", captions.stick[1]);
    if (caption[L1] && caption[R1] && sameText(caption[L1], caption[R1])) {
        put(5, "<IM11><IM15>", caption[L1]);
    } else {
        if (caption[L1])
            put(6, "<IM11>", caption[L1]);
        if (caption[R1])
            put(7, "<IM15>", caption[R1]);
    }
    // SELECT and START give way to a cross entry of the same caption, which shows both glyphs.
    if (caption[SELECT] && !sameText(caption[CROSS], caption[SELECT]))
        put(8, "<IM20>", caption[SELECT]);
    if (caption[START] && !sameText(caption[CROSS], caption[START]))
        put(9, "<IM19>", caption[START]);
    if (caption[SQUARE])
        put(10, "<IM04>", caption[SQUARE]);
    if (caption[TRIANGLE])
        put(11, "<IM06>", caption[TRIANGLE]);
    // Set when CROSS and CIRCLE share one entry, so that CIRCLE does not appear a second time in
    // slot 14.
    bool done = false;
    if (caption[CROSS] && caption[CIRCLE] && sameText(caption[CROSS], caption[CIRCLE])) {
        put(12, "<IM02><IM00>", caption[CROSS]);
        done = true;
    } else if (caption[CROSS]) {
        if (sameText(caption[SELECT], caption[CROSS]))
            put(12, "<IM20><IM02>", caption[CROSS]);
        else if (sameText(caption[START], caption[CROSS]))
            put(12, "<IM19><IM02>", caption[CROSS]);
        else
            put(13, "<IM02>", caption[CROSS]);
    }
    if (!done && caption[CIRCLE])
        put(14, "<IM00>", caption[CIRCLE]);

    std::string line;
    for (const std::string& slot : slots) {
        // Skipping empty slots keeps stray spaces out and lets a frame without captions give an
        // empty line, which update takes as a reason to hide.
        if (slot.empty())
            continue;
        if (!line.empty())
            line += ' ';
        line += slot;
    }
    return line;
}

ButtonHelp::ButtonHelp() = default;

ButtonHelp::~ButtonHelp() {
    m_shadeScene.reset();
    if (m_layoutManager != nullptr) {
        // The layouts go back to the manager that created them before the manager itself is
        // destroyed.
        m_layoutManager->destroyLayout(m_normal.layout);
        m_layoutManager->destroyLayout(m_event.layout);
        ambrix::AXLayoutManager::destroy(m_layoutManager);
    }
}

void ButtonHelp::loadBar(Bar& bar, const char* name) {
    // Clearing first means that a failed createLayout leaves null pointers, not panes and
    // animators of a layout already destroyed.
    bar = Bar();
    bar.layout = m_layoutManager != nullptr ? m_layoutManager->createLayout(name) : nullptr;
    if (bar.layout == nullptr)
        return;
    bar.text = bar.layout->findPane(kTextPaneName);
    bar.in = bar.layout->createAnimator(kInAnimationName);
    bar.out = bar.layout->createAnimator(kOutAnimationName);
}

// May run again: the scene object and the manager are reused, and the old layouts are destroyed
// before loadBar replaces them.
void ButtonHelp::initialize() {
    if (m_shadeScene == nullptr)
        m_shadeScene = std::make_unique<UIDataBase>();
    m_shadeScene->reset();
    if (m_shadeScene->load(kShadeScenePath) && m_shadeScene->getRoot() != nullptr)
        m_shadeScene->getRoot()->setVisible(true);
    m_layoutSystem = ambrix::AXLayoutSystem::getInstance();
    if (m_layoutManager == nullptr) {
        m_layoutManager = ambrix::AXLayoutManager::create();
        if (m_layoutManager != nullptr)
            m_layoutManager->setDrawList(kBarDrawList);
    }
    if (m_layoutManager != nullptr) {
        m_layoutManager->destroyLayout(m_normal.layout);
        m_layoutManager->destroyLayout(m_event.layout);
    }
    loadBar(m_normal, kNormalLayoutName);
    loadBar(m_event, kEventLayoutName);
    setEventStyle(false);
    // Puts the line held in m_shownText into the newly created panes.
    setText(m_shownText.c_str());
}

bool ButtonHelp::update(float dt) {
    update(dt, readInputCaptions());
    return true;
}

// A line takes effect only when two updates in a row compose the same one, so captions that
// flicker neither rewrite the bar nor open and close it. With lines A, B, B, the bar changes to B
// on the third update.
void ButtonHelp::update(float dt, const Captions& captions) {
    const std::string line = compose(captions);
    if (m_layoutManager != nullptr)
        m_layoutManager->update(dt);
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    // Must be worked out before m_lastComposed takes the new line, or each line would look
    // unchanged.
    const bool unchanged = line == m_lastComposed;
    m_lastComposed = line;
    if (line.empty() || m_hideRequest) {
        // The text is left in place, so the bar closes with its last line still in it.
        if (unchanged && m_shown)
            hide();
    } else if (unchanged) {
        if (m_shownText != line)
            setText(line.c_str());
        if (!m_shown)
            show();
    }
    // A hide request lasts for one update; to keep the bar hidden it has to be made again before
    // each one.
    m_hideRequest = false;
}

// Both bars are animated although one text pane is visible at a time, so setEventStyle can switch
// between them at any moment and find them in the same state.
void ButtonHelp::show() {
    m_shown = true;
    for (Bar* bar : {&m_normal, &m_event}) {
        stopAnimatorAtEnd(bar->out);
        playAnimatorOnce(bar->in);
    }
}

void ButtonHelp::hide() {
    m_shown = false;
    for (Bar* bar : {&m_normal, &m_event}) {
        stopAnimatorAtEnd(bar->in);
        playAnimatorOnce(bar->out);
    }
}

// Starts the out animation and jumps to its last frame, which gives the end state of hide without
// the motion. Any running animation is stopped first.
void ButtonHelp::hideImmediately() {
    for (Bar* bar : {&m_normal, &m_event}) {
        if (bar->in != nullptr && bar->in->isPlaying())
            bar->in->stop();
        if (bar->out != nullptr) {
            if (bar->out->isPlaying())
                bar->out->stop();
            bar->out->play(CAnimatorBase::kPlayOnce, true);
            bar->out->setFrame(bar->out->getEndFrame());
        }
    }
    m_shown = false;
}

void ButtonHelp::draw() {
    // Further calls draw nothing until m_drawnThisFrame is cleared, which draw does not do itself.
    if (m_drawnThisFrame)
        return;
    m_drawnThisFrame = true;
    if (m_layoutManager != nullptr)
        m_layoutManager->draw();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
}

// Both panes get the text, so a change of style needs no new text. A line set here from elsewhere
// gives way once update settles on a different non-empty line with no hide request pending.
void ButtonHelp::setText(const char* text) {
    m_shownText = text != nullptr ? text : "";
    ambrix::setPaneText(m_normal.text, m_shownText.c_str());
    ambrix::setPaneText(m_event.text, m_shownText.c_str());
}

// Shows one of the two text panes and hides the other; the choice is kept for setVisible and
// isVisible.
void ButtonHelp::setEventStyle(bool on) {
    if (m_event.text != nullptr)
        m_event.text->setVisible(on);
    if (m_normal.text != nullptr)
        m_normal.text->setVisible(!on);
    m_eventStyle = on;
}

// Switches the root panes and leaves m_shown and the animations alone, so it works independently
// of show and hide.
void ButtonHelp::setVisible(bool visible) {
    for (Bar* bar : {&m_normal, &m_event})
        if (bar->layout != nullptr)
            if (vxgl::scl::CPaneBase* root = bar->layout->getPane(0))
                root->setVisible(visible);
    // Applied again so that the unused style's text pane stays hidden after the roots have
    // changed.
    setEventStyle(m_eventStyle);
}

bool ButtonHelp::isVisible() const {
    // If the event layout did not load, the normal bar answers even in event style.
    const Bar& bar = m_eventStyle && m_event.layout != nullptr ? m_event : m_normal;
    const vxgl::scl::CPaneBase* root = bar.layout != nullptr ? bar.layout->getPane(0) : nullptr;
    // Reports the root pane's own flag, not m_shown, so a bar closed by hide may still count as
    // visible.
    return root != nullptr && root->isVisible();
}
