// The cloud particle atlas: one texture context and a table of cells, each a rectangle of texture
// coordinates on one texture of that context. Every cloud puff picks a cell when it is generated,
// the quad builder writes the cell's rectangle into the puff's vertices, and the particle shader
// binds the atlas's texture context. An atlas is cut from a texture context as a grid, read from a
// "TC1G" file, copied from a caller's cell table, or made empty on a fresh one-slot context.
//
// "TC1G" file, little-endian: magic "TC1G", version "1000", four bytes nobody reads, the cell count
// N, N cells of 32 bytes (the in-memory layout below), then one texture file to the end.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11TexContext;
class CDX11TextureFactory;
class IInputStream;
class IMemoryAllocator;
struct S_TEXTURE_DATA;

// Allocation tag category of the cloud objects.
inline constexpr int16_t kCloudAllocCategory = 27;

// One atlas cell, identical in memory and in the file.
struct S_CLOUD_PARTICLE_CELL {
    float uMin;
    float vMin;
    float uMax;
    float vMax;
    // Slot of the texture context the rectangle lies on.
    uint32_t textureIndex;
    uint32_t reserved[3];
};
static_assert(sizeof(S_CLOUD_PARTICLE_CELL) == 32);

class CCloudParticleTexture final : public CResource {
public:
    static constexpr uint32_t kMagic = 0x47314354;   // "TC1G"
    static constexpr uint32_t kVersion = 0x30303031; // "1000"
    static constexpr uint64_t kHeaderBytes = 16;

    // Every creator takes an optional allocator (none: the engine system's) and answers a new atlas
    // holding one reference, or null.

    // columns x rows cells on every slot of the context, texture index outermost, then the row,
    // then the column. Null for a null context, no columns, rows or slots.
    static CCloudParticleTexture* createFromGrid(CDX11TexContext* textures, uint32_t columns, uint32_t rows,
                                                 IMemoryAllocator* allocator = nullptr);
    // Reads a "TC1G" file; the texture file after the cells is read by the factory from the same
    // stream. Null for a bad header, no cells, a cell table cut short or a texture that cannot be
    // made; nothing is kept then.
    static CCloudParticleTexture* createFromStream(IInputStream* stream, CDX11TextureFactory* factory,
                                                   IMemoryAllocator* allocator = nullptr);
    // Copies count cells. Null for a null context, cells with a count of 0, or a count without cells.
    static CCloudParticleTexture* create(CDX11TexContext* textures, uint32_t count,
                                         const S_CLOUD_PARTICLE_CELL* cells,
                                         IMemoryAllocator* allocator = nullptr);
    // count zero-filled cells on a new one-slot texture context of the factory.
    static CCloudParticleTexture* createWithNewTexContext(CDX11TextureFactory* factory, uint32_t count,
                                                          IMemoryAllocator* allocator = nullptr);

    // Puts the texture into slot 0 of the context (no reference is taken), sets the cell count and
    // copies the cells when given. False, with nothing changed, for cells with a count of 0, a count
    // without cells, or more cells than the atlas was made for.
    bool setTexture(S_TEXTURE_DATA* texture, uint32_t count, const S_CLOUD_PARTICLE_CELL* cells);

    // False (outputs untouched) for an index at or past the cell count.
    bool getCell(uint32_t index, float minimum[2], float maximum[2]) const;
    const S_CLOUD_PARTICLE_CELL* getCells() const { return m_cells; }
    uint32_t getCellCount() const { return m_cellCount; }
    uint32_t getCapacity() const { return m_capacity; }
    CDX11TexContext* getTexContext() const { return m_textures; }

    void destroySelf() override;

private:
    CCloudParticleTexture() = default;
    ~CCloudParticleTexture() override = default;
    // The object and a table of capacity cells in one block; null when it cannot be had.
    static CCloudParticleTexture* allocate(IMemoryAllocator* allocator, uint32_t capacity);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11TexContext* m_textures = nullptr;
    uint32_t m_cellCount = 0;
    uint32_t m_capacity = 0;
    S_CLOUD_PARTICLE_CELL* m_cells = nullptr;
};

} // namespace vxgl
