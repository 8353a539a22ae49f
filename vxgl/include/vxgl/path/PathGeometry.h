// Planar geometry of the path engine: points on the ground plane, the tolerant float comparison
// that decides what lies on a line, segment classification and crossings. Every mesh, obstacle and
// step test goes through these, so their behaviour on touching and parallel cases is fixed here.
#pragma once

#include <cstdint>

namespace vxgl {

struct S_POINT2 {
    float x;
    float y;
};

struct S_SEGMENT2 {
    S_POINT2 a;
    S_POINT2 b;
};

// A local point (u, v) maps to (u * cosine + v * sine + x, -u * sine + v * cosine + y).
struct S_TRANSFORM2 {
    float x = 0.0f;
    float y = 0.0f;
    float sine = 0.0f;
    float cosine = 1.0f;
};

// Line a * x + b * y + c = 0.
struct S_LINE2 {
    float a;
    float b;
    float c;
};

namespace pathgeom {

inline constexpr float kEpsilon = 1.1920929e-05f;

// 0 when |a - b| <= |max(a * eps, b * eps)|, 1 when a - b is above that, -1 otherwise.
int compareApprox(float a, float b);
// 1 when u lies to the left of the line v -> w, 0 on it, -1 to the right.
int orientation(S_POINT2 u, S_POINT2 v, S_POINT2 w);
// 1 proper crossing, 0 touching (an end on the other segment, or overlapping collinear), -1 apart.
int classifySegments(const S_SEGMENT2& p, const S_SEGMENT2& q);
bool segmentIntersection(const S_SEGMENT2& p, const S_SEGMENT2& q, S_POINT2& out);
// Crossing of the lines through u0-u1 and v0-v1; false when exactly parallel.
bool lineCrossing(S_POINT2& out, S_POINT2 u0, S_POINT2 u1, S_POINT2 v0, S_POINT2 v1);
S_LINE2 lineThrough(S_POINT2 u, S_POINT2 v, bool normalise);
bool lineIntersection(const S_LINE2& l1, const S_LINE2& l2, S_POINT2& out);
S_POINT2 perpendicularFoot(const S_LINE2& line, S_POINT2 p);
// Orders the corners per axis, then tests each bound with compareApprox.
bool isWithinBox(S_POINT2 corner1, S_POINT2 p, S_POINT2 corner2);
float pointSegmentDistance(const S_SEGMENT2& s, S_POINT2 p);
float segmentDistance(const S_SEGMENT2& s, const S_SEGMENT2& t);
// Moves p by d toward target; when target is within d, p lands on it and the answer is true.
bool moveToward(S_POINT2& p, S_POINT2 target, float d);

inline S_POINT2 add(S_POINT2 a, S_POINT2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline S_POINT2 sub(S_POINT2 a, S_POINT2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline S_POINT2 scale(S_POINT2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float cross(S_POINT2 a, S_POINT2 b) {
    return a.x * b.y - a.y * b.x;
}
inline float dot(S_POINT2 a, S_POINT2 b) {
    return a.x * b.x + a.y * b.y;
}
float length(S_POINT2 a);
float distance(S_POINT2 a, S_POINT2 b);
inline float squaredDistance(S_POINT2 a, S_POINT2 b) {
    const S_POINT2 d = sub(a, b);
    return dot(d, d);
}
inline float manhattan(S_POINT2 a, S_POINT2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}
// The transformed local point.
S_POINT2 transform(const S_TRANSFORM2& t, S_POINT2 local);

// (a * x + b * y + c) / sqrt(a^2 + b^2): positive on the side (a, b) points to; 0 for a line
// without a normal.
float signedLineDistance(const S_LINE2& line, S_POINT2 p);
float lineDistance(const S_LINE2& line, S_POINT2 p);
// A zero divisor leaves the vector as it is.
S_POINT2 divide(S_POINT2 a, float s);
inline float squaredLength(S_POINT2 a) {
    return dot(a, a);
}
// Makes a unit length and answers its old length; a zero vector stays zero and answers 0.
float normalise(S_POINT2& a);
// (x * c - y * s, y * c + x * s): counter-clockwise by the angle whose cosine and sine are given.
inline S_POINT2 rotate(S_POINT2 a, float cosine, float sine) {
    return {a.x * cosine - a.y * sine, a.y * cosine + a.x * sine};
}
// The transform's rotation pair (sine, cosine) of angle: sin(-angle), cos(-angle), so that
// `transform` turns local points counter-clockwise by angle.
void rotationFromAngle(S_TRANSFORM2& t, float angle);
// The same pair for the angle of a direction (normalised first); a zero direction gives the
// identity.
void rotationFromDirection(S_TRANSFORM2& t, S_POINT2 direction);
// Twice the signed area of the triangle a, b, c: positive when counter-clockwise.
inline float twiceSignedArea(S_POINT2 a, S_POINT2 b, S_POINT2 c) {
    return cross(sub(b, a), sub(c, a));
}
// a mod b made non-negative (0 for b <= 0).
int32_t wrapIndex(int32_t a, int32_t b);
// The squared distance of a and b is below d^2; the distance itself when asked.
bool isWithinDistance(S_POINT2 a, S_POINT2 b, float d, float* distanceOut = nullptr);

// Remembers two 16-bit values and writes them back when it goes, writing -1 into the optional
// third.
class CValueGuard16 {
public:
    CValueGuard16(int16_t* first, int16_t* second, int16_t* cleared = nullptr)
        : m_first(first), m_second(second), m_cleared(cleared), m_firstValue(first != nullptr ? *first : 0),
          m_secondValue(second != nullptr ? *second : 0) {}
    ~CValueGuard16() {
        if (m_first != nullptr)
            *m_first = m_firstValue;
        if (m_second != nullptr)
            *m_second = m_secondValue;
        if (m_cleared != nullptr)
            *m_cleared = -1;
    }
    CValueGuard16(const CValueGuard16&) = delete;
    CValueGuard16& operator=(const CValueGuard16&) = delete;

private:
    int16_t* m_first;
    int16_t* m_second;
    int16_t* m_cleared;
    int16_t m_firstValue;
    int16_t m_secondValue;
};

} // namespace pathgeom
} // namespace vxgl
