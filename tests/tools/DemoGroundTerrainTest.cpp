// The demo maps' ground: every chunk's cell is laid once by each colour pass that draws it.
#include "DemoTables.h"
#include "TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The batch ranges, [first, last) from the chunk's first batch, that one colour pass draws for a
// chunk: the cover terrain's main pass (the second batch up to the end bound), the blend-map
// terrain's pre-render (the second batch up to the first split) and each of its main pass's three
// level-of-detail ranges.
std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> colourPassRanges(const terrainfile::Chunk& chunk,
                                                                                    bool cover) {
    if (cover)
        return {{"cover main", {1, chunk.endBound}}};
    return {{"pre-render", {1, chunk.split[0]}},
            {"main, full detail", {chunk.split[0], chunk.split[1]}},
            {"main, morphing", {chunk.split[1], chunk.split[2]}},
            {"main, reduced", {chunk.split[2], chunk.endBound}}};
}

// Every batch of the demo's chunks strips the chunk's one cell, so a pass that drew two batches
// of a chunk would shade its pixels twice for one opaque layer.
TEST(DemoGroundTerrain, EachColourPassLaysAChunksCellOnce) {
    for (const bool cover : {false, true}) {
        SCOPED_TRACE(cover ? "cover terrain" : "blend-map terrain");
        const terrainfile::TerrainDesc desc = demodata::demoGroundTerrainDesc(cover);
        ASSERT_FALSE(desc.chunks.empty());
        EXPECT_EQ(desc.cover, cover);
        for (size_t c = 0; c < desc.chunks.size(); ++c) {
            const terrainfile::Chunk& chunk = desc.chunks[c];
            for (const auto& [pass, range] : colourPassRanges(chunk, cover)) {
                EXPECT_EQ(range.second, range.first + 1) << pass << ", chunk " << c;
                ASSERT_LE(chunk.firstBatch + range.second, desc.batches.size()) << pass << ", chunk " << c;
            }
        }
    }
}

} // namespace
