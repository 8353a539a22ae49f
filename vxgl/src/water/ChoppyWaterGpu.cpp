// The choppy water tile's GPU path: six compute passes fill the vertex grid in a GPU buffer, a
// geometry program streams it out to the river's vertex buffer, and a read-back keeps the tile's
// CPU grid current for the height queries. The programs are compiled into the engine
// (data/shaders/ChoppyWater*.hlsl); everything is recorded into the caller's display-list context.
#include "vxgl/water/ChoppyWaterTile.h"

#include "vxgl/water/ChoppyWaterPrograms.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/system/CriticalSection.h"

#include "platform/gpu/Gpu.h"

#include "shaderprograms/ShaderPrograms.h"

#include <bit>
#include <cstring>
#include <span>
#include <vector>

namespace vxgl {

namespace {

// Creation is all or nothing: shaders, constant handles and buffers are made together and one
// failure releases them all, so recording can rely on a single null test. The Record methods have
// an order: the compute passes write m_gpuGrid through an unordered view, RecordUnbindCompute
// frees it, and RecordBindVertexSource then gives the same buffer to the geometry stage as a
// shader resource. RecordUnbindVertexSource clears that slot so the passes can bind the grid for
// writing again. ReadBackGrid copies the result into the m_grids entry that m_bufferIndex does not
// select.
constexpr int kComputeStage = 5;
constexpr int kGeometryStage = 3;
constexpr uint32_t kComputePassCount = kChoppyWaterComputePasses;
constexpr uint32_t kThreadsPerGroup = 256;
// The group count is fixed, so each pass starts 256 * 256 = 65536 threads whatever the tile's
// resolution.
constexpr uint32_t kDispatchGroups = 256;
// The passes are built for grids of at most this many points (one thread each).
constexpr uint64_t kMaxGpuPoints = uint64_t(kThreadsPerGroup) * kDispatchGroups;
constexpr float kStaticBoxMargin = 1000.0f;

std::vector<uint8_t> compiledWaterProgram(const char* name) {
    const std::span<const uint8_t> program = shaderprograms::findProgram(name);
    return std::vector<uint8_t>(program.begin(), program.end());
}

// Takes the pointer by reference to null it, so a second call on the same member does nothing.
template <typename T>
void releaseObject(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

uint64_t handleOf(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); }

// Three words are one command word, with the slot from bit 16 up, and a 64-bit handle. The handle
// is the buffer's unordered view, and a null buffer records 0, which clears the slot. If the space
// can't be reserved, the command is dropped without a report.
void recordComputeUav(CDX11SynergisticGraphicsContext* context, uint32_t slot, const CDX11Buffer* buffer) {
    if (!context->reserveWords(3))
        return;
    context->writeWordAndValue(DLCMD_COMPUTE_UAV | slot << 16,
                               handleOf(buffer != nullptr ? buffer->getUnorderedView() : nullptr));
}

// Unlike the unordered case, the handle here is the buffer object itself, not a view. The stage
// sits at bit 16 and the slot at bit 24: stage 5, slot 2 adds 0x02050000 to the command.
void recordShaderView(CDX11SynergisticGraphicsContext* context, int stage, uint32_t slot, const CDX11Buffer* buffer) {
    if (!context->reserveWords(3))
        return;
    context->writeWordAndValue(DLCMD_SHADER_RESOURCE_OBJECT | uint32_t(stage) << 16 | slot << 24, handleOf(buffer));
}

// Writes a header with the word count from bit 16 up, the location, then the payload, so a
// four-float value takes 6 words. Location 0 means no constant and is skipped silently, which is
// why creation rejects zero handles. value must point to at least the given number of 32-bit
// words.
void recordConstant(CDX11SynergisticGraphicsContext* context, uint32_t command, uint32_t location, const void* value,
                    uint32_t words) {
    if (location == 0 || !context->reserveWords(2 + uint64_t(words)))
        return;
    context->writeWords(command | words << 16, location);
    context->copyWords(value, words);
}

} // namespace

// With m_useGpu off this succeeds without creating anything. The two helpers return at their first
// failure and leave partial objects in the members; the release here cleans those up.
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
    const std::vector<uint8_t> vertex = compiledWaterProgram(kChoppyWaterStreamOutVertexProgramName);
    m_streamOutVertexShader = createVertexShader(device, vertex.data(), vertex.size());
    if (m_streamOutVertexShader == nullptr)
        return false;
    const bool withUV = IsVertexUVMode();
    const std::vector<uint8_t> geometry =
        compiledWaterProgram(withUV ? kChoppyWaterStreamOutUVProgramName : kChoppyWaterStreamOutProgramName);
    // TEXCOORD 0: position x, y, z; TEXCOORD 1: the packed slope word; in vertex mode 1 also
    // BLENDINDICES 0: two floats of texture coordinates.
    const S_STREAM_OUT_ENTRY entries[3] = {{0, 5, 0, 0, 3, 0, 0}, {0, 5, 1, 0, 1, 0, 0}, {0, 2, 0, 0, 2, 0, 0}};
    // Bytes per streamed vertex: (3 + 1) * 4 = 16, or (3 + 1 + 2) * 4 = 24 with texture
    // coordinates. It must change together with the component counts in the entries.
    const uint32_t stride = withUV ? 24 : 16;
    m_streamOutGeometryShader = createGeometryShaderWithStreamOutput(device, geometry.data(), geometry.size(),
                                                                     entries, withUV ? 3 : 2, &stride, 1);
    if (m_streamOutGeometryShader == nullptr)
        return false;
    m_streamOutGeometryShader->setDebugName(withUV ? kChoppyWaterStreamOutUVProgramName
                                                   : kChoppyWaterStreamOutProgramName);
    // The handles are looked up only in this mode, and RecordBindVertexSource uses them only under
    // the same condition.
    if (withUV) {
        m_geometryConstants[0] =
            m_streamOutGeometryShader->requireConstantHandle(kChoppyWaterStreamOutConstants[0].name);
        m_geometryConstants[1] =
            m_streamOutGeometryShader->requireConstantHandle(kChoppyWaterStreamOutConstants[1].name);
        if (m_geometryConstants[0] == 0 || m_geometryConstants[1] == 0)
            return false;
    }
    return true;
}

bool CDX11ChoppyWaterTile::CreateComputeResources(CDX11GraphicsDevice* device) {
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. Once
    // past this test, the 32-bit point count below can't overflow.
    if (device == nullptr || uint64_t(m_resolutionX) * m_resolutionZ > kMaxGpuPoints)
        return false;
    for (uint32_t pass = 0; pass < kComputePassCount; ++pass) {
        const std::vector<uint8_t> program = compiledWaterProgram(kChoppyWaterComputeProgramNames[pass]);
        m_computeShaders[pass] = createComputeShader(device, program.data(), program.size());
        if (m_computeShaders[pass] == nullptr)
            return false;
        m_computeShaders[pass]->setDebugName(kChoppyWaterComputeProgramNames[pass]);
        // Handles are kept per pass because each shader has its own locations. Every pass must
        // expose every global, or the tile gets no GPU path.
        for (uint32_t c = 0; c < kChoppyWaterGlobalCount; ++c) {
            m_computeConstants[pass][c] =
                m_computeShaders[pass]->requireConstantHandle(kChoppyWaterGlobals[c].name);
            if (m_computeConstants[pass][c] == 0)
                return false;
        }
    }
    // Must run before m_gpuGrid is created, since that buffer takes its initial contents from
    // m_grids[0].
    PrepareGpuGrid();
    const uint32_t points = m_resolutionX * m_resolutionZ;
    // One float per point: a 256 x 256 tile needs 262144 bytes per field, and ten times that for
    // the spectrum buffer.
    const uint32_t fieldBytes = points * 4;
    const uint32_t gridBytes = GetGridVertexCount() * uint32_t(sizeof(ChoppyWaterVertex));
    constexpr uint32_t kView = platform::gpu::kBindShaderResource;
    constexpr uint32_t kUav = platform::gpu::kBindUnorderedAccess;
    auto structured = [device](const void* data, uint32_t bytes, uint32_t stride, uint32_t flags) {
        return device->createStructuredBuffer(data, bytes, stride, 0, flags);
    };
    // These four get no initial data and are bound for unordered access only. The noise and
    // twiddle buffers are the reverse, filled here and only read, while the grid needs both
    // bindings because compute writes it and the geometry stage reads it.
    m_gpuH0Real = structured(nullptr, fieldBytes, 4, kUav);
    m_gpuH0Imag = structured(nullptr, fieldBytes, 4, kUav);
    m_gpuMirroredReal = structured(nullptr, fieldBytes, 4, kUav);
    m_gpuMirroredImag = structured(nullptr, fieldBytes, 4, kUav);
    // The ten field arrays are contiguous in the block.
    m_gpuSpectrum = structured(m_fields[0], 10 * fieldBytes, 4, kUav);
    m_gpuNoiseReal = structured(m_noiseReal, fieldBytes, 4, kView);
    m_gpuNoiseImag = structured(m_noiseImag, fieldBytes, 4, kView);
    m_gpuGrid = structured(m_grids[0], gridBytes, 16, kView | kUav);
    // Holds m_resolutionZ / 2 floats, the length buildChoppyTwiddles writes for n = m_resolutionZ:
    // 128 floats, or 512 bytes, for 256.
    m_gpuTwiddleCos = structured(m_cosZ, m_resolutionZ / 2 * 4, 4, kView);
    m_gpuTwiddleMinusSin = structured(m_msinZ, m_resolutionZ / 2 * 4, 4, kView);
    m_gpuRaw = device->createRawBuffer(nullptr, gridBytes, 0, kView | kUav, false);
    // A failed creation above doesn't stop the later ones; all the results are tested together
    // here.
    CDX11Buffer* buffers[] = {m_gpuH0Real,    m_gpuH0Imag,    m_gpuMirroredReal, m_gpuMirroredImag,
                              m_gpuSpectrum,  m_gpuNoiseReal, m_gpuNoiseImag,    m_gpuGrid,
                              m_gpuTwiddleCos, m_gpuTwiddleMinusSin, m_gpuRaw};
    for (const CDX11Buffer* buffer : buffers)
        if (buffer == nullptr)
            return false;

    // The GPU computes no bounds: both records take in a box that holds any surface of the patch.
    const Vector4 boxMax(1.5f * m_sizeX + kStaticBoxMargin, kStaticBoxMargin, 1.5f * m_sizeZ + kStaticBoxMargin, 0.0f);
    // For a patch 100 wide, x runs from -50 - 1000 = -1050 up to 150 + 1000 = 1150, and y from
    // -1000 to 1000.
    const Vector4 boxMin(-0.5f * m_sizeX - kStaticBoxMargin, -kStaticBoxMargin, -0.5f * m_sizeZ - kStaticBoxMargin,
                         0.0f);
    // m_bounds is changed under the lock, both records in one hold. Max and min merge the box with
    // the stored values, so a record can only grow.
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
    // Row 0 and column 0 are left out of the loop. The +1 adds the closing row and column, so the
    // points reach both edges of the patch.
    for (uint32_t r = 1; r <= Z + 1; ++r)
        for (uint32_t c = 1; c <= X + 1; ++c) {
            ChoppyWaterVertex& v = grid[uint64_t(r) * width + c];
            // Centres the patch on the origin: with X = 4 and m_sizeX = 100, c = 1 gives -2 * 100
            // / 4 = -50 and c = 5 gives 50.
            v.x = (float(c) - 1.0f - float(X / 2)) * m_sizeX / float(X);
            v.y = 0.0f;
            v.z = (float(r) - 1.0f - float(Z / 2)) * m_sizeZ / float(Z);
            v.slopeX = 0;
            v.slopeZ = 0;
        }
    // Vertex 0 is a corner no list draws; its x marks the prepared grid.
    grid[0].x = 0.5f;
}

// Works on a partly created set and may be called again, since null members are skipped.
// Afterwards RecordComputePasses returns early and ReadBackGrid reports false, because both test
// members nulled here.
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
    // Handles belong to the released shaders; at zero, recordConstant ignores them.
    std::memset(m_computeConstants, 0, sizeof m_computeConstants);
    m_geometryConstants[0] = m_geometryConstants[1] = 0;
}

void CDX11ChoppyWaterTile::RecordComputePasses(CDX11SynergisticGraphicsContext* context) {
    // The first shader stands for the whole set, because a failed creation leaves none behind.
    if (context == nullptr || m_computeShaders[0] == nullptr)
        return;
    // The order must follow kChoppyWaterComputeUavSlots entry by entry; the assertion compares
    // only the lengths, so a swapped pair would still compile and bind to the wrong slots.
    const CDX11Buffer* uavs[] = {m_gpuH0Real,       m_gpuH0Imag, m_gpuMirroredReal,
                                 m_gpuMirroredImag, m_gpuGrid,   m_gpuSpectrum};
    static_assert(std::size(uavs) == std::size(kChoppyWaterComputeUavSlots));
    for (size_t i = 0; i < std::size(uavs); ++i)
        recordComputeUav(context, kChoppyWaterComputeUavSlots[i], uavs[i]);
    const CDX11Buffer* views[] = {m_gpuNoiseReal, m_gpuNoiseImag, m_gpuTwiddleCos, m_gpuTwiddleMinusSin};
    static_assert(std::size(views) == std::size(kChoppyWaterComputeViewSlots));
    for (size_t i = 0; i < std::size(views); ++i)
        recordShaderView(context, kComputeStage, kChoppyWaterComputeViewSlots[i], views[i]);
    const uint32_t ints[3] = {m_resolutionX, m_resolutionZ, m_resolutionX * m_resolutionZ};
    // Listed in the order of kChoppyWaterGlobals from index 3, with the wind at index 5 left out
    // because it is a vector recorded on its own.
    const float floats[] = {m_sizeX,
                            m_sizeZ,
                            m_gravity,
                            m_smallWavesSupressLength,
                            m_directionalDependence,
                            m_phillipsConstant,
                            m_cycleTime,
                            m_time,
                            m_choppyFactor};
    static_assert(kChoppyWaterGlobals[5].words == 4 && sizeof(Vector4) == 16,
                  "vWind is one four-float register");
    // The passes always recompute h0: the GPU keeps no per-buffer flag.
    const uint32_t updateH0 = 1;
    for (uint32_t pass = 0; pass < kComputePassCount; ++pass) {
        const uint32_t* handles = m_computeConstants[pass];
        const ChoppyWaterConstant* globals = kChoppyWaterGlobals;
        for (uint32_t c = 0; c < 3; ++c)
            recordConstant(context, DLCMD_CONSTANTS_CS, handles[c], &ints[c], globals[c].words);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[3], &floats[0], globals[3].words);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[4], &floats[1], globals[4].words);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[5], m_wind.raw(), globals[5].words);
        // The offset of 4 allows for the three integers and the wind: c = 6 takes floats[2],
        // m_gravity, and c = 12 takes floats[8], m_choppyFactor.
        for (uint32_t c = 6; c < 13; ++c)
            recordConstant(context, DLCMD_CONSTANTS_CS, handles[c], &floats[c - 4], globals[c].words);
        recordConstant(context, DLCMD_CONSTANTS_CS, handles[13], &updateH0, globals[13].words);
    }
    // Buffers and views stay bound across all the dispatches; only the shader changes. The passes
    // run in the order of the program name table.
    for (uint32_t pass = 0; pass < kComputePassCount; ++pass) {
        context->setComputeShader(m_computeShaders[pass]);
        context->dispatchCompute(kDispatchGroups, 1, 1);
    }
}

// Direct3D 11 doesn't let a resource be bound for unordered writing and as a shader input at once,
// so the grid must leave its compute slot before the geometry stage reads it. Walking the same
// slot tables as the binding code keeps the two in step.
void CDX11ChoppyWaterTile::RecordUnbindCompute(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        return;
    for (uint32_t slot : kChoppyWaterComputeUavSlots)
        recordComputeUav(context, slot, nullptr);
    for (uint32_t slot : kChoppyWaterComputeViewSlots)
        recordShaderView(context, kComputeStage, slot, nullptr);
    context->setComputeShader(nullptr);
}

// Expects RecordUnbindCompute to have been recorded after the passes. In the texture coordinate
// mode the geometry program also gets the resolution, X through the first handle and Z through the
// second.
void CDX11ChoppyWaterTile::RecordBindVertexSource(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        return;
    recordShaderView(context, kGeometryStage, kChoppyWaterStreamOutViewSlot, m_gpuGrid);
    if (IsVertexUVMode()) {
        const uint32_t resolution[2] = {m_resolutionX, m_resolutionZ};
        recordConstant(context, DLCMD_CONSTANTS_GS, m_geometryConstants[0], &resolution[0],
                       kChoppyWaterStreamOutConstants[0].words);
        recordConstant(context, DLCMD_CONSTANTS_GS, m_geometryConstants[1], &resolution[1],
                       kChoppyWaterStreamOutConstants[1].words);
    }
}

void CDX11ChoppyWaterTile::RecordUnbindVertexSource(CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        return;
    recordShaderView(context, kGeometryStage, kChoppyWaterStreamOutViewSlot, nullptr);
}

// Returns false and leaves the CPU grid unchanged if there is no buffer or the lock yields too
// little data. m_bufferIndex is not changed here.
bool CDX11ChoppyWaterTile::ReadBackGrid() {
    if (m_gpuGrid == nullptr)
        return false;
    void* data = nullptr;
    const uint32_t bytes = GetGridVertexCount() * uint32_t(sizeof(ChoppyWaterVertex));
    // lock reports the bytes available, so a short result is refused before the copy could read
    // past it. A pointer may still have been handed out, and then the buffer has to be unlocked on
    // this path too.
    if (m_gpuGrid->lock(&data, GPU_LOCK_READ) < bytes || data == nullptr) {
        if (data != nullptr)
            m_gpuGrid->unlock();
        return false;
    }
    // The XOR picks the other of the two grids: index 0 writes grid 1, index 1 writes grid 0.
    std::memcpy(m_grids[m_bufferIndex ^ 1], data, bytes);
    m_gpuGrid->unlock();
    return true;
}

} // namespace vxgl
