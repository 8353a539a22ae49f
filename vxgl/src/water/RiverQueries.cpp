// The river's geometry and water-height queries: spline points and tangents, banks, the segment
// under a point, the mapping of a point to (along, height, across) river coordinates, and the wave
// tile sampled there.
#include "vxgl/water/River.h"

#include <algorithm>
#include <cmath>

namespace vxgl {

namespace {

// Turns a world position into a place on the river and reads the water there. findSegment picks a
// likely spline segment, mapToRiver refines that into river coordinates by iteration, and
// sampleWater looks the result up on the wave tile and adds the river's own height. The public
// height queries are thin wrappers that choose flat or displaced sampling, with or without a
// normal, over the whole object or one river's range of points. The queries change no river state,
// but they overwrite the y of the point passed in, and set it to 0 on a miss.
constexpr float kRiverTinyLength = 1.1920929e-5f;
constexpr uint32_t kRiverNoSegment = 0xFFFFFFFFu;
constexpr int kRiverMapIterations = 30;
constexpr float kRiverMapDamping = 0.9f;
constexpr float kRiverMapTolerance = 0.01f;
// How far a segment test reaches from the centre line: two thirds of the full width.
constexpr float kRiverReachDivisor = 1.5f;

// Directions carry w = 0 and riverPoint's positions w = 1.
Vector4 riverVec(const float* v) { return Vector4(v[0], v[1], v[2], 0.0f); }

float riverDot3(const Vector4& a, const Vector4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float riverHorizontalDistance(const Vector4& a, const Vector4& b) {
    const float dx = a[0] - b[0];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

Vector4 riverPoint(const S_FLOAT_VECTOR4& p) { return Vector4(p.x(), p.y(), p.z(), 1.0f); }

Vector4 riverSub(const Vector4& a, const Vector4& b) { return Vector4(a[0] - b[0], a[1] - b[1], a[2] - b[2], 0.0f); }

// A zero vector stays zero instead of becoming NaN, so dot products and offsets built from it are
// simply 0.
Vector4 riverNormalised(const Vector4& v) {
    const float length = std::sqrt(riverDot3(v, v));
    return length > 0.0f ? Vector4(v[0] / length, v[1] / length, v[2] / length, 0.0f) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

// ---- spline geometry ----

Vector4 CRiver::getSplinePosition(uint32_t segment, float t) const {
    if (segment >= m_pointCount)
        return Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    // Evaluates the segment's cubic k3·t³ + k2·t² + k1·t + k0 by nested multiplication. At t = 0
    // that leaves k0, the segment's start.
    t = std::clamp(t, 0.0f, 1.0f);
    const float* k3 = getK3(segment);
    const float* k2 = getK2(segment);
    const float* k1 = getK1(segment);
    const float* k0 = getK0(segment);
    Vector4 out(0.0f, 0.0f, 0.0f, 1.0f);
    for (int a = 0; a < 3; ++a)
        out[a] = ((k3[a] * t + k2[a]) * t + k1[a]) * t + k0[a];
    return out;
}

// The derivative of the cubic in getSplinePosition, not normalised: its length is the speed along
// the curve per unit of t. Callers that need a direction must normalise it.
Vector4 CRiver::getSplineTangent(uint32_t segment, float t) const {
    if (segment >= m_pointCount)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    t = std::clamp(t, 0.0f, 1.0f);
    if (t == 0.0f)
        return riverVec(getK1(segment));
    const float* k3 = getK3(segment);
    const float* k2 = getK2(segment);
    const float* k1 = getK1(segment);
    Vector4 out(0.0f, 0.0f, 0.0f, 0.0f);
    for (int a = 0; a < 3; ++a)
        out[a] = 3.0f * k3[a] * t * t + 2.0f * k2[a] * t + k1[a];
    return out;
}

// The side argument scales the offset from the centre line: 1 and -1 give the two banks and 0 the
// centre. The return value repeats the y written to out, and a segment without an end point gives
// the origin and 0.
float CRiver::getBankPosition(Vector4& out, uint32_t segment, float t, float side) const {
    if (segment + 1 >= m_pointCount) {
        out = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    const Vector4 centre = getSplinePosition(segment, t);
    const Vector4 tangent = getSplineTangent(segment, t);
    // The tangent turned a quarter in the horizontal plane, so a river running along +x has its
    // positive side towards +z. Both banks keep the centre's height. mapToRiver uses the same sign
    // for its across value.
    const Vector4 across = riverNormalised(Vector4(-tangent[2], 0.0f, tangent[0], 0.0f));
    // The w of a spline point is the full width there. Widths 4 and 8 at t = 0.5 with side 1 give
    // 6 * 0.5 = 3.
    const float halfWidth = (m_points[segment].w() * (1.0f - t) + m_points[segment + 1].w() * t) * 0.5f * side;
    out = Vector4(centre[0] + across[0] * halfWidth, centre[1], centre[2] + across[2] * halfWidth, 1.0f);
    return out[1];
}

bool CRiver::getPointDirection(Vector4& out, uint32_t pointIndex) const {
    if (pointIndex >= m_pointCount)
        return false;
    if (pointIndex + 1 < m_pointCount) {
        out = riverNormalised(riverVec(getK1(pointIndex)));
        return true;
    }
    // The last point starts no segment, so its direction is the end tangent of the one before it.
    // A lone point has neither, and out is left untouched.
    if (pointIndex == 0)
        return false;
    out = riverNormalised(getSplineTangent(pointIndex - 1, 1.0f));
    return true;
}

// ---- the segment under a point ----

uint32_t CRiver::findSegment(const Vector4& position, bool ranged, uint32_t first, uint32_t count) const {
    uint32_t begin = 0;
    uint32_t end = m_pointCount;
    if (ranged) {
        begin = first;
        end = std::min(m_pointCount, first + count);
    }
    uint32_t candidate = kRiverNoSegment;
    uint32_t riverEnd = 0;
    uint32_t river = 0;
    for (uint32_t b = begin; b + 1 < end; ++b) {
        // The last point of a river and the first of the next are not a segment.
        if (m_multipleRivers) {
            // riverEnd is one past the last point of the river holding b. With rivers of 3 and 4
            // points it is 3 at b = 2, so the pair 2 and 3 is skipped, and it moves to 7 at b = 3.
            // The loop form also passes over whole rivers when a range begins further on.
            while (river < m_riverCount && b >= riverEnd)
                riverEnd += m_riverPointCounts[river++];
            if (b + 1 >= riverEnd)
                continue;
        }
        const Vector4 start = riverPoint(m_points[b]);
        const Vector4 finish = riverPoint(m_points[b + 1]);
        // A width of 6 gives a reach of 4, one unit beyond the bank at 3.
        const float reach = m_points[b].w() / kRiverReachDivisor;
        const Vector4 fromStart = riverSub(position, start);
        const Vector4 k1 = riverVec(getK1(b));
        // Accepts a position near the start and not behind it, or near the middle of the curve.
        // The tests below add one near the end and not past it, then one near a curve point
        // estimated from the chord.
        bool inside = (riverHorizontalDistance(position, start) <= reach && riverDot3(fromStart, k1) >= 0.0f) ||
                      riverHorizontalDistance(position, getSplinePosition(b, 0.5f)) <= reach;
        if (!inside && riverHorizontalDistance(position, finish) <= reach) {
            const Vector4 endTangent = getSplineTangent(b, 1.0f);
            inside = riverDot3(riverSub(position, finish), endTangent) <= 0.0f;
        }
        if (!inside) {
            const Vector4 chord = riverSub(finish, start);
            const float chordLength = riverDot3(chord, chord);
            if (chordLength > 0.0f) {
                // q is the fraction of the chord at which the position projects; the check above
                // keeps coincident points from dividing by zero.
                const float q = riverDot3(fromStart, chord) / chordLength;
                if (q >= 0.05f && q <= 0.95f) {
                    const Vector4 on = getSplinePosition(b, 0.8f * q);
                    inside = riverHorizontalDistance(position, on) <= reach &&
                             riverDot3(riverSub(position, on), getSplineTangent(b, 0.8f * q)) >= 0.0f;
                }
            }
        }
        if (!inside)
            continue;
        if (candidate == kRiverNoSegment) {
            candidate = b;
            continue;
        }
        // Two segments can both claim a position, for instance around a shared point. The later
        // one wins if the position lies behind the candidate's start, or if it is ahead of both
        // starts and closer along to the later one. Distances of 5 and 1 therefore pick the later
        // segment.
        const Vector4 aDirection = riverNormalised(riverVec(getK1(candidate)));
        const Vector4 bDirection = riverNormalised(k1);
        const float alongA = riverDot3(aDirection, riverSub(position, riverPoint(m_points[candidate])));
        const float alongB = riverDot3(bDirection, fromStart);
        if (alongA < 0.0f || (alongB >= 0.0f && alongA > alongB))
            candidate = b;
    }
    return candidate;
}

// On success out holds the fraction along the segment, the centre line's height and the across
// value, which is 0 in the middle and ±1 at the banks. On failure neither out nor segment is
// written.
bool CRiver::mapToRiver(Vector4& out, const Vector4& position, bool ranged, uint32_t first, uint32_t count,
                        uint32_t* segment) const {
    uint32_t i = findSegment(position, ranged, first, count);
    if (i == kRiverNoSegment)
        return false;
    // The segments the iteration may walk to: those of the range, or of the river holding i.
    uint32_t lowest = 0;
    uint32_t highest = m_pointCount >= 2 ? m_pointCount - 2 : 0;
    if (ranged) {
        lowest = first;
        // A segment was found, so the range holds at least two points and the subtraction cannot
        // wrap below zero. The same holds for the river's count below.
        highest = std::min(m_pointCount, first + count) - 2;
    } else if (m_multipleRivers) {
        uint32_t riverFirst = 0;
        for (uint32_t r = 0; r < m_riverCount; ++r) {
            const uint32_t riverCount = m_riverPointCounts[r];
            if (i < riverFirst + riverCount) {
                lowest = riverFirst;
                highest = riverFirst + riverCount - 2;
                break;
            }
            riverFirst += riverCount;
        }
    }

    const Vector4 start = riverPoint(m_points[i]);
    const Vector4 finish = riverPoint(m_points[i + 1]);
    const float cx = finish[0] - start[0];
    const float cz = finish[2] - start[2];
    // A segment with no horizontal extent has no direction to project on, and h would be too small
    // to divide by.
    if (std::fabs(cx) < kRiverTinyLength && std::fabs(cz) < kRiverTinyLength)
        return false;
    const float h = std::sqrt(cx * cx + cz * cz);
    const Vector4 fromStart = riverSub(position, start);
    // First guess from the straight chord: o is the distance along it and e the signed distance to
    // its side.
    float o = (fromStart[0] * cx + fromStart[2] * cz) / h;
    float e = (fromStart[2] * cx - fromStart[0] * cz) / h;
    // Near the start the curve may leave at an angle to the chord, so the guess is taken again
    // from the start tangent.
    if (o / h < 0.1f) {
        const Vector4 tangent = riverVec(getK1(i));
        const float length = std::sqrt(riverDot3(tangent, tangent));
        if (length < kRiverTinyLength)
            return false;
        const float tx = tangent[0] / length;
        const float tz = tangent[2] / length;
        o = std::max(0.0f, fromStart[0] * tx + fromStart[2] * tz);
        e = fromStart[2] * tx - fromStart[0] * tz;
    }
    if (o / h > 0.9f) {
        const Vector4 fromEnd = riverSub(position, finish);
        if (std::sqrt(riverDot3(fromEnd, fromEnd)) <= kLengthEpsilon) {
            o = h;
            e = 0.0f;
        } else {
            const Vector4 tangent = riverNormalised(getSplineTangent(i, 1.0f));
            const float beyond = fromEnd[0] * tangent[0] + fromEnd[2] * tangent[2];
            e = fromEnd[2] * tangent[0] - fromEnd[0] * tangent[2];
            o = beyond <= 0.0f ? 0.0f : std::max(0.0f, beyond + h);
        }
    }
    auto halfWidth = [this](uint32_t s, float t) {
        const float u = std::clamp(t, 0.0f, 1.0f);
        return (m_points[s].w() * (1.0f - u) + m_points[s + 1].w() * u) * 0.5f;
    };
    float along = std::clamp(o / h, 0.0f, 1.0f);
    if (!(halfWidth(i, along) > 0.0f))
        return false;
    // Converts the sideways distance to half widths, the unit of the final across value. The check
    // above rules out a zero width.
    float across = e / halfWidth(i, along);
    float du = 0.0f;
    float dv = 0.0f;
    // Each pass places a point at the current (along, across), measures how far it misses the
    // position, and corrects by 0.9 of that miss. On a straight, evenly spaced segment as long as
    // m_tileSizeX, an along error of 0.5 becomes 0.05, then 0.005. All passes are run; there is no
    // early exit.
    for (int iteration = 0; iteration < kRiverMapIterations; ++iteration) {
        const Vector4 tangent = getSplineTangent(i, along);
        const float tLength = std::sqrt(tangent[0] * tangent[0] + tangent[2] * tangent[2]);
        if (!(tLength > 0.0f))
            return false;
        const float tx = tangent[0] / tLength;
        const float tz = tangent[2] / tLength;
        const Vector4 centre = getSplinePosition(i, along);
        const float side = halfWidth(i, along) * across;
        const float ex = centre[0] - tz * side - position[0];
        const float ez = centre[2] + tx * side - position[2];
        // The miss is split into parts along and across the tangent, each divided by the tile's
        // size in that direction.
        du = (ex * tx + ez * tz) / m_tileSizeX;
        dv = (-ex * tz + ez * tx) / m_tileSizeZ;
        along -= kRiverMapDamping * du;
        // The 0.1 margin lets a correction overshoot slightly without leaving the segment.
        // Stepping back enters the previous segment at its end, stepping forward enters the next
        // at its start, and lowest and highest keep the walk within one river or range.
        if (along < -0.1f && i > lowest) {
            --i;
            along = 1.0f;
        }
        if (along > 1.1f && i < highest) {
            ++i;
            along = 0.0f;
        }
        across -= kRiverMapDamping * dv;
        // The last pass is left unclamped so that the tests below can see an overrun. Clamped, an
        // along of -0.02 at the river's first segment would become 0 and be accepted.
        if (iteration + 1 < kRiverMapIterations) {
            along = std::clamp(along, 0.0f, 1.0f);
            across = std::clamp(across, -1.0f, 1.0f);
        }
    }
    // Rejects a last correction that was still large, a position on or beyond a bank, and one past
    // either end. Between inner segments a slight overrun of along is accepted.
    if (std::fabs(du) > kRiverMapTolerance || std::fabs(dv) > kRiverMapTolerance || !(std::fabs(across) < 1.0f) ||
        (i == lowest && along < 0.0f) || (i == highest && along > 1.0f))
        return false;
    out = Vector4(along, getSplinePosition(i, along)[1], across, 0.0f);
    if (segment != nullptr)
        *segment = i;
    return true;
}

// ---- water heights ----

bool CRiver::sampleWater(Vector4& point, Vector4* normal, bool displaced, bool ranged, uint32_t first, uint32_t count,
                         float* height) const {
    Vector4 mapped;
    if (m_tile == nullptr || !mapToRiver(mapped, point, ranged, first, count)) {
        point[1] = 0.0f;
        *height = 0.0f;
        return false;
    }
    // One segment covers the tile's full x size, and across -1..1 becomes 0..m_tileSizeZ. With a z
    // size of 8, an across of 0.5 lands at 1.5 * 0.5 * 8 = 6.
    Vector4 onTile(mapped[0] * m_tileSizeX, 0.0f, (mapped[2] + 1.0f) * 0.5f * m_tileSizeZ, 1.0f);
    Vector4 unused;
    Vector4& n = normal != nullptr ? *normal : unused;
    bool sampled = true;
    if (displaced)
        sampled = normal != nullptr ? m_tile->GetSurfaceHeightAndNormal(onTile, n) : m_tile->GetSurfaceHeight(onTile);
    else if (normal != nullptr)
        m_tile->GetGridHeightAndNormal(onTile, n);
    else
        m_tile->GetGridHeight(onTile);
    // Only the displaced lookups can report failure; the grid lookups leave sampled true.
    if (!sampled) {
        point[1] = 0.0f;
        *height = 0.0f;
        return false;
    }
    *height = onTile[1] + mapped[1] + getWaterLevel();
    point[1] = *height;
    return true;
}

// A result of 0 can mean a miss as well as a height of 0. GetHeightExact reports success
// separately.
float CRiver::GetHeight(Vector4& point) {
    float height = 0.0f;
    sampleWater(point, nullptr, false, false, 0, 0, &height);
    return height;
}

float CRiver::GetHeightAndNormal(Vector4& point, Vector4& normal) {
    float height = 0.0f;
    sampleWater(point, &normal, false, false, 0, 0, &height);
    return height;
}

bool CRiver::GetHeightExact(Vector4& point) {
    float height = 0.0f;
    return sampleWater(point, nullptr, true, false, 0, 0, &height);
}

bool CRiver::GetHeightAndNormalExact(Vector4& point, Vector4& normal) {
    float height = 0.0f;
    return sampleWater(point, &normal, true, false, 0, 0, &height);
}

// Returns the bound with the larger magnitude, sign included: bounds of 0.5 and -0.8 give -0.8. A
// tie gives the upper bound.
float CRiver::GetLargestOffset() {
    const float highest = m_waveBounds.max[1];
    const float lowest = m_waveBounds.min[1];
    return std::fabs(highest) >= std::fabs(lowest) ? highest : lowest;
}

// Only this river's points are searched, so where rivers lie close together a neighbour cannot
// answer in its place.
float CRiver::getWaterHeightOf(Vector4& point, uint32_t river) {
    float height = 0.0f;
    if (river < m_riverCount)
        sampleWater(point, nullptr, false, true, getRiverFirstPoint(river), getRiverPointCount(river), &height);
    else
        point[1] = 0.0f;
    return height;
}

float CRiver::getWaterHeightAndNormalOf(Vector4& point, Vector4& normal, uint32_t river) {
    float height = 0.0f;
    if (river < m_riverCount)
        sampleWater(point, &normal, false, true, getRiverFirstPoint(river), getRiverPointCount(river), &height);
    else
        point[1] = 0.0f;
    return height;
}

// The return value is a found flag, 1 or 0, and the height itself is left in point[1]. Rivers are
// tried in index order and the first non-zero height ends the search.
float CRiver::getWaterHeightAll(Vector4& point) {
    for (uint32_t river = 0; river < m_riverCount; ++river)
        if (getWaterHeightOf(point, river) != 0.0f)
            return 1.0f;
    point[1] = 0.0f;
    return 0.0f;
}

float CRiver::getWaterHeightAndNormalAll(Vector4& point, Vector4& normal) {
    for (uint32_t river = 0; river < m_riverCount; ++river)
        if (getWaterHeightAndNormalOf(point, normal, river) != 0.0f)
            return 1.0f;
    point[1] = 0.0f;
    return 0.0f;
}

bool CRiver::getDisplacedWaterHeightOf(Vector4& point, uint32_t river) {
    float height = 0.0f;
    if (river >= m_riverCount) {
        point[1] = 0.0f;
        return false;
    }
    return sampleWater(point, nullptr, true, true, getRiverFirstPoint(river), getRiverPointCount(river), &height);
}

// The normal is meaningful only when this returns true, since a position off the river fails
// before the tile is asked.
bool CRiver::getDisplacedWaterHeightAndNormalOf(Vector4& point, Vector4& normal, uint32_t river) {
    float height = 0.0f;
    if (river >= m_riverCount) {
        point[1] = 0.0f;
        return false;
    }
    return sampleWater(point, &normal, true, true, getRiverFirstPoint(river), getRiverPointCount(river), &height);
}

// Success comes from the boolean result, so a height of exactly 0 still counts as found here,
// unlike in getWaterHeightAll.
bool CRiver::getDisplacedWaterHeightAll(Vector4& point) {
    for (uint32_t river = 0; river < m_riverCount; ++river)
        if (getDisplacedWaterHeightOf(point, river))
            return true;
    return false;
}

bool CRiver::getDisplacedWaterHeightAndNormalAll(Vector4& point, Vector4& normal) {
    for (uint32_t river = 0; river < m_riverCount; ++river)
        if (getDisplacedWaterHeightAndNormalOf(point, normal, river))
            return true;
    // Each failed try has already set point[1] to 0, so no reset is needed; with no rivers the
    // point stays as it was.
    return false;
}

} // namespace vxgl
