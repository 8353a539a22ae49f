// The base of every window of the library screen. The window manager makes a window when a
// library state first asks for it, calls initialize once, updates and draws it every frame and
// deletes it (after finalize) in the first update that finds it closed: close asked for and no out
// animation playing. Opening a window again before that clears the close request, so it stays.
#pragma once

#include <cstdint>

namespace vxgl::scl {
class CAnimatorBase;
}

class LibraryWinBase {
public:
    LibraryWinBase() = default;
    virtual ~LibraryWinBase() = default;
    LibraryWinBase(const LibraryWinBase&) = delete;
    LibraryWinBase& operator=(const LibraryWinBase&) = delete;

    // 0 when done; the base has nothing to do and answers -1.
    virtual int32_t initialize() { return -1; }
    virtual int32_t finalize() { return -1; }
    // The owning state's input step, each frame while that state is on top.
    virtual void updateInput(float) {}
    virtual bool update(float) { return false; }
    virtual bool draw() { return false; }
    virtual void open() {}
    virtual void close() {}
    virtual bool isOpen() const { return m_open; }
    virtual bool isClosed() const { return m_closeRequested && !isAnimating(); }
    virtual bool isAnimating() const { return false; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    virtual void setActive(bool active) { m_active = active; }

    // Sets the close request without playing any animation.
    void setCloseRequested(bool requested) { m_closeRequested = requested; }
    bool isCloseRequested() const { return m_closeRequested; }
    bool isVisible() const { return m_visible; }
    bool isActive() const { return m_active; }

protected:
    // The content windows' open and close over their in animation: open plays it forwards from
    // the start (only when not open), close backwards from the end (only when open); open clears
    // the close request and close sets it in every case.
    void openWithAnimation(vxgl::scl::CAnimatorBase* in);
    void closeWithAnimation(vxgl::scl::CAnimatorBase* in);
    static bool isPlaying(const vxgl::scl::CAnimatorBase* animator);

    bool m_open = false;
    bool m_closeRequested = false;
    bool m_visible = false;
    bool m_active = false;
};
