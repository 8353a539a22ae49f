// The records of a loaded terrain as they lie in its block, and the terrain file's fixed blocks.
// The shaders read layers, layer extras and materials as the file stores them; nodes, chunks and
// batches are widened on load (child pointers, a split chunk record joined).
#pragma once

#include <cstdint>
#include <cstring>

namespace vxgl {

// A quadtree node. A leaf occupies the first kLeafBytes; only a branch has its child pointers.
struct S_TERRAIN_NODE {
    static constexpr uint8_t kBranch = 0x01;
    // A leaf with this flag is never drawn; a branch with it is always opened.
    static constexpr uint8_t kNoGeometry = 0x04;
    static constexpr uint32_t kLeafBytes = 48;
    static constexpr uint32_t kBranchBytes = 80;
    // The file's node: the first 40 bytes of this record, five unused words, four child indices.
    static constexpr uint32_t kFileHeadBytes = 40;
    static constexpr uint32_t kFileLeafBytes = 40 + 5 * 4;
    static constexpr uint32_t kFileBranchBytes = 40 + 9 * 4;

    float center[4];
    float halfExtent[4];
    int32_t chunkIndex;
    uint8_t unused;
    uint8_t flags;
    uint8_t spare[2];
    uint8_t padding[8];
    S_TERRAIN_NODE* children[4];

    bool isBranch() const { return (flags & kBranch) != 0; }
    uint32_t childCount() const { return isBranch() ? 4 : 0; }
    S_TERRAIN_NODE* child(uint32_t i) const { return isBranch() && i < 4 ? children[i] : nullptr; }
};
static_assert(sizeof(S_TERRAIN_NODE) == S_TERRAIN_NODE::kBranchBytes);

struct S_TERRAIN_CHUNK {
    static constexpr uint8_t kPreRenderBatches = 0x01;
    static constexpr uint8_t kFullDetail = 0x02;
    static constexpr uint8_t kReduced = 0x04;

    uint32_t firstBatch;
    // The end bound E and the split bounds S1, S2, S3 of the chunk's batch ranges.
    uint16_t endBound;
    uint16_t split[3];
    int16_t material;
    uint8_t level;
    uint8_t flags;
    uint32_t vertexOffset;
    uint32_t firstIndex;

    bool hasPreRenderBatches() const { return (flags & kPreRenderBatches) != 0; }
    bool hasFullDetail() const { return (flags & kFullDetail) != 0; }
    bool hasReduced() const { return (flags & kReduced) != 0; }
    bool morphs() const { return (flags & (kFullDetail | kReduced)) == (kFullDetail | kReduced); }
};
static_assert(sizeof(S_TERRAIN_CHUNK) == 24);

struct S_TERRAIN_BATCH {
    static constexpr uint8_t kExternalTexture0 = 0x02;
    static constexpr uint8_t kSet2Texture = 0x04;
    static constexpr uint8_t kSet3Texture = 0x08;
    static constexpr uint8_t kPatches = 0x40;
    static constexpr uint32_t kMaxLayers = 11;

    // The file's technique key; the state index of the bound shader while one is bound.
    uint16_t key;
    uint8_t flags;
    uint8_t textureOffset;
    uint8_t layerCount;
    uint8_t layers[kMaxLayers];
    int32_t firstIndex;
    int32_t indexCount;

    bool drawsPatches() const { return (flags & kPatches) != 0; }
};
static_assert(sizeof(S_TERRAIN_BATCH) == 24);

struct S_TERRAIN_LAYER {
    static constexpr uint8_t kHasNormal = 0x01;
    static constexpr uint8_t kHasParameter = 0x04;

    int16_t colorTexture;
    uint16_t normalTexture;
    uint8_t flags;
    uint8_t spare[3];
    float values[2];
    float parameter[4];
};
static_assert(sizeof(S_TERRAIN_LAYER) == 32);

struct S_TERRAIN_LAYER_EXTRA {
    float values[2];
};
static_assert(sizeof(S_TERRAIN_LAYER_EXTRA) == 8);

struct S_TERRAIN_MATERIAL {
    float heightScale;
    float heightOffset;
    // Into texture sets 3 and 4; negative: none.
    int16_t texture;
    uint16_t set2Base;
    uint8_t spare[4];
    float parameterB[4];
    float parameterA[4];
};
static_assert(sizeof(S_TERRAIN_MATERIAL) == 48);

// The file's 80-byte parameter block, kept whole; the named fields are the ones read.
struct S_TERRAIN_PARAMETERS {
    static constexpr uint32_t kFormatMaskOffset = 28;
    static constexpr uint32_t kMaterialScaleOffset = 60;
    static constexpr uint32_t kLodBaseSizeOffset = 64;
    static constexpr uint32_t kSecondSizeOffset = 68;
    static constexpr uint32_t kLodLevelsOffset = 76;
    static constexpr uint32_t kIndexSizeOffset = 78;
    static constexpr uint32_t kFlagsOffset = 79;
    // Low four bits of the flags byte: the shader kind; bit 4 a shader option.
    static constexpr uint8_t kShaderKindMask = 0x0F;
    static constexpr uint8_t kShaderOption = 0x10;

    uint8_t bytes[80];

    uint32_t u32(uint32_t offset) const {
        uint32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    }
    float f32(uint32_t offset) const {
        float v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    }
    uint32_t formatMask() const { return u32(kFormatMaskOffset); }
    float materialScale() const { return f32(kMaterialScaleOffset); }
    float lodBaseSize() const { return f32(kLodBaseSizeOffset); }
    float secondSize() const { return f32(kSecondSizeOffset); }
    uint8_t lodLevels() const { return bytes[kLodLevelsOffset]; }
    uint8_t indexSize() const { return bytes[kIndexSizeOffset]; }
    uint8_t flags() const { return bytes[kFlagsOffset]; }
    uint8_t shaderKind() const { return flags() & kShaderKindMask; }
};
static_assert(sizeof(S_TERRAIN_PARAMETERS) == 80);

// The file's vertex layout block: stride, element count and up to three 8-byte vertex elements.
struct S_TERRAIN_VERTEX_LAYOUT {
    static constexpr uint32_t kMaxElements = 3;
    uint8_t stride;
    uint8_t elementCount;
    uint8_t spare[2];
    uint8_t elements[kMaxElements][8];
};
static_assert(sizeof(S_TERRAIN_VERTEX_LAYOUT) == 28);

} // namespace vxgl
