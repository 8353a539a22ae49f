// The font set: its file image and the measures over it.
#include "screenlayout/Fontset.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/system/CodePage.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Builds a reference-counted font set from a stream or a memory buffer, then answers table lookups
// and text widths from it. The object and its file image share one allocation, with the image
// behind the object. load and create both end in build, which checks the header, fills the image
// and has fontTablesInside approve the offsets before the object is handed out. getFontTable
// relies on that check, and the measuring functions work on the table it returns.
constexpr int16_t kFontAllocCategory = 14;

// Copies the bytes instead of casting the pointer, because offsets into the image need not be
// multiples of four.
uint32_t readU32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// Reads count bytes; streams that answer a bulk read short hand the tail over bytewise.
uint64_t readFully(IInputStream* stream, uint8_t* buffer, uint64_t count) {
    uint64_t got = 0;
    while (got < count) {
        // A bulk read of zero bytes is not yet the end: the bytewise loop below still gets its
        // try, and only a result below count tells the caller that the stream ran out.
        const uint64_t n = stream->read(buffer, got, count - got);
        if (n == 0)
            break;
        got += n;
    }
    uint8_t byte = 0;
    while (got < count && stream->readByte(&byte) != 0)
        buffer[got++] = byte;
    return got;
}

// Every font table, and every glyph record its character map reaches, lies inside the image.
bool fontTablesInside(const uint8_t* image, uint64_t size) {
    const uint64_t fonts = readU32(image + 28);
    // fonts is 64 bits wide, so a huge stored count cannot wrap around and slip under the size.
    if (kFontsetHeaderBytes + 4 * fonts > size)
        return false;
    for (uint64_t i = 0; i < fonts; ++i) {
        const uint64_t table = readU32(image + kFontsetHeaderBytes + 4 * i);
        if (table + kFontsetCharMapBytes > size)
            return false;
        uint32_t highest = 0;
        // Goes through all 65536 map entries, each a little-endian 16-bit glyph number. With a
        // highest number of 99, the image must have room for 100 glyph records behind the map.
        for (uint32_t unit = 0; unit < 0x10000; ++unit)
            highest = std::max<uint32_t>(highest, image[table + 2 * unit] | (image[table + 2 * unit + 1] << 8));
        if (table + kFontsetCharMapBytes + uint64_t(kFontsetGlyphBytes) * (highest + 1) > size)
            return false;
    }
    // An offset equal to the size passes and stands for an empty bitmap area.
    return readU32(image + 20) <= size;
}

// Without a graphics system (tools, tests) the image comes from the process heap.
class CProcessHeapAllocator final : public IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG&) override {
        return ::operator new(size, std::align_val_t(alignment), std::nothrow);
    }
    // The alignment has to match the one given to allocateAligned, so memory from this heap must
    // be requested with 16, as build does.
    void free(void* pointer) override { ::operator delete(pointer, std::align_val_t(16)); }
};

} // namespace

// Prefers the caller's allocator, then the graphics system's, then the process heap, so the result
// is never null. Objects keep the pointer to free themselves with it later, which is why the heap
// object is static.
IMemoryAllocator* fontsetAllocator(IMemoryAllocator* allocator) {
    static CProcessHeapAllocator heap;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator != nullptr ? allocator : &heap;
}

bool CFontset::isVersionMismatch(const uint8_t* header) { return readU32(header + 4) != kFontsetVersion; }

// Shared second half of load and create. With a stream, the bytes behind the header are read from
// its current position; without one, body must hold as many bytes as the stored size promises
// beyond the header.
CFontset* CFontset::build(IMemoryAllocator* allocator, const uint8_t header[kFontsetHeaderBytes],
                          IInputStream* stream, const uint8_t* body) {
    if (readU32(header) != kFontsetMagic)
        return refused("bad magic");
    if (isVersionMismatch(header))
        return refused("unknown version");
    const uint64_t size = readU32(header + 8);
    if (size < kFontsetHeaderBytes)
        return refused("stored size smaller than the header");
    allocator = fontsetAllocator(allocator);
    const S_ALLOC_TAG tag{kFontAllocCategory, 0, nullptr};
    // Rounded up to a multiple of 16 so that the image starts 16-aligned like the block: an object
    // of 40 bytes would put it at offset 48.
    const uint64_t objectBytes = (sizeof(CFontset) + 15) & ~uint64_t(15);
    void* block = allocator->allocateAligned(objectBytes + size, 16, tag);
    if (block == nullptr)
        return refused("no memory for the font set");
    auto* fontset = new (block) CFontset();
    fontset->m_allocator = allocator;
    fontset->m_image = static_cast<uint8_t*>(block) + objectBytes;
    fontset->m_size = size;
    std::memcpy(fontset->m_image, header, kFontsetHeaderBytes);
    bool complete = true;
    if (size > kFontsetHeaderBytes) {
        if (stream != nullptr)
            complete = readFully(stream, fontset->m_image + kFontsetHeaderBytes, size - kFontsetHeaderBytes) ==
                       size - kFontsetHeaderBytes;
        else
            std::memcpy(fontset->m_image + kFontsetHeaderBytes, body, size - kFontsetHeaderBytes);
    }
    // Completeness is tested first, because after a short read the tail of the image is unwritten
    // and its tables must not be followed.
    if (!complete || !fontTablesInside(fontset->m_image, size)) {
        fontset->destroySelf();
        return refused(!complete ? "file shorter than its stored size"
                                 : "a font, glyph or palette table outside the file");
    }
    fontset->m_bitmaps = fontset->m_image + readU32(header + 20);
    // This reference belongs to the caller, who has to release it.
    fontset->addRef();
    return fontset;
}

CFontset* CFontset::load(IInputStream* stream, IMemoryAllocator* allocator) {
    if (stream == nullptr)
        return nullptr;
    uint8_t header[kFontsetHeaderBytes];
    // Leaves the stream just behind the header, where build goes on reading.
    if (readFully(stream, header, kFontsetHeaderBytes) != kFontsetHeaderBytes)
        return refused("file shorter than its header");
    return build(allocator, header, stream, nullptr);
}

CFontset* CFontset::create(const uint8_t* data, uint64_t size) {
    // A buffer longer than the stored size is accepted and its surplus ignored. A shorter one is
    // turned away here, since build copies the stored size without knowing the buffer's length.
    if (data == nullptr || size < kFontsetHeaderBytes || readU32(data + 8) > size)
        return nullptr;
    return build(nullptr, data, nullptr, data + kFontsetHeaderBytes);
}

void CFontset::destroySelf() {
    // Saved first, because the member ends with the destructor and the block can be freed only
    // after that.
    IMemoryAllocator* allocator = m_allocator;
    this->~CFontset();
    allocator->free(this);
}

uint32_t CFontset::getFontCount() const { return readU32(m_image + 28); }

// The table offsets were checked when the set was built, so only the index needs a test here; null
// means the set has no such font.
const uint8_t* CFontset::getFontTable(uint32_t font) const {
    return font < getFontCount() ? m_image + readU32(m_image + kFontsetHeaderBytes + 4ull * font) : nullptr;
}

// No palette count is consulted: a palette that does not lie wholly inside the image gives null.
const uint32_t* CFontset::getPalette(uint32_t palette) const {
    const uint64_t offset = getPaletteOffset(getFontCount(), palette);
    return offset + kFontsetPaletteBytes <= m_size ? reinterpret_cast<const uint32_t*>(m_image + offset) : nullptr;
}

// Each advance is scaled and cut toward zero before it is added, as the glyph writer does with its
// pen. Two glyphs of advance 7 at scale 1.5 therefore measure 10 + 10 = 20, not 21. Null text or a
// maxCount of zero or less gives 0.
int32_t measureFontsetText(const uint8_t* fontTable, bool vertical, float scale, const char16_t* text,
                           int32_t maxCount) {
    int32_t sum = 0;
    for (int32_t i = 0; text != nullptr && i < maxCount && text[i] != 0; ++i)
        sum += int32_t(float(int8_t(fontsetGlyph(fontTable, text[i])[vertical ? 7 : 4])) * scale);
    return sum;
}

// maxCount counts characters, not bytes, so a two-byte character uses up one.
int32_t measureFontsetTextMB(const uint8_t* fontTable, bool vertical, float scale, const char* text,
                             int32_t maxCount) {
    int32_t sum = 0;
    for (int32_t i = 0; text != nullptr && i < maxCount && *text != 0; ++i) {
        char16_t unit = 0;
        const int32_t length = decodeAnsiChar(text, &unit);
        if (length == 2 && text[1] == 0)
            break; // a lead byte cut off by the end of the string
        text += length;
        sum += int32_t(float(int8_t(fontsetGlyph(fontTable, unit)[vertical ? 7 : 4])) * scale);
    }
    return sum;
}

// Returns the bytes to step over even when the conversion fails; *out is then 0, and callers can
// still move on. For a two-byte lead the second byte is read as well, which stays inside a
// terminated string because the terminator is there at the latest.
int32_t decodeAnsiChar(const char* bytes, char16_t* out) {
    const uint8_t lead = uint8_t(bytes[0]);
    const int32_t length = (lead <= 0x80 || (lead >= 0xA0 && lead <= 0xDF)) ? 1 : 2;
    *out = 0;
    std::string utf8;
    if (!platform::convertCodePage(platform::kCodePageShiftJis, platform::kCodePageUtf8, bytes, size_t(length), utf8,
                                   platform::Unconvertible::fail) ||
        utf8.empty())
        return length;
    // The first UTF-16 unit of the decoded character.
    const auto* u = reinterpret_cast<const uint8_t*>(utf8.data());
    // Reassembles the code point from its UTF-8 bytes: E3 81 82 gives 3 << 12 | 1 << 6 | 2 =
    // 0x3042. A code point above 0xFFFF does not fit one unit, so only its high surrogate is
    // returned.
    uint32_t code = u[0];
    if (u[0] >= 0xF0 && utf8.size() >= 4)
        code = ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
    else if (u[0] >= 0xE0 && utf8.size() >= 3)
        code = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    else if (u[0] >= 0xC0 && utf8.size() >= 2)
        code = ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    *out = code > 0xFFFF ? char16_t(0xD800 + ((code - 0x10000) >> 10)) : char16_t(code);
    return length;
}

} // namespace vxgl
