// The tables a model file's geometry chunk becomes inside the model block. Every table starts with
// its element count; tables of variable-size elements follow the count with an array of pointers
// to them. Everything a table points at lies inside the same block.
#pragma once

#include <cstdint>

namespace vxgl {

// Section-1 records: 64 bytes each, carried as the file holds them.
struct S_MODEL_SECTION1_RECORD {
    uint8_t bytes[64];
};

struct S_MODEL_SECTION1_TABLE {
    uint32_t count;
    uint32_t reserved;
    S_MODEL_SECTION1_RECORD* records() { return reinterpret_cast<S_MODEL_SECTION1_RECORD*>(this + 1); }
    const S_MODEL_SECTION1_RECORD* records() const {
        return reinterpret_cast<const S_MODEL_SECTION1_RECORD*>(this + 1);
    }
};

// A material: its texture entries (12 bytes each, as the file holds them) and two values read
// by the drawing code.
struct S_MODEL_MATERIAL {
    static constexpr uint32_t kMaxTextures = 16;
    uint16_t textureCount;
    uint16_t first;
    uint16_t second;
    uint16_t padding;
    uint8_t textures[kMaxTextures][12];
};
static_assert(sizeof(S_MODEL_MATERIAL) == 200);

// The count followed directly by the materials.
struct S_MODEL_MATERIAL_TABLE {
    uint32_t count;
    S_MODEL_MATERIAL* materials() { return reinterpret_cast<S_MODEL_MATERIAL*>(reinterpret_cast<uint8_t*>(this) + 4); }
    const S_MODEL_MATERIAL* materials() const {
        return reinterpret_cast<const S_MODEL_MATERIAL*>(reinterpret_cast<const uint8_t*>(this) + 4);
    }
};

// One palette entry: a matrix index whose top bit marks an index of the second kind, and two
// words for the model object.
struct S_MODEL_PALETTE_ENTRY {
    static constexpr uint32_t kSecondKind = 0x80000000u;
    uint32_t index;
    uint32_t first;
    uint32_t second;
};

struct S_MODEL_PALETTE {
    uint32_t entryCount;
    S_MODEL_PALETTE_ENTRY* entries() { return reinterpret_cast<S_MODEL_PALETTE_ENTRY*>(this + 1); }
    const S_MODEL_PALETTE_ENTRY* entries() const { return reinterpret_cast<const S_MODEL_PALETTE_ENTRY*>(this + 1); }
};

struct S_MODEL_PALETTE_TABLE {
    uint32_t count;
    uint32_t reserved;
    S_MODEL_PALETTE** palettes() { return reinterpret_cast<S_MODEL_PALETTE**>(this + 1); }
    const S_MODEL_PALETTE* const* palettes() const { return reinterpret_cast<const S_MODEL_PALETTE* const*>(this + 1); }
};

// A submesh: nine words (word 2 the bone palette index, word 8 the number of ranges) followed by
// its ranges of five words.
struct S_MODEL_SUBMESH {
    static constexpr uint32_t kPaletteWord = 2;
    static constexpr uint32_t kRangeCountWord = 8;
    uint32_t words[9];
    const uint32_t* range(uint32_t index) const { return reinterpret_cast<const uint32_t*>(this + 1) + 5 * index; }
};

struct S_MODEL_SUBMESH_TABLE {
    uint32_t count;
    uint32_t reserved;
    S_MODEL_SUBMESH** submeshes() { return reinterpret_cast<S_MODEL_SUBMESH**>(this + 1); }
    const S_MODEL_SUBMESH* const* submeshes() const { return reinterpret_cast<const S_MODEL_SUBMESH* const*>(this + 1); }
};

} // namespace vxgl
