// Exact length constraints along the rows and columns of a cloth grid. Every column (walking down)
// and every row (walking right) is a chain of points; once per sub-step the cloth solves, for each
// chain, the tridiagonal system that restores all its segment lengths at once (positions), then
// removes the stretching part of the velocities, then lays out again at rest length every segment
// from the first one stretched beyond the limit (follow-the-leader).
//
// Chain records are built in the work arena at every step, back to back: a 16-byte head, then one
// 32-byte link per point. Only the first point of a chain can be held (a pinned start); the last
// point and pinned points inside a chain are moved like free ones.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothRecords.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// Link k: point k and the segment from point k to point k + 1 (to point 0 for the last link of a
// closed chain).
struct S_CLOTH_CHAIN_LINK {
    Vector4 direction; // unit direction of the segment (all four components normalised)
    float stretch;     // current length minus rest length
    float restLength;
    float negCos; // minus the dot of this segment's direction with the previous one's
    uint32_t point;
};
static_assert(sizeof(S_CLOTH_CHAIN_LINK) == 32);

struct S_CLOTH_CHAIN {
    uint32_t linkCount;
    uint8_t firstPinned;
    uint8_t closed;
    uint8_t unused[10];
    S_CLOTH_CHAIN_LINK* links() { return reinterpret_cast<S_CLOTH_CHAIN_LINK*>(this + 1); }
    const S_CLOTH_CHAIN_LINK* links() const { return reinterpret_cast<const S_CLOTH_CHAIN_LINK*>(this + 1); }
    // The chain that follows this one in the records.
    S_CLOTH_CHAIN* next() { return reinterpret_cast<S_CLOTH_CHAIN*>(links() + linkCount); }
    const S_CLOTH_CHAIN* next() const { return reinterpret_cast<const S_CLOTH_CHAIN*>(links() + linkCount); }
};
static_assert(sizeof(S_CLOTH_CHAIN) == 16);

// One row of a tridiagonal system; after solveTridiagonal rhs holds the solution and super the
// eliminated upper coefficient.
struct S_CLOTH_SOLVER_ROW {
    float sub;
    float diagonal;
    float super;
    float rhs;
};
static_assert(sizeof(S_CLOTH_SOLVER_ROW) == 16);

// Bytes of the chain records of the given starts (16 per chain, 32 per link) and, in longest, the
// largest link count. Walks stop after pointCount links, so a neighbour cycle that never returns
// to its start cannot run on.
uint32_t chainWorkspaceSize(uint32_t chainCount, const int32_t* starts, const S_CLOTH_NEIGHBOR* neighbours,
                            uint32_t pointCount, bool rows, uint32_t* longest);

// Builds the chains of the given starts walking down (columns) or right (rows); answers the end of
// what was written. Starts below pinnedCount (compared unsigned) are held; a negative start makes
// an empty chain.
S_CLOTH_CHAIN* buildColumnChains(S_CLOTH_CHAIN* out, uint32_t count, uint32_t pinnedCount,
                                 const S_CLOTH_NEIGHBOR* neighbours, uint32_t pointCount, const int32_t* starts);
S_CLOTH_CHAIN* buildRowChains(S_CLOTH_CHAIN* out, uint32_t count, uint32_t pinnedCount,
                              const S_CLOTH_NEIGHBOR* neighbours, uint32_t pointCount, const int32_t* starts);

// Fills every link's direction, stretch and negCos from the points.
void measureChain(S_CLOTH_CHAIN* chain, const Vector4* points);
// Corrects the points so that every segment regains its rest length (closed chains: each segment
// moves its ends by relaxation / 2 of its stretch).
void projectChainPositions(const S_CLOTH_CHAIN* chain, Vector4* points, S_CLOTH_SOLVER_ROW* rows, float relaxation);
// Removes the relative velocity along every segment (open chains only).
void projectChainVelocities(const S_CLOTH_CHAIN* chain, Vector4* velocities, S_CLOTH_SOLVER_ROW* rows);
// From the first segment longer than (1 + excess) x its rest length on, lays every segment out at
// its rest length along its measured direction; answers whether it cut.
bool cutBackChain(S_CLOTH_CHAIN* chain, Vector4* points, float excess);

// The Thomas algorithm over m rows, in place, without pivoting. False when a pivot vanishes
// against its diagonal (dependent rows, as a chain folded back on itself or held taut between two
// fixed ends makes); the rows are then partly eliminated and must not be used. The cloth's chain
// rows never get there: their pivots stay at 1 or more.
bool solveTridiagonal(S_CLOTH_SOLVER_ROW* rows, uint32_t m);

} // namespace vxgl
