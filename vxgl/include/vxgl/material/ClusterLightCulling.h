// Clustered lighting: the view frustum is cut into screen tiles of a fixed pixel size and depth
// slices spaced exponentially, and every cluster keeps a list of the lights that reach it. Here:
// the culling compute shader that fills the cluster index buffer in two passes (pass 0 the
// light pre-pass, pass 1 one group per cluster), the layout and creation of the cluster buffers,
// the slice distances, and the process's cluster-light state (buffer links, depth ranges, fade
// distance) that the framework fills and the forward materials read.
//
// The shader's variant words (its 48-byte parameter set): 0 bind flags (bit 0 light positions,
// bit 1 extra attributes), 1 tile size in pixels, 2 slice count, 4 32-bit indices, 5 light
// pre-pass, 10 orthographic camera (files whose program-target code is 44 or more).
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11Buffer;
class CDX11GraphicsDevice;
struct S_CAMERA;

// ---- slice distances and buffer layout ----
inline constexpr int32_t kMaxClusterSlices = 64;
// values[0] = cameraNear, values[1] = clusterNear, values[count] = clusterFar, and in between
// evenly spaced in log2. count is kept to 1 .. 64 (values holds count + 1 floats).
void computeSliceDistances(float* values, int32_t count, float cameraNear, float clusterNear, float clusterFar);
float clusterLog2(float x);
float clusterLog(float x, float base);
// Header elements per cluster: 2 with 32-bit indices, 4 with 16-bit ones.
inline constexpr uint32_t clusterHeaderElements(bool use32Bit) { return use32Bit ? 2u : 4u; }
// Elements of a cluster index buffer: pooled, the 8-byte headers then poolIndices shared
// elements; fixed, each cluster a 4-byte header (2 or 1 elements) and poolIndices elements of its
// own. 0 when the count does not fit.
uint64_t clusterIndexElements(uint32_t tilesX, uint32_t tilesY, uint32_t slices, bool fixedLayout,
                              uint32_t poolIndices, bool use32Bit);
// R16_UINT or R32_UINT elements with a shader-resource and an unordered-access view; null when
// the size overflows or the device refuses it.
CDX11Buffer* createClusterIndexBuffer(CDX11GraphicsDevice* device, uint32_t tilesX, uint32_t tilesY, uint32_t slices,
                                      bool fixedLayout, uint32_t poolIndices, bool use32Bit);
// a + b + 2 index elements with both views.
CDX11Buffer* createLightIndexBuffer(CDX11GraphicsDevice* device, uint32_t a, uint32_t b, bool use32Bit);
// The sphere (centre, radius in w) around a spot light's cone; cones of 120 degrees and more take
// the sphere (position, range).
Vector4 computeSpotBoundingSphere(const Vector3& position, const Vector3& direction, float range, float coneAngle);

// The six frustum planes (left, right, bottom, top, near, far; unit normals facing outwards) of a
// view-projection matrix, four floats each.
void extractClusterFrustumPlanes(const Matrix4& viewProjection, float planes[24]);

// The cluster grid of the culling shaders: tiles across and down a width x height screen and the
// slice count; all 0 for a tile size of 0 or less or a negative screen size.
void computeClusterGrid(int32_t tile, int32_t width, int32_t height, int32_t slices, uint32_t* tilesX,
                        uint32_t* tilesY, uint32_t* sliceCount);
// The groups of the culling shaders' two passes: one for the clear pass 0, one per cluster for pass
// 1; false for another pass or without a tile size.
bool computeClusterDispatch(int32_t tile, uint32_t pass, const uint32_t grid[3], uint32_t* x, uint32_t* y, uint32_t* z);

// ---- per-light extra attributes (A: the attenuation-curve option, O: occlusion on) ----
bool hasExAttributeCurve(int32_t a);
bool hasExAttributeExtra(int32_t a);
int32_t getExAttributeSize(int32_t a, bool o);
int32_t getExAttributeCurveOffset(int32_t a);
int32_t getExAttributeOcclusionOffset(int32_t a, bool o);
int32_t getExAttributeExtraOffset(int32_t a, bool o);

// ---- the process's cluster-light state; each buffer setter keeps a reference ----
void setClusterLightIndexBuffer(CDX11Buffer* buffer);
void setClusterLightPositionBuffer(CDX11Buffer* buffer);
void setClusterLightAttributeBuffer(CDX11Buffer* buffer);
void setClusterLightExAttributeBuffer(CDX11Buffer* buffer);
void setClusterSpotAttributeBuffer(CDX11Buffer* buffer);
void setClusterSpotExAttributeBuffer(CDX11Buffer* buffer);
CDX11Buffer* getClusterLightIndexBuffer();
CDX11Buffer* getClusterLightPositionBuffer();
CDX11Buffer* getClusterLightAttributeBuffer();
CDX11Buffer* getClusterLightExAttributeBuffer();
CDX11Buffer* getClusterSpotAttributeBuffer();
CDX11Buffer* getClusterSpotExAttributeBuffer();
// 500 and 50,000 until set.
void setClusterLightDepthRange(float nearDistance, float farDistance);
void getClusterLightDepthRange(float* nearDistance, float* farDistance);
// The decal lists share the slicing; their range is set with the lights'.
void setClusterDecalDepthRange(float nearDistance, float farDistance);
void getClusterDecalDepthRange(float* nearDistance, float* farDistance);
// 2,000 until set.
void setClusterLightFadeDistance(float distance);
float getClusterLightFadeDistance();

class CClusterLightCullingShader : public CShader {
public:
    enum Row : uint32_t {
        ROW_POINT_LIGHTS = 0,
        ROW_SPOT_LIGHTS = 1,
        ROW_FRUSTUM = 2,
        ROW_SCREEN_SIZE = 3,
        ROW_POOL_OFFSET = 4,
        ROW_PROJECTION_TO_VIEW = 5,
        ROW_SLICES = 6,
    };
    enum Word : uint32_t {
        WORD_BIND_FLAGS = 0,
        WORD_TILE_SIZE = 1,
        WORD_SLICES = 2,
        WORD_32BIT = 4,
        WORD_PREPASS = 5,
        WORD_ORTHOGRAPHIC = 10,
    };
    // Files whose program-target code is below this carry no projection word and refuse an
    // orthographic camera.
    static constexpr uint32_t kProjectionWordTarget = 44;
    static const S_PARAM_SET_DESC* getParameterDescription();

    ~CClusterLightCullingShader() override;

    // ---- links (each keeps a reference) ----
    void setLightPositionBuffer(CDX11Buffer* buffer) { exchange(m_lightPosition, buffer); }
    void setLightExtraBuffer(CDX11Buffer* buffer) { exchange(m_lightExtra, buffer); }
    void setPrepassBuffer(CDX11Buffer* buffer) { exchange(m_prepass, buffer); }
    void setClusterIndexBuffer(CDX11Buffer* buffer) { exchange(m_clusterIndex, buffer); }
    CDX11Buffer* getClusterIndexBuffer() const { return m_clusterIndex; }
    CDX11Buffer* getCounterBuffer() const { return m_counter; }

    // ---- values ----
    void setLightCount(int32_t count);
    void setSpotLightCount(int32_t count);
    // Row 3: the two sizes stored as integers.
    void setScreenSize(int32_t width, int32_t height);
    void getScreenSize(int32_t* width, int32_t* height) const;
    // count + 1 distances (count kept to 0 .. 64); word 2 becomes count.
    void setSliceDistances(const float* distances, int32_t count);
    float getFarSliceDistance() const;
    const float* getSliceDistances() const { return m_sliceDistances; }
    const float* getFrustumPlanes() const { return m_frustumPlanes; }
    const float* getInverseProjection() const { return m_inverseProjection; }
    void setMatrixRow(uint32_t row, const float* matrix);

    // ---- variant words (of the committed set; 0 for a word past the set) ----
    const uint8_t* getParameterSetImage() const { return m_workingSet; }
    int32_t getParameterSetWord(uint32_t index) const;
    void setParameterSetWord(uint32_t index, int32_t value);
    uint32_t getBindFlags() const { return uint32_t(getParameterSetWord(WORD_BIND_FLAGS)); }
    int32_t getTileSize() const { return getParameterSetWord(WORD_TILE_SIZE); }
    int32_t getSliceCount() const;
    bool uses32BitIndices() const { return getParameterSetWord(WORD_32BIT) != 0; }
    bool hasLightPrepass() const { return getParameterSetWord(WORD_PREPASS) != 0; }
    // ceil(screen / tile) by tiles and the slices; all 0 with a tile size of 0.
    void getClusterGrid(uint32_t* tilesX, uint32_t* tilesY, uint32_t* slices) const;
    uint64_t getClusterCount() const;
    // Pass 0: (1, 1, 1); pass 1: the grid. False (outputs untouched) for another pass or a tile
    // size of 0, which dispatches nothing.
    bool getDispatchSize(uint32_t pass, uint32_t* x, uint32_t* y, uint32_t* z) const;

    // ---- shader operations ----
    bool begin() override;
    bool beginDispatch(CDX11SynergisticGraphicsContext* dispatch) override;
    void apply() override;
    void drawWith(CDX11SynergisticGraphicsContext* dispatch) override;
    void clearPass() override;
    bool isComputeShader() override { return true; }
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    static void exchange(CDX11Buffer*& slot, CDX11Buffer* buffer);
    bool checkCamera();
    bool hasProjectionWord() const;
    void updatePassParameters(int32_t pass);
    void recordBindings(int32_t pass);
    const S_CAMERA* currentCamera() const;

    CDX11Buffer* m_lightPosition = nullptr;
    CDX11Buffer* m_lightExtra = nullptr;
    CDX11Buffer* m_prepass = nullptr;
    CDX11Buffer* m_clusterIndex = nullptr;
    CDX11Buffer* m_counter = nullptr;
    float m_sliceDistances[kMaxClusterSlices + 1] = {};
    float m_frustumPlanes[24] = {};
    float m_inverseProjection[16] = {};
};

} // namespace vxgl
