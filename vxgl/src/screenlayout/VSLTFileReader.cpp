// The sprite-sheet reader.
#include "screenlayout/VSLTFileReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace vxgl::scl {

namespace {

// Opens a sprite sheet and turns its entries into GPU textures on demand. Opening reads the
// header, the entry tables and the name block, while pixels stay in the stream until createTexture
// asks for one entry by index or name. loadTexture then checks that entry's own header against the
// data, creates the texture and has uploadPixels fill it. Stream moves go through read, skip and
// seek, which keep a position relative to the sheet's base in step with the stream. Stream, device
// and allocator are borrowed and must outlive their use here.
constexpr float kDefaultCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

// Copying the bytes avoids any alignment demand on the header. The offset must leave four bytes
// inside it, which is not checked.
uint32_t headerWord(const uint8_t* header, uint32_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, header + offset, 4);
    return word;
}

bool isKnownVersion(uint32_t version) {
    return version == vslt::kVersion1100 || version == vslt::kVersion2100 || version == vslt::kVersion3100;
}

} // namespace

template <typename Stream>
CVSLTFileReader<Stream>::CVSLTFileReader(CDX11GraphicsDevice* device, IMemoryAllocator* allocator) {
    // Must come first, because close also clears the device and the allocator that are set next.
    close();
    m_device = device;
    m_allocator = allocator;
}

template <typename Stream> CVSLTFileReader<Stream>::~CVSLTFileReader() { close(); }

template <typename Stream> uint64_t CVSLTFileReader<Stream>::dataBytes() const {
    const uint64_t length = m_stream->getLength();
    // A base beyond the end of the stream counts as no data instead of wrapping to a huge size.
    return length > m_base ? length - m_base : 0;
}

template <typename Stream> uint64_t CVSLTFileReader<Stream>::read(void* buffer, uint64_t count) {
    const uint64_t got = m_stream->read(buffer, 0, count);
    m_position += got;
    return got;
}

template <typename Stream> bool CVSLTFileReader<Stream>::skip(uint64_t count) {
    m_position += count;
    // A skip of zero succeeds without touching the stream; this happens when the next texture
    // starts right where the last read ended.
    return count == 0 || m_stream->skip(count) == count;
}

template <typename Stream> bool CVSLTFileReader<Stream>::seek(uint64_t offset) {
    m_position = offset;
    // Callers count from the start of the sheet: offset 32 in a sheet with base 100 is stream
    // position 132.
    return m_stream->setPosition(m_base + offset) == m_base + offset;
}

template <typename Stream>
bool CVSLTFileReader<Stream>::open(Stream* stream, uint32_t base, CDX11GraphicsDevice* device,
                                   IMemoryAllocator* allocator, bool bulkRead) {
    if (m_opened || stream == nullptr)
        return false;
    // The stream is not moved to the base here, so it must already stand there; the header is read
    // from wherever it is.
    m_stream = stream;
    m_base = base;
    m_position = 0;
    // A null argument keeps what the constructor was given. After close both pointers are gone, so
    // opening again needs the device passed anew.
    if (device != nullptr)
        m_device = device;
    if (allocator != nullptr)
        m_allocator = allocator;
    if (m_allocator == nullptr && getSystem() != nullptr)
        m_allocator = getSystem()->getAllocator();
    if (m_allocator == nullptr || m_device == nullptr)
        return false;
    uint8_t header[vslt::kHeaderBytes];
    if (read(header, vslt::kHeaderBytes) != vslt::kHeaderBytes) {
        noteRefusal("file shorter than its header");
        return false;
    }
    const uint32_t version = headerWord(header, 4);
    if (headerWord(header, 0) != vslt::kMagic) {
        noteRefusal("bad magic");
        return false;
    }
    if (!isKnownVersion(version)) {
        noteRefusal("unknown version");
        return false;
    }
    const uint32_t count = headerWord(header, vslt::kHeaderEntryCountOffset);
    const uint32_t nameBytes = headerWord(header, vslt::kHeaderNameBlockOffset);
    // The tables and the name block must fit the data before anything is reserved for them.
    const uint64_t recordBytes = version >= vslt::kVersion3100 ? vslt::kEntryBytes + vslt::kLocatorBytes
                                                               : vslt::kOldEntryBytes;
    // Widening the count to 64 bits before multiplying keeps a huge count from wrapping to a small
    // total that would pass.
    if (uint64_t(count) * recordBytes + nameBytes > dataBytes() - vslt::kHeaderBytes) {
        noteRefusal("entry count or name block larger than the file");
        return false;
    }
    // The copy has to be in place before the tables are read, because readNameBlock takes the
    // block size from it. A sheet without entries opens as well, with no table or name block read.
    std::memcpy(m_header, header, sizeof(m_header));
    if (count != 0) {
        m_properties = static_cast<S_TEXTURE_READ_PROPERTY*>(
            m_allocator->allocate(uint64_t(count) * sizeof(S_TEXTURE_READ_PROPERTY), prvt::layoutAllocTag()));
        if (m_properties == nullptr)
            return false;
        // The allocator returns raw memory. Constructing the records first gives fields that the
        // tables do not fill, such as the name of an unnamed entry, their default values.
        for (uint32_t i = 0; i < count; ++i)
            new (m_properties + i) S_TEXTURE_READ_PROPERTY();
        m_propertyCount = count;
        const bool read = version >= vslt::kVersion3100 ? readProperties(count) : readPropertiesOld(count);
        // What was allocated up to here stays in the members, and close, which the destructor also
        // calls, frees it.
        if (!read) {
            noteRefusal("entry table cut short or name block empty or cut short");
            return false;
        }
    }
    m_opened = true;
    m_bulkRead = bulkRead;
    return true;
}

template <typename Stream> bool CVSLTFileReader<Stream>::readProperties(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (read(&m_properties[i].entry, vslt::kEntryBytes) != vslt::kEntryBytes)
            return false;
        m_properties[i].index = int32_t(i);
    }
    // The file holds all entries first and all locators after them, so a forward read needs two
    // passes. Merging the loops would read entry bytes as locators.
    for (uint32_t i = 0; i < count; ++i)
        if (read(&m_properties[i].locator, vslt::kLocatorBytes) != vslt::kLocatorBytes)
            return false;
    return readNameBlock(count);
}

template <typename Stream> bool CVSLTFileReader<Stream>::readPropertiesOld(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        S_TEXTURE_READ_PROPERTY& property = m_properties[i];
        // Records of this older kind hold just a name length and a block offset, so the corners
        // are set to cover the whole texture, from 0,0 to 1,1.
        std::memcpy(property.entry.corners, kDefaultCorners, sizeof(kDefaultCorners));
        property.index = int32_t(i);
        uint32_t words[2];
        if (read(words, vslt::kOldEntryBytes) != vslt::kOldEntryBytes)
            return false;
        property.entry.nameLength = words[0];
        property.locator.blockOffset = words[1];
    }
    return readNameBlock(count);
}

template <typename Stream> bool CVSLTFileReader<Stream>::readNameBlock(uint32_t count) {
    const uint32_t size = headerWord(m_header, vslt::kHeaderNameBlockOffset);
    if (size == 0)
        return false;
    m_nameBlock = static_cast<char*>(m_allocator->allocate(size, prvt::layoutAllocTag()));
    if (m_nameBlock == nullptr || read(m_nameBlock, size) != size)
        return false;
    // A name is kept only when it ends in its NUL inside the block; the others stay unnamed.
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t length = m_properties[i].entry.nameLength;
        if (offset + length < size && m_nameBlock[offset + length] == '\0')
            m_properties[i].name = m_nameBlock + offset;
        // Lengths leave out the NUL, hence the extra one. With lengths 3 and 5 in a block of 10
        // bytes, the names start at 0 and 4 and their NULs lie at 3 and 9. The offset has 64 bits,
        // so large lengths cannot wrap it back into the block.
        offset += length + 1;
    }
    return true;
}

template <typename Stream> void CVSLTFileReader<Stream>::close() {
    // Records are freed without running destructors, so their type must not gain a member that
    // needs one. Names point into the name block and become invalid here too. The stream is
    // forgotten but not closed.
    if (m_properties != nullptr && m_allocator != nullptr)
        m_allocator->free(m_properties);
    if (m_nameBlock != nullptr && m_allocator != nullptr)
        m_allocator->free(m_nameBlock);
    m_properties = nullptr;
    m_propertyCount = 0;
    m_nameBlock = nullptr;
    m_allocator = nullptr;
    m_device = nullptr;
    m_stream = nullptr;
    m_position = 0;
    m_base = 0;
    m_opened = false;
    m_bulkRead = false;
    std::memset(m_header, 0, sizeof(m_header));
}

template <typename Stream> uint32_t CVSLTFileReader<Stream>::getVersion() const { return headerWord(m_header, 4); }

template <typename Stream> int32_t CVSLTFileReader<Stream>::getTextureCount() const {
    return m_opened ? int32_t(headerWord(m_header, vslt::kHeaderEntryCountOffset)) : 0;
}

template <typename Stream> const char* CVSLTFileReader<Stream>::getTextureName(int32_t index) const {
    for (uint32_t i = 0; i < m_propertyCount; ++i)
        if (m_properties[i].index == index)
            return m_properties[i].name;
    return nullptr;
}

template <typename Stream>
const S_TEXTURE_READ_PROPERTY* CVSLTFileReader<Stream>::findProperty(const char* name) const {
    if (name == nullptr)
        return nullptr;
    // Unnamed entries are passed over, as strcmp needs a string. The comparison is case-sensitive,
    // and if a name occurs twice the first entry wins.
    for (uint32_t i = 0; i < m_propertyCount; ++i)
        if (m_properties[i].name != nullptr && std::strcmp(m_properties[i].name, name) == 0)
            return &m_properties[i];
    return nullptr;
}

template <typename Stream> CTextureObject* CVSLTFileReader<Stream>::createTexture(uint32_t index) {
    if (!m_opened || index >= m_propertyCount || m_properties[index].entry.noTexture != 0)
        return nullptr;
    return loadTexture(m_properties[index]);
}

template <typename Stream> CTextureObject* CVSLTFileReader<Stream>::createTexture(const char* name) {
    const S_TEXTURE_READ_PROPERTY* property = m_opened ? findProperty(name) : nullptr;
    if (property == nullptr || property->entry.noTexture != 0)
        return nullptr;
    return loadTexture(*property);
}

template <typename Stream> bool CVSLTFileReader<Stream>::isFormatSupported(uint32_t code) const {
    return toDeviceFormat(code) >= 0;
}

template <typename Stream> int32_t CVSLTFileReader<Stream>::toDeviceFormat(uint32_t code) const {
    // The code-th row among those the file's version accepts.
    const uint32_t version = getVersion();
    uint32_t counted = 0;
    for (const vslt::S_FORMAT_ROW& row : vslt::kFormatTable) {
        if (row.version > version)
            continue;
        // Codes count accepted rows only. If the second of three rows needs a newer version than
        // the file has, code 1 means the third row. A code past the last accepted row gives -1.
        if (counted++ == code)
            return row.deviceFormat;
    }
    return -1;
}

template <typename Stream>
CTextureObject* CVSLTFileReader<Stream>::loadTexture(const S_TEXTURE_READ_PROPERTY& property) {
    const uint64_t offset = property.locator.blockOffset;
    const uint64_t available = dataBytes();
    // The first test guards the second: with an offset beyond the data, the subtraction would wrap
    // and look like plenty of room.
    if (offset > available || available - offset < vslt::kTextureHeaderBytes)
        return nullptr;
    // Moving forward only skips, so textures created in file order never need a seek; going back
    // to an earlier one does.
    if (m_position <= offset ? !skip(offset - m_position) : !seek(offset))
        return nullptr;
    vslt::S_TEXTURE_HEADER header;
    if (read(&header, vslt::kTextureHeaderBytes) != vslt::kTextureHeaderBytes)
        return nullptr;
    if (!isFormatSupported(header.formatCode) || header.width < 1 || header.height < 1)
        return nullptr;
    // The pixels the code reads must lie inside the data.
    uint64_t pixelBytes = header.pixelBytes;
    switch (vslt::pixelLayout(header.formatCode)) {
    case vslt::PixelLayout::Rows:
        pixelBytes = uint64_t(uint16_t(header.height)) * header.rowBytes;
        break;
    case vslt::PixelLayout::BlockRows:
        pixelBytes = uint64_t(uint16_t(header.height) / 4) * header.rowBytes;
        break;
    case vslt::PixelLayout::Piece:
        break;
    }
    if (pixelBytes > available - offset - vslt::kTextureHeaderBytes)
        return nullptr;
    // The pixels must also fill the texture as the code lays them out: a header that claims a
    // large texture over a few bytes of rows would have the device make it for nothing.
    const uint64_t bits = uint64_t(std::max(getFormatCodeBitsPerPixel(toDeviceFormat(header.formatCode)), 0));
    const uint64_t width = uint16_t(header.width), height = uint16_t(header.height);
    uint64_t filled = 0;
    switch (vslt::pixelLayout(header.formatCode)) {
    case vslt::PixelLayout::Rows:
        // Rows round up to whole bytes: a width of 10 at 1 bit per pixel needs (10 + 7) / 8 = 2
        // bytes.
        filled = height * ((width * bits + 7) / 8);
        break;
    case vslt::PixelLayout::BlockRows:
        // A block covers 4 x 4 pixels, so its size is 16 times the bits per pixel, in bytes. An 8
        // x 8 texture at 4 bits has 2 x 2 blocks of 8 bytes, 32 in all.
        filled = (height / 4) * ((width + 3) / 4) * (bits * 16 / 8);
        break;
    case vslt::PixelLayout::Piece:
        filled = width * height * bits / 8;
        break;
    }
    if (pixelBytes < filled)
        return nullptr;
    CDX11Texture* texture = m_device->createTexture(uint32_t(header.width), uint32_t(header.height), 1,
                                                    toDeviceFormat(header.formatCode), 0);
    if (texture == nullptr)
        return nullptr;
    texture->switchShaderView(header.shaderView);
    texture->setAddressModes(header.sampling[0], header.sampling[1]);
    texture->setFilters(header.sampling[2], header.sampling[3], 0);
    // The stream now stands right behind the texture header, where the pixels begin. Nothing may
    // read or skip between that header and this call.
    if (!uploadPixels(texture, header)) {
        texture->release();
        return nullptr;
    }
    auto* object = new (std::nothrow) CTextureObject(texture, true);
    if (object == nullptr) {
        texture->release();
        return nullptr;
    }
    // This reference goes to the caller, who has to release it.
    object->addRef();
    return object;
}

template <typename Stream>
bool CVSLTFileReader<Stream>::uploadPixels(CDX11Texture* texture, const vslt::S_TEXTURE_HEADER& header) {
    void* mapped = nullptr;
    const uint32_t pitch = texture->lock(&mapped, 0, GPU_LOCK_DISCARD);
    if (pitch == 0 || mapped == nullptr) {
        // A mapping that came back with a pitch of zero is still locked, so it is undone before
        // giving up.
        if (mapped != nullptr)
            texture->unlock(0);
        return false;
    }
    // What the lock maps: pitch bytes per row, a row of 4 x 4 blocks for block formats.
    const int32_t format = toDeviceFormat(header.formatCode);
    const uint32_t height = uint32_t(uint16_t(header.height));
    // The mapped block rows round up while the file's round down: a height of 13 maps 4 rows and
    // takes 3 from the file.
    const uint64_t lockedRows = isBlockFormatCode(format) ? (height + 3) / 4 : height;
    auto* out = static_cast<uint8_t*>(mapped);
    bool done = true;
    switch (vslt::pixelLayout(header.formatCode)) {
    case vslt::PixelLayout::Rows:
    case vslt::PixelLayout::BlockRows: {
        const uint64_t rows =
            vslt::pixelLayout(header.formatCode) == vslt::PixelLayout::Rows ? height : height / 4;
        // A file row wider than the pitch would run into the next mapped row and, on the last one,
        // past the end of the mapping.
        if (header.rowBytes > pitch || rows > lockedRows) {
            done = false;
            break;
        }
        // The output moves by the pitch and not by the file's row size, since mapped rows may be
        // padded. The first short read ends the loop and makes the upload fail.
        for (uint64_t row = 0; row < rows && done; ++row, out += pitch)
            done = read(out, header.rowBytes) == header.rowBytes;
        break;
    }
    case vslt::PixelLayout::Piece:
        // The piece is read in one go with no step per row, so its total size is what has to fit
        // the mapping.
        done = header.pixelBytes <= uint64_t(pitch) * lockedRows &&
               read(out, header.pixelBytes) == header.pixelBytes;
        break;
    }
    // Reached on success and on failure alike, so the texture is no longer locked when loadTexture
    // releases it.
    texture->unlock(0);
    return done;
}

// The member templates are defined in this source file only, so a reader for another stream type
// needs its own instantiation here or its users will not link.
template class CVSLTFileReader<CByteArrayInputStream>;

} // namespace vxgl::scl
