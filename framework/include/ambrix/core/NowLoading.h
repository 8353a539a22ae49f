// The loading screen: an object with its own thread that draws a loading animation whenever the
// game thread has not submitted a frame for more than a second. The frame loop pauses it every
// frame, which resets its clock, so it draws only while the game thread stalls. The game's
// loading indicator derives from it.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/SpinLock.h"

namespace ambrix {

class AXGraphicsDevice;

class AXNowLoading {
public:
    // Seconds without a submitted frame before the screen draws.
    static constexpr float kStartDelaySeconds = 1.0f;
    // Elapsed time showAndWait starts from, so that a shown screen draws at its next poll.
    static constexpr float kShowAndWaitElapsedSeconds = 2.0f;
    static constexpr uint32_t kPollMilliseconds = 20;
    // Tries of 1 ms that hiding waits for a drawing pass, and that showAndWait waits at quit.
    static constexpr int32_t kWaitTries = 3000;
    static constexpr uint32_t kClearColor = 0xFF000000u;

    // Makes its own critical section through the engine system (none when there is no system).
    AXNowLoading();
    virtual ~AXNowLoading();
    AXNowLoading(const AXNowLoading&) = delete;
    AXNowLoading& operator=(const AXNowLoading&) = delete;

    // Slots the game's indicator overrides.
    virtual int update(float delta) { return 0; }
    virtual int render(AXGraphicsDevice* device) { return 0; }
    virtual void onStart() {}
    virtual void onStop() {}

    void setVisible(bool show, bool reset);
    // Keeps the screen from drawing and waits until it is not drawing; resets its clock.
    void pause();
    void resume();
    void requestStop();
    // Hides and shows again (as it was), both with a reset clock.
    void restart();
    // Shows the screen so that it draws at its next poll and waits until it does.
    void showAndWait();
    // The loading-screen thread's loop; returns when stop is requested or the framework quits.
    void run();
    void lockDraw();
    void unlockDraw();

    bool isVisible() const;
    bool isDrawing() const;
    bool isPaused() const;
    bool isStopRequested() const;
    float getElapsed() const;
    bool isActive() const { return m_active.load(); }
    // Drawing passes since construction.
    uint32_t getDrawPasses() const { return read(m_drawPasses); }

private:
    // Each state field is read and written under the state lock, one access at a time.
    template <class T>
    T read(const T& field) const {
        SpinLockGuard guard(&m_stateLock);
        return field;
    }
    template <class T>
    void write(T& field, T value) {
        SpinLockGuard guard(&m_stateLock);
        field = value;
    }
    bool quitRequested() const;
    void addElapsed(float delta);

    mutable SpinLock m_stateLock{-1, 0};
    uint8_t m_visible = 0;
    uint8_t m_drawing = 0;
    uint8_t m_paused = 0;
    uint8_t m_stopRequested = 0;
    float m_elapsed = 0.0f;
    int64_t m_lastTick = 0;
    uint32_t m_drawPasses = 0;
    std::atomic<bool> m_active{false};
    vxgl::CDX11CriticalSection* m_drawLock = nullptr;
    uint8_t m_drawLockHeld = 0;
};

} // namespace ambrix
