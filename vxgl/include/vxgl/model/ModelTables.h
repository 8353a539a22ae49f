// The tables a model file's geometry chunk becomes inside the model block. Every table starts with
// its element count; tables of variable-size elements follow the count with an array of pointers
// to them. Everything a table points at lies inside the same block.
#pragma once

#include <cstdint>

namespace vxgl {

class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11VertexStream;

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

// A table of fixed-size entries: the count, four bytes of padding, then the entries.
template <typename Entry> struct S_MODEL_ENTRY_TABLE {
    uint32_t count;
    uint32_t reserved;
    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
};

// A table of variable-size elements: the count, four bytes of padding, then a pointer per element.
template <typename Element> struct S_MODEL_POINTER_TABLE {
    uint32_t count;
    uint32_t reserved;
    Element** items() { return reinterpret_cast<Element**>(this + 1); }
    const Element* const* items() const { return reinterpret_cast<const Element* const*>(this + 1); }
};

// A vertex buffer of the geometry: its stride and the device buffer (one reference held by the
// model data that made the table, one more by each clone).
struct S_MODEL_VERTEX_BUFFER {
    uint32_t stride;
    uint32_t offset;
    CDX11VertexStream* buffer;
};
static_assert(sizeof(S_MODEL_VERTEX_BUFFER) == 16);
using S_MODEL_VERTEX_BUFFER_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_VERTEX_BUFFER>;

struct S_MODEL_INDEX_BUFFER {
    uint32_t zero;
    uint32_t reserved;
    CDX11IndexStream* buffer;
};
static_assert(sizeof(S_MODEL_INDEX_BUFFER) == 16);
using S_MODEL_INDEX_BUFFER_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_INDEX_BUFFER>;

// The heads the creation callback gets: a vertex buffer's stride, vertex count and creation flags
// (the device usage), an index buffer's index count, bits per index and creation flags.
struct S_MODEL_VERTEX_BUFFER_HEAD {
    uint32_t unused;
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t flags;
};
struct S_MODEL_INDEX_BUFFER_HEAD {
    uint32_t indexCount;
    uint32_t bitsPerIndex;
    uint32_t flags;
};

// A vertex layout: its declaration (one reference held) and the vertex buffers it reads, whose
// indices follow the count directly (at byte 12).
struct S_MODEL_VERTEX_LAYOUT {
    static constexpr uint32_t kHeadBytes = 12;
    CDX11VertexDeclaration* declaration;
    uint32_t bufferCount;
    uint32_t* bufferIndices() {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(this) + kHeadBytes);
    }
    const uint32_t* bufferIndices() const {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(this) + kHeadBytes);
    }
};
using S_MODEL_LAYOUT_TABLE = S_MODEL_POINTER_TABLE<S_MODEL_VERTEX_LAYOUT>;

// A mesh entry of a mesh group: the hash of its name, the scene's slot (0xFFFF until the scene
// assigns one), its kind (kind 3 has no palette of its own), two values for the drawing code, the
// entry index (kind-1 groups: the kind-0 entry whose palette start it takes), its palette start
// and its submesh indices.
struct S_MODEL_MESH_ENTRY {
    static constexpr uint16_t kNoSlot = 0xFFFF;
    static constexpr uint16_t kKindNoPalette = 3;
    uint32_t nameHash;
    uint16_t sceneSlot;
    uint16_t meshKind;
    uint8_t value8;
    uint8_t entryIndex;
    uint16_t value16;
    uint32_t paletteStart;
    uint32_t submeshCount;
    uint32_t* submeshIndices() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* submeshIndices() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(S_MODEL_MESH_ENTRY) == 20);

// A mesh group: its skeleton (header and bones, null when the group names none), the flag, the
// entry counts of its two lists, the palette total and four range words (first-kind minimum and
// range, second-kind minimum and range), then pointers to the entries of both lists.
struct S_MODEL_MESH_GROUP {
    const uint8_t* skeletonHeader;
    const uint8_t* boneTable;
    uint32_t flag;
    uint32_t listCounts[2];
    uint32_t paletteTotal;
    uint32_t ranges[4];
    uint32_t entryCount() const { return listCounts[0] + listCounts[1]; }
    S_MODEL_MESH_ENTRY** entries() { return reinterpret_cast<S_MODEL_MESH_ENTRY**>(this + 1); }
    const S_MODEL_MESH_ENTRY* const* entries() const {
        return reinterpret_cast<const S_MODEL_MESH_ENTRY* const*>(this + 1);
    }
};
static_assert(sizeof(S_MODEL_MESH_GROUP) == 48);

// The mesh groups: their count, the count of each kind (0 and 1), for each kind the slot of its
// first group (null when it has none), then the group pointers (the groups of a kind in a row).
struct S_MODEL_MESH_GROUP_TABLE {
    uint32_t count;
    uint32_t kindCounts[2];
    uint32_t reserved;
    S_MODEL_MESH_GROUP** firstOfKind[2];
    S_MODEL_MESH_GROUP** groups() { return reinterpret_cast<S_MODEL_MESH_GROUP**>(this + 1); }
    const S_MODEL_MESH_GROUP* const* groups() const {
        return reinterpret_cast<const S_MODEL_MESH_GROUP* const*>(this + 1);
    }
    // Group i of a kind; null outside its groups.
    const S_MODEL_MESH_GROUP* groupOfKind(uint32_t kind, uint32_t i) const {
        return kind < 2 && i < kindCounts[kind] ? firstOfKind[kind][i] : nullptr;
    }
};
static_assert(sizeof(S_MODEL_MESH_GROUP_TABLE) == 32);

// A skeleton as the skeleton chunk leaves it: flags (bit 0 the bind-pose form, bits 1-15 the
// first counted layer), bone count, the lengths of the two index lists, the counted bone total
// (the number of bind-pose bones), then the first list (node id to bone) and the second. The bone
// table holds 48-byte bones (scale, rotation, position groups of four floats).
struct S_MODEL_SKELETON_HEADER {
    uint32_t flags;
    uint16_t boneCount;
    int16_t firstLength;
    int16_t secondLength;
    uint16_t countedTotal;
    const uint16_t* lists() const { return reinterpret_cast<const uint16_t*>(this + 1); }
};
static_assert(sizeof(S_MODEL_SKELETON_HEADER) == 12);

// A skeleton of the model: its header and bone table; both null for an unused slot.
struct S_MODEL_SKELETON_ENTRY {
    const S_MODEL_SKELETON_HEADER* header;
    const uint8_t* bones;
};
inline constexpr uint32_t kModelMaxSkeletons = 8;

// The matrices: count, 12 bytes of padding, 4x4 float matrices.
struct S_MODEL_MATRIX_TABLE {
    uint32_t count;
    uint32_t reserved[3];
    const float* matrix(uint32_t i) const { return reinterpret_cast<const float*>(this + 1) + 16 * i; }
    float* matrix(uint32_t i) { return reinterpret_cast<float*>(this + 1) + 16 * i; }
};

// A collision primitive: word 0 its kind; floats 4-6 three extents; floats 8-11, 12-15 and 16-19
// three axis vectors (scaled to their extents on loading, kind 5 excepted).
struct S_MODEL_COLLISION_PRIMITIVE {
    static constexpr uint32_t kUnscaledKind = 5;
    uint32_t words[24];
};
struct S_MODEL_COLLISION_GROUP {
    uint32_t value;
    uint32_t primitiveCount;
    S_MODEL_COLLISION_PRIMITIVE* primitives;
};
static_assert(sizeof(S_MODEL_COLLISION_GROUP) == 16);
using S_MODEL_COLLISION_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_COLLISION_GROUP>;

// The extra records: their count, whether any record's first or second word is negative, and the
// 48-byte records.
struct S_MODEL_EXTRA_TABLE {
    uint32_t count;
    uint32_t hasSigned;
    const uint8_t* records;
};

// Records of the simulated parts. Each keeps its head as the file holds it and points at the
// arrays that followed the head in the file (null when the array is empty).
struct S_MODEL_CLOTH_RECORD { // cloth, 160 bytes
    uint8_t head[116];
    uint32_t padding;
    const uint8_t* points;       // 16 bytes per point
    const uint8_t* pointWeights; // 24 bytes per point
    const uint8_t* constraints;  // 48 bytes each
    const uint32_t* indexList1;
    const uint32_t* indexList2;
};
static_assert(sizeof(S_MODEL_CLOTH_RECORD) == 160);

struct S_MODEL_CLOTH_SPRING_RECORD { // 96 bytes
    uint8_t head[80];
    const uint8_t* elements; // 32 bytes each
    const uint32_t* indices;
};
static_assert(sizeof(S_MODEL_CLOTH_SPRING_RECORD) == 96);

struct S_MODEL_CLOTH3_RECORD { // 256 bytes
    uint8_t head[216];
    const uint8_t* points;
    const uint8_t* pointWeights;
    const uint8_t* constraints;
    const uint32_t* indices;
    const uint32_t* ranges; // pairs; one (0, points - 1) when the file has none
};
static_assert(sizeof(S_MODEL_CLOTH3_RECORD) == 256);

struct S_MODEL_CLOTH_S_RECORD { // 256 bytes
    uint8_t head[192];
    const uint8_t* points;       // 16 bytes
    const uint8_t* pointRecords; // 32 bytes
    const uint32_t* pointValues;
    const uint32_t* list1;
    const uint8_t* list2; // 48 bytes each
    const uint8_t* list3; // 16 bytes each
    const uint8_t* rawBytes;
    const uint32_t* ranges; // pairs; one (0, head word 8 - 1) when the file has none
};
static_assert(sizeof(S_MODEL_CLOTH_S_RECORD) == 256);

struct S_MODEL_CLOTH_V_RECORD { // 152 bytes
    uint8_t head[116];
    uint32_t padding;
    const uint8_t* points;
    const uint8_t* pointWeights;
    const uint8_t* constraints;
    const uint32_t* indices;
};
static_assert(sizeof(S_MODEL_CLOTH_V_RECORD) == 152);

struct S_MODEL_HAIR_RECORD { // 104 bytes
    uint8_t head[76];
    uint32_t padding;
    uint8_t* segments; // 44 bytes each
    const uint32_t* indices;
    const float* points; // three floats each
};
static_assert(sizeof(S_MODEL_HAIR_RECORD) == 104);

struct S_MODEL_SOFT_BODY_RECORD { // 160 bytes
    uint8_t head[104];
    const uint8_t* nodes;          // 80 bytes: 40 from the file, four (index, value) slots, unused (-1, 0)
    const uint8_t* links;          // 40 bytes: 8 from the file, eight slots, unused -1
    const uint32_t* const* groups; // each: 8 bytes (word 1 the index count), then the indices
    const uint32_t* list1;
    const uint32_t* list2;
    const uint32_t* list3;
    const uint8_t* list4; // 12 bytes each
};
static_assert(sizeof(S_MODEL_SOFT_BODY_RECORD) == 160);

using S_MODEL_CLOTH_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_CLOTH_RECORD>;
using S_MODEL_CLOTH_SPRING_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_CLOTH_SPRING_RECORD>;
using S_MODEL_CLOTH3_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_CLOTH3_RECORD>;
using S_MODEL_CLOTH_S_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_CLOTH_S_RECORD>;
using S_MODEL_CLOTH_V_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_CLOTH_V_RECORD>;
using S_MODEL_HAIR_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_HAIR_RECORD>;
using S_MODEL_SOFT_BODY_TABLE = S_MODEL_ENTRY_TABLE<S_MODEL_SOFT_BODY_RECORD>;

// Byte sizes of the tables from their counts, as the model block's size formula weighs them (the
// weights there are these sizes without each table's fixed head).
namespace model_table_size {
constexpr uint64_t buffers(uint64_t n) {
    return 16 * n + 8;
}
constexpr uint64_t section1OrMatrices(uint64_t n) {
    return 64 * n + 16;
}
constexpr uint64_t materials(uint64_t n) {
    return 200 * n + 4;
}
constexpr uint64_t bonePalettes(uint64_t palettes, uint64_t entries) {
    return 12 * palettes + 12 * entries + 8;
}
constexpr uint64_t vertexLayouts(uint64_t layouts, uint64_t references) {
    return 20 * layouts + 4 * references + 8;
}
constexpr uint64_t parameterSets(uint64_t sets, uint64_t parameters) {
    return 16 * sets + 32 * parameters + 8;
}
constexpr uint64_t submeshes(uint64_t n, uint64_t ranges) {
    return 44 * n + 20 * ranges + 8;
}
constexpr uint64_t meshGroups(uint64_t groups, uint64_t entries, uint64_t indices) {
    return 56 * groups + 28 * entries + 4 * indices + 32;
}
constexpr uint64_t collisionPrimitives(uint64_t n) {
    return 96 * n;
}
constexpr uint64_t cloth(uint64_t n, uint64_t points, uint64_t indexWords) {
    return 160 * n + 24 * points + 4 * indexWords + 8;
}
constexpr uint64_t clothSprings(uint64_t n, uint64_t indices) {
    return 96 * n + 4 * indices + 8;
}
constexpr uint64_t clothType3(uint64_t n, uint64_t points, uint64_t indices, uint64_t ranges) {
    return 256 * n + 24 * points + 4 * indices + 8 * (ranges > n ? ranges : n) + 8;
}
constexpr uint64_t clothS(uint64_t n, uint64_t list1, uint64_t points, uint64_t list2, uint64_t list3,
                          uint64_t ranges) {
    return 256 * n + 4 * list1 + 36 * points + 48 * list2 + 16 * list3 + 8 * (ranges > n ? ranges : n) + 8;
}
constexpr uint64_t clothV(uint64_t n, uint64_t indices, uint64_t points) {
    return 152 * n + 24 * points + 4 * indices + 8;
}
constexpr uint64_t hair(uint64_t n, uint64_t segments, uint64_t indices, uint64_t points) {
    return n == 0 ? 0 : 104 * n + 44 * segments + 4 * indices + 12 * points + 8;
}
constexpr uint64_t softBodies(uint64_t n, uint64_t nodes, uint64_t links, uint64_t groups,
                              uint64_t groupIndices, uint64_t list1, uint64_t list2, uint64_t list3,
                              uint64_t entries) {
    return n == 0 ? 0
                  : 160 * n + 80 * nodes + 40 * links + 16 * groups +
                        4 * (groupIndices > groups ? groupIndices - groups : 0) +
                        4 * (list1 + list2 + list3) + 12 * entries + 8;
}
} // namespace model_table_size

} // namespace vxgl
