// Font sets, their glyph caches and the glyph writer. A font set file is read whole and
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
class CDX11SynergisticGraphicsContext;
}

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

// The allocator the font set, its glyph caches and the glyph writer take their blocks from: the
// given one, else the graphics system's, else (tools, tests) the process heap.
IMemoryAllocator* fontsetAllocator(IMemoryAllocator* allocator);

// One cached glyph: its rectangle in texture coordinates, the links of the search tree of the
// glyphs that share its code unit, and its key (code | font << 16 | palette << 24).
struct S_FONTSET_CACHE_SLOT {
    float uLeft, vTop, uRight, vBottom;
    uint16_t greater, smaller;
    uint32_t key;
};
static_assert(sizeof(S_FONTSET_CACHE_SLOT) == 24);

// The glyph cache: each update maps the next texture of a ring, packs the glyphs asked for into it
// row by row (shelves) from the font set's bitmaps and palettes, and at its end makes that texture
// the one drawing binds. The cache starts empty at every update; the ring keeps a texture the GPU
// may still read away from the writes of the next few updates.
class CFontsetCacheMapper final : public CResource {
public:
    static constexpr uint32_t kMaxCapacity = 65535;
    // Ring positions, from the oldest resting texture to the newest.
    enum : int { kResting1, kResting2, kResting3, kResting4, kDraw, kWrite, kRingSize };

    // Null for a capacity above 65,535, no font set or a failed allocation. Holds a reference on
    // the font set; font 0 and palette 0 are selected. One reference for the caller.
    static CFontsetCacheMapper* create(CFontset* fontset, uint32_t capacity, IMemoryAllocator* allocator, uint32_t gap);
    void destroySelf() override;

    // Stores write, draw and resting 1 whatever they are, then resting 2 only when the first four
    // are all given, resting 3 after it, and resting 4 only when resting 3 is given. Three textures
    // make a ring of three. Each stored texture is referenced.
    void setTextures(CDX11Texture* write, CDX11Texture* draw, CDX11Texture* resting1, CDX11Texture* resting2 = nullptr,
                     CDX11Texture* resting3 = nullptr, CDX11Texture* resting4 = nullptr);
    CDX11Texture* getTexture(int position) const { return m_ring[position]; }
    CDX11Texture* getDrawTexture() const { return m_ring[kDraw]; }

    // Empties the cache and maps the write texture; false while mapped, without a write texture or
    // when the map fails.
    bool beginUpdate();
    // Unmaps the write texture and rotates the ring; nothing when not mapped.
    void endUpdate();
    bool isMapped() const { return m_texels != nullptr; }

    void selectFont(uint32_t index);
    void selectPalette(uint32_t index);
    uint32_t getFontIndex() const { return m_font; }
    uint32_t getPaletteIndex() const { return m_palette; }
    const uint8_t* getFontTable() const { return m_fontTable; }

    // The slot of the code in the current font and palette, packing and drawing the glyph when it
    // is not cached yet. Null when the slots or the texture are full, the glyph is larger than the
    // texture, or no font or palette is selected. Only while mapped.
    const S_FONTSET_CACHE_SLOT* mapGlyph(char16_t code);
    // The slot of the code in the current font and palette, without adding it.
    const S_FONTSET_CACHE_SLOT* findGlyph(char16_t code) const;

    uint32_t getCount() const { return m_count; }
    uint32_t getCapacity() const { return m_capacity; }
    bool isFull() const { return m_count >= m_capacity; }
    CFontset* getFontset() const { return m_fontset; }
    // Caches the glyphs of another font set from the next update on (the font and palette indexes
    // are selected again in it); nothing while mapped or for a null set.
    void setFontset(CFontset* fontset);

private:
    CFontsetCacheMapper() = default;
    // The slot of the key, and the last slot visited on the way (0 when none was).
    uint16_t lookUp(uint32_t key, uint16_t* parent) const;
    void drawBitmap(const uint8_t* glyph, uint32_t x, uint32_t y);
    uint32_t* texelRow(uint32_t y) const { return reinterpret_cast<uint32_t*>(m_texels + uint64_t(y) * m_pitch); }
    void rotate();

    CFontset* m_fontset = nullptr;
    CDX11Texture* m_ring[kRingSize] = {};
    IMemoryAllocator* m_allocator = nullptr;
    uint16_t* m_index = nullptr;
    S_FONTSET_CACHE_SLOT* m_slots = nullptr;
    const uint8_t* m_fontTable = nullptr;
    const uint32_t* m_paletteTexels = nullptr;
    uint32_t m_font = 0;
    uint32_t m_palette = 0;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_gap = 0;
    uint32_t m_pitch = 0;
    uint32_t m_penX = 0;
    uint32_t m_shelfTop = 0;
    uint32_t m_nextShelfTop = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint8_t* m_texels = nullptr;
};

// One laid-out glyph: its pixel rectangle, its cache slot, the mode word of its quad command and
// its corner colours (top-left, top-right, bottom-left, bottom-right).
struct S_FONTSET_WRITER_QUAD {
    int32_t x0, y0, x1, y1;
    const S_FONTSET_CACHE_SLOT* slot;
    int32_t mode;
    uint32_t colors[4];
};

struct S_INT_CLIP_RECT {
    int32_t x0, y0, x1, y1;
};

// The glyph writer: lays strings out into glyph quads against a glyph cache (horizontally or
// vertically, wrapping at a fixed extent, culling against the clip rectangle), and records the
// quads as textured quads placed at a position with an anchor and a scale, clipped and faded
// towards the clip edges.
class CFontsetWriter final : public CResource {
public:
    // Anchor kinds of draw: the point of the quads' bounding box that stays put when scaled.
    enum : int32_t {
        kAnchorCentre, kAnchorLeft, kAnchorRight, kAnchorTop, kAnchorBottom,
        kAnchorTopLeft, kAnchorBottomLeft, kAnchorTopRight, kAnchorBottomRight,
    };
    static constexpr uint32_t kPrintfBytes = 1024;

    // Room for capacity quads in the writer's own block; null when the allocation fails.
    static CFontsetWriter* create(uint32_t capacity, IMemoryAllocator* allocator);
    // The second form: a writer over the caller's buffer of capacity quads, with reference count 0.
    // The caller owns the writer and the buffer; destroying the writer ends it and lets go of its
    // caches. A null buffer gives a writer with no room.
    CFontsetWriter(S_FONTSET_WRITER_QUAD* quads, uint32_t capacity);
    ~CFontsetWriter() override;
    void destroySelf() override;

    // Attaches the cache (referenced), selects the writer's font and palette in it and empties the
    // quads; with lock the writer begins the cache's update and ends it at end. False when a cache
    // is attached already or the update cannot begin.
    bool begin(CFontsetCacheMapper* cache, bool lock);
    // The attached cache becomes the drawing cache; nothing without one.
    void end();

    void setScale(float x, float y) {
        m_scaleX = x;
        m_scaleY = y;
    }
    void setColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight);
    void setClip(const S_INT_CLIP_RECT& rect, bool clip) {
        m_clip = rect;
        m_clipOn = clip;
    }
    void setFades(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
    void setMode(int32_t mode) { m_mode = mode; }
    // direction 0 horizontal, 1 vertical; also puts the pen at (0, 0).
    void setLayout(uint32_t direction, int32_t originX, int32_t originY, int32_t baseline, int32_t horizontalExtent,
                   int32_t verticalExtent);
    void setPen(int32_t x, int32_t y) {
        m_penX = x;
        m_penY = y;
    }
    void resetPen() { setPen(0, 0); }
    int32_t getPenX() const { return m_penX; }
    int32_t getPenY() const { return m_penY; }
    void setFont(uint32_t index);
    void setPalette(uint32_t index);

    // Each writes until the text's 0, count units (characters for the multi-byte forms; -1 no
    // limit) or the quad capacity.
    void writeText(const char16_t* text, int32_t count);
    void writeTextMB(const char* text, int32_t count);
    void writeLine(const char16_t* text);
    void writeLineMB(const char* text);
    // Formats into kPrintfBytes (longer output is cut) and writes it as multi-byte text.
    [[gnu::format(printf, 2, 3)]] void printf(const char* format, ...);
    // One unit against the given font table; false when the quads are full.
    bool writeChar(const uint8_t* fontTable, char16_t unit);
    // Horizontal: to the start of the next line; vertical: to the top of the next column to the
    // left. Answers the step.
    int32_t newLine();

    // Records quads start..start+count-1 placed at (x, y) by the anchor and the scales (the scales
    // move glyphs apart, never resize them), binding the drawing cache's texture first.
    void draw(CDX11SynergisticGraphicsContext* context, uint32_t start, uint32_t count, int32_t x, int32_t y,
              float scaleX, float scaleY, int32_t anchor);
    void drawCentered(CDX11SynergisticGraphicsContext* context, uint32_t start, uint32_t count, int32_t x, int32_t y) {
        draw(context, start, count, x, y, 1.0f, 1.0f, kAnchorCentre);
    }
    // Records the quads where they were laid out.
    void drawRaw(CDX11SynergisticGraphicsContext* context, uint32_t start, uint32_t count);

    uint32_t getQuadCount() const { return m_count; }
    uint32_t getCapacity() const { return m_capacity; }
    const S_FONTSET_WRITER_QUAD& getQuad(uint32_t index) const { return m_quads[index]; }
    CFontsetCacheMapper* getAttachedCache() const { return m_attached; }
    CFontsetCacheMapper* getDrawingCache() const { return m_drawing; }

private:
    CFontsetWriter() = default;
    // Lays one unit out; false when the quads are full.
    bool writeUnit(const uint8_t* fontTable, char16_t unit);
    const uint8_t* currentFontTable() const;
    void recordQuad(CDX11SynergisticGraphicsContext* context, const S_FONTSET_WRITER_QUAD& quad, int32_t x0,
                    int32_t y0) const;

    int32_t m_mode = 0;
    uint32_t m_colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    uint32_t m_font = 0;
    uint32_t m_palette = 0;
    S_INT_CLIP_RECT m_clip{0, 0, 1280, 720};
    bool m_clipOn = false;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    uint32_t m_direction = 0;
    int32_t m_baseline = 24;
    int32_t m_horizontalExtent = 256;
    int32_t m_verticalExtent = 32;
    uint16_t m_fades[4] = {};
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    S_FONTSET_WRITER_QUAD* m_quads = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CFontsetCacheMapper* m_drawing = nullptr;
    CFontsetCacheMapper* m_attached = nullptr;
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    bool m_lock = false;
};

} // namespace vxgl
