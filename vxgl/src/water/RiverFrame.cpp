// The river's frame: update (ring advance, grid refresh from the wave tile, parameter blending,
// texture scrolling, wave time) and draw (the caustics pass, the GPU wave pass, then per shader
// pass the culled and levelled segments, one indexed draw each).
#include "vxgl/water/River.h"

#include "vxgl/camera/Camera.h"
#include "vxgl/collision/Frustum.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/water/RiverCausticsAccessory.h"
#include "vxgl/water/RiverCausticsPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxgl {

namespace {

constexpr uint32_t kRiverPointList = 0;
constexpr uint32_t kRiverTriangleStrip = 4;
constexpr float kRiverRadiansToDegrees = 57.29578f;
// How far the waves may lift or lower the surface, beyond the segment boxes' own height, for the
// part of the screen the river can cover (a metre: far more than a river's waves reach).
constexpr float kRiverScreenWaveRise = 100.0f;
// A box corner nearer the camera's plane than this has no place on the screen.
constexpr float kRiverNearestScreenW = 1e-6f;
// The constant row of every segment record: gravity for the vertex program.
constexpr float kRiverRecordGravity[3] = {0.0f, -9.8f, 0.0f};

float riverLength3(const Vector4& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

uint64_t riverHandleOf(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); }

// Records one constant as a header word, its location and then the value. The word count sits in
// the upper 16 bits of the header, so a one-word value reserves three words in all. A location of
// zero records nothing, which lets callers pass the location of a constant without testing it
// first.
void recordRiverConstant(CDX11SynergisticGraphicsContext* context, uint32_t command, uint32_t location, const void* value,
                    uint32_t words) {
    if (location == 0 || !context->reserveWords(2 + uint64_t(words)))
        return;
    context->writeWords(command | words << 16, location);
    context->copyWords(value, words);
}

// Takes four words: command, offset, then the low and high halves of the buffer handle. A null
// stream writes a zero handle, which is how Draw takes the target off again.
void recordRiverStreamOutTarget(CDX11SynergisticGraphicsContext* context, CDX11VertexStream* stream, uint32_t offset) {
    if (!context->reserveWords(4))
        return;
    context->writeWords(DLCMD_STREAM_OUT_TARGET, offset);
    const uint64_t handle = riverHandleOf(stream != nullptr ? stream->getBuffer() : nullptr);
    context->writeWords(uint32_t(handle), uint32_t(handle >> 32));
}

// One step of a blended value towards its target: the rate times the fraction, stopping at the
// target.
float riverStepTowards(float value, float target, float rate, float fraction) {
    // The sign of the rate tells which side counts as past the target. With target 2, rate 1 and
    // fraction 0.25, a value of 1 becomes 1.25, while 1.9 would reach 2.15 and so returns exactly
    // 2. A zero rate leaves the value where it is.
    const float next = value + rate * fraction;
    if ((rate > 0.0f && next > target) || (rate < 0.0f && next < target))
        return target;
    return next;
}

// The offset of a riverScrolled layer, kept within one wrap length.
float riverScrolled(float offset, float velocity, float frameTime, float wrap) {
    // fmod keeps the sign of its first argument, so the offset lies between -wrap and +wrap and
    // not between 0 and wrap: offset 0.2, velocity 1, frame time 0.5 and wrap 1 give -0.3. A zero
    // wrap pins the offset to 0, as fmod by zero would give NaN.
    const float moved = offset - frameTime * velocity;
    return wrap != 0.0f ? std::fmod(moved, wrap) : 0.0f;
}

// The frustum the draw culls the segments by, and whether a segment's box meets it.
S_COLL_FRUSTUM riverSegmentFrustum(const CCamera& camera) {
    // hasSegmentInView, getScreenReach and drawSegments all take their planes from here, so for
    // the same camera they agree on which segment boxes are in view. Build them elsewhere in
    // another way and the answers can drift apart.
    S_COLL_FRUSTUM frustum{};
    buildFrustumPlanes(frustum, camera.getViewProjection(), camera.isReversedDepth(),
                       CCamera::getProjectionFlags() & kFrustumDepthZeroToOne);
    return frustum;
}

bool riverBoxInFrustum(const S_RIVER_SEGMENT_BOX& b, const S_COLL_FRUSTUM& frustum) {
    S_COLL_BOUNDS box;
    box.max = CollVector(b.max[0], b.max[1], b.max[2], 0.0f);
    box.min = CollVector(b.min[0], b.min[1], b.min[2], 0.0f);
    return isInFrustum(box, frustum);
}

} // namespace

// ---- update ----

void CRiver::Update(float frameTime) {
    // A ring size of zero must stop here, since the next step divides by it.
    if (m_tile == nullptr || m_ringSize == 0)
        return;
    // The slot chosen here stays current until the next Update, so the draws in between read the
    // grid prepared for this frame.
    m_gridBufferIndex = (m_gridBufferIndex + 1) % m_ringSize;
    // The fence was left by drawSegments when this slot was last drawn. Waiting for it keeps the
    // new grid from overwriting vertices the GPU may still be reading. Zero means no draw is
    // pending on the slot, and clearing it afterwards stops a second wait on the same fence.
    if (m_fenceContext != nullptr && m_fences[m_gridBufferIndex] != 0)
        m_fenceContext->waitGpuFence(m_fences[m_gridBufferIndex]);
    m_fences[m_gridBufferIndex] = 0;
    if (m_gpuGeneration)
        m_tile->ReadBackGrid();
    else
        writeGrid();
    m_time += double(frameTime);
    blendParameters(frameTime);
    if (hasVertexUV())
        scrollLayers(frameTime);
    // The time is kept as a double and wrapped to the wave period before it is narrowed, so a long
    // run does not cost the waves their precision. This comes after writeGrid, which needs the
    // finished grid, and after blendParameters, so that the tile starts the frame with the stepped
    // wind and spectrum.
    m_tile->BeginFrame(float(std::fmod(m_time, double(m_wavePeriod))));
    m_waveBounds = m_tile->GetFinishedBounds();
}

void CRiver::writeGrid() {
    // Waits for the tile's workers (ends at once when the tile is shutting down).
    const ChoppyWaterVertex* source = m_tile->AcquireFinishedGrid();
    S_RIVER_VERTEX_BUFFER& target = m_gridBuffers[m_gridBufferIndex];
    if (source == nullptr || target.buffer == nullptr)
        return;
    // Each row holds the m_gridU + 1 grid points and one border column on either side; the rows
    // have the same border.
    const uint32_t width = m_gridU + 3;
    const uint32_t count = getGridVertexCount();
    void* mapped = nullptr;
    target.buffer->lockRange(&mapped, GPU_LOCK_DISCARD, target.offset, count * kGridVertexBytes);
    if (mapped == nullptr)
        return;
    auto* out = static_cast<uint8_t*>(mapped);
    const int32_t U = int32_t(m_gridU);
    const int32_t V = int32_t(m_gridV);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t row = int32_t(i / width);
        const int32_t column = int32_t(i % width);
        float grid[2];
        // The clamp gives a border vertex the same coordinate as the edge beside it. With U = 4
        // the seven columns yield 0, 0, 0.25, 0.5, 0.75, 1, 1.
        grid[0] = float(std::clamp(column - 1, 0, U)) / float(U);
        // Across the river the coordinate is centred on zero: V = 4 runs from -0.5 to 0.5. An odd
        // V cannot be split evenly in whole steps, so V = 5 runs from -0.6 to 0.4.
        grid[1] = float(std::clamp(row - 1, 0, V) - (V + 1) / 2) / float(V);
        std::memcpy(out, &source[i], sizeof(ChoppyWaterVertex));
        std::memcpy(out + sizeof(ChoppyWaterVertex), grid, sizeof grid);
        out += kGridVertexBytes;
    }
    target.buffer->unlock();
}

void CRiver::blendParameters(float frameTime) {
    // The stored changes and rates are for the whole blend, and d is this frame's share of it:
    // 0.02 seconds of a 2 second blend gives 0.01.
    const float d = frameTime / m_blendDuration;
    const Vector4 wind = m_tile->GetWind();
    if (!(wind == m_targetWind)) {
        const float length = riverLength3(wind);
        Vector4 next;
        // A wind of almost no length has no direction to turn and would be a divisor near zero
        // below, so it starts straight along the target with the share d of its length.
        if (std::fabs(length) <= kLengthEpsilon) {
            next = Vector4(m_targetWind[0] * d, m_targetWind[1] * d, m_targetWind[2] * d, m_targetWind[3] * d);
        } else {
            // Otherwise the wind turns about the y axis by its share of the angle and is scaled to
            // its new length. The y and w components are only scaled.
            const float angle = m_windAngleChange * d;
            const float scale = (length + m_windLengthChange * d) / length;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            next = Vector4(scale * (wind[0] * c + wind[2] * s), scale * wind[1], scale * (wind[2] * c - wind[0] * s),
                           scale * wind[3]);
        }
        // A product below zero means that what is left to go points against the direction of
        // change, so the step went too far. With target length 5 and change 2, a new length of 5.1
        // gives -0.1 * 2. The angle test does the same with the sign of the cross product in the
        // xz plane. Either one sets the whole target, after which the wind compares equal and this
        // block is skipped.
        const bool lengthPassed = (m_targetWindLength - (length + m_windLengthChange * d)) * m_windLengthChange < 0.0f;
        const bool anglePassed = (next[2] * m_targetWind[0] - next[0] * m_targetWind[2]) * m_windAngleChange < 0.0f;
        m_tile->SetWind(lengthPassed || anglePassed ? m_targetWind : next);
    }
    const float amplitude = m_tile->GetWaveAmplitude();
    // Exact comparison of floats works here because riverStepTowards returns the target itself
    // once a step would pass it.
    if (amplitude != m_targetAmplitude)
        m_tile->SetWaveAmplitude(riverStepTowards(amplitude, m_targetAmplitude, m_amplitudeRate, d));
    if (m_tile->GetChoppyFactor() != m_targetSpectrum[0])
        m_tile->SetChoppyFactor(riverStepTowards(m_tile->GetChoppyFactor(), m_targetSpectrum[0], m_spectrumRate[0], d));
    if (m_tile->GetGravity() != m_targetSpectrum[1])
        m_tile->SetGravity(riverStepTowards(m_tile->GetGravity(), m_targetSpectrum[1], m_spectrumRate[1], d));
    if (m_tile->GetSmallWavesSupressLength() != m_targetSpectrum[2])
        m_tile->SetSmallWavesSupressLength(
            riverStepTowards(m_tile->GetSmallWavesSupressLength(), m_targetSpectrum[2], m_spectrumRate[2], d));

    // Read again after the blend, so the normal map angle and the first layer follow this frame's
    // wind and not the last one's.
    const Vector4& current = m_tile->GetWind();
    const float windLength = riverLength3(current);
    // Wind this weak gives no usable direction, so the angle and the layer velocity keep their
    // last values.
    if (windLength <= kLengthEpsilon)
        return;
    const Vector4 direction(current[0] / windLength, current[1] / windLength, current[2] / windLength, 0.0f);
    if (m_windYaw) {
        const Vector4& ref = m_yawReference;
        const float dot = direction[0] * ref[0] + direction[1] * ref[1] + direction[2] * ref[2];
        // Rounding can take the dot product of two unit vectors slightly past 1, where acos
        // returns NaN; the clamp prevents that.
        float degrees = std::acos(std::clamp(dot, -1.0f, 1.0f)) * kRiverRadiansToDegrees;
        const float cross = current[0] * ref[2] - ref[0] * current[2];
        // acos gives 0 to 180 degrees without a side, so the cross product in the xz plane
        // supplies the sign. With reference (0, 0, 1), wind along +x gives 90 and along -x gives
        // -90. When the cross product is near zero the two are parallel or opposed, and the
        // opposed case settles on -180.
        const bool negative = std::fabs(cross) <= kLengthEpsilon ? dot < 0.0f : cross < 0.0f;
        if (negative)
            degrees = -degrees;
        setNormalMapAngle(degrees);
    }
    if (m_layer1FollowsWind) {
        // The layer keeps its own speed and takes only its direction from the wind; the fourth
        // component is copied from the wind as it is.
        const float speed = riverLength3(m_velocity1);
        m_velocity1 = Vector4(direction[0] * speed, direction[1] * speed, direction[2] * speed, current[3]);
    }
}

void CRiver::scrollLayers(float frameTime) {
    // With several rivers the offsets live in each river's parameters. applyRiverParameters copies
    // them over the members before that river is drawn, so scrolling the members here would have
    // no effect.
    if (m_multipleRivers) {
        for (uint32_t r = 0; r < m_riverCount; ++r) {
            S_RIVER_PARAMETERS& p = m_riverParameters[r];
            p.offsetX1 = riverScrolled(p.offsetX1, p.velocity1[0], frameTime, p.wrapX1);
            p.offsetZ1 = riverScrolled(p.offsetZ1, p.velocity1[2], frameTime, p.wrapZ1);
            p.offsetX2 = riverScrolled(p.offsetX2, p.velocity2[0], frameTime, p.wrapX2);
            p.offsetZ2 = riverScrolled(p.offsetZ2, p.velocity2[2], frameTime, p.wrapZ2);
        }
        return;
    }
    m_offsetX1 = riverScrolled(m_offsetX1, m_velocity1[0], frameTime, m_wrapX1);
    m_offsetZ1 = riverScrolled(m_offsetZ1, m_velocity1[2], frameTime, m_wrapZ1);
    m_offsetX2 = riverScrolled(m_offsetX2, m_velocity2[0], frameTime, getWrapX2());
    m_offsetZ2 = riverScrolled(m_offsetZ2, m_velocity2[2], frameTime, getWrapZ2());
}

// ---- draw ----

void CRiver::Draw(CShader* shader, const CCamera& camera) {
    if (shader == nullptr || m_tile == nullptr)
        return;
    CDX11SynergisticGraphicsContext* context = shader->getContext();
    if (context == nullptr)
        return;
    // Both states are saved before they are switched off, because the caustics and wave passes
    // need them off and the caller expects them back at the end.
    const bool blend = context->getRecordCache().blendEnable[0];
    const bool alphaTest = context->getRecordCache().alphaTest;
    context->setBlendEnable(0, false);
    context->setAlphaTestEnable(false);
    if (isCausticsAccessoryPresent())
        drawCaustics(shader);
    if (m_gpuGeneration) {
        S_RIVER_VERTEX_BUFFER& grid = m_gridBuffers[m_gridBufferIndex];
        context->setParameterDeferral(true);
        m_tile->RecordComputePasses(context);
        context->setParameterDeferral(false);
        // The grid buffer is one of the passes' UAVs: it must leave the compute stage before the
        // geometry stage reads it as a view, or the read is refused.
        m_tile->RecordUnbindCompute(context);
        m_tile->ClearUpdateH0Flag();
        // One point is drawn for each grid vertex, and the geometry shader streams the result into
        // the current grid slot, which drawSegments then binds as stream 0. No declaration or
        // vertex stream is set, as the vertex shader's input comes from the source bound by the
        // tile.
        context->setVertexShader(m_tile->GetStreamOutVertexShader());
        context->setGeometryShader(m_tile->GetStreamOutGeometryShader());
        m_tile->RecordBindVertexSource(context);
        recordRiverStreamOutTarget(context, grid.buffer, grid.offset);
        context->setHullShader(nullptr);
        context->setDomainShader(nullptr);
        context->setVertexDeclaration(nullptr);
        context->setVertexStream(0, nullptr, 0, 0);
        context->drawPrimitive(kRiverPointList, 0, getGridVertexCount());
        m_tile->RecordUnbindVertexSource(context);
        // The grid buffer must stop being an output before drawSegments reads it, as Direct3D 11
        // does not let a buffer be stream-out target and vertex input at once.
        recordRiverStreamOutTarget(context, nullptr, 0);
        context->setVertexShader(nullptr);
        context->setGeometryShader(nullptr);
    }
    if (shader->begin()) {
        const uint32_t passes = shader->getPassCountCommitted();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            if (!shader->setPass(int32_t(pass)))
                continue;
            drawSegments(shader, camera);
            shader->clearPass();
        }
        shader->flushDeferredParameters();
        shader->end();
    }
    // The shader's passes may have changed these states, so the cache is compared again and a
    // command is recorded only where the value differs.
    if (context->getRecordCache().blendEnable[0] != blend)
        context->setBlendEnable(0, blend);
    if (context->getRecordCache().alphaTest != alphaTest)
        context->setAlphaTestEnable(alphaTest);
}

uint32_t CRiver::getLevel(float distance) const {
    // Walks from the coarsest level down to 1 and stops at the first threshold passed, so the
    // thresholds must rise with the level. With three levels and thresholds 100 and 400 for levels
    // 1 and 2, 500 gives 2, 250 gives 1 and 100 gives 0. Threshold 0 is not read.
    for (uint32_t k = m_levelCount; k-- > 1;)
        if (distance > m_thresholds[k])
            return k;
    return 0;
}

uint32_t CRiver::segmentLevel(const S_FLOAT_VECTOR4& a, const S_FLOAT_VECTOR4& b, const Vector4& eye,
                              const Vector4& direction) const {
    // Measures the segment's midpoint along the view direction, not the straight distance to the
    // eye, so direction must have unit length. A midpoint behind the eye gives a negative depth.
    const float depth = ((a.x() + b.x()) * 0.5f - eye[0]) * direction[0] +
                        ((a.y() + b.y()) * 0.5f - eye[1]) * direction[1] +
                        ((a.z() + b.z()) * 0.5f - eye[2]) * direction[2];
    return getLevel(depth);
}

bool CRiver::hasSegmentInView(const CCamera& camera) const {
    if (m_tile == nullptr)
        return false;
    const S_COLL_FRUSTUM frustum = riverSegmentFrustum(camera);
    for (uint32_t river = 0; river < m_riverCount; ++river) {
        const uint32_t first = getRiverFirstPoint(river);
        const uint32_t count = getRiverPointCount(river);
        // A river of n points has n - 1 segments, and each segment carries the index of its first
        // point. The last point of a river therefore leaves a segment index unused. Writing the
        // test as j + 1 < count also keeps an empty river from wrapping below zero.
        for (uint32_t j = 0; j + 1 < count; ++j) {
            const uint32_t s = first + j;
            if (s >= m_segmentCapacity)
                return false;
            if (riverBoxInFrustum(m_boxes[s], frustum))
                return true;
        }
    }
    return false;
}

CRiver::ScreenReach CRiver::getScreenReach(const CCamera& camera, float bounds[4]) const {
    // The order is least x, least y, greatest x, greatest y. The rectangle starts inside out, so
    // kNothing leaves it empty and the corners can only widen it. It is not cut to the screen: a
    // corner at x = 1.5 makes the right edge 1.5.
    bounds[0] = bounds[1] = 1.0f;
    bounds[2] = bounds[3] = -1.0f;
    if (m_tile == nullptr)
        return ScreenReach::kNothing;
    const S_COLL_FRUSTUM frustum = riverSegmentFrustum(camera);
    const Matrix4& toClip = camera.getViewProjection();
    const float level = getWaterLevel();
    bool any = false;
    for (uint32_t river = 0; river < m_riverCount; ++river) {
        const uint32_t first = getRiverFirstPoint(river);
        const uint32_t count = getRiverPointCount(river);
        for (uint32_t j = 0; j + 1 < count; ++j) {
            const uint32_t s = first + j;
            if (s >= m_segmentCapacity)
                return any ? ScreenReach::kPart : ScreenReach::kNothing;
            const S_RIVER_SEGMENT_BOX& box = m_boxes[s];
            if (!riverBoxInFrustum(box, frustum))
                continue;
            any = true;
            // The water level widens the box on one side only: a level of -50 lowers the bottom by
            // 50 and leaves the top, and +50 does the reverse. The wave allowance is then added
            // both ways.
            const float low = box.min[1] + std::min(level, 0.0f) - kRiverScreenWaveRise;
            const float high = box.max[1] + std::max(level, 0.0f) + kRiverScreenWaveRise;
            for (int corner = 0; corner < 8; ++corner) {
                // Bits 0, 1 and 2 of the corner number choose the far side in x, y and z, which
                // covers all eight corners.
                const Vector4 point((corner & 1) != 0 ? box.max[0] : box.min[0], (corner & 2) != 0 ? high : low,
                                    (corner & 4) != 0 ? box.max[2] : box.min[2], 1.0f);
                Vector4 clip;
                Matrix4::transformVector4(&clip, toClip, point);
                // Dividing by a w that is zero or negative would throw the corner to a false
                // place, so the whole screen is reported instead. The test is written negated so
                // that a NaN ends here too. The bounds are then only partly gathered and mean
                // nothing to the caller.
                if (!(clip[3] > kRiverNearestScreenW))
                    return ScreenReach::kWhole;
                const float x = clip[0] / clip[3], y = clip[1] / clip[3];
                bounds[0] = std::min(bounds[0], x);
                bounds[1] = std::min(bounds[1], y);
                bounds[2] = std::max(bounds[2], x);
                bounds[3] = std::max(bounds[3], y);
            }
        }
    }
    return any ? ScreenReach::kPart : ScreenReach::kNothing;
}

void CRiver::drawSegments(CShader* shader, const CCamera& camera) {
    CDX11SynergisticGraphicsContext* context = shader->getContext();
    S_RIVER_VERTEX_BUFFER& grid = m_gridBuffers[m_gridBufferIndex];
    S_RIVER_VERTEX_BUFFER& instances = m_instanceBuffers[m_instanceBufferIndex];
    context->setIndexStream(m_indexBuffer.buffer);
    context->setVertexDeclaration(m_drawDeclaration);
    context->setVertexStream(0, grid.buffer, kGridVertexBytes, grid.offset);
    if (hasVertexUV())
        context->setVertexStream(2, m_uvBuffer.buffer, 4, m_uvBuffer.offset);

    const Vector4& eye = camera.getEye();
    const Vector3 target = camera.getTarget();
    Vector4 direction(target[0] - eye[0], target[1] - eye[1], target[2] - eye[2], 0.0f);
    const float length = riverLength3(direction);
    // If the eye and target coincide the direction stays zero, and every segment then gets a depth
    // of zero instead of NaN.
    if (length > 0.0f)
        direction = Vector4(direction[0] / length, direction[1] / length, direction[2] / length, 0.0f);
    shader->selectSkinningVariant(0, 0, 0, 0);

    const S_COLL_FRUSTUM frustum = riverSegmentFrustum(camera);
    // A range with an index count of zero means "do not draw". Clearing them all first keeps
    // segments seen in an earlier pass, but culled in this one, from being drawn with old ranges.
    std::fill(m_segmentRanges, m_segmentRanges + m_segmentCapacity, S_RIVER_SEGMENT_RANGE{});
    bool anything = false;
    void* mapped = nullptr;
    if (instances.buffer != nullptr)
        instances.buffer->lockRange(&mapped, GPU_LOCK_DISCARD, instances.offset,
                                    m_segmentCapacity * kSegmentRecordBytes);
    if (mapped != nullptr) {
        auto* records = static_cast<uint8_t*>(mapped);
        const uint32_t* table = m_tile->GetLodRangeTable();
        const uint32_t T = m_tile->GetLodCount();
        bool full = false;
        for (uint32_t river = 0; river < m_riverCount && !full; ++river) {
            const uint32_t first = getRiverFirstPoint(river);
            const uint32_t count = getRiverPointCount(river);
            for (uint32_t j = 0; j + 1 < count; ++j) {
                const uint32_t s = first + j;
                if (s >= m_segmentCapacity) {
                    full = true;
                    break;
                }
                if (!riverBoxInFrustum(m_boxes[s], frustum))
                    continue;
                const uint32_t level = segmentLevel(m_points[s], m_points[s + 1], eye, direction);
                // The level of the following segment also takes part in the choice of index range.
                // When no point is left to form one, the segment's own level stands in for it.
                const uint32_t next =
                    s + 2 < m_pointCount ? segmentLevel(m_points[s + 1], m_points[s + 2], eye, direction) : level;
                // The order of these floats is what the draw declaration reads from stream 1, so a
                // change here needs the same change there and in the vertex program.
                float record[kSegmentRecordBytes / 4];
                record[0] = m_points[s].x();
                record[1] = m_points[s].y();
                record[2] = m_points[s].z();
                std::memcpy(record + 3, kRiverRecordGravity, sizeof kRiverRecordGravity);
                std::memcpy(record + 6, getK3(s), 12);
                std::memcpy(record + 9, getK2(s), 12);
                std::memcpy(record + 12, getK1(s), 12);
                std::memcpy(record + 15, getK0(s), 12);
                record[18] = 1.0f;
                record[19] = m_points[s].w();
                record[20] = m_points[s + 1].w();
                record[21] = float(s);
                // Each record lies at its segment's own index, not packed, so culled segments
                // leave gaps. The draw loop relies on this to find a run's first record from s
                // alone.
                std::memcpy(records + uint64_t(s) * kSegmentRecordBytes, record, kSegmentRecordBytes);
                // The table holds pairs of first index and index count, addressed by own level,
                // next level and own level again. With T = 3, level 1 and next level 2 this is (1
                // * 3 + 2) * 3 + 1 = 16, so the pair is at table[32] and table[33].
                const uint64_t entry = (uint64_t(level) * T + next) * T + level;
                m_segmentRanges[s] = S_RIVER_SEGMENT_RANGE{table[2 * entry], table[2 * entry + 1]};
                anything = true;
            }
        }
        instances.buffer->unlock();
    }

    if (anything) {
        IWaterShader* water = dynamic_cast<IWaterShader*>(shader);
        CShaderStateManager* manager = shader->getStateManager();
        for (uint32_t river = 0; river < m_riverCount; ++river) {
            // This must precede setupWater, which is handed this object and would otherwise find
            // the previous river's values in it.
            if (m_multipleRivers)
                applyRiverParameters(river);
            if (water != nullptr)
                water->setupWater(*this, camera);
            if (manager != nullptr)
                manager->setMatrix(0, Matrix4::identity());
            shader->apply();
            // A run of neighbouring segments in view that share one index range is one instanced
            // draw: stream 1 steps once an instance from the run's first record, so each copy of
            // the grid still reads its own segment's record, in the segments' order.
            const uint32_t first = getRiverFirstPoint(river);
            const uint32_t count = getRiverPointCount(river);
            // One past the river's last segment: first point 4 and count 3 give end 6, so segments
            // 4 and 5. The count is tested first because count - 1 would wrap for an empty river.
            const uint32_t end = count > 1 ? std::min(first + count - 1, m_segmentCapacity) : first;
            for (uint32_t s = first; s < end;) {
                const S_RIVER_SEGMENT_RANGE& range = m_segmentRanges[s];
                if (range.indexCount == 0) {
                    ++s;
                    continue;
                }
                uint32_t run = 1;
                // Ranges A, A, B, empty, B become three draws of 2, 1 and 1 instances. An empty
                // range ends a run, because the records of one draw have to be adjacent.
                while (s + run < end && m_segmentRanges[s + run].firstIndex == range.firstIndex &&
                       m_segmentRanges[s + run].indexCount == range.indexCount)
                    ++run;
                context->setVertexStream(1, instances.buffer, kSegmentRecordBytes,
                                         instances.offset + s * kSegmentRecordBytes, true);
                context->drawIndexedInstancedPrimitive(kRiverTriangleStrip, range.firstIndex, range.indexCount, run);
                s += run;
            }
        }
    }

    // The instance ring advances with each call and not with Update, since each shader pass writes
    // its own set of records.
    m_instanceBufferIndex = (m_instanceBufferIndex + 1) % m_ringSize;
    // A later pass replaces the fence of an earlier one on the same grid slot. That is enough, as
    // the GPU reaches the last fence only after the draws recorded before it. Update waits on it
    // when the slot comes round again.
    m_fences[m_gridBufferIndex] = context->insertGpuFence();
    m_fenceContext = context;
    context->setVertexDeclaration(nullptr);
    context->setVertexStream(0, nullptr, 0, 0);
    context->setVertexStream(1, nullptr, 0, 0);
    if (hasVertexUV())
        context->setVertexStream(2, nullptr, 0, 0);
    context->setIndexStream(nullptr);
}

// Copies one river's parameters into the members shared by all of them, so after drawing they hold
// the last river's values. The COcean:: prefix calls the base setters directly, without going
// through an override.
void CRiver::applyRiverParameters(uint32_t river) {
    const S_RIVER_PARAMETERS& p = m_riverParameters[river];
    COcean::setColorV(p.colorV);
    COcean::setColorH(p.colorH);
    COcean::setDiffuseColor(p.diffuseColor);
    COcean::setExtraValues(p.extraValues);
    COcean::setReflectionTermA(p.reflectionTermA);
    COcean::setReflectionTermB(p.reflectionTermB);
    COcean::setRefractiveIndex(p.refractiveIndex);
    COcean::setTransparency(p.transparency);
    COcean::setAlbedo(p.albedo);
    COcean::setReflectance(p.reflectance);
    COcean::setSurfaceAlpha(p.surfaceAlpha);
    m_shaderScalar = p.shaderScalar;
    m_wrapX1 = p.wrapX1;
    m_wrapZ1 = p.wrapZ1;
    m_velocity1 = p.velocity1;
    m_offsetX1 = p.offsetX1;
    m_offsetZ1 = p.offsetZ1;
    m_groupA[0] = p.wrapX2;
    m_groupA[1] = p.wrapZ2;
    m_velocity2 = p.velocity2;
    m_offsetX2 = p.offsetX2;
    m_offsetZ2 = p.offsetZ2;
}

// ---- caustics ----

void CRiver::drawCaustics(CShader* shader) {
    CDX11SynergisticGraphicsContext* context = shader->getContext();
    const bool depthTest = context->getRecordCache().depthTest;
    if (depthTest)
        context->setDepthTestEnable(false);
    CDX11Surface* target = m_causticsTarget->getSurface(0);
    // When the targets cannot be pushed there is nothing to pop, so only the depth test is put
    // back before leaving.
    if (!context->pushRenderTargets(&target, m_causticsSurface, 1, true, CLEAR_COLOR, 0, 1.0f, 0)) {
        if (depthTest)
            context->setDepthTestEnable(true);
        return;
    }
    S_RIVER_VERTEX_BUFFER& grid = m_gridBuffers[m_gridBufferIndex];
    context->setVertexShader(m_causticsVertexShader);
    context->setPixelShader(m_causticsPixelShader);
    context->setGeometryShader(m_causticsGeometryShader);
    context->setIndexStream(m_indexBuffer.buffer);
    context->setVertexDeclaration(m_causticsDeclaration);
    context->setVertexStream(0, grid.buffer, kGridVertexBytes, grid.offset);
    const float halfSizes[2] = {m_tileSizeX * 0.5f, m_tileSizeZ * 0.5f};
    recordRiverConstant(context, DLCMD_CONSTANTS_VS, m_causticsSizeX, &halfSizes[0],
                        kRiverCausticsVertexConstants[0].words);
    recordRiverConstant(context, DLCMD_CONSTANTS_VS, m_causticsSizeZ, &halfSizes[1],
                        kRiverCausticsVertexConstants[1].words);

    CDX11TexContext* normalMap = getNormalMap();
    const int32_t frames = normalMap != nullptr ? normalMap->getCount() : 0;
    if (frames > 0) {
        const double fps = double(getNormalMapFramesPerSecond());
        // Wraps the time to one cycle of the animation and converts it to frames. With 8 frames at
        // 4 per second a cycle lasts 2 seconds, so time 5.5 leaves 1.5 seconds, which is frame 6.
        const double position = std::fmod(m_time, double(frames) / fps) * fps;
        // Rounding can bring the position up to the frame count itself, so the last clamp keeps
        // the index at frames - 1. NaN or infinity falls back to frame 0, since converting either
        // to an integer is undefined.
        const int32_t frame = std::isfinite(position) ? std::clamp(int32_t(std::clamp(position, 0.0, double(frames))), 0, frames - 1) : 0;
        S_TEXTURE_DATA* texture = normalMap->getEntry(frame);
        if (texture != nullptr) {
            // This changes the texture's own record in place, so the cleared bits stay cleared
            // after this pass.
            texture->samplerKey &= ~uint64_t(0xF);
            context->setPixelTexture(kRiverCausticsNormalMapSlot, texture);
            int32_t compress = 0;
            // The search does not stop at a match, so the last accessory with this parameter
            // decides. Without one the value stays 0.
            if (const CShaderFile* file = shader->getShaderFile(); file != nullptr)
                for (uint32_t n = 0; n < file->getAccessoryCount(); ++n)
                    if (const int32_t* value = findShaderParameter(file->getAccessory(n), "Compress"); value != nullptr)
                        compress = value[1];
            const float inverseSize = texture->width != 0 ? 1.0f / float(texture->width) : 0.0f;
            static_assert(sizeof compress == 4 && sizeof inverseSize == 4);
            // The word count comes from the constant table while the source is a single four-byte
            // variable, so these entries must be one word long or the copy would read past it.
            recordRiverConstant(context, DLCMD_CONSTANTS_PS, m_causticsCompress, &compress,
                                kRiverCausticsPixelConstants[0].words);
            recordRiverConstant(context, DLCMD_CONSTANTS_PS, m_causticsInvSize, &inverseSize,
                                kRiverCausticsPixelConstants[1].words);
        }
    }
    // The first pair of the table is the range for level 0 beside level 0. The pass draws that
    // grid once, without instances or culling.
    const uint32_t* table = m_tile->GetLodRangeTable();
    context->drawIndexedPrimitive(kRiverTriangleStrip, table[0], table[1]);
    context->setVertexShader(nullptr);
    context->setGeometryShader(nullptr);
    context->setPixelShader(nullptr);
    context->popRenderTargets();
    // The pass leaves depth testing on, whatever state it found.
    context->setDepthTestEnable(true);
}

} // namespace vxgl
