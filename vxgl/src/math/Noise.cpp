// Gradient noise and octave sums over a permutation table.
#include "vxgl/math/Noise.h"

#include <bit>
#include <cmath>

#include "vxgl/math/FixedPermutation.h"

namespace vxgl {
namespace {

constexpr NoisePermutation makeDefaultTable() {
    NoisePermutation table{};
    initNoisePermutation(&table);
    return table;
}

// Built at compile time, so noise used during static initialisation already sees it.
constexpr NoisePermutation kDefaultTable = makeDefaultTable();

constexpr NoisePermutation makeFixedTable() {
    NoisePermutation table{};
    for (int i = 0; i < 256; ++i)
        table.p[i] = uint8_t(kFixedPermutation[i]);
    return table;
}

constexpr NoisePermutation kFixedTable = makeFixedTable();

// Flips the sign bit when flip is set (exactly what negation does, also for 0 and NaN).
inline float signFlip(float v, bool flip) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(v) ^ (flip ? 0x80000000u : 0u));
}

// The lattice cell of a coordinate, wrapped to 0..255, and the offset inside the cell. Only the
// low eight bits of the cell matter, so large coordinates never go through an int conversion
// that could overflow.
struct Cell {
    int index;
    float offset;
};

inline Cell cellOf(float v) {
    float floorV = std::floor(v);
    int index = 0;
    if (floorV > -9.0e18f && floorV < 9.0e18f)
        index = int(int64_t(floorV) & 255);
    return {index, v - floorV};
}

} // namespace

const NoisePermutation& defaultNoisePermutation() { return kDefaultTable; }

float noiseGrad3(int hash, float x, float y, float z) {
    int h = hash % 12;
    float u = h < 8 ? x : y;
    float v = h < 4 ? y : z;
    return signFlip(u, (h & 1) != 0) + signFlip(v, (h & 2) != 0);
}

float noiseGrad4(int hash, float x, float y, float z, float w) {
    int h = hash & 31;
    float u = h < 24 ? x : y;
    float v = h < 12 ? y : z;
    float s = h < 8 ? z : w;
    return signFlip(u, (h & 1) != 0) + signFlip(v, (h & 2) != 0) + signFlip(s, (h & 4) != 0);
}

float noise3(const NoisePermutation& table, float x, float y, float z) {
    auto p = [&table](int i) { return int(table.p[i & 255]); };
    Cell cx = cellOf(x), cy = cellOf(y), cz = cellOf(z);
    x = cx.offset;
    y = cy.offset;
    z = cz.offset;
    float fx = noiseFade(x), fy = noiseFade(y), fz = noiseFade(z);
    int a = p(cx.index) + cy.index;
    int aa = p(a) + cz.index;
    int ab = p(a + 1) + cz.index;
    int b = p(cx.index + 1) + cy.index;
    int ba = p(b) + cz.index;
    int bb = p(b + 1) + cz.index;
    float zLow = noiseLerp(fy, noiseLerp(fx, noiseGrad3(p(aa), x, y, z), noiseGrad3(p(ba), x - 1, y, z)),
                           noiseLerp(fx, noiseGrad3(p(ab), x, y - 1, z), noiseGrad3(p(bb), x - 1, y - 1, z)));
    float zHigh = noiseLerp(fy, noiseLerp(fx, noiseGrad3(p(aa + 1), x, y, z - 1), noiseGrad3(p(ba + 1), x - 1, y, z - 1)),
                          noiseLerp(fx, noiseGrad3(p(ab + 1), x, y - 1, z - 1),
                                    noiseGrad3(p(bb + 1), x - 1, y - 1, z - 1)));
    return noiseLerp(fz, zLow, zHigh);
}

float gradientNoise3(float x, float y, float z) { return noise3(kFixedTable, x, y, z); }

float noise4(const NoisePermutation& table, float x, float y, float z, float w) {
    auto p = [&table](int i) { return int(table.p[i & 255]); };
    Cell cx = cellOf(x), cy = cellOf(y), cz = cellOf(z), cw = cellOf(w);
    x = cx.offset;
    y = cy.offset;
    z = cz.offset;
    w = cw.offset;
    float fx = noiseFade(x), fy = noiseFade(y), fz = noiseFade(z), fw = noiseFade(w);
    int a = p(cx.index) + cy.index;
    int b = p(cx.index + 1) + cy.index;
    // Hash of each (x, y, z) corner, indexed by bits x | y << 1 | z << 2.
    int zHash[8];
    {
        int aa = p(a) + cz.index, ab = p(a + 1) + cz.index;
        int ba = p(b) + cz.index, bb = p(b + 1) + cz.index;
        int yz[4] = {aa, ab, ba, bb}; // [x * 2 + y]
        for (int corner = 0; corner < 8; ++corner) {
            int cxBit = corner & 1, cyBit = (corner >> 1) & 1, czBit = (corner >> 2) & 1;
            zHash[corner] = p(yz[cxBit * 2 + cyBit] + czBit) + cw.index;
        }
    }
    // Interpolate the w = 0 and w = 1 hypercube faces along x, y, z, then along w.
    float face[2];
    for (int wBit = 0; wBit < 2; ++wBit) {
        float g[8];
        for (int corner = 0; corner < 8; ++corner) {
            float ox = x - float(corner & 1), oy = y - float((corner >> 1) & 1), oz = z - float((corner >> 2) & 1);
            g[corner] = noiseGrad4(p(zHash[corner] + wBit), ox, oy, oz, w - float(wBit));
        }
        float y0z0 = noiseLerp(fx, g[0], g[1]);
        float y1z0 = noiseLerp(fx, g[2], g[3]);
        float y0z1 = noiseLerp(fx, g[4], g[5]);
        float y1z1 = noiseLerp(fx, g[6], g[7]);
        face[wBit] = noiseLerp(fz, noiseLerp(fy, y0z0, y1z0), noiseLerp(fy, y0z1, y1z1));
    }
    return noiseLerp(fw, face[0], face[1]);
}

float fractalNoise3(const NoisePermutation& table, float x, float y, float z, int octaves, float persistence) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += noise3(table, x, y, z) * amplitude;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
        amplitude *= persistence;
    }
    return sum;
}

float fractalNoise4(const NoisePermutation& table, float x, float y, float z, float w, int octaves,
                    float persistence) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += noise4(table, x, y, z, w) * amplitude;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
        w *= 2.0f;
        amplitude *= persistence;
    }
    return sum;
}

} // namespace vxgl
