// The graphics device's frame timing and information overlay: GPU frame time from timestamp
// queries read frameCount - 1 frames late (with the contexts' timestamps and the GPU fences of
// the same read-back), and the banner and frame figures printed through the debug console at the
// end of every frame.
#include "vxgl/dx11/GraphicsDevice.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/HeadUpDisplay.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <algorithm>

namespace vxgl {

namespace {

constexpr uint32_t kInfoFrameColor = 0xAF2FAF2Fu;
constexpr uint32_t kInfoValueColor = 0xAF5FAFAFu;
constexpr uint32_t kInfoTextColor = 0xAFFFFFFFu;
constexpr const char* kInfoVersion = "2.5.0";
constexpr const char* kInfoBuild = "RTL";

// Waits for a query the GPU was given; false when the read failed.
bool waitForTimerQuery(platform::gpu::DeviceContext* context, platform::gpu::Query* query, void* data, uint32_t size) {
    for (;;) {
        const platform::gpu::Result result = context->GetData(query, data, size, 0);
        if (result != platform::gpu::kFalse)
            return result == platform::gpu::kOk;
        platform::Sleep(0);
    }
}

double infoTicksToMilliseconds(uint64_t ticks) {
    return double(ticks) * 1000.0 / double(std::max<int64_t>(getTimerFrequency(), 1));
}

} // namespace

void CDX11GraphicsDevice::startGpuTimer() {
    // Once a frame: a second start would begin the running disjoint query again.
    if (m_timerQueries == nullptr || getGpuContext() == nullptr || m_timerStarted)
        return;
    platform::gpu::Query** set = &m_timerQueries[m_timerSet * 3];
    getGpuContext()->Begin(set[2]);
    getGpuContext()->End(set[0]);
    m_timerStarted = true;
}

void CDX11GraphicsDevice::readGpuTimer() {
    platform::gpu::DeviceContext* immediate = getGpuContext();
    if (m_timerQueries != nullptr && immediate != nullptr) {
        // A frame nothing started (no frame begun) still gets a begun set, so its ends pair up.
        if (!m_timerStarted)
            startGpuTimer();
        m_timerStarted = false;
        platform::gpu::Query** issued = &m_timerQueries[m_timerSet * 3];
        immediate->End(issued[1]);
        immediate->End(issued[2]);
        m_timerIssued[m_timerSet] = true;
        m_timerSet = (m_timerSet + 1) % m_timerSets;
    }

    bool disjoint = true;
    uint64_t frequency = 1;
    if (m_timerQueries != nullptr && immediate != nullptr && m_timerIssued[m_timerSet]) {
        // The oldest set: issued frameCount - 1 frames ago, normally complete by now. A set
        // that was never issued has nothing to wait for and counts as a failed read.
        platform::gpu::Query** set = &m_timerQueries[m_timerSet * 3];
        if (waitForTimerQuery(immediate, set[2], nullptr, 0)) {
            platform::gpu::TimestampDisjointData data{};
            if (immediate->GetData(set[2], &data, sizeof data, 0) == platform::gpu::kOk) {
                frequency = data.Frequency;
                disjoint = data.Disjoint != 0;
            }
        }
        uint64_t begin = 0;
        uint64_t end = 0;
        if (!disjoint && waitForTimerQuery(immediate, set[0], &begin, sizeof begin) &&
            waitForTimerQuery(immediate, set[1], &end, sizeof end)) {
            m_gpuFrameMs = float(double(end - begin) * 1000.0 / double(std::max<uint64_t>(frequency, 1)));
        } else {
            disjoint = true;
            waitForTimerQuery(immediate, set[0], nullptr, 0);
            waitForTimerQuery(immediate, set[1], nullptr, 0);
        }
    }

    readTimestamps(disjoint, frequency);
    for (CDX11GraphicsContext* context : m_contextList)
        context->readTimestamps(disjoint, frequency);
    advanceFenceRow();
}

void CDX11GraphicsDevice::setInfoPrinter(S_DEBUG_CONSOLE* console, int32_t level) {
    m_console = console;
    m_infoLevel = level;
}

void CDX11GraphicsDevice::setOverlay(CHeadUpDisplay* overlay) {
    replaceReference(m_overlay, overlay);
}

void CDX11GraphicsDevice::drawInfo() {
    S_DEBUG_CONSOLE* console = m_console;
    if (console == nullptr)
        return;
    const uint64_t now = uint64_t(getTimerCount());
    const uint64_t d = now - m_lastInfoTick;
    m_lastInfoTick = now;

    uint32_t dispatches = 0;
    uint32_t draws = 0;
    uint32_t draws2D = 0;
    auto count = [&](const CDX11GraphicsContext* context) {
        dispatches += context->getLastDispatchCount();
        draws += context->getLastDrawCount();
        draws2D += context->getLastBatchDrawCount();
    };
    if (getReplayContext() != nullptr)
        count(getReplayContext());
    for (const CDX11GraphicsContext* context : m_contextList)
        count(context);
    m_infoDraws2D = draws2D;
    m_infoDraws3D = draws;

    // The text's states, recorded only where the cache differs; restored the same way below.
    const S_RECORD_CACHE saved = getRecordCache();
    setRenderState25(false);
    setAlphaTestEnable(true);
    setAlphaTestFunc(4, 100);
    setBlendEnable(0, true);
    setBlendMode(0x00554400);
    setColorWriteMask(0, true, true, true, true);
    setScissorEnable(false);
    setDepthBiasEnable(false);
    setShaderProgram(4, nullptr);
    setPrimitiveVertexShader(nullptr);

    // A refused 2D mode (a caller's is on, or no target set) prints nothing this frame; the
    // states are still put back, and a caller's 2D mode is not ended here.
    if (pushRenderState()) {
        console->setColor(kInfoFrameColor);
        console->puts("-- VXGL For DX11(x64)[");
        console->setColor(kInfoValueColor);
        console->printf("R%s", kInfoVersion);
        console->setColor(kInfoFrameColor);
        console->puts(":");
        console->setColor(kInfoValueColor);
        console->printf("%s", kInfoBuild);
        console->setColor(kInfoFrameColor);
        console->puts("] CS[");
        console->setColor(kInfoValueColor);
        console->printf("%s", m_mode.srgb == 1 ? "sRGB" : "Linear");
        console->setColor(kInfoFrameColor);
        console->putsLine("] --");
        console->setColor(kInfoTextColor);

        if (m_infoLevel >= 1) {
            const double frequency = double(std::max<int64_t>(getTimerFrequency(), 1));
            const uint64_t busy = d - m_presentDuration;
            const double whole = d != 0 ? double(d) : 1.0;
            const double work = busy != 0 && d != 0 ? double(busy) : 1.0;
            console->printf("PU CLCK %6d(%6d)\n", int32_t(uint32_t(busy)), int32_t(uint32_t(d)));
            console->printf("V  WAIT %6d\n", int32_t(uint32_t(m_presentDuration)));
            console->printf("FPS     %2.2f(%4.2f)\n", frequency / whole, frequency / work);
            console->printf("DRAW CALL 2D[%d] 3D[%d]\n", int(draws2D), int(draws));
            console->printf("DISPATCH %d\n", int(dispatches));
        }
        if (m_infoLevel >= 2) {
            console->setColor(kInfoValueColor);
            console->puts("-- VXGL PLATFORM INFO --\n");
            console->printf("CPU TIME %.3fms\n", double(m_cpuFrameMs));
            console->printf("GPU TIME %.3fms\n", double(m_gpuFrameMs));
            // Each timed pass of the frame the read-back read, in its order: lines beyond the
            // standard set, there only while pass timing is on, which only the limited run's
            // option that installs this console turns on.
            for (uint32_t index = 0; index < getPassTimeCount(); ++index) {
                const S_PASS_TIME& pass = *getPassTime(index);
                if (pass.readable)
                    console->printf(" %-18s %.3fms\n", pass.name, double(pass.ms));
                else
                    console->printf(" %-18s -\n", pass.name);
            }
            if (m_showListInfo) {
                const S_DISPLAY_LIST_STATS& stats = getLastFrameStats();
                const double bufferBytes = double(std::max<uint64_t>(getDisplayListBytes(), 1));
                console->puts("Synergistic List Info:\n");
                console->printf(" Usage        : %d (%.1f%%)\n", int(getLastFrameBytes()),
                                double(getLastFrameBytes()) * 100.0 / bufferBytes);
                console->printf(" Usage Peak   : %d (%.1f%%)\n", int(getPeakFrameBytes()),
                                double(getPeakFrameBytes()) * 100.0 / bufferBytes);
                console->printf(" Flush Count  : %d\n", int(stats.segmentsClosed));
                console->printf(" Wait Finish  : %.3fms\n", infoTicksToMilliseconds(getLastWaitTicks()));
                console->printf(" Wait Enq     : %d\n", int(stats.fullRingWaits));
                console->puts("Display List Info:\n");
                console->printf(" Command List : %d\n", int(stats.commandListsBegun));
            }
            const CDX11GraphicsContext* replay = getReplayContext();
            console->puts("Number of State Objects:\n");
            console->printf(" Sampler      : %d\n", replay != nullptr ? int(replay->getCacheCount(0)) : 0);
            console->printf(" Rasterizer   : %d\n", replay != nullptr ? int(replay->getCacheCount(1)) : 0);
            console->printf(" Blend        : %d\n", replay != nullptr ? int(replay->getCacheCount(2)) : 0);
            console->printf(" DepthStencil : %d\n", replay != nullptr ? int(replay->getCacheCount(3)) : 0);
        }
        if (m_overlay != nullptr) {
            SystemLockScope held;
            m_overlay->draw(console);
        }
        popRenderState();
    }

    const S_RECORD_CACHE& now2 = getRecordCache();
    if (now2.stencil != saved.stencil)
        setRenderState25(saved.stencil);
    if (now2.alphaTest != saved.alphaTest)
        setAlphaTestEnable(saved.alphaTest);
    if (now2.alphaFunc != saved.alphaFunc || now2.alphaReference != saved.alphaReference)
        setAlphaTestFunc(saved.alphaFunc, saved.alphaReference);
    if (now2.blendEnable[0] != saved.blendEnable[0])
        setBlendEnable(0, saved.blendEnable[0]);
    if (now2.blendWords[0] != saved.blendWords[0])
        setBlendMode(saved.blendWords[0]);
    if (now2.writeMask[0] != saved.writeMask[0]) {
        const uint8_t mask = saved.writeMask[0];
        setColorWriteMask(0, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
    if (now2.scissorTest != saved.scissorTest)
        setScissorEnable(saved.scissorTest);
    if (now2.depthBias != saved.depthBias)
        setDepthBiasEnable(saved.depthBias);
    if (now2.pixelKind2D != saved.pixelKind2D || now2.pixelProgram2D != saved.pixelProgram2D)
        setShaderProgram(saved.pixelKind2D, reinterpret_cast<const void*>(static_cast<uintptr_t>(saved.pixelProgram2D)));
    if (now2.vertexShader2D != saved.vertexShader2D)
        setPrimitiveVertexShader(reinterpret_cast<const void*>(static_cast<uintptr_t>(saved.vertexShader2D)));
}

} // namespace vxgl
