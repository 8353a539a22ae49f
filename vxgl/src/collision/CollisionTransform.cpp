// Shape transforms, rotations and oriented box frames.
#include "vxgl/collision/CollisionTransform.h"

namespace vxgl {

namespace {

const CollVector& transformAxisOf(const S_COLL_OBB& o, int i) {
    return i == 0 ? o.axisX : i == 1 ? o.axisY : o.axisZ;
}

Matrix4 rotationOf(const Quaternion& q) {
    Matrix4 m;
    Matrix4::composeRotationTranslation(&m, q, Vector3(0.0f));
    return m;
}

} // namespace

CollVector transformPoint4(const Matrix4& m, const CollVector& p) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, Vector4(p.x(), p.y(), p.z(), 1.0f));
    return fromVector4(out);
}

CollVector rotateVector(const Matrix4& m, const CollVector& v) {
    CollVector r;
    for (int c = 0; c < 3; ++c)
        getComponent(r, c) = v.x() * m.at(0, c) + v.y() * m.at(1, c) + v.z() * m.at(2, c);
    r.w() = 0.0f;
    return r;
}

void transformObb(S_COLL_OBB& o, const Matrix4& m) {
    const float scale = getMatrixScale(m);
    o.centre = transformPoint4(m, o.centre);
    o.axisX = normalize3(rotateVector(m, o.axisX));
    o.axisY = normalize3(rotateVector(m, o.axisY));
    o.axisZ = normalize3(rotateVector(m, o.axisZ));
    o.halfExtents = scale3(o.halfExtents, scale, o.halfExtents.w());
}

void transformSphere(S_COLL_SPHERE& s, const Matrix4& m) {
    s.centre = transformPoint4(m, s.centre);
    s.radius *= getMatrixScale(m);
}

void transformCylinder(S_COLL_CYLINDER& c, const Matrix4& m) {
    const float scale = getMatrixScale(m);
    c.centre = withW(transformPoint4(m, c.centre), 0.0f);
    c.axis = normalize3(rotateVector(m, c.axis));
    c.halfHeight *= scale;
    c.radius *= scale;
}

void transformTriangle(S_COLL_TRIANGLE& t, const Matrix4& m) {
    for (CollVector& v : t.vertex)
        v = withW(transformPoint4(m, v), 0.0f);
    computeTrianglePlane(t);
}

void transformSegment(S_COLL_SEGMENT& s, const Matrix4& m) {
    s.start = withW(transformPoint4(m, s.start), 0.0f);
    s.end = withW(transformPoint4(m, s.end), 0.0f);
}

void transformRay(S_COLL_RAY& r, const Matrix4& m) {
    r.origin = withW(transformPoint4(m, r.origin), 0.0f);
    r.direction = normalize3(rotateVector(m, r.direction));
}

void transformVectorPair(CollVector v[2], const Matrix4& m) {
    for (int i = 0; i < 2; ++i) {
        Vector4 out;
        Matrix4::transformVector4(&out, m, toVector4(v[i]));
        v[i] = fromVector4(out);
    }
}

void setObbRotation(S_COLL_OBB& o, const Quaternion& q) {
    const Matrix4 m = rotationOf(q);
    o.axisX = withW(fromVector4(m.row(0)), 0.0f);
    o.axisY = withW(fromVector4(m.row(1)), 0.0f);
    o.axisZ = withW(fromVector4(m.row(2)), 0.0f);
}

void setCylinderRotation(S_COLL_CYLINDER& c, const Quaternion& q) {
    getRotatedUpAxis(c.axis, q);
}

void setSegmentRotation(S_COLL_SEGMENT& s, const Quaternion& q) {
    CollVector mid;
    getSegmentMidpoint(mid, s);
    CollVector y;
    getRotatedUpAxis(y, q);
    s.start = sub3(mid, scale3(y, 0.5f), mid.w());
    s.end = add3(mid, scale3(y, 0.5f), mid.w());
}

void setTriangleRotation(S_COLL_TRIANGLE& t, const Quaternion& q) {
    Quaternion current;
    getTriangleRotation(t, current);
    const Quaternion conjugate(-current.x(), -current.y(), -current.z(), current.w());
    // The turn that takes the current frame to q: the vertices turned by delta give the frame
    // delta cur, which is q for delta = q cur*. (The product the other way round, cur* q, would give
    // cur* q cur, a different frame unless the two rotations share an axis.)
    Quaternion delta;
    Quaternion::multiply(&delta, q, conjugate);
    CollVector c;
    getTriangleCentroid(c, t);
    Matrix4 r;
    Matrix4::composeRotationTranslation(&r, delta, toVector3(c));
    for (CollVector& v : t.vertex) {
        Vector4 out;
        Matrix4::transformVector4(&out, r, toVector4(sub4(v, c)));
        // The offset's w (normally 0) weights the translation row.
        v = add4(c, fromVector4(out));
    }
    computeTrianglePlane(t);
}

Quaternion normalizedQuaternion(const Quaternion& q) {
    const float length = std::sqrt(Quaternion::dot(q, q));
    // The zero quaternion is no rotation: it becomes the identity rather than NaN.
    if (!(length > 0.0f))
        return Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternion(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}

void getObbRotation(const S_COLL_OBB& o, Quaternion& out) {
    const Matrix4 m(toVector4(o.axisX), toVector4(o.axisY), toVector4(o.axisZ),
                    Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, m);
    out = normalizedQuaternion(q);
}

void rotationFromUp(Quaternion& out, const CollVector& d) {
    Quaternion q;
    Quaternion::fromArc(&q, Vector3(0.0f, 1.0f, 0.0f), toVector3(d));
    out = normalizedQuaternion(q);
}

void getCylinderRotation(const S_COLL_CYLINDER& c, Quaternion& out) {
    rotationFromUp(out, c.axis);
}

void getSegmentRotation(const S_COLL_SEGMENT& s, Quaternion& out) {
    rotationFromUp(out, normalize3(sub3(s.end, s.start)));
}

Matrix4 buildTriangleFrame(const S_COLL_TRIANGLE& t) {
    CollVector c;
    getTriangleCentroid(c, t);
    const CollVector n = planeNormal(t.plane);
    const CollVector u = normalize3(sub3(t.vertex[0], c));
    const CollVector x = cross(n, u);
    return Matrix4(toVector4(x), toVector4(n), toVector4(u), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
}

void getTriangleRotation(const S_COLL_TRIANGLE& t, Quaternion& out) {
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, buildTriangleFrame(t));
    out = normalizedQuaternion(q);
}

void getRotatedUpAxis(CollVector& out, const Quaternion& q) {
    out = withW(fromVector4(rotationOf(q).row(1)), 0.0f);
}

void scaleTriangle(S_COLL_TRIANGLE& t, const CollVector& s) {
    CollVector c;
    getTriangleCentroid(c, t);
    for (CollVector& v : t.vertex)
        for (int axis = 0; axis < 3; ++axis)
            getComponent(v, axis) = (getComponent(v, axis) - getComponent(c, axis)) * getComponent(s, axis) +
                                    getComponent(c, axis);
}

void translateTriangle(S_COLL_TRIANGLE& t, const CollVector& d) {
    for (CollVector& v : t.vertex)
        addTo(v, d);
    t.plane.d -= t.plane.a * d.x() + t.plane.b * d.y() + t.plane.c * d.z();
}

void obbDirectionToWorld(const S_COLL_OBB& o, CollVector& out, const CollVector& v) {
    out = withW(add3(add3(scale3(o.axisX, v.x()), scale3(o.axisY, v.y())), scale3(o.axisZ, v.z())), 0.0f);
}

void obbPointToWorld(const S_COLL_OBB& o, CollVector& out, const CollVector& v) {
    CollVector d;
    obbDirectionToWorld(o, d, v);
    out = add3(o.centre, d, o.centre.w());
}

void obbPointToLocal(const S_COLL_OBB& o, CollVector& out, const CollVector& p) {
    const CollVector d = sub3(p, o.centre);
    out = CollVector(dot3(d, o.axisX), dot3(d, o.axisY), dot3(d, o.axisZ), 0.0f);
}

void getObbFacePlanes(const S_COLL_OBB& o, S_COLL_PLANE out[6]) {
    CollVector sum;
    obbDirectionToWorld(o, sum, o.halfExtents);
    const CollVector a = add3(o.centre, sum);
    const CollVector b = sub3(o.centre, sum);
    for (int k = 0; k < 3; ++k) {
        const CollVector& axis = transformAxisOf(o, k);
        out[2 * k] = S_COLL_PLANE{axis.x(), axis.y(), axis.z(), -dot3(axis, a)};
        out[2 * k + 1] = S_COLL_PLANE{-axis.x(), -axis.y(), -axis.z(), dot3(axis, b)};
    }
}

bool isValidObb(const S_COLL_OBB& o) {
    if (!isWithinAbs(dot3(o.axisX, o.axisY), COLL_EPSILON) ||
        !isWithinAbs(dot3(o.axisZ, o.axisY), COLL_EPSILON) ||
        !isWithinAbs(dot3(o.axisZ, o.axisX), COLL_EPSILON))
        return false;
    for (int k = 0; k < 3; ++k) {
        const float length = length3(transformAxisOf(o, k));
        if (!(COLL_UNIT_LOW <= length && length <= COLL_UNIT_HIGH))
            return false;
    }
    return o.halfExtents.x() > 0.0f && o.halfExtents.y() > 0.0f && o.halfExtents.z() > 0.0f;
}

} // namespace vxgl
