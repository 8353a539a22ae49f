// Writes a path data image (".g1pf") from floors of convex polygons. The writer derives what the
// engine reads: the neighbour across every edge, corridors (runs of consecutive cells that share an
// edge, the same floor and the same attribute, at most 127 cells), their portal points (edge
// midpoints), links where two corridors meet, the distances between the links of each corridor,
// warp links between given cells, per-floor grids and the attribute records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace nerithpath {

struct PathCellInput {
    // Floor-local vertex numbers, counter-clockwise seen with y up (the inside on the left).
    std::vector<int32_t> corners;
    float clearance = 1000.0f;
    int32_t attribute = -1;
};

struct PathFloorInput {
    // x, y on the ground plane and the height there.
    std::vector<std::array<float, 3>> vertices;
    std::vector<PathCellInput> cells;
};

// A pair of warp links: a route reaching the first point in cellA continues at the second point
// in cellB (and the other way) for the given cost. Cells are numbered over all floors.
struct PathWarpInput {
    int32_t cellA;
    float ax, ay;
    int32_t cellB;
    float bx, by;
    float cost;
};

struct PathDataInput {
    std::vector<PathFloorInput> floors;
    std::vector<PathWarpInput> warps;
    float gridSize = 100.0f;
    // Grid blocks with the 80-byte relocatable header.
    bool relocatableGrids = false;
    int32_t attributeRecordSize = 0; // words per record
    std::vector<uint32_t> attributeWords;
};

// The image, or empty when the input is not usable (a bad vertex number, a cell with fewer than
// three corners, more cells or links than the format holds).
std::vector<uint8_t> buildPathData(const PathDataInput& input);

// A rectangle of width x depth square cells of the given size, one floor, flat at height 0,
// numbered row by row; every cell's clearance is clearance.
PathFloorInput gridFloor(int32_t width, int32_t depth, float size, float clearance = 1000.0f);

} // namespace nerithpath
