// Process entry and exit, the message pump and the game thread.
#include "ambrix/core/WinMain.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "ambrix/core/Framework.h"
#include "ambrix/core/Subsystems.h"
#include "platform/system/Crt.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Signals.h"
#include "platform/threads/Threads.h"
#include "vxgl/math/Random.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

// Runs the process from start to exit: WinMain() takes the single-instance lock, sets up the
// framework, starts the game thread and then pumps window messages on the main thread. The two
// threads meet at the framework's quit request, which ends the game loop, and at
// g_gameThreadFinished, which ends the pump. Only after the game thread has been joined are the
// framework and the other services taken down, with the lock given up last. makeRootPath() is
// separate from this flow and builds prefixed paths in a shared buffer.
const char* g_instanceLockName = kInstanceLockName;
platform::InstanceLock* g_instanceLock = nullptr;
char g_rootPath[kRootPathBufferSize] = {};
uint32_t g_rootPrefixLength = 0;
platform::Handle g_gameThread = nullptr;
uint32_t g_gameThreadId = 0;
std::atomic<bool> g_gameThreadFinished{false};

void initRootPrefix() {
    std::memset(g_rootPath, 0, sizeof g_rootPath);
    std::snprintf(g_rootPath, sizeof g_rootPath, "%s", kRootPrefix);
    // Measured in the buffer, not on kRootPrefix, so the length stays inside the buffer even if
    // the copy was cut short.
    g_rootPrefixLength = uint32_t(std::strlen(g_rootPath));
}

void emptyHook() {}

using Hook = void (*)();
// Run in this order by runStartupHooks(), before the framework is initialised.
constexpr Hook kStartupHooks[] = {&initRootPrefix, &::seedRandom, &emptyHook};
constexpr Hook kShutdownHooks[] = {&emptyHook, &emptyHook, &emptyHook};

// Nothing posted to the main thread outlives the run (the window posts WM_QUIT as it goes).
void drainMessages() {
    platform::Msg message;
    while (platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove)) {
    }
}

void releaseInstanceLock() {
    platform::CloseInstanceLock(g_instanceLock);
    g_instanceLock = nullptr;
}

void pumpMessages(AXFramework* framework) {
    // Fetched once, before the loop; the close item is later enabled through this handle.
    platform::MenuHandle menu = platform::GetSystemMenu(AXFrameworkDX11::getMainWindow(), false);
    bool closeAvailable = false;
    bool quitSeen = false;
    // Any one of three events ends the pump: a quit message, a quit request made elsewhere, or the
    // game thread finishing by itself.
    while (!quitSeen && !framework->isQuitRequested() && !isGameThreadFinished()) {
        if (framework->isLoadingFinished() && !closeAvailable) {
            platform::EnableMenuItem(menu, platform::kScClose, platform::kMfByCommand | platform::kMfEnabled);
            closeAvailable = true;
        }
        // Without a window a close request has nothing to close; it ends the run directly.
        if (AXFrameworkDX11::getMainWindow() == nullptr && platform::takeCloseRequests() > 0) {
            // The request must be made before leaving, because waitGameThread() waits without a
            // limit and the game loop ends only on it.
            framework->requestQuit();
            break;
        }
        platform::Msg message;
        while (platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove)) {
            if (message.message == platform::kWmQuit) {
                platform::SendMessageA(AXFrameworkDX11::getMainWindow(), platform::kWmClose, 0, 0);
                framework->requestQuit();
                quitSeen = true;
                // Leaves only the inner loop; quitSeen ends the outer one after one more sleep.
                // Messages still queued are left to drainMessages().
                break;
            }
            platform::TranslateMessage(&message);
            platform::DispatchMessageA(&message);
        }
        platform::Sleep(kMessagePumpSleepMilliseconds);
    }
}

} // namespace

void setInstanceLockName(const char* name) { g_instanceLockName = name != nullptr ? name : kInstanceLockName; }

// Reports a lock held elsewhere through alreadyExists, which may be null. A lock that could not be
// made at all is only logged, so it does not keep the program from running.
platform::InstanceLock* createSingleInstanceMutex(const char* name, bool* alreadyExists) {
    platform::InstanceLockStatus status = platform::InstanceLockStatus::Failed;
    platform::InstanceLock* lock = platform::CreateInstanceLock(name, &status);
    if (alreadyExists != nullptr)
        *alreadyExists = status == platform::InstanceLockStatus::AlreadyExists;
    if (lock == nullptr && status == platform::InstanceLockStatus::Failed) {
        // Named by the folder as it was given (NERITH_LOCK_DIR), not the lock's inner name.
        const std::string folder = platform::instanceLockDirectory();
        if (folder.empty())
            debugPrintf("nerith: the single-instance lock cannot be made (no private lock folder: %s, XDG_RUNTIME_DIR "
                        "or /tmp/nerith-<uid>); this run goes on without it\n",
                        platform::kLockDirectoryVariable);
        else
            debugPrintf("nerith: the single-instance lock cannot be made in %s; this run goes on without it\n",
                        folder.c_str());
    }
    return lock;
}

void runStartupHooks() {
    for (Hook hook : kStartupHooks)
        hook();
}

void runShutdownHooks() {
    for (Hook hook : kShutdownHooks)
        hook();
}

// Puts the root prefix before a name. A null name, or one that already holds a colon, such as
// "d:/a.bin", comes back unchanged. Otherwise the result lies in the one shared buffer and lasts
// until the next call, so a caller that keeps it must copy it.
const char* makeRootPath(const char* name) {
    if (name == nullptr || std::strchr(name, ':') != nullptr)
        return name;
    // Length 0 means the prefix has not been written yet, as when this is called before the
    // startup hooks.
    if (g_rootPrefixLength == 0)
        initRootPrefix();
    // Only the part after the prefix is overwritten: with a prefix of 6 characters the name starts
    // at index 6. A name too long for the rest is cut.
    std::snprintf(g_rootPath + g_rootPrefixLength, sizeof g_rootPath - g_rootPrefixLength, "%s", name);
    return g_rootPath;
}

uint32_t gameThreadMain(void*) {
    AXFramework* framework = AXFramework::getInstance();
    if (framework != nullptr) {
        framework->startup();
        while (!framework->isQuitRequested())
            framework->doFrame();
    }
    // Release here pairs with acquire in isGameThreadFinished(): a thread that reads true also
    // sees everything the game thread wrote before.
    g_gameThreadFinished.store(true, std::memory_order_release);
    return 0;
}

bool startGameThread() {
    // Cleared before the thread exists; done afterwards, it could wipe out the mark of a thread
    // that had already finished.
    g_gameThreadFinished.store(false, std::memory_order_release);
    g_gameThread = platform::BeginThreadEx(kGameThreadStackSize, &gameThreadMain, nullptr, false, &g_gameThreadId);
    return g_gameThread != nullptr;
}

void waitGameThread() {
    if (g_gameThread == nullptr)
        return;
    platform::WaitForSingleObject(g_gameThread, platform::kInfinite);
    platform::CloseHandle(g_gameThread);
    // Cleared so that a second wait returns at once instead of using a closed handle.
    g_gameThread = nullptr;
}

bool isGameThreadFinished() { return g_gameThreadFinished.load(std::memory_order_acquire); }

int WinMain(platform::InstanceHandle, platform::InstanceHandle, const char*, int32_t) {
    AXFramework* framework = AXFramework::getInstance();
    if (framework == nullptr)
        return 1;
    bool alreadyExists = false;
    g_instanceLock = createSingleInstanceMutex(g_instanceLockName, &alreadyExists);
    // A second start ends quietly with 0, before Steam, the hooks or the framework have been
    // touched.
    if (alreadyExists)
        return 0;

    AXSubsystems* subsystems = getSubsystems();
    platform::ImmDisableIME(0);
    subsystems->steamInit();
    runStartupHooks();

    platform::Msg message;
    platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmNoRemove);
    int result = framework->initializeFramework();
    if (result == 0) {
        // Closing is refused until the loading thread has finished (the pump enables it then). The
        // item is greyed before the game thread starts, so no frame can see it available early.
        platform::EnableMenuItem(platform::GetSystemMenu(AXFrameworkDX11::getMainWindow(), false),
                                 platform::kScClose, platform::kMfByCommand | platform::kMfGrayed);
        if (!startGameThread()) {
            vxgl::logPrint(vxgl::kLogLevelError1F, false, __FILE__, __LINE__, "Framework",
                           "the game thread could not be started\n");
            result = 1;
        }
    }
    // Failed initialisation and a failed thread start both end here. No game thread is running in
    // either case, so there is nothing to wait for.
    if (result != 0) {
        subsystems->steamShutdown();
        framework->finalizeFramework();
        runShutdownHooks();
        drainMessages();
        releaseInstanceLock();
        return 1;
    }

    pumpMessages(framework);

    // Must come before the teardown, since the game thread uses the framework until its loop ends.
    waitGameThread();
    subsystems->steamShutdown();
    framework->finalizeFramework();
    runShutdownHooks();
    drainMessages();
    releaseInstanceLock();
    return 0;
}

} // namespace ambrix
