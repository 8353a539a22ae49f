// The framework's text images as far as inline text tags use them: pad-button icon textures by
// icon number, and the base size of an inline icon.
#pragma once

#include <cstdint>
#include <map>

#include "vxgl/dx11/Texture.h"

namespace ambrix {

// Base size in pixels of an inline icon at text scale 1.
inline constexpr int32_t kFrameworkTextScale = 57;

class TextImage {
public:
    static TextImage& get();
    // Keeps a reference on texture (null removes the icon).
    void setIconTexture(int32_t number, vxgl::CDX11Texture* texture);
    // The icon texture of a number, or null.
    vxgl::CDX11Texture* iconTexture(int32_t number) const;
    void clear();

private:
    std::map<int32_t, vxgl::CDX11Texture*> m_icons;
};

} // namespace ambrix
