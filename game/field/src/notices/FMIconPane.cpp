// A field icon's copy of its kind's panes and animations.
#include "field/notices/FMIconPane.h"

#include <cstdio>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PanePlacement.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

namespace steps = vxgl::scl::steps;

namespace {

// Names longer than 63 characters are cut. The phase is passed even for formats that use only the
// number, which is allowed because printf ignores surplus arguments.
std::string formatIconName(const char* format, int32_t kind, const char* phase = "") {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, kind, phase);
    return buffer;
}

// The three animations, in the order in, out, loop.
constexpr const char* kIconPhases[3] = {"in", "out", "loop"};

} // namespace

std::string FMIconPane::templateName(int32_t kind) { return formatIconName("Null_gim_%02d", kind); }

std::string FMIconPane::paneName(int32_t kind) { return formatIconName("fld_gim_%02d", kind); }

std::string FMIconPane::groupName(int32_t kind) { return formatIconName("Grp_gim_%02d", kind); }

// Kind 7 with phase "in" gives "Tag_fld_gim_07_in". A copy's animator carries the same name with
// the icon's prefix in front.
std::string FMIconPane::animationName(int32_t kind, const char* phase) {
    return formatIconName("Tag_fld_gim_%02d_%s", kind, phase);
}

// Looks for a copy under the prefixed name first, for example "a_Null_gim_03" for prefix "a_" and
// kind 3, and clones the template only if none exists. Without a layout nothing is looked up.
FMIconPane::FMIconPane(ambrix::AXLayout* layout, int32_t kind, const std::string& prefix)
    : m_layout(layout), m_kind(kind) {
    if (m_layout == nullptr)
        return;
    const std::string source = templateName(kind);
    vxgl::scl::CPaneBase* templatePane = m_layout->findPane(source.c_str());
    m_group = m_layout->findPane((prefix + source).c_str());
    if (m_group == nullptr && templatePane != nullptr)
        makeCopy(templatePane, prefix);
    else
        // The copy an earlier icon of this prefix gave back: the layout's pool hid it then, so
        // this icon would never show without it shown again.
        steps::setVisible(m_group, true);
    // Animators the copy did not get (or that an earlier icon of this prefix made) by their names.
    vxgl::scl::CAnimatorBase** animators[3] = {&m_inAnim, &m_outAnim, &m_loopAnim};
    // Only empty slots are filled, so animators just made by makeCopy are kept, while a reused
    // copy gets its own back by name.
    for (int32_t i = 0; i < 3; ++i)
        if (*animators[i] == nullptr)
            *animators[i] = m_layout->findAnimator((prefix + animationName(kind, kIconPhases[i])).c_str());
    // Visibility and position act on the group's first child, whereas release() gives the whole
    // group back to the layout.
    m_pane = m_group != nullptr ? m_group->getChild(0) : nullptr;
}

// Clones the template, hangs the copy beside it under the same parent and builds animators bound
// to the copy. If cloning fails, the group stays null and the constructor ends up without a pane.
void FMIconPane::makeCopy(vxgl::scl::CPaneBase* source, const std::string& prefix) {
    vxgl::scl::CPaneBase* copy = m_layout->clonePane(prefix.c_str(), source, nullptr, 0);
    if (copy == nullptr)
        return;
    m_group = copy;
    if (vxgl::scl::CPaneBase* parent = source->getParent()) {
        // Room is reserved before attaching: a source tree counted as 3 panes asks for 4.
        parent->reserveChildren(uint32_t(ambrix::countPanesInTree(source) + 1));
        vxgl::scl::CPaneBase::attachTo(parent, copy, false);
    }
    const std::string group = prefix + groupName(m_kind);
    // The group must exist before the animators, which are tied to it by name. Its size of 3
    // matches the panes added below: the copy, its first child and the layout's pane 0.
    if (vxgl::scl::CPaneGroup* panes = m_layout->createPaneGroup(group.c_str(), 3)) {
        panes->addPane(copy);
        if (vxgl::scl::CPaneBase* child = copy->getChild(0))
            panes->addPane(child);
        if (vxgl::scl::CPaneBase* first = m_layout->getPane(0))
            panes->addPane(first);
    }
    vxgl::scl::CAnimatorBase** animators[3] = {&m_inAnim, &m_outAnim, &m_loopAnim};
    for (int32_t i = 0; i < 3; ++i) {
        // The plain tag names the animation to take, and the prefixed tag names the new animator.
        // The constructor searches for that prefixed name when it reuses the copy.
        const std::string tag = animationName(m_kind, kIconPhases[i]);
        *animators[i] = m_layout->createGroupAnimator(tag.c_str(), (prefix + tag).c_str(), group.c_str());
    }
}

// Hides the pane and stops its animations before the group goes back to the layout. Clearing
// m_pane at the end makes a second call do nothing, so the group isn't returned twice.
void FMIconPane::release() {
    if (m_pane == nullptr)
        return;
    m_pane->setVisible(false);
    steps::stopIfPlaying(m_inAnim);
    steps::stopIfPlaying(m_loopAnim);
    steps::stopIfPlaying(m_outAnim);
    if (m_layout != nullptr)
        m_layout->releaseClonedPane(m_group);
    m_pane = nullptr;
}

void FMIconPane::setVisible(bool visible) { steps::setVisible(m_pane, visible); }

bool FMIconPane::isVisible() const { return steps::isVisible(m_pane); }

// Converts from a top-left origin with y downwards to a centred origin with y upwards. On a 1280
// by 720 screen, (960, 180) lands a quarter of the layout width right of the centre and a quarter
// of its height above it. The size check also prevents a division by zero.
void FMIconPane::setScreenPosition(const Vector3& p) {
    const float width = float(ambrix::getScreenWidth());
    const float height = float(ambrix::getScreenHeight());
    if (m_pane == nullptr || width <= 0.0f || height <= 0.0f)
        return;
    setLayoutPosition(Vector3((p.getX() - width * 0.5f) * ambrix::kLayoutUnitsWidth / width,
                              (height * 0.5f - p.getY()) * ambrix::kLayoutUnitsHeight / height, p.getZ()));
}

void FMIconPane::setLayoutPosition(const Vector3& position) {
    if (m_pane == nullptr)
        return;
    // The current position is read first so that its fourth component survives the write.
    vxgl::scl::S_FLOAT_VECTOR4 translation = m_pane->getPosition();
    translation.x = position.getX();
    translation.y = position.getY();
    translation.z = position.getZ();
    m_pane->setPosition(translation);
}

Vector3 FMIconPane::getPosition() const {
    if (m_pane == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const vxgl::scl::S_FLOAT_VECTOR4 translation = m_pane->getPosition();
    return Vector3(translation.x, translation.y, translation.z);
}

int32_t FMIconPane::getWidth() const { return m_pane != nullptr ? m_pane->getSize()[0] : 0; }

// On an icon already shown this only resets the out value, so the in animation doesn't restart.
// Otherwise a running out animation is cut short first, so the two don't play against each other.
void FMIconPane::in() {
    if (!m_isShown) {
        steps::stopIfPlaying(m_loopAnim);
        if (steps::isPlaying(m_outAnim)) {
            steps::setStartNow(m_outAnim);
            steps::stop(m_outAnim);
        }
        steps::playOnce(m_inAnim);
        // Updating with zero time lets the layout take up the animation just started without
        // moving it forward.
        if (m_layout != nullptr)
            m_layout->update(0.0f);
        m_animState = kComingIn;
        m_isShown = true;
    }
    m_outValue = 0;
}

// Mirrors in(): the out animation starts only from the shown state. A second call just replaces
// the value that isOutDone() will report.
void FMIconPane::out(int32_t value) {
    if (m_isShown) {
        steps::stopIfPlaying(m_loopAnim);
        if (steps::isPlaying(m_inAnim)) {
            steps::setEndNow(m_inAnim);
            steps::stop(m_inAnim);
        }
        steps::playOnce(m_outAnim);
        m_animState = kGoingOut;
        m_isShown = false;
    }
    m_outValue = value;
}

// Has to be called regularly, as nothing else here moves the icon from coming in to looping. Once
// the state is kLooping it returns early, so the loop isn't restarted on each call.
void FMIconPane::updateLoop() {
    if (m_animState != kComingIn || steps::isPlaying(m_inAnim))
        return;
    steps::playLooped(m_loopAnim);
    m_animState = kLooping;
}

// Gives 0 while the current phase's animation plays, then the low byte of the out value: 1 stays
// 1, but 256 becomes 0. Because in() sets the value to 0, an icon that was never sent out doesn't
// count as done.
int32_t FMIconPane::isOutDone() const {
    const vxgl::scl::CAnimatorBase* current = m_animState == kComingIn  ? m_inAnim
                                              : m_animState == kLooping ? m_loopAnim
                                              : m_animState == kGoingOut ? m_outAnim
                                                                         : nullptr;
    return steps::isPlaying(current) ? 0 : (m_outValue & 0xFF);
}

bool FMIconPane::isOutPlaying() const { return m_animState == kGoingOut && steps::isPlaying(m_outAnim); }

bool FMIconPane::isInPlaying() const { return m_animState == kComingIn && steps::isPlaying(m_inAnim); }
