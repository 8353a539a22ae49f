// Sprite sheets (".vslt"): a table of named texture entries, each pointing at a texture block (a
// 72-byte header and raw pixels) in the same data. The data is a file of its own or a block embedded
// in a layout file; all offsets inside it count from its first byte, the base the reader is opened
// at. Entries and names are read in one forward pass at open; a texture block is read only when its
// texture is asked for, skipping forward when it lies ahead and seeking back otherwise.
//
// Sheets are outside data: the entry tables must fit the data before anything is reserved, names
// must end inside the name block, and a texture block, its header and its pixels must lie inside
// the data and fit the texture they fill; an entry breaking a rule yields no texture while the
// others still load.
#pragma once

#include <cstdint>

#include "screenlayout/TextureSources.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {

namespace vslt {

inline constexpr uint32_t kMagic = 0x56534C54;       // "TLSV"
inline constexpr uint32_t kVersion1100 = 0x30303131; // "1100"
inline constexpr uint32_t kVersion2100 = 0x30303132; // "2100"
inline constexpr uint32_t kVersion3100 = 0x30303133; // "3100"
inline constexpr uint32_t kHeaderBytes = 64;
inline constexpr uint32_t kEntryBytes = 56;          // "3100" entry record
inline constexpr uint32_t kLocatorBytes = 20;        // "3100" locator record
inline constexpr uint32_t kOldEntryBytes = 8;        // "1100" / "2100" record
inline constexpr uint32_t kTextureHeaderBytes = 72;
inline constexpr uint32_t kFormatCodeCount = 9;

// Header words by byte offset.
inline constexpr uint32_t kHeaderEntryCountOffset = 8;
inline constexpr uint32_t kHeaderNameBlockOffset = 20;

// The 56-byte entry record as stored ("3100"); older versions get it filled in by the reader.
struct S_ENTRY_RECORD {
    uint32_t nameLength;
    float corners[4][2];
    uint8_t noTexture;
    uint8_t unused[19];
};
static_assert(sizeof(S_ENTRY_RECORD) == kEntryBytes);

struct S_LOCATOR_RECORD {
    uint32_t blockOffset;
    uint8_t unused[16];
};
static_assert(sizeof(S_LOCATOR_RECORD) == kLocatorBytes);

struct S_TEXTURE_HEADER {
    uint32_t formatCode;
    int16_t width;
    int16_t height;
    uint32_t shaderView;
    uint32_t sampling[4];
    uint32_t pixelBytes;
    uint32_t rowBytes;
    uint8_t unused[36];
};
static_assert(sizeof(S_TEXTURE_HEADER) == kTextureHeaderBytes);

// Format code -> the first version that accepts it and the graphics library format it makes.
struct S_FORMAT_ROW {
    uint32_t version;
    int32_t deviceFormat;
};
inline constexpr S_FORMAT_ROW kFormatTable[kFormatCodeCount] = {
    {kVersion1100, 1},  {kVersion1100, 6},  {kVersion1100, 7},  {kVersion1100, 8},  {kVersion1100, 16},
    {kVersion1100, 17}, {kVersion1100, 18}, {kVersion2100, 87}, {kVersion2100, 88},
};

// How a code lays its pixels out: height rows, height / 4 block rows, or one piece.
enum class PixelLayout { Rows, BlockRows, Piece };
inline PixelLayout pixelLayout(uint32_t code) {
    if (code >= 1 && code <= 3)
        return PixelLayout::BlockRows;
    if (code >= 4 && code <= 6)
        return PixelLayout::Piece;
    return PixelLayout::Rows;
}

} // namespace vslt

struct S_TEXTURE_READ_PROPERTY {
    const char* name = nullptr;
    vslt::S_ENTRY_RECORD entry{};
    vslt::S_LOCATOR_RECORD locator{};
    int32_t index = 0;
};

// Reads sprite-sheet data from a byte-array stream (a whole file read into memory, or a layout file
// whose embedded sheet starts at the base). Textures come back as counted texture objects owning
// one device texture, one reference for the caller. One thread at a time; no lock.
template <typename Stream>
class CVSLTFileReader {
public:
    CVSLTFileReader(CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    ~CVSLTFileReader();
    CVSLTFileReader(const CVSLTFileReader&) = delete;
    CVSLTFileReader& operator=(const CVSLTFileReader&) = delete;

    // The stream stands at base. A null device or allocator keeps the constructor's (no allocator
    // at all: the engine system's). False when already open (nothing changes), without device or
    // allocator, for a short or foreign header, or for entry tables or a name block the data cannot
    // hold. The bulk-read flag is kept and not used: pixels are always read from the stream.
    bool open(Stream* stream, uint32_t base, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
              bool bulkRead);
    // Frees everything; the reader may be opened again (with a device given to open).
    void close();

    int32_t getTextureCount() const;
    const char* getTextureName(int32_t index) const;
    CTextureObject* createTexture(uint32_t index);
    CTextureObject* createTexture(const char* name);
    // The first record whose name equals name exactly (a prefix does not match).
    const S_TEXTURE_READ_PROPERTY* findProperty(const char* name) const;

    bool isOpen() const { return m_opened; }
    uint32_t getVersion() const;
    uint64_t getPosition() const { return m_position; }

private:
    bool readProperties(uint32_t count);
    bool readPropertiesOld(uint32_t count);
    bool readNameBlock(uint32_t count);
    CTextureObject* loadTexture(const S_TEXTURE_READ_PROPERTY& property);
    bool uploadPixels(CDX11Texture* texture, const vslt::S_TEXTURE_HEADER& header);
    bool isFormatSupported(uint32_t code) const;
    int32_t toDeviceFormat(uint32_t code) const;
    uint64_t read(void* buffer, uint64_t count);
    bool skip(uint64_t count);
    bool seek(uint64_t offset);
    // Bytes of the data from the base to the end of the stream.
    uint64_t dataBytes() const;

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    Stream* m_stream = nullptr;
    S_TEXTURE_READ_PROPERTY* m_properties = nullptr;
    uint32_t m_propertyCount = 0;
    char* m_nameBlock = nullptr;
    uint8_t m_header[vslt::kHeaderBytes] = {};
    uint64_t m_position = 0;
    uint64_t m_base = 0;
    bool m_opened = false;
    bool m_bulkRead = false;
};

} // namespace vxgl::scl
