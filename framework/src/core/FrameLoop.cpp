// One frame on the game thread: timing, the services' steps, the application's update, and the
// locked draw and present that the loading screen must not overlap.
#include "ambrix/core/BackgroundRest.h"
#include "ambrix/core/FrameLocks.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "ambrix/core/Subsystems.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/System.h"

namespace ambrix {

// Runs one frame in two halves. doFrame first measures the time and steps the services and the
// application, then draws and presents under the frame lock and the render lock with the loading
// screen paused. A quit request skips the update and renderFrame, yet the locked half still runs.
// presentFrame steps the sound device even when there is no graphics device.
void presentFrame() {
    getSubsystems()->stepSoundDevice();
    AXFramework* framework = AXFramework::getInstance();
    if (AXGraphicsDevice* device = framework != nullptr ? framework->getGraphicsDevice() : nullptr)
        device->present();
}

void AXFramework::lockFrame() {
    if (AXFramework* framework = getInstance())
        framework->m_frameLock.lock();
}

void AXFramework::unlockFrame() {
    if (AXFramework* framework = getInstance())
        framework->m_frameLock.unlock();
}

int AXFramework::doFrame() {
    const int64_t now = vxgl::getTimerCount();
    // The first frame has no earlier tick, so it measures zero time rather than the time since the
    // counter began.
    if (m_firstFrame) {
        m_firstFrame = false;
        m_previousTick = now;
    }
    const int64_t frequency = vxgl::getTimerFrequency();
    // A counter that went backwards gives no time rather than an enormous one.
    const double delta =
        frequency > 0 && now > m_previousTick ? double(uint64_t(now) - uint64_t(m_previousTick)) / double(frequency)
                                              : 0.0;
    m_frameDelta = m_fixedFrameDelta > 0.0f ? m_fixedFrameDelta : float(delta);
    // Keeps the time before the cap. With a cap of 0.1 and a stall of 0.5 seconds, pad vibration
    // advances by 0.5 while sound and animation advance by 0.1.
    m_rawFrameDelta = m_frameDelta;
    if (m_frameDelta > m_maxFrameDelta)
        m_frameDelta = m_maxFrameDelta;
    m_previousTick = now;

    if (m_restBeforeFrame && !waitForBackgroundRest(kBackgroundRestLimitMs))
        vxgl::logPrint(vxgl::kLogLevelError1F, false, __FILE__, __LINE__, "Framework",
                       "the background work did not come to rest within %u ms; the frame goes on\n",
                       unsigned(kBackgroundRestLimitMs));
    // The loading thread sets the finished flag as its last step, so this join hardly waits.
    if (isLoadingFinished() && m_loadingThread != nullptr)
        joinLoadingThread();

    if (!isQuitRequested()) {
        AXSubsystems* subsystems = getSubsystems();
        subsystems->steamRunCallbacks();
        subsystems->stepFileObjects();
        subsystems->updateInput();
        subsystems->updatePadVibration(m_rawFrameDelta);
        subsystems->stepSound(m_frameDelta);
        subsystems->stepTaskLists();
        beginFrame(m_frameDelta);
        // Asked again because beginFrame may itself have requested the quit.
        if (!isQuitRequested())
            animate(m_frameDelta);
    }

    // The locks and the pause nest: they are undone below in the reverse order.
    lockFrame();
    if (m_nowLoading != nullptr)
        m_nowLoading->pause();
    enterRenderLock();
    preRender();
    drawFrame(m_graphicsDevice);
    presentFrame();
    m_frameCount.fetch_add(1);
    leaveRenderLock();
    m_frameDrawn.store(1);
    if (m_nowLoading != nullptr)
        m_nowLoading->resume();
    unlockFrame();
    return 0;
}

int AXFramework::drawFrame(AXGraphicsDevice* device) {
    // A frame that did not begin returns before endFrame and releaseBoundObjects.
    if (device == nullptr || !device->beginFrame(AXGraphicsDevice::kFrameClearFlags, m_clearColor, 1.0f, 0))
        return 0;
    m_frameDrawn.store(1);
    getSubsystems()->inputRenderHook();
    // On a quit only the application's drawing is skipped; the frame has begun and must still be
    // ended, or the next beginFrame would be refused.
    if (!isQuitRequested())
        renderFrame(device);
    device->endFrame(1);
    device->releaseBoundObjects();
    return 0;
}

} // namespace ambrix
