// Pane and animation helpers of the phone's screens.
#include "freespace/screen/FreeSpaceLayoutUtil.h"

#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/screens/LayoutList.h"
#include "data/text/TextTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"
#include "screenlayout/TextureStage.h"

namespace freespace {

namespace {

// Sets texts, textures and visibility on layout panes and starts or stops their animations, with
// null arguments tolerated throughout. The texture setters, whether given a list index, a list
// name or a texture name, all end in one helper that changes the pane's first texture stage and
// reports failure without touching it. Exclusive playback compares the panes that animation tags
// drive, ends running animations that overlap with the requested one, and then starts it through
// the same function that plain playback uses.
bool setFirstStageTexture(ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* textureName) {
    if (layout == nullptr || pane == nullptr || textureName == nullptr)
        return false;
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture = layout->findTexture(textureName);
    if (texture == nullptr)
        return false;
    vxgl::scl::S_TEXTURE_STAGE* stage = pane->getTextureStage(0, 0);
    if (stage == nullptr || stage->property == nullptr)
        return false;
    stage->property->setTextureHandle(texture);
    return true;
}

// The panes an animation tag drives, through its pane groups.
std::vector<const vxgl::scl::CPaneBase*> targetsOf(const ambrix::AXAnimationTagRef& tag) {
    // A pane found in two groups is listed twice, which does no harm because the lists are only
    // searched for a match.
    std::vector<const vxgl::scl::CPaneBase*> panes;
    for (uint32_t g = 0; g < tag.getGroupCount(); ++g) {
        const vxgl::scl::CPaneGroup* group = tag.getGroup(g);
        if (group == nullptr)
            continue;
        for (uint32_t p = 0; p < group->getPaneCount(); ++p)
            if (const vxgl::scl::CPaneBase* pane = group->getPane(p))
                panes.push_back(pane);
    }
    return panes;
}

// Compares panes by address, and an empty list shares nothing.
bool sharesTarget(const std::vector<const vxgl::scl::CPaneBase*>& a, const std::vector<const vxgl::scl::CPaneBase*>& b) {
    for (const vxgl::scl::CPaneBase* pane : a)
        for (const vxgl::scl::CPaneBase* other : b)
            if (pane == other)
                return true;
    return false;
}

} // namespace

// The result tells whether a running marquee was started again, not whether the text was set: a
// pane without a marquee, or with an idle one, gets its text and still returns false.
bool setPaneTextId(vxgl::scl::CPaneBase* pane, int32_t textId, bool applyFormat) {
    if (pane == nullptr)
        return false;
    vxgl::scl::S_TEXT_MARQUEE* marquee = nullptr;
    // The kind test is what makes the downcast valid, and other panes skip the marquee handling.
    if (pane->getKind() == vxgl::scl::CPaneBase::KIND_TEXT_BOX)
        marquee = static_cast<vxgl::scl::CTextBoxPane*>(pane)->getMarquee();
    const bool wasRunning = marquee != nullptr && marquee->isRunning(true);
    // Stopped before the text changes and started after it, so the scroll begins again with the
    // new text. An idle marquee is left idle.
    if (wasRunning)
        marquee->stop();
    ambrix::setPaneText(pane, TextTable::getText(textId), applyFormat);
    return wasRunning && marquee->start(true);
}

// Unlike setPaneTextId(), this also starts a marquee that was not running.
bool restartPaneTextScroll(vxgl::scl::CPaneBase* pane) {
    if (pane == nullptr || pane->getKind() != vxgl::scl::CPaneBase::KIND_TEXT_BOX)
        return false;
    vxgl::scl::S_TEXT_MARQUEE* marquee = static_cast<vxgl::scl::CTextBoxPane*>(pane)->getMarquee();
    if (marquee == nullptr)
        return false;
    marquee->stop();
    return marquee->start(true);
}

bool setPaneTextureFromList(ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, int32_t n, int32_t list) {
    // The index goes straight into kIconListNames, so it must be checked here; n is left to the
    // list lookup.
    if (list < 0 || list >= kIconListCount)
        return false;
    return setPaneTextureFromNamedList(layout, pane, n, kIconListNames[list]);
}

bool setPaneTextureFromNamedList(ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, int32_t n,
                                 const char* listName) {
    if (layout == nullptr || pane == nullptr || listName == nullptr)
        return false;
    const LayoutList* lists = LayoutList::getInstance();
    // A missing list instance gives a null name, which the texture helper turns into false with
    // the pane unchanged.
    const char* name = lists != nullptr ? lists->findPath(listName, n) : nullptr;
    return setFirstStageTexture(layout, pane, name);
}

bool setPaneTextureByName(ambrix::AXLayout* layout, const char* paneName, const char* textureName) {
    if (layout == nullptr || paneName == nullptr)
        return false;
    // The pane lookup may find nothing; the helper tests for that.
    return setFirstStageTexture(layout, layout->findPane(paneName), textureName);
}

void setPaneVisibleByName(ambrix::AXLayout* layout, const char* paneName, bool visible) {
    if (layout != nullptr && paneName != nullptr)
        setPaneVisible(layout->findPane(paneName), visible);
}

void setPaneVisible(vxgl::scl::CPaneBase* pane, bool visible) {
    if (pane != nullptr)
        pane->setVisible(visible);
}

// If one tag drives panes P and Q and another drives Q and R, playing the second ends the first
// while it runs. The first is put on its end frame as a whole, so P is affected too.
void playAnimationExclusive(ambrix::AXLayout* layout, const char* name, float speed, bool looped, bool fromStart) {
    if (layout == nullptr || name == nullptr)
        return;
    vxgl::scl::CAnimatorBase* animator = layout->findAnimator(name);
    if (animator == nullptr)
        return;
    const uint32_t hash = ambrix::calcNameHash(name);
    const std::vector<ambrix::AXAnimationTagRef*>& tags = layout->getAnimationTags();
    const ambrix::AXAnimationTagRef* own = nullptr;
    // Names are matched by hash and the first match wins. With no match the overlap check is
    // skipped, but the animation still plays.
    for (const ambrix::AXAnimationTagRef* tag : tags)
        if (tag != nullptr && ambrix::calcNameHash(tag->getName()) == hash) {
            own = tag;
            break;
        }
    if (own != nullptr) {
        const std::vector<const vxgl::scl::CPaneBase*> targets = targetsOf(*own);
        if (!targets.empty()) {
            for (const ambrix::AXAnimationTagRef* tag : tags) {
                if (tag == nullptr || tag == own || !sharesTarget(targets, targetsOf(*tag)))
                    continue;
                vxgl::scl::CAnimatorBase* other = layout->findAnimator(tag->getName());
                // Two tags can lead to the same animator, so the requested one is excluded here as
                // well as by tag. Idle animators are left alone, or they would be moved off the
                // frame they rest on.
                if (other != nullptr && other != animator && other->isPlaying()) {
                    // Stop first: stopping clears the changed-frame mark the jump sets.
                    other->stop();
                    other->setFrame(other->getEndFrame());
                }
            }
        }
    }
    // A request for an animation already running rewinds it before playing. One that is not
    // running keeps its frame, and fromStart is passed on for playAtSpeed() to handle.
    if (animator->isPlaying()) {
        animator->stop();
        animator->setFrame(animator->getStartFrame());
    }
    playAnimator(animator, speed, looped, fromStart);
}

void playAnimator(vxgl::scl::CAnimatorBase* animator, float speed, bool looped, bool fromStart) {
    if (animator != nullptr)
        animator->playAtSpeed(looped ? vxgl::scl::CAnimatorBase::kPlayLoop : vxgl::scl::CAnimatorBase::kPlayOnce,
                              speed, fromStart);
}

// With apply false only the animator's frame is changed here, and apply() is not called.
void stopAnimatorAt(vxgl::scl::CAnimatorBase* animator, bool atEnd, bool apply) {
    if (animator == nullptr)
        return;
    // Stop first: stopping clears the changed-frame mark the jump sets.
    animator->stop();
    animator->setFrame(atEnd ? animator->getEndFrame() : animator->getStartFrame());
    // Comes last so that it works with the frame just set.
    if (apply)
        animator->apply();
}

// A null animator counts as not playing.
bool isAnimatorPlaying(const vxgl::scl::CAnimatorBase* animator) {
    return animator != nullptr && animator->isPlaying();
}

} // namespace freespace
