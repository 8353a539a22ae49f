// The layered cloud sheet of the sky: a grid of W x H cells centred under the viewer, bent into a
// dome by its shader, over which one or two texture layers scroll with their own winds. The plane
// holds the grid buffers (built once), the dome, the density with its fade, the shading values and
// the layers; the cloud plane shader draws it and the cloud height shader reads its noise offsets.
//
// The dome over horizontal distance d from the centre is d² x curvature + peak
// = (0.12 R + height) x (1 - d² / (1.2 R²)): the peak at the centre, 0 at sqrt(1.2) x R.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11TexContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IMemoryAllocator;

// The plane's creation record.
struct S_CLOUD_PLANE_DESC {
    uint32_t cellsX = 0;
    uint32_t cellsZ = 0;
    // 1 or 2.
    uint32_t layerCount = 0;
    // The dome's range R.
    float range = 0.0f;
    float originX = 0.0f;
    float originZ = 0.0f;
    float cellSizeX = 0.0f;
    float cellSizeZ = 0.0f;
};

// One scrolling layer; offsets and speeds in texture units (per second).
struct S_CLOUD_LAYER {
    float scale[2];
    float offset[2];
    float speed[2];
    // The texture context's slot the layer samples and its binding word for the shader.
    int32_t textureIndex;
    int32_t bindingWord;
};
static_assert(sizeof(S_CLOUD_LAYER) == 32);

class CCloudPlane final : public CResource {
public:
    static constexpr uint32_t kMaxLayers = 2;
    static constexpr uint32_t kNoiseOffsets = 4;
    // 16-bit indices reach this many grid vertices.
    static constexpr uint64_t kMaxVertices = 65536;
    static constexpr uint32_t kVertexStride = 8;
    static constexpr uint32_t kPrimitiveTriangleStrip = 4;
    static constexpr int32_t kBindingWordBase = 128;

    // Null for a layer count other than 1 or 2, no cells along an axis, a grid above 65536
    // vertices, no device or allocator, or a buffer or the declaration that cannot be made
    // (nothing of the plane is kept). The texture context (may be null) gains a reference.
    static CCloudPlane* create(const S_CLOUD_PLANE_DESC& desc, CDX11TexContext* textures,
                               CDX11GraphicsDevice* device, IMemoryAllocator* allocator = nullptr);
    // A plane of the same grid sharing the buffers, the declaration and the texture context, with
    // this plane's values; its colour and height are those of a new plane. Null when the block
    // cannot be had.
    CCloudPlane* clone() const;

    // Moves the density toward its target and, while it is above 0, scrolls the layers.
    void update(float dt);
    // The grid centred under (x, z); y becomes the height.
    void centreOn(float x, float y, float z);
    // Raises the peak to 0.12 R + y while the dome still reaches 0 at sqrt(1.2) x R.
    void setHeight(float y);
    void setRange(float range);
    void setDensity(float density, bool immediate);
    void setColour(float r, float g, float b, float a) { m_colour = Vector4(r, g, b, a); }
    void setNoiseScale(float value) { m_noiseScale = value; }
    void setAttenuationScale(float value) { m_attenuationScale = value; }
    void setThickness(float value) { m_thickness = value; }
    void setMaxRayTraceDeltaUV(float value) { m_maxRayTraceDeltaUV = value; }
    void setAttenuationDistance(float value) { m_attenuationDistance = value; }
    void setScatteringAttenuationScale(float value) { m_scatteringAttenuationScale = value; }
    // Offsets and speeds of the layer become 0. Layers outside the plane's count are ignored.
    void setLayer(uint32_t index, float scaleU, float scaleV, int32_t textureIndex, int32_t bindingWord);
    // The speeds follow the scale so the layer keeps its speed over the world; an axis whose scale
    // was 0 gives no ratio and keeps its speed. Layers outside the plane's count are ignored.
    void setLayerScale(uint32_t index, float u, float v);
    // The wind in world units per second over the plane's width and depth, in the layer's units.
    void setLayerWind(float windX, float windZ, uint32_t index);

    float getWidth() const { return float(m_cellsX) * m_cellSizeX; }
    float getDepth() const { return float(m_cellsZ) * m_cellSizeZ; }
    // The dome's height at (x, z) from the centre.
    float heightAt(float x, float z) const { return (x * x + z * z) * m_curvature + m_peak; }
    // The grid's box with the highest dome point over it when the dome is centred on the point.
    void getBounds(const Vector4& point, Vector4& minimum, Vector4& maximum) const;
    // Whether the dome, centred on (x, y, z) at the given range, can reach the screen of the view
    // whose world-to-projection matrix (for row vectors) is given. False only when no triangle of
    // the dome's grid reaches inside the view's left, right, bottom and top sides (which hold only
    // what lies in front of the eye). The near and far sides are not used, as the plane's vertex
    // program keeps each point's depth inside the range. A range of 0 or less, or values that are
    // not finite, answer true.
    bool mayShowCentredOn(float x, float y, float z, float range, const Matrix4& worldToProjection) const;

    uint32_t getCellsX() const { return m_cellsX; }
    uint32_t getCellsZ() const { return m_cellsZ; }
    uint32_t getLayerCount() const { return m_layerCount; }
    const S_CLOUD_LAYER& getLayer(uint32_t index) const { return m_layers[index < m_layerCount ? index : 0]; }
    float getRange() const { return m_range; }
    float getOriginX() const { return m_originX; }
    float getOriginZ() const { return m_originZ; }
    float getCellSizeX() const { return m_cellSizeX; }
    float getCellSizeZ() const { return m_cellSizeZ; }
    const Vector4& getColour() const { return m_colour; }
    float getHeight() const { return m_height; }
    float getDensity() const { return m_density; }
    float getTargetDensity() const { return m_targetDensity; }
    float getDensityRate() const { return m_densityRate; }
    float getPeak() const { return m_peak; }
    float getCurvature() const { return m_curvature; }
    float getNoiseScale() const { return m_noiseScale; }
    float getAttenuationScale() const { return m_attenuationScale; }
    float getThickness() const { return m_thickness; }
    float getMaxRayTraceDeltaUV() const { return m_maxRayTraceDeltaUV; }
    float getAttenuationDistance() const { return m_attenuationDistance; }
    float getScatteringAttenuationScale() const { return m_scatteringAttenuationScale; }
    // Offset k (u, v) of the noise the cloud height shader reads.
    const float* getNoiseOffset(uint32_t k) const { return m_noiseOffsets[k < kNoiseOffsets ? k : 0]; }
    CDX11TexContext* getTexContext() const { return m_textures; }
    CDX11VertexDeclaration* getVertexDeclaration() const { return m_declaration; }
    CDX11VertexStream* getVertexStream() const { return m_vertexStream; }
    CDX11IndexStream* getIndexStream() const { return m_indexStream; }
    // 2 H (W + 2) - 2 indices: one strip over the whole grid.
    uint32_t getIndexCount() const { return 2 * m_cellsZ * (m_cellsX + 2) - 2; }

    void destroySelf() override;

private:
    CCloudPlane() = default;
    ~CCloudPlane() override = default;
    static CCloudPlane* allocate(IMemoryAllocator* allocator, uint32_t layerCount);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_vertexStream = nullptr;
    CDX11IndexStream* m_indexStream = nullptr;
    CDX11TexContext* m_textures = nullptr;
    uint32_t m_cellsX = 0;
    uint32_t m_cellsZ = 0;
    uint32_t m_layerCount = 0;
    float m_range = 0.0f;
    float m_originX = 0.0f;
    float m_originZ = 0.0f;
    float m_cellSizeX = 0.0f;
    float m_cellSizeZ = 0.0f;
    Vector4 m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    float m_height = 0.0f;
    float m_density = 1.0f;
    float m_targetDensity = 1.0f;
    float m_densityRate = 0.2f;
    float m_peak = 1.0f;
    float m_curvature = 0.1f;
    float m_noiseScale = 1.0f;
    float m_attenuationScale = 10000.0f;
    float m_thickness = 0.02f;
    float m_maxRayTraceDeltaUV = 5000.0f;
    float m_attenuationDistance = 1.0f;
    float m_scatteringAttenuationScale = 1.0f;
    // Each noise offset moves with layer 0 times (factor - 1); nothing changes the factors.
    float m_noiseFactors[kNoiseOffsets] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_noiseOffsets[kNoiseOffsets][2] = {};
    S_CLOUD_LAYER* m_layers = nullptr;
};

} // namespace vxgl
