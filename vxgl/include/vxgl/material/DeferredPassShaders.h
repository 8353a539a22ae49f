// Shaders of single steps of the deferred frame rather than of materials: the indirect-light write
// over the G-buffer, the scene voxeliser of the light propagation volumes and the debug view of
// the clustered light counts.
#pragma once

#include <cstdint>

#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11Buffer;
class CDX11Texture;

// The indirect-light write: seven G-buffer inputs (usage kinds 128 to 134) and the indirect
// texture (kind 8), with the matrices that rebuild positions from depth. Own rows behind the
// standard shader's: 6 "mP2W", 7 "mV2W", 8 "vAmdLerpParam". Byte 0 of its parameter set is the
// indirect mode, word 1 the ambient merge mode.
class CWriteIndirectPassShader : public CPhysicallyBasedStandardShader {
public:
    static constexpr uint32_t kInputs = 7;
    static constexpr uint32_t kUsageFirstInput = 128;
    static constexpr uint32_t kUsageIndirect = 8;
    enum Row : uint32_t { ROW_PROJECTION_TO_WORLD = 6, ROW_VIEW_TO_WORLD = 7, ROW_AMBIENT_LERP = 8 };
    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CWriteIndirectPassShader() override;

    // Input index (0..6) through the texture's binding; null clears it.
    void setGBufferTexture(CDX11Texture* texture, uint32_t index);
    void setIndirectTexture(CDX11Texture* texture);
    // Only while the file's sets are at most 8 bytes long.
    void setIndirectMode(uint8_t value);
    // Only while the file's sets are exactly 8 bytes long: word 1 = mode and "vAmdLerpParam" from
    // the fade range (its span at least 1.1920929e-5) and the rate kept to [0, 1].
    void setAmbientMerge(int32_t mode, float start, float end, float rate);

    const S_TEXTURE_DATA* getInputBinding(uint32_t n) const { return n < kInputs ? m_bindings[n] : nullptr; }
    const S_TEXTURE_DATA* getIndirectBinding() const { return m_indirectBinding; }
    const float* getAmbientLerp() const { return m_ambientLerp; }

    void apply() override;
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    CResource* m_inputs[kInputs] = {};
    const S_TEXTURE_DATA* m_bindings[kInputs] = {};
    CResource* m_indirect = nullptr;
    const S_TEXTURE_DATA* m_indirectBinding = nullptr;
    float m_projectionToWorld[16] = {};
    float m_viewToWorld[16] = {};
    float m_ambientLerp[2] = {};
};

// Scene voxelisation: three grid projections (one per axis), the texel size and resolution of the
// grid, the world-to-voxel matrix and the voxel buffer the output stage writes through unordered
// view 1. Rows: 0 "gridW2P" (three matrices), 1 "texel_size", 2 "voxel_res" (three integers),
// 3 "w2vox".
class CVoxelizeShader : public CShader {
public:
    static constexpr uint32_t kVoxelView = 1;
    enum Row : uint32_t { ROW_GRID = 0, ROW_TEXEL_SIZE = 1, ROW_RESOLUTION = 2, ROW_WORLD_TO_VOXEL = 3 };
    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CVoxelizeShader() override;

    void setGridMatrices(const float* m0, const float* m1, const float* m2);
    // The buffer (a reference kept) and the grid's resolution.
    void setVoxelBuffer(CDX11Buffer* buffer, int32_t x, int32_t y, int32_t z);
    void setWorldToVoxel(const float* matrix);
    void setTexelSize(float size) { m_texelSize = size; }

    const float* getGridMatrices() const { return m_grid; }
    const int32_t* getResolution() const { return m_resolution; }
    float getTexelSize() const { return m_texelSize; }
    CDX11Buffer* getVoxelBuffer() const { return m_buffer; }

    bool begin() override;
    void apply() override;
    void clearPass2() override;
    bool prepareTextureSlots() override;
    // The voxeliser draws the scene's own geometry; no slots of its own.
    void registerTextureSlots(S_TEXTURE_REGISTER_MAP&) override {}

private:
    float m_grid[48] = {};
    float m_worldToVoxel[16] = {};
    float m_texelSize = 0.0f;
    int32_t m_resolution[4] = {};
    CDX11Buffer* m_buffer = nullptr;
};

// The debug view of the clustered light counts: colours for empty, least and most lit clusters,
// the count that maps to the most lit colour, the cluster grid of the viewport and the slice shown.
class CDebugClusterLightCountShader : public CShader {
public:
    enum Row : uint32_t {
        ROW_EMPTY_COLOR = 0,
        ROW_MIN_COLOR = 1,
        ROW_MAX_COLOR = 2,
        ROW_LIT_CEILING = 3,
        ROW_CLUSTER_COUNT = 4,
        ROW_CLUSTER_INDEX_Z = 5,
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CDebugClusterLightCountShader() override;

    void setLightCountBuffer(CDX11Buffer* buffer);
    CDX11Buffer* getLightCountBuffer() const { return m_buffer; }

    void setEmptyColor(const float* rgba) { setColorRow(ROW_EMPTY_COLOR, rgba); }
    void setMinColor(const float* rgba) { setColorRow(ROW_MIN_COLOR, rgba); }
    void setMaxColor(const float* rgba) { setColorRow(ROW_MAX_COLOR, rgba); }
    void setLitCountCeiling(int32_t count);
    void setClusterIndexZ(int32_t z);
    const float* getEmptyColor() const { return m_colors[0]; }
    const float* getMinColor() const { return m_colors[1]; }
    const float* getMaxColor() const { return m_colors[2]; }
    int32_t getLitCountCeiling() const { return m_litCeiling; }
    int32_t getClusterIndexZ() const { return m_indexZ; }
    const int32_t* getClusterCount() const { return m_clusterCount; }
    // Words 0 to 4 of the live set (each where the file's sets hold it).
    void setParameterSetWord(uint32_t index, int32_t value) {
        if (index < 5)
            writeLiveParameterSetWord(index, value);
    }

    void apply() override;
    void end() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    void setColorRow(uint32_t row, const float* rgba);

    CDX11Buffer* m_buffer = nullptr;
    int32_t m_tileSize = 64;
    uint32_t m_bufferSlot = 0;
    float m_colors[3][4] = {};
    int32_t m_litCeiling = 0;
    int32_t m_indexZ = 0;
    int32_t m_clusterCount[2] = {};
};

} // namespace vxgl
