// The graphics device's release queue: objects handed over for destruction at the next present.
#include "vxgl/dx11/GraphicsDevice.h"

#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/dx11/Surface.h"

namespace vxgl {

namespace {

// Entries reserved at the first use; the queue grows by whole steps.
constexpr size_t kReleaseQueueReserve = 1024;
constexpr size_t kReleaseQueueStep = 64;

} // namespace

void CDX11GraphicsDevice::releaseLater(int32_t kind, CResource* object) {
    if (object == nullptr)
        return;
    switch (kind) {
    case RELEASE_TEXTURE_SET:
        unlinkTexContextMaster(static_cast<CDX11TexContextMaster*>(object));
        break;
    case RELEASE_VERTEX_DECLARATION:
        forgetDeclaration(static_cast<CDX11VertexDeclaration*>(object));
        break;
    case RELEASE_INPUT_LAYOUT_SET:
        unlinkInputLayoutSet(static_cast<CDX11InputLayoutSet*>(object));
        break;
    default:
        break;
    }
    std::lock_guard guard(m_releaseLock);
    if (m_releaseQueue.capacity() == 0)
        m_releaseQueue.reserve(kReleaseQueueReserve);
    else if (m_releaseQueue.size() == m_releaseQueue.capacity())
        m_releaseQueue.reserve(m_releaseQueue.capacity() + kReleaseQueueStep);
    m_releaseQueue.push_back({kind, object});
}

void CDX11GraphicsDevice::processReleaseQueue() {
    std::vector<S_RELEASE_ENTRY> entries;
    {
        std::lock_guard guard(m_releaseLock);
        entries.swap(m_releaseQueue);
        m_releaseQueue.reserve(entries.capacity());
    }
    for (const S_RELEASE_ENTRY& entry : entries) {
        switch (entry.kind) {
        case RELEASE_TEXTURE_SET:
            destroyTexContextMaster(static_cast<CDX11TexContextMaster*>(entry.object));
            break;
        case RELEASE_INPUT_LAYOUT_SET:
            destroyInputLayoutSet(static_cast<CDX11InputLayoutSet*>(entry.object));
            break;
        default:
            // Surfaces inside a texture survive (their destroySelf sets the count back to 1);
            // kinds past the last are not ours to destroy.
            if (entry.kind >= 0 && entry.kind <= RELEASE_KIND_LAST)
                entry.object->destroySelf();
            break;
        }
    }
}

} // namespace vxgl
