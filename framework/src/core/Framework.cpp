// The framework object's life: initialisation on the main thread, start-up on the game thread,
// and shut-down in reverse order. Every shut-down step tolerates a step of the start that never
// ran, so a failed initialisation can be finalised the same way as a full run.
#include "ambrix/core/Framework.h"

#include "ambrix/core/BackgroundRest.h"
#include "ambrix/core/FrameLocks.h"
#include "ambrix/field/AXField.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/core/NowLoading.h"
#include "ambrix/core/Subsystems.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "platform/threads/Threads.h"
#include "vxgl/dx11/HeadUpDisplay.h"
#include "vxgl/system/Log.h"
#include "vxgl/memory/RangeHeap.h"

namespace ambrix {

namespace {

std::atomic<AXFramework*> g_framework{nullptr};

} // namespace

AXFramework::AXFramework() {
    m_displaySettings = &m_profile;
    g_framework.store(this, std::memory_order_release);
}

AXFramework::~AXFramework() {
    AXFramework* self = this;
    g_framework.compare_exchange_strong(self, nullptr);
}

AXFramework* AXFramework::getInstance() { return g_framework.load(std::memory_order_acquire); }

AXHeap* AXFramework::getHeap(int kind) const {
    if (kind <= HEAP_KIND_VXGL_GLOBAL || kind >= HEAP_KIND_COUNT)
        return nullptr;
    return static_cast<AXHeap*>(getHeapByKind(kind));
}

vxgl::CHeadUpDisplay* AXFramework::getHeadUpDisplay() const { return vxgl::getHeadUpDisplay(); }

int AXFramework::initializeFramework() {
    m_mainThreadId = platform::GetCurrentThreadId();
    setMemoryDiagnosticsFlags(false, false, false, false);
    vxgl::setAllocatorFailureCallback(&MemoryAllocatorCallBack::instance(), false);
    vxgl::setLogFlags(vxgl::kLogFlagsStartup);
    // WinMain holds the single-instance lock by now: no other run is saving the settings file, so
    // temporaries beside it are left from a run stopped in the middle of its save.
    if (const int removed = m_profile.removeStaleTemporaries(); removed > 0)
        vxgl::logPrint(vxgl::kLogLevelInfoF, false, __FILE__, __LINE__, "Framework",
                       "removed %d temporary settings file(s) left by an interrupted save\n", removed);
    m_profile.load();
    // Made now, while operator new still uses the system allocator, so that the tracker (which
    // is never destroyed) does not live in a heap that shut-down takes away.
    vxgl::CRangeAllocationTracker::instance();

    if (const int result = AXFrameworkDX11::initializeFramework(); result != 0)
        return result;
    prepareSystem();

    m_system = vxgl::createSystem(getEngineMemory(), m_engineBlockSize, &m_deviceParams->systemDesc);
    if (m_system == nullptr)
        return kInitSystemFailed;
    for (int kind = HEAP_KIND_VXGL_SYSTEM; kind < HEAP_KIND_COUNT; ++kind)
        m_heapSections[kind - 1] = vxgl::createCriticalSection(m_system);
    if (!createFrameworkHeaps())
        return kInitHeapsFailed;
    m_deviceParams->deviceSettings.multithreadProtected = 1;
    m_deviceParams->deviceSettings.lockImmediateContext = 1;

    AXSubsystems* subsystems = getSubsystems();
    m_graphicsDevice = subsystems->createGraphicsDevice(*m_deviceParams, m_system->getAllocator());
    allocateHeapMemory();
    setContainerHeap(getHeapByKind(HEAP_KIND_SYSTEM));

    if (!createDevice()) {
        if (m_graphicsDevice != nullptr)
            m_graphicsDevice->release();
        m_graphicsDevice = nullptr;
        return kInitDeviceFailed;
    }
    vxgl::CRangeAllocationTracker::instance().startup();
    createFrameLocks(m_system);
    vxgl::postInitialize();
    subsystems->initShaderGlobals(getHeap1());
    return 0;
}

bool AXFramework::createDevice() {
    if (m_graphicsDevice == nullptr)
        return false;
    for (const int32_t level : kDeviceLevels) {
        m_deviceParams->displayMode.qualityLevel = level;
        // The lower levels give up multisampling.
        if (level == 3 || level == 2 || level == 0)
            m_deviceParams->displayMode.multisample = 0;
        if (m_graphicsDevice->createDevice(*m_deviceParams)) {
            m_graphicsDevice->resetRenderStates();
            return true;
        }
    }
    return false;
}

int AXFramework::startup() {
    AXSubsystems* subsystems = getSubsystems();
    vxgl::IMemoryAllocator* engineAllocator = m_system != nullptr ? m_system->getAllocator() : nullptr;
    subsystems->startFileSystem(getHeap1());
    subsystems->startResourceLoader(engineAllocator, AXSubsystems::kResourceLoaderBasePriority,
                                    AXSubsystems::kResourceLoaderValue);
    subsystems->startInput();
    subsystems->startSound(getHeap6());
    subsystems->startShaderTables();
    subsystems->startTaskLists();
    subsystems->startSharedRenderResources();
    subsystems->startSceneRenderer();
    subsystems->createSpatialContext(getHeap1(), AXSubsystems::kSpatialContextEntries);
    subsystems->start2D();
    subsystems->startPostEffectRegistry();
    subsystems->startEffectSystem();
    subsystems->steamSetup();
    subsystems->createCpuInfo();
    initialize();

    m_loadingThread = m_system != nullptr
                          ? m_system->createThread(&AXFramework::loadingThreadMain, this, kLoadingThreadStackSize,
                                                   kLoadingThreadPriority, kLoadingThreadName)
                          : nullptr;
    m_loadingThreadStarted = true;
    if (m_loadingThread != nullptr) {
        addBackgroundProbe(&AXFramework::loadingAtRest, this);
        m_loadingThread->wake();
    } else {
        // Without a thread the resources are loaded here, so that nothing waits for a finished
        // flag that no thread would set.
        vxgl::logPrint(vxgl::kLogLevelError1F, false, __FILE__, __LINE__, "Framework",
                       "the loading thread could not be started; loading on the game thread\n");
        loadingThreadMain(nullptr, this);
    }
    return 0;
}

uint32_t AXFramework::loadingThreadMain(vxgl::CDX11SimpleThread*, void* framework) {
    auto* self = static_cast<AXFramework*>(framework);
    self->loadResources();
    self->m_loadingFinished.store(true, std::memory_order_release);
    return 0;
}

void AXFramework::setLoadingWaitsForGame(LoadingWaitCondition stillWaiting, void* context) {
    m_loadingWaitContext.store(context, std::memory_order_release);
    m_loadingWait.store(stillWaiting, std::memory_order_release);
}

bool AXFramework::loadingAtRest(void* framework) {
    const auto* self = static_cast<const AXFramework*>(framework);
    if (self->isLoadingFinished())
        return true;
    const LoadingWaitCondition stillWaiting = self->m_loadingWait.load(std::memory_order_acquire);
    return stillWaiting != nullptr && stillWaiting(self->m_loadingWaitContext.load(std::memory_order_acquire));
}

void AXFramework::joinLoadingThread() {
    if (m_loadingThread == nullptr)
        return;
    removeBackgroundProbe(&AXFramework::loadingAtRest, this);
    m_loadingThread->join();
    m_loadingThread->release();
    m_loadingThread = nullptr;
}

void AXFramework::requestQuit() {
    {
        SpinLockGuard guard(&m_nowLoadingLock);
        if (m_nowLoading != nullptr)
            m_nowLoading->requestStop();
    }
    m_quitRequested.store(true, std::memory_order_release);
}

void AXFramework::startNowLoading(AXNowLoading* nowLoading) {
    stopNowLoading();
    {
        SpinLockGuard guard(&m_nowLoadingLock);
        m_nowLoading = nowLoading;
    }
    if (nowLoading == nullptr || m_system == nullptr)
        return;
    m_system->lock();
    m_nowLoadingThread = m_system->createThread(&AXFramework::nowLoadingThreadMain, nowLoading,
                                                kNowLoadingThreadStackSize, kNowLoadingThreadPriority,
                                                kNowLoadingThreadName);
    if (m_nowLoadingThread != nullptr)
        m_nowLoadingThread->wake();
    nowLoading->setVisible(true, true);
    m_system->unlock();
}

uint32_t AXFramework::nowLoadingThreadMain(vxgl::CDX11SimpleThread*, void* nowLoading) {
    static_cast<AXNowLoading*>(nowLoading)->run();
    return 0;
}

void AXFramework::stopNowLoading() {
    AXNowLoading* old = nullptr;
    {
        SpinLockGuard guard(&m_nowLoadingLock);
        old = m_nowLoading;
        m_nowLoading = nullptr;
    }
    if (old == nullptr)
        return;
    old->setVisible(false, true);
    old->requestStop();
    if (m_nowLoadingThread != nullptr) {
        m_nowLoadingThread->join();
        m_nowLoadingThread->release();
        m_nowLoadingThread = nullptr;
    }
    delete old;
}

void AXFramework::terminateSubsystems() {
    AXSubsystems* subsystems = getSubsystems();
    subsystems->endTaskLists();
    stopNowLoading();
    finalize();
    // A layout system the application kept past its shut-down must not keep drawing objects of
    // this device and system, which go below.
    if (AXLayoutSystem* layouts = AXLayoutSystem::findInstance())
        layouts->detachFromDevice();
    subsystems->endPostEffectRegistry();
    subsystems->endEffectSystem();
    subsystems->end2D();
    subsystems->endSharedRenderResources();
    subsystems->endSceneRenderer();
    subsystems->endShaderTables();
    subsystems->endSound();
    subsystems->endInput();
    subsystems->endResourceLoader();
    subsystems->releaseSpatialContext();
    subsystems->endFileSystem();
    // Its tables came from the User heap, which goes away next.
    subsystems->destroyCpuInfo();
    // So did the storage of the field's dynamic point lights, a list of static storage that a
    // battle's stage may fill when no field map comes after it to take its lights away (a battle
    // the title started): freed at the process's exit, after the heap, it faulted.
    std::vector<AXPointLight>().swap(getDynamicPointLights());
}

int AXFramework::finalizeFramework() {
    if (m_loadingThreadStarted) {
        while (!isLoadingFinished())
            platform::Sleep(1);
        joinLoadingThread();
    }
    platform::Sleep(kShutdownSettleMilliseconds);
    AXSubsystems* subsystems = getSubsystems();
    subsystems->clearGlobalShaderResources();
    m_profile.save();
    m_profile.clear();
    terminateSubsystems();
    subsystems->releaseShaderGlobals();
    renderLockIdleHook();
    platform::Sleep(kShutdownSettleMilliseconds);

    releaseFrameLocks();
    if (m_graphicsDevice != nullptr)
        m_graphicsDevice->release();
    m_graphicsDevice = nullptr;
    vxgl::CRangeAllocationTracker::instance().shutdown();
    freeHeapMemory();
    if (m_system != nullptr) {
        destroyFrameworkHeaps();
        for (const int kind : {HEAP_KIND_SOUND, HEAP_KIND_SCREEN_LAYOUT, HEAP_KIND_MOVIE, HEAP_KIND_USER,
                               HEAP_KIND_SYSTEM, HEAP_KIND_VXGL_SYSTEM}) {
            if (m_heapSections[kind - 1] != nullptr)
                m_heapSections[kind - 1]->release();
            m_heapSections[kind - 1] = nullptr;
        }
        m_system->release();
        m_system = nullptr;
    }
    m_loadingThreadStarted = false;
    return AXFrameworkDX11::finalizeFramework();
}

} // namespace ambrix
