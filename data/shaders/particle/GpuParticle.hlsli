// The GPU particle passes: the particle record as they read and write it, the tail of a particle
// buffer, the camera block, the effect's block copy and the noise tables, and the helpers every
// pass shares. A particle buffer is a raw buffer of capacity records of the element's record size,
// stored transposed (one array of capacity words per word of the record), then the tail: four
// words of indirect draw arguments and the live counter.
#ifndef GPU_PARTICLE_HLSLI
#define GPU_PARTICLE_HLSLI

// Threads per group of the passes over particles, and of the vertex pass.
#define GPU_PARTICLE_THREADS 64
#define GPU_PARTICLE_VERTEX_THREADS 32

// The part of a record the passes use: the element's prototype words, position and age, velocity
// and life. A record smaller than this is left alone.
#define GPU_PARTICLE_RECORD_BYTES 64
// Indirect arguments (vertex count, instance count, first vertex, first instance) and the counter.
#define GPU_PARTICLE_TAIL_BYTES 20
#define GPU_PARTICLE_COUNTER_AFTER_ARGUMENTS 16

// Six effect vertices (two triangles) of 32 bytes per particle in the vertex buffer.
#define GPU_PARTICLE_VERTICES 6
#define GPU_PARTICLE_VERTEX_BYTES 32

struct GpuParticle {
    uint4 prototype[2];
    float3 position;
    float age;
    float3 velocity;
    // Seconds the particle lives; it is dead once its age reaches this (a new record has 0).
    float life;
};

// The camera values of update 1: the view matrix's z column and the fade distance.
cbuffer CameraConstBuf : register(b1) {
    float4 vViewZ;
    float fFadeParam;
};

// The effect's particle system block as the CPU last wrote it.
ByteAddressBuffer EffectObjectBuffer : register(t0);
// The noise tables: the fixed permutation of 0 to 255, the value table and the vector table.
StructuredBuffer<int> _permutation_table : register(t125);
StructuredBuffer<float> _tableValueNoise : register(t126);
StructuredBuffer<float4> _tableVectorNoise : register(t127);

bool gpuParticleAlive(GpuParticle particle) {
    return particle.age < particle.life;
}

GpuParticle gpuParticleFromWords(uint4 w0, uint4 w1, uint4 w2, uint4 w3) {
    GpuParticle particle;
    particle.prototype[0] = w0;
    particle.prototype[1] = w1;
    particle.position = asfloat(w2.xyz);
    particle.age = asfloat(w2.w);
    particle.velocity = asfloat(w3.xyz);
    particle.life = asfloat(w3.w);
    return particle;
}

// The particle buffer keeps its records transposed: word k of particle i lies at byte
// 4 x (k x capacity + i), so each word of the record forms one array of `capacity` words.
uint gpuParticleWordAddress(uint i, uint k, uint capacity) {
    return 4u * (k * capacity + i);
}

uint4 loadGpuParticleWords(RWByteAddressBuffer buffer, uint i, uint k, uint capacity) {
    return uint4(buffer.Load(gpuParticleWordAddress(i, k, capacity)), buffer.Load(gpuParticleWordAddress(i, k + 1, capacity)),
                 buffer.Load(gpuParticleWordAddress(i, k + 2, capacity)), buffer.Load(gpuParticleWordAddress(i, k + 3, capacity)));
}

uint4 readGpuParticleWords(ByteAddressBuffer buffer, uint i, uint k, uint capacity) {
    return uint4(buffer.Load(gpuParticleWordAddress(i, k, capacity)), buffer.Load(gpuParticleWordAddress(i, k + 1, capacity)),
                 buffer.Load(gpuParticleWordAddress(i, k + 2, capacity)), buffer.Load(gpuParticleWordAddress(i, k + 3, capacity)));
}

void storeGpuParticleWords(RWByteAddressBuffer buffer, uint i, uint k, uint capacity, uint4 words) {
    buffer.Store(gpuParticleWordAddress(i, k, capacity), words.x);
    buffer.Store(gpuParticleWordAddress(i, k + 1, capacity), words.y);
    buffer.Store(gpuParticleWordAddress(i, k + 2, capacity), words.z);
    buffer.Store(gpuParticleWordAddress(i, k + 3, capacity), words.w);
}

// Particle i of a buffer of `capacity` records.
GpuParticle loadGpuParticle(RWByteAddressBuffer buffer, uint i, uint capacity) {
    return gpuParticleFromWords(loadGpuParticleWords(buffer, i, 0, capacity), loadGpuParticleWords(buffer, i, 4, capacity),
                                loadGpuParticleWords(buffer, i, 8, capacity), loadGpuParticleWords(buffer, i, 12, capacity));
}

// The same from a buffer the pass only reads.
GpuParticle readGpuParticle(ByteAddressBuffer buffer, uint i, uint capacity) {
    return gpuParticleFromWords(readGpuParticleWords(buffer, i, 0, capacity), readGpuParticleWords(buffer, i, 4, capacity),
                                readGpuParticleWords(buffer, i, 8, capacity), readGpuParticleWords(buffer, i, 12, capacity));
}

void storeGpuParticle(RWByteAddressBuffer buffer, uint i, uint capacity, GpuParticle particle) {
    storeGpuParticleWords(buffer, i, 0, capacity, particle.prototype[0]);
    storeGpuParticleWords(buffer, i, 4, capacity, particle.prototype[1]);
    storeGpuParticleWords(buffer, i, 8, capacity, asuint(float4(particle.position, particle.age)));
    storeGpuParticleWords(buffer, i, 12, capacity, asuint(float4(particle.velocity, particle.life)));
}

// The byte size of a raw buffer. The build's HLSL compiler answers a byte-address buffer's
// GetDimensions with the number of 32-bit words it holds (the length of the word array it keeps
// the buffer as), where Direct3D answers bytes; every pass asks through these.
uint gpuRawBufferBytes(RWByteAddressBuffer buffer) {
    uint words;
    buffer.GetDimensions(words);
    return words * 4u;
}

uint gpuReadRawBufferBytes(ByteAddressBuffer buffer) {
    uint words;
    buffer.GetDimensions(words);
    return words * 4u;
}

// The record size of a particle buffer of `bytes` holding `capacity` records (0 when the buffer
// cannot hold them or a record is too small for the passes).
uint gpuParticleStrideOf(uint bytes, int capacity) {
    if (capacity <= 0 || bytes < GPU_PARTICLE_TAIL_BYTES)
        return 0;
    const uint stride = (bytes - GPU_PARTICLE_TAIL_BYTES) / uint(capacity) & ~3u;
    return stride >= GPU_PARTICLE_RECORD_BYTES ? stride : 0;
}

uint gpuParticleStride(RWByteAddressBuffer buffer, int capacity) {
    return gpuParticleStrideOf(gpuRawBufferBytes(buffer), capacity);
}

uint gpuParticleViewStride(ByteAddressBuffer buffer, int capacity) {
    return gpuParticleStrideOf(gpuReadRawBufferBytes(buffer), capacity);
}

// Whether a 32-bit word at `offset` lies inside the buffer (the counter, an argument word).
bool gpuParticleWordFits(RWByteAddressBuffer buffer, int offset) {
    const uint bytes = gpuRawBufferBytes(buffer);
    return offset >= 0 && offset % 4 == 0 && uint(offset) + 4 <= bytes;
}

// An integer hash, and a number in [0, 1) from it.
uint gpuHash(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float gpuRandom(uint seed) {
    return float(gpuHash(seed) & 0xFFFFFFu) / 16777216.0;
}

int gpuPermute(int i) {
    return _permutation_table[i & 255];
}

// A direction spread over the sphere from two numbers in [0, 1).
float3 gpuSphereDirection(float u, float v) {
    const float z = 2.0 * u - 1.0;
    const float angle = 6.2831853 * v;
    const float r = sqrt(max(1.0 - z * z, 0.0));
    return float3(r * cos(angle), r * sin(angle), z);
}

// The lattice noise of the effect code: spacing 1/16, every index wrapped at 256, the corners
// hashed through the permutation and blended with the smooth weight (3 - 2t) t^2.
int gpuLatticeCorner(int3 cell) {
    return gpuPermute(cell.x + gpuPermute(cell.y + gpuPermute(cell.z)));
}

float3 gpuSmoothWeight(float3 t) {
    return (3.0 - 2.0 * t) * t * t;
}

float gpuValueNoise(float3 position) {
    const float3 scaled = position * 16.0;
    const int3 cell = int3(floor(scaled));
    const float3 w = gpuSmoothWeight(scaled - floor(scaled));
    float corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = _tableValueNoise[gpuLatticeCorner(cell + int3(i & 1, (i >> 1) & 1, i >> 2)) & 255];
    const float4 x = lerp(float4(corners[0], corners[2], corners[4], corners[6]),
                          float4(corners[1], corners[3], corners[5], corners[7]), w.x);
    const float2 y = lerp(x.xz, x.yw, w.y);
    return lerp(y.x, y.y, w.z);
}

float3 gpuVectorNoise(float3 position) {
    const float3 scaled = position * 16.0;
    const int3 cell = int3(floor(scaled));
    const float3 w = gpuSmoothWeight(scaled - floor(scaled));
    float3 sum = float3(0.0, 0.0, 0.0);
    for (int i = 0; i < 8; ++i) {
        const int3 corner = int3(i & 1, (i >> 1) & 1, i >> 2);
        const float3 weight = lerp(1.0 - w, w, float3(corner));
        sum += _tableVectorNoise[gpuLatticeCorner(cell + corner) & 255].xyz * weight.x * weight.y * weight.z;
    }
    return sum;
}

// The depth a depth texel holds, decoded with the weights of its format: formats 1, 3, 5 and 7
// keep the constant term last, 2, 4, 6 and 8 first. Formats 1 to 4 decode the reciprocal of the
// view depth, 5 to 8 the depth itself; the answer is the view depth (0 for an unknown format).
float gpuDecodeViewDepth(float4 texel, int format, float4 weights) {
    if (format < 1 || format > 8)
        return 0.0;
    const bool constantFirst = (format & 1) == 0;
    const float value = constantFirst ? weights.x + dot(texel.yzw, weights.yzw) : dot(texel.xyz, weights.xyz) + weights.w;
    if (format <= 4)
        return abs(value) > 1e-20 ? 1.0 / value : 0.0;
    return value;
}

// The depth texture's coordinates of a clip position: vDPort is x scale, x offset, y scale and
// y offset from the clip square to the texture.
float2 gpuDepthCoordinates(float2 clip, float4 port) {
    return float2(clip.x * port.x + port.y, clip.y * port.z + port.w);
}

#endif
