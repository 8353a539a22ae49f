// Separating-axis tests between boxes.
#include "vxgl/collision/BoxSeparatingAxis.h"

#include <cfloat>

namespace vxgl {

namespace {

// Decides whether two boxes overlap by measuring them along candidate separating axes. Oriented
// pairs share one record: the sweep writes the rotation terms and a signed overlap per axis into
// it, and stops at the first gap. When no gap is found, the same record can be passed on to pick
// the contact axis. That choice rescales the edge slots in place, so it must follow a complete
// sweep and run once per record. Axis-aligned pairs skip the record and compare their ranges
// directly.
const CollVector& axisOf(const S_COLL_OBB& o, int i) {
    return i == 0 ? o.axisX : i == 1 ? o.axisY : o.axisZ;
}

} // namespace

bool testObbOverlap(const S_COLL_OBB& a, const S_COLL_OBB& b) {
    S_COLL_OBB_SAT sat(a, b);
    return runObbSeparatingAxes(sat, sub4(b.centre, a.centre));
}

bool testObbBoundsOverlap(const S_COLL_OBB& obb, const S_COLL_BOUNDS& bounds) {
    S_COLL_OBB box;
    boundsToObb(bounds, box);
    S_COLL_OBB_SAT sat(obb, box);
    return runObbSeparatingAxes(sat, sub4(box.centre, obb.centre));
}

bool testObbBoundsOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_OBB& obb) {
    return testObbBoundsOverlap(obb, bounds);
}

bool testBoundsOverlap(const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b) {
    for (int axis = 0; axis < 3; ++axis)
        if (getComponent(a.min, axis) > getComponent(b.max, axis) ||
            getComponent(b.min, axis) > getComponent(a.max, axis))
            return false;
    return true;
}

bool testBoundsOverlap(const S_COLL_BOUNDS_PAIR& pair) {
    return testBoundsOverlap(*pair.a, *pair.b);
}

// Reads column j of absR in all three rows, so it is valid once the sweep's first loop has
// finished.
float obbSeparationOnB(const S_COLL_OBB_SAT& sat, const CollVector& t, int j) {
    const CollVector& ea = sat.a->halfExtents;
    return ea.x() * sat.absR[0][j] + ea.y() * sat.absR[1][j] + ea.z() * sat.absR[2][j] +
           getComponent(sat.b->halfExtents, j) - std::fabs(dot3(t, axisOf(*sat.b, j)));
}

bool runObbSeparatingAxes(S_COLL_OBB_SAT& sat, const CollVector& t) {
    const S_COLL_OBB& a = *sat.a;
    const S_COLL_OBB& b = *sat.b;
    const float ea[3] = {a.halfExtents.x(), a.halfExtents.y(), a.halfExtents.z()};
    const float eb[3] = {b.halfExtents.x(), b.halfExtents.y(), b.halfExtents.z()};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            sat.r[i][j] = dot3(axisOf(a, i), axisOf(b, j));
            sat.absR[i][j] = std::fabs(sat.r[i][j]);
        }
        sat.t[i] = dot3(t, axisOf(a, i));
        // Both boxes' reach along the axis less the centre distance: positive is overlap, zero is
        // touching, negative is a gap. Reaches of 2 and 1 with centres 2.5 apart give 0.5.
        sat.sep[i] = ea[i] + eb[0] * sat.absR[i][0] + eb[1] * sat.absR[i][1] + eb[2] * sat.absR[i][2] -
                     std::fabs(sat.t[i]);
        if (sat.sep[i] < 0.0f)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        sat.sep[3 + j] = obbSeparationOnB(sat, t, j);
        if (sat.sep[3 + j] < 0.0f)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float& sep = sat.sep[6 + 3 * i + j];
            // The cross product of edges i and j is r[i1][j] * axis i2 - r[i2][j] * axis i1. If
            // either factor vanishes, the product is zero or lies along a face axis already
            // tested, so the slot is marked unusable.
            if (isWithinAbs(sat.r[i1][j], COLL_EPSILON) || isWithinAbs(sat.r[i2][j], COLL_EPSILON)) {
                sep = FLT_MAX;
                continue;
            }
            sep = ea[i1] * sat.absR[i2][j] + ea[i2] * sat.absR[i1][j] + eb[j1] * sat.absR[i][j2] +
                  eb[j2] * sat.absR[i][j1] - std::fabs(sat.t[i2] * sat.r[i1][j] - sat.t[i1] * sat.r[i2][j]);
            if (sep < 0.0f)
                return false;
        }
    }
    return true;
}

// The sweep measures along an unnormalized cross product: with length 0.5, a stored 0.2 is a true
// depth of 0.4. The length is not zero, as slots with a vanishing factor are left out by the
// caller.
float normalizeObbEdgeSeparation(const S_COLL_OBB_SAT& sat, int i, int j) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    const float length = std::sqrt(sat.r[i1][j] * sat.r[i1][j] + sat.r[i2][j] * sat.r[i2][j]);
    return sat.sep[6 + 3 * i + j] / length * kObbEdgeAxisBias;
}

float pickObbContactAxis(S_COLL_OBB_SAT& sat) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (sat.sep[6 + 3 * i + j] != FLT_MAX)
                sat.sep[6 + 3 * i + j] = normalizeObbEdgeSeparation(sat, i, j);
    uint64_t axis = 0;
    float least = sat.sep[0];
    for (int k = 1; k < kObbSeparatingAxisCount; ++k) {
        // The strict comparison keeps the lowest slot on a tie, so A's faces win over B's and
        // faces over edges. FLT_MAX slots cannot win against the finite slot 0.
        if (least > sat.sep[k]) {
            least = sat.sep[k];
            axis = uint64_t(k);
        }
    }
    sat.axis = axis;
    return least;
}

} // namespace vxgl
