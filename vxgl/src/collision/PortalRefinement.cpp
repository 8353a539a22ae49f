// Minkowski portal refinement over the support callbacks of two convex shapes. The steps live in
// PortalRefinementSteps.h as templates; here they run through the callbacks' virtual table.
#include "vxgl/collision/PortalRefinement.h"

#include "PortalRefinementSteps.h"

namespace vxgl {

namespace mpr {

// Turns a finished portal into contact points and gives the state's member functions their
// virtual-call forms. Slot 0 holds the interior point, slots 1 to 3 the portal and slot 4 the
// newest support point, each with its points on both shapes. The contact step shifts shape a along
// the portal normal by the depth, then weights the shifted points by the origin's place among
// them. It overwrites slots 0 to 3, so it must come last.
void computeContact(S_COLL_MPR_STATE& s, CollVector* normalOut) {
    const float depth = dot3(s.normal, s.diff[4]);
    const CollVector shift = scale4(s.normal, depth);
    for (int i = 0; i < 4; ++i) {
        s.onA[i] = add4(s.onA[i], shift);
        s.diff[i] = sub4(s.onB[i], s.onA[i]);
    }
    float b0 = triple(s.diff[1], s.diff[2], s.diff[3]);
    float b1 = triple(s.diff[3], s.diff[2], s.diff[0]);
    float b2 = triple(s.diff[0], s.diff[1], s.diff[3]);
    float b3 = triple(s.diff[2], s.diff[1], s.diff[0]);
    float sum = b0 + b1 + b2 + b3;
    // Also true for NaN. The fallback drops slot 0 and weights the triangle alone, measured along
    // the normal.
    if (!(sum > 0.0f)) {
        b0 = 0.0f;
        b1 = triple(s.diff[2], s.diff[3], s.normal);
        b2 = triple(s.diff[3], s.diff[1], s.normal);
        b3 = triple(s.diff[1], s.diff[2], s.normal);
        sum = b1 + b2 + b3;
    }
    // A portal flat in the normal's direction has no barycentric weights: take its centroid
    // instead of dividing by zero.
    if (sum == 0.0f || std::isnan(sum)) {
        b0 = 0.0f;
        b1 = b2 = b3 = 1.0f;
        sum = 3.0f;
    }
    CollVector p = scale4(s.onA[0], b0);
    p = addScaled4(p, s.onA[1], b1);
    p = addScaled4(p, s.onA[2], b2);
    p = addScaled4(p, s.onA[3], b3);
    s.pointB = scale4(p, 1.0f / sum);
    // With normal (0, 1, 0) and depth 0.25, pointA ends 0.25 below pointB and the reported normal
    // is (0, -1, 0).
    s.pointA = sub4(s.pointB, shift);
    if (normalOut != nullptr)
        *normalOut = CollVector(-s.normal.x(), -s.normal.y(), -s.normal.z(), 0.0f);
}

} // namespace mpr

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
        // Reads back as -1 from getPortalFeatureIds until a support step records a feature.
        featureA[i] = 0xFFFFFFFFu;
        featureB[i] = 0xFFFFFFFFu;
    }
    // Coinciding centres would leave the search without a direction towards the origin.
    if (mpr::isNearZero(diff[0], COLL_EPSILON))
        diff[0] = CollVector(kMprInteriorNudge, 0.0f, 0.0f, 0.0f);
}

void S_COLL_MPR_STATE::supportStep(int slot, const CollVector& n) {
    mpr::supportStep(*this, *supportA, *supportB, slot, n);
}

bool S_COLL_MPR_STATE::findPortal() {
    return mpr::findPortal(*this, *supportA, *supportB);
}

bool S_COLL_MPR_STATE::computePortalNormal() {
    return mpr::computePortalNormal(*this);
}

bool S_COLL_MPR_STATE::refinePortal() {
    return mpr::refinePortal(*this, *supportA, *supportB);
}

void S_COLL_MPR_STATE::expandPortal() {
    mpr::expandPortal(*this);
}

bool S_COLL_MPR_STATE::originInPortal() {
    return mpr::originInPortal(*this);
}

void S_COLL_MPR_STATE::computeContact(CollVector* normalOut) {
    mpr::computeContact(*this, normalOut);
}

// The two lists run in opposite order: slots 1, 2, 3 holding 7, 8, 9 give 7, 9, 8 for a but 7, 8,
// 9 for b.
void S_COLL_MPR_STATE::getPortalFeatureIds(int32_t idsA[3], int32_t idsB[3]) const {
    idsA[0] = int32_t(featureA[1]);
    idsA[1] = int32_t(featureA[3]);
    idsA[2] = int32_t(featureA[2]);
    idsB[0] = int32_t(featureB[1]);
    idsB[1] = int32_t(featureB[2]);
    idsB[2] = int32_t(featureB[3]);
}

bool mprIntersect(S_COLL_MPR_STATE& state) {
    return mpr::intersect(state, *state.supportA, *state.supportB);
}

// May move slot 0, so call init before reusing the state for another query.
bool mprPenetration(S_COLL_MPR_STATE& state, CollVector* normalOut) {
    return mpr::penetration(state, *state.supportA, *state.supportB, normalOut);
}

// True means the shapes are apart.
bool mprClosestPoints(S_COLL_MPR_STATE& state) {
    return mpr::closestPoints(state, *state.supportA, *state.supportB);
}

} // namespace vxgl
