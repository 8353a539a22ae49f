// The cloud plane: its grid, the dome, the density fade and the scrolling layers.
#include "vxgl/sky/CloudPlane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/sky/CloudParticleTexture.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

constexpr int32_t kPlaneIndexFormat16 = 1;
constexpr int32_t kPlaneStaticUsage = 0;
// The grid's (u, v) as two floats, the plane's position attribute.
constexpr S_VERTEX_ELEMENT kPlaneElement = {0, 0, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_POSITION, 0};
// The peak over a flat height is this fraction of the range; the dome reaches 0 at sqrt(1.2) R.
constexpr float kPeakFraction = 0.12f;
constexpr float kCurvatureFactor = 0.1f;

// Offsets stay within [-1, 1]: one wrap is enough for the steps of one frame.
float wrapPlaneOffset(float value) {
    if (value < -1.0f)
        return value + 1.0f;
    if (value > 1.0f)
        return value - 1.0f;
    return value;
}

// The 16-bit strip over the grid: band r runs from column W down to 0 over rows r and r + 1, each
// band after the first joined to the last by (r, 0) and (r, W).
std::vector<uint16_t> planeStripIndices(uint32_t w, uint32_t h) {
    std::vector<uint16_t> indices;
    indices.reserve(size_t(2) * h * (w + 2) - 2);
    const auto at = [w](uint32_t row, uint32_t column) { return uint16_t(row * (w + 1) + column); };
    for (uint32_t r = 0; r < h; ++r) {
        if (r != 0) {
            indices.push_back(at(r, 0));
            indices.push_back(at(r, w));
        }
        for (uint32_t c = w + 1; c-- > 0;) {
            indices.push_back(at(r, c));
            indices.push_back(at(r + 1, c));
        }
    }
    return indices;
}

// A grid point in clip space: x, y and w.
struct ClipPoint {
    float x, y, w;
};

// The signed distance of a point inside side k of the view (x >= -w, x <= w, y >= -w, y <= w),
// with a little slack so that rounding never puts a point the device keeps outside.
float insideSide(const ClipPoint& p, int side) {
    const float slack = 1e-4f * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.w));
    switch (side) {
    case 0:
        return p.w + p.x + slack;
    case 1:
        return p.w - p.x + slack;
    case 2:
        return p.w + p.y + slack;
    default:
        return p.w - p.y + slack;
    }
}

// Whether any part of the triangle lies inside the view's four sides: the triangle is cut by each
// side in turn (homogeneous clipping), and it reaches the view when something is left. The sides
// together hold only points in front of the eye (w >= 0), so a triangle behind it is cut away.
bool triangleReachesView(const ClipPoint& a, const ClipPoint& b, const ClipPoint& c) {
    // A triangle cut by four sides keeps at most seven corners.
    ClipPoint polygon[8] = {a, b, c};
    int count = 3;
    for (int side = 0; side < 4; ++side) {
        ClipPoint kept[8];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const ClipPoint& from = polygon[i];
            const ClipPoint& to = polygon[(i + 1) % count];
            const float dFrom = insideSide(from, side);
            const float dTo = insideSide(to, side);
            if (dFrom >= 0.0f)
                kept[n++] = from;
            if ((dFrom >= 0.0f) != (dTo >= 0.0f)) {
                const float t = dFrom / (dFrom - dTo);
                kept[n++] = ClipPoint{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                      from.w + (to.w - from.w) * t};
            }
        }
        if (n == 0)
            return false;
        std::copy(kept, kept + n, polygon);
        count = n;
    }
    return true;
}

} // namespace

CCloudPlane* CCloudPlane::allocate(IMemoryAllocator* allocator, uint32_t layerCount) {
    const uint64_t size = sizeof(CCloudPlane) + uint64_t(layerCount) * sizeof(S_CLOUD_LAYER);
    void* block = allocator->allocateZero(size, S_ALLOC_TAG{kCloudAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* plane = new (block) CCloudPlane();
    plane->m_allocator = allocator;
    plane->m_layerCount = layerCount;
    plane->m_layers = reinterpret_cast<S_CLOUD_LAYER*>(plane + 1);
    plane->addRef();
    return plane;
}

CCloudPlane* CCloudPlane::create(const S_CLOUD_PLANE_DESC& desc, CDX11TexContext* textures,
                                 CDX11GraphicsDevice* device, IMemoryAllocator* allocator) {
    if (desc.layerCount < 1 || desc.layerCount > kMaxLayers || desc.cellsX == 0 || desc.cellsZ == 0 ||
        device == nullptr)
        return nullptr;
    if ((uint64_t(desc.cellsX) + 1) * (uint64_t(desc.cellsZ) + 1) > kMaxVertices)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    CCloudPlane* plane = allocate(allocator, desc.layerCount);
    if (plane == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < desc.layerCount; ++i)
        plane->m_layers[i] = S_CLOUD_LAYER{
            {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, int32_t(i), int32_t(i) + kBindingWordBase};

    const uint32_t w = desc.cellsX;
    const uint32_t h = desc.cellsZ;
    std::vector<float> vertices(size_t(w + 1) * (h + 1) * 2);
    const float stepU = 1.0f / float(w);
    const float stepV = 1.0f / float(h);
    for (uint32_t r = 0; r <= h; ++r)
        for (uint32_t c = 0; c <= w; ++c) {
            vertices[(size_t(r) * (w + 1) + c) * 2] = float(c) * stepU;
            vertices[(size_t(r) * (w + 1) + c) * 2 + 1] = float(r) * stepV;
        }
    const std::vector<uint16_t> indices = planeStripIndices(w, h);
    plane->m_declaration = device->getVertexDeclaration(&kPlaneElement, 1);
    if (plane->m_declaration != nullptr)
        plane->m_indexStream =
            device->createIndexStream(indices.data(), uint32_t(indices.size() * sizeof(uint16_t)),
                                      kPlaneIndexFormat16, kPlaneStaticUsage);
    if (plane->m_indexStream != nullptr)
        plane->m_vertexStream = device->createVertexStream(
            vertices.data(), uint32_t(vertices.size() * sizeof(float)), kPlaneStaticUsage);
    if (plane->m_vertexStream == nullptr) {
        plane->release();
        return nullptr;
    }
    if (textures != nullptr) {
        textures->addRef();
        plane->m_textures = textures;
    }
    plane->m_cellsX = w;
    plane->m_cellsZ = h;
    plane->m_range = desc.range;
    plane->m_originX = desc.originX;
    plane->m_originZ = desc.originZ;
    plane->m_cellSizeX = desc.cellSizeX;
    plane->m_cellSizeZ = desc.cellSizeZ;
    plane->setHeight(0.0f);
    return plane;
}

CCloudPlane* CCloudPlane::clone() const {
    CCloudPlane* copy = allocate(m_allocator, m_layerCount);
    if (copy == nullptr)
        return nullptr;
    // The declaration is shared with the device's other users: its count changes under the lock.
    m_declaration->addRef();
    copy->m_declaration = m_declaration;
    m_vertexStream->addRef();
    copy->m_vertexStream = m_vertexStream;
    m_indexStream->addRef();
    copy->m_indexStream = m_indexStream;
    if (m_textures != nullptr) {
        m_textures->addRef();
        copy->m_textures = m_textures;
    }
    copy->m_cellsX = m_cellsX;
    copy->m_cellsZ = m_cellsZ;
    copy->m_range = m_range;
    copy->m_originX = m_originX;
    copy->m_originZ = m_originZ;
    copy->m_cellSizeX = m_cellSizeX;
    copy->m_cellSizeZ = m_cellSizeZ;
    copy->m_density = m_density;
    copy->m_targetDensity = m_targetDensity;
    copy->m_densityRate = m_densityRate;
    copy->m_peak = m_peak;
    copy->m_curvature = m_curvature;
    copy->m_noiseScale = m_noiseScale;
    copy->m_attenuationScale = m_attenuationScale;
    copy->m_thickness = m_thickness;
    copy->m_maxRayTraceDeltaUV = m_maxRayTraceDeltaUV;
    copy->m_attenuationDistance = m_attenuationDistance;
    copy->m_scatteringAttenuationScale = m_scatteringAttenuationScale;
    std::memcpy(copy->m_noiseFactors, m_noiseFactors, sizeof(m_noiseFactors));
    std::memcpy(copy->m_noiseOffsets, m_noiseOffsets, sizeof(m_noiseOffsets));
    std::memcpy(copy->m_layers, m_layers, sizeof(S_CLOUD_LAYER) * m_layerCount);
    return copy;
}

void CCloudPlane::destroySelf() {
    if (m_vertexStream != nullptr)
        m_vertexStream->release();
    if (m_indexStream != nullptr)
        m_indexStream->release();
    if (m_textures != nullptr)
        m_textures->release();
    // A vertex declaration is a safe resource: its release takes the engine system lock.
    if (m_declaration != nullptr)
        m_declaration->release();
    IMemoryAllocator* allocator = m_allocator;
    this->~CCloudPlane();
    allocator->free(this);
}

void CCloudPlane::update(float dt) {
    const float change = dt * m_densityRate;
    if (m_density < m_targetDensity)
        m_density = m_density + change < m_targetDensity ? m_density + change : m_targetDensity;
    else if (m_density > m_targetDensity)
        m_density = m_density - change > m_targetDensity ? m_density - change : m_targetDensity;
    if (!(m_density > 0.0f))
        return;
    const float* speed = m_layers[0].speed;
    for (uint32_t k = 0; k < kNoiseOffsets; ++k) {
        const float factor = m_noiseFactors[k] - 1.0f;
        for (int axis = 0; axis < 2; ++axis)
            m_noiseOffsets[k][axis] = wrapPlaneOffset(m_noiseOffsets[k][axis] - dt * factor * speed[axis]);
    }
    for (uint32_t i = 0; i < m_layerCount; ++i)
        for (int axis = 0; axis < 2; ++axis)
            m_layers[i].offset[axis] =
                wrapPlaneOffset(m_layers[i].offset[axis] - dt * m_layers[i].speed[axis]);
}

void CCloudPlane::centreOn(float x, float y, float z) {
    m_originX = x - getWidth() / 2.0f;
    m_originZ = z - getDepth() / 2.0f;
    setHeight(y);
}

void CCloudPlane::setHeight(float y) {
    m_height = y;
    const float base = kPeakFraction * m_range;
    m_peak = base + y;
    m_curvature = -(y / base + 1.0f) * (kCurvatureFactor / m_range);
}

void CCloudPlane::setRange(float range) {
    m_range = range;
    setHeight(m_height);
}

void CCloudPlane::setDensity(float density, bool immediate) {
    m_targetDensity = density;
    if (immediate)
        m_density = density;
}

void CCloudPlane::setLayer(uint32_t index, float scaleU, float scaleV, int32_t textureIndex,
                           int32_t bindingWord) {
    if (index >= m_layerCount)
        return;
    m_layers[index] = S_CLOUD_LAYER{{scaleU, scaleV}, {0.0f, 0.0f}, {0.0f, 0.0f}, textureIndex, bindingWord};
}

void CCloudPlane::setLayerScale(uint32_t index, float u, float v) {
    if (index >= m_layerCount)
        return;
    S_CLOUD_LAYER& layer = m_layers[index];
    const float scale[2] = {u, v};
    for (int axis = 0; axis < 2; ++axis) {
        if (layer.scale[axis] != 0.0f)
            layer.speed[axis] *= scale[axis] / layer.scale[axis];
        layer.scale[axis] = scale[axis];
    }
}

void CCloudPlane::setLayerWind(float windX, float windZ, uint32_t index) {
    if (index >= m_layerCount)
        return;
    S_CLOUD_LAYER& layer = m_layers[index];
    layer.speed[0] = windX / getWidth() * layer.scale[0];
    layer.speed[1] = windZ / getDepth() * layer.scale[1];
}

void CCloudPlane::getBounds(const Vector4& point, Vector4& minimum, Vector4& maximum) const {
    const float maxX = m_originX + getWidth();
    const float maxZ = m_originZ + getDepth();
    const auto outside = [](float p, float low, float high) {
        return p < low ? low - p : (p > high ? p - high : 0.0f);
    };
    const float dx = outside(point.getX(), m_originX, maxX);
    const float dz = outside(point.getZ(), m_originZ, maxZ);
    const float top = dx == 0.0f && dz == 0.0f ? m_peak : heightAt(dx, dz);
    minimum = Vector4(m_originX, 0.0f, m_originZ, 1.0f);
    maximum = Vector4(maxX, top, maxZ, 1.0f);
}

bool CCloudPlane::mayShowCentredOn(float x, float y, float z, float range, const Matrix4& worldToProjection) const {
    if (!(range > 0.0f) || m_cellsX == 0 || m_cellsZ == 0)
        return true;
    // The dome as setHeight and centreOn would make it, each grid point placed as the vertex
    // program places it and taken to clip space (its depth is not needed).
    const float base = kPeakFraction * range;
    const float peak = base + y;
    const float curvature = -(y / base + 1.0f) * (kCurvatureFactor / range);
    const float width = getWidth();
    const float depth = getDepth();
    const float originX = x - width / 2.0f;
    const float originZ = z - depth / 2.0f;
    const uint32_t columns = m_cellsX + 1;
    std::vector<ClipPoint> points(size_t(columns) * (m_cellsZ + 1));
    for (uint32_t r = 0; r <= m_cellsZ; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const float u = float(c) / float(m_cellsX);
            const float v = float(r) / float(m_cellsZ);
            const float fromMiddleX = (u - 0.5f) * width;
            const float fromMiddleZ = (v - 0.5f) * depth;
            const float world[4] = {originX + u * width,
                                    (fromMiddleX * fromMiddleX + fromMiddleZ * fromMiddleZ) * curvature + peak,
                                    originZ + v * depth, 1.0f};
            float clip[4] = {};
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 4; ++row)
                    clip[column] += world[row] * worldToProjection.at(row, column);
            if (!std::isfinite(clip[0]) || !std::isfinite(clip[1]) || !std::isfinite(clip[3]))
                return true;
            points[size_t(r) * columns + c] = ClipPoint{clip[0], clip[1], clip[3]};
        }
    // Each cell as the triangles of both its diagonals, so whichever the strip takes is covered.
    for (uint32_t r = 0; r < m_cellsZ; ++r)
        for (uint32_t c = 0; c < m_cellsX; ++c) {
            const ClipPoint& a = points[size_t(r) * columns + c];
            const ClipPoint& b = points[size_t(r) * columns + c + 1];
            const ClipPoint& d = points[size_t(r + 1) * columns + c];
            const ClipPoint& e = points[size_t(r + 1) * columns + c + 1];
            if (triangleReachesView(a, b, d) || triangleReachesView(b, e, d) || triangleReachesView(a, b, e) ||
                triangleReachesView(a, e, d))
                return true;
        }
    return false;
}

} // namespace vxgl
