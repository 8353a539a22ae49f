// The choppy water tile's GPU path: six compute passes fill the vertex grid in a GPU buffer, a
// geometry program streams it out to the river's vertex buffer, and a read-back keeps the tile's
// CPU grid current for the height queries. The passes' programs are built into the engine (their
// containers are made here); everything is recorded into the caller's display-list context.
#include "vxgl/water/ChoppyWaterTile.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/system/CriticalSection.h"

#include "platform/gpu/GpuProgram.h"

#include <bit>
#include <cstring>
#include <vector>

namespace vxgl {

namespace {

constexpr int kComputeStage = 5;
constexpr int kGeometryStage = 3;
constexpr uint32_t kComputePassCount = 6;
constexpr uint32_t kThreadsPerGroup = 256;
constexpr uint32_t kDispatchGroups = 256;
// The passes are built for grids of at most this many points (one thread each).
constexpr uint64_t kMaxGpuPoints = uint64_t(kThreadsPerGroup) * kDispatchGroups;
constexpr uint32_t kGlobalsBytes = 80;
constexpr float kStaticBoxMargin = 1000.0f;

// The $Globals constants, in the order the tile keeps their handles.
struct GlobalConstant {
    const char* name;
    uint32_t offset;
    uint32_t size;
};
constexpr GlobalConstant kGlobals[14] = {
    {"nResolutionX", 4, 4},
    {"nResolutionZ", 8, 4},
    {"nXxZ", 12, 4},
    {"fSizeX", 16, 4},
    {"fSizeZ", 20, 4},
    {"vWind", 32, 16},
    {"fGravity", 48, 4},
    {"fSmallWavesSupressLength", 52, 4},
    {"fDirectionalDependence", 56, 4},
    {"fPhillipsConst", 60, 4},
    {"fCycleTime", 64, 4},
    {"fTime", 68, 4},
    {"fChoppyFactor", 72, 4},
    {"nIsUpdateH0", 0, 4},
};

struct PassResource {
    const char* name;
    uint32_t type;
    uint32_t bindPoint;
};

std::vector<uint8_t> computeProgram(uint32_t pass) {
    using namespace platform::gpu;
    ProgramBuilder builder(kComputeStage);
    builder.constantBuffer("$Globals", kGlobalsBytes, 0);
    for (const GlobalConstant& constant : kGlobals)
        builder.variable(constant.name, constant.offset, constant.size);
    static const std::vector<PassResource> kResources[kComputePassCount] = {
        {{"XiReal", kInputStructured, 32}, {"XiImag", kInputStructured, 33},
         {"Height0RealBuffer", kInputUavRwTyped, 0}, {"Height0ImagBuffer", kInputUavRwTyped, 1}},
        {{"Height0RealBuffer", kInputUavRwTyped, 0}, {"Height0ImagBuffer", kInputUavRwTyped, 1},
         {"HeightNegRealBuffer", kInputUavRwTyped, 2}, {"HeightNegImagBuffer", kInputUavRwTyped, 3}},
        {{"Height0RealBuffer", kInputUavRwTyped, 0}, {"Height0ImagBuffer", kInputUavRwTyped, 1},
         {"HeightNegRealBuffer", kInputUavRwTyped, 2}, {"HeightNegImagBuffer", kInputUavRwTyped, 3},
         {"UAVBuffer", kInputUavRwTyped, 4}},
        {{"TwiddleTableRowReal", kInputStructured, 18}, {"TwiddleTableRowImag", kInputStructured, 19},
         {"UAVBuffer", kInputUavRwTyped, 4}},
        {{"TwiddleTableRowReal", kInputStructured, 18}, {"TwiddleTableRowImag", kInputStructured, 19},
         {"UAVBuffer", kInputUavRwTyped, 4}},
        {{"UAVBuffer", kInputUavRwTyped, 4}, {"DoubleBuffer0", kInputUavRwTyped, 5}},
    };
    for (const PassResource& resource : kResources[pass])
        builder.resource(resource.name, resource.type, resource.bindPoint);
    return builder.build();
}

std::vector<uint8_t> streamOutVertexProgram() {
    return platform::gpu::ProgramBuilder(0).input("SV_VertexID", 0, 0, 1, 0x1).build();
}

std::vector<uint8_t> streamOutGeometryProgram(bool withUV) {
    using namespace platform::gpu;
    ProgramBuilder builder(kGeometryStage);
    if (withUV)
        builder.constantBuffer("$Globals", 16, 0).variable("nResolutionX", 0, 4).variable("nResolutionZ", 4, 4);
    builder.resource("VertexBuffer", kInputStructured, 0);
    builder.input("BLENDINDICES", 0, 0, 1, 0x1);
    return builder.build();
}

template <typename T>
void releaseObject(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

uint64_t handleOf(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); }

void recordComputeUav(CDX11SynergisticGraphicsContext* context, uint32_t slot, const CDX11Buffer* buffer) {
    if (!context->reserveWords(3))
        return;
    context->writeWordAndValue(DLCMD_COMPUTE_UAV | slot << 16,
                               handleOf(buffer != nullptr ? buffer->getUnorderedView() : nullptr));
}

void recordShaderView(CDX11SynergisticGraphicsContext* context, int stage, uint32_t slot, const CDX11Buffer* buffer) {
    if (!context->reserveWords(3))
        return;
    context->writeWordAndValue(DLCMD_SHADER_RESOURCE_OBJECT | uint32_t(stage) << 16 | slot << 24, handleOf(buffer));
}

void recordConstant(CDX11SynergisticGraphicsContext* context, uint32_t command, uint32_t location, const void* value,
                    uint32_t words) {
    if (location == 0 || !context->reserveWords(2 + uint64_t(words)))
        return;
    context->writeWords(command | words << 16, location);
    context->copyWords(value, words);
}

} // namespace

bool CDX11ChoppyWaterTile::HasGpuObjects() const {
    const void* objects[] = {m_gpuH0Real,       m_gpuH0Imag,         m_gpuMirroredReal, m_gpuMirroredImag,
                             m_gpuSpectrum,     m_gpuNoiseReal,      m_gpuNoiseImag,    m_gpuGrid,
                             m_gpuTwiddleCos,   m_gpuTwiddleMinusSin, m_gpuRaw,          m_streamOutVertexShader,
                             m_streamOutGeometryShader};
    for (const void* object : objects)
        if (object != nullptr)
            return true;
    for (const CDX11HLComputeShader* shader : m_computeShaders)
        if (shader != nullptr)
            return true;
    return false;
}

bool CDX11ChoppyWaterTile::CreateGpuResources(CDX11GraphicsDevice* device) {
    if (!m_useGpu)
        return true;
    if (device == nullptr || !CreateComputeResources(device) || !CreateStreamOutPrograms(device)) {
        ReleaseGpuResources();
        return false;
    }
    return true;
}

bool CDX11ChoppyWaterTile::CreateStreamOutPrograms(CDX11GraphicsDevice* device) {
    const std::vector<uint8_t> vertex = streamOutVertexProgram();
    m_streamOutVertexShader = createVertexShader(device, vertex.data(), vertex.size());
    if (m_streamOutVertexShader == nullptr)
        return false;
    const bool withUV = IsVertexUVMode();
    const std::vector<uint8_t> geometry = streamOutGeometryProgram(withUV);
    // TEXCOORD 0: position x, y, z; TEXCOORD 1: the packed slope word; in vertex mode 1 also
    // BLENDINDICES 0: two floats of texture coordinates.
    const S_STREAM_OUT_ENTRY entries[3] = {{0, 5, 0, 0, 3, 0, 0}, {0, 5, 1, 0, 1, 0, 0}, {0, 2, 0, 0, 2, 0, 0}};
    const uint32_t stride = withUV ? 24 : 16;
    m_streamOutGeometryShader = createStreamOutGeometryShader(device, geometry.data(), geometry.size(), entries,
                                                              withUV ? 3 : 2, &stride, 1);
    if (m_streamOutGeometryShader == nullptr)
        return false;
    if (withUV) {
        m_geometryConstants[0] = m_streamOutGeometryShader->getConstantHandle("nResolutionX");
        m_geometryConstants[1] = m_streamOutGeometryShader->getConstantHandle("nResolutionZ");
        if (m_geometryConstants[0] == 0 || m_geometryConstants[1] == 0)
            return false;
    }
    return true;
}

bool CDX11ChoppyWaterTile::CreateComputeResources(CDX11GraphicsDevice* device) {
    if (device == nullptr || uint64_t(m_resolutionX) * m_resolutionZ > kMaxGpuPoints)
        return false;
    for (uint32_t pass = 0; pass < kComputePassCount; ++pass) {
        const std::vector<uint8_t> program = computeProgram(pass);
        m_computeShaders[pass] = createComputeShader(device, program.data(), program.size());
        if (m_computeShaders[pass] == nullptr)
            return false;
        for (uint32_t c = 0; c < 14; ++c) {
            m_computeConstants[pass][c] = m_computeShaders[pass]->getConstantHandle(kGlobals[c].name);
            if (m_computeConstants[pass][c] == 0)
                return false;
        }
    }
    PrepareGpuGrid();
    const uint32_t points = m_resolutionX * m_resolutionZ;
    const uint32_t fieldBytes = points * 4;
    const uint32_t gridBytes = GetGridVertexCount() * uint32_t(sizeof(ChoppyWaterVertex));
    constexpr uint32_t kView = platform::gpu::kBindShaderResource;
    constexpr uint32_t kUav = platform::gpu::kBindUnorderedAccess;
    auto structured = [device](const void* data, uint32_t bytes, uint32_t stride, uint32_t flags) {
        return device->createStructuredBuffer(data, bytes, stride, 0, flags);
    };
    m_gpuH0Real = structured(nullptr, fieldBytes, 4, kUav);
    m_gpuH0Imag = structured(nullptr, fieldBytes, 4, kUav);
    m_gpuMirroredReal = structured(nullptr, fieldBytes, 4, kUav);
    m_gpuMirroredImag = structured(nullptr, fieldBytes, 4, kUav);
    // The ten field arrays are contiguous in the block.
    m_gpuSpectrum = structured(m_fields[0], 10 * fieldBytes, 4, kUav);
    m_gpuNoiseReal = structured(m_noiseReal, fieldBytes, 4, kView);
    m_gpuNoiseImag = structured(m_noiseImag, fieldBytes, 4, kView);
    m_gpuGrid = structured(m_grids[0], gridBytes, 16, kView | kUav);
    m_gpuTwiddleCos = structured(m_cosZ, m_resolutionZ / 2 * 4, 4, kView);
    m_gpuTwiddleMinusSin = structured(m_msinZ, m_resolutionZ / 2 * 4, 4, kView);
    m_gpuRaw = device->createRawBuffer(nullptr, gridBytes, 0, kView | kUav, false);
    CDX11Buffer* buffers[] = {m_gpuH0Real,    m_gpuH0Imag,    m_gpuMirroredReal, m_gpuMirroredImag,
                              m_gpuSpectrum,  m_gpuNoiseReal, m_gpuNoiseImag,    m_gpuGrid,
                              m_gpuTwiddleCos, m_gpuTwiddleMinusSin, m_gpuRaw};
    for (const CDX11Buffer* buffer : buffers)
        if (buffer == nullptr)
            return false;

    // The GPU computes no bounds: both records take in a box that holds any surface of the patch.
    const Vector4 boxMax(1.5f * m_sizeX + kStaticBoxMargin, kStaticBoxMargin, 1.5f * m_sizeZ + kStaticBoxMargin, 0.0f);
    const Vector4 boxMin(-0.5f * m_sizeX - kStaticBoxMargin, -kStaticBoxMargin, -0.5f * m_sizeZ - kStaticBoxMargin,
                         0.0f);
    m_lock->enter();
    for (ChoppyWaterBounds& bounds : m_bounds) {
        float4Max(&bounds.max, bounds.max, boxMax);
        float4Min(&bounds.min, bounds.min, boxMin);
    }
    m_lock->leave();
    return true;
}

void CDX11ChoppyWaterTile::PrepareGpuGrid() {
    ChoppyWaterVertex* grid = m_grids[0];
    const uint32_t X = m_resolutionX;
    const uint32_t Z = m_resolutionZ;
    const uint32_t width = GetGridWidth();
    for (uint32_t r = 1; r <= Z + 1; ++r)
        for (uint32_t c = 1; c <= X + 1; ++c) {
            ChoppyWaterVertex& v = grid[uint64_t(r) * width + c];
            v.x = (float(c) - 1.0f - float(X / 2)) * m_sizeX / float(X);
            v.y = 0.0f;
            v.z = (float(r) - 1.0f - float(Z / 2)) * m_sizeZ / float(Z);
            v.slopeX = 0;
            v.slopeZ = 0;
        }
    // Vertex 0 is a corner no list draws; its x marks the prepared grid.
    grid[0].x = 0.5f;
}

void CDX11ChoppyWaterTile::ReleaseGpuResources() {
    releaseObject(m_gpuH0Real);
    releaseObject(m_gpuH0Imag);
    releaseObject(m_gpuMirroredReal);
    releaseObject(m_gpuMirroredImag);
    releaseObject(m_gpuSpectrum);
    releaseObject(m_gpuNoiseReal);
    releaseObject(m_gpuNoiseImag);
    releaseObject(m_gpuGrid);
    releaseObject(m_gpuTwiddleCos);
    releaseObject(m_gpuTwiddleMinusSin);
    releaseObject(m_gpuRaw);
    for (CDX11HLComputeShader*& shader : m_computeShaders)
        releaseObject(shader);
    releaseObject(m_streamOutVertexShader);
    releaseObject(m_streamOutGeometryShader);
    std::memset(m_computeConstants, 0, sizeof m_computeConstants);
    m_geometryConstants[0] = m_geometryConstants[1] = 0;
}

void CDX11ChoppyWaterTile::RecordComputePasses(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr || m_computeShaders[0] == nullptr)
        return;
    recordComputeUav(context, 0, m_gpuH0Real);
    recordComputeUav(context, 1, m_gpuH0Imag);
    recordComputeUav(context, 2, m_gpuMirroredReal);
    recordComputeUav(context, 3, m_gpuMirroredImag);
    recordComputeUav(context, 5, m_gpuGrid);
    recordComputeUav(context, 4, m_gpuSpectrum);
    recordShaderView(context, kComputeStage, 32, m_gpuNoiseReal);
    recordShaderView(context, kComputeStage, 33, m_gpuNoiseImag);
    recordShaderView(context, kComputeStage, 18, m_gpuTwiddleCos);
    recordShaderView(context, kComputeStage, 19, m_gpuTwiddleMinusSin);
    const uint32_t ints[3] = {m_resolutionX, m_resolutionZ, m_resolutionX * m_resolutionZ};
    const float floats[] = {m_sizeX,
                            m_sizeZ,
                            m_gravity,
                            m_smallWavesSupressLength,
                            m_directionalDependence,
                            m_phillipsConstant,
                            m_cycleTime,
                            m_time,
                            m_choppyFactor};
    // The passes always recompute h0: the GPU keeps no per-buffer flag.
    const uint32_t updateH0 = 1;
    for (uint32_t pass = 0; pass < kComputePassCount; ++pass) {
        const uint32_t* handles = m_computeConstants[pass];
        for (uint32_t c = 0; c < 3; ++c)
            recordConstant(context, DLCMD_CONSTANTS_CS, handles[c], &ints[c], 1);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[3], &floats[0], 1);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[4], &floats[1], 1);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[5], m_wind.raw(), 4);
        for (uint32_t c = 6; c < 13; ++c)
            recordConstant(context, DLCMD_CONSTANTS_CS, handles[c], &floats[c - 4], 1);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[13], &updateH0, 1);
    }
    for (uint32_t pass = 0; pass < kComputePassCount; ++pass) {
        context->setComputeShader(m_computeShaders[pass]);
        context->dispatchCompute(kDispatchGroups, 1, 1);
    }
}

void CDX11ChoppyWaterTile::RecordUnbindCompute(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        return;
    for (uint32_t slot : {0u, 1u, 2u, 3u, 5u, 4u})
        recordComputeUav(context, slot, nullptr);
    for (uint32_t slot : {32u, 33u, 18u, 19u})
        recordShaderView(context, kComputeStage, slot, nullptr);
    context->setComputeShader(nullptr);
}

void CDX11ChoppyWaterTile::RecordBindVertexSource(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        return;
    recordShaderView(context, kGeometryStage, 0, m_gpuGrid);
    if (IsVertexUVMode()) {
        const uint32_t resolution[2] = {m_resolutionX, m_resolutionZ};
        recordConstant(context, DLCMD_CONSTANTS_GS, m_geometryConstants[0], &resolution[0], 1);
        recordConstant(context, DLCMD_CONSTANTS_GS, m_geometryConstants[1], &resolution[1], 1);
    }
}

void CDX11ChoppyWaterTile::RecordUnbindVertexSource(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        return;
    recordShaderView(context, kGeometryStage, 0, nullptr);
}

bool CDX11ChoppyWaterTile::ReadBackGrid() {
    if (m_gpuGrid == nullptr)
        return false;
    void* data = nullptr;
    const uint32_t bytes = GetGridVertexCount() * uint32_t(sizeof(ChoppyWaterVertex));
    if (m_gpuGrid->lock(&data, GPU_LOCK_READ) < bytes || data == nullptr) {
        if (data != nullptr)
            m_gpuGrid->unlock();
        return false;
    }
    std::memcpy(m_grids[m_bufferIndex ^ 1], data, bytes);
    m_gpuGrid->unlock();
    return true;
}

} // namespace vxgl
