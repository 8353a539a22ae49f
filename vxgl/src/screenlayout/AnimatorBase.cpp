// Playback of layout animations and the three animator targets.
#include "screenlayout/AnimatorBase.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

namespace vxgl::scl {

namespace {

// An animator of kind A in the layout's object memory; count 1, or null.
template <typename A, typename... Args>
A* buildLayoutAnimator(prvt::S_SHARED_MEMORY_ALLOCATOR* memory, prvt::CMemoryAllocatorRes* resource,
                       const S_ANIMATION_RECORD& record, Args... args) {
    return memory != nullptr ? memory->constructObject<A>(resource, record, args...) : nullptr;
}

} // namespace

// Starts at the section's first frame and keeps its own reference on the resource until
// releaseTargets of this class runs. The record is only read here, so it may be a temporary.
CAnimatorBase::CAnimatorBase(const prvt::S_OBJECT_MEMORY_OWNER& owner, prvt::CMemoryAllocatorRes* resource,
                             const S_ANIMATION_RECORD& record)
    : m_owner(owner),
      m_resource(resource),
      m_currentFrame(float(record.startFrame)),
      m_startFrame(float(record.startFrame)),
      m_endFrame(float(record.endFrame)) {
    if (m_resource != nullptr)
        m_resource->addRef();
    m_flags = animatorFlagsOfSection(record.optionBits, record.targetBits);
}

// The qualified call clears only the base part. The overrides in the derived classes release their
// panes or groups and do not call this version.
CAnimatorBase::~CAnimatorBase() { CAnimatorBase::releaseTargets(); }

void CAnimatorBase::releaseTargets() {
    prvt::CMemoryAllocatorRes* resource = m_resource;
    m_resource = nullptr;
    prvt::sclReleaseRes(resource);
    m_flags = 0;
    m_currentFrame = 0.0f;
    m_frameStep = 0.0f;
    m_startFrame = 0.0f;
    m_endFrame = 0.0f;
    m_speed = 1.0f;
}

void CAnimatorBase::destroySelf() {
    // The owner must outlive the object it describes, so it is copied before the destructor runs.
    prvt::S_OBJECT_MEMORY_OWNER owner = m_owner;
    this->~CAnimatorBase();
    owner.giveBack(this);
}

// Any mode other than once or loop sets no playing flag.
void CAnimatorBase::startPlayback(int32_t mode) {
    if (mode == kPlayOnce)
        setFlag(kFlagPlayingOnce, true);
    else if (mode == kPlayLoop)
        setFlag(kFlagPlayingLoop, true);
}

// Ignored while a playback is running, so a new mode does not replace the current one. Without
// rewind, playback continues from the present frame.
void CAnimatorBase::play(int32_t mode, bool rewind) {
    if (isPlaying())
        return;
    m_speed = 1.0f;
    startPlayback(mode);
    if (rewind)
        m_currentFrame = m_startFrame;
    setFlag(kFlagTimeBased, true);
    setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::playAtSpeed(int32_t mode, float speed, bool rewind) {
    if (isPlaying())
        return;
    m_speed = speed;
    startPlayback(mode);
    // Backward playback rewinds to the last frame, so that the whole range lies ahead of it. A
    // speed of 0 counts as forward.
    if (rewind)
        m_currentFrame = speed >= 0.0f ? m_startFrame : m_endFrame;
    setFlag(kFlagTimeBased, true);
    setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::playAtRate(int32_t mode, float rate, bool rewind) {
    if (isPlaying())
        return;
    m_frameStep = rate;
    m_speed = rate;
    startPlayback(mode);
    if (rewind)
        m_currentFrame = rate >= 0.0f ? m_startFrame : m_endFrame;
    setFlag(kFlagFinished, false);
    setFlag(kFlagFrameChanged, true);
}

// The frame is stored without clamping to the section's range and without starting playback; the
// changed flag makes the next apply show it.
void CAnimatorBase::setFrame(float frame) {
    m_currentFrame = frame;
    setFlag(kFlagFinished, false);
    setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::setFlag(int bit, bool on) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such bits are
    // ignored.
    if (bit < 0 || bit >= 32)
        return;
    if (on)
        m_flags |= 1u << bit;
    else
        m_flags &= ~(1u << bit);
}

// Advances the frame and handles the range ends in two stages: a step that crosses an end first
// stops exactly on it, and only the step after that ends or wraps the playback. With range 0 to
// 10, frame 9.5 and a delta of 1, the first step gives 10, not 10.5. The next one finishes a
// single playback at 10 or takes a loop back to 0.
void CAnimatorBase::step(float dt) {
    if (!isPlaying())
        return;
    const float before = m_currentFrame;
    setFlag(kFlagFinished, false);
    // In time-based playback, a dt of two frame lengths at speed 0.5 advances one frame. Otherwise
    // each call moves by m_frameStep, whatever dt is.
    const float delta = testFlag(kFlagTimeBased) ? dt / kFrameSeconds * m_speed : m_frameStep;
    float next = before + delta;
    if (next < m_startFrame || next > m_endFrame) {
        // A backward step from inside the range stops on the first frame, so that frame is shown
        // before playback ends or wraps.
        if (delta < 0.0f && before > m_startFrame) {
            next = m_startFrame;
        } else if (delta >= 0.0f && before < m_endFrame) {
            next = m_endFrame;
        } else if (testFlag(kFlagPlayingOnce)) {
            // The boundary was shown in the previous step: the playback ends.
            next = delta < 0.0f ? m_startFrame : m_endFrame;
            // The finished flag is set after the four low bits are cleared, so the mask cannot
            // remove it.
            m_flags &= ~0xFu;
            setFlag(kFlagFinished, true);
        } else {
            // The overshoot is dropped: a wrap lands exactly on the opposite end, whatever the
            // size of the delta.
            next = delta < 0.0f ? m_endFrame : m_startFrame;
        }
    }
    m_currentFrame = next;
    // The flag is only set here, never cleared, so a change pending from play or setFrame survives
    // a step that does not move. apply clears it.
    if (std::fabs(m_currentFrame - before) > kFrameEpsilon)
        setFlag(kFlagFrameChanged, true);
}

// Unpacks the consecutive enable bits, set from the section in the constructor, into one bool per
// curve kind and passes them on with the current frame.
void CAnimatorBase::applyToPane(CPaneBase* pane) const {
    if (pane == nullptr)
        return;
    bool enables[kEnableCount];
    for (int i = 0; i < kEnableCount; ++i)
        enables[i] = testFlag(kFlagFirstEnable + i);
    pane->applyAnimation(m_currentFrame, enables);
}

CPaneAnimator::CPaneAnimator(const prvt::S_OBJECT_MEMORY_OWNER& owner, prvt::CMemoryAllocatorRes* resource,
                             const S_ANIMATION_RECORD& record, CPaneBase* pane)
    : CAnimatorBase(owner, resource, record), m_pane(pane) {
    if (m_pane != nullptr)
        m_pane->addRef();
}

// Does nothing until the frame has changed, so repeated calls between steps cost no pane update.
// With a null pane the flag is still cleared.
void CPaneAnimator::apply() {
    if (!testFlag(kFlagFrameChanged))
        return;
    applyToPane(m_pane);
    setFlag(kFlagFrameChanged, false);
}

// The member is nulled before the release, so a second call finds nothing to release. The base
// class's resource and frame values are left alone.
void CPaneAnimator::releaseTargets() {
    CPaneBase* pane = m_pane;
    m_pane = nullptr;
    if (pane != nullptr)
        pane->release();
}

void CPaneAnimator::showTargets() {
    if (m_pane != nullptr)
        m_pane->setVisible(true);
}

CPaneGroupAnimator::CPaneGroupAnimator(const prvt::S_OBJECT_MEMORY_OWNER& owner, prvt::CMemoryAllocatorRes* resource,
                                       const S_ANIMATION_RECORD& record, CPaneGroup* group)
    : CAnimatorBase(owner, resource, record), m_group(group) {
    if (m_group != nullptr)
        m_group->addRef();
}

// The frame is applied to each pane the group has at the time of the call, since the panes are not
// copied into the animator.
void CPaneGroupAnimator::apply() {
    if (!testFlag(kFlagFrameChanged))
        return;
    if (m_group != nullptr)
        for (uint32_t i = 0; i < m_group->getPaneCount(); ++i)
            applyToPane(m_group->getPane(i));
    setFlag(kFlagFrameChanged, false);
}

void CPaneGroupAnimator::releaseTargets() {
    CPaneGroup* group = m_group;
    m_group = nullptr;
    if (group != nullptr)
        group->release();
}

void CPaneGroupAnimator::showTargets() {
    if (m_group != nullptr)
        m_group->setVisible(true, true);
}

CPaneGroupArrayAnimator::CPaneGroupArrayAnimator(const prvt::S_OBJECT_MEMORY_OWNER& owner,
                                                 prvt::CMemoryAllocatorRes* resource,
                                                 const S_ANIMATION_RECORD& record)
    : CAnimatorBase(owner, resource, record) {
    // The list takes its storage from the resource, so it must be released while the base class
    // still holds its reference on it.
    m_groups.setAllocator(resource);
}

// Releases the groups, then the list storage, before the base destructor drops the resource. A
// virtual call in a destructor resolves to this class, so the groups must be released here and not
// left to the base.
CPaneGroupArrayAnimator::~CPaneGroupArrayAnimator() {
    releaseTargets();
    m_groups.release();
}

void CPaneGroupArrayAnimator::addGroup(CPaneGroup* group) {
    if (group == nullptr)
        return;
    const uint32_t before = m_groups.getCount();
    m_groups.add(group);
    // Only a group the list accepted gains a reference, which matches the one release per entry in
    // releaseTargets.
    if (m_groups.getCount() != before)
        group->addRef();
}

void CPaneGroupArrayAnimator::apply() {
    if (!testFlag(kFlagFrameChanged))
        return;
    // Entries need no null test: addGroup refuses null, and releaseTargets empties the list after
    // nulling its slots. A pane found in two groups is updated twice.
    for (uint32_t g = 0; g < m_groups.getCount(); ++g)
        for (uint32_t i = 0; i < m_groups[g]->getPaneCount(); ++i)
            applyToPane(m_groups[g]->getPane(i));
    setFlag(kFlagFrameChanged, false);
}

void CPaneGroupArrayAnimator::releaseTargets() {
    for (uint32_t i = 0; i < m_groups.getCount(); ++i) {
        CPaneGroup* group = m_groups[i];
        m_groups[i] = nullptr;
        if (group != nullptr)
            group->release();
    }
    m_groups.clear();
}

void CPaneGroupArrayAnimator::showTargets() {
    for (uint32_t i = 0; i < m_groups.getCount(); ++i)
        m_groups[i]->setVisible(true, true);
}

CPaneAnimator* createPaneAnimator(prvt::S_SHARED_MEMORY_ALLOCATOR* memory, prvt::CMemoryAllocatorRes* resource,
                                  const S_ANIMATION_RECORD& record, CPaneBase* pane) {
    return buildLayoutAnimator<CPaneAnimator>(memory, resource, record, pane);
}

CPaneGroupAnimator* createPaneGroupAnimator(prvt::S_SHARED_MEMORY_ALLOCATOR* memory, prvt::CMemoryAllocatorRes* resource,
                                            const S_ANIMATION_RECORD& record, CPaneGroup* group) {
    return buildLayoutAnimator<CPaneGroupAnimator>(memory, resource, record, group);
}

// The animator takes its own references on the record's groups, so it does not depend on the
// section's list after this call.
CPaneGroupArrayAnimator* createPaneGroupArrayAnimator(prvt::S_SHARED_MEMORY_ALLOCATOR* memory,
                                                      prvt::CMemoryAllocatorRes* resource,
                                                      const S_ANIMATION_RECORD& record) {
    CPaneGroupArrayAnimator* animator = buildLayoutAnimator<CPaneGroupArrayAnimator>(memory, resource, record);
    if (animator == nullptr)
        return nullptr;
    if (record.groupCount != 0)
        animator->reserveGroups(record.groupCount);
    for (uint32_t i = 0; i < record.groupCount; ++i)
        animator->addGroup(record.groups[i]);
    return animator;
}

// Takes its groups from the given names and not from the record's group list. A count of 0 is
// valid and gives an animator without groups.
CPaneGroupArrayAnimator* createPaneGroupArrayAnimatorByNames(prvt::S_SHARED_MEMORY_ALLOCATOR* memory,
                                                             prvt::CMemoryAllocatorRes* resource,
                                                             const S_ANIMATION_RECORD& record,
                                                             const char* const* names, uint32_t count) {
    if (record.layout == nullptr || (count != 0 && names == nullptr))
        return nullptr;
    // All names are checked before anything is built, so one unknown name returns null without
    // leaving a partly filled animator. The groups are then looked up a second time below.
    for (uint32_t i = 0; i < count; ++i)
        if (record.layout->findPaneGroup(names[i]) == nullptr)
            return nullptr;
    CPaneGroupArrayAnimator* animator = buildLayoutAnimator<CPaneGroupArrayAnimator>(memory, resource, record);
    if (animator == nullptr)
        return nullptr;
    if (count != 0)
        animator->reserveGroups(count);
    for (uint32_t i = 0; i < count; ++i)
        animator->addGroup(record.layout->findPaneGroup(names[i]));
    return animator;
}

// The maker holds a reference on the resource, dropped again in release, but merely stores the
// object allocator's pointer. Both are passed to each animator it creates.
void prvt::S_ANIMATOR_MAKER::init(prvt::S_SHARED_MEMORY_ALLOCATOR* allocator, prvt::CMemoryAllocatorRes* resource) {
    objectAllocator = allocator;
    if (resource != nullptr)
        resource->addRef();
    allocatorRes = resource;
}

void prvt::S_ANIMATOR_MAKER::release() {
    prvt::sclReleaseRes(allocatorRes);
    allocatorRes = nullptr;
    objectAllocator = nullptr;
}

CPaneAnimator* prvt::S_ANIMATOR_MAKER::createPaneAnimator(const CAnimationSectionInfo* section, CPaneBase* pane) {
    // The namespace is spelled out because the member function of the same name hides the free
    // function here. The temporary record lasts until the call returns.
    return section != nullptr ? vxgl::scl::createPaneAnimator(objectAllocator, allocatorRes, section->makeRecord(), pane)
                              : nullptr;
}

CPaneGroupAnimator* prvt::S_ANIMATOR_MAKER::createGroupAnimator(const CAnimationSectionInfo* section, CPaneGroup* group) {
    return section != nullptr
               ? createPaneGroupAnimator(objectAllocator, allocatorRes, section->makeRecord(), group)
               : nullptr;
}

// Uses the groups stored in the section itself, whereas createGroupArrayAnimator finds them by
// name in the section's layout.
CPaneGroupArrayAnimator* prvt::S_ANIMATOR_MAKER::createSectionAnimator(const CAnimationSectionInfo* section) {
    return section != nullptr ? createPaneGroupArrayAnimator(objectAllocator, allocatorRes, section->makeRecord())
                              : nullptr;
}

CPaneGroupArrayAnimator* prvt::S_ANIMATOR_MAKER::createGroupArrayAnimator(const CAnimationSectionInfo* section,
                                                                    const char* const* names, uint32_t count) {
    return section != nullptr ? createPaneGroupArrayAnimatorByNames(objectAllocator, allocatorRes,
                                                                    section->makeRecord(), names, count)
                              : nullptr;
}

// Shows the panes or groups through the virtual showTargets, so the caller need not know the
// animator's kind; null is ignored.
void showAnimatorPanes(CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->showTargets();
}

} // namespace vxgl::scl
