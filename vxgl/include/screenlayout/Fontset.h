// Font sets, their glyph cache mappers and the glyph writer, as far as the framework's font-set
// resources create and wire them. Glyph layout and rasterising belong to the layout library's text
// subsystem and grow here with it.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/file/Stream.h"
#include "vxgl/graphics/Texture.h"

namespace vxgl {

class CFontset final : public CSafeResource {
public:
    // A font set from its file (one reference); null for an empty stream.
    static CFontset* load(IInputStream* stream, IMemoryAllocator* allocator);
    void destroySelf() override { delete this; }
    uint64_t getFileSize() const { return m_fileSize; }

private:
    uint64_t m_fileSize = 0;
};

class CFontsetCacheMapper final : public CSafeResource {
public:
    static constexpr int kPageCount = 6;
    // The first pages are always taken; later ones only while every earlier one is there.
    static constexpr int kAlwaysTakenPages = 3;

    static CFontsetCacheMapper* create(CFontset* fontset, uint32_t cells, IMemoryAllocator* allocator, int32_t mode);
    void destroySelf() override;
    // Takes a reference on each page it keeps.
    void setPageTextures(CDX11Texture* const pages[kPageCount]);
    CDX11Texture* getPage(int index) const { return m_pages[index]; }
    uint32_t getCellCount() const { return m_cells; }
    CFontset* getFontset() const { return m_fontset; }
    // Maps the glyphs of another font set: counts the new set and releases the old one.
    void setFontset(CFontset* fontset);

private:
    CFontset* m_fontset = nullptr;
    uint32_t m_cells = 0;
    CDX11Texture* m_pages[kPageCount] = {};
};

class CFontsetWriter final : public CSafeResource {
public:
    static CFontsetWriter* create(uint32_t entries, IMemoryAllocator* allocator);
    void destroySelf() override { delete this; }
    uint32_t getEntryCount() const { return m_entries; }

private:
    uint32_t m_entries = 0;
};

} // namespace vxgl
