// The making screens' shared background and its chained transitions.
#include "menu/MakingBackground.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "core/picture/IpuManager.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;

namespace {

// By the order of MakingBackground::Transition, and the layout each belongs to.
constexpr const char* kTransitionNames[] = {
    "Tag_bg_mkg_all_IN", "Tag_bg_mkg_all_OUT", "Tag_mkg_topmanu_IN", "Tag_mkg_topmenu_OUT", "Tag_bg_mkg_OUT",
    "Tag_bg_crt_IN",     "Tag_bg_mmr_IN",      "Tag_bg_crt_mkg_IN",  "Tag_bg_mmr_mkg_IN",
};
// Parallel to kTransitionNames: the third and fourth transitions are created on the top layout,
// the others on the background. A new transition needs an entry in both arrays at the same index.
constexpr bool kOnTopLayout[] = {false, false, true, true, false, false, false, false, false};
constexpr const char* kColourLoopNames[] = {"Tag_bg_mkg_col_0_LOOP", "Tag_bg_mkg_col_1_LOOP",
                                            "Tag_bg_mkg_col_2_LOOP"};

// A layout that could not be created gives a null animator, so load can fill its tables without
// checking each layout.
vxgl::scl::CAnimatorBase* makingAnimator(ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->createAnimator(name) : nullptr;
}

ambrix::AXLayout* loadMakingLayout(const char* name) {
    ambrix::AXLayout* layout = ambrix::AXLayout::create();
    if (layout != nullptr)
        layout->load(name);
    return layout;
}

// Single run backwards, from the end.
void playFromEndBackwards(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->playAtSpeed(vxgl::scl::CAnimatorBase::kPlayOnce, -1.0f, true);
}

} // namespace

MakingBackground::~MakingBackground() {
    release();
}

// Deletes the layouts and then forgets the animators, which were created by those layouts and are
// not deleted separately. Clearing the pending step keeps update from starting a follow-up on
// animators that are gone.
void MakingBackground::release() {
    ambrix::deleteLayout(m_background);
    ambrix::deleteLayout(m_top);
    for (ambrix::AXLayout*& box : m_boxes)
        ambrix::deleteLayout(box);
    m_transitions.fill(nullptr);
    m_boxTransitions.fill(nullptr);
    m_colourLoops.fill(nullptr);
    m_pending = kNoStep;
}

void MakingBackground::load() {
    // Lets load be called again: the former layouts are deleted before their pointers are
    // overwritten.
    release();
    m_background = loadMakingLayout("15_making_bg");
    m_top = loadMakingLayout("15_making_top");
    for (int32_t t = 0; t < kNamedTransitionCount; ++t)
        m_transitions[size_t(t)] =
            makingAnimator(kOnTopLayout[t] ? m_top : m_background, kTransitionNames[t]);
    for (int32_t i = 0; i < kBoxCount; ++i) {
        ambrix::AXLayout* box = loadMakingLayout("15_making_box");
        m_boxes[size_t(i)] = box;
        // The box takes its place from the background's anchor; without either pane it keeps the
        // placement of its own layout file.
        char anchorName[32];
        // The number has two digits: box 2 looks for "Null_15_making_box_02".
        std::snprintf(anchorName, sizeof anchorName, "Null_15_making_box_%02d", i);
        const vxgl::scl::CPaneBase* anchor =
            m_background != nullptr ? m_background->findPane(anchorName) : nullptr;
        vxgl::scl::CPaneBase* colour = box != nullptr ? box->findPane("bg_mkg_col_0000") : nullptr;
        if (anchor != nullptr && colour != nullptr) {
            colour->setPosition(anchor->getPosition());
            colour->setRotation(anchor->getRotation());
            colour->setSize(anchor->getSize()[0], anchor->getSize()[1]);
        }
        // The box transitions share one array: the IN animators fill the first kBoxCount places
        // and the OUT animators the places after them.
        m_boxTransitions[size_t(i)] = makingAnimator(box, "Tag_bg_all_IN");
        m_boxTransitions[size_t(kBoxCount + i)] = makingAnimator(box, "Tag_bg_all_OUT");
        // Grouped by colour, then by box: colour 2 of box 1 is at 2 * kBoxCount + 1.
        for (int32_t c = 0; c < kColourCount; ++c)
            m_colourLoops[size_t(c * kBoxCount + i)] = makingAnimator(box, kColourLoopNames[c]);
    }
}

// Called at the start of each transition and of each follow-up step, so an animation left over
// from the previous one does not work on the same panes at the same time.
void MakingBackground::stopAll() {
    for (vxgl::scl::CAnimatorBase* animator : m_transitions)
        steps::stop(animator);
    for (vxgl::scl::CAnimatorBase* animator : m_boxTransitions)
        steps::stop(animator);
    for (vxgl::scl::CAnimatorBase* animator : m_colourLoops)
        steps::stop(animator);
}

// The colour loops are left out on purpose: they run without end, so counting them would keep
// isBusy true and hold back any pending step.
bool MakingBackground::anyTransitionPlaying() const {
    for (const vxgl::scl::CAnimatorBase* animator : m_transitions)
        if (steps::isPlaying(animator))
            return true;
    for (const vxgl::scl::CAnimatorBase* animator : m_boxTransitions)
        if (steps::isPlaying(animator))
            return true;
    return false;
}

// Background, top menu and boxes come in together. The colour loops are left to the pending step,
// which update starts once the last of these has ended.
void MakingBackground::playAllIn() {
    stopAll();
    steps::playOnce(m_transitions[kAllIn]);
    steps::playOnce(m_transitions[kTopIn]);
    for (int32_t i = 0; i < kBoxCount; ++i)
        steps::playOnce(m_boxTransitions[size_t(i)]);
    m_pending = kStepColourLoops;
}

void MakingBackground::playAllOut() {
    stopAll();
    steps::playOnce(m_transitions[kAllOut]);
    steps::playOnce(m_transitions[kTopOut]);
    for (int32_t i = 0; i < kBoxCount; ++i)
        steps::playOnce(m_boxTransitions[size_t(kBoxCount + i)]);
}

// First half of a chain: the making background and the top menu leave, then update runs
// kStepCraftIn to bring the next background in. The chain advances only while update is being
// called.
void MakingBackground::enterCrt() {
    stopAll();
    steps::playOnce(m_transitions[kMakingOut]);
    steps::playOnce(m_transitions[kTopOut]);
    m_pending = kStepCraftIn;
}

// Same first half as enterCrt; the pending step alone decides which background follows.
void MakingBackground::enterMmr() {
    stopAll();
    steps::playOnce(m_transitions[kMakingOut]);
    steps::playOnce(m_transitions[kTopOut]);
    m_pending = kStepMemoryIn;
}

// Undoes enterCrt in reverse order: the craft background's IN runs backwards first, and the
// pending step then brings back the making background and the top menu.
void MakingBackground::leaveCrt() {
    stopAll();
    playFromEndBackwards(m_transitions[kCraftIn]);
    m_pending = kStepCraftLeft;
}

void MakingBackground::leaveMmr() {
    stopAll();
    playFromEndBackwards(m_transitions[kMemoryIn]);
    m_pending = kStepMemoryLeft;
}

// A single transition without a follow-up step; reverseCrtMkgIn plays the same animator backwards.
void MakingBackground::playCrtMkgIn() {
    stopAll();
    steps::playOnce(m_transitions[kCraftMakingIn]);
}

void MakingBackground::reverseCrtMkgIn() {
    stopAll();
    playFromEndBackwards(m_transitions[kCraftMakingIn]);
}

void MakingBackground::playMmrMkgIn() {
    stopAll();
    steps::playOnce(m_transitions[kMemoryMakingIn]);
}

void MakingBackground::reverseMmrMkgIn() {
    stopAll();
    playFromEndBackwards(m_transitions[kMemoryMakingIn]);
}

// Starts the second half of a chain. None of the steps sets another one, so a chain has two parts
// at most.
void MakingBackground::runPendingStep() {
    const int32_t step = m_pending;
    stopAll();
    // Cleared as the step starts, so update runs it once and not again when the follow-up
    // animation ends.
    m_pending = kNoStep;
    switch (step) {
    case kStepColourLoops:
        for (vxgl::scl::CAnimatorBase* animator : m_colourLoops)
            steps::playLooped(animator);
        break;
    case kStepCraftIn:
        steps::playOnce(m_transitions[kCraftIn]);
        break;
    case kStepMemoryIn:
        steps::playOnce(m_transitions[kMemoryIn]);
        break;
    // Both ways back end in the same place. The top menu has its own IN animation, while the
    // making background returns by running its OUT animation backwards.
    case kStepCraftLeft:
    case kStepMemoryLeft:
        steps::playOnce(m_transitions[kTopIn]);
        playFromEndBackwards(m_transitions[kMakingOut]);
        break;
    default:
        break;
    }
}

void MakingBackground::update(float dt) {
    // Checked before the layouts advance, so a follow-up started here already moves in this same
    // update and no frame passes between the halves of a chain.
    if (m_pending != kNoStep && !anyTransitionPlaying())
        runPendingStep();
    if (m_background != nullptr)
        m_background->update(dt);
    for (ambrix::AXLayout* box : m_boxes)
        if (box != nullptr)
            box->update(dt);
    if (m_top != nullptr)
        m_top->update(dt);
}

// The order sets what covers what: the boxes are drawn after the background, and the top layout
// last.
void MakingBackground::draw() {
    if (m_background != nullptr)
        m_background->draw();
    for (ambrix::AXLayout* box : m_boxes)
        if (box != nullptr)
            box->draw();
    if (m_top != nullptr)
        m_top->draw();
}

// Kept apart from draw, so the caller decides at which point of the frame the pictures are
// rendered. The picture manager is not deleted by release.
void MakingBackground::drawPictures() {
    if (m_pictures != nullptr)
        m_pictures->render();
}

// The pending step counts as busy too. Otherwise a caller asking between the end of the first half
// and the next update would take the chain for finished.
bool MakingBackground::isBusy() const {
    return m_pending != kNoStep || anyTransitionPlaying();
}
