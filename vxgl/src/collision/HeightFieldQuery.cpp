// Height-field heights, normals and triangles.
#include "vxgl/collision/HeightFieldQuery.h"

#include <cmath>

namespace vxgl {

namespace {

// Grid offsets of the three vertices of each triangle type, in vertex order.
constexpr int kTriangleCorners[4][3][2] = {
    {{0, 0}, {0, 1}, {1, 0}},
    {{1, 1}, {1, 0}, {0, 1}},
    {{0, 1}, {1, 1}, {0, 0}},
    {{1, 0}, {0, 0}, {1, 1}},
};

// The stored float 0.7071 of the diagonal's across-vector.
constexpr float kHalfSqrt2 = std::bit_cast<float>(0x3F350481u);

// A zero flag splits the cell along (0,1)-(1,0) into types 0 and 1, another flag along (0,0)-(1,1)
// into types 2 and 3. A nonzero which picks the triangle holding the cell's low x side, zero the
// one holding its high x side; getSideXNormal depends on this.
uint32_t selectorOf(uint32_t flag, int which) {
    if (flag == 0)
        return which != 0 ? 0u : 1u;
    return which != 0 ? 2u : 3u;
}

// The upper 24 bits of a sample are the height step, the low 8 the flag. Sample 0x0A01 with
// minimum 5 and scale 0.5 gives 5 + 10 * 0.5 = 10. The result is in the field's frame, before
// offsetY is subtracted.
float frameHeightOf(const CHeightField& field, uint32_t sample) {
    return field.getMinHeight() + float(sample >> 8) * field.getHeightScale();
}

// Signed 64-bit input lets the caller pass c - 1 for column 0 without wrapping; high itself is a
// permitted result.
uint32_t clampIndex(int64_t i, uint32_t high) {
    if (i < 0)
        return 0;
    return i > int64_t(high) ? high : uint32_t(i);
}

// With 8 cells of size 2, x = 5 gives cell 2 and x = 16 gives the last cell, 7. The field must
// have at least one cell, or cells - 1 would wrap.
uint32_t cellAlong(float x, float cellSize, uint32_t cells) {
    // The negated test sends NaN to cell 0 together with negative values.
    if (!(x >= 0.0f))
        return 0;
    const float f = std::floor(x / cellSize);
    // Compared as floats first: a huge or infinite value must not reach the integer conversion.
    if (!(f < float(cells - 1)))
        return cells - 1;
    return uint32_t(f);
}

// The plane is derived from the vertices, so this must run again whenever they have been set or
// moved.
void finishTriangle(S_COLL_TRIANGLE& t) {
    computeTrianglePlane(t);
}

} // namespace

// Expects coordinates in the field's frame, with the offsets already added. Points outside the
// field get the nearest border cell.
void getHeightFieldCell(const CHeightField& field, uint32_t& column, uint32_t& row, float x, float z) {
    column = cellAlong(x, field.getCellSize(), field.getCellsX());
    row = cellAlong(z, field.getCellSize(), field.getCellsZ());
}

// Cells are numbered row by row, in 64 bits so that large fields do not overflow. With 10 cells
// along x, column 3 of row 2 is 23.
uint64_t getHeightFieldCellIndex(const CHeightField& field, uint32_t c, uint32_t r) {
    return uint64_t(r) * field.getCellsX() + c;
}

// Inverse of getHeightFieldCellIndex: with 10 cells along x, 23 % 10 gives column 3 and 23 / 10
// gives row 2.
void getHeightFieldCellOfIndex(const CHeightField& field, uint64_t index, uint32_t& c, uint32_t& r) {
    c = uint32_t(index % field.getCellsX());
    r = uint32_t(index / field.getCellsX());
}

// A row has one more sample than cells, so the stride differs from the cell index: with 10 cells
// along x, sample (3, 2) is 3 + 2 * 11 = 25.
uint64_t getHeightFieldSampleIndex(const CHeightField& field, uint32_t x, uint32_t z) {
    return uint64_t(x) + uint64_t(z) * (field.getCellsX() + 1);
}

// There is no range check: x may run from 0 to the cell count along x inclusive, and z likewise.
uint32_t getHeightFieldSample(const CHeightField& field, uint32_t x, uint32_t z) {
    return field.getSamples()[getHeightFieldSampleIndex(field, x, z)];
}

// A cell's split flag is stored in the sample at its low x, low z corner.
uint32_t getHeightFieldFlag(const CHeightField& field, uint32_t x, uint32_t z) {
    return getHeightFieldSample(field, x, z) & 0xFFu;
}

float getHeightFieldLocalHeight(const CHeightField& field, uint32_t x, uint32_t z) {
    return frameHeightOf(field, getHeightFieldSample(field, x, z));
}

CollVector getHeightFieldVertex(const CHeightField& field, uint32_t x, uint32_t z) {
    return CollVector(float(x) * field.getCellSize(), getHeightFieldLocalHeight(field, x, z),
                      float(z) * field.getCellSize(), 1.0f);
}

// Takes world x and z but returns the height in the field's frame; a caller that wants world
// height subtracts offsetY, as heightFieldContainsPoint does.
float getHeightFieldHeight(const CHeightField& field, float x, float z) {
    const float X = x + field.getOffsetX();
    const float Z = z + field.getOffsetZ();
    uint32_t c, r;
    getHeightFieldCell(field, c, r, X, Z);
    const float e = field.getCellSize();
    const float fx = std::fmod(X, e);
    const float fz = std::fmod(Z, e);
    const float inv = 1.0f / e;
    auto H = [&](uint32_t i, uint32_t j) { return getHeightFieldLocalHeight(field, c + i, r + j); };
    // Interpolates from the right-angle corner of the triangle under the point. With cell size 2,
    // fx = fz = 0.5 and corner heights H(0,0) = 0, H(0,1) = 4, H(1,0) = 8, the result is 0 + 0.25
    // * 4 + 0.25 * 8 = 3.
    if (getHeightFieldFlag(field, c, r) == 0) {
        if (fx + fz < e)
            return H(0, 0) + fz * inv * (H(0, 1) - H(0, 0)) + fx * inv * (H(1, 0) - H(0, 0));
        return H(1, 1) + (1.0f - fz * inv) * (H(1, 0) - H(1, 1)) + (1.0f - fx * inv) * (H(0, 1) - H(1, 1));
    }
    // With the other split the right angles are at (0,1) and (1,0), so the weights are measured
    // from those corners.
    if (fx <= fz)
        return H(0, 1) + (1.0f - fz * inv) * (H(0, 0) - H(0, 1)) + fx * inv * (H(1, 1) - H(0, 1));
    return H(1, 0) + fz * inv * (H(1, 1) - H(1, 0)) + (1.0f - fx * inv) * (H(0, 0) - H(1, 0));
}

bool heightFieldContainsPoint(const S_COLL_HEIGHT_FIELD& shape, const CollVector& p) {
    // The data pointer must be set. The field counts as solid below its surface, and a point
    // exactly on the surface is contained.
    const CHeightField& field = *shape.data;
    // The surface height is in the field's frame; its world height subtracts offsetY.
    return getHeightFieldHeight(field, p.x(), p.z()) - field.getOffsetY() >= p.y();
}

// --- The patch ---

void S_HEIGHT_FIELD_PATCH::init(const CHeightField* field) {
    // Must run before locate, which reads the field through this pointer. The patch does not own
    // the field, which has to outlive it.
    resource = field;
    cellSize = field->getCellSize();
    for (CollVector& v : vertex)
        v.w() = 0.0f;
}

// Reads four by four samples so that the located cell has a ring of neighbours: patch corner (1,1)
// is sample (c, r). At the border the clamp repeats the edge samples, which continues the field
// outwards at the edge height.
void S_HEIGHT_FIELD_PATCH::gatherSamples(uint32_t c, uint32_t r) {
    const uint32_t cellsX = resource->getCellsX();
    const uint32_t cellsZ = resource->getCellsZ();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            samples[j * 4 + i] = getHeightFieldSample(*resource, clampIndex(int64_t(c) - 1 + i, cellsX),
                                                      clampIndex(int64_t(r) - 1 + j, cellsZ));
}

// Unlike getHeightFieldLocalHeight this is a world height, with offsetY already subtracted.
float S_HEIGHT_FIELD_PATCH::getPatchHeight(int i, int j) const {
    return frameHeightOf(*resource, getPatchSample(i, j)) - resource->getOffsetY();
}

// x and z are measured from the patch corner, not the world. That is enough for plane normals;
// positions need originX and originZ added.
CollVector S_HEIGHT_FIELD_PATCH::getPatchVertex(int i, int j) const {
    return CollVector(float(i) * cellSize, getPatchHeight(i, j), float(j) * cellSize, 0.0f);
}

// Fills the state that getHeight, getNormal and getNeighbourhoodTriangles read, so it must precede
// them. x and z are world coordinates.
void S_HEIGHT_FIELD_PATCH::locate(float x, float z) {
    cellSize = resource->getCellSize();
    const float X = x + resource->getOffsetX();
    const float Z = z + resource->getOffsetZ();
    getHeightFieldCell(*resource, column, row, X, Z);
    gatherSamples(column, row);
    flag = getPatchSample(1, 1) & 0xFFu;
    fx = std::fmod(X, cellSize);
    fz = std::fmod(Z, cellSize);
    // u and v start as the position in the cell and end as distances from the right-angle corner
    // of the chosen triangle, which is vertex[0]. fx and fz stay unmirrored for the corner tests
    // in getNormal.
    u = fx;
    v = fz;
    // A point on the far edge of the clamped last column or row belongs to that cell's far side.
    if (fx == 0.0f && X > float(column) * cellSize)
        u = cellSize;
    // With 8 cells of size 2 and Z = 16, the row is clamped to 7 and fz is 0; as 16 > 14, v
    // becomes 2, the far side of that cell.
    if (fz == 0.0f && Z > float(row) * cellSize)
        v = cellSize;
    // World x of patch column 0, one cell before the located one. For x = 5, offset 0 and cell
    // size 2, fx is 1 and the origin is 2, so patch column 1 lies at 4.
    originX = x - (fx + cellSize);
    originZ = z - (fz + cellSize);
    if (flag == 0) {
        // Points on the diagonal go to the far triangle. With cell size 2, u = 1.5 and v = 1 add
        // up to 2.5, so selector 1 is taken and u, v become 0.5 and 1.
        if (u + v >= cellSize) {
            selector = 1;
            u = cellSize - u;
            v = cellSize - v;
        } else {
            selector = 0;
        }
    } else if (u <= v) {
        selector = 2;
        v = cellSize - v;
    } else {
        selector = 3;
        u = cellSize - u;
    }
    // The corner table winds its four triangles the same way, so their normals point up by the
    // same vertex order. The + 1 turns cell corners into patch corners.
    for (int k = 0; k < 3; ++k) {
        const int i = 1 + kTriangleCorners[selector][k][0];
        const int j = 1 + kTriangleCorners[selector][k][1];
        vertex[k] = CollVector(float(i) * cellSize + originX, getPatchHeight(i, j), float(j) * cellSize + originZ, 0.0f);
    }
}

float S_HEIGHT_FIELD_PATCH::getHeight() const {
    const float h0 = vertex[0].y(), h1 = vertex[1].y(), h2 = vertex[2].y();
    // vertex[1] differs from vertex[0] along z when the flag is zero and along x otherwise, hence
    // the exchanged h1 and h2. With flag 0, cell size 2, u = 0.5, v = 1 and heights 0, 4, 8, the
    // result is 0.5 * 4 + 0.25 * 8 = 4.
    if (flag == 0)
        return h0 + v / cellSize * (h1 - h0) + u / cellSize * (h2 - h0);
    return h0 + v / cellSize * (h2 - h0) + u / cellSize * (h1 - h0);
}

// i and j must be 1 or 2, so that the neighbours on both sides lie within the four by four
// samples.
void S_HEIGHT_FIELD_PATCH::getVertexNormal(CollVector& out, int i, int j) const {
    const float e = cellSize;
    const float g = getPatchHeight(i, j);
    // L and R are the slopes into and out of the vertex along x, B and F those along z. Both of a
    // pair point the positive way, so their sum is the mean direction.
    const CollVector L = normalize3(CollVector(e, g - getPatchHeight(i - 1, j), 0.0f, 0.0f));
    const CollVector R = normalize3(CollVector(e, getPatchHeight(i + 1, j) - g, 0.0f, 0.0f));
    const CollVector B = normalize3(CollVector(0.0f, g - getPatchHeight(i, j - 1), e, 0.0f));
    const CollVector F = normalize3(CollVector(0.0f, getPatchHeight(i, j + 1) - g, e, 0.0f));
    // A ridge or valley across an axis keeps that axis flat.
    const CollVector X = L.y() * R.y() >= 0.0f ? normalize3(add3(L, R)) : CollVector(1.0f, 0.0f, 0.0f, 0.0f);
    const CollVector Z = B.y() * F.y() >= 0.0f ? normalize3(add3(B, F)) : CollVector(0.0f, 0.0f, 1.0f, 0.0f);
    // Z cross X, in this order, points up. The result need not have unit length; getNormal
    // normalises it.
    cross(out, Z, X);
}

void S_HEIGHT_FIELD_PATCH::getEdgeDirection(CollVector& out, int i0, int j0, int i1, int j1) const {
    out = normalize3(CollVector(float(i1 - i0) * cellSize, getPatchHeight(i1, j1) - getPatchHeight(i0, j0),
                                float(j1 - j0) * cellSize, 0.0f));
}

// which has the meaning given in selectorOf. The triangle and its plane are in patch coordinates,
// so x and z are not yet world positions.
void S_HEIGHT_FIELD_PATCH::getCellTriangle(S_COLL_TRIANGLE& out, int i, int j, int which) const {
    const uint32_t type = selectorOf(getPatchSample(i, j) & 0xFFu, which);
    for (int k = 0; k < 3; ++k)
        out.vertex[k] = getPatchVertex(i + kTriangleCorners[type][k][0], j + kTriangleCorners[type][k][1]);
    finishTriangle(out);
}

void S_HEIGHT_FIELD_PATCH::getCellTriangles(S_COLL_TRIANGLE& out0, S_COLL_TRIANGLE& out1, int i, int j) const {
    getCellTriangle(out0, i, j, 1);
    getCellTriangle(out1, i, j, 0);
}

// Runs row by row with two triangles a cell, so the located cell's pair is at indices 8 and 9.
void S_HEIGHT_FIELD_PATCH::getNeighbourhoodTriangles(S_COLL_TRIANGLE out[18]) const {
    const CollVector origin(originX, 0.0f, originZ, 0.0f);
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            getCellTriangles(out[n], out[n + 1], i, j);
            for (int t = n; t < n + 2; ++t) {
                // Moving the vertices makes the plane from getCellTriangle out of date, which is
                // why the triangle is finished a second time. Heights are already in world space,
                // so the origin's y is 0.
                for (CollVector& p : out[t].vertex)
                    p = add3(p, origin);
                finishTriangle(out[t]);
            }
            n += 2;
        }
}

void blendHeightFieldNormals(CollVector& out, const CollVector& nA, const CollVector& nB, const CollVector& s,
                             const CollVector& t) {
    // s points across the edge and t along it. Normals leaning to the same side are averaged;
    // opposite ones mark a ridge or valley, and the result is then level across the edge. With
    // normals (0.6, 0.8, 0) and (-0.6, 0.8, 0), s = (-1, 0, 0) and t = (0, 0, 1), it is (0, 1, 0).
    if (dot3(nA, s) * dot3(nB, s) >= 0.0f)
        out = normalize3(add3(nA, nB));
    else
        cross(out, s, t);
}

void S_HEIGHT_FIELD_PATCH::getDiagonalNormal(CollVector& out) const {
    S_COLL_TRIANGLE a, b;
    getCellTriangles(a, b, 1, 1);
    CollVector s, t;
    // s is horizontal and at right angles to the diagonal seen from above. The direction of t is
    // matched to s so that s cross t points up for both splits.
    if (flag != 0) {
        s = CollVector(-kHalfSqrt2, 0.0f, kHalfSqrt2, 0.0f);
        getEdgeDirection(t, 1, 1, 2, 2);
    } else {
        s = CollVector(kHalfSqrt2, 0.0f, kHalfSqrt2, 0.0f);
        getEdgeDirection(t, 1, 2, 2, 1);
    }
    blendHeightFieldNormals(out, planeNormal(a.plane), planeNormal(b.plane), s, t);
}

void S_HEIGHT_FIELD_PATCH::getSideXNormal(CollVector& out) const {
    S_COLL_TRIANGLE neighbour;
    CollVector t;
    // Selectors 0 and 2 hold the cell's low x side, so the neighbour is the triangle on the high x
    // side of the cell before; the other two meet the low x triangle of the cell after.
    if (selector == 0 || selector == 2) {
        getCellTriangle(neighbour, 0, 1, 0);
        getEdgeDirection(t, 1, 1, 1, 2);
    } else {
        getCellTriangle(neighbour, 2, 1, 1);
        getEdgeDirection(t, 2, 1, 2, 2);
    }
    S_COLL_PLANE own;
    planeFromPoints(own, vertex[0], vertex[1], vertex[2]);
    blendHeightFieldNormals(out, planeNormal(own), planeNormal(neighbour.plane), CollVector(-1.0f, 0.0f, 0.0f, 0.0f), t);
}

void S_HEIGHT_FIELD_PATCH::getSideZNormal(CollVector& out) const {
    S_COLL_TRIANGLE neighbour;
    CollVector t;
    // v still equals fz for selectors 0 and 3, whose right angle is on the low z side; for 1 and 2
    // it was mirrored and the edge is on the high z side.
    if (isWithin(v, fz, COLL_EPSILON)) {
        getEdgeDirection(t, 1, 1, 2, 1);
        // The triangle touching this edge must hold the neighbour's high z side: type 1 when its
        // flag is zero, type 2 otherwise.
        getCellTriangle(neighbour, 1, 0, (getPatchSample(1, 0) & 0xFFu) != 0 ? 1 : 0);
    } else {
        getEdgeDirection(t, 1, 2, 2, 2);
        getCellTriangle(neighbour, 1, 2, (getPatchSample(1, 2) & 0xFFu) == 1 ? 0 : 1);
    }
    S_COLL_PLANE own;
    planeFromPoints(own, vertex[0], vertex[1], vertex[2]);
    blendHeightFieldNormals(out, planeNormal(own), planeNormal(neighbour.plane), CollVector(0.0f, 0.0f, 1.0f, 0.0f), t);
}

void S_HEIGHT_FIELD_PATCH::getNormal(CollVector& out) const {
    const float e = cellSize;
    const float lo = e * 0.05f;
    const float hi = e - lo;
    // Corners are tested before edges because a point near a corner is also within the edge bands.
    // With cell size 2 the bands are 0.1 wide: fx = 0.05 with fz = 0.05 uses the vertex normal,
    // while with fz = 1 and flag 0 it uses the x side.
    if (fx < lo && fz < lo)
        getVertexNormal(out, 1, 1);
    else if (fx < lo && fz > hi)
        getVertexNormal(out, 1, 2);
    else if (fx > hi && fz < lo)
        getVertexNormal(out, 2, 1);
    else if (fx > hi && fz > hi)
        getVertexNormal(out, 2, 2);
    else if (u + v > hi)
        getDiagonalNormal(out);
    else if (u < lo)
        getSideXNormal(out);
    else if (v >= lo) {
        // Away from corners and edges the flat normal of the triangle itself is used.
        S_COLL_PLANE own;
        planeFromPoints(own, vertex[0], vertex[1], vertex[2]);
        out = planeNormal(own);
    } else
        getSideZNormal(out);
    // The crossed directions from the vertex and ridge cases are not unit vectors in general, so
    // the length is fixed here for all cases.
    out = normalize3(out);
}

// --- World-space entry points ---

float getHeightFieldNormalAndHeight(const CHeightField& field, CollVector& outNormal, float x, float z) {
    // The normal is blended near edges and corners, while the height is that of the flat triangle.
    // Both come from the same locate call.
    S_HEIGHT_FIELD_PATCH patch;
    patch.init(&field);
    patch.locate(x, z);
    patch.getNormal(outNormal);
    return patch.getHeight();
}

void getHeightFieldNormal(const CHeightField& field, CollVector& outNormal, float x, float z) {
    getHeightFieldNormalAndHeight(field, outNormal, x, z);
}

float getHeightFieldTriangleAndHeight(const CHeightField& field, S_COLL_TRIANGLE& out, float x, float z) {
    S_HEIGHT_FIELD_PATCH patch;
    patch.init(&field);
    patch.locate(x, z);
    // locate sets the vertices but no plane, so the plane is computed on the copy. Vertices, plane
    // and returned height are in world space.
    for (int k = 0; k < 3; ++k)
        out.vertex[k] = patch.vertex[k];
    finishTriangle(out);
    return patch.getHeight();
}

void getHeightFieldTriangle(const CHeightField& field, S_COLL_TRIANGLE& out, float x, float z) {
    getHeightFieldTriangleAndHeight(field, out, x, z);
}

// The array must hold 18 triangles. They cover the cell under the point and its eight neighbours,
// in world coordinates.
void getHeightFieldTriangles(const CHeightField& field, S_COLL_TRIANGLE out[18], float x, float z) {
    S_HEIGHT_FIELD_PATCH patch;
    patch.init(&field);
    patch.locate(x, z);
    patch.getNeighbourhoodTriangles(out);
}

void queryHeightField(const CHeightField& field, S_COLL_HEIGHT_FIELD_QUERY& query) {
    S_HEIGHT_FIELD_PATCH patch;
    patch.init(&field);
    // x and z are the inputs; the other fields written here are results. cellIndex and selector
    // together identify the triangle and can be passed on to getHeightFieldCellCorners.
    patch.locate(query.x, query.z);
    patch.getNormal(query.normal);
    query.height = patch.getHeight();
    query.cellIndex = getHeightFieldCellIndex(field, patch.column, patch.row);
    query.selector = patch.selector;
    query.flag = patch.flag;
}

bool getHeightFieldCellCorners(const CHeightField& field, S_COLL_HEIGHT_FIELD_CELL& record) {
    // The 64-bit product keeps large fields from overflowing, and for a field without cells it
    // rejects every index before the division by the cell count. On false the record is unchanged.
    if (record.cellIndex >= uint64_t(field.getCellsX()) * field.getCellsZ() || record.selector > 3)
        return false;
    uint32_t c, r;
    getHeightFieldCellOfIndex(field, record.cellIndex, c, r);
    // The corners go round the cell, starting at low x, low z and moving along z first.
    const uint32_t points[4][2] = {{c, r}, {c, r + 1}, {c + 1, r + 1}, {c + 1, r}};
    for (int k = 0; k < 4; ++k) {
        CollVector p = getHeightFieldVertex(field, points[k][0], points[k][1]);
        field.localToWorld(p);
        record.corners[k] = p;
    }
    // Indexed by selector, naming positions in corners. The triangles are those of
    // kTriangleCorners with the same winding but not always the same first vertex, so the normal's
    // side agrees with them.
    static constexpr int kCornerTriangles[4][3] = {{0, 1, 3}, {3, 1, 2}, {0, 1, 2}, {0, 2, 3}};
    const int* tri = kCornerTriangles[record.selector];
    S_COLL_PLANE plane;
    planeFromPoints(plane, record.corners[tri[0]], record.corners[tri[1]], record.corners[tri[2]]);
    record.normal = planeNormal(plane);
    return true;
}

// --- Single cells in the field's frame ---

namespace {

// Uses the requested type without looking at the cell's flag. c and r must name an existing cell,
// since indices are not clamped as they are in the patch.
void buildCellTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r, uint32_t type) {
    for (int k = 0; k < 3; ++k)
        out[k] = getHeightFieldVertex(field, c + kTriangleCorners[type][k][0], r + kTriangleCorners[type][k][1]);
}

} // namespace

void buildLowerLeftTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r) {
    buildCellTriangle(out, field, c, r, 0);
}
void buildUpperRightTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r) {
    buildCellTriangle(out, field, c, r, 1);
}
// This type and the next belong to cells with a nonzero flag, the two before to cells with flag
// zero; choosing a fitting one is left to the caller.
void buildUpperLeftTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r) {
    buildCellTriangle(out, field, c, r, 2);
}
void buildLowerRightTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r) {
    buildCellTriangle(out, field, c, r, 3);
}

// Chooses the type from the cell's flag. Vertices and plane are in the field's frame, unlike those
// of getHeightFieldTriangle.
void getHeightFieldCellTriangle(const CHeightField& field, S_COLL_TRIANGLE& out, uint32_t c, uint32_t r, int which) {
    buildCellTriangle(out.vertex, field, c, r, selectorOf(getHeightFieldFlag(field, c, r), which));
    finishTriangle(out);
}

// out[0] holds the low x side of the cell and out[1] the high x side, the same order as in the
// patch.
void getHeightFieldCellTriangles(const CHeightField& field, S_COLL_TRIANGLE out[2], uint32_t c, uint32_t r) {
    getHeightFieldCellTriangle(field, out[0], c, r, 1);
    getHeightFieldCellTriangle(field, out[1], c, r, 0);
}

// Entry k is the sample of vertex k in getHeightFieldCellTriangle. With 10 cells along x, cell (3,
// 2), flag 0 and which = 1, the result is 25, 36, 26.
void getHeightFieldTriangleIndices(const CHeightField& field, uint32_t out[3], uint32_t c, uint32_t r, int which) {
    const uint32_t type = selectorOf(getHeightFieldFlag(field, c, r), which);
    for (int k = 0; k < 3; ++k)
        out[k] = uint32_t(getHeightFieldSampleIndex(field, c + kTriangleCorners[type][k][0],
                                                    r + kTriangleCorners[type][k][1]));
}

} // namespace vxgl
