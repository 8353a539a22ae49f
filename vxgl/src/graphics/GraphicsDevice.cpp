// Shared vertex declarations and in-memory vertex streams of the graphics device.
#include "vxgl/graphics/GraphicsDevice.h"

#include <algorithm>
#include <cstring>

#include "vxgl/dx11/DX11Support.h"

namespace vxgl {

namespace {

// Creates textures, vertex streams and shared vertex declarations, adding a reference for the
// caller before returning each one. Equal element lists share one declaration, found through
// m_declarations under m_lock. That list adds no reference of its own, so a declaration takes
// itself off it when destroyed, and a dying device detaches those that remain. The current device
// is published through this atomic pointer, which does not own it.
std::atomic<CDX11GraphicsDevice*> g_graphicsDevice{nullptr};

} // namespace

// Leaves the device's list before the delete, or the list would keep a dangling pointer. A
// declaration without a device skips that step. The object must come from new, and nothing may
// touch it afterwards.
void CDX11VertexDeclaration::destroySelf() {
    if (m_device != nullptr)
        m_device->forgetDeclaration(this);
    delete this;
}

CDX11Texture* CDX11GraphicsDevice::createRenderTarget(int32_t, int32_t, int32_t, uint32_t width, uint32_t height) {
    // Sizes are stored in 16 bits: 65535 is accepted, while 65536 would be cut to 0 by the cast
    // and is refused here.
    if (width == 0 || height == 0 || width > 0xffff || height > 0xffff)
        return nullptr;
    auto* target = new CDX11Texture(uint16_t(width), uint16_t(height));
    target->addRef();
    m_renderTargetsCreated.fetch_add(1);
    return target;
}

CDX11GraphicsDevice::~CDX11GraphicsDevice() {
    std::lock_guard guard(m_lock);
    // Declarations can outlive the device while callers still hold references, so they are
    // detached rather than deleted.
    for (CDX11VertexDeclaration* declaration : m_declarations)
        declaration->detachDevice();
    m_declarations.clear();
}

CDX11VertexDeclaration* CDX11GraphicsDevice::getVertexDeclaration(const S_VERTEX_ELEMENT* elements,
                                                                  uint32_t count) {
    if (elements == nullptr || count == 0 || count > kMaxVertexElements)
        return nullptr;
    // Computed before the lock is taken, so other threads do not wait for the hashing.
    const int32_t hash = hashVertexElements(elements, count);
    std::lock_guard guard(m_lock);
    for (CDX11VertexDeclaration* declaration : m_declarations) {
        // The hash is a quick filter and the byte comparison decides, so two lists with equal
        // hashes are not mixed up. The count is checked before memcmp, which keeps the comparison
        // within the stored elements.
        if (declaration->getHash() == hash && declaration->getElementCount() == count &&
            std::memcmp(declaration->getElements(), elements, count * sizeof(S_VERTEX_ELEMENT)) == 0) {
            declaration->addRef();
            return declaration;
        }
    }
    auto* declaration = new CDX11VertexDeclaration(this, elements, count, hash);
    declaration->addRef();
    m_declarations.push_back(declaration);
    return declaration;
}

void CDX11GraphicsDevice::forgetDeclaration(CDX11VertexDeclaration* declaration) {
    std::lock_guard guard(m_lock);
    m_declarations.erase(std::remove(m_declarations.begin(), m_declarations.end(), declaration),
                         m_declarations.end());
}

uint32_t CDX11GraphicsDevice::getDeclarationCount() {
    std::lock_guard guard(m_lock);
    return uint32_t(m_declarations.size());
}

CDX11VertexStream* CDX11GraphicsDevice::createVertexStream(const void* initialData, uint32_t length,
                                                           int32_t usage) {
    if (length == 0)
        return nullptr;
    int32_t refused = m_refusedStreams.load();
    // Uses up one pending refusal if there is one. A failed exchange reloads refused, so two
    // threads cannot take the same one. With m_refusedStreams at 2, the next two calls return null
    // and the third creates a stream; zero-length calls return earlier and use up none.
    while (refused > 0 && !m_refusedStreams.compare_exchange_weak(refused, refused - 1)) {
    }
    if (refused > 0)
        return nullptr;
    auto* stream = new CDX11VertexStream(initialData, length, usage);
    stream->addRef();
    return stream;
}

CDX11GraphicsDevice* getGraphicsDevice() {
    return g_graphicsDevice.load();
}

// Replaces the pointer without deleting the previous device. The device destructor does not reset
// it, so the owner must store null or another device first.
void setGraphicsDevice(CDX11GraphicsDevice* device) {
    g_graphicsDevice.store(device);
}

} // namespace vxgl
