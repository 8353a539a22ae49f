// Font sets, their glyph cache mappers and the glyph writer. A font set file is read whole and
// addressed in place: a 32-byte header ("_N1G", version "0000", total size at byte 8, glyph bitmap
// area offset at 20, font count at 28), one offset per font, the 16-colour palettes, and per font a
// table of 65,536 glyph indexes followed by 12-byte glyph records. Loading checks that every font
// table and every glyph record its map reaches lie inside the file, so readers index it freely.
#pragma once

#include <cstdint>

#include "screenlayout/LayoutUtils.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/file/Stream.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl {

inline constexpr uint32_t kFontsetMagic = 0x47314E5Fu;   // "_N1G"
inline constexpr uint32_t kFontsetVersion = 0x30303030u; // "0000"
inline constexpr uint32_t kFontsetHeaderBytes = 32;
inline constexpr uint32_t kFontsetCharMapBytes = 0x20000;
inline constexpr uint32_t kFontsetGlyphBytes = 12;
inline constexpr uint32_t kFontsetPaletteBytes = 64;

class CFontset final : public CSafeResource {
public:
    // A font set from its file (one reference), its image allocated from the allocator (null: the
    // graphics system's); null for a short header, a wrong magic or version, a declared size below
    // the header or beyond what the stream gives, or a font table outside the file.
    static CFontset* load(IInputStream* stream, IMemoryAllocator* allocator);
    // The same checks over a file already in memory (copied).
    static CFontset* create(const uint8_t* data, uint64_t size);
    void destroySelf() override;

    // True when the header's version word is not "0000".
    static bool isVersionMismatch(const uint8_t* header);
    // Byte offset of a palette in a set of fontCount fonts.
    static uint64_t getPaletteOffset(uint32_t fontCount, uint32_t palette) {
        return kFontsetHeaderBytes + 4ull * (uint64_t(fontCount) + 16ull * palette);
    }

    uint64_t getFileSize() const { return m_size; }
    const uint8_t* getImage() const { return m_image; }
    const uint8_t* getBitmapArea() const { return m_bitmaps; }
    scl::S_FONTSET_HOLDER getHolder() const { return scl::S_FONTSET_HOLDER{m_image, m_size}; }
    uint32_t getFontCount() const;
    // The font table of a font; null beyond the set's fonts.
    const uint8_t* getFontTable(uint32_t font) const;
    // The 16 texels of a palette; null when the palette would lie outside the file.
    const uint32_t* getPalette(uint32_t palette) const;

private:
    CFontset() = default;
    static CFontset* build(IMemoryAllocator* allocator, const uint8_t header[kFontsetHeaderBytes],
                           IInputStream* stream, const uint8_t* body);

    IMemoryAllocator* m_allocator = nullptr;
    uint8_t* m_image = nullptr;
    const uint8_t* m_bitmaps = nullptr;
    uint64_t m_size = 0;
};

// The glyph record of a UTF-16 unit in a font table of a loaded set.
inline const uint8_t* fontsetGlyph(const uint8_t* fontTable, char16_t unit) {
    const uint16_t index = uint16_t(fontTable[2u * unit] | (fontTable[2u * unit + 1] << 8));
    return fontTable + kFontsetCharMapBytes + uint64_t(kFontsetGlyphBytes) * index;
}
// Sum of the advances (vertical ones when asked) of the units up to the first 0 or maxCount,
// each multiplied by the scale and truncated before it is added.
int32_t measureFontsetText(const uint8_t* fontTable, bool vertical, float scale, const char16_t* text,
                           int32_t maxCount);
// The same over an ANSI (page 932) string; maxCount counts characters.
int32_t measureFontsetTextMB(const uint8_t* fontTable, bool vertical, float scale, const char* text,
                             int32_t maxCount);
// Decodes one page-932 character into one UTF-16 unit (0 when it does not convert) and answers
// the bytes it takes: 2 for the lead bytes 0x81-0x9F and 0xE0-0xFF, else 1.
int32_t decodeAnsiChar(const char* bytes, char16_t* out);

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
