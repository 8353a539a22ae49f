// The capture list and its one blit pass. The list is touched by the game thread and, while the
// game thread waits for the loading thread, by the loading-screen thread; a mutex keeps them apart.
#include "core/picture/ScreenCaptureList.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "ambrix/render/SharedRenderTargets.h"
#include "core/gamemode/FrameDevice.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace {

// Collects surfaces and draws them all in one pass between the blitter's pushTarget and popTarget,
// after which the list is empty. Surfaces are kept only between create and release; outside that
// span add does nothing. The mutex is not recursive and blitAll holds it during the whole pass, so
// a blitter must not call back into ScreenCaptureList.
std::mutex g_mutex;
std::unique_ptr<std::vector<void*>> g_list;
// Not owned: the blitter must outlive its use here or be replaced through setBlitter first.
IScreenCaptureBlitter* g_blitter = nullptr;

} // namespace

// A second call keeps the list and its contents.
void ScreenCaptureList::create() {
    std::lock_guard lock(g_mutex);
    if (!g_list)
        g_list = std::make_unique<std::vector<void*>>();
}

void ScreenCaptureList::release() {
    std::lock_guard lock(g_mutex);
    g_list.reset();
}

bool ScreenCaptureList::exists() {
    std::lock_guard lock(g_mutex);
    return g_list != nullptr;
}

void ScreenCaptureList::add(void* surface) {
    std::lock_guard lock(g_mutex);
    if (g_list)
        g_list->push_back(surface);
}

// Removes the first match only, so a surface added twice needs two calls.
void ScreenCaptureList::remove(void* surface) {
    std::lock_guard lock(g_mutex);
    if (!g_list)
        return;
    auto found = std::find(g_list->begin(), g_list->end(), surface);
    if (found != g_list->end())
        g_list->erase(found);
}

size_t ScreenCaptureList::size() {
    std::lock_guard lock(g_mutex);
    return g_list ? g_list->size() : 0;
}

void ScreenCaptureList::blitAll() {
    std::lock_guard lock(g_mutex);
    if (!g_list || g_list->empty())
        return;
    // If the target can't be pushed, the list is kept for a later pass.
    if (g_blitter == nullptr || !g_blitter->pushTarget())
        return;
    for (void* surface : *g_list)
        if (surface != nullptr)
            g_blitter->blit(surface);
    g_list->clear();
    g_blitter->popTarget();
}

void ScreenCaptureList::setBlitter(IScreenCaptureBlitter* blitter) {
    std::lock_guard lock(g_mutex);
    g_blitter = blitter;
}

// Remembers its result in m_pushed, so that blit and popTarget do nothing after a failed push.
bool DeviceScreenCaptureBlitter::pushTarget() {
    vxgl::CDX11GraphicsDevice* device = getDrawingDevice();
    vxgl::CDX11Texture* screen = ambrix::getSharedRenderTarget(2);
    vxgl::CDX11Surface* surface = screen != nullptr ? screen->getSurface(0) : nullptr;
    m_pushed = device != nullptr && surface != nullptr && device->pushColorTargets(&surface, 1, true, 0, 0);
    return m_pushed;
}

void DeviceScreenCaptureBlitter::blit(void* surface) {
    vxgl::CDX11GraphicsDevice* device = getDrawingDevice();
    // The cast is unchecked: what was added must be a pointer to a CDX11Texture.
    auto* texture = static_cast<vxgl::CDX11Texture*>(surface);
    if (m_pushed && device != nullptr && texture != nullptr)
        device->copyRenderTarget(0, nullptr, texture->getSurface(0), nullptr);
}

void DeviceScreenCaptureBlitter::popTarget() {
    if (vxgl::CDX11GraphicsDevice* device = getDrawingDevice(); m_pushed && device != nullptr)
        device->popRenderTargets(0);
    m_pushed = false;
}
