// The crafting screens' shared background.
#include "menu/MakingBackground.h"

#include <cstdio>
#include <initializer_list>

#include "ambrix/layout/AXLayout.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;

namespace {

vxgl::scl::CAnimatorBase* animatorOf(ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->createAnimator(name) : nullptr;
}

ambrix::AXLayout* loadLayout(const char* name) {
    ambrix::AXLayout* layout = ambrix::AXLayout::create();
    if (layout != nullptr)
        layout->load(name);
    return layout;
}

} // namespace

MakingBackground::~MakingBackground() { release(); }

void MakingBackground::release() {
    ambrix::deleteLayout(m_background);
    ambrix::deleteLayout(m_top);
    for (ambrix::AXLayout*& box : m_boxes)
        ambrix::deleteLayout(box);
    m_backgroundIn = m_backgroundOut = m_topIn = m_topOut = m_craftIn = m_craftCountIn = nullptr;
}

void MakingBackground::load(IpuManager* pictures) {
    release();
    m_pictures = pictures;
    m_background = loadLayout("15_making_bg");
    m_top = loadLayout("15_making_top");
    for (int32_t i = 0; i < kBoxCount; ++i) {
        m_boxes[size_t(i)] = loadLayout("15_making_box");
        char anchor[40];
        std::snprintf(anchor, sizeof anchor, "Null_15_making_box_%02d", i);
        const vxgl::scl::CPaneBase* place = m_top != nullptr ? m_top->findPane(anchor) : nullptr;
        vxgl::scl::CPaneBase* root = m_boxes[size_t(i)] != nullptr ? m_boxes[size_t(i)]->getPane(0) : nullptr;
        if (place != nullptr && root != nullptr)
            root->setPosition(place->getPosition());
    }
    m_backgroundIn = animatorOf(m_background, "Tag_bg_mkg_IN");
    m_backgroundOut = animatorOf(m_background, "Tag_bg_mkg_OUT");
    m_topIn = animatorOf(m_top, "Tag_mkg_topmenu_IN");
    m_topOut = animatorOf(m_top, "Tag_mkg_topmenu_OUT");
    m_craftIn = animatorOf(m_background, "Tag_bg_crt_IN");
    m_craftCountIn = animatorOf(m_background, "Tag_bg_crt_mkg_IN");
    m_state = kIdle;
}

void MakingBackground::open() {
    steps::stopIfPlaying(m_backgroundOut);
    steps::stopIfPlaying(m_topOut);
    steps::playOnce(m_backgroundIn);
    steps::playOnce(m_topIn);
    m_state = kOpening;
}

void MakingBackground::playOut(State state) {
    steps::stopIfPlaying(m_backgroundIn);
    steps::stopIfPlaying(m_topIn);
    steps::playOnce(m_topOut);
    steps::playOnce(m_backgroundOut);
    m_state = state;
}

void MakingBackground::close() { playOut(kClosing); }

void MakingBackground::onCraftOpened() { playOut(kCraftOpen); }

void MakingBackground::onReinforceOpened() { playOut(kReinforceOpen); }

namespace {

void playReversed(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->playAtSpeed(0, -1.0f, true);
}

} // namespace

void MakingBackground::onCraftLeft() {
    steps::stopIfPlaying(m_craftIn);
    playReversed(m_craftIn);
}

void MakingBackground::onCraftCountOpened() {
    steps::stopIfPlaying(m_craftCountIn);
    steps::playOnce(m_craftCountIn);
}

void MakingBackground::onCraftCountClosed() {
    steps::stopIfPlaying(m_craftCountIn);
    playReversed(m_craftCountIn);
}

bool MakingBackground::isBusy() const {
    return steps::isPlaying(m_backgroundIn) || steps::isPlaying(m_backgroundOut) || steps::isPlaying(m_topIn) ||
           steps::isPlaying(m_topOut) || steps::isPlaying(m_craftIn) || steps::isPlaying(m_craftCountIn);
}

void MakingBackground::update(float dt) {
    for (ambrix::AXLayout* layout : {m_background, m_top})
        if (layout != nullptr)
            layout->update(dt);
    for (ambrix::AXLayout* box : m_boxes)
        if (box != nullptr)
            box->update(dt);
    if (!isBusy()) {
        if (m_state == kOpening)
            m_state = kIdle;
        else if (m_state == kClosing)
            m_state = kClosed;
    }
}

void MakingBackground::draw() {
    if (m_background != nullptr)
        m_background->draw();
    for (ambrix::AXLayout* box : m_boxes)
        if (box != nullptr)
            box->draw();
    if (m_top != nullptr)
        m_top->draw();
}
