// The effect generator, its noise tables and the GPU copies of the tables.
#include "vxgl/effect/EffectNoise.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/gpu/Gpu.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

namespace vxgl {
namespace {

// latticeCell and permuteN wrap their indices with & 255, so this size and those masks have to
// change together.
constexpr int kTableSize = 256;
// One unit of input covers 16 lattice cells; with 256 cells the pattern repeats every 16 units.
constexpr float kLatticeScale = 16.0f;
// Turns a draw of 0 into 0.0 and a draw of 65535 into 1.0.
constexpr float kStepScale = 1.0f / 65535.0f;

struct NoiseState {
    // Atomic because NoiseLockScope and getNoiseLock read the pointer before holding a lock.
    std::atomic<CDX11CriticalSection*> lock{nullptr};
    // Serialises the generator while no engine lock object exists (tools and tests without an
    // engine system), so the sequence is never torn.
    std::mutex fallback;
    LcgRandom random{1};
    float values[kTableSize] = {};
    // Set once, under the lock, after the table is filled; read without it by the noise functions.
    std::atomic<bool> valuesGenerated{false};
    Vector4 vectors[kTableSize] = {};
    std::atomic<bool> vectorsGenerated{false};
    // Counts acquireNoiseTextures calls not yet matched by a release; the three buffers go when it
    // returns to 0.
    int32_t bufferUsers = 0;
    CDX11Buffer* permutationBuffer = nullptr;
    CDX11Buffer* valueBuffer = nullptr;
    CDX11Buffer* vectorBuffer = nullptr;
};

// A function-local static is built on first use, so the state exists even for callers that run
// during static initialisation.
NoiseState& noise() {
    static NoiseState state;
    return state;
}

class NoiseLockScope {
public:
    // The pointer is copied once, so the destructor leaves the same lock that was entered even if
    // the shared pointer is replaced or cleared in between. The fallback mutex is not recursive,
    // so code inside a scope must use the Locked helpers and not open a second scope.
    NoiseLockScope() : m_lock(noise().lock) {
        if (m_lock != nullptr)
            m_lock->enter();
        else
            noise().fallback.lock();
    }
    ~NoiseLockScope() {
        if (m_lock != nullptr)
            m_lock->leave();
        else
            noise().fallback.unlock();
    }
    NoiseLockScope(const NoiseLockScope&) = delete;
    NoiseLockScope& operator=(const NoiseLockScope&) = delete;

private:
    CDX11CriticalSection* m_lock;
};

// Callers hold the noise lock.
float stepLocked() { return float(noise().random.next()) * kStepScale; }

// Restarts the shared generator, so the table depends on the seed alone. Later random draws
// continue 256 steps after that seed.
void generateValuesLocked(uint32_t seed) {
    NoiseState& s = noise();
    s.random.seed(seed);
    for (float& value : s.values)
        value = stepLocked();
    s.valuesGenerated = true;
}

void generateVectorsLocked(uint32_t seed) {
    NoiseState& s = noise();
    s.random.seed(seed);
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (Vector4& entry : s.vectors) {
        // The cube root spreads points evenly through the volume of the unit ball instead of
        // crowding its centre: a step of 0.125 gives radius 0.5. The order of the three draws is
        // part of the result for a given seed.
        float magnitude = std::cbrt(stepLocked());
        float theta = stepLocked() * kTwoPi;
        float z = (stepLocked() - 0.5f) * 2.0f;
        // With steps in 0..1, z stays in -1..1 and the root has a real value. z and theta together
        // pick an even direction on the sphere.
        float r = std::sqrt(1.0f - z * z);
        entry.set(r * std::sin(theta) * magnitude, r * std::cos(theta) * magnitude, z * magnitude, 0.0f);
        for (int c = 0; c < 3; ++c)
            sum[c] += entry[c];
    }
    // Subtracting the mean makes the x, y and z columns sum to about zero, so the vector noise has
    // no built-in drift. An entry may end up slightly outside the unit ball.
    for (Vector4& entry : s.vectors)
        for (int c = 0; c < 3; ++c)
            entry[c] -= sum[c] * (1.0f / float(kTableSize));
    s.vectorsGenerated = true;
}

void ensureTables() {
    NoiseState& s = noise();
    // The flags only ever go from false to true, under the lock.
    if (s.valuesGenerated && s.vectorsGenerated)
        return;
    NoiseLockScope lock;
    // Tested again under the lock, because another thread may have filled the table since the
    // check above. A table that nobody seeded gets seed 0.
    if (!s.valuesGenerated)
        generateValuesLocked(0);
    if (!s.vectorsGenerated)
        generateVectorsLocked(0);
}

// The lattice cell of x * 16 wrapped to 0..255, and the offset inside it.
int32_t latticeCell(float x, float* offset) {
    // floor, not truncation, keeps the offset in 0..1 for negative input: x = -0.1 scales to -1.6,
    // so the base is -2, the offset 0.4 and the cell -2 & 255 = 254.
    float scaled = x * kLatticeScale;
    float base = std::floor(scaled);
    *offset = scaled - base;
    // Converting a float outside the 64-bit range to an integer is undefined, so such values take
    // cell 0. NaN fails both comparisons and lands there too.
    if (base > -9.0e18f && base < 9.0e18f)
        return int32_t(int64_t(base) & 255);
    return 0;
}

// Cubic ease with zero slope at both ends, which hides the joints between cells: 0.25 gives
// 0.15625, 0.5 gives 0.5.
float smoothWeight(float t) { return (3.0f - 2.0f * t) * t * t; }

Vector4 scaled(const Vector4& v, float k) { return {v[0] * k, v[1] * k, v[2] * k, v[3] * k}; }

void addTo(Vector4& sum, const Vector4& v, float k) {
    for (int c = 0; c < 4; ++c)
        sum[c] += v[c] * k;
}

// The data must hold kTableSize entries of the given stride; a stride of 4 makes a 1024-byte
// buffer.
CDX11Buffer* makeTableBuffer(CDX11GraphicsDevice* device, const void* data, uint32_t stride) {
    return device->createStructuredBuffer(data, stride * kTableSize, stride, 1, platform::gpu::kBindShaderResource);
}

void releaseBuffer(CDX11Buffer*& buffer) {
    if (buffer != nullptr)
        buffer->release();
    buffer = nullptr;
}

} // namespace

// Returns false while there is no system to create the lock from; NoiseLockScope then keeps using
// the fallback mutex. Further calls add a reference to the existing lock, so each success needs
// its own releaseNoiseLock.
bool acquireNoiseLock() {
    NoiseState& s = noise();
    if (CDX11CriticalSection* lock = s.lock.load()) {
        lock->addRef();
        return true;
    }
    if (getSystem() != nullptr)
        s.lock.store(createCriticalSection(getSystem()));
    return s.lock.load() != nullptr;
}

int32_t releaseNoiseLock() {
    NoiseState& s = noise();
    CDX11CriticalSection* lock = s.lock.load();
    if (lock == nullptr)
        return 0;
    // Forgotten before the last release frees it, so no draw picks up a dead lock.
    if (lock->getRefCount() == 1)
        s.lock.store(nullptr);
    return int32_t(lock->release());
}

CDX11CriticalSection* getNoiseLock() { return noise().lock.load(); }

// The user is counted even with a null device, so the call still has to be paired with
// releaseNoiseTextures. A buffer that is still null is created by the next call that brings a
// device.
bool acquireNoiseTextures(CDX11GraphicsDevice* device) {
    NoiseState& s = noise();
    NoiseLockScope lock;
    ++s.bufferUsers;
    if (device != nullptr) {
        if (s.permutationBuffer == nullptr)
            s.permutationBuffer = makeTableBuffer(device, kFixedPermutation, sizeof(int32_t));
        if (s.valueBuffer == nullptr) {
            // Filled directly and not through ensureTables, which would open a second lock scope
            // inside this one.
            if (!s.valuesGenerated)
                generateValuesLocked(0);
            s.valueBuffer = makeTableBuffer(device, s.values, sizeof(float));
        }
        if (s.vectorBuffer == nullptr) {
            if (!s.vectorsGenerated)
                generateVectorsLocked(0);
            s.vectorBuffer = makeTableBuffer(device, s.vectors, sizeof(Vector4));
        }
    }
    return s.bufferUsers != 0;
}

int32_t releaseNoiseTextures() {
    NoiseState& s = noise();
    NoiseLockScope lock;
    // A surplus release leaves the count at 0 instead of driving it negative.
    if (s.bufferUsers <= 0)
        return 0;
    if (--s.bufferUsers == 0) {
        releaseBuffer(s.permutationBuffer);
        releaseBuffer(s.valueBuffer);
        releaseBuffer(s.vectorBuffer);
    }
    return s.bufferUsers;
}

CDX11Buffer* getNoisePermutationBuffer() { return noise().permutationBuffer; }
CDX11Buffer* getNoiseValueBuffer() { return noise().valueBuffer; }
CDX11Buffer* getNoiseVectorBuffer() { return noise().vectorBuffer; }

// Filling a table reseeds the same generator, so a repeatable random sequence needs the tables
// built before this call.
void setNoiseSeed(uint32_t seed) {
    NoiseLockScope lock;
    noise().random.seed(seed);
}

uint32_t nextRandom() {
    NoiseLockScope lock;
    return noise().random.next();
}

float randomUnit() {
    NoiseLockScope lock;
    return stepLocked();
}

// Stretches 0..1 to -1..1: 0.25 becomes -0.5.
float randomSigned() { return (randomUnit() - 0.5f) * 2.0f; }

// Has an effect only before the table exists. The first noise call fills it with seed 0, so
// seeding has to come earlier.
void seedValueNoiseTable(uint32_t seed) {
    NoiseLockScope lock;
    if (!noise().valuesGenerated)
        generateValuesLocked(seed);
}

void seedVectorNoiseTable(uint32_t seed) {
    NoiseLockScope lock;
    if (!noise().vectorsGenerated)
        generateVectorsLocked(seed);
}

const float* getValueNoiseTable() {
    ensureTables();
    return noise().values;
}

const Vector4* getVectorNoiseTable() {
    ensureTables();
    return noise().vectors;
}

// Hashes n coordinates into one table entry by permuting the running index before adding the next:
// for n = 2, P((P(a) + b) & 255). ints[0] is read unconditionally, so n must be at least 1.
int32_t permuteN(const int32_t* ints, int32_t n) {
    int32_t index = ints[0];
    for (int32_t k = 1; k < n; ++k)
        index = (fixedPermute(index) + ints[k]) & 255;
    return fixedPermute(index);
}

float smoothLerp(float a, float b, float t) {
    float s = smoothWeight(t);
    return (1.0f - s) * a + s * b;
}

int32_t splitFloor(float& x) {
    float base = std::floor(x);
    x -= base;
    return truncToInt32(base);
}

float valueNoise(float x) {
    const float* v = getValueNoiseTable();
    float f = 0.0f;
    int32_t i = latticeCell(x, &f);
    float s = smoothWeight(f);
    // i can be 255, so fixedPermute has to take an index of 256 here.
    return (1.0f - s) * v[fixedPermute(i)] + s * v[fixedPermute(i + 1)];
}

float signedValueNoise(float x) { return 2.0f * valueNoise(x) - 1.0f; }

// Each octave doubles the frequency and halves the weight. The sum is not normalised: three
// octaves have a total weight of 1.75. Zero octaves give 0.
float fractalValueNoise(float x, int32_t octaves) {
    float sum = 0.0f, amplitude = 1.0f;
    for (int32_t k = 0; k < octaves; ++k, amplitude *= 0.5f, x *= 2.0f)
        sum += amplitude * valueNoise(x);
    return sum;
}

float fractalSignedValueNoise(float x, int32_t octaves) {
    float sum = 0.0f, amplitude = 1.0f;
    for (int32_t k = 0; k < octaves; ++k, amplitude *= 0.5f, x *= 2.0f)
        sum += amplitude * signedValueNoise(x);
    return sum;
}

// offset shifts the lattice index, so callers can read different tracks at the same x. The w
// component stays 0, as in the table.
Vector4 vectorNoise(float x, int32_t offset) {
    const Vector4* g = getVectorNoiseTable();
    float f = 0.0f;
    int32_t i = latticeCell(x, &f);
    float s = smoothWeight(f);
    Vector4 result = scaled(g[fixedPermute(offset + i)], 1.0f - s);
    addTo(result, g[fixedPermute(offset + i + 1)], s);
    return result;
}

// The first octave is evaluated outside the loop, so an octave count of 0 gives the same result as
// 1.
Vector4 fractalVectorNoise(float x, int32_t octaves, int32_t offset) {
    Vector4 sum = vectorNoise(x, offset);
    float amplitude = 0.5f;
    for (int32_t k = 1; k < octaves; ++k, amplitude *= 0.5f) {
        x *= 2.0f;
        addTo(sum, vectorNoise(x, offset), amplitude);
    }
    return sum;
}

// Blends the 2^dims corners of the cell around the point, with plain linear weights and not the
// smooth ones. dims is clamped to 1..4 to fit the local arrays.
Vector4 vectorNoiseN(const Vector4& point, int32_t dims) {
    if (dims < 1)
        dims = 1;
    if (dims > 4)
        dims = 4;
    const Vector4* g = getVectorNoiseTable();
    int32_t base[4] = {}, corner[4] = {};
    float weight[4] = {};
    for (int32_t j = 0; j < dims; ++j) {
        float offset = 0.0f;
        base[j] = latticeCell(point[j], &offset);
        weight[j] = 1.0f - offset;
        corner[j] = base[j];
    }
    Vector4 result(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t n = 0; n < (1 << dims); ++n) {
        float w = 1.0f;
        for (int32_t j = 0; j < dims; ++j)
            w *= weight[j];
        addTo(result, g[fixedPermute(permuteN(corner, dims))], w);
        // Steps to the next corner like a binary counter: axes whose bit in n is set return to the
        // base cell, and the first clear one moves to base + 1 and stops the carry. For two axes
        // the order is (0,0), (1,0), (0,1), (1,1). Flipping a weight swaps it between 1 - offset
        // and offset.
        for (int32_t j = 0; j < dims; ++j) {
            weight[j] = 1.0f - weight[j];
            if ((n & (1 << j)) == 0) {
                corner[j] = base[j] + 1;
                break;
            }
            corner[j] = base[j];
        }
    }
    return result;
}

Vector4 fractalVectorNoiseN(const Vector4& point, float amplitude, int32_t octaves, int32_t dims) {
    Vector4 sum = scaled(vectorNoiseN(point, dims), amplitude);
    Vector4 p = point;
    for (int32_t k = 1; k < octaves; ++k) {
        amplitude *= 0.5f;
        p = scaled(p, 2.0f);
        addTo(sum, vectorNoiseN(p, dims), amplitude);
    }
    return sum;
}

// Takes forward differences of the value lattice along x, y and z and blends them linearly between
// two neighbouring w slices. The offsets inside the x, y and z cells are dropped, so the result is
// constant across such a cell and varies smoothly only with w.
Vector4 latticeGradientNoise(const Vector4& point) {
    const float* v = getValueNoiseTable();
    float unused = 0.0f, fw = 0.0f;
    int32_t ix = latticeCell(point[0], &unused);
    int32_t iy = latticeCell(point[1], &unused);
    int32_t iz = latticeCell(point[2], &unused);
    int32_t iw = latticeCell(point[3], &fw);
    auto lattice = [v](int32_t a, int32_t b, int32_t c, int32_t d) {
        return v[fixedPermute(d + fixedPermute(a + fixedPermute(b + fixedPermute(c))))];
    };
    Vector4 result(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t slice = 0; slice < 2; ++slice) {
        int32_t d = iw + slice;
        float weight = slice == 1 ? fw : 1.0f - fw;
        float base = lattice(ix, iy, iz, d);
        result[0] += (lattice(ix + 1, iy, iz, d) - base) * weight;
        result[1] += (lattice(ix, iy + 1, iz, d) - base) * weight;
        result[2] += (lattice(ix, iy, iz + 1, d) - base) * weight;
    }
    return result;
}

Vector4 fractalLatticeGradientNoise(const Vector4& point, float amplitude, int32_t octaves) {
    Vector4 sum = scaled(latticeGradientNoise(point), amplitude);
    Vector4 p = point;
    for (int32_t k = 1; k < octaves; ++k) {
        amplitude *= 0.5f;
        p = scaled(p, 2.0f);
        addTo(sum, latticeGradientNoise(p), amplitude);
    }
    return sum;
}

} // namespace vxgl
