// The BRDF atlas a multi-BRDF material reads: a texture holding several reflectance functions
// side by side and one 96-byte record per function (its place in the atlas, its scale and its
// ambient term), optionally with a NUL-ended name per record. The atlas travels inside the shader
// file as a block:
//   0 "BCLS", 4 "1000", 8 -, 12 record count (at least 1), 16 name block offset, 20 name block
//   size (0: no names), 24 texture offset, 28 -, 32 the records, then the names, then a texture
//   file up to the end of the block.
// Everything in the block is checked against the block's size before use: a block whose records,
// names or texture reach past its end, or whose parts overlap, gives no atlas. Records whose name
// is missing from the name block read as an empty name.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11TexContext;
class CDX11TextureFactory;
class IInputStream;
class IMemoryAllocator;

// One atlas record as 24 little-endian words.
struct S_BRDF_RECORD {
    uint32_t unused0;
    float scale[3];
    float offset[4];
    float size[4];
    uint32_t unused12[3];
    uint32_t nameOffset;
    uint32_t unused16[4];
    float ambient[4];
};
static_assert(sizeof(S_BRDF_RECORD) == 96);

class CMultiBRDFData final : public CResource {
public:
    static constexpr uint32_t kHeaderSize = 32;

    // Parses a block of size bytes. Null when the block is damaged, the texture cannot be made or
    // memory runs out (allocator null: the engine's default). Names are kept when wanted and the
    // block has them.
    static CMultiBRDFData* parse(const void* block, uint64_t size, CDX11TextureFactory* factory,
                                 IMemoryAllocator* allocator, bool wantNames);
    // Reads a block of size bytes from stream and parses it; null on a short stream.
    static CMultiBRDFData* read(IInputStream* stream, uint64_t size, CDX11TextureFactory* factory,
                                IMemoryAllocator* allocator, bool wantNames);
    void destroySelf() override;

    uint32_t recordCount() const { return m_count; }
    const S_BRDF_RECORD* recordAt(uint32_t index) const { return index < m_count ? &m_records[index] : nullptr; }
    bool hasNames() const { return m_names != nullptr; }
    // The index-th name (null without names or out of range) and its length without the NUL.
    const char* nameAt(uint32_t index) const;
    uint32_t nameLength(uint32_t index) const;
    // The record with exactly this name; null (or -1) when none or without names.
    const S_BRDF_RECORD* findRecord(const char* name) const;
    int32_t findIndex(const char* name) const;
    CDX11TexContext* getTexture() const { return m_texture; }

private:
    CMultiBRDFData() = default;

    IMemoryAllocator* m_allocator = nullptr;
    CDX11TexContext* m_texture = nullptr;
    uint32_t m_count = 0;
    uint32_t m_nameBytes = 0;
    char* m_names = nullptr;
    S_BRDF_RECORD* m_records = nullptr;
};

} // namespace vxgl
