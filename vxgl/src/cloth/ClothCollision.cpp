// Swept collision shapes of the cloth objects and the two collision passes.
#include "vxgl/cloth/ClothCollision.h"

#include <algorithm>
#include <cmath>

#include "ClothMath.h"
#include "vxgl/math/Quaternion.h"

namespace vxgl {

using namespace cloth_math;

namespace {

constexpr float kEpsilon = 1.1920929e-05f;

// The affine inverse of m into out; false (out zero) when m is singular.
bool invertPlacement(Matrix4* out, const Matrix4& m) {
    *out = zeroMatrix();
    // The matrix is cleared first because the test below reads a zero at (3, 3) as a failed
    // inversion.
    Matrix4::invertAffine(out, m);
    return out->at(3, 3) != 0.0f;
}

// Upper 3x3 the transpose of the inverse's, column 3 above row 3 the inverse's, row 3 (0, 0, 0, 1).
void buildNormalMatrix(S_CLOTH_COLLIDER* c) {
    // Reads the inverse of the current slot, so slot and that inverse must be set before the call.
    // The transposed inverse keeps normals perpendicular to the surface when the placement scales
    // its axes unevenly.
    const Matrix4& inv = c->inverse[c->slot];
    Matrix4& nm = c->normalMatrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            nm.at(i, j) = inv.at(j, i);
        nm.at(i, 3) = inv.at(i, 3);
    }
    nm.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
}

// The rotation b of the whole-step rotation d, a sub-steps of it making the whole.
Matrix4 fractionOfRotation(Matrix4 d, uint32_t a, float b) {
    // The quaternion needs a pure rotation, so scale and shear are taken out of the local copy
    // first.
    basisFromAxes(&d);
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, d);
    float x = q.x(), y = q.y(), z = q.z(), w;
    const float e = x * x + y * y + z * z;
    // A turn this small is treated as none, which also keeps the divisions below away from zero.
    if (e <= 1e-6f)
        return Matrix4::identity();
    // Rounding can push the vector part to length 1 or beyond, which would put a negative number
    // under the root; it is normalised and taken as a half turn.
    if (1.0f - e <= 0.0f) {
        const float l = std::sqrt(e);
        x /= l;
        y /= l;
        z /= l;
        w = 0.0f;
    } else {
        w = std::sqrt(1.0f - e);
    }
    // Two sub-steps use the half-angle formulas and need no trigonometric calls. For a quarter
    // turn w = 0.7071 gives h = 0.9239, and the vector part shrinks from 0.7071 to 0.3827, which
    // is a turn of 45 degrees.
    if (a == 2) {
        const float h = std::sqrt((w + 1.0f) * 0.5f);
        const float k = 0.5f / h;
        x *= k;
        y *= k;
        z *= k;
        w = h;
    } else {
        const float s = std::sqrt(x * x + y * y + z * z);
        if (s >= kEpsilon) {
            // theta is half the rotation angle. A quarter turn with b = 0.25 has theta = 45
            // degrees, and the result uses 11.25 degrees, a turn of 22.5 degrees.
            const float theta = std::atan2(s, w);
            const float k = std::sin(b * theta) / s;
            x *= k;
            y *= k;
            z *= k;
            w = std::cos(b * theta);
        }
    }
    Matrix4 r;
    Quaternion::toMatrix(&r, Quaternion(x, y, z, w));
    return r;
}

// Brings a world position into a collider's local space. w is set to 1 so that the result is a
// point whatever the transform left there.
Vector4 toLocal(const Vector4& p, const Matrix4& inverse) {
    Vector4 r = transformPoint(p, inverse);
    r[3] = 1.0f;
    return r;
}

// Zero counts as positive, so a caller that picks a cap or an end always gets one.
float sign1(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

// A direction of unit length; fallback when v has none.
Vector4 unitOr(const Vector4& v, const Vector4& fallback) {
    const float l = std::sqrt(lengthSq3(v));
    return l > 0.0f ? Vector4(v[0] / l, v[1] / l, v[2] / l, v[3]) : fallback;
}

const Vector4 kUp(0.0f, 1.0f, 0.0f, 1.0f);

// What a shape test decides in local space.
struct LocalContact {
    // Both vectors are in the collider's local space, and the normal need not have unit length,
    // since it is normalised after the transform to world space. fraction is the share of the
    // sub-step at which contact happens, from 0 at its start to 1 at its end; the capsule test
    // works out its own and leaves this one alone.
    Vector4 point;
    Vector4 normal;
    float fraction;
};

// The shape-specific half of the four matrix-based tests.
struct EllipsoidShape {
    // The ellipsoid is the unit sphere in local space; the placement supplies its radii. A smaller
    // squared distance from the centre is deeper.
    static float measure(const Vector4& p) { return lengthSq3(p); }
    static bool deeper(float a, float b) { return a < b; }
    static bool inside(float m) { return m <= 1.0f; }
    // p is the end of the path, q its start, and h the fraction of an earlier contact, or 1 when
    // there is none to respect.
    static bool decide(const Vector4& p, const Vector4& q, float h, LocalContact* out) {
        const float pp = lengthSq3(p), qq = lengthSq3(q);
        Vector4 c;
        // The particle is on its way out and an earlier contact stands: the end goes to the
        // surface and no motion is left over.
        if (pp > qq && h < 1.0f) {
            c = unitOr(p, kUp);
            out->fraction = 1.0f;
        } else {
            const Vector4 e = sub4(p, q);
            const float ee = lengthSq3(e), eq = dot3(e, q);
            // Quarter discriminant of |q + v e| = 1. The root is taken only when the path starts
            // outside, really moves and meets the sphere; otherwise the start is projected and
            // contact counts from fraction 0.
            const float disc = (1.0f - qq) * ee + eq * eq;
            if (qq <= 1.0f || ee < 1e-6f || disc < 0.0f) {
                c = unitOr(q, unitOr(p, kUp));
                out->fraction = 0.0f;
            } else {
                // The smaller root is the entry. From q = (2, 0, 0) to p = (0.5, 0, 0), ee = 2.25,
                // eq = -3 and disc = 2.25 give v = 0.667, which is x = 1.
                const float v = (-eq - std::sqrt(disc)) / ee;
                // The earlier contact stopped the particle before it got here, so this shape
                // leaves the record as it is.
                if (h < v)
                    return false;
                c = unitOr(madd4(q, e, v), kUp);
                out->fraction = v;
            }
        }
        c[3] = 1.0f;
        out->point = c;
        out->normal = Vector4(c[0], c[1], c[2], 0.0f);
        return true;
    }
};

struct InvertedEllipsoidShape {
    // The hollow counterpart of EllipsoidShape: particles belong within the unit sphere, so a
    // larger distance is deeper and inside means at or beyond the surface.
    static float measure(const Vector4& p) { return lengthSq3(p); }
    static bool deeper(float a, float b) { return a > b; }
    static bool inside(float m) { return m >= 1.0f; }
    static bool decide(const Vector4& p, const Vector4& q, float h, LocalContact* out) {
        const float pp = lengthSq3(p), qq = lengthSq3(q);
        const Vector4 e = sub4(p, q);
        const float ee = lengthSq3(e);
        Vector4 c;
        if (pp < qq && h < 1.0f) {
            c = unitOr(p, kUp);
            out->fraction = 1.0f;
        } else if (qq >= 1.0f || ee < 1e-6f) {
            c = unitOr(q, unitOr(p, kUp));
            out->fraction = 0.0f;
        } else {
            const float eq = dot3(e, q);
            const float disc = eq * eq + (1.0f - qq) * ee;
            // The start lies within the sphere here, so disc cannot be negative and the larger
            // root is the exit. From the centre to (2, 0, 0), ee = 4 and disc = 4 give v = 0.5.
            const float v = (std::sqrt(disc) - eq) / ee;
            if (h < v)
                return false;
            c = unitOr(madd4(q, e, v), kUp);
            out->fraction = v;
        }
        c[3] = 1.0f;
        out->point = c;
        out->normal = Vector4(c[0], c[1], c[2], 0.0f);
        return true;
    }
};

struct CylinderShape {
    // In local space the cylinder runs along x from -1 to 1 with radius 1. The larger of the
    // squared axial and radial parts is below 1 exactly when a point is within both limits.
    static float measure(const Vector4& p) { return std::max(p[0] * p[0], p[1] * p[1] + p[2] * p[2]); }
    static bool deeper(float a, float b) { return a < b; }
    static bool inside(float m) { return m < 1.0f; }
    // The side or the cap nearest a point, by which of its axial and radial parts is larger.
    static void project(const Vector4& x, LocalContact* out) {
        // The point (0.5, 0.6, 0) has a radial part of 0.36 against 0.25 and goes to the side at
        // (0.5, 1, 0). A tie, the centre included, goes to a cap, so rho is never zero in the
        // division.
        const float radial = x[1] * x[1] + x[2] * x[2];
        if (radial > x[0] * x[0]) {
            const float rho = std::sqrt(radial);
            out->point = Vector4(x[0], x[1] / rho, x[2] / rho, 1.0f);
            out->normal = Vector4(0.0f, x[1] / rho, x[2] / rho, 0.0f);
        } else {
            out->point = Vector4(sign1(x[0]), x[1], x[2], 1.0f);
            out->normal = Vector4(sign1(x[0]), 0.0f, 0.0f, 0.0f);
        }
    }
    static bool decide(const Vector4& p, const Vector4& q, float h, LocalContact* out) {
        if (measure(p) > measure(q) && h < 1.0f) {
            project(p, out);
            out->fraction = 1.0f;
            return true;
        }
        // Only y and z count here: the path is first met with an endless cylinder along x, and the
        // caps are looked at afterwards.
        const float ey = p[1] - q[1], ez = p[2] - q[2];
        const float ee = ey * ey + ez * ez;
        const float eq = ey * q[1] + ez * q[2];
        const float disc = (1.0f - (q[1] * q[1] + q[2] * q[2])) * ee + eq * eq;
        // A path parallel to the axis has ee near zero and no usable side crossing, so the start
        // is projected instead.
        if (measure(q) <= 1.0f || ee < 1e-6f || disc < 0.0f) {
            project(q, out);
            out->fraction = 0.0f;
            return true;
        }
        float v = (-eq - std::sqrt(disc)) / ee;
        const Vector4 path = sub4(p, q);
        Vector4 c = madd4(q, path, v);
        Vector4 n(0.0f, c[1], c[2], 0.0f);
        // Where the side crossing lies beyond a cap, the path enters through that cap. From q =
        // (2, 0.5, 0) to the centre, the side gives v = -1 at x = 4; the cap at x = 1 then gives v
        // = 0.5 and the point (1, 0.25, 0).
        if (std::fabs(p[0] - q[0]) > 1e-6f && std::fabs(c[0]) > 1.0f) {
            const float cap = sign1(c[0]);
            v = (cap - q[0]) / (p[0] - q[0]);
            c = madd4(q, path, v);
            n = Vector4(cap, 0.0f, 0.0f, 0.0f);
        }
        if (h < v)
            return false;
        c[3] = 1.0f;
        out->point = c;
        out->normal = n;
        out->fraction = v;
        return true;
    }
};

struct PlaneShape {
    // The plane is z = 0 in local space, with everything below it solid, so a lower z is deeper.
    static float measure(const Vector4& p) { return p[2]; }
    static bool deeper(float a, float b) { return a < b; }
    static bool inside(float m) { return m < 0.0f; }
    static bool decide(const Vector4& p, const Vector4& q, float h, LocalContact* out) {
        Vector4 c;
        if (p[2] > q[2] && h < 1.0f) {
            c = p;
            // A start at or below the plane, or a path that hardly descends, has no crossing to
            // compute and is handled from its start.
            out->fraction = 1.0f;
        } else if (q[2] <= 0.0f || p[2] - q[2] > -1e-6f) {
            c = q;
            out->fraction = 0.0f;
        } else {
            // From z = 1 to z = -1 this gives 0.5. q[2] is positive and the path descends, so the
            // divisor is positive.
            const float v = q[2] / (q[2] - p[2]);
            if (h < v)
                return false;
            c = madd4(q, sub4(p, q), v);
            out->fraction = v;
        }
        // Drops the point onto the plane in the first two cases and clears the rounding error in
        // the third.
        c[2] = 0.0f;
        c[3] = 1.0f;
        out->point = c;
        out->normal = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
        return true;
    }
};

// The earlier-contact limit on the share of the post-contact motion, then the contact record.
void writeContact(S_CLOTH_CONTACT* contact, bool hadContact, const Vector4& c1, const Vector4& normal,
                  float fraction, const Vector4& d, bool placeExactly) {
    // The part of the sub-step left after contact, in which the particle still follows d. The old
    // record must be read before the writes below replace it.
    float share = 1.0f - fraction;
    if (hadContact) {
        const Vector4& n0 = contact->normal;
        // g is how far the full displacement would carry the particle into the earlier surface,
        // and l how far the new contact point lies in front of it. With g = 0.4, share = 0.5 and l
        // = 0.1, the move of 0.2 is too long and share drops to 0.25.
        const float g = -dot3(n0, d);
        if (g > 1e-6f) {
            const float l = dot3(n0, sub4(c1, contact->resolved));
            if (g * share > l)
                share = std::max(l, 0.0f) / g;
        }
    }
    // The capsule asks for exact placement when a particle has been inside all along; the leftover
    // motion is then not added.
    Vector4 resolved = placeExactly ? c1 : madd4(c1, d, share);
    resolved[3] = 1.0f;
    // A w of 1 marks the record as holding a contact, and w of the normal carries the fraction.
    // The next collider reads both.
    contact->resolved = resolved;
    contact->normal = Vector4(normal[0], normal[1], normal[2], fraction);
    contact->displacement = d;
}

// The displacement after a contact: the surface motion s plus the relative motion r with its
// normal part removed and its tangential part scaled by the slide factor.
Vector4 slideDisplacement(const Vector4& s, const Vector4& r, const Vector4& normal, float slide) {
    // Positive when the particle moves into the surface; the normal is expected to have unit
    // length.
    const float approach = -dot3(normal, r);
    float k = slide;
    // ratio is the cosine between the motion and the inward normal, so the factor is its squared
    // sine: a head-on hit keeps no sliding and a grazing one nearly all. For r = (1, -1, 0)
    // against an upward normal, ratio squared is 0.5 and the slide factor is halved. The threshold
    // also keeps rl above zero.
    if (approach > 0.001f) {
        const float rl = std::sqrt(lengthSq3(r));
        const float ratio = approach / rl;
        k *= std::max(0.0f, 1.0f - ratio * ratio);
    }
    return Vector4(s[0] + (r[0] + normal[0] * approach) * k, s[1] + (r[1] + normal[1] * approach) * k,
                   s[2] + (r[2] + normal[2] * approach) * k, s[3] + r[3] * k);
}

template <typename Shape>
bool collideShape(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                  const S_CLOTH_COLLIDER& collider, bool plane) {
    // slot names the placement at the end of the sub-step, and the other one is the placement at
    // its start.
    const int k = collider.slot & 1, kp = k ^ 1;
    Vector4 p = toLocal(current, collider.inverse[k]);
    float h = 1.0f;
    const bool hadContact = contact->resolved[3] != 0.0f;
    if (hadContact) {
        const Vector4 resolved = toLocal(contact->resolved, collider.inverse[k]);
        // If the position left by earlier colliders is deeper in this shape than the raw one, it
        // is tested in its place with h = 1. Otherwise the raw position is tested and h holds the
        // earlier fraction.
        if (Shape::deeper(Shape::measure(resolved), Shape::measure(p)))
            p = resolved;
        else
            h = contact->normal[3];
    }
    if (!Shape::inside(Shape::measure(p)))
        return false;
    // The start goes through the old placement and the end through the new one, so the collider's
    // own motion becomes part of the local path. A fast collider can then catch a particle at
    // rest.
    const Vector4 q = toLocal(previous, collider.inverse[kp]);
    LocalContact local{};
    if (!Shape::decide(p, q, h, &local))
        return false;
    // The same local point under both placements shows how far the surface moved there, rotation
    // included.
    const Vector4 c1 = transformPoint(local.point, collider.placement[k]);
    const Vector4 c0 = transformPoint(local.point, collider.placement[kp]);
    const Vector4 s = sub4(c1, c0);
    // A plane takes its normal straight from the z axis of its placement, the other shapes through
    // the normal matrix.
    const Vector4 normal = plane ? normalize3(collider.placement[k].row(2))
                                 : normalize3(transformDirection(local.normal, collider.normalMatrix));
    // Particle motion as seen from the moving surface.
    const Vector4 r = sub4(sub4(current, previous), s);
    writeContact(contact, hadContact, c1, normal, local.fraction, slideDisplacement(s, r, normal, slide),
                 false);
    return true;
}

// ---- capsule ----

struct CapsuleFrame {
    // The capsule runs along local y and keeps its real measures, unlike the other shapes, which
    // are unit sized.
    float radius;
    float halfLength;
    Vector4 shift; // minus the previous origin in the current local space
};

// Puts x on the surface in the direction away from the nearest axis point. With radius 0.5 and
// half length 1, (0.3, 0, 0) goes to (0.5, 0, 0). The normal has the length of the radius, and
// collideCapsule normalises it.
void capsuleProject(const Vector4& x, const CapsuleFrame& f, LocalContact* out) {
    Vector4 c;
    Vector4 axis(0.0f, 0.0f, 0.0f, 1.0f);
    if (x[1] > f.halfLength || x[1] < -f.halfLength) {
        axis = Vector4(0.0f, x[1] > f.halfLength ? f.halfLength : -f.halfLength, 0.0f, 1.0f);
        const Vector4 offset = sub4(x, axis);
        const float l = std::sqrt(lengthSq3(offset));
        c = l > 0.0f ? madd4(axis, offset, f.radius / l)
                     : Vector4(0.0f, axis[1] + sign1(axis[1]) * f.radius, 0.0f, 1.0f);
    } else {
        axis = Vector4(0.0f, x[1], 0.0f, 1.0f);
        const float rho = std::sqrt(x[0] * x[0] + x[2] * x[2]);
        // On the axis every radial direction is equally near, so +x is chosen.
        c = rho > 0.0f ? Vector4(x[0] * f.radius / rho, x[1], x[2] * f.radius / rho, 1.0f)
                       : Vector4(f.radius, x[1], 0.0f, 1.0f);
    }
    c[3] = 1.0f;
    out->point = c;
    out->normal = Vector4(c[0] - axis[0], c[1] - axis[1], c[2] - axis[2], 0.0f);
}

// Used near the axis, where the radial direction is unreliable. The way out follows the motion
// from other to x, corrected by the capsule's shift; if that is too short, the direction from the
// centre to x, and as a last choice +y.
void capsuleEscape(const Vector4& x, const Vector4& other, const CapsuleFrame& f, LocalContact* out) {
    Vector4 u(x[0] - other[0] - f.shift[0], x[1] - other[1] - f.shift[1], x[2] - other[2] - f.shift[2], 0.0f);
    if (lengthSq3(u) > 0.1f)
        u = normalize3(u);
    else if (lengthSq3(x) > 0.0011920929f)
        u = normalize3(x);
    else
        u = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    Vector4 c = madd4(x, u, f.radius);
    const float r2 = f.radius * f.radius;
    // One radius along a direction close to the axis may still end inside, so it goes on in
    // eighths of the radius. From the centre along +y with radius 0.5 and half length 1, leaving
    // takes 16 steps, and the step limit bounds the loop.
    for (int i = 0; i < kCapsuleEscapeMaxSteps && capsuleSegmentDistanceSq(c, f.halfLength) < r2; ++i)
        c = madd4(c, u, f.radius * 0.125f);
    c[3] = 1.0f;
    out->point = c;
    out->normal = u;
}

void capsuleFrom(const Vector4& x, const Vector4& other, const CapsuleFrame& f, LocalContact* out) {
    // The limit is a tenth of the radius, squared like the distance.
    if (capsuleSegmentDistanceSq(x, f.halfLength) < 0.01f * f.radius * f.radius)
        capsuleEscape(x, other, f, out);
    else
        capsuleProject(x, f, out);
}

// The smaller root of a t^2 + 2 b t + g = 0; false when there is none.
bool enteringRoot(float a, float b, float g, float* t) {
    // a is the squared path length and must not be near zero. On a false answer t keeps its old
    // value.
    const float disc = b * b - a * g;
    if (!(a > 1e-12f) || disc < 0.0f)
        return false;
    *t = (-b - std::sqrt(disc)) / a;
    return true;
}

// Tries the endless cylinder around y first and an end sphere second. From (2, 0, 0) to the centre
// with radius 0.5, the terms 4, -4 and 3.75 give t = 0.75, which is x = 0.5.
float capsuleEntryFraction(const Vector4& p, const Vector4& q, const CapsuleFrame& f) {
    const Vector4 e = sub4(p, q);
    const float r2 = f.radius * f.radius;
    float t = 0.0f;
    bool found = enteringRoot(e[0] * e[0] + e[2] * e[2], q[0] * e[0] + q[2] * e[2],
                              q[0] * q[0] + q[2] * q[2] - r2, &t);
    const float y = q[1] + t * e[1];
    if (!found || std::fabs(y) >= f.halfLength) {
        // The side crossing lies beyond an end, or there is none: the sphere at the end on that
        // side is tried. If this fails too, t is reset, as it may still hold the cylinder root.
        const float side = found ? y : p[1];
        const Vector4 centre(0.0f, side < 0.0f ? -f.halfLength : f.halfLength, 0.0f, 1.0f);
        const Vector4 qc = sub4(q, centre);
        if (!enteringRoot(lengthSq3(e), dot3(qc, e), lengthSq3(qc) - r2, &t))
            t = 0.0f;
    }
    return std::clamp(t, 0.0f, 1.0f);
}

void advanceIfWanted(S_CLOTH_COLLIDER* collider, bool advance) {
    if (advance)
        advanceCollider(collider);
}

} // namespace

// Squared distance to the axis segment of the capsule, so callers compare it with the squared
// radius and need no root.
float capsuleSegmentDistanceSq(const Vector4& p, float halfLength) {
    // Measured to the nearer end when the projection falls beyond it.
    if (p[1] + halfLength < kEpsilon) {
        const float dy = p[1] + halfLength;
        return p[0] * p[0] + dy * dy + p[2] * p[2];
    }
    if (halfLength - p[1] < kEpsilon) {
        const float dy = p[1] - halfLength;
        return p[0] * p[0] + dy * dy + p[2] * p[2];
    }
    return p[0] * p[0] + p[2] * p[2];
}

// ---- building and moving colliders ----

void buildCollider(S_CLOTH_COLLIDER_STATE* state, uint32_t a, float b, float rate,
                   const Matrix4& objectMatrix, const Matrix4& shapePlacement, S_CLOTH_COLLIDER* out,
                   int32_t type, const Matrix4& correction, const float* params) {
    // Prepares a collider for a sub-steps that carry it from the stored placement to the new one,
    // with b as the share of the way for each.
    out->subStepsLeft = int32_t(a);
    out->slot = 0;
    out->type = type;
    if (params != nullptr)
        for (int i = 0; i < 4; ++i)
            out->params[i] = params[i];
    Matrix4 n = multiply(shapePlacement, objectMatrix);
    // The plane test takes distances and its normal straight from these axes, so they must be
    // orthonormal.
    if (type == int32_t(kClothShapePlane))
        basisFromAxes(&n);
    out->target = n;
    // A disabled state has no start placement to move from. The new one is stored for the next
    // step, and the negative rate makes both passes skip this collider.
    if (state->enabled == 0) {
        out->rate = -1.0f;
        state->stored = n;
        return;
    }
    out->rate = rate;
    const Matrix4 m = multiply(state->stored, correction);
    out->placement[0] = m;
    if (!invertPlacement(&out->inverse[0], m))
        out->rate = -1.0f; // a singular placement collides with nothing this step
    // Both slots start out equal, so a collider that has not been advanced shows no motion. The
    // normal matrix comes after, as it reads slot 0.
    out->placement[1] = m;
    out->inverse[1] = out->inverse[0];
    buildNormalMatrix(out);
    Matrix4 d;
    // The rotation that takes the old axes to the new ones, applied from the left as
    // advanceCollider does.
    Matrix4::multiply3x3(&d, n, out->inverse[0]);
    const Vector4 t = sub4(n.row(3), m.row(3));
    if (a <= 1) {
        out->rotationDelta = d;
        out->translationDelta = t;
    } else {
        // For a move of 1 with a = 4 and b = 0.25, each sub-step gets 0.25. The rotation part
        // carries no change of scale; that arrives with target in the last sub-step.
        out->translationDelta = scale4(t, b);
        out->rotationDelta = fractionOfRotation(d, a, b);
    }
    // Stored last, because the old value was needed for m above.
    state->stored = n;
}

void buildSkinnedCollider(S_CLOTH_COLLIDER_STATE* state, uint32_t a, float b, float rate,
                          const Matrix4& objectMatrix, const Matrix4& shapePlacement, S_CLOTH_COLLIDER* out,
                          int32_t type) {
    // There is no correction here, and null params leave out->params untouched, so a capsule's
    // radius and half length must already be in place.
    buildCollider(state, a, b, rate, objectMatrix, shapePlacement, out, type, Matrix4::identity(), nullptr);
}

// Moves the collider one sub-step on. The old placement stays in the other slot for the collision
// tests, so call this once per sub-step and before testing.
void advanceCollider(S_CLOTH_COLLIDER* collider) {
    const int old = collider->slot & 1;
    collider->slot = old ^ 1;
    const Matrix4& from = collider->placement[old];
    Matrix4 next;
    Matrix4::multiply3x3(&next, collider->rotationDelta, from);
    next.row(3) = add4(from.row(3), collider->translationDelta);
    // The last sub-step takes the exact target, so rounding from the repeated deltas does not
    // carry over.
    if (--collider->subStepsLeft == 0)
        next = collider->target;
    collider->placement[collider->slot] = next;
    // A placement without an inverse switches the collider off, which is why the passes test rate
    // again after advancing.
    if (!invertPlacement(&collider->inverse[collider->slot], next))
        collider->rate = -1.0f;
    buildNormalMatrix(collider);
}

void rebindCollider(S_CLOTH_COLLIDER_STATE* state, const S_CLOTH_COLLIDER_DESC* shape) {
    if (shape == nullptr)
        return;
    // stored holds the old local matrix times the object's placement. Multiplying by the new local
    // matrix and the inverse of the old one swaps the shape within it, so the next buildCollider
    // sees the object's motion and no jump from the change of shape.
    Matrix4 oldLocal = state->shape->local;
    Matrix4 oldInverse = zeroMatrix();
    if (state->shape->type == kClothShapePlane) {
        for (int i = 0; i < 3; ++i) {
            // invertOrthonormal holds only for unit axes, so they are normalised first; column 3
            // is kept.
            const Vector4 axis = normalize3(oldLocal.row(i));
            oldLocal.row(i) = Vector4(axis[0], axis[1], axis[2], oldLocal.at(i, 3));
        }
        Matrix4::invertOrthonormal(&oldInverse, oldLocal);
        Matrix4 change = multiply(shape->local, oldInverse);
        for (int i = 0; i < 3; ++i) {
            const Vector4 axis = normalize3(change.row(i));
            change.row(i) = Vector4(axis[0], axis[1], axis[2], change.at(i, 3));
        }
        state->stored = multiply(change, state->stored);
    } else {
        Matrix4::invertAffine(&oldInverse, oldLocal);
        state->stored = multiply(multiply(shape->local, oldInverse), state->stored);
    }
    // Replaced last, since the old shape was needed above.
    state->shape = shape;
}

// ---- the shape tests ----

bool collideEllipsoid(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                      const S_CLOTH_COLLIDER& collider) {
    return collideShape<EllipsoidShape>(contact, previous, current, slide, collider, false);
}

bool collideInvertedEllipsoid(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current,
                              float slide, const S_CLOTH_COLLIDER& collider) {
    return collideShape<InvertedEllipsoidShape>(contact, previous, current, slide, collider, false);
}

bool collideCylinder(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                     const S_CLOTH_COLLIDER& collider) {
    return collideShape<CylinderShape>(contact, previous, current, slide, collider, false);
}

bool collidePlane(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                  const S_CLOTH_COLLIDER& collider) {
    // The flag makes collideShape use the z axis of the placement as normal.
    return collideShape<PlaneShape>(contact, previous, current, slide, collider, true);
}

bool collideCapsule(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float slide,
                    const S_CLOTH_COLLIDER& collider, float motionWeight) {
    // Follows the same steps as collideShape, but with real measures. h only picks the first case
    // below and does not reject a later contact.
    const int k = collider.slot & 1, kp = k ^ 1;
    CapsuleFrame f{collider.params[0], collider.params[1], Vector4(0.0f, 0.0f, 0.0f, 0.0f)};
    const float r2 = f.radius * f.radius;
    Vector4 p = toLocal(current, collider.inverse[k]);
    float dp = capsuleSegmentDistanceSq(p, f.halfLength);
    float h = 1.0f;
    const bool hadContact = contact->resolved[3] != 0.0f;
    if (hadContact) {
        const Vector4 resolved = toLocal(contact->resolved, collider.inverse[k]);
        const float dr = capsuleSegmentDistanceSq(resolved, f.halfLength);
        if (dr < dp) {
            p = resolved;
            dp = dr;
        } else {
            h = contact->normal[3];
        }
    }
    if (dp >= r2)
        return false;
    const Vector4 q = toLocal(previous, collider.inverse[kp]);
    const float dq = capsuleSegmentDistanceSq(q, f.halfLength);
    // The old origin in the new local space; negated, it is the capsule's own motion, which
    // capsuleEscape takes into account.
    const Vector4 origin = toLocal(collider.placement[kp].row(3), collider.inverse[k]);
    f.shift = Vector4(-origin[0], -origin[1], -origin[2], 0.0f);
    LocalContact local{};
    float fraction;
    bool placeExactly = false;
    // On its way out with an earlier contact standing: the end is projected and no motion is left
    // over.
    if (dp > dq && h < 1.0f) {
        capsuleFrom(p, q, f, &local);
        fraction = 1.0f;
    } else if (r2 > dq && r2 > dp) {
        if (dp >= 0.5f * dq)
            capsuleFrom(p, q, f, &local);
        else
            capsuleFrom(q, p, f, &local);
        fraction = 0.01f;
        placeExactly = true;
    } else {
        // Came in from outside: the fraction is that of the entry, but the contact point is the
        // projected end of the path.
        capsuleFrom(p, q, f, &local);
        fraction = capsuleEntryFraction(p, q, f);
    }
    const Vector4 c1 = transformPoint(local.point, collider.placement[k]);
    const Vector4 normal = normalize3(transformDirection(local.normal, collider.normalMatrix));
    // Surface motion is taken from the capsule's origin alone, so its rotation adds nothing here.
    // motionWeight scales the particle's share of the relative motion.
    const Vector4 s = sub4(collider.placement[k].row(3), collider.placement[kp].row(3));
    const Vector4 r = sub4(scale4(sub4(current, previous), motionWeight), s);
    writeContact(contact, hadContact, c1, normal, fraction, slideDisplacement(s, r, normal, slide),
                 placeExactly);
    return true;
}

// ---- the passes ----

void collideParticles(uint32_t first, uint32_t end, Vector4* previous, Vector4* current,
                      uint32_t colliderCount, S_CLOTH_COLLIDER* colliders, float slideFactor,
                      S_CLOTH_CONTACT* contacts, bool advance, bool keepPrevious, float motionWeight) {
    // Clearing w marks each record as empty; leftovers from an earlier pass would otherwise count
    // as contacts.
    for (uint32_t i = first; i < end; ++i)
        contacts[i].resolved = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t c = 0; c < colliderCount; ++c) {
        S_CLOTH_COLLIDER& collider = colliders[c];
        if (collider.rate < 0.0f)
            continue;
        // Advancing can turn rate negative when the new placement has no inverse, hence the second
        // test.
        advanceIfWanted(&collider, advance);
        if (collider.rate < 0.0f)
            continue;
        switch (uint32_t(collider.type)) {
        case kClothShapeEllipsoid:
            for (uint32_t i = first; i < end; ++i)
                collideEllipsoid(&contacts[i], previous[i], current[i], slideFactor, collider);
            break;
        case kClothShapeCylinder:
            for (uint32_t i = first; i < end; ++i)
                collideCylinder(&contacts[i], previous[i], current[i], slideFactor, collider);
            break;
        case kClothShapePlane:
            for (uint32_t i = first; i < end; ++i)
                collidePlane(&contacts[i], previous[i], current[i], slideFactor, collider);
            break;
        case kClothShapeInvertedEllipsoid:
            for (uint32_t i = first; i < end; ++i)
                collideInvertedEllipsoid(&contacts[i], previous[i], current[i], slideFactor, collider);
            break;
        case kClothShapeCapsule:
            for (uint32_t i = first; i < end; ++i)
                collideCapsule(&contacts[i], previous[i], current[i], slideFactor, collider, motionWeight);
            break;
        default:
            break;
        }
    }
    // Positions change only after all colliders are done, so each one tests the same raw path and
    // learns of the others through the contact record. Their order therefore matters.
    for (uint32_t i = first; i < end; ++i) {
        const S_CLOTH_CONTACT& contact = contacts[i];
        if (contact.resolved[3] == 0.0f)
            continue;
        // Moves the start as well, so that current minus previous equals the displacement after
        // contact and a velocity taken from the pair follows the slide.
        if (!keepPrevious)
            previous[i] = sub4(contact.resolved, contact.displacement);
        current[i] = Vector4(contact.resolved[0], contact.resolved[1], contact.resolved[2], 1.0f);
    }
}

namespace {

// A position into the collider's current local space and back, with the direction beside it.
struct PushFrame {
    Vector4 p;
    Vector4 u;
};

PushFrame pushFrame(const Vector4& position, const Vector4& direction, const S_CLOTH_COLLIDER& collider) {
    const Matrix4& inverse = collider.inverse[collider.slot & 1];
    return {toLocal(position, inverse), transformDirection(direction, inverse)};
}

void writeBack(Vector4* position, const Vector4& p, const S_CLOTH_COLLIDER& collider) {
    Matrix4::transformVector4(position, collider.placement[collider.slot & 1], p);
}

} // namespace

void pushOutOfEllipsoid(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider) {
    PushFrame f = pushFrame(*position, direction, collider);
    // The negated comparisons also turn away NaN, and the second one a direction too short to
    // divide by.
    const float pp = lengthSq3(f.p), uu = lengthSq3(f.u);
    if (!(pp < 1.0f) || !(uu > 1e-6f))
        return;
    const float pu = dot3(f.p, f.u);
    // The positive root of |p + s u| = 1; from inside the sphere there is one. For p = (0.5, 0, 0)
    // and u = (2, 0, 0), s = (2 - 1) / 4 = 0.25 and the point lands at x = 1, so the length of u
    // does not matter.
    const float s = (std::sqrt((1.0f - pp) * uu + pu * pu) - pu) / uu;
    if (s > 0.0f)
        writeBack(position, madd4(f.p, f.u, s), collider);
}

void pushOutOfCylinder(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider) {
    PushFrame f = pushFrame(*position, direction, collider);
    const Vector4& p = f.p;
    const Vector4& u = f.u;
    const float uu = u[1] * u[1] + u[2] * u[2];
    // Only points between the caps are moved, and only along a direction that leaves the axis.
    if (!(p[0] > -1.0f && p[0] < 1.0f) || !(uu > 1e-6f))
        return;
    const float rho = p[1] * p[1] + p[2] * p[2];
    const float w = p[1] * u[1] + p[2] * u[2];
    const float disc = (1.0f - rho) * uu + w * w;
    // disc / uu is 1 minus the squared distance of the line from the axis. A point outside the
    // radius is thus taken only if its line passes within about 0.866 of the axis, and it is then
    // moved to the far side if that lies ahead.
    if (!(disc > 0.25f * uu || rho < 1.0f))
        return;
    float s = (std::sqrt(disc) - w) / uu;
    if (!(s > 0.0f))
        return;
    // If the way to the side would pass a cap, it stops at that cap. From x = 0.5 with u[0] = 1
    // and s = 2, x would be 2.5, so s becomes 0.5. u[0] cannot be zero here, as x started between
    // the caps.
    const float x = p[0] + u[0] * s;
    if (x < -1.0f)
        s = (-1.0f - p[0]) / u[0];
    else if (x > 1.0f)
        s = (1.0f - p[0]) / u[0];
    writeBack(position, madd4(p, u, s), collider);
}

void pushOutOfPlane(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider) {
    PushFrame f = pushFrame(*position, direction, collider);
    Vector4 p = f.p;
    Vector4 u = f.u;
    if (!(p[2] < 0.0f))
        return;
    // A steep downward direction is reversed and a shallow one tilted up to 45 degrees, so the way
    // out is never much longer sideways than it is deep. For u = (1, 0, 0) at z = -0.5, the point
    // moves 0.5 sideways and 0.5 up.
    if (u[2] < -0.7071f) {
        u = Vector4(-u[0], -u[1], -u[2], u[3]);
    } else if (u[2] < 0.7071f) {
        const float flat = u[0] * u[0] + u[1] * u[1];
        if (flat > 1e-12f) {
            const float m = 1.0f / flat;
            // A shallow direction that points down first carries the point along itself; this
            // needs the old u, so it comes before the tilt.
            if (u[2] < 0.0f) {
                const float t = u[2] * m * p[2];
                p = madd4(p, u, t);
            }
            const float k = std::sqrt(m * 0.50000966f);
            u = Vector4(u[0] * k, u[1] * k, 0.7071f, u[3]);
        } else {
            u = Vector4(0.0f, 0.0f, 1.0f, u[3]);
        }
    }
    // u[2] is about 0.7071 or more by now, so the division is well behaved; z is then cleared of
    // rounding error.
    p = madd4(p, u, -(p[2] / u[2]));
    p[2] = 0.0f;
    writeBack(position, p, collider);
}

void pushIntoEllipsoid(Vector4* position, const Vector4& direction, const S_CLOTH_COLLIDER& collider) {
    PushFrame f = pushFrame(*position, direction, collider);
    const float pp = lengthSq3(f.p);
    if (!(pp > 1.0f))
        return;
    const float uu = lengthSq3(f.u), pu = dot3(f.p, f.u);
    const float disc = pu * pu - uu * (pp - 1.0f);
    Vector4 p;
    if (uu > 1e-6f && disc >= 0.0f) {
        // The nearer of the two crossings of the line with the unit sphere.
        const float root = std::sqrt(disc);
        const float s1 = (-pu - root) / uu, s2 = (-pu + root) / uu;
        // Either sign of s is accepted. For p = (2, 0, 0) and u = (1, 0, 0) the roots are -3 and
        // -1, and -1 puts the point at x = 1.
        p = madd4(f.p, f.u, std::fabs(s1) < std::fabs(s2) ? s1 : s2);
    } else {
        // The line misses the sphere: straight back towards the centre.
        const float l = std::sqrt(pp);
        p = Vector4(f.p[0] / l, f.p[1] / l, f.p[2] / l, f.p[3]);
    }
    writeBack(position, p, collider);
}

// Works on the positions directly, one collider after another, so a later collider starts from
// what the earlier ones left and can undo their work. It always advances the colliders, which uses
// up one of their sub-steps. Capsules are advanced too but push nothing.
void pushParticlesOut(uint32_t first, uint32_t end, Vector4* positions, const Vector4* directions,
                      uint32_t colliderCount, S_CLOTH_COLLIDER* colliders) {
    for (uint32_t c = 0; c < colliderCount; ++c) {
        S_CLOTH_COLLIDER& collider = colliders[c];
        if (collider.rate < 0.0f)
            continue;
        advanceCollider(&collider);
        if (collider.rate < 0.0f)
            continue;
        for (uint32_t i = first; i < end; ++i) {
            switch (uint32_t(collider.type)) {
            case kClothShapeEllipsoid:
                pushOutOfEllipsoid(&positions[i], directions[i], collider);
                break;
            case kClothShapeCylinder:
                pushOutOfCylinder(&positions[i], directions[i], collider);
                break;
            case kClothShapePlane:
                pushOutOfPlane(&positions[i], directions[i], collider);
                break;
            case kClothShapeInvertedEllipsoid:
                pushIntoEllipsoid(&positions[i], directions[i], collider);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace vxgl
