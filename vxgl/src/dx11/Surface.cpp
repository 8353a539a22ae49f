// Surfaces: target views of textures with their scissor and viewport rectangles.
#include "vxgl/dx11/Surface.h"

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/file/Stream.h"

#include <algorithm>

namespace vxgl {

// Takes its own reference on the texture and on the view, which the destructor gives back; the
// caller keeps the ones it had. Either pointer may be null.
CDX11Surface::CDX11Surface(platform::gpu::Texture2D* texture, platform::gpu::View* view, int32_t formatCode,
                           int32_t width, int32_t height)
    : m_texture(texture), m_view(view), m_formatCode(formatCode), m_width(width), m_height(height) {
    if (m_texture != nullptr)
        m_texture->AddRef();
    if (m_view != nullptr)
        m_view->AddRef();
    // The first scissor and viewport start out covering the whole surface. Render-target sets
    // point at these arrays, so later changes made through a set stay with the surface.
    m_scissors[0] = {0, 0, width, height};
    m_viewports[0] = {0, 0, width, height};
}

// Gives back the references still held, views first and then the resources; null members are
// passed over.
CDX11Surface::~CDX11Surface() {
    for (platform::gpu::Object* object :
         {static_cast<platform::gpu::Object*>(m_shaderView), static_cast<platform::gpu::Object*>(m_stencilView),
          static_cast<platform::gpu::Object*>(m_furtherView), static_cast<platform::gpu::Object*>(m_view),
          static_cast<platform::gpu::Object*>(m_secondResource), static_cast<platform::gpu::Object*>(m_texture)})
        if (object != nullptr)
            object->Release();
}

// Chooses how the object ends by who owns its memory. An embedded surface is not destroyed at all:
// its count goes back to 1 and it can be used again.
void CDX11Surface::destroySelf() {
    if (m_embedded) {
        m_refCount.store(1);
    } else if (m_factory != nullptr) {
        // The factory pointer is copied first because the members may not be read once the
        // destructor has run.
        CDX11TextureFactory* factory = m_factory;
        this->~CDX11Surface();
        factory->freeTextureBlock(this);
    } else {
        delete this;
    }
}

// Copies the surface's subresource into a CPU-readable texture and streams it row by row. Returns
// the bytes written, or 0 if the staging texture cannot be created or mapped, in which case the
// stream is untouched.
uint64_t readSurfaceTexels(platform::gpu::Device* device, platform::gpu::DeviceContext* context,
                           const CDX11Surface& surface, IOutputStream* stream, uint32_t rowBytes) {
    platform::gpu::Texture2DDesc desc;
    desc.Width = uint32_t(surface.getWidth());
    desc.Height = uint32_t(surface.getHeight());
    desc.Format = surface.m_texture->GetDesc().Format;
    desc.Usage = platform::gpu::kUsageStaging;
    desc.CPUAccessFlags = platform::gpu::kCpuAccessRead;
    platform::gpu::Texture2D* staging = nullptr;
    if (!platform::gpu::succeeded(device->CreateTexture2D(&desc, nullptr, &staging)))
        return 0;
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, surface.m_texture, uint32_t(surface.m_subresource), nullptr);
    platform::gpu::MappedSubresource mapped;
    // With no flags given, Map waits until the GPU has finished the copy queued just above.
    if (!platform::gpu::succeeded(context->Map(staging, 0, platform::gpu::kMapRead, 0, &mapped))) {
        staging->Release();
        return 0;
    }
    // The driver's row pitch can be larger or smaller than rowBytes. With rowBytes 400 and a pitch
    // of 512, 400 bytes are written and the rest skipped; with rowBytes 600, 512 are written and
    // 88 zeros follow.
    const uint32_t copied = std::min(rowBytes, mapped.RowPitch);
    const auto* rows = static_cast<const uint8_t*>(mapped.pData);
    for (uint32_t row = 0; row < desc.Height; ++row) {
        stream->write(rows + uint64_t(row) * mapped.RowPitch, 0, copied);
        for (uint32_t pad = copied; pad < rowBytes; ++pad)
            stream->writeByte(0);
    }
    context->Unmap(staging, 0);
    staging->Release();
    return uint64_t(rowBytes) * desc.Height;
}

} // namespace vxgl
