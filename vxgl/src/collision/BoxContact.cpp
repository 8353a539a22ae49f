// Box-box contact generation.
#include "vxgl/collision/BoxContact.h"

#include <cfloat>
#include <cmath>

#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/SegmentTriangle.h"

namespace vxgl {

namespace {

// An incident edge counts as lying across a face edge when the direction between their closest
// points is this close to the face normal.
constexpr float kObbEdgeParallelLow = 0.99995f;
// The upper bound lies above 1 because the dot product of two normalised vectors can round past
// it. The lower bound allows an angle of about 0.57 degrees.
constexpr float kObbEdgeParallelHigh = 1.00005f;

const CollVector& boxContactAxis(const S_COLL_OBB& box, int axis) {
    return axis == 0 ? box.axisX : (axis == 1 ? box.axisY : box.axisZ);
}

CollVector negatedDirection(const CollVector& v) {
    return CollVector(-v.x(), -v.y(), -v.z(), 0.0f);
}

// The side bit a face flag names, as an axis 0 to 2 (-1 for no flag).
int faceFlagAxis(uint64_t flag) {
    // Bits 0 to 2 are the negative sides and bits 3 to 5 the positive ones, so the remainder by 3
    // drops the sign: flag 16 is bit 4, hence axis 1. With several bits set, the lowest wins.
    for (int bit = 0; bit < 6; ++bit) {
        if ((flag & (uint64_t(1) << bit)) != 0)
            return bit % 3;
    }
    return -1;
}

bool pointsDiffer(const CollVector& a, const CollVector& b) {
    return !isWithin(a.x(), b.x(), COLL_EPSILON) || !isWithin(a.y(), b.y(), COLL_EPSILON) ||
           !isWithin(a.z(), b.z(), COLL_EPSILON);
}

} // namespace

// Ties go to the later entry for c and d, but to a between the first two: (1, 1, 1, 0) gives 2. A
// NaN in b, c or d is never picked, as its comparisons fail.
int maxIndex4(float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    int i = b > a ? 1 : 0;
    if (c >= v[i])
        i = 2;
    if (d >= v[i])
        i = 3;
    return i;
}

// Zeroed codes matter as well as zeroed counts: setFaceFeature combines all four codes of a box,
// so leftovers from an earlier query would give a false face.
void S_COLL_OBB_CONTACT::clearSets() {
    for (int box = 0; box < 2; ++box) {
        count[box] = 0;
        for (int k = 0; k < 4; ++k) {
            codes[box][k] = 0;
            points[box][k] = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
}

// Maps reference and other back to A and B, so the builders can work from either box while the
// contact keeps its fixed order. Both points get w = 1 whatever the callers left there.
void S_COLL_OBB_CONTACT::setPoints(int reference, const CollVector& onReference, const CollVector& onOther) {
    CollVector& toReference = reference == 0 ? contact->pointA : contact->pointB;
    CollVector& toOther = reference == 0 ? contact->pointB : contact->pointA;
    toReference = withW(onReference, 1.0f);
    toOther = withW(onOther, 1.0f);
}

uint64_t& S_COLL_OBB_CONTACT::featureOf(int box) {
    return box == 0 ? contact->featureA : contact->featureB;
}

// The face is the side bit that all four corner codes share, found by combining them with AND.
// Codes 14, 28, 56 and 42, for example, have only 8 in common.
void S_COLL_OBB_CONTACT::setFaceFeature(int box) {
    uint64_t& id = featureOf(box);
    const uint64_t flag = codes[box][0] & codes[box][1] & codes[box][2] & codes[box][3];
    setFeatureKind(id, COLL_FEATURE_FACE);
    setFeatureFaceIndex(id, uint32_t(flag));
}

void S_COLL_OBB_CONTACT::setVertexFeature(int box, uint64_t code) {
    uint64_t& id = featureOf(box);
    setFeatureKind(id, COLL_FEATURE_VERTEX);
    setFeatureIndex0(id, uint32_t(code));
}

// Normalising comes last because it needs both corner codes in place.
void S_COLL_OBB_CONTACT::setEdgeFeature(int box, uint64_t code0, uint64_t code1) {
    uint64_t& id = featureOf(box);
    setFeatureKind(id, COLL_FEATURE_EDGE);
    setFeatureIndex0(id, uint32_t(code0));
    setFeatureIndex1(id, uint32_t(code1));
    normalizeEdgeFeatureId(id);
}

// Contact on a face of the reference box. The direction must point from the reference to the other
// box, so that n becomes the outward normal of the face turned towards it. The other box's extreme
// points against n then decide between the face, edge and vertex cases.
void S_COLL_OBB_CONTACT::buildObbFaceContact(int reference, int axis, const CollVector& direction) {
    const S_COLL_OBB& r = reference == 0 ? *sat->a : *sat->b;
    const S_COLL_OBB& other = reference == 0 ? *sat->b : *sat->a;
    const int otherIndex = 1 - reference;
    const CollVector& raw = boxContactAxis(r, axis);
    CollVector n = withW(normalize3(raw), raw.w());
    uint64_t faceFlag = uint64_t(8) << axis;
    // The flag must follow the sign of n: axis 1 gives 16 on the positive side and 2 on the
    // negative. Writing the test as a negation sends a NaN to the negative side too.
    if (!(dot3(n, direction) >= 0.0f)) {
        faceFlag = uint64_t(1) << axis;
        n = negatedDirection(n);
    }
    // Only a provisional sign; fillObbContact settles it once the contact points are known.
    contact->normal = negatedDirection(n);
    clearSets();
    makeObbFaceCodes(codes[reference], faceFlag);
    getObbFacePoints(points[reference], r, faceFlag);
    count[reference] = 4;
    count[otherIndex] = getObbExtremePoints(points[otherIndex], codes[otherIndex], other, negatedDirection(n));
    switch (count[otherIndex]) {
    case 4:
        contactObbFaceFace(reference, axis, n);
        break;
    case 2:
        contactObbEdgeFace(reference, n);
        break;
    case 1:
        contactObbVertexFace(reference, n);
        break;
    default:
        // A direction that gives no feature (not a number): the clamped face contact still places
        // both points, so the contact never carries unwritten points.
        contactObbFaceFace(reference, axis, n);
        break;
    }
}

// Takes its points from clamping the two boxes, not from the gathered corner sets. The corner
// codes are still needed, since both face features are read from them.
void S_COLL_OBB_CONTACT::contactObbFaceFace(int reference, int axis, const CollVector& n) {
    const S_COLL_OBB& r = reference == 0 ? *sat->a : *sat->b;
    const S_COLL_OBB& other = reference == 0 ? *sat->b : *sat->a;
    CollVector onFace, onOther;
    clampObbFaceContact(r, other, axis, n, onFace, onOther);
    setPoints(reference, onFace, onOther);
    setFaceFeature(0);
    setFaceFeature(1);
}

// Projects the vertex onto the reference plane along n, which must be a unit vector. With n = (0,
// 1, 0), the plane at y = 2 and the vertex at y = 1.5, g is 0.5 and the face point lands on y = 2.
void S_COLL_OBB_CONTACT::contactObbVertexFace(int reference, const CollVector& n) {
    const int otherIndex = 1 - reference;
    const CollVector v = points[otherIndex][0];
    const float g = -(dot3(n, v) - dot3(n, points[reference][0]));
    setPoints(reference, withW(add3(v, scale3(n, g)), 0.0f), v);
    setFaceFeature(reference);
    setVertexFeature(otherIndex, codes[otherIndex][0]);
}

// Chooses between two candidates: an end of the incident edge inside the reference box, giving
// vertex against face, or the incident edge against one side of the face, giving edge against
// edge. The one with the greater distance wins.
void S_COLL_OBB_CONTACT::contactObbEdgeFace(int reference, const CollVector& n) {
    const S_COLL_OBB& r = reference == 0 ? *sat->a : *sat->b;
    const int otherIndex = 1 - reference;
    const CollVector* face = points[reference];
    const CollVector* edge = points[otherIndex];

    // The deepest incident end inside the reference box.
    float depth = FLT_MAX;
    int deepest = -1;
    CollVector deepestNormal = n;
    for (int i = 0; i < 2; ++i) {
        if (!isInsideObb(r, edge[i]))
            continue;
        float dist = dot3(n, edge[i]) - dot3(n, face[0]);
        CollVector used = n;
        // Depth is kept at zero or below, and the normal is flipped along with it, so moving the
        // end by -depth along its normal always reaches the face plane.
        if (dist > 0.0f) {
            dist = -dist;
            used = negatedDirection(n);
        }
        // The most negative value is the deepest: of -0.2 and -0.5 the second end is taken.
        if (dist < depth) {
            depth = dist;
            deepest = i;
            deepestNormal = used;
        }
    }

    S_COLL_SEGMENT incident{withW(edge[0], 0.0f), withW(edge[1], 0.0f)};
    float parallel[4];
    float bestSquared = -FLT_MAX;
    int best = -1;
    CollVector bestOnFace, bestOnEdge;
    // Pairs each corner with the next one, so the face points must run around the outline in
    // order; otherwise a diagonal would be tested as a side.
    for (int k = 0; k < 4; ++k) {
        const S_COLL_SEGMENT side{withW(face[k], 0.0f), withW(face[(k + 1) % 4], 0.0f)};
        CollVector onFace, onEdge;
        const bool apart = getClosestPoints(onFace, onEdge, side, incident);
        const CollVector between = sub3(onFace, onEdge);
        // When the segments are not apart, the difference may have no direction to normalise, so
        // the side counts as fully parallel and passes the test below.
        parallel[k] = apart ? std::fabs(dot3(normalize3(between), n)) : 1.0f;
        if (apart && !(parallel[k] >= kObbEdgeParallelLow && parallel[k] <= kObbEdgeParallelHigh))
            continue;
        const float squared = lengthSquared3(between);
        // Among the sides that pass, the one farthest from the incident edge is kept.
        if (squared > bestSquared) {
            bestSquared = squared;
            best = k;
            bestOnFace = onFace;
            bestOnEdge = onEdge;
        }
    }

    // Compares squares, as depth is negative: 0.5 deep gives 0.25 and beats an edge distance of
    // 0.4, which gives 0.16. If no side passed, bestSquared is still -FLT_MAX and an inside end
    // always wins.
    if (deepest >= 0 && depth * depth > bestSquared) {
        const CollVector& end = edge[deepest];
        setPoints(reference, withW(add3(end, scale3(deepestNormal, -depth)), 0.0f), end);
        setFaceFeature(reference);
        setVertexFeature(otherIndex, codes[otherIndex][deepest]);
        return;
    }
    // Reached without a side only when neither end was inside. The side whose direction came
    // closest to the normal is used, and its points are computed again because the loop did not
    // keep them. parallel is filled for all four sides, even the rejected ones.
    if (best < 0) {
        best = maxIndex4(parallel[0], parallel[1], parallel[2], parallel[3]);
        const S_COLL_SEGMENT side{withW(face[best], 0.0f), withW(face[(best + 1) % 4], 0.0f)};
        getClosestPoints(bestOnFace, bestOnEdge, side, incident);
    }
    setPoints(reference, bestOnFace, bestOnEdge);
    setEdgeFeature(reference, codes[reference][best], codes[reference][(best + 1) % 4]);
    setEdgeFeature(otherIndex, codes[otherIndex][0], codes[otherIndex][1]);
}

// Needs exactly two points in both sets, which the caller checks before coming here.
void S_COLL_OBB_CONTACT::contactObbEdgeEdge() {
    const S_COLL_SEGMENT edgeA{withW(points[0][0], 0.0f), withW(points[0][1], 0.0f)};
    const S_COLL_SEGMENT edgeB{withW(points[1][0], 0.0f), withW(points[1][1], 0.0f)};
    CollVector onA, onB;
    getClosestPoints(onA, onB, edgeA, edgeB);
    contact->pointA = withW(onA, 1.0f);
    contact->pointB = withW(onB, 1.0f);
    setEdgeFeature(0, codes[0][0], codes[0][1]);
    setEdgeFeature(1, codes[1][0], codes[1][1]);
}

// Contact for an axis crossed from edge i of A and edge j of B. Although the axis comes from
// edges, rounding or aligned boxes can make a whole face extreme along it, so the handler is
// chosen by the number of extreme points found on each box.
void S_COLL_OBB_CONTACT::buildObbEdgeContact(int i, int j, const CollVector& t) {
    const S_COLL_OBB& a = *sat->a;
    const S_COLL_OBB& b = *sat->b;
    CollVector n = normalize3(cross(boxContactAxis(a, i), boxContactAxis(b, j)));
    // n is made to point from A to B, so A is searched along it and B against it.
    if (dot3(n, t) < 0.0f)
        n = negatedDirection(n);
    contact->normal = negatedDirection(n);
    clearSets();
    count[0] = getObbExtremePoints(points[0], codes[0], a, n);
    count[1] = getObbExtremePoints(points[1], codes[1], b, negatedDirection(n));
    if (count[0] == 2 && count[1] == 2) {
        contactObbEdgeEdge();
    } else if (count[0] == 2 && count[1] == 4) {
        // B owns the face here, and the handlers expect the reference box's outward normal, hence
        // reference 1 and the negated axis.
        contactObbEdgeFace(1, negatedDirection(n));
    } else if (count[0] == 4 && count[1] == 2) {
        contactObbEdgeFace(0, n);
    } else if (count[0] == 4 && count[1] == 1) {
        contactObbVertexFace(0, n);
    } else if (count[0] == 1 && count[1] == 4) {
        contactObbVertexFace(1, negatedDirection(n));
    } else if (count[0] == 4 && count[1] == 4) {
        // Two faces: A's face that was found is the reference, on its own axis and outward normal
        // (the edge axis i lies in that face and would clamp against the wrong extents).
        const uint64_t flag = codes[0][0] & codes[0][1] & codes[0][2] & codes[0][3];
        // Falls back to the edge axis i when the four codes share no side bit.
        const int axis = faceFlagAxis(flag);
        const CollVector& raw = boxContactAxis(a, axis < 0 ? i : axis);
        CollVector faceNormal = normalize3(raw);
        if (dot3(faceNormal, n) < 0.0f)
            faceNormal = negatedDirection(faceNormal);
        contactObbFaceFace(0, axis < 0 ? i : axis, faceNormal);
    } else {
        // Features the axis cannot give (rounding near a corner): the penetration query's points.
        CollVector onA, onB;
        penetrateObbEdges(*sat, onA, onB, t, i, j);
        contact->pointA = withW(onA, 1.0f);
        contact->pointB = withW(onB, 1.0f);
        setFeatureKind(contact->featureA, COLL_FEATURE_FACE);
        setFeatureKind(contact->featureB, COLL_FEATURE_FACE);
    }
}

// Turns the chosen separating axis into points, normal and features. t runs from A's centre to
// B's.
void fillObbContact(S_COLL_OBB_SAT& sat, S_COLL_CONTACT& contact, const CollVector& t) {
    S_COLL_OBB_CONTACT work;
    work.sat = &sat;
    work.contact = &contact;
    pickObbContactAxis(sat);
    // Slots 0 to 2 are A's face axes, 3 to 5 are B's, and from 6 on come the edge pairs, with B's
    // axis running fastest. Slot 11 gives 5 / 3 = 1 and 5 % 3 = 2: axis 1 of A with axis 2 of B.
    // For B's faces t is negated, because the reference is then B.
    const int slot = int(sat.axis);
    if (slot < 3)
        work.buildObbFaceContact(0, slot, t);
    else if (slot < 6)
        work.buildObbFaceContact(1, slot - 3, negatedDirection(t));
    else
        work.buildObbEdgeContact((slot - 6) / 3, (slot - 6) % 3, t);

    // The normal is finally made to agree with the direction from point B to point A. With A's
    // face at x = 1 and B's vertex at 0.8, that is +x, so the provisional -x is flipped. Points
    // that coincide give no direction, so the line between the centres is used instead.
    const CollVector d = pointsDiffer(contact.pointA, contact.pointB) ? sub3(contact.pointA, contact.pointB)
                                                                      : sub3(sat.b->centre, sat.a->centre);
    if (dot3(d, contact.normal) < 0.0f)
        negate3(contact.normal);

    const uint32_t kindA = getFeatureKind(contact.featureA);
    const uint32_t kindB = getFeatureKind(contact.featureB);
    const bool kept = (kindA == COLL_FEATURE_FACE && kindB == COLL_FEATURE_VERTEX) ||
                      (kindA == COLL_FEATURE_VERTEX && kindB == COLL_FEATURE_FACE) ||
                      (kindA == COLL_FEATURE_EDGE && kindB == COLL_FEATURE_EDGE);
    // Any pairing other than face with vertex or edge with edge is marked as face against face.
    // Only the kinds change; indices already written stay.
    if (!kept) {
        setFeatureKind(contact.featureA, COLL_FEATURE_FACE);
        setFeatureKind(contact.featureB, COLL_FEATURE_FACE);
    }
}

// Returns the number of contacts, 0 or 1. When a separating axis is found the contact is left
// unwritten, so callers must check the result before reading it.
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_OBB& b) {
    S_COLL_OBB_SAT sat(a, b);
    const CollVector t = sub4(b.centre, a.centre);
    if (!runObbSeparatingAxes(sat, t))
        return 0;
    fillObbContact(sat, contact, t);
    return 1;
}

// Overwrites the first contact of the set and changes nothing else in it; the return value alone
// tells whether that entry was filled.
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_OBB& b) {
    return buildContact(set.contacts[0], a, b);
}

} // namespace vxgl
