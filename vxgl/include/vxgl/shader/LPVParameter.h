// The process-wide light-propagation parameters: cascade matrices, grid size, diffuse and blend
// values, the merge values and the volume textures. The light-propagation passes write them; the
// light-propagation accessory binds the volume and writes the shared table from them.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

// The rows of the shared light-propagation table, read by the vertex, pixel and compute programs
// of shaders with the light-propagation accessory.
inline constexpr S_PARAM_ROW_DESC kLPVParameterRows[12] = {
    {"mTrsW2LPV", 0x23, PARAM_TYPE_FLOAT4X4, 4, 0},
    {"mTrsW2LPVSR", 0x23, PARAM_TYPE_FLOAT4X4, 4, 0},
    {"nLPV3DWidth", 0x23, PARAM_TYPE_INT, 0, 0},
    {"nLPV3DHeight", 0x23, PARAM_TYPE_INT, 0, 0},
    {"nLPV3DDepth", 0x23, PARAM_TYPE_INT, 0, 0},
    {"fDiffuseScale", 0x23, PARAM_TYPE_FLOAT, 0, 0},
    {"bUseDiffuseInterreflection", 0x23, PARAM_TYPE_BOOL, 0, 0},
    {"nNumCascadeLevels", 0x23, PARAM_TYPE_INT, 0, 0},
    {"fSHBlendRegion", 0x23, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmdLerpParam", 0x23, PARAM_TYPE_FLOAT3, 0, 0},
    {"bViewGIOnly", 0x23, PARAM_TYPE_BOOL, 0, 0},
    {"fNormalDir", 0x23, PARAM_TYPE_FLOAT, 0, 0},
};

class CShaderParamBlock;
class IMemoryAllocator;
struct S_TEXTURE_DATA;

class CLPVParameter final : public CResource {
public:
    static constexpr uint32_t kCascades = 4;
    // Rows of the shared table.
    enum Row : uint32_t {
        ROW_MATRICES = 0,
        ROW_MATRICES_SR = 1,
        ROW_WIDTH = 2,
        ROW_HEIGHT = 3,
        ROW_DEPTH = 4,
        ROW_DIFFUSE_SCALE = 5,
        ROW_INTERREFLECTION = 6,
        ROW_CASCADE_LEVELS = 7,
        ROW_BLEND_REGION = 8,
        ROW_MERGE = 9,
        ROW_VIEW_GI_ONLY = 10,
        ROW_NORMAL_DIRECTION = 11,
    };

    // Makes the object with its defaults (reference count 1), creates the shared table when it
    // does not exist and writes every row from the defaults; null when allocation fails.
    static CLPVParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // Cascade indices outside 0-3 are ignored.
    void setCascadeMatrices(int32_t cascade, const float* first, const float* second);
    void setGridSize(int32_t width, int32_t height, int32_t depth);
    void setDiffuseScale(float scale) { m_diffuseScale = scale; }
    float getDiffuseScale() const { return m_diffuseScale; }
    void setDiffuseInterreflection(uint8_t on) { m_interreflection = on; }
    void setViewGIOnly(uint8_t on) { m_viewGIOnly = on; }
    void setComputeMode(uint8_t on) { m_computeMode = on; }
    void setBlendRegion(float value);
    void setBlendRegion4(const float values[4]);
    void setCascadeLevelCount(int32_t count) { m_cascadeLevels = count; }
    void setNormalDirection(float value) { m_normalDirection = value; }
    void setMergeMode(int32_t mode) { m_mergeMode = mode; }
    void setMergeRange(int32_t n, float start, float end, float weight);
    void setVolumeTexture(CResource* owner, S_TEXTURE_DATA* record);
    void setSecondVolumeTexture(CResource* owner, S_TEXTURE_DATA* record);
    void setTextureBinding(const S_TEXTURE_DATA* record) { m_binding = record; }

    const S_TEXTURE_DATA* getTextureBinding() const { return m_binding; }
    bool isComputeMode() const { return m_computeMode != 0; }
    int32_t getCascadeLevelCount() const { return m_cascadeLevels; }
    int32_t getGridWidth() const { return m_width; }
    int32_t getGridHeight() const { return m_height; }
    int32_t getGridDepth() const { return m_depth; }
    int32_t getMergeMode() const { return m_mergeMode; }
    const float* getMergeValues() const { return m_merge; }
    void setThirdMergeValue(float value) { m_merge[2] = value; }
    const float* getBlendRegion() const { return m_blendRegion; }
    const float* getCascadeMatrix(bool second, uint32_t cascade) const {
        return (second ? m_matricesSR : m_matrices)[cascade & 3];
    }
    // Writes the shared table's rows from the values (rows 0 and 1 by marking them).
    void writeRows();
    static bool usesMergeValues(int32_t mode) { return mode == -1 || mode == 1 || mode == 2; }

    static CShaderParamBlock* getSharedTable(IMemoryAllocator* allocator);
    static CShaderParamBlock* peekSharedTable();

private:
    CLPVParameter() = default;
    ~CLPVParameter() override;
    void exchangeTexture(CResource*& slot, CResource* owner, S_TEXTURE_DATA* record);

    float m_matrices[kCascades][16];
    float m_matricesSR[kCascades][16];
    CResource* m_volume = nullptr;
    CResource* m_secondVolume = nullptr;
    const S_TEXTURE_DATA* m_binding = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
    float m_diffuseScale = 1.0f;
    int32_t m_interreflection = 0;
    int32_t m_viewGIOnly = 0;
    int32_t m_computeMode = 0;
    float m_blendRegion[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    int32_t m_cascadeLevels = 0;
    int32_t m_mergeMode = 0;
    float m_merge[3] = {};
    float m_normalDirection = -1.0f;
    IMemoryAllocator* m_allocator = nullptr;
};

// The process-wide object made by the accessory start-up (null before). Installing takes a
// reference on the new object and releases the one installed before.
CLPVParameter* getLPVParameter();
void setLPVParameter(CLPVParameter* parameter);

} // namespace vxgl
