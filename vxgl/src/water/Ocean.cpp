// The ocean base: GPU object ownership, the named water values and the visible rectangle of the
// water plane.
#include "vxgl/water/Ocean.h"

#include "vxgl/camera/Camera.h"
#include "vxgl/collision/Frustum.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"

#include <algorithm>

namespace vxgl {

namespace {

// The twelve edges of the view volume in the frustum builder's corner numbering (corners 0, 1, 5,
// 4 form one face and 3, 2, 6, 7 the opposite one).
constexpr int kFrustumEdges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {3, 2}, {2, 6},
                                      {6, 7}, {7, 3}, {0, 3}, {1, 2}, {5, 6}, {4, 7}};

} // namespace

// The loop variable is a reference to the array element, so the null is written back into the slot
// and no released pointer stays behind.
COcean::~COcean() {
    for (CResource*& object : m_gpuObjects) {
        if (object != nullptr)
            object->release();
        object = nullptr;
    }
}

// The slot owns one reference to its object. A slot past the end is ignored without a reference
// being taken, and a null object just empties the slot.
void COcean::SetGpuObject(uint32_t slot, CResource* object) {
    if (slot >= kGpuObjectCount)
        return;
    // Taking the new reference comes before dropping the old one. If the object already sits in
    // this slot with a count of 1, it goes 1, 2, 1; the other order would reach 0 and destroy it.
    if (object != nullptr)
        object->addRef();
    if (m_gpuObjects[slot] != nullptr)
        m_gpuObjects[slot]->release();
    m_gpuObjects[slot] = object;
}

void COcean::setColorV(const Vector4& colour) {
    m_colours[0] = colour[0];
    m_colours[1] = colour[1];
    m_colours[2] = colour[2];
    m_colours[3] = colour[3];
}

void COcean::setColorH(const Vector4& colour) {
    m_colours[4] = colour[0];
    m_colours[5] = colour[1];
    m_colours[6] = colour[2];
    m_colours[7] = colour[3];
}

// Shares m_groupA with setNormalMap, which writes elements 0 to 2; the fourth component of the
// colour is dropped.
void COcean::setDiffuseColor(const Vector4& colour) {
    m_groupA[5] = colour[0];
    m_groupA[6] = colour[1];
    m_groupA[7] = colour[2];
}

// The cast is unchecked, as SetGpuObject takes any CResource: the slot must have been filled with
// a texture list.
CDX11TexContext* COcean::getNormalMap() const {
    return static_cast<CDX11TexContext*>(m_gpuObjects[WATER_NORMAL_MAP]);
}

CDX11Texture* COcean::getReflectionTarget() const {
    return static_cast<CDX11Texture*>(m_gpuObjects[WATER_REFLECTION_TARGET]);
}

CDX11Texture* COcean::getRefractionTarget() const {
    return static_cast<CDX11Texture*>(m_gpuObjects[WATER_REFRACTION_TARGET]);
}

CDX11Texture* COcean::getExtraTexture(uint32_t n) const {
    return n < 3 ? static_cast<CDX11Texture*>(m_gpuObjects[WATER_EXTRA_TEXTURE + n]) : nullptr;
}

CDX11TexContext* COcean::getHeightMask() const {
    return static_cast<CDX11TexContext*>(m_gpuObjects[WATER_HEIGHT_MASK]);
}

void COcean::setNormalMap(CDX11TexContext* list, float repeatX, float repeatZ, float framesPerSecond) {
    SetGpuObject(WATER_NORMAL_MAP, list);
    m_groupA[0] = repeatX;
    m_groupA[1] = repeatZ;
    m_groupA[2] = framesPerSecond;
}

// The second texture lands in the first extra slot, so getExtraTexture(0) returns it.
void COcean::setRefractionTextures(CDX11Texture* refraction, CDX11Texture* second, bool useSceneCamera) {
    SetGpuObject(WATER_REFRACTION_TARGET, refraction);
    SetGpuObject(WATER_EXTRA_TEXTURE, second);
    m_word3 = useSceneCamera ? 1 : 0;
}

// Cuts the view volume with the horizontal plane at the base height and boxes the cut points in x
// and z. On false, rect is left untouched.
bool GetVisibleRect(const COcean& ocean, S_OCEAN_RECT& rect, const CCamera& camera) {
    S_COLL_FRUSTUM frustum{};
    buildFrustumPlanes(frustum, camera.getViewProjection(), camera.isReversedDepth(),
                       CCamera::getProjectionFlags() & kFrustumDepthZeroToOne);
    CollVector corners[8];
    getFrustumCorners(frustum, corners);
    const float height = ocean.GetBaseHeight();
    float d[8];
    CollVector points[8 + 12];
    int count = 0;
    // Corners lying exactly on the plane are taken here, because the edge loop skips an edge with
    // an end at distance 0.
    for (int k = 0; k < 8; ++k) {
        d[k] = corners[k].y() - height;
        if (d[k] == 0.0f)
            points[count++] = corners[k];
    }
    for (const auto& edge : kFrustumEdges) {
        const float da = d[edge[0]];
        const float db = d[edge[1]];
        if (da * db >= 0.0f)
            continue;
        // The ends have opposite signs here, so the divisor is not zero. With da = 3 and db = -1,
        // t = -3 / -4 = 0.75, three quarters of the way to the second corner.
        const float t = -da / (db - da);
        const CollVector& a = corners[edge[0]];
        const CollVector& b = corners[edge[1]];
        points[count++] = CollVector(a.x() + t * (b.x() - a.x()), height, a.z() + t * (b.z() - a.z()), 1.0f);
    }
    // Fewer than three points means the plane misses the volume or touches it at a corner or an
    // edge, which encloses no area.
    if (count < 3)
        return false;
    S_OCEAN_RECT out{points[0].x(), points[0].z(), points[0].x(), points[0].z()};
    for (int k = 1; k < count; ++k) {
        out.minX = std::min(out.minX, points[k].x());
        out.minZ = std::min(out.minZ, points[k].z());
        out.maxX = std::max(out.maxX, points[k].x());
        out.maxZ = std::max(out.maxZ, points[k].z());
    }
    rect = out;
    return true;
}

} // namespace vxgl
