// The path data file (".g1pf"): a little-endian image used in place after one read. A header, the
// floor records, then vertices, vertex indices, neighbour entries, cells, corridors, portal points,
// links, link references, link distances, one grid block per floor and the attribute records, each
// array right behind the previous one. Per-floor groups are stored floor after floor.
#pragma once

#include <cstdint>

namespace vxgl {

// Selects grid blocks with the 80-byte relocatable header.
inline constexpr uint32_t kPathDataRelocatableGrids = 0x02020000;

struct S_PATH_DATA_HEADER {
    int32_t unused0;
    uint32_t version;
    int32_t unused8;
    uint32_t totalSize;
    float extentX;
    float extentY;
    int32_t floors;
    int32_t vertices;
    int32_t vertexIndices;
    int32_t neighbours;
    int32_t cells;
    int32_t corridors;
    int32_t portalPoints;
    int32_t links;
    int32_t linkRefs;
    int32_t linkDistances;
    uint32_t attributeOffset;    // 32-bit words from the start of the grid area
    int32_t attributeRecordSize; // in 32-bit words
    int32_t attributeRecords;
};
static_assert(sizeof(S_PATH_DATA_HEADER) == 76);

struct S_PATH_FLOOR {
    int32_t vertices;
    int32_t vertexIndices;
    int32_t unused8;
    int32_t cells;
    int32_t corridors;
    int32_t unused20;
    int32_t links;
    int32_t unused28;
    int32_t gridWords;
};
static_assert(sizeof(S_PATH_FLOOR) == 36);

struct S_PATH_VERTEX {
    float x;
    float y;
};

struct S_PATH_NEIGHBOUR {
    int16_t cell; // -1: a wall
    int16_t second;
};

// The height of (x, y) on a cell: h0 - ((y - y0) * nz + (x - x0) * nx) / ny, (x0, y0) its first corner.
struct S_PATH_CELL {
    int32_t firstIndex;
    int8_t corners;
    uint8_t unused5[3];
    int32_t firstNeighbour;
    int16_t corridor;
    int16_t unused14;
    float clearance;
    float nx;
    float ny;
    float nz;
    float h0;
};
static_assert(sizeof(S_PATH_CELL) == 36);

// Portal point i lies on the edge between cells first + i and first + i + 1.
struct S_PATH_CORRIDOR {
    int16_t firstCell;
    int16_t unused2;
    int8_t cellCount;
    uint8_t unused5[3];
    int32_t firstPortal;
    int32_t unused12;
    int16_t firstLinkRef;
    int16_t unused18;
    int8_t linkRefCount;
    uint8_t unused21[3];
    int16_t attribute;
    int16_t unused26;
};
static_assert(sizeof(S_PATH_CORRIDOR) == 28);

struct S_PATH_LINK {
    int16_t cell0;
    int16_t unused2;
    int16_t cell1; // -1: a warp link
    int16_t unused6;
    int16_t partner; // a warp link's continuation, else -1
    int16_t unused10;
    int32_t firstDistance;
    int32_t vertex0;
    int32_t vertex1;
    float x;
    float y;
};
static_assert(sizeof(S_PATH_LINK) == 32);

struct S_PATH_LINK_REF {
    int16_t link;
    int16_t unused2;
    uint8_t side; // bit 0: the side of the link lying in the corridor
    uint8_t unused5[3];
};
static_assert(sizeof(S_PATH_LINK_REF) == 8);

// Entries of the pair (i, j), i < j, are stored under link i.
struct S_PATH_LINK_DISTANCE {
    int32_t unused0;
    int32_t unused4;
    int32_t other;
    float clearance;
    float distance;
};
static_assert(sizeof(S_PATH_LINK_DISTANCE) == 20);

// Plain grid block header; the column and row bit sets follow at byte 16 (byte 80 in a block of
// the relocatable version).
struct S_PATH_GRID_BLOCK {
    int32_t columns;
    int32_t rows;
    float columnWidth;
    float rowHeight;
};

inline constexpr uint32_t kPathGridWordsOffsetPlain = 16;
inline constexpr uint32_t kPathGridWordsOffsetRelocatable = 80;

} // namespace vxgl
