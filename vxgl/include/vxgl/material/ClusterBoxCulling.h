// The oriented-box twin of the cluster light culling shader: a compute shader that sorts a list of
// boxes (decal or volume boxes) into the screen clusters. Pass 0 culls the boxes against the camera
// frustum into a compact list in one group; pass 1 runs one group per cluster tile and slice and
// writes each cluster's box indices. Also here: the 48-byte box record and its packing, and the
// buffers the passes read and write. Tiles, slice distances and frustum planes are the light
// culling shader's.
//
// The shader's variant words (eleven, all compared): 0 tile size in pixels, 1 slice count, 3 box
// pre-pass, 4 extra buffer in use, 5 three header elements per cluster instead of two, 8 third
// buffer in use (sets longer than 32 bytes), 9 fourth buffer in use (sets longer than 36 bytes).
#pragma once

#include <cstdint>

#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"

class Quaternion;

namespace vxgl {

class CDX11Buffer;
class CDX11GraphicsDevice;

// ---- box records (three float4 each) ----
inline constexpr uint32_t kClusterBoxFloats = 12;
// Transform form: (hx a0, px), (hy a1, py), (hz a2, pz); a0..a2 the rotation's rows, h half the
// size, p the centre.
void packBoxTransform(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size, const Matrix4& rotation);
void packBoxTransformFromQuaternion(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size,
                                    const Quaternion& rotation);
// Compact form: (p, r), (hx a0, hz / (hx hy)), (hy a1, 0) with r the half diagonal; the third
// scaled axis is cross(hx a0, hy a1) times that factor. A zero half size stores factor 0.
void packBoxCompact(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size, const Matrix4& rotation);
void packBoxCompactFromQuaternion(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size,
                                  const Quaternion& rotation);
// form 0 transform, 1 compact; another form writes nothing.
void packBox(int form, float* boxes, uint32_t i, const Vector3& centre, const Vector3& size, const Matrix4& rotation);
void packBoxFromQuaternion(int form, float* boxes, uint32_t i, const Vector3& centre, const Vector3& size,
                           const Quaternion& rotation);

// ---- buffers (default usage; bindFlags 8 shader resource, 0x80 unordered access) ----
// ceil(bits / 32) R32_UINT words.
CDX11Buffer* createBoxMaskBuffer(CDX11GraphicsDevice* device, uint32_t bits, uint32_t bindFlags);
// count records of R32G32B32A32_FLOAT.
CDX11Buffer* createBoxBuffer(CDX11GraphicsDevice* device, uint32_t count, uint32_t bindFlags);
// One R32_UINT starting at 0, with both views.
CDX11Buffer* createBoxCounterBuffer(CDX11GraphicsDevice* device);
// pool + tilesX x tilesY x slices x (3 or 2) R16_UINT elements with both views.
CDX11Buffer* createClusterBoxIndexBuffer(CDX11GraphicsDevice* device, uint32_t pool, uint32_t tilesX, uint32_t tilesY,
                                         uint32_t slices, bool threeHeaderElements);
// count + 1 R32_UINT words with both views.
CDX11Buffer* createBoxIndexListBuffer(CDX11GraphicsDevice* device, uint32_t count);
// count R16_UINT elements.
CDX11Buffer* createBoxIndex16Buffer(CDX11GraphicsDevice* device, uint32_t count, uint32_t bindFlags);
// Every 32-bit word of the buffer becomes 0xFFFFFFFF (set) or 0; false when it cannot be locked.
bool fillBuffer(CDX11Buffer* buffer, bool set);
// The same over ceil(bits / 32) words of memory.
void fillWords(uint32_t* words, uint32_t bits, bool set);

class CClusterBoxCullingShader : public CShader {
public:
    enum Row : uint32_t {
        ROW_BOX_COUNT = 0,
        ROW_FRUSTUM = 1,
        ROW_SCREEN_SIZE = 2,
        ROW_CLUSTER_HEADERS = 3,
        ROW_PROJECTION_TO_VIEW = 4,
        ROW_SLICES = 5,
        ROW_BOX_MAX_Z = 6,
    };
    enum Word : uint32_t {
        WORD_TILE_SIZE = 0,
        WORD_SLICES = 1,
        WORD_PREPASS = 3,
        WORD_EXTRA = 4,
        WORD_THREE_HEADERS = 5,
        WORD_THIRD = 8,
        WORD_FOURTH = 9,
        kWordCount = 11,
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    CClusterBoxCullingShader();
    ~CClusterBoxCullingShader() override;

    // ---- links (each keeps a reference) ----
    void setBoxBuffer(CDX11Buffer* buffer) { exchange(m_boxes, buffer); }
    void setExtraBuffer(CDX11Buffer* buffer) { exchange(m_extra, buffer); }
    void setThirdBuffer(CDX11Buffer* buffer) { exchange(m_third, buffer); }
    void setCulledBoxBuffer(CDX11Buffer* buffer) { exchange(m_culled, buffer); }
    void setClusterIndexBuffer(CDX11Buffer* buffer) { exchange(m_clusterIndex, buffer); }
    void setFourthBuffer(CDX11Buffer* buffer) { exchange(m_fourth, buffer); }
    CDX11Buffer* getCounterBuffer() const { return m_counter; }

    // ---- values (rows written only on a change) ----
    void setBoxCount(int32_t count);
    void setBoxMaxZ(float z);
    // Row 2: the two sizes stored as integers.
    void setScreenSize(int32_t width, int32_t height);
    void getScreenSize(int32_t* width, int32_t* height) const;
    // count + 1 distances, count kept to 0 .. 64; word 1 becomes count when the sets hold it.
    void setSliceDistances(const float* distances, int32_t count);
    float getFarSliceDistance() const;
    const float* getSliceDistances() const { return m_sliceDistances; }
    const float* getFrustumPlanes() const { return m_frustumPlanes; }
    const float* getInverseProjection() const { return m_inverseProjection; }

    // ---- variant words (of the committed set; 0 past the set) ----
    int32_t getParameterSetWord(uint32_t index) const { return readParameterSetWord(m_workingSet, index); }
    // The live word at byteOffset, when it lies inside the file's sets.
    void setParameterSetWord(uint32_t byteOffset, int32_t value);
    int32_t getTileSize() const { return getParameterSetWord(WORD_TILE_SIZE); }
    int32_t getSliceCount() const;
    bool hasBoxPrepass() const { return getParameterSetWord(WORD_PREPASS) != 0; }
    bool usesExtraBuffer() const { return getParameterSetWord(WORD_EXTRA) != 0; }
    bool hasThreeHeaderElements() const { return getParameterSetWord(WORD_THREE_HEADERS) != 0; }
    bool usesThirdBuffer() const { return getParameterSetWord(WORD_THIRD) != 0; }
    bool usesFourthBuffer() const { return getParameterSetWord(WORD_FOURTH) != 0; }
    uint32_t getHeaderElements() const { return hasThreeHeaderElements() ? 3u : 2u; }
    // ceil(screen / tile) by tiles and the slices; all 0 with a tile size of 0.
    void getClusterGrid(uint32_t* tilesX, uint32_t* tilesY, uint32_t* slices) const;
    uint64_t getClusterCount() const;
    // Pass 0: (1, 1, 1); pass 1: the grid. False (outputs untouched) for another pass or a tile
    // size of 0.
    bool getDispatchSize(uint32_t pass, uint32_t* x, uint32_t* y, uint32_t* z) const;

    // ---- shader operations ----
    void apply() override;
    void drawWith(CDX11SynergisticGraphicsContext* dispatch) override;
    // Ends the pass and unbinds what it bound (the slot compute drivers call after a dispatch).
    void clearPass2() override;
    bool isComputeShader() override { return true; }
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    static void exchange(CDX11Buffer*& slot, CDX11Buffer* buffer);
    void updatePassParameters(int32_t pass);
    void recordBindings(int32_t pass);
    void recordUnbindings(int32_t pass);
    const S_CAMERA* currentCamera() const;

    CDX11Buffer* m_boxes = nullptr;
    CDX11Buffer* m_extra = nullptr;
    CDX11Buffer* m_third = nullptr;
    CDX11Buffer* m_culled = nullptr;
    CDX11Buffer* m_clusterIndex = nullptr;
    CDX11Buffer* m_counter = nullptr;
    CDX11Buffer* m_fourth = nullptr;
    float m_sliceDistances[kMaxClusterSlices + 1] = {};
    float m_frustumPlanes[24] = {};
    float m_inverseProjection[16] = {};
};

} // namespace vxgl
