// The head-up display: a process-wide list of diagnostic pages the user switches on and off and
// steps through with hot keys. Attached to the graphics device, it draws a title line and hands
// the debug console and up to three input sources to the current page's callback at the end of
// every frame. Every operation runs under the engine system lock.
#pragma once

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

#include <cstdint>

namespace vxgl {

class CDX11GraphicsDevice;
class CHeadUpDisplay;
class CHeadUpDisplayResource;
class CInputSource;
struct S_DEBUG_CONSOLE;

using HeadUpDisplayCallback = void (*)(CHeadUpDisplay* display, S_DEBUG_CONSOLE* console, CInputSource* input,
                                       CInputSource* sourceA, CInputSource* sourceB);
using HeadUpPageCallback = void (*)(CHeadUpDisplayResource* page, S_DEBUG_CONSOLE* console, CInputSource* input,
                                    CInputSource* sourceA, CInputSource* sourceB);

// A page. It registers itself with the display on construction (when one exists) and unlinks
// itself on destruction.
class CHeadUpDisplayResource : public CSafeResource {
public:
    explicit CHeadUpDisplayResource(HeadUpPageCallback callback = nullptr);
    ~CHeadUpDisplayResource() override;

    // Text of the title line (null: none).
    virtual const char* getName(uint32_t color) { return nullptr; }
    // The device the page draws on; the callback runs only when it is the display's device.
    virtual CDX11GraphicsDevice* getPageDevice() { return nullptr; }
    virtual bool wantsSourceB() { return false; }
    virtual bool wantsInput() { return false; }
    virtual bool wantsSourceA() { return false; }

    HeadUpPageCallback getCallback() const { return m_callback; }
    CHeadUpDisplayResource* getNext() const { return m_next; }

private:
    friend class CHeadUpDisplay;
    CHeadUpDisplayResource* m_next = nullptr;
    HeadUpPageCallback m_callback;
    bool m_listed = false;
};

class CHeadUpDisplay final : public CSafeResource {
public:
    static constexpr int16_t kAllocCategory = 5;

    // The singleton: made on the first call with one reference (null allocator: the engine
    // system's); later calls answer the existing one. Null when the allocation fails.
    static CHeadUpDisplay* create(IMemoryAllocator* allocator = nullptr);
    void destroySelf() override;

    // Appends the page when it is not listed yet and makes it current.
    void addPage(CHeadUpDisplayResource* page);
    // Unlinks the page; when it was current the next (or the first) becomes current and the
    // display is disabled.
    void removePage(CHeadUpDisplayResource* page);

    void setEnabled(bool on);
    bool isEnabled() const;
    CHeadUpDisplayResource* getCurrentPage() const;
    uint16_t getPageCount() const;
    CDX11GraphicsDevice* getDevice() const;
    CInputSource* getInput() const;
    CInputSource* getSourceA() const;
    CInputSource* getSourceB() const;
    void setInput(CInputSource* source);
    void setSourceA(CInputSource* source);
    void setSourceB(CInputSource* source);
    bool currentPageWantsInput() const;
    bool currentPageWantsSourceA() const;
    bool currentPageWantsSourceB() const;

    // Detaches from the previous device and attaches to this one (null: none).
    void attachToDevice(CDX11GraphicsDevice* device);
    // The device is going away: forget it without touching it.
    void forgetDevice(CDX11GraphicsDevice* device);
    // Calls the draw callback with the console and the three sources.
    void draw(S_DEBUG_CONSOLE* console);
    // The callback every display starts with: hot keys, title line, the ready page's callback.
    static void standardDraw(CHeadUpDisplay* display, S_DEBUG_CONSOLE* console, CInputSource* input,
                             CInputSource* sourceA, CInputSource* sourceB);

private:
    explicit CHeadUpDisplay(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CHeadUpDisplay() override = default;
    bool pageWants(bool (CHeadUpDisplayResource::*query)()) const;
    static void replaceSource(CInputSource*& slot, CInputSource* source);
    friend class CHeadUpDisplayResource;

    IMemoryAllocator* m_allocator;
    CHeadUpDisplayResource* m_first = nullptr;
    CHeadUpDisplayResource* m_current = nullptr;
    uint16_t m_pageCount = 0;
    bool m_enabled = false;
    CInputSource* m_input = nullptr;
    CInputSource* m_sourceA = nullptr;
    CInputSource* m_sourceB = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    HeadUpDisplayCallback m_drawCallback = &CHeadUpDisplay::standardDraw;
};

// The display, or null before create and after its last release.
CHeadUpDisplay* getHeadUpDisplay();

} // namespace vxgl
