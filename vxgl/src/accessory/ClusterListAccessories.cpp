// The cluster light and decal list accessories, the decal buffers and the decal record packers.
#include "vxgl/accessory/ClusterListAccessories.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {

// Rows are addressed as firstRow plus the ROW_ constants, so the order here must follow them.
// vPartialP2V is last so that a count of 3 simply leaves it out.
const S_PARAM_ROW_DESC kLightListRows[] = {
    {"nClstPtch", kRowPixel, PARAM_TYPE_INT, 2, 0},
    {"vClstZPrm", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"vFadeDist", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"vPartialP2V", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
};

const S_PARAM_ROW_DESC kDecalListRows[] = {
    {"nDecalClstPtch", kRowPixel, PARAM_TYPE_INT, 2, 0},
    {"vDecalClstZPrm", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
};

constexpr int kPixelStage = 4;

// Shared by all decal list accessories. The setters fill these slots and begin reads them afresh,
// so a replaced buffer is picked up at the next begin.
CDX11Buffer* g_decalIndex = nullptr;
CDX11Buffer* g_decalPosition = nullptr;
CDX11Buffer* g_decalAttribute = nullptr;

void exchangeDecalBuffer(CDX11Buffer*& slot, CDX11Buffer* buffer) {
    replaceReference(slot, buffer);
}

// Keeps the bit pattern rather than the value: the integer 16 becomes a tiny float, not 16.0. The
// reader has to take the bits back as an integer.
float bitsAsFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

// The pitch and slicing rows of either list from the shader's viewport and camera.
void writeClusterRows(CShader* shader, CShaderParamBlock* table, uint32_t pitchRow, uint32_t depthRow,
                      int32_t clusterSize, int32_t sliceCount, float clusterNear, float clusterFar) {
    // The tile counts follow the current viewport, so it has to be set before begin. With no
    // context, or a cluster size of 0, the pitch row keeps its previous value; the depth row does
    // likewise without a camera or with a bad range.
    if (CDX11SynergisticGraphicsContext* context = shader->getContext()) {
        const S_VIEWPORT viewport = context->getViewport();
        int32_t pitch[2];
        if (computeClusterPitch(clusterSize, viewport.width, viewport.height, pitch))
            table->setIntArray(pitchRow, 0, 2, pitch);
    }
    if (const S_CAMERA* camera = accessoryCamera(shader)) {
        float depth[4];
        if (computeClusterDepthParameters(camera->nearPlane, camera->farPlane,
                                          (camera->flags & S_CAMERA::kReversedDepth) != 0, sliceCount, clusterNear,
                                          clusterFar, depth))
            table->setVector4(depthRow, depth);
    }
}

} // namespace

// ---- decal buffers ----

void setClusterDecalIndexBuffer(CDX11Buffer* buffer) { exchangeDecalBuffer(g_decalIndex, buffer); }
void setClusterDecalPositionBuffer(CDX11Buffer* buffer) { exchangeDecalBuffer(g_decalPosition, buffer); }
void setClusterDecalAttributeBuffer(CDX11Buffer* buffer) { exchangeDecalBuffer(g_decalAttribute, buffer); }
CDX11Buffer* getClusterDecalIndexBuffer() { return g_decalIndex; }
CDX11Buffer* getClusterDecalPositionBuffer() { return g_decalPosition; }
CDX11Buffer* getClusterDecalAttributeBuffer() { return g_decalAttribute; }

CDX11Buffer* createDecalAttributeBuffer(CDX11GraphicsDevice* device, uint32_t count, uint32_t bindFlags,
                                        int32_t usage) {
    // The product is formed in 64 bits so that a large count is caught by the limit test instead
    // of wrapping to a small size. After the test the cast to 32 bits loses nothing.
    const uint64_t bytes = uint64_t(count) * kDecalRecordBytes;
    if (device == nullptr || count == 0 || bytes > UINT32_MAX)
        return nullptr;
    return device->createTypedBuffer(nullptr, uint32_t(bytes), 0, usage, bindFlags, false);
}

// Maps t to two weights: 0 gives (0, 1), 0.25 gives (0.5, 0.5), 0.5 gives (1, 0), 0.75 gives (1,
// -0.5) and 1 gives (1, -1). A narrow band around 0.5 yields exactly (1, 0), free of rounding
// residue. Values outside 0 to 1 are not clamped.
void decalBlendPair(float t, float out[2]) {
    if (t >= 0.4999881f && t <= 0.5000119f) {
        out[0] = 1.0f;
        out[1] = 0.0f;
    } else if (t > 0.5f) {
        out[0] = 1.0f;
        out[1] = -2.0f * (t - 0.5f);
    } else {
        out[0] = 2.0f * t;
        out[1] = 2.0f * (0.5f - t);
    }
}

namespace {

// Fills 28 floats: 0 to 11 the matrix, 12 to 19 the values, 20 the word's bits, 21 to 23 the
// extras, 24 and 25 the cosines of the two angles, 26 the single value and 27 the caller's w. The
// matrix is stored by columns, so out[0..3] takes entries 0, 4, 8 and 12, and its fourth column is
// dropped.
void packProjector(float out[28], const S_DECAL_DESCRIPTION& decal, float w) {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r)
            out[4 * c + r] = decal.matrix[4 * r + c];
    }
    std::copy_n(decal.values, 8, out + 12);
    out[20] = bitsAsFloat(decal.word);
    std::copy_n(decal.extra, 3, out + 21);
    out[24] = fastCos(decal.angles[0]);
    out[25] = fastCos(decal.angles[1]);
    out[26] = decal.value;
    out[27] = w;
}

void packBlend(float out[28], const S_DECAL_DESCRIPTION& decal, float w) {
    float d[32];
    // Reads the description as 32 plain floats, so every index below depends on the member order
    // and size of S_DECAL_DESCRIPTION. Adding or moving a member there means revising these
    // indices.
    std::memcpy(d, &decal, sizeof d);
    // Takes every second float of the first sixteen: d[0], d[2] and so on to d[14]. Of the odd
    // ones only d[1] is kept, in out[8].
    for (int i = 0; i < 8; ++i)
        out[i] = d[2 * i];
    out[8] = d[1];
    out[9] = d[24];
    decalBlendPair(d[30], out + 10);
    // Slots 12 to 19 hold the eight floats from d[16] on. Slot 20 is the plain number 1.0 here,
    // where packProjector stores integer bits.
    std::copy_n(d + 16, 8, out + 12);
    out[20] = 1.0f;
    out[21] = d[25];
    out[22] = 1.0f;
    out[23] = d[26];
    out[24] = fastCos(d[27]);
    out[25] = fastCos(d[28]);
    out[26] = d[29];
    out[27] = w;
}

} // namespace

void packDecalRecord(float out[28], const S_DECAL_DESCRIPTION& decal) { packProjector(out, decal, 0.0f); }

void packDecalRecordWithFlags(float out[28], const S_DECAL_DESCRIPTION& decal) {
    // The low four flag bits move up by four, leaving the lowest four bits of the word at 0. Flags
    // 5 store the integer 80.
    packProjector(out, decal, bitsAsFloat((decal.flags & 15u) << 4));
}

// The last float is the number 1.0 here, whereas the version with flags stores an integer's bits
// in that slot.
void packBlendDecalRecord(float out[28], const S_DECAL_DESCRIPTION& decal) { packBlend(out, decal, 1.0f); }

void packBlendDecalRecordWithFlags(float out[28], const S_DECAL_DESCRIPTION& decal) {
    // Same flag position as in packDecalRecordWithFlags, but with the lowest bit set, which tells
    // the two kinds apart. Flags 5 store 81 instead of 80.
    packBlend(out, decal, bitsAsFloat((decal.flags & 15u) * 16u + 1u));
}

// ---- shared rows ----

bool computeClusterPitch(int32_t clusterSize, int32_t width, int32_t height, int32_t out[2]) {
    if (clusterSize <= 0 || width < 0 || height < 0)
        return false;
    const int32_t tilesX = (width + clusterSize - 1) / clusterSize;
    const int32_t tilesY = (height + clusterSize - 1) / clusterSize;
    out[0] = tilesX;
    out[1] = tilesX * tilesY;
    return true;
}

bool computeClusterDepthParameters(float cameraNear, float cameraFar, bool reversedDepth, int32_t sliceCount,
                                   float clusterNear, float clusterFar, float out[4]) {
    // Each test protects a step below: one slice would make the scale 0, the logarithms need
    // positive input, and equal distances would divide by zero.
    if (sliceCount < 2 || clusterNear <= 0.0f || clusterFar <= 0.0f || clusterNear == clusterFar)
        return false;
    // e is the distance at stored depth 0 and f the one at depth 1, so reversed depth swaps them.
    // Then depth * out[0] + out[1] is 1 / distance: with e = 1 and f = 100 the pair is (-0.99, 1),
    // and depth 1 gives 0.01.
    const float e = reversedDepth ? cameraFar : cameraNear;
    const float f = reversedDepth ? cameraNear : cameraFar;
    const float logNear = clusterLog2(clusterNear);
    // Chosen so that out[2] * log2(1 / distance) + out[3] is 1 at clusterNear and sliceCount at
    // clusterFar. For 1 to 1024 with 11 slices out[2] is -1 and out[3] is 1, so distance 1024
    // gives 11.
    const float z = float(sliceCount - 1) / (logNear - clusterLog2(clusterFar));
    out[0] = (e - f) / (f * e);
    out[1] = 1.0f / e;
    out[2] = z;
    out[3] = 1.0f + z * logNear;
    return true;
}

// ---- light list ----

CClusterLightListAccessory::CClusterLightListAccessory(const S_SHADER_ACCESSORY_RECORD* record) {
    // A bit mask with both groups on by default: bit 0 asks for the position and attribute lists,
    // bit 1 for the spot lists. The index list serves either group. A slot of -1 means the buffer
    // is not bound.
    const int32_t target = accessoryOption(record, "Target", 3);
    if ((target & 3) != 0)
        m_registers[INDICES] = accessoryOption(record, "IndicesSlot", -1);
    if ((target & 1) != 0) {
        m_registers[POSITIONS] = accessoryOption(record, "PositionsSlot", -1);
        m_registers[ATTRIBUTES] = accessoryOption(record, "AttributesSlot", -1);
        m_registers[EX_ATTRIBUTES] = accessoryOption(record, "ExAttributesSlot", -1);
    }
    if ((target & 2) != 0) {
        m_registers[SPOT_ATTRIBUTES] = accessoryOption(record, "SptAttributesSlot", -1);
        m_registers[SPOT_EX_ATTRIBUTES] = accessoryOption(record, "SptExAttributesSlot", -1);
    }
    m_clusterSize = accessoryOption(record, "ClusterSize", 0);
    m_clusterZNum = accessoryOption(record, "ClusterZNum", 0);
    m_fadeOut = accessoryOption(record, "FadeOut", 0) != 0;
    m_projType = accessoryOption(record, "ProjType", 0) != 0;
}

const S_PARAM_SET_DESC* CClusterLightListAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    // The count has to equal what the creator's getParameterSize returns for the same "ProjType"
    // option.
    return chainRows(m_declaration, chain, m_projType ? 4 : 3, kLightListRows);
}

bool CClusterLightListAccessory::begin(CShader* shader) {
    if (shader == nullptr)
        return true;
    CDX11SynergisticGraphicsContext* context = shader->getContext();
    // Forgets the previous pass first, so end undoes only what this call binds.
    m_boundMask = 0;
    m_boundTextureRegister = -1;
    if (context != nullptr && m_registers[INDICES] >= 0) {
        CDX11Buffer* buffers[6] = {getClusterLightIndexBuffer(),   getClusterLightPositionBuffer(),
                                   getClusterLightAttributeBuffer(), getClusterLightExAttributeBuffer(),
                                   getClusterSpotAttributeBuffer(), getClusterSpotExAttributeBuffer()};
        // The index list is the gate for everything, and attribute lists follow their position or
        // spot list: without a PositionsSlot, AttributesSlot has no effect. The order matches the
        // buffers array and the register constants.
        bool bind[6] = {true, m_registers[POSITIONS] >= 0, false, false, m_registers[SPOT_ATTRIBUTES] >= 0, false};
        bind[ATTRIBUTES] = bind[POSITIONS] && m_registers[ATTRIBUTES] >= 0;
        bind[EX_ATTRIBUTES] = bind[POSITIONS] && m_registers[EX_ATTRIBUTES] >= 0;
        bind[SPOT_EX_ATTRIBUTES] = bind[SPOT_ATTRIBUTES] && m_registers[SPOT_EX_ATTRIBUTES] >= 0;
        for (uint32_t i = 0; i < 6; ++i) {
            if (!bind[i])
                continue;
            // A buffer that has not been set is still bound as null and recorded in the mask,
            // which clears whatever the register held before.
            context->setShaderResourceBuffer(stage(), uint32_t(m_registers[i]), buffers[i]);
            m_boundMask |= 1u << i;
        }
    }
    // In compute mode the light list texture is bound here, at the first slot entry that carries
    // its usage code. The register is remembered so that end can clear it without searching again.
    if (context != nullptr && m_bindToCompute) {
        if (const S_TEXTURE_SLOT_BLOCK* slots = shader->getTextureBlock()) {
            for (uint32_t i = 0; i < slots->entryCount; ++i) {
                const S_TEXTURE_SLOT_ENTRY& entry = slots->entries()[i];
                if (entry.firstCode == int16_t(kUsageLightLists) && entry.slot >= 0) {
                    context->setTexture(5, uint32_t(entry.slot), m_texture.binding);
                    m_boundTextureRegister = entry.slot;
                    break;
                }
            }
        }
    }
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return true;
    const uint32_t f = m_declaration.firstRow;
    float clusterNear = 0.0f;
    float clusterFar = 0.0f;
    getClusterLightDepthRange(&clusterNear, &clusterFar);
    writeClusterRows(shader, table, f + ROW_PITCH, f + ROW_DEPTH, m_clusterSize, m_clusterZNum, clusterNear,
                     clusterFar);
    const S_CAMERA* camera = accessoryCamera(shader);
    // Only rows and columns 2 and 3 of the inverse projection are kept, the part that deals with
    // depth and w. If the projection cannot be inverted, the row keeps its old value.
    if (m_projType && camera != nullptr) {
        Matrix4 inverse;
        if (Matrix4::inverse(&inverse, camera->projection)) {
            const float partial[4] = {inverse.at(2, 2), inverse.at(2, 3), inverse.at(3, 2), inverse.at(3, 3)};
            table->setVector4(f + ROW_PARTIAL_P2V, partial);
        }
    }
    // Stores the negated start and end of the fade. A far distance of 100 and a fade of 20 give
    // (-80, -100); a fade longer than the range is held at a start of 0.
    if (m_fadeOut)
        table->setFloat2(f + ROW_FADE, -std::max(0.0f, clusterFar - getClusterLightFadeDistance()), -clusterFar);
    return true;
}

// Unbinds by the mask from begin, so registers this accessory did not touch are left alone.
// stage() must return the same stage as it did in begin. Resetting the mask makes a second end
// harmless.
void CClusterLightListAccessory::end(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = shader != nullptr ? shader->getContext() : nullptr;
    if (context == nullptr)
        return;
    for (uint32_t i = 0; i < 6; ++i) {
        if ((m_boundMask & (1u << i)) != 0)
            context->setShaderResourceBuffer(stage(), uint32_t(m_registers[i]), nullptr);
    }
    if (m_boundTextureRegister >= 0)
        context->setTexture(5, uint32_t(m_boundTextureRegister), nullptr);
    m_boundMask = 0;
    m_boundTextureRegister = -1;
}

// Pixel mode only: the texture goes through the shader's own texture entry. In compute mode begin
// has bound it already.
void CClusterLightListAccessory::applyTextures(CShader* shader) {
    if (m_bindToCompute)
        return;
    const int32_t entry = usageEntry(shader, kUsageLightLists);
    if (entry >= 0)
        shader->setPixelTextureEntry(uint32_t(entry), m_texture.binding);
}

// Keeps the texture for later use by begin or applyTextures; other kinds are ignored.
void CClusterLightListAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture,
                                            CShader*) {
    if (kind == int32_t(kUsageLightLists))
        m_texture.take(texture, binding);
}

// Moves the texture binding from applyTextures to begin, so set it before begin runs. A null
// accessory is ignored.
void setClusterLightBindToCompute(CClusterLightListAccessory* accessory, bool on) {
    if (accessory != nullptr)
        accessory->setBindToCompute(on);
}

uint32_t CClusterLightListAccessoryCreator::getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const {
    return accessoryOption(record, "ProjType", 0) != 0 ? 4 : 3;
}

// Builds in the caller's memory and fails only when that is null, since absent options fall back
// to defaults.
CShaderAccessory* CClusterLightListAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                               const CShaderFile*) {
    return memory != nullptr ? new (memory) CClusterLightListAccessory(record) : nullptr;
}

void registerClusterLightListAccessoryCreator() {
    static CClusterLightListAccessoryCreator creator;
    (void)creator;
}

// ---- decal list ----

CClusterDecalListAccessory::CClusterDecalListAccessory(const S_SHADER_ACCESSORY_RECORD* record) {
    // The three slots are independent of each other, unlike in the light list; -1 leaves a buffer
    // unbound.
    m_registers[0] = accessoryOption(record, "IndicesSlot", -1);
    m_registers[1] = accessoryOption(record, "PositionsSlot", -1);
    m_registers[2] = accessoryOption(record, "AttributesSlot", -1);
    m_clusterSize = accessoryOption(record, "ClusterSize", 0);
    m_clusterZNum = accessoryOption(record, "ClusterZNum", 0);
}

const S_PARAM_SET_DESC* CClusterDecalListAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 2, kDecalListRows);
}

bool CClusterDecalListAccessory::begin(CShader* shader) {
    if (shader == nullptr)
        return true;
    // No mask is kept, because the registers alone decide what is bound and they are set only in
    // the constructor here. end can therefore clear the same registers by the same test.
    if (CDX11SynergisticGraphicsContext* context = shader->getContext()) {
        CDX11Buffer* buffers[3] = {g_decalIndex, g_decalPosition, g_decalAttribute};
        for (uint32_t i = 0; i < 3; ++i) {
            if (m_registers[i] >= 0)
                context->setShaderResourceBuffer(kPixelStage, uint32_t(m_registers[i]), buffers[i]);
        }
    }
    // The rows are written even when no buffer slot is given, from the decal depth range rather
    // than that of the lights.
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        float clusterNear = 0.0f;
        float clusterFar = 0.0f;
        getClusterDecalDepthRange(&clusterNear, &clusterFar);
        writeClusterRows(shader, table, m_declaration.firstRow + ROW_PITCH, m_declaration.firstRow + ROW_DEPTH,
                         m_clusterSize, m_clusterZNum, clusterNear, clusterFar);
    }
    return true;
}

void CClusterDecalListAccessory::end(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = shader != nullptr ? shader->getContext() : nullptr;
    if (context == nullptr)
        return;
    for (uint32_t i = 0; i < 3; ++i) {
        if (m_registers[i] >= 0)
            context->setShaderResourceBuffer(kPixelStage, uint32_t(m_registers[i]), nullptr);
    }
}

CShaderAccessory* CClusterDecalListAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                               const CShaderFile*) {
    return memory != nullptr ? new (memory) CClusterDecalListAccessory(record) : nullptr;
}

void registerClusterDecalListAccessoryCreator() {
    static CClusterDecalListAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
