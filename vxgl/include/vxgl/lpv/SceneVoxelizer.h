// Scene voxelisation for the light propagation volumes: which cells of a camera-centred grid hold
// geometry. The caster models are drawn once per axis with orthographic projections into a small
// dummy target while the voxelise shader writes one 32-bit occupancy word per cell into a
// structured GPU buffer; the propagation then lets occupied cells block and reflect light.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Buffer;
class CDX11GraphicsDevice;
class CDX11Texture;
class CDX11TextureBase;
class CVoxelizeShader;
class IMemoryAllocator;

// Allocation category of the light propagation objects.
inline constexpr int16_t kLpvAllocCategory = 46;

// An axis-aligned world box; a reset box has its minimum above its maximum until a point is
// included.
class CVoxelizeArea {
public:
    CVoxelizeArea() { reset(); }
    CVoxelizeArea(const CVoxelizeArea& other) = default;
    CVoxelizeArea& operator=(const CVoxelizeArea& other) = default;
    virtual ~CVoxelizeArea() = default;

    void reset();
    void include(const Vector4& point);
    void includeBox(const Vector4& a, const Vector4& b) {
        include(a);
        include(b);
    }
    Vector4 centre() const;
    Vector4 size() const;
    const Vector4& minimum() const { return m_min; }
    const Vector4& maximum() const { return m_max; }

private:
    Vector4 m_min;
    Vector4 m_max;
};

// The occupancy buffer: one word per cell of an X x Y x Z grid, the world-to-voxel matrix that
// maps world positions to cell coordinates 0..X, 0..Y, 0..Z and the world box it covers.
class CSceneVoxelBuffer final : public CResource {
public:
    uint32_t getSizeX() const { return m_size[0]; }
    uint32_t getSizeY() const { return m_size[1]; }
    uint32_t getSizeZ() const { return m_size[2]; }
    const Matrix4& getWorldToVoxel() const { return m_worldToVoxel; }
    const CVoxelizeArea& getBounds() const { return m_bounds; }
    CDX11Buffer* getBuffer() const { return m_buffer; }
    uint64_t getCellCount() const { return uint64_t(m_size[0]) * m_size[1] * m_size[2]; }

    void destroySelf() override;

private:
    friend class CSceneVoxelizer;
    CSceneVoxelBuffer() = default;
    ~CSceneVoxelBuffer() override;

    uint32_t m_size[3] = {};
    Matrix4 m_worldToVoxel = Matrix4::identity();
    CVoxelizeArea m_bounds;
    CDX11Buffer* m_buffer = nullptr;
    IMemoryAllocator* m_memorySource = nullptr;
};

class CSceneVoxelizer final : public CSafeResource {
public:
    static constexpr uint32_t kDummyTargetSize = 512;
    static constexpr int32_t kDummyTargetFormat = 42;
    // The distance the axis views stand outside the area.
    static constexpr float kAxisDistance = 1000.0f;

    // A voxeliser of reference count 1 from the memory source (null: the engine system's
    // allocator); without a render target it makes its own 512 x 512 dummy target. Null when the
    // allocation fails.
    static CSceneVoxelizer* createVoxelizer(IMemoryAllocator* memorySource, CDX11GraphicsDevice* device,
                                            CDX11Texture* renderTarget);

    // A buffer of X x Y x Z words with the caller's reference; null when a size is 0, the cell
    // count does not fit a GPU buffer, or the buffer cannot be made.
    CSceneVoxelBuffer* createVoxelBuffer(uint32_t x, uint32_t y, uint32_t z);
    // Replaces the buffer (reference-counted).
    void setVoxelBuffer(CSceneVoxelBuffer* buffer);
    CSceneVoxelBuffer* getVoxelBuffer() const { return m_buffer; }
    CDX11Texture* getDummyTarget() const { return m_dummyTarget; }

    // Fills the buffer's GPU words with zero bytes; false without a buffer or when it cannot be
    // mapped.
    static bool clearBuffer(CSceneVoxelBuffer* buffer);
    // Places the buffer's grid of size world units per axis around the camera (nothing without a
    // buffer): the centre snapped to whole cells, 0.3 of the size ahead of the camera unless
    // centred; the world-to-voxel matrix is lpvGridMatrix scaled by the grid.
    void fitToCamera(const Matrix4& viewMatrix, const Vector3& size, bool centred);
    // Clears the buffer when asked, switches colour writes of target 0 off and pushes the dummy
    // target, then hands the shader the axis views, the buffer and the grid. False without a
    // shader or when the push fails.
    bool beginVoxelize(CVoxelizeShader* shader, bool clear);
    // Pops the target and switches the colour writes back on; nothing when no pass is open.
    void endVoxelize();
    bool isVoxelizing() const { return m_open != 0; }

    // The orthographic view-projection that looks at the area along axis 0, 1 or 2 from 1,000
    // units outside it; any other axis answers the identity.
    static Matrix4 axisViewProjection(const CVoxelizeArea& area, int32_t axis);

    // Texture slots 0..2 kept for the owner (reference-counted).
    void setTexture(uint32_t index, CDX11TextureBase* texture);
    CDX11TextureBase* getTexture(uint32_t index) const { return index < 3 ? m_textures[index] : nullptr; }

    void destroySelf() override;

private:
    CSceneVoxelizer() = default;
    ~CSceneVoxelizer() override = default;

    IMemoryAllocator* m_memorySource = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    CSceneVoxelBuffer* m_buffer = nullptr;
    CDX11Texture* m_dummyTarget = nullptr;
    uint32_t m_open = 0;
    CDX11TextureBase* m_textures[3] = {};
};

// The box matrix of a camera-centred grid of size world units per axis and grid cells: the
// inverse of (scale by size, then translate to the centre), then a translation of (0.5, 0.5, 0.5)
// ((0, 0.5, 0) when centred), so the box maps onto [0, 1] per axis. The centre is the camera
// position (the inverse view's translation) plus 0.3 x size along the view's forward axis (none
// when centred) plus origin; snapped, it is rounded down to whole cells per axis.
Matrix4 lpvGridMatrix(const Matrix4& viewMatrix, const Vector3& size, const uint32_t grid[3], bool centred,
                      const Vector3& origin, bool snapped);

// The memory source itself, or the engine system's allocator for null (null without a system).
IMemoryAllocator* lpvMemorySource(IMemoryAllocator* memorySource);

} // namespace vxgl
