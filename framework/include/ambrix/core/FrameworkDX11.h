// The display layer of the framework object: reads the display settings, takes the engine block,
// fills the device parameters record and creates the one main window, whose procedure keeps Alt
// and F10 from opening the window menu.
#pragma once

#include <cstdint>

#include "ambrix/core/FrameworkBase.h"
#include "ambrix/system/IAppProfile.h"
#include "platform/window/Window.h"

namespace ambrix {

class AXFrameworkDX11 : public AXFrameworkBase {
public:
    static constexpr const char* kWindowClassName = "AmbrixFramework";
    static constexpr const char* kWindowTitle = "NERITH";
    // Fixed size: a system menu and a minimise box, no maximise box, no sizing frame.
    static constexpr uint32_t kWindowStyle = platform::kWsClipChildren | platform::kWsSysMenu | platform::kWsMinimizeBox;
    static constexpr uint32_t kWindowExStyle = platform::kWsExClientEdge;
    static constexpr int32_t kIconResourceId = 101;
    // The program's own message that stores wParam in the window state word.
    static constexpr uint32_t kMessageSetWindowState = 0x5FF;

    static constexpr int32_t kDefaultScreenWidth = 1280;
    static constexpr int32_t kDefaultScreenHeight = 720;
    static constexpr int32_t kDefaultFullScreen = 0;
    static constexpr int32_t kDefaultAntiQuality = 0;
    static constexpr int32_t kDefaultDepthOfField = 1;
    static constexpr uint64_t kEngineBlockBytes = kEngineBlockSize;

    AXFrameworkDX11();
    ~AXFrameworkDX11() override;

    void allocateHeapMemory() override;
    void freeHeapMemory() override;
    bool hasCapability(int32_t capability) override { return true; }
    // Display settings, engine block, window, device parameters; answers 0 (1 when the engine
    // block cannot be had).
    virtual int initializeFramework();
    // Frees the engine block, releases the window's device context and closes the window.
    virtual int finalizeFramework();

    int createAppWindow();
    static platform::LResult windowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
    // The main window, or null before it is created and after it is destroyed.
    static platform::WindowHandle getMainWindow();

    platform::DeviceContext getDeviceContext() const { return m_deviceContext; }
    uint64_t getWindowState() const { return m_windowState; }
    // The screen size of the [Graphics] settings, in pixels.
    int32_t getScreenWidth() const { return m_screenWidth; }
    int32_t getScreenHeight() const { return m_screenHeight; }

    // Sizes of the engine block and the heaps (tests use small ones).
    void setMemorySizes(uint64_t engineBlockBytes, const FrameworkHeapSizes& heapSizes) {
        m_engineBlockBytes = engineBlockBytes;
        m_heapSizes = heapSizes;
    }

protected:
    // The settings the display layer reads; set by the framework object that owns them.
    IAppProfile* m_displaySettings = nullptr;
    bool m_heapMemoryBound = false;

private:
    platform::DeviceContext m_deviceContext = nullptr;
    uint64_t m_windowState = 0;
    int32_t m_screenWidth = kDefaultScreenWidth;
    int32_t m_screenHeight = kDefaultScreenHeight;
    uint64_t m_engineBlockBytes = kEngineBlockBytes;
    FrameworkHeapSizes m_heapSizes = kFrameworkHeapSizes;
};

} // namespace ambrix
