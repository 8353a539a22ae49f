// The choppy water tile: creation, the block layout, the parameters, the frame hand-over and the
// arithmetic of the five phases (the workers that run them are in ChoppyWaterWorkers.cpp).
#include "vxgl/water/ChoppyWaterTile.h"
#include "vxgl/system/CriticalSection.h"

#include "vxgl/system/System.h"
#include "vxgl/water/ChoppyWaterFft.h"
#include "vxgl/water/ChoppyWaterLod.h"

#include "platform/system/Crt.h"
#include "platform/threads/Threads.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace vxgl {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// sqrt(1/2): the spectrum splits its energy between h0 and its mirror.
constexpr float kHalfAmplitude = 0.70710677f;
// With an odd increment of 1 and a multiplier that is 1 modulo 4, the generator visits all 2^32
// states before it repeats, so there is no bad seed, zero included.
constexpr uint32_t kLcgMultiplier = 69069u;

// 1 is refused as well: the twiddle tables hold half a side's length, which would leave them
// empty.
bool isPowerOfTwo(uint32_t value) { return value >= 2 && std::has_single_bit(value); }

// Maxima sit in elements 0 to 2 and minima in 4 to 6; element 3 is never touched. The box only
// ever widens, so the caller must start it inverted or with a real vertex.
void growBounds(float bounds[7], const ChoppyWaterVertex& v) {
    bounds[0] = std::max(bounds[0], v.x);
    bounds[1] = std::max(bounds[1], v.y);
    bounds[2] = std::max(bounds[2], v.z);
    bounds[4] = std::min(bounds[4], v.x);
    bounds[5] = std::min(bounds[5], v.y);
    bounds[6] = std::min(bounds[6], v.z);
}

} // namespace

// Works on the bits alone: the exponent is rebiased from 127 to 15 (hence 112) and the low 13
// mantissa bits are cut off, not rounded. 1.0f has exponent field 127, which becomes 15 and gives
// 0x3C00.
uint16_t FloatToHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t(bits >> 16 & 0x8000u);
    const int32_t exponent = int32_t(bits >> 23 & 0xFF) - 112;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // Reached from a magnitude of 2^17 upwards, and by infinities and NaN too. HalfToFloat gives
    // the top exponent no special meaning, so this pattern reads back as 65536.
    if (exponent >= 32)
        return uint16_t(sign | 0x7C00u);
    if (exponent >= 0)
        return uint16_t(sign | uint32_t(exponent) << 10 | mantissa >> 13);
    if (exponent >= -18)
        return uint16_t(sign | (mantissa | 0x800000u) >> (13 - exponent));
    return sign;
}

float HalfToFloat(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    uint32_t rest = half & 0x7FFFu;
    // A zero exponent field skips the rebias so that zero stays zero; with the offset added it
    // would turn into 2^-15.
    if ((half & 0x7C00u) != 0)
        rest += 112u << 10;
    return std::bit_cast<float>(sign | rest << 13);
}

// Must match, term by term, what Initialize carves out: sixteen float arrays of x·z (four
// spectrum, ten field, two noise), two grids of 16-byte vertices, a pair of 32-bit words per LOD
// combination plus one for the patch quads, the worker records, and four twiddle tables of half a
// side each. For 64 by 64 the arrays take 262144 bytes, the grids 143648 and the twiddles 512.
uint64_t CDX11ChoppyWaterTile::GetRequiredMemorySize(uint32_t resolutionX, uint32_t resolutionZ, uint32_t lodCount,
                                                     uint32_t workerCount) {
    const uint64_t x = resolutionX;
    const uint64_t z = resolutionZ;
    const uint64_t l = lodCount;
    return kChoppyWaterObjectBytes + 64 * x * z + 32 * (x + 3) * (z + 3) + 8 * (l * l * l + 1) +
           sizeof(ChoppyWaterWorker) * uint64_t(workerCount) + 4 * (x + z);
}

// Checks every argument before allocating, so a refused call leaves nothing behind. Object and
// arrays share one block from the allocator, and the caller receives the tile with the reference
// taken here.
CDX11ChoppyWaterTile* CreateChoppyWaterTile(IMemoryAllocator* allocator, void* indexStorage, uint32_t resolutionX,
                                            uint32_t resolutionZ, float sizeX, float sizeZ, float cycleTime,
                                            uint32_t lodCount, uint32_t maxLodDifference, uint32_t indexCount,
                                            const S_PD_OCEAN_INIT_PARAMS& params) {
    // The arrays start at this fixed offset from the block's start, so a larger object would
    // overlap the spectrum.
    static_assert(sizeof(CDX11ChoppyWaterTile) <= kChoppyWaterObjectBytes);
    if (allocator == nullptr) {
        CDX11System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr || indexStorage == nullptr)
        return nullptr;
    // The transform is radix 2 and the workers split rows and columns evenly.
    if (!isPowerOfTwo(resolutionX) || !isPowerOfTwo(resolutionZ))
        return nullptr;
    // A GPU tile has no worker records and skips the divisibility test. Otherwise each worker gets
    // an equal share: 64 rows over 4 workers is 16 rows each.
    const uint32_t workers = params.useGpu ? 0 : params.workerCount;
    if (!params.useGpu && (workers == 0 || resolutionX % workers != 0 || resolutionZ % workers != 0))
        return nullptr;
    // Every LOD's step must divide both sides.
    if (lodCount == 0 || lodCount > 16 || (1u << (lodCount - 1)) > std::min(resolutionX, resolutionZ))
        return nullptr;
    // Initialize ignores the results of the list builders, so this is where too small an index
    // storage is caught. The count includes the patch quads.
    if (uint64_t(indexCount) < CountAllLodStripIndices(resolutionX, resolutionZ, lodCount, maxLodDifference, false))
        return nullptr;

    const uint64_t size = CDX11ChoppyWaterTile::GetRequiredMemorySize(resolutionX, resolutionZ, lodCount, workers);
    void* block = allocator->allocate(size, S_ALLOC_TAG{kChoppyWaterAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    // The object lies at the very start of the block, which is what lets destroySelf free the
    // whole block through this.
    auto* tile = new (block) CDX11ChoppyWaterTile();
    tile->m_owner = allocator;
    tile->addRef();
    // Has to be set before Initialize, which sizes the worker array by it, and before any release,
    // because both destroySelf and the destructor branch on it.
    tile->m_useGpu = params.useGpu;
    // The order matters: workers may start only once the arrays, the lock and the tables exist.
    if (!tile->Initialize(block, indexStorage, resolutionX, resolutionZ, sizeX, sizeZ, cycleTime, lodCount,
                          maxLodDifference, indexCount, params) ||
        (!tile->m_useGpu && !tile->StartWorkers(params))) {
        // Teardown from here can reach StopWorkers although StartWorkers failed or was never
        // called, so StopWorkers has to cope with worker records that are still zero.
        tile->release();
        return nullptr;
    }
    return tile;
}

bool CDX11ChoppyWaterTile::Initialize(void* block, void* indexStorage, uint32_t resolutionX, uint32_t resolutionZ,
                                      float sizeX, float sizeZ, float cycleTime, uint32_t lodCount,
                                      uint32_t maxLodDifference, uint32_t indexCount,
                                      const S_PD_OCEAN_INIT_PARAMS& params) {
    m_resolutionX = resolutionX;
    m_resolutionZ = resolutionZ;
    m_sizeX = sizeX;
    m_sizeZ = sizeZ;
    m_cycleTime = cycleTime;
    m_lodCount = lodCount;
    m_indexCount = indexCount;
    m_workerCount = m_useGpu ? 0 : params.workerCount;
    // Without a seed of the caller's the noise comes from the clock, or from the run's seed while one
    // is fixed, so that a seeded run's water repeats.
    if (params.fixedSeed)
        m_randomState = params.seed;
    else if (platform::seedLocked())
        m_randomState = platform::getSeed();
    else
        m_randomState = uint32_t(uint64_t(getTimerCount()));

    // Widened before multiplying, so that large sides do not overflow 32 bits.
    const uint64_t points = uint64_t(resolutionX) * resolutionZ;
    auto* at = static_cast<uint8_t*>(block) + kChoppyWaterObjectBytes;
    // Hands out the current position and moves past it. Nothing checks the end of the block, so an
    // array added here needs its bytes added to GetRequiredMemorySize.
    auto takeFloats = [&at](uint64_t count) {
        auto* floats = reinterpret_cast<float*>(at);
        at += count * sizeof(float);
        return floats;
    };
    m_h0Real = takeFloats(points);
    m_h0Imag = takeFloats(points);
    m_mirroredReal = takeFloats(points);
    m_mirroredImag = takeFloats(points);
    // The fields are used as real and imaginary pairs in a fixed order: height, x slope, z slope,
    // x displacement, z displacement. ComputeTimeStepRows, TransformRows and FinaliseRows all
    // index by it.
    for (float*& field : m_fields)
        field = takeFloats(points);
    m_noiseReal = takeFloats(points);
    m_noiseImag = takeFloats(points);
    for (ChoppyWaterVertex*& grid : m_grids) {
        grid = reinterpret_cast<ChoppyWaterVertex*>(at);
        at += uint64_t(GetGridVertexCount()) * sizeof(ChoppyWaterVertex);
    }
    m_lodRanges = reinterpret_cast<uint32_t*>(at);
    // The extra entry past the LOD combinations holds the range of the patch quads.
    at += 8 * (uint64_t(lodCount) * lodCount * lodCount + 1);
    m_workers = reinterpret_cast<ChoppyWaterWorker*>(at);
    at += sizeof(ChoppyWaterWorker) * uint64_t(m_workerCount);
    m_cosZ = takeFloats(resolutionZ / 2);
    m_msinZ = takeFloats(resolutionZ / 2);
    m_cosX = takeFloats(resolutionX / 2);
    m_msinX = takeFloats(resolutionX / 2);
    // Arrays and grids start out zero so a query before the first frame reads a flat surface.
    std::memset(static_cast<uint8_t*>(block) + kChoppyWaterObjectBytes, 0,
                size_t(at - static_cast<uint8_t*>(block) - kChoppyWaterObjectBytes));

    m_lock = createCriticalSection(getSystem());
    if (m_lock == nullptr)
        return false;
    // Noise, lists and twiddles are written only now because the clearing above would wipe them.
    // The noise also needs m_randomState to be set.
    GenerateGaussianNoise();
    if (Uses16BitIndices())
        BuildIndexLists16(static_cast<uint16_t*>(indexStorage), indexCount, maxLodDifference);
    else
        BuildIndexLists32(static_cast<uint32_t*>(indexStorage), indexCount, maxLodDifference);
    BuildTwiddleTables();
    return true;
}

// Workers go first: they still use the lock, through MergeBounds, and the arrays behind the
// object.
CDX11ChoppyWaterTile::~CDX11ChoppyWaterTile() {
    if (!m_useGpu)
        StopWorkers();
    // The lock is null when its creation failed in Initialize.
    if (m_lock != nullptr) {
        SystemLockScope systemLock;
        m_lock->release();
    }
    m_lock = nullptr;
}

void CDX11ChoppyWaterTile::destroySelf() {
    if (m_useGpu)
        ReleaseGpuResources();
    // Copied to a local because the member is gone once the destructor has run. Freeing this also
    // frees every array, since they share the block.
    IMemoryAllocator* owner = m_owner;
    this->~CDX11ChoppyWaterTile();
    owner->free(this);
}

// With d the mean side, the constant is (amplitude / d²)²: amplitude 2 on a 10 by 30 tile gives d
// = 20, 2 / 400 = 0.005 and so 0.000025. Only ComputeH0Rows reads it, so without the mark at the
// end the new amplitude would never reach the waves. A zero size yields a flat surface instead of
// a division by zero.
void CDX11ChoppyWaterTile::SetWaveAmplitude(float amplitude) {
    m_waveAmplitude = amplitude;
    const float d = (m_sizeX + m_sizeZ) * 0.5f;
    if (d == 0.0f) {
        m_phillipsConstant = 0.0f;
    } else {
        const float ratio = amplitude / (d * d);
        m_phillipsConstant = ratio * ratio;
    }
    markOtherBufferForH0();
}

// The polar method: a point picked uniformly inside the unit circle yields two independent normal
// values. One is returned and the other kept for the next call, which then leaves the random state
// alone.
float CDX11ChoppyWaterTile::GaussianRandom() {
    if (m_hasCachedGaussian) {
        m_hasCachedGaussian = false;
        return m_cachedGaussian;
    }
    uint32_t s = m_randomState;
    float u1, u2, r;
    do {
        // Only the upper 16 bits are used, as the low bits of such a generator repeat after short
        // periods. They map 0..65535 onto -1..1.
        s = s * kLcgMultiplier + 1;
        u1 = float(s >> 16) / 65535.0f * 2.0f - 1.0f;
        s = s * kLcgMultiplier + 1;
        u2 = float(s >> 16) / 65535.0f * 2.0f - 1.0f;
        r = u1 * u1 + u2 * u2;
        // (s >> 16) / 65535 never lands on 1/2, so r is never 0.
    } while (r >= 1.0f);
    m_randomState = s;
    // r lies strictly between 0 and 1 here, so the logarithm is negative and the root real. For u1
    // = u2 = 0.5, r is 0.5, f about 1.665, and both values come out near 0.83.
    const float f = std::sqrt(-2.0f * std::log(r) / r);
    m_cachedGaussian = f * u2;
    m_hasCachedGaussian = true;
    return f * u1;
}

// Drawn once and kept, so h0 can be recomputed for another wind or amplitude while the random
// pattern stays the same. The draw order, real then imaginary and row by row, is part of what a
// seed reproduces.
void CDX11ChoppyWaterTile::GenerateGaussianNoise() {
    const uint64_t points = uint64_t(m_resolutionX) * m_resolutionZ;
    for (uint64_t i = 0; i < points; ++i) {
        m_noiseReal[i] = GaussianRandom();
        m_noiseImag[i] = GaussianRandom();
    }
}

// The Z tables serve the column pass and the X tables the row pass, except that TransformRows
// takes the Z tables when both sides are equal.
void CDX11ChoppyWaterTile::BuildTwiddleTables() {
    buildChoppyTwiddles(m_cosZ, m_msinZ, m_resolutionZ);
    buildChoppyTwiddles(m_cosX, m_msinX, m_resolutionX);
}

// Time and bounds must be in place before the workers are kicked, since they read the one and
// merge into the other. The box starts inverted so that the first merge replaces it entirely.
void CDX11ChoppyWaterTile::BeginFrame(float time) {
    m_time = time;
    ChoppyWaterBounds& bounds = m_bounds[m_bufferIndex];
    bounds.max = Vector4(-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f);
    bounds.min = Vector4(FLT_MAX, FLT_MAX, FLT_MAX, 0.0f);
    KickWorkers();
}

// Waits until every worker has counted itself through the last phase, yielding its time slice
// meanwhile, then switches buffers. On shutdown it returns null and switches nothing. Each
// successful call flips the index, so it belongs once after each BeginFrame.
ChoppyWaterVertex* CDX11ChoppyWaterTile::AcquireFinishedGrid() {
    while (m_phaseCounters[3].load(std::memory_order_acquire) != int32_t(m_workerCount)) {
        if (m_quitting.load(std::memory_order_acquire))
            return nullptr;
        platform::Sleep(0);
    }
    // Clears the flag of the buffer just finished, so it must precede the flip. With index 0, flag
    // 0 is cleared, the index becomes 1 and grid 0 is returned.
    m_updateH0[m_bufferIndex].store(0, std::memory_order_release);
    m_bufferIndex ^= 1;
    return m_grids[m_bufferIndex ^ 1];
}

// ---- phases ----

CDX11ChoppyWaterTile::FrameParameters CDX11ChoppyWaterTile::currentParameters() const {
    // The initialisers are positional and must follow the member order of FrameParameters.
    return FrameParameters{m_wind,
                           m_gravity,
                           m_smallWavesSupressLength,
                           m_directionalDependence,
                           m_phillipsConstant,
                           m_choppyFactor};
}

void CDX11ChoppyWaterTile::ComputeH0Rows(uint32_t firstRow, uint32_t endRow) {
    ComputeH0Rows(firstRow, endRow, currentParameters());
}

// Fills h0 for rows [firstRow, endRow) from a Phillips spectrum times the stored noise. Rows do
// not depend on each other, so ranges can run in parallel. Gravity must not be zero.
void CDX11ChoppyWaterTile::ComputeH0Rows(uint32_t firstRow, uint32_t endRow, const FrameParameters& parameters) {
    const uint32_t X = m_resolutionX;
    const uint32_t Z = m_resolutionZ;
    const Vector4& wind = parameters.wind;
    const float w2 = wind.x() * wind.x() + wind.y() * wind.y() + wind.z() * wind.z();
    // The longest wave a steady wind raises, V²/g: wind 7 and gravity 9.8 give 5. Waves much
    // longer than this are damped by the first exponential below.
    const float largest = w2 / parameters.gravity;
    const float L2 = largest * largest;
    const float l2 = parameters.smallWavesSupressLength * parameters.smallWavesSupressLength;
    for (uint32_t j = firstRow; j < endRow; ++j) {
        // Wave numbers are centred: with Z = 64, row 32 is zero and row 0 is -32 steps of 2π/size.
        // The mirror indices and the sign in FinaliseRows rely on this.
        const float kz = (float(j) - float(Z / 2)) * kTwoPi / m_sizeZ;
        for (uint32_t k = 0; k < X; ++k) {
            const uint64_t i = uint64_t(j) * X + k;
            const float kx = (float(k) - float(X / 2)) * kTwoPi / m_sizeX;
            const float k2 = kx * kx + kz * kz;
            float amplitude = 0.0f;
            // A zero wind or the zero wave vector has no energy (instead of a division by zero).
            if (w2 != 0.0f && k2 != 0.0f) {
                const float along = kx * wind.x() + kz * wind.z();
                // The squared cosine between wave and wind, so waves running against the wind get
                // as much energy as those along it. The cap removes rounding above 1.
                const float c = std::min(along * along / (k2 * w2), 1.0f);
                // Since c is already a square, halving the exponent gives |cos| to the power
                // directionalDependence. The last factor suppresses waves shorter than the given
                // length.
                const float p = parameters.phillipsConstant * std::exp(-1.0f / (k2 * L2)) / (k2 * k2) *
                                std::pow(c, parameters.directionalDependence * 0.5f) * std::exp(-k2 * l2);
                amplitude = std::sqrt(p) * kHalfAmplitude;
            }
            m_h0Real[i] = amplitude * m_noiseReal[i];
            m_h0Imag[i] = amplitude * m_noiseImag[i];
        }
    }
}

// Stores h0(-k) beside h0(k), so the time step never has to look at other rows. It reads rows
// outside its own range, hence every h0 row must be finished first.
void CDX11ChoppyWaterTile::ComputeMirroredRows(uint32_t firstRow, uint32_t endRow) {
    const uint32_t X = m_resolutionX;
    const uint32_t Z = m_resolutionZ;
    for (uint32_t j = firstRow; j < endRow; ++j) {
        // The remainder keeps row 0 on itself: with Z = 8, row 3 pairs with 5, while 0 and 4 pair
        // with themselves. Columns work the same way.
        const uint32_t mj = (Z - j) % Z;
        for (uint32_t k = 0; k < X; ++k) {
            const uint64_t from = uint64_t(mj) * X + (X - k) % X;
            m_mirroredReal[uint64_t(j) * X + k] = m_h0Real[from];
            m_mirroredImag[uint64_t(j) * X + k] = m_h0Imag[from];
        }
    }
}

void CDX11ChoppyWaterTile::ComputeTimeStepRows(uint32_t firstRow, uint32_t endRow) {
    ComputeTimeStepRows(firstRow, endRow, currentParameters());
}

void CDX11ChoppyWaterTile::ComputeTimeStepRows(uint32_t firstRow, uint32_t endRow,
                                               const FrameParameters& parameters) {
    const uint32_t X = m_resolutionX;
    const uint32_t Z = m_resolutionZ;
    // Frequencies are quantised to whole multiples of 2π/T so the surface repeats after T
    // seconds; without a cycle time there is nothing to repeat and they stay as they are.
    const float perCycle = m_cycleTime / kTwoPi;
    float* heightRe = m_fields[0];
    float* heightIm = m_fields[1];
    float* slopeXRe = m_fields[2];
    float* slopeXIm = m_fields[3];
    float* slopeZRe = m_fields[4];
    float* slopeZIm = m_fields[5];
    float* dispXRe = m_fields[6];
    float* dispXIm = m_fields[7];
    float* dispZRe = m_fields[8];
    float* dispZIm = m_fields[9];
    for (uint32_t j = firstRow; j < endRow; ++j) {
        const float kz = (float(j) - float(Z / 2)) * kTwoPi / m_sizeZ;
        for (uint32_t k = 0; k < X; ++k) {
            const uint64_t i = uint64_t(j) * X + k;
            const float kx = (float(k) - float(X / 2)) * kTwoPi / m_sizeX;
            const float length = std::sqrt(kx * kx + kz * kz);
            // The deep-water relation ω² = g·|k|. With a cycle of 10 s, ω = 2 is 3.18 multiples of
            // 2π/T; it is cut to 3 and becomes 1.885. Waves slower than one multiple stand still.
            float omega = std::sqrt(parameters.gravity * length);
            if (perCycle > 0.0f)
                omega = std::floor(omega * perCycle) / perCycle;
            const float theta = omega * m_time;
            const float s = std::sin(theta);
            const float c = std::cos(theta);
            const float a = m_h0Real[i];
            const float b = m_h0Imag[i];
            const float p = m_mirroredReal[i];
            const float q = m_mirroredImag[i];
            // This is h0(k)·e^(iθ) + conj(h0(-k))·e^(-iθ) written out. Adding the conjugate mirror
            // makes the spectrum Hermitian, so the transformed height is real and FinaliseRows can
            // ignore the imaginary arrays.
            const float re = (a + p) * c - (b + q) * s;
            const float im = (b - q) * c + (a - p) * s;
            heightRe[i] = re;
            heightIm[i] = im;
            // The slope is the derivative of the height, a multiplication by i·k: the parts swap
            // and the real one changes sign.
            slopeXRe[i] = -kx * im;
            slopeXIm[i] = kx * re;
            slopeZRe[i] = -kz * im;
            slopeZIm[i] = kz * re;
            // The zero wave vector has no direction, and normalising it would divide by zero.
            if (length == 0.0f) {
                dispXRe[i] = dispXIm[i] = dispZRe[i] = dispZIm[i] = 0.0f;
            } else {
                const float ux = kx / length;
                const float uz = kz / length;
                // Multiplication by -i·k/|k|, which moves points horizontally towards the crests
                // or away from them, depending on the sign of the choppy factor.
                dispXRe[i] = ux * im;
                dispXIm[i] = -ux * re;
                dispZRe[i] = uz * im;
                dispZIm[i] = -uz * re;
            }
        }
    }
}

// Transforms each row of all fields in place. With equal sides, rows and columns then read the
// same pair of tables.
void CDX11ChoppyWaterTile::TransformRows(uint32_t firstRow, uint32_t endRow) {
    const uint32_t X = m_resolutionX;
    const bool sameLength = X == m_resolutionZ;
    const float* cosTable = sameLength ? m_cosZ : m_cosX;
    const float* msinTable = sameLength ? m_msinZ : m_msinX;
    for (uint32_t j = firstRow; j < endRow; ++j)
        for (uint32_t field = 0; field < CHOPPY_FIELD_COUNT; ++field)
            choppyFft(m_fields[2 * field] + uint64_t(j) * X, m_fields[2 * field + 1] + uint64_t(j) * X, X, 1,
                      cosTable, msinTable);
}

// A column crosses every row, so all of TransformRows must be finished before any range starts
// here.
void CDX11ChoppyWaterTile::TransformColumns(uint32_t firstColumn, uint32_t endColumn) {
    const uint32_t X = m_resolutionX;
    const uint32_t Z = m_resolutionZ;
    // An empty range must stop here, as the unsigned width below would wrap for a reversed one.
    if (endColumn <= firstColumn)
        return;
    for (uint32_t field = 0; field < CHOPPY_FIELD_COUNT; ++field)
        choppyFftColumns(m_fields[2 * field], m_fields[2 * field + 1], Z, X, firstColumn, endColumn - firstColumn,
                         m_cosZ, m_msinZ);
}

void CDX11ChoppyWaterTile::FinaliseRows(uint32_t firstRow, uint32_t endRow, ChoppyWaterVertex* grid,
                                        float bounds[7]) const {
    FinaliseRows(firstRow, endRow, grid, bounds, currentParameters());
}

// Turns the transformed fields into vertices. Data row j lands in grid row j + 1 and data column k
// in column k + 1; around them lie the closing column X + 1 and the skirt columns 0 and X + 2.
// Each range writes only its own grid rows, and the caller passes its own bounds array.
void CDX11ChoppyWaterTile::FinaliseRows(uint32_t firstRow, uint32_t endRow, ChoppyWaterVertex* grid,
                                        float bounds[7], const FrameParameters& parameters) const {
    const uint32_t X = m_resolutionX;
    const uint32_t width = GetGridWidth();
    const float lambda = parameters.choppyFactor;
    const float cellX = m_sizeX / float(X);
    const float cellZ = m_sizeZ / float(m_resolutionZ);
    for (uint32_t j = firstRow; j < endRow; ++j) {
        ChoppyWaterVertex* row = grid + uint64_t(j + 1) * width;
        const float baseZ = float(j) * cellZ - m_sizeZ * 0.5f;
        for (uint32_t k = 0; k < X; ++k) {
            const uint64_t i = uint64_t(j) * X + k;
            // (−1)^(j+k) centres the transform on the patch.
            const float sign = ((j + k) & 1) == 0 ? 1.0f : -1.0f;
            ChoppyWaterVertex& v = row[k + 1];
            // The undisplaced lattice runs from -size/2: with 8 cells over 16 units, column 0 is
            // at -8 and column 7 at 6, and the closing column supplies 8.
            v.x = float(k) * cellX - m_sizeX * 0.5f + sign * lambda * m_fields[6][i];
            v.y = sign * m_fields[0][i];
            v.z = baseZ + sign * lambda * m_fields[8][i];
            v.slopeX = FloatToHalf(sign * m_fields[2][i]);
            v.slopeZ = FloatToHalf(sign * m_fields[4][i]);
            growBounds(bounds, v);
        }
        // The skirt repeats the edge vertex lower down, to hide gaps between neighbouring tiles.
        // Its depth is left out of the bounds.
        row[0] = row[1];
        row[0].y -= kChoppyWaterSkirtDepth;
        // The surface is periodic, so the closing column is the first one moved by a full tile,
        // displacement included, and meets the next tile exactly. Only its x can extend the box.
        row[X + 1] = row[1];
        row[X + 1].x += m_sizeX;
        bounds[0] = std::max(bounds[0], row[X + 1].x);
        row[X + 2] = row[X + 1];
        row[X + 2].y -= kChoppyWaterSkirtDepth;
    }
}

// Needs grid row 1 complete, with its closing and skirt columns, so it must follow the
// FinaliseRows range that holds data row 0.
void CDX11ChoppyWaterTile::WriteBorderRows(ChoppyWaterVertex* grid, float bounds[7]) const {
    const uint32_t X = m_resolutionX;
    const uint32_t Z = m_resolutionZ;
    const uint32_t width = GetGridWidth();
    const ChoppyWaterVertex* first = grid + width;
    ChoppyWaterVertex* closing = grid + uint64_t(Z + 1) * width;
    for (uint32_t c = 0; c < width; ++c) {
        closing[c] = first[c];
        closing[c].z += m_sizeZ;
        bounds[2] = std::max(bounds[2], closing[c].z);
    }
    ChoppyWaterVertex* top = grid;
    ChoppyWaterVertex* bottom = grid + uint64_t(Z + 2) * width;
    for (uint32_t c = 0; c < width; ++c) {
        // Corners copy the nearest data column (0 takes 1, X + 2 takes X + 1). Copying the skirt
        // column instead would lower them twice.
        const uint32_t from = std::clamp(c, 1u, X + 1);
        top[c] = first[from];
        top[c].y -= kChoppyWaterSkirtDepth;
        bottom[c] = closing[from];
        bottom[c].y -= kChoppyWaterSkirtDepth;
    }
}

// Workers gather bounds privately and take the lock only for this short merge. Max and min are
// independent of order, so it does not matter who finishes first.
void CDX11ChoppyWaterTile::MergeBounds(uint32_t buffer, const float bounds[7]) {
    const Vector4 max(bounds[0], bounds[1], bounds[2], 0.0f);
    const Vector4 min(bounds[4], bounds[5], bounds[6], 0.0f);
    CriticalSectionGuard guard(m_lock);
    ChoppyWaterBounds& record = m_bounds[buffer & 1];
    float4Max(&record.max, record.max, max);
    float4Min(&record.min, record.min, min);
}

// Writes nothing and returns false if the storage is too small. On success m_lodRanges holds first
// index and count per combination, at (own·L + lodX)·L + lodZ: with L = 4, LODs 1, 2, 0 use entry
// 24, words 48 and 49.
bool CDX11ChoppyWaterTile::BuildIndexLists16(uint16_t* storage, uint64_t capacity, uint32_t maxLodDifference) {
    if (capacity < CountAllLodStripIndices(m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, false))
        return false;
    BuildLodIndexLists16(storage, m_lodRanges, m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, false);
    return true;
}

// Needed once (X + 3)·(Z + 3) vertices no longer fit 16 bits: 128 by 128 has 17161, but 256 by 256
// has 67081.
bool CDX11ChoppyWaterTile::BuildIndexLists32(uint32_t* storage, uint64_t capacity, uint32_t maxLodDifference) {
    if (capacity < CountAllLodStripIndices(m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, false))
        return false;
    BuildLodIndexLists32(storage, m_lodRanges, m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, false);
    return true;
}

// Builds the lists without the two row skirts and without the patch quads. It rewrites the same
// m_lodRanges, so the table then describes this storage rather than the earlier one; the quad
// entry keeps its old value.
bool CDX11ChoppyWaterTile::BuildIndexListsUV16(uint16_t* storage, uint64_t capacity, uint32_t maxLodDifference) {
    // The total always includes the patch quads, which this mode does not emit, so they are taken
    // off again.
    const uint64_t needed = CountAllLodStripIndices(m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, true) -
                            CountPatchQuadIndices(m_resolutionX, m_resolutionZ);
    if (storage == nullptr || capacity < needed)
        return false;
    BuildLodIndexLists16(storage, m_lodRanges, m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, true);
    return true;
}

// Replaces the ranges in m_lodRanges just as the 16-bit variant does, and leaves them untouched
// when it returns false.
bool CDX11ChoppyWaterTile::BuildIndexListsUV32(uint32_t* storage, uint64_t capacity, uint32_t maxLodDifference) {
    const uint64_t needed = CountAllLodStripIndices(m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, true) -
                            CountPatchQuadIndices(m_resolutionX, m_resolutionZ);
    if (storage == nullptr || capacity < needed)
        return false;
    BuildLodIndexLists32(storage, m_lodRanges, m_resolutionX, m_resolutionZ, m_lodCount, maxLodDifference, true);
    return true;
}

} // namespace vxgl
