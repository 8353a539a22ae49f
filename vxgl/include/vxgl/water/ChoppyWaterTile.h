// The choppy water tile: one periodic patch of wind-driven sea surface synthesised each frame from
// a Phillips wave spectrum by inverse FFTs, into a double-buffered vertex grid with half-float
// slopes, a closing row and column (so copies of the patch meet) and a skirt ring. The CPU path
// computes a frame on the tile's own worker threads (ChoppyWaterWorkers.cpp) while the renderer
// reads the previous grid; the GPU path records compute passes instead (ChoppyWaterGpu.cpp). The
// tile also answers height and normal queries and owns the LOD index lists the river draws it with.
//
// All arrays live in one block behind the object: the four spectrum arrays (h0 and its mirror,
// real and imaginary), the ten height/slope/displacement arrays, the two noise arrays, the two
// vertex grids, the LOD range table, the worker records and the four twiddle tables.
#pragma once

#include "vxgl/math/Vector.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

#include <atomic>
#include <cstdint>

namespace vxgl {

class CDX11Buffer;
class CDX11ChoppyWaterTile;
class CDX11CriticalSection;
class CDX11HLComputeShader;
class CDX11HLGeometryShader;
class CDX11HLVertexShader;
class CDX11SimpleThread;
class CDX11SynergisticGraphicsContext;
class CDX11GraphicsDevice;

// Allocation tag category of the water tiles.
inline constexpr int16_t kChoppyWaterAllocCategory = 27;
// Bytes the block reserves for the tile object before its arrays.
inline constexpr uint64_t kChoppyWaterObjectBytes = 1024;
// Skirt vertices hang this far below the surface vertex they copy.
inline constexpr float kChoppyWaterSkirtDepth = 10.0f;
inline constexpr float kChoppyWaterDefaultGravity = 980.0f;
inline constexpr float kChoppyWaterDefaultDirectionalDependence = 2.0f;
// Grids of at most this many vertices are drawn with 16-bit indices.
inline constexpr uint32_t kChoppyWater16BitVertexLimit = 65535;

struct S_PD_OCEAN_INIT_PARAMS {
    // Thread priority index of the engine's thread factory.
    uint32_t priority = 0;
    uint32_t workerCount = 1;
    bool useGpu = false;
    // Without a fixed seed the wave noise is seeded from the timer, or from the run's seed while
    // platform::lockSeed holds one; tests and tools pass a fixed seed.
    bool fixedSeed = false;
    uint32_t seed = 0;
};

// One grid vertex: the displaced position and the surface slopes along x and z as half floats.
struct ChoppyWaterVertex {
    float x, y, z;
    uint16_t slopeX, slopeZ;
};
static_assert(sizeof(ChoppyWaterVertex) == 16);

// Bounds of one vertex grid; w is kept 0.
struct ChoppyWaterBounds {
    Vector4 max;
    Vector4 min;
};

// One worker's record inside the tile's block.
struct ChoppyWaterWorker {
    CDX11ChoppyWaterTile* tile;
    CDX11SimpleThread* thread;
    uint32_t index;
    // Set by the tile's destructor before the last wake.
    std::atomic<uint8_t> quit;
    // Set by the worker each time it is about to wait for the next frame; KickWorkers waits for it.
    std::atomic<uint8_t> waiting;
    // max x, y, z, 0, then min x, y, z.
    float bounds[7];
};
static_assert(sizeof(ChoppyWaterWorker) == 56);

// The five complex fields the transform turns into the surface, in transform order.
enum ChoppyWaterField : uint32_t {
    CHOPPY_FIELD_HEIGHT = 0,
    CHOPPY_FIELD_SLOPE_X = 1,
    CHOPPY_FIELD_SLOPE_Z = 2,
    CHOPPY_FIELD_DISPLACEMENT_X = 3,
    CHOPPY_FIELD_DISPLACEMENT_Z = 4,
    CHOPPY_FIELD_COUNT = 5,
};

// Truncating float-to-half conversion of the vertex slopes (no rounding; exponents past the half
// range become infinity, small ones subnormal or signed zero).
uint16_t FloatToHalf(float value);
// The inverse used by the queries: halves whose exponent field is 0 are not re-biased, and the
// exponent field 31 reads as a finite value.
float HalfToFloat(uint16_t half);

class CChoppyWaterTileCommon : public CResource {
public:
    ~CChoppyWaterTileCommon() override = default;
    void destroySelf() override {}

    uint32_t GetResolutionX() const { return m_resolutionX; }
    uint32_t GetResolutionZ() const { return m_resolutionZ; }
    float GetSizeX() const { return m_sizeX; }
    float GetSizeZ() const { return m_sizeZ; }
    float GetCycleTime() const { return m_cycleTime; }
    float GetPhillipsConstant() const { return m_phillipsConstant; }
    const Vector4& GetWind() const { return m_wind; }
    float GetGravity() const { return m_gravity; }
    float GetWaveAmplitude() const { return m_waveAmplitude; }
    float GetChoppyFactor() const { return m_choppyFactor; }
    float GetSmallWavesSupressLength() const { return m_smallWavesSupressLength; }
    float GetDirectionalDependence() const { return m_directionalDependence; }
    uint32_t GetBufferIndex() const { return m_bufferIndex; }
    uint32_t GetLodCount() const { return m_lodCount; }
    uint32_t GetIndexCount() const { return m_indexCount; }
    // L³ + 1 entries {start, count}; entry (i·L + j)·L + k, the last one the patch-quad list.
    const uint32_t* GetLodRangeTable() const { return m_lodRanges; }
    uint32_t GetRandomState() const { return m_randomState; }
    // Grid vertices per row and row count: (X + 3) and (Z + 3).
    uint32_t GetGridWidth() const { return m_resolutionX + 3; }
    uint32_t GetGridHeight() const { return m_resolutionZ + 3; }
    uint32_t GetGridVertexCount() const { return GetGridWidth() * GetGridHeight(); }
    ChoppyWaterVertex* GetGrid(uint32_t buffer) const { return m_grids[buffer & 1]; }
    const ChoppyWaterBounds& GetBounds(uint32_t buffer) const { return m_bounds[buffer & 1]; }

protected:
    CChoppyWaterTileCommon() = default;

    IMemoryAllocator* m_owner = nullptr;
    uint32_t m_resolutionX = 0;
    uint32_t m_resolutionZ = 0;
    float m_phillipsConstant = 0.0f;
    float m_cycleTime = 0.0f;
    float m_sizeX = 0.0f;
    float m_sizeZ = 0.0f;
    Vector4 m_wind{0.0f, 0.0f, 0.0f, 0.0f};
    float m_gravity = kChoppyWaterDefaultGravity;
    float m_waveAmplitude = 0.0f;
    float m_choppyFactor = 0.0f;
    float m_smallWavesSupressLength = 0.0f;
    float m_directionalDependence = kChoppyWaterDefaultDirectionalDependence;
    // h0 re/im, height re/im, slope-x re/im, slope-z re/im, displacement-x re/im,
    // displacement-z re/im, noise re/im.
    float* m_h0Real = nullptr;
    float* m_h0Imag = nullptr;
    float* m_fields[2 * CHOPPY_FIELD_COUNT] = {};
    float* m_noiseReal = nullptr;
    float* m_noiseImag = nullptr;
    ChoppyWaterVertex* m_grids[2] = {};
    uint32_t m_bufferIndex = 0;
    uint32_t m_randomState = 0;
    ChoppyWaterBounds m_bounds[2] = {};
    uint32_t m_lodCount = 1;
    uint32_t m_indexCount = 0;
    uint32_t* m_lodRanges = nullptr;
};

class CDX11ChoppyWaterTile final : public CChoppyWaterTileCommon {
public:
    // Block bytes for a tile: 1,024 + 64·X·Z + 32·(X+3)·(Z+3) + 8·(L³+1) + 56·workers + 4·(X+Z).
    static uint64_t GetRequiredMemorySize(uint32_t resolutionX, uint32_t resolutionZ, uint32_t lodCount,
                                          uint32_t workerCount);

    // ---- parameters: every setter but SetChoppyFactor marks h0 for recomputation in the next
    // frame that writes the buffer other than the current one ----
    void SetWind(const Vector4& wind) {
        m_wind = wind;
        markOtherBufferForH0();
    }
    void SetGravity(float gravity) {
        m_gravity = gravity;
        markOtherBufferForH0();
    }
    void SetGravityOnly(float gravity) { m_gravity = gravity; }
    void SetDirectionalDependence(float value) {
        m_directionalDependence = value;
        markOtherBufferForH0();
    }
    void SetDirectionalDependenceOnly(float value) { m_directionalDependence = value; }
    void SetSmallWavesSupressLength(float length) {
        m_smallWavesSupressLength = length;
        markOtherBufferForH0();
    }
    // Also derives the Phillips constant: A = (amplitude / d²)² with d the mean side length.
    void SetWaveAmplitude(float amplitude);
    void SetChoppyFactor(float factor) { m_choppyFactor = factor; }

    void SetVertexUVMode(uint32_t mode) { m_vertexMode = mode; }
    bool IsVertexUVMode() const { return m_vertexMode == 1; }
    uint32_t GetVertexMode() const { return m_vertexMode; }
    bool IsUsingGpu() const { return m_useGpu; }
    uint32_t GetWorkerCount() const { return m_workerCount; }
    bool GetUpdateH0(uint32_t buffer) const { return m_updateH0[buffer & 1].load(std::memory_order_acquire) != 0; }
    float GetTime() const { return m_time; }

    // ---- frames ----
    // Stores the time, resets the bounds of the buffer being written and starts the frame.
    void BeginFrame(float time);
    // CPU path: waits for the kicked frame, clears its h0 flag, flips the buffers and answers the
    // finished grid. Answers null when the tile is shutting down.
    ChoppyWaterVertex* AcquireFinishedGrid();
    const ChoppyWaterBounds& GetFinishedBounds() const { return m_bounds[m_bufferIndex ^ 1]; }
    const ChoppyWaterVertex* GetFinishedGrid() const { return m_grids[m_bufferIndex ^ 1]; }

    // ---- the phases of one frame, each over a row or column range (the workers split the rows
    // and columns evenly; a caller may run them itself while no frame is in flight) ----
    void ComputeH0Rows(uint32_t firstRow, uint32_t endRow);
    void ComputeMirroredRows(uint32_t firstRow, uint32_t endRow);
    void ComputeTimeStepRows(uint32_t firstRow, uint32_t endRow);
    void TransformRows(uint32_t firstRow, uint32_t endRow);
    void TransformColumns(uint32_t firstColumn, uint32_t endColumn);
    // Writes data rows [firstRow, endRow) with their skirt and closing columns into grid and grows
    // bounds (max x, y, z, 0, min x, y, z).
    void FinaliseRows(uint32_t firstRow, uint32_t endRow, ChoppyWaterVertex* grid, float bounds[7]) const;
    // The closing row and both skirt rows from data row 1.
    void WriteBorderRows(ChoppyWaterVertex* grid, float bounds[7]) const;
    // Merges a worker's bounds into the record of buffer under the tile lock.
    void MergeBounds(uint32_t buffer, const float bounds[7]);

    // Field arrays (real part, then imaginary part at index 2·field + 1).
    float* GetFieldArray(uint32_t index) const { return index < 2 * CHOPPY_FIELD_COUNT ? m_fields[index] : nullptr; }
    const float* GetH0Real() const { return m_h0Real; }
    const float* GetH0Imag() const { return m_h0Imag; }
    const float* GetMirroredReal() const { return m_mirroredReal; }
    const float* GetMirroredImag() const { return m_mirroredImag; }
    const float* GetNoiseReal() const { return m_noiseReal; }
    const float* GetNoiseImag() const { return m_noiseImag; }
    // cos and −sin of 2π·i/N for i below N/2, for N = Z and N = X.
    const float* GetTwiddleCosZ() const { return m_cosZ; }
    const float* GetTwiddleMinusSinZ() const { return m_msinZ; }
    const float* GetTwiddleCosX() const { return m_cosX; }
    const float* GetTwiddleMinusSinX() const { return m_msinX; }

    // A Gaussian number from the tile's generator (polar method, the second value of each pair
    // cached in the tile).
    float GaussianRandom();

    // ---- height and normal queries on the finished grid (ChoppyWaterQueries.cpp) ----
    // Coarse: bilinear on the undisplaced lattice. Both write point.y and answer the height.
    float GetGridHeight(Vector4& point) const;
    float GetGridHeightAndNormal(Vector4& point, Vector4& normal) const;
    // Exact: on the displaced surface; false (point.y untouched) when no cell is found.
    bool GetSurfaceHeight(Vector4& point) const;
    bool GetSurfaceHeightAndNormal(Vector4& point, Vector4& normal) const;

    // ---- LOD index lists (ChoppyWaterLod.cpp) ----
    // Vertex-mode-1 lists of every combination into storage (capacity in indices); the table's
    // last entry keeps the patch-quad list. False (nothing written) when storage is too small.
    bool BuildIndexListsUV16(uint16_t* storage, uint64_t capacity, uint32_t maxLodDifference);
    bool BuildIndexListsUV32(uint32_t* storage, uint64_t capacity, uint32_t maxLodDifference);
    // Mode-0 lists and the patch-quad list (run by creation).
    bool BuildIndexLists16(uint16_t* storage, uint64_t capacity, uint32_t maxLodDifference);
    bool BuildIndexLists32(uint32_t* storage, uint64_t capacity, uint32_t maxLodDifference);
    bool Uses16BitIndices() const { return GetGridVertexCount() <= kChoppyWater16BitVertexLimit; }

    // ---- GPU path (ChoppyWaterGpu.cpp) ----
    // True at once on a CPU tile; otherwise makes the compute passes, the buffers and the stream-out
    // programs, and false (nothing left behind) when any of them cannot be made.
    bool CreateGpuResources(CDX11GraphicsDevice* device);
    bool CreateComputeResources(CDX11GraphicsDevice* device);
    void ReleaseGpuResources();
    void RecordComputePasses(CDX11SynergisticGraphicsContext* context);
    void RecordUnbindCompute(CDX11SynergisticGraphicsContext* context);
    void RecordBindVertexSource(CDX11SynergisticGraphicsContext* context);
    void RecordUnbindVertexSource(CDX11SynergisticGraphicsContext* context);
    void ClearUpdateH0Flag() { m_updateH0[m_bufferIndex].store(0, std::memory_order_release); }
    // Copies the GPU grid into the grid the queries read; false when it cannot be mapped.
    bool ReadBackGrid();
    CDX11HLComputeShader* GetComputeShader(uint32_t pass) const { return pass < 6 ? m_computeShaders[pass] : nullptr; }
    CDX11HLVertexShader* GetStreamOutVertexShader() const { return m_streamOutVertexShader; }
    CDX11HLGeometryShader* GetStreamOutGeometryShader() const { return m_streamOutGeometryShader; }
    CDX11Buffer* GetGridBuffer() const { return m_gpuGrid; }

    // ---- worker side (ChoppyWaterWorkers.cpp) ----
    ChoppyWaterWorker* GetWorker(uint32_t index) const { return index < m_workerCount ? &m_workers[index] : nullptr; }
    // Phase counters 1 to 3 and the done counter (index 3).
    int32_t GetPhaseCounter(uint32_t index) const { return m_phaseCounters[index & 3].load(std::memory_order_acquire); }

    void destroySelf() override;

private:
    friend CDX11ChoppyWaterTile* CreateChoppyWaterTile(IMemoryAllocator*, void*, uint32_t, uint32_t, float, float,
                                                       float, uint32_t, uint32_t, uint32_t,
                                                       const S_PD_OCEAN_INIT_PARAMS&);
    friend struct ChoppyWaterWorkerAccess;

    CDX11ChoppyWaterTile() = default;
    ~CDX11ChoppyWaterTile() override;

    bool Initialize(void* block, void* indexStorage, uint32_t resolutionX, uint32_t resolutionZ, float sizeX,
                    float sizeZ, float cycleTime, uint32_t lodCount, uint32_t maxLodDifference, uint32_t indexCount,
                    const S_PD_OCEAN_INIT_PARAMS& params);
    void GenerateGaussianNoise();
    void BuildTwiddleTables();
    void markOtherBufferForH0() { m_updateH0[m_bufferIndex ^ 1].store(1, std::memory_order_release); }

    // The spectrum parameters the phases read. The phases a caller runs read the setters' fields;
    // a frame in flight reads the copy KickWorkers took with every worker parked, so that a setter
    // called while the workers run takes effect with the next frame instead of partway through
    // this one.
    struct FrameParameters {
        Vector4 wind;
        float gravity;
        float smallWavesSupressLength;
        float directionalDependence;
        float phillipsConstant;
        float choppyFactor;
    };
    FrameParameters currentParameters() const;
    void ComputeH0Rows(uint32_t firstRow, uint32_t endRow, const FrameParameters& parameters);
    void ComputeTimeStepRows(uint32_t firstRow, uint32_t endRow, const FrameParameters& parameters);
    void FinaliseRows(uint32_t firstRow, uint32_t endRow, ChoppyWaterVertex* grid, float bounds[7],
                      const FrameParameters& parameters) const;

    bool StartWorkers(const S_PD_OCEAN_INIT_PARAMS& params);
    void KickWorkers();
    void StopWorkers();
    void ArriveAtBarrier(uint32_t counter, ChoppyWaterWorker& self);
    void ArriveDone();
    static uint32_t WorkerEntry(CDX11SimpleThread* thread, void* argument);
    void RunWorkerFrame(ChoppyWaterWorker& self);

    bool CreateStreamOutPrograms(CDX11GraphicsDevice* device);
    void PrepareGpuGrid();

    FrameParameters m_frameParameters{};
    uint32_t m_vertexMode = 0;
    float* m_mirroredReal = nullptr;
    float* m_mirroredImag = nullptr;
    std::atomic<uint8_t> m_updateH0[2] = {1, 1};
    float m_time = 0.0f;
    float* m_cosZ = nullptr;
    float* m_msinZ = nullptr;
    float* m_cosX = nullptr;
    float* m_msinX = nullptr;
    ChoppyWaterWorker* m_workers = nullptr;
    uint32_t m_workerCount = 1;
    uint32_t m_workersStarted = 0;
    CDX11CriticalSection* m_lock = nullptr;
    // Phase counters 1 to 3, then the done counter.
    std::atomic<int32_t> m_phaseCounters[4] = {0, 0, 0, 0};
    // Set while the tile is being destroyed: ends the owner's spins.
    std::atomic<bool> m_quitting{false};
    // The Gaussian pair's second value, kept for the next draw.
    float m_cachedGaussian = 0.0f;
    bool m_hasCachedGaussian = false;

    // GPU objects.
    CDX11Buffer* m_gpuH0Real = nullptr;
    CDX11Buffer* m_gpuH0Imag = nullptr;
    CDX11Buffer* m_gpuMirroredReal = nullptr;
    CDX11Buffer* m_gpuMirroredImag = nullptr;
    CDX11Buffer* m_gpuSpectrum = nullptr;
    CDX11Buffer* m_gpuNoiseReal = nullptr;
    CDX11Buffer* m_gpuNoiseImag = nullptr;
    CDX11Buffer* m_gpuGrid = nullptr;
    CDX11Buffer* m_gpuTwiddleCos = nullptr;
    CDX11Buffer* m_gpuTwiddleMinusSin = nullptr;
    CDX11Buffer* m_gpuRaw = nullptr;
    CDX11HLComputeShader* m_computeShaders[6] = {};
    uint32_t m_computeConstants[6][14] = {};
    CDX11HLVertexShader* m_streamOutVertexShader = nullptr;
    CDX11HLGeometryShader* m_streamOutGeometryShader = nullptr;
    uint32_t m_geometryConstants[2] = {};
    bool m_useGpu = false;
};

// Creates a tile holding one reference, or null. allocator null: the engine system's. The index
// storage receives the vertex-mode-0 lists and must hold indexCount indices of the width the grid
// needs (at least CountAllLodStripIndices of mode 0). Refused: resolutions that are not powers of
// two of at least 2, a CPU tile whose resolutions are not multiples of its worker count (or that
// has no worker), a LOD count of 0 or with a step wider than the grid, and too small an index
// storage. On the CPU path the workers start and the first frame is kicked.
CDX11ChoppyWaterTile* CreateChoppyWaterTile(IMemoryAllocator* allocator, void* indexStorage, uint32_t resolutionX,
                                            uint32_t resolutionZ, float sizeX, float sizeZ, float cycleTime,
                                            uint32_t lodCount, uint32_t maxLodDifference, uint32_t indexCount,
                                            const S_PD_OCEAN_INIT_PARAMS& params);

} // namespace vxgl
