// Segment against axis-aligned and oriented boxes by separating axes.
#include "vxgl/collision/SegmentBoxQueries.h"

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/RayClosestPoint.h"

#include <cfloat>

namespace vxgl {

namespace {

// Box as a centre and half extents, the form the separating-axis formulas need.
struct SegmentBoxFrame {
    CollVector centre;
    CollVector extent;
};

SegmentBoxFrame segmentBoxFrame(const S_COLL_BOUNDS& b) {
    const CollVector c = scale4(add4(b.max, b.min), 0.5f);
    return {c, sub4(b.max, c)};
}

// Separation of axis i (0-5) from the offset d, half vector h and half extents e.
float segmentBoxSeparation(int i, const CollVector& d, const CollVector& h, const CollVector& e) {
    // A positive result is a gap, zero or less an overlap. Axes 0 to 2 are the face normals and
    // give true distances: d.x = 5, e.x = 2 and h.x = 1 leave 2. Axes 3 to 5 are crosses of a box
    // axis with h and are not unit length, so only their sign means something until they are
    // scaled.
    switch (i) {
    case 0:
    case 1:
    case 2:
        return std::fabs(getComponent(d, i)) - (getComponent(e, i) + std::fabs(getComponent(h, i)));
    case 3:
        return std::fabs(d.y() * h.z() - d.z() * h.y()) - (e.y() * std::fabs(h.z()) + e.z() * std::fabs(h.y()));
    case 4:
        return std::fabs(d.z() * h.x() - d.x() * h.z()) - (e.x() * std::fabs(h.z()) + e.z() * std::fabs(h.x()));
    default:
        return std::fabs(d.x() * h.y() - d.y() * h.x()) - (e.x() * std::fabs(h.y()) + e.y() * std::fabs(h.x()));
    }
}

} // namespace

// Keeps the addresses of box and segment, so both must outlive the test. The separations are not
// filled until one of the separation methods runs.
S_COLL_SEGMENT_BOX_TEST::S_COLL_SEGMENT_BOX_TEST(const S_COLL_BOUNDS& b, const S_COLL_SEGMENT& s)
    : box(&b), segment(&s), depth(FLT_MAX) {
    offset.w() = 0.0f;
    halfVector.w() = 0.0f;
}

// Returns true on overlap, with touching included. It goes through all six axes even after finding
// a gap, so every entry of separation is filled.
bool S_COLL_SEGMENT_BOX_TEST::computeSeparation() {
    const SegmentBoxFrame f = segmentBoxFrame(*box);
    const CollVector m = scale4(add4(segment->start, segment->end), 0.5f);
    halfVector = sub4(segment->end, m);
    offset = sub4(m, f.centre);
    bool overlap = true;
    for (int i = 0; i < 6; ++i) {
        separation[i] = segmentBoxSeparation(i, offset, halfVector, f.extent);
        if (separation[i] > 0.0f)
            overlap = false;
    }
    return overlap;
}

// Gives the same answer as computeSeparation but stops at the first gap, so after a false result
// the later entries are not up to date.
bool S_COLL_SEGMENT_BOX_TEST::testSeparation() {
    const SegmentBoxFrame f = segmentBoxFrame(*box);
    const CollVector m = scale4(add4(segment->start, segment->end), 0.5f);
    halfVector = sub4(segment->end, m);
    offset = sub4(m, f.centre);
    for (int i = 0; i < 6; ++i) {
        separation[i] = segmentBoxSeparation(i, offset, halfVector, f.extent);
        if (separation[i] > 0.0f)
            return false;
    }
    return true;
}

// Picks the axis with the shallowest overlap and sets depth. Run it once per computeSeparation: it
// scales the cross-axis entries in place, so a second call would scale them again.
int S_COLL_SEGMENT_BOX_TEST::selectPenetrationAxis() {
    const float length = length3(halfVector);
    if (length > 0.0f) {
        const float k = 1.0f / length;
        for (int i = 3; i < 6; ++i)
            separation[i] *= k;
        // A segment along a box axis has a zero cross axis with it: that axis is left out.
        for (int i = 0; i < 3; ++i) {
            const float c = std::fabs(getComponent(halfVector, i)) * k;
            // c is the cosine between segment and box axis, so this catches segments within about
            // 26 degrees of it. At most one component of a unit vector can reach 0.9, hence the
            // break.
            if (0.9f <= c && c <= 1.1f) {
                separation[3 + i] = -FLT_MAX;
                break;
            }
        }
    } else {
        // A point has no direction to cross with: only the face axes count.
        for (int i = 3; i < 6; ++i)
            separation[i] = -FLT_MAX;
    }
    int best = 0;
    float bestValue = -FLT_MAX;
    for (int i = 0; i < 6; ++i) {
        // The largest value is the least overlap: -3, -1, -2 picks the -1 and gives depth 1. Being
        // strict, it favours face axes over cross axes on a tie.
        if (separation[i] > bestValue) {
            bestValue = separation[i];
            best = i;
        }
    }
    depth = -bestValue;
    return best;
}

// The normal points from the box towards the segment, following the sign of offset. When offset
// has no part along the axis, the negative direction is used.
void S_COLL_SEGMENT_BOX_TEST::getAxisNormal(CollVector& normal, int axis) const {
    if (axis < 3) {
        normal = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
        getComponent(normal, axis) = getComponent(offset, axis) > 0.0f ? 1.0f : -1.0f;
        return;
    }
    const CollVector& h = halfVector;
    CollVector n = axis == 3   ? CollVector(0.0f, h.z(), -h.y(), 0.0f)
                   : axis == 4 ? CollVector(-h.z(), 0.0f, h.x(), 0.0f)
                               : CollVector(h.y(), -h.x(), 0.0f, 0.0f);
    const float length = length3(h);
    if (length > 0.0f)
        n = scale3(n, 1.0f / length);
    if (!(dot3(n, offset) > 0.0f))
        negate3(n);
    normal = normalize3(n);
}

// Needs the values of computeSeparation and alters them through selectPenetrationAxis, so compute
// them again before a second call.
void S_COLL_SEGMENT_BOX_TEST::getPenetrationPoints(CollVector& pointOnBox, CollVector& pointOnSegment,
                                                   CollVector* normal) {
    const int axis = selectPenetrationAxis();
    CollVector n;
    getAxisNormal(n, axis);
    CollVector onBox, onSegment;
    if (axis < 3) {
        // The endpoint lying further against the normal is the deeper one; on a tie it is the
        // start.
        CollVector p = dot3(segment->end, n) < dot3(segment->start, n) ? segment->end : segment->start;
        if (!isInsideBounds(*box, p)) {
            CollVector q;
            closestPointOnBounds(*box, q, p);
            p = q;
        }
        onSegment = p;
        // Moving out by depth reaches the face. With a box half extent of 2 and a segment from x =
        // 1 to 5, the separation is 3 - (2 + 2) = -1, so the point goes from 1 to 2.
        onBox = addScaled4(p, n, depth);
    } else {
        // On a cross axis the segment is pushed out by the box diagonal, which makes the separated
        // query usable. The box point found there is then matched to the nearest point of the
        // unshifted segment.
        const float reach = length3(sub3(box->max, box->min));
        S_COLL_SEGMENT shifted{addScaled4(segment->start, n, reach), addScaled4(segment->end, n, reach)};
        CollVector shiftedPoint;
        getSeparatedClosestPoints(onBox, shiftedPoint, *box, shifted);
        getSegmentPoint(onSegment, *segment, getSegmentParameter(*segment, onBox));
    }
    pointOnBox = withW(onBox, 1.0f);
    pointOnSegment = withW(onSegment, 1.0f);
    if (normal != nullptr)
        *normal = withW(n, 0.0f);
}

// Treats the segment as a ray from its start and accepts the result only if it falls within the
// length. Otherwise the nearer endpoint decides: with length 4, t = 6 falls back to segment.end.
// The two shapes are expected to be apart.
void getSeparatedClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_BOUNDS& box,
                               const S_COLL_SEGMENT& segment) {
    const CollVector e = sub3(segment.end, segment.start);
    const float length = length3(e);
    float t = 0.0f;
    CollVector boxPoint;
    if (length > 0.0f) {
        const S_COLL_RAY ray{withW(segment.start, 0.0f), scale3(e, 1.0f / length)};
        closestPointOnBoundsToRay(boxPoint, t, box, ray);
        if (t > 0.0f && t <= length) {
            pointOnSegment = addScaled4(segment.start, ray.direction, t);
            pointOnBox = boxPoint;
            return;
        }
    }
    // A zero-length segment is its start point.
    pointOnSegment = t > length ? segment.end : segment.start;
    closestPointOnBounds(box, pointOnBox, pointOnSegment);
}

// --- Axis-aligned box ---

bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, S_COLL_SEGMENT_BOX_TEST& test) {
    // False means overlap, yet the points are still filled, then with the penetration pair.
    if (test.computeSeparation()) {
        test.getPenetrationPoints(pointOnBox, pointOnSegment, nullptr);
        return false;
    }
    getSeparatedClosestPoints(pointOnBox, pointOnSegment, *test.box, *test.segment);
    pointOnBox.w() = 1.0f;
    pointOnSegment.w() = 1.0f;
    return true;
}
bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_BOUNDS& box,
                      const S_COLL_SEGMENT& segment) {
    S_COLL_SEGMENT_BOX_TEST test(box, segment);
    return getClosestPoints(pointOnBox, pointOnSegment, test);
}
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                      const S_COLL_BOUNDS& box) {
    return getClosestPoints(pointOnBox, pointOnSegment, box, segment);
}
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment, S_COLL_SEGMENT_BOX_TEST& test,
                    CollVector* normal) {
    // When the shapes are apart it returns before anything is written, so points and normal keep
    // their old values.
    if (!test.computeSeparation())
        return false;
    test.getPenetrationPoints(pointOnBox, pointOnSegment, normal);
    return true;
}
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_BOUNDS& box,
                    const S_COLL_SEGMENT& segment, CollVector* normal) {
    S_COLL_SEGMENT_BOX_TEST test(box, segment);
    return getPenetration(pointOnBox, pointOnSegment, test, normal);
}
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                    const S_COLL_BOUNDS& box, CollVector* normal) {
    if (!getPenetration(pointOnBox, pointOnSegment, box, segment, normal))
        return false;
    // The normal computed for box first points from box to segment; with the roles swapped it has
    // to point the other way.
    if (normal != nullptr)
        negate3(*normal);
    return true;
}
bool testOverlap(const S_COLL_BOUNDS& box, const S_COLL_SEGMENT& segment) {
    S_COLL_SEGMENT_BOX_TEST test(box, segment);
    return test.testSeparation();
}
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_BOUNDS& box) {
    return testOverlap(box, segment);
}
bool testOverlap(S_COLL_SEGMENT_BOX_TEST& test) {
    return test.testSeparation();
}

// --- Oriented box ---

void getLocalBounds(S_COLL_BOUNDS& out, const S_COLL_OBB& box) {
    // The box is centred on the origin of its own frame, so its corners are plus and minus the
    // half extents.
    out.max = withW(box.halfExtents, 0.0f);
    out.min = CollVector(-box.halfExtents.x(), -box.halfExtents.y(), -box.halfExtents.z(), 0.0f);
    widenFlatBounds(out);
}

// Keeps pointers to the box and segment, which must outlive the test, and moves the segment into
// the box's frame so that the axis-aligned routines can do the work.
void S_COLL_SEGMENT_OBB_TEST::init(const S_COLL_OBB& b, const S_COLL_SEGMENT& s) {
    box = &b;
    segment = &s;
    getLocalBounds(localBox, b);
    obbPointToLocal(b, localSegment.start, s.start);
    obbPointToLocal(b, localSegment.end, s.end);
    // The midpoint and offset sums run over all four components, so w is cleared to match the
    // local box.
    localSegment.start.w() = 0.0f;
    localSegment.end.w() = 0.0f;
}

bool S_COLL_SEGMENT_OBB_TEST::getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment) const {
    CollVector onBox, onSegment;
    // The qualifier is needed because the member of the same name hides the free function.
    const bool apart = vxgl::getClosestPoints(onBox, onSegment, localBox, localSegment);
    obbPointToWorld(*box, pointOnBox, withW(onBox, 0.0f));
    obbPointToWorld(*box, pointOnSegment, withW(onSegment, 0.0f));
    pointOnBox.w() = 1.0f;
    pointOnSegment.w() = 1.0f;
    return apart;
}

// Writes nothing when the shapes are apart. The normal is worked out even if the caller does not
// want it, but handed over only on request.
bool S_COLL_SEGMENT_OBB_TEST::getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment,
                                             CollVector* normal) const {
    S_COLL_SEGMENT_BOX_TEST test(localBox, localSegment);
    if (!test.computeSeparation())
        return false;
    CollVector onBox, onSegment, n;
    test.getPenetrationPoints(onBox, onSegment, &n);
    obbPointToWorld(*box, pointOnBox, withW(onBox, 0.0f));
    obbPointToWorld(*box, pointOnSegment, withW(onSegment, 0.0f));
    pointOnBox.w() = 1.0f;
    pointOnSegment.w() = 1.0f;
    // The normal is turned into world space as a direction, so the box's position does not enter
    // into it.
    if (normal != nullptr)
        obbDirectionToWorld(*box, *normal, n);
    return true;
}

bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_OBB& box,
                      const S_COLL_SEGMENT& segment) {
    S_COLL_SEGMENT_OBB_TEST test;
    test.init(box, segment);
    return test.getClosestPoints(pointOnBox, pointOnSegment);
}
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                      const S_COLL_OBB& box) {
    return getClosestPoints(pointOnBox, pointOnSegment, box, segment);
}
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_OBB& box,
                    const S_COLL_SEGMENT& segment, CollVector* normal) {
    S_COLL_SEGMENT_OBB_TEST test;
    test.init(box, segment);
    return test.getPenetration(pointOnBox, pointOnSegment, normal);
}
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                    const S_COLL_OBB& box, CollVector* normal) {
    if (!getPenetration(pointOnBox, pointOnSegment, box, segment, normal))
        return false;
    // Swapped roles again, so the normal is reversed to point from segment to box.
    if (normal != nullptr)
        negate3(*normal);
    return true;
}
bool testOverlap(const S_COLL_OBB& box, const S_COLL_SEGMENT& segment) {
    S_COLL_SEGMENT_OBB_TEST test;
    test.init(box, segment);
    return testOverlap(test);
}
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_OBB& box) {
    return testOverlap(box, segment);
}
bool testOverlap(const S_COLL_SEGMENT_OBB_TEST& test) {
    // A fresh axis-aligned test is built over the stored local data, so the const argument stays
    // unchanged and can be queried again.
    S_COLL_SEGMENT_BOX_TEST boxTest(test.localBox, test.localSegment);
    return boxTest.testSeparation();
}

} // namespace vxgl
