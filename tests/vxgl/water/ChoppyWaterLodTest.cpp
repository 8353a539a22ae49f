// The LOD index lists: counts agree with what is emitted, the table's ranges, the skirts of the
// two vertex modes, and crack-free surfaces: every combination covers the tile once with one
// winding, and its edges along +x and +z are exactly the neighbour's own edges.
#include "vxgl/water/ChoppyWaterLod.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

struct Lattice {
    uint32_t x, z;
    uint32_t width() const { return x + 3; }
};

using Edge = std::pair<uint32_t, uint32_t>; // (smaller, larger) vertex index

std::vector<uint32_t> strip(const Lattice& g, uint32_t i, uint32_t j, uint32_t k, bool mode1) {
    std::vector<uint32_t> out(vxgl::CountLodStripIndices(g.x, g.z, i, j, k, mode1));
    vxgl::WriteLodStrip32(out.data(), g.x, g.z, i, j, k, mode1);
    return out;
}

struct Surface {
    // Twice the signed area of every surface triangle, in lattice cells.
    std::vector<int64_t> areas;
    std::map<Edge, int> edges;
};

// The surface triangles of a list (those with every corner in the data rows and columns 1..N+1),
// and how often each of their edges occurs.
Surface surfaceOf(const Lattice& g, const std::vector<uint32_t>& list) {
    Surface s;
    for (size_t n = 0; n + 2 < list.size(); ++n) {
        uint32_t t[3] = {list[n], list[n + 1], list[n + 2]};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        if (n % 2 == 1)
            std::swap(t[0], t[1]);
        bool surface = true;
        int64_t row[3], column[3];
        for (int v = 0; v < 3; ++v) {
            row[v] = t[v] / g.width();
            column[v] = t[v] % g.width();
            surface = surface && row[v] >= 1 && row[v] <= int64_t(g.z) + 1 && column[v] >= 1 &&
                      column[v] <= int64_t(g.x) + 1;
        }
        if (!surface)
            continue;
        s.areas.push_back((column[1] - column[0]) * (row[2] - row[0]) - (row[1] - row[0]) * (column[2] - column[0]));
        for (int v = 0; v < 3; ++v) {
            const uint32_t a = t[v], b = t[(v + 1) % 3];
            ++s.edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    return s;
}

// The boundary edges along one side: rows (for a column side) or columns (for a row side) paired.
std::set<std::pair<uint32_t, uint32_t>> sideSegments(const Lattice& g, const Surface& s, bool columnSide,
                                                     uint32_t line) {
    std::set<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [edge, uses] : s.edges) {
        const uint32_t ra = edge.first / g.width(), ca = edge.first % g.width();
        const uint32_t rb = edge.second / g.width(), cb = edge.second % g.width();
        if (columnSide && ca == line && cb == line)
            out.insert({std::min(ra, rb), std::max(ra, rb)});
        if (!columnSide && ra == line && rb == line)
            out.insert({std::min(ca, cb), std::max(ca, cb)});
    }
    return out;
}

std::set<std::pair<uint32_t, uint32_t>> evenSegments(uint32_t count, uint32_t step) {
    std::set<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t a = 1; a < count + 1; a += step)
        out.insert({a, a + step});
    return out;
}

TEST(ChoppyWaterLodTest, EveryCombinationCoversTheTileOnceWithOneWindingAndMatchesItsNeighbours) {
    for (const Lattice g : {Lattice{16, 16}, Lattice{16, 8}, Lattice{8, 32}, Lattice{4, 4}}) {
        const uint32_t lods = g.x == 4 ? 3 : 4;
        for (uint32_t i = 0; i < lods; ++i)
            for (uint32_t j = 0; j < lods; ++j)
                for (uint32_t k = 0; k < lods; ++k) {
                    if ((1u << std::max({i, j, k})) > std::min(g.x, g.z))
                        continue;
                    SCOPED_TRACE(testing::Message() << g.x << " x " << g.z << " lods " << i << j << k);
                    const Surface s = surfaceOf(g, strip(g, i, j, k, false));
                    int64_t total = 0;
                    for (int64_t area : s.areas) {
                        ASSERT_LT(area, 0) << "every surface triangle winds the same way";
                        total += area;
                    }
                    EXPECT_EQ(total, -2 * int64_t(g.x) * g.z) << "the triangles cover the tile exactly once";
                    // Edges used once are the outline: they lie on the four sides only.
                    for (const auto& [edge, uses] : s.edges) {
                        ASSERT_LE(uses, 2);
                        if (uses == 1) {
                            const uint32_t ra = edge.first / g.width(), ca = edge.first % g.width();
                            const uint32_t rb = edge.second / g.width(), cb = edge.second % g.width();
                            const bool onSide = (ca == cb && (ca == 1 || ca == g.x + 1)) ||
                                                (ra == rb && (ra == 1 || ra == g.z + 1));
                            ASSERT_TRUE(onSide) << "a hole at " << edge.first << "-" << edge.second;
                        }
                    }
                    // −x and −z at the own step, +x and +z at the neighbours' steps: what the
                    // neighbour of LOD j (or k) has on its own −x (or −z) side.
                    EXPECT_EQ(sideSegments(g, s, true, 1), evenSegments(g.z, 1u << i));
                    EXPECT_EQ(sideSegments(g, s, false, 1), evenSegments(g.x, 1u << i));
                    EXPECT_EQ(sideSegments(g, s, true, g.x + 1), evenSegments(g.z, 1u << j));
                    EXPECT_EQ(sideSegments(g, s, false, g.z + 1), evenSegments(g.x, 1u << k));
                }
    }
}

TEST(ChoppyWaterLodTest, NeighbouringCopiesShareTheirCommonEdge) {
    const Lattice g{16, 8};
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t other = 0; other < 4; ++other) {
                    // Copy A (i, j, k) and its +x neighbour B (j, other, other); B's −x column 1
                    // is A's closing column X + 1.
                    const Surface a = surfaceOf(g, strip(g, i, j, k, true));
                    const Surface b = surfaceOf(g, strip(g, j, other, other, true));
                    EXPECT_EQ(sideSegments(g, a, true, g.x + 1), sideSegments(g, b, true, 1))
                        << i << j << k << " beside " << j << other;
                    const Surface c = surfaceOf(g, strip(g, k, other, other, false));
                    EXPECT_EQ(sideSegments(g, a, false, g.z + 1), sideSegments(g, c, false, 1))
                        << i << j << k << " below " << k << other;
                }
}

TEST(ChoppyWaterLodTest, TableRangesFollowTheCountsAndTheLodDifference) {
    const Lattice g{16, 16};
    for (uint32_t difference : {0u, 1u, 2u}) {
        const uint32_t L = 3;
        const uint64_t total = vxgl::CountAllLodStripIndices(g.x, g.z, L, difference, false);
        std::vector<uint32_t> storage(total + 8, 0xDEADBEEFu);
        std::vector<uint32_t> table(2 * (L * L * L + 1), 7);
        EXPECT_EQ(vxgl::BuildLodIndexLists32(storage.data(), table.data(), g.x, g.z, L, difference, false), total);
        for (size_t n = total; n < storage.size(); ++n)
            ASSERT_EQ(storage[n], 0xDEADBEEFu) << "nothing is written past the counted total";
        uint32_t running = 0;
        for (uint32_t i = 0; i < L; ++i)
            for (uint32_t j = 0; j < L; ++j)
                for (uint32_t k = 0; k < L; ++k) {
                    const uint32_t* entry = &table[2 * ((i * L + j) * L + k)];
                    const bool valid = std::max(i, j) - std::min(i, j) <= difference &&
                                       std::max(i, k) - std::min(i, k) <= difference;
                    if (!valid) {
                        EXPECT_EQ(entry[0], 0u);
                        EXPECT_EQ(entry[1], 0u);
                        continue;
                    }
                    EXPECT_EQ(entry[0], running);
                    EXPECT_EQ(entry[1], vxgl::CountLodStripIndices(g.x, g.z, i, j, k, false));
                    EXPECT_EQ(std::vector<uint32_t>(storage.begin() + entry[0], storage.begin() + entry[0] + entry[1]),
                              strip(g, i, j, k, false));
                    running += entry[1];
                }
        const uint32_t* quads = &table[2 * L * L * L];
        EXPECT_EQ(quads[0], running);
        EXPECT_EQ(quads[1], 4u * (18 * 18 - 4));
        EXPECT_EQ(uint64_t(quads[0]) + quads[1], total);
    }
}

TEST(ChoppyWaterLodTest, OneLodIsOneCombinationAndThePatchQuads) {
    for (const Lattice g : {Lattice{8, 8}, Lattice{32, 4}}) {
        EXPECT_EQ(vxgl::CountAllLodStripIndices(g.x, g.z, 1, 0, false),
                  uint64_t(vxgl::CountLodStripIndices(g.x, g.z, 0, 0, 0, false)) + 4 * ((g.x + 2) * (g.z + 2) - 4));
        std::vector<uint16_t> storage(vxgl::CountAllLodStripIndices(g.x, g.z, 1, 0, false));
        std::vector<uint32_t> table(4);
        vxgl::BuildLodIndexLists16(storage.data(), table.data(), g.x, g.z, 1, 0, false);
        // The patch quads skip the four corner cells: corner vertex 0 is never drawn.
        const uint16_t* quads = storage.data() + table[2];
        EXPECT_EQ(quads[0], 1u) << "the first quad is cell (0, 1)";
        EXPECT_EQ(quads[1], g.width() + 1);
        for (uint32_t n = 0; n < table[3]; ++n)
            ASSERT_NE(quads[n], 0u);
    }
}

TEST(ChoppyWaterLodTest, VertexModeOneDropsTheTwoSkirtsAlongTheZEdges) {
    const Lattice g{16, 8};
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t own = g.x >> i;
                const uint32_t far = g.x >> k;
                // Each skirt strip: two vertices per column step, joined by two repeats.
                const uint32_t skirts = (2 * (own + 1) + 2) + (2 * (far + 1) + 2);
                EXPECT_EQ(vxgl::CountLodStripIndices(g.x, g.z, i, j, k, false) -
                              vxgl::CountLodStripIndices(g.x, g.z, i, j, k, true),
                          skirts)
                    << i << j << k;
                // The 16-bit writer emits the same list.
                const std::vector<uint32_t> wide = strip(g, i, j, k, true);
                std::vector<uint16_t> narrow(wide.size());
                vxgl::WriteLodStrip16(narrow.data(), g.x, g.z, i, j, k, true);
                EXPECT_TRUE(std::equal(wide.begin(), wide.end(), narrow.begin()));
            }
}

} // namespace
