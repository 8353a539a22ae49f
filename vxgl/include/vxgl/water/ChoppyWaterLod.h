// The index lists the river draws the choppy water tile with. Every copy of the tile is drawn at
// an own LOD i (step 2^i) with the LODs j and k of its neighbours across the +x and +z edges: one
// triangle-strip list per (i, j, k) covers the tile at step 2^i, stitches the +x and +z edges to
// the neighbours' steps so no cracks open, and hangs skirts from the sides. The −x and −z edges
// keep the own step: the neighbour on that side stitches to them. Vertex indices address the
// (X+3)·(Z+3) grid of the tile: index = row·(X+3) + column.
#pragma once

#include <cstdint>

namespace vxgl {

// Indices the generator emits for one combination (mode1: vertex mode 1, without the two skirts
// along the z edges); 0 when a step does not divide both sides.
uint32_t CountLodStripIndices(uint32_t resolutionX, uint32_t resolutionZ, uint32_t ownLod, uint32_t lodX,
                              uint32_t lodZ, bool mode1);
// The sum over the combinations whose LODs differ by at most maxLodDifference, plus the
// patch-quad list's 4·((X+2)·(Z+2) − 4).
uint64_t CountAllLodStripIndices(uint32_t resolutionX, uint32_t resolutionZ, uint32_t lodCount,
                                 uint32_t maxLodDifference, bool mode1);
// Patch-quad list: four indices per grid cell except the four corner cells.
uint32_t CountPatchQuadIndices(uint32_t resolutionX, uint32_t resolutionZ);

// Writes one combination's list at out (CountLodStripIndices entries).
void WriteLodStrip16(uint16_t* out, uint32_t resolutionX, uint32_t resolutionZ, uint32_t ownLod, uint32_t lodX,
                     uint32_t lodZ, bool mode1);
void WriteLodStrip32(uint32_t* out, uint32_t resolutionX, uint32_t resolutionZ, uint32_t ownLod, uint32_t lodX,
                     uint32_t lodZ, bool mode1);

// Fills the range table (L³ + 1 entries of {start, count}) and the storage in table order: every
// combination, then in mode 0 the patch-quad list (mode 1 leaves the table's last entry alone).
// Answers the indices written.
uint64_t BuildLodIndexLists16(uint16_t* storage, uint32_t* rangeTable, uint32_t resolutionX, uint32_t resolutionZ,
                              uint32_t lodCount, uint32_t maxLodDifference, bool mode1);
uint64_t BuildLodIndexLists32(uint32_t* storage, uint32_t* rangeTable, uint32_t resolutionX, uint32_t resolutionZ,
                              uint32_t lodCount, uint32_t maxLodDifference, bool mode1);

} // namespace vxgl
