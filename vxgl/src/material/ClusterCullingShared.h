// What the light and box cluster-culling shaders do alike: the screen size and slice rows, the camera of the
// state table, the frustum and inverse projection rows of their two passes, and the counter
// buffer the passes count in.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

namespace vxgl::cluster_culling {

// The device's R32 unsigned format and its unordered-access bind flag.
constexpr int32_t kCounterFormat = 24;
constexpr uint32_t kCounterBind = 0x80;

// An integer stored bit for bit in a float row.
inline float bitsToFloat(int32_t value) {
    float f;
    std::memcpy(&f, &value, 4);
    return f;
}

// The two integer words of the screen size row; 0 x 0 without a table.
inline void readScreenSize(const CShaderParamBlock* table, uint32_t row, int32_t* width, int32_t* height) {
    *width = *height = 0;
    if (table == nullptr)
        return;
    const uint8_t* value = table->row(row).elements();
    std::memcpy(width, value, 4);
    std::memcpy(height, value + 4, 4);
}

// The two integers of the screen size written bit for bit into row; a missing table is left alone.
inline void writeScreenSize(CShaderParamBlock* table, uint32_t row, int32_t width, int32_t height) {
    if (table != nullptr)
        table->setFloat2(row, bitsToFloat(width), bitsToFloat(height));
}

// Copies count + 1 distances into kept (count kept to 0 .. 64, the most the row's 65 floats hold)
// and marks them dirty in row when the table holds it; the count kept.
inline int32_t keepSliceDistances(CShaderParamBlock* table, uint32_t row, float* kept, const float* distances,
                                  int32_t count) {
    count = std::clamp(count, 0, kMaxClusterSlices);
    std::memcpy(kept, distances, sizeof(float) * uint32_t(count + 1));
    if (table != nullptr && table->row(row).hasStorage())
        table->markRangeDirty(row, 0, uint32_t(count + 1));
    return count;
}

inline const S_CAMERA* stateCamera(const CShaderStateManager* manager) {
    const S_SHADER_STATE_TABLE* table = manager != nullptr ? manager->getStateTable() : nullptr;
    return table != nullptr ? table->camera : nullptr;
}

// The aspect the first pass's projection divides by: a zero-height view (an infinite or undefined
// width over height) or an aspect of 0 from data would put infinities and NaNs into the planes, so
// those draw as a square view, as a degenerate height gives aspect 1 elsewhere in the camera math.
inline float projectionAspect(const S_CAMERA& camera) {
    const float aspect = camera.aspect;
    return aspect != 0.0f && std::isfinite(aspect) ? aspect : 1.0f;
}

// The first pass's frustum: the planes of the camera's view times the projection m (16 floats,
// row by row), the row marked for upload.
inline void writeFrustumPlanes(CShaderParamBlock* table, uint32_t row, const S_CAMERA& camera, const float* m,
                               float planes[24]) {
    Matrix4 projection;
    std::memcpy(projection.raw(), m, 16 * sizeof(float));
    Matrix4 viewProjection;
    Matrix4::multiply(&viewProjection, camera.view, projection);
    extractClusterFrustumPlanes(viewProjection, planes);
    table->markRangeDirty(row, 0, 6);
}

// The second pass's inverse of the camera's projection; the row is marked for upload only when
// it changed (a projection without an inverse keeps the last one).
inline void refreshInverseProjection(CShaderParamBlock* table, uint32_t row, const S_CAMERA& camera,
                                     float inverseProjection[16]) {
    Matrix4 inverse;
    if (Matrix4::inverse(&inverse, camera.projection) &&
        std::memcmp(inverse.raw(), inverseProjection, 16 * sizeof(float)) != 0) {
        std::memcpy(inverseProjection, inverse.raw(), 16 * sizeof(float));
        table->markRangeDirty(row, 0, 1);
    }
}

// The one-word counter the passes count in; null without a device or when it cannot be made.
inline CDX11Buffer* createCounterBuffer(CDX11GraphicsDevice* device) {
    return device != nullptr ? device->createTypedBuffer(nullptr, 4, kCounterFormat, 0, kCounterBind, false)
                             : nullptr;
}

} // namespace vxgl::cluster_culling
