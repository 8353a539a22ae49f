// The clustered decals: the CPU cull and record writing, the GPU cluster sort and the G-buffer
// edit draw.
#include "ambrix/field/AXDecalSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ambrix/field/FieldResources.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/render/ClipPixels.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/accessory/ClusterListAccessories.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/GBufferEditShaders.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/model/Scene.h"

namespace ambrix {

namespace {

// Buffer element formats, usages and bind flags of the device.
constexpr int32_t kFormatFloat4 = 0;
constexpr int32_t kFormatUint32 = 24;
constexpr int32_t kFormatUint16 = 32;
constexpr int32_t kUsageDefault = 0;
constexpr int32_t kUsageDynamic = 2;
constexpr uint32_t kBindShaderRead = 8;
constexpr uint32_t kBindShaderWrite = 0x80;
constexpr int kComputeStage = 5;
constexpr uint32_t kTriangleStrip = 4;
constexpr uint32_t kQuadVertices = 4;
constexpr uint32_t kGBufferInputs = 3;
// Shared targets the G-buffer copies go to: G-buffer target i into target i + 5.
constexpr int32_t kCopyTargetOffset = 5;
constexpr uint32_t kLinearFilter = 1;
constexpr uint32_t kMagMinFilters = 3;
constexpr uint32_t kPopThreeTargets = 7;
// The order the frustum planes are tested in: sides first, near and far last.
constexpr int kPlaneOrder[6] = {0, 1, 3, 2, 4, 5};
// The smallest clip w a box corner is placed on the screen with; nearer ones are behind the camera.
constexpr float kNearestCoverW = 1e-6f;

template <class T>
void releaseObject(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

// The blend state of one shader draw over the three G-buffer targets: blending on or off, the
// source and destination factors (for colour and alpha alike), each target's colour write mask
// and the operation.
struct DecalBlend {
    bool enable;
    uint32_t source;
    uint32_t destination;
    uint32_t writeMasks[3];
    uint32_t operation;
};
// The decals lay their colour over the albedo by its alpha (source alpha, one less source alpha)
// in the colour channels only: the target's own alpha is kept. What the program writes into the
// specular and normal targets has alpha 0, which would leave them as they were: their writes are
// masked off, so the device neither blends nor stores them for each covered pixel.
constexpr DecalBlend kDecalShaderBlend = {true, 4, 5, {7, 0, 0}, 0};
constexpr DecalBlend kEditShaderBlend = {true, 2, 2, {15, 15, 15}, 0};

uint32_t blendWord(const DecalBlend& b) {
    return (b.operation & 15) | (b.operation & 15) << 4 | (b.source & 15) << 8 | (b.source & 15) << 12 |
           (b.destination & 15) << 16 | (b.destination & 15) << 20;
}

void recordComputeConstant(vxgl::CDX11SynergisticGraphicsContext& rc, uint32_t location, const void* words,
                           uint32_t count) {
    if (location == 0 || !rc.reserveWords(2 + uint64_t(count)))
        return;
    rc.writeWords(vxgl::DLCMD_CONSTANTS_CS | count << 16, location);
    rc.copyWords(words, count);
}

void bindWritable(vxgl::CDX11SynergisticGraphicsContext& rc, uint32_t slot, const vxgl::CDX11Buffer* buffer) {
    rc.setComputeUnorderedView(slot, buffer != nullptr ? buffer->getUnorderedView() : nullptr);
}

vxgl::CDX11HLComputeShader* loadComputeShader(vxgl::CDX11GraphicsDevice* device, const char* path) {
    AXBufferedFileInputStreamMemory file;
    if (device == nullptr || !file.open(path))
        return nullptr;
    vxgl::CDX11HLComputeShader* shader = vxgl::createComputeShader(device, file.getData(), size_t(file.getSize()));
    file.close();
    if (shader != nullptr)
        shader->setDebugName(path);
    return shader;
}

// Copies the CPU records into a dynamic buffer, the rest of it discarded.
void upload(vxgl::CDX11Buffer* buffer, const void* data, size_t bytes) {
    if (buffer == nullptr)
        return;
    void* out = nullptr;
    const uint32_t length = buffer->lock(&out, vxgl::GPU_LOCK_DISCARD);
    if (out != nullptr && length > 0)
        std::memcpy(out, data, std::min<size_t>(bytes, length));
    if (out != nullptr)
        buffer->unlock();
}

vxgl::CDX11Surface* surfaceOf(vxgl::CDX11Texture* texture) {
    return texture != nullptr ? texture->getSurface(0) : nullptr;
}

vxgl::CDX11Texture* sceneDepth() {
    if (vxgl::CDX11Texture* depth = getSharedDepthTarget())
        return depth;
    return getSceneDepthTarget();
}

} // namespace

AXDecalSystem::AXDecalSystem() = default;

AXDecalSystem::~AXDecalSystem() { release(); }

void AXDecalSystem::release() {
    if (m_cdlShader != nullptr)
        m_cdlShader->setDecalTextures(vxgl::S_DECAL_TEXTURE_SET{});
    m_records.clear();
    m_decalCount = 0;
    releaseObject(m_cdlShader);
    releaseObject(m_gbufferShader);
    releaseObject(m_cullShader);
    releaseObject(m_clearShader);
    // The process's decal lists let go of this system's buffers (only when they are still its).
    if (m_clusterBuffer != nullptr && vxgl::getClusterDecalIndexBuffer() == m_clusterBuffer)
        vxgl::setClusterDecalIndexBuffer(nullptr);
    if (m_boundsBuffer != nullptr && vxgl::getClusterDecalPositionBuffer() == m_boundsBuffer)
        vxgl::setClusterDecalPositionBuffer(nullptr);
    if (m_paramBuffer != nullptr && vxgl::getClusterDecalAttributeBuffer() == m_paramBuffer)
        vxgl::setClusterDecalAttributeBuffer(nullptr);
    for (vxgl::CDX11Buffer** buffer : {&m_indexBuffer, &m_paramBuffer, &m_boundsBuffer, &m_clusterBuffer,
                                       &m_clusterCounter, &m_visibleCounter})
        releaseObject(*buffer);
    releaseObject(m_decalTextures);
    m_textureCount = 0;
    m_visibleCount = 0;
    m_inViewCount = 0;
}

void AXDecalSystem::createBuffers() {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device == nullptr)
        return;
    const uint64_t clusterEntries = uint64_t(m_tilesX) * m_tilesY * kSlices * kClusterEntries + kPoolIndices;
    m_indexBuffer = device->createTypedBuffer(nullptr, kIndexBufferBytes, kFormatUint32, kUsageDynamic,
                                              kBindShaderRead, false);
    m_paramBuffer = device->createTypedBuffer(nullptr, kParamBufferBytes, kFormatFloat4, kUsageDynamic,
                                              kBindShaderRead, false);
    m_boundsBuffer = device->createTypedBuffer(nullptr, kBoundsBufferBytes, kFormatFloat4, kUsageDynamic,
                                               kBindShaderRead, false);
    if (clusterEntries * 2 <= UINT32_MAX)
        m_clusterBuffer = device->createTypedBuffer(nullptr, uint32_t(clusterEntries * 2), kFormatUint16,
                                                    kUsageDefault, kBindShaderRead | kBindShaderWrite, false);
    m_clusterCounter =
        device->createTypedBuffer(nullptr, 4, kFormatUint32, kUsageDefault, kBindShaderWrite, false);
    m_visibleCounter = device->createTypedBuffer(nullptr, 4, kFormatUint32, kUsageDefault,
                                                 kBindShaderRead | kBindShaderWrite, false);
}

void AXDecalSystem::loadComputeShaders() {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    m_clearShader = loadComputeShader(device, kClearShaderPath);
    if (m_clearShader != nullptr)
        m_clearParam = m_clearShader->requireConstantHandle(kClearParameterName);
    m_cullShader = loadComputeShader(device, kCullShaderPath);
    if (m_cullShader != nullptr)
        for (uint32_t i = 0; i < 5; ++i)
            m_cullParams[i] = m_cullShader->requireConstantHandle(kCullParameterNames[i]);
}

bool AXDecalSystem::initialize(const AXResourceDecal* resource, vxgl::CDX11TexContext* textures) {
    release();
    if (resource == nullptr)
        return false;
    const vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    const uint32_t width = device != nullptr ? device->getBackBufferWidth() : 0;
    const uint32_t height = device != nullptr ? device->getBackBufferHeight() : 0;
    m_tilesX = (width + kTileSize - 1) / kTileSize;
    m_tilesY = (height + kTileSize - 1) / kTileSize;
    createBuffers();
    loadComputeShaders();

    if (textures != nullptr)
        textures->addRef();
    m_decalTextures = textures;
    // The decal shader binds the array's first four textures: indices beyond them, or beyond a
    // shorter array, name no texture.
    m_textureCount = textures != nullptr ? std::min<int32_t>(textures->getCount(), int32_t(kChannels)) : 0;
    m_cdlShader = dynamic_cast<vxgl::CPhysicallyBasedDeferredDecalShader*>(findResourceByName(kDecalShaderName));
    m_gbufferShader = dynamic_cast<vxgl::CPhysicallyBasedGBufferEditShader*>(findResourceByName(kEditShaderName));
    if (m_cdlShader != nullptr)
        m_cdlShader->addRef();
    if (m_gbufferShader != nullptr)
        m_gbufferShader->addRef();

    // The resource's count is already bounded by its data; the system takes at most 256.
    m_decalCount = std::min(resource->getCount(), kMaxDecals);
    m_records.resize(m_decalCount);
    if (m_decalCount > 0)
        std::memcpy(m_records.data(), resource->getRecords(), size_t(m_decalCount) * kRecordBytes);
    m_params.assign(size_t(m_decalCount) * kParamElements * 4, 0.0f);
    m_boxes.assign(size_t(m_decalCount) * (kBoxBytes / 4), 0.0f);
    m_indices.assign(m_decalCount, 0u);

    bindTextures();
    vxgl::setClusterDecalIndexBuffer(m_clusterBuffer);
    vxgl::setClusterDecalPositionBuffer(m_boundsBuffer);
    vxgl::setClusterDecalAttributeBuffer(m_paramBuffer);
    return true;
}

bool AXDecalSystem::bindTextures() {
    if (m_cdlShader == nullptr)
        return false;
    vxgl::S_DECAL_TEXTURE_SET set{};
    set.fade = 1.0f;
    set.emissiveScale = 1.0f;
    for (int32_t i = 0; i < m_textureCount; ++i) {
        set.pairs[i].binding = m_decalTextures->getEntry(i);
        set.pairs[i].texture = m_decalTextures;
    }
    m_cdlShader->setDecalTextures(set);
    return true;
}

void AXDecalSystem::setRotation(float radians) { Quaternion::setEulerAngles(&m_rotation, Vector3(0.0f, radians, 0.0f)); }

void AXDecalSystem::writeRecords(uint32_t decal, const Record& record, const Quaternion& rotation,
                                 const Vector3& centre) {
    const Vector3 half(record.halfExtents[0], record.halfExtents[1], record.halfExtents[2]);
    Matrix4 world;
    Matrix4::composeScaleRotationTranslation(&world, Vector3(2.0f * half[0], 2.0f * half[1], 2.0f * half[2]),
                                             rotation, centre);
    // A box without volume has no inverse: it reaches no pixel.
    Matrix4 toBox(Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                  Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    Matrix4::inverse(&toBox, world);
    float* out = &m_params[size_t(decal) * kParamElements * 4];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            out[column * 4 + row] = toBox.at(row, column);
    for (uint32_t c = 0; c < kChannels; ++c) {
        const int16_t texture = record.textures[c];
        out[12 + c] = float(texture);
        out[16 + c] = texture >= 0 && texture < m_textureCount ? record.strengths[c] * record.opacity : 0.0f;
    }
    constexpr float kPi = std::numbers::pi_v<float>;
    out[20] = record.parameters[0];
    out[21] = record.parameters[1];
    out[22] = kPi * record.angle / 180.0f;
    out[23] = kPi;
    out[24] = 0.5f;
    out[25] = out[26] = out[27] = 0.0f;
    cover(world);
}

void AXDecalSystem::cover(const Matrix4& world) {
    if (m_coversAll)
        return;
    // Lowest x, lowest y, highest x, highest y in clip units, starting empty.
    std::array<float, 4> bounds = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int corner = 0; corner < 8; ++corner) {
        const Vector4 local((corner & 1) != 0 ? 0.5f : -0.5f, (corner & 2) != 0 ? 0.5f : -0.5f,
                            (corner & 4) != 0 ? 0.5f : -0.5f, 1.0f);
        Vector4 point, clip;
        Matrix4::transformVector4(&point, world, local);
        Matrix4::transformVector4(&clip, m_viewProjection, point);
        // A corner at or behind the camera's plane has no place on the screen: the box may reach
        // any pixel.
        if (!(clip[3] > kNearestCoverW)) {
            m_coversAll = true;
            return;
        }
        const float x = clip[0] / clip[3], y = clip[1] / clip[3];
        bounds[0] = std::min(bounds[0], x);
        bounds[1] = std::min(bounds[1], y);
        bounds[2] = std::max(bounds[2], x);
        bounds[3] = std::max(bounds[3], y);
    }
    m_boxBounds.push_back(bounds);
}

namespace {

bool overlap(const AXDecalSystem::PixelRect& a, const AXDecalSystem::PixelRect& b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

AXDecalSystem::PixelRect boundOf(const AXDecalSystem::PixelRect& a, const AXDecalSystem::PixelRect& b) {
    const int32_t x0 = std::min(a[0], b[0]), y0 = std::min(a[1], b[1]);
    const int32_t x1 = std::max(a[0] + a[2], b[0] + b[2]), y1 = std::max(a[1] + a[3], b[1] + b[3]);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

bool AXDecalSystem::getCoveredRect(uint32_t width, uint32_t height, int32_t rect[4]) const {
    if (m_inViewCount == 0)
        return false;
    PixelRect covered = {0, 0, int32_t(width), int32_t(height)};
    if (!m_coversAll) {
        std::array<float, 4> all = {1.0f, 1.0f, -1.0f, -1.0f};
        for (const std::array<float, 4>& bounds : m_boxBounds) {
            all[0] = std::min(all[0], bounds[0]);
            all[1] = std::min(all[1], bounds[1]);
            all[2] = std::max(all[2], bounds[2]);
            all[3] = std::max(all[3], bounds[3]);
        }
        covered = pixelsOfClipBounds(all, width, height);
    }
    std::copy(covered.begin(), covered.end(), rect);
    return true;
}

std::vector<AXDecalSystem::PixelRect> AXDecalSystem::getCoveredRects(uint32_t width, uint32_t height) const {
    std::vector<PixelRect> rects;
    if (m_inViewCount == 0)
        return rects;
    if (m_coversAll || m_boxBounds.size() > kMaxCoverRects) {
        rects.resize(1);
        getCoveredRect(width, height, rects[0].data());
        return rects;
    }
    for (const std::array<float, 4>& bounds : m_boxBounds) {
        const PixelRect rect = pixelsOfClipBounds(bounds, width, height);
        if (rect[2] > 0 && rect[3] > 0)
            rects.push_back(rect);
    }
    // Rectangles that share a pixel become the one about both, until no two share one (the one
    // about two may reach a third): a pixel drawn twice would be blended twice.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size() && !joined; ++j)
                if (overlap(rects[i], rects[j])) {
                    rects[i] = boundOf(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    joined = true;
                }
    }
    return rects;
}

void AXDecalSystem::update(const vxgl::S_CAMERA* view) {
    if (view != nullptr) {
        vxgl::buildFrustumPlanes(m_frustum, view->viewProjection, false, vxgl::kFrustumDepthZeroToOne);
        m_eye = Vector3(view->eye[0], view->eye[1], view->eye[2]);
        m_viewProjection = view->viewProjection;
        m_haveView = true;
    }
    // The bounds start empty (lowest above highest) and take each in-view box; without a camera
    // the boxes have no place on the screen to bound.
    m_boxBounds.clear();
    m_coversAll = view == nullptr;
    std::fill(m_params.begin(), m_params.end(), 0.0f);
    uint32_t visible = 0;
    uint32_t far = 0;
    for (uint32_t k = 0; k < m_decalCount; ++k) {
        const Record& record = m_records[k];
        const float* h = record.halfExtents;
        const float radius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        const Vector3 centre(record.position[0] + m_offset[0], record.position[1] + m_offset[1],
                             record.position[2] + m_offset[2]);
        // The planes face outwards: a sphere is outside when its centre lies more than its radius
        // beyond a plane.
        bool inside = true;
        for (int i = 0; m_haveView && inside && i < 6; ++i) {
            const vxgl::S_COLL_PLANE& p = m_frustum.plane[kPlaneOrder[i]];
            inside = p.a * centre[0] + p.b * centre[1] + p.c * centre[2] + p.d <= radius;
        }
        if (!inside)
            continue;
        const Quaternion own(record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]);
        Quaternion rotation;
        Quaternion::multiply(&rotation, own, m_rotation);
        const float dx = centre[0] - m_eye[0], dy = centre[1] - m_eye[1], dz = centre[2] - m_eye[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > kFarDistance)
            ++far;
        float* box = &m_boxes[size_t(visible) * (kBoxBytes / 4)];
        Matrix4 axes;
        Quaternion::toMatrix(&axes, rotation);
        const float values[kBoxBytes / 4] = {centre[0],        centre[1],        centre[2],        radius,
                                             rotation.x(),     rotation.y(),     rotation.z(),     rotation.w(),
                                             h[0],             h[1],             h[2],             float(k),
                                             axes.at(0, 0),    axes.at(0, 1),    axes.at(0, 2),    0.0f,
                                             axes.at(1, 0),    axes.at(1, 1),    axes.at(1, 2),    0.0f};
        std::memcpy(box, values, sizeof values);
        m_indices[visible] = record.index;
        writeRecords(k, record, rotation, centre);
        ++visible;
    }
    m_inViewCount = visible;
    m_visibleCount = far == visible ? 0 : visible;
    upload(m_indexBuffer, m_indices.data(), size_t(visible) * sizeof(uint32_t));
    upload(m_paramBuffer, m_params.data(), m_params.size() * sizeof(float));
    upload(m_boundsBuffer, m_boxes.data(), size_t(visible) * kBoxBytes);
}

void AXDecalSystem::cullPass(const vxgl::S_CAMERA* view, vxgl::CDX11SynergisticGraphicsContext* context) {
    vxgl::CDX11SynergisticGraphicsContext* rc = context != nullptr ? context : vxgl::getGraphicsDevice();
    if (rc == nullptr || view == nullptr)
        return;
    rc->beginEventf("%s", "DecalCullingPass");
    rc->resetRenderStates();
    updateClusterDepthRange(*view);
    vxgl::CDX11Texture* depth = sceneDepth();
    // Without the compute programs there is nothing the GPU can sort with.
    if (m_clearShader != nullptr && m_cullShader != nullptr && depth != nullptr) {
        const uint32_t size[2] = {depth->getWidth(), depth->getHeight()};
        const uint32_t tilesX = (size[0] + kTileSize - 1) / kTileSize;
        const uint32_t tilesY = (size[1] + kTileSize - 1) / kTileSize;

        rc->setComputeShader(m_clearShader);
        const uint32_t counterStart = tilesX * tilesY * kSlices * kClusterEntries;
        recordComputeConstant(*rc, m_clearParam, &counterStart, 1);
        bindWritable(*rc, 0, m_clusterCounter);
        rc->dispatchCompute(1, 1, 1);
        bindWritable(*rc, 0, nullptr);
        const uint32_t zero = 0;
        recordComputeConstant(*rc, m_clearParam, &zero, 1);
        bindWritable(*rc, 0, m_visibleCounter);
        rc->dispatchCompute(1, 1, 1);

        rc->setComputeShader(m_cullShader);
        Matrix4 projectionToView = Matrix4::identity();
        Matrix4::inverse(&projectionToView, view->projection);
        recordComputeConstant(*rc, m_cullParams[0], size, kCullParameterWords[0]);
        recordComputeConstant(*rc, m_cullParams[1], projectionToView.raw(), kCullParameterWords[1]);
        recordComputeConstant(*rc, m_cullParams[2], view->view.raw(), kCullParameterWords[2]);
        recordComputeConstant(*rc, m_cullParams[3], &m_visibleCount, kCullParameterWords[3]);
        const float* slices = getClusterSliceDistances();
        if (slices != nullptr)
            recordComputeConstant(*rc, m_cullParams[4], slices, kCullParameterWords[4]);
        rc->setShaderResourceBuffer(kComputeStage, 0, m_boundsBuffer);
        rc->setShaderResourceBuffer(kComputeStage, 1, m_indexBuffer);
        bindWritable(*rc, 0, m_clusterBuffer);
        bindWritable(*rc, 1, m_clusterCounter);
        // The groups that cover every tile and slice, a cluster a thread.
        rc->dispatchCompute((tilesX + kCullGroupTiles - 1) / kCullGroupTiles,
                            (tilesY + kCullGroupTiles - 1) / kCullGroupTiles,
                            (kSlices + kCullGroupSlices - 1) / kCullGroupSlices);
        rc->setShaderResourceBuffer(kComputeStage, 0, nullptr);
        rc->setShaderResourceBuffer(kComputeStage, 1, nullptr);
        bindWritable(*rc, 0, nullptr);
        bindWritable(*rc, 1, nullptr);
    }
    rc->endEvent();
}

void AXDecalSystem::drawShader(vxgl::CScene& scene, vxgl::CPhysicallyBasedGBufferEditShader* shader,
                               uint32_t blend, vxgl::CDX11SynergisticGraphicsContext& rc,
                               const std::vector<PixelRect>& scissors) {
    if (shader == nullptr)
        return;
    const DecalBlend& mode = blend == 0 ? kDecalShaderBlend : kEditShaderBlend;
    vxgl::CDX11Texture* inputs[kGBufferInputs];
    for (uint32_t i = 0; i < kGBufferInputs; ++i)
        inputs[i] = getRenderTargetA(int32_t(i) + kCopyTargetOffset);
    shader->setDepthInput(sceneDepth());
    shader->setGBufferInputs(inputs, kGBufferInputs);
    for (uint32_t target = 0; target < kGBufferInputs; ++target) {
        const uint32_t mask = mode.writeMasks[target];
        rc.setBlendEnable(target, mode.enable);
        rc.setColorWriteMask(target, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
    rc.setBlendMode(blendWord(mode));
    scene.setCurrentShader(shader);
    const uint32_t passes = shader->getPassCountCommitted();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (!shader->setPass(int32_t(pass)))
            continue;
        shader->apply();
        if (scissors.empty())
            rc.drawPrimitive(kTriangleStrip, 0, kQuadVertices);
        for (const PixelRect& rect : scissors) {
            rc.setScissorRect({rect[0], rect[1], rect[2], rect[3]});
            rc.drawPrimitive(kTriangleStrip, 0, kQuadVertices);
        }
        shader->clearPass();
    }
    scene.setCurrentShader(nullptr);
    shader->setGBufferInputs(nullptr, 0);
    shader->setDepthInput(nullptr);
}

void AXDecalSystem::gbufferEditPass(vxgl::CScene* scene, const vxgl::S_CAMERA* view,
                                    vxgl::CSceneContext* sceneContext, vxgl::CDX11SynergisticGraphicsContext* context) {
    vxgl::CDX11SynergisticGraphicsContext* rc = context != nullptr ? context : vxgl::getGraphicsDevice();
    if (rc == nullptr)
        return;
    rc->beginEventf("%s", "GBufferEditPassDecal");
    rc->resetRenderStates();
    rc->setAlphaTestEnable(false);
    rc->setDepthTestEnable(false);
    bool blends[kGBufferInputs];
    for (uint32_t i = 0; i < kGBufferInputs; ++i)
        blends[i] = rc->getRecordCache().blendEnable[i];
    const bool alphaTest = rc->getRecordCache().alphaTest;
    for (uint32_t i = 0; i < kGBufferInputs; ++i)
        rc->setBlendEnable(i, false);
    rc->setAlphaTestEnable(false);
    if (scene != nullptr && view != nullptr && scene->beginScene(view, nullptr, sceneContext)) {
        // The G-buffer targets of the render resources (not the scene table's post-effect targets):
        // targets 0 to 2 are copied into 5 to 7, which the shaders read while they draw into 0 to 2.
        for (uint32_t i = 0; i < kGBufferInputs; ++i) {
            vxgl::CDX11Texture* source = getRenderTargetA(int32_t(i));
            vxgl::CDX11Surface* copy = surfaceOf(getRenderTargetA(int32_t(i) + kCopyTargetOffset));
            if (source != nullptr && copy != nullptr)
                copyTexture(source, copy);
        }
        // The copies reset the render states on their way: the pass's own go back on after them.
        rc->setAlphaTestEnable(false);
        rc->setDepthTestEnable(false);
        for (uint32_t i = 0; i < kGBufferInputs; ++i)
            rc->setSamplerStageFilter(i, kMagMinFilters, kLinearFilter);
        vxgl::CDX11Surface* targets[kGBufferInputs];
        for (uint32_t i = 0; i < kGBufferInputs; ++i)
            targets[i] = surfaceOf(getRenderTargetA(int32_t(i)));
        if (targets[0] != nullptr && rc->pushRenderTargets(targets, surfaceOf(sceneDepth()), kGBufferInputs, true, 0,
                                                           0, 1.0f, 0)) {
            // The decals are drawn only over the screen's parts their boxes can cover (a pixel
            // outside every box is left as it is), the quad once inside each of those rectangles,
            // which share no pixel, and not at all with no box in view.
            const std::vector<PixelRect> covered = getCoveredRects(targets[0]->getWidth(), targets[0]->getHeight());
            if (!covered.empty()) {
                rc->setScissorEnable(true);
                drawShader(*scene, m_cdlShader, 0, *rc, covered);
                rc->setScissorEnable(false);
            }
            drawShader(*scene, m_gbufferShader, 1, *rc, {});
            rc->setRenderState25(false);
            rc->popRenderTargets(kPopThreeTargets);
        }
        for (uint32_t stage = 1; stage < 8; ++stage)
            rc->setSamplerStageFilter(stage, 0, 0);
        scene->endScene();
    }
    for (uint32_t i = 0; i < kGBufferInputs; ++i)
        rc->setBlendEnable(i, blends[i]);
    rc->setAlphaTestEnable(alphaTest);
    rc->endEvent();
}

} // namespace ambrix
