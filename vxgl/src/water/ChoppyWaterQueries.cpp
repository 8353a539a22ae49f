// Height and normal queries of the choppy water tile, answered from the last finished grid. The
// coarse queries interpolate on the undisplaced lattice; the exact ones walk to the displaced cell
// that really lies above the point and interpolate inside one of its two triangles.
#include "vxgl/water/ChoppyWaterTile.h"

#include "vxgl/collision/CollisionMath.h"
#include "vxgl/collision/CollisionRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vxgl {

namespace {

// Squared distance within which a point takes a corner's values, and the band in which a
// triangle's area counts as zero.
constexpr float kCornerSnap = 1.1920929e-5f;

struct LatticeCell {
    int32_t column;
    int32_t row;
    float tx;
    float tz;
};

// Reduces one coordinate onto the lattice: the cell index in [0, count) and the fraction.
void reduceAxis(float coordinate, uint32_t count, float size, int32_t& cell, float& fraction) {
    float f = float(count) * coordinate / size;
    if (!std::isfinite(f))
        f = 0.0f;
    const double whole = std::floor(double(f));
    fraction = float(double(f) - whole);
    int64_t index = int64_t(std::fmod(whole, double(count)));
    if (index < 0)
        index += count;
    else if (index >= int64_t(count))
        index -= count;
    cell = int32_t(index);
}

Vector4 vertexNormal(const ChoppyWaterVertex& v) {
    const float h1 = HalfToFloat(v.slopeX);
    const float h2 = HalfToFloat(v.slopeZ);
    return Vector4(h1, std::sqrt(std::max(0.0f, 1.0f - h1 * h1 - h2 * h2)), h2, 0.0f);
}

Vector4 normalised(const Vector4& v) {
    const float length = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    if (!(length > 0.0f))
        return Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    return Vector4(v.x() / length, v.y() / length, v.z() / length, 0.0f);
}

Vector4 blend(const Vector4& a, float wa, const Vector4& b, float wb) {
    return Vector4(a.x() * wa + b.x() * wb, a.y() * wa + b.y() * wb, a.z() * wa + b.z() * wb, 0.0f);
}

// z of (b − a) × (p − a) in the x-z plane.
float edgeSide(float ax, float az, float bx, float bz, float px, float pz) {
    return (bz - az) * (px - ax) - (bx - ax) * (pz - az);
}

// The cell step along one axis toward a point that lies beyond the cell's high side (+1), its low
// side (-1) or neither (0), with the distance beyond. In a folded cell the point lies beyond both
// sides: the step goes the way it lies further.
int32_t stepTowardPoint(float beyondHigh, float beyondLow, float* distance) {
    if (beyondHigh > 0.0f && beyondLow > 0.0f) {
        *distance = std::max(beyondHigh, beyondLow);
        return beyondHigh >= beyondLow ? 1 : -1;
    }
    if (beyondHigh > 0.0f) {
        *distance = beyondHigh;
        return 1;
    }
    if (beyondLow > 0.0f) {
        *distance = beyondLow;
        return -1;
    }
    *distance = 0.0f;
    return 0;
}

} // namespace

float CDX11ChoppyWaterTile::GetGridHeight(Vector4& point) const {
    LatticeCell cell{};
    reduceAxis(point.x(), m_resolutionX, m_sizeX, cell.column, cell.tx);
    reduceAxis(point.z(), m_resolutionZ, m_sizeZ, cell.row, cell.tz);
    const ChoppyWaterVertex* grid = GetFinishedGrid();
    const uint32_t width = GetGridWidth();
    const ChoppyWaterVertex& a = grid[uint64_t(cell.row + 1) * width + uint32_t(cell.column + 1)];
    const ChoppyWaterVertex& b = grid[uint64_t(cell.row + 2) * width + uint32_t(cell.column + 1)];
    const ChoppyWaterVertex& c = grid[uint64_t(cell.row + 1) * width + uint32_t(cell.column + 2)];
    const ChoppyWaterVertex& d = grid[uint64_t(cell.row + 2) * width + uint32_t(cell.column + 2)];
    const float y = ((1.0f - cell.tz) * a.y + cell.tz * b.y) * (1.0f - cell.tx) +
                    ((1.0f - cell.tz) * c.y + cell.tz * d.y) * cell.tx;
    point.y() = y;
    return y;
}

float CDX11ChoppyWaterTile::GetGridHeightAndNormal(Vector4& point, Vector4& normal) const {
    LatticeCell cell{};
    reduceAxis(point.x(), m_resolutionX, m_sizeX, cell.column, cell.tx);
    reduceAxis(point.z(), m_resolutionZ, m_sizeZ, cell.row, cell.tz);
    const ChoppyWaterVertex* grid = GetFinishedGrid();
    const uint32_t width = GetGridWidth();
    const ChoppyWaterVertex& a = grid[uint64_t(cell.row + 1) * width + uint32_t(cell.column + 1)];
    const ChoppyWaterVertex& b = grid[uint64_t(cell.row + 2) * width + uint32_t(cell.column + 1)];
    const ChoppyWaterVertex& c = grid[uint64_t(cell.row + 1) * width + uint32_t(cell.column + 2)];
    const ChoppyWaterVertex& d = grid[uint64_t(cell.row + 2) * width + uint32_t(cell.column + 2)];
    const float tx = cell.tx;
    const float tz = cell.tz;
    const float y = ((1.0f - tz) * a.y + tz * b.y) * (1.0f - tx) + ((1.0f - tz) * c.y + tz * d.y) * tx;
    const Vector4 left = normalised(blend(vertexNormal(a), 1.0f - tz, vertexNormal(b), tz));
    const Vector4 right = normalised(blend(vertexNormal(c), 1.0f - tz, vertexNormal(d), tz));
    normal = normalised(blend(left, 1.0f - tx, right, tx));
    point.y() = y;
    return y;
}

bool CDX11ChoppyWaterTile::GetSurfaceHeight(Vector4& point) const {
    Vector4 normal;
    return GetSurfaceHeightAndNormal(point, normal);
}

bool CDX11ChoppyWaterTile::GetSurfaceHeightAndNormal(Vector4& point, Vector4& normal) const {
    const int32_t X = int32_t(m_resolutionX);
    const int32_t Z = int32_t(m_resolutionZ);
    LatticeCell cell{};
    reduceAxis(point.x(), m_resolutionX, m_sizeX, cell.column, cell.tx);
    reduceAxis(point.z(), m_resolutionZ, m_sizeZ, cell.row, cell.tz);
    // The point in the grid's own frame, where data column k lies at k·sizeX/X − sizeX/2.
    float px = std::fmod(point.x(), m_sizeX);
    px = px >= 0.0f ? px - m_sizeX * 0.5f : px + m_sizeX * 0.5f;
    float pz = std::fmod(point.z(), m_sizeZ);
    pz = pz >= 0.0f ? pz - m_sizeZ * 0.5f : pz + m_sizeZ * 0.5f;
    if (!std::isfinite(px) || !std::isfinite(pz))
        return false;

    const ChoppyWaterVertex* grid = GetFinishedGrid();
    const uint32_t width = GetGridWidth();
    auto at = [grid, width](int32_t row, int32_t column) -> const ChoppyWaterVertex& {
        return grid[uint64_t(row) * width + uint32_t(column)];
    };
    int32_t c = cell.column;
    int32_t r = cell.row;
    int32_t previousX = 0;
    int32_t previousZ = 0;
    const int32_t maxSteps = std::max(X, Z);
    bool found = false;
    for (int32_t step = 0; step <= maxSteps; ++step) {
        const ChoppyWaterVertex& a = at(r + 1, c + 1);
        const ChoppyWaterVertex& b = at(r + 2, c + 1);
        const ChoppyWaterVertex& cc = at(r + 1, c + 2);
        const ChoppyWaterVertex& d = at(r + 2, c + 2);
        // On an unfolded surface a point inside the quad a → c' → d → b lies on the negative side
        // of every edge: each distance is positive beyond its edge.
        auto beyond = [px, pz](const ChoppyWaterVertex& p, const ChoppyWaterVertex& q) {
            const float length = std::hypot(q.x - p.x, q.z - p.z);
            const float side = edgeSide(p.x, p.z, q.x, q.z, px, pz);
            return length > 0.0f ? side / length : side;
        };
        const float lowZ = beyond(a, cc);  // the −z edge
        const float highX = beyond(cc, d); // the +x edge
        const float highZ = beyond(d, b);  // the +z edge
        const float lowX = beyond(b, a);   // the −x edge
        if (lowZ <= 0.0f && highX <= 0.0f && highZ <= 0.0f && lowX <= 0.0f) {
            found = true;
            break;
        }
        if (step == maxSteps)
            break;
        float distanceX = 0.0f;
        float distanceZ = 0.0f;
        int32_t sx = stepTowardPoint(highX, lowX, &distanceX);
        int32_t sz = stepTowardPoint(highZ, lowZ, &distanceZ);
        if (sx != 0 && sz != 0 && sx == -previousX && sz == -previousZ) {
            // Undoing the previous step in both axes would oscillate: take the clearer axis only.
            if (distanceX >= distanceZ)
                sz = 0;
            else
                sx = 0;
        }
        previousX = sx;
        previousZ = sz;
        c += sx;
        r += sz;
        if (c < 0) {
            c += X;
            px += m_sizeX;
        } else if (c >= X) {
            c -= X;
            px -= m_sizeX;
        }
        if (r < 0) {
            r += Z;
            pz += m_sizeZ;
        } else if (r >= Z) {
            r -= Z;
            pz -= m_sizeZ;
        }
    }
    if (!found)
        return false;

    const ChoppyWaterVertex* corners[4] = {&at(r + 1, c + 1), &at(r + 2, c + 1), &at(r + 1, c + 2),
                                           &at(r + 2, c + 2)};
    // Split along the diagonal c'–b: (a, b, c') and (d, c', b).
    static constexpr int kTriangles[2][3] = {{0, 1, 2}, {3, 2, 1}};
    const CollVector probe(px, 0.0f, pz, 1.0f);
    for (const auto& triangle : kTriangles) {
        S_COLL_TRIANGLE t{};
        for (int k = 0; k < 3; ++k) {
            const ChoppyWaterVertex& v = *corners[triangle[k]];
            t.vertex[k] = CollVector(v.x, v.y, v.z, 1.0f);
        }
        computeTrianglePlane(t);
        if (!isPointInTriangleVertical(t, probe))
            continue;
        float weights[3] = {0.0f, 0.0f, 0.0f};
        bool snapped = false;
        for (int k = 0; k < 3 && !snapped; ++k) {
            const ChoppyWaterVertex& v = *corners[triangle[k]];
            const float dx = px - v.x;
            const float dz = pz - v.z;
            if (dx * dx + v.y * v.y + dz * dz <= kCornerSnap) {
                weights[k] = 1.0f;
                snapped = true;
            }
        }
        if (!snapped) {
            float total = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const ChoppyWaterVertex& p = *corners[triangle[(k + 1) % 3]];
                const ChoppyWaterVertex& q = *corners[triangle[(k + 2) % 3]];
                weights[k] = edgeSide(p.x, p.z, q.x, q.z, px, pz);
                total += weights[k];
            }
            if (std::fabs(total) > kCornerSnap) {
                for (float& w : weights)
                    w /= total;
            } else {
                // A degenerate triangle: follow the projection on its longest edge.
                int longest = -1;
                float longestLength = kCornerSnap;
                for (int k = 0; k < 3; ++k) {
                    const ChoppyWaterVertex& p = *corners[triangle[k]];
                    const ChoppyWaterVertex& q = *corners[triangle[(k + 1) % 3]];
                    const float length = (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z);
                    if (length > longestLength) {
                        longestLength = length;
                        longest = k;
                    }
                }
                if (longest < 0) {
                    weights[0] = weights[1] = weights[2] = 1.0f / 3.0f;
                } else {
                    const ChoppyWaterVertex& p = *corners[triangle[longest]];
                    const ChoppyWaterVertex& q = *corners[triangle[(longest + 1) % 3]];
                    const float s =
                        std::clamp(((px - p.x) * (q.x - p.x) + (pz - p.z) * (q.z - p.z)) / longestLength, 0.0f, 1.0f);
                    weights[0] = weights[1] = weights[2] = 0.0f;
                    weights[longest] = 1.0f - s;
                    weights[(longest + 1) % 3] = s;
                }
            }
        }
        float y = 0.0f;
        Vector4 sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (int k = 0; k < 3; ++k) {
            const ChoppyWaterVertex& v = *corners[triangle[k]];
            y += weights[k] * v.y;
            sum = blend(sum, 1.0f, vertexNormal(v), weights[k]);
        }
        normal = normalised(sum);
        point.y() = y;
        return true;
    }
    return false;
}

} // namespace vxgl
