// The head-up display and its pages.
#include "vxgl/dx11/HeadUpDisplay.h"

#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/input/InputSource.h"
#include "vxgl/system/System.h"

#include <new>

namespace vxgl {

namespace {

// Keeps one head-up display for the process, with a linked list of pages, and prints its header
// and the current page to a debug console. Pages link themselves in when constructed, if the
// display exists, and out when destroyed. draw hands the three input sources to a draw callback;
// standardDraw has that callback's form and handles the hot keys, then the header, then the page.
// The shared state is guarded by the system lock, which nested calls take again, so that lock must
// be recursive.
CHeadUpDisplay* g_headUpDisplay = nullptr;

constexpr uint32_t kHudFrameColor = 0xAF2FAF2Fu;
constexpr uint32_t kHudValueColor = 0xAF5FAFAFu;
constexpr int32_t kHudHotKeyModifiers = KEY_MODIFIER_CONTROL | KEY_MODIFIER_ALT;

} // namespace

CHeadUpDisplay* getHeadUpDisplay() {
    SystemLockScope held;
    return g_headUpDisplay;
}

// ---- pages ----

CHeadUpDisplayResource::CHeadUpDisplayResource(HeadUpPageCallback callback) : m_callback(callback) {
    SystemLockScope held;
    if (g_headUpDisplay == nullptr)
        return;
    // Listed without taking the current place unless nothing holds it.
    const bool becomesCurrent = g_headUpDisplay->m_current == nullptr;
    // addPage makes its page current, so the old current page is saved here and put back
    // afterwards. With page A current, constructing B leaves the list A, B and A still current.
    CHeadUpDisplayResource* previous = g_headUpDisplay->m_current;
    g_headUpDisplay->addPage(this);
    if (!becomesCurrent)
        g_headUpDisplay->m_current = previous;
}

CHeadUpDisplayResource::~CHeadUpDisplayResource() {
    SystemLockScope held;
    if (g_headUpDisplay != nullptr && m_listed)
        g_headUpDisplay->removePage(this);
}

// ---- display ----

CHeadUpDisplay* CHeadUpDisplay::create(IMemoryAllocator* allocator) {
    SystemLockScope held;
    // A second call returns the existing display, ignores the allocator and adds no reference.
    if (g_headUpDisplay != nullptr)
        return g_headUpDisplay;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateZero(sizeof(CHeadUpDisplay), S_ALLOC_TAG{kAllocCategory, 0, nullptr});
    if (memory == nullptr)
        return nullptr;
    g_headUpDisplay = new (memory) CHeadUpDisplay(allocator);
    g_headUpDisplay->addRef();
    return g_headUpDisplay;
}

void CHeadUpDisplay::destroySelf() {
    SystemLockScope held;
    replaceSource(m_input, nullptr);
    replaceSource(m_sourceA, nullptr);
    replaceSource(m_sourceB, nullptr);
    // The display does not own its pages. Each is unlinked and marked unlisted, so its destructor
    // later leaves the list alone.
    for (CHeadUpDisplayResource* page = m_first; page != nullptr;) {
        CHeadUpDisplayResource* next = page->m_next;
        page->m_next = nullptr;
        page->m_listed = false;
        --m_pageCount;
        page = next;
    }
    m_first = m_current = nullptr;
    if (g_headUpDisplay == this)
        g_headUpDisplay = nullptr;
    // Copied out first, because m_allocator may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CHeadUpDisplay();
    allocator->free(this);
}

void CHeadUpDisplay::addPage(CHeadUpDisplayResource* page) {
    SystemLockScope held;
    if (page == nullptr)
        return;
    // A page already listed keeps its place and just becomes current. A new one goes to the end,
    // so pages are stepped through in the order they were added.
    if (!page->m_listed) {
        CHeadUpDisplayResource** link = &m_first;
        while (*link != nullptr)
            link = &(*link)->m_next;
        *link = page;
        page->m_next = nullptr;
        page->m_listed = true;
        ++m_pageCount;
    }
    m_current = page;
}

void CHeadUpDisplay::removePage(CHeadUpDisplayResource* page) {
    SystemLockScope held;
    if (page == nullptr || !page->m_listed)
        return;
    for (CHeadUpDisplayResource** link = &m_first; *link != nullptr; link = &(*link)->m_next) {
        if (*link != page)
            continue;
        *link = page->m_next;
        if (m_current == page) {
            // m_first is read after the unlinking, so removing the only page gives null. With A,
            // B, C and C current, removing C makes A current and also switches the display off.
            m_current = page->m_next != nullptr ? page->m_next : m_first;
            m_enabled = false;
        }
        page->m_next = nullptr;
        page->m_listed = false;
        --m_pageCount;
        return;
    }
}

void CHeadUpDisplay::setEnabled(bool on) {
    SystemLockScope held;
    m_enabled = on;
}

bool CHeadUpDisplay::isEnabled() const {
    SystemLockScope held;
    return m_enabled;
}

CHeadUpDisplayResource* CHeadUpDisplay::getCurrentPage() const {
    SystemLockScope held;
    return m_current;
}

uint16_t CHeadUpDisplay::getPageCount() const {
    SystemLockScope held;
    return m_pageCount;
}

CDX11GraphicsDevice* CHeadUpDisplay::getDevice() const {
    SystemLockScope held;
    return m_device;
}

CInputSource* CHeadUpDisplay::getInput() const {
    SystemLockScope held;
    return m_input;
}

CInputSource* CHeadUpDisplay::getSourceA() const {
    SystemLockScope held;
    return m_sourceA;
}

CInputSource* CHeadUpDisplay::getSourceB() const {
    SystemLockScope held;
    return m_sourceB;
}

void CHeadUpDisplay::replaceSource(CInputSource*& slot, CInputSource* source) {
    replaceReference(slot, source);
}

void CHeadUpDisplay::setInput(CInputSource* source) {
    SystemLockScope held;
    replaceSource(m_input, source);
}

void CHeadUpDisplay::setSourceA(CInputSource* source) {
    SystemLockScope held;
    replaceSource(m_sourceA, source);
}

void CHeadUpDisplay::setSourceB(CInputSource* source) {
    SystemLockScope held;
    replaceSource(m_sourceB, source);
}

// The member pointer picks the query, so the three callers share one test: a disabled display, no
// current page or a page without a callback wants nothing.
bool CHeadUpDisplay::pageWants(bool (CHeadUpDisplayResource::*query)()) const {
    SystemLockScope held;
    if (!m_enabled || m_current == nullptr || m_current->getCallback() == nullptr)
        return false;
    return (m_current->*query)();
}

bool CHeadUpDisplay::currentPageWantsInput() const { return pageWants(&CHeadUpDisplayResource::wantsInput); }
bool CHeadUpDisplay::currentPageWantsSourceA() const { return pageWants(&CHeadUpDisplayResource::wantsSourceA); }
bool CHeadUpDisplay::currentPageWantsSourceB() const { return pageWants(&CHeadUpDisplayResource::wantsSourceB); }

void CHeadUpDisplay::attachToDevice(CDX11GraphicsDevice* device) {
    SystemLockScope held;
    // The device's reference may be the last one: keep the display alive through the switch.
    addRef();
    CDX11GraphicsDevice* previous = m_device;
    // m_device stays null while the overlay changes hands and is set only after setOverlay
    // returns. The getOverlay test leaves another display's overlay on the old device in place.
    m_device = nullptr;
    if (previous != nullptr && previous->getOverlay() == this)
        previous->setOverlay(nullptr);
    if (device != nullptr) {
        device->setOverlay(this);
        m_device = device;
    }
    // This may drop the last reference and destroy the display, so no member may be used after it.
    release();
}

void CHeadUpDisplay::forgetDevice(CDX11GraphicsDevice* device) {
    SystemLockScope held;
    // A call for a device that is no longer the attached one changes nothing.
    if (m_device == device)
        m_device = nullptr;
}

void CHeadUpDisplay::draw(S_DEBUG_CONSOLE* console) {
    SystemLockScope held;
    if (m_drawCallback != nullptr)
        m_drawCallback(this, console, m_input, m_sourceA, m_sourceB);
}

void CHeadUpDisplay::standardDraw(CHeadUpDisplay* display, S_DEBUG_CONSOLE* console, CInputSource* input,
                                  CInputSource* sourceA, CInputSource* sourceB) {
    SystemLockScope held;
    if (display == nullptr || console == nullptr)
        return;
    // Hot keys.
    const bool hotKeys = input != nullptr && input->keyboard.valid != 0 &&
                         (input->keyboard.modifiers & kHudHotKeyModifiers) == kHudHotKeyModifiers;
    // Both Control and Alt must be down; further modifiers do not matter. The toggle is read
    // first, so a page key in the same call already sees the new state.
    if (hotKeys) {
        if (input->keyboard.isPressed(HUD_KEY_TOGGLE))
            display->m_enabled = !display->m_enabled;
        if (display->m_enabled && display->m_current != nullptr) {
            if (input->keyboard.isPressed(HUD_KEY_NEXT_PAGE)) {
                display->m_current =
                    display->m_current->m_next != nullptr ? display->m_current->m_next : display->m_first;
            } else if (input->keyboard.isPressed(HUD_KEY_PREVIOUS_PAGE)) {
                // The list has no back links, so the page before is found by walking from m_first.
                // With A, B, C the walk from C stops at B, and from A it runs to the last page, C.
                // It relies on the current page being listed.
                CHeadUpDisplayResource* previous = display->m_first;
                if (previous == display->m_current) {
                    while (previous->m_next != nullptr)
                        previous = previous->m_next;
                } else {
                    while (previous->m_next != display->m_current)
                        previous = previous->m_next;
                }
                display->m_current = previous;
            }
        }
    }

    CHeadUpDisplayResource* page = display->m_current;
    const bool hasCallback = page != nullptr && page->getCallback() != nullptr;
    // The null test matters: a page and a display that both lack a device would compare equal.
    const bool ready = display->m_enabled && hasCallback && page->getPageDevice() == display->m_device &&
                       display->m_device != nullptr;

    if (CDX11GraphicsDevice* device = display->m_device) {
        const auto& cache = device->getRecordCache();
        if (cache.pixelKind2D != 4 || cache.pixelProgram2D != 0)
            device->setShaderProgram(4, nullptr);
    }

    console->setColor(kHudFrameColor);
    console->puts("-- VXGL HUD(");
    console->setColor(kHudValueColor);
    console->printf("%2d", int(display->m_pageCount));
    console->setColor(kHudFrameColor);
    console->puts(")[");
    console->setColor(kHudValueColor);
    if (!display->m_enabled) {
        console->puts("DISABLE");
    } else if (page == nullptr) {
        console->puts("NO_ENTRY");
    } else {
        const char* name = page->getName(kHudValueColor);
        if (name == nullptr)
            name = "";
        // With two pages, a ready one prints as "-- VXGL HUD( 2)[name] --". OTHER follows the name
        // when there is a callback but the page's device is not the display's or the display has
        // none, INVALID when there is no callback.
        if (ready)
            console->printf("%s", name);
        else
            console->printf("%s(%s)", name, hasCallback ? "OTHER" : "INVALID");
    }
    console->setColor(kHudFrameColor);
    console->putsLine("] --");

    if (!ready)
        return;
    // While the hot keys are held the page is still drawn but gets no sources, so a press that
    // steers the display does not also reach the page.
    if (hotKeys) {
        page->getCallback()(page, console, nullptr, nullptr, nullptr);
        return;
    }
    // A page gets null for a source it does not ask for, so its callback must accept null in all
    // three places.
    page->getCallback()(page, console, page->wantsInput() ? input : nullptr, page->wantsSourceA() ? sourceA : nullptr,
                        page->wantsSourceB() ? sourceB : nullptr);
}

} // namespace vxgl
