// The TGA reader and its pixel source.
#include "screenlayout/TgaReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl::scl::prvt {

namespace {

// Decodes TGA images from a stream into pixels of four bytes. CTgaReader::open checks the header,
// and decode then drives a CTgaPixelSource, which loads the colour map and hands out file pixels
// one window at a time. Uncompressed windows come straight from the stream, while run-length data
// is first expanded whole into memory. A converter picked once per image, by file layout and
// output format, turns each span into output pixels. The stream is only read forward, so header,
// identification field, colour map and pixels must be consumed in that order.
constexpr int16_t kTgaAllocCategory = 40;
constexpr size_t kTgaHeaderBytes = 18;

// The line number is that of this function, so allocations tagged here share one value and cannot
// be told apart by call site.
S_ALLOC_TAG tgaAllocTag() { return S_ALLOC_TAG{kTgaAllocCategory, int16_t(__LINE__), nullptr}; }

// The low byte comes first: 0x40 followed by 0x01 gives 0x0140, which is 320.
uint16_t readTgaWord(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

// The layouts a TGA image can have: indices of 1 or 2 bytes into 3- or 4-byte colour-map entries,
// true colour of 3 or 4 bytes, grey of 1 or 2 bytes. Anything else (a depth below 8 bits would make
// the window hold no pixel, a short map entry would be read past) is refused.
bool isReadableTgaLayout(uint8_t kind, int32_t bytesPerPixel, int32_t bytesPerColorMapEntry) {
    switch (kind) {
    case kTgaColorMapped:
        return (bytesPerPixel == 1 || bytesPerPixel == 2) &&
               (bytesPerColorMapEntry == 3 || bytesPerColorMapEntry == 4);
    // The colour-map entry size is not looked at for true colour and grey, since their pixels
    // carry the colour themselves.
    case kTgaTrueColor:
        return bytesPerPixel == 3 || bytesPerPixel == 4;
    case kTgaGreyScale:
        return bytesPerPixel == 1 || bytesPerPixel == 2;
    default:
        return false;
    }
}

// One file pixel as red (b2), green (b1), blue (b0) and alpha, for a layout fixed at compile time.
// An index past the colour map reads as transparent black rather than past the palette.
template <uint8_t Kind, int Bpp, int EntryBytes>
inline void fetchTgaPixel(const uint8_t* pixel, const uint8_t* palette, uint32_t entries, uint8_t& red,
                          uint8_t& green, uint8_t& blue, uint8_t& alpha) {
    if constexpr (Kind == kTgaColorMapped) {
        const uint32_t index = Bpp == 1 ? pixel[0] : readTgaWord(pixel);
        if (palette == nullptr || index >= entries) {
            red = green = blue = alpha = 0;
            return;
        }
        const uint8_t* entry = palette + index * uint32_t(EntryBytes);
        blue = entry[0], green = entry[1], red = entry[2];
        // Layouts without an alpha byte come out opaque, here and in the two branches below.
        alpha = EntryBytes == 4 ? entry[3] : 255;
    } else if constexpr (Kind == kTgaTrueColor) {
        blue = pixel[0], green = pixel[1], red = pixel[2];
        alpha = Bpp == 4 ? pixel[3] : 255;
    } else {
        blue = green = red = pixel[0];
        alpha = Bpp == 2 ? pixel[1] : 255;
    }
}

template <int Format>
inline void writeTgaOutputPixel(uint8_t* out, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if constexpr (Format == TGA_OUTPUT_BGRA)
        out[0] = blue, out[1] = green, out[2] = red, out[3] = alpha;
    else if constexpr (Format == TGA_OUTPUT_RGBA)
        out[0] = red, out[1] = green, out[2] = blue, out[3] = alpha;
    else
        out[0] = alpha, out[1] = red, out[2] = green, out[3] = blue;
}

// Converts `count` consecutive file pixels into output pixels 4 x `step` bytes apart.
using TgaSpanConverter = void (*)(const uint8_t* pixels, int32_t count, uint8_t* out, int32_t step,
                                  const uint8_t* palette, uint32_t entries);

// A 4-byte true-colour pixel (blue, green, red, alpha in memory) moved into an output format as one
// little-endian word, by shifts and masks that work the same on a single word and on a vector of four.
template <int Format, typename Word> inline Word swizzleTgaWord(Word w) {
    // Example: blue 0x11, green 0x22, red 0x33 and alpha 0x44 load as 0x44332211. For RGBA, green
    // and alpha stay in place while red and blue swap, giving 0x44112233, stored as 33 22 11 44.
    // For ARGB the whole word is reversed to 0x11223344, stored as 44 33 22 11.
    if constexpr (Format == TGA_OUTPUT_BGRA)
        return w;
    else if constexpr (Format == TGA_OUTPUT_RGBA)
        return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
    else
        return (w << 24) | ((w << 8) & 0xFF0000u) | ((w >> 8) & 0xFF00u) | (w >> 24);
}
// On a big-endian machine blue would load into the top byte and the masks would move the wrong
// channels, so such a build stops here.
static_assert(std::endian::native == std::endian::little, "the TGA word shuffles read little-endian words");

// Four pixels at once.
typedef uint32_t TgaQuad __attribute__((vector_size(16)));

template <uint8_t Kind, int Bpp, int EntryBytes, int Format>
void convertTgaSpan(const uint8_t* pixels, int32_t count, uint8_t* out, int32_t step, const uint8_t* palette,
                    uint32_t entries) {
    // Only this layout has file pixels as wide as output pixels, so they can be moved as whole
    // words. The step must be 1 because a vector store writes four neighbouring output pixels;
    // mirrored rows use the general loop further down.
    if constexpr (Kind == kTgaTrueColor && Bpp == 4) {
        if (step == 1) {
            // Four pixels at a time in a vector register, the rest one by one.
            int32_t i = 0;
            // For a count of 10, two rounds take pixels 0 to 7, i stops at 8 and the tail loop
            // takes pixels 8 and 9.
            for (; i + 4 <= count; i += 4) {
                TgaQuad q;
                // Copying with memcpy puts no alignment demand on either buffer, which matters
                // because a span may start at any pixel of the window or of a row.
                std::memcpy(&q, pixels + 4 * i, sizeof q);
                q = swizzleTgaWord<Format>(q);
                std::memcpy(out + 4 * i, &q, sizeof q);
            }
            for (; i < count; ++i) {
                uint32_t w;
                std::memcpy(&w, pixels + 4 * i, 4);
                w = swizzleTgaWord<Format>(w);
                std::memcpy(out + 4 * i, &w, 4);
            }
            return;
        }
    }
    // The input always moves forward by one file pixel, while a step of -1 moves the output back
    // by four bytes, which mirrors the row.
    for (int32_t i = 0; i < count; ++i, pixels += Bpp, out += 4 * step) {
        uint8_t red, green, blue, alpha;
        fetchTgaPixel<Kind, Bpp, EntryBytes>(pixels, palette, entries, red, green, blue, alpha);
        writeTgaOutputPixel<Format>(out, red, green, blue, alpha);
    }
}

template <uint8_t Kind, int Bpp, int EntryBytes>
TgaSpanConverter pickTgaFormat(int32_t format) {
    switch (format) {
    case TGA_OUTPUT_BGRA:
        return &convertTgaSpan<Kind, Bpp, EntryBytes, TGA_OUTPUT_BGRA>;
    case TGA_OUTPUT_RGBA:
        return &convertTgaSpan<Kind, Bpp, EntryBytes, TGA_OUTPUT_RGBA>;
    // The default stands for ARGB. Other values do not get here from decode, which first refuses
    // formats that have no output size.
    default:
        return &convertTgaSpan<Kind, Bpp, EntryBytes, TGA_OUTPUT_ARGB>;
    }
}

// The converter of a readable layout (see isReadableTgaLayout) and an output format.
TgaSpanConverter pickTgaSpanConverter(uint8_t kind, int32_t bpp, int32_t entryBytes, int32_t format) {
    // Only one size of each pair is tested and anything else is taken for the other, so the layout
    // must already have passed isReadableTgaLayout. In decode that check happens inside the
    // source's begin, which therefore has to run before the converter is picked.
    if (kind == kTgaColorMapped) {
        if (bpp == 1)
            return entryBytes == 3 ? pickTgaFormat<kTgaColorMapped, 1, 3>(format)
                                   : pickTgaFormat<kTgaColorMapped, 1, 4>(format);
        return entryBytes == 3 ? pickTgaFormat<kTgaColorMapped, 2, 3>(format)
                               : pickTgaFormat<kTgaColorMapped, 2, 4>(format);
    }
    if (kind == kTgaTrueColor)
        return bpp == 3 ? pickTgaFormat<kTgaTrueColor, 3, 0>(format) : pickTgaFormat<kTgaTrueColor, 4, 0>(format);
    return bpp == 1 ? pickTgaFormat<kTgaGreyScale, 1, 0>(format) : pickTgaFormat<kTgaGreyScale, 2, 0>(format);
}

} // namespace

// Zero means an unknown format, and decode uses it as its reason to refuse.
int32_t bytesPerOutputPixel(int32_t format) {
    return format >= TGA_OUTPUT_BGRA && format <= TGA_OUTPUT_ARGB ? 4 : 0;
}

// ---- CTgaPixelSource ----

CTgaPixelSource::CTgaPixelSource() { std::memset(m_window, 0, sizeof(m_window)); }

CTgaPixelSource::~CTgaPixelSource() { end(); }

bool CTgaPixelSource::begin(IMemoryAllocator* allocator, IInputStream* stream, uint8_t kind, uint64_t payloadSize,
                            bool compressed, uint64_t pixelCount, int32_t bytesPerPixel, int32_t colorMapEntries,
                            int32_t bytesPerColorMapEntry) {
    // Buffers of an earlier image are freed before the fields are overwritten. A false return
    // further down can leave a palette held by this object; end or the destructor frees it.
    end();
    if (allocator == nullptr || stream == nullptr || !isReadableTgaLayout(kind, bytesPerPixel, bytesPerColorMapEntry))
        return false;
    m_allocator = allocator;
    m_stream = stream;
    m_kind = kind;
    m_payloadSize = payloadSize;
    m_compressed = compressed;
    m_pixelCount = pixelCount;
    m_bytesPerPixel = bytesPerPixel;
    m_colorMapEntries = kind == kTgaColorMapped ? colorMapEntries : 0;
    m_bytesPerColorMapEntry = bytesPerColorMapEntry;
    // Rounding down makes a window hold whole pixels only, so no pixel is split between two
    // refills. The layout check above has ruled out a zero divisor.
    m_windowCapacity = kWindowBytes / bytesPerPixel;
    m_delivered = 0;
    m_loaded = 0;
    m_windowIndex = 0;
    m_windowPixels = 0;
    const uint64_t paletteBytes = uint64_t(m_colorMapEntries) * uint64_t(bytesPerColorMapEntry);

    if (compressed) {
        // The run-length data is read whole into a buffer sized from the header, then expanded.
        const auto bufferBytes = uint64_t(float(payloadSize) * 1.3f);
        // A payload of 30000 bytes gets a buffer of about 39000. The extra room is there because
        // packet heads can make run-length data longer than the plain pixels. Whatever the stream
        // holds up to its end counts against this size, including bytes after the last packet.
        auto* buffer = static_cast<uint8_t*>(allocator->allocateZero(bufferBytes, tgaAllocTag()));
        if (buffer == nullptr && bufferBytes != 0)
            return false;
        uint64_t total = 0;
        uint8_t chunk[kWindowBytes];
        for (;;) {
            const uint64_t got = stream->read(chunk, 0, sizeof(chunk));
            if (got == 0)
                break;
            // The total never exceeds the buffer size, so this subtraction cannot wrap, whereas
            // adding first could. It also stops the copy when the buffer is empty.
            if (got > bufferBytes - total) {
                allocator->free(buffer);
                return false;
            }
            std::memcpy(buffer + total, chunk, size_t(got));
            total += got;
        }
        const uint8_t* packets = buffer;
        bool ok = true;
        // The colour map stands uncompressed in front of the packets: 256 entries of 3 bytes take
        // the first 768 bytes, and packets start at byte 768. When the data ends inside the map,
        // the pointer stops at the end of the data and expansion gets zero bytes.
        if (m_colorMapEntries > 0) {
            m_palette = static_cast<uint8_t*>(allocator->allocateZero(paletteBytes, tgaAllocTag()));
            ok = m_palette != nullptr;
            if (ok)
                std::memcpy(m_palette, buffer, size_t(std::min(paletteBytes, total)));
            packets += std::min(paletteBytes, total);
        }
        if (ok) {
            m_decoded = static_cast<uint8_t*>(allocator->allocateZero(pixelCount * uint64_t(bytesPerPixel), tgaAllocTag()));
            ok = m_decoded != nullptr || pixelCount == 0;
        }
        if (ok)
            expandRunLength(packets, total - uint64_t(packets - buffer));
        // The palette and the expanded pixels are copies of their own by now, so the raw data is
        // released whether or not the steps above succeeded.
        allocator->free(buffer);
        if (!ok)
            return false;
    } else if (m_colorMapEntries > 0) {
        // This read must come before the first refill, because it leaves the stream standing at
        // the first pixel.
        m_palette = static_cast<uint8_t*>(allocator->allocateZero(paletteBytes, tgaAllocTag()));
        if (m_palette == nullptr)
            return false;
        stream->read(m_palette, 0, paletteBytes);  // a short map leaves the rest black
    }
    refill();
    return true;
}

// Each packet is one byte h and n = (h & 0x7F) + 1 pixels: with bit 7 set one pixel repeated n
// times, else n pixels as they stand. A packet is cut at the last pixel and at the end of the data;
// pixels no packet reached stay zero.
void CTgaPixelSource::expandRunLength(const uint8_t* packets, uint64_t packetBytes) {
    const auto bpp = uint64_t(m_bytesPerPixel);
    uint64_t produced = 0;
    uint64_t at = 0;
    while (produced < m_pixelCount && at < packetBytes) {
        const uint8_t head = packets[at++];
        // A head of 0x83 means 3 + 1 = 4 copies of the next pixel, and 0x02 means three literal
        // pixels. With only two pixels left in the image, both are cut to two, so the writes stay
        // inside the decoded buffer.
        const uint64_t count = std::min<uint64_t>((head & 0x7Fu) + 1u, m_pixelCount - produced);
        if ((head & 0x80u) != 0) {
            if (packetBytes - at < bpp)
                return;
            for (uint64_t i = 0; i < count; ++i)
                std::memcpy(m_decoded + (produced + i) * bpp, packets + at, size_t(bpp));
            // The packet holds its pixel once, so the input moves on by a single pixel however
            // many copies were written.
            at += bpp;
            produced += count;
        } else {
            // Only whole pixels count: 7 bytes left at 3 bytes per pixel give 2 pixels, and the
            // odd byte is dropped.
            const uint64_t available = (packetBytes - at) / bpp;
            const uint64_t copied = std::min(count, available);
            std::memcpy(m_decoded + produced * bpp, packets + at, size_t(copied * bpp));
            at += copied * bpp;
            produced += copied;
            if (copied < count)
                return;
        }
    }
}

void CTgaPixelSource::refill() {
    // The loaded count runs ahead of the delivered count by what still waits in the window. With a
    // capacity of 100 and 250 pixels, the refills bring 100, 100 and 50.
    const auto count = int32_t(std::min<uint64_t>(m_pixelCount - m_loaded, uint64_t(m_windowCapacity)));
    const uint64_t bytes = uint64_t(count) * uint64_t(m_bytesPerPixel);
    if (m_compressed) {
        if (m_decoded != nullptr)
            std::memcpy(m_window, m_decoded + m_loaded * uint64_t(m_bytesPerPixel), size_t(bytes));
    } else if (m_stream != nullptr) {
        m_stream->read(m_window, 0, bytes);  // a short read leaves the window's old bytes
    }
    // The full count is added even if the stream delivered less. A truncated file therefore still
    // yields the announced number of pixels, and the loop in decode comes to its end.
    m_loaded += uint64_t(count);
    m_windowPixels = count;
    m_windowIndex = 0;
}

// Picks at run time among the same templates that the span converters use, so pixels read singly
// get the same colours as pixels converted in spans.
void CTgaPixelSource::fetch(const uint8_t* pixel, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha) const {
    const auto entries = uint32_t(m_colorMapEntries);
    switch (m_kind) {
    case kTgaColorMapped:
        if (m_bytesPerPixel == 1)
            m_bytesPerColorMapEntry == 3
                ? fetchTgaPixel<kTgaColorMapped, 1, 3>(pixel, m_palette, entries, red, green, blue, alpha)
                : fetchTgaPixel<kTgaColorMapped, 1, 4>(pixel, m_palette, entries, red, green, blue, alpha);
        else
            m_bytesPerColorMapEntry == 3
                ? fetchTgaPixel<kTgaColorMapped, 2, 3>(pixel, m_palette, entries, red, green, blue, alpha)
                : fetchTgaPixel<kTgaColorMapped, 2, 4>(pixel, m_palette, entries, red, green, blue, alpha);
        return;
    case kTgaTrueColor:
        m_bytesPerPixel == 3 ? fetchTgaPixel<kTgaTrueColor, 3, 0>(pixel, nullptr, 0, red, green, blue, alpha)
                             : fetchTgaPixel<kTgaTrueColor, 4, 0>(pixel, nullptr, 0, red, green, blue, alpha);
        return;
    case kTgaGreyScale:
        m_bytesPerPixel == 1 ? fetchTgaPixel<kTgaGreyScale, 1, 0>(pixel, nullptr, 0, red, green, blue, alpha)
                             : fetchTgaPixel<kTgaGreyScale, 2, 0>(pixel, nullptr, 0, red, green, blue, alpha);
        return;
    default:
        return;
    }
}

// Hands out the unread rest of the window without copying. The pointer aims into the window
// itself, so it must be used up before the next takeSpan or readPixel, either of which may refill
// it. A null return with a count of zero marks the end of the image.
const uint8_t* CTgaPixelSource::takeSpan(int32_t& count) {
    count = 0;
    if (m_delivered >= m_pixelCount || m_windowCapacity == 0)
        return nullptr;
    if (m_windowIndex >= m_windowPixels)
        refill();
    const uint8_t* span = m_window + m_windowIndex * m_bytesPerPixel;
    count = m_windowPixels - m_windowIndex;
    // Marking the window as used up makes the next call, of either kind, load a new one.
    m_windowIndex = m_windowPixels;
    m_delivered += uint64_t(count);
    return span;
}

// Shares its position with takeSpan, so the two can be mixed: a span taken after some single
// pixels starts at the next unread one. At the end of the image it returns false and leaves the
// four outputs untouched.
bool CTgaPixelSource::readPixel(uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha) {
    if (m_delivered >= m_pixelCount || m_windowCapacity == 0)
        return false;
    if (m_windowIndex >= m_windowPixels)
        refill();
    fetch(m_window + m_windowIndex * m_bytesPerPixel, red, green, blue, alpha);
    ++m_windowIndex;
    ++m_delivered;
    return true;
}

// Can be called repeatedly, since the pointers are cleared after freeing. The stream is only
// forgotten, not closed; closing it is up to the reader.
void CTgaPixelSource::end() {
    if (m_allocator != nullptr) {
        if (m_decoded != nullptr)
            m_allocator->free(m_decoded);
        if (m_palette != nullptr)
            m_allocator->free(m_palette);
    }
    m_decoded = nullptr;
    m_palette = nullptr;
    m_allocator = nullptr;
    m_stream = nullptr;
}

// ---- CTgaReader ----

bool CTgaReader::open(IInputStream* stream, bool ownsStream, IMemoryAllocator* allocator) {
    close();
    if (stream == nullptr)
        return false;
    uint8_t bytes[kTgaHeaderBytes] = {};
    if (stream->read(bytes, 0, kTgaHeaderBytes) < kTgaHeaderBytes)
        return false;
    S_TGA_HEADER header;
    header.idLength = bytes[0];
    header.colorMapType = bytes[1];
    header.imageType = bytes[2];
    // Fields are put together byte by byte, so the result depends neither on structure padding nor
    // on the byte order of the machine.
    header.colorMapFirst = readTgaWord(bytes + 3);
    header.colorMapLength = readTgaWord(bytes + 5);
    header.colorMapEntryBits = bytes[7];
    header.xOrigin = readTgaWord(bytes + 8);
    header.yOrigin = readTgaWord(bytes + 10);
    header.width = readTgaWord(bytes + 12);
    header.height = readTgaWord(bytes + 14);
    header.pixelDepth = bytes[16];
    header.descriptor = bytes[17];
    // The signed view turns sides of 32768 and more negative, so 40000 becomes -25536 and fails
    // the test below together with zero.
    const auto width = int16_t(header.width);
    const auto height = int16_t(header.height);
    if (width <= 0 || height <= 0 || width > kTgaMaxSide || height > kTgaMaxSide)
        return false;
    // The identification field sits between the header and the colour map; files without one
    // read as before.
    if (header.idLength != 0 && stream->skip(header.idLength) < header.idLength)
        return false;
    // If there is no system either, the allocator stays null. Opening still succeeds then, but
    // decode fails because the pixel source refuses a null allocator.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    // Nothing is stored until all checks have passed. After a failed open the reader is closed and
    // has not taken over the stream, even if ownsStream was set, so closing it remains with the
    // caller.
    m_header = header;
    m_allocator = allocator;
    m_stream = stream;
    m_flags = kOpened | (ownsStream ? kOwnsStream : 0);
    return true;
}

void CTgaReader::close() {
    m_header = S_TGA_HEADER{};
    // The buffer has to go back while the allocator is still known, so the pointers are cleared
    // only afterwards.
    if (m_buffer != nullptr && m_allocator != nullptr)
        m_allocator->free(m_buffer);
    m_buffer = nullptr;
    if ((m_flags & kOwnsStream) != 0 && m_stream != nullptr)
        m_stream->close();
    m_allocator = nullptr;
    m_stream = nullptr;
    m_flags = 0;
}

uint64_t CTgaReader::getPayloadSize() const {
    if (!isOpen())
        return 0;
    // For the run-length types this is the expanded size, which begin uses to size its input
    // buffer. Example: type 1 at 64 x 64 with 8-bit pixels and 256 entries of 24 bits gives 768 +
    // 4096 = 4864 bytes.
    const uint64_t pixels = uint64_t(m_header.width) * m_header.height * (m_header.pixelDepth / 8u);
    switch (m_header.imageType) {
    case 1:
    case 9:
        return uint64_t(m_header.colorMapLength) * (m_header.colorMapEntryBits / 8u) + pixels;
    case 2:
    case 3:
    case 10:
    case 11:
        return pixels;
    default:
        return 0;
    }
}

bool CTgaReader::decodeOnce(void* destination, uint64_t length, int32_t pitch, int32_t format) {
    if (!isOpen() || isDecoded())
        return false;
    // The flag is set before the attempt, so a failed decode uses up the one try as well; the
    // stream may already have moved by then.
    m_flags |= kDecoded;
    return decode(destination, length, pitch, format);
}

bool CTgaReader::decode(void* destination, uint64_t length, int32_t pitch, int32_t format) {
    const int32_t bpp = bytesPerOutputPixel(format);
    if (!isOpen() || destination == nullptr || bpp == 0)
        return false;
    const int32_t width = m_header.width;
    const int32_t height = m_header.height;
    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    // Every row must fit: the pitch holds a row, and the last row ends inside the destination.
    if (length < pixelCount * uint64_t(bpp) || pitch < width * bpp ||
        uint64_t(height - 1) * uint64_t(pitch) + uint64_t(width) * uint64_t(bpp) > length)
        return false;

    CTgaPixelSource source;
    if (!source.begin(m_allocator, m_stream, getImageKind(), getPayloadSize(), isCompressed(), pixelCount,
                      m_header.pixelDepth / 8, m_header.colorMapLength, m_header.colorMapEntryBits / 8)) {
        source.end();
        return false;
    }
    // Whole windows of file pixels are converted at once, cut where a row ends; the row's pixels
    // lie next to each other in the destination, left to right or right to left.
    const TgaSpanConverter convert = pickTgaSpanConverter(getImageKind(), m_header.pixelDepth / 8,
                                                          m_header.colorMapEntryBits / 8, format);
    const int32_t pixelsPerRow = pitch / bpp;
    const int32_t columnStart = isRightToLeft() ? width - 1 : 0;
    const int32_t columnStep = isRightToLeft() ? -1 : 1;
    const int32_t rowStep = isTopToBottom() ? 1 : -1;
    const int32_t filePixelBytes = m_header.pixelDepth / 8;
    int32_t column = columnStart;
    // The destination has its top row first. A file stored bottom to top therefore starts at the
    // last row, row 3 for a height of 4, and steps upwards.
    int32_t row = isTopToBottom() ? 0 : height - 1;
    int32_t leftInRow = width;
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t written = 0;
    while (written < pixelCount) {
        int32_t count = 0;
        const uint8_t* span = source.takeSpan(count);
        if (span == nullptr)
            break;
        while (count > 0) {
            // For a width of 10 and a span of 16, the first run takes 10 pixels and the second
            // takes 6 on the next row. The next span then begins with 4 pixels left in that row.
            const int32_t run = count < leftInRow ? count : leftInRow;
            convert(span, run, out + 4 * (int64_t(row) * pixelsPerRow + column), columnStep, source.palette(),
                    source.paletteEntries());
            span += run * filePixelBytes;
            count -= run;
            written += uint64_t(run);
            leftInRow -= run;
            // When a span ends inside a row, the column stays where the next span continues: right
            // to left with a width of 10, it stands at 9 - 6 = 3 after six pixels.
            column += run * columnStep;
            if (leftInRow == 0) {
                column = columnStart;
                row += rowStep;
                leftInRow = width;
            }
        }
    }
    source.end();
    // An owned stream is closed as soon as the pixels are out. Dropping the pointer and the flag
    // keeps close from closing it a second time. If begin fails, the stream stays open until close
    // runs.
    if ((m_flags & kOwnsStream) != 0 && m_stream != nullptr) {
        m_stream->close();
        m_stream = nullptr;
        m_flags &= ~kOwnsStream;
    }
    return true;
}

} // namespace vxgl::scl::prvt
