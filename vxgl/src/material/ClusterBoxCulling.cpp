// Cluster box culling: box packing, the buffers of the two passes and the culling compute shader.
#include "vxgl/material/ClusterBoxCulling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "ClusterCullingShared.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

// Packs boxes into GPU records, creates the buffers they pass through and drives the compute
// shader that assigns them to clusters. Pass 0 sets up the counter and, if the prepass is on,
// reads the boxes and writes the culled buffer; pass 1 reads the boxes, plus that result if there
// is one, and writes the cluster index buffer. On apply, edited options are committed first, then
// buffers are bound and the pass's parameters refreshed before the base class applies. clearPass2
// undoes the bindings, which matters because one buffer is written in pass 0 and read in pass 1.
constexpr uint8_t kBoxComputeStage = 0x20;
// The order of the rows has to agree with the ROW_ constants that the setters below use as
// indices. The slice row has one element more than kMaxClusterSlices, since n slices have n + 1
// boundaries.
const S_PARAM_ROW_DESC kBoxCullingRows[] = {
    {"nBox", kBoxComputeStage, PARAM_TYPE_INT, 0, 0},
    {"vFrustum", kBoxComputeStage, PARAM_TYPE_FLOAT4, 6, 0},
    {"vScrnSize", kBoxComputeStage, PARAM_TYPE_FLOAT2, 0, 0},
    {"nClrBuf", kBoxComputeStage, PARAM_TYPE_INT, 0, 0},
    {"mP2V", kBoxComputeStage, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"fClstZ", kBoxComputeStage, PARAM_TYPE_FLOAT, kMaxClusterSlices + 1, 0},
    {"fGpuBoxMaxZ", kBoxComputeStage, PARAM_TYPE_FLOAT, 0, 0},
};
const S_PARAM_SET_DESC kBoxCullingDescription = chainParamSetDesc(nullptr, kBoxCullingRows);

// Buffer formats of the graphics device and its bind flags.
constexpr int32_t kBoxFormatFloat4 = 0;
constexpr int32_t kBoxFormatR32Uint = 24;
constexpr int32_t kBoxFormatR16Uint = 32;
constexpr uint32_t kBoxBindShaderResource = 8;
constexpr uint32_t kBoxBindUnorderedAccess = 0x80;
// The compute stage as an index, where kBoxComputeStage is a mask: 1 << 5 is 0x20.
constexpr int kBoxComputeCommandStage = 5;
constexpr uint32_t kBoxRecordBytes = kClusterBoxFloats * 4;

Matrix4 rotationOf(const Quaternion& q) {
    Matrix4 m;
    Quaternion::toMatrix(&m, q);
    return m;
}

// Takes the size in 64 bits so that callers can multiply without wrapping. Zero bytes, or more
// than 32 bits can hold, gives null instead of a truncated buffer.
CDX11Buffer* typedBuffer(CDX11GraphicsDevice* device, uint64_t bytes, int32_t format, uint32_t bindFlags,
                         const void* initial = nullptr) {
    if (device == nullptr || bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    return device->createTypedBuffer(initial, uint32_t(bytes), format, 0, bindFlags, false);
}

} // namespace

// ---- box records ----

void packBoxTransform(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size, const Matrix4& rotation) {
    // The index is widened before multiplying, so a large box index does not wrap.
    float* box = boxes + uint64_t(i) * kClusterBoxFloats;
    for (int axis = 0; axis < 3; ++axis) {
        const float half = size[axis] * 0.5f;
        for (int c = 0; c < 3; ++c)
            box[4 * axis + c] = rotation.at(axis, c) * half;
        box[4 * axis + 3] = centre[axis];
    }
}

void packBoxCompact(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size, const Matrix4& rotation) {
    float* box = boxes + uint64_t(i) * kClusterBoxFloats;
    const float hx = size[0] * 0.5f, hy = size[1] * 0.5f, hz = size[2] * 0.5f;
    box[0] = centre[0];
    box[1] = centre[1];
    box[2] = centre[2];
    // Radius of the sphere around the box, which does not depend on the rotation. Size (2, 4, 6)
    // has half extents 1, 2, 3 and a radius of sqrt(14), about 3.74.
    box[3] = std::sqrt(hx * hx + hy * hy + hz * hz);
    for (int c = 0; c < 3; ++c) {
        box[4 + c] = rotation.at(0, c) * hx;
        box[8 + c] = rotation.at(1, c) * hy;
    }
    // The shader rebuilds the third axis as cross(hx a0, hy a1) x factor; a flat box has none.
    const float area = hx * hy;
    // The cross product of the two stored axes has length hx * hy, so this factor brings it to hz.
    // With half extents 1, 2, 3 the cross product is 2 long and the factor 1.5, giving 3. The
    // rotation's axes must be orthonormal for this to hold.
    box[7] = area != 0.0f ? hz / area : 0.0f;
    // Unused by the record's layout but still written, so no stale float is uploaded.
    box[11] = 0.0f;
}

void packBoxTransformFromQuaternion(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size,
                                    const Quaternion& rotation) {
    packBoxTransform(boxes, i, centre, size, rotationOf(rotation));
}

void packBoxCompactFromQuaternion(float* boxes, uint32_t i, const Vector3& centre, const Vector3& size,
                                  const Quaternion& rotation) {
    packBoxCompact(boxes, i, centre, size, rotationOf(rotation));
}

// Form 0 is the transform record and form 1 the compact one. Any other value writes nothing and
// leaves the record as it was.
void packBox(int form, float* boxes, uint32_t i, const Vector3& centre, const Vector3& size, const Matrix4& rotation) {
    if (form == 0)
        packBoxTransform(boxes, i, centre, size, rotation);
    else if (form == 1)
        packBoxCompact(boxes, i, centre, size, rotation);
}

void packBoxFromQuaternion(int form, float* boxes, uint32_t i, const Vector3& centre, const Vector3& size,
                           const Quaternion& rotation) {
    packBox(form, boxes, i, centre, size, rotationOf(rotation));
}

// ---- buffers ----

CDX11Buffer* createBoxMaskBuffer(CDX11GraphicsDevice* device, uint32_t bits, uint32_t bindFlags) {
    // One bit per box, rounded up to whole 32-bit words: 32 bits take 4 bytes, 33 take 8. Zero
    // bits give null.
    return typedBuffer(device, (uint64_t(bits) + 31) / 32 * 4, kBoxFormatR32Uint, bindFlags);
}

CDX11Buffer* createBoxBuffer(CDX11GraphicsDevice* device, uint32_t count, uint32_t bindFlags) {
    return typedBuffer(device, uint64_t(count) * kBoxRecordBytes, kBoxFormatFloat4, bindFlags);
}

CDX11Buffer* createBoxCounterBuffer(CDX11GraphicsDevice* device) {
    // The counter starts at zero through the initial data, so it can be read before a pass has
    // written it.
    const uint32_t zero = 0;
    return typedBuffer(device, 4, kBoxFormatR32Uint, kBoxBindShaderResource | kBoxBindUnorderedAccess, &zero);
}

CDX11Buffer* createClusterBoxIndexBuffer(CDX11GraphicsDevice* device, uint32_t pool, uint32_t tilesX, uint32_t tilesY,
                                         uint32_t slices, bool threeHeaderElements) {
    // Each cluster has two or three 16-bit header elements, and the pool for the indices is added
    // to them. For 16 x 8 tiles, 24 slices and two elements that is 6144 headers; with a pool of
    // 10000 the buffer has 16144 elements, or 32288 bytes.
    const uint64_t elements = uint64_t(pool) + uint64_t(tilesX) * tilesY * slices * (threeHeaderElements ? 3 : 2);
    return typedBuffer(device, elements * 2, kBoxFormatR16Uint, kBoxBindShaderResource | kBoxBindUnorderedAccess);
}

CDX11Buffer* createBoxIndexListBuffer(CDX11GraphicsDevice* device, uint32_t count) {
    // Holds one element more than count, so even a count of zero gives a 4-byte buffer and not
    // null.
    return typedBuffer(device, (uint64_t(count) + 1) * 4, kBoxFormatR32Uint,
                       kBoxBindShaderResource | kBoxBindUnorderedAccess);
}

CDX11Buffer* createBoxIndex16Buffer(CDX11GraphicsDevice* device, uint32_t count, uint32_t bindFlags) {
    return typedBuffer(device, uint64_t(count) * 2, kBoxFormatR16Uint, bindFlags);
}

// Sets or clears all bits of the buffer through a CPU lock. False means that the buffer was null
// or the lock gave no memory.
bool fillBuffer(CDX11Buffer* buffer, bool set) {
    void* memory = nullptr;
    const uint32_t length = buffer != nullptr ? buffer->lock(&memory, GPU_LOCK_WRITE) : 0;
    if (memory == nullptr)
        return false;
    // Whole words, then the bytes of a last partial word: nothing past the locked length.
    const uint32_t word = set ? 0xFFFFFFFFu : 0u;
    auto* bytes = static_cast<uint8_t*>(memory);
    for (uint32_t at = 0; at + 4 <= length; at += 4)
        std::memcpy(bytes + at, &word, 4);
    // Covers the remainder after the words. With a length of 10 the loop writes offsets 0 and 4,
    // and this line sets the 2 bytes from offset 8.
    std::memset(bytes + (length & ~3u), set ? 0xFF : 0, length & 3u);
    buffer->unlock();
    return true;
}

void fillWords(uint32_t* words, uint32_t bits, bool set) {
    // Fills whole words, so the array must have room for the rounded-up count. For 33 bits two
    // words are written, and the 31 spare bits of the second get the same value.
    std::fill(words, words + (uint64_t(bits) + 31) / 32, set ? 0xFFFFFFFFu : 0u);
}

// ---- culling shader ----

const S_PARAM_SET_DESC* CClusterBoxCullingShader::getParameterDescription() { return &kBoxCullingDescription; }

CClusterBoxCullingShader::CClusterBoxCullingShader() { m_flags |= FLAG_CLASS_OPTION; }

CClusterBoxCullingShader::~CClusterBoxCullingShader() {
    exchange(m_boxes, nullptr);
    exchange(m_extra, nullptr);
    exchange(m_third, nullptr);
    exchange(m_culled, nullptr);
    exchange(m_clusterIndex, nullptr);
    exchange(m_counter, nullptr);
    exchange(m_fourth, nullptr);
}

void CClusterBoxCullingShader::exchange(CDX11Buffer*& slot, CDX11Buffer* buffer) { replaceReference(slot, buffer); }

// Without a parameter table the value is dropped, not remembered. prepareTextureSlots also resets
// the count to 0 and the maximum depth to FLT_MAX, so set both after it.
void CClusterBoxCullingShader::setBoxCount(int32_t count) {
    if (m_ownTable != nullptr)
        m_ownTable->setInt(ROW_BOX_COUNT, count);
}

void CClusterBoxCullingShader::setBoxMaxZ(float z) {
    if (m_ownTable != nullptr)
        m_ownTable->setFloat(ROW_BOX_MAX_Z, z);
}

void CClusterBoxCullingShader::setScreenSize(int32_t width, int32_t height) {
    cluster_culling::writeScreenSize(m_ownTable, ROW_SCREEN_SIZE, width, height);
}

void CClusterBoxCullingShader::getScreenSize(int32_t* width, int32_t* height) const {
    cluster_culling::readScreenSize(m_ownTable, ROW_SCREEN_SIZE, width, height);
}

void CClusterBoxCullingShader::setSliceDistances(const float* distances, int32_t count) {
    // Continues with the count the helper returns, so the slice word matches the distances kept in
    // m_sliceDistances.
    count = cluster_culling::keepSliceDistances(m_ownTable, ROW_SLICES, m_sliceDistances, distances, count);
    // The word is written only if the parameter set is longer than its first word.
    if (parameterSetBytes() > 4)
        writeLiveParameterSetWord(WORD_SLICES, count);
}

// With n slices the boundaries run from index 0 to n, so the count itself indexes the last one.
float CClusterBoxCullingShader::getFarSliceDistance() const { return m_sliceDistances[getSliceCount()]; }

// Takes a byte offset, not a word index: 8 addresses word 2, while an unaligned offset such as 6
// is ignored.
void CClusterBoxCullingShader::setParameterSetWord(uint32_t byteOffset, int32_t value) {
    if (byteOffset % 4 == 0)
        writeLiveParameterSetWord(byteOffset / 4, value);
}

int32_t CClusterBoxCullingShader::getSliceCount() const {
    // The clamp keeps the count usable as an index into m_sliceDistances whatever the parameter
    // word holds.
    return std::clamp(getParameterSetWord(WORD_SLICES), 0, kMaxClusterSlices);
}

// Derives the grid from the current screen size, tile size and slice count on each call. Nothing
// is cached, so it follows a change to any of them.
void CClusterBoxCullingShader::getClusterGrid(uint32_t* tilesX, uint32_t* tilesY, uint32_t* slices) const {
    int32_t width = 0;
    int32_t height = 0;
    getScreenSize(&width, &height);
    computeClusterGrid(getTileSize(), width, height, getSliceCount(), tilesX, tilesY, slices);
}

uint64_t CClusterBoxCullingShader::getClusterCount() const {
    uint32_t x, y, z;
    getClusterGrid(&x, &y, &z);
    return uint64_t(x) * y * z;
}

bool CClusterBoxCullingShader::getDispatchSize(uint32_t pass, uint32_t* x, uint32_t* y, uint32_t* z) const {
    uint32_t grid[3];
    getClusterGrid(&grid[0], &grid[1], &grid[2]);
    return computeClusterDispatch(getTileSize(), pass, grid, x, y, z);
}

const S_CAMERA* CClusterBoxCullingShader::currentCamera() const {
    return cluster_culling::stateCamera(m_manager);
}

void CClusterBoxCullingShader::recordBindings(int32_t pass) {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (context == nullptr || (pass != 0 && pass != 1))
        return;
    // A missing buffer yields a null view, which empties the slot instead of leaving an earlier
    // view in it.
    auto uav = [](CDX11Buffer* buffer) { return buffer != nullptr ? buffer->getUnorderedView() : nullptr; };
    const bool prepass = hasBoxPrepass();
    // Without the prepass, pass 0 needs no boxes and binds only the counter.
    if (pass == 0) {
        if (prepass) {
            context->setShaderResourceBuffer(kBoxComputeCommandStage, 0, m_boxes);
            if (usesExtraBuffer())
                context->setShaderResourceBuffer(kBoxComputeCommandStage, 2, m_extra);
            if (usesFourthBuffer())
                context->setShaderResourceBuffer(kBoxComputeCommandStage, 4, m_fourth);
            // The prepass writes here what pass 1 reads from resource slot 1. Direct3D 11 does not
            // allow a buffer to be bound for reading and unordered writing at once, so
            // recordUnbindings has to run between the passes.
            context->setComputeUnorderedView(0, uav(m_culled));
        }
        context->setComputeUnorderedView(1, uav(m_counter));
        return;
    }
    if (prepass) {
        context->setShaderResourceBuffer(kBoxComputeCommandStage, 1, m_culled);
    } else {
        // The extra and fourth buffers are read by the first pass that looks at the boxes: pass 0
        // with a prepass, this one without.
        if (usesExtraBuffer())
            context->setShaderResourceBuffer(kBoxComputeCommandStage, 2, m_extra);
        if (usesFourthBuffer())
            context->setShaderResourceBuffer(kBoxComputeCommandStage, 4, m_fourth);
    }
    if (usesThirdBuffer())
        context->setShaderResourceBuffer(kBoxComputeCommandStage, 3, m_third);
    context->setShaderResourceBuffer(kBoxComputeCommandStage, 0, m_boxes);
    context->setComputeUnorderedView(0, uav(m_clusterIndex));
    context->setComputeUnorderedView(1, uav(m_counter));
}

// Mirrors recordBindings slot by slot, and a slot added there has to be cleared here too. The
// option tests are evaluated again, so the options must stay the same from binding to unbinding.
void CClusterBoxCullingShader::recordUnbindings(int32_t pass) {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (context == nullptr)
        return;
    const bool prepass = hasBoxPrepass();
    if (pass == 0) {
        if (prepass) {
            context->setShaderResourceBuffer(kBoxComputeCommandStage, 0, nullptr);
            if (usesExtraBuffer())
                context->setShaderResourceBuffer(kBoxComputeCommandStage, 2, nullptr);
            if (usesFourthBuffer())
                context->setShaderResourceBuffer(kBoxComputeCommandStage, 4, nullptr);
            context->setComputeUnorderedView(0, nullptr);
        }
        context->setComputeUnorderedView(1, nullptr);
    } else if (pass == 1) {
        if (prepass) {
            context->setShaderResourceBuffer(kBoxComputeCommandStage, 1, nullptr);
        } else {
            if (usesExtraBuffer())
                context->setShaderResourceBuffer(kBoxComputeCommandStage, 2, nullptr);
            if (usesFourthBuffer())
                context->setShaderResourceBuffer(kBoxComputeCommandStage, 4, nullptr);
        }
        if (usesThirdBuffer())
            context->setShaderResourceBuffer(kBoxComputeCommandStage, 3, nullptr);
        context->setShaderResourceBuffer(kBoxComputeCommandStage, 0, nullptr);
        context->setComputeUnorderedView(0, nullptr);
        context->setComputeUnorderedView(1, nullptr);
    }
}

void CClusterBoxCullingShader::updatePassParameters(int32_t pass) {
    if (m_ownTable == nullptr)
        return;
    const S_CAMERA* camera = currentCamera();
    if (pass == 0) {
        if (hasBoxPrepass() && camera != nullptr) {
            // The frustum ends at the nearer of the camera's far plane and the last slice
            // boundary, as boxes beyond the slices fall in no cluster. A far plane of 1000 with
            // slices up to 200 culls at 200.
            const float farPlane = std::min(camera->farPlane, m_sliceDistances[getSliceCount()]);
            const float nearPlane = camera->nearPlane;
            const float depth = nearPlane - farPlane;
            // Half the vertical angle gives the scale: a field of view of 90 degrees gives 1 /
            // tan(45 degrees) = 1.
            const float yScale = 1.0f / std::tan(camera->fov * 0.5f);
            float m[16] = {};
            m[0] = yScale / cluster_culling::projectionAspect(*camera);
            m[5] = yScale;
            // Right-handed perspective for row vectors with depth 0 to 1. At z = -nearPlane the
            // terms from m[10] and m[14] cancel to 0; at z = -farPlane they leave farPlane, which
            // the divide by w = farPlane turns into 1.
            m[10] = farPlane / depth;
            m[11] = -1.0f;
            m[14] = nearPlane * farPlane / depth;
            cluster_culling::writeFrustumPlanes(m_ownTable, ROW_FRUSTUM, *camera, m, m_frustumPlanes);
        }
        uint32_t x, y, z;
        getClusterGrid(&x, &y, &z);
        // Number of header elements at the cluster index buffer, the pool not included. 16 x 8
        // tiles, 24 slices and two elements per cluster give 6144. It must agree with the header
        // size chosen in createClusterBoxIndexBuffer.
        const uint64_t headers = uint64_t(x) * y * getHeaderElements() * z;
        m_ownTable->setInt(ROW_CLUSTER_HEADERS, int32_t(headers));
        return;
    }
    if (pass == 1 && camera != nullptr)
        cluster_culling::refreshInverseProjection(m_ownTable, ROW_PROJECTION_TO_VIEW, *camera,
                                                  m_inverseProjection);
}

void CClusterBoxCullingShader::apply() {
    // Pending edits are committed first, because the technique, the bindings and the grid are all
    // worked out from the options.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    recordBindings(m_currentPass);
    updatePassParameters(m_currentPass);
    CShader::apply();
}

// Takes the same steps as apply() except for recordBindings, so this path does not bind the
// buffers itself.
void CClusterBoxCullingShader::drawWith(CDX11SynergisticGraphicsContext* dispatch) {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    updatePassParameters(m_currentPass);
    CShader::drawWith(dispatch);
}

void CClusterBoxCullingShader::clearPass2() {
    // The pass is noted before the base call, so the slots released are those of the pass that was
    // active, whatever the base class does to m_currentPass.
    const int32_t pass = m_currentPass;
    CShader::clearPass2();
    recordUnbindings(pass);
}

bool CClusterBoxCullingShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr) {
        // Ties the rows to the member arrays that setSliceDistances and updatePassParameters fill.
        m_ownTable->bindBufferSource(ROW_FRUSTUM, m_frustumPlanes, sizeof m_frustumPlanes);
        m_ownTable->bindBufferSource(ROW_SLICES, m_sliceDistances, sizeof m_sliceDistances);
        m_ownTable->bindArraySource(ROW_PROJECTION_TO_VIEW, m_inverseProjection, sizeof m_inverseProjection);
    }
    CDX11Buffer* counter = cluster_culling::createCounterBuffer(getGraphicsDevice());
    if (counter == nullptr)
        return false;
    // The old counter is let go only after the new one exists, so a failed creation leaves it in
    // place. The new pointer is stored directly, which takes over its creation reference; going
    // through exchange would add another.
    exchange(m_counter, nullptr);
    m_counter = counter;
    if (m_ownTable != nullptr) {
        m_ownTable->setInt(ROW_BOX_COUNT, 0);
        m_ownTable->setFloat(ROW_BOX_MAX_Z, FLT_MAX);
    }
    return true;
}

bool CClusterBoxCullingShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Compares only words that both the set and this class have. A one-word set is compared over 4
    // bytes, so the slice word is not read past its end.
    const uint32_t words = std::min<uint32_t>(parameterSetBytes() / 4, kWordCount);
    return std::memcmp(a, b, 4 * words) == 0;
}

} // namespace vxgl
