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
constexpr uint32_t kTriangleList = 3;
constexpr uint32_t kTriangleStrip = 4;
constexpr int kVertexStage = 0;
constexpr uint32_t kCullNone = 1;
constexpr uint32_t kQuadVertices = 4;
// The boxes' depth comparison: greater or equal (a face at or beyond the scene's surface passes).
constexpr uint32_t kBoxDepthFunc = 6;
constexpr uint32_t kGBufferInputs = 3;
// Shared targets the G-buffer copies go to: G-buffer target i into target i + 5.
constexpr int32_t kCopyTargetOffset = 5;
constexpr uint32_t kLinearFilter = 1;
constexpr uint32_t kMagMinFilters = 3;
constexpr uint32_t kPopThreeTargets = 7;
// The order the frustum planes are tested in: sides first, near and far last.
constexpr int kPlaneOrder[6] = {0, 1, 3, 2, 4, 5};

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
                                       &m_clusterCounter, &m_visibleCounter, &m_drawBoxBuffer})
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
    m_drawBoxBuffer = device->createTypedBuffer(nullptr, kDrawBoxBufferBytes, kFormatFloat4, kUsageDynamic,
                                                kBindShaderRead, false);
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
    m_drawBoxes.assign(size_t(m_decalCount) * kDrawBoxElements * 4, 0.0f);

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

void AXDecalSystem::writeRecords(uint32_t decal, uint32_t visible, const Record& record, const Quaternion& rotation,
                                 const Vector3& centre) {
    const Vector3 half(record.halfExtents[0], record.halfExtents[1], record.halfExtents[2]);
    Matrix4 world;
    Matrix4::composeScaleRotationTranslation(&world, Vector3(2.0f * half[0], 2.0f * half[1], 2.0f * half[2]),
                                             rotation, centre);
    // A box without volume has no inverse: it reaches no pixel.
    Matrix4 toBox(Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                  Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    const bool solid = Matrix4::inverse(&toBox, world);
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
    writeDrawBox(visible, decal, world, toBox, solid);
}

void AXDecalSystem::writeDrawBox(uint32_t visible, uint32_t decal, const Matrix4& world, const Matrix4& toBox,
                                 bool solid) {
    float* out = &m_drawBoxes[size_t(visible) * kDrawBoxElements * 4];
    // The eye in the box's unit space tells the vertex program which faces turn their inner side
    // to it: those it draws, so each pixel of the box's outline is drawn once.
    Vector4 eye;
    Matrix4::transformVector4(&eye, toBox, Vector4(m_eye[0], m_eye[1], m_eye[2], 1.0f));
    out[0] = solid ? float(decal) : -1.0f;
    out[1] = eye[0];
    out[2] = eye[1];
    out[3] = eye[2];
    Vector4 clips[8];
    bool pastFar = false;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector4 local((corner & 1) != 0 ? 0.5f : -0.5f, (corner & 2) != 0 ? 0.5f : -0.5f,
                            (corner & 4) != 0 ? 0.5f : -0.5f, 1.0f);
        Vector4 point;
        Matrix4::transformVector4(&point, world, local);
        Matrix4::transformVector4(&clips[corner], m_viewProjection, point);
        pastFar = pastFar || (clips[corner][3] > 0.0f && clips[corner][2] > clips[corner][3]);
    }
    // The faces drawn are the box's far sides: a corner past the far plane would have the device
    // clip them away there, and with them the pixels whose surface lies inside the box before the
    // far plane. Moving only that corner onto the plane would bend its faces nearer than they are
    // (a face from a corner inside to one past interpolates a depth below the true one), and the
    // depth test would drop the pixels in between. So every corner of such a box is drawn at the
    // far plane's depth (z = w keeps its place on the screen): the whole outline lies at depth 1,
    // at or beyond every drawn surface, and the decal's own box test picks its pixels. A box wholly
    // before the far plane keeps its depths, and with them the near plane's cut of a corner behind
    // the eye.
    for (int corner = 0; corner < 8; ++corner) {
        Vector4& clip = clips[corner];
        if (pastFar)
            clip[2] = clip[3];
        for (int i = 0; i < 4; ++i)
            out[4 + corner * 4 + i] = clip[i];
    }
}

void AXDecalSystem::update(const vxgl::S_CAMERA* view) {
    if (view != nullptr) {
        vxgl::buildFrustumPlanes(m_frustum, view->viewProjection, false, vxgl::kFrustumDepthZeroToOne);
        m_eye = Vector3(view->eye[0], view->eye[1], view->eye[2]);
        m_viewProjection = view->viewProjection;
        m_haveView = true;
    }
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
        writeRecords(k, visible, record, rotation, centre);
        ++visible;
    }
    m_inViewCount = visible;
    m_visibleCount = far == visible ? 0 : visible;
    upload(m_indexBuffer, m_indices.data(), size_t(visible) * sizeof(uint32_t));
    upload(m_paramBuffer, m_params.data(), m_params.size() * sizeof(float));
    upload(m_boundsBuffer, m_boxes.data(), size_t(visible) * kBoxBytes);
    upload(m_drawBoxBuffer, m_drawBoxes.data(), size_t(visible) * kDrawBoxElements * 16);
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
                               uint32_t blend, vxgl::CDX11SynergisticGraphicsContext& rc, bool boxes) {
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
        if (boxes) {
            // Each visible box's faces, in the visible order: a pixel is drawn once for each box
            // whose outline holds it, and a decal laid over another blends over it in that order.
            // The program drops the faces that turn their outer side to the eye itself, so no
            // face is culled by its winding.
            // The faces are tested, not written, against the scene depth the pass binds: a pixel
            // whose surface lies beyond the box's far side fails before its program runs (the
            // software device then skips each 4x4 block that fails whole), where the program
            // would only have discarded it.
            const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& states = rc.getRecordCache();
            const uint32_t cull = states.cullMode;
            const bool depthTest = states.depthTest, depthWrite = states.depthWrite;
            const uint32_t depthFunc = states.depthFunc;
            rc.setCullMode(kCullNone);
            rc.setDepthTestEnable(true);
            rc.setDepthWriteEnable(false);
            rc.setDepthFunc(kBoxDepthFunc);
            // The vertex program reads the boxes, and each box's decal record to hand its pixels
            // as flat values (the decal list binds the records to the pixel stage only).
            rc.setShaderResourceBuffer(kVertexStage, kDrawBoxRegister, m_drawBoxBuffer);
            rc.setShaderResourceBuffer(kVertexStage, kDecalRecordRegister, m_paramBuffer);
            rc.drawPrimitive(kTriangleList, 0, m_visibleCount * kBoxVertices);
            rc.setShaderResourceBuffer(kVertexStage, kDecalRecordRegister, nullptr);
            rc.setShaderResourceBuffer(kVertexStage, kDrawBoxRegister, nullptr);
            rc.setDepthFunc(depthFunc);
            rc.setDepthWriteEnable(depthWrite);
            rc.setDepthTestEnable(depthTest);
            rc.setCullMode(cull);
        } else {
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
            // The decals are drawn over the pixels their boxes' outlines hold (a pixel outside
            // every box is left as it is), and not at all when no box is in view or every one is far.
            if (m_visibleCount > 0 && m_drawBoxBuffer != nullptr)
                drawShader(*scene, m_cdlShader, 0, *rc, true);
            drawShader(*scene, m_gbufferShader, 1, *rc, false);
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
