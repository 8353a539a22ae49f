// Plays one animation of a screen layout: a frame range, the current frame and a playback state
// (once or looped, time-based or at a fixed rate per update), advanced once per layout update.
// The game starts an animator, waits for a once-playback to finish, jumps to a frame or stops it.
// The panes the animation drives are its targets; the values its curves write into them come
// with the layout renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace vxgl::scl {

class CPaneBase;

class CAnimatorBase {
public:
    // Flag bits.
    static constexpr int kFlagPlayingOnce = 0;
    static constexpr int kFlagPlayingLoop = 1;
    static constexpr int kFlagTimeBased = 2;
    static constexpr int kFlagFrameChanged = 3;
    static constexpr int kFlagFinished = 4;
    // Playback modes.
    static constexpr int32_t kPlayOnce = 0;
    static constexpr int32_t kPlayLoop = 1;
    // Frames per second of the time-based step.
    static constexpr float kFrameSeconds = 0.016666668f;
    // A smaller change of the frame does not count as a change.
    static constexpr float kFrameEpsilon = 0.0011920929f;

    CAnimatorBase(float startFrame, float endFrame, std::vector<CPaneBase*> targets)
        : m_currentFrame(startFrame), m_startFrame(startFrame), m_endFrame(endFrame), m_targets(std::move(targets)) {}
    virtual ~CAnimatorBase() = default;
    CAnimatorBase(const CAnimatorBase&) = delete;
    CAnimatorBase& operator=(const CAnimatorBase&) = delete;

    // Ignored while playing (stop first to restart).
    void play(int32_t mode, bool rewind);
    void playAtSpeed(int32_t mode, float speed, bool rewind);
    void playAtRate(int32_t mode, float rate, bool rewind);
    void setFrame(float frame);
    void stop();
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
    // Writes a changed frame into the targets and marks it applied.
    virtual void apply();

    // The panes the animation drives, in the animation's order.
    const std::vector<CPaneBase*>& getTargets() const { return m_targets; }

private:
    void startPlayback(int32_t mode);

    uint32_t m_flags = 0;
    float m_currentFrame;
    float m_frameStep = 0.0f;
    float m_startFrame;
    float m_endFrame;
    float m_speed = 1.0f;
    std::vector<CPaneBase*> m_targets;
};

// Shows every pane the animator drives.
void showAnimatorPanes(CAnimatorBase* animator);

} // namespace vxgl::scl
