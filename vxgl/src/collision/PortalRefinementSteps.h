// The steps and drivers of the portal refinement as templates over the two support types. Called
// with the base class they go through the callbacks' virtual table; the pair queries call them with
// the final callback classes, whose support mappings are then called directly and inlined into the
// refinement loop. Both forms run the same steps; supports that take directions of any length (the
// cylinder's) are asked along unnormalised ones in the final form, which agrees with the virtual
// form up to rounding.
#pragma once

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionLanes.h"
#include "vxgl/collision/PortalRefinement.h"

#include <cmath>
#include <utility>

namespace vxgl::mpr {

// The steps work on the points in SSE registers (CollisionLanes.h): a step is a few dozen vector
// operations instead of four times as many scalar ones, with the same bits.
using lanes::Lanes;

inline bool isNearZero(const CollVector& v, float tolerance) {
    return lanes::isNearZero3(lanes::load(v), tolerance);
}

// v scaled to unit length by one division and three products (v itself when its length is zero or
// not a number), w = 0. The refinement normalises once a step, on the chain every later step waits
// for.
inline Lanes unitOf(Lanes v) {
    const float length = std::sqrt(lanes::dot3(v, v));
    if (!(length > 0.0f))
        return lanes::clearW(v);
    return lanes::scale3(v, 1.0f / length);
}

// Triple products used by the portal tests: (a x b) . c.
inline float triple(Lanes a, Lanes b, Lanes c) {
    return lanes::dot3(lanes::cross(a, b), c);
}
inline float triple(const CollVector& a, const CollVector& b, const CollVector& c) {
    return triple(lanes::load(a), lanes::load(b), lanes::load(c));
}

inline void takeSlot(S_COLL_MPR_STATE& s, int to, int from) {
    s.diff[to] = s.diff[from];
    s.onA[to] = s.onA[from];
    s.onB[to] = s.onB[from];
    s.featureA[to] = s.featureA[from];
    s.featureB[to] = s.featureB[from];
}

inline void swapSlots(S_COLL_MPR_STATE& s, int i, int j) {
    std::swap(s.diff[i], s.diff[j]);
    std::swap(s.onA[i], s.onA[j]);
    std::swap(s.onB[i], s.onB[j]);
    std::swap(s.featureA[i], s.featureA[j]);
    std::swap(s.featureB[i], s.featureB[j]);
}

template <class SA, class SB>
inline void supportStep(S_COLL_MPR_STATE& s, const SA& a, const SB& b, int slot, const CollVector& n) {
    const CollVector away = lanes::toVector(lanes::negate3(lanes::load(n)));
    const CollVector along = n;
    a.getSupport(s.onA[slot], away, s.featureA[slot]);
    b.getSupport(s.onB[slot], along, s.featureB[slot]);
    lanes::store(s.diff[slot], lanes::sub(lanes::load(s.onB[slot]), lanes::load(s.onA[slot])));
}

// Support classes whose getSupportAnyLength answers any positive multiple of a direction as the
// direction itself: the refinement then asks along the portal normal as the cross product gives
// it, and the normalisation runs beside the supports instead of before them.
template <class S> inline constexpr bool kSupportTakesAnyLength = requires {
    requires S::kSupportTakesAnyLength;
};

// supportStep along n, of any positive length, with w = 0. Returns the new difference point, which
// the caller's next step reads from a register rather than from the state.
template <class SA, class SB>
inline Lanes supportStepAnyLength(S_COLL_MPR_STATE& s, const SA& a, const SB& b, int slot, Lanes n) {
    CollVector onA, onB;
    a.getSupportAnyLength(onA, lanes::toVector(lanes::negate3(n)));
    b.getSupportAnyLength(onB, lanes::toVector(n));
    const Lanes p = lanes::sub(lanes::load(onB), lanes::load(onA));
    s.onA[slot] = onA;
    s.onB[slot] = onB;
    lanes::store(s.diff[slot], p);
    return p;
}

// The support step along s.normal, which is unitOf(raw): along raw itself for callbacks that take
// any length, so that the step need not wait for the normalisation. Returns the new difference
// point.
template <class SA, class SB>
inline Lanes supportStepAlongNormal(S_COLL_MPR_STATE& s, const SA& a, const SB& b, int slot, Lanes raw) {
    if constexpr (kSupportTakesAnyLength<SA> && kSupportTakesAnyLength<SB>) {
        return supportStepAnyLength(s, a, b, slot, raw);
    } else {
        supportStep(s, a, b, slot, s.normal);
        return lanes::load(s.diff[slot]);
    }
}

// The normal of the plane through p0, p1 and p2 before its normalisation.
inline Lanes planeCrossOf(const S_COLL_MPR_STATE& s) {
    const Lanes p0 = lanes::load(s.diff[0]);
    return lanes::cross(lanes::sub3(lanes::load(s.diff[1]), p0), lanes::sub3(lanes::load(s.diff[2]), p0));
}

// The portal search's last stage, with p0 and two points in slots 0 to 2: the plane through them
// faces away from p0, then a third support point is taken along its normal and replaces a point
// of the pair until the three enclose the origin's ray. True when they do, or when the step limit
// runs out first; false when a support point falls short of the plane.
template <class SA, class SB> bool searchPortalTriangle(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
    Lanes raw = planeCrossOf(s);
    lanes::store(s.normal, unitOf(raw));
    if (dot3(s.normal, s.diff[0]) > 0.0f) {
        swapSlots(s, 1, 2);
        negate3(s.normal);
        raw = lanes::negate3(raw);
    }
    for (int step = 0; step < kMprStepLimit; ++step) {
        supportStepAlongNormal(s, a, b, 3, raw);
        const Lanes p0 = lanes::load(s.diff[0]), p3 = lanes::load(s.diff[3]);
        if (!(lanes::dot3(p3, lanes::load(s.normal)) > 0.0f))
            return false;
        if (triple(lanes::load(s.diff[1]), p3, p0) >= 0.0f) {
            if (triple(p3, lanes::load(s.diff[2]), p0) >= 0.0f)
                return true;
            takeSlot(s, 1, 3);
        } else {
            takeSlot(s, 2, 3);
        }
        raw = planeCrossOf(s);
        lanes::store(s.normal, unitOf(raw));
    }
    return true;
}

template <class SA, class SB> bool findPortal(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
    const Lanes towardsOrigin = lanes::clearW(lanes::negate3(lanes::load(s.diff[0])));
    lanes::store(s.normal, unitOf(towardsOrigin));
    supportStepAlongNormal(s, a, b, 1, towardsOrigin);
    if (!(dot3(s.diff[1], s.normal) > 0.0f))
        return false;
    const Lanes across = lanes::cross(lanes::load(s.diff[1]), lanes::load(s.diff[0]));
    lanes::store(s.normal, across);
    if (isNearZero(s.normal, COLL_EPSILON)) {
        s.hit = true;
        return true;
    }
    lanes::store(s.normal, unitOf(across));
    supportStepAlongNormal(s, a, b, 2, across);
    if (!(dot3(s.diff[2], s.normal) > 0.0f))
        return false;
    return searchPortalTriangle(s, a, b);
}

inline bool computePortalNormal(S_COLL_MPR_STATE& s) {
    const Lanes p1 = lanes::load(s.diff[1]);
    const Lanes n =
        lanes::cross(lanes::sub3(lanes::load(s.diff[2]), p1), lanes::sub3(lanes::load(s.diff[3]), p1));
    if (lanes::isNearZero3(n, COLL_FINE_EPSILON) || lanes::nanLanes(n) != 0)
        return false;
    const Lanes unit = unitOf(n);
    lanes::store(s.normal, unit);
    if (!s.hit && lanes::dot3(unit, p1) >= 0.0f)
        s.hit = true;
    return true;
}

template <class SA, class SB> inline bool refinePortal(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
    supportStep(s, a, b, 4, s.normal);
    const Lanes n = lanes::load(s.normal), p4 = lanes::load(s.diff[4]);
    // Written so that a NaN stops the refinement as well.
    if (!(lanes::dot3(p4, n) > 0.0f))
        return true;
    return !(lanes::dot3(n, lanes::sub3(p4, lanes::load(s.diff[3]))) > kMprConvergence);
}

// p4 replaces the portal point on the far side of the plane through p0, p4 and the origin. The copy
// goes to a fixed slot on each branch: a store to a slot picked by index leaves the next step's
// loads of all three slots waiting on it.
inline void expandPortal(S_COLL_MPR_STATE& s) {
    const Lanes t = lanes::cross(lanes::load(s.diff[4]), lanes::load(s.diff[0]));
    const bool past1 = lanes::dot3(t, lanes::load(s.diff[1])) > 0.0f;
    const bool past2 = lanes::dot3(t, lanes::load(s.diff[2])) > 0.0f;
    const bool past3 = lanes::dot3(t, lanes::load(s.diff[3])) > 0.0f;
    const int slot = past1 ? (past2 ? 1 : 3) : (past3 ? 2 : 1);
    if (slot == 1)
        takeSlot(s, 1, 4);
    else if (slot == 2)
        takeSlot(s, 2, 4);
    else
        takeSlot(s, 3, 4);
}

// The origin lies within the triangle p1, p2, p3 when it is on the inner side of the plane through
// each edge along the triangle's normal n.
inline bool originInsideTriangle(Lanes p1, Lanes p2, Lanes p3, Lanes n) {
    const Lanes v[3] = {p1, p2, p3};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const Lanes e = lanes::sub3(v[i == 2 ? 0 : i + 1], v[i]);
        inside = inside && !(lanes::dot3(lanes::clearW(lanes::negate3(v[i])), lanes::cross(e, n)) > 0.0f);
    }
    return inside;
}

// The origin lies within the portal triangle (s.normal is the normal computePortalNormal made from
// its three points). When it does not, p0 moves onto the normal's line.
inline bool originInPortal(S_COLL_MPR_STATE& s) {
    if (originInsideTriangle(lanes::load(s.diff[1]), lanes::load(s.diff[2]), lanes::load(s.diff[3]),
                             lanes::load(s.normal)))
        return true;
    const float along = dot3(s.normal, s.diff[0]);
    s.diff[0] = scale4(s.normal, along);
    s.onB[0] = add4(s.onA[0], s.diff[0]);
    return false;
}

void computeContact(S_COLL_MPR_STATE& s, CollVector* normalOut);

// The contact of the portal the refinement stopped at, answered by the hit flag. The caller's normal
// is written only with a true answer: a false one leaves every output alone.
inline bool finishPortalContact(S_COLL_MPR_STATE& s, CollVector* normalOut) {
    computeContact(s, s.hit ? normalOut : nullptr);
    return s.hit;
}

template <class SA, class SB> [[gnu::flatten]] bool intersect(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
    // The overlap test never moves p0, so a pass cut short by a degenerate portal would be repeated
    // exactly by every further pass: one pass gives the answer all of them would leave.
    s.resetHit();
    if (!findPortal(s, a, b))
        return false;
    if (s.hit)
        return true;
    for (int step = 0; step < kMprStepLimit; ++step) {
        if (!computePortalNormal(s))
            break;
        if (s.hit)
            return true;
        if (refinePortal(s, a, b))
            return false;
        expandPortal(s);
    }
    return s.hit;
}

// How a penetration pass's refinement ended.
enum class PortalEnd {
    // refinePortal stopped: the origin lies outside, or the portal reached the boundary.
    Boundary,
    Degenerate,
    OutOfSteps,
};

// The refinement of a penetration pass: computePortalNormal, refinePortal and expandPortal step by
// step, with the portal's points and their products with p0 (which place p4 by three dot products,
// (p4 x p0) . pi = p4 . (p0 x pi)) held in registers. The state's slots are kept up to date as the
// steps go, so every end leaves them as the single steps would.
template <class SA, class SB> PortalEnd refineToBoundary(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
    const Lanes p0 = lanes::load(s.diff[0]);
    Lanes p1 = lanes::load(s.diff[1]), p2 = lanes::load(s.diff[2]), p3 = lanes::load(s.diff[3]);
    Lanes arm1 = lanes::cross(p0, p1), arm2 = lanes::cross(p0, p2), arm3 = lanes::cross(p0, p3);
    for (int step = 0; step < kMprStepLimit; ++step) {
        // The cross product's x, y and z do not read the w of its factors, and its w is 0.
        const Lanes raw = lanes::cross(lanes::sub(p2, p1), lanes::sub(p3, p1));
        if (lanes::isNearZero3(raw, COLL_FINE_EPSILON) || lanes::nanLanes(raw) != 0)
            return PortalEnd::Degenerate;
        const Lanes n = unitOf(raw);
        lanes::store(s.normal, n);
        if (!s.hit && lanes::dot3(n, p1) >= 0.0f)
            s.hit = true;
        const Lanes p4 = supportStepAlongNormal(s, a, b, 4, raw);
        // Written so that a NaN stops the refinement as well.
        if (!(lanes::dot3(p4, n) > 0.0f) || !(lanes::dot3(n, lanes::sub3(p4, p3)) > kMprConvergence))
            return PortalEnd::Boundary;
        // expandPortal: p4 replaces the point on the far side of the plane through p0, p4 and the
        // origin.
        const bool past1 = lanes::dot3(p4, arm1) > 0.0f;
        const bool past2 = lanes::dot3(p4, arm2) > 0.0f;
        const bool past3 = lanes::dot3(p4, arm3) > 0.0f;
        const Lanes arm = lanes::cross(p0, p4);
        if (past1 ? past2 : !past3) {
            takeSlot(s, 1, 4);
            p1 = p4;
            arm1 = arm;
        } else if (past1) {
            takeSlot(s, 3, 4);
            p3 = p4;
            arm3 = arm;
        } else {
            takeSlot(s, 2, 4);
            p2 = p4;
            arm2 = arm;
        }
    }
    return PortalEnd::OutOfSteps;
}

// Each pass searches a portal from p0 and refines it until the support points advance no further;
// when the origin lies outside that portal, p0 moves onto the line of its normal and the next pass
// searches afresh from there, towards the shallower side the normal shows.
template <class SA, class SB>
[[gnu::flatten]] bool penetration(S_COLL_MPR_STATE& s, const SA& a, const SB& b, CollVector* normalOut) {
    for (int pass = 0; pass < kMprStepLimit; ++pass) {
        s.resetHit();
        if (!findPortal(s, a, b))
            return false;
        if (s.hit) {
            s.pointA = s.onA[1];
            s.pointB = s.onB[1];
            if (normalOut != nullptr) {
                const CollVector d = sub4(s.pointA, s.pointB);
                if (isWithinAbs(d.x(), COLL_EPSILON) && isWithinAbs(d.y(), COLL_EPSILON) &&
                    isWithinAbs(d.z(), COLL_EPSILON))
                    *normalOut = CollVector(0.0f, 1.0f, 0.0f, 0.0f);
                else
                    *normalOut = withW(normalize3(d), d.w());
            }
            return true;
        }
        switch (refineToBoundary(s, a, b)) {
        case PortalEnd::Degenerate:
            // Nothing the next pass starts from has changed (only a portal that misses the origin
            // moves p0), so every remaining pass would repeat this one exactly: go straight to the
            // answer the last pass leaves.
            s.normal = normalize3(s.normal);
            return finishPortalContact(s, normalOut);
        case PortalEnd::OutOfSteps:
            return finishPortalContact(s, normalOut);
        case PortalEnd::Boundary:
            if (!s.hit)
                return false;
            if (originInPortal(s)) {
                computeContact(s, normalOut);
                return s.hit;
            }
            break;
        }
    }
    s.normal = normalize3(s.normal);
    return finishPortalContact(s, normalOut);
}

template <class SA, class SB>
[[gnu::flatten]] bool closestPoints(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
    if (intersect(s, a, b))
        return false;
    b.getSupport(s.onB[4], s.normal, s.featureB[4]);
    a.getClosestPoint(s.pointA, s.onB[4]);
    for (int i = 0; i < 3; ++i) {
        b.getClosestPoint(s.pointB, s.pointA);
        a.getClosestPoint(s.pointA, s.pointB);
    }
    return true;
}

} // namespace vxgl::mpr
