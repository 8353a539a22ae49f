// The records of a shader file's six state tables (the axes its programs vary along) and the
// scoring scans that pick the record of a table that best fits what a draw has. The scores are
// part of the file contract: the tools that write shader files rely on the same preferences.
#pragma once

#include <cstdint>

namespace vxgl {

// State table 0: word 0 flags, 1-4 light counts (directional, point, spot, hemisphere), 5 main
// light kind, 6 fog mode, 7 fog variant, 8 shadow flags, 9 shadow kind, 10 a further shadow code.
struct S_LIGHT_CONFIGURATION {
    int32_t words[12];
};
struct S_SKINNING_RECORD {
    uint32_t flags;
    uint32_t influences;
    uint32_t bones;
    uint32_t capacity;
};
struct S_VERTEX_FORMAT_RECORD {
    uint32_t flags;
    uint32_t mask;
};
struct S_TEXTURE_LAYOUT_RECORD {
    uint32_t flags;
    uint32_t stageCount;
    uint16_t pairs[8][2];
};
static_assert(sizeof(S_LIGHT_CONFIGURATION) == 48 && sizeof(S_SKINNING_RECORD) == 16 &&
              sizeof(S_VERTEX_FORMAT_RECORD) == 8 && sizeof(S_TEXTURE_LAYOUT_RECORD) == 40);

// Each scan answers the index of the best record (-1 for an empty table) and whether it fits.
int32_t findLightConfiguration(const S_LIGHT_CONFIGURATION* records, uint32_t count,
                               const S_LIGHT_CONFIGURATION& key, bool* exact);
int32_t findFeatureMask(const uint32_t* records, uint32_t count, uint32_t key, bool* exact);
int32_t findSkinning(const S_SKINNING_RECORD* records, uint32_t count, const S_SKINNING_RECORD& key,
                     bool* exact);
int32_t findVertexFormat(const S_VERTEX_FORMAT_RECORD* records, uint32_t count,
                         const S_VERTEX_FORMAT_RECORD& key, bool* exact);
int32_t findTextureLayout(const S_TEXTURE_LAYOUT_RECORD* records, uint32_t count,
                          const S_TEXTURE_LAYOUT_RECORD& key, bool* exact);
int32_t findThreeByteCode(const uint32_t* records, uint32_t count, uint32_t key, bool* exact);

// Shadow textures of a light configuration's shadow kind (word 9): 1 up to 12, then 2, 3, 4.
uint32_t getShadowTextureCount(int32_t shadowKind);

} // namespace vxgl
