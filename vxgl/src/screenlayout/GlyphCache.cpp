// The glyph cache: shelf packing of font-set glyphs into a ring of CPU-written textures.
#include "screenlayout/Fontset.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Keeps glyphs of a font set as texels in a texture and remembers where each one lies. An update
// runs from beginUpdate, which locks the write texture and forgets the earlier glyphs, through
// mapGlyph calls, which place and draw what is not there yet, to endUpdate, which unlocks the
// texture and rotates the ring so that it becomes the draw texture. Glyphs are keyed by code unit,
// font and palette together. An index by code unit leads to a small binary tree of slots for the
// font and palette variants.
constexpr int16_t kGlyphCacheAllocCategory = 14;
constexpr uint32_t kCharacterIndexEntries = 0x10000;
constexpr int32_t kLockDiscard = 3;

uint32_t glyphWord(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

uint64_t alignToCacheBlock(uint64_t value) { return (value + 15) & ~uint64_t(15); }

} // namespace

CFontsetCacheMapper* CFontsetCacheMapper::create(CFontset* fontset, uint32_t capacity, IMemoryAllocator* allocator,
                                                 uint32_t gap) {
    if (fontset == nullptr || capacity > kMaxCapacity)
        return nullptr;
    allocator = fontsetAllocator(allocator);
    // One block holds the object, the index of 65536 slot numbers and the slots, each part
    // starting at a multiple of 16.
    const uint64_t indexOffset = alignToCacheBlock(sizeof(CFontsetCacheMapper));
    const uint64_t slotOffset = alignToCacheBlock(indexOffset + kCharacterIndexEntries * sizeof(uint16_t));
    // One slot more than the capacity, because number 0 means no slot and is never given to a
    // glyph.
    const uint64_t bytes = slotOffset + (uint64_t(capacity) + 1) * sizeof(S_FONTSET_CACHE_SLOT);
    void* block = allocator->allocateAligned(bytes, 16, S_ALLOC_TAG{kGlyphCacheAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* cache = new (block) CFontsetCacheMapper();
    auto* base = static_cast<uint8_t*>(block);
    cache->m_allocator = allocator;
    cache->m_index = reinterpret_cast<uint16_t*>(base + indexOffset);
    cache->m_slots = reinterpret_cast<S_FONTSET_CACHE_SLOT*>(base + slotOffset);
    // Only the index and slot 0 need clearing. Other slots are written in full when a glyph takes
    // them, and lookUp ignores numbers above m_count.
    std::memset(cache->m_index, 0, kCharacterIndexEntries * sizeof(uint16_t));
    std::memset(&cache->m_slots[0], 0, sizeof(S_FONTSET_CACHE_SLOT));
    cache->m_capacity = capacity;
    cache->m_gap = gap;
    // Taken after the allocation has succeeded, so a failed create leaves no reference behind. The
    // font set must be in place before selectFont and selectPalette, which read from it.
    fontset->addRef();
    cache->m_fontset = fontset;
    cache->selectFont(0);
    cache->selectPalette(0);
    cache->addRef();
    return cache;
}

void CFontsetCacheMapper::destroySelf() {
    // An update still open is finished as in endUpdate, so that no texture is released while
    // locked.
    if (isMapped()) {
        m_ring[kWrite]->unlock(0);
        m_texels = nullptr;
        rotate();
    }
    for (CDX11Texture*& texture : m_ring) {
        if (texture != nullptr)
            texture->release();
        texture = nullptr;
    }
    if (m_fontset != nullptr)
        m_fontset->release();
    IMemoryAllocator* allocator = m_allocator;
    this->~CFontsetCacheMapper();
    allocator->free(this);
}

void CFontsetCacheMapper::setFontset(CFontset* fontset) {
    if (fontset == nullptr || isMapped())
        return;
    // Added before the old one is released, so that passing the current font set again cannot
    // destroy it in between.
    fontset->addRef();
    m_fontset->release();
    m_fontset = fontset;
    // The table and palette pointers lead into the old image and have to be fetched again from the
    // new one. Slots already mapped stay until the next beginUpdate.
    selectFont(m_font);
    selectPalette(m_palette);
}

void CFontsetCacheMapper::setTextures(CDX11Texture* write, CDX11Texture* draw, CDX11Texture* resting1,
                                      CDX11Texture* resting2, CDX11Texture* resting3, CDX11Texture* resting4) {
    // Takes the new reference before dropping the old, which keeps a texture alive when it is
    // stored where it already was.
    const auto store = [this](int position, CDX11Texture* texture) {
        if (texture != nullptr)
            texture->addRef();
        if (m_ring[position] != nullptr)
            m_ring[position]->release();
        m_ring[position] = texture;
    };
    store(kWrite, write);
    store(kDraw, draw);
    store(kResting1, resting1);
    // The first three positions are always replaced, null included. The further resting positions
    // are touched only when the ones before them are filled, and otherwise keep what they held.
    if (write == nullptr || draw == nullptr || resting1 == nullptr || resting2 == nullptr)
        return;
    store(kResting2, resting2);
    store(kResting3, resting3);
    if (resting3 == nullptr)
        return;
    store(kResting4, resting4);
}

void CFontsetCacheMapper::rotate() {
    if (m_ring[kResting2] == nullptr) {
        // A ring of three: write -> draw -> resting 1 -> write.
        CDX11Texture* resting = m_ring[kResting1];
        m_ring[kResting1] = m_ring[kDraw];
        m_ring[kDraw] = m_ring[kWrite];
        m_ring[kWrite] = resting;
        return;
    }
    // Along write -> draw -> resting 4 -> ... -> resting 1 -> write until both ends hold a texture;
    // a full turn brings everything back, so more steps cannot help.
    for (int step = 0; step < kRingSize; ++step) {
        CDX11Texture* resting1 = m_ring[kResting1];
        // Relies on the positions from kResting1 to kDraw being consecutive: each takes its upper
        // neighbour's texture, so the old draw texture moves to rest before the written one
        // replaces it.
        for (int position = kResting1; position < kDraw; ++position)
            m_ring[position] = m_ring[position + 1];
        m_ring[kDraw] = m_ring[kWrite];
        m_ring[kWrite] = resting1;
        if (m_ring[kWrite] != nullptr && m_ring[kDraw] != nullptr)
            return;
    }
}

// Starts an empty glyph set on the write texture. Returns false while an update is open, without a
// write texture or when the lock yields no memory.
bool CFontsetCacheMapper::beginUpdate() {
    CDX11Texture* target = m_ring[kWrite];
    if (isMapped() || target == nullptr)
        return false;
    // Setting the count to 0 invalidates all slots at once. The index keeps its old entries, which
    // lookUp recognises as outdated, so 128 KB need not be cleared for each update.
    m_count = 0;
    m_penX = m_shelfTop = m_nextShelfTop = 0;
    void* texels = nullptr;
    m_pitch = target->lock(&texels, 0, kLockDiscard);
    m_width = target->getWidth();
    m_height = target->getHeight();
    m_texels = static_cast<uint8_t*>(texels);
    return m_texels != nullptr;
}

void CFontsetCacheMapper::endUpdate() {
    if (!isMapped())
        return;
    // Must come before rotate, because afterwards the locked texture no longer stands at kWrite.
    m_ring[kWrite]->unlock(0);
    m_texels = nullptr;
    rotate();
}

void CFontsetCacheMapper::selectFont(uint32_t index) {
    // Cut to 8 bits because the glyph key has one byte for the font, and likewise one for the
    // palette. Code 0x3042 in font 1 with palette 2 has the key 0x02013042.
    m_font = index & 0xFFu;
    m_fontTable = m_fontset->getFontTable(m_font);
}

void CFontsetCacheMapper::selectPalette(uint32_t index) {
    m_palette = index & 0xFFu;
    m_paletteTexels = m_fontset->getPalette(m_palette);
}

// Returns the slot number for key, or 0. After a miss, *parent is the slot under which the key
// belongs, or 0 if the code has no tree yet; mapGlyph uses it to link the new slot.
uint16_t CFontsetCacheMapper::lookUp(uint32_t key, uint16_t* parent) const {
    const uint16_t code = uint16_t(key);
    uint16_t number = m_index[code];
    *parent = 0;
    // Index entries of earlier updates stay behind: only slots in use with the code's low bits count.
    while (number != 0 && number <= m_count && uint16_t(m_slots[number].key) == code) {
        // Suppose an earlier update put code A in slot 5 and this one put code B there. The index
        // entry of A still says 5, but the low bits of the slot's key do not match, so A counts as
        // absent.
        const S_FONTSET_CACHE_SLOT& slot = m_slots[number];
        if (slot.key == key)
            return number;
        *parent = number;
        number = key > slot.key ? slot.greater : slot.smaller;
    }
    return 0;
}

// Only looks up, so it also works outside an update; null means the glyph was not mapped in the
// latest one.
const S_FONTSET_CACHE_SLOT* CFontsetCacheMapper::findGlyph(char16_t code) const {
    uint16_t parent = 0;
    const uint16_t number = lookUp(uint32_t(code) | m_font << 16 | m_palette << 24, &parent);
    return number != 0 ? &m_slots[number] : nullptr;
}

// Returns the slot of a glyph, placing and drawing it on first use. A glyph already present is
// returned even outside an update. Null means no update is open, the slots or the texture are
// full, or the font or palette does not exist.
const S_FONTSET_CACHE_SLOT* CFontsetCacheMapper::mapGlyph(char16_t code) {
    const uint32_t key = uint32_t(code) | m_font << 16 | m_palette << 24;
    uint16_t parent = 0;
    if (const uint16_t found = lookUp(key, &parent))
        return &m_slots[found];
    if (!isMapped() || m_count >= m_capacity || m_fontTable == nullptr || m_paletteTexels == nullptr)
        return nullptr;
    const uint8_t* glyph = fontsetGlyph(m_fontTable, code);
    const uint32_t w = glyph[0], h = glyph[1];
    // A glyph the texture cannot hold would be written past its rows.
    if (w > m_width || h > m_height)
        return nullptr;
    uint32_t x = m_penX;
    // Opens a new shelf when the glyph does not fit beside the last one. With width 256, gap 1 and
    // glyphs 20 wide and 24 high, the thirteenth would start at 252 and end at 272, so it goes to
    // x = 0 on the shelf at 25.
    if (x + w > m_width) {
        x = 0;
        m_shelfTop = m_nextShelfTop;
    }
    m_penX = x + w + m_gap;
    if (m_shelfTop + h > m_nextShelfTop)
        m_nextShelfTop = m_shelfTop + h + m_gap;
    // Tested before a slot is taken, so a full texture leaves m_count and the index unchanged.
    if (m_shelfTop + h > m_height)
        return nullptr;
    const uint32_t y = m_shelfTop;
    // Counting up first makes 1 the first number in use.
    const uint16_t number = uint16_t(++m_count);
    S_FONTSET_CACHE_SLOT& slot = m_slots[number];
    slot.key = key;
    slot.greater = slot.smaller = 0;
    slot.uLeft = float(x) / float(m_width);
    slot.vTop = float(y) / float(m_height);
    slot.uRight = float(x + w) / float(m_width);
    slot.vBottom = float(y + h) / float(m_height);
    // With a parent, the slot is hung on the side lookUp will take for this key. Without one, it
    // becomes the root for its code and overwrites any outdated index entry.
    if (parent != 0) {
        if (key > m_slots[parent].key)
            m_slots[parent].greater = number;
        else
            m_slots[parent].smaller = number;
    } else {
        m_index[code] = number;
    }
    drawBitmap(glyph, x, y);
    // The gap right of and below the glyph is cleared so that filtering never reads an older glyph.
    const uint32_t right = std::min(m_gap, m_width - x - w);
    for (uint32_t row = 0; row < h; ++row)
        std::memset(texelRow(y + row) + x + w, 0, right * 4u);
    // These rows also span the right gap, which clears the corner between the two strips.
    const uint32_t below = std::min(m_gap, m_height - y - h);
    for (uint32_t row = 0; row < below; ++row)
        std::memset(texelRow(y + h + row) + x, 0, (w + right) * 4u);
    return &slot;
}

void CFontsetCacheMapper::drawBitmap(const uint8_t* glyph, uint32_t x, uint32_t y) {
    const uint32_t w = glyph[0], h = glyph[1];
    // The top four bits select the encoding, the other 28 are the offset from the bitmap area:
    // 0x10000040 is encoding 1 at offset 0x40.
    const uint32_t reference = glyphWord(glyph + 8);
    const uint32_t encoding = reference >> 28;
    // Bytes the file holds from the bitmap on; a reference or run past the image reads nothing.
    const uint64_t areaOffset = uint64_t(m_fontset->getBitmapArea() - m_fontset->getImage());
    const uint64_t offset = areaOffset + (reference & 0x0FFFFFFFu);
    const uint64_t available = offset < m_fontset->getFileSize() ? m_fontset->getFileSize() - offset : 0;
    const uint8_t* source = m_fontset->getImage() + offset;
    const uint32_t* palette = m_paletteTexels;
    // Clears the glyph's rectangle first, so that texels the source does not reach, or an encoding
    // not handled below, come out as zero and not as old texture contents.
    for (uint32_t row = 0; row < h; ++row)
        std::memset(texelRow(y + row) + x, 0, w * 4u);
    if (encoding == 0) {
        // Two pixels per byte, the left one in the high half, and each row starts on a new byte: a
        // width of 5 takes 3 bytes per row. Rows not fully inside the file are left cleared.
        const uint64_t rowBytes = (w + 1) / 2;
        for (uint32_t row = 0; row < h && (row + 1) * rowBytes <= available; ++row) {
            uint32_t* out = texelRow(y + row) + x;
            const uint8_t* in = source + row * rowBytes;
            for (uint32_t column = 0; column < w; ++column) {
                const uint8_t byte = in[column / 2];
                out[column] = palette[(column & 1) == 0 ? byte >> 4 : byte & 0x0F];
            }
        }
    } else if (encoding == 1) {
        const uint64_t total = uint64_t(w) * h;
        uint64_t written = 0;
        for (uint64_t at = 0; at < available && written < total; ++at) {
            // The high half is the run length less one, the low half the palette entry: 0x3A
            // writes 4 pixels of entry 10. Runs carry on across row ends, and the last is cut at
            // the glyph's pixel count.
            const uint8_t run = source[at];
            const uint64_t end = std::min<uint64_t>(total, written + (run >> 4) + 1);
            for (; written < end; ++written)
                texelRow(y + uint32_t(written / w))[x + written % w] = palette[run & 0x0F];
        }
    }
}

} // namespace vxgl
