// A main-menu window over one layout with opening, closing and loop animations.
#include "menu/mainmenu/MainMenuLayoutWindow.h"

#include "ambrix/layout/AXLayout.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "screenlayout/AnimatorSteps.h"

namespace steps = vxgl::scl::steps;

namespace {

// Plays once from the first frame, also when the animation already plays.
void replay(vxgl::scl::CAnimatorBase* animator) {
    steps::stop(animator);
    steps::playOnce(animator);
}

} // namespace

// This form creates the layout and owns it, so animate() updates it, draw() draws it and the
// destructor deletes it.
MainMenuLayoutWindow::MainMenuLayoutWindow(const char* layoutName, const Names& names) : m_ownsLayout(true) {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load(layoutName);
    bind(names);
}

// A borrowed layout is left to its owner, who updates, draws and deletes it; doing so here as well
// would advance its animations twice a frame.
MainMenuLayoutWindow::MainMenuLayoutWindow(ambrix::AXLayout* borrowed, const Names& names)
    : m_layout(borrowed) {
    bind(names);
}

MainMenuLayoutWindow::~MainMenuLayoutWindow() {
    if (m_ownsLayout)
        ambrix::deleteLayout(m_layout);
}

void MainMenuLayoutWindow::bind(const Names& names) {
    m_root = mainmenu::findPane(m_layout, names.root);
    m_in = mainmenu::createAnimator(m_layout, names.in);
    m_out = mainmenu::createAnimator(m_layout, names.out);
    m_loop = mainmenu::createAnimator(m_layout, names.loop);
}

void MainMenuLayoutWindow::open() {
    if (!m_open) {
        // The loop is ended before the opening animation, so that the two do not run on the same
        // panes. onOpen() comes before replay(), so a derived window can prepare its contents
        // first.
        steps::stopIfPlaying(m_loop);
        onOpen();
        replay(m_in);
        // The animation is started and then put at its end, so a skipped intro leaves the panes in
        // their opened state.
        if (m_skipIntro)
            steps::setEndNow(m_in);
        steps::setVisible(m_root, true);
        m_open = true;
        m_loopStarted = false;
    }
    m_finishedRequest = false;
}

void MainMenuLayoutWindow::close(bool finishedRequest) {
    if (m_open) {
        // Closing may interrupt the intro or the loop; both are ended first, leaving the panes to
        // the closing animation.
        steps::stopIfPlaying(m_in);
        steps::stopIfPlaying(m_loop);
        onClose();
        replay(m_out);
        m_open = false;
    }
    m_finishedRequest = finishedRequest;
}

bool MainMenuLayoutWindow::isBusy() const {
    return steps::isPlaying(m_open ? m_in : m_out);
}

bool MainMenuLayoutWindow::isFinished() const {
    return m_finishedRequest && !steps::isPlaying(m_out);
}

void MainMenuLayoutWindow::animate(float dt) {
    // The loop starts once per opening, after the opening animation has ended.
    if (m_open && !m_loopStarted && !steps::isPlaying(m_in)) {
        steps::stop(m_loop);
        steps::playLooped(m_loop);
        m_loopStarted = true;
    }
    if (m_ownsLayout && m_layout != nullptr)
        m_layout->update(dt);
}

void MainMenuLayoutWindow::draw(MainMenuWindowRegistry&) {
    if (m_ownsLayout && m_layout != nullptr)
        m_layout->draw();
}
