// Pan, gain, rate and polyline placement math of the sound requests.
#include "data/sound/SoundPlacement.h"

#include <cmath>

namespace SoundUtil {

namespace {

// Pure math for the sound requests, with no state kept between calls. One part maps pan, distance
// and rate factors to the values the requests need. The other places a sound on a set of line
// segments: offsetFromSegment solves a single segment, nearestOffset picks the closest one, and
// blendTowardLines mixes all of them for placeOnLines. Distances are compared as squares, and -1
// stands for having no segment at all.
constexpr float kPanScale = 128.0f;
constexpr float kRateNumerator = 16000.0f;
constexpr float kRateMinDivisor = 0.67f;
// 16000 / 0.67 truncated: the largest rate the formula answers.
constexpr int32_t kRateMax = 23880;

float dot3(const Vector4& a, const Vector4& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }

Vector4 sub4(const Vector4& a, const Vector4& b) {
    return Vector4(a.x() - b.x(), a.y() - b.y(), a.z() - b.z(), a.w() - b.w());
}

// Offset S from the nearest point of segment (a, b) to p, so that p - S is that nearest point.
Vector4 offsetFromSegment(const Vector4& p, const Vector4& a, const Vector4& b) {
    const Vector4 d = sub4(b, a);
    const float len2 = dot3(d, d);
    const Vector4 v = sub4(p, a);
    // Both ends coincide, so the segment is a point; returning here also avoids the division by
    // zero below.
    if (len2 == 0.0f)
        return v;
    // The share of the way from a to b at which p projects. With a at the origin, b at (10, 0, 0)
    // and p at (4, 3, 0) it is 40 / 100 = 0.4, and the offset becomes (0, 3, 0).
    const float t = dot3(d, v) / len2;
    if (t <= 0.0f)
        return v;
    if (t >= 1.0f)
        return sub4(p, b);
    return Vector4(v.x() - t * d.x(), v.y() - t * d.y(), v.z() - t * d.z(), v.w() - t * d.w());
}

// Smallest squared distance over the segments (later ones win only when strictly nearer) and the
// offset of that segment; -1 when there is none.
float nearestOffset(Vector4& offset, const Vector4& p, const Vector4* points, const LineSegment* segments,
                    int32_t count) {
    // A squared distance cannot be negative, so -1 marks that nothing has been found and lets the
    // first segment in.
    float best = -1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const Vector4 s = offsetFromSegment(p, points[segments[i][0]], points[segments[i][1]]);
        const float d2 = dot3(s, s);
        if (best < 0.0f || d2 < best) {
            best = d2;
            offset = s;
        }
    }
    return best;
}

} // namespace

// Maps 0..128 to -1..1 with the centre at 64, and clamps what lies outside.
float panToUnit(float pan) {
    if (pan < 0.0f)
        return -1.0f;
    if (pan > kPanScale)
        return 1.0f;
    return (pan / kPanScale - 0.5f) * 2.0f;
}

// Full gain up to the near distance, then falling, and constant past the far one. With near 10,
// far 50 and rolloff 1, distance 20 gives 10 / 20 = 0.5 and anything from 50 on gives 0.2.
float distanceGain(float distance, float nearDistance, float farDistance, float rolloff) {
    if (rolloff <= 0.0f || distance < nearDistance)
        return 1.0f;
    const float clamped = distance > farDistance ? farDistance : distance;
    return nearDistance / (nearDistance + rolloff * (clamped - nearDistance));
}

int32_t rateFromFactors(float a, float b, float c) {
    if (b <= 0.0f)
        return 0;
    // With b = 1 and a * c = 2 the bracket is zero, v is 2 and the rate is 8000.
    const float v = 2.0f + 0.3f * b * (a * c - 2.0f);
    // Written as a negated comparison so that a NaN also ends here instead of reaching the integer
    // conversion.
    if (!(v > kRateMinDivisor))
        return kRateMax;
    const int32_t rate = static_cast<int32_t>(kRateNumerator / v);
    // A quotient below 1 truncates to 0 and is raised to 1, which keeps 0 for the case of b not
    // above zero.
    return rate == 0 ? 1 : rate;
}

float nearestDistanceToLines(const Vector4& point, const Vector4* points, const LineSegment* segments,
                             int32_t count) {
    Vector4 offset(0.0f, 0.0f, 0.0f, 0.0f);
    return std::sqrt(nearestOffset(offset, point, points, segments, count));
}

float nearestPointOnLines(Vector4& out, const Vector4& point, const Vector4* points, const LineSegment* segments,
                          int32_t count) {
    Vector4 offset(0.0f, 0.0f, 0.0f, 0.0f);
    const float best = nearestOffset(offset, point, points, segments, count);
    // The offset points from the line to the point, so subtracting it gives the nearest point.
    // Without a segment, out is left as it was.
    if (best >= 0.0f)
        out = Vector4(point.x() - offset.x(), point.y() - offset.y(), point.z() - offset.z(), 1.0f);
    return std::sqrt(best);
}

float blendTowardLines(Vector4& accumulator, const Vector4& point, const Vector4* points,
                       const LineSegment* segments, int32_t count) {
    float result = -1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const Vector4 s = offsetFromSegment(point, points[segments[i][0]], points[segments[i][1]]);
        const float d2 = dot3(s, s);
        // Near segments pull harder; the added 1 keeps the weight finite when the point lies on
        // the line.
        const float weight = 1.0f / (d2 + 1.0f);
        accumulator.x() -= s.x() * weight;
        accumulator.y() -= s.y() * weight;
        accumulator.z() -= s.z() * weight;
        if (result < 0.0f || d2 < result)
            result = d2;
    }
    return result;
}

bool placeOnLines(Vector4& out, const Vector4& point, const Vector4& axis, const Vector4* points,
                  const LineSegment* segments, int32_t count) {
    Vector4 accumulator(0.0f, 0.0f, 0.0f, 0.0f);
    const float m = blendTowardLines(accumulator, point, points, segments, count);
    if (m < 0.0f)
        return false;
    // Undoes the weight of the nearest segment. With one segment 3 away, m is 9, the weight 0.1
    // and the scale 10, so p is the full step of length 3 onto the line.
    const float scale = m + 1.0f;
    Vector4 p(accumulator.x() * scale, accumulator.y() * scale, accumulator.z() * scale, accumulator.w() * scale);
    const float b = dot3(p, p);
    if (b > m) {
        // The blended direction, at the nearest distance.
        const float k = std::sqrt(m) / std::sqrt(b);
        p = Vector4(p.x() * k, p.y() * k, p.z() * k, p.w());
    } else if (b < m) {
        // Lengthen p along the axis until |p|^2 = m.
        const float c = dot3(axis, p);
        // Solves |p + t * axis|^2 = m, which holds only for an axis of length 1. With p = (3, 0,
        // 0), axis = (0, 1, 0) and m = 25, c is 0 and t is 4, giving (3, 4, 0) of length 5.
        const float t = std::sqrt(m - (b - c * c)) - c;
        p = Vector4(p.x() + t * axis.x(), p.y() + t * axis.y(), p.z() + t * axis.z(), p.w());
    }
    out = Vector4(point.x() + p.x(), point.y() + p.y(), point.z() + p.z(), 1.0f);
    return true;
}

} // namespace SoundUtil
