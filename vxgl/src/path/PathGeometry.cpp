// Planar geometry of the path engine.
#include "vxgl/path/PathGeometry.h"

#include <algorithm>
#include <cmath>

namespace vxgl::pathgeom {

// Three-way comparison with a relative tolerance: the band is kEpsilon times the larger operand,
// not a fixed width, and against 0 it shrinks along with the value. A NaN operand fails both tests
// and gives -1.
int compareApprox(float a, float b) {
    const float tolerance = std::fabs(std::max(a * kEpsilon, b * kEpsilon));
    const float d = a - b;
    if (std::fabs(d) <= tolerance)
        return 0;
    return d > tolerance ? 1 : -1;
}

// Tells on which side of the line through v and w the point u lies: opposite signs mean opposite
// sides, 0 means on the line.
int orientation(S_POINT2 u, S_POINT2 v, S_POINT2 w) {
    return compareApprox(cross(sub(w, v), sub(u, v)), 0.0f);
}

namespace {

bool boxesOverlap(const S_SEGMENT2& p, const S_SEGMENT2& q) {
    return std::max(p.a.x, p.b.x) >= std::min(q.a.x, q.b.x) &&
           std::max(q.a.x, q.b.x) >= std::min(p.a.x, p.b.x) &&
           std::max(p.a.y, p.b.y) >= std::min(q.a.y, q.b.y) &&
           std::max(q.a.y, q.b.y) >= std::min(p.a.y, p.b.y);
}

} // namespace

// Gives 1 for a true crossing, 0 for a touch and -1 for no contact. Segments (0,0)-(2,2) and
// (0,2)-(2,0) part each other's ends and give 1; (0,0)-(2,0) and (1,0)-(1,1) share only the end
// (1,0) and give 0.
int classifySegments(const S_SEGMENT2& p, const S_SEGMENT2& q) {
    const int l = orientation(q.a, p.a, p.b);
    const int m = orientation(q.b, p.a, p.b);
    const int o = orientation(p.a, q.a, q.b);
    const int r = orientation(p.b, q.a, q.b);
    if (l * m < 0 && o * r < 0)
        return 1;
    if ((l == 0 && m == 0) || (o == 0 && r == 0))
        return boxesOverlap(p, q) ? 0 : -1; // collinear: touching or overlapping counts as meeting
    // One end of q is on p's line. It lies on p itself only if p's ends are not both on the same
    // side of q.
    if (l == 0 || m == 0)
        return o * r <= 0 ? 0 : -1;
    if (o == 0 || r == 0)
        return l * m < 0 ? 0 : -1;
    return -1;
}

// False does not prove that the segments are apart: parallel or zero-length ones may touch, yet
// give no single point. out is then left as it was.
bool segmentIntersection(const S_SEGMENT2& p, const S_SEGMENT2& q, S_POINT2& out) {
    if (classifySegments(p, q) < 0)
        return false;
    const float lp = distance(p.a, p.b);
    const float lq = distance(q.a, q.b);
    if (lp <= 0.0f || lq <= 0.0f)
        return false;
    // Unit directions make the cross product below the sine of the angle between the segments,
    // independent of their lengths.
    const S_POINT2 dp = scale(sub(p.b, p.a), 1.0f / lp);
    const S_POINT2 dq = scale(sub(q.b, q.a), 1.0f / lq);
    if (compareApprox(cross(dp, dq), 0.0f) == 0)
        return false;
    return lineIntersection(lineThrough(p.a, p.b, true), lineThrough(q.a, q.b, true), out);
}

// Treats both pairs as endless lines, so the caller must know that the segments meet. For
// (0,0)-(2,0) and (1,-1)-(1,1), h is 4 and t is 2 / 4, which puts out at (1,0).
bool lineCrossing(S_POINT2& out, S_POINT2 u0, S_POINT2 u1, S_POINT2 v0, S_POINT2 v1) {
    const S_POINT2 du = sub(u1, u0);
    const S_POINT2 dv = sub(v1, v0);
    const float h = cross(du, dv);
    if (h == 0.0f)
        return false;
    const float t = cross(sub(v0, u0), dv) / h;
    out = add(u0, scale(du, t));
    return true;
}

// Builds a*x + b*y + c = 0. Normalising makes the left side a distance in plain units; two equal
// points leave a and b at 0, and the test on n avoids the division.
S_LINE2 lineThrough(S_POINT2 u, S_POINT2 v, bool normalise) {
    S_LINE2 line{u.y - v.y, v.x - u.x, 0.0f};
    line.c = -u.x * line.a - u.y * line.b;
    if (normalise) {
        const float n = std::sqrt(line.a * line.a + line.b * line.b);
        if (n > 0.0f) {
            line.a /= n;
            line.b /= n;
            line.c /= n;
        }
    }
    return line;
}

bool lineIntersection(const S_LINE2& l1, const S_LINE2& l2, S_POINT2& out) {
    const float det = l1.a * l2.b - l2.a * l1.b;
    if (compareApprox(det, 0.0f) == 0)
        return false;
    out.x = (l1.b * l2.c - l2.b * l1.c) / det;
    out.y = (l2.a * l1.c - l1.a * l2.c) / det;
    return true;
}

// Dividing by the squared length lets this work on lines that were not normalised. A line without
// direction returns p itself.
S_POINT2 perpendicularFoot(const S_LINE2& line, S_POINT2 p) {
    const float n2 = line.a * line.a + line.b * line.b;
    if (n2 <= 0.0f)
        return p;
    const float k = (line.a * p.x + line.b * p.y + line.c) / n2;
    return {p.x - line.a * k, p.y - line.b * k};
}

// The corners may come in any order; they are copies, so the swaps do not reach the caller.
bool isWithinBox(S_POINT2 c1, S_POINT2 p, S_POINT2 c2) {
    if (c1.x > c2.x)
        std::swap(c1.x, c2.x);
    if (c1.y > c2.y)
        std::swap(c1.y, c2.y);
    return compareApprox(p.x, c1.x) >= 0 && compareApprox(p.x, c2.x) <= 0 && compareApprox(p.y, c1.y) >= 0 &&
           compareApprox(p.y, c2.y) <= 0;
}

// The foot is on the segment's line, so lying in the box of its ends means lying on the segment.
// For (0,0)-(4,0) and p (5,3) the foot (5,0) is outside, and the nearer end (4,0) gives the
// distance.
float pointSegmentDistance(const S_SEGMENT2& s, S_POINT2 p) {
    if (s.a.x != s.b.x || s.a.y != s.b.y) {
        const S_POINT2 foot = perpendicularFoot(lineThrough(s.a, s.b, false), p);
        if (isWithinBox(s.a, foot, s.b))
            return distance(foot, p);
    }
    return std::min(distance(s.a, p), distance(s.b, p));
}

// Segments that do not meet are closest at an end of one of them, so four end distances are
// enough.
float segmentDistance(const S_SEGMENT2& s, const S_SEGMENT2& t) {
    if (classifySegments(s, t) >= 0)
        return 0.0f;
    return std::min(std::min(pointSegmentDistance(t, s.a), pointSegmentDistance(t, s.b)),
                    std::min(pointSegmentDistance(s, t.a), pointSegmentDistance(s, t.b)));
}

// Returns true on arrival. From (0,0) toward (10,0), d = 3 gives (3,0) and false; d = 10 or more
// lands exactly on the target without overshooting.
bool moveToward(S_POINT2& p, S_POINT2 target, float d) {
    const float remaining = distance(p, target);
    if (remaining > d) {
        p = add(p, scale(sub(target, p), d / remaining));
        return false;
    }
    p = target;
    return true;
}

float length(S_POINT2 a) {
    return std::sqrt(dot(a, a));
}

float distance(S_POINT2 a, S_POINT2 b) {
    return length(sub(a, b));
}

S_POINT2 transform(const S_TRANSFORM2& t, S_POINT2 local) {
    return {local.x * t.cosine + local.y * t.sine + t.x, -local.x * t.sine + local.y * t.cosine + t.y};
}

float signedLineDistance(const S_LINE2& line, S_POINT2 p) {
    const float n = std::sqrt(line.a * line.a + line.b * line.b);
    return n > 0.0f ? (line.a * p.x + line.b * p.y + line.c) / n : 0.0f;
}

float lineDistance(const S_LINE2& line, S_POINT2 p) {
    return std::fabs(signedLineDistance(line, p));
}

S_POINT2 divide(S_POINT2 a, float s) {
    return s != 0.0f ? S_POINT2{a.x / s, a.y / s} : a;
}

// Returns the length from before the change; a zero vector stays as it is and reports 0, which
// rotationFromDirection uses to fall back to no rotation.
float normalise(S_POINT2& a) {
    const float l = length(a);
    if (l > 0.0f)
        a = {a.x / l, a.y / l};
    return l;
}

// The negated angle fits the signs in transform, so a positive angle turns counter-clockwise: at a
// quarter turn sine is -1, cosine 0, and (1,0) goes to (0,1).
void rotationFromAngle(S_TRANSFORM2& t, float angle) {
    t.sine = std::sin(-angle);
    t.cosine = std::cos(-angle);
}

void rotationFromDirection(S_TRANSFORM2& t, S_POINT2 direction) {
    if (normalise(direction) == 0.0f) {
        t.sine = 0.0f;
        t.cosine = 1.0f;
        return;
    }
    // sin(-angle) and cos(-angle) of the direction's angle.
    t.sine = -direction.y;
    t.cosine = direction.x;
}

// The remainder of a negative number is negative in C++, so -1 with b = 4 gives -1 and is lifted
// to 3.
int32_t wrapIndex(int32_t a, int32_t b) {
    if (b <= 0)
        return 0;
    const int32_t r = a % b;
    return r < 0 ? r + b : r;
}

// Compares squares, so the root is taken only if distanceOut wants it. A point exactly d away is
// not within.
bool isWithinDistance(S_POINT2 a, S_POINT2 b, float d, float* distanceOut) {
    const float d2 = squaredDistance(a, b);
    if (distanceOut != nullptr)
        *distanceOut = std::sqrt(d2);
    return d2 < d * d;
}

} // namespace vxgl::pathgeom
