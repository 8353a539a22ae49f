// The BRDF atlas block reader.
#include "vxgl/material/MultiBRDFData.h"

#include <cstring>
#include <new>
#include <vector>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

namespace {

// Turns one atlas block into a single reference-counted object holding BRDF records, optional
// names and the atlas texture. Both ways in end at parse, which checks the header, copies records
// and names behind the object in one allocation and has the factory build the texture from the
// rest of the block. The lookups then work on those copies: a name leads to an index and an index
// to a record. Pointers they return point into the object and die with it.
constexpr char kAtlasMagic[4] = {'B', 'C', 'L', 'S'};
constexpr char kAtlasVersion[4] = {'1', '0', '0', '0'};
// Records are copied as raw bytes, so the layout of S_BRDF_RECORD is also the layout in the block;
// changing the struct changes what can be read.
constexpr uint64_t kRecordSize = sizeof(S_BRDF_RECORD);

// Copies bytes because the block need not be aligned for a 32-bit load. There is no bounds check
// here; parse has compared the size with kHeaderSize before the first call.
uint32_t blockWord(const uint8_t* block, uint32_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, block + offset, 4);
    return value;
}

} // namespace

CMultiBRDFData* CMultiBRDFData::parse(const void* blockData, uint64_t size, CDX11TextureFactory* factory,
                                      IMemoryAllocator* allocator, bool wantNames) {
    const auto* block = static_cast<const uint8_t*>(blockData);
    if (block == nullptr || factory == nullptr || size < kHeaderSize)
        return nullptr;
    if (std::memcmp(block, kAtlasMagic, 4) != 0 || std::memcmp(block + 4, kAtlasVersion, 4) != 0)
        return nullptr;
    // The 32-bit header words are widened to 64 bits so that the sums in the range check below
    // cannot wrap.
    const uint64_t count = blockWord(block, 12);
    const uint64_t nameOffset = blockWord(block, 16);
    const uint64_t nameSize = blockWord(block, 20);
    const uint64_t textureOffset = blockWord(block, 24);
    // Records, names and texture lie inside the block, in that order, without overlapping.
    const uint64_t recordsEnd = kHeaderSize + kRecordSize * count;
    if (count == 0 || recordsEnd > size || nameOffset < recordsEnd || nameOffset + nameSize > textureOffset ||
        textureOffset >= size)
        return nullptr;

    const bool names = wantNames && nameSize != 0;
    // One more byte than the name block: a final NUL that unnamed records point at, so every name
    // ends inside the allocation even when the block's last name has no NUL.
    const uint64_t bytes = sizeof(CMultiBRDFData) + kRecordSize * count + (names ? nameSize + 1 : 0);
    void* memory = allocateParameterObject(allocator, bytes);
    if (memory == nullptr)
        return nullptr;
    auto* data = new (memory) CMultiBRDFData();
    data->m_allocator = allocator;
    data->m_refCount.store(1, std::memory_order_relaxed);
    data->m_count = uint32_t(count);
    // The allocation holds object, records, then names, in the order the byte sum above adds them.
    // The names come last because characters need no alignment.
    data->m_records = reinterpret_cast<S_BRDF_RECORD*>(data + 1);
    std::memcpy(data->m_records, block + kHeaderSize, kRecordSize * count);
    if (names) {
        data->m_names = reinterpret_cast<char*>(data->m_records + count);
        data->m_nameBytes = uint32_t(nameSize);
        std::memcpy(data->m_names, block + nameOffset, nameSize);
        data->m_names[nameSize] = '\0';
        // Record 0 starts the block; record j starts after the j-th NUL that is not the last byte.
        uint32_t next = 1;
        data->m_records[0].nameOffset = 0;
        // With 3 records and the 5 name bytes "A", NUL, "B", "C", NUL, record 1 gets offset 2. The
        // closing NUL at 4 starts no further name, so record 2 gets offset 5, the added NUL, and
        // reads as an empty name.
        for (uint64_t i = 1; i < nameSize && next < count; ++i) {
            if (data->m_names[i - 1] == '\0')
                data->m_records[next++].nameOffset = uint32_t(i);
        }
        for (; next < count; ++next)
            data->m_records[next].nameOffset = uint32_t(nameSize);
    }

    CByteArrayInputStream texture;
    texture.setBuffer(block, textureOffset, size - textureOffset);
    data->m_texture = factory->createTextureFromFile(&texture);
    // The object already owns its allocator and one reference, so dropping that reference is
    // enough to clean up; destroySelf accepts a missing texture.
    if (data->m_texture == nullptr) {
        data->release();
        return nullptr;
    }
    return data;
}

CMultiBRDFData* CMultiBRDFData::read(IInputStream* stream, uint64_t size, CDX11TextureFactory* factory,
                                     IMemoryAllocator* allocator, bool wantNames) {
    if (stream == nullptr || size < kHeaderSize)
        return nullptr;
    std::vector<uint8_t> block(size);
    if (stream->read(block.data(), 0, size) != size)
        return nullptr;
    return parse(block.data(), size, factory, allocator, wantNames);
}

// Records and names are not freed on their own, since they lie in the same allocation as the
// object.
void CMultiBRDFData::destroySelf() {
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = nullptr;
    m_names = nullptr;
    m_records = nullptr;
    m_count = 0;
    // The allocator must be copied out first: members may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CMultiBRDFData();
    if (allocator != nullptr)
        allocator->free(this);
}

// Null means no names were loaded or the index is out of range. A record without a name gives an
// empty string instead.
const char* CMultiBRDFData::nameAt(uint32_t index) const {
    if (m_names == nullptr || index >= m_count)
        return nullptr;
    return m_names + m_records[index].nameOffset;
}

uint32_t CMultiBRDFData::nameLength(uint32_t index) const {
    const char* name = nameAt(index);
    return name != nullptr ? uint32_t(std::strlen(name)) : 0;
}

// Linear search in which the first of several equal names wins. Since m_names is set and i stays
// below m_count, nameAt cannot return null inside the loop.
int32_t CMultiBRDFData::findIndex(const char* name) const {
    if (m_names == nullptr || name == nullptr)
        return -1;
    for (uint32_t i = 0; i < m_count; ++i) {
        if (std::strcmp(nameAt(i), name) == 0)
            return int32_t(i);
    }
    return -1;
}

// Finds nothing when the atlas was loaded without names, because findIndex then gives -1 for every
// name.
const S_BRDF_RECORD* CMultiBRDFData::findRecord(const char* name) const {
    const int32_t index = findIndex(name);
    return index >= 0 ? &m_records[index] : nullptr;
}

} // namespace vxgl
