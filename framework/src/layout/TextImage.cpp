// Pad-button icons of inline text.
#include "ambrix/layout/TextImage.h"

namespace ambrix {

TextImage& TextImage::get() {
    static TextImage instance;
    return instance;
}

void TextImage::setIconTexture(int32_t number, vxgl::CDX11Texture* texture) {
    auto found = m_icons.find(number);
    if (found != m_icons.end()) {
        found->second->release();
        m_icons.erase(found);
    }
    if (texture != nullptr) {
        texture->addRef();
        m_icons[number] = texture;
    }
}

vxgl::CDX11Texture* TextImage::iconTexture(int32_t number) const {
    auto found = m_icons.find(number);
    return found != m_icons.end() ? found->second : nullptr;
}

void TextImage::clear() {
    for (auto& [number, texture] : m_icons)
        texture->release();
    m_icons.clear();
}

} // namespace ambrix
