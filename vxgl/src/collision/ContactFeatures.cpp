// Feature ids of contacts: finding a shape's feature at a contact and turning ids back into geometry.
#include "vxgl/collision/ContactFeatures.h"

#include "vxgl/spatial/BvhResource.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/collision/PolytopeResource.h"

namespace vxgl {

namespace {

// Per face flag, in the order the flags are tried: the flag, its four vertex codes, the axis and
// whether the face lies on the minus side.
struct S_OBB_FACE_ROW {
    // One bit per side: 1, 2 and 4 are the minus sides of x, y and z, and 8, 16 and 32 the plus
    // sides.
    uint64_t flag;
    // A corner is the sum of its three sides, so 14 = 8 + 4 + 2 is plus x, minus y, minus z. Every
    // code in a row contains that row's flag, and neighbours in the list share an edge of the
    // face.
    uint64_t codes[4];
    int axis;
    bool minus;
};

// The first matching row wins, so flags with several bits resolve in the order minus x, plus x,
// minus y, plus y, minus z, plus z.
constexpr S_OBB_FACE_ROW kObbFaceRows[6] = {
    {1, {7, 35, 49, 21}, 0, true},   {8, {42, 14, 28, 56}, 0, false}, {2, {7, 14, 42, 35}, 1, true},
    {16, {49, 56, 28, 21}, 1, false}, {4, {14, 7, 21, 28}, 2, true},  {32, {35, 42, 56, 49}, 2, false},
};

const S_OBB_FACE_ROW* findObbFaceRow(uint64_t flags) {
    for (const S_OBB_FACE_ROW& row : kObbFaceRows) {
        if ((flags & row.flag) != 0)
            return &row;
    }
    // Reached when none of the six side bits is set, as for a direction that is flat on all three
    // axes. Callers must handle null.
    return nullptr;
}

const CollVector& obbAxisOf(const S_COLL_OBB& box, int axis) {
    return axis == 0 ? box.axisX : (axis == 1 ? box.axisY : box.axisZ);
}

// The box's own bounds with flat axes widened, as its corners and contact points are measured.
S_COLL_BOUNDS obbLocalBounds(const S_COLL_OBB& box) {
    S_COLL_BOUNDS local;
    local.max = CollVector(box.halfExtents.x(), box.halfExtents.y(), box.halfExtents.z(), 0.0f);
    local.min = CollVector(-box.halfExtents.x(), -box.halfExtents.y(), -box.halfExtents.z(), 0.0f);
    widenFlatBounds(local);
    return local;
}

void writeObbEdgeId(uint64_t& id, uint64_t sides) {
    // Zeroed because makeObbEdgeCodes writes nothing when the sides already fix all three axes.
    uint64_t ends[2] = {0, 0};
    makeObbEdgeCodes(ends, sides);
    uint64_t first = ends[0];
    uint64_t second = ends[1];
    // The smaller code goes first, so one edge gives the same id whichever way its ends were
    // produced.
    if (second < first) {
        first = ends[1];
        second = ends[0];
    }
    setFeatureKind(id, COLL_FEATURE_EDGE);
    setFeatureIndex0(id, uint32_t(first));
    setFeatureIndex1(id, uint32_t(second));
}

void writeObbVertexId(uint64_t& id, uint64_t sides) {
    setFeatureKind(id, COLL_FEATURE_VERTEX);
    setFeatureIndex0(id, uint32_t(sides));
    // Keeps the low 22 bits and replaces everything above them with the neighbouring corner's
    // code. For corner 7 that code is 14.
    id = (id & ((uint64_t(1) << 22) - 1)) | (adjacentObbVertexCode(sides) << 22);
}

CollVector worldPointOf(const Matrix4& transform, const CollVector& local) {
    Vector4 out;
    // w is set to 1 first so that the transform's translation applies.
    Matrix4::transformVector4(&out, transform, toVector4(withW(local, 1.0f)));
    return withW(fromVector4(out), 1.0f);
}

CollVector turnedPlaneNormal(const Matrix4& transform, const CollVector& p0, const CollVector& p1,
                             const CollVector& p2) {
    S_COLL_PLANE plane;
    // The plane is built from untransformed points and only its normal is turned, so the order of
    // p0, p1 and p2 decides which side the normal faces.
    planeFromPoints(plane, p0, p1, p2);
    CollVector turned;
    rotateDirection(transform, turned, planeNormal(plane));
    return normalize3(turned);
}

// Hull and mesh ids share their layout: edges by two vertex indices, faces by a triangle index,
// everything else by index 0. Vertices are read through vertexOf, triangles through triangleOf;
// each answers false for an index outside its table.
template <class VertexOf, class TriangleOf>
uint32_t tableFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, const Matrix4& transform,
                            uint64_t id, bool hullTriangles, VertexOf vertexOf, TriangleOf triangleOf) {
    uint32_t vertexIndex[3] = {0, 0, 0};
    uint32_t count = 1;
    bool faceNormal = false;
    switch (getFeatureKind(id)) {
    case COLL_FEATURE_EDGE:
        vertexIndex[0] = getFeatureIndex0(id);
        vertexIndex[1] = getFeatureIndex1(id);
        count = 2;
        break;
    case COLL_FEATURE_TRIANGLE:
        // A mesh names its triangles by index (kind 0): a corner-triple id there reads as one vertex.
        if (!hullTriangles) {
            vertexIndex[0] = getFeatureIndex0(id);
            break;
        }
        // Three 16-bit vertex indices starting at bits 8, 24 and 40, the layout makeHullFeatureId
        // packs.
        vertexIndex[0] = uint32_t((id >> 8) & 0xFFFF);
        vertexIndex[1] = uint32_t((id >> 24) & 0xFFFF);
        vertexIndex[2] = uint32_t((id >> 40) & 0xFFFF);
        count = 3;
        faceNormal = true;
        break;
    case COLL_FEATURE_FACE: {
        uint16_t corners[3];
        // Here the id holds a triangle number, so its corners have to be looked up before the
        // vertices can be.
        if (!triangleOf(getFeatureFaceIndex(id), corners))
            return 0;
        for (int k = 0; k < 3; ++k)
            vertexIndex[k] = corners[k];
        count = 3;
        faceNormal = true;
        break;
    }
    default:
        // Every other kind reads as a single vertex, taken from index 0 of the id.
        vertexIndex[0] = getFeatureIndex0(id);
        break;
    }
    CollVector local[3];
    // All vertices are fetched before anything is written, so an id with one bad index returns 0
    // and leaves points, indices and normal as they were.
    for (uint32_t k = 0; k < count; ++k) {
        if (!vertexOf(vertexIndex[k], local[k]))
            return 0;
    }
    for (uint32_t k = 0; k < count; ++k) {
        points[k] = worldPointOf(transform, local[k]);
        indices[k] = uint16_t(vertexIndex[k]);
    }
    // Edges and single vertices have no normal of their own; the caller's value stays in place for
    // them.
    if (faceNormal)
        normal = turnedPlaneNormal(transform, local[0], local[1], local[2]);
    return count;
}

template <class Shape>
void writeRoundFeature(uint64_t& id, const Shape& shape, const S_COLL_POINT_SET& feature, const CollVector& point,
                       uint32_t endKind) {
    // A single support point means one end of the shape. The contact point's side of the centre
    // along the axis picks it: 1 on the positive side, 0 on the negative side or exactly level
    // with the centre. The whole id is replaced.
    if (feature.count == 1) {
        const uint32_t end = dot3(sub3(point, shape.centre), shape.axis) > 0.0f ? 1u : 0u;
        id = uint64_t(endKind) | (uint64_t(end) << 8);
    } else if (feature.count == 2) {
        // Two support points mean the contact runs along the side, recorded as the edge between
        // ends 0 and 1. With any other count the id is left alone.
        setFeatureKind(id, COLL_FEATURE_EDGE);
        setFeatureIndex0(id, 0);
        setFeatureIndex1(id, 1);
    }
}

template <class Shape>
uint32_t coreFeaturePoints(CollVector points[4], uint16_t indices[4], float& radius, const Shape& shape, uint64_t id) {
    // The points returned lie on the shape's axis and not on its surface; the radius is handed out
    // separately so the caller can account for the distance.
    radius = shape.radius;
    if (getFeatureKind(id) == COLL_FEATURE_EDGE) {
        getCapCentre(shape, points[0], false);
        getCapCentre(shape, points[1], true);
        points[0].w() = 1.0f;
        points[1].w() = 1.0f;
        indices[0] = 0;
        indices[1] = 1;
        return 2;
    }
    const uint32_t index = getFeatureIndex0(id);
    // For a single end, the low byte of the index selects the cap: zero takes the same one as edge
    // point 0, anything else the same one as edge point 1.
    getCapCentre(shape, points[0], (index & 0xFF) != 0);
    points[0].w() = 1.0f;
    indices[0] = uint16_t(index);
    return 1;
}

} // namespace

// Puts the smaller index first so that an edge stored as 9-4 compares equal to one stored as 4-9.
// Other kinds pass through unchanged, as the order of their bits carries meaning.
void normalizeEdgeFeatureId(uint64_t& id) {
    if (getFeatureKind(id) != COLL_FEATURE_EDGE)
        return;
    const uint32_t first = getFeatureIndex0(id);
    const uint32_t second = getFeatureIndex1(id);
    if (second < first) {
        setFeatureIndex0(id, second);
        setFeatureIndex1(id, first);
    }
}

// Sorts each box axis by the direction's component along it: beyond the tolerance sets that side's
// bit, within it counts the axis as flat. Along plus x this gives faceFlags 8 and flatAxes 2, a
// face; along x and minus y equally it gives 8 + 2 = 10 and flatAxes 1, an edge.
void classifyObbDirection(S_COLL_OBB_FEATURE_QUERY& out, const S_COLL_OBB& box, const CollVector& direction) {
    out.faceFlags = 0;
    out.flatAxes = 0;
    // Only the address is kept, so the box must outlive the query.
    out.box = &box;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = dot3(obbAxisOf(box, axis), direction);
        if (d > kObbSideTolerance)
            out.faceFlags |= uint64_t(8) << axis;
        else if (d >= -kObbSideTolerance)
            ++out.flatAxes;
        else
            out.faceFlags |= uint64_t(1) << axis;
    }
}

// Finds the axis that the flags leave open and writes the edge's two corners by adding its minus
// and plus side. Flags 24 (plus x, plus y) leave z open and give 24 + 4 = 28 and 24 + 32 = 56.
// Expects exactly two axes to be set.
void makeObbEdgeCodes(uint64_t codes[2], uint64_t flags) {
    const bool hasX = (flags & 9) != 0;
    const bool hasY = (flags & 18) != 0;
    const bool hasZ = (flags & 36) != 0;
    if (!hasX) {
        codes[0] = flags | 1;
        codes[1] = flags | 8;
    } else if (hasY && !hasZ) {
        codes[0] = flags | 4;
        codes[1] = flags | 32;
    } else if (hasY && hasZ) {
        // All three axes are fixed, so this is a corner and not an edge; codes keep their previous
        // values.
        return;
    } else {
        codes[0] = flags | 2;
        codes[1] = flags | 16;
    }
}

void makeObbFaceCodes(uint64_t codes[4], uint64_t faceFlag) {
    const S_OBB_FACE_ROW* row = findObbFaceRow(faceFlag);
    if (row == nullptr)
        return;
    // The bits are merged into codes and not assigned, so callers must pass zeroed entries. An
    // unknown flag adds nothing.
    for (int k = 0; k < 4; ++k)
        codes[k] |= row->codes[k];
}

void getObbFacePoints(CollVector points[4], const S_COLL_OBB& box, uint64_t faceFlag) {
    uint64_t codes[4] = {0, 0, 0, 0};
    makeObbFaceCodes(codes, faceFlag);
    // Zeroed first because getAabbCornerCoords skips any axis a code does not mention.
    for (int k = 0; k < 4; ++k)
        points[k] = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
    getObbCornerPoints(points, box, codes, 4);
}

// Picks each coordinate from the minimum or maximum by the code's side bits, so code 14 gives (max
// x, min y, min z). An axis with neither bit keeps the value already in points, and one with both
// ends up at the maximum.
void getAabbCornerCoords(CollVector* points, const CollVector& minimum, const CollVector& maximum,
                         const uint64_t* codes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = uint32_t(codes[i]);
        CollVector& p = points[i];
        if (hasSideMinusX(code))
            p.x() = minimum.x();
        if (hasSideMinusY(code))
            p.y() = minimum.y();
        if (hasSideMinusZ(code))
            p.z() = minimum.z();
        if (hasSidePlusX(code))
            p.x() = maximum.x();
        if (hasSidePlusY(code))
            p.y() = maximum.y();
        if (hasSidePlusZ(code))
            p.z() = maximum.z();
    }
}

void getObbCornerPoints(CollVector* points, const S_COLL_OBB& box, const uint64_t* codes, uint32_t count) {
    // Uses the widened bounds, the same ones getObbFeature tests against, so that corners and
    // contact points agree on a flat box.
    const S_COLL_BOUNDS local = obbLocalBounds(box);
    getAabbCornerCoords(points, local.min, local.max, codes, count);
    for (uint32_t i = 0; i < count; ++i) {
        // The entry is both input and output, so the local point is copied before the world point
        // overwrites it.
        const CollVector p = withW(points[i], 0.0f);
        obbPointToWorld(box, points[i], p);
    }
}

// Crosses to the other end of a box edge by turning the lowest minus side into its plus side: 7
// becomes 14, and 42 (plus x, minus y, plus z) becomes 56. Corner 56 has no minus side left and is
// returned unchanged.
uint64_t adjacentObbVertexCode(uint64_t code) {
    for (int bit = 0; bit < 6; ++bit) {
        if ((code & (uint64_t(1) << bit)) == 0)
            continue;
        if (bit >= 3)
            return code;
        return (code & ~(uint64_t(1) << bit)) | (uint64_t(1) << (bit + 3));
    }
    return code;
}

// Returns the corners lying farthest along the direction: one, two or four, depending on how many
// axes are flat. The face case merges into codes, so the caller must zero them beforehand.
uint32_t getObbExtremePoints(CollVector points[4], uint64_t codes[4], const S_COLL_OBB& box,
                             const CollVector& direction) {
    S_COLL_OBB_FEATURE_QUERY query;
    classifyObbDirection(query, box, direction);
    switch (query.flatAxes) {
    case 0:
        codes[0] = query.faceFlags;
        getObbCornerPoints(points, box, codes, 1);
        return 1;
    case 1:
        makeObbEdgeCodes(codes, query.faceFlags);
        getObbCornerPoints(points, box, codes, 2);
        return 2;
    case 2:
        makeObbFaceCodes(codes, query.faceFlags);
        getObbFacePoints(points, box, query.faceFlags);
        return 4;
    default:
        // All three components are within the tolerance, as for a zero direction, so no corner
        // stands out and nothing is written.
        return 0;
    }
}

void getObbFeature(uint64_t& id, const S_COLL_OBB& box, const CollVector& point, const CollVector& direction) {
    S_COLL_OBB_FEATURE_QUERY query;
    classifyObbDirection(query, box, direction);
    uint64_t sides = query.faceFlags;
    uint64_t flat = query.flatAxes;
    if (flat >= 2) {
        // Written as a face first; this stands unless the point test below finds an edge or
        // corner, whose writer then overwrites it.
        setFeatureKind(id, COLL_FEATURE_FACE);
        setFeatureFaceIndex(id, uint32_t(query.faceFlags));
        // A face contact whose point lies on two or three side planes is an edge or corner contact.
        const S_COLL_BOUNDS local = obbLocalBounds(box);
        CollVector p;
        // The bounds are in the box's own frame, so the contact point has to be brought there
        // before it can be compared.
        obbPointToLocal(box, p, withW(point, 0.0f));
        uint64_t onSides = 0;
        int onCount = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float c = getComponent(p, axis);
            // The minus side is tried first, and each axis adds at most one bit, so onSides is
            // always a usable edge or corner code once two or three axes match.
            if (isWithin(c, getComponent(local.min, axis), COLL_EPSILON)) {
                onSides |= uint64_t(1) << axis;
                ++onCount;
            } else if (isWithin(c, getComponent(local.max, axis), COLL_EPSILON)) {
                onSides |= uint64_t(8) << axis;
                ++onCount;
            }
        }
        if (onCount < 2)
            return;
        // With half extents of 1, a direction along plus x and a local point (1, 1, 0), x and y
        // match: onSides is 8 + 16 = 24 and the contact becomes the edge between corners 28 and
        // 56.
        sides = onSides;
        flat = onCount == 2 ? 1 : 0;
    }
    // One open axis means an edge; none means that sides names a full corner.
    if (flat == 1)
        writeObbEdgeId(id, sides);
    else
        writeObbVertexId(id, sides);
}

void getCapsuleFeature(uint64_t& id, const S_COLL_CAPSULE& capsule, const CollVector& point,
                       const CollVector& direction) {
    S_COLL_POINT_SET feature;
    // Preset so that a support query which adds no points leaves the id unchanged.
    feature.count = 0;
    getCapsuleSupportFeature(capsule, feature, direction);
    writeRoundFeature(id, capsule, feature, point, COLL_FEATURE_VERTEX);
}

void getCylinderFeature(uint64_t& id, const S_COLL_CYLINDER& cylinder, const CollVector& point,
                        const CollVector& direction) {
    S_COLL_POINT_SET feature;
    feature.count = 0;
    getCylinderSupportFeature(cylinder, feature, direction);
    // A single support point on a cylinder stands for a flat end, so it is recorded as a cap where
    // the capsule records a vertex.
    writeRoundFeature(id, cylinder, feature, point, COLL_FEATURE_CAP);
}

// A sphere has just one feature, so its id is the same wherever the contact lies.
void getSphereFeature(uint64_t& id) {
    setFeatureKind(id, COLL_FEATURE_VERTEX);
    setFeatureIndex0(id, 0);
}

void getTriangleFeature(uint64_t& id) {
    setFeatureKind(id, COLL_FEATURE_FACE);
    setFeatureIndex0(id, 0);
}

// The reverse of getObbFeature: reads side codes back from the id and rebuilds the world points.
// Only faces write normal, and unknown kinds return 0.
uint32_t getObbFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                             const S_COLL_OBB& box, uint64_t id) {
    radius = 0.0f;
    uint64_t codes[4] = {0, 0, 0, 0};
    uint32_t count = 0;
    switch (getFeatureKind(id)) {
    case COLL_FEATURE_FACE: {
        // A face id made from a direction flat on all axes carries no side bit, so it has no row
        // and yields no points.
        const S_OBB_FACE_ROW* row = findObbFaceRow(getFeatureFaceIndex(id));
        if (row == nullptr)
            return 0;
        makeObbFaceCodes(codes, row->flag);
        count = 4;
        const CollVector& axis = obbAxisOf(box, row->axis);
        // Turned for the minus sides so that the normal points out of the box.
        const CollVector n = row->minus ? CollVector(-axis.x(), -axis.y(), -axis.z(), 0.0f) : axis;
        normal = withW(normalize3(n), n.w());
        break;
    }
    case COLL_FEATURE_EDGE:
        codes[0] = getFeatureIndex0(id);
        codes[1] = getFeatureIndex1(id);
        count = 2;
        break;
    case COLL_FEATURE_VERTEX:
        codes[0] = getFeatureIndex0(id);
        count = 1;
        break;
    default:
        return 0;
    }
    // An axis missing from a code taken out of the id then stays at the box's centre instead of
    // reading an unset value.
    for (uint32_t k = 0; k < count; ++k)
        points[k] = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
    getObbCornerPoints(points, box, codes, count);
    for (uint32_t k = 0; k < count; ++k) {
        points[k].w() = 1.0f;
        indices[k] = uint16_t(codes[k]);
    }
    return count;
}

uint32_t getSphereFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector&, float& radius,
                                const S_COLL_SPHERE& sphere, uint64_t) {
    // The centre stands in for the whole surface, with the radius returned beside it; the id is
    // not needed and normal is not written.
    points[0] = withW(sphere.centre, 1.0f);
    indices[0] = 0;
    radius = sphere.radius;
    return 1;
}

uint32_t getCylinderFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector&, float& radius,
                                  const S_COLL_CYLINDER& cylinder, uint64_t id) {
    return coreFeaturePoints(points, indices, radius, cylinder, id);
}

uint32_t getCapsuleFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector&, float& radius,
                                 const S_COLL_CAPSULE& capsule, uint64_t id) {
    return coreFeaturePoints(points, indices, radius, capsule, id);
}

uint32_t getTriangleFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector&, float& radius,
                                  const S_COLL_TRIANGLE& triangle, uint64_t) {
    // A triangle's single feature is represented by its centroid: corners (0, 0, 0), (3, 0, 0) and
    // (0, 3, 0) give (1, 1, 0). The normal is not written.
    const CollVector sum = add3(add3(triangle.vertex[0], triangle.vertex[1]), triangle.vertex[2]);
    points[0] = scale3(sum, COLL_ONE_THIRD, 1.0f);
    indices[0] = 0;
    radius = 0.0f;
    return 1;
}

uint32_t getHullFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                              const S_COLL_CONVEX_HULL& hull, uint64_t id) {
    // Hull features are exact points, so the radius is 0, and it is set even when 0 points are
    // returned.
    radius = 0.0f;
    if (hull.data == nullptr)
        return 0;
    const CPolytopeResource& data = *hull.data;
    auto vertexOf = [&data](uint32_t i, CollVector& out) {
        // The index comes from a stored id and may not fit this hull, so it is checked before the
        // table is read.
        if (i >= data.vertexCount())
            return false;
        out = withW(data.vertex(i), 0.0f);
        return true;
    };
    auto triangleOf = [&data](uint32_t i, uint16_t out[3]) {
        if (i >= data.faceCount())
            return false;
        data.face(i, out);
        return true;
    };
    // The true flag allows corner-triple ids, which makeHullFeatureId produces for hulls.
    return tableFeaturePoints(points, indices, normal, hull.transform, id, true, vertexOf, triangleOf);
}

uint32_t getMeshFeaturePoints(CollVector points[4], uint16_t indices[4], CollVector& normal, float& radius,
                              const S_COLL_MESH& mesh, uint64_t id) {
    radius = 0.0f;
    if (mesh.data == nullptr)
        return 0;
    const CBvhResource& data = *mesh.data;
    auto vertexOf = [&data](uint32_t i, CollVector& out) {
        if (i >= data.header().vertexCount)
            return false;
        // Vertices are four floats apart and the fourth is ignored. The index is widened to 64
        // bits so the offset cannot wrap.
        const float* v = data.vertices() + uint64_t(i) * 4;
        out = CollVector(v[0], v[1], v[2], 0.0f);
        return true;
    };
    auto triangleOf = [&data](uint32_t i, uint16_t out[3]) {
        if (i >= data.header().triangleCount)
            return false;
        // Each triangle is three consecutive 16-bit vertex indices.
        const uint16_t* t = data.triangles() + uint64_t(i) * 3;
        out[0] = t[0];
        out[1] = t[1];
        out[2] = t[2];
        return true;
    };
    return tableFeaturePoints(points, indices, normal, mesh.transform, id, false, vertexOf, triangleOf);
}

uint32_t getHeightFieldFeaturePoints(CollVector points[4], uint16_t*, CollVector& normal, float&,
                                     const S_COLL_HEIGHT_FIELD& field, uint64_t id) {
    if (field.data == nullptr)
        return 0;
    S_COLL_HEIGHT_FIELD_CELL cell;
    // The id holds a 25-bit cell index in bits 8 to 32 and a 4-bit selector in bits 33 to 36.
    cell.cellIndex = (id >> 8) & 0x1FFFFFF;
    cell.selector = uint32_t((id >> 33) & 0xF);
    if (!getHeightFieldCellCorners(*field.data, cell))
        return 0;
    // Corners and normal are passed on just as the cell query produced them. Indices and radius
    // are not written for height fields, so callers must not read them.
    for (int k = 0; k < 4; ++k)
        points[k] = cell.corners[k];
    normal = cell.normal;
    return 4;
}

// Reduces three portal vertex ids to the simplest feature they describe. Negative or out-of-range
// ids are replaced by a usable one, so 5, -1, 7 becomes 5, 5, 7 and ends as the edge 5-7, while
// three equal ids give a vertex.
void makeHullFeatureId(uint64_t& id, const CPolytopeResource& data, int32_t a, int32_t b, int32_t c) {
    // Widened to a signed type so that a negative id compares correctly against the count.
    const int64_t count = data.vertexCount();
    auto recorded = [count](int32_t v) { return v >= 0 && int64_t(v) < count; };
    if (!recorded(a))
        a = recorded(b) ? b : c;
    // Still unusable after trying b and c, so none of the three ids names a vertex of this hull.
    if (!recorded(a)) {
        setFeatureKind(id, COLL_FEATURE_NONE);
        return;
    }
    if (!recorded(b))
        b = a;
    if (!recorded(c))
        c = b;

    // Stores the ends in the order given; sorting them is left to normalizeEdgeFeatureId.
    auto writeEdge = [&id](uint32_t x, uint32_t y) {
        setFeatureKind(id, COLL_FEATURE_EDGE);
        setFeatureIndex0(id, x);
        setFeatureIndex1(id, y);
    };
    if (a == b) {
        if (b == c) {
            setFeatureKind(id, COLL_FEATURE_VERTEX);
            setFeatureIndex0(id, uint32_t(a));
        } else {
            writeEdge(uint32_t(a), uint32_t(c));
        }
        return;
    }
    // Here a and b differ, so c repeating either of them leaves exactly the edge a-b.
    if (c == a || c == b) {
        writeEdge(uint32_t(a), uint32_t(b));
        return;
    }
    // Rotates the corners so that the smallest index leads, giving one triangle one id: 9, 2, 5
    // becomes 2, 5, 9. Rotating instead of sorting keeps the winding, which decides the side
    // turnedPlaneNormal faces when the id is read back.
    uint32_t v[3] = {uint32_t(a), uint32_t(b), uint32_t(c)};
    if (b < a && b < c) {
        v[0] = uint32_t(b);
        v[1] = uint32_t(c);
        v[2] = uint32_t(a);
    } else if (c < a && c < b) {
        v[0] = uint32_t(c);
        v[1] = uint32_t(a);
        v[2] = uint32_t(b);
    }
    // Keeps the top byte of the old id and rebuilds the rest. Each vertex index has a 16-bit slot,
    // which tableFeaturePoints reads back.
    id = (id & (uint64_t(0xFF) << 56)) | COLL_FEATURE_TRIANGLE | (uint64_t(v[0]) << 8) | (uint64_t(v[1]) << 24) |
         (uint64_t(v[2]) << 40);
    const CollVector u0 = withW(data.vertex(v[0]), 0.0f);
    const CollVector u1 = withW(data.vertex(v[1]), 0.0f);
    const CollVector u2 = withW(data.vertex(v[2]), 0.0f);
    // The corner-triple id written above stands when the corners span a real triangle.
    if (isValidTriangle(u0, u1, u2))
        return;
    // Collinear corners: the edge between the two farthest apart.
    const float lengths[3] = {length3(sub3(u1, u0)), length3(sub3(u2, u0)), length3(sub3(u2, u1))};
    const uint32_t ends[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
    int best = 0;
    for (int k = 1; k < 3; ++k) {
        // The strict comparison keeps the earlier pair when two lengths tie, so the choice is
        // repeatable.
        if (lengths[k] > lengths[best])
            best = k;
    }
    // Clears the corner triple and the kept top byte, so that no bits of the rejected triangle
    // remain in the edge's id.
    id = 0;
    writeEdge(ends[best][0], ends[best][1]);
}

} // namespace vxgl
