// Cluster light culling: slice distances, cluster buffers, the process's cluster-light state and
// the two-pass culling compute shader.
#include "vxgl/material/ClusterLightCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ClusterCullingShared.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

// Equals 1 << 5, the bit form of the stage that kComputeCommandStage names as the plain index 5;
// the rows take the bit, the context calls take the index.
constexpr uint8_t kComputeStage = 0x20;
// The ROW_ constants address these rows by position, so the order here and those constants must
// change together. vFrustum holds six planes of four floats, and fClstZ one float more than the
// slice limit because n slices have n + 1 bounds.
const S_PARAM_ROW_DESC kCullingRows[] = {
    {"nPntLightNum", kComputeStage, PARAM_TYPE_INT, 0, 0},
    {"nSptLightNum", kComputeStage, PARAM_TYPE_INT, 0, 0},
    {"vFrustum", kComputeStage, PARAM_TYPE_FLOAT4, 6, 0},
    {"vScrnSize", kComputeStage, PARAM_TYPE_FLOAT2, 0, 0},
    {"nClrBuf", kComputeStage, PARAM_TYPE_INT, 0, 0},
    {"mP2V", kComputeStage, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"fClstZ", kComputeStage, PARAM_TYPE_FLOAT, kMaxClusterSlices + 1, 0},
};
const S_PARAM_SET_DESC kCullingDescription = chainParamSetDesc(nullptr, kCullingRows);

// Buffer formats of the graphics device and its bind flags.
constexpr int32_t kFormatR32Uint = 24;
constexpr int32_t kFormatR16Uint = 32;
constexpr uint32_t kBindShaderResource = 8;
constexpr uint32_t kBindUnorderedAccess = 0x80;
constexpr int kComputeCommandStage = 5;
// Cones at or above this angle (120 degrees) are bounded by the sphere of their range.
constexpr float kWideConeAngle = 2.0943952f;

// Each buffer slot is null until a setter fills it through replaceReference. The depth ranges and
// the fade distance are stored as given, with no check on their order or sign.
struct ClusterLightState {
    CDX11Buffer* index = nullptr;
    CDX11Buffer* position = nullptr;
    CDX11Buffer* attribute = nullptr;
    CDX11Buffer* exAttribute = nullptr;
    CDX11Buffer* spotAttribute = nullptr;
    CDX11Buffer* spotExAttribute = nullptr;
    float lightNear = 500.0f;
    float lightFar = 50000.0f;
    float decalNear = 500.0f;
    float decalFar = 50000.0f;
    float fade = 2000.0f;
};
ClusterLightState g_clusterState;

} // namespace

// ---- slice distances and layout ----

float clusterLog2(float x) { return std::log2(x); }
// Change of base: clusterLog(8, 2) is ln 8 / ln 2 = 3. The base must be positive and not 1, whose
// logarithm of 0 would be the divisor.
float clusterLog(float x, float base) { return std::log(x) / std::log(base); }

// Slice 0 runs from cameraNear to clusterNear and the others grow by a constant ratio up to
// clusterFar. values needs room for count + 1 floats, with count capped at the slice limit. For
// cameraNear 10, clusterNear 100, clusterFar 1600 and 5 slices the result is 10, 100, 200, 400,
// 800, 1600. A count below 1 writes just values[0].
void computeSliceDistances(float* values, int32_t count, float cameraNear, float clusterNear, float clusterFar) {
    values[0] = cameraNear;
    if (count < 1)
        return;
    count = std::min(count, kMaxClusterSlices);
    values[1] = clusterNear;
    // With one slice this hits values[1] again and must come after the write of clusterNear, so
    // that the single slice reaches from cameraNear to clusterFar.
    values[count] = clusterFar;
    // With fewer than two slices there is nothing between the ends to space.
    if (count < 2)
        return;
    // Even steps in log2 space give equal ratios between neighbouring bounds, so both distances
    // must be above 0. The return above keeps count - 1 at 1 or more. In the example with 100,
    // 1600 and 5 slices the step is 4 / 4 = 1, a doubling per slice.
    const float first = clusterLog2(clusterNear);
    const float step = (clusterLog2(clusterFar) - first) / float(count - 1);
    // The two ends are left out so they keep the exact values passed in, free of rounding from
    // log2 and exp2.
    for (int32_t i = 2; i < count; ++i)
        values[i] = std::exp2(first + float(i - 1) * step);
}

// poolIndices means two things: the list length of each cluster in the fixed layout, but the
// length of one pool shared by the whole grid otherwise. With 30 x 17 x 16 = 8160 clusters, 16-bit
// indices and a fixed list of 32, each cluster takes 4 / 2 + 32 = 34 elements, 277440 in all. The
// result counts elements, not bytes, and 0 reports a size that does not fit.
uint64_t clusterIndexElements(uint32_t tilesX, uint32_t tilesY, uint32_t slices, bool fixedLayout,
                              uint32_t poolIndices, bool use32Bit) {
    const uint64_t clusters = uint64_t(tilesX) * tilesY * slices;
    const uint64_t elementBytes = use32Bit ? 4 : 2;
    // A cluster with a list of its own needs only a 4-byte header.
    const uint64_t elements = fixedLayout ? clusters * (4 / elementBytes + poolIndices)
                                          : clusters * clusterHeaderElements(use32Bit) + poolIndices;
    // A GPU buffer's byte size is 32 bits.
    return elements * elementBytes > UINT32_MAX ? 0 : elements;
}

// Gives null without a device, for an empty layout and for one that is too large. The narrowing
// cast to 32 bits loses nothing, since clusterIndexElements has already turned larger byte sizes
// into 0.
CDX11Buffer* createClusterIndexBuffer(CDX11GraphicsDevice* device, uint32_t tilesX, uint32_t tilesY, uint32_t slices,
                                      bool fixedLayout, uint32_t poolIndices, bool use32Bit) {
    const uint64_t elements = clusterIndexElements(tilesX, tilesY, slices, fixedLayout, poolIndices, use32Bit);
    if (device == nullptr || elements == 0)
        return nullptr;
    return device->createTypedBuffer(nullptr, uint32_t(elements * (use32Bit ? 4 : 2)),
                                     use32Bit ? kFormatR32Uint : kFormatR16Uint, 0,
                                     kBindShaderResource | kBindUnorderedAccess, false);
}

// Holds a + b + 2 indices: for a = 100, b = 28 and 16-bit indices that is 130 * 2 = 260 bytes.
// Widening a first keeps the sum from wrapping before the size test.
CDX11Buffer* createLightIndexBuffer(CDX11GraphicsDevice* device, uint32_t a, uint32_t b, bool use32Bit) {
    const uint64_t bytes = (uint64_t(a) + b + 2) * (use32Bit ? 4 : 2);
    if (device == nullptr || bytes > UINT32_MAX)
        return nullptr;
    return device->createTypedBuffer(nullptr, uint32_t(bytes), use32Bit ? kFormatR32Uint : kFormatR16Uint, 0,
                                     kBindShaderResource | kBindUnorderedAccess, false);
}

// Returns the centre in xyz and the radius in w. direction must have unit length, coneAngle is the
// full angle in radians, and range is measured along the cone's side. A 90 degree cone of range 10
// gives r = 10 / (2 * 0.7071) = 7.07, centred 7.07 along the axis. At 120 degrees r equals range,
// and beyond that it would exceed it, so the sphere around the apex is the tighter one.
Vector4 computeSpotBoundingSphere(const Vector3& position, const Vector3& direction, float range, float coneAngle) {
    if (coneAngle >= kWideConeAngle)
        return Vector4(position[0], position[1], position[2], range);
    // The sphere through the apex and the rim of the cone's end cap.
    const float r = range / (2.0f * std::cos(coneAngle * 0.5f));
    return Vector4(position[0] + direction[0] * r, position[1] + direction[1] * r, position[2] + direction[2] * r, r);
}

void computeClusterGrid(int32_t tile, int32_t width, int32_t height, int32_t slices, uint32_t* tilesX,
                        uint32_t* tilesY, uint32_t* sliceCount) {
    // Keeps a zero tile size away from the divisions below. Valid sizes round up so that a partly
    // covered tile at the edge counts: 1920 x 1080 with 64-pixel tiles gives 30 x 17, as 1080 / 64
    // is 16.875. The sum is done in 64 bits, so a width near the int32 limit does not overflow.
    if (tile <= 0 || width < 0 || height < 0) {
        *tilesX = *tilesY = *sliceCount = 0;
        return;
    }
    *tilesX = uint32_t((int64_t(width) + tile - 1) / tile);
    *tilesY = uint32_t((int64_t(height) + tile - 1) / tile);
    *sliceCount = uint32_t(slices);
}

// Pass 0 is a single group, pass 1 one group per cluster. When it returns false the outputs are
// left unwritten, so callers must test the result. An empty screen still returns true for pass 1,
// with zero groups.
bool computeClusterDispatch(int32_t tile, uint32_t pass, const uint32_t grid[3], uint32_t* x, uint32_t* y, uint32_t* z) {
    if (tile <= 0 || pass > 1)
        return false;
    *x = pass == 0 ? 1 : grid[0];
    *y = pass == 0 ? 1 : grid[1];
    *z = pass == 0 ? 1 : grid[2];
    return true;
}

// Expects row vectors, so each clip coordinate is the dot product of a point with one column of
// the matrix. A point is inside when all six plane values are at most 0: x >= -w, for example,
// becomes -(c3 + c0) <= 0. Clip depth runs from 0 to w, which is why the near plane is -c2 alone.
void extractClusterFrustumPlanes(const Matrix4& viewProjection, float planes[24]) {
    const float* v = viewProjection.raw();
    auto column = [&](int c, int r) { return v[4 * r + c]; };
    // Planes from the columns, facing outwards: -(c3 + c0), c0 - c3, -(c3 + c1), c1 - c3, -c2,
    // c2 - c3.
    for (int p = 0; p < 6; ++p) {
        float plane[4];
        for (int r = 0; r < 4; ++r) {
            const float c0 = column(0, r), c1 = column(1, r), c2 = column(2, r), c3 = column(3, r);
            const float values[6] = {-(c3 + c0), c0 - c3, -(c3 + c1), c1 - c3, -c2, c2 - c3};
            plane[r] = values[p];
        }
        // The fourth component is divided by the length of the normal too, so a plane evaluated at
        // a point yields a true distance that can be compared with a sphere's radius. A plane with
        // a zero normal stays unscaled instead of turning into NaNs.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int r = 0; r < 4; ++r)
            planes[4 * p + r] = length > 0.0f ? plane[r] / length : plane[r];
    }
}

// ---- extra attributes ----

bool hasExAttributeCurve(int32_t a) { return a == 0 || (a & 0x80) != 0; }
// The value 3 has the extra entry without a curve; otherwise bit 8 counts only together with a
// curve. So 0x88 has both, 0x80 and 0 just the curve, and 8 neither.
bool hasExAttributeExtra(int32_t a) { return a == 3 || (hasExAttributeCurve(a) && (a & 8) != 0); }
// Entries that are present are packed in the order curve, occlusion, extra, and the offset
// functions below must keep to that order. For a = 0x88 with occlusion the size is 3 and the
// offsets are 0, 1, 2; for a = 3 with occlusion the size is 2, occlusion sits at 0 and extra at 1.
// An absent entry has offset -1.
int32_t getExAttributeSize(int32_t a, bool o) {
    return int32_t(hasExAttributeCurve(a)) + int32_t(o) + int32_t(hasExAttributeExtra(a));
}
int32_t getExAttributeCurveOffset(int32_t a) { return hasExAttributeCurve(a) ? 0 : -1; }
int32_t getExAttributeOcclusionOffset(int32_t a, bool o) { return o ? int32_t(hasExAttributeCurve(a)) : -1; }
int32_t getExAttributeExtraOffset(int32_t a, bool o) {
    return hasExAttributeExtra(a) ? int32_t(hasExAttributeCurve(a)) + int32_t(o) : -1;
}

// ---- cluster-light state ----

void setClusterLightIndexBuffer(CDX11Buffer* buffer) { replaceReference(g_clusterState.index, buffer); }
void setClusterLightPositionBuffer(CDX11Buffer* buffer) { replaceReference(g_clusterState.position, buffer); }
void setClusterLightAttributeBuffer(CDX11Buffer* buffer) { replaceReference(g_clusterState.attribute, buffer); }
void setClusterLightExAttributeBuffer(CDX11Buffer* buffer) { replaceReference(g_clusterState.exAttribute, buffer); }
void setClusterSpotAttributeBuffer(CDX11Buffer* buffer) { replaceReference(g_clusterState.spotAttribute, buffer); }
void setClusterSpotExAttributeBuffer(CDX11Buffer* buffer) { replaceReference(g_clusterState.spotExAttribute, buffer); }
// The getters hand out the stored pointer without taking a reference, so a caller that keeps one
// past the next set must hold its own.
CDX11Buffer* getClusterLightIndexBuffer() { return g_clusterState.index; }
CDX11Buffer* getClusterLightPositionBuffer() { return g_clusterState.position; }
CDX11Buffer* getClusterLightAttributeBuffer() { return g_clusterState.attribute; }
CDX11Buffer* getClusterLightExAttributeBuffer() { return g_clusterState.exAttribute; }
CDX11Buffer* getClusterSpotAttributeBuffer() { return g_clusterState.spotAttribute; }
CDX11Buffer* getClusterSpotExAttributeBuffer() { return g_clusterState.spotExAttribute; }

void setClusterLightDepthRange(float nearDistance, float farDistance) {
    g_clusterState.lightNear = nearDistance;
    g_clusterState.lightFar = farDistance;
}
void getClusterLightDepthRange(float* nearDistance, float* farDistance) {
    *nearDistance = g_clusterState.lightNear;
    *farDistance = g_clusterState.lightFar;
}
void setClusterDecalDepthRange(float nearDistance, float farDistance) {
    g_clusterState.decalNear = nearDistance;
    g_clusterState.decalFar = farDistance;
}
void getClusterDecalDepthRange(float* nearDistance, float* farDistance) {
    *nearDistance = g_clusterState.decalNear;
    *farDistance = g_clusterState.decalFar;
}
void setClusterLightFadeDistance(float distance) { g_clusterState.fade = distance; }
float getClusterLightFadeDistance() { return g_clusterState.fade; }

// ---- culling shader ----

const S_PARAM_SET_DESC* CClusterLightCullingShader::getParameterDescription() { return &kCullingDescription; }

// Lets go of the shader's own five buffers; those in g_clusterState are separate and stay set.
CClusterLightCullingShader::~CClusterLightCullingShader() {
    exchange(m_lightPosition, nullptr);
    exchange(m_lightExtra, nullptr);
    exchange(m_prepass, nullptr);
    exchange(m_clusterIndex, nullptr);
    exchange(m_counter, nullptr);
}

void CClusterLightCullingShader::exchange(CDX11Buffer*& slot, CDX11Buffer* buffer) { replaceReference(slot, buffer); }

// Without a table the count is dropped, and prepareTextureSlots resets both light counts to 0, so
// set them after it has run.
void CClusterLightCullingShader::setLightCount(int32_t count) {
    if (m_ownTable != nullptr)
        m_ownTable->setInt(ROW_POINT_LIGHTS, count);
}

void CClusterLightCullingShader::setSpotLightCount(int32_t count) {
    if (m_ownTable != nullptr)
        m_ownTable->setInt(ROW_SPOT_LIGHTS, count);
}

void CClusterLightCullingShader::setScreenSize(int32_t width, int32_t height) {
    cluster_culling::writeScreenSize(m_ownTable, ROW_SCREEN_SIZE, width, height);
}

void CClusterLightCullingShader::getScreenSize(int32_t* width, int32_t* height) const {
    cluster_culling::readScreenSize(m_ownTable, ROW_SCREEN_SIZE, width, height);
}

// distances must hold one value more than the clamped count, and at least one even for a count of
// 0 or less, because the first bound is copied regardless. The count goes into the parameter set,
// where getSliceCount reads it back.
void CClusterLightCullingShader::setSliceDistances(const float* distances, int32_t count) {
    count = cluster_culling::keepSliceDistances(m_ownTable, ROW_SLICES, m_sliceDistances, distances, count);
    setParameterSetWord(WORD_SLICES, count);
}

// The last bound of the last slice; with no slices it is the first entry.
float CClusterLightCullingShader::getFarSliceDistance() const { return m_sliceDistances[getSliceCount()]; }

void CClusterLightCullingShader::setMatrixRow(uint32_t row, const float* matrix) {
    if (m_ownTable != nullptr && row < m_ownTable->rowCount)
        m_ownTable->setMatrix(row, matrix);
}

int32_t CClusterLightCullingShader::getParameterSetWord(uint32_t index) const {
    return readParameterSetWord(m_workingSet, index);
}

void CClusterLightCullingShader::setParameterSetWord(uint32_t index, int32_t value) {
    writeLiveParameterSetWord(index, value);
}

// The word comes from the parameter set and is clamped here because callers use the result as an
// index into m_sliceDistances.
int32_t CClusterLightCullingShader::getSliceCount() const {
    return std::clamp(getParameterSetWord(WORD_SLICES), 0, kMaxClusterSlices);
}

void CClusterLightCullingShader::getClusterGrid(uint32_t* tilesX, uint32_t* tilesY, uint32_t* slices) const {
    int32_t width = 0;
    int32_t height = 0;
    getScreenSize(&width, &height);
    computeClusterGrid(getTileSize(), width, height, getSliceCount(), tilesX, tilesY, slices);
}

uint64_t CClusterLightCullingShader::getClusterCount() const {
    uint32_t x, y, z;
    getClusterGrid(&x, &y, &z);
    return uint64_t(x) * y * z;
}

bool CClusterLightCullingShader::getDispatchSize(uint32_t pass, uint32_t* x, uint32_t* y, uint32_t* z) const {
    uint32_t grid[3];
    getClusterGrid(&grid[0], &grid[1], &grid[2]);
    return computeClusterDispatch(getTileSize(), pass, grid, x, y, z);
}

const S_CAMERA* CClusterLightCullingShader::currentCamera() const {
    return cluster_culling::stateCamera(m_manager);
}

// Shader files below this target code have no parameter word for the projection kind; checkCamera
// and isParameterSetEqual both depend on this test.
bool CClusterLightCullingShader::hasProjectionWord() const {
    return m_file != nullptr && m_file->header().targetCode >= kProjectionWordTarget;
}

// Also updates the orthographic word, so it is more than a test. A shader without that word cannot
// be told about an orthographic view and is refused for one, as is any shader when there is no
// camera.
bool CClusterLightCullingShader::checkCamera() {
    const S_CAMERA* camera = currentCamera();
    if (camera == nullptr)
        return false;
    const bool orthographic = (camera->flags & S_CAMERA::kOrthographic) != 0;
    if (!hasProjectionWord())
        return !orthographic;
    setParameterSetWord(WORD_ORTHOGRAPHIC, orthographic ? 1 : 0);
    return true;
}

// The camera check comes first, so the orthographic word is written before the base class begins,
// and a refused camera starts nothing.
bool CClusterLightCullingShader::begin() { return checkCamera() && CShader::begin(); }

bool CClusterLightCullingShader::beginDispatch(CDX11SynergisticGraphicsContext* dispatch) {
    return checkCamera() && CShader::beginDispatch(dispatch);
}

// The prepass buffer links the two passes: pass 0 writes it through unordered slot 0, and pass 1
// reads it in resource slot 2 while slot 0 goes to the cluster index buffer. Without a prepass,
// pass 0 binds nothing but the counter, which sits in unordered slot 1 for both passes.
void CClusterLightCullingShader::recordBindings(int32_t pass) {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (context == nullptr || (pass != 0 && pass != 1))
        return;
    const bool prepass = hasLightPrepass();
    const uint32_t flags = getBindFlags();
    // A buffer that has not been set binds a null view, which clears the slot rather than leaving
    // an earlier one in it.
    auto uav = [](CDX11Buffer* buffer) { return buffer != nullptr ? buffer->getUnorderedView() : nullptr; };
    if (pass == 1 && prepass)
        context->setShaderResourceBuffer(kComputeCommandStage, 2, m_prepass);
    if (pass == 1 || prepass) {
        if ((flags & 1) != 0)
            context->setShaderResourceBuffer(kComputeCommandStage, 0, m_lightPosition);
        if ((flags & 2) != 0)
            context->setShaderResourceBuffer(kComputeCommandStage, 1, m_lightExtra);
    }
    if (pass == 1)
        context->setComputeUnorderedView(0, uav(m_clusterIndex));
    else if (prepass)
        context->setComputeUnorderedView(0, uav(m_prepass));
    context->setComputeUnorderedView(1, uav(m_counter));
}

void CClusterLightCullingShader::updatePassParameters(int32_t pass) {
    if (m_ownTable == nullptr)
        return;
    const S_CAMERA* camera = currentCamera();
    if (pass == 0) {
        if (hasLightPrepass() && camera != nullptr) {
            // Lights past the last slice bound fall into no cluster, so the prepass frustum ends
            // there even if the camera sees farther.
            const float farPlane = std::min(camera->farPlane, m_sliceDistances[getSliceCount()]);
            const float nearPlane = camera->nearPlane;
            // Negative for an ordinary camera, as the view looks along -z. With near 1 and far 5
            // in the perspective branch, m[10] and m[14] are both 5 / -4 = -1.25: z = -1 gives
            // depth 0, and z = -5 gives 5 over a w of 5, which is 1.
            const float depth = nearPlane - farPlane;
            float m[16] = {};
            const float halfTangent = std::tan(camera->fov * 0.5f);
            const float aspect = cluster_culling::projectionAspect(*camera);
            if ((camera->flags & S_CAMERA::kOrthographic) != 0) {
                const Vector4 d(camera->target[0] - camera->eye[0], camera->target[1] - camera->eye[1],
                                camera->target[2] - camera->eye[2], 0.0f);
                // An orthographic view has no height of its own, so it takes the one a perspective
                // view would show at the target: eye to target 100 with a 90 degree fov gives a
                // half height of 100.
                const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                m[5] = 1.0f / (distance * halfTangent);
                m[0] = m[5] / aspect;
                m[10] = 1.0f / depth;
                m[14] = nearPlane / depth;
                // w is the constant 1 / zoom here, so zoom 2 halves that half height from 100 to
                // 50. A zoom of 0 counts as 1 to avoid the division.
                m[15] = camera->zoom != 0.0f ? 1.0f / camera->zoom : 1.0f;
            } else {
                m[5] = 1.0f / halfTangent;
                m[0] = m[5] / aspect;
                m[10] = farPlane / depth;
                m[11] = -1.0f;
                m[14] = nearPlane * farPlane / depth;
            }
            cluster_culling::writeFrustumPlanes(m_ownTable, ROW_FRUSTUM, *camera, m, m_frustumPlanes);
        }
        // The pool starts behind the headers of all clusters, so this must use the same header
        // size as the shared layout in clusterIndexElements. It is written even when there is no
        // prepass or no camera.
        uint32_t x, y, z;
        getClusterGrid(&x, &y, &z);
        // A tile size of 0 makes no grid: nothing to write.
        if (getTileSize() > 0)
            m_ownTable->setInt(ROW_POOL_OFFSET, int32_t(uint64_t(x) * y * clusterHeaderElements(uses32BitIndices()) * z));
        return;
    }
    if (pass == 1 && camera != nullptr)
        cluster_culling::refreshInverseProjection(m_ownTable, ROW_PROJECTION_TO_VIEW, *camera,
                                                  m_inverseProjection);
}

// Parameter edits are committed before the technique is refreshed, and bindings and rows are
// brought up to date before the base class applies the pass. Moving the base call up would apply
// it with the previous values.
void CClusterLightCullingShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    recordBindings(m_currentPass);
    updatePassParameters(m_currentPass);
    CShader::apply();
}

// Follows the order of apply but does not call recordBindings, so no buffers are set on m_context
// here.
void CClusterLightCullingShader::drawWith(CDX11SynergisticGraphicsContext* dispatch) {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    updatePassParameters(m_currentPass);
    CShader::drawWith(dispatch);
}

void CClusterLightCullingShader::clearPass() {
    // Read before the base call, which may change m_currentPass; the slots to clear depend on the
    // pass that just ran.
    const int32_t pass = m_currentPass;
    CShader::clearPass();
    CDX11SynergisticGraphicsContext* context = m_context;
    if (context == nullptr)
        return;
    const bool prepass = hasLightPrepass();
    // Direct3D 11 does not let a buffer be bound for unordered access and as a shader resource at
    // once, so the cluster index buffer has to leave its slot before later shaders can read it.
    // The light slots are cleared whatever the bind flags say.
    if (pass == 1) {
        if (prepass)
            context->setShaderResourceBuffer(kComputeCommandStage, 2, nullptr);
        context->setShaderResourceBuffer(kComputeCommandStage, 0, nullptr);
        context->setShaderResourceBuffer(kComputeCommandStage, 1, nullptr);
        context->setComputeUnorderedView(0, nullptr);
        context->setComputeUnorderedView(1, nullptr);
    } else if (pass == 0 && prepass) {
        // Frees the prepass buffer for reading in resource slot 2 of pass 1. The light buffers and
        // the counter stay bound until pass 1 is cleared.
        context->setComputeUnorderedView(0, nullptr);
    }
}

bool CClusterLightCullingShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr) {
        // The rows use these member arrays as their source, which is why the writers elsewhere
        // fill the arrays and then just mark the row dirty. The arrays must stay in place as long
        // as the table refers to them.
        m_ownTable->bindBufferSource(ROW_FRUSTUM, m_frustumPlanes, sizeof m_frustumPlanes);
        m_ownTable->bindBufferSource(ROW_SLICES, m_sliceDistances, sizeof m_sliceDistances);
        m_ownTable->bindArraySource(ROW_PROJECTION_TO_VIEW, m_inverseProjection, sizeof m_inverseProjection);
    }
    CDX11Buffer* counter = cluster_culling::createCounterBuffer(getGraphicsDevice());
    if (counter == nullptr)
        return false;
    // The old counter is dropped only once a new one exists, so a failed creation leaves it in
    // place. The new one is assigned directly and keeps the reference it was created with.
    exchange(m_counter, nullptr);
    m_counter = counter;
    if (m_ownTable != nullptr) {
        m_ownTable->setInt(ROW_POINT_LIGHTS, 0);
        m_ownTable->setInt(ROW_SPOT_LIGHTS, 0);
    }
    return true;
}

bool CClusterLightCullingShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Compares the first 10 words, or 11 when the target has the projection word, but no more than
    // the set holds: a 40-byte set stops at 10 either way. Words are compared bit for bit.
    const uint32_t words = std::min<uint32_t>(parameterSetBytes() / 4, hasProjectionWord() ? 11 : 10);
    return std::memcmp(a, b, 4 * words) == 0;
}

} // namespace vxgl
