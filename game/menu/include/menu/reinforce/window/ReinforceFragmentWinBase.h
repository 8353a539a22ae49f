// The base of the fragment reinforcement screen's three windows (background, detail, list). The
// window set creates them with the mode, initializes them once when the mode starts, updates and
// draws them every frame and finalizes them before deleting them; the screen's states only open
// and close them, which plays their animations.
#pragma once

#include <cstdint>

class ReinforceFragmentWinSet;

class ReinforceFragmentWinBase {
public:
    ReinforceFragmentWinBase() = default;
    virtual ~ReinforceFragmentWinBase() = default;
    ReinforceFragmentWinBase(const ReinforceFragmentWinBase&) = delete;
    ReinforceFragmentWinBase& operator=(const ReinforceFragmentWinBase&) = delete;

    // Once after creation (loads the layouts); 0 when done, the base answers -1.
    virtual int32_t initialize(ReinforceFragmentWinSet&) { return -1; }
    // Before deletion; a second call must do no harm. The base answers -1.
    virtual int32_t finalize(ReinforceFragmentWinSet&) { return -1; }
    virtual void updateInput(float) {}
    // False stops the later windows' update (or draw) and the layout system's for the frame.
    virtual bool update(float) { return false; }
    virtual bool draw() { return false; }
    virtual void open() {}
    virtual void close() {}
    virtual bool isOpen() const { return m_open; }
    virtual bool isClosed() const { return m_closeRequested && !isAnimating(); }
    virtual bool isAnimating() const { return false; }
    virtual void setVisible(bool visible) { m_visible = visible; }

    bool isVisible() const { return m_visible; }

protected:
    bool m_open = false;
    bool m_closeRequested = false;
    bool m_visible = false;
};
