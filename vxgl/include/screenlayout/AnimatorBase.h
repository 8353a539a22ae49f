// Plays one animation of a screen layout: a frame range, the current frame and a playback state
// (once or looped, time-based or at a fixed rate per update). Each layout update applies a
// changed frame to the targets (the curves bound to the panes, filtered by the animator's enable
// bits) and then steps the frame, so a step reaches the panes one update later. Three animators
// add the targets: one pane, one pane group, or several pane groups.
#pragma once

#include <cstdint>

#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutObjectMemory.h"

namespace vxgl::scl {

class CPaneBase;
class CPaneGroup;

class CAnimatorBase : public CResource {
public:
    // Flag bits.
    static constexpr int kFlagPlayingOnce = 0;
    static constexpr int kFlagPlayingLoop = 1;
    static constexpr int kFlagTimeBased = 2;
    static constexpr int kFlagFrameChanged = 3;
    static constexpr int kFlagFinished = 4;
    // Bits 5 to 16: the twelve enables handed to the panes.
    static constexpr int kFlagFirstEnable = 5;
    static constexpr int kEnableCount = 12;
    // Playback modes.
    static constexpr int32_t kPlayOnce = 0;
    static constexpr int32_t kPlayLoop = 1;
    // One frame at 60 frames per second.
    static constexpr float kFrameSeconds = 0.016666668f;
    // A smaller change of the frame does not count as a change.
    static constexpr float kFrameEpsilon = 0.0011920929f;

    CAnimatorBase(const prvt::S_OBJECT_MEMORY_OWNER& owner, prvt::CMemoryAllocatorRes* resource,
                  const S_ANIMATION_RECORD& record);
    ~CAnimatorBase() override;
    void destroySelf() override;

    // Writes a changed frame into the targets; the base has none.
    virtual void apply() { setFlag(kFlagFrameChanged, false); }
    virtual void releaseTargets();

    // Ignored while playing (stop first to restart).
    void play(int32_t mode, bool rewind);
    void playAtSpeed(int32_t mode, float speed, bool rewind);
    void playAtRate(int32_t mode, float rate, bool rewind);
    void setFrame(float frame);
    void stop() { m_flags &= ~0xFu; }
    bool isFinished() const { return testFlag(kFlagFinished); }
    bool isPlaying() const { return testFlag(kFlagPlayingOnce) || testFlag(kFlagPlayingLoop); }
    void setFlag(int bit, bool on);
    bool testFlag(int bit) const { return bit >= 0 && bit < 32 && (m_flags >> bit & 1u) != 0; }
    uint32_t getFlags() const { return m_flags; }
    float getStartFrame() const { return m_startFrame; }
    float getEndFrame() const { return m_endFrame; }
    float getCurrentFrame() const { return m_currentFrame; }
    float getSpeed() const { return m_speed; }
    // Advances a playing animator by a frame time in seconds.
    void step(float dt);

    // Shows every pane the animator drives.
    virtual void showTargets() {}

protected:
    // Applies the current frame with the enable bits to one pane.
    void applyToPane(CPaneBase* pane) const;

private:
    void startPlayback(int32_t mode);

    prvt::S_OBJECT_MEMORY_OWNER m_owner;
    prvt::CMemoryAllocatorRes* m_resource;  // counted
    uint32_t m_flags = 0;
    float m_currentFrame;
    float m_frameStep = 0.0f;
    float m_startFrame;
    float m_endFrame;
    float m_speed = 1.0f;
};

class CPaneAnimator final : public CAnimatorBase {
public:
    CPaneAnimator(const prvt::S_OBJECT_MEMORY_OWNER& owner, prvt::CMemoryAllocatorRes* resource,
                  const S_ANIMATION_RECORD& record, CPaneBase* pane);
    ~CPaneAnimator() override { releaseTargets(); }
    void apply() override;
    void releaseTargets() override;
    void showTargets() override;
    CPaneBase* getPane() const { return m_pane; }

private:
    CPaneBase* m_pane;
};

class CPaneGroupAnimator final : public CAnimatorBase {
public:
    CPaneGroupAnimator(const prvt::S_OBJECT_MEMORY_OWNER& owner, prvt::CMemoryAllocatorRes* resource,
                       const S_ANIMATION_RECORD& record, CPaneGroup* group);
    ~CPaneGroupAnimator() override { releaseTargets(); }
    void apply() override;
    void releaseTargets() override;
    void showTargets() override;
    CPaneGroup* getGroup() const { return m_group; }

private:
    CPaneGroup* m_group;
};

class CPaneGroupArrayAnimator final : public CAnimatorBase {
public:
    CPaneGroupArrayAnimator(const prvt::S_OBJECT_MEMORY_OWNER& owner, prvt::CMemoryAllocatorRes* resource,
                            const S_ANIMATION_RECORD& record);
    ~CPaneGroupArrayAnimator() override;
    void apply() override;
    void releaseTargets() override;
    void showTargets() override;
    void addGroup(CPaneGroup* group);
    uint32_t getGroupCount() const { return m_groups.getCount(); }
    CPaneGroup* getGroup(uint32_t index) const { return index < m_groups.getCount() ? m_groups[index] : nullptr; }
    bool reserveGroups(uint32_t count) { return m_groups.reserve(count); }

private:
    prvt::S_SCL_ARRAY_EX<CPaneGroup*> m_groups;
};

// Animators from the layout's object memory, counted once; null when memory runs out.
CPaneAnimator* createPaneAnimator(prvt::S_SHARED_MEMORY_ALLOCATOR* memory, prvt::CMemoryAllocatorRes* resource,
                                  const S_ANIMATION_RECORD& record, CPaneBase* pane);
CPaneGroupAnimator* createPaneGroupAnimator(prvt::S_SHARED_MEMORY_ALLOCATOR* memory, prvt::CMemoryAllocatorRes* resource,
                                            const S_ANIMATION_RECORD& record, CPaneGroup* group);
CPaneGroupArrayAnimator* createPaneGroupArrayAnimator(prvt::S_SHARED_MEMORY_ALLOCATOR* memory,
                                                      prvt::CMemoryAllocatorRes* resource,
                                                      const S_ANIMATION_RECORD& record);
// Null as well when a name names no group of the record's layout.
CPaneGroupArrayAnimator* createPaneGroupArrayAnimatorByNames(prvt::S_SHARED_MEMORY_ALLOCATOR* memory,
                                                             prvt::CMemoryAllocatorRes* resource,
                                                             const S_ANIMATION_RECORD& record,
                                                             const char* const* names, uint32_t count);

namespace prvt {

// Makes a layout's animators for its sections: set up over the layout's object allocator and
// container resource (a reference) for one operation, then released.
struct S_ANIMATOR_MAKER {
    S_SHARED_MEMORY_ALLOCATOR* objectAllocator = nullptr;
    CMemoryAllocatorRes* allocatorRes = nullptr;  // counted

    void init(S_SHARED_MEMORY_ALLOCATOR* allocator, CMemoryAllocatorRes* resource);
    void release();
    // Each is null for a null section or when memory runs out; count 1.
    CPaneAnimator* createPaneAnimator(const CAnimationSectionInfo* section, CPaneBase* pane);
    CPaneGroupAnimator* createGroupAnimator(const CAnimationSectionInfo* section, CPaneGroup* group);
    CPaneGroupArrayAnimator* createSectionAnimator(const CAnimationSectionInfo* section);
    CPaneGroupArrayAnimator* createGroupArrayAnimator(const CAnimationSectionInfo* section, const char* const* names,
                                                      uint32_t count);
};

} // namespace prvt

// Shows every pane the animator drives; nothing for null.
void showAnimatorPanes(CAnimatorBase* animator);

} // namespace vxgl::scl
