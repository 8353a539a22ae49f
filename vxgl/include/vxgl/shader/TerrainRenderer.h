// The interface through which a terrain's draw routine hands its passes, chunks, materials and
// batches to the shader that draws it. The terrain shaders implement it beside their shader part;
// the defaults change nothing and let every batch be drawn.
#pragma once

#include <cstdint>

class Matrix4;

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
struct S_TERRAIN_BATCH;
struct S_TERRAIN_LAYER;
struct S_TERRAIN_LAYER_EXTRA;
struct S_TERRAIN_MATERIAL;
struct S_TERRAIN_PARAMETERS;

// Terrain pass kinds. The main pass of the blend-map terrain turns, per chunk, into the full
// detail, reduced or morphing kind.
enum TerrainPassKind : int32_t {
    TERRAIN_PASS_MAIN = 0,
    TERRAIN_PASS_PRE_RENDER = 1,
    TERRAIN_PASS_SHADOW_MAP = 2,
    TERRAIN_PASS_COVER_MAIN = 3,
    TERRAIN_PASS_4 = 4,
    TERRAIN_PASS_DEPTH_PREPASS = 5,
    TERRAIN_PASS_FULL_DETAIL = 6,
    TERRAIN_PASS_REDUCED = 7,
    TERRAIN_PASS_MORPH = 8,
};

class ITerrainRenderer {
public:
    virtual ~ITerrainRenderer() = default;
    virtual void reset() {}
    virtual void beginPass(CDX11SynergisticGraphicsContext* context, int32_t passKind, int32_t passIndex) {}
    virtual void setTerrainParameters(const S_TERRAIN_PARAMETERS* parameters) {}
    virtual void setTerrainData(CDX11TexContext* textureSet1, const S_TERRAIN_LAYER* layers,
                                const S_TERRAIN_LAYER_EXTRA* layerExtras) {}
    virtual void setMaterial(const S_TERRAIN_MATERIAL* material, const Matrix4& world, float materialScale) {}
    virtual void setMorphPlane(const float plane[4], int32_t level) {}
    virtual void setBatch(const S_TERRAIN_BATCH* batch, const S_TERRAIN_MATERIAL* material) {}
    // False skips the batch.
    virtual bool beginBatch(CDX11SynergisticGraphicsContext* context, const S_TERRAIN_BATCH* batch,
                            uint32_t position) {
        return true;
    }
    virtual void endBatch(CDX11SynergisticGraphicsContext* context) {}
};

} // namespace vxgl
