// Minkowski portal refinement over the support callbacks of two convex shapes.
#include "vxgl/collision/PortalRefinement.h"

#include "vxgl/collision/CollisionBounds.h"

#include <utility>

namespace vxgl {

namespace {

bool isMprNearZero(const CollVector& v, float tolerance) {
    auto small = [tolerance](float c) { return -tolerance < c && c < tolerance; };
    return small(v.x()) && small(v.y()) && small(v.z());
}

// Triple products used by the portal tests: (a x b) . c.
float mprTriple(const CollVector& a, const CollVector& b, const CollVector& c) {
    return dot3(cross(a, b), c);
}

// The contact of the portal the refinement stopped at, answered by the hit flag. The caller's normal
// is written only with a true answer: a false one leaves every output alone.
bool finishPortalContact(S_COLL_MPR_STATE& state, CollVector* normalOut) {
    state.computeContact(state.hit ? normalOut : nullptr);
    return state.hit;
}

} // namespace

S_COLL_MPR_STATE::S_COLL_MPR_STATE(const CCollisionSupport& a, const CCollisionSupport& b) {
    pointA.w() = 0.0f;
    pointB.w() = 0.0f;
    for (int i = 0; i < 5; ++i) {
        diff[i].w() = 0.0f;
        onA[i].w() = 0.0f;
        onB[i].w() = 0.0f;
    }
    normal.w() = 0.0f;
    hit = false;
    init(a, b);
}

void S_COLL_MPR_STATE::init(const CCollisionSupport& a, const CCollisionSupport& b) {
    supportA = &a;
    supportB = &b;
    a.getCenter(onA[0]);
    b.getCenter(onB[0]);
    diff[0] = sub4(onB[0], onA[0]);
    for (int i = 0; i < 5; ++i) {
        featureA[i] = 0xFFFFFFFFu;
        featureB[i] = 0xFFFFFFFFu;
    }
    if (isMprNearZero(diff[0], COLL_EPSILON))
        diff[0] = CollVector(kMprInteriorNudge, 0.0f, 0.0f, 0.0f);
}

void S_COLL_MPR_STATE::supportStep(int slot, const CollVector& n) {
    supportA->getSupport(onA[slot], CollVector(-n.x(), -n.y(), -n.z(), n.w()), featureA[slot]);
    supportB->getSupport(onB[slot], n, featureB[slot]);
    diff[slot] = sub4(onB[slot], onA[slot]);
}

void S_COLL_MPR_STATE::takeSlot(int to, int from) {
    diff[to] = diff[from];
    onA[to] = onA[from];
    onB[to] = onB[from];
    featureA[to] = featureA[from];
    featureB[to] = featureB[from];
}

void S_COLL_MPR_STATE::swapSlots(int i, int j) {
    std::swap(diff[i], diff[j]);
    std::swap(onA[i], onA[j]);
    std::swap(onB[i], onB[j]);
    std::swap(featureA[i], featureA[j]);
    std::swap(featureB[i], featureB[j]);
}

bool S_COLL_MPR_STATE::findPortal() {
    normal = normalize3(CollVector(-diff[0].x(), -diff[0].y(), -diff[0].z(), 0.0f));
    supportStep(1, normal);
    if (!(dot3(diff[1], normal) > 0.0f))
        return false;
    normal = cross(diff[1], diff[0]);
    if (isMprNearZero(normal, COLL_EPSILON)) {
        hit = true;
        return true;
    }
    normal = normalize3(normal);
    supportStep(2, normal);
    if (!(dot3(diff[2], normal) > 0.0f))
        return false;
    normal = normalize3(cross(sub3(diff[1], diff[0]), sub3(diff[2], diff[0])));
    if (dot3(normal, diff[0]) > 0.0f) {
        swapSlots(1, 2);
        negate3(normal);
    }
    for (int step = 0; step < kMprStepLimit; ++step) {
        supportStep(3, normal);
        if (!(dot3(diff[3], normal) > 0.0f))
            return false;
        if (mprTriple(diff[1], diff[3], diff[0]) >= 0.0f) {
            if (mprTriple(diff[3], diff[2], diff[0]) >= 0.0f)
                return true;
            takeSlot(1, 3);
        } else {
            takeSlot(2, 3);
        }
        normal = normalize3(cross(sub3(diff[1], diff[0]), sub3(diff[2], diff[0])));
    }
    return true;
}

bool S_COLL_MPR_STATE::computePortalNormal() {
    const CollVector n = cross(sub3(diff[2], diff[1]), sub3(diff[3], diff[1]));
    if (isMprNearZero(n, COLL_FINE_EPSILON) || isNanVector4(n))
        return false;
    normal = normalize3(n);
    if (!hit && dot3(normal, diff[1]) >= 0.0f)
        hit = true;
    return true;
}

bool S_COLL_MPR_STATE::refinePortal() {
    supportStep(4, normal);
    // Written so that a NaN stops the refinement as well.
    if (!(dot3(diff[4], normal) > 0.0f))
        return true;
    return !(dot3(normal, sub3(diff[4], diff[3])) > kMprConvergence);
}

void S_COLL_MPR_STATE::expandPortal() {
    const CollVector t = cross(diff[4], diff[0]);
    if (dot3(t, diff[1]) > 0.0f) {
        if (dot3(t, diff[2]) > 0.0f)
            takeSlot(1, 4);
        else
            takeSlot(3, 4);
    } else {
        if (dot3(t, diff[3]) > 0.0f)
            takeSlot(2, 4);
        else
            takeSlot(1, 4);
    }
}

bool S_COLL_MPR_STATE::originInPortal() {
    S_COLL_TRIANGLE portal;
    portal.vertex[0] = diff[1];
    portal.vertex[1] = diff[2];
    portal.vertex[2] = diff[3];
    planeFromPoints(portal.plane, diff[1], diff[2], diff[3]);
    if (isInsideTriangleEdges(portal, CollVector(0.0f, 0.0f, 0.0f, 0.0f)))
        return true;
    const float along = dot3(normal, diff[0]);
    diff[0] = scale4(normal, along);
    onB[0] = add4(onA[0], diff[0]);
    return false;
}

void S_COLL_MPR_STATE::computeContact(CollVector* normalOut) {
    const float depth = dot3(normal, diff[4]);
    const CollVector shift = scale4(normal, depth);
    for (int i = 0; i < 4; ++i) {
        onA[i] = add4(onA[i], shift);
        diff[i] = sub4(onB[i], onA[i]);
    }
    float b0 = mprTriple(diff[1], diff[2], diff[3]);
    float b1 = mprTriple(diff[3], diff[2], diff[0]);
    float b2 = mprTriple(diff[0], diff[1], diff[3]);
    float b3 = mprTriple(diff[2], diff[1], diff[0]);
    float sum = b0 + b1 + b2 + b3;
    if (!(sum > 0.0f)) {
        b0 = 0.0f;
        b1 = mprTriple(diff[2], diff[3], normal);
        b2 = mprTriple(diff[3], diff[1], normal);
        b3 = mprTriple(diff[1], diff[2], normal);
        sum = b1 + b2 + b3;
    }
    // A portal flat in the normal's direction has no barycentric weights: take its centroid
    // instead of dividing by zero.
    if (sum == 0.0f || std::isnan(sum)) {
        b0 = 0.0f;
        b1 = b2 = b3 = 1.0f;
        sum = 3.0f;
    }
    CollVector p = scale4(onA[0], b0);
    p = addScaled4(p, onA[1], b1);
    p = addScaled4(p, onA[2], b2);
    p = addScaled4(p, onA[3], b3);
    pointB = scale4(p, 1.0f / sum);
    pointA = sub4(pointB, shift);
    if (normalOut != nullptr)
        *normalOut = CollVector(-normal.x(), -normal.y(), -normal.z(), 0.0f);
}

void S_COLL_MPR_STATE::getPortalFeatureIds(int32_t idsA[3], int32_t idsB[3]) const {
    idsA[0] = int32_t(featureA[1]);
    idsA[1] = int32_t(featureA[3]);
    idsA[2] = int32_t(featureA[2]);
    idsB[0] = int32_t(featureB[1]);
    idsB[1] = int32_t(featureB[2]);
    idsB[2] = int32_t(featureB[3]);
}

bool mprIntersect(S_COLL_MPR_STATE& state) {
    // The overlap test never moves p0, so a pass cut short by a degenerate portal would be repeated
    // exactly by every further pass: one pass gives the answer all of them would leave.
    state.resetHit();
    if (!state.findPortal())
        return false;
    if (state.hit)
        return true;
    for (int step = 0; step < kMprStepLimit; ++step) {
        if (!state.computePortalNormal())
            break;
        if (state.hit)
            return true;
        if (state.refinePortal())
            return false;
        state.expandPortal();
    }
    return state.hit;
}

bool mprPenetration(S_COLL_MPR_STATE& state, CollVector* normalOut) {
    for (int pass = 0; pass < kMprStepLimit; ++pass) {
        state.resetHit();
        if (!state.findPortal())
            return false;
        if (state.hit) {
            state.pointA = state.onA[1];
            state.pointB = state.onB[1];
            if (normalOut != nullptr) {
                const CollVector d = sub4(state.pointA, state.pointB);
                if (isWithinAbs(d.x(), COLL_EPSILON) && isWithinAbs(d.y(), COLL_EPSILON) &&
                    isWithinAbs(d.z(), COLL_EPSILON))
                    *normalOut = CollVector(0.0f, 1.0f, 0.0f, 0.0f);
                else
                    *normalOut = withW(normalize3(d), d.w());
            }
            return true;
        }
        bool restart = false;
        for (int step = 0; step < kMprStepLimit && !restart; ++step) {
            if (!state.computePortalNormal()) {
                // Nothing the next pass starts from has changed (only a portal that misses the
                // origin moves p0), so every remaining pass would repeat this one exactly: go
                // straight to the answer the last pass leaves.
                state.normal = normalize3(state.normal);
                return finishPortalContact(state, normalOut);
            }
            if (state.refinePortal()) {
                if (!state.hit)
                    return false;
                if (state.originInPortal()) {
                    state.computeContact(normalOut);
                    return state.hit;
                }
                restart = true;
                break;
            }
            state.expandPortal();
        }
        if (!restart)
            return finishPortalContact(state, normalOut);
    }
    state.normal = normalize3(state.normal);
    return finishPortalContact(state, normalOut);
}

bool mprClosestPoints(S_COLL_MPR_STATE& state) {
    if (mprIntersect(state))
        return false;
    state.supportB->getSupport(state.onB[4], state.normal, state.featureB[4]);
    state.supportA->getClosestPoint(state.pointA, state.onB[4]);
    for (int i = 0; i < 3; ++i) {
        state.supportB->getClosestPoint(state.pointB, state.pointA);
        state.supportA->getClosestPoint(state.pointA, state.pointB);
    }
    return true;
}

} // namespace vxgl
