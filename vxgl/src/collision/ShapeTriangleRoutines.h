// A shape against one triangle through whichever argument order the library declares the pair's
// routine in (shape first, or triangle first with the outputs exchanged). The routines are found
// where the pair queries are instantiated, so include the pair headers before using these.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl::shapetriangle {

template <class S> bool closestPoints(CollVector& onShape, CollVector& onTriangle, const S& s, const S_COLL_TRIANGLE& t) {
    if constexpr (requires { getClosestPoints(onShape, onTriangle, s, t); })
        return getClosestPoints(onShape, onTriangle, s, t);
    else
        return getClosestPoints(onTriangle, onShape, t, s);
}

template <class S> bool overlap(const S& s, const S_COLL_TRIANGLE& t) {
    if constexpr (requires { testOverlap(s, t); })
        return testOverlap(s, t);
    else
        return testOverlap(t, s);
}

} // namespace vxgl::shapetriangle
