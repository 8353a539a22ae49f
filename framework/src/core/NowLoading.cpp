// The loading screen's state hand-shake with the frame loop and its drawing thread's loop.
#include "ambrix/core/NowLoading.h"

#include "ambrix/core/FrameLocks.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/Subsystems.h"
#include "platform/display/GpuDisplay.h"
#include "platform/system/Crt.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

float secondsBetween(int64_t from, int64_t to) {
    const int64_t frequency = vxgl::getTimerFrequency();
    if (frequency <= 0 || to <= from)
        return 0.0f;
    return float(double(to - from) / double(frequency));
}

} // namespace

AXNowLoading::AXNowLoading() {
    if (vxgl::CDX11System* system = vxgl::getSystem())
        m_drawLock = vxgl::createCriticalSection(system);
}

AXNowLoading::~AXNowLoading() {
    if (m_drawLock != nullptr)
        m_drawLock->release();
}

bool AXNowLoading::quitRequested() const {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

bool AXNowLoading::isVisible() const { return read(m_visible) != 0; }
bool AXNowLoading::isDrawing() const { return read(m_drawing) != 0; }
bool AXNowLoading::isPaused() const { return read(m_paused) != 0; }
bool AXNowLoading::isStopRequested() const { return read(m_stopRequested) != 0; }
float AXNowLoading::getElapsed() const { return read(m_elapsed); }

void AXNowLoading::setVisible(bool show, bool reset) {
    const bool visible = isVisible();
    if (visible && !show) {
        for (int32_t tries = 0; isDrawing(); ++tries) {
            if (quitRequested() || tries > kWaitTries)
                break;
            platform::Sleep(1);
        }
        if (reset)
            write(m_elapsed, 0.0f);
        write(m_visible, uint8_t(0));
    } else if (!visible && show) {
        if (reset) {
            write(m_elapsed, 0.0f);
            write(m_lastTick, vxgl::getTimerCount());
        }
        write(m_visible, uint8_t(1));
    }
}

void AXNowLoading::addElapsed(float delta) {
    // One hold of the lock, so a pause resetting the clock meanwhile is not overwritten.
    SpinLockGuard guard(&m_stateLock);
    m_elapsed += delta;
}

void AXNowLoading::pause() {
    write(m_paused, uint8_t(1));
    while (isDrawing())
        platform::Sleep(0);
    write(m_elapsed, 0.0f);
}

void AXNowLoading::resume() { write(m_paused, uint8_t(0)); }

void AXNowLoading::requestStop() { write(m_stopRequested, uint8_t(1)); }

void AXNowLoading::restart() {
    const bool visible = isVisible();
    setVisible(false, true);
    setVisible(visible, true);
}

void AXNowLoading::showAndWait() {
    const uint32_t passes = read(m_drawPasses);
    write(m_elapsed, kShowAndWaitElapsedSeconds);
    setVisible(true, true);
    // A pass counts as well as the drawing flag: a pass is short, and a wait that only looks at
    // the flag every millisecond can miss many of them. A stopped screen never draws again, so
    // waiting for it would never end.
    for (int32_t tries = 0; !isDrawing() && read(m_drawPasses) == passes; ++tries) {
        if ((quitRequested() && tries > kWaitTries) || isStopRequested())
            break;
        platform::Sleep(1);
    }
}

void AXNowLoading::run() {
    AXFramework* framework = AXFramework::getInstance();
    AXGraphicsDevice* device = framework != nullptr ? framework->getGraphicsDevice() : nullptr;
    // This thread draws at the clock's pace: its presents are shown, not numbered as frames.
    platform::gpu::setThreadPresentsCounted(false);
    write(m_lastTick, vxgl::getTimerCount());
    while (!isStopRequested() && !quitRequested()) {
        const int64_t now = vxgl::getTimerCount();
        if (isVisible()) {
            const float delta = secondsBetween(read(m_lastTick), now);
            write(m_lastTick, now);
            bool drew = false;
            if (getElapsed() >= kStartDelaySeconds && !isPaused()) {
                AXFramework::lockFrame();
                // A frame may have been submitted while this thread waited for the frame lock;
                // then its pause has reset the clock and there is nothing to draw.
                if (getElapsed() >= kStartDelaySeconds) {
                    if (!m_active.exchange(true))
                        onStart();
                    {
                        SpinLockGuard guard(&m_stateLock);
                        m_drawing = 1;
                        ++m_drawPasses;
                    }
                    if (m_drawLock != nullptr)
                        m_drawLock->enter();
                    enterRenderLock();
                    enterGpuWaitLock();
                    update(delta);
                    if (device != nullptr && device->beginFrame(0, 0, 1.0f, 0)) {
                        device->clear(AXGraphicsDevice::kLoadingClearFlags, kClearColor, 1.0f, 0);
                        getSubsystems()->drawLoadingOverlay(device);
                        render(device);
                        device->endFrame(1);
                    }
                    presentFrame();
                    leaveGpuWaitLock();
                    leaveRenderLock();
                    if (m_drawLock != nullptr)
                        m_drawLock->leave();
                    drew = true;
                }
                AXFramework::unlockFrame();
                if (drew)
                    write(m_drawing, uint8_t(0));
            }
            if (!drew) {
                // Only this thread writes the flag. The stop's work is done before the icon reads
                // as inactive, so a thread that sees it stopped sees what the stop put back.
                if (m_active.load()) {
                    onStop();
                    m_active.store(false);
                }
                // A seeded run repeats frame for frame, and what the screen does while it draws
                // reaches the game (the icon hides the button-help bar): there its clock stands
                // still, so it draws only when the game asks (showAndWait), never because a stall
                // of the machine outlasted the start delay.
                if (!platform::seedLocked())
                    addElapsed(delta);
            }
        } else {
            write(m_elapsed, 0.0f);
            write(m_lastTick, now);
        }
        platform::Sleep(kPollMilliseconds);
    }
}

void AXNowLoading::lockDraw() {
    if (!m_drawLockHeld && m_drawLock != nullptr)
        m_drawLock->enter();
    m_drawLockHeld = 1;
}

void AXNowLoading::unlockDraw() {
    if (m_drawLockHeld && m_drawLock != nullptr)
        m_drawLock->leave();
    m_drawLockHeld = 0;
}

} // namespace ambrix
