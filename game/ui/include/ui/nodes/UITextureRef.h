// The texture an image-like UI node shows: one texture of a texture file held through its
// resource-cache entry (one count on the entry for as long as the reference lives), or a raw
// texture record that someone else keeps alive. Copies share the entry and take their own count.
#pragma once

#include <cstdint>
#include <string>

namespace ambrix {
class AXResourceHandle;
}
namespace vxgl {
class CDX11TexContext;
struct S_TEXTURE_DATA;
} // namespace vxgl

// The file part of a texture path (after its last '/'): two paths name the same texture file when
// their keys are equal.
std::string uiTextureFileKey(const std::string& path);

// Sets the U address code (a) and the V address code (b) of the sampler key of image `image` of a
// texture file (bits 0-1 and 2-3; 0 wrap, 1 clamp, 2 mirror, 3 border); codes are cut to two bits,
// and an image outside the file or a null file changes nothing.
void setImageSamplerBits(vxgl::CDX11TexContext* texture, int32_t image, uint32_t a, uint32_t b);

class UITextureRef {
public:
    UITextureRef() = default;
    // Takes a count on handle and waits until its file has settled; an index not below the file's
    // texture count becomes 0.
    UITextureRef(ambrix::AXResourceHandle* handle, int32_t index);
    explicit UITextureRef(vxgl::S_TEXTURE_DATA* raw) : m_raw(raw) {}
    UITextureRef(const UITextureRef& other);
    UITextureRef& operator=(const UITextureRef& other);
    ~UITextureRef();

    // The raw texture without an entry; else texture `index` of the entry's file (waiting for the
    // file when it is still loading); null when the file is missing or the index lies outside it.
    vxgl::S_TEXTURE_DATA* getTexture() const;
    bool isValid() const { return getTexture() != nullptr; }
    // Of the texture above; 0 without one.
    uint16_t getWidth() const;
    uint16_t getHeight() const;
    // The entry's file name; "none" without an entry.
    std::string getName() const;
    int32_t getIndex() const { return m_index; }
    ambrix::AXResourceHandle* getHandle() const { return m_handle; }

private:
    void drop();

    ambrix::AXResourceHandle* m_handle = nullptr;
    int32_t m_index = 0;
    vxgl::S_TEXTURE_DATA* m_raw = nullptr;
};
