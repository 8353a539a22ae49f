// Texture references of UI nodes.
#include "ui/nodes/UITextureRef.h"

#include "ambrix/resource/AXResourceHandle.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"

namespace {

// Blocks the caller until the resource has settled. The dynamic_cast gives null when the handle
// holds no resource or one of another type.
vxgl::CDX11TexContext* textureFile(const ambrix::AXResourceHandle* handle) {
    if (handle == nullptr)
        return nullptr;
    if (!handle->isSettled())
        handle->waitUntilSettled();
    return dynamic_cast<vxgl::CDX11TexContext*>(handle->getResource());
}

} // namespace

void setImageSamplerBits(vxgl::CDX11TexContext* texture, int32_t image, uint32_t a, uint32_t b) {
    vxgl::S_TEXTURE_DATA* record = texture != nullptr ? texture->getEntry(image) : nullptr;
    if (record == nullptr)
        return;
    // Replaces only the low four bits of the key: a goes to bits 0 and 1, b to bits 2 and 3. With
    // a = 1 and b = 2 they become 1 + 8 = 9.
    record->samplerKey = (record->samplerKey & ~uint64_t(0xF)) | uint64_t(a & 3) | uint64_t(b & 3) << 2;
}

std::string uiTextureFileKey(const std::string& path) {
    // "ui/a/b.tex" gives "b.tex"; a path that ends in a slash gives an empty key.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Holds its own count on the handle until drop(). An index outside the file falls back to entry 0,
// but stays as given when no texture file is available to check it against.
UITextureRef::UITextureRef(ambrix::AXResourceHandle* handle, int32_t index) : m_handle(handle), m_index(index) {
    if (m_handle == nullptr)
        return;
    m_handle->addRef();
    if (const vxgl::CDX11TexContext* file = textureFile(m_handle))
        if (m_index < 0 || m_index >= file->getCount())
            m_index = 0;
}

UITextureRef::UITextureRef(const UITextureRef& other)
    : m_handle(other.m_handle), m_index(other.m_index), m_raw(other.m_raw) {
    if (m_handle != nullptr)
        m_handle->addRef();
}

UITextureRef& UITextureRef::operator=(const UITextureRef& other) {
    if (this == &other)
        return *this;
    // The new count first: other may be the last holder of the same entry through this one.
    if (other.m_handle != nullptr)
        other.m_handle->addRef();
    drop();
    m_handle = other.m_handle;
    m_index = other.m_index;
    m_raw = other.m_raw;
    return *this;
}

UITextureRef::~UITextureRef() { drop(); }

// Clearing the handle keeps a second drop() from releasing the same count twice.
void UITextureRef::drop() {
    if (m_handle != nullptr)
        m_handle->release();
    m_handle = nullptr;
}

// m_raw serves only references without a handle; a handle that yields no texture file gives null
// instead of falling back to it. The call can wait for loading.
vxgl::S_TEXTURE_DATA* UITextureRef::getTexture() const {
    if (m_handle == nullptr)
        return m_raw;
    vxgl::CDX11TexContext* file = textureFile(m_handle);
    return file != nullptr ? file->getEntry(m_index) : nullptr;
}

uint16_t UITextureRef::getWidth() const {
    const vxgl::S_TEXTURE_DATA* texture = getTexture();
    return texture != nullptr ? texture->width : 0;
}

uint16_t UITextureRef::getHeight() const {
    const vxgl::S_TEXTURE_DATA* texture = getTexture();
    return texture != nullptr ? texture->height : 0;
}

std::string UITextureRef::getName() const { return m_handle != nullptr ? m_handle->getName() : std::string("none"); }
