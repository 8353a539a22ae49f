// Scene voxelisation: the area box, the occupancy buffer and the voxeliser's pass.
#include "vxgl/lpv/SceneVoxelizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

#include "platform/gpu/Gpu.h"

namespace vxgl {

namespace {

// Voxelises a scene into a structured buffer by drawing it along the three world axes. A voxel
// buffer is created, handed over with setVoxelBuffer and placed by fitToCamera, which stores the
// world-to-voxel matrix and world bounds in it. beginVoxelize then turns those bounds into three
// axis projections, gives them to the shader and opens the pass on a dummy colour target;
// endVoxelize closes it. Voxeliser and buffer are reference counted and return their own memory to
// the allocator that supplied it.
constexpr float kFar = 3.4028235e38f;

// Right-handed orthographic projection of width x height with depth 0 at zNear and 1 at zFar.
Matrix4 orthographicRH(float width, float height, float zNear, float zFar) {
    // A zero extent or an empty depth range gives a zero scale instead of a division by zero. The
    // translation sits in row 3 because vectors are rows. With zNear 1 and zFar 5 the range is -4,
    // so z = -1 maps to 0.25 - 0.25 = 0 and z = -5 to 1.25 - 0.25 = 1.
    Matrix4 m = Matrix4::identity();
    m.at(0, 0) = width != 0.0f ? 2.0f / width : 0.0f;
    m.at(1, 1) = height != 0.0f ? 2.0f / height : 0.0f;
    const float range = zNear - zFar;
    m.at(2, 2) = range != 0.0f ? 1.0f / range : 0.0f;
    m.at(3, 2) = range != 0.0f ? zNear / range : 0.0f;
    return m;
}

// Returns zeroed, 16-byte aligned memory for placement new, or null without an allocator. Objects
// built here therefore have a non-null memory source to go back to.
void* allocateVoxelObject(IMemoryAllocator* source, uint64_t bytes) {
    return source != nullptr ? source->allocateAlignedZero(bytes, 16, S_ALLOC_TAG{kLpvAllocCategory, 0, nullptr})
                             : nullptr;
}

} // namespace

// An explicit allocator wins, and the system's is the fallback. The result is still null when
// there is no system, and createVoxelizer then returns null.
IMemoryAllocator* lpvMemorySource(IMemoryAllocator* memorySource) {
    if (memorySource == nullptr && getSystem() != nullptr)
        return getSystem()->getAllocator();
    return memorySource;
}

// ---- area ----

void CVoxelizeArea::reset() {
    // The empty box is inverted, minimum above maximum, so the first included point sets both
    // ends. Until then centre() gives 0 on each axis and size() is negative, so include at least
    // one point before using them.
    m_min = Vector4(kFar, kFar, kFar, 1.0f);
    m_max = Vector4(-kFar, -kFar, -kFar, 1.0f);
}

void CVoxelizeArea::include(const Vector4& point) {
    for (int i = 0; i < 3; ++i) {
        // The two tests are independent, not an else-if, because the first point after reset()
        // must become minimum and maximum at once. The w components stay at 1.
        if (point[i] < m_min[i])
            m_min[i] = point[i];
        if (point[i] > m_max[i])
            m_max[i] = point[i];
    }
}

Vector4 CVoxelizeArea::centre() const {
    return Vector4((m_min[0] + m_max[0]) * 0.5f, (m_min[1] + m_max[1]) * 0.5f, (m_min[2] + m_max[2]) * 0.5f, 1.0f);
}

Vector4 CVoxelizeArea::size() const {
    return Vector4(m_max[0] - m_min[0], m_max[1] - m_min[1], m_max[2] - m_min[2], 1.0f);
}

// ---- buffer ----

CSceneVoxelBuffer::~CSceneVoxelBuffer() = default;

void CSceneVoxelBuffer::destroySelf() {
    if (m_buffer != nullptr) {
        m_buffer->release();
        m_buffer = nullptr;
    }
    // The allocator pointer is copied out first, since the member may not be read once the
    // destructor has run. The GPU buffer is released before that, while the object is still whole.
    IMemoryAllocator* source = m_memorySource;
    this->~CSceneVoxelBuffer();
    if (source != nullptr)
        source->free(this);
}

// ---- voxeliser ----

CSceneVoxelizer* CSceneVoxelizer::createVoxelizer(IMemoryAllocator* memorySource, CDX11GraphicsDevice* device,
                                                  CDX11Texture* renderTarget) {
    IMemoryAllocator* source = lpvMemorySource(memorySource);
    void* block = allocateVoxelObject(source, sizeof(CSceneVoxelizer));
    if (block == nullptr)
        return nullptr;
    auto* voxelizer = new (block) CSceneVoxelizer();
    voxelizer->m_memorySource = source;
    voxelizer->m_device = device;
    // This reference belongs to the caller.
    voxelizer->addRef();
    if (renderTarget != nullptr) {
        // A target passed in gets a reference of its own, while one created below is stored with
        // the reference it was created with. destroySelf drops either in the same way. If creation
        // fails the voxeliser is still returned, but beginVoxelize refuses to open a pass.
        renderTarget->addRef();
        voxelizer->m_dummyTarget = renderTarget;
    } else if (device != nullptr) {
        voxelizer->m_dummyTarget = device->createRenderTarget(kDummyTargetSize, kDummyTargetSize, 1, kDummyTargetFormat, 0, 0);
    }
    return voxelizer;
}

void CSceneVoxelizer::destroySelf() {
    replaceReference(m_dummyTarget, static_cast<CDX11Texture*>(nullptr));
    replaceReference(m_buffer, static_cast<CSceneVoxelBuffer*>(nullptr));
    for (CDX11TextureBase*& texture : m_textures)
        replaceReference(texture, static_cast<CDX11TextureBase*>(nullptr));
    IMemoryAllocator* source = m_memorySource;
    this->~CSceneVoxelizer();
    if (source != nullptr)
        source->free(this);
}

// Returns a buffer the caller owns, with one 32-bit word per voxel. It is not attached to the
// voxeliser; that takes setVoxelBuffer. A zero dimension, a size above the limit or a failed
// allocation gives null.
CSceneVoxelBuffer* CSceneVoxelizer::createVoxelBuffer(uint32_t x, uint32_t y, uint32_t z) {
    if (m_device == nullptr || x == 0 || y == 0 || z == 0)
        return nullptr;
    // The byte size is computed in 64 bits and must fit the device's 32-bit buffer size.
    const uint64_t bytes = uint64_t(x) * y * z * 4;
    // A 512 x 512 x 512 grid needs 536870912 bytes and passes; 1024 x 1024 x 1024 needs
    // 4294967296, one more than the limit, and is refused.
    if (bytes > std::numeric_limits<uint32_t>::max())
        return nullptr;
    void* block = allocateVoxelObject(m_memorySource, sizeof(CSceneVoxelBuffer));
    if (block == nullptr)
        return nullptr;
    auto* buffer = new (block) CSceneVoxelBuffer();
    buffer->m_memorySource = m_memorySource;
    buffer->addRef();
    buffer->m_buffer = m_device->createStructuredBuffer(nullptr, uint32_t(bytes), 4, 0, platform::gpu::kBindUnorderedAccess);
    if (buffer->m_buffer == nullptr) {
        // Gives back the reference taken above, so the half-built object is not leaked when the
        // device has no buffer to offer.
        buffer->release();
        return nullptr;
    }
    buffer->m_size[0] = x;
    buffer->m_size[1] = y;
    buffer->m_size[2] = z;
    return buffer;
}

void CSceneVoxelizer::setVoxelBuffer(CSceneVoxelBuffer* buffer) { replaceReference(m_buffer, buffer); }

void CSceneVoxelizer::setTexture(uint32_t index, CDX11TextureBase* texture) {
    if (index < 3)
        replaceReference(m_textures[index], texture);
}

// Zeroes the whole locked range on the CPU. False means nothing was cleared, because there was no
// buffer or the lock gave no memory.
bool CSceneVoxelizer::clearBuffer(CSceneVoxelBuffer* buffer) {
    if (buffer == nullptr || buffer->m_buffer == nullptr)
        return false;
    void* words = nullptr;
    const uint32_t length = buffer->m_buffer->lock(&words, GPU_LOCK_DISCARD);
    if (words == nullptr || length == 0)
        return false;
    std::memset(words, 0, length);
    buffer->m_buffer->unlock();
    return true;
}

// Builds the matrix from world space to the grid's box around the camera. The box is axis aligned:
// the view supplies only the position and the forward offset, never a rotation.
Matrix4 lpvGridMatrix(const Matrix4& viewMatrix, const Vector3& size, const uint32_t grid[3], bool centred,
                      const Vector3& origin, bool snapped) {
    Matrix4 inverseView = Matrix4::identity();
    Matrix4::inverse(&inverseView, viewMatrix);
    const Vector3 camera = inverseView.translation();
    // The view's third column negated is the camera's forward direction.
    const Vector3 forward(-viewMatrix.at(0, 2), -viewMatrix.at(1, 2), -viewMatrix.at(2, 2));
    Vector3 centre;
    for (int i = 0; i < 3; ++i) {
        // Pushes the box 30% of its size ahead so that less of it lies behind the camera. Looking
        // along +x with size 100, the centre moves 30 forward and the box reaches from 20 behind
        // the camera to 80 in front.
        const float offset = centred ? 0.0f : size[i] * 0.3f * forward[i];
        centre[i] = camera[i] + offset + origin[i];
        if (snapped) {
            const float cell = size[i] / float(grid[i] != 0 ? grid[i] : 1);
            // Moves the centre in whole cells, so voxels keep their world positions while the
            // camera moves within a cell. With size 64 and 32 cells a cell is 2 units: 5.3 snaps
            // to 4, and -0.5 snaps down to -2.
            centre[i] = std::floor(centre[i] / cell) * cell;
        }
    }
    Matrix4 box = Matrix4::identity();
    Matrix4::scale(&box, box, size);
    Matrix4 place;
    Matrix4::makeTranslation(&place, centre);
    Matrix4::multiply(&box, box, place);
    Matrix4 worldToBox = Matrix4::identity();
    Matrix4::inverse(&worldToBox, box);
    Matrix4::translate(&worldToBox, worldToBox, centred ? Vector3(0.0f, 0.5f, 0.0f) : Vector3(0.5f, 0.5f, 0.5f));
    return worldToBox;
}

// Needs a buffer set by setVoxelBuffer and does nothing without one. Call it again after changing
// the buffer, since matrix and bounds live in the buffer, not in the voxeliser.
void CSceneVoxelizer::fitToCamera(const Matrix4& viewMatrix, const Vector3& size, bool centred) {
    if (m_buffer == nullptr)
        return;
    const Matrix4 worldToBox =
        lpvGridMatrix(viewMatrix, size, m_buffer->m_size, centred, Vector3(0.0f), true);
    Matrix4 worldToVoxel;
    Matrix4::scale(&worldToVoxel, worldToBox,
                   Vector3(float(m_buffer->m_size[0]), float(m_buffer->m_size[1]), float(m_buffer->m_size[2])));
    m_buffer->m_worldToVoxel = worldToVoxel;
    // The world box: the unit cube's corners taken back through the box matrix.
    Matrix4 boxToWorld = Matrix4::identity();
    Matrix4::inverse(&boxToWorld, worldToBox);
    m_buffer->m_bounds.reset();
    // Two opposite corners are enough because the box has no rotation, and include() sorts out
    // which is lower on each axis.
    for (const Vector4& corner : {Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector4(1.0f, 1.0f, 1.0f, 1.0f)}) {
        Vector4 world;
        Matrix4::transformVector4(&world, boxToWorld, corner);
        m_buffer->m_bounds.include(world);
    }
}

// Looks at the area from outside its maximum face on the given axis. The near plane lies
// kAxisDistance from the eye, exactly on that face, and the far plane on the opposite one, so
// depth 0 to 1 spans the area. An axis outside 0 to 2 gives the identity.
Matrix4 CSceneVoxelizer::axisViewProjection(const CVoxelizeArea& area, int32_t axis) {
    if (axis < 0 || axis > 2)
        return Matrix4::identity();
    const Vector4 c = area.centre();
    const Vector4 s = area.size();
    const Vector4& max = area.maximum();
    Vector3 eye(c[0], c[1], c[2]);
    Vector3 up(0.0f, 1.0f, 0.0f);
    float width = 0.0f, height = 0.0f, depth = 0.0f;
    switch (axis) {
    case 0:
        eye[0] = max[0] + kAxisDistance;
        // Seen along x, the screen's horizontal is world z and its vertical is world y.
        width = s[2], height = s[1], depth = s[0];
        break;
    case 1:
        eye[1] = max[1] + kAxisDistance;
        // The usual y up vector would be parallel to the view direction here and leave lookAtRH
        // without a sideways axis.
        up = Vector3(0.0f, 0.0f, -1.0f);
        width = s[0], height = s[2], depth = s[1];
        break;
    default:
        eye[2] = max[2] + kAxisDistance;
        width = s[0], height = s[1], depth = s[2];
        break;
    }
    Matrix4 view = Matrix4::identity();
    Matrix4::lookAtRH(&view, eye, Vector3(c[0], c[1], c[2]), up);
    const Matrix4 projection = orthographicRH(width, height, kAxisDistance, kAxisDistance + depth);
    // Row vectors: the view applies first.
    Matrix4 out;
    Matrix4::multiply(&out, view, projection);
    return out;
}

bool CSceneVoxelizer::beginVoxelize(CVoxelizeShader* shader, bool clear) {
    // The clear comes before the checks, so it happens even when the pass cannot be opened.
    if (clear)
        clearBuffer(m_buffer);
    if (shader == nullptr || m_device == nullptr || m_dummyTarget == nullptr)
        return false;
    // The voxelise shader writes only the buffer.
    m_device->setColorWriteMask(0, false, false, false, false);
    CDX11Surface* target = m_dummyTarget->getSurface(0);
    if (!m_device->pushColorTargets(&target, 1, true, 0, 0))
        return false;
    if (m_buffer != nullptr) {
        const CVoxelizeArea area(m_buffer->m_bounds);
        const Matrix4 views[3] = {axisViewProjection(area, 0), axisViewProjection(area, 1), axisViewProjection(area, 2)};
        shader->setGridMatrices(views[0].raw(), views[1].raw(), views[2].raw());
        shader->setVoxelBuffer(m_buffer->m_buffer, int32_t(m_buffer->m_size[0]), int32_t(m_buffer->m_size[1]),
                               int32_t(m_buffer->m_size[2]));
        shader->setWorldToVoxel(m_buffer->m_worldToVoxel.raw());
    }
    // The target only sets the raster size. The width is raised to at least 1 to keep the division
    // finite.
    shader->setTexelSize(1.0f / float(std::max<uint16_t>(m_dummyTarget->getWidth(), 1)));
    m_open = 1;
    return true;
}

void CSceneVoxelizer::endVoxelize() {
    // Acts only on a pass that beginVoxelize opened, so a second call does not pop someone else's
    // targets.
    if (m_open == 0 || m_device == nullptr)
        return;
    m_device->popRenderTargets(0);
    m_open = 0;
    m_device->setColorWriteMask(0, true, true, true, true);
}

} // namespace vxgl
