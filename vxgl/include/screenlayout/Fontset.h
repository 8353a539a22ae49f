// Font sets, their glyph cache mappers and the glyph writer. A font set holds the glyph data its
// file carries (a 32-byte header with the font count at byte 28, one offset per font, each font a
// table of 65,536 glyph indexes followed by 12-byte glyph records) for the text converter's
// metrics.
#pragma once

#include <cstdint>
#include <vector>

#include "screenlayout/LayoutUtils.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/file/Stream.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl {

class CFontset final : public CSafeResource {
public:
    // A font set from its file (one reference); null for an empty stream.
    static CFontset* load(IInputStream* stream, IMemoryAllocator* allocator);
    // A font set over a copy of the bytes (one reference); null for none.
    static CFontset* create(const uint8_t* data, uint64_t size);
    void destroySelf() override { delete this; }
    uint64_t getFileSize() const { return m_data.size(); }
    // The glyph data as the metrics read it.
    scl::S_FONTSET_HOLDER getHolder() const { return scl::S_FONTSET_HOLDER{m_data.data(), m_data.size()}; }
    // 0 when the data is shorter than its header.
    uint32_t getFontCount() const;

private:
    std::vector<uint8_t> m_data;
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
