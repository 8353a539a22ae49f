// Cluster lists for any decorated material ("ClusterLightList", "ClusterDecalList"): each binds the
// process's cluster buffers to the registers its options name and writes the rows that turn a
// pixel position and depth into a cluster index. Beside them: the process's cluster-decal buffers
// and the packing of decal descriptions into the decal attribute buffer (seven float4 a decal).
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CDX11Buffer;
class CDX11GraphicsDevice;

// ---- the process's decal lists (each setter references the new buffer, then releases the old) ----
void setClusterDecalIndexBuffer(CDX11Buffer* buffer);
void setClusterDecalPositionBuffer(CDX11Buffer* buffer);
void setClusterDecalAttributeBuffer(CDX11Buffer* buffer);
CDX11Buffer* getClusterDecalIndexBuffer();
CDX11Buffer* getClusterDecalPositionBuffer();
CDX11Buffer* getClusterDecalAttributeBuffer();

// ---- decal records ----
inline constexpr uint32_t kDecalRecordBytes = 112;
// A decal as the terrain and effect code describe it (128 bytes).
struct S_DECAL_DESCRIPTION {
    float matrix[16];
    float values[8];
    uint32_t word;
    float extra[3];
    float angles[2];
    float value;
    uint32_t flags;
};
static_assert(sizeof(S_DECAL_DESCRIPTION) == 128);

// Four-float records of count decals (count x 112 bytes, shader views per bindFlags); null for a
// count of 0, a size that does not fit or a refusal.
CDX11Buffer* createDecalAttributeBuffer(CDX11GraphicsDevice* device, uint32_t count, uint32_t bindFlags,
                                        int32_t usage = 0);
// Projector decals: matrix columns, the eight values, the word and three floats, the angles'
// cosines, the value and w (0, or (flags & 15) << 4 as integer bits).
void packDecalRecord(float out[28], const S_DECAL_DESCRIPTION& decal);
void packDecalRecordWithFlags(float out[28], const S_DECAL_DESCRIPTION& decal);
// Blend decals read the description as 32 floats: eight pairs, the word at float 24, the blend
// position t at float 30 and the flags at float 31; w is 1, or (flags & 15) x 16 + 1 as integer bits.
void packBlendDecalRecord(float out[28], const S_DECAL_DESCRIPTION& decal);
void packBlendDecalRecordWithFlags(float out[28], const S_DECAL_DESCRIPTION& decal);
// The blend pair of a position t: (1, 0) at the middle, (1, -2 (t - 0.5)) above it, (2t, 2 (0.5 - t)) below.
void decalBlendPair(float t, float out[2]);

// The rows shared by both lists: (tilesX, tilesX x tilesY) of a viewport, and the depth slicing
// row. Both answer false (nothing to write) for a tile size of 0 or less, fewer than two slices,
// or a depth range that cannot be sliced.
bool computeClusterPitch(int32_t clusterSize, int32_t width, int32_t height, int32_t out[2]);
bool computeClusterDepthParameters(float cameraNear, float cameraFar, bool reversedDepth, int32_t sliceCount,
                                   float clusterNear, float clusterFar, float out[4]);

class CClusterLightListAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kUsageLightLists = 32;
    enum Row : uint32_t { ROW_PITCH = 0, ROW_DEPTH = 1, ROW_FADE = 2, ROW_PARTIAL_P2V = 3 };
    enum Register : uint32_t { INDICES, POSITIONS, ATTRIBUTES, EX_ATTRIBUTES, SPOT_ATTRIBUTES, SPOT_EX_ATTRIBUTES };

    explicit CClusterLightListAccessory(const S_SHADER_ACCESSORY_RECORD* record);
    ~CClusterLightListAccessory() override { m_texture.drop(); }

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool begin(CShader* shader) override;
    void end(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    void setBindToCompute(bool on) { m_bindToCompute = on; }
    int32_t getRegister(Register r) const { return m_registers[r]; }
    int32_t getClusterSize() const { return m_clusterSize; }
    int32_t getClusterZNum() const { return m_clusterZNum; }
    bool hasProjectionRow() const { return m_projType; }
    bool hasFade() const { return m_fadeOut; }

private:
    int stage() const { return m_bindToCompute ? 5 : 4; }

    S_PARAM_SET_DESC m_declaration{};
    int32_t m_registers[6] = {-1, -1, -1, -1, -1, -1};
    int32_t m_clusterSize = 0;
    int32_t m_clusterZNum = 0;
    bool m_projType = false;
    bool m_fadeOut = false;
    bool m_bindToCompute = false;
    // What begin bound, for end: the registers and the compute register of the list texture.
    uint32_t m_boundMask = 0;
    int32_t m_boundTextureRegister = -1;
    S_ACCESSORY_TEXTURE m_texture;
};

void setClusterLightBindToCompute(CClusterLightListAccessory* accessory, bool on);

class CClusterLightListAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CClusterLightListAccessoryCreator() : CShaderAccessoryCreator("ClusterLightList") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CClusterLightListAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

void registerClusterLightListAccessoryCreator();

class CClusterDecalListAccessory final : public CShaderAccessory {
public:
    enum Row : uint32_t { ROW_PITCH = 0, ROW_DEPTH = 1 };

    explicit CClusterDecalListAccessory(const S_SHADER_ACCESSORY_RECORD* record);
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool begin(CShader* shader) override;
    void end(CShader* shader) override;

    int32_t getRegister(uint32_t i) const { return i < 3 ? m_registers[i] : -1; }

private:
    S_PARAM_SET_DESC m_declaration{};
    int32_t m_registers[3] = {-1, -1, -1};
    int32_t m_clusterSize = 0;
    int32_t m_clusterZNum = 0;
};

class CClusterDecalListAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CClusterDecalListAccessoryCreator() : CShaderAccessoryCreator("ClusterDecalList") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CClusterDecalListAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

void registerClusterDecalListAccessoryCreator();

} // namespace vxgl
