// Terrain files ("VXFK" blend-map and "VXFC" cover terrains) as bytes: a description of every
// table, a grid builder that makes an N x N-leaf quadtree with one chunk per leaf, and a reader of
// the file's head and counts for the info command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/terrain/TerrainRecords.h"

namespace terrainfile {

struct Node {
    float center[3] = {};
    float halfExtent[3] = {};
    int32_t chunk = -1;
    uint8_t flags = 0;
    // Read for branch nodes (flags bit 0); negative: no child.
    int32_t children[4] = {-1, -1, -1, -1};
};

struct Chunk {
    uint32_t firstBatch = 0;
    uint16_t endBound = 0;
    uint16_t split[3] = {};
    int16_t material = 0;
    uint8_t level = 0;
    uint8_t flags = 0;
    uint32_t vertexOffset = 0;
    // In bytes, as the file stores it.
    uint32_t indexByteOffset = 0;
};

struct TerrainDesc {
    bool cover = false;
    // Four characters, "0420" to "0820" (blend-map) or "0100" to "0300" (cover).
    std::string version = "0820";
    // Counts flags (blend-map files above "0620"): bit 0 the layer extras are present.
    uint32_t countsFlags = 0;
    std::vector<vxgl::S_TERRAIN_LAYER> layers;
    std::vector<vxgl::S_TERRAIN_LAYER_EXTRA> layerExtras;
    std::vector<vxgl::S_TERRAIN_MATERIAL> materials;
    // The leaf count is taken from the nodes unless set.
    std::vector<Node> nodes;
    int64_t leafCountOverride = -1;
    std::vector<Chunk> chunks;
    std::vector<vxgl::S_TERRAIN_BATCH> batches;
    vxgl::S_TERRAIN_PARAMETERS parameters{};
    vxgl::S_TERRAIN_VERTEX_LAYOUT layout{};
    std::vector<uint8_t> vertexData;
    std::vector<uint8_t> indexData;
    // Sections after the data, each written (and flagged) only when not empty: blend-map texture
    // sets 1, 2, 3, the height field, texture set 4; cover texture set 1, the height field, set 4.
    std::vector<uint8_t> textureSet1, textureSet2, textureSet3, heightField, textureSet4;
};

// A blend-map (or cover) terrain of leavesPerSide x leavesPerSide leaves (a power of two) of
// cellSize units, one chunk and five batches per leaf (batch 0 the shadow and depth batch, 1 the
// pre-render batch, 2 and 3 the two full-detail halves, 4 the reduced one), 16-bit indices, one
// material, one layer and positions of 12 bytes.
TerrainDesc gridTerrain(uint32_t leavesPerSide, float cellSize = 64.0f, bool cover = false);

std::vector<uint8_t> writeTerrainFile(const TerrainDesc& desc);

struct TerrainInfo {
    std::string magic;
    std::string version;
    uint32_t countsFlags = 0;
    uint32_t layers = 0, materials = 0, nodes = 0, leaves = 0, chunks = 0, batches = 0;
    uint32_t vertexBytes = 0, indexBytes = 0;
    uint32_t presentSections = 0;
    uint8_t lodLevels = 0, indexSize = 0, shaderFlags = 0;
};
// The head, the counts and the parameter bytes that name the file; false for a file that is not
// a terrain file or ends before what the game's reader takes: its head blocks, tables, vertex and
// index data, and the texture files and height field its section flags announce.
bool readTerrainInfo(const std::vector<uint8_t>& bytes, TerrainInfo* info, std::string* error);

} // namespace terrainfile
