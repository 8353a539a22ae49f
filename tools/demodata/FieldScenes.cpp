// The demo field maps' main scene containers: "RES:Field/<folder>/<folder>.ambrix.gz" for maps 0
// and 1, each holding one collision mesh, a flat floor at height 0 that reaches 50 m every way
// from the map's origin (the entry point), so the player, the NPCs and the enemies stand on
// ground wherever the camera's boundary lets them go; and a few placed objects without collision
// (two lanterns that the clustered lights of map 0's parameter file light, a distant tower), whose
// models and motions are in the maps' object containers "RES:Field/<folder>/<folder>_Obj.ambrix.gz"
// (a lantern and a tower of their own; the lanterns play the idle motion in a loop, the tower holds
// its first frame), and
// placed lights, one always, one by day (the morning sun) and two by night (the lanterns). Maps 0
// and 1 also grow grass: a layout of 64 x 64 cells over the floor's north-east quarter (map 0's a
// round meadow of two blade kinds ringed by a third in its middle, map 1's a square meadow beside
// the walk from the entry point, kept off the rivers' banks) with its texture file of two blade
// atlases. Map 0 has four decals on the floor around the entry point with their texture array of
// four 32 x 32 patterns. The floor is also the maps'
// terrain (16 x 16 leaves over the same square) with a grass layer and a dirt layer; map 0's
// blend-map terrain puts the dirt on a round square around the entry point and on a path north and
// south through a blend map, map 1's and the battle stage's cover terrain show the grass alone.
// Map 0 also has a height field under the floor's north-east quarter nearest the entry point, 40 m
// square from the map's origin, level with the floor: the ground's terrain collision there, which
// the characters walking over it, the camera's rays and the grass's ground query meet.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CollisionImageWriter.h"
#include "DemoTables.h"
#include "FieldSceneWriter.h"
#include "HeightFieldImageWriter.h"
#include "ShaderFileWriter.h"
#include "TerrainFileWriter.h"
#include "TextureFileWriter.h"
#include "vxgl/water/RiverSpline.h"

namespace demodata {

namespace {

// Maps 0 and 1, the stage the demo encounters fight on (a battle stage is a field map of its own:
// stage point 0, the one map 0's area names), the stage a battle set-up keeps when nothing names
// one (stage point 1: a battle started from an encounter row alone, with no field around it) and
// the two stages of the demo boss's phases (the boss table's stage points 3 and 4), all built as
// the encounters' stage is: without them those battles stood on no stage, their scene black.
constexpr const char* kSceneMapFolders[] = {"S01_M_CENTER", "S02_L_HAP_MAIN", "BF_POINT00", "BF_POINT01",
                                            "BF_POINT03",   "BF_POINT04"};
constexpr const char* kSceneArchive = "PACK00_01.PAK";
// Field units (metres x 100).
constexpr float kFloorHalfSize = 5000.0f;
constexpr float kFloorHeight = 0.0f;
// The main container's sections: placement, the first collision mesh and the lights; the others
// stay absent.
constexpr uint32_t kTerrainSection = 0;
constexpr uint32_t kTerrainShaderSection = 1;
constexpr uint32_t kPlacementSection = 3;
constexpr uint32_t kHeightFieldSection = 4;
// Map 0's height field: 16 x 16 cells of 2.5 m from the map's origin towards +x and +z.
constexpr uint16_t kHeightFieldCells = 16;
constexpr float kHeightFieldCell = 250.0f;
// The terrains: 16 x 16 leaves of 6.25 m, the floor's 100 m square.
constexpr uint32_t kTerrainLeavesPerSide = 16;
constexpr float kTerrainCell = 2.0f * kFloorHalfSize / float(kTerrainLeavesPerSide);
// The blend-map terrain's batch keys: the pre-render batch's (key class 0x1000) and the main
// pass's (0x2000); the shadow batch's key 0 takes the main state.
constexpr uint32_t kPreRenderBatchKey = 0x1001;
constexpr uint32_t kMainBatchKey = 0x2001;
// The main batch of a chunk that shows its first layer alone and has no pre-render batch (see
// demoGroundTerrainDesc).
constexpr uint32_t kMainOneLayerBatchKey = 0x2002;
// The main batch of a chunk that blends its two layers itself, with no pre-render batch drawn.
constexpr uint32_t kMainBlendBatchKey = 0x2003;
// The pre-render batch of a chunk of the stone yard: the two-layer blend with the third layer, the
// stone, laid over it by the blend map's green channel. The main pass cannot read a third layer
// (the terrain binds it for pre-render batches alone), so these chunks are pre-rendered and their
// main batches (kMainBatchKey) load the pre-rendered colour.
constexpr uint32_t kPreRenderThirdLayerBatchKey = 0x1002;
constexpr uint32_t kGroundTextureSize = 64;
constexpr uint32_t kFloorMeshSection = 5;
// The placed objects' textures, one set for every model of the map.
constexpr uint32_t kSharedObjectTextureSection = 2;
constexpr uint32_t kLightSection = 8;
constexpr uint32_t kGrassSection = 12;
constexpr uint32_t kGrassTextureSection = 13;
constexpr uint32_t kDecalSection = 10;
constexpr uint32_t kDecalTextureSection = 11;
constexpr uint32_t kDecalTextureSize = 32;
constexpr uint32_t kRiverSection = 14;
// The grass grid: 50 m x 50 m from the field's origin, 64 x 64 cells.
constexpr uint32_t kGrassCells = 64;
constexpr float kGrassExtent = 50.0f;
constexpr uint32_t kGrassAtlasSize = 64;
// Instance flags: distance categories 2 and 0, and the shrunken fade bounds of the camera fade.
constexpr uint32_t kCategory0 = 0x1;
constexpr uint32_t kCategory2 = 0x4;
constexpr uint32_t kShrunkenBounds = 0x80;
// The instance's motion loops from its start to its end (else it holds frame 0).
constexpr uint32_t kLoopMotion = 0x400;
// The object container: a kind's model and motion in its own run of 13 sections (the loader reads
// sections 0 to 2 of each run as models and 11 as a motion).
constexpr int32_t kObjectKindSections = 13;
constexpr int32_t kObjectMotionSlot = 11;
constexpr int32_t kLanternKind = 0;
constexpr int32_t kTowerKind = 1;
constexpr int32_t kFordStoneKind = 2;
// Collision file content 1: an embedded hierarchy image.
constexpr uint8_t kCollisionFileMesh = 1;

std::vector<uint8_t> demoFloorCollisionFile() {
    const float h = kFloorHalfSize;
    const float y = kFloorHeight;
    const std::vector<vxgl::S_BVH_NODE> nodes = {
        nerithcollision::makeBvhNode({h, y, h}, {-h, y, -h}, 0, vxgl::S_BVH_NODE::kLeafDistance, 2, 0)};
    // Counter-clockwise seen from above, so the floor faces up.
    const std::vector<nerithcollision::HullPoint> vertices = {{-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}};
    return nerithcollision::buildCollisionFileImage(
        kCollisionFileMesh, {}, nerithcollision::buildBvhImage(nodes, {0, 1, 2, 0, 2, 3}, vertices));
}

// Level with the floor everywhere, so the characters stand where the floor mesh holds them; the
// cells' diagonals alternate like a chequerboard.
std::vector<uint8_t> demoHeightField() {
    nerithcollision::HeightFieldGrid grid;
    grid.cellsX = kHeightFieldCells;
    grid.cellsZ = kHeightFieldCells;
    grid.cellSize = kHeightFieldCell;
    grid.heights.assign(size_t(kHeightFieldCells + 1) * (kHeightFieldCells + 1), kFloorHeight);
    for (uint32_t row = 0; row < kHeightFieldCells; ++row)
        for (uint32_t column = 0; column < kHeightFieldCells; ++column)
            grid.flags.push_back(uint8_t((row + column) % 2));
    return nerithcollision::buildHeightFieldImage(grid);
}

std::vector<nerithfieldscene::PlacedKind> demoPlacement() {
    nerithfieldscene::PlacedKind lanterns;
    lanterns.name = "xCS0_lantern";
    lanterns.modelSections[0] = kLanternKind * kObjectKindSections;
    lanterns.motionSection = kLanternKind * kObjectKindSections + kObjectMotionSlot;
    for (const float x : {-1500.0f, 1500.0f}) {
        nerithfieldscene::PlacedInstance lantern;
        lantern.translation = {x, 0.0f, 2500.0f};
        lantern.groupA = 1;
        lantern.groupB = 0;
        lantern.flags = kCategory2 | kShrunkenBounds | kLoopMotion;
        lanterns.instances.push_back(lantern);
    }
    nerithfieldscene::PlacedKind tower;
    tower.name = "tower";
    tower.modelSections[0] = kTowerKind * kObjectKindSections;
    tower.motionSection = kTowerKind * kObjectKindSections + kObjectMotionSlot;
    nerithfieldscene::PlacedInstance far;
    // Ahead of the entry point, past the demo enemy: in view on the way to the battle.
    far.translation = {0.0f, 0.0f, -3000.0f};
    far.flags = kCategory0;
    tower.instances.push_back(far);
    return {lanterns, tower};
}

// A map's placed objects: the lanterns and the tower, and on maps 0 and 1 the stepping stones that
// show where the ford crosses the water (the way the navigation floor keeps over it). The battle
// stage has no tower: 30 m out along the battle camera's view, it stood as a bare pillar behind
// the monsters, cut off by the top of the frame.
std::vector<nerithfieldscene::PlacedKind> demoMapPlacement(int32_t map) {
    std::vector<nerithfieldscene::PlacedKind> kinds = demoPlacement();
    if (map != 0 && map != 1) {
        kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                                   [](const nerithfieldscene::PlacedKind& kind) { return kind.name == "tower"; }),
                    kinds.end());
        return kinds;
    }
    nerithfieldscene::PlacedKind stones;
    stones.name = "ford_stone";
    stones.modelSections[0] = kFordStoneKind * kObjectKindSections;
    stones.motionSection = kFordStoneKind * kObjectKindSections + kObjectMotionSlot;
    for (const std::array<float, 2>& place : demoFordStonePlaces(map)) {
        nerithfieldscene::PlacedInstance stone;
        stone.translation = {place[0], kFloorHeight, place[1]};
        stone.flags = kCategory0;
        stones.instances.push_back(stone);
    }
    kinds.push_back(stones);
    return kinds;
}

// The object container's sections: each kind's model and motion.
std::map<uint32_t, std::vector<uint8_t>> demoObjectSections() {
    std::map<uint32_t, std::vector<uint8_t>> sections;
    for (const int32_t kind : {kLanternKind, kTowerKind, kFordStoneKind}) {
        sections[uint32_t(kind * kObjectKindSections)] = kind == kLanternKind ? demoLanternModel()
                                                         : kind == kTowerKind ? demoTowerModel()
                                                                              : demoFordStoneModel();
        sections[uint32_t(kind * kObjectKindSections + kObjectMotionSlot)] = demoIdleMotion();
    }
    return sections;
}

// A one-pass terrain shader file with one state per technique key: for the blend-map terrain its
// main and depth pre-pass states and its batches' keys, for the cover terrain its cover main,
// main and depth pre-pass states. The states of key class 0x1000 (the pre-render pass's batches)
// draw the pre-render pass's two targets, the others the G-buffer: those of key class 0x2000 (the
// blend-map terrain's main batches) from the pre-rendered colour, but for the one-layer main key's,
// which reads its batch's first layer alone as the cover terrain's main state does, and the
// blending main key's; those and the rest from the two layer textures and the blend map, each at
// the slot of its usage kind. The third-layer pre-render key's state (the stone yard's chunks)
// takes the second vertex program, which also places the third layer, and the pixel program that
// lays it. The cover terrain's file takes the program that reads its first layer alone in place
// of the blend.
std::vector<uint8_t> demoTerrainShaderFile(std::initializer_list<uint32_t> keys, bool cover) {
    shaderfile::ShaderFileDesc desc;
    desc.name = "terrain";
    desc.programs[0].push_back(shaderfile::compiledProgram(kDemoTerrainVertexProgram));
    if (!cover)
        desc.programs[0].push_back(shaderfile::compiledProgram(kDemoTerrainThirdLayerVertexProgram));
    desc.programs[1].push_back(
        shaderfile::compiledProgram(cover ? kDemoTerrainCoverPixelProgram : kDemoTerrainPixelProgram));
    desc.programs[1].push_back(shaderfile::compiledProgram(kDemoTerrainPreRenderPixelProgram));
    desc.programs[1].push_back(shaderfile::compiledProgram(kDemoTerrainPreRenderedPixelProgram));
    if (!cover) {
        desc.programs[1].push_back(shaderfile::compiledProgram(kDemoTerrainCoverPixelProgram));
        desc.programs[1].push_back(shaderfile::compiledProgram(kDemoTerrainThirdLayerPreRenderPixelProgram));
    }
    shaderfile::TextureSlotBlock block;
    for (const DemoTextureSlot& slot : kDemoTerrainTextureSlots)
        block.entries.push_back({slot.firstCode, slot.secondCode, slot.slot, slot.valueSlot, slot.name});
    desc.blocks.push_back(block);
    desc.parameterSetSize = 16;
    for (uint32_t key : keys) {
        std::vector<uint8_t> set(16, 0);
        for (int i = 0; i < 4; ++i)
            set[size_t(i)] = uint8_t(key >> (8 * i));
        desc.parameterSets.push_back(set);
        const uint32_t keyClass = key <= 0xFFFFu ? key & 0xF000u : 0;
        const int16_t pixel = key == kMainOneLayerBatchKey   ? 3
                              : key == kMainBlendBatchKey     ? 0
                              : keyClass == 0x1000u           ? 1
                              : keyClass == 0x2000u           ? 2
                                                              : 0;
        if (key == kPreRenderThirdLayerBatchKey)
            desc.techniques.push_back({1, 4, -1, -1, -1, -1, 0});
        else
            desc.techniques.push_back({0, pixel, -1, -1, -1, -1, 0});
    }
    return shaderfile::writeShaderFile(desc);
}

// A 64 x 64 ground texture: a base colour with a grain of hashed speckles and soft blotches; with
// joints, laid as flags a quarter of the texture across, each column of them half a flag down from
// the one before, with dark joints between them.
texfile::Texture demoGroundTexture(const uint8_t base[3], int spread, uint32_t seed, bool joints = false) {
    constexpr uint32_t kSize = kGroundTextureSize;
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            const float blotch = std::sin(float(x) * 0.39f + float(seed)) * std::cos(float(y) * 0.29f) * 0.5f;
            const int grain = int(h % uint32_t(2 * spread + 1)) - spread;
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const int value = int(float(base[c]) * (1.0f + 0.25f * blotch)) + grain;
                p[c] = uint8_t(std::clamp(value, 0, 255));
                if (joints && (x % 16 == 0 || (y + (x / 16) * 8) % 16 == 0))
                    p[c] = uint8_t(p[c] / 2);
            }
            p[3] = 255;
        }
    }
    texfile::Texture texture = texfile::makeColourTexture(rgba, kSize, kSize, true);
    // The ground layers tile across the terrain: U and V wrap (the writer's default clamps).
    texture.samplerWord &= ~0xFFu;
    return texture;
}

// The placed objects' shared texture set (section 2 of the main container, the texture every model
// of the map indexes): the lantern's weathered iron, the tower's pale stone and the stepping
// stones' dark wet stone, each a grained colour.
std::vector<uint8_t> demoObjectTextures() {
    static constexpr uint8_t kIron[3] = {112, 106, 98};
    static constexpr uint8_t kStone[3] = {176, 166, 148};
    static constexpr uint8_t kWetStone[3] = {92, 86, 78};
    texfile::File file;
    file.textures.resize(3);
    file.textures[kLanternTexture] = demoGroundTexture(kIron, 10, 3);
    file.textures[kTowerTexture] = demoGroundTexture(kStone, 14, 4);
    file.textures[kFordStoneTexture] = demoGroundTexture(kWetStone, 12, 3);
    return texfile::writeTextureFile(file);
}

// The blend map over the floor's square: red 255 where the dirt path shows (a round square around
// the entry point and a path north to the lanterns and south towards the tower), 0 on the grass,
// with a soft edge.
std::vector<uint8_t> demoBlendWeights() {
    constexpr uint32_t kSize = kGroundTextureSize;
    std::vector<uint8_t> weights(size_t(kSize) * kSize);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Texel centres in field units, x across, y along z.
            const float wx = (float(x) + 0.5f) / float(kSize) * 2.0f * kFloorHalfSize - kFloorHalfSize;
            const float wz = (float(y) + 0.5f) / float(kSize) * 2.0f * kFloorHalfSize - kFloorHalfSize;
            const float square = std::hypot(wx, wz) - 700.0f;
            const float path = std::abs(wx - 150.0f * std::sin(wz * 0.001f)) - 180.0f;
            const float inside = std::min(square, path);
            const float dirt = std::clamp(0.5f - inside / 160.0f, 0.0f, 1.0f);
            weights[size_t(y) * kSize + x] = uint8_t(dirt * 255.0f);
        }
    }
    return weights;
}

// The stone yard's weights over the floor's square (the blend map's green channel): 255 on a
// paved square 7.6 m across on the south path, on the way from the entry point to the tower
// (and the demo enemy), with a soft
// edge that is 0 at every texel a read outside the 2 x 2 chunks under it can touch, so only
// those chunks need the third layer.
std::vector<uint8_t> demoStoneWeights() {
    constexpr uint32_t kSize = kGroundTextureSize;
    std::vector<uint8_t> weights(size_t(kSize) * kSize);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const float wx = (float(x) + 0.5f) / float(kSize) * 2.0f * kFloorHalfSize - kFloorHalfSize;
            const float wz = (float(y) + 0.5f) / float(kSize) * 2.0f * kFloorHalfSize - kFloorHalfSize;
            const float inside = std::max(std::abs(wx), std::abs(wz - 1250.0f)) - 380.0f;
            const float stone = std::clamp(0.5f - inside / 160.0f, 0.0f, 1.0f);
            weights[size_t(y) * kSize + x] = uint8_t(stone * 255.0f);
        }
    }
    return weights;
}

} // namespace

texfile::Texture demoBlendMap() {
    constexpr uint32_t kSize = kGroundTextureSize;
    const std::vector<uint8_t> weights = demoBlendWeights();
    const std::vector<uint8_t> stone = demoStoneWeights();
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (size_t i = 0; i < weights.size(); ++i) {
        uint8_t* p = &rgba[i * 4];
        p[0] = weights[i];
        p[1] = stone[i];
        p[2] = 0;
        p[3] = 255;
    }
    // One level, clamped at the edges (the writer's default).
    return texfile::makeRgbaTexture(rgba, kSize, kSize, false);
}

namespace {

// Whether the blend map is 0 wherever a point of the square from (x0, z0) to (x1, z1) samples it:
// the texels a bilinear read there can touch (the map spans the floor, clamped at its edges). The
// square is widened by a sixty-fourth of a texel for the rounding of the interpolated position,
// which can move a read at an edge near a texel's centre onto the texel before it.
bool blendIsZeroOver(const std::vector<uint8_t>& weights, float x0, float z0, float x1, float z1) {
    constexpr int32_t kSize = int32_t(kGroundTextureSize);
    constexpr float kRounding = 1.0f / 64.0f;
    const auto place = [](float w) { return (w / (2.0f * kFloorHalfSize) + 0.5f) * float(kSize) - 0.5f; };
    const auto below = [&](float w) { return int32_t(std::floor(place(w) - kRounding)); };
    const auto above = [&](float w) { return int32_t(std::floor(place(w) + kRounding)) + 1; };
    const int32_t first[2] = {std::max(0, below(x0)), std::max(0, below(z0))};
    const int32_t last[2] = {std::min(kSize - 1, above(x1)), std::min(kSize - 1, above(z1))};
    for (int32_t y = first[1]; y <= last[1]; ++y)
        for (int32_t x = first[0]; x <= last[0]; ++x)
            if (weights[size_t(y) * size_t(kSize) + size_t(x)] != 0)
                return false;
    return true;
}

// The ground of the demo maps: the grid terrain's leaves laid over the floor's square (each
// chunk's four corners at its node's square, in field units from the map's origin, its strip
// indexed from the chunk's own first vertex), with a grass layer and a dirt layer. The blend-map
// terrain also carries the blend map that puts the dirt on the square and the path and draws its
// main batches with the G-buffer state; the cover terrain shows the grass layer alone.
} // namespace

terrainfile::TerrainDesc demoGroundTerrainDesc(bool cover) {
    terrainfile::TerrainDesc desc = terrainfile::gridTerrain(kTerrainLeavesPerSide, kTerrainCell, cover);
    // The maps' containers have fifteen sections, whose terrain shader is read as the physically
    // based one: the terrain names that kind.
    desc.parameters.bytes[vxgl::S_TERRAIN_PARAMETERS::kFlagsOffset] |= 1;
    desc.vertexData.clear();
    desc.indexData.clear();
    std::vector<const terrainfile::Node*> byChunk(desc.chunks.size(), nullptr);
    for (terrainfile::Node& node : desc.nodes) {
        node.center[0] -= kFloorHalfSize;
        node.center[2] -= kFloorHalfSize;
        // The floor is drawn by its leaves alone: a branch's coarser square over the same ground
        // would fight its leaves for the same depths.
        if ((node.flags & vxgl::S_TERRAIN_NODE::kBranch) != 0)
            node.flags |= vxgl::S_TERRAIN_NODE::kNoGeometry;
        if (node.chunk >= 0 && size_t(node.chunk) < byChunk.size())
            byChunk[size_t(node.chunk)] = &node;
    }
    const std::vector<uint8_t> weights = demoBlendWeights();
    const std::vector<uint8_t> stone = demoStoneWeights();
    auto putFloat = [&](float v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        desc.vertexData.insert(desc.vertexData.end(), b, b + 4);
    };
    for (size_t c = 0; c < desc.chunks.size(); ++c) {
        const terrainfile::Node* node = byChunk[c];
        const float x0 = node->center[0] - node->halfExtent[0], x1 = node->center[0] + node->halfExtent[0];
        const float z0 = node->center[2] - node->halfExtent[2], z1 = node->center[2] + node->halfExtent[2];
        // A strip of two triangles, counter-clockwise seen from above.
        const float corners[4][2] = {{x0, z0}, {x0, z1}, {x1, z0}, {x1, z1}};
        for (const auto& corner : corners) {
            putFloat(corner[0]);
            putFloat(kFloorHeight);
            putFloat(corner[1]);
        }
        // Only the stone yard's chunks draw a pre-render batch: with two layers and one blend, a
        // chunk's one main batch reads what the pre-render would, once, so pre-rendering would
        // only lay the same pixels twice (the pre-render, then the main pass's load of it). A
        // chunk whose ground lies wholly where the blend map is 0 shows the grass alone, which is
        // what the blend gives there: its main batches name that one layer and read it alone. The
        // others' main batches blend the two layers by the map themselves. Where the stone's
        // weight reaches, the third layer needs the pre-render, which lays all three, and the
        // main batches load its colour.
        const bool grassAlone = !cover && blendIsZeroOver(weights, x0, z0, x1, z1);
        const bool paved = !cover && !blendIsZeroOver(stone, x0, z0, x1, z1);
        if (!cover && !paved)
            desc.chunks[c].flags &= uint8_t(~vxgl::S_TERRAIN_CHUNK::kPreRenderBatches);
        const uint32_t batches = desc.chunks[c].endBound;
        for (uint32_t b = 0; b < batches; ++b) {
            for (uint16_t i = 0; i < 4; ++i) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(&i);
                desc.indexData.insert(desc.indexData.end(), bytes, bytes + 2);
            }
            vxgl::S_TERRAIN_BATCH& batch = desc.batches[desc.chunks[c].firstBatch + b];
            batch.layerCount = 2;
            batch.layers[0] = 0;
            batch.layers[1] = 1;
            if (paved && b >= 1) {
                batch.key = uint16_t(b == 1 ? kPreRenderThirdLayerBatchKey : kMainBatchKey);
                if (b == 1) {
                    batch.layerCount = 3;
                    batch.layers[2] = 2;
                    batch.flags = vxgl::S_TERRAIN_BATCH::kSet2Texture;
                } else {
                    // The main batch reads the pre-render pass's colour (external texture 0).
                    batch.flags = vxgl::S_TERRAIN_BATCH::kExternalTexture0;
                }
            } else if (!cover && b >= 1 && grassAlone) {
                // The second batch is the pre-render's, which the cleared flag leaves undrawn.
                batch.key = uint16_t(kMainOneLayerBatchKey);
                batch.layerCount = 1;
            } else if (!cover) {
                // The pre-render batch keeps its state, undrawn under the cleared flag.
                batch.key = uint16_t(b == 0 ? 0 : b == 1 ? kPreRenderBatchKey : kMainBlendBatchKey);
                batch.flags = vxgl::S_TERRAIN_BATCH::kSet2Texture;
            }
        }
        // Every batch of a chunk strips the same cell. The cover terrain's main pass draws the
        // batches from the second to the end bound, which would lay the one opaque layer over the
        // same pixels four times: its main pass takes the second batch alone. (The blend-map
        // terrain's pre-render and main passes each take one batch by their split bounds.)
        if (cover)
            desc.chunks[c].endBound = 2;
    }
    // Grass repeating every 4 m, dirt every 3 m, the blend-map terrain's yard stone every 2 m.
    desc.layers.assign(cover ? 2 : 3, vxgl::S_TERRAIN_LAYER{});
    desc.layers[0].colorTexture = 0;
    desc.layers[0].values[0] = desc.layers[0].values[1] = 400.0f;
    desc.layers[1].colorTexture = 1;
    desc.layers[1].values[0] = desc.layers[1].values[1] = 300.0f;
    if (!cover) {
        desc.layers[2].colorTexture = 2;
        desc.layers[2].values[0] = desc.layers[2].values[1] = 200.0f;
    }
    // The blend map spans the floor: uv = world xz / size + 0.5. A faint specular colour.
    vxgl::S_TERRAIN_MATERIAL& material = desc.materials.front();
    const float inverse = 1.0f / (2.0f * kFloorHalfSize);
    const float placement[4] = {inverse, inverse, 0.5f, 0.5f};
    std::copy(std::begin(placement), std::end(placement), material.parameterA);
    const float specular[4] = {0.04f, 0.04f, 0.04f, 0.0f};
    std::copy(std::begin(specular), std::end(specular), material.parameterB);
    material.set2Base = 0;
    texfile::File layers;
    const uint8_t grass[3] = {78, 120, 52};
    const uint8_t dirt[3] = {138, 112, 80};
    layers.textures.push_back(demoGroundTexture(grass, 18, 1));
    layers.textures.push_back(demoGroundTexture(dirt, 12, 2));
    // The field's pre-render reads the second layer through sampler stage 1's filter (linear, the
    // nearest mip), the first through its own word (linear, level 0). The main pass that blends the
    // layers reads both through their own words, so the dirt's word carries that filter: the
    // ground's pixels are those the pre-render gave.
    texfile::Texture& dirtLayer = layers.textures.back();
    dirtLayer.samplerWord = (dirtLayer.samplerWord & ~(3u << 20)) | 1u << 20;
    if (!cover) {
        // Grey flags half a metre across with dark joints between them.
        const uint8_t paving[3] = {146, 144, 140};
        layers.textures.push_back(demoGroundTexture(paving, 16, 5, true));
    }
    desc.textureSet1 = texfile::writeTextureFile(layers);
    if (!cover) {
        texfile::File blend;
        blend.textures.push_back(demoBlendMap());
        desc.textureSet2 = texfile::writeTextureFile(blend);
    }
    return desc;
}

namespace {

std::vector<uint8_t> demoGroundTerrain(bool cover) {
    return terrainfile::writeTerrainFile(demoGroundTerrainDesc(cover));
}

std::vector<nerithfieldscene::PlacedLight> demoLights() {
    std::vector<nerithfieldscene::PlacedLight> lights(4);
    lights[0].position = {0.0f, 300.0f, 0.0f};
    lights[0].range = 600.0f;
    // The two lanterns' lamps (their lamp boxes 38 cm beside the posts, 2 m up), lit by night: a
    // warm pool some 5.5 m across on the ground under each.
    for (const size_t lantern : {size_t(1), size_t(2)}) {
        lights[lantern].position = {(lantern == 1 ? -1500.0f : 1500.0f) + 38.0f, 200.0f, 2500.0f};
        lights[lantern].range = 600.0f;
        lights[lantern].color = {3.0f, 2.1f, 1.2f};
        lights[lantern].timeFilter = 2;
    }
    // The morning sun on the square's east side, by day.
    lights[3].position = {2000.0f, 400.0f, 0.0f};
    lights[3].range = 800.0f;
    lights[3].color = {1.0f, 0.9f, 0.7f};
    lights[3].timeFilter = 1;
    return lights;
}

// Two grass types over 64 x 64 cells: a meadow (type 0: short and tall blades) within 20 cells of
// the grid's centre, a ring of fine blades (type 1) out to 28 cells, no grass beyond.
nerithfieldscene::GrassLayout demoGrassLayout() {
    nerithfieldscene::GrassLayout layout;
    layout.extentX = kGrassExtent;
    layout.extentZ = kGrassExtent;
    layout.scale = 1.0f;
    layout.rows = kGrassCells;
    layout.columns = kGrassCells;
    // Width minimum and range, height minimum and range (metres), blades a square metre.
    layout.parameters = {{0.04f, 0.03f, 0.25f, 0.2f, 30.0f}, {0.06f, 0.04f, 0.4f, 0.3f, 15.0f},
                         {0.03f, 0.02f, 0.15f, 0.1f, 40.0f}};
    // Atlas rows, atlas columns, element count.
    layout.types = {{2, 2, 2}, {2, 2, 1}};
    // Atlas row, atlas column, parameter record.
    layout.elements = {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}};
    const float middle = 0.5f * float(kGrassCells);
    for (uint32_t row = 0; row < kGrassCells; ++row) {
        for (uint32_t column = 0; column < kGrassCells; ++column) {
            const float d = std::hypot(float(row) + 0.5f - middle, float(column) + 0.5f - middle);
            layout.cells.push_back(d < 20.0f ? 0 : (d < 28.0f ? 1 : -1));
        }
    }
    return layout;
}

std::vector<nerithfieldscene::RiverRecord> demoRivers();

// How far a point lies from the nearest river's bank as the game draws the river: the distance to
// the curve through its control points less half the width there (negative in the water).
float distanceFromRiverBank(const std::vector<nerithfieldscene::RiverRecord>& rivers, float x, float z) {
    float nearest = 1e30f;
    for (const nerithfieldscene::RiverRecord& river : rivers) {
        std::vector<vxgl::S_FLOAT_VECTOR4> points;
        for (const auto& p : river.points)
            points.emplace_back(p[0], p[1], p[2], p[3]);
        nearest = std::min(nearest, vxgl::riverBankDistance(points, x, z));
    }
    return nearest;
}

// Map 1's grass, the same two types: the player walks from the entry point (the grid's corner)
// along +z with the grass on its +x side, so a meadow begins 1.5 m from that path and 1 m ahead of
// the entry point and reaches 20 m each way (inside the distance at which the grass
// stands at full size from the entry point), with a border of fine blades two cells wide; no grass
// within 1.5 m of the stream's or the brook's bank.
nerithfieldscene::GrassLayout demoMapOneGrassLayout() {
    nerithfieldscene::GrassLayout layout = demoGrassLayout();
    layout.cells.clear();
    const float cell = kGrassExtent * 100.0f / float(kGrassCells);
    const std::vector<nerithfieldscene::RiverRecord> rivers = demoRivers();
    for (uint32_t row = 0; row < kGrassCells; ++row) {
        for (uint32_t column = 0; column < kGrassCells; ++column) {
            const float x = (float(column) + 0.5f) * cell;
            const float z = (float(row) + 0.5f) * cell;
            const bool inside = x >= 150.0f && x < 2150.0f && z >= 100.0f && z < 2100.0f;
            const bool meadow = x >= 150.0f + 2.0f * cell && x < 2150.0f - 2.0f * cell && z >= 100.0f + 2.0f * cell &&
                                z < 2100.0f - 2.0f * cell;
            const bool dry = distanceFromRiverBank(rivers, x, z) > 150.0f;
            layout.cells.push_back(!inside || !dry ? -1 : (meadow ? 0 : 1));
        }
    }
    return layout;
}

// One 64 x 64 atlas a grass type: 2 x 2 cells, each a blade darkening toward its top.
std::vector<uint8_t> demoGrassTextures() {
    texfile::File file;
    const uint32_t tints[2][3] = {{70, 150, 50}, {120, 170, 60}};
    for (const auto& tint : tints) {
        std::vector<uint8_t> rgba(size_t(kGrassAtlasSize) * kGrassAtlasSize * 4);
        const uint32_t half = kGrassAtlasSize / 2;
        for (uint32_t y = 0; y < kGrassAtlasSize; ++y) {
            for (uint32_t x = 0; x < kGrassAtlasSize; ++x) {
                const uint32_t u = x % half;
                const uint32_t v = y % half;
                // One blade a cell, as wide as the cell at its root (v 31) and narrowing to a point at
                // its top (v 0): a blade quad is one blade's width, and it stays solid enough through
                // the atlas's smaller mip levels for the alpha test to keep it when seen from afar.
                const float halfWidth = 1.0f + 15.0f * float(v) / float(half - 1);
                const bool blade = std::fabs(float(u) + 0.5f - 0.5f * float(half)) < halfWidth;
                uint8_t* p = &rgba[(size_t(y) * kGrassAtlasSize + x) * 4];
                const uint32_t shade = 60 + v * 4;
                p[0] = uint8_t(tint[0] * shade / 190);
                p[1] = uint8_t(tint[1] * shade / 190);
                p[2] = uint8_t(tint[2] * shade / 190);
                p[3] = blade ? 255 : 0;
            }
        }
        file.textures.push_back(texfile::makeColourTexture(rgba, kGrassAtlasSize, kGrassAtlasSize, true));
    }
    return texfile::writeTextureFile(file);
}

// Four flat patches on the floor, 3 m from the entry point each way; the last one's second
// channel names no texture.
std::vector<nerithfieldscene::PlacedDecal> demoDecals() {
    std::vector<nerithfieldscene::PlacedDecal> decals;
    const float places[4][2] = {{300.0f, 300.0f}, {-300.0f, 300.0f}, {-300.0f, -300.0f}, {300.0f, -300.0f}};
    for (int16_t i = 0; i < 4; ++i) {
        nerithfieldscene::PlacedDecal decal;
        decal.position = {places[i][0], kFloorHeight, places[i][1]};
        decal.halfExtents = {120.0f, 40.0f, 120.0f};
        decal.strengths = {1.0f, 0.5f, 0.0f, 0.0f};
        decal.opacity = 0.8f;
        decal.angle = 30.0f * float(i);
        decal.textures = {i, int16_t(i == 3 ? -1 : (i + 1) % 4), -1, -1};
        decal.index = uint16_t(i);
        decals.push_back(decal);
    }
    return decals;
}

// Four patterns in a dark brown over nothing (the texels between them are clear): rings, stripes,
// checks and a soft spot. The lit dirt is bright enough that the tone map's shoulder flattens
// a lighter paint to a faint shade.
std::vector<uint8_t> demoDecalTextures() {
    texfile::File file;
    for (uint32_t pattern = 0; pattern < 4; ++pattern) {
        std::vector<uint8_t> rgba(size_t(kDecalTextureSize) * kDecalTextureSize * 4);
        for (uint32_t y = 0; y < kDecalTextureSize; ++y) {
            for (uint32_t x = 0; x < kDecalTextureSize; ++x) {
                const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
                const float r = std::hypot(dx, dy);
                bool on = false;
                switch (pattern) {
                case 0: on = int(r) % 6 < 3; break;
                case 1: on = x % 8 < 4; break;
                case 2: on = (x / 8 + y / 8) % 2 == 0; break;
                default: on = r < 12.0f; break;
                }
                uint8_t* p = &rgba[(size_t(y) * kDecalTextureSize + x) * 4];
                p[0] = uint8_t(on ? 20 : 40);
                p[1] = uint8_t(on ? 15 : 40);
                p[2] = uint8_t(on ? 10 : 40);
                p[3] = uint8_t(on ? 255 : 0);
            }
        }
        file.textures.push_back(texfile::makeColourTexture(rgba, kDecalTextureSize, kDecalTextureSize, false));
    }
    return texfile::writeTextureFile(file);
}

// Two rivers of six points each across map 0's floor, 20 cm above it: a bending stream along z
// and a narrower one along x; the second flows faster and is bluer.
std::vector<nerithfieldscene::RiverRecord> demoRivers() {
    nerithfieldscene::RiverRecord stream;
    stream.waterLevel = 20.0f;
    stream.levelDistance = 20000.0f;
    for (int i = 0; i < 6; ++i) {
        const float z = -kFloorHalfSize + float(i) * (2.0f * kFloorHalfSize / 5.0f);
        stream.points.push_back({1500.0f * std::sin(float(i) * 0.9f), kFloorHeight, z, 800.0f});
    }
    nerithfieldscene::RiverRecord brook = stream;
    brook.points.clear();
    brook.colorV = {0.05f, 0.25f, 0.5f};
    brook.layer1VelocityZ = 120.0f;
    brook.wrapX1 = 600.0f;
    brook.wrapZ1 = 600.0f;
    for (int i = 0; i < 6; ++i) {
        const float x = -kFloorHalfSize + float(i) * (2.0f * kFloorHalfSize / 5.0f);
        brook.points.push_back({x, kFloorHeight, 3000.0f + 400.0f * std::cos(float(i)), 300.0f});
    }
    return {stream, brook};
}

} // namespace

float demoWaterBankDistance(float x, float z) { return distanceFromRiverBank(demoRivers(), x, z); }

std::vector<std::vector<std::array<float, 4>>> demoRiverPoints() {
    std::vector<std::vector<std::array<float, 4>>> rivers;
    for (const nerithfieldscene::RiverRecord& river : demoRivers())
        rivers.push_back(river.points);
    return rivers;
}

void writeFieldScenes(DemoDataSet& set) {
    std::map<uint32_t, std::vector<uint8_t>> sections = {
        {kPlacementSection, nerithfieldscene::buildPlacementSection(demoPlacement())},
        {kFloorMeshSection, demoFloorCollisionFile()},
        {kLightSection, nerithfieldscene::buildLightSection(demoLights())},
        {kSharedObjectTextureSection, demoObjectTextures()}};
    for (size_t map = 0; map < std::size(kSceneMapFolders); ++map) {
        // Map 0 stands on a blend-map terrain, map 1 and the battle stage on a cover terrain, each
        // with its terrain shader; the maps have the stream and the brook.
        const bool first = map == 0;
        sections[kRiverSection] = nerithfieldscene::buildRiverSection(demoRivers());
        sections[kPlacementSection] = nerithfieldscene::buildPlacementSection(demoMapPlacement(int32_t(map)));
        // The battle stage is fought on open ground, without the maps' streams.
        if (std::string(kSceneMapFolders[map]).rfind("BF_POINT", 0) == 0)
            sections.erase(kRiverSection);
        sections[kTerrainSection] = demoGroundTerrain(!first);
        sections[kTerrainShaderSection] =
            first ? demoTerrainShaderFile(
                        {0x10000000u, 0x30000000u, kPreRenderBatchKey, kMainBatchKey, kMainOneLayerBatchKey,
                         kMainBlendBatchKey, kPreRenderThirdLayerBatchKey},
                        false)
                  : demoTerrainShaderFile({0x70000000u, 0x10000000u, 0x30000000u}, true);
        if (map < 2) {
            sections[kGrassSection] =
                nerithfieldscene::buildGrassSection(first ? demoGrassLayout() : demoMapOneGrassLayout());
            sections[kGrassTextureSection] = demoGrassTextures();
        }
        if (first) {
            sections[kDecalSection] = nerithfieldscene::buildDecalSection(demoDecals());
            sections[kDecalTextureSection] = demoDecalTextures();
            sections[kHeightFieldSection] = demoHeightField();
        } else {
            sections.erase(kHeightFieldSection);
            sections.erase(kDecalSection);
            sections.erase(kDecalTextureSection);
            if (map >= 2) {
                sections.erase(kGrassSection);
                sections.erase(kGrassTextureSection);
            }
        }
        const char* folder = kSceneMapFolders[map];
        std::vector<uint8_t> packed;
        // Fifteen sections: the newer layout, whose placement holds no effect list. The resource
        // cache enters sections by their names alone, so each map's are named after the map: under
        // shared names a map loaded while another is held (the battle stage beside the field) would
        // get the other's terrain and terrain shader.
        if (!nerithfieldscene::buildSceneContainer(sections, 15, packed, std::string(folder) + "_section")) {
            set.fail("the demo field scene could not be built");
            return;
        }
        set.addFile(kSceneArchive, std::string("Data/x64/Field/") + folder + "/" + folder + ".ambrix.gz", packed);
        // The loader enters the object container's sections under their names: each map's own.
        std::vector<uint8_t> objects;
        if (!nerithfieldscene::buildSceneContainer(demoObjectSections(), 0, objects, std::string(folder) + "_obj")) {
            set.fail("the demo object container could not be built");
            return;
        }
        set.addFile(kSceneArchive, "Data/x64/" + nerithfieldscene::objectContainerPath(folder), objects);
    }
}

} // namespace demodata
