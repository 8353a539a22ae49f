// Display settings, the engine block and the main window.
#include "ambrix/core/FrameworkDX11.h"

#include "ambrix/core/GraphicsSettings.h"

#include <atomic>
#include <cstdlib>

#include "ambrix/memory/Memory.h"
#include "ambrix/system/SettingChecks.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

// The main window: set on WM_CREATE and after creation, cleared when it is destroyed.
// Atomic because other threads ask for it while the main thread's window procedure changes it.
std::atomic<platform::WindowHandle> g_mainWindow{nullptr};

IntSettingRule wholeNumberRule(const char* expected, int32_t refused) {
    IntSettingRule rule;
    rule.expected = expected;
    rule.refused = refused;
    return rule;
}

bool isMenuKey(platform::WParam key) {
    return key == platform::kVkMenu || key == platform::kVkF10 || key == platform::kVkLMenu ||
           key == platform::kVkRMenu;
}

} // namespace

AXFrameworkDX11::AXFrameworkDX11() = default;

AXFrameworkDX11::~AXFrameworkDX11() = default;

void AXFrameworkDX11::allocateHeapMemory() {
    ambrix::allocateHeapMemory(m_heapSizes);
    m_heapMemoryBound = true;
}

void AXFrameworkDX11::freeHeapMemory() {
    if (!m_heapMemoryBound)
        return;
    // operator new falls back to the system allocator from here on, and the heaps' memory goes:
    // nothing may still live in a heap. Blocks that do are named here: whoever frees them later
    // faults (for the User heap, typically an object with static storage at process exit).
    for (int kind = HEAP_KIND_VXGL_SYSTEM; kind < HEAP_KIND_COUNT; ++kind) {
        const int64_t blocks = getHeapAllocationCount(kind);
        if (blocks > 0)
            vxgl::logPrint(vxgl::kLogLevelError1F, false, __FILE__, __LINE__, "Framework",
                           "%lld blocks are still in the %s heap as it is taken down%s\n", (long long)blocks,
                           kHeapInfo[kind].shortName,
                           getHeapByKind(kind) == getDefaultHeap() ? " (blocks of operator new)" : "");
    }
    setDefaultHeap(nullptr, nullptr, 0);
    setContainerHeap(nullptr);
    ambrix::freeHeapMemory();
    m_heapMemoryBound = false;
}

int AXFrameworkDX11::initializeFramework() {
    int32_t width = kDefaultScreenWidth;
    int32_t height = kDefaultScreenHeight;
    int32_t fullScreen = kDefaultFullScreen;
    setGraphicsSettingsProfile(m_displaySettings);
    if (IAppProfile* settings = m_displaySettings) {
        // Every key is read, so the settings file written at exit holds all five; each is checked
        // as it is read, so a bad one is named here and written back with the value used.
        width = readScreenDimensionSetting(*settings, "ScreenWidth", kDefaultScreenWidth);
        height = readScreenDimensionSetting(*settings, "ScreenHeight", kDefaultScreenHeight);
        fullScreen = readIntSetting(*settings, "Window", "FullScreen", kDefaultFullScreen,
                                    wholeNumberRule("a whole number (0 a window, others full screen)", kDefaultFullScreen));
        readIntSetting(*settings, "Graphics", "AntiQuality", kDefaultAntiQuality,
                       wholeNumberRule("a whole number", kDefaultAntiQuality));
        readIntSetting(*settings, "Graphics", "DepthOfField", kDefaultDepthOfField,
                       wholeNumberRule("a whole number", kDefaultDepthOfField));
    }
    m_screenWidth = width;
    m_screenHeight = height;

    m_engineBlockSize = m_engineBlockBytes;
    m_engineBlock = std::malloc(m_engineBlockSize);
    if (m_engineBlock == nullptr)
        return 1;

    m_deviceParams->displayMode = AXDisplayMode::fromSize(uint32_t(m_screenWidth), uint32_t(m_screenHeight));
    createAppWindow();

    m_deviceParams->deviceSettings = AXDeviceSettings{};
    m_deviceParams->deviceSettings.window = g_mainWindow;
    m_deviceParams->deviceSettings.windowed = fullScreen == 0 ? 1 : 0;
    m_deviceParams->deviceSettings.options |= AXDeviceSettings::kOptionFrameworkBit;
    if (fullScreen != 0)
        platform::ShowCursor(false);

    m_deviceParams->systemDesc = vxgl::S_SYSTEM_DESC{kFrameworkFileDeviceConfig, nullptr};
    return 0;
}

int AXFrameworkDX11::finalizeFramework() {
    setGraphicsSettingsProfile(nullptr);
    std::free(m_engineBlock);
    m_engineBlock = nullptr;
    if (m_deviceContext != nullptr) {
        platform::ReleaseDC(g_mainWindow, m_deviceContext);
        m_deviceContext = nullptr;
    }
    // The window goes with the framework rather than with the process, so a framework made again
    // in the same process (tools, tests) starts from nothing.
    platform::WindowHandle window = g_mainWindow.load();
    if (window != nullptr &&
        platform::GetWindowLongPtrA(window, platform::kGwlpUserData) == reinterpret_cast<intptr_t>(this)) {
        platform::SetWindowLongPtrA(window, platform::kGwlpUserData, 0);
        platform::DestroyWindow(window);
    }
    return 0;
}

int AXFrameworkDX11::createAppWindow() {
    platform::InstanceHandle instance = platform::GetModuleHandleA(nullptr);
    platform::WindowClassEx windowClass;
    if (!platform::GetClassInfoExA(instance, kWindowClassName, &windowClass)) {
        windowClass = platform::WindowClassEx{};
        windowClass.windowProc = &AXFrameworkDX11::windowProc;
        windowClass.instance = instance;
        windowClass.iconId = kIconResourceId;
        windowClass.cursorId = platform::kIdcArrow;
        windowClass.brushId = platform::kWhiteBrush;
        windowClass.className = kWindowClassName;
        windowClass.smallIconId = kIconResourceId;
        platform::RegisterClassExA(&windowClass);
    }

    g_mainWindow = platform::CreateWindowExA(kWindowExStyle, kWindowClassName, kWindowTitle, kWindowStyle,
                                             platform::kCwUseDefault, platform::kCwUseDefault,
                                             platform::kCwUseDefault, platform::kCwUseDefault, nullptr, nullptr,
                                             instance, this);
    platform::WindowHandle created = g_mainWindow.load();
    if (created == nullptr)
        return 0;

    // Outer size: the configured client size plus the frame; centred on the screen.
    platform::Rect window;
    platform::Rect client;
    platform::GetWindowRect(created, &window);
    platform::GetClientRect(created, &client);
    const int32_t outerWidth = m_screenWidth + (window.right - window.left) - (client.right - client.left);
    const int32_t outerHeight = m_screenHeight + (window.bottom - window.top) - (client.bottom - client.top);
    const int32_t x = (platform::GetSystemMetrics(platform::kSmCxScreen) - outerWidth) / 2;
    const int32_t y = (platform::GetSystemMetrics(platform::kSmCyScreen) - outerHeight) / 2;
    platform::SetWindowPos(created, nullptr, x, y, outerWidth, outerHeight, platform::kSwpNoZOrder);

    m_deviceContext = platform::GetDC(created);
    platform::SetWindowLongPtrA(created, platform::kGwlpUserData, reinterpret_cast<intptr_t>(this));
    m_windowState = 0;
    return 0;
}

platform::LResult AXFrameworkDX11::windowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                              platform::LParam lParam) {
    AXFrameworkDX11* framework = nullptr;
    if (message == platform::kWmCreate) {
        const auto* create = reinterpret_cast<const platform::CreateStruct*>(lParam);
        framework = create != nullptr ? static_cast<AXFrameworkDX11*>(create->createParams) : nullptr;
    } else {
        framework = reinterpret_cast<AXFrameworkDX11*>(platform::GetWindowLongPtrA(window, platform::kGwlpUserData));
    }

    switch (message) {
    case platform::kWmCreate:
        // Only the framework's own window (created with the framework as its parameter) becomes the
        // main window: another window of the class must not take its place, or finalizing would
        // miss the framework's window and leave it pointing at a framework that is gone.
        if (framework != nullptr)
            g_mainWindow = window;
        platform::ShowWindow(window, platform::kSwShowNormal);
        break;
    case platform::kWmDestroy: {
        platform::PostQuitMessage(0);
        platform::WindowHandle destroyed = window;
        g_mainWindow.compare_exchange_strong(destroyed, nullptr);
        break;
    }
    case platform::kWmClose:
        if (framework != nullptr && framework->m_deviceContext != nullptr) {
            platform::ReleaseDC(window, framework->m_deviceContext);
            framework->m_deviceContext = nullptr;
        }
        platform::DestroyWindow(window);
        break;
    case platform::kWmSysKeyDown:
        if (isMenuKey(wParam))
            return 1;
        break;
    case kMessageSetWindowState:
        if (framework != nullptr)
            framework->m_windowState = wParam;
        return 0;
    default:
        break;
    }
    return platform::DefWindowProcA(window, message, wParam, lParam);
}

platform::WindowHandle AXFrameworkDX11::getMainWindow() { return g_mainWindow.load(); }

} // namespace ambrix
