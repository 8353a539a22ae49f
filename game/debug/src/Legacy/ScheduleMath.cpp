// The schedule module's vector, matrix and angle operations.
#include "Legacy/ScheduleMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sqstdmath.h>

#include "Legacy/ScheduleConstants.h"

namespace schedule_legacy {

// Every four-float result in these operations is built as a whole before it is assigned, so out
// may be the same object as an operand, as in the vecClamp(c, c, ...) calls of lightColour.
void vecCopy4(ScheduleVec& out, const ScheduleVec& a) { out = a; }

void vecCopy3(ScheduleVec& out, const ScheduleVec& a) {
    out.x = a.x;
    out.y = a.y;
    out.z = a.z;
}

void vecAdd3(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b) {
    out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}

void vecSub3(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b) {
    out = {a.x - b.x, a.y - b.y, a.z - b.z, a.w};
}

void vecScale3(ScheduleVec& out, const ScheduleVec& a, float s) { out = {a.x * s, a.y * s, a.z * s, a.w}; }

void vecDiv3(ScheduleVec& out, const ScheduleVec& a, float s) { out = {a.x / s, a.y / s, a.z / s, a.w}; }

void vecAdd4(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b) {
    out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

void vecSub4(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b) {
    out = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

void vecScale4(ScheduleVec& out, const ScheduleVec& a, float s) { out = {a.x * s, a.y * s, a.z * s, a.w * s}; }

void vecMul4(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b) {
    out = {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

float vecDot3(const ScheduleVec& a, const ScheduleVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the operands sets the sign: x cross y gives +z, y cross x gives -z. Parallel or
// zero operands give a zero vector, which vecNormalise3 then can't give a direction.
void vecCross3(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b) {
    out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float vecLength(const ScheduleVec& a) { return std::sqrt(vecDot3(a, a)); }

float vecLength3(const ScheduleVec& a) { return vecLength(a); }

void vecNormalise3(ScheduleVec& out, const ScheduleVec& a) {
    const float length = vecLength(a);
    // The test prevents a division by zero. With out and a the same object a zero vector stays
    // zero; with a separate out the caller must fill it beforehand, as anglesFromDirection does
    // with q = d.
    if (length > 0.0f)
        out = {a.x / length, a.y / length, a.z / length, a.w};
}

void vecTransform(ScheduleVec& out, const ScheduleMatrix& m, const ScheduleVec& v) {
    // The input is copied first and the result gathered in r, so v and out may be one vector. Row
    // 3 is weighted by v.w: a point with w 1 picks up the translation, a direction with w 0 does
    // not.
    const float in[4] = {v.x, v.y, v.z, v.w};
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
    out = {r[0], r[1], r[2], r[3]};
}

// All four components are clamped, w included. lo must not be greater than hi, as std::clamp
// requires.
void vecClamp(ScheduleVec& out, const ScheduleVec& v, float lo, float hi) {
    out = {std::clamp(v.x, lo, hi), std::clamp(v.y, lo, hi), std::clamp(v.z, lo, hi), std::clamp(v.w, lo, hi)};
}

void vecToInt(ScheduleIntVec& out, const ScheduleVec& v) {
    // The conversion drops the fraction toward zero, so 1.9 gives 1 and -1.9 gives -1. Values must
    // fit in int32_t, since the language doesn't define the conversion otherwise.
    out = {int32_t(v.x), int32_t(v.y), int32_t(v.z), int32_t(v.w)};
}

void intVecCopy(ScheduleIntVec& out, const ScheduleIntVec& v) { out = v; }

void vecToFixed16(ScheduleIntVec& out, const ScheduleVec& v) {
    // Anything finer than 1/16 is lost: 1.03 x 16 = 16.48 becomes 16, which fixed16ToVec turns
    // back into 1.0.
    out = {int32_t(v.x * 16.0f), int32_t(v.y * 16.0f), int32_t(v.z * 16.0f), int32_t(v.w * 16.0f)};
}

void fixed16ToVec(ScheduleVec& out, const ScheduleIntVec& v) {
    out = {float(v.x) / 16.0f, float(v.y) / 16.0f, float(v.z) / 16.0f, float(v.w) / 16.0f};
}

void matIdentity(ScheduleMatrix& out) {
    out = ScheduleMatrix{};
    for (int i = 0; i < 4; ++i)
        out.m[i][i] = 1.0f;
}

void matCopy(ScheduleMatrix& out, const ScheduleMatrix& m) { out = m; }

void matTranspose(ScheduleMatrix& out, const ScheduleMatrix& m) {
    // The local copy lets out and m be the same matrix; writing in place would overwrite elements
    // still to be read.
    ScheduleMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = m.m[c][r];
    out = t;
}

namespace {

// Plain row-major product a x b.
ScheduleMatrix product(const ScheduleMatrix& a, const ScheduleMatrix& b) {
    // The result is returned by value, so callers can assign it to one of the operands, as
    // matRotateX does when out is m.
    ScheduleMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// A positive angle turns the y axis toward z.
ScheduleMatrix rotationX(float a) {
    ScheduleMatrix r;
    matIdentity(r);
    const float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns the x axis toward z: (1, 0, 0) turned by a quarter turn gives (0, 0, 1).
// The sine signs are therefore placed the other way round from a cyclic x, y, z scheme, and
// convertAngleOrder's atan2 arguments depend on that.
ScheduleMatrix rotationY(float a) {
    ScheduleMatrix r;
    matIdentity(r);
    const float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns the x axis toward y.
ScheduleMatrix rotationZ(float a) {
    ScheduleMatrix r;
    matIdentity(r);
    const float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

} // namespace

// With row vectors the left factor acts first, so a vector sent through out goes through b and
// then a.
void matMultiply(ScheduleMatrix& out, const ScheduleMatrix& a, const ScheduleMatrix& b) { out = product(b, a); }

void matRigidInverse(ScheduleMatrix& out, const ScheduleMatrix& m) {
    // The inverse of a pure rotation is its transpose, so the upper 3 x 3 must hold no scale or
    // shear. The new translation is the old one turned by that transpose and negated: with no
    // rotation, (5, 0, 0) becomes (-5, 0, 0). Column 3 of m is ignored and set to 0, 0, 0, 1.
    ScheduleMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m.m[j][i];
    const float t[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
    for (int c = 0; c < 3; ++c)
        r.m[3][c] = -(t[0] * r.m[0][c] + t[1] * r.m[1][c] + t[2] * r.m[2][c]);
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = 0.0f;
    r.m[3][3] = 1.0f;
    out = r;
}

void matRotateX(ScheduleMatrix& out, const ScheduleMatrix& m, float a) { out = product(m, rotationX(a)); }
void matRotateY(ScheduleMatrix& out, const ScheduleMatrix& m, float a) { out = product(m, rotationY(a)); }
void matRotateZ(ScheduleMatrix& out, const ScheduleMatrix& m, float a) { out = product(m, rotationZ(a)); }

void matRotateZYX(ScheduleMatrix& out, const ScheduleMatrix& m, const ScheduleVec& v) {
    out = product(product(product(m, rotationZ(v.z)), rotationY(v.y)), rotationX(v.x));
}

void matRotateZXY(ScheduleMatrix& out, const ScheduleMatrix& m, const ScheduleVec& v, bool skipZero) {
    ScheduleMatrix r = m;
    // A zero angle would only multiply by the identity, so leaving it out keeps the rotation and
    // saves a product.
    if (!skipZero || v.z != 0.0f)
        r = product(r, rotationZ(v.z));
    if (!skipZero || v.x != 0.0f)
        r = product(r, rotationX(v.x));
    if (!skipZero || v.y != 0.0f)
        r = product(r, rotationY(v.y));
    out = r;
}

void matTranslate(ScheduleMatrix& out, const ScheduleMatrix& m, const ScheduleVec& v) {
    out = m;
    // The offset is added after everything m does, so it is neither turned nor scaled by m.
    out.m[3][0] += v.x;
    out.m[3][1] += v.y;
    out.m[3][2] += v.z;
}

void matLookAt(ScheduleMatrix& out, const ScheduleVec& eye, const ScheduleVec& forward, const ScheduleVec& up) {
    ScheduleVec x, y, z = forward;
    // The three axes are made perpendicular here, so up need not be at right angles to forward,
    // but it must not be parallel to it: the cross product would be zero and x and y would stay
    // zero vectors. y needs no normalising, being the product of two perpendicular unit vectors.
    vecCross3(x, up, forward);
    vecNormalise3(x, x);
    vecNormalise3(z, forward);
    vecCross3(y, z, x);
    ScheduleMatrix rows;
    const ScheduleVec* axes[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r) {
        rows.m[r][0] = axes[r]->x;
        rows.m[r][1] = axes[r]->y;
        rows.m[r][2] = axes[r]->z;
    }
    rows.m[3][3] = 1.0f;
    ScheduleMatrix placed;
    matTranspose(placed, rows);
    matTranslate(placed, placed, eye);
    matRigidInverse(out, placed);
}

void matLookAtRotated(ScheduleMatrix& out, const ScheduleVec& eye, const ScheduleVec& forward,
                      const ScheduleVec& up, const ScheduleVec& angles) {
    ScheduleMatrix turn;
    matIdentity(turn);
    // The turn is about the origin and has no translation, so the eye's position swings round the
    // origin along with the two directions.
    turn = product(product(product(turn, rotationX(angles.x)), rotationY(angles.y)), rotationZ(angles.z));
    ScheduleVec e, f, u;
    vecTransform(e, turn, eye);
    vecTransform(f, turn, forward);
    vecTransform(u, turn, up);
    matLookAt(out, e, f, u);
}

void matFromColumns(ScheduleMatrix& out, const ScheduleVec& a, const ScheduleVec& b, const ScheduleVec& c,
                    const ScheduleVec& d) {
    ScheduleMatrix rows;
    const ScheduleVec* in[4] = {&a, &b, &c, &d};
    for (int r = 0; r < 4; ++r) {
        rows.m[r][0] = in[r]->x;
        rows.m[r][1] = in[r]->y;
        rows.m[r][2] = in[r]->z;
        rows.m[r][3] = in[r]->w;
    }
    // After the transpose a fills column 0 and d column 3, and the w components form row 3: a.w
    // ends in [3][0].
    matTranspose(out, rows);
}

void matLightDirections(ScheduleMatrix& out, const ScheduleVec& l0, const ScheduleVec& l1, const ScheduleVec& l2) {
    out = ScheduleMatrix{};
    const ScheduleVec* in[3] = {&l0, &l1, &l2};
    for (int r = 0; r < 3; ++r) {
        // The sign is flipped so that each row points against the given light vector. A zero light
        // gives a zero row, as vecNormalise3 leaves it unchanged.
        ScheduleVec n{-in[r]->x, -in[r]->y, -in[r]->z, 0.0f};
        vecNormalise3(n, n);
        out.m[r][0] = n.x;
        out.m[r][1] = n.y;
        out.m[r][2] = n.z;
        out.m[r][3] = 0.0f;
    }
    out.m[3][3] = 1.0f;
}

void matViewScreen(ScheduleMatrix& out, float scr, float ax, float ay, float cx, float cy, float zmin,
                   float zmax, float nearZ, float farZ) {
    ScheduleMatrix v, n;
    matIdentity(v);
    v.m[0][0] = v.m[1][1] = scr;
    v.m[2][2] = v.m[3][3] = 0.0f;
    // These two ones swap z and w: a point (x, y, z, 1) leaves v as (scr * x, scr * y, 1, z), so
    // the later division by w is a division by depth.
    v.m[2][3] = v.m[3][2] = 1.0f;
    matIdentity(n);
    n.m[0][0] = ax;
    n.m[1][1] = ay;
    // After the division the depth is [2][2] / z + [3][2], which gives zmax at nearZ and zmin at
    // farZ. With near 1, far 2 and a range of 0 to 100 the terms are 200 and -100, so z = 1 gives
    // 100 and z = 2 gives 0. nearZ and farZ must differ.
    n.m[2][2] = farZ * nearZ * (zmax - zmin) / (farZ - nearZ);
    n.m[3][0] = cx;
    n.m[3][1] = cy;
    n.m[3][2] = (zmin * farZ - zmax * nearZ) / (farZ - nearZ);
    out = product(v, n);
}

void projectToScreen(ScheduleIntVec& out, const ScheduleMatrix& m, const ScheduleVec& p, bool rawDepth) {
    ScheduleVec v;
    vecTransform(v, m, p);
    // The transformed w must not be zero, and the scaled results must fit in int32_t.
    const float x = v.x / v.w, y = v.y / v.w, z = v.z / v.w;
    out.x = int32_t(x * 16.0f);
    out.y = int32_t(y * 16.0f);
    if (rawDepth) {
        out.z = int32_t(z);
        out.w = int32_t(v.w);
    } else {
        out.z = int32_t(z * 16.0f);
        out.w = int32_t(v.w * 16.0f);
    }
}

void lightColour(ScheduleIntVec& out, const ScheduleMatrix& lights, const ScheduleMatrix& colours,
                 const ScheduleVec& normal, const ScheduleVec& material) {
    ScheduleVec c;
    vecTransform(c, lights, normal);
    // Negative intensities are cut to 0 here, so a light behind the surface adds nothing instead
    // of darkening the sum. This has to happen before the colours are mixed in.
    vecClamp(c, c, 0.0f, 1.0f);
    vecTransform(c, colours, c);
    vecMul4(c, c, material);
    vecClamp(c, c, 0.0f, 255.0f);
    vecToInt(out, c);
}

int32_t zeroToFive(int32_t n) { return n == 0 ? 5 : 0; }

void wrapAngles(ScheduleVec& v) {
    const float pi = kPi;
    for (float* a : {&v.x, &v.y, &v.z}) {
        // An infinite angle has no direction, and one so large that a turn is below its float
        // step would never move: the first becomes 0, the second is reduced before the turns.
        if (!std::isfinite(*a))
            *a = 0.0f;
        else if (std::fabs(*a) > 64.0f * pi)
            *a = std::fmod(*a, 2.0f * pi);
        // The range is half open: an angle equal to pi becomes -pi. After the reduction above at
        // most one turn is left; smaller inputs need about 32 at most.
        while (*a < -pi)
            *a += 2.0f * pi;
        while (*a >= pi)
            *a -= 2.0f * pi;
    }
}

void angleDifference(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b) {
    const float in[3][2] = {{a.x, b.x}, {a.y, b.y}, {a.z, b.z}};
    float d[3];
    for (int i = 0; i < 3; ++i) {
        // One correction is enough only if both angles already lie within a half turn of zero. For
        // 3 and -3 the difference 6 becomes 6 - 6.283184 = -0.283184, the short way round.
        d[i] = in[i][0] - in[i][1];
        if (d[i] > kHalfTurn)
            d[i] -= kFullTurn;
        else if (d[i] < -kHalfTurn)
            d[i] += kFullTurn;
    }
    out = {d[0], d[1], d[2], a.w};
}

// step must be positive. From 0 to 10 with step 4, p becomes 4, 8 and then 10: the first two calls
// return 1, the third returns -1 and a fourth returns 0. A remainder equal to step also snaps.
int32_t stepToward(float& p, float target, float step) {
    if (target > p && target - p > step) {
        p += step;
        return 1;
    }
    if (target < p && target - p < -step) {
        p -= step;
        return 1;
    }
    if (target == p)
        return 0;
    p = target;
    return -1;
}

int32_t stepAngleToward(float& p, float target, float step) {
    // Both angles are expected within a half turn of zero. If the target is over a half turn away
    // it is shifted by a full turn, and p is brought back once it crosses the seam. With p 3.1,
    // target -3 and step 0.1, the shifted target is 3.283184, p steps to 3.2 and is stored as
    // -3.083184; the next call snaps to -3.
    if (p >= 0.0f) {
        if (target >= p - kHalfTurn)
            return stepToward(p, target, step);
        const int32_t result = stepToward(p, target + kFullTurn, step);
        if (p >= kHalfTurn)
            p -= kFullTurn;
        return result;
    }
    if (target <= p + kHalfTurn)
        return stepToward(p, target, step);
    const int32_t result = stepToward(p, target - kFullTurn, step);
    if (p < -kHalfTurn)
        p += kFullTurn;
    return result;
}

int32_t approachFraction(float& p, float target, float n) {
    if (n == 0.0f) {
        p = target;
        return 0;
    }
    // With p 0, target 8 and n 4 the first call gives 2 and the second 3.5, so the steps shrink as
    // p gets closer. For n between 0 and 1 the step would overshoot, and the clamps below stop it
    // at the target.
    const float c = p + (target - p) / n;
    if (target > p) {
        p = c > target ? target : c;
        return -1;
    }
    if (target < p) {
        p = c < target ? target : c;
        return 1;
    }
    return 0;
}

float vecAngle(const ScheduleVec& a, const ScheduleVec& b) {
    const float la = vecLength(a), lb = vecLength(b);
    // This test comes before the equality test, so two zero vectors give 0 and not -1, and the
    // division below never sees a zero length.
    if (la == 0.0f || lb == 0.0f)
        return 0.0f;
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return -1.0f;
    const float c = vecDot3(a, b) / (la * lb);
    // Truncation catches a cosine of 1 or one rounded slightly above it, which lies outside the
    // domain of the arc cosine.
    if (int32_t(c) == 1)
        return 0.0f;
    return floatAcos(c);
}

void anglesFromDirection(const ScheduleVec& d, ScheduleVec& out) {
    ScheduleVec q = d;
    vecNormalise3(q, d);
    out.y = std::atan2(-q.x, -q.z);
    ScheduleMatrix turn = rotationY(-out.y);
    vecTransform(q, turn, q);
    out.x = std::atan2(-q.y, q.z);
}

void anglesFromAxes(const ScheduleVec& look, const ScheduleVec& up, ScheduleVec& out) {
    // This call must come first: it fills out.y and out.x, which the turn below undoes on up. The
    // tilt that remains in the x-y plane is stored as out.z.
    anglesFromDirection(look, out);
    ScheduleMatrix turn;
    matIdentity(turn);
    turn = product(product(turn, rotationY(-out.y)), rotationX(-out.x));
    ScheduleVec u;
    vecTransform(u, turn, up);
    out.z = std::atan2(-u.x, u.y);
}

void anglesFromMatrix(ScheduleVec& out, const ScheduleMatrix& m) {
    ScheduleMatrix r = m;
    // The axes are transformed with w 1, so a translation left in row 3 would be added to them.
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    ScheduleVec y, z;
    vecTransform(y, r, ScheduleVec{0.0f, 1.0f, 0.0f, 1.0f});
    vecTransform(z, r, ScheduleVec{0.0f, 0.0f, 1.0f, 1.0f});
    anglesFromAxes(z, y, out);
    wrapAngles(out);
}

void convertAngleOrder(const float* ownerAngle, ScheduleVec& out, const ScheduleVec& angles) {
    const int nonZero = int(angles.x != 0.0f) + int(angles.y != 0.0f) + int(angles.z != 0.0f);
    if (nonZero <= 1) {
        out = {ownerAngle != nullptr ? *ownerAngle : 0.0f, angles.y, angles.z, angles.w};
        return;
    }
    ScheduleMatrix m;
    matIdentity(m);
    matRotateZXY(m, m, angles);
    // Row 0 gives the turn about Z, row 0 turned back about Z the turn about Y, and row 1 turned
    // back by both the turn about X.
    const ScheduleVec row0{m.m[0][0], m.m[0][1], m.m[0][2], 0.0f};
    const ScheduleVec row1{m.m[1][0], m.m[1][1], m.m[1][2], 0.0f};
    // The rotation is read as Rx(c) x Ry(b) x Rz(a), whose row 0 is (cos b cos a, cos b sin a, sin
    // b). When cos b is exactly 0, x and y are both 0, atan2 gives a = 0 and the whole remaining
    // turn goes into c.
    const float a = std::atan2(row0.y, row0.x);
    ScheduleVec r0;
    vecTransform(r0, rotationZ(-a), row0);
    const float b = std::atan2(r0.z, r0.x);
    ScheduleVec r1;
    vecTransform(r1, product(rotationZ(-a), rotationY(-b)), row1);
    const float c = std::atan2(r1.z, r1.y);
    out = {-c, b, -a, angles.w};
}

void scheduleHook1(void*) {}

void scheduleHook2(void*) {}

} // namespace schedule_legacy
