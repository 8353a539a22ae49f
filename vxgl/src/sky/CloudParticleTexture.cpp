// The cloud particle atlas: its creators, the "TC1G" reader and the cell table.
#include "vxgl/sky/CloudParticleTexture.h"

#include <cstring>
#include <new>
#include <vector>

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// A null result is possible when there is no system or it has no allocator. The creators pass it
// on unchecked or test it themselves, since allocate() also refuses null.
IMemoryAllocator* resolveAtlasAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr)
        return allocator;
    CDX11System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// Built byte by byte, lowest first, so neither host byte order nor alignment matters: 01 02 00 00
// gives 513.
uint32_t readAtlasWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Cells are read in runs of this many, so a count the stream cannot back is never allocated whole.
constexpr uint64_t kAtlasCellsPerRead = 4096;

} // namespace

// One zeroed block holds the object and, right behind it, its cell array, so both are freed
// together and the array can never grow past the capacity. The caller receives the first
// reference. Setting m_cellCount and m_textures is left to the creators.
CCloudParticleTexture* CCloudParticleTexture::allocate(IMemoryAllocator* allocator, uint32_t capacity) {
    if (allocator == nullptr)
        return nullptr;
    // Widened to 64 bits before multiplying, so a large capacity cannot wrap to a small block.
    const uint64_t size = sizeof(CCloudParticleTexture) + uint64_t(capacity) * sizeof(S_CLOUD_PARTICLE_CELL);
    void* block = allocator->allocateZero(size, S_ALLOC_TAG{kCloudAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* atlas = new (block) CCloudParticleTexture();
    atlas->m_allocator = allocator;
    atlas->m_capacity = capacity;
    atlas->m_cells = reinterpret_cast<S_CLOUD_PARTICLE_CELL*>(atlas + 1);
    atlas->addRef();
    return atlas;
}

CCloudParticleTexture* CCloudParticleTexture::createFromGrid(CDX11TexContext* textures, uint32_t columns,
                                                             uint32_t rows, IMemoryAllocator* allocator) {
    if (textures == nullptr || columns == 0 || rows == 0 || textures->getCount() <= 0)
        return nullptr;
    const uint32_t slots = uint32_t(textures->getCount());
    const uint64_t count = uint64_t(columns) * rows * slots;
    if (count > UINT32_MAX)
        return nullptr;
    CCloudParticleTexture* atlas = allocate(resolveAtlasAllocator(allocator), uint32_t(count));
    if (atlas == nullptr)
        return nullptr;
    // The atlas's own reference, dropped in destroySelf(). Taken after the allocation succeeds, so
    // the failure return above has nothing to undo.
    textures->addRef();
    atlas->m_textures = textures;
    atlas->m_cellCount = uint32_t(count);
    const float stepU = 1.0f / float(columns);
    const float stepV = 1.0f / float(rows);
    S_CLOUD_PARTICLE_CELL* cell = atlas->m_cells;
    for (uint32_t t = 0; t < slots; ++t)
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c, ++cell)
                *cell = S_CLOUD_PARTICLE_CELL{
                    float(c) * stepU, float(r) * stepV, float(c + 1) * stepU, float(r + 1) * stepV, t,
                    {0, 0, 0}};
    return atlas;
}

// The stream holds the header, then the cells in the memory layout of S_CLOUD_PARTICLE_CELL, then
// the texture. Changing that struct therefore changes the file format.
CCloudParticleTexture* CCloudParticleTexture::createFromStream(IInputStream* stream,
                                                               CDX11TextureFactory* factory,
                                                               IMemoryAllocator* allocator) {
    allocator = resolveAtlasAllocator(allocator);
    if (allocator == nullptr || stream == nullptr || factory == nullptr)
        return nullptr;
    uint8_t header[kHeaderBytes];
    if (stream->read(header, 0, kHeaderBytes) != kHeaderBytes || readAtlasWord(header) != kMagic ||
        readAtlasWord(header + 4) != kVersion)
        return nullptr;
    const uint32_t count = readAtlasWord(header + 12);
    if (count == 0)
        return nullptr;

    // The cells are taken from the stream before the atlas is allocated: a count larger than the
    // file holds ends in a short read, not in an allocation the size of the count.
    std::vector<S_CLOUD_PARTICLE_CELL> cells;
    for (uint64_t done = 0; done < count;) {
        // A count of 10000 is read as runs of 4096, 4096 and 1808.
        const uint64_t run = count - done < kAtlasCellsPerRead ? count - done : kAtlasCellsPerRead;
        cells.resize(size_t(done + run));
        const uint64_t bytes = run * sizeof(S_CLOUD_PARTICLE_CELL);
        // The offset places this run behind the earlier ones. data() is fetched on each pass
        // because resize() may have moved the array.
        if (stream->read(cells.data(), done * sizeof(S_CLOUD_PARTICLE_CELL), bytes) != bytes)
            return nullptr;
        done += run;
    }

    CCloudParticleTexture* atlas = allocate(allocator, count);
    if (atlas == nullptr)
        return nullptr;
    std::memcpy(atlas->m_cells, cells.data(), size_t(count) * sizeof(S_CLOUD_PARTICLE_CELL));
    atlas->m_cellCount = count;
    // Must follow the cell reads: the factory continues from where they left the stream.
    atlas->m_textures = factory->createTextureFromFile(stream);
    if (atlas->m_textures == nullptr) {
        // Gives up the sole reference; destroySelf() copes with the null texture context.
        atlas->release();
        return nullptr;
    }
    return atlas;
}

// The cells are copied, so the caller's array may go away afterwards, while the texture context is
// shared by reference.
CCloudParticleTexture* CCloudParticleTexture::create(CDX11TexContext* textures, uint32_t count,
                                                     const S_CLOUD_PARTICLE_CELL* cells,
                                                     IMemoryAllocator* allocator) {
    if (textures == nullptr || count == 0 || cells == nullptr)
        return nullptr;
    CCloudParticleTexture* atlas = allocate(resolveAtlasAllocator(allocator), count);
    if (atlas == nullptr)
        return nullptr;
    textures->addRef();
    atlas->m_textures = textures;
    atlas->m_cellCount = count;
    std::memcpy(atlas->m_cells, cells, size_t(count) * sizeof(S_CLOUD_PARTICLE_CELL));
    return atlas;
}

// The cells stay zeroed from allocateZero(), so getCell() succeeds but yields empty rectangles
// until setTexture() supplies real ones.
CCloudParticleTexture* CCloudParticleTexture::createWithNewTexContext(CDX11TextureFactory* factory,
                                                                      uint32_t count,
                                                                      IMemoryAllocator* allocator) {
    if (factory == nullptr)
        return nullptr;
    CCloudParticleTexture* atlas = allocate(resolveAtlasAllocator(allocator), count);
    if (atlas == nullptr)
        return nullptr;
    atlas->m_cellCount = count;
    atlas->m_textures = factory->createTexContext(1);
    if (atlas->m_textures == nullptr) {
        atlas->release();
        return nullptr;
    }
    return atlas;
}

// Cells and count come together or not at all; null with 0 empties the table. A refused call
// changes nothing, as the checks come first. The limit is the capacity, not the current count, so
// a table cut from 16 cells to 8 can return to 16.
bool CCloudParticleTexture::setTexture(S_TEXTURE_DATA* texture, uint32_t count,
                                       const S_CLOUD_PARTICLE_CELL* cells) {
    if ((cells != nullptr && count == 0) || (cells == nullptr && count != 0) || count > m_capacity)
        return false;
    // Only slot 0 is replaced; other slots keep their textures.
    if (m_textures != nullptr && m_textures->getCount() > 0)
        m_textures->getEntries()[0] = texture;
    m_cellCount = count;
    if (cells != nullptr)
        std::memcpy(m_cells, cells, size_t(count) * sizeof(S_CLOUD_PARTICLE_CELL));
    return true;
}

bool CCloudParticleTexture::getCell(uint32_t index, float minimum[2], float maximum[2]) const {
    // Tested against the current count, since cells beyond it may hold stale data after a shrink.
    // On failure the outputs are left unwritten.
    if (index >= m_cellCount)
        return false;
    const S_CLOUD_PARTICLE_CELL& cell = m_cells[index];
    minimum[0] = cell.uMin;
    minimum[1] = cell.vMin;
    maximum[0] = cell.uMax;
    maximum[1] = cell.vMax;
    return true;
}

void CCloudParticleTexture::destroySelf() {
    if (m_textures != nullptr) {
        m_textures->release();
        m_textures = nullptr;
    }
    // Copied out first because the member must not be read once the destructor has run. The block
    // came from placement new, so it is destroyed by hand and then returned to its allocator,
    // cells included.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCloudParticleTexture();
    allocator->free(this);
}

} // namespace vxgl
