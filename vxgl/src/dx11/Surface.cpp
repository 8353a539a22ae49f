// Surfaces: target views of textures with their scissor and viewport rectangles.
#include "vxgl/dx11/Surface.h"

namespace vxgl {

CDX11Surface::CDX11Surface(platform::gpu::Texture2D* texture, platform::gpu::View* view, int32_t formatCode,
                           int32_t width, int32_t height)
    : m_texture(texture), m_view(view), m_formatCode(formatCode), m_width(width), m_height(height) {
    if (m_texture != nullptr)
        m_texture->AddRef();
    if (m_view != nullptr)
        m_view->AddRef();
    m_scissors[0] = {0, 0, width, height};
    m_viewports[0] = {0, 0, width, height};
}

CDX11Surface::~CDX11Surface() {
    for (platform::gpu::Object* object :
         {static_cast<platform::gpu::Object*>(m_shaderView), static_cast<platform::gpu::Object*>(m_stencilView),
          static_cast<platform::gpu::Object*>(m_furtherView), static_cast<platform::gpu::Object*>(m_view),
          static_cast<platform::gpu::Object*>(m_secondResource), static_cast<platform::gpu::Object*>(m_texture)})
        if (object != nullptr)
            object->Release();
}

} // namespace vxgl
