// Surfaces: a render target, a depth-stencil target, or one mip, slice or face of a texture, with
// the scissor and viewport rectangles the immediate context keeps in the surface it renders to.
// Surfaces pushed together as a render-target set agree in width, height, multisample index and
// array size. The device creates them; each holds one reference on the GPU objects it names.
#pragma once

#include "vxgl/system/Resource.h"

#include "platform/gpu/Gpu.h"

#include <cstdint>

namespace vxgl {

class CDX11TextureFactory;
class IOutputStream;

struct S_SURFACE_RECT {
    int32_t left, top, right, bottom;
};
// Viewports and scissor rectangles alike are kept as {x, y, width, height}.
struct S_SURFACE_VIEWPORT {
    int32_t x, y, width, height;
};

class CDX11Surface final : public CResource {
public:
    static constexpr int kRectCount = 16;

    // A surface over a texture and its target view (render-target or depth-stencil), both held
    // with one reference; the first scissor and viewport cover the surface.
    CDX11Surface(platform::gpu::Texture2D* texture, platform::gpu::View* view, int32_t formatCode, int32_t width,
                 int32_t height);
    ~CDX11Surface() override;
    // A surface inside its texture's storage dies with the texture: its count goes back to 1. A
    // free-standing one goes back to the factory that made it (or the heap without one).
    void destroySelf() override;

    platform::gpu::Texture2D* getTexture() const { return m_texture; }
    platform::gpu::View* getView() const { return m_view; }
    bool isDepth() const { return m_view != nullptr && m_view->kind() == platform::gpu::Kind::DepthStencilView; }
    int32_t getFormatCode() const { return m_formatCode; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    // The rectangles the surface keeps while it is a set's reference target, kRectCount each.
    S_SURFACE_VIEWPORT* getScissorRects() { return m_scissors; }
    S_SURFACE_VIEWPORT* getViewportRects() { return m_viewports; }

    platform::gpu::Texture2D* m_texture;
    // The copy texture of a depth surface (popRenderTargets copies into it on request).
    platform::gpu::Resource* m_secondResource = nullptr;
    platform::gpu::View* m_view;
    platform::gpu::View* m_furtherView = nullptr;
    platform::gpu::View* m_stencilView = nullptr;
    platform::gpu::View* m_shaderView = nullptr;
    uint8_t m_shaderViewVariant = 0;
    uint8_t m_shaderViewMip = 0;
    bool m_embedded = false;
    int32_t m_subresource = 0;
    int32_t m_formatCode;
    // 0 one sample, 1 two, 2 four.
    int32_t m_multisampleIndex = 0;
    int32_t m_width;
    int32_t m_height;
    int32_t m_arraySlice = 0;
    int32_t m_arraySize = 1;
    int32_t m_viewVariant = 0;
    // Whether the cached shader view is an array view.
    bool m_shaderViewArray = false;
    S_SURFACE_VIEWPORT m_scissors[kRectCount] = {};
    S_SURFACE_VIEWPORT m_viewports[kRectCount] = {};
    // The factory whose block holds a free-standing surface.
    CDX11TextureFactory* m_factory = nullptr;
};

// Copies a surface's texels through a staging texture into a stream, rowBytes per row (each row
// cut to, or padded with zeros up to, that width), once the GPU work that draws it is done. Answers
// the bytes written, 0 when the staging texture cannot be made or mapped.
uint64_t readSurfaceTexels(platform::gpu::Device* device, platform::gpu::DeviceContext* context,
                           const CDX11Surface& surface, IOutputStream* stream, uint32_t rowBytes);

} // namespace vxgl
