// The demo maps' ground: every chunk's cell is laid once by each colour pass that draws it.
#include "DemoTables.h"
#include "TerrainFileWriter.h"
#include "TextureFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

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

// Chunks on the grass far from the dirt draw main batches that read the grass layer alone; those
// the map's red reaches (the dirt square around the origin and its path) blend both layers by the
// map in their main batches, under a key of their own, and load no pre-rendered colour. Only the
// chunks the map's green reaches (the stone yard) are pre-rendered: their pre-render batch names
// all three layers (the main pass cannot read a third) and the blend map, and their main batches
// load the pre-rendered colour.
TEST(DemoGroundTerrain, OnlyTheStoneYardsChunksArePreRenderedAndTheOthersBlendInTheirMainBatches) {
    const terrainfile::TerrainDesc desc = demodata::demoGroundTerrainDesc(false);
    // The blend map as a bilinear read with clamped edges gives it at a point of the floor, placed
    // as the vertex program places it: uv = xz x parameter A's scale + its offset.
    const texfile::Texture map = demodata::demoBlendMap();
    ASSERT_EQ(map.mipCount, 1u);
    const int32_t width = 1 << map.log2Width, height = 1 << map.log2Height;
    ASSERT_EQ(map.data.size(), size_t(width) * size_t(height) * 4);
    const float* placement = desc.materials.front().parameterA;
    auto blendAt = [&](float x, float z, size_t channel) {
        const float px = (x * placement[0] + placement[2]) * float(width) - 0.5f;
        const float pz = (z * placement[1] + placement[3]) * float(height) - 0.5f;
        const float fx = px - std::floor(px), fz = pz - std::floor(pz);
        auto red = [&](int32_t tx, int32_t tz) {
            tx = std::clamp(tx, 0, width - 1);
            tz = std::clamp(tz, 0, height - 1);
            return float(map.data[(size_t(tz) * size_t(width) + size_t(tx)) * 4 + channel]);
        };
        const int32_t x0 = int32_t(std::floor(px)), z0 = int32_t(std::floor(pz));
        return (red(x0, z0) * (1 - fx) + red(x0 + 1, z0) * fx) * (1 - fz) +
               (red(x0, z0 + 1) * (1 - fx) + red(x0 + 1, z0 + 1) * fx) * fz;
    };
    // The largest value of the map over a chunk's square, read at a grid of points over it, edges
    // included, several to a texel.
    auto largestOver = [&](const terrainfile::Node& node, size_t channel) {
        constexpr int kSteps = 32;
        float largest = 0;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j) {
                const float x = node.center[0] + node.halfExtent[0] * (2.0f * float(i) / kSteps - 1.0f);
                const float z = node.center[2] + node.halfExtent[2] * (2.0f * float(j) / kSteps - 1.0f);
                largest = std::max(largest, blendAt(x, z, channel));
            }
        return largest;
    };
    // Grass, dirt and the yard's stone, each its own texture of set 1.
    ASSERT_EQ(desc.layers.size(), 3u);
    for (size_t i = 0; i < desc.layers.size(); ++i)
        EXPECT_EQ(desc.layers[i].colorTexture, int16_t(i));
    size_t oneLayer = 0, blended = 0, paved = 0;
    // The main batches of the three kinds of chunk draw with states of their own.
    std::set<uint16_t> oneLayerKeys, blendedKeys, pavedKeys, pavedPreKeys;
    for (const terrainfile::Node& node : desc.nodes) {
        if (node.chunk < 0 || (node.flags & vxgl::S_TERRAIN_NODE::kBranch) != 0)
            continue;
        const terrainfile::Chunk& chunk = desc.chunks[size_t(node.chunk)];
        const vxgl::S_TERRAIN_BATCH& pre = desc.batches[chunk.firstBatch + 1];
        const bool overOrigin = std::abs(node.center[0]) <= node.halfExtent[0] &&
                                std::abs(node.center[2]) <= node.halfExtent[2];
        // The floor's corner lies 5,000 units out on the grass.
        const bool atCorner = std::abs(node.center[0]) + node.halfExtent[0] >= 4999.0f &&
                              std::abs(node.center[2]) + node.halfExtent[2] >= 4999.0f;
        SCOPED_TRACE("chunk " + std::to_string(node.chunk));
        // Grass alone exactly where the map is 0 over the whole square.
        const bool blends = largestOver(node, 0) > 0.0f;
        const bool stone = largestOver(node, 1) > 0.0f;
        EXPECT_EQ((chunk.flags & vxgl::S_TERRAIN_CHUNK::kPreRenderBatches) != 0, stone);
        if (stone) {
            ++paved;
            EXPECT_EQ(pre.layerCount, 3);
            EXPECT_EQ(pre.layers[0], 0);
            EXPECT_EQ(pre.layers[1], 1);
            EXPECT_EQ(pre.layers[2], 2);
            EXPECT_NE(pre.flags & vxgl::S_TERRAIN_BATCH::kSet2Texture, 0);
            // Key class 0x1000: the state the terrain binds the third layer for.
            EXPECT_EQ(pre.key & 0xF000, 0x1000);
            pavedPreKeys.insert(pre.key);
            for (uint32_t b = chunk.split[0]; b < chunk.endBound; ++b) {
                const vxgl::S_TERRAIN_BATCH& main = desc.batches[chunk.firstBatch + b];
                SCOPED_TRACE("paved main batch " + std::to_string(b));
                EXPECT_NE(main.flags & vxgl::S_TERRAIN_BATCH::kExternalTexture0, 0);
                EXPECT_EQ(main.key & 0xF000, 0x2000);
                pavedKeys.insert(main.key);
            }
            continue;
        }
        // The main pass draws the same batches either way (its flag bits are untouched).
        EXPECT_EQ(chunk.flags & (vxgl::S_TERRAIN_CHUNK::kFullDetail | vxgl::S_TERRAIN_CHUNK::kReduced),
                  vxgl::S_TERRAIN_CHUNK::kFullDetail | vxgl::S_TERRAIN_CHUNK::kReduced);
        for (uint32_t b = chunk.split[0]; b < chunk.endBound; ++b) {
            const vxgl::S_TERRAIN_BATCH& main = desc.batches[chunk.firstBatch + b];
            SCOPED_TRACE("main batch " + std::to_string(b));
            EXPECT_EQ(main.flags & vxgl::S_TERRAIN_BATCH::kExternalTexture0, 0);
            if (!blends) {
                EXPECT_EQ(main.layerCount, 1);
                EXPECT_EQ(main.layers[0], 0);
                EXPECT_EQ(main.flags & vxgl::S_TERRAIN_BATCH::kSet2Texture, 0);
                oneLayerKeys.insert(main.key);
            } else {
                EXPECT_EQ(main.layerCount, 2);
                EXPECT_EQ(main.layers[0], 0);
                EXPECT_EQ(main.layers[1], 1);
                // The blend map is set 2's texture.
                EXPECT_NE(main.flags & vxgl::S_TERRAIN_BATCH::kSet2Texture, 0);
                EXPECT_NE(pre.key, main.key);
                blendedKeys.insert(main.key);
            }
        }
        if (!blends) {
            ++oneLayer;
            EXPECT_FALSE(overOrigin);
        } else {
            ++blended;
            EXPECT_FALSE(atCorner);
        }
    }
    for (const uint16_t key : oneLayerKeys)
        EXPECT_EQ(blendedKeys.count(key) + pavedKeys.count(key), 0u) << key;
    for (const uint16_t key : blendedKeys)
        EXPECT_EQ(pavedKeys.count(key), 0u) << key;
    EXPECT_EQ(blendedKeys.size(), 1u);
    EXPECT_EQ(pavedKeys.size(), 1u);
    EXPECT_EQ(pavedPreKeys.size(), 1u);
    // A small yard: a few chunks pay for the pre-render.
    EXPECT_GE(paved, 1u);
    EXPECT_LE(paved, 4u);
    EXPECT_GT(oneLayer, 0u);
    EXPECT_GT(blended, 0u);
}

} // namespace
