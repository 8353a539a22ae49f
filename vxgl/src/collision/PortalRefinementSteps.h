// The steps and drivers of the portal refinement as templates over the two support types. Called
// with the base class they go through the callbacks' virtual table; the pair queries call them with
// the final callback classes, whose support mappings are then called directly and inlined into the
// refinement loop. Both forms run the same arithmetic in the same order, so they give the same bits.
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
inline CollVector unitOf(const CollVector& v) {
    return lanes::toVector(unitOf(lanes::load(v)));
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
template <class S>
inline constexpr bool kSupportTakesAnyLength = requires { requires S::kSupportTakesAnyLength; };

// supportStep along n, of any positive length, with w = 0.
template <class SA, class SB>
inline void supportStepAnyLength(S_COLL_MPR_STATE& s, const SA& a, const SB& b, int slot, Lanes n) {
    const CollVector away = lanes::toVector(lanes::negate3(n));
    const CollVector along = lanes::toVector(n);
    a.getSupportAnyLength(s.onA[slot], away);
    b.getSupportAnyLength(s.onB[slot], along);
    lanes::store(s.diff[slot], lanes::sub(lanes::load(s.onB[slot]), lanes::load(s.onA[slot])));
}

// The support step along s.normal, which is unitOf(raw): along raw itself for callbacks that take
// any length, so that the step need not wait for the normalisation.
template <class SA, class SB>
inline void supportStepAlongNormal(S_COLL_MPR_STATE& s, const SA& a, const SB& b, int slot, Lanes raw) {
    if constexpr (kSupportTakesAnyLength<SA> && kSupportTakesAnyLength<SB>)
        supportStepAnyLength(s, a, b, slot, raw);
    else
        supportStep(s, a, b, slot, s.normal);
}

// The normal of the plane through p0, p1 and p2 before its normalisation.
inline Lanes planeCrossOf(const S_COLL_MPR_STATE& s) {
    const Lanes p0 = lanes::load(s.diff[0]);
    return lanes::cross(lanes::sub3(lanes::load(s.diff[1]), p0), lanes::sub3(lanes::load(s.diff[2]), p0));
}

// The portal search's last stage, with p0 and two points in slots 0 to 2: the plane through them
// faces away from p0, then a third support point is taken along its normal and replaces a point
// of the pair until the three enclose the origin's ray. True when they do; false when a support
// point falls short of the plane; endsOnLimit when the step limit runs out first.
template <class SA, class SB>
bool searchPortalTriangle(S_COLL_MPR_STATE& s, const SA& a, const SB& b, bool endsOnLimit) {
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
    return endsOnLimit;
}

// With firstKnown the search starts along s.normal, whose support points slot 4 already holds: a
// restart moves p0 onto the line of the last portal normal, behind the origin, so the first
// direction is that normal again and its support need not be asked for twice.
template <class SA, class SB>
bool findPortal(S_COLL_MPR_STATE& s, const SA& a, const SB& b, bool firstKnown = false) {
    if (firstKnown) {
        takeSlot(s, 1, 4);
    } else {
        const Lanes towardsOrigin = lanes::clearW(lanes::negate3(lanes::load(s.diff[0])));
        lanes::store(s.normal, unitOf(towardsOrigin));
        supportStepAlongNormal(s, a, b, 1, towardsOrigin);
    }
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
    return searchPortalTriangle(s, a, b, true);
}

// The portal search of a restarted pass begun from the last pass's portal, still in slots 1 to 3:
// of its edges the one whose plane through the moved p0 has the origin on the far side from the
// third point is kept, and the search goes on from there as findPortal's does, instead of from two
// new support points. Its points are already near the origin's ray, so the portal it ends with is
// small and the refinement after it short. False when no edge qualifies or the search does not
// end on a portal (s.normal is then changed; slots 0 and 4 never are), so that the caller falls
// back on findPortal.
template <class SA, class SB> bool findPortalFromLast(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
    const Lanes p0 = lanes::load(s.diff[0]);
    int drop = 0;
    for (int k = 1; k <= 3 && drop == 0; ++k) {
        const int i = k == 1 ? 2 : 1, j = k == 3 ? 2 : 3;
        const Lanes n = lanes::cross(lanes::sub3(lanes::load(s.diff[i]), p0), lanes::sub3(lanes::load(s.diff[j]), p0));
        const bool originAbove = -lanes::dot3(n, p0) > 0.0f;
        const bool thirdAbove = lanes::dot3(n, lanes::sub3(lanes::load(s.diff[k]), p0)) > 0.0f;
        if (originAbove != thirdAbove)
            drop = k;
    }
    if (drop == 0)
        return false;
    if (drop < 3)
        takeSlot(s, drop, 3);
    return searchPortalTriangle(s, a, b, false);
}

// raw, when given, receives the normal before its normalisation.
inline bool computePortalNormal(S_COLL_MPR_STATE& s, Lanes* raw = nullptr) {
    const Lanes p1 = lanes::load(s.diff[1]);
    const Lanes n = lanes::cross(lanes::sub3(lanes::load(s.diff[2]), p1), lanes::sub3(lanes::load(s.diff[3]), p1));
    if (lanes::isNearZero3(n, COLL_FINE_EPSILON) || lanes::nanLanes(n) != 0)
        return false;
    if (raw != nullptr)
        *raw = n;
    const Lanes unit = unitOf(n);
    lanes::store(s.normal, unit);
    if (!s.hit && lanes::dot3(unit, p1) >= 0.0f)
        s.hit = true;
    return true;
}

// raw: the portal normal before its normalisation, used by supports that take any length.
template <class SA, class SB>
inline bool refinePortal(S_COLL_MPR_STATE& s, const SA& a, const SB& b, const Lanes* raw = nullptr) {
    if constexpr (kSupportTakesAnyLength<SA> && kSupportTakesAnyLength<SB>) {
        if (raw != nullptr)
            supportStepAnyLength(s, a, b, 4, *raw);
        else
            supportStep(s, a, b, 4, s.normal);
    } else {
        supportStep(s, a, b, 4, s.normal);
    }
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

// The products p0 x p1, p0 x p2 and p0 x p3 of the portal, kept up to date as expandPortalBySpokes
// replaces its points: with them the sides of p4 are (p4 x p0) . pi = p4 . (p0 x pi), three dot
// products once p4 is known instead of a cross product and then three.
struct PortalSpokes {
    Lanes arm[3];

    explicit PortalSpokes(const S_COLL_MPR_STATE& s) {
        const Lanes p0 = lanes::load(s.diff[0]);
        for (int i = 0; i < 3; ++i)
            arm[i] = lanes::cross(p0, lanes::load(s.diff[i + 1]));
    }
};

// expandPortal with the sides taken from the spokes, which it updates.
inline void expandPortalBySpokes(S_COLL_MPR_STATE& s, PortalSpokes& spokes) {
    const Lanes p4 = lanes::load(s.diff[4]);
    const bool past1 = lanes::dot3(p4, spokes.arm[0]) > 0.0f;
    const bool past2 = lanes::dot3(p4, spokes.arm[1]) > 0.0f;
    const bool past3 = lanes::dot3(p4, spokes.arm[2]) > 0.0f;
    const int slot = past1 ? (past2 ? 1 : 3) : (past3 ? 2 : 1);
    const Lanes arm = lanes::cross(lanes::load(s.diff[0]), p4);
    if (slot == 1) {
        takeSlot(s, 1, 4);
        spokes.arm[0] = arm;
    } else if (slot == 2) {
        takeSlot(s, 2, 4);
        spokes.arm[1] = arm;
    } else {
        takeSlot(s, 3, 4);
        spokes.arm[2] = arm;
    }
}

// The origin lies within the portal triangle when it is on the inner side of the plane through each
// edge along the portal normal (s.normal, which computePortalNormal made from these three points).
inline bool originInPortal(S_COLL_MPR_STATE& s) {
    const Lanes n = lanes::load(s.normal);
    bool inside = true;
    for (int i = 1; i <= 3; ++i) {
        const Lanes v = lanes::load(s.diff[i]);
        const Lanes e = lanes::sub3(lanes::load(s.diff[i == 3 ? 1 : i + 1]), v);
        inside = inside && !(lanes::dot3(lanes::clearW(lanes::negate3(v)), lanes::cross(e, n)) > 0.0f);
    }
    if (inside)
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

template <class SA, class SB>
[[gnu::flatten]] bool penetration(S_COLL_MPR_STATE& s, const SA& a, const SB& b, CollVector* normalOut) {
    bool restarted = false;
    bool restartAlongNormal = false;
    for (int pass = 0; pass < kMprStepLimit; ++pass) {
        s.resetHit();
        const CollVector lastNormal = s.normal;
        if (!(restarted && findPortalFromLast(s, a, b))) {
            s.normal = lastNormal;
            if (!findPortal(s, a, b, restartAlongNormal))
                return false;
        }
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
        bool restart = false;
        PortalSpokes spokes(s);
        for (int step = 0; step < kMprStepLimit && !restart; ++step) {
            Lanes raw;
            if (!computePortalNormal(s, &raw)) {
                // Nothing the next pass starts from has changed (only a portal that misses the
                // origin moves p0), so every remaining pass would repeat this one exactly: go
                // straight to the answer the last pass leaves.
                s.normal = normalize3(s.normal);
                return finishPortalContact(s, normalOut);
            }
            if (refinePortal(s, a, b, &raw)) {
                if (!s.hit)
                    return false;
                if (originInPortal(s)) {
                    computeContact(s, normalOut);
                    return s.hit;
                }
                // p0 now lies on the normal's line; behind the origin the next search starts
                // along the normal itself.
                restartAlongNormal = dot3(s.normal, s.diff[0]) < 0.0f;
                restarted = true;
                restart = true;
                break;
            }
            expandPortalBySpokes(s, spokes);
        }
        if (!restart)
            return finishPortalContact(s, normalOut);
    }
    s.normal = normalize3(s.normal);
    return finishPortalContact(s, normalOut);
}

template <class SA, class SB> [[gnu::flatten]] bool closestPoints(S_COLL_MPR_STATE& s, const SA& a, const SB& b) {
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
