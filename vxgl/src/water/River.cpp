// The river's creation and lifetime: the object block, the spline with its segment boxes, the ring
// of GPU buffers, the wave tile with its index lists, the caustics resources, the texture-coordinate
// stream, and release. Frames are in RiverFrame.cpp, queries in RiverQueries.cpp and the parameter
// setters in RiverParameters.cpp.
#include "vxgl/water/River.h"
#include "vxgl/water/RiverSpline.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"
#include "vxgl/water/ChoppyWaterLod.h"
#include "vxgl/water/RiverCausticsPrograms.h"

#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace vxgl {

namespace {

// Category passed in the allocation tag of each request made here: the object block, the spline
// block and the temporary buffers.
constexpr int16_t kRiverAllocCategory = 27;
// The 96-byte buffers of each ring slot are made and released with it; nothing draws from them.
constexpr uint32_t kRiverSmallBufferBytes = 96;
// Segment capacities above this are refused: their instance buffers alone would pass 1 GB.
constexpr uint64_t kRiverMaxSegmentCapacity = 1u << 23;
constexpr float kRiverBoxSampleStep = 0.1f;
// Eleven samples at steps of 0.1 cover a segment from parameter 0 to 1 inclusive, so both end
// points take part in its box. Change the count and the step together.
constexpr uint32_t kRiverBoxSamples = 11;
// Segment boxes are widened by 10 % of the wider end's half width, and made at least this tall.
constexpr float kRiverBoxWidthMargin = 1.1f;
constexpr float kRiverMinBoxHeight = 100.0f;
// Subtracted from the low side of an axis whose box would otherwise have zero extent.
constexpr float kRiverBoxFlatEpsilon = 1.1920929e-3f;
constexpr uint16_t kRiverQuadIndices[4] = {0, 2, 1, 3};
constexpr int32_t kRiverIndexFormat16 = 1;
constexpr int32_t kRiverIndexFormat32 = 2;
// Bytes per streamed-out vertex: 4 + 3 + 3 + 3 float components are 13 floats, 52 bytes. It has to
// change together with the stream-out entries in createCausticsResources.
constexpr uint32_t kRiverCausticsStride = 52;
// 24-bit depth, 8-bit stencil.
constexpr int32_t kRiverCausticsDepthFormat = 5;

// Takes the pointer by reference and leaves it null, so releasing the same member twice does
// nothing the second time.
template <typename T>
void releaseRiverObject(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

// Rounds up by integer division, so the alignment need not be a power of two but must not be zero.
// For 1000 and 32 it gives 1024; a value already aligned is returned unchanged.
uint64_t riverAlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The result can still be null when no allocator is given and there is no system, so the caller
// has to test it.
IMemoryAllocator* riverAllocatorOr(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator;
}

// One stateless instance shared by the calls that pass no callback of their own. It is built on
// first use and must not be released or deleted.
ICreateRiverCallback& defaultRiverCallback() {
    static ICreateRiverCallback callback;
    return callback;
}

// A compiled program's container (empty when the build embedded none of that name).
std::vector<uint8_t> compiledRiverProgram(const char* name) {
    const std::span<const uint8_t> program = shaderprograms::findProgram(name);
    return std::vector<uint8_t>(program.begin(), program.end());
}

} // namespace

// ---- default buffer maker ----

bool ICreateRiverCallback::createVertexBuffer(S_RIVER_VERTEX_BUFFER& result, const void* data, uint32_t size,
                                              CDX11GraphicsDevice* device) {
    if (device == nullptr)
        return false;
    // The default maker gives each request a buffer of its own, so the offset is zero. Another
    // callback may return a place inside a larger buffer, which is why code that locks a buffer
    // passes the stored offset along.
    result.offset = 0;
    result.buffer = device->createVertexStream(data, size, 1);
    return result.buffer != nullptr;
}

bool ICreateRiverCallback::createVertexBufferWithData(S_RIVER_VERTEX_BUFFER& result, const void* data, uint32_t size,
                                                      CDX11GraphicsDevice* device) {
    return createVertexBuffer(result, data, size, device);
}

bool ICreateRiverCallback::createIndexBuffer(S_RIVER_INDEX_BUFFER& result, const void* data, uint32_t size,
                                             int32_t format, CDX11GraphicsDevice* device) {
    if (device == nullptr)
        return false;
    result.offset = 0;
    result.buffer = device->createIndexStream(data, size, format, 0);
    return result.buffer != nullptr;
}

bool ICreateRiverCallback::createStreamOutputBuffer(S_RIVER_VERTEX_BUFFER& result, const void* data, uint32_t size,
                                                    CDX11GraphicsDevice* device) {
    if (device == nullptr)
        return false;
    result.offset = 0;
    result.buffer = device->createStreamOutStream(data, size, 0);
    return result.buffer != nullptr;
}

// ---- sizes and small rules ----

uint32_t CRiver::segmentCapacityFor(float levelDistance, float tileSizeX, float tileSizeZ) {
    // Sizes the segment list as 5 * k * k, where k is the number of smaller tile sides needed to
    // span the level distance, at least 5. For a distance of 1000 and tiles of 64 by 100, 15.625
    // rounds up to 16 and the capacity is 1280. A return of 0 means refused.
    const float smallest = std::min(tileSizeX, tileSizeZ);
    // The negated comparisons also catch NaN, which fails every ordered comparison.
    if (!(smallest > 0.0f) || !std::isfinite(smallest) || !(levelDistance > 0.0f) || !std::isfinite(levelDistance))
        return 0;
    // Worked in double so that a huge ratio is compared with the limit before it is narrowed to 32
    // bits. The largest k that passes is 1295, giving 8385125; 1296 gives 8398080 and is refused.
    const double k = std::max(5.0, std::ceil(double(levelDistance) / double(smallest)));
    const double capacity = 5.0 * k * k;
    return capacity > double(kRiverMaxSegmentCapacity) ? 0 : uint32_t(capacity);
}

uint64_t CRiver::objectBytes(uint32_t ringSize, uint32_t segmentCapacity, uint32_t levelCount) {
    return layoutBytes(ringSize, segmentCapacity, levelCount, 0);
}

// Has to add up the same arrays, with the same alignment steps, as create carves out of the block.
// An array added in one place and not in the other makes the last arrays run past the allocation.
uint64_t CRiver::layoutBytes(uint32_t ringSize, uint32_t segmentCapacity, uint32_t levelCount, uint32_t riverCount) {
    uint64_t bytes = riverAlignUp(sizeof(CRiver), 32);
    bytes += uint64_t(ringSize) * (3 * sizeof(S_RIVER_VERTEX_BUFFER) + sizeof(uint64_t));
    bytes += uint64_t(segmentCapacity) * sizeof(S_RIVER_SEGMENT_RANGE);
    bytes += uint64_t(levelCount) * sizeof(float);
    // The per-river tail exists only for objects with several rivers. It is aligned to 32 again
    // because the fences, ranges and thresholds before it can end at any multiple of their element
    // size.
    if (riverCount != 0) {
        bytes = riverAlignUp(bytes, 32);
        bytes += uint64_t(riverCount) * (sizeof(S_RIVER_PARAMETERS) + sizeof(uint32_t));
    }
    return bytes;
}

uint64_t CRiver::splineStorageBytes(uint32_t pointCount, bool severalRivers) {
    // Of the 96 bytes per point, 16 hold the point, 32 its box and 48 the four coefficient arrays
    // of three floats each. Ten points take 992 bytes with several rivers and 1072 with one.
    return (severalRivers ? 96u : 104u) * uint64_t(pointCount) + 32;
}

uint16_t CRiver::toHalf(float value) { return FloatToHalf(value); }

// ---- creation ----

CRiver* CRiver::CreateRiver(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t gridU, uint32_t gridV,
                            float tileSizeX, float tileSizeZ, float wavePeriod, uint32_t levelCount,
                            float levelDistance, uint32_t ringSize, const S_PD_OCEAN_INIT_PARAMS& initParams,
                            const S_FLOAT_VECTOR4* points, uint32_t pointCount, IMemoryAllocator* tempAllocator,
                            ICreateRiverCallback* callback) {
    // The null count array is what tells create to treat the points as a single river.
    return create(device, allocator, gridU, gridV, tileSizeX, tileSizeZ, wavePeriod, levelCount, levelDistance,
                  ringSize, initParams, points, pointCount, nullptr, 0, tempAllocator, callback);
}

// This overload takes tileSizeZ before tileSizeX, the reverse of the single-river one. The call to
// create puts them back in X, Z order, so a caller switching between overloads has to swap the two
// arguments.
CRiver* CRiver::CreateRiver(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t gridU, uint32_t gridV,
                            float tileSizeZ, float tileSizeX, float wavePeriod, uint32_t levelCount,
                            float levelDistance, uint32_t ringSize, const S_PD_OCEAN_INIT_PARAMS& initParams,
                            const S_FLOAT_VECTOR4* points, uint32_t totalPointCount, const uint32_t* pointCounts,
                            uint32_t riverCount, IMemoryAllocator* tempAllocator, ICreateRiverCallback* callback) {
    if (pointCounts == nullptr || riverCount == 0)
        return nullptr;
    return create(device, allocator, gridU, gridV, tileSizeX, tileSizeZ, wavePeriod, levelCount, levelDistance,
                  ringSize, initParams, points, totalPointCount, pointCounts, riverCount, tempAllocator, callback);
}

// Builds the object in stages: check the input, allocate one block, carve the arrays, build the
// spline, then make the GPU resources. Before the block exists a failure simply returns null;
// after that it goes through release(), which has to cope with a half-built object.
CRiver* CRiver::create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t gridU, uint32_t gridV,
                       float tileSizeX, float tileSizeZ, float wavePeriod, uint32_t levelCount, float levelDistance,
                       uint32_t ringSize, const S_PD_OCEAN_INIT_PARAMS& initParams, const S_FLOAT_VECTOR4* points,
                       uint32_t pointCount, const uint32_t* pointCounts, uint32_t riverCount,
                       IMemoryAllocator* tempAllocator, ICreateRiverCallback* callback) {
    allocator = riverAllocatorOr(allocator);
    if (callback == nullptr)
        callback = &defaultRiverCallback();
    if (device == nullptr || allocator == nullptr || levelCount == 0 || ringSize == 0 || points == nullptr ||
        pointCount == 0)
        return nullptr;
    // River records are data: the capacity rule divides by the tile sizes and the level distance.
    const uint32_t k2 = segmentCapacityFor(levelDistance, tileSizeX, tileSizeZ);
    // The capacity rule looks only at the smaller tile size, so an infinite larger one, or a NaN
    // that std::min passes over, is caught here.
    if (k2 == 0 || !std::isfinite(tileSizeX) || !std::isfinite(tileSizeZ))
        return nullptr;
    const bool several = pointCounts != nullptr;
    uint64_t capacity = k2;
    if (several) {
        // Summed in 64 bits so that large counts cannot wrap round to a total that happens to
        // equal pointCount.
        uint64_t sum = 0;
        for (uint32_t i = 0; i < riverCount; ++i)
            sum += pointCounts[i];
        // The counts must share out exactly the points given.
        if (sum != pointCount)
            return nullptr;
        // Several rivers add their points to the rule's capacity, while a single river only raises
        // it when it has more points. With a rule value of 1280, 100 points give 1380 for several
        // rivers but leave 1280 for one.
        capacity += sum;
    } else if (capacity < pointCount) {
        capacity = pointCount;
    }
    // Tested again because the point counts may have pushed a capacity that passed the rule over
    // the limit.
    if (capacity > kRiverMaxSegmentCapacity)
        return nullptr;
    const uint32_t segmentCapacity = uint32_t(capacity);

    const uint64_t bytes = layoutBytes(ringSize, segmentCapacity, levelCount, several ? riverCount : 0);
    // The ring arrays live in this block and releaseGpuObjects walks all their slots, so slots not
    // yet filled must read as null when creation fails halfway.
    void* block = allocator->allocateAlignedZero(bytes, 32, S_ALLOC_TAG{kRiverAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* river = new (block) CRiver();
    river->m_allocator = allocator;
    // The reference that is handed to the caller. The failure paths below give it back with
    // release() instead of freeing the block themselves.
    river->addRef();

    // The object sits at the start of the block and its arrays follow in the order layoutBytes
    // counts them. None of them is a separate allocation, so none may be freed alone.
    auto* at = static_cast<uint8_t*>(block) + riverAlignUp(sizeof(CRiver), 32);
    river->m_gridBuffers = reinterpret_cast<S_RIVER_VERTEX_BUFFER*>(at);
    at += ringSize * sizeof(S_RIVER_VERTEX_BUFFER);
    river->m_smallBuffers = reinterpret_cast<S_RIVER_VERTEX_BUFFER*>(at);
    at += ringSize * sizeof(S_RIVER_VERTEX_BUFFER);
    river->m_instanceBuffers = reinterpret_cast<S_RIVER_VERTEX_BUFFER*>(at);
    at += ringSize * sizeof(S_RIVER_VERTEX_BUFFER);
    river->m_fences = reinterpret_cast<uint64_t*>(at);
    at += ringSize * sizeof(uint64_t);
    river->m_segmentRanges = reinterpret_cast<S_RIVER_SEGMENT_RANGE*>(at);
    at += segmentCapacity * sizeof(S_RIVER_SEGMENT_RANGE);
    river->m_thresholds = reinterpret_cast<float*>(at);
    at += levelCount * sizeof(float);

    {
        // The device reference is taken under the system lock, as it is given back in the
        // destructor.
        SystemLockScope lock;
        device->addRef();
    }
    river->m_device = device;
    if (several) {
        // Aligns the offset from the block's start, which is enough because the block itself is
        // aligned to 32.
        at = static_cast<uint8_t*>(block) + riverAlignUp(uint64_t(at - static_cast<uint8_t*>(block)), 32);
        river->m_riverParameters = reinterpret_cast<S_RIVER_PARAMETERS*>(at);
        at += riverCount * sizeof(S_RIVER_PARAMETERS);
        river->m_riverPointCounts = reinterpret_cast<uint32_t*>(at);
        river->m_riverCount = riverCount;
        // The counts and m_riverCount must be in place before buildSpline, which walks them to
        // split the points between the rivers.
        setRiverPointCounts(river->m_riverPointCounts, pointCounts, riverCount);
        for (uint32_t i = 0; i < riverCount; ++i)
            river->m_riverParameters[i] = river->sharedParameters();
    }
    if (!river->buildSpline(points, pointCount, several)) {
        river->release();
        return nullptr;
    }
    river->m_referenceHeight = points[0].y();
    river->m_multipleRivers = several;
    if (!river->initialise(gridU, gridV, tileSizeX, tileSizeZ, wavePeriod, levelCount, levelDistance, ringSize,
                           segmentCapacity, initParams, tempAllocator, callback)) {
        river->release();
        return nullptr;
    }
    return river;
}

// Gathers the object-wide values into one record. It is returned by value, so each river of a
// multi-river object starts with its own copy.
S_RIVER_PARAMETERS CRiver::sharedParameters() const {
    S_RIVER_PARAMETERS p{};
    p.colorV = getColorV();
    p.colorH = getColorH();
    p.diffuseColor = getDiffuseColor();
    p.extraValues = getExtraValues();
    p.reflectionTermA = getReflectionTermA();
    p.reflectionTermB = getReflectionTermB();
    p.refractiveIndex = getRefractiveIndex();
    p.transparency = getTransparency();
    p.albedo = getAlbedo();
    p.reflectance = getReflectance();
    p.surfaceAlpha = getSurfaceAlpha();
    p.shaderScalar = m_shaderScalar;
    p.wrapX1 = m_wrapX1;
    p.wrapZ1 = m_wrapZ1;
    p.velocity1 = m_velocity1;
    p.offsetX1 = m_offsetX1;
    p.offsetZ1 = m_offsetZ1;
    p.wrapX2 = getNormalRepeatX();
    p.wrapZ2 = getNormalRepeatZ();
    p.velocity2 = m_velocity2;
    p.offsetX2 = m_offsetX2;
    p.offsetZ2 = m_offsetZ2;
    return p;
}

// Expects the spline to be built already, since the longest segment feeds the level thresholds. On
// failure it leaves whatever it has made in the members, and create's release() cleans up.
bool CRiver::initialise(uint32_t gridU, uint32_t gridV, float tileSizeX, float tileSizeZ, float wavePeriod,
                        uint32_t levelCount, float levelDistance, uint32_t ringSize, uint32_t segmentCapacity,
                        const S_PD_OCEAN_INIT_PARAMS& initParams, IMemoryAllocator* tempAllocator,
                        ICreateRiverCallback* callback) {
    m_gridU = gridU;
    m_gridV = gridV;
    m_tileSizeX = tileSizeX;
    m_tileSizeZ = tileSizeZ;
    m_wavePeriod = wavePeriod;
    m_levelCount = levelCount;
    m_ringSize = ringSize;
    m_segmentCapacity = segmentCapacity;
    m_levelDistance = levelDistance;
    m_maxLevelDistance = levelDistance;
    // Distance covered by one level. The level count is known to be nonzero here because create
    // refuses zero.
    const float step = levelDistance / float(levelCount);

    float maxSegment = 0.0f;
    for (uint32_t i = 0; i + 1 < m_pointCount; ++i) {
        const float dx = m_points[i + 1].x() - m_points[i].x();
        const float dy = m_points[i + 1].y() - m_points[i].y();
        const float dz = m_points[i + 1].z() - m_points[i].z();
        maxSegment = std::max(maxSegment, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    // The longest single piece of surface, be it a spline segment or a tile side. Half of it is
    // added to each threshold after the first. With a level distance of 1000, five levels and a
    // reach of 64, the thresholds are 0, 232, 432, 632 and 832.
    const float reach = std::max({maxSegment, tileSizeX, tileSizeZ});
    m_thresholds[0] = 0.0f;
    for (uint32_t k = 1; k < levelCount; ++k)
        m_thresholds[k] = float(k) * step + reach * 0.5f;
    // Estimates how many levels apart neighbouring pieces can be. A reach of 64 with a step of 200
    // gives 1.32, kept as 1; a reach of 500 gives 3.5, kept as 3.
    const float difference = reach / step + 1.0f;
    // Checked before the cast, because converting a float that is infinite, NaN or too large to an
    // unsigned integer is undefined behaviour.
    if (!std::isfinite(difference) || difference > float(levelCount) + 1.0f)
        m_maxLevelDifference = levelCount;
    else
        m_maxLevelDifference = uint32_t(difference);
    m_gpuGeneration = initParams.useGpu;

    // Sizes are computed in 64 bits and checked, since the callback takes 32-bit sizes and a
    // silent cut would make buffers too small for what is written to them.
    const uint64_t gridBytes = uint64_t(getGridVertexCount()) * kGridVertexBytes;
    const uint64_t instanceBytes = uint64_t(segmentCapacity) * kSegmentRecordBytes;
    if (gridBytes > 0xFFFFFFFFu || instanceBytes > 0xFFFFFFFFu)
        return false;
    // With GPU generation the grid buffers are stream-output targets, otherwise plain vertex
    // buffers. All three kinds start without data.
    for (uint32_t slot = 0; slot < ringSize; ++slot) {
        const bool grid = m_gpuGeneration
                              ? callback->createStreamOutputBuffer(m_gridBuffers[slot], nullptr, uint32_t(gridBytes),
                                                                   m_device)
                              : callback->createVertexBuffer(m_gridBuffers[slot], nullptr, uint32_t(gridBytes), m_device);
        if (!grid || !callback->createVertexBuffer(m_smallBuffers[slot], nullptr, kRiverSmallBufferBytes, m_device) ||
            !callback->createVertexBuffer(m_instanceBuffers[slot], nullptr, uint32_t(instanceBytes), m_device))
            return false;
    }
    // Both declarations read the same element table and differ only in how many of its elements
    // they take, so reordering the table affects both.
    m_drawDeclaration = m_device->getVertexDeclaration(kRiverDrawElements, kRiverDrawElementCount);
    m_causticsDeclaration = m_device->getVertexDeclaration(kRiverDrawElements, kRiverCausticsElementCount);
    if (m_drawDeclaration == nullptr || m_causticsDeclaration == nullptr)
        return false;
    return createIndexData(initParams, tempAllocator, callback) && createCausticsResources();
}

bool CRiver::createIndexData(const S_PD_OCEAN_INIT_PARAMS& initParams, IMemoryAllocator* tempAllocator,
                             ICreateRiverCallback* callback) {
    const uint64_t count =
        CountAllLodStripIndices(m_gridU, m_gridV, m_levelCount, m_maxLevelDifference, false);
    // This upper limit keeps the byte size within 32 bits at four bytes per index: 0x3FFFFFFF * 4
    // is 0xFFFFFFFC.
    if (count == 0 || count > 0x3FFFFFFFu)
        return false;
    m_indexCount = uint32_t(count);
    const bool wide = uses32BitIndices();
    const int32_t format = wide ? kRiverIndexFormat32 : kRiverIndexFormat16;
    const uint32_t indexBytes = m_indexCount * (wide ? 4u : 2u);

    // Makes the tile and then its index lists in the same storage, so what tile creation left
    // there is not kept and the storage ends up holding the indices to upload. The caller decides
    // whether that storage is temporary memory or the mapped index buffer.
    auto makeTile = [&](void* storage) -> bool {
        m_tile = CreateChoppyWaterTile(m_allocator, storage, m_gridU, m_gridV, m_tileSizeX, m_tileSizeZ, m_wavePeriod,
                                       m_levelCount, m_maxLevelDifference, m_indexCount, initParams);
        if (m_tile == nullptr)
            return false;
        m_tile->SetVertexUVMode(1);
        const bool written = wide ? m_tile->BuildIndexListsUV32(static_cast<uint32_t*>(storage), m_indexCount,
                                                                 m_maxLevelDifference)
                                  : m_tile->BuildIndexListsUV16(static_cast<uint16_t*>(storage), m_indexCount,
                                                                 m_maxLevelDifference);
        return written && m_tile->CreateGpuResources(m_device);
    };

    if (tempAllocator != nullptr) {
        // Room for tile creation as well as the indices. For 1000 indices it is 6008 bytes, of
        // which only the first 2000 or 4000 are uploaded, depending on the index width.
        void* storage = tempAllocator->allocate(6 * uint64_t(m_indexCount) + 8, S_ALLOC_TAG{kRiverAllocCategory, 0, nullptr});
        if (storage == nullptr)
            return false;
        const bool made = makeTile(storage) &&
                          callback->createIndexBuffer(m_indexBuffer, storage, indexBytes, format, m_device) &&
                          callback->createIndexBuffer(m_quadIndexBuffer, kRiverQuadIndices, sizeof kRiverQuadIndices,
                                                      kRiverIndexFormat16, m_device);
        // The index buffer has been created from the storage by now, or a step has failed; either
        // way it is freed here once, before returning.
        tempAllocator->free(storage);
        return made;
    }
    // Without a temporary allocator the order is reversed: the buffer is made empty first and the
    // tile writes its indices straight into the mapped range.
    if (!callback->createIndexBuffer(m_indexBuffer, nullptr, indexBytes, format, m_device) ||
        !callback->createIndexBuffer(m_quadIndexBuffer, kRiverQuadIndices, sizeof kRiverQuadIndices, kRiverIndexFormat16, m_device))
        return false;
    void* mapped = nullptr;
    m_indexBuffer.buffer->lockRange(&mapped, GPU_LOCK_WRITE, m_indexBuffer.offset, indexBytes);
    if (mapped == nullptr)
        return false;
    const bool made = makeTile(mapped);
    // Unlocked whether or not the tile was made, so a failure does not leave the buffer mapped
    // when it is released.
    m_indexBuffer.buffer->unlock();
    return made;
}

bool CRiver::createCausticsResources() {
    // The pass's own depth surface, so the 256 x 256 target never meets a depth buffer of another size.
    m_causticsSurface = m_device->createDepthSurface(kCausticsSize, kCausticsSize, kRiverCausticsDepthFormat, 0, 0);
    m_causticsTarget = m_device->createRenderTarget(kCausticsSize, kCausticsSize, 1, 0, 0, 0);
    if (m_causticsSurface == nullptr || m_causticsTarget == nullptr)
        return false;
    m_causticsTarget->getData().samplerKey &= ~uint64_t(0xF);

    // The vertex program places the grid in the tile's square, the geometry program builds the
    // tangent frame of each triangle and the pixel program samples the normal map.
    const std::vector<uint8_t> vertex = compiledRiverProgram(kRiverCausticsVertexProgramName);
    const std::vector<uint8_t> pixel = compiledRiverProgram(kRiverCausticsPixelProgramName);
    const std::vector<uint8_t> geometry = compiledRiverProgram(kRiverCausticsGeometryProgramName);
    // The shader objects are created while the program vectors are still in scope. A program that
    // was not embedded arrives here as an empty vector.
    m_causticsVertexShader = createVertexShader(m_device, vertex.data(), vertex.size());
    m_causticsPixelShader = createPixelShader(m_device, pixel.data(), pixel.size());
    // SV_Position, NORMAL, TANGENT and BINORMAL of stream 0 into slot 0; stream 0 is rasterised.
    const S_STREAM_OUT_ENTRY entries[4] = {
        {0, 0, 0, 0, 4, 0, 0}, {0, 3, 0, 0, 3, 0, 0}, {0, 6, 0, 0, 3, 0, 0}, {0, 7, 0, 0, 3, 0, 0}};
    const uint32_t stride = kRiverCausticsStride;
    m_causticsGeometryShader =
        createGeometryShaderWithStreamOutput(m_device, geometry.data(), geometry.size(), entries, 4, &stride, 1);
    if (m_causticsVertexShader == nullptr || m_causticsPixelShader == nullptr || m_causticsGeometryShader == nullptr)
        return false;
    m_causticsVertexShader->setDebugName(kRiverCausticsVertexProgramName);
    m_causticsPixelShader->setDebugName(kRiverCausticsPixelProgramName);
    m_causticsGeometryShader->setDebugName(kRiverCausticsGeometryProgramName);
    // The constants are picked by their position in the name tables, so the order of those tables
    // matters: size X then size Z for the vertex program, compression then inverse size for the
    // pixel program.
    m_causticsSizeX = m_causticsVertexShader->requireConstantHandle(kRiverCausticsVertexConstants[0].name);
    m_causticsSizeZ = m_causticsVertexShader->requireConstantHandle(kRiverCausticsVertexConstants[1].name);
    m_causticsCompress = m_causticsPixelShader->requireConstantHandle(kRiverCausticsPixelConstants[0].name);
    m_causticsInvSize = m_causticsPixelShader->requireConstantHandle(kRiverCausticsPixelConstants[1].name);
    // A zero handle counts as a missing constant and makes the whole creation fail.
    return m_causticsSizeX != 0 && m_causticsSizeZ != 0 && m_causticsInvSize != 0 && m_causticsCompress != 0;
}

// ---- spline ----

bool CRiver::buildSpline(const S_FLOAT_VECTOR4* points, uint32_t pointCount, bool several) {
    const uint64_t bytes = splineStorageBytes(pointCount, several);
    void* block = m_allocator->allocateAlignedZero(bytes, 16, S_ALLOC_TAG{kRiverAllocCategory, 0, nullptr});
    if (block == nullptr)
        return false;
    // Stored in the member at once, so the destructor frees the block if a later stage of creation
    // fails.
    m_splineBlock = block;
    layOutSpline(pointCount);
    std::memcpy(m_points, points, sizeof(S_FLOAT_VECTOR4) * pointCount);
    m_pointCount = pointCount;
    if (several) {
        // The rivers' points lie end to end in one array. Counts of 4 and 6 give the first river
        // points 0 to 3 and the second 4 to 9, each with a spline of its own.
        uint32_t first = 0;
        for (uint32_t i = 0; i < m_riverCount; ++i) {
            computeRiverSpline(first, m_riverPointCounts[i]);
            first += m_riverPointCounts[i];
        }
    } else {
        computeRiverSpline(0, pointCount);
    }
    return true;
}

// Packs the arrays for the given number of points. For ten points the boxes start at byte 160,
// m_k3 at 480, m_k2 at 600, m_k1 at 720 and m_k0 at 840, ending at 960.
void CRiver::layOutSpline(uint32_t pointCount) {
    // Points and boxes first (16-byte aligned), then the four coefficient arrays.
    auto* at = static_cast<uint8_t*>(m_splineBlock);
    m_points = reinterpret_cast<S_FLOAT_VECTOR4*>(at);
    at += sizeof(S_FLOAT_VECTOR4) * uint64_t(pointCount);
    m_boxes = reinterpret_cast<S_RIVER_SEGMENT_BOX*>(at);
    at += sizeof(S_RIVER_SEGMENT_BOX) * uint64_t(pointCount);
    float* coefficients = reinterpret_cast<float*>(at);
    m_k3 = coefficients;
    m_k2 = coefficients + 3 * uint64_t(pointCount);
    m_k1 = coefficients + 6 * uint64_t(pointCount);
    m_k0 = coefficients + 9 * uint64_t(pointCount);
}

void CRiver::computeRiverSpline(uint32_t first, uint32_t count) {
    if (count == 0)
        return;
    // Each coefficient array holds three floats per point, so a river's part starts at three times
    // its first point.
    const uint64_t at = 3 * uint64_t(first);
    computeRiverSplineCoefficients(m_points + first, count, m_k3 + at, m_k2 + at, m_k1 + at, m_k0 + at);
    // Must follow the coefficients, because the boxes are found by sampling the finished curve.
    computeBoxes(first, count);
}

void CRiver::computeBoxes(uint32_t first, uint32_t count) {
    // A river of n points has n - 1 segments, so a single point gets no box and no box joins one
    // river to the next. The entry at a river's last point keeps its zeros.
    for (uint32_t k = first; k + 1 < first + count; ++k) {
        float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (uint32_t i = 0; i < kRiverBoxSamples; ++i) {
            const Vector4 s = getSplinePosition(k, float(i) * kRiverBoxSampleStep);
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], s[a]);
                hi[a] = std::max(hi[a], s[a]);
            }
        }
        // The w component is the river's full width at a point. Widths of 200 and 300 give a pad
        // of 300 * 1.1 * 0.5 = 165 on each side in x and z.
        const float pad = std::max(m_points[k].w(), m_points[k + 1].w()) * kRiverBoxWidthMargin * 0.5f;
        lo[0] -= pad;
        hi[0] += pad;
        lo[2] -= pad;
        hi[2] += pad;
        // A low box gains 50 both above and below, so a height of 30 becomes 130, while a height
        // of 100 or more is left alone.
        if (hi[1] - lo[1] < kRiverMinBoxHeight) {
            lo[1] -= kRiverMinBoxHeight * 0.5f;
            hi[1] += kRiverMinBoxHeight * 0.5f;
        }
        // Matters for x and z, since y is never flat after the step above. A river of zero width
        // running straight along z would otherwise have a box with no extent in x.
        for (int a = 0; a < 3; ++a)
            if (lo[a] == hi[a])
                lo[a] -= kRiverBoxFlatEpsilon;
        m_boxes[k].max = Vector4(hi[0], hi[1], hi[2], 0.0f);
        m_boxes[k].min = Vector4(lo[0], lo[1], lo[2], 0.0f);
    }
}

// Allocates room for points to be supplied later through resetPoints. It works only on an object
// without a spline block, so it can neither grow a reservation nor replace the spline of a created
// river.
bool CRiver::reservePoints(uint32_t capacity) {
    if (m_splineBlock != nullptr || capacity == 0)
        return false;
    void* block = m_allocator->allocateAlignedZero(splineStorageBytes(capacity, false), 16,
                                                   S_ALLOC_TAG{kRiverAllocCategory, 0, nullptr});
    if (block == nullptr)
        return false;
    m_splineBlock = block;
    m_pointCapacity = capacity;
    layOutSpline(capacity);
    return true;
}

bool CRiver::resetPoints(const S_FLOAT_VECTOR4* points, uint32_t count) {
    // The count must stay below the reserved capacity, so a reservation of 64 accepts at most 63
    // points.
    if (m_splineBlock == nullptr || points == nullptr || count == 0 || count >= m_pointCapacity)
        return false;
    // Clears the whole reservation, so no boxes or coefficients of a longer earlier spline remain.
    // The source points must not lie inside this block, or they would be wiped before the copy.
    std::memset(m_splineBlock, 0, size_t(splineStorageBytes(m_pointCapacity, false)));
    // The arrays are packed for the new count, not the capacity, so they move with each reset and
    // pointers into the old boxes or coefficients no longer fit.
    layOutSpline(count);
    std::memcpy(m_points, points, sizeof(S_FLOAT_VECTOR4) * count);
    m_pointCount = count;
    m_riverCount = 1;
    m_multipleRivers = false;
    computeRiverSpline(0, count);
    return true;
}

void CRiver::setRiverPointCounts(uint32_t* destination, const uint32_t* counts, uint32_t riverCount) {
    if (destination != nullptr && counts != nullptr)
        std::memcpy(destination, counts, sizeof(uint32_t) * riverCount);
}

// Sums the counts of the rivers before this one. With counts of 4, 6 and 5, river 2 starts at
// point 10. An index past the end gives the total, 15, which is not a valid point.
uint32_t CRiver::getRiverFirstPoint(uint32_t river) const {
    if (!m_multipleRivers)
        return 0;
    uint32_t first = 0;
    for (uint32_t i = 0; i < river && i < m_riverCount; ++i)
        first += m_riverPointCounts[i];
    return first;
}

uint32_t CRiver::getRiverPointCount(uint32_t river) const {
    if (!m_multipleRivers)
        return river == 0 ? m_pointCount : 0;
    return river < m_riverCount ? m_riverPointCounts[river] : 0;
}

// Null for a single river, which has no record of its own, and for an index out of range.
const S_RIVER_PARAMETERS* CRiver::getRiverParameters(uint32_t river) const {
    return m_multipleRivers && river < m_riverCount ? &m_riverParameters[river] : nullptr;
}

// ---- texture-coordinate stream ----

bool CRiver::EnableVertexUV(bool enable, IMemoryAllocator* tempAllocator, ICreateRiverCallback* callback) {
    if (callback == nullptr)
        callback = &defaultRiverCallback();
    if (!enable) {
        CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(kRiverDrawElements, kRiverDrawElementCount);
        if (declaration == nullptr)
            return false;
        releaseRiverObject(m_uvBuffer.buffer);
        m_uvBuffer.offset = 0;
        releaseRiverObject(m_drawDeclaration);
        m_drawDeclaration = declaration;
        return true;
    }
    CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(kRiverDrawElements, kRiverDrawElementCountWithUV);
    if (declaration == nullptr)
        return false;
    bool made = true;
    // A stream that already exists is kept, so enabling twice only renews the declaration.
    if (m_uvBuffer.buffer == nullptr) {
        // gridU cells have gridU + 1 vertices, and one border column on each side makes gridU + 3.
        // The rows follow the same rule.
        const uint32_t width = m_gridU + 3;
        const uint32_t rows = m_gridV + 3;
        const uint32_t bytes = width * rows * 4;
        auto fill = [this, width, rows](uint16_t* out) {
            for (uint32_t i = 0; i < rows; ++i)
                for (uint32_t j = 0; j < width; ++j) {
                    // Column 1 is the grid's first real column, and clamping gives the border its
                    // neighbour's coordinate. For gridU of 4, the seven columns get 0, 0, 0.25,
                    // 0.5, 0.75, 1 and 1.
                    const float u = std::clamp((float(j) - 1.0f) / float(m_gridU), 0.0f, 1.0f);
                    const float v = std::clamp((float(i) - 1.0f) / float(m_gridV), 0.0f, 1.0f);
                    out[2 * (i * width + j)] = toHalf(u);
                    out[2 * (i * width + j) + 1] = toHalf(v);
                }
        };
        if (tempAllocator != nullptr) {
            auto* data = static_cast<uint16_t*>(tempAllocator->allocate(bytes, S_ALLOC_TAG{kRiverAllocCategory, 0, nullptr}));
            made = data != nullptr;
            if (made) {
                fill(data);
                made = callback->createVertexBufferWithData(m_uvBuffer, data, bytes, m_device);
                tempAllocator->free(data);
            }
        } else {
            made = callback->createVertexBuffer(m_uvBuffer, nullptr, bytes, m_device);
            if (made) {
                void* mapped = nullptr;
                m_uvBuffer.buffer->lockRange(&mapped, GPU_LOCK_WRITE, m_uvBuffer.offset, bytes);
                made = mapped != nullptr;
                if (made) {
                    fill(static_cast<uint16_t*>(mapped));
                    m_uvBuffer.buffer->unlock();
                }
            }
            // A buffer that could not be filled must not stay in the member, or the next call
            // would take it for a finished stream and skip the fill.
            if (!made)
                releaseRiverObject(m_uvBuffer.buffer);
        }
    }
    if (!made) {
        // The fetched declaration was not stored, so its reference is given back here.
        declaration->release();
        return false;
    }
    releaseRiverObject(m_drawDeclaration);
    m_drawDeclaration = declaration;
    return true;
}

// ---- release ----

CRiver::~CRiver() {
    if (m_splineBlock != nullptr)
        m_allocator->free(m_splineBlock);
    m_splineBlock = nullptr;
    // Has to run while the object's block is still allocated, since the ring arrays it walks are
    // part of that block. The device reference is dropped only after the objects made from it.
    releaseGpuObjects();
    if (m_device != nullptr) {
        SystemLockScope lock;
        m_device->release();
    }
    m_device = nullptr;
}

// Copes with a partly built object: members that were never made are null and are skipped.
void CRiver::releaseGpuObjects() {
    for (uint32_t slot = 0; slot < m_ringSize; ++slot) {
        releaseRiverObject(m_gridBuffers[slot].buffer);
        releaseRiverObject(m_smallBuffers[slot].buffer);
        releaseRiverObject(m_instanceBuffers[slot].buffer);
    }
    releaseRiverObject(m_uvBuffer.buffer);
    releaseRiverObject(m_surfaceTexture);
    releaseRiverObject(m_causticsSurface);
    releaseRiverObject(m_causticsTarget);
    releaseRiverObject(m_causticsVertexShader);
    releaseRiverObject(m_causticsPixelShader);
    releaseRiverObject(m_causticsGeometryShader);
    releaseRiverObject(m_drawDeclaration);
    releaseRiverObject(m_causticsDeclaration);
    releaseRiverObject(m_indexBuffer.buffer);
    releaseRiverObject(m_tile);
    releaseRiverObject(m_quadIndexBuffer.buffer);
}

void CRiver::destroySelf() {
    // Copied to a local because the member may not be read once the destructor has run. Freeing
    // this returns the whole block, as the object stands at its start, and the arrays behind it go
    // with it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CRiver();
    allocator->free(this);
}

} // namespace vxgl
