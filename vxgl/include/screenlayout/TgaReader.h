// The TGA image reader the layout system turns images into textures with: CTgaReader holds the
// header and the stream and decodes the whole image once into 32-bit pixels in any of three byte
// orders; CTgaPixelSource delivers the file's pixels one at a time through a 1,024-byte window
// (run-length images are expanded in memory first). Colour-mapped, true-colour and grey-scale
// images, plain and run-length, in all four pixel orders.
#pragma once

#include <cstdint>

namespace vxgl {
class IInputStream;
class IMemoryAllocator;
} // namespace vxgl

namespace vxgl::scl::prvt {

// Image kinds (the image type with the run-length bit cleared).
inline constexpr uint8_t kTgaColorMapped = 1;
inline constexpr uint8_t kTgaTrueColor = 2;
inline constexpr uint8_t kTgaGreyScale = 3;
inline constexpr uint8_t kTgaRunLengthBit = 8;
// Descriptor bits: rows run right to left; rows run top to bottom.
inline constexpr uint8_t kTgaRightToLeft = 0x10;
inline constexpr uint8_t kTgaTopToBottom = 0x20;
// The largest width or height a reader accepts: the device's largest 2D texture side.
inline constexpr int32_t kTgaMaxSide = 16384;

// Output byte orders of decode; b0, b1, b2 are the file's first three bytes (blue, green, red).
enum TgaOutputFormat : int32_t {
    TGA_OUTPUT_BGRA = 0,  // b0, b1, b2, alpha
    TGA_OUTPUT_RGBA = 1,  // b2, b1, b0, alpha
    TGA_OUTPUT_ARGB = 2,  // alpha, b2, b1, b0
};

// Bytes one output pixel takes: 4 for the three formats, 0 for any other.
int32_t bytesPerOutputPixel(int32_t format);

// The 18-byte file header as stored (little-endian).
struct S_TGA_HEADER {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;
};

class CTgaPixelSource {
public:
    static constexpr int32_t kWindowBytes = 1024;

    CTgaPixelSource();
    ~CTgaPixelSource();
    CTgaPixelSource(const CTgaPixelSource&) = delete;
    CTgaPixelSource& operator=(const CTgaPixelSource&) = delete;

    // Prepares the source over a stream positioned at the colour map or the pixels. False when the
    // pixel layout is not one a TGA image can have, when a run-length image is larger than its read
    // buffer (payload size x 1.3), or when memory runs out.
    bool begin(IMemoryAllocator* allocator, IInputStream* stream, uint8_t kind, uint64_t payloadSize,
               bool compressed, uint64_t pixelCount, int32_t bytesPerPixel, int32_t colorMapEntries,
               int32_t bytesPerColorMapEntry);
    // Loads the next window of pixels.
    void refill();
    // The next file pixel as red (b2), green (b1), blue (b0) and alpha; false once every pixel has
    // been delivered (nothing written then).
    bool readPixel(uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha);
    // Frees the expanded pixels and the palette and forgets the allocator and the stream.
    void end();

    // The rest of the current window (refilled when used up) as `count` file pixels, all counted
    // as delivered; null once every pixel has been delivered. The whole-image decode reads this way.
    const uint8_t* takeSpan(int32_t& count);
    const uint8_t* palette() const { return m_palette; }
    uint32_t paletteEntries() const { return uint32_t(m_colorMapEntries); }

private:
    void fetch(const uint8_t* pixel, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha) const;
    void expandRunLength(const uint8_t* packets, uint64_t packetBytes);

    IMemoryAllocator* m_allocator = nullptr;
    IInputStream* m_stream = nullptr;
    uint8_t m_kind = 0;
    uint64_t m_pixelCount = 0;
    int32_t m_bytesPerPixel = 0;
    int32_t m_colorMapEntries = 0;
    int32_t m_bytesPerColorMapEntry = 0;
    bool m_compressed = false;
    uint8_t* m_decoded = nullptr;
    uint8_t* m_palette = nullptr;
    uint64_t m_payloadSize = 0;
    uint64_t m_delivered = 0;
    int32_t m_windowIndex = 0;
    uint8_t m_window[kWindowBytes];
    int32_t m_windowCapacity = 0;
    uint64_t m_loaded = 0;
    int32_t m_windowPixels = 0;
};

class CTgaReader {
public:
    static constexpr uint32_t kOpened = 1;
    static constexpr uint32_t kOwnsStream = 2;
    static constexpr uint32_t kDecoded = 4;

    CTgaReader() = default;
    ~CTgaReader() { close(); }
    CTgaReader(const CTgaReader&) = delete;
    CTgaReader& operator=(const CTgaReader&) = delete;

    // Reads the header (and skips the identification field). False on a short header or a width or
    // height that is not in 1..kTgaMaxSide; the reader then stays closed. A null allocator takes the
    // engine system's.
    bool open(IInputStream* stream, bool ownsStream, IMemoryAllocator* allocator);
    void close();

    uint16_t getWidth() const { return m_header.width; }
    uint16_t getHeight() const { return m_header.height; }
    uint8_t getPixelDepth() const { return isOpen() ? m_header.pixelDepth : 0; }
    uint8_t getImageKind() const { return isOpen() ? uint8_t(m_header.imageType & ~kTgaRunLengthBit) : 0; }
    bool isCompressed() const { return isOpen() && (m_header.imageType & kTgaRunLengthBit) != 0; }
    bool isRightToLeft() const { return (m_header.descriptor & kTgaRightToLeft) != 0; }
    bool isTopToBottom() const { return (m_header.descriptor & kTgaTopToBottom) != 0; }
    uint16_t getColorMapLength() const { return m_header.colorMapLength; }
    uint8_t getColorMapEntryBits() const { return m_header.colorMapEntryBits; }
    bool isOpen() const { return (m_flags & kOpened) != 0; }
    bool isDecoded() const { return (m_flags & kDecoded) != 0; }
    // Bytes of colour map and pixels the image type implies; 0 when closed or for other types.
    uint64_t getPayloadSize() const;

    // Decodes once: false when closed or already decoded, else decode's answer.
    bool decodeOnce(void* destination, uint64_t length, int32_t pitch, int32_t format);
    // Writes every pixel into rows `pitch` bytes apart, the image's top row first. False when the
    // reader is closed, the format is unknown, the rows do not fit the destination, or the pixel
    // layout cannot be read.
    bool decode(void* destination, uint64_t length, int32_t pitch, int32_t format);

private:
    S_TGA_HEADER m_header;
    IMemoryAllocator* m_allocator = nullptr;
    IInputStream* m_stream = nullptr;
    void* m_buffer = nullptr;
    uint32_t m_flags = 0;
};

} // namespace vxgl::scl::prvt
