// Heights, normals and triangles of a height field. Cell (c, r) spans grid points c..c+1 along x and
// r..r+1 along z; its diagonal flag (the low byte of the sample of point (c, r)) splits it from
// (c+1, r) to (c, r+1) when 0, from (c, r) to (c+1, r+1) otherwise. The four triangle types, by
// selector: 0 lower-left (c, r), (c, r+1), (c+1, r); 1 upper-right (c+1, r+1), (c+1, r), (c, r+1);
// 2 upper-left (c, r+1), (c+1, r+1), (c, r); 3 lower-right (c+1, r), (c, r), (c+1, r+1). "which" 1
// is the triangle holding the cell's left edge, 0 the other. World-space queries work on a patch of
// the 4 x 4 samples around the point, so each touches sixteen samples at most; points outside the
// grid are answered from the clamped edge cells.
#pragma once

#include <cstdint>

#include "vxgl/collision/HeightField.h"

namespace vxgl {

// The working record of a point query, built on the caller's stack.
struct S_HEIGHT_FIELD_PATCH {
    // Sample words of grid points (c - 1 + i, r - 1 + j), index j * 4 + i, each index clamped.
    uint32_t samples[16];
    // The located triangle in world coordinates (w = 0), in its type's vertex order.
    CollVector vertex[3];
    // World x and z of patch point (0, 0).
    float originX, originZ;
    // The point's offset inside its cell.
    float fx, fz;
    // The offsets from the located triangle's right-angle vertex.
    float u, v;
    float cellSize;
    uint32_t column, row;
    const CHeightField* resource;
    uint32_t selector;
    uint32_t flag;

    void init(const CHeightField* field);
    void locate(float x, float z);
    void gatherSamples(uint32_t c, uint32_t r);
    // The surface height at the located point, world units.
    float getHeight() const;
    // The smoothed unit normal at the located point, w = 0.
    void getNormal(CollVector& out) const;
    void getVertexNormal(CollVector& out, int i, int j) const;
    void getEdgeDirection(CollVector& out, int i0, int j0, int i1, int j1) const;
    void getDiagonalNormal(CollVector& out) const;
    void getSideXNormal(CollVector& out) const;
    void getSideZNormal(CollVector& out) const;
    // A triangle of patch cell (i, j) relative to patch point (0, 0): x = index * cellSize, y = world
    // height, w = 0; its plane computed.
    void getCellTriangle(S_COLL_TRIANGLE& out, int i, int j, int which) const;
    void getCellTriangles(S_COLL_TRIANGLE& out0, S_COLL_TRIANGLE& out1, int i, int j) const;
    // Both triangles (which 1 first) of the 3 x 3 cells around the located one, in world coordinates.
    void getNeighbourhoodTriangles(S_COLL_TRIANGLE out[18]) const;
    // Patch point (i, j): (i * cellSize, world height, j * cellSize, 0).
    CollVector getPatchVertex(int i, int j) const;
    uint32_t getPatchSample(int i, int j) const { return samples[j * 4 + i]; }
    float getPatchHeight(int i, int j) const;
};

// Filled by queryHeightField: x and z in (world), the rest out.
struct S_COLL_HEIGHT_FIELD_QUERY {
    CollVector normal;
    float x, z;
    float height;
    uint64_t cellIndex;
    uint32_t selector;
    uint32_t flag;
};

// The corners of one cell in world coordinates and the normal of one of its triangles.
struct S_COLL_HEIGHT_FIELD_CELL {
    CollVector corners[4]; // out: (c, r), (c, r+1), (c+1, r+1), (c+1, r), w = 1
    CollVector normal;     // out, w = 0
    uint64_t cellIndex;    // in
    uint32_t selector;     // in
};

// The two edge normals of neighbouring triangles blended across their common edge (direction t,
// s a horizontal vector across it); a crease gives s x t instead.
void blendHeightFieldNormals(CollVector& out, const CollVector& nA, const CollVector& nB, const CollVector& s,
                             const CollVector& t);

// The cell holding a point of the field's frame, clamped into the grid.
void getHeightFieldCell(const CHeightField& field, uint32_t& column, uint32_t& row, float x, float z);
// The surface height under world (x, z), in the field's frame (offsetY not subtracted).
float getHeightFieldHeight(const CHeightField& field, float x, float z);
// True when the point lies on or below the surface; compared in world heights.
bool heightFieldContainsPoint(const S_COLL_HEIGHT_FIELD& shape, const CollVector& p);
// The world height; the unit normal into out.
float getHeightFieldNormalAndHeight(const CHeightField& field, CollVector& outNormal, float x, float z);
void getHeightFieldNormal(const CHeightField& field, CollVector& outNormal, float x, float z);
// The triangle under world (x, z), world coordinates, with its plane; the world height.
float getHeightFieldTriangleAndHeight(const CHeightField& field, S_COLL_TRIANGLE& out, float x, float z);
void getHeightFieldTriangle(const CHeightField& field, S_COLL_TRIANGLE& out, float x, float z);
// The 18 triangles of the 3 x 3 cells around the point (the located cell's are 8 and 9).
void getHeightFieldTriangles(const CHeightField& field, S_COLL_TRIANGLE out[18], float x, float z);
void queryHeightField(const CHeightField& field, S_COLL_HEIGHT_FIELD_QUERY& query);
// False (nothing written) for a cell index outside the grid or a selector above 3.
bool getHeightFieldCellCorners(const CHeightField& field, S_COLL_HEIGHT_FIELD_CELL& record);

// Single cells in the field's frame (x = index * cellSize, y = frame height, w = 1). c < cellsX, r < cellsZ.
void getHeightFieldCellTriangle(const CHeightField& field, S_COLL_TRIANGLE& out, uint32_t c, uint32_t r, int which);
// which = 1 first.
void getHeightFieldCellTriangles(const CHeightField& field, S_COLL_TRIANGLE out[2], uint32_t c, uint32_t r);
void buildLowerLeftTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r);
void buildUpperRightTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r);
void buildUpperLeftTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r);
void buildLowerRightTriangle(CollVector out[3], const CHeightField& field, uint32_t c, uint32_t r);
// The three sample indices of a cell's triangle, in the type's vertex order.
void getHeightFieldTriangleIndices(const CHeightField& field, uint32_t out[3], uint32_t c, uint32_t r, int which);

uint64_t getHeightFieldCellIndex(const CHeightField& field, uint32_t c, uint32_t r);
void getHeightFieldCellOfIndex(const CHeightField& field, uint64_t index, uint32_t& c, uint32_t& r);
uint64_t getHeightFieldSampleIndex(const CHeightField& field, uint32_t x, uint32_t z);
// Grid point (x, z): x <= cellsX, z <= cellsZ.
uint32_t getHeightFieldSample(const CHeightField& field, uint32_t x, uint32_t z);
uint32_t getHeightFieldFlag(const CHeightField& field, uint32_t x, uint32_t z);
float getHeightFieldLocalHeight(const CHeightField& field, uint32_t x, uint32_t z);
CollVector getHeightFieldVertex(const CHeightField& field, uint32_t x, uint32_t z);

} // namespace vxgl
