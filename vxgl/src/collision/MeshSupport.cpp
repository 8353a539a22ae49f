// Mesh support mapping.
#include "vxgl/collision/MeshSupport.h"

#include "vxgl/collision/CollisionSupport.h"

namespace vxgl {

namespace {

// x, y, z over their length, w kept.
CollVector normalizeKeepW(const CollVector& v) {
    return withW(normalize3(v), v.w());
}

// The leaf scan's working values.
struct LeafSupportScan {
    CollVector bestPoint{0.0f, 0.0f, 0.0f, 0.0f};
    float bestValue = -COLL_LARGEST_FLOAT;
    CollVector direction;
    S_COLL_TRIANGLE triangle{};
};

// One triangle of the scan: its support vertex ranked by cosine; a vertex at the origin gives
// 0 / 0, which never replaces the best.
bool updateMeshSupport(LeafSupportScan& scan, const S_COLL_TRIANGLE& t) {
    CollVector v;
    getTriangleSupport(t, v, scan.direction);
    const float value = dot3(v, scan.direction) / length3(v);
    if (value > scan.bestValue) {
        scan.bestPoint = v;
        scan.bestValue = value;
        scan.triangle = t;
    }
    return false;
}

// Shared first half of both public queries. It turns the direction into mesh space, fills slot
// with the best candidate and copies the winning triangle into query.triangle, where
// getMeshSupportTriangle picks it up. The point in slot stays in mesh space until supportToWorld
// is applied.
void runSupportRoot(const S_COLL_MESH& mesh, S_MESH_SUPPORT_QUERY& query, S_MESH_SUPPORT_CANDIDATE& slot,
                    const CollVector& direction) {
    query.direction = normalizeKeepW(meshDirectionToLocal(mesh, direction));
    query.mesh = &mesh;
    slot.key = -COLL_LARGEST_FLOAT;
    // w is 1 here because supportToWorld scales the translation row by w.
    slot.point = CollVector(0.0f, 0.0f, 0.0f, 1.0f);
    slot.triangle = S_COLL_TRIANGLE{};
    const S_BVH_NODE& root = getMeshRoot(*mesh.data);
    // walkMeshSupport reads the children of its node, so a mesh whose root is itself a leaf has to
    // be scanned directly.
    if (isMeshLeaf(root)) {
        scanMeshLeafSupport(query, slot, mesh, root);
    } else {
        const S_MESH_SUPPORT_CONTEXT context{&mesh};
        walkMeshSupport(context, slot, root, query);
    }
    query.triangle = slot.triangle;
}

// Row vector times matrix: row 3 is the translation and counts only through p.w(), which must be 1
// for a point. The result leaves with w 0, so callers that need a position with w 1 set it
// themselves.
CollVector supportToWorld(const S_COLL_MESH& mesh, const CollVector& p) {
    const Matrix4& m = mesh.transform;
    CollVector out;
    for (int c = 0; c < 3; ++c)
        getComponent(out, c) =
            p.x() * m.at(0, c) + p.y() * m.at(1, c) + p.z() * m.at(2, c) + p.w() * m.at(3, c);
    out.w() = 0.0f;
    return out;
}

} // namespace

// Overwrites key, point and triangle of slot but leaves slot.node alone; walkMeshSupport clears
// that afterwards. A leaf without triangles yields the starting values of LeafSupportScan.
void scanMeshLeafSupport(const S_MESH_SUPPORT_QUERY& query, S_MESH_SUPPORT_CANDIDATE& slot,
                         const S_COLL_MESH& mesh, const S_BVH_NODE& leaf) {
    LeafSupportScan scan;
    scan.direction = normalizeKeepW(query.direction);
    visitMeshLeafTriangles(*mesh.data, leaf, mesh.flip,
                           [&](const S_COLL_TRIANGLE& t) { return updateMeshSupport(scan, t); });
    slot.key = scan.bestValue;
    slot.point = withW(scan.bestPoint, 1.0f);
    slot.triangle = scan.triangle;
}

// Insertion sort in place, greatest candidate first. A count of 0 or 1 changes nothing.
void sortSupportCandidates(S_MESH_SUPPORT_CANDIDATE* candidates, uint32_t count) {
    for (uint32_t i = 1; i < count; ++i) {
        const S_MESH_SUPPORT_CANDIDATE moving = candidates[i];
        uint32_t j = i;
        while (j > 0 && isSupportCandidateGreater(moving, candidates[j - 1])) {
            candidates[j] = candidates[j - 1];
            --j;
        }
        candidates[j] = moving;
    }
}

// Best-first descent. Children are ranked by the support of their bounds, and the top one is
// replaced by its real result, cut against the rest and sorted in again. For keys 5, 4, 1 whose
// top resolves to 3, the 1 is cut and the order becomes 4, 3; if 4 then resolves to 2, the
// resolved 3 leads and is the result.
bool walkMeshSupport(const S_MESH_SUPPORT_CONTEXT& context, S_MESH_SUPPORT_CANDIDATE& result,
                     const S_BVH_NODE& node, S_MESH_SUPPORT_QUERY& query) {
    S_MESH_SUPPORT_CANDIDATE candidates[8];
    const uint32_t childCount = node.childCount < 8 ? node.childCount : 8;
    for (uint32_t i = 0; i < childCount; ++i) {
        S_MESH_SUPPORT_CANDIDATE& c = candidates[i];
        c.node = &getMeshChild(node, i);
        getBoundsSupport(getMeshNodeBounds(*c.node), c.point, query.direction);
        c.key = c.point.x() * query.direction.x() + c.point.y() * query.direction.y() +
                c.point.z() * query.direction.z();
        c.triangle = S_COLL_TRIANGLE{};
    }
    uint32_t count = childCount;
    sortSupportCandidates(candidates, count);
    while (count >= 1) {
        S_MESH_SUPPORT_CANDIDATE& top = candidates[0];
        // A null node marks a candidate that is already resolved. When one leads the order,
        // nothing left ranks above it and the search ends.
        if (top.node == nullptr)
            break;
        if (isMeshLeaf(*top.node)) {
            scanMeshLeafSupport(query, top, *context.mesh, *top.node);
        } else if (!walkMeshSupport(context, top, *top.node, query)) {
            return false;
        }
        top.node = nullptr;
        // The rest is still in descending order, so the first key below the top ends the useful
        // part. The cut starts at 1 at the earliest, which keeps the resolved top.
        for (uint32_t i = 1; i < count; ++i) {
            if (top.key > candidates[i].key) {
                count = i;
                break;
            }
        }
        sortSupportCandidates(candidates, count);
    }
    result = candidates[0];
    return true;
}

CollVector getMeshSupportPoint(const S_COLL_MESH& mesh, const CollVector& direction) {
    S_MESH_SUPPORT_QUERY query;
    S_MESH_SUPPORT_CANDIDATE slot;
    runSupportRoot(mesh, query, slot, direction);
    return supportToWorld(mesh, slot.point);
}

// The point comes back transformed by mesh.transform, whereas the triangle is handed over just as
// the leaf scan met it, without that transform.
void getMeshSupportTriangle(const S_COLL_MESH& mesh, const CollVector& direction, CollVector& point,
                            S_COLL_TRIANGLE& triangle) {
    S_MESH_SUPPORT_QUERY query;
    S_MESH_SUPPORT_CANDIDATE slot;
    runSupportRoot(mesh, query, slot, direction);
    point = supportToWorld(mesh, slot.point);
    triangle = query.triangle;
}

} // namespace vxgl
