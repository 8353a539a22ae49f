// Two triangles: a boolean intersection test (plane-side rejection, then where the second triangle's
// cut by the first one's plane falls against the first triangle's edges; the test looks at that one
// side only and is not symmetric), a contact from a separating-axis scan over 11 axes (the two plane
// normals and the nine edge cross products), and approximate closest points of triangles that do not
// intersect.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// A later edge axis must beat the stored best by this factor of its separation to take over.
inline constexpr float kTriangleEdgeAxisBias = 1.1f;

struct S_COLL_TRIANGLE_PAIR {
    const S_COLL_TRIANGLE* first;
    const S_COLL_TRIANGLE* second;
    // Signed distances of the first triangle's vertices from the second's plane, then the second's
    // from the first's plane.
    float distance[6];

    S_COLL_TRIANGLE_PAIR(const S_COLL_TRIANGLE* a, const S_COLL_TRIANGLE* b) : first(a), second(b) {}

    // False when one triangle lies strictly on one side of the other's plane.
    bool testPlanes();
    // Where triangle which (0 first, 1 second) crosses the other's plane, in edge order; the count.
    int cutByPlane(CollVector points[3], int which) const;
    bool overlap();
    // False when the triangles intersect (outputs untouched); otherwise approximate closest points.
    bool closestPoints(CollVector& pointOnFirst, CollVector& pointOnSecond);
};

bool testOverlap(const S_COLL_TRIANGLE& first, const S_COLL_TRIANGLE& second);
bool getClosestPoints(CollVector& pointOnFirst, CollVector& pointOnSecond, const S_COLL_TRIANGLE& first,
                      const S_COLL_TRIANGLE& second);
// True when no axis separates: contact points with w = 1 and the normal from the first towards the
// second. Triangles whose every axis value is NaN have no contact.
bool getPenetration(CollVector& pointOnFirst, CollVector& pointOnSecond, const S_COLL_TRIANGLE& first,
                    const S_COLL_TRIANGLE& second, CollVector* normal);
// Positive separates; the axis is turned in place to point from the second triangle to the first.
float triangleAxisSeparation(const S_COLL_TRIANGLE& first, const S_COLL_TRIANGLE& second,
                             const CollVector& firstCentroid, const CollVector& secondCentroid,
                             const CollVector& centroidDifference, CollVector& axis);

} // namespace vxgl
