// A texture object that shows one mip level of another texture: its binding record names the
// parent's resource with shader views limited to that level and the level's size, so a pass can
// read one level while it renders into another. It keeps the parent alive.
#pragma once

#include <cstdint>

#include "vxgl/dx11/TextureData.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Texture;
class IMemoryAllocator;

class CTextureMipView final : public CResource {
public:
    // Null when the texture is null, the level lies past its mips, the views cannot be made or
    // the allocator (null: the engine's) has no room. One reference for the caller.
    static CTextureMipView* create(CDX11Texture* texture, uint32_t mip, IMemoryAllocator* allocator = nullptr);
    void destroySelf() override;

    S_TEXTURE_DATA& getData() { return m_data; }
    const S_TEXTURE_DATA& getData() const { return m_data; }
    uint32_t getMip() const { return m_mip; }
    CDX11Texture* getParent() const { return m_parent; }

private:
    CTextureMipView() = default;
    ~CTextureMipView() override;

    IMemoryAllocator* m_allocator = nullptr;
    CDX11Texture* m_parent = nullptr;
    uint32_t m_mip = 0;
    S_TEXTURE_DATA m_data{};
};

} // namespace vxgl
